"use strict";
import { inspect } from "node:util";

var key = {
  toString: function () {
    return "dynamic";
  },
};
var _items = new WeakMap();
var _check = new WeakSet();
var Registry = (function () {
  function Registry() {
    _class_call_check(this, Registry);
    _class_private_method_init(this, _check);
    _class_private_field_init(this, _items, { writable: true, value: new Map() });
    _class_static_private_field_spec_set(Registry, Registry, _made, _class_static_private_field_spec_get(Registry, Registry, _made) + 1);
  }
  _create_class(
    Registry,
    [
      {
        key: "add",
        value: function add(name, value) {
          _class_private_field_get(this, _items).set(_class_private_method_get(this, _check, check).call(this, name), value);
          return this;
        },
      },
      {
        key: "size",
        get: function () {
          return _class_private_field_get(this, _items).size;
        },
      },
      {
        key: Symbol.iterator,
        value: function () {
          var self = this;
          return _wrap_gen(self);
        },
      },
    ],
    [
      {
        key: "made",
        value: function made() {
          return _class_static_private_field_spec_get(Registry, Registry, _made);
        },
      },
    ]
  );
  return Registry;
})();
var _made = { writable: true, value: 0 };
function check(name) {
  if (typeof name !== "string") throw new TypeError("names are strings");
  return name;
}
function _wrap_gen(self) {
  return _ts_generator(self, function (_state) {
    switch (_state.label) {
      case 0:
        return [5, _ts_values(_class_private_field_get(this, _items))];
      case 1:
        _state.sent();
        return [2];
    }
  });
}
var r = new Registry().add("a", 1).add("b", 2);
new Registry();
console.log(r.size, Registry.made(), _to_consumable_array(r).map(function (_param) {
  var _ref = _sliced_to_array(_param, 2), k = _ref[0], v = _ref[1];
  return k + v;
}).join(" "));
try {
  r.add(5, 1);
} catch (err) {
  console.log(err.constructor.name, err.message);
}
var options = _object_spread_props(_object_spread(_define_property({}, key, true), { depth: 1 }), { colors: false });
var depth = options.depth, rest = _object_without_properties(options, ["depth"]);
console.log(inspect(rest), depth, Object.keys(_extends({}, options)));
var _ref2 = _object_destructuring_empty(options);
var pairs = Object.entries({ x: 1, y: 2 });
for (var _iterator = _create_for_of_iterator_helper_loose(pairs), _step; !(_step = _iterator()).done; ) {
  var _step_value = _sliced_to_array(_step.value, 2), k = _step_value[0], v = _step_value[1];
  console.log(k, v);
}
var label = function (strings) {
  var values = Array.prototype.slice.call(arguments, 1);
  return strings.map(function (s, i) {
    return s + (values[i] != null ? values[i] : "");
  }).join("");
};
function _templateObject() {
  var data = _tagged_template_literal(["n=", "."]);
  _templateObject = function () {
    return data;
  };
  return data;
}
console.log(label(_templateObject(), pairs.length));
function ticks(n) {
  return _ticks.apply(this, arguments);
}
function _ticks() {
  _ticks = _wrap_async_generator(function* (n) {
    for (var i = 0; i < n; i++) yield yield _await_async_generator(Promise.resolve(i));
  });
  return _ticks.apply(this, arguments);
}
var sum = 0;
var _iteratorAbruptCompletion = false, _didIteratorError = false, _iteratorError;
try {
  for (var _iterator1 = _async_iterator(ticks(4)), _step1; (_iteratorAbruptCompletion = !(_step1 = await _iterator1.next()).done); _iteratorAbruptCompletion = false) {
    var t = _step1.value;
    sum += t;
  }
} catch (err) {
  _didIteratorError = true;
  _iteratorError = err;
} finally {
  try {
    if (_iteratorAbruptCompletion && _iterator1.return != null) await _iterator1.return();
  } finally {
    if (_didIteratorError) throw _iteratorError;
  }
}
console.log("ticks", sum);
export var done = true;
