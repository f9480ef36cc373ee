function _identity(x) {
  return x;
}
