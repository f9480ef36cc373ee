function _await_async_generator(value) {
  return new _await_value(value);
}
