'use strict';
// The full optimizer's indexed arguments as the parameters they stand for:
// printed exactly, and run in Node.js (sloppy and strict) beside the input.
// Covers: src/full/indexed_arguments.cpp
const test = require('node:test');
const assert = require('node:assert/strict');
const { checkRows: check, minifyOnly: min } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

test('indexed arguments become parameters', () => {
  const on = { arguments: true, keep_fargs: false };
  const keep = { arguments: true };
  check([
    [on, 'function f(a, b) { return [arguments[1], arguments["0"]]; }', 'function f(a,b){return[b,a]}'],
    [on, 'function f(a) { return arguments[2]; }', 'function f(a,argument_1,argument_2){return argument_2}'],
    [keep, 'function f(a) { return [arguments[2], arguments[0]]; }', 'function f(a){return[arguments[2],a]}'],
    [on, 'function f(a) { return [arguments[0.5], arguments["01"], arguments["+1"], arguments["x"], arguments.length]; }',
      'function f(a){return[arguments[.5],arguments["01"],arguments["+1"],arguments.x,arguments.length]}'],
    [on, 'function f(a) { return arguments[1e9]; }', 'function f(a){return arguments[1e9]}'],
    [on, 'function f({ a }) { return arguments[0]; }', 'function f({a}){return arguments[0]}'],
    [on, 'function f(a) { var arguments; return arguments; }', 'function f(a){var arguments;return arguments}'],
    // The value is read before the write stops the run.
    [on, 'function f(a, b) { arguments[0] = arguments[1]; return arguments[0]; }',
      'function f(a,b){arguments[0]=b;return arguments[0]}'],
    // Nested functions have their own arguments; arrows share them.
    [on, 'function f(a) { function g() { return arguments[0]; } return [g(5), (() => arguments[0])()]; }',
      'function f(a){function g(argument_0){return argument_0}return[g(5),(()=>arguments[0])()]}'],
    [on, 'function f(a) { class C { constructor() { this.v = arguments[0]; } } return new C(7).v; }',
      'function f(a){class C{constructor(){this.v=arguments[0]}}return new C(7).v}'],
    // A fresh parameter never captures a name of the body.
    [on, 'function f(a) { var argument_1 = 5; return arguments[1] + argument_1; }', null],
    // Writes that make the two differ in strict code or when the argument
    // was not passed: the function stays as it is.
    [on, 'function f(a) { a = 9; return arguments[0]; }', 'function f(a){a=9;return arguments[0]}'],
    [on, 'function f(a) { (() => { a = 9; })(); return arguments[0]; }', null],
    [on, 'function f(a) { var h = () => { arguments[0] = 9; }; h(); return arguments[0]; }', null],
    [on, 'function f(a) { for (var i = 0; i < 2; i++) { log(arguments[0]); arguments[0] = 9; } }', null],
    [on, 'function f(a) { arguments[0]++; return [arguments[0], a]; }', null],
    [on, 'function f(a) { delete arguments[0]; return arguments[0]; }', null],
    [on, 'function f(a) { g(arguments); return arguments[0]; } function g(x) { x[0] = 9; }', null],
    [on, 'function f(a) { return arguments[0](); }', null],
    [on, 'function f(a, a) { return arguments[0]; }', null],
    [on, 'function f(a) { function a() {} return typeof arguments[0]; }', null],
  ], 'log(f(1,2),f(),f(function(){return this}));');
  // Writes stay unreplaced where a read would not see them.
  for (const code of [
    'function f(a) { (() => { a = 9; })(); return arguments[0]; }',
    'function f(a) { var h = () => { arguments[0] = 9; }; h(); return arguments[0]; }',
    'function f(a) { arguments[0]++; return [arguments[0], a]; }',
    'function f(a) { g(arguments); return arguments[0]; } function g(x) { x[0] = 9; }',
  ]) assert.equal(min(on, code), min({}, code), code);
});
