function _class_private_method_get(receiver, privateSet, fn) {
  if (!privateSet.has(receiver)) throw new TypeError("attempted to get private field on non-instance");
  return fn;
}
