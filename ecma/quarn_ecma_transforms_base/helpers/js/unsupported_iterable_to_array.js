function _unsupported_iterable_to_array(o, minLen) {
  if (!o) return;
  if (typeof o === "string") return _array_like_to_array(o, minLen);
  var tag = Object.prototype.toString.call(o).slice(8, -1);
  if (tag === "Object" && o.constructor) tag = o.constructor.name;
  if (tag === "Map" || tag === "Set") return Array.from(o);
  if (tag === "Arguments" || /^(?:Ui|I)nt(?:8|16|32)(?:Clamped)?Array$|^Float(?:32|64)Array$/.test(tag)) {
    return _array_like_to_array(o, minLen);
  }
}
