function _defaults(obj, defaults) {
  var keys = Object.getOwnPropertyNames(defaults);
  for (var i = 0; i < keys.length; i++) {
    var key = keys[i];
    var desc = Object.getOwnPropertyDescriptor(defaults, key);
    if (desc && desc.configurable && obj[key] === void 0) Object.defineProperty(obj, key, desc);
  }
  return obj;
}
