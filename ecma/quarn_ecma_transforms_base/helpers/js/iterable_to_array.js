function _iterable_to_array(iter) {
  if (iter != null && ((typeof Symbol !== "undefined" && iter[Symbol.iterator] != null) || iter["@@iterator"] != null)) {
    return Array.from(iter);
  }
}
