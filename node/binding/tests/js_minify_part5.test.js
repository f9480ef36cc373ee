'use strict';
// The full optimizer's self-comparisons, same-name declarators and first
// values nobody reads through minifySync: each with only its options on,
// printed exactly, and run in Node.js (sloppy and strict) beside the input.
const test = require('node:test');
const { checkRows: check } = require('../../../ecma/quarn_ecma_transforms_testing/node/minify_rows.js');

test('a function or an object compared with itself is a boolean', () => {
  const on = { comparisons: true, typeofs: true, reduce_vars: true };
  check([
    [on, 'function g(n) { function f() {} var o = {}; log(o); return [f === f, f !== f, f == f, o === o, o !== o, n === n]; }',
      'function g(n){function f(){}var o={};log(o);return[!0,!1,!0,!0,!1,n==n]}'],
    // Without the kinds of the names only the strict operator goes.
    [{ ...on, typeofs: false }, 'function g() { function f() {} return [f === f, f !== f]; }',
      'function g(){function f(){}return[f==f,f!=f]}'],
    // A name written again may hold NaN.
    [on, 'function g() { var o = {}; o = NaN; return o === o; }', null],
  ], 'log(g(NaN),g(1));');
});

test('a var declared again takes the first value in front of its own', () => {
  const on = { unused: true, sequences: true };
  const h = 'function h(){return log(1),3}';
  check([
    [on, 'function g() { var a = h(); var a = 2; return a; }', 'function g(){var a=(h(),2);return a}'],
    [on, 'function g() { var a = h(); var a; return a; }', 'function g(){var a=h();return a}'],
    [on, 'function g() { var a = 1; var b; var a = 2; return a; }', 'function g(){var a=2;return a}'],
    // The second value reads the first, or something between reads it or
    // runs code: nothing moves.
    [on, 'function g() { var a = 1, b = 5, a = a + 2; return [a, b]; }', 'function g(){var a=1,b=5,a=a+2;return[a,b]}'],
    [on, 'function g() { var a = 1; var b = a; var a = 2; return [a, b]; }', 'function g(){var a=1;var b=a;var a=2;return[a,b]}'],
    [on, 'function g() { var a = h(); var b = 1; var a = 2; return [a, b]; }', 'function g(){var a=h();var b=1;var a=2;return[a,b]}'],
    // Both options are needed.
    [{ unused: true }, 'function g() { var a = h(); var a = 2; return a; }', 'function g(){var a=h();var a=2;return a}'],
  ], `${h}log(g());`);
});

test('a binding written again but never read keeps only what its first value runs', () => {
  const on = { unused: true };
  const h = 'function h(){return log(1),3}';
  check([
    [on, 'function g() { let c = 1; c = 2; }', 'function g(){let c=null;c=2}'],
    [on, 'function g() { let c = null; c = 2; }', 'function g(){let c=null;c=2}'],
    [on, 'function g() { let c = h(); c = 2; }', 'function g(){let c=h();c=2}'],
    [on, 'function g() { let c = 1; (() => { c = 2; })(); }', 'function g(){let c=null;(()=>{c=2})()}'],
    [on, 'function g() { let c = 1; c = 2; return c; }', 'function g(){let c=1;c=2;return c}'],
  ], `${h}g();`);
  // At the top level only where the top level is the program's own.
  check([
    [{ unused: true, toplevel: true }, 'let c = 1; c = 2;', 'let c=null;c=2;'],
    [on, 'let c = 1; c = 2;', 'let c=1;c=2;'],
  ], 'log(1);');
});
