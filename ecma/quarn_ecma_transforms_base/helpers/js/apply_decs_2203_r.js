function applyDecs2203RFactory() {
  // Element kinds: 0 field, 1 accessor, 2 method, 3 getter, 4 setter; 5 to 9 the same, static.
  var KIND_NAMES = ["field", "accessor", "method", "getter", "setter"];
  function assertCallable(fn, hint) {
    if (typeof fn !== "function") throw new TypeError(hint + " must be a function");
  }
  function assertNotFinished(finished, name) {
    if (finished.v) throw new Error("attempted to call " + name + " after decoration was finished");
  }
  function assertValidReturn(kind, value) {
    var type = typeof value;
    if (kind === 1) {
      if (type !== "object" || value === null) {
        throw new TypeError("accessor decorators must return an object with get, set, or init properties or void 0");
      }
      if (value.get !== void 0) assertCallable(value.get, "accessor.get");
      if (value.set !== void 0) assertCallable(value.set, "accessor.set");
      if (value.init !== void 0) assertCallable(value.init, "accessor.init");
    } else if (type !== "function") {
      var hint = kind === 0 ? "field" : kind === 10 ? "class" : "method";
      throw new TypeError(hint + " decorators must return a function or void 0");
    }
  }
  function callDecorator(dec, value, context, finished) {
    try {
      return dec(value, context);
    } finally {
      finished.v = true;
    }
  }
  function memberAccess(kind, name, isPrivate, desc) {
    var access = {};
    if (isPrivate) {
      if (kind === 0 || kind === 1) {
        access.get = desc.get;
        access.set = desc.set;
      } else if (kind === 2) {
        access.get = function () {
          return desc.value;
        };
      } else if (kind === 3) {
        access.get = desc.get;
      } else {
        access.set = desc.set;
      }
      return access;
    }
    if (kind !== 4) {
      access.get = function () {
        return this[name];
      };
    }
    if (kind === 0 || kind === 1 || kind === 4) {
      access.set = function (v) {
        this[name] = v;
      };
    }
    return access;
  }
  function makeAddInitializer(initializers, finished) {
    return function addInitializer(initializer) {
      assertNotFinished(finished, "addInitializer");
      assertCallable(initializer, "An initializer");
      initializers.push(initializer);
    };
  }
  function decorateMember(dec, name, desc, initializers, kind, isStatic, isPrivate, value) {
    var finished = { v: false };
    var context = {
      kind: KIND_NAMES[kind],
      name: isPrivate ? "#" + name : name,
      static: isStatic,
      private: isPrivate,
      access: memberAccess(kind, name, isPrivate, desc)
    };
    if (kind !== 0) context.addInitializer = makeAddInitializer(initializers, finished);
    return callDecorator(dec, value, context, finished);
  }
  function runInitializers(initializers) {
    return function (instance, value) {
      for (var i = 0; i < initializers.length; i++) value = initializers[i].call(instance, value);
      return value;
    };
  }
  function applyMemberDec(ret, base, decInfo, name, kind, isStatic, isPrivate, initializers) {
    var decs = decInfo[0];
    var desc, value, newValue, get, set, init;
    if (isPrivate) {
      if (kind === 0 || kind === 1) desc = { get: decInfo[3], set: decInfo[4] };
      else if (kind === 3) desc = { get: decInfo[3] };
      else if (kind === 4) desc = { set: decInfo[3] };
      else desc = { value: decInfo[3] };
    } else if (kind !== 0) {
      desc = Object.getOwnPropertyDescriptor(base, name);
    }
    if (kind === 1) value = { get: desc.get, set: desc.set };
    else if (kind === 2) value = desc.value;
    else if (kind === 3) value = desc.get;
    else if (kind === 4) value = desc.set;
    var fieldInits = [];
    var list = Array.isArray(decs) ? decs : [decs];
    for (var i = list.length - 1; i >= 0; i--) {
      newValue = decorateMember(list[i], name, desc, initializers, kind, isStatic, isPrivate, value);
      if (newValue === void 0) continue;
      assertValidReturn(kind, newValue);
      if (kind === 0) {
        fieldInits.push(newValue);
      } else if (kind === 1) {
        get = newValue.get;
        set = newValue.set;
        init = newValue.init;
        if (init) fieldInits.push(init);
        value = { get: get || value.get, set: set || value.set };
      } else {
        value = newValue;
      }
    }
    if (kind === 0 || kind === 1) ret.push(runInitializers(fieldInits));
    if (kind !== 0) {
      if (kind === 1) {
        desc.get = value.get;
        desc.set = value.set;
      } else if (kind === 2) {
        desc.value = value;
      } else if (kind === 3) {
        desc.get = value;
      } else {
        desc.set = value;
      }
      if (isPrivate) {
        if (kind === 1) {
          ret.push(
            function (instance, args) {
              return value.get.call(instance, args);
            },
            function (instance, args) {
              return value.set.call(instance, args);
            }
          );
        } else if (kind === 2) {
          ret.push(value);
        } else {
          ret.push(function (instance, args) {
            return value.call(instance, args);
          });
        }
      } else {
        Object.defineProperty(base, name, desc);
      }
    }
  }
  function initializerRunner(initializers) {
    return function (instance) {
      for (var i = 0; i < initializers.length; i++) initializers[i].call(instance);
      return instance;
    };
  }
  function applyMemberDecs(ret, Class, decInfos) {
    var protoInitializers, staticInitializers;
    for (var i = 0; i < decInfos.length; i++) {
      var decInfo = decInfos[i];
      if (!Array.isArray(decInfo)) continue;
      var kind = decInfo[1];
      var name = decInfo[2];
      var isPrivate = decInfo.length > 3;
      var isStatic = kind >= 5;
      var base, initializers;
      if (isStatic) {
        base = Class;
        kind -= 5;
        if (kind !== 0) initializers = staticInitializers = staticInitializers || [];
      } else {
        base = Class.prototype;
        if (kind !== 0) initializers = protoInitializers = protoInitializers || [];
      }
      applyMemberDec(ret, base, decInfo, name, kind, isStatic, isPrivate, initializers);
    }
    if (protoInitializers) ret.push(initializerRunner(protoInitializers));
    if (staticInitializers) ret.push(initializerRunner(staticInitializers));
  }
  function applyClassDecs(targetClass, classDecs) {
    if (classDecs.length === 0) return [];
    var initializers = [];
    var newClass = targetClass;
    var name = targetClass.name;
    for (var i = classDecs.length - 1; i >= 0; i--) {
      var finished = { v: false };
      var context = { kind: "class", name: name, addInitializer: makeAddInitializer(initializers, finished) };
      var replaced = callDecorator(classDecs[i], newClass, context, finished);
      if (replaced !== void 0) {
        assertValidReturn(10, replaced);
        newClass = replaced;
      }
    }
    return [
      newClass,
      function () {
        for (var j = 0; j < initializers.length; j++) initializers[j].call(newClass);
      }
    ];
  }
  return function applyDecs2203R(targetClass, memberDecs, classDecs, parentClass) {
    var e = [];
    applyMemberDecs(e, targetClass, memberDecs);
    return {
      e: e,
      get c() {
        return applyClassDecs(targetClass, classDecs);
      }
    };
  };
}
function _apply_decs_2203_r(targetClass, memberDecs, classDecs, parentClass) {
  _apply_decs_2203_r = applyDecs2203RFactory();
  return _apply_decs_2203_r(targetClass, memberDecs, classDecs, parentClass);
}
