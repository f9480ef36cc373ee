'use strict';
// The full optimizer's use of the kinds of names: a function or an object
// compared with itself, the typeof of a function declaration nothing writes;
// printed exactly, and run in Node.js (sloppy and strict) beside the input.
// Covers: src/full/exprs.cpp
const test = require('node:test');
const { checkRows: check, checkRows } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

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

test('typeof of a function declaration nothing writes is known', () => {
  const on = { typeofs: true, reduce_vars: true };
  checkRows([
    [on, 'function f(){log(typeof g);function g(){}}f();', 'function f(){log("function");function g(){}}f();'],
    // Written, declared in a block (sloppy code may leave it undefined), or a class in its dead zone.
    [on, 'function f(){log(typeof g);function g(){}g=1;log(typeof g)}f();', 'function f(){log(typeof g);function g(){}g=1;log(typeof g)}f();'],
    [on, 'function f(){log(typeof k);{function k(){}}}f();', 'function f(){log(typeof k);{function k(){}}}f();'],
    [on, 'function f(){log(typeof C);class C{}}try{f()}catch(e){log(e.name)}', 'function f(){log(typeof C);class C{}}try{f()}catch(e){log(e.name)}'],
  ]);
});
