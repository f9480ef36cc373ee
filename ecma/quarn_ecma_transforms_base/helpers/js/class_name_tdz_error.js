function _class_name_tdz_error(name) {
  throw new Error('Class "' + name + '" cannot be referenced in computed property keys.');
}
