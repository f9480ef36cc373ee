'use strict';
// The full optimizer's small boolean, comparison and exit-value rewrites: each
// with only its options on, printed exactly, and run in Node.js (sloppy and
// strict) beside the input.
// Covers: src/full/logical.cpp
const test = require('node:test');
const { checkRows: check } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

test('a boolean side that decides nothing goes', () => {
  const fn = 'var a = 0, b = 1, c = 2, n = 1; function f() { log("f"); return true; } ';
  check([
    [{ conditionals: true }, `${fn}log(!a && true, b < c || false, !a && false, !a && f(), n && true, (!a && b > c) && true, !(f() && true), !a && (!b || false));`,
      'var a=0,b=1,c=2,n=1;function f(){log("f");return true}log(!a,b<c,!a&&false,!a&&f(),n&&true,!!(!a&&b>c),!f(),!a&&!b);'],
    [{ reduce_vars: true }, `${fn}if (!f() && true) log(1); var v = (f(), !b) || false; log(v);`,
      'var a=0,b=1,c=2,n=1;function f(){log("f");return true}if(!f())log(1);var v=(f(),!b);log(v);'],
    [{}, `${fn}log(!a && true);`, 'var a=0,b=1,c=2,n=1;function f(){log("f");return true}log(!a&&true);'],
  ]);
});

test('typeof against "undefined", null checks in pairs, negated logicals whose value nobody reads', () => {
  const fn = 'function t(a, o) { var l = 1; ';
  check([
    // Reading the operand throws only for a name nothing declares.
    [{ typeofs: true }, `${fn}return [typeof a == "undefined", "undefined" !== typeof o.p, typeof (a) === "undefined", typeof u == "undefined", typeof l != "undefined"]; }`,
      'function t(a,o){var l=1;return[void 0===a,void 0!==o.p,void 0===a,"undefined"==typeof u,void 0!==l]}'],
    [{}, `${fn}return typeof a == "undefined"; }`, 'function t(a,o){var l=1;return"undefined"==typeof a}'],
    // One operand, one read; not a global (a getter may answer twice), a
    // member of an unknown object, a side that runs code, or two operands.
    [{}, `${fn}return [a === null || a === undefined, null !== a && void 0 !== a, o || a === null || a === void 0, a === null && a === void 0, a === null || o === void 0, o.p === null || o.p === void 0, u === null || u === void 0, a === null || a === void g()]; }`,
      'function t(a,o){var l=1;return[null==a,null!=a,o||null==a,null===a&&void 0===a,null===a||void 0===o,null===o.p||void 0===o.p,null===u||void 0===u,null===a||a===void g()]}'],
    // A name `undefined` of the program's own, or of a with object.
    [{}, 'function t(a) { var undefined = 5; return a === null || a === undefined; }', 'function t(a){var undefined=5;return null===a||undefined===a}'],
    [{}, 'function t(a) { with ({ undefined: 5 }) return a === null || a === undefined; }', 'function t(a){with({undefined:5})return null===a||undefined===a}'],
    [{ side_effects: true }, `${fn}!a && !o && g(1); a(), !o && !a && g(2); }`, 'function t(a,o){var l=1;a||o||g(1);a(),o||a||g(2)}'],
    [{ side_effects: true }, `${fn}a && o && g(1); }`, 'function t(a,o){var l=1;a&&o&&g(1)}'],
    // Also an element of a sequence before its last.
    [{ side_effects: true }, `${fn}return a !== null && !o && g(3), o; }`, 'function t(a,o){var l=1;return null===a||o||g(3),o}'],
  ], 'globalThis.u=null;function g(v){log("g",v)}log(t(),t(null,{p:null}),t(0,{}),t(1,function(){}));');
});

test('assignments a return makes to locals nothing reads afterwards go', () => {
  const on = { dead_code: true, unused: true };
  check([
    [on, 'function f(p, q) { var a, b, c; if (p) return a = g(1); if (q) return b += 2; return c = a = 3; }',
      'function f(p,q){var b;if(p)return g(1);if(q)return b+2;return 3}'],
    [on, 'function f(p) { return p = p + 1; } function h(p) { throw p = new Error(p); } log(f(1)); try { h(2); } catch (e) { log(e.message); }',
      'function f(p){return p+1}function h(p){throw new Error(p)}log(f(1));try{h(2)}catch(e){log(e.message)}'],
    [{ dead_code: true }, 'function f(p) { var a; return a = p; }', 'function f(p){var a;return a=p}'],
    // A closure, a `finally`, `arguments`, a constant, `**=` and `eval`
    // see the variable (or the write) afterwards.
    [on, 'function f(p) { var a = 0, r = () => a; try { return a = 1; } finally { log(r()); } }', null],
    [on, 'function f(p) { var a = 0; try { throw 0; } catch (e) { return a = 2; } finally { log(a); } }', null],
    [on, 'function f(p) { var a = 0; R = () => a; return a = 1; }', null],
    [on, 'function f(p) { var c = () => p; return c(p = 5); }', 'function f(p){var c=()=>p;return c(p=5)}'],
    [on, 'function f(p) { R = () => arguments[0]; return p = 5; }', null],
    [on, 'function f(p) { R = () => p; return p = 5; }', null],
    [on, 'function f(p) { return arguments[0] = 3, p = 4; }', 'function f(p){return arguments[0]=3,p=4}'],
    [on, 'function f() { const c = 1; return c = 2; }', 'function f(){const c=null;return c=2}'],
    [on, 'function f(p) { var a = 2; return a **= p; }', 'function f(p){var a=2;return a**=p}'],
    [on, 'function f(p) { var a = 2; return eval("a = 7"), a = 3; }', null],
    [on, 'var f = function h() { return h = 1; };', 'var f=function h(){return h=1};'],
  ], 'var R;log(f(1),R&&R());function g(v){log("g",v);return v}');
});
