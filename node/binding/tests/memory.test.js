'use strict';
// Memory a long-running host (a build tool's watch mode) must get back,
// measured as the growth of the resident set over loops that do not yield.
const test = require('node:test');
const assert = require('node:assert/strict');
const v8 = require('node:v8');
const vm = require('node:vm');
const { Compiler, sanitized } = require('./load.js');

v8.setFlagsFromString('--expose-gc');
const gc = vm.runInNewContext('gc');
const rssMb = () => {
  gc();
  return process.memoryUsage().rss / 1048576;
};

// Under the sanitizers freed memory stays quarantined: the loops run, the
// resident set is not judged.
const judge = (label, grown, limit) => {
  if (!sanitized) assert.ok(grown < limit, `${label}: grew ${grown.toFixed(1)} MB (limit ${limit} MB)`);
};

test('new Compiler and release() in a loop give their memory back', () => {
  const rounds = sanitized ? 20000 : 300000;
  // A first round, so that the pools the loop needs are there.
  for (let i = 0; i < 20000; i++) new Compiler({ quarn: '{}', extensions: {} }).release();
  const before = rssMb();
  for (let i = 0; i < rounds; i++) new Compiler({ quarn: '{}', extensions: {} }).release();
  // Each compiler held about 170 bytes until a finalizer ran after the
  // collection: 50 MB for this loop.
  judge('300,000 compilers', rssMb() - before, 20);
});

test('classes lowered to es5 twice, with inline and with external helpers', () => {
  // The parsed helpers are kept for the process: the second call reads what
  // the first parsed, whose names must outlive the first call.
  const code = [
    'class A { #x = 1; static s = 2; get x() { return this.#x; } m() { return 1; } }',
    'class B extends A { constructor() { super(); this.y = super.m(); } static { B.t = 3; } }',
    'export const b = new B();',
  ].join('\n');
  for (const externalHelpers of [false, true]) {
    const compiler = new Compiler({
      quarn: JSON.stringify({ jsc: { target: 'es5', externalHelpers } }),
      extensions: {},
    });
    const outputs = [1, 2, 3].map(() => compiler.transformSync('classes.js', code).code);
    compiler.release();
    assert.match(outputs[0], /_class_call_check/);
    assert.doesNotMatch(outputs[0], /\bclass [AB]\b/);
    assert.deepEqual(outputs, [outputs[0], outputs[0], outputs[0]]);
  }
});
