function _define_property(obj, key, value) {
  // An object key is converted to a property key once, by defineProperty.
  if ((key !== null && (typeof key === "object" || typeof key === "function")) || key in obj) {
    Object.defineProperty(obj, key, { value: value, enumerable: true, configurable: true, writable: true });
  } else {
    obj[key] = value;
  }
  return obj;
}
