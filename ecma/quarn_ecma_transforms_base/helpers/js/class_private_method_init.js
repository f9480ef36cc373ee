function _class_private_method_init(obj, privateSet) {
  _check_private_redeclaration(obj, privateSet);
  privateSet.add(obj);
}
