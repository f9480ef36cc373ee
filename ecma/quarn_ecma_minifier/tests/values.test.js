'use strict';
// Folded values and dropped conversions: relational operators on arrays and
// on strings with lone surrogates, conversions that run code or throw (an
// object's valueOf, a Symbol, a BigInt beside a Number), spreads of strings,
// products rounded at every step, and JSON.parse of a `__proto__` key. Each
// program runs in Node.js beside what the minifier (default options) and the
// expression simplifier (`jsc.transform.optimizer.simplify`) make of it.
// Covers: src/pure/values.cpp
const test = require('node:test');
const assert = require('node:assert/strict');
const { quarn, run } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

const minified = (code) =>
  quarn.minifySync(JSON.stringify({ compress: {}, mangle: false }), 'a.js', code).code;
const simplifier = new quarn.Compiler({
  quarn: JSON.stringify({ jsc: { target: 'es2022', transform: { optimizer: { simplify: true } } }, isModule: false }),
  extensions: {},
});
const simplified = (code) => simplifier.transformSync('a.js', code).code;

const side = '{ valueOf() { log("side"); return 1; } }';

// [name, program]: both roads must log what the program logs natively.
const programs = [
  ['relational with an array operand',
    'log("x1" >= [-1, "a"], "b" > ["a"], [2] > "10", "10" < [9], [10] < [9], ("x" >= [1,2]) || 5, [10] < 9, [2] > 10);'],
  ['relational with lone surrogates',
    'log("\\ud800" < "b", "\\ud800" > "b", "b" < "\\ud800", "\\udc00x" > "a", "\\u{d800}" <= "b", "\\\\ud800" < "b");'],
  ['relational beyond ASCII', 'log("\\u{1F600}" < "\\uFFFF", "é" < "z", "a" < "ab", "\\uFB01" > "\\u{10000}");'],
  ['string reads beyond ASCII',
    'log("éa"[0], "éa"[1], "\\u{1F600}x"[2], "\\u{1F600}"[0] === "\\ud83d", "a\\\\ud800b"[1], "a\\ud800b"[2], "a\\ud800b".length, "a\\\\ud800".length);'],
  ['Math calls convert their arguments',
    `function f(x) { Math.floor(x); Math.abs(x); Math.max(x, 1); return 1; } log(f(${side}));`],
  ['string methods convert their arguments',
    `function f(x) { "abc".indexOf(x); "abc".charAt(x); return 2; } log(f(${side}));`],
  ['a Math call of a BigInt throws', 'log((Math.max(2n), 1));'],
  ['a number of a BigInt throws', 'log([+1n, 1][1]);'],
  ['a BigInt beside a Number throws', 'log(void (1 + 1n));'],
  ['a BigInt beside a Number throws in a dropped operand', 'log((1n * 2, 3), [-(1n), 4][1]);'],
  ['a BigInt raised to the power 0 throws',
    'function b(x) { try { var z = ((0) === (2n)) >> ((2n) ** (0)); } catch (e) { log(e.name); } try { log((-1n) ** 0); } catch (e) { log(e.name); }' +
    ' try { log(x ** ("a" ^ null)); } catch (e) { log(e.name); } } b(-1n);'],
  ['a negated BigInt is no Number beside one in a strict equality',
    'log(-1 !== -1n, -1 === -1n, ~1n !== -2, (1n - 1n) !== 0, (1n * 2n) === 2, typeof -1n, -1n === "1");'],
  ['an unused operator keeps no operand it did not convert',
    `function b(y) { try { var z = (NaN != 1n) >>> (-1n === "1"); (NaN != 1n) >>> (-1n, !1); true >>> (y, 2); +("1" === -1n); void ((-1n !== null) << -undefined); log("ok"); } catch (e) { log(e.name); } } b(${side});`],
  ['a test mixing a BigInt and a Number throws before a branch is chosen',
    'function b() { try { log(((1n - -1) || 10n) ? 1 : 2); } catch (e) { log(e.name); } try { log((2n * 1) ? 1 : 2); } catch (e) { log(e.name); } } b();'],
  ['a BigInt held by a name is no Number under -, ~, ++ or arithmetic',
    'function b(x, y) { log(-x !== -1, -x === 1, ~x !== -2, typeof -x, typeof ~x); log(x++ === 1);' +
    ' log(x * y === 4, (x -= y) === 0); } b(1n, 2n); b(1, 2); function n(x) { log(-(x | 0) === -1); } n(1);'],
  ['a BigInt held by a name of a global value is no Number under - or ~',
    'function b(Infinity, NaN, undefined) { log(-Infinity !== -1, ~NaN === -2, Infinity * NaN === 2, -undefined === -1); }' +
    ' b(1n, 1n, 1n); b(1, 1, 1);'],
  ['a name of a global value bound by a parameter is that parameter',
    'function g(undefined) { log(typeof undefined == "undefined", !undefined, `${undefined}`); } g(1n);' +
    ' function h(NaN) { log(NaN === NaN, NaN != NaN, -NaN, NaN instanceof Object); } h(3);' +
    ' function k(Infinity) { log(Infinity > 1e308, "a" + Infinity); } k(1);' +
    ' function s(NaN) { switch (NaN) { case NaN: log("same"); } } s(2);'],
  ['an object raised to the power 0 converts', `function f(x) { x ** 0; return [x ** -0, 1][1]; } log(f(${side}));`],
  ['a negated BigInt beside a Number throws',
    'function f(x) { -x + 1; return 5; } function g(x) { (~x) * 2; return 6; } for (const h of [f, g]) try { log(h(1n)); } catch (e) { log(e.name); }'],
  ['unused operators convert objects', `function f(x) { x + 1; [x - 1, 2][1]; void (x < 2); return 3; } log(f(${side}));`],
  ['spread of a string in an array',
    'log([..."ab"] + "", `${[..."ab"]}`, [3.5, ..."ab", false] + 1, [..."ab"] < "a,c", +[..."7"]);'],
  ['products round at every step',
    'function f(x) { return x * 24 * 60 * 60; } function g(x) { return x * 0.1 * 10; } function h(x) { return x * 1e308 * 10; }' +
    ' log(f(2 * 365.2425), g(3), h(0), h(1));'],
  ['products of 32-bit integers', 'function f(x) { return (x | 0) * 24 * 60 * 60; } log(f(7.5), f(-3), f(2147483647));'],
  ['reads in a dead zone throw when their values are unused',
    'function f() { try { [x, y]; let x = 1, y = 2; } catch (e) { log(e.name); } try { ({ a: z }); let z; } catch (e) { log(e.name); } } f();'],
  ['reads in a dead zone throw when a fold drops their values',
    'function f() { try { if ([x]) log(1); let x = 1; } catch (e) { log(e.name); } try { log([y, 1][1]); let y; } catch (e) { log(e.name); }' +
    ' try { log(void [z]); let z; } catch (e) { log(e.name); }' +
    ' try { [v] || log(2); let v; } catch (e) { log(e.name); } try { void u; let u; } catch (e) { log(e.name); } } f();'],
  ['a static member named prototype throws when the class is defined',
    'function f(k) { try { [class { static ["prototype"]() {} }]; } catch (e) { log(e.name); } try { [class { static [k] = 1; }]; } catch (e) { log(e.name); }' +
    ' [class { static [1]() {} static ["a"] = 2; }]; return 3; } log(f("prototype"));'],
  ['a class whose parent is no constructor throws when it is defined',
    'function f() { try { [class extends 1 {}]; } catch (e) { log(e.name); } try { [class extends (() => {}) {}]; } catch (e) { log(e.name); }' +
    ' try { ({ a: class extends {} {} }); } catch (e) { log(e.name); } try { [class extends (async function () {}) {}]; } catch (e) { log(e.name); }' +
    ' [class extends Object {}, class extends null {}]; return 2; } log(f());'],
  ['only Date and plain functions construct',
    'function f() { try { new Math.floor(1); } catch (e) { log(e.name); } try { new (async function () {})(); } catch (e) { log(e.name); }' +
    ` new Date(${side}); return 1; } log(f());`],
];

for (const [name, code] of programs) {
  test(`${name}: minified and simplified as natively`, () => {
    for (const [road, out] of [['minify', minified(code)], ['simplify', simplified(code)]])
      for (const prefix of ['', '"use strict";'])
        assert.deepEqual(run(prefix + out), run(prefix + code), `${road}\n${code}\n=> ${out}`);
  });
}

// A read in a dead zone throws: a fold of the array literal around it (its
// truth, its `!`, its `typeof`) keeps the read, at the top level, in a block
// and in a function, with the defaults and with `unused: false`.
const deadZoneReads = ['if ([x]) log(1)', '[x] && log(1)', 'log(![x])', 'log(typeof [x])'];
const minifiedWith = (compress, code) =>
  quarn.minifySync(JSON.stringify({ compress, mangle: false }), 'a.js', code).code;
test('reads in a dead zone throw when a boolean or typeof fold drops the array around them', () => {
  for (const read of deadZoneReads) {
    const body = `try { ${read}; let x = 1; } catch (e) { log(e.name); }`;
    for (const code of [body, `{ ${body} }`, `function f() { ${body} } f();`])
      for (const compress of [{}, { unused: false }]) {
        const out = minifiedWith(compress, code);
        assert.deepEqual(run(out), run(code), `${JSON.stringify(compress)}\n${code}\n=> ${out}`);
      }
    const out = simplified(body);
    assert.deepEqual(run(out), run(body), `simplify\n${body}\n=> ${out}`);
  }
});

test('exact forms', () => {
  // Two strings compare by code units; an array's primitive is its text.
  assert.equal(minified('log("b" > ["a"], [10] < [9], [10] < 9);'), 'log(!0,!0,!1);');
  // A product of an unknown double is never re-associated.
  assert.equal(simplified('function f(x) { return x * 24 * 60; }').replace(/\s+/g, ' ').trim(),
    'function f(x) { return x * 24 * 60; }');
  assert.equal(simplified('function f(x) { return (x | 0) * 24 * 60; }').replace(/\s+/g, ' ').trim(),
    'function f(x) { return (x | 0) * 1440; }');
  // Conversions of known primitives still go.
  assert.equal(minified('function f() { Math.floor(1.5); "abc".indexOf("b"); void (1 + 2); return 1; }'),
    'function f(){return 1}');
});

test('jsonify leaves objects with a __proto__ key alone', () => {
  const c = new quarn.Compiler({
    quarn: JSON.stringify({ jsc: { target: 'es2022', transform: { optimizer: { jsonify: { minCost: 0 } } } }, isModule: false }),
    extensions: {},
  });
  for (const code of [
    'var o = { "__proto__": { polluted: 1 }, a: [1, 2, 3] }; log(o.polluted, Object.keys(o).join());',
    'var o = { b: { __proto__: { polluted: 2 } }, a: [1, 2, 3] }; log(o.b.polluted, Object.keys(o.b).join(), o.a.length);',
  ]) {
    const out = c.transformSync('a.js', code).code;
    assert.deepEqual(run(out), run(code), `${code}\n=> ${out}`);
  }
  // Objects without one still become JSON.parse calls.
  assert.match(c.transformSync('a.js', 'var o = { a: [1, 2, 3] };').code, /JSON\.parse/);
});

test('jsonify leaves strings with a lone surrogate, or a backslash before the same letters, alone', () => {
  const c = new quarn.Compiler({
    quarn: JSON.stringify({ jsc: { target: 'es2022', transform: { optimizer: { jsonify: { minCost: 0 } } } }, isModule: false }),
    extensions: {},
  });
  for (const code of [
    'var o = { a: "\\ud800", b: [1, 2] }; log(JSON.stringify(o), o.a.length, o.a.charCodeAt(0));',
    'var o = { a: "\\\\ud800", b: [1, 2] }; log(JSON.stringify(o), o.a.length);',
    'var o = { a: "x\\udc00\\ud800y", "\\ud83d": "\\u{1F600}", b: [1, 2] }; log(JSON.stringify(o), o.a.length, Object.keys(o).length);',
    'var o = { a: `\\u{d800}`, b: ["\\\\", "\\\\\\\\ud800"], c: { d: [3, 4] } }; log(JSON.stringify(o), o.a.length);',
  ]) {
    const out = c.transformSync('a.js', code).code;
    assert.deepEqual(run(out), run(code), `${code}\n=> ${out}`);
  }
  // The literals around such a string still become JSON.parse calls.
  assert.match(c.transformSync('a.js', 'var o = { a: "\\ud800", c: { d: [3, 4] } };').code, /JSON\.parse/);
});
