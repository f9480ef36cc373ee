function set(target, property, value, receiver) {
  if (typeof Reflect !== "undefined" && Reflect.set) {
    set = Reflect.set;
  } else {
    set = function (target, property, value, receiver) {
      var base = _super_prop_base(target, property);
      var desc;
      if (base) {
        desc = Object.getOwnPropertyDescriptor(base, property);
        if (desc.set) {
          desc.set.call(receiver, value);
          return true;
        }
        if (!desc.writable) return false;
      }
      desc = Object.getOwnPropertyDescriptor(receiver, property);
      if (desc) {
        if (!desc.writable) return false;
        desc.value = value;
        Object.defineProperty(receiver, property, desc);
      } else {
        _define_property(receiver, property, value);
      }
      return true;
    };
  }
  return set(target, property, value, receiver);
}
function _set(target, property, value, receiver, isStrict) {
  var done = set(target, property, value, receiver || target);
  if (!done && isStrict) throw new Error("failed to set property");
  return value;
}
