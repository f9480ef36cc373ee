'use strict';
// The full optimizer's removal of writes nothing reads, of unused classes and
// of `var`s naming parameters again: each with only its options on, printed
// exactly, and run in Node.js (sloppy and strict) beside the input.
// Covers: src/full/unused_code.cpp
const test = require('node:test');
const { checkRows: check, checkRows } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

const unused = { unused: true };
const g = 'function g(){log("g");return 3}';

test('an assignment to a variable nothing reads keeps only its value', () => {
  checkRows([
    [unused, 'function f(){var a;a=g();return 1}log(f());', 'function f(){g();return 1}log(f());'],
    [unused, 'function f(a){a=g();return 1}log(f(5));', 'function f(a){g();return 1}log(f(5));'],
    [unused, 'function f(){function h(){}h=1;return 2}log(f());', 'function f(){return 2}log(f());'],
    // Called, the value still has no `this`.
    [unused, 'function f(o){var a;(a=o.m)();return(a=o.m)`x`}log(f({m(){return this===void 0}}));',
      'function f(o){(0,o.m)();return(0,o.m)`x`}log(f({m(){return void 0===this}}));'],
    // The object of a called member is no callee: it stays the `this`.
    [unused, 'function f(o){var a;return(a=o.n).m()}log(f({n:{m(){return this.k}, k:4}}));',
      'function f(o){return o.n.m()}log(f({n:{m(){return this.k},k:4}}));'],
    // A function would lose the name the assignment gives it.
    [unused, 'function f(){var a;return(a=function(){}).name}log(f());', null],
    // Writes that may throw: a `let` or `const`, a global read in `typeof`.
    [unused, 'function f(){let a;a=g();return 1}log(f());', 'function f(){let a;a=g();return 1}log(f());'],
    [unused, 'function f(){const a=1;a=2;return 1}log(f());', 'function f(){const a=null;a=2;return 1}log(f());'],
    [unused, 'function f(){var a;return typeof(a=nope)}log(f());', 'function f(){var a;return typeof(a=nope)}log(f());'],
    // `arguments` mirrors a parameter outside strict code.
    [unused, 'function f(a){a=1;return arguments[0]}log(f(5));', 'function f(a){a=1;return arguments[0]}log(f(5));'],
    // A conversion of a compound assignment may call user code.
    [unused, 'function f(o){var a=o;a+=g();return 2}log(f({valueOf(){log("v")}}));', null],
    // A top-level `var` of a script is a property of the global object.
    [unused, 'var a;a=g();log(typeof a);', 'var a;a=g();log(typeof a);'],
    [unused, 'function f(){var a,x=1;return(a=eval)("typeof x")}log(f());', null],
  ], g);
});

test('a var naming a parameter again goes when the parameters are plain names', () => {
  checkRows([
    [unused, 'function f(a){var a;return a}log(f(1));', 'function f(a){return a}log(f(1));'],
    [unused, 'var f=a=>{var a;return a};log(f(3));', 'var f=a=>a;log(f(3));'],
    // With defaults the body's `var` is a binding of its own.
    [unused, 'function f(a=1,h=()=>a){var a;a=2;return h()}log(f());',
      'function f(a=1,h=()=>a){var a;a=2;return h()}log(f());'],
    [unused, 'function f(a){var a=2;return a}log(f(1));', 'function f(a){var a=2;return a}log(f(1));'],
  ]);
});

test('an unused class that runs nothing when it is made goes', () => {
  checkRows([
    [unused, 'function f(){class A{}class B{static x=1;m(){}}return 1}log(f());', 'function f(){return 1}log(f());'],
    [unused, 'function f(){class A extends B{}return 1}log(f());', null],
    [unused, 'function f(){class A{static x=g()}return 1}log(f());', null],
    [unused, 'function f(){class A{static{log("s")}}return 1}log(f());', null],
    [unused, 'function f(){class A{[g()](){}}return 1}log(f());', null],
    // Defining a static `prototype` throws; so may converting a computed key.
    [unused, 'function f(){class A{static["prototype"](){}}return 1}try{f()}catch(e){log(e.name)}', null],
    [unused, 'function f(){class A{static set["prototype"](v){}}return 1}try{f()}catch(e){log(e.name)}', null],
    [unused, 'function f(o){class A{[o](){}}return 1}try{f({toString(){throw 1}})}catch(e){log(e)}', null],
    [unused, 'class A{}log(1);', 'class A{}log(1);'],
  ], g);
});

test('a binding written again but never read keeps only what its first value runs', () => {
  const on = { unused: true };
  const h = 'function h(){return log(1),3}';
  check([
    // (The value written runs code, so the write stays.)
    [on, 'function g() { let c = 1; c = h(); }', 'function g(){let c=null;c=h()}'],
    [on, 'function g() { let c = null; c = h(); }', 'function g(){let c=null;c=h()}'],
    [on, 'function g() { let c = h(); c = h(); }', 'function g(){let c=h();c=h()}'],
    [on, 'function g() { var a = 1; a = h(); }', 'function g(){h()}'],
    [on, 'function g() { let c = 1; (() => { c = h(); })(); }', 'function g(){let c=null;(()=>{c=h()})()}'],
    [on, 'function g() { let c = 1; c = h(); return c; }', 'function g(){let c=1;c=h();return c}'],
  ], `${h}g();`);
  // At the top level only where the top level is the program's own.
  check([
    [{ unused: true, toplevel: true }, 'let c = 1; c = log(2);', 'let c=null;c=log(2);'],
    [on, 'let c = 1; c = log(2);', 'let c=1;c=log(2);'],
  ], 'log(1);');
});
