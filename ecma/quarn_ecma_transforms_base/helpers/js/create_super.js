function _create_super(Derived) {
  var hasNativeReflectConstruct = _is_native_reflect_construct();
  return function _createSuperInternal() {
    var Super = _get_prototype_of(Derived);
    var result;
    if (hasNativeReflectConstruct) {
      result = Reflect.construct(Super, arguments, _get_prototype_of(this).constructor);
    } else {
      result = Super.apply(this, arguments);
    }
    return _possible_constructor_return(this, result);
  };
}
