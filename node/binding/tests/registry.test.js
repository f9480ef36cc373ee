'use strict';
// Compiler ids, the registry and release. The tests share one process, so the
// id counter runs on from one test to the next.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Compiler } = require('./load.js');

const config = { quarn: '{}', extensions: {} };
const RELEASED = 'Compiler is released, maybe you are using compiler after call release()';
const released = (e) => e instanceof Error && e.code === 'GenericFailure' && e.message === RELEASED;

test('ids count from 0; a failed conversion uses one up, a failed read does not', () => {
  const a = new Compiler(config);
  const b = new Compiler(config);
  assert.equal(a.id, 0);
  assert.equal(b.id, 1);
  assert.throws(() => new Compiler({ quarn: '{', extensions: {} }), { code: 'InvalidArg' });
  assert.throws(() => new Compiler({ quarn: '{}', extensions: { emotion: 'x' } }), { code: 'InvalidArg' });
  assert.throws(() => new Compiler({ extensions: {} }), { message: 'Missing field `quarn`' });
  assert.equal(new Compiler(config).id, 4);
  a.release();
  b.release();
});

test('release twice; the id still reads; calls after it fail', async () => {
  const c = new Compiler(config);
  const id = c.id;
  assert.equal(c.release(), undefined);
  assert.equal(c.release(), undefined);
  assert.equal(c.id, id);
  assert.throws(() => c.transformSync('a.js', 'a'), released);
  await assert.rejects(c.transform('a.js', 'a'), released);
});

test('transform followed at once by release rejects: the lookup happens when the work runs', async () => {
  const c = new Compiler(config);
  const pending = c.transform('a.js', 'let a = 1;');
  c.release();
  await assert.rejects(pending, released);
});

test('a borrowed id compiles with the other entry and release removes it for both', () => {
  const a = new Compiler(config);
  const b = new Compiler({ quarn: '{"sourceMaps": true}', extensions: {} });
  assert.equal(a.transformSync('/a.js', 'a;').map, undefined);
  a.id = b.id;
  assert.equal(a.id, b.id);
  assert.equal(JSON.parse(a.transformSync('/a.js', 'a;').map).version, 3);
  a.release();
  assert.throws(() => b.transformSync('a.js', 'a'), released);
});

test('a compiler collected without release keeps its entry', async () => {
  require('node:v8').setFlagsFromString('--expose-gc');
  const gc = require('node:vm').runInNewContext('gc');
  let collected = false;
  const registry = new FinalizationRegistry(() => { collected = true; });
  let lost = new Compiler({ quarn: '{"sourceMaps": true}', extensions: {} });
  const id = lost.id;
  registry.register(lost, id);
  lost = null;
  for (let i = 0; i < 10 && !collected; i++) {
    gc();
    await new Promise((resolve) => setTimeout(resolve, 1));
  }
  assert.ok(collected, 'the compiler object was not collected');
  const other = new Compiler(config);
  other.id = id;
  assert.ok(other.transformSync('/a.js', 'a;').map);
  other.release();
});

test('the id setter stores the low 32 bits of a number and refuses other values', () => {
  const c = new Compiler(config);
  const cases = [
    [4294967296, 0],
    [-1, 4294967295],
    [4294967297.5, 1],
    [NaN, 0],
    [7, 7],
  ];
  for (const [value, stored] of cases) {
    c.id = value;
    assert.equal(c.id, stored, `id = ${value}`);
  }
  for (const bad of ['5', null, undefined, {}, 5n, Symbol('x'), true]) {
    assert.throws(() => { c.id = bad; }, { code: 'NumberExpected', message: /into u32/ });
    assert.equal(c.id, 7);
  }
  const setter = Object.getOwnPropertyDescriptor(Compiler.prototype, 'id').set;
  assert.throws(() => setter.call(c), { code: 'InvalidArg', message: '1 arguments required by received 0.' });
});

test('the class and its members', () => {
  const proto = Compiler.prototype;
  assert.deepEqual(Object.keys(proto), ['constructor', 'id', 'release', 'transform', 'transformSync']);
  for (const name of ['release', 'transform', 'transformSync', 'constructor']) {
    const d = Object.getOwnPropertyDescriptor(proto, name);
    assert.deepEqual([d.writable, d.enumerable, d.configurable], [true, true, true], name);
  }
  const id = Object.getOwnPropertyDescriptor(proto, 'id');
  assert.equal(typeof id.get, 'function');
  assert.equal(typeof id.set, 'function');
  const c = new Compiler(config);
  assert.deepEqual(Object.keys(c), []);
  assert.ok(c instanceof Compiler);
  class Sub extends Compiler {}
  const s = new Sub(config);
  assert.equal(s.id, c.id + 1);
  c.release();
  s.release();
});
