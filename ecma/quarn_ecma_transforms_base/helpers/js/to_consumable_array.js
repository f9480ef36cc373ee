function _to_consumable_array(arr) {
  return (
    _array_without_holes(arr) || _iterable_to_array(arr) || _unsupported_iterable_to_array(arr) || _non_iterable_spread()
  );
}
