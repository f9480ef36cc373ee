function _ts_metadata(metadataKey, metadataValue) {
  if (typeof Reflect === "object" && Reflect !== null && typeof Reflect.metadata === "function") {
    return Reflect.metadata(metadataKey, metadataValue);
  }
}
