// Decorator helpers, in the call shapes the decorator passes write: _decorate
// (2018-09 element descriptors), _apply_decs_2203_r (2022-03), the TypeScript
// legacy trio and the legacy descriptor helpers. Node has no native decorators,
// so the expected behaviour is that of the proposals, written out.
import assert from "node:assert/strict";
import test from "node:test";

import { eachMode, load, thrown } from "./helpers.mjs";

test("2018-09 decorators: elements, placements and finishers", (t) =>
  eachMode(t, ["decorate"], (h) => {
    const log = [];
    const enumerable = (desc) => {
      log.push(desc.kind + " " + String(desc.key) + " " + desc.placement + " " + Object.prototype.toString.call(desc));
      desc.descriptor.enumerable = true;
    };
    const readonly = (desc) => ({ ...desc, descriptor: { ...desc.descriptor, writable: false } });
    const toStatic = (desc) => ({ ...desc, placement: "static" });
    const withExtra = (desc) => ({
      ...desc,
      extras: [{ kind: "field", key: "extra", placement: "own", descriptor: { configurable: true, writable: true, enumerable: true }, initializer: () => "E" }],
    });
    const classDec = (cls) => {
      log.push(cls.kind + " " + cls.elements.map((e) => String(e.key)).join(","));
      return {
        ...cls,
        elements: cls.elements.concat([{ kind: "method", key: "added", placement: "prototype", descriptor: { value: () => "added", configurable: true, writable: true } }]),
        finisher(C) {
          log.push("finisher " + C.name);
        },
      };
    };
    class Base {
      base() {
        return "base";
      }
    }
    const sym = Symbol("k");
    let A = h.decorate([classDec], function (_initialize, _super) {
      "use strict";
      class A extends _super {
        constructor() {
          super();
          _initialize(this);
        }
      }
      return {
        F: A,
        d: [
          { kind: "method", decorators: [enumerable], key: "m", value: function m() { return "m" + Base.prototype.base.call(this); } },
          { kind: "field", decorators: [readonly, withExtra], key: "x", value() { return this.constructor.name + "!"; } },
          { kind: "field", key: sym, value: void 0 },
          { kind: "get", static: true, key: "s", value: function s() { return "static " + this.name; } },
          { kind: "get", key: "pair", value: function () { return this._p; } },
          { kind: "set", key: "pair", value: function (v) { this._p = v * 2; } },
          { kind: "method", decorators: [toStatic], key: "moved", value: function moved() { return "moved"; } },
        ],
      };
    }, Base);
    const a = new A();
    assert.deepEqual(log, [
      "method m prototype [object Descriptor]",
      "class m,x,extra,Symbol(k),s,pair,moved",
      "finisher A",
    ]);
    assert.equal(a.m(), "mbase");
    assert.ok(a instanceof Base);
    assert.equal(Object.getOwnPropertyDescriptor(A.prototype, "m").enumerable, true);
    assert.deepEqual(Object.getOwnPropertyDescriptor(a, "x"), { value: "A!", writable: false, enumerable: true, configurable: true });
    assert.equal(a.extra, "E");
    assert.ok(Object.prototype.hasOwnProperty.call(a, sym));
    assert.equal(A.s, "static A");
    a.pair = 4;
    assert.equal(a.pair, 8);
    assert.equal(A.moved(), "moved");
    assert.equal(a.added(), "added");
    // Fields are made per instance.
    assert.notEqual(new A(), a);
  }));

test("2018-09 decorators: replacements and errors", (t) =>
  eachMode(t, ["decorate"], (h) => {
    const factory = (d) => function (_initialize) {
      class C {
        constructor() {
          _initialize(this);
        }
      }
      return { F: C, d };
    };
    const replaced = h.decorate([(c) => ({ kind: "class", finisher: (C) => class extends C { extra() { return 1; } } })], factory([]));
    assert.equal(new replaced().extra(), 1);
    const cases = [
      [[(c) => ({ kind: "class", finisher: () => 5 })], [], TypeError, "Finishers must return a constructor."],
      [[], [{ kind: "method", decorators: [() => {}], key: "m", value() {} }, { kind: "method", key: "m", value() {} }], ReferenceError],
      [[], [{ kind: "get", decorators: [() => {}], key: "p", value() {} }, { kind: "set", decorators: [() => {}], key: "p", value() {} }], ReferenceError],
      [[], [{ kind: "field", key: "f" }, { kind: "field", key: "f" }], TypeError],
      [[], [{ kind: "method", decorators: [(d) => ({ ...d, kind: "nope" })], key: "m", value() {} }], TypeError],
      [[], [{ kind: "method", decorators: [(d) => ({ ...d, placement: "nope" })], key: "m", value() {} }], TypeError],
      [[], [{ kind: "field", decorators: [(d) => ({ ...d, descriptor: { get() {} } })], key: "f" }], TypeError],
      [[(c) => ({ ...c, elements: [c.elements[0], c.elements[0]] })], [{ kind: "method", key: "m", value() {} }], TypeError],
      [[(c) => ({ kind: "class", key: "x" })], [], TypeError],
    ];
    for (const [classDecs, elements, type, message] of cases) {
      const e = thrown(() => h.decorate(classDecs, factory(elements)));
      assert.ok(e instanceof type, String(e));
      if (message) assert.equal(e.message, message);
    }
    // Decorators apply from the last to the first.
    const order = [];
    const note = (tag) => () => {
      order.push(tag);
    };
    h.decorate([note("c1"), note("c2")], factory([{ kind: "method", decorators: [note("m1"), note("m2")], key: "m", value() {} }]));
    assert.deepEqual(order, ["m2", "m1", "c2", "c1"]);
  }));

test("2022-03 decorators on class members and the class", (t) =>
  eachMode(t, ["apply_decs_2203_r"], (h) => {
    const log = [];
    const contexts = [];
    const seen = (ctx) => {
      const { kind, name, static: isStatic, private: isPrivate, access } = ctx;
      contexts.push([kind, String(name), isStatic, isPrivate, Object.keys(access).sort().join("+"), typeof ctx.addInitializer]);
    };
    const wrapMethod = (value, ctx) => {
      seen(ctx);
      ctx.addInitializer(function () {
        log.push("init " + String(ctx.name) + " on " + (typeof this === "function" ? "class" : "instance"));
      });
      return function (...args) {
        return "wrapped(" + value.apply(this, args) + ")";
      };
    };
    const double = (value, ctx) => {
      seen(ctx);
      return (v) => v * 2;
    };
    const plusOne = (value, ctx) => {
      seen(ctx);
      return (v) => v + 1;
    };
    const logAccessor = (value, ctx) => {
      seen(ctx);
      return {
        get() {
          return "got " + value.get.call(this);
        },
        set(v) {
          value.set.call(this, v + "!");
        },
        init(v) {
          return v + "?";
        },
      };
    };
    let finished;
    const classDec = (value, ctx) => {
      seen({ ...ctx, access: {} });
      finished = ctx.addInitializer;
      ctx.addInitializer(function () {
        log.push("class init " + this.name);
      });
      return class Replaced extends value {
        replaced() {
          return true;
        }
      };
    };
    var _init_x, _init_y, _init_acc, _call_pm, _init_px, _initProto, _initStatic, _C, _initClass;
    class C {
      static {
        ({
          e: [_init_y, _init_acc, _call_pm, _init_x, _init_px, _initProto, _initStatic],
          c: [_C, _initClass],
        } = h.apply_decs_2203_r(
          this,
          [
            [wrapMethod, 7, "sm"],
            [double, 5, "y"],
            [logAccessor, 1, "acc"],
            [wrapMethod, 2, "pm", function () { return "private method"; }],
            [wrapMethod, 2, "m"],
            [wrapMethod, 3, "g"],
            [[double, plusOne], 0, "x"],
            [plusOne, 0, "px", function () { return this.#px; }, function (v) { this.#px = v; }],
          ],
          [classDec]
        ));
        _initStatic(this);
      }
      constructor() {
        _initProto(this);
      }
      x = _init_x(this, 10);
      #px = _init_px(this, 1);
      static y = _init_y(this, 4);
      #__private_acc_1 = _init_acc(this, "a");
      get acc() {
        return this.#__private_acc_1;
      }
      set acc(_v) {
        this.#__private_acc_1 = _v;
      }
      get #pm() {
        return _call_pm;
      }
      callPm() {
        return this.#pm();
      }
      readPx() {
        return this.#px;
      }
      m() {
        return "m";
      }
      get g() {
        return "g";
      }
      static sm() {
        return "sm";
      }
    }
    _initClass();
    const c = new _C();
    // Initialisers of fields run from the innermost decorator out.
    assert.equal(c.x, 22);
    assert.equal(c.readPx(), 2);
    assert.equal(C.y, 8);
    assert.equal(c.acc, "got a?");
    c.acc = "b";
    assert.equal(c.acc, "got b!");
    assert.equal(c.m(), "wrapped(m)");
    assert.equal(c.g, "wrapped(g)");
    assert.equal(C.sm(), "wrapped(sm)");
    assert.equal(c.callPm(), "wrapped(private method)");
    assert.equal(c.replaced(), true);
    assert.ok(c instanceof C);
    // Class initialisers run on the class the decorators returned.
    assert.deepEqual(log, ["init sm on class", "class init Replaced", "init #pm on instance", "init m on instance", "init g on instance"]);
    assert.deepEqual(contexts, [
      ["method", "sm", true, false, "get", "function"],
      ["field", "y", true, false, "get+set", "undefined"],
      ["accessor", "acc", false, false, "get+set", "function"],
      ["method", "#pm", false, true, "get", "function"],
      ["method", "m", false, false, "get", "function"],
      ["getter", "g", false, false, "get", "function"],
      ["field", "x", false, false, "get+set", "undefined"],
      ["field", "x", false, false, "get+set", "undefined"],
      ["field", "#px", false, true, "get+set", "undefined"],
      ["class", "C", undefined, undefined, "", "function"],
    ]);
    const late = thrown(() => finished(() => {}));
    assert.ok(late instanceof Error);
    assert.equal(late.message, "attempted to call addInitializer after decoration was finished");
  }));

test("2022-03 decorators: access objects and bad results", (t) =>
  eachMode(t, ["apply_decs_2203_r"], (h) => {
    let access;
    const grab = (value, ctx) => {
      access = ctx.access;
    };
    var _init_f;
    class D {
      static {
        ({ e: [_init_f] } = h.apply_decs_2203_r(this, [[grab, 0, "f"]], []));
      }
      f = _init_f(this, 1);
    }
    const d = new D();
    assert.equal(access.get.call(d), 1);
    access.set.call(d, 5);
    assert.equal(d.f, 5);
    class E {
      m() {}
      get g() {
        return 1;
      }
    }
    for (const [dec, kind, name, message] of [
      [() => 5, 2, "m", "method decorators must return a function or void 0"],
      [() => ({}), 3, "g", "method decorators must return a function or void 0"],
      [(v, ctx) => ctx.addInitializer(5), 2, "m", "An initializer must be a function"],
    ]) {
      const e = thrown(() => h.apply_decs_2203_r(E, [[dec, kind, name]], []));
      assert.ok(e instanceof TypeError);
      assert.equal(e.message, message);
    }
    class F {}
    const bad = thrown(() => h.apply_decs_2203_r(F, [], [() => 5]).c);
    assert.ok(bad instanceof TypeError);
    const acc = thrown(() => h.apply_decs_2203_r(F, [[() => ({ get: 1 }), 1, "a", () => {}, () => {}]], []));
    assert.ok(acc instanceof TypeError);
    assert.match(acc.message, / must be a function$/);
    // The factory's function replaced the helper; a second class works alike.
    assert.deepEqual(h.apply_decs_2203_r(F, [], []).e, []);
    assert.deepEqual(h.apply_decs_2203_r(F, [], []).c, []);
  }));

test("TypeScript legacy decorators", (t) =>
  eachMode(t, ["ts_decorate", "ts_param", "ts_metadata"], (h) => {
    const log = [];
    const methodDec = (tag) => (target, key, desc) => {
      log.push(tag + " " + key + " " + (target === A.prototype));
      return { ...desc, value: function () { return tag + "(" + desc.value.call(this) + ")"; } };
    };
    const fieldDec = (target, key, desc) => {
      log.push("field " + key + " " + desc);
    };
    const paramDec = (target, key, index) => log.push("param " + key + " " + index);
    class A {
      m() {
        return "m";
      }
    }
    h.ts_decorate([methodDec("outer"), methodDec("inner"), h.ts_param(1, paramDec), h.ts_metadata("design:type", Function)], A.prototype, "m", null);
    h.ts_decorate([fieldDec], A.prototype, "f", void 0);
    const Original = A;
    A = h.ts_decorate([(C) => class extends C { tagged() { return true; } }, (C) => undefined], A);
    assert.deepEqual(log, ["param m 1", "inner m true", "outer m true", "field f undefined"]);
    assert.equal(new A().m(), "outer(inner(m))");
    assert.ok(new A().tagged() && new A() instanceof Original);
    assert.equal(h.ts_metadata("k", 1), undefined);
  }));

test("TypeScript decorators through reflect-metadata", async () => {
  const prelude =
    "var Reflect = { calls: [], decorate: function (d, t, k, desc) { this.calls.push(['decorate', d.length, k, desc]); return { value: 'R', configurable: true }; }," +
    " metadata: function (k, v) { this.calls.push(['metadata', k, v]); return 'M'; } };";
  const h = await load("sloppy", ["ts_decorate", "ts_metadata"], { prelude, expose: ["Reflect"] });
  const target = {};
  assert.deepEqual(h.ts_decorate([1, 2], target, "k", null), { value: "R", configurable: true });
  assert.equal(target.k, "R");
  assert.equal(h.ts_metadata("design:type", String), "M");
  assert.deepEqual(h.Reflect.calls, [["decorate", 2, "k", undefined], ["metadata", "design:type", String]]);
});

test("legacy property decorators", (t) =>
  eachMode(t, ["apply_decorated_descriptor", "initializer_define_property", "initializer_warning_helper"], (h) => {
    const proto = {};
    const calls = [];
    const desc = h.apply_decorated_descriptor(proto, "f", [
      (t, k, d) => (calls.push("a"), { ...d, enumerable: true }),
      (t, k, d) => (calls.push("b"), undefined),
    ], { configurable: true, enumerable: false, writable: true, initializer: () => 3 });
    assert.deepEqual(calls, ["b", "a"]);
    assert.deepEqual(Object.keys(desc).sort(), ["configurable", "enumerable", "initializer", "writable"]);
    const instance = {};
    h.initializer_define_property(instance, "f", desc, instance);
    assert.deepEqual(Object.getOwnPropertyDescriptor(instance, "f"), { value: 3, writable: true, enumerable: true, configurable: true });
    // A method descriptor without initializer is defined at once.
    const method = () => 1;
    assert.equal(h.apply_decorated_descriptor(proto, "m", [], { value: method, configurable: true }), null);
    assert.equal(proto.m, method);
    const e = thrown(() => h.initializer_warning_helper(desc, instance));
    assert.ok(e instanceof Error);
    assert.ok(e.message.startsWith("Decorating class property failed. Please ensure that "));
  }));
