function _async_generator_delegate(inner, awaitWrap) {
  // Each step first hands an awaited request to the driver; the driver sends the
  // settled result back in, which is then passed on as this iterator's result.
  var iter = {};
  var waiting = false;
  function pump(key, value) {
    waiting = true;
    var promise = new Promise(function (resolve) {
      resolve(inner[key](value));
    });
    var request = awaitWrap(promise);
    if (key === "return") request.resumeWith = "return";
    return { done: false, value: request };
  }
  iter[(typeof Symbol !== "undefined" && Symbol.iterator) || "@@iterator"] = function () {
    return this;
  };
  iter.next = function (value) {
    if (waiting) {
      waiting = false;
      return value;
    }
    return pump("next", value);
  };
  iter["throw"] = function (value) {
    if (waiting) {
      waiting = false;
      throw value;
    }
    if (typeof inner["throw"] !== "function") throw value;
    return pump("throw", value);
  };
  iter["return"] = function (value) {
    if (waiting) {
      waiting = false;
      return value;
    }
    if (typeof inner["return"] !== "function") return { done: true, value: value };
    return pump("return", value);
  };
  return iter;
}
