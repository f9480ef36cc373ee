function _create_for_of_iterator_helper_loose(o, allowArrayLike) {
  var it = (typeof Symbol !== "undefined" && o[Symbol.iterator]) || o["@@iterator"];
  if (it) {
    it = it.call(o);
    return it.next.bind(it);
  }
  if (Array.isArray(o) || (it = _unsupported_iterable_to_array(o)) || (allowArrayLike && o && typeof o.length === "number")) {
    if (it) o = it;
    var i = 0;
    return function () {
      if (i >= o.length) return { done: true };
      return { done: false, value: o[i++] };
    };
  }
  throw new TypeError(
    "Invalid attempt to iterate non-iterable instance.\n" +
      "In order to be iterable, non-array objects must have a [Symbol.iterator]() method."
  );
}
