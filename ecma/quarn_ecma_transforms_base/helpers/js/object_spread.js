function _object_spread(target) {
  for (var i = 1; i < arguments.length; i++) {
    if (arguments[i] == null) continue;
    var source = Object(arguments[i]);
    // One list of own keys, then each key's descriptor and value in turn.
    var keys;
    if (typeof Reflect !== "undefined" && Reflect.ownKeys) {
      keys = Reflect.ownKeys(source);
    } else {
      keys = Object.getOwnPropertyNames(source);
      if (typeof Object.getOwnPropertySymbols === "function") keys = keys.concat(Object.getOwnPropertySymbols(source));
    }
    for (var k = 0; k < keys.length; k++) {
      var desc = Object.getOwnPropertyDescriptor(source, keys[k]);
      if (desc && desc.enumerable) _define_property(target, keys[k], source[keys[k]]);
    }
  }
  return target;
}
