function _async_generator(gen) {
  // Requests wait in a queue; the wrapped generator serves one at a time.
  var first = null;
  var last = null;
  function enqueue(key, arg) {
    return new Promise(function (resolve, reject) {
      var request = { key: key, arg: arg, resolve: resolve, reject: reject, next: null };
      if (last) {
        last = last.next = request;
      } else {
        first = last = request;
        resume(key, arg);
      }
    });
  }
  function resume(key, arg) {
    var result, value, awaited;
    try {
      result = gen[key](arg);
      value = result.value;
      awaited = value instanceof _await_value;
    } catch (error) {
      settle("throw", error);
      return;
    }
    Promise.resolve(awaited ? value.wrapped : value).then(
      function (resolved) {
        // A delegated return resumes as a return, so that the delegating yield ends the generator.
        if (awaited) resume(value.resumeWith || "next", resolved);
        else settle(result.done ? "return" : "yield", resolved);
      },
      function (error) {
        resume("throw", error);
      }
    );
  }
  function settle(kind, value) {
    var request = first;
    if (kind === "throw") request.reject(value);
    else request.resolve({ value: value, done: kind === "return" });
    first = request.next;
    if (first) resume(first.key, first.arg);
    else last = null;
  }
  this._invoke = enqueue;
}
_async_generator.prototype[(typeof Symbol === "function" && Symbol.asyncIterator) || "@@asyncIterator"] = function () {
  return this;
};
_async_generator.prototype.next = function (arg) {
  return this._invoke("next", arg);
};
_async_generator.prototype["throw"] = function (arg) {
  return this._invoke("throw", arg);
};
_async_generator.prototype["return"] = function (arg) {
  return this._invoke("return", arg);
};
