'use strict';
// App modules compiled with pluginImport, modularizeImports and lodash over
// the real packages (antd, @mui/material, lodash, lodash-es): every rewritten
// import resolves with Node.js's resolver to a module that exports the
// binding, with the value the original import gave; the imports agree with
// babel-plugin-import and babel-plugin-lodash run by Babel.
const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const path = require('node:path');
const { Compiler } = require('./load.js');

const repo = path.join(__dirname, '..', '..', '..');
const fixtures = path.join(__dirname, 'fixtures', 'import_plugins');
const packages = ['antd', '@mui/material', 'lodash', 'lodash-es', '@babel/core',
  '@babel/parser', 'babel-plugin-import', 'babel-plugin-lodash'];

function need() {
  for (const p of packages) {
    const dir = path.join(repo, 'node_modules', p);
    assert.ok(fs.existsSync(dir), `node_modules/${p} is missing: run scripts/setup`);
  }
}

const read = (name) => fs.readFileSync(path.join(fixtures, name), 'utf8');

// The imports of a module: source, local, imported ("default" or a name), and
// the re-exports.
function importsOf(code) {
  const parser = require(path.join(repo, 'node_modules', '@babel', 'parser'));
  const ast = parser.parse(code, { sourceType: 'module', plugins: ['jsx'] });
  const out = [];
  for (const node of ast.program.body) {
    if (node.type === 'ImportDeclaration') {
      if (node.specifiers.length === 0) out.push({ source: node.source.value, local: null, imported: null });
      for (const s of node.specifiers) {
        const imported = s.type === 'ImportDefaultSpecifier' ? 'default'
          : s.type === 'ImportNamespaceSpecifier' ? '*' : (s.imported.name ?? s.imported.value);
        out.push({ source: node.source.value, local: s.local.name, imported });
      }
    } else if (node.type === 'ExportNamedDeclaration' && node.source) {
      for (const s of node.specifiers)
        out.push({ source: node.source.value, local: s.exported.name ?? s.exported.value, imported: s.local.name ?? s.local.value, reexport: true });
    }
  }
  return out;
}

const extensions = {
  pluginImport: [{ libraryName: 'antd', libraryDirectory: 'lib' }],
  modularizeImports: {
    '@mui/material': { transform: '@mui/material/{{member}}', preventFullImport: true, skipDefaultConversion: false },
  },
  lodash: { cwd: repo },
};

function compile(name) {
  const compiler = new Compiler({
    quarn: JSON.stringify({ jsc: { parser: { syntax: 'ecmascript', jsx: true }, target: 'esnext', transform: { react: { runtime: 'automatic' } } } }),
    extensions,
  });
  try {
    return compiler.transformSync(path.join(fixtures, name), read(name)).code;
  } finally {
    compiler.release();
  }
}

const interop = (m) => (m && m.__esModule ? m.default : m);
const esm = async (spec) => import(require.resolve(spec, { paths: [repo] }));

// What `local` was bound to in the original module: [library, member].
function originalBinding(original, local) {
  const direct = original.find((i) => i.local === local && i.imported !== 'default' && i.imported !== '*');
  if (direct) return [direct.source, direct.imported];
  // A lodash member use through the default import: _lodash_<method><n>.
  const m = /^_lodash_([A-Za-z]+?)\d+$/.exec(local);
  const lib = original.find((i) => i.imported === 'default' && i.source === 'lodash');
  if (m && lib) return ['lodash', m[1]];
  return null;
}

async function valueOf(source, member) {
  if (source.startsWith('lodash-es')) {
    const ns = await esm(source);
    return member === 'default' ? ns.default : ns[member];
  }
  const m = require(require.resolve(source, { paths: [repo] }));
  return member === 'default' ? interop(m) : m[member];
}

test('rewritten imports resolve to modules exporting the same values', async () => {
  need();
  for (const name of ['components.js', 'helpers.js']) {
    const code = compile(name);
    const original = importsOf(read(name));
    const rewritten = importsOf(code);
    assert.ok(rewritten.length > original.length, name);
    for (const imp of rewritten) {
      // Node's resolver finds a file for every generated path.
      const file = require.resolve(imp.source, { paths: [repo] });
      assert.ok(fs.existsSync(file), `${imp.source} resolves to ${file}`);
      if (imp.local === null || imp.source === 'react/jsx-runtime') continue;
      const from = originalBinding(original, imp.reexport ? imp.local : imp.local);
      assert.ok(from, `${name}: ${imp.local} from ${imp.source} has an original binding`);
      const [lib, member] = from;
      assert.notEqual(imp.source, lib, `${imp.local} is imported from its own path`);
      const now = await valueOf(imp.source, imp.imported);
      const before = await valueOf(lib, member);
      assert.ok(now !== undefined, `${imp.source} exports ${imp.imported}`);
      // The lodash bundle and its per-method modules are separate builds of
      // the same functions: the same name and arity then (what they do is
      // checked by running the module below).
      const same = now === before || (lib === 'lodash' && typeof now === 'function' &&
        typeof before === 'function' && now.name === before.name && now.length === before.length);
      assert.ok(same, `${name}: ${imp.local} from ${imp.source} is ${lib}.${member}`);
    }
    // No import of a whole library is left.
    for (const lib of ['antd', '@mui/material', 'lodash', 'lodash-es'])
      assert.ok(!rewritten.some((i) => i.source === lib), `${name} still imports ${lib}`);
  }
});

// Runs a module as CommonJS (Babel's module transform as the loader, since
// per-method paths like lodash/map have no extension for Node's ES loader).
function run(code, file) {
  const babel = require(path.join(repo, 'node_modules', '@babel', 'core'));
  const cjs = babel.transformSync(code, {
    filename: file, babelrc: false, configFile: false,
    plugins: [require.resolve('@babel/plugin-transform-modules-commonjs', { paths: [repo] })],
  }).code;
  const module = { exports: {} };
  const req = (spec) => require(require.resolve(spec, { paths: [repo] }));
  new Function('require', 'module', 'exports', cjs)(req, module, module.exports);
  return module.exports;
}

test('the compiled lodash module runs like the original', () => {
  need();
  const file = path.join(fixtures, 'helpers.js');
  const source = read('helpers.js').replace("from 'lodash-es'", "from 'lodash'");
  const compiler = new Compiler({ quarn: '{}', extensions: { lodash: { cwd: repo } } });
  const code = compiler.transformSync(file, source).code;
  compiler.release();
  assert.ok(!/from "lodash"/.test(code));
  const a = run(code, file);
  const b = run(source, file);
  assert.deepEqual(a.doubled, b.doubled);
  assert.deepEqual(a.keys, b.keys);
  assert.equal(a.partial('a'), 'ab');
  assert.equal(b.partial('a'), 'ab');
  assert.equal(a.throttle.name, 'throttle');
  assert.equal(typeof b.throttle, 'function');
  assert.equal(a.toCamel('foo bar'), 'fooBar');
  assert.deepEqual(a.fns.chunk([1, 2, 3], 2), [[1, 2], [3]]);
  assert.deepEqual(a.fns.groupBy([1.5, 1.2, 2.1], Math.floor), b.fns.groupBy([1.5, 1.2, 2.1], Math.floor));
});

function babelImports(name, plugins) {
  const babel = require(path.join(repo, 'node_modules', '@babel', 'core'));
  const out = babel.transformSync(read(name), {
    filename: path.join(fixtures, name), babelrc: false, configFile: false,
    parserOpts: { plugins: ['jsx'] }, plugins,
  });
  return importsOf(out.code);
}

const sources = (list) =>
  [...new Set(list.map((i) => i.source).filter((s) => s !== 'react/jsx-runtime'))].sort();

test('the rewritten sources agree with babel-plugin-import', () => {
  need();
  const compiler = new Compiler({
    quarn: JSON.stringify({ jsc: { parser: { syntax: 'ecmascript', jsx: true }, transform: { react: { runtime: 'automatic' } } } }),
    extensions: { pluginImport: [{ libraryName: 'antd', style: { css: 'css' } }, { libraryName: '@mui/material', libraryDirectory: '', camelToDashComponentName: false }] },
  });
  const ours = importsOf(compiler.transformSync('components.js', read('components.js')).code);
  compiler.release();
  const theirs = babelImports('components.js', [
    [require.resolve('babel-plugin-import', { paths: [repo] }), { libraryName: 'antd', style: 'css' }, 'antd'],
    [require.resolve('babel-plugin-import', { paths: [repo] }), { libraryName: '@mui/material', libraryDirectory: '', camel2DashComponentName: false }, 'mui'],
  ]);
  // An empty libraryDirectory gives '@mui/material//Box' here, which the
  // bundler reads as '@mui/material/Box'; the peer joins the parts as paths.
  const normalise = (s) => s.replace(/\/\/+/g, '/');
  assert.deepEqual(sources(ours).map(normalise), sources(theirs).map(normalise));
  // One default import per member and path (the peer renames the locals).
  const members = (list) => list.filter((i) => i.local && i.source !== 'react/jsx-runtime')
    .map((i) => `${normalise(i.source)}:${i.imported}`).sort();
  assert.deepEqual(members(ours), members(theirs));
});

test('the rewritten sources agree with babel-plugin-lodash', () => {
  need();
  const compiler = new Compiler({ quarn: '{}', extensions: { lodash: { cwd: repo } } });
  const ours = importsOf(compiler.transformSync('helpers.js', read('helpers.js')).code);
  compiler.release();
  const theirs = babelImports('helpers.js', [require.resolve('babel-plugin-lodash', { paths: [repo] })]);
  assert.deepEqual(sources(ours), sources(theirs));
});
