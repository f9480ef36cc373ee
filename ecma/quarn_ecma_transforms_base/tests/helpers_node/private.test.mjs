// Private-member helpers against native private fields, methods and accessors.
// The lowered classes use the storage the class-properties lowering declares:
// WeakMaps of descriptors for fields and accessors, WeakSets for methods, and
// descriptor variables for static members.
import assert from "node:assert/strict";
import test from "node:test";

import { eachMode, thrown } from "./helpers.mjs";

const privateHelpers = [
  "class_private_field_init", "class_private_field_get", "class_private_field_set",
  "class_private_field_update", "class_private_field_destructure", "class_private_method_init",
  "class_private_method_get", "class_static_private_field_spec_get", "class_static_private_field_spec_set",
  "class_static_private_field_update", "class_static_private_field_destructure",
  "class_static_private_method_get", "read_only_error", "write_only_error", "class_call_check",
];

function nativeCounter() {
  class Counter {
    #count = 0;
    static #made = 0;
    static #label = "counter";
    #inc() {
      return ++this.#count;
    }
    get #double() {
      return this.#count * 2;
    }
    set #double(v) {
      this.#count = v / 2;
    }
    set #sink(v) {
      this.sunk = v;
    }
    static #describe(n) {
      return Counter.#label + ":" + n;
    }
    constructor(start) {
      this.#count = start;
      Counter.#made++;
    }
    run() {
      const log = [];
      log.push(this.#inc());
      this.#count += 10;
      log.push(this.#count++);
      log.push(this.#double);
      this.#double = 100;
      log.push(this.#count);
      [this.#count] = [7];
      ({ a: this.#double } = { a: 4 });
      log.push(this.#count);
      this.#sink = "s";
      log.push(Counter.#describe(this.#count));
      Counter.#label += "!";
      [Counter.#label] = ["L"];
      Counter.#made += 0;
      log.push(Counter.#label, Counter.#made);
      return log;
    }
    static peek(o) {
      return o.#count;
    }
    static poke(o) {
      o.#count = 1;
    }
    static call(o) {
      return o.#inc();
    }
  }
  return Counter;
}

function lowerCounter(h) {
  var _count = new WeakMap();
  var _inc = new WeakSet();
  var _double = new WeakMap();
  var _sink = new WeakMap();
  var Counter = (function () {
    function Counter(start) {
      h.class_call_check(this, Counter);
      h.class_private_method_init(this, _inc);
      h.class_private_field_init(this, _double, { get: get_double, set: set_double });
      h.class_private_field_init(this, _sink, { get: void 0, set: set_sink });
      h.class_private_field_init(this, _count, { writable: true, value: 0 });
      h.class_private_field_set(this, _count, start);
      h.class_static_private_field_update(Counter, Counter, _made).value++;
    }
    Counter.prototype.run = function run() {
      var _ref;
      const log = [];
      log.push(h.class_private_method_get(this, _inc, inc).call(this));
      h.class_private_field_set(this, _count, h.class_private_field_get(this, _count) + 10);
      log.push(h.class_private_field_update(this, _count).value++);
      log.push(h.class_private_field_get(this, _double));
      h.class_private_field_set(this, _double, 100);
      log.push(h.class_private_field_get(this, _count));
      [h.class_private_field_destructure(this, _count).value] = [7];
      ({ a: h.class_private_field_destructure(this, _double).value } = { a: 4 });
      log.push(h.class_private_field_get(this, _count));
      h.class_private_field_set(this, _sink, "s");
      log.push(h.class_static_private_method_get(Counter, Counter, describe).call(Counter, h.class_private_field_get(this, _count)));
      h.class_static_private_field_spec_set(Counter, Counter, _label, h.class_static_private_field_spec_get(Counter, Counter, _label) + "!");
      [h.class_static_private_field_destructure(Counter, Counter, _label).value] = ["L"];
      h.class_static_private_field_spec_set(Counter, Counter, _made, h.class_static_private_field_spec_get(Counter, Counter, _made) + 0);
      log.push(h.class_static_private_field_spec_get(Counter, Counter, _label), h.class_static_private_field_spec_get(Counter, Counter, _made));
      return log;
    };
    Counter.peek = function peek(o) {
      return h.class_private_field_get(o, _count);
    };
    Counter.poke = function poke(o) {
      h.class_private_field_set(o, _count, 1);
    };
    Counter.call = function call(o) {
      return h.class_private_method_get(o, _inc, inc).call(o);
    };
    return Counter;
  })();
  var _made = { writable: true, value: 0 };
  var _label = { writable: true, value: "counter" };
  function inc() {
    var _this$count, _ref;
    return h.class_private_field_set(this, _count, (_this$count = h.class_private_field_get(this, _count), ++_this$count));
  }
  function get_double() {
    return h.class_private_field_get(this, _count) * 2;
  }
  function set_double(v) {
    h.class_private_field_set(this, _count, v / 2);
  }
  function set_sink(v) {
    this.sunk = v;
  }
  function describe(n) {
    return h.class_static_private_field_spec_get(Counter, Counter, _label) + ":" + n;
  }
  return Counter;
}

test("a lowered class with private members behaves like the native one", (t) =>
  eachMode(t, privateHelpers, (h) => {
    const results = [nativeCounter(), lowerCounter(h)].map((C) => {
      const a = new C(5);
      const b = new C(1);
      return { a: a.run(), b: b.run(), peek: C.peek(a), call: C.call(b), own: Object.keys(a), sunk: a.sunk };
    });
    assert.deepEqual(results[1], results[0]);
  }));

test("private access on objects without the member", (t) =>
  eachMode(t, privateHelpers, (h) => {
    const Lowered = lowerCounter(h);
    const Native = nativeCounter();
    for (const [name, fn, message] of [
      ["get", (C) => C.peek({}), "attempted to get private field on non-instance"],
      ["set", (C) => C.poke({}), "attempted to set private field on non-instance"],
      ["method", (C) => C.call({}), "attempted to get private field on non-instance"],
    ]) {
      assert.ok(thrown(() => fn(Native)) instanceof TypeError, name);
      const e = thrown(() => fn(Lowered));
      assert.ok(e instanceof TypeError, name);
      assert.equal(e.message, message);
    }
    const map = new WeakMap();
    assert.equal(thrown(() => h.class_private_field_update({}, map)).message, "attempted to update private field on non-instance");
    assert.equal(thrown(() => h.class_private_field_destructure({}, map)).message, "attempted to set private field on non-instance");
  }));

test("initialising the same private element twice", (t) =>
  eachMode(t, ["class_private_field_init", "class_private_method_init"], (h) => {
    // Natively a base constructor that returns an existing object stamps it again.
    class Base {
      constructor(o) {
        return o;
      }
    }
    class Stamp extends Base {
      #x = 1;
    }
    const o = {};
    new Stamp(o);
    assert.ok(thrown(() => new Stamp(o)) instanceof TypeError);
    const map = new WeakMap();
    const set = new WeakSet();
    h.class_private_field_init(o, map, { writable: true, value: 1 });
    h.class_private_method_init(o, set);
    for (const again of [() => h.class_private_field_init(o, map, {}), () => h.class_private_method_init(o, set)]) {
      const e = thrown(again);
      assert.ok(e instanceof TypeError);
      assert.equal(e.message, "Cannot initialize the same private elements twice on an object");
    }
  }));

test("read-only, write-only and set-only members", (t) =>
  eachMode(t, [
    "class_private_field_set", "class_private_field_get", "class_private_field_update", "class_private_field_destructure",
    "read_only_error", "write_only_error", "class_private_method_set", "class_static_private_field_spec_set",
    "class_static_private_field_spec_get",
  ], (h) => {
    const o = {};
    const getterOnly = new WeakMap([[o, { get: () => 1, set: void 0 }]]);
    const setterOnly = new WeakMap([[o, { get: void 0, set: function (v) { this.v = v; } }]]);
    const readOnly = new WeakMap([[o, { writable: false, value: 1 }]]);
    for (const fn of [
      () => h.class_private_field_set(o, getterOnly, 2),
      () => h.class_private_field_set(o, readOnly, 2),
      () => h.class_private_field_update(o, readOnly),
      () => h.class_private_field_destructure(o, readOnly),
      () => h.class_private_field_update(o, getterOnly),
    ]) {
      const e = thrown(fn);
      assert.ok(e instanceof TypeError);
      assert.equal(e.message, "attempted to set read only private field");
    }
    const target = h.class_private_field_update(o, setterOnly);
    target.value = 3;
    assert.equal(o.v, 3);
    assert.equal(thrown(() => target.value).message, "attempted to read set only private field");
    assert.equal(h.class_private_field_get(o, setterOnly), undefined);
    // Native: a method or getter-only accessor cannot be assigned, a setter-only one not read.
    class N {
      #m() {}
      set #w(v) {}
      static assign(o) {
        o.#m = 1;
      }
      static read(o) {
        return o.#w;
      }
    }
    assert.ok(thrown(() => N.assign(new N())) instanceof TypeError);
    assert.ok(thrown(() => N.read(new N())) instanceof TypeError);
    const ro = thrown(() => h.read_only_error("#m"));
    assert.ok(ro instanceof TypeError);
    assert.equal(ro.message, '"#m" is read-only');
    const wo = thrown(() => h.write_only_error("#w"));
    assert.ok(wo instanceof TypeError);
    assert.equal(wo.message, '"#w" is write-only');
    const rm = thrown(() => h.class_private_method_set());
    assert.ok(rm instanceof TypeError);
    assert.equal(rm.message, "attempted to reassign private method");
    // Static accessors are descriptor variables with get and set.
    function C() {}
    const desc = { get: () => "G", set: void 0 };
    assert.equal(h.class_static_private_field_spec_get(C, C, desc), "G");
    assert.equal(thrown(() => h.class_static_private_field_spec_set(C, C, desc, 1)).message, "attempted to set read only private field");
  }));

test("static private members checked against their class", (t) =>
  eachMode(t, [
    "class_static_private_field_spec_get", "class_static_private_field_spec_set", "class_static_private_field_update",
    "class_static_private_field_destructure", "class_static_private_method_get", "class_check_private_static_access",
  ], (h) => {
    class A {
      static #s = 1;
      static read() {
        return this.#s;
      }
    }
    class B extends A {}
    assert.equal(A.read(), 1);
    assert.ok(thrown(() => B.read()) instanceof TypeError);
    function LA() {}
    function LB() {}
    const s = { writable: true, value: 1 };
    const method = () => 2;
    assert.equal(h.class_static_private_field_spec_get(LA, LA, s), 1);
    assert.equal(h.class_static_private_field_spec_set(LA, LA, s, 5), 5);
    assert.equal(s.value, 5);
    assert.equal(h.class_static_private_method_get(LA, LA, method), method);
    for (const fn of [
      () => h.class_static_private_field_spec_get(LB, LA, s),
      () => h.class_static_private_field_spec_set(LB, LA, s, 1),
      () => h.class_static_private_field_update(LB, LA, s),
      () => h.class_static_private_field_destructure(LB, LA, s),
      () => h.class_static_private_method_get(LB, LA, method),
    ]) {
      const e = thrown(fn);
      assert.ok(e instanceof TypeError);
      assert.equal(e.message, "Private static access of wrong provenance");
    }
    // A static field read before its declaration ran.
    for (const [fn, action] of [
      [() => h.class_static_private_field_spec_get(LA, LA, undefined), "get"],
      [() => h.class_static_private_field_spec_set(LA, LA, undefined, 1), "set"],
      [() => h.class_static_private_field_update(LA, LA, undefined), "update"],
      [() => h.class_static_private_field_destructure(LA, LA, undefined), "set"],
    ]) {
      const e = thrown(fn);
      assert.ok(e instanceof TypeError);
      assert.equal(e.message, `attempted to ${action} private static field before its declaration`);
    }
  }));

test("private fields as properties", (t) =>
  eachMode(t, ["class_private_field_loose_key", "class_private_field_loose_base"], (h, mode) => {
    // The counter belongs to the copy (or the module) and counts every call.
    const first = h.class_private_field_loose_key("x");
    const second = h.class_private_field_loose_key("x");
    const n = Number(first.split("_")[3]);
    assert.match(first, /^__private_\d+_x$/);
    assert.equal(second, `__private_${n + 1}_x`);
    if (mode === "sloppy" || mode === "strict") assert.equal(first, "__private_0_x");
    const key = h.class_private_field_loose_key("_y");
    const o = {};
    Object.defineProperty(o, key, { value: 1, writable: true });
    assert.equal(h.class_private_field_loose_base(o, key), o);
    assert.deepEqual(Object.keys(o), []);
    const e = thrown(() => h.class_private_field_loose_base({}, key));
    assert.ok(e instanceof TypeError);
    assert.equal(e.message, "attempted to use private field on non-instance");
  }));
