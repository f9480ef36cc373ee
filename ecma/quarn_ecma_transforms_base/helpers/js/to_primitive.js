function _to_primitive(input, hint) {
  if (input === null || (_type_of(input) !== "object" && typeof input !== "function")) return input;
  var prim = typeof Symbol !== "undefined" ? input[Symbol.toPrimitive] : void 0;
  if (prim !== void 0 && prim !== null) {
    var res = prim.call(input, hint || "default");
    if (res === null || (_type_of(res) !== "object" && typeof res !== "function")) return res;
    throw new TypeError("@@toPrimitive must return a primitive value.");
  }
  // The ordinary conversion: a symbol from toString or valueOf is a primitive too.
  var order = hint === "string" ? ["toString", "valueOf"] : ["valueOf", "toString"];
  for (var i = 0; i < 2; i++) {
    var fn = input[order[i]];
    if (typeof fn === "function") {
      var value = fn.call(input);
      if (value === null || (_type_of(value) !== "object" && typeof value !== "function")) return value;
    }
  }
  throw new TypeError("Cannot convert object to primitive value");
}
