"use strict";
var Shape = (function () {
  function Shape(name) {
    _class_call_check(this, Shape);
    this.name = name;
  }
  _create_class(
    Shape,
    [{ key: "describe", value: function describe() { return "shape " + this.name; } }],
    [{ key: "of", value: function of(n) { return new this(n); } }]
  );
  return Shape;
})();
var _radius = new WeakMap();
var Circle = (function (_Shape) {
  _inherits(Circle, _Shape);
  function Circle(r) {
    _class_call_check(this, Circle);
    var _this;
    _this = _call_super(this, Circle, ["circle"]);
    _class_private_field_init(_this, _radius, { writable: true, value: void 0 });
    _class_private_field_set(_this, _radius, r);
    return _this;
  }
  _create_class(Circle, [
    {
      key: "area",
      get: function () {
        return Math.round(Math.PI * Math.pow(_class_private_field_get(this, _radius), 2));
      },
    },
    {
      key: "describe",
      value: function describe() {
        return _get(_get_prototype_of(Circle.prototype), "describe", this).call(this) + " r=" + _class_private_field_get(this, _radius);
      },
    },
  ]);
  return Circle;
})(Shape);
var ValidationError = (function (_Error) {
  _inherits(ValidationError, _Error);
  function ValidationError(field) {
    _class_call_check(this, ValidationError);
    var _this;
    _this = _call_super(this, ValidationError, ["bad " + field]);
    _this.field = field;
    return _this;
  }
  return ValidationError;
})(_wrap_native_super(Error));
var Even = _define_property({}, Symbol.hasInstance, function (n) {
  return n % 2 === 0;
});

var c = Circle.of(2);
console.log(c.describe(), c.area, _instanceof(c, Shape), _instanceof(c, Circle), _instanceof(4, Even));
var _ref = _sliced_to_array(new Set(["x", "y", "z"]), 2),
  first = _ref[0],
  second = _ref[1];
var _ref1 = _to_array("h\u{1F600}llo"),
  head = _ref1[0],
  tail = _ref1.slice(1);
console.log(first, second, head, tail.join(""));
var sym = Symbol("s");
var source = _define_property({ a: 1, b: 2 }, sym, 3);
var a = source.a,
  others = _object_without_properties(source, ["a"]);
var merged = _object_spread_props(_object_spread({}, others), { c: 3 });
console.log(a, Object.keys(others), others[sym], JSON.stringify(merged), typeof sym === "undefined" ? "undefined" : _type_of(sym), typeof merged === "undefined" ? "undefined" : _type_of(merged));
console.log(_to_consumable_array(new Map([[1, 2]])).length, Math.max.apply(Math, _to_consumable_array([3, 9, 4])));
function _templateObject() {
  var data = _tagged_template_literal(["a", "\nb"], ["a", "\\nb"]);
  _templateObject = function () {
    return data;
  };
  return data;
}
function tag(strings) {
  return strings.raw.join("|") + Object.isFrozen(strings);
}
console.log(tag(_templateObject(), 1));
function count(n) {
  var i;
  return _ts_generator(this, function (_state) {
    switch (_state.label) {
      case 0:
        i = 0;
        _state.label = 1;
      case 1:
        if (!(i < n)) return [3, 3];
        return [4, i * i];
      case 2:
        _state.sent();
        i++;
        return [3, 1];
      case 3:
        return [2, "done"];
    }
  });
}
console.log(_to_consumable_array(count(4)).join(","));
var e = new ValidationError("age");
console.log(_instanceof(e, ValidationError), _instanceof(e, Error), e.message, e.field, String(e));
function run(values) {
  return _run.apply(this, arguments);
}
function _run() {
  _run = _async_to_generator(function* (values) {
    var total = 0;
    var list = yield Promise.all(values.map(function (v) {
      return Promise.resolve(v);
    }));
    for (var i = 0; i < list.length; i++) total += list[i];
    try {
      yield Promise.reject(new Error("no"));
    } catch (err) {
      total += err.message.length;
    }
    return total;
  });
  return _run.apply(this, arguments);
}
run([1, 2, 3]).then(function (total) {
  return console.log("async", total);
});
