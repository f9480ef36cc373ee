// Async helpers against native async functions, async generators and
// for-await loops. The lowered forms are those of the async lowering: an async
// function becomes a generator handed to _async_to_generator, `await x` becomes
// `yield x` (in async generators `yield _await_async_generator(x)`), `yield* x`
// becomes `yield* _async_generator_delegate(_async_iterator(x), _await_async_generator)`.
import assert from "node:assert/strict";
import test from "node:test";

import { eachMode, load, rejected } from "./helpers.mjs";

const tick = () => new Promise((r) => setTimeout(r, 1));

test("async functions", (t) =>
  eachMode(t, ["async_to_generator"], async (h) => {
    async function native(a, b) {
      const x = await a;
      let caught;
      try {
        await Promise.reject(new Error("inner"));
      } catch (e) {
        caught = e.message;
      }
      const y = await { then: (r) => r(b) };
      return [this && this.tag, arguments.length, x, y, caught];
    }
    const lowered = h.async_to_generator(function* (a, b) {
      const x = yield a;
      let caught;
      try {
        yield Promise.reject(new Error("inner"));
      } catch (e) {
        caught = e.message;
      }
      const y = yield { then: (r) => r(b) };
      return [this && this.tag, arguments.length, x, y, caught];
    });
    const self = { tag: "T" };
    assert.deepEqual(await lowered.call(self, Promise.resolve(1), 2, 3), await native.call(self, Promise.resolve(1), 2, 3));
    // A throw, before or after the first await, rejects.
    async function throws(early) {
      if (early) throw new TypeError("early");
      await null;
      throw new RangeError("late");
    }
    const lowThrows = h.async_to_generator(function* (early) {
      if (early) throw new TypeError("early");
      yield null;
      throw new RangeError("late");
    });
    for (const early of [true, false]) {
      const p = lowThrows(early);
      assert.ok(p instanceof Promise);
      assert.deepEqual(await rejected(p), await rejected(throws(early)));
    }
    assert.equal(await h.async_to_generator(function* () {})(), undefined);
  }));

function lowerAsyncGenerators(h) {
  const inner = h.wrap_async_generator(function* () {
    yield 10;
    const got = yield _await(Promise.resolve(20));
    yield got;
    return "inner done";
  });
  const outer = h.wrap_async_generator(function* (log) {
    try {
      const x = yield h.await_async_generator(Promise.resolve(1));
      log.push("x=" + x);
      const received = yield x + 1;
      log.push("received=" + received);
      const r = yield* h.async_generator_delegate(h.async_iterator(inner()), h.await_async_generator);
      log.push("delegate=" + r);
      yield* h.async_generator_delegate(h.async_iterator([Promise.resolve("a"), "b"]), h.await_async_generator);
      yield Promise.resolve("resolved yield");
      return "end";
    } finally {
      yield h.await_async_generator(tick());
      log.push("finally");
    }
  });
  function _await(v) {
    return h.await_async_generator(v);
  }
  return outer;
}

function nativeAsyncGenerators() {
  async function* inner() {
    yield 10;
    const got = await Promise.resolve(20);
    yield got;
    return "inner done";
  }
  return async function* outer(log) {
    try {
      const x = await Promise.resolve(1);
      log.push("x=" + x);
      const received = yield x + 1;
      log.push("received=" + received);
      const r = yield* inner();
      log.push("delegate=" + r);
      yield* [Promise.resolve("a"), "b"];
      yield Promise.resolve("resolved yield");
      return "end";
    } finally {
      await tick();
      log.push("finally");
    }
  };
}

const asyncGeneratorHelpers = ["wrap_async_generator", "await_async_generator", "async_generator_delegate", "async_iterator"];

async function drive(gen, plan) {
  const log = [];
  const it = gen(log);
  const results = [];
  for (const [method, arg] of plan) {
    try {
      results.push(await it[method](arg));
    } catch (e) {
      results.push("threw " + e);
    }
  }
  return { results, log };
}

test("async generators", (t) =>
  eachMode(t, asyncGeneratorHelpers, async (h) => {
    const plans = [
      [["next"], ["next", "R"], ["next"], ["next"], ["next"], ["next"], ["next"], ["next"], ["next"], ["next"]],
      // Leaving early runs the finally block, in the middle of a delegation too.
      [["next"], ["return", "early"], ["next"]],
      [["next"], ["next"], ["next"], ["return", "mid"], ["next"]],
      [["next"], ["throw", new Error("boom")], ["next"]],
      [["return", "before start"], ["next"]],
      [["throw", new Error("before start")], ["next"]],
    ];
    for (const plan of plans) {
      assert.deepEqual(await drive(lowerAsyncGenerators(h), plan), await drive(nativeAsyncGenerators(), plan), JSON.stringify(plan));
    }
    // Requests made without waiting are served in order.
    const queued = async (gen) => {
      const it = gen([]);
      return Promise.all([it.next(), it.next(), it.next(), it.return("q"), it.next()]);
    };
    assert.deepEqual(await queued(lowerAsyncGenerators(h)), await queued(nativeAsyncGenerators()));
    const it = lowerAsyncGenerators(h)([]);
    assert.equal(it[Symbol.asyncIterator](), it);
  }));

test("for await over sync and async iterables", (t) =>
  eachMode(t, ["async_to_generator", "async_iterator"], async (h) => {
    async function* source() {
      yield "x";
      yield "y";
    }
    const iterables = () => [[1, Promise.resolve(2), 3], source(), new Set(["s"]), "ab"];
    // The loop of the for-await lowering, in an async function.
    const lowered = h.async_to_generator(function* (iterable, stopAt) {
      const seen = [];
      var _iteratorAbruptCompletion = false, _didIteratorError = false, _iteratorError;
      try {
        for (var _iterator = h.async_iterator(iterable), _step; (_iteratorAbruptCompletion = !(_step = yield _iterator.next()).done); _iteratorAbruptCompletion = false) {
          let _value = _step.value;
          const v = _value;
          seen.push(v);
          if (seen.length === stopAt) break;
        }
      } catch (err) {
        _didIteratorError = true;
        _iteratorError = err;
      } finally {
        try {
          if (_iteratorAbruptCompletion && _iterator.return != null) yield _iterator.return();
        } finally {
          if (_didIteratorError) throw _iteratorError;
        }
      }
      return seen;
    });
    async function native(iterable, stopAt) {
      const seen = [];
      for await (const v of iterable) {
        seen.push(v);
        if (seen.length === stopAt) break;
      }
      return seen;
    }
    for (const stopAt of [0, 1]) {
      const a = iterables();
      const b = iterables();
      for (let i = 0; i < a.length; i++) assert.deepEqual(await lowered(a[i], stopAt), await native(b[i], stopAt));
    }
    // Closing a sync iterator adapted for await.
    const log = [];
    const closable = {
      [Symbol.iterator]() {
        let i = 0;
        return { next: () => ({ value: i++, done: false }), return: () => (log.push("closed"), { done: true }) };
      },
    };
    assert.deepEqual(await lowered(closable, 2), [0, 1]);
    assert.deepEqual(log, ["closed"]);
    const e = await rejected(lowered(5));
    assert.ok(e instanceof TypeError);
    assert.equal(e.message, "Object is not async iterable");
  }));

test("the sync adapter of _async_iterator", (t) =>
  eachMode(t, ["async_iterator"], async (h) => {
    const bad = { [Symbol.iterator]: () => ({ next: () => 42 }) };
    const e = await rejected(h.async_iterator(bad).next());
    assert.ok(e instanceof TypeError);
    assert.equal(e.message, "42 is not an object.");
    const throwing = { [Symbol.iterator]: () => ({ next: () => { throw new RangeError("r"); } }) };
    assert.ok((await rejected(h.async_iterator(throwing).next())) instanceof RangeError);
    const plain = { [Symbol.iterator]: () => ({ next: () => ({ done: true }) }) };
    assert.deepEqual(await h.async_iterator(plain).return("v"), { value: "v", done: true });
    assert.equal(await rejected(h.async_iterator(plain).throw("t")), "t");
    // The adapter is made afresh for each iterable, also after it replaced itself.
    assert.deepEqual(await h.async_iterator([1]).next(), { value: 1, done: false });
    assert.deepEqual(await h.async_iterator([2]).next(), { value: 2, done: false });
  }));

test("for await without Symbol.asyncIterator", async () => {
  const h = await load("sloppy", ["async_iterator"], { prelude: "var Symbol = void 0;" });
  const legacy = {
    "@@asyncIterator": () => ({ next: () => Promise.resolve({ value: "legacy", done: false }) }),
  };
  assert.deepEqual(await h.async_iterator(legacy).next(), { value: "legacy", done: false });
  const syncLegacy = { "@@iterator": () => ({ next: () => ({ value: Promise.resolve(7), done: false }) }) };
  assert.deepEqual(await h.async_iterator(syncLegacy).next(), { value: 7, done: false });
});

test("generators that have run their first step", (t) =>
  eachMode(t, ["skip_first_generator_next"], (h) => {
    const log = [];
    const g = h.skip_first_generator_next(function* (a) {
      log.push("start " + a);
      const x = yield;
      yield x * 2;
    });
    const it = g(1);
    assert.deepEqual(log, ["start 1"]);
    assert.deepEqual(it.next(21), { value: 42, done: false });
  }));
