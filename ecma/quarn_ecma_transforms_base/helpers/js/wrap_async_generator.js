function _wrap_async_generator(fn) {
  return function () {
    return new _async_generator(fn.apply(this, arguments));
  };
}
