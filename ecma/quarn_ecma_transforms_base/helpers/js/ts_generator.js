function _ts_generator(thisArg, body) {
  // body(state) runs the state machine from state.label and answers with an
  // instruction: [2, v] return, [3, label] jump, [4, v] yield, [5, iterator]
  // delegate, [7] end of a finally block. 0 (next), 1 (throw) and 6 (exception)
  // are the driver's own. state.trys holds [try, catch, finally, end] labels.
  var resumed = [0, void 0];
  var running = false;
  var started = false;
  var finished = false;
  var inner = null;
  var state = {
    label: 0,
    sent: function () {
      if (resumed[0] & 1) throw resumed[1];
      return resumed[1];
    },
    trys: [],
    ops: []
  };
  function complete(op) {
    finished = true;
    if (op[0] === 1 || op[0] === 6) throw op[1];
    return { value: op[0] === 2 ? op[1] : void 0, done: true };
  }
  function advance(op) {
    var region, method, result;
    for (;;) {
      if (inner) {
        method = op[0] === 1 ? inner["throw"] : op[0] === 2 ? inner["return"] : inner.next;
        if (method === void 0 || method === null) {
          inner = null;
        } else {
          result = method.call(inner, op[1]);
          if (!result.done) return { value: result.value, done: false };
          inner = null;
          op = [op[0] === 2 ? 2 : 0, result.value];
        }
      }
      switch (op[0]) {
        case 0:
        case 1:
          resumed = op;
          break;
        case 4:
          state.label++;
          return { value: op[1], done: false };
        case 5:
          state.label++;
          inner = op[1];
          op = [0, void 0];
          continue;
        case 7:
          op = state.ops.pop();
          state.trys.pop();
          continue;
        default:
          region = state.trys.length > 0 ? state.trys[state.trys.length - 1] : void 0;
          if (op[0] === 3 && (!region || (op[1] > region[0] && op[1] < region[3]))) {
            state.label = op[1];
            break;
          }
          if (!region) return complete(op);
          if (op[0] === 6 && region[1] !== void 0 && state.label < region[1]) {
            state.label = region[1];
            resumed = op;
            break;
          }
          if (region[2] !== void 0 && state.label < region[2]) {
            state.label = region[2];
            state.ops.push(op);
            break;
          }
          // Leaving the region; a completion that waited for its finally block is superseded.
          if (region[2] !== void 0) state.ops.pop();
          state.trys.pop();
          continue;
      }
      op = body.call(thisArg, state);
    }
  }
  function step(op) {
    if (running) throw new TypeError("Generator is already executing.");
    if (finished) return complete(op[0] === 0 ? [2, void 0] : op);
    if (!started) {
      started = true;
      if (op[0] !== 0) return complete(op);
    }
    running = true;
    try {
      for (;;) {
        try {
          return advance(op);
        } catch (e) {
          if (finished) throw e;
          inner = null;
          op = [6, e];
        }
      }
    } finally {
      running = false;
    }
  }
  var generator = {
    next: function (v) {
      return step([0, v]);
    },
    throw: function (e) {
      return step([1, e]);
    },
    return: function (v) {
      return step([2, v]);
    }
  };
  if (typeof Symbol === "function") {
    generator[Symbol.iterator] = function () {
      return this;
    };
  }
  return generator;
}
