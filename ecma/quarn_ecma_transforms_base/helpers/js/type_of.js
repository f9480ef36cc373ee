function _type_of(obj) {
  "@quarn/helpers - typeof";
  return obj && typeof Symbol !== "undefined" && obj.constructor === Symbol && obj !== Symbol.prototype
    ? "symbol"
    : typeof obj;
}
