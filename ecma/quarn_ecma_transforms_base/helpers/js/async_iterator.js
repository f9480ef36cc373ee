function AsyncFromSyncIterator(s) {
  function settle(result) {
    if (Object(result) !== result) return Promise.reject(new TypeError(result + " is not an object."));
    var done = result.done;
    return Promise.resolve(result.value).then(function (value) {
      return { value: value, done: done };
    });
  }
  AsyncFromSyncIterator = function (s) {
    this.s = s;
    this.n = s.next;
  };
  AsyncFromSyncIterator.prototype = {
    s: null,
    n: null,
    next: function () {
      try {
        return settle(this.n.apply(this.s, arguments));
      } catch (error) {
        return Promise.reject(error);
      }
    },
    return: function (value) {
      try {
        var ret = this.s["return"];
        if (ret === void 0 || ret === null) return Promise.resolve({ value: value, done: true });
        return settle(ret.apply(this.s, arguments));
      } catch (error) {
        return Promise.reject(error);
      }
    },
    throw: function (value) {
      try {
        var thr = this.s["throw"];
        if (thr === void 0 || thr === null) return Promise.reject(value);
        return settle(thr.apply(this.s, arguments));
      } catch (error) {
        return Promise.reject(error);
      }
    }
  };
  return new AsyncFromSyncIterator(s);
}
function _async_iterator(iterable) {
  var method;
  var asyncKey = typeof Symbol !== "undefined" ? Symbol.asyncIterator : void 0;
  var syncKey = typeof Symbol !== "undefined" ? Symbol.iterator : void 0;
  for (var attempt = 0; attempt < 2; attempt++) {
    if (asyncKey && (method = iterable[asyncKey]) != null) return method.call(iterable);
    if (syncKey && (method = iterable[syncKey]) != null) return new AsyncFromSyncIterator(method.call(iterable));
    asyncKey = "@@asyncIterator";
    syncKey = "@@iterator";
  }
  throw new TypeError("Object is not async iterable");
}
