function _call_super(_this, derived, args) {
  var parent = _get_prototype_of(derived);
  var result;
  if (_is_native_reflect_construct()) {
    result = Reflect.construct(parent, args || [], _get_prototype_of(_this).constructor);
  } else {
    result = parent.apply(_this, args);
  }
  return _possible_constructor_return(_this, result);
}
