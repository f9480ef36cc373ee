// Destructuring, block-level functions, function names and computed keys,
// compiled with jsc.target es5, must log what the same program logs
// natively, and parse as ES5 where nothing else needed lowering; then d3's
// modules (d3-array, d3-scale and what d3-scale imports), each compiled on
// its own, against the originals.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import test from 'node:test';
import vm from 'node:vm';

import {
  compiler as compilerFor,
  require,
  root,
  runLogged as run,
} from '../../../quarn_ecma_transforms_testing/node/run.mjs';

const acorn = require('acorn');

function compiler(jsc = {}, extra = {}) {
  return compilerFor({ jsc: { target: 'es5', ...jsc }, isModule: false, ...extra });
}
const es5 = compiler();
const loose = compiler({ loose: true });

// Plain ES5 besides the forms under test (function expressions, no arrows).
const programs = {
  'declarations with nesting, holes, defaults and rest': `
    var [a, , [b, c = 3], ...r] = [1, 2, [4], 5, 6];
    var { x, y: { z = 'dz', w } = {}, q: [q0] = ['dq'] } = { x: 'X', y: { w: 'W' } };
    log(a, b, c, r.join('/'), x, z, w, q0);`,
  'iterables and strings are read through the iterator': `
    var s = new Set(['s1', 's2', 's3']);
    var [first, ...others] = s;
    var [ch1, ch2] = 'hey';
    var m = new Map([['k', 'v']]);
    var [[mk, mv]] = m;
    log(first, others.join(), ch1 + ch2, mk + mv);`,
  'defaults are evaluated only for undefined, in order': `
    var calls = [];
    function d(n) { calls.push(n); return n; }
    var [p = d('p'), q = d('q'), u = d('u')] = [null, undefined];
    var { m = d('m'), n = d('n') } = { m: 0 };
    log(String(p), q, u, m, n, calls.join());`,
  'assignments swap, chain and return their value': `
    var a = 1, b = 2, o = {}, arr = [];
    [a, b] = [b, a];
    var v = ([o.x, arr[0]] = [a, b]);
    var w = ({ a: o.y, b } = { a: 'A', b: 'B' });
    [a, [b, ...o.rest]] = [7, [8, 9, 10]];
    ({ k: o.k = 'dk' } = {});
    log(a, b, o.x, arr[0], o.y, w.a, v.length, o.rest.join(), o.k);`,
  'literal assignments need no temporary': `
    var a, b, c;
    [a, b] = [1, 2]; [, c] = [3, 4]; [a, ...b] = [5, 6, 7];
    log(a, b.join(), c);`,
  'parameters, arrows and catch clauses': `
    function f({ a, b: [c] }, [d, e = 'de'] = [], ...rest) { return [a, c, d, e, rest.length].join(); }
    var g = function ([x, y]) { return x * y; };
    try { throw { message: 'm', code: 7 }; } catch ({ message, code }) { log(message, code); }
    log(f({ a: 1, b: [2] }), f({ a: 1, b: [2] }, [3], 9, 9), g([6, 7]), f.length);`,
  'for-in and for-of heads': `
    var out = [], a, b, o = { ab: 1, cd: 2 };
    for (var [k0, k1] in o) out.push(k0 + k1);
    for ([a, b] in o) out.push(b + a);
    for (const [x, { y }] of [[1, { y: 2 }], [3, { y: 4 }]]) out.push(x + y);
    for ({ a, b = 'db' } of [{ a: 'A' }, { a: 'C', b: 'D' }]) out.push(a + b);
    log(out.join(), k0 + k1, a, b);`,
  'a bare pattern in a for-in head writes no global in strict code': `
    (function () {
      'use strict';
      var a, b, out = [];
      for ([a, b] in { xy: 1 }) out.push(a, b);
      for ({ length: a } in { abc: 1 }) out.push(a);
      log(out.join());
    })();
    log(typeof ref, typeof _ref);`,
  'closures over destructured loop bindings': `
    var fs = [];
    for (let [i, j] = [0, 10]; i < 3; i++, j--) fs.push(function () { return i + ':' + j; });
    for (const { v } of [{ v: 'a' }, { v: 'b' }]) fs.push(function () { return v; });
    log(fs.map(function (f) { return f(); }).join());`,
  'an object literal outside functions holding a pattern assignment': `
    var a, b, c = [1, 2];
    var o = { k: [a, b] = c, m: ({ length: a } = 'xyz') };
    log(a, b, o.k === c, o.m);`,
  'errors match: null, undefined and non-iterables': `
    function t(f) { try { f(); return 'ok'; } catch (e) { return e.constructor.name; } }
    log(t(function () { var { a } = null; }), t(function () { var [a] = {}; }),
        t(function () { var {} = undefined; }), t(function () { var [] = []; }),
        t(function () { var {} = 0; }));`,
  'function names from declarators, assignments and keys': `
    var f = function () {}; var C = class {}; var g; g = function () {};
    var o = { m: function () {}, 'str': function () {} };
    var h; h = function () { return h; };
    log(f.name, C.name, g.name, o.m.name, o.str.name, h() === h);`,
  'computed keys with methods, accessors and order': `
    var order = [], k = 'key';
    function key(n) { order.push(n); return n; }
    var o = { a: 1, [key('b')]: 2, c: 3, [k + 1]() { return 'm'; }, get [key('g')]() { return 'G'; },
              set s(v) { this._s = v; }, 0: 'zero' };
    o.s = 5;
    log(JSON.stringify(Object.keys(o)), o.key1(), o.g, o._s, order.join(), o[0]);`,
  'block-level functions are scoped to their block': `
    var r = [];
    { r.push(inner()); function inner() { return 'in'; } }
    if (true) { function cond() { return 'c'; } r.push(cond()); }
    function outer() { return typeof inner2; function inner2() {} }
    r.push(outer());
    log(r.join());`,
};

test('programs log what they log natively and parse as ES5', () => {
  for (const [name, src] of Object.entries(programs)) {
    const out = es5.transformSync('p.js', src).code;
    assert.equal(run(out), run(src), `${name}\n${out}`);
    if (!/class|\[k \+ 1\]\(\)/.test(src) || /_create_class|_define_property/.test(out))
      assert.doesNotThrow(() => acorn.parse(out, { ecmaVersion: 5 }), `${name} is not ES5:\n${out}`);
  }
});

test('loose forms give the same results on arrays', () => {
  for (const name of ['declarations with nesting, holes, defaults and rest', 'literal assignments need no temporary',
                      'computed keys with methods, accessors and order', 'for-in and for-of heads']) {
    const out = loose.transformSync('p.js', programs[name]).code;
    assert.equal(run(out), run(programs[name]), `${name}\n${out}`);
  }
  const out = loose.transformSync('p.js', 'var [a, b] = x; var o = { [k]: 1 };').code;
  assert.doesNotMatch(out, /_sliced_to_array|_define_property/, out);
});

test('es2015 keeps destructuring, computed keys and block functions', () => {
  const src = 'var [a] = x; var o = { [k]: 1 }; { function f() {} }';
  const out = compiler({ target: 'es2015' }).transformSync('p.js', src).code;
  assert.match(out, /\[a\]/);
  assert.match(out, /\[k\]: 1/);
  assert.match(out, /function f\(\)/);
});

// A rest holding a pattern is later syntax than the other binding forms:
// es2015 output lowers it, wherever the binding sits, and leaves assignments.
// Logs of a program whose logs come from promise jobs as well.
async function runSettled(code) {
  const lines = [];
  vm.runInContext(code, vm.createContext({ log: (...a) => lines.push(a.join(' ')) }));
  await new Promise((resolve) => setTimeout(resolve, 20));
  return lines.join('\n');
}

test('es2015 lowers binding rests that hold a pattern', async () => {
  const rows = {
    declaration: 'var [...[p, q]] = [7, 8]; let [x, ...[y, ...[z]]] = "abc"; const [...{ length }] = [1, 2]; log(p, q, x, y, z, length);',
    'iterator read once': 'var n = 0; var it = { [Symbol.iterator]() { return { next() { n++; return { done: n > 3, value: n }; } }; } }; var [...[a, b]] = it; log(a, b, n);',
    parameters: 'function f(a, [...[b, c = a]], d = b) { return [a, b, c, d].join(); } const h = ([...[u = 5]]) => u; log(f(1, [2]), h([]));',
    'loop heads and catch': 'for (const [x, ...[y]] of [[1, 2], [3, 4]]) log(x, y); try { throw [1, 2]; } catch ([...[e, g]]) { log(e, g); }',
    'nested in functions and generators': 'function* g() { const [...[v]] = [yield 1]; return v; } const it = g(); it.next(); log(it.next(9).value);',
    // Generator parameters are bound at the call: a pattern that can neither
    // throw nor run code moves into the body, any other stays.
    'generator parameters': 'function* g([...[x, y]], z) { yield x + y + z; } var o = { *m([a, ...{ length }] = [5, 6, 7]) { yield a + length; } }; log(g([1, 2], 3).next().value, g.length, o.m().next().value);',
    'async and async generator parameters': 'class C { static async *n([...[y, ...[w]]]) { yield y + w; } } async function f([...[x]]) { return x; } const a = async ([...[x]]) => x; Promise.all([C.n([1, 2]).next(), f([3]), a([4])]).then((r) => log(r[0].value, r[1], r[2]));',
  };
  const es2015 = compiler({ target: 'es2015' });
  for (const [name, src] of Object.entries(rows)) {
    const out = es2015.transformSync('p.js', src).code;
    assert.doesNotThrow(() => acorn.parse(out, { ecmaVersion: 6 }), `${name} is not ES2015:\n${out}`);
    const want = await runSettled(src);
    assert.notEqual(want, '', name);
    assert.equal(await runSettled(out), want, `${name}\n${out}`);
  }
  for (const src of ['function* h([...[x = 1]]) {}', 'function* k([...[x]], y = x) {}', 'function* t([...[x]] = [x]) {}'])
    assert.match(es2015.transformSync('p.js', src).code, /\(\[\.\.\.\[x/, src);
  const kept = es2015.transformSync('p.js', 'let a, b; [...[a, b]] = [5, 6]; var [c, ...d] = a;').code;
  assert.match(kept, /\[\.\.\.\[a, b\]\] = \[/);
  assert.match(kept, /var \[c, \.\.\.d\] = a/);
});

// ---- real code

function missing(what) {
  if (process.env.CI) assert.fail(`${what} is missing`);
  return true;
}

// Each package is one module; its imports of the others are pointed at the
// file beside it, for the originals and the compiled copies alike.
const d3 = ['d3-array', 'd3-color', 'd3-interpolate', 'd3-format', 'd3-time', 'd3-time-format', 'd3-scale'];
const relink = (code) => code.replace(/from ['"](d3-[a-z-]+)['"]/g, "from './$1.mjs'");

test('d3-array and d3-scale compiled to es5 module by module compute what the originals compute', async (t) => {
  const files = d3.map((p) => path.join(root, 'node_modules', p, 'dist', `${p}.mjs`));
  if (!files.every((f) => fs.existsSync(f))) return missing('node_modules/d3-*') && t.skip('no d3');
  const dirs = {};
  const c = compiler({}, { isModule: true });
  for (const variant of ['original', 'compiled']) {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), `quarn-d3-${variant}-`));
    for (const [i, p] of d3.entries()) {
      const src = fs.readFileSync(files[i], 'utf8');
      const code = variant === 'original' ? src : c.transformSync(files[i], src).code;
      fs.writeFileSync(path.join(dir, `${p}.mjs`), relink(code));
    }
    dirs[variant] = dir;
  }
  const probe = async (dir) => {
    const a = await import(path.join(dir, 'd3-array.mjs'));
    const s = await import(path.join(dir, 'd3-scale.mjs'));
    const data = [3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5];
    const rows = [{ k: 'a', v: 1 }, { k: 'b', v: 2 }, { k: 'a', v: 3 }];
    const lin = s.scaleLinear().domain([0, 10]).range([0, 100]).nice();
    const log = s.scaleLog().domain([1, 1000]);
    const time = s.scaleUtc().domain([new Date(Date.UTC(2020, 0, 1)), new Date(Date.UTC(2020, 0, 8))]);
    const band = s.scaleBand().domain(['x', 'y', 'z']).range([0, 90]).padding(0.1);
    const ord = s.scaleOrdinal(['red', 'green']);
    return JSON.stringify([
      a.extent(data), a.sum(data), a.mean(data), a.median(data), a.deviation(data), a.quantile(data, 0.25),
      a.bisectLeft([1, 2, 4, 8], 4), a.ticks(0, 1, 5), a.range(0, 1, 0.25), a.histogram ? 1 : 0,
      [...a.group(rows, (d) => d.k)].map(([k, v]) => [k, v.length]), [...a.rollup(rows, (v) => a.sum(v, (d) => d.v), (d) => d.k)],
      a.cross([1, 2], ['x', 'y']), a.pairs([1, 2, 3]), a.zip([1, 2], [3, 4]), a.shuffler ? 1 : 0,
      a.bin().thresholds(3)(data).map((b) => [b.x0, b.x1, b.length]), a.least(rows, (d) => -d.v),
      a.groupSort(rows, (g) => a.sum(g, (d) => d.v), (d) => d.k), [...new a.InternSet([1, 1, 2])],
      [...a.union([1, 2], [2, 3])], a.fsum([0.1, 0.2, 0.3]), a.cumsum([1, 2, 3]), a.rank([3, 1, 2]),
      lin(5), lin.invert(50), lin.ticks(4), lin.tickFormat(4, '%')(0.5), log(100), log.ticks().length,
      time.ticks(4).map((d) => d.toISOString()), time.tickFormat()(new Date(Date.UTC(2020, 0, 2))),
      band('y'), band.bandwidth(), ord('a'), ord('b'), ord('c'), s.scaleQuantize().domain([0, 1]).range(['a', 'b'])(0.7),
      s.scaleSqrt()(4), s.scaleThreshold().domain([0, 1]).range(['lo', 'mid', 'hi'])(0.5),
      s.scaleSequential((t) => t * 2)(0.25), s.scaleDiverging((t) => t).domain([0, 5, 10])(7.5),
      s.scaleLinear().domain([0, 1]).range(['red', 'blue'])(0.5), s.scaleRadial().range([0, 10])(0.5),
    ]);
  };
  assert.equal(await probe(dirs.compiled), await probe(dirs.original));
  for (const dir of Object.values(dirs)) fs.rmSync(dir, { recursive: true, force: true });
});
