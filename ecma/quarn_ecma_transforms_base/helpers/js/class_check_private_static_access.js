function _class_check_private_static_access(receiver, classConstructor) {
  if (receiver !== classConstructor) throw new TypeError("Private static access of wrong provenance");
}
