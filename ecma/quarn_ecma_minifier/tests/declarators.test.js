'use strict';
// Declarator rewrites through minifySync with only the row's options on:
// unread properties of local object literals, function names their variable
// repeats, and the effects of dropped declarators. Printed exactly and run in
// Node.js (sloppy and strict) beside the input.
// Covers: src/full/hoist_props.cpp, src/full/unused_bindings.cpp
const test = require('node:test');
const { checkRows: check } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

const props = { hoist_props: true };
const unused = { unused: true };

test('properties of a local object literal that nothing reads go', () => {
  check([
    // The write keeps the object whole, so it is not split.
    [props, 'function f(){var o={a:1,b:2,"c":[3]};o.a+=1;return o.a}log(f());',
      'function f(){var o={a:1};o.a+=1;return o.a}log(f());'],
    [props, 'function f(x){var o={a:[x],b:typeof x,c:1};o.a=o["c"];return o.a}log(f(4));',
      'function f(x){var o={a:[x],c:1};o.a=o["c"];return o.a}log(f(4));'],
    // `this.b` in a nested function may read it: it stays.
    [props, 'function f(){var o={g:function(){return function(){return this.b}},b:2,c:3};o.g=o.g;return o.g().call({b:5})}log(f());',
      'function f(){var o={g:function(){return function(){return this.b}},b:2};o.g=o.g;return o.g().call({b:5})}log(f());'],
    // A top-level name is pruned only when the program owns its top level.
    [{ hoist_props: true, toplevel: true }, 'var o={a:1,b:2};o.a++;log(o.a);', 'var o={a:1};o.a++;log(o.a);'],
    [props, 'var o={a:1,b:2};o.a++;log(o.a);', 'var o={a:1,b:2};o.a++;log(o.a);'],
  ]);
  const whole = [
    // Seen as an object, or read by a name it lacks.
    'function f(){var o={a:1,b:2};o.a=0;return Object.keys(o)}log(f());',
    'function f(){var o={a:1,b:2};o.a=0;return o?.b}log(f());',
    'function f(){var o={a:1,b:2};o.a=0;var{b}=o;return b}log(f());',
    'function f(){var o={a:1,b:2},k=[];o.a=0;for(var p in o)k.push(p);return k}log(f());',
    'function f(){var o={a:1,b:2},p=o;o.a=0;return p.b}log(f());',
    'function f(){var o={a:1,b:2};o.a=0;return o[k]}var k="b";log(f());',
    'function f(){var o={a:1,b:2};o.a=0;return o.hasOwnProperty("b")}log(f());',
    'function f(){var o={a:()=>o,b:2};o.x=0;return o.a().b}log(f());',
    'function f(o){var o={a:1,b:2};o.a=0;return arguments[0].b}log(f());',
    'function f(){var o={a:1,b:2};o.a=0;return eval("o.b")}log(f());',
    // A function from elsewhere, called as `o.a()`, reads `this.b`.
    'function k(){return this.b}function f(){var o={a:k,b:2};o.a=o.a;return o.a()}log(f());',
    'function k(){return this.b}function f(){var o={k,b:2};o.k=o.k;return o.k()}log(f());',
    'function k(){return this.b}function f(x){var o={a:x||k,b:2};o.a=o.a;return o.a()}log(f());',
    // Conversions read these without naming them.
    'function f(){var o={a:1,toString:()=>"t"};o.a=0;return o.a+""+o}log(f());',
    'function f(){var o={a:1,valueOf:()=>5};o.a=0;return o.a+o}log(f());',
    // Properties that are more than a value, or whose building does something.
    'function f(){var o={a:1,b:function(){return this}};o.a=0;return o.a}log(f());',
    'function f(){var o={a:1,b:()=>this};o.a=0;return o.a}log(f());',
    'function f(){var o={a:1,get b(){return 2}};o.a=0;return o.a}log(f());',
    'function f(){var o={a:1,["b"]:2};o.a=0;return o.a}log(f());',
    'function f(){var o={a:1,b:g()};o.a=0;return o.a}function g(){log("g")}log(f());',
    'function f(){var o={a:1,b};o.a=0;return o.a}try{log(f())}catch(e){log(e.name)}',
    'function f(){var o={a:1,...p};o.a=0;return o.a}var p={};log(f());',
    'function f(){var o={a:1,__proto__:null};o.a=0;return o.a}log(f());',
  ];
  check(whole.map((src) => [props, src, src]));
});

test('a function expression loses the name its variable gives it anyway', () => {
  check([
    [unused, 'function h(){var f=function f(){return 1};return f}log(h().name,h()());',
      'function h(){var f=function(){return 1};return f}log(h().name,h()());'],
    [unused, 'function h(){let f=function f(){};return f}log(h().name);',
      'function h(){let f=function(){};return f}log(h().name);'],
  ]);
  const kept = [
    [unused, 'function h(){var f=function g(){};return f}log(h().name);'],
    [unused, 'function h(){var f=function f(n){return n?f(n-1)+1:0};return f}log(h()(3));'],
    [unused, 'function h(){var f=function f(){return eval("f")};return f}var k=h();log(k()===k);'],
    [{ unused: true, keep_fnames: true }, 'function h(){var f=function f(){};return f}log(h().name);'],
    [{ unused: true, hoist_props: true }, 'function h(){var f=function f(){};return f}log(h().name);'],
  ];
  check(kept.map(([o, src]) => [o, src, src]));
});

test('dropped declarators leave their effects where they ran', () => {
  check([
    [unused, 'function f(){var a=g(1),b=g(2);return b}log(f());', 'function f(){g(1);var b=g(2);return b}log(f());'],
    [unused, 'function f(){var b=g(1),a=g(2),c=g(3);return b+c}log(f());',
      'function f(){var b=g(1),c=(g(2),g(3));return b+c}log(f());'],
    [unused, 'function f(){var b=g(1),a=g(2);return b}log(f());', 'function f(){var b=g(1);g(2);return b}log(f());'],
    [unused, 'function f(){var c,a=g(1),d=g(2),b=g(3);return b+c}log(f());',
      'function f(){g(1),g(2);var c,b=g(3);return b+c}log(f());'],
    // Before a live `let` the effect could meet it uninitialised.
    [unused, 'function f(){let c,a=g(c),b=g(2);return b+c}log(f());',
      'function f(){let c,b=(g(c),g(2));return b+c}log(f());'],
    // eval may read any of them.
    [unused, 'function f(){var a=g(1),b=g(2);return eval("a")}log(f());',
      'function f(){var a=g(1),b=g(2);return eval("a")}log(f());'],
  ], 'function g(v){log("g",v);return v}');
  // A catch parameter that a `var` redeclares keeps the function's own `var`.
  const all = { unused: true, reduce_vars: true, collapse_vars: true, inline: 3, evaluate: true, side_effects: true };
  check([[all, 'function h(){try{throw 1}catch(e){var e=2;log(e)}log(e)}h();',
    'function h(){try{throw 1}catch(e){var e=2;log(e)}log(e)}h();']]);
});
