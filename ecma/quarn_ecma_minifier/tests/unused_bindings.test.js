'use strict';
// The full optimizer's removal of bindings nobody reads, in functions, in
// modules and exported expressions: printed exactly, and run in Node.js
// (sloppy and strict) beside the input.
// Covers: src/full/unused_bindings.cpp
const test = require('node:test');
const assert = require('node:assert/strict');
const { checkRows: check } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

test('inside an exported function its own unused bindings go', () => {
  const { quarn } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');
  const o = JSON.stringify({ compress: { defaults: false, unused: true }, mangle: false, module: true });
  const out = quarn.minifySync(o, 'a.mjs', 'export function f(a){function g(){}var x=1;return a}export class C{m(){function h(){}return 1}}').code;
  assert.equal(out, 'export function f(a){return a}export class C{m(){return 1}}');
});

test('a default export loses a class name nothing reads', async () => {
  const { quarn } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');
  const o = JSON.stringify({ compress: { defaults: false, unused: true }, mangle: false, module: true });
  const rows = [
    ['export default class A{static m(){return 1}}', 'export default class{static m(){return 1}}'],
    ['export default class A{static m(){return A.name}}', 'export default class A{static m(){return A.name}}'],
    ['export default class A{static m(){return 2}}export const b=A.m();', 'export default class A{static m(){return 2}}export const b=A.m();'],
  ];
  const load = (code) => import('data:text/javascript,' + encodeURIComponent(code));
  for (const [input, expected] of rows) {
    const out = quarn.minifySync(o, 'a.mjs', input).code;
    assert.equal(out, expected);
    const [a, b] = [await load(input), await load(out)];
    assert.deepEqual([a.default.m(), a.b], [b.default.m(), b.b]);
  }
  const keep = JSON.stringify({ compress: { defaults: false, unused: true, keep_classnames: true }, mangle: false, module: true });
  assert.equal(quarn.minifySync(keep, 'a.mjs', rows[0][0]).code, rows[0][0]);
});

test('a function or class expression exported as the default prints as the declaration', async () => {
  const { quarn } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');
  const mod = { compress: { module: true }, mangle: false, module: true };
  const rows = [
    [mod, 'export default (function f() { return f.name; });', 'export default function f(){return f.name}'],
    [mod, 'export default (class K { m() { return K.name; } });', 'export default class K{m(){return K.name}}'],
    [mod, 'export default (function () { return 1; });', 'export default function(){return 1}'],
    [{ ...mod, compress: { toplevel: true } }, 'export default (function f() { return f.name; });', 'export default function f(){return f.name}'],
    [{ ...mod, compress: { top_retain: ['x'] } }, 'export default (class K { m() { return K.name; } });', 'export default class K{m(){return K.name}}'],
    // The declaration would bind the name in the module: not beside another
    // binding of that name, nor for a function that writes it.
    [mod, 'let f = String(1); export const v = f; export default (function f() { return f.name; });',
      'let f=String(1);export const v=f;export default(function f(){return f.name});'],
    [mod, 'export default (function f() { f = 2; return typeof f; });', null],
  ];
  const load = (code) => import('data:text/javascript,' + encodeURIComponent(code));
  const call = async (code) => {
    const m = await load(code);
    try {
      return [m.default.name, typeof m.default === 'function' && !m.default.prototype?.m ? m.default() : new m.default().m(), m.v];
    } catch (e) {
      return [m.default.name, e.constructor.name];
    }
  };
  for (const [options, input, expected] of rows) {
    const out = quarn.minifySync(JSON.stringify(options), 'a.mjs', input).code;
    if (expected !== null) assert.equal(out, expected, input);
    else assert.match(out, /^export default\(/, input);
    assert.deepEqual(await call(out), await call(input), `${input}\n=> ${out}`);
  }
});

test('bindings nobody reads go, what their values run stays', () => {
  const on = { unused: true };
  const fargs = { unused: true, keep_fargs: false };
  check([
    [on, 'function f() { var a = g(1), b = 1, c = 2; return c; }', 'function f(){g(1);var c=2;return c}'],
    [on, 'function f() { let a = g(1), b; const c = g(2); return b; }', 'function f(){let a=g(1),b;g(2);return b}'],
    [on, 'function f() { var a = g(1), b; return b; }', 'function f(){var b;g(1);return b}'],
    [on, 'function f() { var a; var b = 2; return b; }', 'function f(){var b=2;return b}'],
    [on, 'function f() { if (g(0)) var a = g(1); return a; }', 'function f(){if(g(0))var a=g(1);return a}'],
    [on, 'function f() { if (g(0)) var a = g(1); return 1; }', 'function f(){if(g(0))g(1);return 1}'],
    [on, 'function f() { function inner() { return 1; } return 2; }', 'function f(){return 2}'],
    [on, 'function f() { function g2() {} return typeof g2; }', 'function f(){function g2(){}return typeof g2}'],
    // A string the removal brings to the front would become a directive.
    [on, 'function f() { var x; "use strict"; return this === undefined; }', 'function f(){return void 0===this}'],
    [on, 'function f() { function x() {} "use strict"; return this === undefined; }', 'function f(){return void 0===this}'],
    // A class whose definition runs nothing goes; one that reads or checks
    // a parent, runs a static block, computes a key or a static value stays.
    [on, 'function f() { class D {} class I { static x = 1; ["m"]() {} #p = g(1); static #q = 2; get y() { return g(2); } } return 3; }', 'function f(){return 3}'],
    [on, 'function f() { class E extends (g(1), Object) {} class G { static { g(2); } } class H { [g(3)]() {} } class F { static x = g(4); } class J { static [g(5)] = 1; } return 6; }',
      'function f(){class E extends(g(1),Object){}class G{static{g(2)}}class H{[g(3)](){}}class F{static x=g(4)}class J{static [g(5)]=1}return 6}'],
    [on, 'function f() { class E extends 5 {} return 1; }', null],
    [on, 'function f() { class P { static ["prototype"]() {} } return 1; }', null],
    [on, 'function f() { class J { static x = this.y; static get y() { return g(7); } } return 1; }', null],
    [on, 'function f() { class K { static m() { return K; } } return 1; }', 'function f(){return 1}'],
    // Names of a pattern nobody reads, where their reads are not seen: an
    // array element becomes a hole (the iteration steps stay, the read of a
    // step's value does not); a property goes where no rest collects it; the
    // pattern stays, so null still throws.
    [on, 'function f() { var [a, b, c = 1, d = g(4)] = [g(1), g(2)]; return a; }', 'function f(){var[a,,,d=g(4)]=[g(1),g(2)];return a}'],
    [on, 'function f() { function* it() { g(1); yield 1; g(2); yield 2; g(3); } var [a, b] = it(); return a; }', null],
    [on, 'function f() { var it = { [Symbol.iterator]() { return { next() { return { done: false, get value() { return g(1); } }; } }; } }; var [a, b] = it; return a; }', null],
    [on, 'function f() { var { s, t, u = 2, w = g(3), [g(4)]: v } = { s: 1, t: g(2) }; return s; }', 'function f(){var{s,w=g(3),[g(4)]:v}={s:1,t:g(2)};return s}'],
    [on, 'function f() { var o = { get y() { return g(1); }, x: 2 }; var { x, y } = o; return x; }', 'function f(){var o={get y(){return g(1)},x:2};var{x,y}=o;return x}'],
    [on, 'function f() { var { e, ...r } = { e: 1, k: 2 }; return r.k; }', 'function f(){var{e,...r}={e:1,k:2};return r.k}'],
    [on, 'function f() { const { u } = null; return 1; }', 'function f(){const{u}=null;return 1}'],
    [{ ...on, pure_getters: true }, 'function f(o) { var { x, y, n: { p, q } } = { x: o, n: { p: 2 } }; return [x, p]; }', 'function f(o){var{x,n:{p}}={x:o,n:{p:2}};return[x,p]}'],
    [on, 'function f(o) { var { x, n: { p, q } } = { x: o, n: { get q() { return g(5); } } }; return [x, p]; }', null],
    // Written, never read: the writes go, then the binding.
    [on, 'function f() { var a = 1; a = 2; return 3; }', 'function f(){return 3}'],
    // A `var` naming a parameter writes it, which `arguments` shows outside strict code.
    [on, 'function f(a) { var a = 2; return arguments[0]; }', 'function f(a){var a=2;return arguments[0]}'],
    // (The tree shaker's sweeps before compression drop it.)
    [on, 'function f() { var a = async function () {}; return 1; }', 'function f(){return 1}'],
    // eval may read any name.
    [on, 'function f() { var a = 1; return eval("a"); }', 'function f(){var a=1;return eval("a")}'],
    // Top-level bindings are the global object's in a script.
    [on, 'var top = 1; function unused() {}', 'var top=1;function unused(){}'],
    [{ ...on, toplevel: true }, 'var top = g(1), kept = 2; function unused() {} log(kept);', 'g(1);var kept=2;log(kept);'],
    [{ ...on, toplevel: true, top_retain: ['top'] }, 'var top = 1, other = 2; log(g(3));', 'var top=1;log(g(3));'],
    // The name of a function called where it is written, when nothing
    // refers to it; elsewhere `name` shows it.
    [on, 'log((function g2() { return 1; })(), (function g3() { return typeof g3; })());',
      'log(function(){return 1}(),function g3(){return typeof g3}());'],
    [on, 'log((function g2() { return arguments.callee.name; })());', 'log(function g2(){return arguments.callee.name}());'],
    [on, 'var h = function g2() {}; log(h.name, (class K {}).name, [function g3() {}][0].name);',
      'var h=function g2(){};log(h.name,(class K{}).name,(function g3(){}).name);'],
    [{ ...on, keep_fnames: true }, 'log((function g2() { return 1; })());', 'log(function g2(){return 1}());'],
    // A name declared twice stays, for the engine to reject where it must.
    [on, 'function f() { switch (0) { case 1: function d() {} default: let d; } return 3; }',
      'function f(){switch(0){case 1:function d(){}default:let d}return 3}'],
    // Trailing parameters nobody reads go without keep_fargs; positions stay.
    [fargs, 'function f(a, b, c) { return a; }', 'function f(a){return a}'],
    [fargs, 'function f(a, b, c) { return b; }', 'function f(a,b){return b}'],
    [on, 'function f(a, b, c) { return a; }', 'function f(a,b,c){return a}'],
    [fargs, 'function f(a, b) { return arguments.length + (() => arguments[1])(); }', null],
    [fargs, 'var h = (a, b) => a; log(h(1, 2));', 'var h=a=>a;log(h(1,2));'],
    [fargs, 'function f(a, { b }) { return a; }', 'function f(a,{b}){return a}'],
    // A value annotated as pure may be read for nothing: unread parts of a
    // pattern go, and the declarator once nothing is left.
    [on, 'function f() { var [a, b] = /*#__PURE__*/ Array.of(g(1), 2); return 0; }',
      'function f(){g(1);return 0}'],
    [on, 'function f() { var { a, b } = /*#__PURE__*/ Object.assign({}, { a: 1, b: 2 }); return a; }',
      'function f(){var{a}=/*#__PURE__*/Object.assign({},{a:1,b:2});return a}'],
    [on, 'function f() { var [a, b] = /*#__PURE__*/ Array.of(1, 2); return b; }',
      'function f(){var[,b]=/*#__PURE__*/Array.of(1,2);return b}'],
    [on, 'function f() { var [a, b] = Array.of(1, 2); return 0; }',
      'function f(){var[a,b]=Array.of(1,2);return 0}'],
  ], 'log(f(1,2,3));function g(v){log("g",v);return v}');
});
