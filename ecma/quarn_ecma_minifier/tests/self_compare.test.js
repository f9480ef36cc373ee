'use strict';
// The full optimizer's self-comparisons, same-name declarators and first
// values nobody reads through minifySync: each with only its options on,
// printed exactly, and run in Node.js (sloppy and strict) beside the input.
const test = require('node:test');
const { checkRows: check } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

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

// The tree shaker of `jsc.transform.optimizer.simplify`: printed (white space
// collapsed) and run beside the input.
test('the tree shaker unwraps a called object of names and drops writes nothing reads', () => {
  const assert = require('node:assert/strict');
  const { Compiler } = require('../../../node/binding/tests/load.js');
  const { run } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');
  const options = (isModule) => ({
    jsc: { parser: { syntax: 'ecmascript' }, target: 'es2022', transform: { optimizer: { simplify: true } } },
    isModule,
  });
  const script = new Compiler({ quarn: JSON.stringify(options(false)), extensions: {} });
  const module = new Compiler({ quarn: JSON.stringify(options(true)), extensions: {} });
  const flat = (s) => s.replace(/\s+/g, ' ').trim();
  const rows = [
    [script, 'var a = 1, c = 2; var o = function () { return { a, b: c }; }(); log(o.a, o.b);',
      'var a = 1, c = 2; var o = { a, b: c }; log(o.a, o.b);'],
    [script, 'var e = function () { return {}; }(); log(typeof e);', 'var e = {}; log(typeof e);'],
    // Written in parentheses the call stays.
    [script, 'var o = (function () { return { a }; })(); var a = 1; log(o.a);', null],
    [script, 'function g() { let c; c = 1; } g(); log(1);', 'function g() {} g(); log(1);'],
    [script, 'function g() { let c = 0; c = 1; } g(); log(1);', 'function g() {} g(); log(1);'],
    [module, '{ let c; c = 1; } log(1);', 'log(1);'],
    // A write that may run before the declaration throws and stays: from a
    // function declared in its scope, or past a jump into a later case.
    [script, 'function g() { try { h(); } catch (e) { log(e.name); } let c; function h() { c = 1; } } g();',
      null],
    [module, 'let x = 1; switch (x) { case 0: let c; case 1: try { c = 1; } catch (e) { log(e.name); } }',
      null],
  ];
  for (const [compiler, input, expected] of rows) {
    const out = compiler.transformSync('/a.js', input).code;
    if (expected !== null) assert.equal(flat(out), expected, input);
    assert.deepEqual(run(out.replace(/^export \{\s*\};?/m, '')), run(input), `${input}\n=> ${out}`);
  }
  script.release();
  module.release();
});

test('a parameter of a function called in place becomes a variable of the function around it', () => {
  const on = { inline: 3, reduce_vars: true };
  check([
    [on, 'function k(h) { return (function (a, b) { h(a); return a + b; })(h(1), 2); }',
      'function k(h){var a;return a=h(1),h(a),a+2}'],
    [on, 'function k(h) { return (function (a) { a = a + 1; return a; })(h(1)); }',
      'function k(h){var a;return a=h(1),a+=1,a}'],
    [on, 'function k(h) { for (var i = 0; i < 2; i++) log((function (a) { return [a, a]; })(h(i))); }',
      'function k(h){for(var i=0;i<2;i++){var a;log((a=h(i),[a,a]))}}'],
    // A closure of the body in a loop, a function re-entered from its
    // arguments, a class field and the top level keep the call.
    [on, 'function k(h) { var r = []; for (var i = 0; i < 2; i++) r.push((function (a) { return () => a; })(h(i))); return r.map(f => f()); }',
      'function k(h){var r=[];for(var i=0;i<2;i++)r.push(function(a){return()=>a}(h(i)));return r.map(f=>f())}'],
    [on, 'var k = (n) => (function (a, b) { return a + b; })(n, n > 0 ? k(n - 1) : 0);',
      'var k=n=>(function(a,b){return a+b})(n,n>0?k(n-1):0);'],
    [on, 'class A { x = (function (a) { return [a, a]; })(log(1)); } var k = () => new A().x;', null],
    [on, 'var k = (function (a, b) { return [a, b]; })(log(1), log(2));', null],
  ], 'log(k(String),k(Number),k(3));');
});
