function _non_iterable_rest() {
  throw new TypeError(
    "Invalid attempt to destructure non-iterable instance.\n" +
      "In order to be iterable, non-array objects must have a [Symbol.iterator]() method."
  );
}
