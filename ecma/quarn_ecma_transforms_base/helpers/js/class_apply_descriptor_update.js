function _class_apply_descriptor_update(receiver, descriptor) {
  if (descriptor.set) {
    if (!("__destrWrapper" in descriptor)) {
      descriptor.__destrWrapper = {
        set value(v) {
          descriptor.set.call(receiver, v);
        },
        get value() {
          if (!descriptor.get) throw new TypeError("attempted to read set only private field");
          return descriptor.get.call(receiver);
        }
      };
    }
    return descriptor.__destrWrapper;
  }
  if (!descriptor.writable) throw new TypeError("attempted to set read only private field");
  return descriptor;
}
