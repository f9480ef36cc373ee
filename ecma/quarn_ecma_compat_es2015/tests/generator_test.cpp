// Generator functions rewritten into state machines run by _ts_generator:
// the forms of yield in every statement and expression position. What the
// forms do when run is checked by tests/run/generators.test.mjs.

#include <gtest/gtest.h>

#include "quarn/ecma/compat/es2015/generator.h"
#include "quarn/ecma/testing/harness.h"
#include "support.h"

namespace quarn::compat::es2015 {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;
using testing::InHelperRecord;

// Factory passed to run_pass_table by all four tests, so a change here alters the pass behind
// every row in the file. The parameter is unnamed because the pass is built the same way whatever
// options come in; the rows set only an input and two expected texts. The template arguments in
// the return type must stay the same as those of the object built in the body.
InHelperRecord<GeneratorPass, true> make(const NoOptions&) {
  // The mark is read from row_context() when make is called and is not kept in a static or global.
  // The table runner gets the function itself, not a finished pass, so the mark is looked up at
  // the moment a pass is built. Building one pass ahead of time and sharing it between rows would
  // tie them all to the mark read on that first call.
  return InHelperRecord<GeneratorPass, true>(
      generator(ast::testing::row_context().unresolved_mark));
}

// Settings shared by the four tests. The default parses rows as modules, which are strict code,
// and suits the Functions, Expressions and Statements tables. WithStatement passes false, because
// `with` is a syntax error in strict code and its row could not be parsed as a module. A new row
// that needs sloppy-mode syntax belongs in a table run with harness(false); changing the default
// would alter how the other three tables are parsed.
Harness harness(bool module = true) {
  // A new object is built on each call, so one test cannot leave settings behind for the next.
  // Fields other than the two assigned below keep the defaults of Harness.
  Harness h;
  // The expected texts call `_ts_generator` and `_ts_values` by name but hold neither a definition
  // nor an import of them, so a row shows nothing but the rewritten source. A setting that placed
  // helper code in the printed result would make the rows that call a helper mismatch, even with
  // the state machine unchanged.
  h.external_helpers = true;
  // Taken from the parameter so that a single test can switch to script parsing without repeating
  // the helper setting above.
  h.module = module;
  return h;
}

// The rewritten function: hoisted variables, the captured arguments, hoisted
// function declarations, directives, methods and nested generators.
TEST(Generator, Functions) {
  // Both expected texts of a row hold the same program, indented and compact. The first array
  // element tells the helper what to do: 4 yields, 2 returns, 3 jumps to the case named by the
  // second element. For `yield 1`, case 0 returns [4, 1]; resuming enters case 1, where
  // `_state.sent()` gives the value passed to next(), or throws if the caller resumed with
  // throw(). That is why the call stays even where its value is unused. A body without a yield, as
  // in `function* g() {}`, needs no switch and returns [2] directly.
  const PassRow<> rows[] = {
      // Defaults stay evaluated at the call, ahead of the state machine.
      {.input = "function* g(a, b = a) { yield b; }",
       .readable = "function g(a) {\n    var b = arguments.length > 1 && arguments[1] !== void 0 ? "
                   "arguments[1] : a;\n    return _ts_generator(this, function(_state) {\n        "
                   "switch(_state.label){\n            case 0:\n                return [\n         "
                   "           4,\n                    b\n                ];\n            case "
                   "1:\n                _state.sent();\n                return [\n                 "
                   "   2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(a){var b=arguments.length>1&&arguments[1]!==void 0?arguments[1]:a;return "
           "_ts_generator(this,function(_state){switch(_state.label){case 0:return[4,b];case "
           "1:_state.sent();return[2]}})}"},
      {.input = "function* g() {}",
       .readable = "function g() {\n    return _ts_generator(this, function(_state) {\n        "
                   "return [\n            2\n        ];\n    });\n}\n",
       .minified = "function g(){return _ts_generator(this,function(_state){return[2]})}"},
      {.input = "function* g() { yield 1; }",
       .readable = "function g() {\n    return _ts_generator(this, function(_state) {\n        "
                   "switch(_state.label){\n            case 0:\n                return [\n         "
                   "           4,\n                    1\n                ];\n            case "
                   "1:\n                _state.sent();\n                return [\n                 "
                   "   2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:return[4,1];case 1:_state.sent();return[2]}})}"},
      {.input = "function* g(a) { var x = arguments[0]; function h() {} yield x; }",
       .readable =
           "function g(a) {\n    var x;\n    var _arguments = arguments;\n    function h() {}\n    "
           "return _ts_generator(this, function(_state) {\n        switch(_state.label){\n         "
           "   case 0:\n                x = _arguments[0];\n                return [\n             "
           "       4,\n                    x\n                ];\n            case 1:\n            "
           "    _state.sent();\n                return [\n                    2\n                "
           "];\n        }\n    });\n}\n",
       .minified = "function g(a){var x;var _arguments=arguments;function h(){}return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:x=_arguments[0];return[4,x];case 1:_state.sent();return[2]}})}"},
      {.input = "function f() { function* g() { yield 1; } return g; }",
       .readable = "function f() {\n    function g() {\n        return _ts_generator(this, "
                   "function(_state) {\n            switch(_state.label){\n                case "
                   "0:\n                    return [\n                        4,\n                 "
                   "       1\n                    ];\n                case 1:\n                    "
                   "_state.sent();\n                    return [\n                        2\n      "
                   "              ];\n            }\n        });\n    }\n    return g;\n}\n",
       .minified = "function f(){function g(){return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:return[4,1];case 1:_state.sent();return[2]}})}return g}"},
      {.input = "var o = { *m(a) { yield a; } }; class A { *m() { yield this; } }",
       .readable =
           "var o = {\n    m (a) {\n        return _ts_generator(this, function(_state) {\n        "
           "    switch(_state.label){\n                case 0:\n                    return [\n     "
           "                   4,\n                        a\n                    ];\n             "
           "   case 1:\n                    _state.sent();\n                    return [\n         "
           "               2\n                    ];\n            }\n        });\n    }\n};\nclass "
           "A {\n    m() {\n        return _ts_generator(this, function(_state) {\n            "
           "switch(_state.label){\n                case 0:\n                    return [\n         "
           "               4,\n                        this\n                    ];\n              "
           "  case 1:\n                    _state.sent();\n                    return [\n          "
           "              2\n                    ];\n            }\n        });\n    }\n}\n",
       .minified =
           "var o={m(a){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:return[4,a];case 1:_state.sent();return[2]}})}};class A{m(){return "
           "_ts_generator(this,function(_state){switch(_state.label){case 0:return[4,this];case "
           "1:_state.sent();return[2]}})}}"},
      {.input = "function* g() { var a = 1, b; var c; yield a; }",
       .readable =
           "function g() {\n    var a, b, c;\n    return _ts_generator(this, function(_state) {\n  "
           "      switch(_state.label){\n            case 0:\n                a = 1;\n             "
           "   return [\n                    4,\n                    a\n                ];\n       "
           "     case 1:\n                _state.sent();\n                return [\n               "
           "     2\n                ];\n        }\n    });\n}\n",
       .minified = "function g(){var a,b,c;return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:a=1;return[4,a];case 1:_state.sent();return[2]}})}"},
      {.input = "function* g(x) { if (x) { function h() { return 1; } yield h; } }",
       .readable =
           "function g(x) {\n    function h() {\n        return 1;\n    }\n    return "
           "_ts_generator(this, function(_state) {\n        switch(_state.label){\n            "
           "case 0:\n                if (!x) return [\n                    3,\n                    "
           "2\n                ];\n                return [\n                    4,\n              "
           "      h\n                ];\n            case 1:\n                _state.sent();\n     "
           "           _state.label = 2;\n            case 2:\n                return [\n          "
           "          2\n                ];\n        }\n    });\n}\n",
       .minified = "function g(x){function h(){return 1}return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:if(!x)return[3,2];return[4,h];case 1:_state.sent();_state.label=2;case "
                   "2:return[2]}})}"},
      {.input = "function* g(x) { if (x) return x; yield 1; }",
       .readable = "function g(x) {\n    return _ts_generator(this, function(_state) {\n        "
                   "switch(_state.label){\n            case 0:\n                if (x) return [\n  "
                   "                  2,\n                    x\n                ];\n              "
                   "  return [\n                    4,\n                    1\n                "
                   "];\n            case 1:\n                _state.sent();\n                "
                   "return [\n                    2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(x){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:if(x)return[2,x];return[4,1];case 1:_state.sent();return[2]}})}"},
      {.input = "function* g(o) { for (var k in o) {} yield k; return k; }",
       .readable =
           "function g(o) {\n    var k;\n    return _ts_generator(this, function(_state) {\n       "
           " switch(_state.label){\n            case 0:\n                for(k in o){}\n           "
           "     return [\n                    4,\n                    k\n                ];\n     "
           "       case 1:\n                _state.sent();\n                return [\n             "
           "       2,\n                    k\n                ];\n        }\n    });\n}\n",
       .minified = "function g(o){var k;return "
                   "_ts_generator(this,function(_state){switch(_state.label){case 0:for(k in "
                   "o){}return[4,k];case 1:_state.sent();return[2,k]}})}"},
      {.input = "function* g() { outer: while (a) { for (;;) { if (b) break; break outer; } yield "
                "1; } }",
       .readable =
           "function g() {\n    return _ts_generator(this, function(_state) {\n        "
           "switch(_state.label){\n            case 0:\n                if (!a) return [\n         "
           "           3,\n                    2\n                ];\n                for(;;){\n   "
           "                 if (b) break;\n                    return [\n                        "
           "3,\n                        2\n                    ];\n                }\n             "
           "   return [\n                    4,\n                    1\n                ];\n       "
           "     case 1:\n                _state.sent();\n                return [\n               "
           "     3,\n                    0\n                ];\n            case 2:\n              "
           "  return [\n                    2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:if(!a)return[3,2];for(;;){if(b)break;return[3,2]}return[4,1];case "
           "1:_state.sent();return[3,0];case 2:return[2]}})}"},
      {.input = "function* g() { yield function* () { yield 2; }; }",
       .readable =
           "function g() {\n    return _ts_generator(this, function(_state) {\n        "
           "switch(_state.label){\n            case 0:\n                return [\n                 "
           "   4,\n                    function() {\n                        return "
           "_ts_generator(this, function(_state) {\n                            "
           "switch(_state.label){\n                                case 0:\n                       "
           "             return [\n                                        4,\n                    "
           "                    2\n                                    ];\n                        "
           "        case 1:\n                                    _state.sent();\n                  "
           "                  return [\n                                        2\n                "
           "                    ];\n                            }\n                        });\n   "
           "                 }\n                ];\n            case 1:\n                "
           "_state.sent();\n                return [\n                    2\n                ];\n  "
           "      }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:return[4,function(){return "
           "_ts_generator(this,function(_state){switch(_state.label){case 0:return[4,2];case "
           "1:_state.sent();return[2]}})}];case 1:_state.sent();return[2]}})}"},
      {.input = "function* g() { \"use strict\"; yield 1; }",
       .readable = "function g() {\n    \"use strict\";\n    return _ts_generator(this, "
                   "function(_state) {\n        switch(_state.label){\n            case 0:\n       "
                   "         return [\n                    4,\n                    1\n             "
                   "   ];\n            case 1:\n                _state.sent();\n                "
                   "return [\n                    2\n                ];\n        }\n    });\n}\n",
       .minified = "function g(){\"use strict\";return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:return[4,1];case 1:_state.sent();return[2]}})}"},
  };
  // Variables live outside the callback because it runs afresh on each resumption and would lose
  // its own locals: `var a = 1, b` leaves only `a = 1` in case 0. The callback also has its own
  // `arguments`, so `arguments[0]` turns into `_arguments[0]`, captured outside; `this` stays as
  // written because the helper receives it as first argument. Defaults read the real `arguments`:
  // g(1) fails the length test and g(1, undefined) fails the `void 0` test, so both give b the
  // value of a. In the `outer` row, the inner `break` stays native, while `break outer` becomes
  // [3, 2].
  ast::testing::run_pass_table(harness(), rows, make);
}

// Operands evaluated before a yield are kept in temporaries; `??` keeps its
// short-circuit like `&&` and `||`; compound member assignments read the
// old value before the right side runs.
TEST(Generator, Expressions) {
  // A yield leaves the callback, so anything computed before it must be stored. `f() + (yield b)`
  // runs `_ = f()` in case 0 and `_ + _state.sent()` in case 1; left in place, f() would run after
  // the yield. In `f()[k()] *= yield d`, `_1` and `_2` hold the object and key, so each call runs
  // once, and `_3` holds the old value. Branches meet in `_tmp`: for `a ? yield b : c`, case 1
  // stores the sent value and jumps over case 2 with [3, 3], case 2 stores c, and case 3 reads
  // whichever was written.
  const PassRow<> rows[] = {
      {.input = "function* g() { x = yield; }",
       .readable = "function g() {\n    return _ts_generator(this, function(_state) {\n        "
                   "switch(_state.label){\n            case 0:\n                return [\n         "
                   "           4\n                ];\n            case 1:\n                x = "
                   "_state.sent();\n                return [\n                    2\n              "
                   "  ];\n        }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:return[4];case 1:x=_state.sent();return[2]}})}"},
      {.input = "function* g() { yield* h(); }",
       .readable = "function g() {\n    return _ts_generator(this, function(_state) {\n        "
                   "switch(_state.label){\n            case 0:\n                return [\n         "
                   "           5,\n                    _ts_values(h())\n                ];\n       "
                   "     case 1:\n                _state.sent();\n                return [\n       "
                   "             2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:return[5,_ts_values(h())];case 1:_state.sent();return[2]}})}"},
      {.input = "function* g() { (yield a) ? b : c; }",
       .readable = "function g() {\n    return _ts_generator(this, function(_state) {\n        "
                   "switch(_state.label){\n            case 0:\n                return [\n         "
                   "           4,\n                    a\n                ];\n            case "
                   "1:\n                _state.sent() ? b : c;\n                return [\n         "
                   "           2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:return[4,a];case 1:_state.sent()?b:c;return[2]}})}"},
      {.input = "function* g() { x = a ? yield b : c; }",
       .readable =
           "function g() {\n    var _tmp;\n    return _ts_generator(this, function(_state) {\n     "
           "   switch(_state.label){\n            case 0:\n                if (!a) return [\n      "
           "              3,\n                    2\n                ];\n                return "
           "[\n                    4,\n                    b\n                ];\n            case "
           "1:\n                _tmp = _state.sent();\n                return [\n                  "
           "  3,\n                    3\n                ];\n            case 2:\n                "
           "_tmp = c;\n                _state.label = 3;\n            case 3:\n                x = "
           "_tmp;\n                return [\n                    2\n                ];\n        "
           "}\n    });\n}\n",
       .minified = "function g(){var _tmp;return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:if(!a)return[3,2];return[4,b];case 1:_tmp=_state.sent();return[3,3];case "
                   "2:_tmp=c;_state.label=3;case 3:x=_tmp;return[2]}})}"},
      {.input = "function* g() { x = a || (yield b); }",
       .readable =
           "function g() {\n    var _tmp;\n    return _ts_generator(this, function(_state) {\n     "
           "   switch(_state.label){\n            case 0:\n                _tmp = a;\n             "
           "   if (_tmp) return [\n                    3,\n                    2\n                "
           "];\n                return [\n                    4,\n                    b\n          "
           "      ];\n            case 1:\n                _tmp = _state.sent();\n                "
           "_state.label = 2;\n            case 2:\n                x = _tmp;\n                "
           "return [\n                    2\n                ];\n        }\n    });\n}\n",
       .minified = "function g(){var _tmp;return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:_tmp=a;if(_tmp)return[3,2];return[4,b];case "
                   "1:_tmp=_state.sent();_state.label=2;case 2:x=_tmp;return[2]}})}"},
      {.input = "function* g() { x = a && (yield b); }",
       .readable =
           "function g() {\n    var _tmp;\n    return _ts_generator(this, function(_state) {\n     "
           "   switch(_state.label){\n            case 0:\n                _tmp = a;\n             "
           "   if (!_tmp) return [\n                    3,\n                    2\n                "
           "];\n                return [\n                    4,\n                    b\n          "
           "      ];\n            case 1:\n                _tmp = _state.sent();\n                "
           "_state.label = 2;\n            case 2:\n                x = _tmp;\n                "
           "return [\n                    2\n                ];\n        }\n    });\n}\n",
       .minified = "function g(){var _tmp;return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:_tmp=a;if(!_tmp)return[3,2];return[4,b];case "
                   "1:_tmp=_state.sent();_state.label=2;case 2:x=_tmp;return[2]}})}"},
      {.input = "function* g() { x = f() ?? (yield b); }",
       .readable =
           "function g() {\n    var _tmp;\n    return _ts_generator(this, function(_state) {\n     "
           "   switch(_state.label){\n            case 0:\n                _tmp = f();\n           "
           "     if (_tmp !== null && _tmp !== void 0) return [\n                    3,\n          "
           "          2\n                ];\n                return [\n                    4,\n    "
           "                b\n                ];\n            case 1:\n                _tmp = "
           "_state.sent();\n                _state.label = 2;\n            case 2:\n               "
           " x = _tmp;\n                return [\n                    2\n                ];\n      "
           "  }\n    });\n}\n",
       .minified = "function g(){var _tmp;return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:_tmp=f();if(_tmp!==null&&_tmp!==void 0)return[3,2];return[4,b];case "
                   "1:_tmp=_state.sent();_state.label=2;case 2:x=_tmp;return[2]}})}"},
      {.input = "function* g() { (a(), yield b, c()); }",
       .readable = "function g() {\n    return _ts_generator(this, function(_state) {\n        "
                   "switch(_state.label){\n            case 0:\n                a();\n             "
                   "   return [\n                    4,\n                    b\n                "
                   "];\n            case 1:\n                _state.sent(), c();\n                "
                   "return [\n                    2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:a();return[4,b];case 1:_state.sent(),c();return[2]}})}"},
      {.input = "function* g() { (a(), (b(), yield c)); }",
       .readable =
           "function g() {\n    return _ts_generator(this, function(_state) {\n        "
           "switch(_state.label){\n            case 0:\n                a();\n                "
           "b();\n                return [\n                    4,\n                    c\n        "
           "        ];\n            case 1:\n                _state.sent();\n                "
           "return [\n                    2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:a();b();return[4,c];case 1:_state.sent();return[2]}})}"},
      {.input = "function* g() { x[yield k]; }",
       .readable = "function g() {\n    return _ts_generator(this, function(_state) {\n        "
                   "switch(_state.label){\n            case 0:\n                return [\n         "
                   "           4,\n                    k\n                ];\n            case "
                   "1:\n                x[_state.sent()];\n                return [\n              "
                   "      2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:return[4,k];case 1:x[_state.sent()];return[2]}})}"},
      {.input = "function* g() { f()[yield k]; }",
       .readable =
           "function g() {\n    var _;\n    return _ts_generator(this, function(_state) {\n        "
           "switch(_state.label){\n            case 0:\n                _ = f();\n                "
           "return [\n                    4,\n                    k\n                ];\n          "
           "  case 1:\n                _[_state.sent()];\n                return [\n               "
           "     2\n                ];\n        }\n    });\n}\n",
       .minified = "function g(){var _;return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:_=f();return[4,k];case 1:_[_state.sent()];return[2]}})}"},
      {.input = "function* g() { x = { b: yield, get a() { return 1; }, set a(v) {} }; }",
       .readable =
           "function g() {\n    var _tmp;\n    return _ts_generator(this, function(_state) {\n     "
           "   switch(_state.label){\n            case 0:\n                _tmp = {};\n            "
           "    return [\n                    4\n                ];\n            case 1:\n         "
           "       x = (_tmp.b = _state.sent(), Object.defineProperty(_tmp, \"a\", {\n             "
           "       get: function() {\n                        return 1;\n                    },\n  "
           "                  set: function(v) {},\n                    enumerable: true,\n        "
           "            configurable: true\n                }), _tmp);\n                return [\n "
           "                   2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(){var _tmp;return "
           "_ts_generator(this,function(_state){switch(_state.label){case 0:_tmp={};return[4];case "
           "1:x=(_tmp.b=_state.sent(),Object.defineProperty(_tmp,\"a\",{get:function(){return "
           "1},set:function(v){},enumerable:true,configurable:true}),_tmp);return[2]}})}"},
      {.input = "function* g() { x = { get a() { return 1; }, b: yield, set a(v) {} }; }",
       .readable =
           "function g() {\n    var _tmp;\n    return _ts_generator(this, function(_state) {\n     "
           "   switch(_state.label){\n            case 0:\n                _tmp = {\n              "
           "      get a () {\n                        return 1;\n                    }\n           "
           "     };\n                return [\n                    4\n                ];\n         "
           "   case 1:\n                x = (_tmp.b = _state.sent(), Object.defineProperty(_tmp, "
           "\"a\", {\n                    set: function(v) {},\n                    enumerable: "
           "true,\n                    configurable: true\n                }), _tmp);\n            "
           "    return [\n                    2\n                ];\n        }\n    });\n}\n",
       .minified = "function g(){var _tmp;return "
                   "_ts_generator(this,function(_state){switch(_state.label){case 0:_tmp={get "
                   "a(){return 1}};return[4];case "
                   "1:x=(_tmp.b=_state.sent(),Object.defineProperty(_tmp,\"a\",{set:function(v){},"
                   "enumerable:true,configurable:true}),_tmp);return[2]}})}"},
      {.input = "function* g() { x = { a: 1, b: yield c, d: 2 }; }",
       .readable =
           "function g() {\n    var _tmp;\n    return _ts_generator(this, function(_state) {\n     "
           "   switch(_state.label){\n            case 0:\n                _tmp = {\n              "
           "      a: 1\n                };\n                return [\n                    4,\n     "
           "               c\n                ];\n            case 1:\n                x = (_tmp.b "
           "= _state.sent(), _tmp.d = 2, _tmp);\n                return [\n                    2\n "
           "               ];\n        }\n    });\n}\n",
       .minified =
           "function g(){var _tmp;return "
           "_ts_generator(this,function(_state){switch(_state.label){case "
           "0:_tmp={a:1};return[4,c];case 1:x=(_tmp.b=_state.sent(),_tmp.d=2,_tmp);return[2]}})}"},
      {.input = "function* g() { x = [1, , 2]; }",
       .readable = "function g() {\n    return _ts_generator(this, function(_state) {\n        x = "
                   "[\n            1,\n            ,\n            2\n        ];\n        return "
                   "[\n            2\n        ];\n    });\n}\n",
       .minified = "function g(){return _ts_generator(this,function(_state){x=[1,,2];return[2]})}"},
      {.input = "function* g() { x = [1, yield a, 2]; }",
       .readable = "function g() {\n    var _tmp;\n    return _ts_generator(this, function(_state) "
                   "{\n        switch(_state.label){\n            case 0:\n                _tmp = "
                   "[\n                    1\n                ];\n                return [\n       "
                   "             4,\n                    a\n                ];\n            case "
                   "1:\n                x = _tmp.concat([\n                    _state.sent(),\n    "
                   "                2\n                ]);\n                return [\n             "
                   "       2\n                ];\n        }\n    });\n}\n",
       .minified = "function g(){var _tmp;return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:_tmp=[1];return[4,a];case 1:x=_tmp.concat([_state.sent(),2]);return[2]}})}"},
      {.input = "function* g() { x = [yield a, yield b]; }",
       .readable =
           "function g() {\n    var _tmp;\n    return _ts_generator(this, function(_state) {\n     "
           "   switch(_state.label){\n            case 0:\n                return [\n              "
           "      4,\n                    a\n                ];\n            case 1:\n             "
           "   _tmp = [\n                    _state.sent()\n                ];\n                "
           "return [\n                    4,\n                    b\n                ];\n          "
           "  case 2:\n                x = _tmp.concat([\n                    _state.sent()\n      "
           "          ]);\n                return [\n                    2\n                ];\n   "
           "     }\n    });\n}\n",
       .minified = "function g(){var _tmp;return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:return[4,a];case 1:_tmp=[_state.sent()];return[4,b];case "
                   "2:x=_tmp.concat([_state.sent()]);return[2]}})}"},
      {.input = "function* g() { o.m(1, yield a); }",
       .readable =
           "function g() {\n    var _, _tmp;\n    return _ts_generator(this, function(_state) {\n  "
           "      switch(_state.label){\n            case 0:\n                _ = o.m;\n           "
           "     _tmp = [\n                    1\n                ];\n                return [\n   "
           "                 4,\n                    a\n                ];\n            case 1:\n  "
           "              _.apply(o, _tmp.concat([\n                    _state.sent()\n            "
           "    ]));\n                return [\n                    2\n                ];\n        "
           "}\n    });\n}\n",
       .minified = "function g(){var _,_tmp;return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:_=o.m;_tmp=[1];return[4,a];case "
                   "1:_.apply(o,_tmp.concat([_state.sent()]));return[2]}})}"},
      {.input = "function* g() { f(yield a); }",
       .readable =
           "function g() {\n    return _ts_generator(this, function(_state) {\n        "
           "switch(_state.label){\n            case 0:\n                return [\n                 "
           "   4,\n                    a\n                ];\n            case 1:\n                "
           "f.apply(void 0, [\n                    _state.sent()\n                ]);\n            "
           "    return [\n                    2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:return[4,a];case 1:f.apply(void 0,[_state.sent()]);return[2]}})}"},
      {.input = "function* g() { new Point(yield a); }",
       .readable =
           "function g() {\n    var _;\n    return _ts_generator(this, function(_state) {\n        "
           "switch(_state.label){\n            case 0:\n                _ = Point.bind;\n          "
           "      return [\n                    4,\n                    a\n                ];\n    "
           "        case 1:\n                new (_.apply(Point, [\n                    void 0,\n  "
           "                  _state.sent()\n                ]));\n                return [\n      "
           "              2\n                ];\n        }\n    });\n}\n",
       .minified = "function g(){var _;return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:_=Point.bind;return[4,a];case 1:new(_.apply(Point,[void "
                   "0,_state.sent()]));return[2]}})}"},
      {.input = "function* g() { new ns.Point(1, yield a); }",
       .readable = "function g() {\n    var _, _1, _tmp;\n    return _ts_generator(this, "
                   "function(_state) {\n        switch(_state.label){\n            case 0:\n       "
                   "         _1 = (_ = ns.Point).bind;\n                _tmp = [\n                 "
                   "   void 0,\n                    1\n                ];\n                return "
                   "[\n                    4,\n                    a\n                ];\n         "
                   "   case 1:\n                new (_1.apply(_, _tmp.concat([\n                   "
                   " _state.sent()\n                ])));\n                return [\n              "
                   "      2\n                ];\n        }\n    });\n}\n",
       .minified = "function g(){var _,_1,_tmp;return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:_1=(_=ns.Point).bind;_tmp=[void 0,1];return[4,a];case "
                   "1:new(_1.apply(_,_tmp.concat([_state.sent()])));return[2]}})}"},
      {.input = "function* g() { f() + (yield b); x + (yield b); }",
       .readable =
           "function g() {\n    var _;\n    return _ts_generator(this, function(_state) {\n        "
           "switch(_state.label){\n            case 0:\n                _ = f();\n                "
           "return [\n                    4,\n                    b\n                ];\n          "
           "  case 1:\n                _ + _state.sent();\n                return [\n              "
           "      4,\n                    b\n                ];\n            case 2:\n             "
           "   x + _state.sent();\n                return [\n                    2\n               "
           " ];\n        }\n    });\n}\n",
       .minified =
           "function g(){var _;return "
           "_ts_generator(this,function(_state){switch(_state.label){case 0:_=f();return[4,b];case "
           "1:_+_state.sent();return[4,b];case 2:x+_state.sent();return[2]}})}"},
      {.input = "function* g() { a.b = yield c; f()[g()] = yield c; }",
       .readable =
           "function g() {\n    var _, _1;\n    return _ts_generator(this, function(_state) {\n    "
           "    switch(_state.label){\n            case 0:\n                return [\n             "
           "       4,\n                    c\n                ];\n            case 1:\n            "
           "    a.b = _state.sent();\n                _ = f();\n                _1 = g();\n        "
           "        return [\n                    4,\n                    c\n                ];\n  "
           "          case 2:\n                _[_1] = _state.sent();\n                return [\n  "
           "                  2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(){var _,_1;return "
           "_ts_generator(this,function(_state){switch(_state.label){case 0:return[4,c];case "
           "1:a.b=_state.sent();_=f();_1=g();return[4,c];case 2:_[_1]=_state.sent();return[2]}})}"},
      {.input = "function* g() { x += yield c; a.b += yield c; f()[k()] *= yield d; }",
       .readable =
           "function g() {\n    var _, _1, _2, _3;\n    return _ts_generator(this, "
           "function(_state) {\n        switch(_state.label){\n            case 0:\n               "
           " return [\n                    4,\n                    c\n                ];\n         "
           "   case 1:\n                x += _state.sent();\n                _ = a.b;\n            "
           "    return [\n                    4,\n                    c\n                ];\n      "
           "      case 2:\n                a.b = _ + _state.sent();\n                _1 = f();\n   "
           "             _2 = k();\n                _3 = _1[_2];\n                return [\n       "
           "             4,\n                    d\n                ];\n            case 3:\n      "
           "          _1[_2] = _3 * _state.sent();\n                return [\n                    "
           "2\n                ];\n        }\n    });\n}\n",
       .minified = "function g(){var _,_1,_2,_3;return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:return[4,c];case 1:x+=_state.sent();_=a.b;return[4,c];case "
                   "2:a.b=_+_state.sent();_1=f();_2=k();_3=_1[_2];return[4,d];case "
                   "3:_1[_2]=_3*_state.sent();return[2]}})}"},
      {.input = "function* g() { x = f() ** (yield b); }",
       .readable =
           "function g() {\n    var _;\n    return _ts_generator(this, function(_state) {\n        "
           "switch(_state.label){\n            case 0:\n                _ = f();\n                "
           "return [\n                    4,\n                    b\n                ];\n          "
           "  case 1:\n                x = _ ** _state.sent();\n                return [\n         "
           "           2\n                ];\n        }\n    });\n}\n",
       .minified = "function g(){var _;return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:_=f();return[4,b];case 1:x=_**_state.sent();return[2]}})}"},
      {.input = "function* g() { o.p ||= yield v; }",
       .readable =
           "function g() {\n    var _tmp;\n    return _ts_generator(this, function(_state) {\n     "
           "   switch(_state.label){\n            case 0:\n                _tmp = o.p;\n           "
           "     if (_tmp) return [\n                    3,\n                    2\n               "
           " ];\n                return [\n                    4,\n                    v\n         "
           "       ];\n            case 1:\n                _tmp = o.p = _state.sent();\n          "
           "      _state.label = 2;\n            case 2:\n                _tmp;\n                "
           "return [\n                    2\n                ];\n        }\n    });\n}\n",
       .minified = "function g(){var _tmp;return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:_tmp=o.p;if(_tmp)return[3,2];return[4,v];case "
                   "1:_tmp=o.p=_state.sent();_state.label=2;case 2:_tmp;return[2]}})}"},
  };
  ast::testing::run_pass_table(harness(), rows, make);
}

// Control flow across yields: labels, loops, switch dispatch, try regions.
TEST(Generator, Statements) {
  // After [4, v] the helper resumes at `_state.label` plus one, so code that falls into the next
  // case must set the label first. In the `for` row, case 0 sets it to 1 before entering case 1;
  // with the label still 0, the yield there would resume at case 1, not case 2, and skip `i++`.
  // The loop jumps back to case 1, not case 0, so `i = 0` runs once. `continue` jumps to the case
  // holding the update or the back jump: [3, 2] in the `for (;;)` row. A native for-in cannot be
  // suspended, so its keys are first gathered in `_tmp` and walked by index.
  const PassRow<> rows[] = {
      {.input = "function* g() { if (yield a) b(); else c(); }",
       .readable =
           "function g() {\n    return _ts_generator(this, function(_state) {\n        "
           "switch(_state.label){\n            case 0:\n                return [\n                 "
           "   4,\n                    a\n                ];\n            case 1:\n                "
           "if (_state.sent()) b();\n                else c();\n                return [\n         "
           "           2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:return[4,a];case 1:if(_state.sent())b();else c();return[2]}})}"},
      {.input = "function* g() { if (a) yield b; else c(); }",
       .readable =
           "function g() {\n    return _ts_generator(this, function(_state) {\n        "
           "switch(_state.label){\n            case 0:\n                if (!a) return [\n         "
           "           3,\n                    2\n                ];\n                return [\n   "
           "                 4,\n                    b\n                ];\n            case 1:\n  "
           "              _state.sent();\n                return [\n                    3,\n       "
           "             3\n                ];\n            case 2:\n                c();\n        "
           "        _state.label = 3;\n            case 3:\n                return [\n             "
           "       2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:if(!a)return[3,2];return[4,b];case 1:_state.sent();return[3,3];case "
           "2:c();_state.label=3;case 3:return[2]}})}"},
      {.input = "function* g() { while (x) { yield 1; } }",
       .readable =
           "function g() {\n    return _ts_generator(this, function(_state) {\n        "
           "switch(_state.label){\n            case 0:\n                if (!x) return [\n         "
           "           3,\n                    2\n                ];\n                return [\n   "
           "                 4,\n                    1\n                ];\n            case 1:\n  "
           "              _state.sent();\n                return [\n                    3,\n       "
           "             0\n                ];\n            case 2:\n                return [\n    "
           "                2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:if(!x)return[3,2];return[4,1];case 1:_state.sent();return[3,0];case 2:return[2]}})}"},
      {.input = "function* g() { do { yield 1; } while (x); }",
       .readable =
           "function g() {\n    return _ts_generator(this, function(_state) {\n        "
           "switch(_state.label){\n            case 0:\n                return [\n                 "
           "   4,\n                    1\n                ];\n            case 1:\n                "
           "_state.sent();\n                _state.label = 2;\n            case 2:\n               "
           " if (x) return [\n                    3,\n                    0\n                ];\n  "
           "              _state.label = 3;\n            case 3:\n                return [\n       "
           "             2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:return[4,1];case 1:_state.sent();_state.label=2;case "
           "2:if(x)return[3,0];_state.label=3;case 3:return[2]}})}"},
      {.input = "function* g(n) { for (var i = 0; i < n; i++) yield i; }",
       .readable =
           "function g(n) {\n    var i;\n    return _ts_generator(this, function(_state) {\n       "
           " switch(_state.label){\n            case 0:\n                i = 0;\n                "
           "_state.label = 1;\n            case 1:\n                if (!(i < n)) return [\n       "
           "             3,\n                    4\n                ];\n                return [\n "
           "                   4,\n                    i\n                ];\n            case "
           "2:\n                _state.sent();\n                _state.label = 3;\n            "
           "case 3:\n                i++;\n                return [\n                    3,\n      "
           "              1\n                ];\n            case 4:\n                return [\n   "
           "                 2\n                ];\n        }\n    });\n}\n",
       .minified = "function g(n){var i;return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:i=0;_state.label=1;case 1:if(!(i<n))return[3,4];return[4,i];case "
                   "2:_state.sent();_state.label=3;case 3:i++;return[3,1];case 4:return[2]}})}"},
      {.input = "function* g(o) { for (var k in o) yield k; }",
       .readable =
           "function g(o) {\n    var _tmp, _tmp1, _i, k;\n    return _ts_generator(this, "
           "function(_state) {\n        switch(_state.label){\n            case 0:\n               "
           " _tmp = [];\n                for(_tmp1 in o)_tmp.push(_tmp1);\n                _i = "
           "0;\n                _state.label = 1;\n            case 1:\n                if (!(_i < "
           "_tmp.length)) return [\n                    3,\n                    4\n                "
           "];\n                k = _tmp[_i];\n                return [\n                    4,\n  "
           "                  k\n                ];\n            case 2:\n                "
           "_state.sent();\n                _state.label = 3;\n            case 3:\n               "
           " _i++;\n                return [\n                    3,\n                    1\n      "
           "          ];\n            case 4:\n                return [\n                    2\n   "
           "             ];\n        }\n    });\n}\n",
       .minified = "function g(o){var _tmp,_tmp1,_i,k;return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:_tmp=[];for(_tmp1 in o)_tmp.push(_tmp1);_i=0;_state.label=1;case "
                   "1:if(!(_i<_tmp.length))return[3,4];k=_tmp[_i];return[4,k];case "
                   "2:_state.sent();_state.label=3;case 3:_i++;return[3,1];case 4:return[2]}})}"},
      {.input =
           "function* g() { switch (x) { case 1: yield a; case yield b: c(); default: d(); } }",
       .readable =
           "function g() {\n    return _ts_generator(this, function(_state) {\n        "
           "switch(_state.label){\n            case 0:\n                switch(x){\n               "
           "     case 1:\n                        return [\n                            3,\n       "
           "                     2\n                        ];\n                }\n                "
           "return [\n                    4,\n                    b\n                ];\n          "
           "  case 1:\n                switch(x){\n                    case _state.sent():\n       "
           "                 return [\n                            3,\n                            "
           "4\n                        ];\n                }\n                return [\n           "
           "         3,\n                    5\n                ];\n            case 2:\n          "
           "      return [\n                    4,\n                    a\n                ];\n    "
           "        case 3:\n                _state.sent();\n                _state.label = 4;\n   "
           "         case 4:\n                c();\n                _state.label = 5;\n            "
           "case 5:\n                d();\n                _state.label = 6;\n            case "
           "6:\n                return [\n                    2\n                ];\n        }\n   "
           " });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:switch(x){case 1:return[3,2]}return[4,b];case 1:switch(x){case "
           "_state.sent():return[3,4]}return[3,5];case 2:return[4,a];case "
           "3:_state.sent();_state.label=4;case 4:c();_state.label=5;case "
           "5:d();_state.label=6;case 6:return[2]}})}"},
      {.input = "function* g() { switch (x) { default: yield; } }",
       .readable =
           "function g() {\n    return _ts_generator(this, function(_state) {\n        "
           "switch(_state.label){\n            case 0:\n                return [\n                 "
           "   3,\n                    1\n                ];\n            case 1:\n                "
           "return [\n                    4\n                ];\n            case 2:\n             "
           "   _state.sent();\n                _state.label = 3;\n            case 3:\n            "
           "    return [\n                    2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:return[3,1];case 1:return[4];case 2:_state.sent();_state.label=3;case "
           "3:return[2]}})}"},
      {.input = "function* g() { var a = 1, b = yield 2, c = 3; }",
       .readable =
           "function g() {\n    var a, b, c;\n    return _ts_generator(this, function(_state) {\n  "
           "      switch(_state.label){\n            case 0:\n                a = 1;\n             "
           "   return [\n                    4,\n                    2\n                ];\n       "
           "     case 1:\n                b = _state.sent(), c = 3;\n                return [\n    "
           "                2\n                ];\n        }\n    });\n}\n",
       .minified = "function g(){var a,b,c;return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:a=1;return[4,2];case 1:b=_state.sent(),c=3;return[2]}})}"},
      {.input = "function* g() { try { yield 1; } catch (e) { yield e; } finally { f(); } }",
       .readable =
           "function g() {\n    var e;\n    return _ts_generator(this, function(_state) {\n        "
           "switch(_state.label){\n            case 0:\n                _state.trys.push([\n       "
           "             0,\n                    2,\n                    4,\n                    "
           "5\n                ]);\n                return [\n                    4,\n             "
           "       1\n                ];\n            case 1:\n                _state.sent();\n    "
           "            return [\n                    3,\n                    5\n                "
           "];\n            case 2:\n                e = _state.sent();\n                return "
           "[\n                    4,\n                    e\n                ];\n            case "
           "3:\n                _state.sent();\n                return [\n                    3,\n "
           "                   5\n                ];\n            case 4:\n                f();\n  "
           "              return [\n                    7\n                ];\n            case "
           "5:\n                return [\n                    2\n                ];\n        }\n   "
           " });\n}\n",
       .minified = "function g(){var e;return "
                   "_ts_generator(this,function(_state){switch(_state.label){case "
                   "0:_state.trys.push([0,2,4,5]);return[4,1];case "
                   "1:_state.sent();return[3,5];case 2:e=_state.sent();return[4,e];case "
                   "3:_state.sent();return[3,5];case 4:f();return[7];case 5:return[2]}})}"},
      {.input = "function* g() { try { yield 1; } finally { f(); } }",
       .readable =
           "function g() {\n    return _ts_generator(this, function(_state) {\n        "
           "switch(_state.label){\n            case 0:\n                _state.trys.push([\n       "
           "             0,\n                    ,\n                    2,\n                    "
           "3\n                ]);\n                return [\n                    4,\n             "
           "       1\n                ];\n            case 1:\n                _state.sent();\n    "
           "            return [\n                    3,\n                    3\n                "
           "];\n            case 2:\n                f();\n                return [\n              "
           "      7\n                ];\n            case 3:\n                return [\n           "
           "         2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:_state.trys.push([0,,2,3]);return[4,1];case 1:_state.sent();return[3,3];case "
           "2:f();return[7];case 3:return[2]}})}"},
      {.input = "function* g() { try { a(); } catch (e) { b(e); } yield 1; }",
       .readable =
           "function g() {\n    return _ts_generator(this, function(_state) {\n        "
           "switch(_state.label){\n            case 0:\n                try {\n                    "
           "a();\n                } catch (e) {\n                    b(e);\n                }\n    "
           "            return [\n                    4,\n                    1\n                "
           "];\n            case 1:\n                _state.sent();\n                return [\n    "
           "                2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:try{a()}catch(e){b(e)}return[4,1];case 1:_state.sent();return[2]}})}"},
      {.input = "function* g() { try { throw 1; } catch { yield 2; } }",
       .readable =
           "function g() {\n    return _ts_generator(this, function(_state) {\n        "
           "switch(_state.label){\n            case 0:\n                _state.trys.push([\n       "
           "             0,\n                    1,\n                    ,\n                    "
           "3\n                ]);\n                throw 1;\n            case 1:\n                "
           "return [\n                    4,\n                    2\n                ];\n          "
           "  case 2:\n                _state.sent();\n                return [\n                  "
           "  3,\n                    3\n                ];\n            case 3:\n                "
           "return [\n                    2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:_state.trys.push([0,1,,3]);throw 1;case 1:return[4,2];case "
           "2:_state.sent();return[3,3];case 3:return[2]}})}"},
      {.input = "function* g() { l: { yield 1; break l; } }",
       .readable =
           "function g() {\n    return _ts_generator(this, function(_state) {\n        "
           "switch(_state.label){\n            case 0:\n                return [\n                 "
           "   4,\n                    1\n                ];\n            case 1:\n                "
           "_state.sent();\n                return [\n                    3,\n                    "
           "2\n                ];\n            case 2:\n                return [\n                 "
           "   2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:return[4,1];case 1:_state.sent();return[3,2];case 2:return[2]}})}"},
      {.input = "function* g() { for (;;) { if (a) continue; yield 1; } }",
       .readable =
           "function g() {\n    return _ts_generator(this, function(_state) {\n        "
           "switch(_state.label){\n            case 0:\n                if (a) return [\n          "
           "          3,\n                    2\n                ];\n                return [\n    "
           "                4,\n                    1\n                ];\n            case 1:\n   "
           "             _state.sent();\n                _state.label = 2;\n            case 2:\n  "
           "              return [\n                    3,\n                    0\n                "
           "];\n            case 3:\n                return [\n                    2\n             "
           "   ];\n        }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:if(a)return[3,2];return[4,1];case 1:_state.sent();_state.label=2;case "
           "2:return[3,0];case 3:return[2]}})}"},
      {.input = "function* g() { throw yield 1; }",
       .readable = "function g() {\n    return _ts_generator(this, function(_state) {\n        "
                   "switch(_state.label){\n            case 0:\n                return [\n         "
                   "           4,\n                    1\n                ];\n            case "
                   "1:\n                throw _state.sent();\n        }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:return[4,1];case 1:throw _state.sent()}})}"},
  };
  // The array pushed on `_state.trys` lists the cases where the try, catch, finally and following
  // code begin; a hole marks a clause the source does not have, as in [0,,2,3] without catch. With
  // [0, 2, 4, 5], an exception enters case 2, where `_state.sent()` gives the error. The jump [3,
  // 5] leaves the region, so the helper holds it back, runs case 4, and completes it at [7]. In
  // the two-case switch row, x equal to 1 jumps to case 2, yields a, then falls through c() and
  // d(), because the source has no break. A try without a yield stays native.
  ast::testing::run_pass_table(harness(), rows, make);
}

// A with statement that spans a case boundary is entered again in every
// case (scripts only: modules are strict).
TEST(Generator, WithStatement) {
  // Returning [4, b] from inside `with` leaves the block, and resumption enters the callback from
  // the top and goes straight to case 1. o must therefore be put back on the scope chain there, or
  // `c()` would ignore a method c on o and find only an outer one. The yielded `b` is also inside
  // the block, so o.b is used when o has it. The assignment `_state.label = 2` comes after the
  // second block, on the plain fall-through into case 2, which needs no `with` because the source
  // statement has ended.
  const PassRow<> rows[] = {
      {.input = "function* g() { with (o) { a(); yield b; c(); } }",
       .readable =
           "function g() {\n    return _ts_generator(this, function(_state) {\n        "
           "switch(_state.label){\n            case 0:\n                with (o){\n                "
           "    a();\n                    return [\n                        4,\n                   "
           "     b\n                    ];\n                }\n            case 1:\n               "
           " with (o){\n                    _state.sent();\n                    c();\n             "
           "   }\n                _state.label = 2;\n            case 2:\n                return "
           "[\n                    2\n                ];\n        }\n    });\n}\n",
       .minified =
           "function g(){return _ts_generator(this,function(_state){switch(_state.label){case "
           "0:with(o){a();return[4,b]}case 1:with(o){_state.sent();c()}_state.label=2;case "
           "2:return[2]}})}"},
  };
  // The false argument makes this row parse as a script. The same `make` is used as in the other
  // tables, so only the parsing mode differs here, not the pass. Rows added to this table are
  // sloppy code unless they carry their own "use strict" directive, which would again rule out
  // `with`.
  ast::testing::run_pass_table(harness(false), rows, make);
}

}  // namespace
}  // namespace quarn::compat::es2015
