function _is_native_reflect_construct() {
  var works = false;
  try {
    works = !Boolean.prototype.valueOf.call(Reflect.construct(Boolean, [], function () {}));
  } catch (e) {}
  _is_native_reflect_construct = function () {
    return works;
  };
  return works;
}
