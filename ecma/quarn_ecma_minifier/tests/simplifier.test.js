'use strict';
// The optimisation passes the compressor runs in every pass (the expression
// simplifier, the dead-branch remover) and the tree shaker of the same group:
// what a name or a call sees stays; run in Node.js beside the input.
// Covers: src/compress/dead_branch_remover_point.cpp, src/compress/expr_simplifier_point.cpp
const test = require('node:test');
const { checkRows } = require('../../quarn_ecma_transforms_testing/node/minify_rows.js');

test('the expression simplifier and the dead-branch remover keep what a name or a call sees', () => {
  checkRows([
    // `(0, o?.m)()` calls without `this`, as `(0, o.m)()` does.
    [{ dead_code: true }, 'var o={m(){return this}};log((0,o?.m)()===o,(0,o?.m)?.()===o,(0,o.m)()===o);', null],
    // A local `undefined` may hold anything.
    [{}, 'function f(){var undefined=5;return typeof undefined}log(f(),typeof undefined);',
      'function f(){var undefined=5;return typeof undefined}log(f(),"undefined");'],
    // A `let` after a return is never initialised: a closure writing it throws.
    [{ dead_code: true }, 'function f(){g();return;let x=h();function g(){x=1}}try{f();log("ran")}catch(e){log(e.name)}', null],
    [{ dead_code: true }, 'function f(){g();return;class C{}function g(){log(typeof C)}}try{f()}catch(e){log(e.name)}', null],
    // Nothing that runs names them: they go.
    [{ dead_code: true }, 'function f(){return;let x=h();const y=1;class C{}}log(f());', 'function f(){}log(f());'],
  ]);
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
