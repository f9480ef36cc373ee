function _iterable_to_array_limit(arr, n) {
  var method = arr == null ? null : (typeof Symbol !== "undefined" && arr[Symbol.iterator]) || arr["@@iterator"];
  if (method == null) return;
  var result = [];
  var iterator = method.call(arr);
  // An iterator whose next() or step result threw counts as finished and is not closed.
  var finished = true;
  var failed = false;
  var error, step, value;
  try {
    while (result.length !== n) {
      finished = true;
      step = iterator.next();
      if (step.done) break;
      value = step.value;
      finished = false;
      result.push(value);
    }
  } catch (e) {
    failed = true;
    error = e;
  } finally {
    try {
      if (!finished && iterator["return"] != null) iterator["return"]();
    } finally {
      if (failed) throw error;
    }
  }
  return result;
}
