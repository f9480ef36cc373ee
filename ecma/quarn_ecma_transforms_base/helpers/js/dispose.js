function dispose_SuppressedError(error, suppressed) {
  if (typeof SuppressedError !== "undefined") {
    dispose_SuppressedError = SuppressedError;
  } else {
    dispose_SuppressedError = function SuppressedError(error, suppressed) {
      this.suppressed = suppressed;
      this.error = error;
      this.stack = new Error().stack;
    };
    dispose_SuppressedError.prototype = Object.create(Error.prototype, {
      constructor: { value: dispose_SuppressedError, writable: true, configurable: true }
    });
  }
  return new dispose_SuppressedError(error, suppressed);
}
function _dispose(stack, error, hasError) {
  function fail(e) {
    error = hasError ? new dispose_SuppressedError(e, error) : e;
    hasError = true;
    return next();
  }
  function next() {
    while (stack.length > 0) {
      var entry = stack.pop();
      try {
        var result = entry.d.call(entry.v);
        if (entry.a) return Promise.resolve(result).then(next, fail);
      } catch (e) {
        return fail(e);
      }
    }
    if (hasError) throw error;
  }
  return next();
}
