function _apply_decorated_descriptor(target, property, decorators, descriptor, context) {
  var desc = {};
  var keys = Object.keys(descriptor);
  for (var i = 0; i < keys.length; i++) desc[keys[i]] = descriptor[keys[i]];
  desc.enumerable = !!desc.enumerable;
  desc.configurable = !!desc.configurable;
  if ("value" in desc || desc.initializer) desc.writable = true;
  for (var j = decorators.length - 1; j >= 0; j--) {
    desc = decorators[j](target, property, desc) || desc;
  }
  if (context && desc.initializer !== void 0 && !desc.get && !desc.set) {
    desc.value = desc.initializer ? desc.initializer.call(context) : void 0;
    desc.initializer = void 0;
  }
  if (desc.initializer === void 0) {
    Object.defineProperty(target, property, desc);
    return null;
  }
  return desc;
}
