'use strict';
// A host whose queueMicrotask was replaced before the add-on loaded (fake
// timers do that): whatever the replacement does with the starter it is
// handed, each transform starts at most once and settles, and the process
// lives on.
const test = require('node:test');
const v8 = require('node:v8');
const vm = require('node:vm');
const assert = require('node:assert/strict');

const native = globalThis.queueMicrotask;
let behaviour = (fn) => native(fn);
globalThis.queueMicrotask = (fn) => behaviour(fn);
const { Compiler } = require('./load.js');
globalThis.queueMicrotask = native;

const code = 'export const a = 1;\n';
const later = () => new Promise((resolve) => setTimeout(resolve, 20));

async function settles(promise) {
  const [r] = await Promise.allSettled([promise]);
  if (r.status === 'fulfilled') assert.match(r.value.code, /var a = 1/);
  else assert.ok(r.reason instanceof Error);
  return r.status;
}

test('a replaced queueMicrotask cannot start a task twice or after it settled', async () => {
  const compiler = new Compiler({ quarn: '{}', extensions: {} });
  const kept = [];
  const rows = [
    ['called twice at once', (fn) => { fn(); fn(); }, 'fulfilled'],
    ['called twice, later', (fn) => { native(fn); native(fn); setTimeout(fn, 0); }, 'fulfilled'],
    ['called and then throwing', (fn) => { fn(); throw new Error('fake timer'); }, 'fulfilled'],
    ['throwing without calling', () => { throw new Error('fake timer'); }, 'fulfilled'],
    ['kept and called after the promise settled', (fn) => { fn(); kept.push(fn); }, 'fulfilled'],
    ['called from another transform', (fn) => { kept.push(fn); }, null],
  ];
  for (const [label, fake, expected] of rows) {
    behaviour = fake;
    const promise = compiler.transform('a.js', code);
    behaviour = (fn) => native(fn);
    if (expected === null) {
      // Started only by the next row's starter calls below.
      for (const fn of kept.splice(0)) fn();
      assert.equal(await settles(promise), 'fulfilled', label);
      continue;
    }
    assert.equal(await settles(promise), expected, label);
    await later();
    for (const fn of kept.splice(0)) { fn(); fn(); }
    await later();
  }
  compiler.release();
});

test('a starter the replacement drops rejects its promise once collected', async () => {
  v8.setFlagsFromString('--expose-gc');
  const gc = vm.runInNewContext('gc');
  const compiler = new Compiler({ quarn: '{}', extensions: {} });
  behaviour = () => {};
  const promise = compiler.transform('a.js', code);
  const outcome = promise.then(() => 'fulfilled', (e) => e);
  behaviour = (fn) => native(fn);
  for (let i = 0; i < 20; i++) {
    gc();
    await later();
  }
  const reason = await outcome;
  assert.ok(reason instanceof Error);
  assert.match(reason.message, /never started/);
  compiler.release();
});
