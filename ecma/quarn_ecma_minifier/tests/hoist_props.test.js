'use strict';
// Splitting local object literals into one variable per property, through
// minifySync with only hoist_props on (or the options a row names): printed
// exactly, and run in Node.js (sloppy and strict) beside the input.
// Covers: src/full/hoist_props.cpp, src/full/replacers.cpp
const test = require('node:test');
const { checkRows: check } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

const on = { hoist_props: true };

test('a local object read only by its own fixed names becomes one variable per property', () => {
  check([
    [on, 'function f(){var o={a:1,"b":"s",c:-2};return[o.a,o.b,o.c,typeof o.a]}log(f());',
      'function f(){var o_a=1,o_b="s",o_c=-2;return[o_a,o_b,o_c,typeof o_a]}log(f());'],
    [on, 'function f(){var o={a:1,b:2},p=o.a;return p+o["b"]}log(f());',
      'function f(){var o_a=1,o_b=2,p=o_a;return p+o_b}log(f());'],
    // Names and shorthands hold the value they had when the literal was built.
    [on, 'function f(x){var o={x,y:x};x=9;return o.x+o.y}log(f(3));',
      'function f(x){var o_x=x,o_y=x;x=9;return o_x+o_y}log(f(3));'],
    [on, 'function f(){var a=1,b=2;var o={a,b};return 10*o.a+o.b}log(f());',
      'function f(){var a=1,b=2;var o_a=a,o_b=b;return 10*o_a+o_b}log(f());'],
    // Called members: an arrow, or a function that does not read `this`.
    [on, 'function f(){var o={g:()=>this,h:function(){return 1}};return[o.g()===this,o.h()]}log(f());',
      'function f(){var o_g=()=>this,o_h=function(){return 1};return[o_g()===this,o_h()]}log(f());'],
    // A named function or class keeps its own name; an anonymous one is only called.
    [on, 'function f(){var o={h:function h(){return 1},C:class C{}};return[o.h.name,o.C.name,o.h()]}log(f());',
      'function f(){var o_h=function h(){return 1},o_C=class C{};return[o_h.name,o_C.name,o_h()]}log(f());'],
    // Nested literals split again in the next pass; arrows and shadowing.
    [on, 'var g=()=>{const o={a:[1,2],b:{c:3}};return o.a[1]+o.b.c};log(g());',
      'var g=()=>{const o_a=[1,2],o_b_c=3;return o_a[1]+o_b_c};log(g());'],
    [on, 'function f(){const o={a:1,b:2};{let o={a:3};log(o.a)}var g=()=>o.b;return o.a+g()}log(f());',
      'function f(){const o_a=1,o_b=2;{let o={a:3};log(o.a)}var g=()=>o_b;return o_a+g()}log(f());'],
    [on, 'function f(){var o={a:1},p={b:2};return o.a+p.b}log(f());',
      'function f(){var o_a=1,p_b=2;return o_a+p_b}log(f());'],
    // Reads in nested functions are reads too.
    [on, 'function f(){var o={a:1,b:2};return[()=>o.a,function(){return o.b}]}log(f()[0](),f()[1]());',
      'function f(){var o_a=1,o_b=2;return[()=>o_a,function(){return o_b}]}log(f()[0](),f()[1]());'],
    // A parameter default does not see the body's `var`.
    [on, 'var o={a:5};function f(x=()=>o.a){var o={a:1};return o.a+x()}log(f());',
      'var o={a:5};function f(x=()=>o.a){var o_a=1;return o_a+x()}log(f());'],
    // A new name never takes one the code already uses.
    [on, 'function f(){var o_a=9;var o={a:1};return o.a+o_a}log(f());',
      'function f(){var o_a=9;var o_a1=1;return o_a1+o_a}log(f());'],
    // Nor do two joined names that coincide share one variable.
    [on, 'function f(){var o={a_b:1},o_a={b:2};return[o.a_b,o_a.b]}log(f());',
      'function f(){var o_a_b=1,o_a_b1=2;return[o_a_b,o_a_b1]}log(f());'],
  ]);
});

test('top-level objects split only when the program owns its top level', () => {
  const top = { hoist_props: true, toplevel: true };
  check([
    [top, 'var o={a:1,b:2};log(o.a+o.b);', 'var o_a=1,o_b=2;log(o_a+o_b);'],
    [{ hoist_props: true, top_retain: ['o'] }, 'var o={a:1,b:2},p={c:3};log(o.a+o.b+p.c);',
      'var o={a:1,b:2},p_c=3;log(o.a+o.b+p_c);'],
    // A function declaration may be called before the declarator ran.
    [top, 'var o={a:1};function g(){return o.a}log(g());', 'var o={a:1};function g(){return o.a}log(g());'],
  ]);
});

test('an object that is seen as an object, or may be seen before its declaration, stays whole', () => {
  const kept = [
    // Read for a name it lacks, or one it inherits.
    'function f(){var o={a:1,b:2};return o.a+o.c}log(f());',
    'function f(){var o={a:1,b:2};return o.toString===Object.prototype.toString}log(f());',
    // The object itself escapes or is looked at.
    'function f(){var o={a:1,b:2};g(o);return o.a}function g(p){p.a=5}log(f());',
    'function f(){var o={a:1,b:2};return"a"in o}log(f());',
    'function f(){var o={a:1};return o[k]}var k="a";log(f());',
    'function f(){var o={a:1,b:2};return o===o&&o.a+o.b}log(f());',
    'function f(){var o={a:1,b:2};return({...o}).a}log(f());',
    'function f(){var o={a:1};return o?.a}log(f());',
    'function f(){var o={a:1};return{o,v:o.a}}log(f().o.a);',
    // Written.
    'function f(){var o={a:1,b:2};delete o.a;return o.a+o.b}log(f());',
    'function f(){var o={a:1,b:2};o.a++;return o.a+o.b}log(f());',
    'function f(){var o={a:1,b:2};o.a=3;return o.a+o.b}log(f());',
    'function f(){var o={a:1,b:2};[o.a]=[5];return o.a+o.b}log(f());',
    'function f(){var o={a:1,b:2};for(o.a in{z:1});return o.a+o.b}log(f());',
    'function f(o){var o={a:1};return o.a+arguments[0].a}log(f({a:7}));',
    'function f(){var o={a:1};var o;return o.a}log(f());',
    'function f(){var o={a:1};o={a:2};return o.a}log(f());',
    // Calls that bind `this` to the object, or call what is not a function.
    'function f(){var o={m:function(){return this}};return o.m()===o}log(f());',
    'function f(){var o={a:1};try{o.a()}catch(e){return e.message}}log(f());',
    'function f(){var o={t:s=>s};return o.t`x`[0]+o.t.name}log(f());',
    'function f(){var o={F:function(){}};return new o.F().constructor.name}log(f());',
    'function f(){var o={g:function(){return arguments.callee.name}};return o.g()}log(f());',
    'function f(){var o={C:class{}};return new o.C().constructor.name}log(f());',
    // Properties that are more than a value, or whose building does something.
    'function f(){var o={a:1,m(){return 2}};return o.a+o.m()}log(f());',
    'function f(){var o={a:1,get b(){return 2}};return o.a+o.b}log(f());',
    'function f(){var o={a:1,__proto__:null};return o.a}log(f());',
    'function f(){var o={a:1,["b"]:2};return o.a+o.b}log(f());',
    'function f(){var o={a:1,b:g()};return o.a}function g(){log("g");return 2}log(f());',
    'function f(){var o={a:1,a:2};return o.a}log(f());',
    'function f(){var o={"a-b":1,c:2};return o["a-b"]+o.c}log(f());',
    'function f(){var o={1:1,c:2};return o[1]+o.c}log(f());',
    'function f(x){var o={a:`t${x}`};return o.a}log(f(1));',
    // Read by code that may run before the declaration.
    'function f(){var h=()=>o.a;var o={a:1};return h()}try{log(f())}catch(e){log(e.name)}',
    'function f(){var o={a:1};return g();function g(){return o.a}}try{log(f())}catch(e){log(e.name)}',
    'function f(){var o={a:o};return o.a}log(f());',
    // Seen whole, or read by a default, inside a nested function.
    'function f(){var o={a:1,b:2};return function(){return g(o)}()}function g(p){return p.a+p.b}log(f());',
    'function f(){var o={a:1};var g=function(p=o){return p.a};return g()}log(f());',
    // Reachable by name.
    'function f(){var o={a:1};return eval("o.a")}log(f());',
    'function f(){var o={a:1};return function(){return eval("o.a")}()}log(f());',
    // Top-level names are shared with other scripts.
    'var o={a:1,b:2};log(o.a+o.b);',
    // asm.js code keeps its shape.
    'function f(){"use asm";var o={a:1};return o.a}log(f());',
  ];
  check([
    ...kept.map((src) => [on, src, src]),
    // The name a function or class takes from its property stays when asked.
    [{ hoist_props: true, keep_fnames: true }, 'function f(){var o={g:()=>1};return o.g.name}log(f());',
      'function f(){var o={g:()=>1};return o.g.name}log(f());'],
    [{ hoist_props: true, keep_classnames: true }, 'function f(){var o={C:class{}};return o.C.name}log(f());',
      'function f(){var o={C:class{}};return o.C.name}log(f());'],
  ]);
  // Sloppy only: the strict run rejects the input as the output alike.
  check([
    'function f(){var o={a:1};with({})return o.a}log(f());',
    'function f(){var o={a:1};return function(){with({})return o.a}()}log(f());',
  ].map((src) => [on, src, src]));
});

test('split declarations run as the input under the default options', () => {
  const all = {
    hoist_props: true, unused: true, reduce_vars: true, collapse_vars: true, inline: 3, sequences: true,
    join_vars: true, evaluate: true, side_effects: true, dead_code: true, conditionals: true,
  };
  check([
    [all, 'function f(){var a=1,b=2;var o={a,b};return 10*o.a+o.b}log(f());', null],
    [all, 'function f(x){var o={x,y:x,z:[x]};x++;return o.x+o.y+o.z[0]+x}log(f(3));', null],
    [all, 'function f(){var o={n:0,inc:()=>++o2.n},o2={n:5};return o.inc()+o.n}log(f());', null],
    [all, 'function f(){var o={a:1},q={a:2};for(var i=0;i<2;i++)log(o.a+q.a+i);return q}log(f().a);', null],
  ]);
});
