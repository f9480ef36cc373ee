// Destructuring, spread and iteration helpers against the native syntax.
import assert from "node:assert/strict";
import test from "node:test";

import { eachMode, load, thrown } from "./helpers.mjs";

function* gen(n) {
  for (let i = 0; i < n; i++) yield i;
}

// Inputs as fresh values: iterators are used up by one run.
const inputs = {
  array: () => [1, 2, 3, 4],
  holes: () => [1, , 3],
  short: () => [1],
  empty: () => [],
  string: () => "a\u{1F600}bc",
  map: () => new Map([["k", 1], ["l", 2], ["m", 3]]),
  set: () => new Set([5, 6, 7]),
  generator: () => gen(5),
  infinite: () => gen(Infinity),
  typed: () => new Uint8Array([9, 8, 7]),
  args: () => (function () { return arguments; })(1, 2, 3),
};
const finiteInputs = Object.keys(inputs).filter((k) => k !== "infinite");
const notIterable = { plainObject: () => ({ length: 2, 0: "a", 1: "b" }), number: () => 5, nul: () => null };

function outcome(fn) {
  try {
    return { value: fn() };
  } catch (e) {
    return { error: e.constructor.name };
  }
}

test("array destructuring with a known length", (t) =>
  eachMode(t, ["sliced_to_array", "to_array"], (h) => {
    for (const [name, make] of Object.entries(inputs)) {
      const native = outcome(() => {
        const [a, b, c] = make();
        return [a, b, c];
      });
      // The lowered code reads the elements by index.
      assert.deepEqual(outcome(() => {
        const r = h.sliced_to_array(make(), 3);
        return [r[0], r[1], r[2]];
      }), native, name);
    }
    for (const name of finiteInputs) {
      const make = inputs[name];
      const native = outcome(() => {
        const [a, ...rest] = make();
        return [a, rest];
      });
      assert.deepEqual(outcome(() => {
        const all = h.to_array(make());
        return [all[0], Array.from(Array.prototype.slice.call(all, 1))];
      }), native, name);
    }
    for (const [name, make] of Object.entries(notIterable)) {
      assert.deepEqual(outcome(() => h.sliced_to_array(make(), 2)), outcome(() => { const [a] = make(); return a; }), name);
      const e = thrown(() => h.sliced_to_array(make(), 2));
      assert.equal(
        e.message,
        "Invalid attempt to destructure non-iterable instance.\nIn order to be iterable, non-array objects must have a [Symbol.iterator]() method."
      );
      assert.equal(thrown(() => h.to_array(make())).message, e.message);
    }
  }));

test("destructuring closes the iterator it stopped early", (t) =>
  eachMode(t, ["sliced_to_array", "sliced_to_array_loose"], (h, mode) => {
    function logged(log, values, { throwAt = -1 } = {}) {
      let i = 0;
      return {
        [Symbol.iterator]() {
          return this;
        },
        next() {
          log.push("next");
          if (i === throwAt) throw new Error("next failed");
          return i < values.length ? { value: values[i++], done: false } : { value: undefined, done: true };
        },
        return() {
          log.push("return");
          return {};
        },
      };
    }
    for (const [values, options] of [[[1, 2, 3], {}], [[1], {}], [[1, 2, 3], { throwAt: 1 }]]) {
      const nativeLog = [];
      const ours = [];
      const n = outcome(() => {
        const [a, b] = logged(nativeLog, values, options);
        return [a, b];
      });
      assert.deepEqual(outcome(() => {
        const r = h.sliced_to_array(logged(ours, values, options), 2);
        return [r[0], r[1]];
      }), n, mode);
      assert.deepEqual(ours, nativeLog);
    }
    // The loose form never closes.
    const log = [];
    assert.deepEqual(h.sliced_to_array_loose(logged(log, [1, 2, 3]), 2), [1, 2]);
    assert.deepEqual(log, ["next", "next"]);
    assert.deepEqual(h.sliced_to_array_loose(gen(Infinity), 3), [0, 1, 2]);
    assert.deepEqual(h.sliced_to_array_loose("xyz", 2), ["x", "y"]);
  }));

test("spread into arrays", (t) =>
  eachMode(t, ["to_consumable_array"], (h) => {
    for (const name of finiteInputs) {
      const make = inputs[name];
      assert.deepEqual(outcome(() => h.to_consumable_array(make())), outcome(() => [...make()]), name);
    }
    const source = [1, 2];
    assert.notEqual(h.to_consumable_array(source), source);
    for (const make of Object.values(notIterable)) {
      const e = thrown(() => h.to_consumable_array(make()));
      assert.ok(e instanceof TypeError);
      assert.ok(thrown(() => [...make()]) instanceof TypeError);
      assert.equal(
        e.message,
        "Invalid attempt to spread non-iterable instance.\nIn order to be iterable, non-array objects must have a [Symbol.iterator]() method."
      );
    }
  }));

test("the building blocks one by one", (t) =>
  eachMode(t, [
    "array_like_to_array", "array_with_holes", "array_without_holes", "iterable_to_array",
    "iterable_to_array_limit", "iterable_to_array_limit_loose", "unsupported_iterable_to_array",
    "non_iterable_rest", "non_iterable_spread",
  ], (h) => {
    assert.deepEqual(h.array_like_to_array({ length: 3, 0: "a", 2: "c" }), ["a", undefined, "c"]);
    assert.deepEqual(h.array_like_to_array([1, 2, 3], 2), [1, 2]);
    assert.deepEqual(h.array_like_to_array([1, 2], 5), [1, 2]);
    const arr = [1];
    assert.equal(h.array_with_holes(arr), arr);
    assert.equal(h.array_with_holes("a"), undefined);
    assert.deepEqual(h.array_without_holes([1, , 3]), [1, undefined, 3]);
    assert.equal(h.array_without_holes(new Set()), undefined);
    assert.deepEqual(h.iterable_to_array(new Set([1, 2])), [1, 2]);
    assert.equal(h.iterable_to_array({}), undefined);
    assert.deepEqual(h.iterable_to_array_limit(gen(10), 3), [0, 1, 2]);
    assert.equal(h.iterable_to_array_limit({}, 3), undefined);
    assert.equal(h.iterable_to_array_limit(null, 3), undefined);
    assert.deepEqual(h.iterable_to_array_limit_loose(gen(2), 3), [0, 1]);
    assert.deepEqual(h.unsupported_iterable_to_array("ab"), ["a", "b"]);
    assert.deepEqual(h.unsupported_iterable_to_array(new Map([[1, 2]])), [[1, 2]]);
    assert.deepEqual(h.unsupported_iterable_to_array(new Float64Array([1.5])), [1.5]);
    assert.equal(h.unsupported_iterable_to_array({ length: 1 }), undefined);
    assert.equal(h.unsupported_iterable_to_array(null), undefined);
    assert.ok(thrown(() => h.non_iterable_rest()) instanceof TypeError);
    assert.ok(thrown(() => h.non_iterable_spread()) instanceof TypeError);
  }));

test("iteration without Symbol", async () => {
  const h = await load("sloppy", ["sliced_to_array", "to_consumable_array", "ts_values"], { prelude: "var Symbol = void 0;" });
  const legacy = {
    "@@iterator": function () {
      let i = 0;
      return { next: () => (i < 2 ? { value: i++, done: false } : { done: true }) };
    },
  };
  assert.deepEqual(h.sliced_to_array(legacy, 2), [0, 1]);
  assert.deepEqual(h.to_consumable_array([1, 2]), [1, 2]);
  const it = h.ts_values([5]);
  assert.deepEqual([it.next(), it.next()], [{ value: 5, done: false }, { value: undefined, done: true }]);
  assert.equal(thrown(() => h.ts_values({})).message, "Symbol.iterator is not defined.");
});

test("loose for-of steps", (t) =>
  eachMode(t, ["create_for_of_iterator_helper_loose"], (h) => {
    for (const name of finiteInputs) {
      const native = [];
      for (const v of inputs[name]()) native.push(v);
      const ours = [];
      for (let step, next = h.create_for_of_iterator_helper_loose(inputs[name]()); !(step = next()).done; ) ours.push(step.value);
      assert.deepEqual(ours, native, name);
    }
    const arrayLike = { length: 2, 0: "p", 1: "q" };
    const ours = [];
    for (let step, next = h.create_for_of_iterator_helper_loose(arrayLike, true); !(step = next()).done; ) ours.push(step.value);
    assert.deepEqual(ours, ["p", "q"]);
    const e = thrown(() => h.create_for_of_iterator_helper_loose(arrayLike));
    assert.ok(e instanceof TypeError);
    assert.equal(
      e.message,
      "Invalid attempt to iterate non-iterable instance.\nIn order to be iterable, non-array objects must have a [Symbol.iterator]() method."
    );
  }));

test("iterators for delegation", (t) =>
  eachMode(t, ["ts_values"], (h) => {
    for (const name of finiteInputs) {
      const it = h.ts_values(inputs[name]());
      const values = [];
      for (let r; !(r = it.next()).done; ) values.push(r.value);
      assert.deepEqual(values, [...inputs[name]()], name);
    }
    const e = thrown(() => h.ts_values(5));
    assert.ok(e instanceof TypeError);
    assert.equal(e.message, "Object is not iterable.");
  }));
