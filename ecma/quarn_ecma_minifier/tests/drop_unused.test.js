'use strict';
// The full optimizer's values nobody reads, cut to what they run: printed
// exactly, and run in Node.js (sloppy and strict) beside the input.
// Covers: src/full/drop_unused.cpp
const test = require('node:test');
const { checkRows } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

const g = 'function g(){log("g");return 3}';

test('a value nobody reads keeps only what it runs', () => {
  const on = { side_effects: true };
  checkRows([
    [on, 'function f(b){({a:g(),b,c:1,[1]:g()});return 1}log(f(2));', 'function f(b){g(),g();return 1}log(f(2));'],
    [on, 'function f(){({a:g(),get x(){return 1}});return 1}log(f());', 'function f(){({a:g(),get x(){return 1}});return 1}log(f());'],
    // A computed key is converted, a spread read; a shorthand's read may throw.
    [on, 'function f(){({a:1,[g()]:2});({...g()});return 1}log(f());', 'function f(){({a:1,[g()]:2});({...g()});return 1}log(f());'],
    [on, 'function f(){({b});let b=1;return 1}try{log(f())}catch(e){log(e.name)}',
      'function f(){b;let b=1;return 1}try{log(f())}catch(e){log(e.name)}'],
    [on, 'function f(x){x?g():[g(),1];x?[1,g()]:g();return 1}log(f(1),f(0));', 'function f(x){x?g():g();x?g():g();return 1}log(f(1),f(0));'],
  ], g);
  // A call of a declared function with an empty body and plain parameters
  // runs only its arguments.
  const calls = { side_effects: true, reduce_vars: true };
  checkRows([
    [calls, 'function noop(){}function f(){noop();noop(g(),1);return 1}log(f());', 'function noop(){}function f(){g();return 1}log(f());'],
    [calls, 'function noop(a=g()){}function f(){noop();return 1}log(f());', 'function noop(a=g()){}function f(){noop();return 1}log(f());'],
    [calls, 'function noop({a}){}function f(){noop();return 1}try{log(f())}catch(e){log(e.name)}', null],
    [calls, 'function noop(){}noop=function(){log("x")};function f(){noop();return 1}log(f());', null],
    [calls, 'function noop(){}function noop(){log("x")}function f(){noop();return 1}log(f());', null],
    [calls, 'function f(){noop(...g());return 1}function noop(){}log(f());', null],
  ], 'function g(){log("g");return[3]}');
});

test('a value dropped unread: dead writes of a local number, typeof of a name, inert classes', () => {
  const on = { unused: true, side_effects: true };
  checkRows([
    [on, 'function f(){var i=0;i++;return 1}function h(){var i;i+=2;return 1}function k(){var i=1;i-="3";return 1}log(f(),h(),k());',
      'function f(){return 1}function h(){return 1}function k(){return 1}log(f(),h(),k());'],
    // Conversions that call code or throw, a value from outside, a read elsewhere.
    [on, 'function f(o){var i=o;i++;return 1}log(f({valueOf(){log("v");return 1}}));', 'function f(o){var i=o;i++;return 1}log(f({valueOf(){log("v");return 1}}));'],
    [on, 'function f(){var i=0;i+={valueOf(){log("v")}};return 1}log(f());', null],
    [on, 'function f(){var i=0;i+=1n;return 1}try{log(f())}catch(e){log(e.name)}', null],
    [on, 'function f(){var i=Symbol();i++;return 1}try{log(f())}catch(e){log(e.name)}', null],
    [on, 'function f(){var i=0;function h(){i++}h();return 1}log(f());', null],
    [on, 'var i=0;i++;log(1);', 'var i=0;i++;log(1);'],
  ]);
  const effects = { side_effects: true };
  checkRows([
    [on, 'function f(p){typeof p;typeof nope;typeof p.x;return 1}log(f({get x(){log("get")}}));',
      'function f(p){p.x;return 1}log(f({get x(){log("get")}}));'],
    // A `let` read before its declaration throws, in `typeof` too.
    [effects, 'function f(){typeof q;let q;return 1}try{log(f())}catch(e){log(e.name)}', 'function f(){typeof q;let q;return 1}try{log(f())}catch(e){log(e.name)}'],
    [on, 'function f(a=(typeof b,1),b){return a}try{log(f())}catch(e){log(e.name)}', 'function f(a=(typeof b,1),b){return a}try{log(f())}catch(e){log(e.name)}'],
    [effects, 'function f(){(class{});(class A{m(){}static x=1});return 1}log(f());', 'function f(){return 1}log(f());'],
    [effects, 'function f(){(class extends Object{});(class{static x=log("x")});(class{static{log("s")}});(class{[log("k")](){}});return 1}log(f());', null],
    [effects, 'function f(){(class extends nope{});return 1}try{log(f())}catch(e){log(e.name)}', null],
  ]);
});
