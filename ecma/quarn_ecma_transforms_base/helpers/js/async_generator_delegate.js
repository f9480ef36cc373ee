function _async_generator_delegate(inner, awaitWrap) {
  // Each step first hands an awaited request to the driver; the driver sends the
  // settled result back in, which is then passed on as this iterator's result.
  // As yield* does, `next` is read once, `throw` and `return` once per call,
  // and `done` then `value` once per settled result.
  var iter = {};
  var waiting = false;
  var next = inner.next;
  function pump(method, key, value) {
    waiting = true;
    var promise = new Promise(function (resolve) {
      resolve(method.call(inner, value));
    });
    var request = awaitWrap(promise);
    if (key === "return") request.resumeWith = "return";
    return { done: false, value: request };
  }
  function settled(result) {
    if (Object(result) !== result) throw new TypeError("Iterator result " + result + " is not an object");
    var done = result.done;
    return { done: done, value: result.value };
  }
  iter[(typeof Symbol !== "undefined" && Symbol.iterator) || "@@iterator"] = function () {
    return this;
  };
  iter.next = function (value) {
    if (waiting) {
      waiting = false;
      return settled(value);
    }
    return pump(next, "next", value);
  };
  iter["throw"] = function (value) {
    if (waiting) {
      waiting = false;
      throw value;
    }
    var method = inner["throw"];
    if (typeof method !== "function") throw value;
    return pump(method, "throw", value);
  };
  iter["return"] = function (value) {
    if (waiting) {
      waiting = false;
      return settled(value);
    }
    var method = inner["return"];
    if (typeof method !== "function") return { done: true, value: value };
    return pump(method, "return", value);
  };
  return iter;
}
