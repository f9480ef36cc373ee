// _ts_generator against native generators. Each lowered generator is the
// state machine the generator lowering writes: `switch (_state.label)` cases
// that answer [2, v] return, [3, label] jump, [4, v] yield, [5, iterator]
// delegate and [7] end of finally, with try regions pushed on _state.trys.
import assert from "node:assert/strict";
import test from "node:test";

import { eachMode, thrown } from "./helpers.mjs";

function pairs(h) {
  const g = h.ts_generator;
  return {
    sent: {
      native: function* (a) {
        const x = yield a;
        const y = yield x + 1;
        return [this && this.tag, x + y];
      },
      lowered: function (a) {
        var x, y;
        return g(this, function (_state) {
          switch (_state.label) {
            case 0:
              return [4, a];
            case 1:
              x = _state.sent();
              return [4, x + 1];
            case 2:
              y = _state.sent();
              return [2, [this && this.tag, x + y]];
          }
        });
      },
    },
    tryCatchFinally: {
      native: function* () {
        try {
          yield 1;
          throw new Error("e");
        } catch (e) {
          yield "caught " + e.message;
        } finally {
          yield "finally";
        }
        return "end";
      },
      lowered: function () {
        var e;
        return g(this, function (_state) {
          switch (_state.label) {
            case 0:
              _state.trys.push([0, 2, 4, 6]);
              return [4, 1];
            case 1:
              _state.sent();
              throw new Error("e");
            case 2:
              e = _state.sent();
              return [4, "caught " + e.message];
            case 3:
              _state.sent();
              return [3, 6];
            case 4:
              return [4, "finally"];
            case 5:
              _state.sent();
              return [7];
            case 6:
              return [2, "end"];
          }
        });
      },
    },
    returnInFinally: {
      native: function* () {
        try {
          yield "in try";
          return "from try";
        } finally {
          yield "cleanup";
        }
      },
      lowered: function () {
        return g(this, function (_state) {
          switch (_state.label) {
            case 0:
              _state.trys.push([0, , 2, 4]);
              return [4, "in try"];
            case 1:
              _state.sent();
              return [2, "from try"];
            case 2:
              return [4, "cleanup"];
            case 3:
              _state.sent();
              return [7];
            case 4:
              return [2];
          }
        });
      },
    },
    loop: {
      native: function* (n) {
        for (var i = 0; i < n; i++) {
          if (i === 2) continue;
          if (i === 5) break;
          yield i;
        }
        return "after " + i;
      },
      lowered: function (n) {
        var i;
        return g(this, function (_state) {
          switch (_state.label) {
            case 0:
              i = 0;
              _state.label = 1;
            case 1:
              if (!(i < n)) return [3, 4];
              if (i === 2) return [3, 3];
              if (i === 5) return [3, 4];
              return [4, i];
            case 2:
              _state.sent();
              _state.label = 3;
            case 3:
              i++;
              return [3, 1];
            case 4:
              return [2, "after " + i];
          }
        });
      },
    },
    delegate: {
      native: function* () {
        const r = yield* (function* () {
          const got = yield "inner";
          return "inner returned " + got;
        })();
        yield r;
        yield* [1, 2];
        return "done";
      },
      lowered: function () {
        var r;
        function inner() {
          var got;
          return g(this, function (_state) {
            switch (_state.label) {
              case 0:
                return [4, "inner"];
              case 1:
                got = _state.sent();
                return [2, "inner returned " + got];
            }
          });
        }
        return g(this, function (_state) {
          switch (_state.label) {
            case 0:
              return [5, h.ts_values(inner())];
            case 1:
              r = _state.sent();
              return [4, r];
            case 2:
              _state.sent();
              return [5, h.ts_values([1, 2])];
            case 3:
              _state.sent();
              return [2, "done"];
          }
        });
      },
    },
    nestedTry: {
      native: function* () {
        try {
          try {
            yield "a";
            throw new Error("inner");
          } finally {
            yield "inner finally";
          }
        } catch (e) {
          yield "outer caught " + e.message;
        }
        yield "after";
      },
      lowered: function () {
        var e;
        return g(this, function (_state) {
          switch (_state.label) {
            case 0:
              _state.trys.push([0, 5, , 7]);
              _state.label = 1;
            case 1:
              _state.trys.push([1, , 3, 5]);
              return [4, "a"];
            case 2:
              _state.sent();
              throw new Error("inner");
            case 3:
              return [4, "inner finally"];
            case 4:
              _state.sent();
              return [7];
            case 5:
              e = _state.sent();
              return [4, "outer caught " + e.message];
            case 6:
              _state.sent();
              return [3, 7];
            case 7:
              return [4, "after"];
            case 8:
              _state.sent();
              return [2];
          }
        });
      },
    },
  };
}

// Runs a plan of calls against an iterator; records results and errors.
function drive(fn, self, args, plan) {
  const it = fn.apply(self, args);
  return plan.map(([method, arg]) => {
    try {
      return it[method](arg);
    } catch (e) {
      return "threw " + (e && e.message);
    }
  });
}

const plans = [
  Array.from({ length: 8 }, (_, i) => ["next", i * 10]),
  [["next"], ["return", "R"], ["next"], ["next"]],
  [["next"], ["throw", new Error("T")], ["next"], ["next"]],
  [["next"], ["next"], ["throw", new Error("T2")], ["next"], ["next"]],
  [["return", "early"], ["next"]],
  [["throw", new Error("before")], ["next"]],
];

test("lowered generators behave like native ones", (t) =>
  eachMode(t, ["ts_generator", "ts_values"], (h) => {
    for (const [name, { native, lowered }] of Object.entries(pairs(h))) {
      for (const plan of plans) {
        const self = { tag: "T" };
        assert.deepEqual(drive(lowered, self, [7], plan), drive(native, self, [7], plan), name + " " + JSON.stringify(plan));
      }
      // The object is its own iterator.
      const it = lowered.call(null, 7);
      assert.equal(it[Symbol.iterator](), it);
      assert.deepEqual([...lowered.call({}, 7)], [...native.call({}, 7)], name);
    }
  }));

test("a generator cannot resume itself", (t) =>
  eachMode(t, ["ts_generator"], (h) => {
    var it = h.ts_generator(null, function (_state) {
      switch (_state.label) {
        case 0:
          it.next();
          return [2];
      }
    });
    const native = (function* () {
      nativeIt.next();
    })();
    var nativeIt = native;
    assert.ok(thrown(() => native.next()) instanceof TypeError);
    const e = thrown(() => it.next());
    assert.ok(e instanceof TypeError);
    assert.equal(e.message, "Generator is already executing.");
    assert.deepEqual(it.next(), { value: undefined, done: true });
  }));
