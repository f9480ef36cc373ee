function _ts_decorate(decorators, target, key, desc) {
  var argc = arguments.length;
  var result;
  if (argc < 3) result = target;
  else if (desc === null) result = desc = Object.getOwnPropertyDescriptor(target, key);
  else result = desc;
  if (typeof Reflect === "object" && Reflect !== null && typeof Reflect.decorate === "function") {
    result = Reflect.decorate(decorators, target, key, desc);
  } else {
    for (var i = decorators.length - 1; i >= 0; i--) {
      var decorator = decorators[i];
      if (!decorator) continue;
      var replaced = argc < 3 ? decorator(result) : argc > 3 ? decorator(target, key, result) : decorator(target, key);
      if (replaced) result = replaced;
    }
  }
  if (argc > 3 && result) Object.defineProperty(target, key, result);
  return result;
}
