function _ts_values(o) {
  var s = typeof Symbol === "function" && Symbol.iterator;
  var m = s && o[s];
  var i = 0;
  if (m) return m.call(o);
  if (o && typeof o.length === "number") {
    return {
      next: function () {
        if (o && i >= o.length) o = void 0;
        return { value: o && o[i++], done: !o };
      }
    };
  }
  throw new TypeError(s ? "Object is not iterable." : "Symbol.iterator is not defined.");
}
