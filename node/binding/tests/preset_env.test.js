'use strict';
// Browser targets through the add-on: the lowering they select, the core-js
// modules injected by usage and by entry (as sets, against @babel/preset-env
// with its core-js 3 provider for the same targets and version), and programs
// compiled for ie 11 in usage mode that run in Node with core-js loaded.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const vm = require('node:vm');
const { Compiler } = require('./load.js');

const root = path.join(__dirname, '..', '..', '..');
function peer(name) {
  try {
    return require(require.resolve(name, { paths: [root] }));
  } catch (e) {
    if (process.env.CI) throw e;
    return null;
  }
}
// The core-js data the tables were generated from (scripts/setup installs it
// into .data); the peer reads it in place of its own newer copy, so both sides
// decide on the same data.
const compatData = path.join(root, '.data', 'node_modules', 'core-js-compat');
const haveCompat = (() => {
  try {
    return require(path.join(compatData, 'package.json')).version === '3.38.0';
  } catch (e) {
    if (process.env.CI) throw e;
    return false;
  }
})();
if (haveCompat) {
  const Module = require('node:module');
  const resolve = Module._resolveFilename;
  Module._resolveFilename = function (request, ...rest) {
    if (request.startsWith('core-js-compat/')) request = path.join(compatData, request.slice('core-js-compat/'.length));
    return resolve.call(this, request, ...rest);
  };
}
const babel = haveCompat ? peer('@babel/core') : null;
const corejsRoot = (() => {
  try {
    return path.dirname(require.resolve('core-js/package.json', { paths: [root] }));
  } catch (e) {
    if (process.env.CI) throw e;
    return null;
  }
})();

function compile(src, env, { isModule = true, file = 'p.js' } = {}) {
  const c = new Compiler({ quarn: JSON.stringify({ env, isModule }), extensions: {} });
  return c.transformSync(file, src).code;
}

const imports = (code) =>
  [...code.matchAll(/(?:import|require\()\s*"core-js\/modules\/([^"]+)\.js"/g)].map((m) => m[1]);

test('targets choose the lowering', () => {
  const src = 'const f = async (a, ...r) => { let { x, ...y } = a ?? {}; return `${x}` + r.length + a?.b; };\nclass A { #p = 1; static s = 2; }\nexport { f, A };\n';
  // Targets that support everything keep the source's syntax.
  const modern = compile(src, { targets: 'chrome 100' });
  for (const form of [/=>/, /\?\?/, /\?\./, /#p/, /`\$\{x\}`/, /\.\.\.r/, /\bclass A\b/, /\basync\b/])
    assert.match(modern, form);
  // ie 11 lowers every form that the es5 target chain lowers.
  const es5 = new Compiler({ quarn: JSON.stringify({ jsc: { target: 'es5' } }), extensions: {} }).transformSync('p.js', src).code;
  const old = compile(src, { targets: 'ie 11' });
  for (const form of [/=>/, /\?\?/, /\?\./, /#p/, /`/, /\.\.\.r/, /\bclass A\b/, /\bconst\b/, /\blet\b/])
    if (!form.test(es5)) assert.doesNotMatch(old, form);
  assert.doesNotMatch(old, /#p|\bclass A\b/);
  // No targets: every lowering runs; an excluded feature stays.
  assert.doesNotMatch(compile(src, {}), /#p/);
  assert.match(compile(src, { targets: 'ie 11', exclude: ['transform-classes'] }), /\bclass A\b/);
  // chrome 79 lacks optional chaining and nullish coalescing but has classes.
  const mid = compile(src, { targets: 'chrome 79' });
  assert.match(mid, /\bclass A\b/);
});

test('target forms', () => {
  const src = 'class A { x = 1; } export const f = (a) => a;';
  const lowered = (targets) => {
    const code = compile(src, { targets });
    return { arrows: !/=>/.test(code), fields: !/\bx = 1;/.test(code) };
  };
  assert.deepEqual(lowered({ chrome: '58', ie: '11' }), { arrows: true, fields: true });
  assert.deepEqual(lowered({ chrome: '58' }), { arrows: false, fields: true });
  assert.deepEqual(lowered(['chrome 80', 'firefox 90']), { arrows: false, fields: false });
  assert.deepEqual(lowered('node 14'), { arrows: false, fields: false });
  assert.deepEqual(lowered({ browsers: 'chrome 60', node: 14 }), { arrows: false, fields: true });
  assert.deepEqual(lowered('defaults'), { arrows: false, fields: false });
});

test('targets that do not resolve fail the file', () => {
  assert.throws(() => compile('a;', { targets: 'nonsense 12' }), /failed to parse targets/);
  assert.throws(() => compile('a;', { targets: { esmodules: true } }), /failed to parse targets/);
  assert.throws(() => compile('a;', { targets: 'ie 11', mode: 'usage', coreJs: '4.0' }),
    /not implemented: corejs version other than 2 \/ 3/);
  // Long targets in every form fail as short ones do, without taking the process down.
  const long = 'x'.repeat(100000);
  for (const targets of [long, [long], { chrome: '9'.repeat(100000) }, 'ie 11, '.repeat(20000) + long])
    assert.throws(() => compile('a;', { targets }), /failed to parse targets/);
  assert.equal(compile('a;', { targets: 'chrome ' + '9'.repeat(100000) }), compile('a;', { targets: 'chrome 99999' }));
});

const programs = {
  flat: 'export const a = [1, [2, [3]]].flat(2);',
  allSettled: 'export const p = Promise.allSettled([Promise.resolve(1)]);',
  fromEntries: 'export const o = Object.fromEntries([["a", 1]]);',
  replaceAll: 'export const s = "a-b-c".replaceAll("-", "+");',
  destructured: 'const { from } = Array; const { entries } = Object; export const x = from("ab"), y = entries({ a: 1 });',
  // Built-ins that became stable in core-js 3.34-3.38.
  groupBy: 'export const g = [Object.groupBy([1, 2], (x) => x % 2), Map.groupBy([1], (x) => x)];',
  withResolvers: 'export const r = Promise.withResolvers();',
  setMethods: 'export const u = new Set([1]).union(new Set([2]));',
  arrayBuffer: 'export const b = new ArrayBuffer(8).transfer(4);',
  aggregateError: 'export const e = new AggregateError([new Error("x")], "m");',
  domForEach: 'export const f = (list) => list.forEach((x) => x);',
};
// Lowered for old targets, this one gets helpers whose own built-ins the peer
// polyfills as well; here the helpers arrive after the polyfill step, so ours
// must be a subset.
const withHelpers = 'const m = new Map([[1, 2]]); for (const [k] of m) console.log(k);\nexport async function g() { return [...m.keys()].includes(1); }';
const targetsList = ['ie 11', 'chrome 60', 'chrome 79', 'safari 13', 'firefox 70', '> 0.5%, last 2 versions, not dead'];

function babelModules(src, targets, mode, corejs = '3.38') {
  const out = babel.transformSync(src, {
    babelrc: false, configFile: false, filename: 'p.js', sourceType: 'module',
    presets: [[require.resolve('@babel/preset-env', { paths: [root] }),
      { targets, useBuiltIns: mode, corejs, modules: false }]],
  }).code;
  return imports(out);
}

test('usage mode agrees with @babel/preset-env', { skip: babel ? false : 'no babel or no pinned core-js data' }, () => {
  let same = 0, total = 0;
  const diffs = [];
  for (const targets of targetsList) {
    for (const [name, src] of Object.entries(programs)) {
      total++;
      const ours = new Set(imports(compile(src, { targets, mode: 'usage', coreJs: '3.38' })));
      const theirs = new Set(babelModules(src, targets, 'usage'));
      const extra = [...ours].filter((m) => !theirs.has(m));
      const missing = [...theirs].filter((m) => !ours.has(m));
      if (!extra.length && !missing.length) same++;
      else diffs.push({ targets, name, extra, missing });
    }
  }
  console.log(`# usage agreement ${same}/${total}`);
  assert.deepEqual(diffs, []);
  for (const targets of targetsList) {
    const ours = imports(compile(withHelpers, { targets, mode: 'usage', coreJs: '3.38' }));
    const theirs = new Set(babelModules(withHelpers, targets, 'usage'));
    assert.deepEqual(ours.filter((m) => !theirs.has(m)), [], targets);
  }
});

test('entry mode agrees with @babel/preset-env', { skip: babel ? false : 'no babel or no pinned core-js data' }, () => {
  const entries = ['core-js/stable/array/flat', 'core-js/stable/promise/all-settled', 'core-js/es/object/from-entries',
    'core-js/actual/string/replace-all', 'core-js/stable'];
  const diffs = [];
  let same = 0, total = 0;
  for (const targets of targetsList) {
    for (const entry of entries) {
      total++;
      const src = `import "${entry}";\nexport const x = 1;`;
      const code = compile(src, { targets, mode: 'entry', coreJs: '3.38' });
      assert.doesNotMatch(code, new RegExp(`"${entry}"`));
      const ours = new Set(imports(code));
      const theirs = new Set(babelModules(src, targets, 'entry'));
      const extra = [...ours].filter((m) => !theirs.has(m));
      const missing = [...theirs].filter((m) => !ours.has(m));
      // Opera Mobile versions count as opera here (the peer keeps them apart):
      // with the usage-share query that adds opera 80 to the targets.
      const compat = require(path.join(compatData, 'data.json'));
      const byOpera80 = (m) => targets.includes('%') && compat[m] && Number(compat[m].opera) > 80;
      const unexplained = extra.filter((m) => !byOpera80(m));
      if (!extra.length && !missing.length) same++;
      if (unexplained.length || missing.length)
        diffs.push({ targets, entry, extra: unexplained.slice(0, 8), missing: missing.slice(0, 8) });
    }
  }
  console.log(`# entry agreement ${same}/${total} (the rest explained by the opera mapping)`);
  assert.deepEqual(diffs, []);
});

test('core-js 2 usage and entry', () => {
  assert.deepEqual(imports(compile('new Map();', { targets: 'chrome 40', mode: 'usage', coreJs: '2' })),
    ['es6.map', 'es6.object.to-string', 'web.dom.iterable']);
  assert.deepEqual(imports(compile('new Map();', { targets: 'ie 11', mode: 'usage', coreJs: '2' })),
    ['es6.map', 'es6.string.iterator', 'es6.object.to-string', 'es6.array.iterator', 'web.dom.iterable']);
  assert.deepEqual(imports(compile('Promise.all(xs);', { mode: 'usage', coreJs: '2' })),
    ['es6.object.to-string', 'es6.promise', 'es6.string.iterator', 'es6.array.iterator', 'web.dom.iterable']);
  const entry = compile('require("core-js");\nexport {};', { targets: 'ie 11', mode: 'entry', coreJs: '2' });
  assert.doesNotMatch(entry, /require\("core-js"\)/);
  const list = imports(entry);
  assert.deepEqual(list.slice(0, 3), ['web.timers', 'web.immediate', 'web.dom.iterable']);
  assert.ok(list.includes('es6.promise') && list.includes('es6.array.from'));
});

test('scripts get requires, after the directive prologue', () => {
  const code = compile('"use strict";\n[1].flat();', { targets: 'ie 11', mode: 'usage', coreJs: '3.38' }, { isModule: false });
  assert.match(code, /^"use strict";\nrequire\("core-js\/modules\/es\.array\.flat\.js"\);/);
});

// ie 11 usage runs: the output loads core-js from the shared install, and the
// same program runs natively for the expected log.
const runs = {
  'array and object built-ins': 'log(JSON.stringify([1, [2, [3, [4]]]].flat(2)), JSON.stringify(Object.fromEntries([["a", 1], ["b", 2]])), "a-b".replaceAll("-", "+"), [1, 2, 3].includes(2), Array.from("xy").join());',
  'promises settle': 'Promise.allSettled([Promise.resolve(1), Promise.reject(new Error("no"))]).then((r) => log(r.map((x) => x.status).join()));',
  'maps, sets and iteration': 'const m = new Map([["a", 1]]); const s = new Set([1, 1, 2]); for (const [k, v] of m) log(k, v); log([...s].length, [..."ab"].join("|"));',
  'classes, defaults and templates': 'class P { constructor(x = 1) { this.x = x; } get twice() { return this.x * 2; } static of(...a) { return new this(a.length); } } class Q extends P { constructor() { super(3); } } log(new Q().twice, `${P.of(1, 2).x}`, Object.keys({ a: 1, b: 2 }).join());',
  'async functions and generators': 'async function f() { const v = await Promise.resolve(2); return v * 3; } function* g() { yield 1; yield* [2, 3]; } f().then((v) => log(v, [...g()].join()));',
};

// Runs in its own Node process, so that core-js patches the globals the
// program sees; `require` resolves from the shared install. The clock only
// stops a hang: loading core-js takes seconds on a loaded machine.
function runCode(code) {
  const os = require('node:os');
  const fs = require('node:fs');
  const { spawnSync } = require('node:child_process');
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'quarn-env-'));
  const file = path.join(dir, 'p.js');
  fs.writeFileSync(file, 'var log = function () { console.log([].slice.call(arguments).join(" ")); };\n' + code);
  const r = spawnSync(process.execPath, [file], {
    env: { ...process.env, NODE_PATH: path.join(root, 'node_modules') }, encoding: 'utf8', timeout: 120000,
  });
  fs.rmSync(dir, { recursive: true, force: true });
  return (r.stdout + r.stderr).trim();
}

test('built-ins new in core-js 3.34-3.38 run at ie 11 through their polyfills', { skip: corejsRoot ? false : 'no core-js' }, () => {
  const src = 'var g = Object.groupBy([1, 2, 3], function (x) { return x % 2 ? "odd" : "even"; });\n' +
    'var m = Map.groupBy([1, 2], function (x) { return x > 1; });\n' +
    'var r = Promise.withResolvers(); r.resolve(5);\n' +
    'var u = new Set([1, 2]).union(new Set([3]));\n' +
    'var b = new ArrayBuffer(8).transfer(4);\n' +
    'r.promise.then(function (v) { log(g.odd.join(), m.get(true).join(), v, u.size, b.byteLength); });';
  const code = compile(src, { targets: 'ie 11', mode: 'usage', coreJs: '3.38' }, { isModule: false });
  for (const m of ['es.object.group-by', 'es.map.group-by', 'es.promise.with-resolvers', 'es.set.union.v2', 'es.array-buffer.transfer'])
    assert.match(code, new RegExp(`"core-js/modules/${m}\\.js"`), m);
  assert.equal(runCode(code), '1,3 2 5 3 4');
});

test('ie 11 usage output runs with core-js', { skip: corejsRoot ? false : 'no core-js' }, async () => {
  for (const [name, src] of Object.entries(runs)) {
    const code = compile(src, { targets: 'ie 11', mode: 'usage', coreJs: '3.38' }, { isModule: false });
    assert.match(code, /core-js\/modules\//, name);
    assert.doesNotMatch(code, /=>|`|\bclass [A-Z]|\bconst\b|#__PURE__\*\/ \)/, name);
    assert.equal(runCode(code), runCode(src), name);
  }
});

test('entry imports, include and exclude', () => {
  const env = (extra) => ({ mode: 'entry', coreJs: '3.38', ...extra });
  const cases = [
    // [source, env, wanted core-js modules, kept import sources]
    ['import "core-js/stable/array/at";', env({ targets: 'chrome 91' }), ['es.array.at'], []],
    ['import "core-js/stable/array/at";', env({ targets: 'chrome 100' }), [], []],
    ['import "core-js/stable/array/at";', { mode: 'entry', targets: 'chrome 91' }, [], []],
    ['import "core-js/es/aggregate-error";', env({}), [], []],
    ['import cj from "core-js";', env({}), [], ['core-js']],
    ['import "@babel/polyfill";', env({}), [], ['@babel/polyfill']],
    ['import "core-js/stable.js";', env({}), [], ['core-js/stable.js']],
    ['import "regenerator-runtime/runtime.js";', env({ targets: 'chrome 100' }), [], []],
    ['import "regenerator-runtime/runtime.js";', env({ targets: 'ie 11' }), [], ['regenerator-runtime/runtime.js']],
    ['[].at(0);', { include: ['es.array.at'] }, ['es.array.at'], []],
    ['"x".replaceAll("a", "b");', { mode: 'usage', coreJs: '3.38', targets: 'ie 11', exclude: ['es.string.replace-all'] },
      ['es.string.replace', 'es.regexp.exec'], []],
    ['[].at(0);', { mode: 'usage', coreJs: '3.38', targets: 'ie 11', include: ['es.array.at'] },
      ['es.string.at-alternative', 'es.array.at', 'es.array.at'], []],
  ];
  for (const [src, e, want, kept] of cases) {
    const code = compile(src, e);
    assert.deepEqual(imports(code), want, `${src} ${JSON.stringify(e)}`);
    const sources = [...code.matchAll(/import\s+(?:\w+\s+from\s+)?"([^"]+)"/g)].map((m) => m[1]).filter((s) => !s.startsWith('core-js/modules/'));
    assert.deepEqual(sources, kept, src);
  }
  // Two entries: the first's modules first, none twice, both imports gone.
  const two = compile('"use strict";\nimport "core-js/stable";\nimport "core-js/stable/array/at";\nimport x from "y";',
    { mode: 'entry', coreJs: '3.38' });
  const list = imports(two);
  assert.equal(new Set(list).size, list.length);
  assert.ok(list.includes('es.array.at'));
  assert.match(two, /^"use strict";\nimport "core-js\/modules\//);
  assert.match(two, /import x from "y";/);
  assert.doesNotMatch(two, /"core-js\/stable/);
});

test('debug prints the decisions', () => {
  const { spawnSync } = require('node:child_process');
  const script = `const { Compiler } = require(${JSON.stringify(path.join(__dirname, 'load.js'))});
    new Compiler({ quarn: JSON.stringify({ env: { targets: 'chrome 79', debug: true } }), extensions: {} }).transformSync('a.js', 'a?.b;');`;
  const out = spawnSync(process.execPath, ['-e', script], { encoding: 'utf8', env: process.env }).stdout.split('\n');
  assert.equal(out[0], 'transform-class-static-block: true');
  assert.ok(out.includes('transform-optional-chaining: true'));
  assert.ok(out.includes('transform-classes: false'));
  assert.ok(out.includes('transform-async-generator-functions: false'));
  assert.equal(out.filter((l) => /^[\w/-]+: (true|false)$/.test(l)).length, 37);
  assert.match(out[37], /^Targets: BrowserData \{ chrome: Some\(Version \{ major: 79, minor: 0, patch: 0 \}\), /);
});
