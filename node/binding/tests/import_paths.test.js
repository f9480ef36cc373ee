'use strict';
// Import sources rewritten through jsc.baseUrl and jsc.paths. A TypeScript
// project with path mappings is compiled file by file; every specifier of the
// output must lead Node.js (resolving from the output file) to the file that
// TypeScript's own module resolution names for the specifier as written.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const Module = require('node:module');
const { Compiler } = require('./load.js');
const support = require('../../../ecma/quarn_ecma_transforms_testing/node/addon_support.js');

const typescript = () => {
  const dir = support.peer('typescript');
  return dir && require(dir);
};
const compile = support.compileWith(Compiler);
const { tmp } = support.scratch('quarn-paths-');
const writeTree = (dir, files) => {
  for (const [file, code] of Object.entries(files)) {
    fs.mkdirSync(path.dirname(path.join(dir, file)), { recursive: true });
    fs.writeFileSync(path.join(dir, file), code);
  }
};

const paths = {
  '@app/*': ['src/app/*'],
  '@app/special/*': ['src/special/*'],
  '@lib': ['src/lib/index.ts'],
  '~/*': ['src/*'],
  '@shared/*': ['src/shared/*', 'src/fallback/*'],
  'config': ['src/config/settings.ts'],
};
const specifiers = {
  'src/main.ts': ['@app/util', '@app/nested/deep', '@app/special/thing', '@lib', '~/app/util', '@shared/a', '@shared/b', 'config', './local', 'src/app/util', './app/util', './app/nested/deep/index'],
  'src/app/feature/x.ts': ['@app/util', '../util', '~/local', '@lib', '../../shared/a'],
  'src/lib/index.ts': ['../app/util', '@shared/b'],
};
const project = {
  'src/app/util.ts': 'export const util = 1;',
  'src/app/nested/deep/index.ts': 'export const deep = 1;',
  'src/special/thing.ts': 'export const thing = 1;',
  'src/lib/index.ts': '',
  'src/shared/a.ts': 'export const a = 1;',
  'src/fallback/b.ts': 'export const b = 1;',
  'src/config/settings.ts': 'export const settings = 1;',
  'src/local.ts': 'export const local = 1;',
  'src/main.ts': '',
  'src/app/feature/x.ts': '',
};
for (const [file, list] of Object.entries(specifiers)) {
  project[file] = list.map((s, i) => `import * as m${i} from "${s}";`).join('\n') + '\nexport const all = [' + list.map((_, i) => `m${i}`).join(', ') + '];';
}

// The source of the one import of a compiled module.
const outputSpecifier = (code) => code.match(/(?:from |require\(|register\(\[\s*)"([^"]+)"/)[1];

test('jsc.paths output specifiers reach the files ts.resolveModuleName names', () => {
  const ts = typescript();
  if (!ts) return;
  const dir = path.join(tmp, 'project');
  writeTree(dir, project);
  const compilerOptions = { baseUrl: dir, paths, moduleResolution: ts.ModuleResolutionKind.Node10, module: ts.ModuleKind.CommonJS };
  // Node probes the extensions it has loaders for.
  Module._extensions['.ts'] = Module._extensions['.ts'] || (() => {});
  let compared = 0;
  try {
    for (const [file, list] of Object.entries(specifiers)) {
      const abs = path.join(dir, file);
      for (const type of ['es6', 'commonjs', 'systemjs']) {
        for (let i = 0; i < list.length; i++) {
          const code = `import * as m from "${list[i]}"; export { m };`;
          const out = compile({ jsc: { parser: { syntax: 'typescript' }, baseUrl: dir, paths }, module: { type } }, abs, code);
          const got = outputSpecifier(out);
          const want = ts.resolveModuleName(list[i], abs, compilerOptions, ts.sys).resolvedModule;
          assert.ok(want, `TypeScript resolves ${list[i]}`);
          assert.match(got, /^\.\.?\//, `${list[i]} from ${file} became ${got}`);
          const reached = Module.createRequire(abs).resolve(got);
          assert.equal(reached, path.resolve(want.resolvedFileName), `${list[i]} -> ${got} (${type}) from ${file}`);
          compared++;
        }
      }
    }
  } finally {
    delete Module._extensions['.ts'];
  }
  assert.equal(compared, 3 * Object.values(specifiers).flat().length);
});

test('the import rewriter: what it rewrites and what it leaves', () => {
  const dir = path.join(tmp, 'rewriter');
  writeTree(dir, { 'src/a.ts': '', 'src/b/index.ts': '', 'src/c.js': '', 'src/main.js': '' });
  const main = path.join(dir, 'src/main.js');
  const opts = { jsc: { baseUrl: dir, paths: { '#/*': ['src/*'] } } };
  const rows = [
    ["import a from '#/a';", 'import a from "./a";'],
    ['export { x } from "#/b"; export * from "#/c.js"; export * as ns from "#/a";', 'export { x } from "./b";\nexport * from "./c.js";\nexport * as ns from "./a";'],
    ['const x = 1; export { x };', 'const x = 1;\nexport { x };'],
    ['function f() { return import("#/a"); } import(`#/a`); require("#/a");', 'function f() {\n    return import("./a");\n}\nimport(`#/a`);\nrequire("#/a");'],
    ['import("#/b", { with: { type: "x" } });', 'import("./b", {\n    with: {\n        type: "x"\n    }\n});'],
    ["import x from 'react'; import y from 'fs'; import z from './missing';", 'import x from "react";\nimport y from "fs";\nimport z from "./missing";'],
    ['import "./a"; import "../src/c.js";', 'import "./a";\nimport "./c.js";'],
  ];
  for (const [input, want] of rows) {
    assert.equal(compile({ ...opts, jsc: { ...opts.jsc, target: 'es2022' } }, main, input).trim(), want, input);
  }
  // Without baseUrl and paths nothing changes, not even the quotes.
  assert.equal(compile({ jsc: { target: 'es2022' }, module: { type: 'es6' } }, main, "import a from '#/a';").trim(), "import a from '#/a';");
  // resolveFully writes the extensions.
  const fully = compile({ ...opts, module: { type: 'commonjs', resolveFully: true } }, main, 'import "#/a"; import "#/b";');
  assert.match(fully, /require\("\.\/a\.js"\);\s*require\("\.\/b\/index\.js"\)/);
});

test('bad path mappings and a relative base URL fail the compilation with their message', () => {
  const main = path.join(tmp, 'x.js');
  const rows = [
    [{ baseUrl: tmp, paths: { a: [] } }, 'value of `paths.a` should not be an empty array'],
    [{ baseUrl: tmp, paths: { 'a/*/*': ['x'] } }, '`paths.a/*/*` should have only one wildcard'],
    [{ baseUrl: tmp, paths: { a: ['x', 'y'] } }, 'value of `paths.a` should be an array with one element because the src path does not contains * (wildcard)'],
  ];
  for (const [jsc, message] of rows) assert.throws(() => compile({ jsc }, main, 'import "a";'), (e) => e.message.includes(message), message);
  // A relative baseUrl given directly (not in a .quarnrc) is not made absolute.
  assert.throws(() => compile({ jsc: { baseUrl: 'rel', paths: { '#/*': ['*'] } } }, main, 'import "a";'), /must be absolute/);
});

test('sources outside the project resolve as Node.js would; missing files stay as written or mapped', () => {
  const dir = path.join(tmp, 'outside');
  writeTree(dir, { 'proj/src/main.js': '', 'secret.js': '' });
  const main = path.join(dir, 'proj/src/main.js');
  const opts = { jsc: { baseUrl: path.join(dir, 'proj'), paths: { '#/*': ['src/*'] }, target: 'es2022' } };
  assert.equal(compile(opts, main, 'import "../../secret";').trim(), 'import "../../secret.js";');
  assert.equal(compile(opts, main, 'import "#/../../secret";').trim(), 'import "../../secret.js";');
  assert.equal(compile(opts, main, 'import "/no/such/file"; import "#/nope";').trim(), 'import "/no/such/file";\nimport "./nope";');
  assert.equal(compile(opts, main, 'import "../../../../../../../../../../etc/none";').trim(), 'import "../../../../../../../../../../etc/none";');
});
