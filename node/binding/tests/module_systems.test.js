'use strict';
// ES modules compiled module by module to CommonJS, AMD and UMD and run: the
// CommonJS files with Node's require, the AMD files under the requirejs
// loader, the UMD files through require and as browser globals in a vm
// context. Each run logs what the original modules log when Node.js runs them
// natively.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const vm = require('node:vm');
const { pathToFileURL } = require('node:url');
const { Compiler, sanitized } = require('./load.js');
const support = require('../../../ecma/quarn_ecma_transforms_testing/node/addon_support.js');

const { peer } = support;
const compile = support.compileWith(Compiler);

// The fixtures: every module logs into the shared log of log.js.
const { fixtures } = require('./module_fixtures.js');
const esFiles = Object.keys(fixtures).filter((f) => f.endsWith('.js'));

const { tmp, writeDir } = support.scratch('quarn-modules-');

let nativeLog;
const native = async () => {
  if (!nativeLog) {
    const dir = writeDir('native', fixtures, 'module');
    nativeLog = (await import(pathToFileURL(path.join(dir, 'main.js')).href)).log;
  }
  return nativeLog;
};

const compileAll = (module, extra = {}, rename = (code) => code) => {
  const out = {};
  for (const file of esFiles) {
    out[file] = compile({ module, ...extra }, `/src/${file}`, rename(fixtures[file]));
  }
  return out;
};

for (const [label, extra] of [
  ['es5 target, inline helpers', {}],
  ['es2020 target, external helpers', { jsc: { target: 'es2020', externalHelpers: true } }],
]) {
  test(`CommonJS through require (${label}) logs what the ES modules log`, async () => {
    const expected = await native();
    const compiled = compileAll({ type: 'commonjs' }, extra);
    const dir = writeDir(`cjs-${label.replace(/\W+/g, '-')}`, { ...compiled, 'plain.cjs': fixtures['plain.cjs'] }, 'commonjs');
    if (extra.jsc?.externalHelpers) {
      const { helperPackage } = await import('../../../ecma/quarn_ecma_transforms_base/tests/helpers_node/helpers.mjs');
      fs.symlinkSync(path.join(helperPackage(), 'node_modules'), path.join(dir, 'node_modules'));
      assert.match(compiled['main.js'], /require\("@quarn\/helpers\/_\/_interop_require_wildcard"\)/);
    } else {
      assert.doesNotMatch(compiled["main.js"], /require\("@quarn\/helpers/);
    }
    const got = require(path.join(dir, 'main.js')).log;
    assert.deepEqual([...got], [...expected], compiled['main.js']);
  });
}

test('AMD under requirejs logs what the ES modules log', async () => {
  const requirejsDir = peer('requirejs');
  if (!requirejsDir) return;
  const expected = await native();
  // Loader module ids have no extension.
  const compiled = compileAll({ type: 'amd' }, {}, (code) => code.replace(/"\.\/(\w+)\.js"/g, '"./$1"'));
  assert.match(compiled['main.js'], /^define\(\[\s*"require",\s*"exports",/);
  const files = {};
  for (const [file, code] of Object.entries(compiled)) files[file] = code;
  files['plain.cjs.js'] = `define(function (require, exports, module) { ${fixtures['plain.cjs']} });`;
  const dir = writeDir('amd', files, 'commonjs');
  const requirejs = require(requirejsDir);
  const load = requirejs.config({ baseUrl: dir, context: 'quarn-amd', nodeRequire: require });
  const main = await new Promise((resolve, reject) => load(['main'], resolve, reject));
  assert.deepEqual([...main.log], [...expected], compiled['main.js']);
});

for (const externalHelpers of [false, true]) {
  test(`UMD through require logs what the ES modules log (external helpers: ${externalHelpers})`, async () => {
    const expected = await native();
    const compiled = compileAll({ type: 'umd' }, { jsc: { externalHelpers } });
    const dir = writeDir(`umd-${externalHelpers}`, { ...compiled, 'plain.cjs': fixtures['plain.cjs'] }, 'commonjs');
    if (externalHelpers) {
      const { helperPackage } = await import('../../../ecma/quarn_ecma_transforms_base/tests/helpers_node/helpers.mjs');
      fs.symlinkSync(path.join(helperPackage(), 'node_modules'), path.join(dir, 'node_modules'));
      assert.match(compiled['main.js'], /require\("@quarn\/helpers\/_\/_interop_require_wildcard"\)/);
    }
    assert.deepEqual([...require(path.join(dir, 'main.js')).log], [...expected]);
  });
}

test('UMD as browser globals in a vm context', () => {
  // Without the cycle (globals need an order) and with the globals named by `globals`.
  const files = {
    'log.js': fixtures['log.js'],
    'counter.js': fixtures['counter.js'],
    'star.js': fixtures['star.js'],
    'page.js': [
      'import { say, log } from "./log.js";',
      'import counterName, { n, inc } from "./counter.js";',
      'import * as star from "./star.js";',
      'import $ from "jquery";',
      'say("page", n, inc(), n, star.n, star.own, counterName(), $("x"), typeof this);',
      'export { log };',
    ].join('\n'),
  };
  const globals = { './log.js': 'log', './counter.js': 'counter', './star.js': 'star', jquery: 'jQuery', page: 'app.page' };
  const context = vm.createContext({ jQuery: (s) => `$${s}`, app: {} });
  for (const [file, code] of Object.entries(files)) {
    const out = compile({ module: { type: 'umd', globals } }, `/src/${file}`, code);
    vm.runInContext(out, context, { filename: file });
  }
  const log = vm.runInContext('app.page.log', context);
  assert.deepEqual([...log], ['page 0 1 1 1 own counter $x undefined']);
  assert.equal(vm.runInContext('typeof counter.inc', context), 'function');
});

test('imports of CommonJS modules with and without __esModule follow importInterop', () => {
  const code = 'import d, { named } from "dep"; import * as ns from "dep"; export const out = [typeof d === "object" ? "exports" : d, named, typeof ns.default];';
  const flagged = { __esModule: true, default: 'flagged default', named: 'n' };
  const plain = Object.assign(function plain() {}, { named: 'pn' });
  const run = (interop, dep) => {
    const out = compile({ module: { type: 'commonjs', ...interop } }, '/m.js', code);
    const module = { exports: {} };
    new Function('exports', 'require', 'module', out)(module.exports, () => dep, module);
    return module.exports.out;
  };
  // [options, flagged result, plain result]
  const cases = [
    [{}, ['flagged default', 'n', 'string'], [plain, 'pn', 'function']],
    [{ importInterop: 'node' }, ['exports', 'n', 'object'], [plain, 'pn', 'function']],
    [{ importInterop: 'none' }, ['flagged default', 'n', 'string'], [undefined, 'pn', 'undefined']],
    [{ noInterop: true }, ['flagged default', 'n', 'string'], [undefined, 'pn', 'undefined']],
  ];
  for (const [options, withFlag, withoutFlag] of cases) {
    assert.deepEqual(run(options, flagged), withFlag, JSON.stringify(options));
    assert.deepEqual(run(options, plain), withoutFlag, JSON.stringify(options));
  }
});

test('lazy, strictMode, allowTopLevelThis and dynamic import in CommonJS', async () => {
  const loads = [];
  const modules = { lib: { v: 'lib' }, './rel': { v: 'rel' } };
  const run = (options, code, self = {}) => {
    const out = compile({ module: { type: 'commonjs', ...options } }, '/m.js', code);
    const module = { exports: {} };
    const require = (id) => { loads.push(id); return modules[id]; };
    new Function('exports', 'require', 'module', out).call(self, module.exports, require, module);
    return { out, exports: module.exports };
  };
  const code = 'import { v } from "lib"; import { v as r } from "./rel"; export const f = () => v + r;';
  loads.length = 0;
  const lazy = run({ lazy: true }, code);
  assert.deepEqual(loads, ['./rel'], lazy.out);
  assert.equal(lazy.exports.f(), 'librel');
  assert.deepEqual(loads, ['./rel', 'lib']);
  lazy.exports.f();
  assert.deepEqual(loads, ['./rel', 'lib'], 'a lazy module is required once');
  loads.length = 0;
  run({ lazy: ['./rel'] }, code);
  assert.deepEqual(loads, ['lib']);

  assert.match(run({}, 'export const x = 1;').out, /^"use strict";/);
  assert.doesNotMatch(run({ strictMode: false }, 'export const x = 1;').out, /use strict/);
  const self = { me: true };
  assert.equal(run({}, 'export const t = this;', self).exports.t, undefined);
  assert.equal(run({ allowTopLevelThis: true }, 'export const t = this;', self).exports.t, self);

  const dyn = run({}, 'export const p = import("lib");');
  assert.equal((await dyn.exports.p).v, 'lib', dyn.out);
  assert.equal(run({ ignoreDynamic: true }, 'export const p = () => import("lib");').out.includes('import("lib")'), true);
  // Every argument is passed on, so the options are evaluated as natively.
  const two = run({}, 'let n = 0; const g = () => (n++, {}); const at = () => "lib"; export const p = import("lib", g()); export const q = import(at(), g()); export const count = () => n;');
  assert.deepEqual([(await two.exports.p).v, (await two.exports.q).v, two.exports.count()], ['lib', 'lib', 2], two.out);

  // An exported binding named __esModule takes the marker's place: the module loads.
  for (const code of ['export const __esModule = "no"; export const x = 1;', 'const __esModule = 0; export { __esModule }; export const x = 1;']) {
    const own = run({}, code);
    assert.deepEqual([own.exports.__esModule, own.exports.x], [code.includes('"no"') ? 'no' : 0, 1], own.out);
  }

  // import.meta.url is the file's URL, as in the ES module.
  const metaCode = 'export const url = import.meta.url;';
  const metaDir = writeDir('meta', { 'meta.js': compile({ module: { type: 'commonjs' } }, '/src/meta.js', metaCode) }, 'commonjs');
  const meta = require(path.join(metaDir, 'meta.js'));
  assert.equal(meta.url, pathToFileURL(path.join(metaDir, 'meta.js')).href);
  const kept = compile({ module: { type: 'commonjs', preserveImportMeta: true } }, '/src/meta.js', metaCode);
  assert.match(kept, /url = import\.meta\.url/);
});

test('TypeScript import = require and export = under CommonJS, AMD and UMD', async () => {
  const ts = { jsc: { parser: { syntax: 'typescript' } } };
  const code = 'import fs = require("./dep"); import again = require("./dep"); export = { v: fs.v, w: again.v };';
  const dep = { v: 'dep' };
  const cjs = compile({ ...ts, module: { type: 'commonjs' } }, '/m.ts', code);
  const module = { exports: {} };
  new Function('exports', 'require', 'module', cjs)(module.exports, () => dep, module);
  assert.deepEqual(module.exports, { v: 'dep', w: 'dep' }, cjs);

  const umd = compile({ ...ts, module: { type: 'umd' } }, '/m.ts', code);
  const umdModule = { exports: {} };
  new Function('module', 'exports', 'require', umd)(umdModule, umdModule.exports, () => dep);
  assert.deepEqual(umdModule.exports, { v: 'dep', w: 'dep' }, umd);
  const context = vm.createContext({ dep });
  vm.runInContext(umd, context);
  assert.deepEqual({ ...vm.runInContext('m', context) }, { v: 'dep', w: 'dep' }, umd);

  const amd = compile({ ...ts, module: { type: 'amd', moduleId: 'named' } }, '/m.ts', code);
  let defined;
  new Function('define', amd)((id, deps, factory) => { defined = { id, deps, value: factory(null, dep) }; });
  assert.equal(defined.id, 'named');
  assert.deepEqual(defined.deps, ['require', './dep']);
  assert.deepEqual(defined.value, { v: 'dep', w: 'dep' }, amd);
});

// Real code, release builds only (six hundred files are slow under the sanitizers).
test('lodash-es compiled file by file to CommonJS answers like the original', { skip: sanitized }, async () => {
  const lodashDir = peer('lodash-es');
  if (!lodashDir) return;
  const dir = path.join(tmp, 'lodash-cjs');
  fs.mkdirSync(dir);
  fs.writeFileSync(path.join(dir, 'package.json'), JSON.stringify({ type: 'commonjs' }));
  const files = fs.readdirSync(lodashDir).filter((f) => f.endsWith('.js'));
  const c = new Compiler({ quarn: JSON.stringify({ quarnrc: false, module: { type: 'commonjs' } }), extensions: {} });
  try {
    for (const f of files) {
      const code = fs.readFileSync(path.join(lodashDir, f), 'utf8');
      fs.writeFileSync(path.join(dir, f), c.transformSync(path.join(lodashDir, f), code).code);
    }
  } finally {
    c.release();
  }
  assert.ok(files.length > 600);
  const compiled = require(path.join(dir, 'lodash.js')).default;
  const original = (await import(pathToFileURL(path.join(lodashDir, 'lodash.js')).href)).default;
  const calls = [
    ['chunk', [[1, 2, 3, 4, 5], 2]],
    ['camelCase', ['Foo Bar-baz']],
    ['kebabCase', ['fooBarBaz']],
    ['groupBy', [[6.1, 4.2, 6.3], 'Math.floor'.length > 0 ? Math.floor : null]],
    ['uniqBy', [[{ x: 1 }, { x: 2 }, { x: 1 }], 'x']],
    ['merge', [{ a: [{ b: 2 }] }, { a: [{ c: 3 }] }]],
    ['cloneDeep', [{ d: new Date(0), m: new Map([[1, 2]]), s: [1, { t: 2 }] }]],
    ['isEqual', [{ a: [1, { b: 2 }] }, { a: [1, { b: 2 }] }]],
    ['template', ['hi <%= name %>!']],
    ['sortBy', [[{ n: 'b', a: 2 }, { n: 'a', a: 2 }, { n: 'c', a: 1 }], ['a', 'n']]],
    ['range', [0, 20, 5]],
    ['zipObjectDeep', [['a.b[0].c', 'a.b[1].d'], [1, 2]]],
    ['debounce', [() => 1, 10]],
    ['get', [{ a: [{ b: { c: 3 } }] }, 'a[0].b.c']],
    ['intersectionWith', [[{ x: 1 }, { x: 2 }], [{ x: 1 }], (a, b) => a.x === b.x]],
  ];
  for (const [name, args] of calls) {
    let a = compiled[name](...args);
    let b = original[name](...args);
    if (typeof a === 'function' && name === 'template') { a = a({ name: 'q' }); b = b({ name: 'q' }); }
    if (typeof a === 'function') { a = typeof a; b = typeof b; }
    assert.deepEqual(a, b, name);
  }
  assert.equal(compiled.chain([3, 1, 2]).sortBy().map((x) => x * 2).value().join(), '2,4,6');
  assert.equal(compiled.VERSION, original.VERSION);
  const { default: chunk } = require(path.join(dir, 'chunk.js'));
  assert.deepEqual(chunk([1, 2, 3], 2), [[1, 2], [3]]);
});

test('the comments of exported declarations stay with them, not with the export getters', () => {
  const src = 'let z = 1;\n/** Doc a */\nexport const a = /* @__PURE__ */ f();\n' +
    '/** Doc b */\nexport const b = /*#__PURE__*/ g(), c = 1;\n/** Doc d */\nexport function d() {}\n';
  for (const type of ['commonjs', 'amd', 'umd'])
    for (const minify of [false, true]) {
      const out = compile({ module: { type }, minify, jsc: { target: 'esnext' } }, '/src/m.js', src);
      const where = `${type}${minify ? ' minified' : ''}`;
      for (const pure of [/\/\* @__PURE__ \*\/ ?f\(\)/g, /\/\*#__PURE__\*\/ ?g\(\)/g])
        assert.equal(out.match(pure)?.length, 1, `${where}: ${pure}\n${out}`);
      assert.doesNotMatch(out, /return ?\/\*/, where);
      if (!minify)
        for (const [doc, decl] of [['a', 'const a'], ['b', 'const b'], ['d', 'function d']])
          assert.match(out, new RegExp(`/\\*\\* Doc ${doc} \\*/\\s*${decl}\\b`), `${where}\n${out}`);
    }
});

test('a UMD global that is not an expression fails the compilation; one expression is read', () => {
  assert.throws(() => compile({ module: { type: 'umd', globals: { react: '1 +' } } }, '/src/w.js', 'import r from "react"; r();'),
    (e) => e.message.includes('<umd-config-1 +.js>'));
  assert.match(compile({ module: { type: 'umd', globals: { react: 'React' } } }, '/src/w.js', 'import r from "react"; r();'), /global\.React\b/);
});

test('a UMD global is the expression its text parses to', () => {
  // A name or a path of names is read from the global object; another
  // expression is evaluated as written; what follows one expression is not read.
  const globals = { react: 'React React', pair: '(first, second)', lodash: 'window._', keyed: 'lib["a-b"]', made: 'make("m")', own: 'app.own' };
  const code = [
    'import R from "react"; import p from "pair"; import l from "lodash"; import k from "keyed"; import m from "made";',
    'export const got = [R, p, l, k, m].join(" ");',
  ].join('\n');
  const out = compile({ module: { type: 'umd', globals } }, '/src/own.js', code);
  const mod = (v) => ({ __esModule: true, default: v });
  const context = vm.createContext({
    React: mod('react'), first: mod('first'), second: mod('second'), window: { _: mod('lodash') },
    lib: { 'a-b': mod('keyed') }, make: (s) => mod(`made ${s}`), app: {},
  });
  vm.runInContext(out, context);
  assert.equal(vm.runInContext('app.own.got', context), 'react second lodash keyed made m', out);
});
