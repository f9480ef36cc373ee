function _class_check_private_static_field_descriptor(descriptor, action) {
  if (descriptor === void 0) {
    throw new TypeError("attempted to " + action + " private static field before its declaration");
  }
}
