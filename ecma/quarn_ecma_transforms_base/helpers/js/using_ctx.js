function _using_ctx() {
  var Suppressed =
    typeof SuppressedError === "function"
      ? SuppressedError
      : function (error, suppressed) {
          var err = new Error("An error was suppressed during disposal.");
          err.name = "SuppressedError";
          err.error = error;
          err.suppressed = suppressed;
          return err;
        };
  var empty = {};
  var stack = [];
  function using(isAwait, value) {
    if (value != null) {
      if (Object(value) !== value) {
        throw new TypeError("using declarations can only be used with objects, functions, null, or undefined.");
      }
      var dispose;
      if (isAwait) dispose = value[Symbol.asyncDispose || Symbol.for("Symbol.asyncDispose")];
      if (dispose === null || dispose === void 0) dispose = value[Symbol.dispose || Symbol.for("Symbol.dispose")];
      if (typeof dispose !== "function") throw new TypeError("Property [Symbol.dispose] is not a function.");
      stack.push({ v: value, d: dispose, a: isAwait });
    } else if (isAwait) {
      // await using of null or undefined still waits once when it is disposed.
      stack.push({ d: value, a: isAwait });
    }
    return value;
  }
  return {
    e: empty,
    u: using.bind(null, false),
    a: using.bind(null, true),
    d: function () {
      var error = this.e;
      var resource;
      function fail(err) {
        error = error !== empty ? new Suppressed(err, error, "An error was suppressed during disposal.") : err;
        return next();
      }
      function next() {
        while ((resource = stack.pop())) {
          try {
            var result = resource.d && resource.d.call(resource.v);
            if (resource.a) return Promise.resolve(result).then(next, fail);
          } catch (err) {
            return fail(err);
          }
        }
        if (error !== empty) throw error;
      }
      return next();
    }
  };
}
