function _iterable_to_array_limit_loose(arr, n) {
  var method = arr == null ? null : (typeof Symbol !== "undefined" && arr[Symbol.iterator]) || arr["@@iterator"];
  if (method == null) return;
  var result = [];
  var iterator = method.call(arr);
  var step;
  while (result.length !== n && !(step = iterator.next()).done) result.push(step.value);
  return result;
}
