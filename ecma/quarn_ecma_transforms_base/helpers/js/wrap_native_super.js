function _wrap_native_super(Class) {
  var cache = typeof Map === "function" ? new Map() : void 0;
  _wrap_native_super = function wrapNativeSuper(Class) {
    if (Class === null || !_is_native_function(Class)) return Class;
    if (typeof Class !== "function") throw new TypeError("Super expression must either be null or a function");
    if (cache !== void 0) {
      if (cache.has(Class)) return cache.get(Class);
      cache.set(Class, Wrapper);
    }
    function Wrapper() {
      return _construct(Class, arguments, _get_prototype_of(this).constructor);
    }
    Wrapper.prototype = Object.create(Class.prototype, {
      constructor: { value: Wrapper, enumerable: false, writable: true, configurable: true }
    });
    return _set_prototype_of(Wrapper, Class);
  };
  return _wrap_native_super(Class);
}
