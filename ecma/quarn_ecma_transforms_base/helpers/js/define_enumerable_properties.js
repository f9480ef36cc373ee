function _define_enumerable_properties(obj, descs) {
  var key, desc;
  for (key in descs) {
    desc = descs[key];
    desc.configurable = desc.enumerable = true;
    if ("value" in desc) desc.writable = true;
    Object.defineProperty(obj, key, desc);
  }
  if (Object.getOwnPropertySymbols) {
    var symbols = Object.getOwnPropertySymbols(descs);
    for (var i = 0; i < symbols.length; i++) {
      key = symbols[i];
      desc = descs[key];
      desc.configurable = desc.enumerable = true;
      if ("value" in desc) desc.writable = true;
      Object.defineProperty(obj, key, desc);
    }
  }
  return obj;
}
