function _object_without_properties(source, excluded) {
  if (source == null) return {};
  var target = _object_without_properties_loose(source, excluded);
  if (Object.getOwnPropertySymbols) {
    var symbols = Object.getOwnPropertySymbols(source);
    for (var i = 0; i < symbols.length; i++) {
      var key = symbols[i];
      if (excluded.indexOf(key) >= 0) continue;
      if (!Object.prototype.propertyIsEnumerable.call(source, key)) continue;
      target[key] = source[key];
    }
  }
  return target;
}
