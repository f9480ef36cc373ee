// Object helpers against object literals, spread, rest and typeof.
import assert from "node:assert/strict";
import test from "node:test";

import { eachMode, load, thrown } from "./helpers.mjs";

const sym = Symbol("s");
const hidden = Symbol("hidden");

function source() {
  const log = [];
  const proto = { inherited: 1 };
  const o = Object.create(proto);
  o.b = 2;
  o[2] = "two";
  o.a = 1;
  o[sym] = "sym";
  Object.defineProperty(o, "hiddenKey", { value: 0, enumerable: false });
  Object.defineProperty(o, hidden, { value: 0, enumerable: false });
  Object.defineProperty(o, "g", {
    enumerable: true,
    get() {
      log.push("g");
      return "G";
    },
  });
  return { o, log };
}

// Own keys with their descriptors, in order: what a copy must reproduce.
function shape(obj) {
  return Reflect.ownKeys(obj).map((k) => {
    const d = Object.getOwnPropertyDescriptor(obj, k);
    if ("get" in d) d.get = typeof d.get;
    if ("set" in d) d.set = typeof d.set;
    return [String(k), d];
  });
}

test("object spread", (t) =>
  eachMode(t, ["object_spread", "object_spread_props", "extends"], (h) => {
    const n = source();
    const native = { x: 0, ...n.o, ...null, ...undefined, ..."hi", ...5 };
    const l = source();
    const ours = h.object_spread({ x: 0 }, l.o, null, undefined, "hi", 5);
    assert.deepEqual(shape(ours), shape(native));
    assert.deepEqual(l.log, n.log);
    // { ...x, a: 1, get b() {} }: later properties are defined, not assigned.
    const trap = { set a(v) { throw new Error("setter ran"); } };
    const nativeProps = { ...trap, a: 1, get b() { return 2; } };
    const oursProps = h.object_spread_props(h.object_spread({}, trap), { a: 1, get b() { return 2; } });
    assert.deepEqual(shape(oursProps), shape(nativeProps));
    // Keys with setters up the chain of the target are defined too.
    const target = Object.create({ set k(v) { throw new Error("setter ran"); } });
    h.object_spread(target, { k: 1 });
    assert.equal(Object.getOwnPropertyDescriptor(target, "k").value, 1);
    // _extends is Object.assign: own enumerable keys, assigned.
    const e = source();
    assert.deepEqual(shape(h.extends({}, e.o, { z: 1 })), shape(Object.assign({}, source().o, { z: 1 })));
    assert.deepEqual(h.extends({ a: 1 }, null, { b: 2 }), { a: 1, b: 2 });
  }));

test("object spread without Object.assign or getOwnPropertyDescriptors", async () => {
  const prelude = "var Object = (function (O) { var F = function (v) { return O(v); }; " +
    "O.getOwnPropertyNames(O).forEach(function (k) { if (k !== 'assign' && k !== 'getOwnPropertyDescriptors' && k !== 'prototype') F[k] = O[k]; }); return F; })(globalThis.Object);";
  const h = await load("sloppy", ["extends", "object_spread_props"], { prelude });
  assert.deepEqual(h.extends({}, { a: 1 }, { b: 2 }), { a: 1, b: 2 });
  assert.deepEqual(h.extends({}, { c: 3 }), { c: 3 });
  const out = h.object_spread_props({ a: 1 }, { get b() { return 2; }, [sym]: 3 });
  assert.equal(Object.getOwnPropertyDescriptor(out, "b").get(), 2);
  assert.equal(out[sym], 3);
});

test("object rest", (t) =>
  eachMode(t, ["object_without_properties", "object_without_properties_loose", "object_destructuring_empty", "to_property_key", "extends"], (h) => {
    const n = source();
    const { a, [sym]: s, ...nativeRest } = n.o;
    const l = source();
    const ours = h.object_without_properties(l.o, ["a", sym]);
    assert.deepEqual(shape(ours), shape(nativeRest));
    assert.deepEqual(l.log, n.log);
    const { b, ...nativeRest2 } = source().o;
    assert.deepEqual(shape(h.object_without_properties(source().o, ["b"])), shape(nativeRest2));
    // The loose form copies string keys only.
    const loose = h.object_without_properties_loose(source().o, ["a"]);
    assert.deepEqual(Reflect.ownKeys(loose), ["2", "b", "g"]);
    // Computed keys go through _to_property_key first.
    const key = { toString: () => "b" };
    assert.deepEqual(Object.keys(h.object_without_properties({ b: 1, c: 2 }, [key].map(h.to_property_key))), ["c"]);
    assert.deepEqual(h.object_without_properties(null, []), {});
    assert.deepEqual(h.object_without_properties_loose(undefined, []), {});
    // { ...r } alone: _extends({}, _object_destructuring_empty(x)).
    const { ...copy } = source().o;
    assert.deepEqual(shape(h.extends({}, h.object_destructuring_empty(source().o))), shape(copy));
    for (const v of [null, undefined]) {
      const e = thrown(() => h.object_destructuring_empty(v));
      assert.ok(e instanceof TypeError);
      assert.ok(thrown(() => { const {} = v; }) instanceof TypeError);
      assert.equal(e.message, "Cannot destructure " + v);
    }
    assert.equal(h.object_destructuring_empty(0), 0);
  }));

test("computed keys and property definitions", (t) =>
  eachMode(t, ["define_property", "define_enumerable_properties", "to_property_key", "to_primitive"], (h) => {
    const log = [];
    const key = {
      [Symbol.toPrimitive](hint) {
        log.push(hint);
        return "k";
      },
    };
    const nativeLog = log.splice(0);
    const native = { ["__proto__"]: 1, [key]: 2 };
    nativeLog.push(...log.splice(0));
    const ours = h.define_property(h.define_property({}, "__proto__", 1), h.to_property_key(key), 2);
    assert.deepEqual(log, nativeLog);
    assert.deepEqual(shape(ours), shape(native));
    // Class fields define even where the chain has a setter.
    const target = Object.create({ set x(v) { throw new Error("setter ran"); } });
    h.define_property(target, "x", 1);
    assert.deepEqual(Object.getOwnPropertyDescriptor(target, "x"), { value: 1, writable: true, enumerable: true, configurable: true });
    // Getters and setters of computed keys through a mutator map.
    const map = { g: { get: () => "G" }, v: { value: 1 } };
    map[sym] = { set: function (v) { this.seen = v; } };
    const obj = h.define_enumerable_properties({}, map);
    const nativeObj = { get g() { return "G"; }, v: 1, set [sym](v) { this.seen = v; } };
    assert.deepEqual(shape(obj).map(([k, d]) => [k, d.enumerable, d.configurable, "value" in d]),
      shape(nativeObj).map(([k, d]) => [k, d.enumerable, d.configurable, "value" in d]));
    obj[sym] = 5;
    assert.equal(obj.seen, 5);
    // Primitive conversion by hint.
    const both = { valueOf: () => 1, toString: () => "s" };
    assert.equal(h.to_primitive(both, "string"), `${both}`);
    assert.equal(h.to_primitive(both, "number"), +both);
    assert.equal(h.to_primitive(5), 5);
    assert.equal(h.to_property_key(sym), sym);
    assert.equal(h.to_property_key(1.5), "1.5");
    const bad = { [Symbol.toPrimitive]: () => ({}) };
    const e = thrown(() => h.to_primitive(bad, "string"));
    assert.ok(e instanceof TypeError);
    assert.ok(thrown(() => `${bad}`) instanceof TypeError);
    assert.equal(e.message, "@@toPrimitive must return a primitive value.");
    assert.equal(h.to_primitive({ [Symbol.toPrimitive]: () => null }), null);
  }));

test("typeof", (t) =>
  eachMode(t, ["type_of"], (h) => {
    const values = [undefined, null, 0, "s", true, 1n, Symbol("x"), Object(Symbol("y")), {}, [], function () {}, class {}, new Date()];
    // With native symbols a boxed one is an object, as `typeof` says.
    for (const v of values) assert.equal(h.type_of(v), typeof v);
    assert.equal(h.type_of(Symbol.prototype), "object");
  }));

test("typeof with a polyfilled Symbol", async () => {
  const prelude =
    "var Symbol = function Symbol(d) { if (!(this instanceof Symbol)) return new Symbol(d); this.d = d; };";
  const h = await load("sloppy", ["type_of"], { prelude, expose: ["Symbol"] });
  const s = h.Symbol("a");
  assert.equal(typeof s, "object");
  assert.equal(h.type_of(s), "symbol");
  assert.equal(h.type_of(h.Symbol.prototype), "object");
  assert.equal(h.type_of({}), "object");
  assert.equal(h.type_of(null), "object");
});

test("defaults, templates, throw and identity", (t) =>
  eachMode(t, ["defaults", "tagged_template_literal", "tagged_template_literal_loose", "throw", "identity", "jsx"], (h) => {
    const obj = { a: 1, b: undefined };
    const defs = { a: 2, b: 3, c: 4 };
    Object.defineProperty(defs, "locked", { value: 5, configurable: false, enumerable: true });
    assert.deepEqual(h.defaults(obj, defs), { a: 1, b: 3, c: 4 });
    // Template objects: frozen, with a frozen raw.
    const tag = (strings) => strings;
    const native = tag`a${1}\n${2}`;
    const ours = h.tagged_template_literal(["a", "\n", ""], ["a", "\\n", ""]);
    assert.deepEqual([...ours], [...native]);
    assert.deepEqual([...ours.raw], [...native.raw]);
    assert.equal(Object.isFrozen(ours), Object.isFrozen(native));
    assert.equal(Object.isFrozen(ours.raw), Object.isFrozen(native.raw));
    assert.deepEqual(Object.getOwnPropertyDescriptor(ours, "raw").enumerable, Object.getOwnPropertyDescriptor(native, "raw").enumerable);
    assert.deepEqual([...h.tagged_template_literal(["x"]).raw], ["x"]);
    const loose = h.tagged_template_literal_loose(["a"], ["b"]);
    assert.equal(Object.isFrozen(loose), false);
    assert.deepEqual(loose.raw, ["b"]);
    const err = new RangeError("r");
    assert.equal(thrown(() => h.throw(err)), err);
    assert.equal(h.identity(obj), obj);
    // React elements.
    function Button() {}
    Button.defaultProps = { size: "m", kind: "plain" };
    const el = h.jsx(Button, { kind: "big" }, "k1", "a", "b");
    assert.equal(el.$$typeof, Symbol.for("react.element"));
    assert.deepEqual({ ...el, $$typeof: 0 }, {
      $$typeof: 0, type: Button, key: "k1", ref: null, props: { kind: "big", size: "m", children: ["a", "b"] }, _owner: null,
    });
    assert.deepEqual(h.jsx("div", null, undefined, "x").props, { children: "x" });
    assert.equal(h.jsx("div", null).key, null);
    assert.deepEqual(h.jsx(Button).props, Button.defaultProps);
  }));
