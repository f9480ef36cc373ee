'use strict';
// The full optimizer's reads of known values: a property of an object literal
// read at once, calls of library functions their arguments decide, `length` and
// `name` of a declared function, RegExp of strings: printed exactly, and run in
// Node.js (sloppy and strict) beside the input.
// Covers: src/full/known_reads.cpp
const test = require('node:test');
const { checkRows } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

const g = 'function g(){log("g");return 3}';

test('a property of an object literal read at once', () => {
  const on = { properties: true };
  checkRows([
    [on, 'log({a:1,b:2}.a,{a:g(),b:2}.a,{get b(){log("x")},a:1}.a,{__proto__:[],a:1}.a,{a:1,2:3}.a);', 'log(1,g(),1,1,1);'],
    // The rest of the literal does something, or defines the name again.
    [on, 'log({a:1,b:g()}.a,{a:1,get a(){return 2}}.a,{a:1,...{a:2}}.a,{a:1,[g()]:2}.a);',
      'log({a:1,b:g()}.a,{a:1,get a(){return 2}}.a,2,{a:1,[g()]:2}.a);'],
    // Standing alone, a function would lose the key's name.
    [on, 'log({a:function(){}}.a.name,{a(){}}.a.name,{__proto__:null}.__proto__);',
      'log({a:function(){}}.a.name,{a(){}}.a.name,{__proto__:null}.__proto__);'],
    [on, '({a:1}).a=2;log({a:1}.a++);', '({a:1}).a=2;log({a:1}.a++);'],
  ], g);
});

test('calls of library functions whose arguments decide the result', () => {
  const on = { evaluate: true };
  checkRows([
    [on, 'log(String.fromCharCode(65),String.fromCharCode(65601),String.fromCharCode(-65471),String.fromCharCode(10),String.fromCharCode("66"));',
      'log("A","A","A","\\n","B");'],
    [on, 'log(String.fromCharCode(200),String.fromCharCode(NaN).length);', 'log(String.fromCharCode(200),String.fromCharCode(NaN).length);'],
    [on, 'try{log(String.fromCharCode(1n))}catch(e){log("threw")}', 'try{log(String.fromCharCode(1n))}catch(e){log("threw")}'],
    [on, 'var String={fromCharCode(){return"x"}};log(String.fromCharCode(65));', null],
    [on, 'log(Object.keys({a:1,"b":2}),Object.keys({}));', 'log(["a","b"],[]);'],
    // Index keys come first, `__proto__` is no own key, a repeated key counts once.
    [on, 'log(Object.keys({b:1,1:1}),Object.keys({b:1,"1":1}),Object.keys({b:1,a:2,b:3}),Object.keys({__proto__:null,a:1}),Object.keys({a:g()}));',
      'log(Object.keys({b:1,1:1}),Object.keys({b:1,1:1}),Object.keys({b:1,a:2,b:3}),Object.keys({__proto__:null,a:1}),Object.keys({a:g()}));'],
  ], g);
});

test('with unsafe, length and name of a function declaration nothing writes', () => {
  const on = { unsafe: true, unused: true };
  checkRows([
    [on, 'function f(a,b){}function h(a,b=1,c){}function k([a],{b},...c){}log(f.length,f.name,h.length,k.length);',
      'function f(a,b){}function h(a,b=1,c){}function k([a],{b},...c){}log(2,"f",1,2);'],
    [on, 'function f(a,b){}f=function(x){};log(f.length);', null],
    [on, 'function f(a,b){}function f(a){}log(f.length);', null],
    [on, 'function f(a,b){}Object.defineProperty(f,"length",{value:7});log(f.length);', null],
  ]);
});

test('RegExp reads its pattern and flags as strings', () => {
  const on = { evaluate: true, unsafe_regexp: true };
  checkRows([
    // Undefined is no pattern and no flags; a regular expression gives its source.
    [on, 'log(RegExp(void 0).source,RegExp("a",void 0).flags,RegExp(/a/g).source,RegExp(1).source);',
      'log(RegExp(void 0).source,RegExp("a",void 0).flags,RegExp(/a/g).source,RegExp(1).source);'],
  ]);
});
