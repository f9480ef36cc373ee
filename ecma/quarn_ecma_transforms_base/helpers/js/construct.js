function _construct(Parent, args, Class) {
  if (_is_native_reflect_construct()) {
    _construct = Reflect.construct;
  } else {
    _construct = function construct(Parent, args, Class) {
      var bound = [null];
      bound.push.apply(bound, args);
      var instance = new (Function.bind.apply(Parent, bound))();
      if (Class) _set_prototype_of(instance, Class.prototype);
      return instance;
    };
  }
  return _construct.apply(null, arguments);
}
