// Class helpers against native classes: the lowered forms below are what the
// class lowering writes, run next to the class syntax they stand for.
import assert from "node:assert/strict";
import test from "node:test";

import { eachMode, load, thrown } from "./helpers.mjs";

const classHelpers = [
  "class_call_check", "create_class", "inherits", "call_super", "possible_constructor_return",
  "assert_this_initialized", "get", "set", "update", "get_prototype_of", "wrap_native_super",
];

function nativeAnimals() {
  class Animal {
    constructor(name) {
      this.name = name;
    }
    speak() {
      return this.name + " makes a sound";
    }
    get kind() {
      return "animal";
    }
    set nick(v) {
      this._nick = "~" + v;
    }
    static create(n) {
      return new this(n);
    }
  }
  class Dog extends Animal {
    constructor(name) {
      super(name);
      this.tricks = [];
    }
    speak() {
      return super.speak() + " (woof)";
    }
    get kind() {
      return "dog/" + super.kind;
    }
    rename(v) {
      super.nick = v;
      super.count = 1;
      super.count += 2;
      return this;
    }
    static create(n) {
      return super.create(n + "!");
    }
  }
  return { Animal, Dog };
}

function lowerAnimals(h) {
  var Animal = (function () {
    function Animal(name) {
      h.class_call_check(this, Animal);
      this.name = name;
    }
    h.create_class(
      Animal,
      [
        { key: "speak", value: function speak() { return this.name + " makes a sound"; } },
        { key: "kind", get: function () { return "animal"; } },
        { key: "nick", set: function (v) { this._nick = "~" + v; } },
      ],
      [{ key: "create", value: function create(n) { return new this(n); } }]
    );
    return Animal;
  })();
  var Dog = (function (_Animal) {
    h.inherits(Dog, _Animal);
    function Dog(name) {
      h.class_call_check(this, Dog);
      var _this;
      _this = h.call_super(this, Dog, [name]);
      _this.tricks = [];
      return _this;
    }
    h.create_class(
      Dog,
      [
        {
          key: "speak",
          value: function speak() {
            return h.get(h.get_prototype_of(Dog.prototype), "speak", this).call(this) + " (woof)";
          },
        },
        { key: "kind", get: function () { return "dog/" + h.get(h.get_prototype_of(Dog.prototype), "kind", this); } },
        {
          key: "rename",
          value: function rename(v) {
            h.set(h.get_prototype_of(Dog.prototype), "nick", v, this, true);
            h.set(h.get_prototype_of(Dog.prototype), "count", 1, this, true);
            h.update(h.get_prototype_of(Dog.prototype), "count", this, true)._ += 2;
            return this;
          },
        },
      ],
      [
        {
          key: "create",
          value: function create(n) {
            return h.get(h.get_prototype_of(Dog), "create", this).call(this, n + "!");
          },
        },
      ]
    );
    return Dog;
  })(h.wrap_native_super(Animal));
  return { Animal, Dog };
}

function observe({ Animal, Dog }) {
  const d = new Dog("rex");
  const made = Dog.create("fido");
  const out = {
    speak: d.speak(),
    kind: d.kind,
    tricks: d.tricks,
    own: Object.keys(d),
    made: [made.name, made instanceof Dog, made instanceof Animal, made.constructor === Dog],
    renamed: Object.assign({}, d.rename("R")),
    chain: Object.getPrototypeOf(Dog) === Animal && Object.getPrototypeOf(Dog.prototype) === Animal.prototype,
    protoNames: Object.getOwnPropertyNames(Dog.prototype).sort(),
    staticNames: Object.getOwnPropertyNames(Dog).filter((n) => n === "create"),
  };
  for (const [obj, key] of [[Dog.prototype, "speak"], [Dog.prototype, "kind"], [Animal.prototype, "nick"], [Dog, "create"], [Dog.prototype, "constructor"]]) {
    const desc = Object.getOwnPropertyDescriptor(obj, key);
    out[key + "Desc"] = [desc.enumerable, desc.configurable, desc.writable, typeof desc.get, typeof desc.set];
  }
  return out;
}

test("a lowered class hierarchy behaves like the native one", (t) =>
  eachMode(t, classHelpers, (h) => {
    const lowered = lowerAnimals(h);
    assert.deepEqual(observe(lowered), observe(nativeAnimals()));
    // Calling a class without new.
    const e = thrown(() => lowered.Dog("x"));
    assert.ok(e instanceof TypeError && thrown(() => nativeAnimals().Dog("x")) instanceof TypeError);
    assert.equal(e.message, "Cannot call a class as a function");
  }));

test("built-in super classes through the wrapper", (t) =>
  eachMode(t, ["inherits", "call_super", "wrap_native_super", "class_call_check"], (h) => {
    class NativeError extends Error {
      constructor(m) {
        super(m);
        this.name = "MyError";
      }
    }
    var MyError = (function (_Error) {
      h.inherits(MyError, _Error);
      function MyError(m) {
        h.class_call_check(this, MyError);
        var _this = h.call_super(this, MyError, [m]);
        _this.name = "MyError";
        return _this;
      }
      return MyError;
    })(h.wrap_native_super(Error));
    for (const C of [NativeError, MyError]) {
      const e = new C("boom");
      assert.ok(e instanceof C && e instanceof Error);
      assert.equal(String(e), "MyError: boom");
      assert.equal(Object.prototype.toString.call(e), "[object Error]");
      assert.equal(typeof e.stack, "string");
    }
    var MyArray = (function (_Array) {
      h.inherits(MyArray, _Array);
      function MyArray() {
        h.class_call_check(this, MyArray);
        return h.call_super(this, MyArray, arguments);
      }
      return MyArray;
    })(h.wrap_native_super(Array));
    const a = new MyArray(1, 2, 3);
    a.push(4);
    a[9] = 0;
    assert.ok(a instanceof MyArray && Array.isArray(a));
    assert.equal(a.length, 10);
    // The wrapper is made once per built-in; other classes pass unchanged.
    assert.equal(h.wrap_native_super(Array), h.wrap_native_super(Array));
    function Plain() {}
    assert.equal(h.wrap_native_super(Plain), Plain);
    assert.equal(h.wrap_native_super(null), null);
  }));

test("inherits checks its super class and links both chains", (t) =>
  eachMode(t, ["inherits", "inherits_loose"], (h) => {
    function Base() {}
    Base.staticThing = 1;
    function Sub() {}
    h.inherits(Sub, Base);
    assert.equal(Object.getPrototypeOf(Sub.prototype), Base.prototype);
    assert.equal(Sub.staticThing, 1);
    assert.deepEqual(Object.getOwnPropertyDescriptor(Sub.prototype, "constructor"), {
      value: Sub, writable: true, enumerable: false, configurable: true,
    });
    function Orphan() {}
    h.inherits(Orphan, null);
    assert.equal(Object.getPrototypeOf(Orphan.prototype), null);
    for (const bad of [undefined, 1, {}]) {
      const e = thrown(() => h.inherits(function () {}, bad));
      assert.ok(e instanceof TypeError);
      assert.equal(e.message, "Super expression must either be null or a function");
    }
    function Loose() {}
    h.inherits_loose(Loose, Base);
    assert.equal(Object.getPrototypeOf(Loose.prototype), Base.prototype);
    assert.equal(Loose.prototype.constructor, Loose);
    assert.equal(Object.getPrototypeOf(Loose), Base);
  }));

test("constructor results and uninitialised this", (t) =>
  eachMode(t, ["possible_constructor_return", "assert_this_initialized", "call_super", "inherits"], (h) => {
    const self = {};
    const fn = function () {};
    assert.equal(h.possible_constructor_return(self, undefined), self);
    assert.equal(h.possible_constructor_return(self, 5), self);
    assert.equal(h.possible_constructor_return(self, null), self);
    const obj = {};
    assert.equal(h.possible_constructor_return(self, obj), obj);
    assert.equal(h.possible_constructor_return(self, fn), fn);
    const e = thrown(() => h.possible_constructor_return(undefined, 1));
    assert.ok(e instanceof ReferenceError);
    assert.equal(e.message, "this hasn't been initialised - super() hasn't been called");
    assert.equal(h.assert_this_initialized(self), self);
    // A derived constructor that returns an object of its own, natively and lowered.
    class B {}
    class N extends B {
      constructor() {
        super();
        return { own: true };
      }
    }
    var L = (function (_B) {
      h.inherits(L, _B);
      function L() {
        var _this = h.call_super(this, L);
        return h.possible_constructor_return(_this, { own: true });
      }
      return L;
    })(B);
    assert.deepEqual(new L(), new N());
  }));

test("super property reads and writes", (t) =>
  eachMode(t, ["get", "set", "update", "super_prop_base"], (h) => {
    const log = [];
    const grand = {
      get g() {
        log.push(this.id);
        return "G" + this.id;
      },
      set s(v) {
        log.push("set " + v + " on " + this.id);
      },
      data: 1,
    };
    const parent = Object.create(grand);
    Object.defineProperty(parent, "fixed", { value: 1, writable: false });
    const child = Object.create(parent);
    child.id = 7;
    // Native: super.g inside a method whose home object is child.
    const native = {
      __proto__: parent,
      id: 7,
      m() {
        return [super.g, super.data, super.missing];
      },
    };
    assert.deepEqual(
      [h.get(parent, "g", child), h.get(parent, "data", child), h.get(parent, "missing", child)],
      native.m()
    );
    assert.equal(h.set(parent, "s", 3, child, true), 3);
    assert.deepEqual(log.slice(-1), ["set 3 on 7"]);
    // A data property of the chain is shadowed on the receiver, not changed.
    h.set(parent, "data", 9, child, true);
    assert.equal(grand.data, 1);
    assert.deepEqual(Object.getOwnPropertyDescriptor(child, "data"), {
      value: 9, writable: true, enumerable: true, configurable: true,
    });
    // A non-writable property fails, loudly only in strict code.
    const e = thrown(() => h.set(parent, "fixed", 2, child, true));
    assert.equal(e.message, "failed to set property");
    assert.equal(h.set(parent, "fixed", 2, child, false), 2);
    assert.equal(child.fixed, 1);
    // Update targets read through the chain above the receiver, as super.data += 10 does.
    const u = h.update(parent, "data", child, true);
    u._ += 10;
    assert.equal(child.data, 11);
    assert.equal(h.super_prop_base(child, "g"), grand);
    assert.equal(h.super_prop_base(child, "nowhere"), null);
    // The calls keep working once the helpers have replaced themselves.
    assert.equal(h.get(parent, "data", child), 1);
  }));

test("super property access without reflection", () => {
  return load("sloppy", ["get", "set"], { prelude: "var Reflect = void 0;" }).then((h) => {
    const parent = {
      get g() {
        return this.id;
      },
    };
    const child = Object.create(parent);
    child.id = 3;
    assert.equal(h.get(parent, "g", child), 3);
    assert.equal(h.get(parent, "g", child), 3);
    assert.equal(h.get(parent, "none", child), undefined);
    h.set(parent, "x", 4, child, true);
    assert.equal(child.x, 4);
    Object.defineProperty(parent, "ro", { value: 0 });
    assert.equal(thrown(() => h.set(parent, "ro", 1, child, true)).message, "failed to set property");
  });
});

test("construct, with and without native reflection", async (t) => {
  for (const prelude of ["", "var Reflect = void 0;"]) {
    await t.test(prelude || "native", async () => {
      const h = await load("sloppy", ["construct", "is_native_reflect_construct"], { prelude });
      assert.equal(h.is_native_reflect_construct(), !prelude);
      assert.equal(h.is_native_reflect_construct(), !prelude);
      function Point(x, y) {
        this.x = x;
        this.y = y;
      }
      function Sub() {}
      Sub.prototype = Object.create(Point.prototype);
      for (let round = 0; round < 2; round++) {
        const p = h.construct(Point, [1, 2]);
        assert.ok(p instanceof Point);
        assert.deepEqual({ ...p }, { x: 1, y: 2 });
        const s = h.construct(Point, [3, 4], Sub);
        assert.ok(s instanceof Sub);
        assert.equal(s.y, 4);
        const d = h.construct(Date, [2020, 1, 2]);
        assert.equal(d.getTime(), new Date(2020, 1, 2).getTime());
      }
    });
  }
});

test("create_super gives a derived constructor its parent call", (t) =>
  eachMode(t, ["create_super", "inherits", "class_call_check"], (h) => {
    function Base(a) {
      this.a = a;
    }
    var Derived = (function (_Base) {
      h.inherits(Derived, _Base);
      var _super = h.create_super(Derived);
      function Derived(a) {
        h.class_call_check(this, Derived);
        var _this = _super.call(this, a * 2);
        _this.b = 1;
        return _this;
      }
      return Derived;
    })(Base);
    const d = new Derived(2);
    assert.deepEqual({ ...d }, { a: 4, b: 1 });
    assert.ok(d instanceof Derived && d instanceof Base);
  }));

test("small class checks and their messages", (t) =>
  eachMode(t, ["class_name_tdz_error", "new_arrow_check", "instanceof", "is_native_function", "class_call_check"], (h) => {
    const tdz = thrown(() => h.class_name_tdz_error("A"));
    assert.ok(tdz instanceof Error);
    assert.equal(tdz.message, 'Class "A" cannot be referenced in computed property keys.');
    const self = {};
    h.new_arrow_check(self, self);
    const arrow = thrown(() => h.new_arrow_check({}, self));
    assert.ok(arrow instanceof TypeError);
    assert.equal(arrow.message, "Cannot instantiate an arrow function");
    const Even = { [Symbol.hasInstance]: (n) => n % 2 === 0 };
    for (const [left, right] of [[2, Even], [3, Even], [[], Array], [{}, Array], [Object.create(null), Object], [1, Number]]) {
      assert.equal(h.instanceof(left, right), left instanceof right);
    }
    assert.equal(thrown(() => h.instanceof({}, {})) instanceof TypeError, true);
    assert.equal(h.is_native_function(Map), true);
    assert.equal(h.is_native_function(function () {}), false);
    assert.equal(h.is_native_function(Math.max.bind(null)), true);
    function C() {}
    h.class_call_check(new C(), C);
  }));
