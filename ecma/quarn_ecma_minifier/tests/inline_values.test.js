'use strict';
// Constants given once at the top of a body copied into later reads: printed
// exactly, and run in Node.js (sloppy and strict) beside the input.
// Covers: src/full/inline_values.cpp
const test = require('node:test');
const { checkRows: check } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

test('constants given once at the top of a body are copied into later reads', () => {
  const on = { reduce_vars: true };
  const both = { reduce_vars: true, unused: true };
  check([
    [on, 'function f(x) { var a = 1, s = "ab", t = "long"; const n = -2, b = !0, u = void 0; return [a + x, s, s, t, t, n, b, u, typeof a]; }',
      'function f(x){var a=1,s="ab",t="long";const n=-2,b=!0,u=void 0;return[1+x,"ab","ab",t,t,-2,!0,void 0,"number"]}'],
    [both, 'function f(x) { var a = 1, t = "long"; return [a + x, t]; }', 'function f(x){return[1+x,"long"]}'],
    // A long number read often prints shorter as a name.
    [on, 'function f(x) { var a = 1.2345, b = 12; return [a, a, a, b, b, b, b]; }',
      'function f(x){var a=1.2345,b=12;return[a,a,a,12,12,12,12]}'],
    // Read from a hoisted function, which may run first.
    [on, 'function f() { var r = h(); var a = 1; function h() { return a; } return [r, a]; }',
      'function f(){var r=h();var a=1;function h(){return a}return[r,a]}'],
    // A declaration under a branch, a name read before it, written again or
    // deleted: each keeps its name.
    [on, 'function f(x) { if (x) { var a = 1; } return a; }', 'function f(x){if(x)var a=1;return a}'],
    [on, 'function f() { var r = typeof a; var a = 1; return [r, a]; }', 'function f(){var r=typeof a;var a=1;return[r,a]}'],
    [on, 'function f() { var a = 1; a++; return a; }', 'function f(){var a=1;a++;return a}'],
    [on, 'function f() { let a = 1; [a] = [2]; return a; }', 'function f(){let a=1;[a]=[2];return a}'],
    [on, 'function f() { var a = 1; return [delete a, a]; }', 'function f(){var a=1;return[delete a,1]}'],
    [on, 'function f() { var a = 1; return eval("a"); }', 'function f(){var a=1;return eval("a")}'],
    // A script's top-level names belong to the global object.
    [on, 'var top = 1; log(top);', 'var top=1;log(top);'],
    [{ ...on, toplevel: true }, 'var top = 1; log(top);', 'var top=1;log(1);'],
    [{ ...on, toplevel: true, top_retain: ['top'] }, 'var top = 1; log(top);', 'var top=1;log(top);'],
  ], 'log(f(1));');
});
