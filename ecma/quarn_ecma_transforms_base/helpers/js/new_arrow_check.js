function _new_arrow_check(innerThis, boundThis) {
  if (innerThis !== boundThis) throw new TypeError("Cannot instantiate an arrow function");
}
