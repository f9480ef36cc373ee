function asyncGeneratorStep(gen, resolve, reject, onNext, onThrow, key, arg) {
  var info, value;
  try {
    info = gen[key](arg);
    value = info.value;
  } catch (error) {
    reject(error);
    return;
  }
  if (info.done) resolve(value);
  else Promise.resolve(value).then(onNext, onThrow);
}
function _async_to_generator(fn) {
  return function () {
    var self = this;
    var args = arguments;
    return new Promise(function (resolve, reject) {
      var gen = fn.apply(self, args);
      function onNext(value) {
        asyncGeneratorStep(gen, resolve, reject, onNext, onThrow, "next", value);
      }
      function onThrow(error) {
        asyncGeneratorStep(gen, resolve, reject, onNext, onThrow, "throw", error);
      }
      onNext(void 0);
    });
  };
}
