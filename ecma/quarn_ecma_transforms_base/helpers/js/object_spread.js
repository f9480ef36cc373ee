function _object_spread(target) {
  for (var i = 1; i < arguments.length; i++) {
    var source = arguments[i] != null ? Object(arguments[i]) : {};
    var keys = Object.keys(source);
    if (typeof Object.getOwnPropertySymbols === "function") {
      var symbols = Object.getOwnPropertySymbols(source);
      for (var j = 0; j < symbols.length; j++) {
        if (Object.getOwnPropertyDescriptor(source, symbols[j]).enumerable) keys.push(symbols[j]);
      }
    }
    for (var k = 0; k < keys.length; k++) _define_property(target, keys[k], source[keys[k]]);
  }
  return target;
}
