'use strict';
// Every export called with wrong arguments of every type, on every kind of
// receiver: each call throws (or rejects) an Error, and the process lives on.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Compiler } = require('./load.js');

const config = { quarn: '{}', extensions: {} };

const values = () => [
  undefined, null, 0, -1, 1.5, NaN, 2 ** 53, 5n, true, '', 'x', '\0', Symbol('s'), {}, [], ['a', 'b'],
  function f() {}, () => 'a.js', Object.create(null), new Date(0), /re/, Buffer.from('x'), new Uint8Array(4),
  new Proxy({}, { get() { throw new Error('trap'); } }), { toString() { throw new Error('toString'); } },
  { toJSON() { throw new Error('toJSON'); } }, (() => { const o = {}; o.self = o; return o; })(),
  config,
];

function argumentLists() {
  const lists = [[]];
  for (const v of values()) {
    lists.push([v], [v, v], ['a.js', v], [v, 'let a;'], ['a.js', 'let a;', v], [v, v, v, v, v]);
  }
  lists.push(['a.js', 'let a;', undefined, 1, 2, 3], ['a.js', 'let a;', null]);
  return lists;
}

async function survives(label, call) {
  let result;
  try {
    result = call();
  } catch (e) {
    assert.ok(e instanceof Error, `${label}: threw a non-Error ${String(e)}`);
    return 'threw';
  }
  if (result && typeof result.then === 'function') {
    const [settled] = await Promise.allSettled([result]);
    if (settled.status === 'rejected') {
      assert.ok(settled.reason instanceof Error, `${label}: rejected with a non-Error`);
      assert.equal(typeof settled.reason.code, 'string', `${label}: rejection without a code`);
    }
    return settled.status;
  }
  return 'returned';
}

test('the constructor with wrong arguments', async () => {
  for (const args of argumentLists()) {
    await survives('new Compiler', () => { const c = Reflect.construct(Compiler, args); c.release(); });
    await survives('Compiler()', () => Compiler(...args));
  }
  class Other {}
  await survives('other new.target', () => Reflect.construct(Compiler, [config], Other).release());
});

test('every member on every receiver with wrong arguments', async () => {
  const live = new Compiler(config);
  const gone = new Compiler(config);
  gone.release();
  const receivers = [live, gone, Compiler.prototype, Object.create(Compiler.prototype), Object.create(live), ...values()];
  const proto = Compiler.prototype;
  const id = Object.getOwnPropertyDescriptor(proto, 'id');
  const members = { transform: proto.transform, transformSync: proto.transformSync, release: proto.release, 'get id': id.get,
    'set id': id.set };
  let calls = 0;
  for (const receiver of receivers) {
    for (const [name, member] of Object.entries(members)) {
      if (name === 'release' && receiver === live) continue;
      for (const args of argumentLists()) {
        await survives(name, () => Reflect.apply(member, receiver, args));
        calls++;
      }
    }
  }
  assert.ok(calls > 5000);
  // Still usable afterwards.
  const fresh = new Compiler(config);
  fresh.release();
  live.release();
});

test('exact errors of the common mistakes', async () => {
  const c = new Compiler(config);
  const released = new Compiler(config);
  released.release();
  const cases = [
    [() => c.transformSync(5, 'x'), 'StringExpected', /`Number 5` into String/],
    [() => c.transformSync('a.js'), 'StringExpected', /`Undefined` into String/],
    [() => c.transformSync('a.js', 'x', {}), 'StringExpected', /`Object \{\}` into String/],
    [() => c.transformSync(Symbol('q'), 'x'), 'StringExpected', /`Symbol` into String/],
    // A large value is shown by its head: the message stays short and quick.
    [() => c.transformSync('a.js', Buffer.alloc(10 << 20)), 'StringExpected', /^.{0,60}`Object \{"type":"Buffer","data":\[0,0,[0,]{200,}\.\.\.` into String$/],
    [() => c.transformSync('a.js', new Float64Array(1e7)), 'StringExpected', /^.{0,60}`Object \{"0":0,"1":0,.{200,}\.\.\.` into String$/],
    [() => c.transformSync('a.js', new Array(1e7).fill(7)), 'StringExpected', /^.{0,60}`Object \[7,7,[7,]{200,}\.\.\.` into String$/],
    [() => c.transformSync('a.js', { a: '\u00e9'.repeat(1e6) }), 'StringExpected', /^.{0,60}`Object \{"a":"é{100,}\.\.\.` into String$/],
    [() => c.transform(5, 'x'), 'StringExpected', /`Number 5` into String/],
    [() => c.transform('a.js', 'x', 7), 'StringExpected', /`Number 7` into String/],
    [() => c.transformSync.call({}, 'a.js', 'x'), 'InvalidArg', /receiver is not a `Compiler`/],
    [() => c.transform.call(undefined, 'a.js', 'x'), 'InvalidArg', /receiver is not a `Compiler`/],
    [() => Compiler({ quarn: '{}', extensions: {} }), 'InvalidArg', /without 'new'/],
    [() => new Compiler({}), 'InvalidArg', /Missing field `quarn`/],
    [() => new Compiler({ quarn: 5, extensions: {} }), 'StringExpected', /`Number 5` into String/],
    [() => new Compiler({ quarn: '{', extensions: {} }), 'InvalidArg', /EOF while parsing an object/],
    [() => new Compiler({ quarn: '{"jsc":{"target":"es1"}}', extensions: {} }), 'InvalidArg', /Unknown ES version: es1/],
    [() => released.transformSync('a.js', 'x'), 'GenericFailure', /Compiler is released/],
  ];
  for (const [call, code, message] of cases) {
    // Thrown synchronously: no promise is made.
    assert.throws(call, (e) => e.code === code && message.test(e.message) && e.message.length < 400, String(message));
  }
  c.release();
});

test('the add-on loads in a worker thread too', async () => {
  const { Worker } = require('node:worker_threads');
  const file = require.resolve('./load.js');
  const w = new Worker(`
    const { parentPort } = require('node:worker_threads');
    const { Compiler } = require(${JSON.stringify(file)});
    const c = new Compiler({ quarn: '{}', extensions: {} });
    c.release();
    parentPort.postMessage(typeof c.id);`, { eval: true });
  const [message] = await require('node:events').once(w, 'message');
  assert.equal(message, 'number');
  await require('node:events').once(w, 'exit');
});
