function _createElementDescriptor(def) {
  var key = _to_property_key(def.key);
  var descriptor;
  if (def.kind === "method") descriptor = { value: def.value, writable: true, configurable: true, enumerable: false };
  else if (def.kind === "get") descriptor = { get: def.value, configurable: true, enumerable: false };
  else if (def.kind === "set") descriptor = { set: def.value, configurable: true, enumerable: false };
  else if (def.kind === "field") descriptor = { configurable: true, writable: true, enumerable: true };
  var element = {
    kind: def.kind === "field" ? "field" : "method",
    key: key,
    placement: def["static"] ? "static" : def.kind === "field" ? "own" : "prototype",
    descriptor: descriptor
  };
  if (def.decorators) element.decorators = def.decorators;
  if (def.kind === "field") element.initializer = def.value;
  return element;
}
function _decorationKeyText(key) {
  return String(key);
}
function _decorationHasDecorators(element) {
  return element.decorators && element.decorators.length > 0;
}
function _decorationIsDataDescriptor(desc) {
  return desc !== void 0 && !(desc.value === void 0 && desc.writable === void 0);
}
function _decorationSameMethod(a, b) {
  return b.kind === "method" && a.key === b.key && a.placement === b.placement;
}
function _decorationFindMethod(list, element) {
  for (var i = 0; i < list.length; i++) if (_decorationSameMethod(element, list[i])) return list[i];
  return null;
}
function _coalesceClassElements(elements) {
  // A getter and a setter of one key and placement become one accessor.
  var result = [];
  for (var i = 0; i < elements.length; i++) {
    var element = elements[i];
    var other = element.kind === "method" ? _decorationFindMethod(result, element) : null;
    if (!other) {
      result.push(element);
      continue;
    }
    if (_decorationIsDataDescriptor(element.descriptor) || _decorationIsDataDescriptor(other.descriptor)) {
      if (_decorationHasDecorators(element) || _decorationHasDecorators(other)) {
        throw new ReferenceError("Duplicated methods (" + _decorationKeyText(element.key) + ") can't be decorated.");
      }
      other.descriptor = element.descriptor;
    } else {
      if (_decorationHasDecorators(element)) {
        if (_decorationHasDecorators(other)) {
          throw new ReferenceError(
            "Decorators can't be placed on different accessors of the same property (" +
              _decorationKeyText(element.key) +
              ")."
          );
        }
        other.decorators = element.decorators;
      }
      if (element.descriptor.get !== void 0) other.descriptor.get = element.descriptor.get;
      else other.descriptor.set = element.descriptor.set;
    }
  }
  return result;
}
function _decorationDefineElement(receiver, element) {
  var descriptor = element.descriptor;
  if (element.kind === "field") {
    var initializer = element.initializer;
    descriptor = {
      enumerable: descriptor.enumerable,
      writable: descriptor.writable,
      configurable: descriptor.configurable,
      value: initializer === void 0 ? void 0 : initializer.call(receiver)
    };
  }
  Object.defineProperty(receiver, element.key, descriptor);
}
function _decorationInitializeInstance(instance, elements) {
  var kinds = ["method", "field"];
  for (var k = 0; k < kinds.length; k++) {
    for (var i = 0; i < elements.length; i++) {
      var element = elements[i];
      if (element.kind === kinds[k] && element.placement === "own") _decorationDefineElement(instance, element);
    }
  }
}
function _decorationInitializeClass(F, elements) {
  var kinds = ["method", "field"];
  for (var k = 0; k < kinds.length; k++) {
    for (var i = 0; i < elements.length; i++) {
      var element = elements[i];
      var placement = element.placement;
      if (element.kind === kinds[k] && (placement === "static" || placement === "prototype")) {
        _decorationDefineElement(placement === "static" ? F : F.prototype, element);
      }
    }
  }
}
function _decorationPlace(element, placements, silent) {
  var keys = placements[element.placement];
  if (!silent && keys.indexOf(element.key) !== -1) {
    throw new TypeError("Duplicated element (" + _decorationKeyText(element.key) + ")");
  }
  keys.push(element.key);
}
function _decorationTagged(obj) {
  if (typeof Symbol !== "undefined" && Symbol.toStringTag) {
    Object.defineProperty(obj, Symbol.toStringTag, { value: "Descriptor", configurable: true });
  }
  return obj;
}
function _decorationFromElement(element) {
  var obj = { kind: element.kind, key: element.key, placement: element.placement, descriptor: element.descriptor };
  if (element.kind === "field") obj.initializer = element.initializer;
  return _decorationTagged(obj);
}
function _decorationDisallow(obj, name, objectType) {
  if (obj[name] !== void 0) throw new TypeError(objectType + " can't have a ." + name + " property.");
}
function _decorationOptionalCallable(obj, name) {
  var value = obj[name];
  if (value !== void 0 && typeof value !== "function") throw new TypeError("Expected '" + name + "' to be a function");
  return value;
}
function _decorationToElement(obj) {
  if (obj === null || (_type_of(obj) !== "object" && typeof obj !== "function")) {
    throw new TypeError("An element descriptor must be an object.");
  }
  var kind = String(obj.kind);
  if (kind !== "method" && kind !== "field") {
    throw new TypeError(
      'An element descriptor\'s .kind property must be either "method" or "field", but a decorator created an element descriptor with .kind "' +
        kind +
        '"'
    );
  }
  var key = _to_property_key(obj.key);
  var placement = String(obj.placement);
  if (placement !== "static" && placement !== "prototype" && placement !== "own") {
    throw new TypeError(
      'An element descriptor\'s .placement property must be one of "static", "prototype" or "own", but a decorator created an element descriptor with .placement "' +
        placement +
        '"'
    );
  }
  var descriptor = obj.descriptor;
  _decorationDisallow(obj, "elements", "An element descriptor");
  var element = { kind: kind, key: key, placement: placement, descriptor: Object.assign({}, descriptor) };
  if (kind !== "field") {
    _decorationDisallow(obj, "initializer", "A method descriptor");
  } else {
    _decorationDisallow(descriptor, "get", "The property descriptor of a field descriptor");
    _decorationDisallow(descriptor, "set", "The property descriptor of a field descriptor");
    _decorationDisallow(descriptor, "value", "The property descriptor of a field descriptor");
    element.initializer = obj.initializer;
  }
  return element;
}
function _decorationToElementFinisherExtras(obj) {
  var element = _decorationToElement(obj);
  var finisher = _decorationOptionalCallable(obj, "finisher");
  var extras = obj.extras === void 0 ? void 0 : _decorationToElements(obj.extras);
  return { element: element, finisher: finisher, extras: extras };
}
function _decorationToElements(elementObjects) {
  if (elementObjects === void 0) return;
  var list = _to_array(elementObjects);
  var elements = [];
  for (var i = 0; i < list.length; i++) {
    var element = _decorationToElement(list[i]);
    _decorationDisallow(list[i], "finisher", "An element descriptor");
    _decorationDisallow(list[i], "extras", "An element descriptor");
    elements.push(element);
  }
  return elements;
}
function _decorationDecorateElement(element, placements) {
  var extras = [];
  var finishers = [];
  var decorators = element.decorators;
  for (var i = decorators.length - 1; i >= 0; i--) {
    var keys = placements[element.placement];
    keys.splice(keys.indexOf(element.key), 1);
    var elementObject = _decorationFromElement(element);
    var returned = (0, decorators[i])(elementObject);
    var result = _decorationToElementFinisherExtras(returned === void 0 ? elementObject : returned);
    element = result.element;
    _decorationPlace(element, placements);
    if (result.finisher) finishers.push(result.finisher);
    if (result.extras) {
      for (var j = 0; j < result.extras.length; j++) _decorationPlace(result.extras[j], placements);
      extras.push.apply(extras, result.extras);
    }
  }
  return { element: element, finishers: finishers, extras: extras };
}
function _decorationFromClass(elements) {
  var list = [];
  for (var i = 0; i < elements.length; i++) list.push(_decorationFromElement(elements[i]));
  return _decorationTagged({ kind: "class", elements: list });
}
function _decorationToClass(obj) {
  if (obj === null || (_type_of(obj) !== "object" && typeof obj !== "function")) {
    throw new TypeError("A class descriptor must be an object.");
  }
  var kind = String(obj.kind);
  if (kind !== "class") {
    throw new TypeError(
      'A class descriptor\'s .kind property must be "class", but a decorator created a class descriptor with .kind "' +
        kind +
        '"'
    );
  }
  _decorationDisallow(obj, "key", "A class descriptor");
  _decorationDisallow(obj, "placement", "A class descriptor");
  _decorationDisallow(obj, "descriptor", "A class descriptor");
  _decorationDisallow(obj, "initializer", "A class descriptor");
  _decorationDisallow(obj, "extras", "A class descriptor");
  return { elements: _decorationToElements(obj.elements), finisher: _decorationOptionalCallable(obj, "finisher") };
}
function _decorationDecorateConstructor(elements, decorators) {
  var finishers = [];
  for (var i = decorators.length - 1; i >= 0; i--) {
    var obj = _decorationFromClass(elements);
    var returned = (0, decorators[i])(obj);
    var result = _decorationToClass(returned === void 0 ? obj : returned);
    if (result.finisher !== void 0) finishers.push(result.finisher);
    if (result.elements !== void 0) {
      elements = result.elements;
      for (var j = 0; j < elements.length - 1; j++) {
        for (var k = j + 1; k < elements.length; k++) {
          if (elements[j].key === elements[k].key && elements[j].placement === elements[k].placement) {
            throw new TypeError("Duplicated element (" + _decorationKeyText(elements[j].key) + ")");
          }
        }
      }
    }
  }
  return { elements: elements, finishers: finishers };
}
function _decorationDecorateClass(elements, decorators) {
  var newElements = [];
  var finishers = [];
  var placements = { static: [], prototype: [], own: [] };
  var i;
  for (i = 0; i < elements.length; i++) _decorationPlace(elements[i], placements);
  for (i = 0; i < elements.length; i++) {
    var element = elements[i];
    if (!_decorationHasDecorators(element)) {
      newElements.push(element);
      continue;
    }
    var decorated = _decorationDecorateElement(element, placements);
    newElements.push(decorated.element);
    newElements.push.apply(newElements, decorated.extras);
    finishers.push.apply(finishers, decorated.finishers);
  }
  if (!decorators) return { elements: newElements, finishers: finishers };
  var result = _decorationDecorateConstructor(newElements, decorators);
  finishers.push.apply(finishers, result.finishers);
  return { elements: result.elements, finishers: finishers };
}
function _runClassFinishers(constructor, finishers) {
  for (var i = 0; i < finishers.length; i++) {
    var replacement = (0, finishers[i])(constructor);
    if (replacement !== void 0) {
      if (typeof replacement !== "function") throw new TypeError("Finishers must return a constructor.");
      constructor = replacement;
    }
  }
  return constructor;
}
function _decorate(decorators, factory, superClass) {
  var elements = [];
  var r = factory(function initialize(instance) {
    _decorationInitializeInstance(instance, elements);
  }, superClass);
  var descriptors = [];
  for (var i = 0; i < r.d.length; i++) descriptors.push(_createElementDescriptor(r.d[i]));
  var decorated = _decorationDecorateClass(_coalesceClassElements(descriptors), decorators);
  elements = decorated.elements;
  _decorationInitializeClass(r.F, elements);
  return _runClassFinishers(r.F, decorated.finishers);
}
