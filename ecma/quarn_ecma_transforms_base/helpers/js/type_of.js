function _type_of(obj) {
  "@quarn/helpers - typeof";
  if (typeof Symbol === "function" && typeof Symbol.iterator === "symbol") return typeof obj;
  return obj && typeof Symbol !== "undefined" && obj.constructor === Symbol && obj !== Symbol.prototype
    ? "symbol"
    : typeof obj;
}
