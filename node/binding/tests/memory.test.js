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
