function _class_apply_descriptor_destructure(receiver, descriptor) {
  if (descriptor.set) {
    if (!("__destrObj" in descriptor)) {
      descriptor.__destrObj = {
        set value(v) {
          descriptor.set.call(receiver, v);
        }
      };
    }
    return descriptor.__destrObj;
  }
  if (!descriptor.writable) throw new TypeError("attempted to set read only private field");
  return descriptor;
}
