// Helpers that replace themselves on the first call give the same answers on
// every later call, copied or imported.
import assert from "node:assert/strict";
import test from "node:test";

import { eachMode } from "./helpers.mjs";

function Point(x) {
  this.x = x;
}
const parent = { get v() { return this.id; } };
const child = Object.assign(Object.create(parent), { id: 4 });

// Each row: a helper, and a call whose result (made comparable) must not change.
const rows = {
  construct: (h) => {
    const p = h.construct(Point, [1]);
    return [p instanceof Point, p.x];
  },
  extends: (h) => h.extends({}, { a: 1 }, { b: 2 }),
  get: (h) => h.get(parent, "v", child),
  set: (h) => {
    const o = Object.create({});
    h.set(Object.getPrototypeOf(o), "k", 1, o, true);
    return o.k;
  },
  get_prototype_of: (h) => h.get_prototype_of(child) === parent,
  set_prototype_of: (h) => Object.getPrototypeOf(h.set_prototype_of({}, parent)) === parent,
  wrap_native_super: (h) => {
    const W = h.wrap_native_super(Map);
    return [W === h.wrap_native_super(Map), Object.getPrototypeOf(W) === Map, W.prototype instanceof Map];
  },
  is_native_reflect_construct: (h) => h.is_native_reflect_construct(),
  apply_decs_2203_r: (h) => {
    class C {
      m() {
        return 1;
      }
    }
    const r = h.apply_decs_2203_r(C, [[(v) => () => v() + 1, 2, "m"]], []);
    return [r.e.length, new C().m()];
  },
  interop_require_wildcard: (h) => {
    const m = { a: 1 };
    return [h.interop_require_wildcard(m) === h.interop_require_wildcard(m), h.interop_require_wildcard(m).a];
  },
  async_iterator: async (h) => [await h.async_iterator([5]).next(), await h.async_iterator(new Set([6])).next()],
  dispose: (h) => {
    const fail = (m) => ({ [Symbol.dispose]() { throw new Error(m); } });
    try {
      h.dispose([{ v: fail("a"), d: fail("a")[Symbol.dispose], a: false }, { v: fail("b"), d: fail("b")[Symbol.dispose], a: false }], void 0, false);
    } catch (e) {
      return [e instanceof Error, e.error.message, e.suppressed.message];
    }
  },
};

test("self-replacing helpers on their first and later calls", (t) =>
  eachMode(t, Object.keys(rows), async (h) => {
    for (const [name, call] of Object.entries(rows)) {
      const first = await call(h);
      assert.notEqual(first, undefined, name);
      assert.deepEqual(await call(h), first, name);
      assert.deepEqual(await call(h), first, name);
    }
  }));
