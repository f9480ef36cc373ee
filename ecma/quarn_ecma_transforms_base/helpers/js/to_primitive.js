function _to_primitive(input, hint) {
  if (_type_of(input) !== "object" || input === null) return input;
  var prim = typeof Symbol !== "undefined" ? input[Symbol.toPrimitive] : void 0;
  if (prim !== void 0) {
    var res = prim.call(input, hint || "default");
    if (res === null || (_type_of(res) !== "object" && typeof res !== "function")) return res;
    throw new TypeError("@@toPrimitive must return a primitive value.");
  }
  return (hint === "string" ? String : Number)(input);
}
