function _class_apply_descriptor_set(receiver, descriptor, value) {
  if (descriptor.set) {
    descriptor.set.call(receiver, value);
    return;
  }
  if (!descriptor.writable) throw new TypeError("attempted to set read only private field");
  descriptor.value = value;
}
