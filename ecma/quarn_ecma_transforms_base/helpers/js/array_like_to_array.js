function _array_like_to_array(arr, len) {
  if (len == null || len > arr.length) len = arr.length;
  var copy = new Array(len);
  for (var i = 0; i < len; i++) copy[i] = arr[i];
  return copy;
}
