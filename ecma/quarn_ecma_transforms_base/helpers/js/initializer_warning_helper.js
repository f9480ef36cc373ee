function _initializer_warning_helper(descriptor, context) {
  throw new Error(
    "Decorating class property failed. Please ensure that " +
      "the class-properties transform is enabled and runs after the decorators transform."
  );
}
