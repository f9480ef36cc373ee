function _getRequireWildcardCache(nodeInterop) {
  if (typeof WeakMap !== "function") return null;
  var standardCache = new WeakMap();
  var nodeCache = new WeakMap();
  _getRequireWildcardCache = function (nodeInterop) {
    return nodeInterop ? nodeCache : standardCache;
  };
  return _getRequireWildcardCache(nodeInterop);
}
function _interop_require_wildcard(obj, nodeInterop) {
  if (!nodeInterop && obj && obj.__esModule) return obj;
  if (obj === null || (typeof obj !== "object" && typeof obj !== "function")) return { default: obj };
  var cache = _getRequireWildcardCache(nodeInterop);
  if (cache && cache.has(obj)) return cache.get(obj);
  var namespace = Object.create(null);
  for (var key in obj) {
    if (key === "default" || !Object.prototype.hasOwnProperty.call(obj, key)) continue;
    var desc = Object.getOwnPropertyDescriptor(obj, key);
    if (desc && (desc.get || desc.set)) Object.defineProperty(namespace, key, desc);
    else namespace[key] = obj[key];
  }
  namespace.default = obj;
  if (cache) cache.set(obj, namespace);
  return namespace;
}
