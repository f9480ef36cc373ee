function _non_iterable_spread() {
  throw new TypeError(
    "Invalid attempt to spread non-iterable instance.\n" +
      "In order to be iterable, non-array objects must have a [Symbol.iterator]() method."
  );
}
