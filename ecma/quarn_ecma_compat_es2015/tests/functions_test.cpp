// Arrows, shorthand properties and methods, template literals.

#include <gtest/gtest.h>

#include <string>

#include "program_support.h"
#include "quarn/ecma/compat/es2015/arrow.h"
#include "quarn/ecma/compat/es2015/function_name.h"
#include "quarn/ecma/compat/es2015/parameters.h"
#include "quarn/ecma/compat/es2015/shorthand_property.h"
#include "quarn/ecma/compat/es2015/template_literal.h"
#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/visit/traversal.h"
#include "support.h"

namespace quarn::compat::es2015 {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;
using testing::InHelperRecord;
using testing::OverProgram;

// A plain function has its own `this`, `arguments` and `new.target`, so an arrow that uses them
// has to read copies kept in variables of the nearest enclosing function that is not an arrow, or
// of the module. One copy serves nested arrows: `() => () => [this, arguments]` needs a single
// `_this` and `_arguments` in `f`. The declaration goes after directives, since `"use strict"`
// only counts at the head of a body.
TEST(Arrow, Table) {
  // In a derived constructor `this` can't be read before `super()` returns, so `_this` is declared
  // empty and assigned right after the call. Class `C` in the next row has no superclass and takes
  // `this` at once, while the outer `super()` stays as it is because no arrow there needs it. The
  // object row tells two scopes apart: the getter has its own `this` and gets `_this1`, but the
  // computed key is evaluated outside it and uses the module's `_this`.
  const PassRow<> rows[] = {
      {.input = "var f = () => 1;",
       .readable = "var f = function() {\n    return 1;\n};\n",
       .minified = "var f=function(){return 1};"},
      {.input = "var f = (a, b) => { return a + b; };",
       .readable = "var f = function(a, b) {\n    return a + b;\n};\n",
       .minified = "var f=function(a,b){return a+b};"},
      {.input = "function f() { \"use strict\"; return () => this; }",
       .readable = "function f() {\n    \"use strict\";\n    var _this = this;\n    return "
                   "function() {\n        return _this;\n    };\n}\n",
       .minified = "function f(){\"use strict\";var _this=this;return function(){return _this}}"},
      {.input = "function f() { return () => () => [this, arguments]; }",
       .readable = "function f() {\n    var _this = this, _arguments = arguments;\n    return "
                   "function() {\n        return function() {\n            return [\n              "
                   "  _this,\n                _arguments\n            ];\n        };\n    };\n}\n",
       .minified = "function f(){var _this=this,_arguments=arguments;return function(){return "
                   "function(){return[_this,_arguments]}}}"},
      {.input = "\"use strict\";\nvar g = () => this;",
       .readable =
           "\"use strict\";\nvar _this = this;\nvar g = function() {\n    return _this;\n};\n",
       .minified = "\"use strict\";var _this=this;var g=function(){return _this};"},
      {.input = "var o = { get g() { return () => this; }, [(() => this)()]: 1 };",
       .readable = "var _this = this;\nvar o = {\n    get g () {\n        var _this1 = this;\n     "
                   "   return function() {\n            return _this1;\n        };\n    },\n    "
                   "[function() {\n        return _this;\n    }()]: 1\n};\n",
       .minified = "var _this=this;var o={get g(){var _this1=this;return function(){return "
                   "_this1}},[function(){return _this}()]:1};"},
      {.input = "class A extends B { constructor() { super(); setTimeout(() => this.x); } }",
       .readable = "class A extends B {\n    constructor(){\n        var _this;\n        super(), "
                   "_this = this;\n        setTimeout(function() {\n            return _this.x;\n  "
                   "      });\n    }\n}\n",
       .minified = "class A extends B{constructor(){var "
                   "_this;super(),_this=this;setTimeout(function(){return _this.x})}}"},
      {.input = "class A extends B { constructor() { super(); class C { constructor() { f(() => "
                "this); } } } }",
       .readable = "class A extends B {\n    constructor(){\n        super();\n        class C {\n "
                   "           constructor(){\n                var _this = this;\n                "
                   "f(function() {\n                    return _this;\n                });\n       "
                   "     }\n        }\n    }\n}\n",
       .minified = "class A extends B{constructor(){super();class C{constructor(){var "
                   "_this=this;f(function(){return _this})}}}}"},
      {.input = "function F() { return () => new.target; }",
       .readable = "function F() {\n    var _newtarget = new.target;\n    return function() {\n    "
                   "    return _newtarget;\n    };\n}\n",
       .minified = "function F(){var _newtarget=new.target;return function(){return _newtarget}}"},
      {.input = "var f = (a = () => this) => a;",
       .readable = "var _this = this;\nvar f = function(a = function() {\n    return _this;\n}) "
                   "{\n    return a;\n};\n",
       .minified = "var _this=this;var f=function(a=function(){return _this}){return a};"},
      {.input = "var f = async () => await x;",
       .readable = "var f = async function() {\n    return await x;\n};\n",
       .minified = "var f=async function(){return await x};"},
  };
  ast::testing::run_pass_table(Harness{}, rows, [](const NoOptions&) {
    // The mark is read when the pass is built, not captured before the table starts, so it comes
    // from the row context in force at that moment.
    return OverProgram<ArrowPass>(arrow_pass(ast::testing::row_context().unresolved_mark));
  });
}

// In an object literal, `__proto__: v` sets the prototype, while the shorthand `{ __proto__ }` and
// the method `__proto__() {}` define an ordinary property. Writing these out with a plain key
// would change their meaning, hence the computed `["__proto__"]`. It also lets two such methods
// stand in one literal, where two plain `__proto__:` entries are a syntax error.
TEST(ShorthandProperty, Table) {
  // An explicit `__proto__: x` stays as written, because there the prototype is meant to be set.
  // Getters and setters stay too, as they can't be expressed as a key with a function value.
  const PassRow<> rows[] = {
      {.input = "var o = { a, b: 1 };",
       .readable = "var o = {\n    a: a,\n    b: 1\n};\n",
       .minified = "var o={a:a,b:1};"},
      {.input = "var o = { __proto__ };",
       .readable = "var o = {\n    [\"__proto__\"]: __proto__\n};\n",
       .minified = "var o={[\"__proto__\"]:__proto__};"},
      {.input = "var o = { m(x) { return x; }, async *g() {}, [k]() {} };",
       .readable = "var o = {\n    m: function(x) {\n        return x;\n    },\n    g: async "
                   "function*() {},\n    [k]: function() {}\n};\n",
       .minified = "var o={m:function(x){return x},g:async function*(){},[k]:function(){}};"},
      {.input = "var o = { __proto__() {}, \"__proto__\"() {} };",
       .readable = "var o = {\n    [\"__proto__\"]: function() {},\n    [\"__proto__\"]: "
                   "function() {}\n};\n",
       .minified = "var o={[\"__proto__\"]:function(){},[\"__proto__\"]:function(){}};"},
      {.input = "var o = { __proto__: x, get a() { return 1; }, set a(v) {} };",
       .readable = "var o = {\n    __proto__: x,\n    get a () {\n        return 1;\n    },\n    "
                   "set a (v){}\n};\n",
       .minified = "var o={__proto__:x,get a(){return 1},set a(v){}};"},
  };
  ast::testing::run_pass_table(Harness{}, rows, [](const NoOptions&) {
    return InHelperRecord<ShorthandPropertyPass, true>(shorthand_property());
  });
}

// Shorthand properties and function names in one walk print what their two
// walks in turn print: the methods the first makes functions get names.
TEST(ShorthandAndNameHooks, OneWalkPrintsWhatTheWalksInTurnPrint) {
  // The reference for the shared walk: two full walks of the module, one after the other.
  struct InTurn : ast::VisitMut {
    void visit_mut_module(ast::Module& m) override {
      // This walk has to come first. It turns `m() {}` into `m: function() {}`, and only then is
      // there a function for the name pass to find; the other way round, the functions made from
      // methods would be left without names.
      shorthand.visit_mut_module(m);
      names.visit_mut_module(m);
    }
    ShorthandPropertyPass shorthand;
    FunctionNamePass names;
  };
  // The first input has a method that reads an outer `m`, which a function expression named `m`
  // would shadow. The second nests methods and functions inside a method body, so the hooks must
  // also reach what they have just rewritten. The third covers `__proto__`, string and computed
  // keys, an accessor and an async generator.
  const char* inputs[] = {
      "var o = { m() { return m; }, a, f: function () {}, class() {} };",
      "x = { m() { var g = function () {}; return { n() {}, g }; } }; y = function () {};",
      "var o = { __proto__() {}, 'k'() {}, [k]() {}, get a() {}, async *g() {} };",
  };
  Harness h;
  for (const char* input : inputs) {
    // Generic because the three passes printed below have unrelated types.
    auto print = [&](auto pass) {
      ast::testing::RowRun run = ast::testing::run_row(
          h, [&] { return ast::BoxedPass::make(pass); }, input, false);
      // A non-empty `failure` is reported with its input, but the test goes on, so the remaining
      // inputs are still tried.
      EXPECT_EQ(run.failure, "") << input;
      return run.printed;
    };
    std::string shared =
        print(ast::TraversalVisitMut<ast::HookChain<ShorthandPropertyHooks, FunctionNameHooks>>());
    EXPECT_EQ(shared, print(InTurn())) << input;
    // Keeps the equality above from holding for nothing: if neither side named a function, the two
    // prints would agree anyway. Each input therefore needs at least one function whose print
    // changes when the name hooks run.
    EXPECT_NE(shared, print(InHelperRecord<ShorthandPropertyPass>(shorthand_property()))) << input;
  }
}

struct TplOptions {
  bool loose = false;
};

// Strict rows use `concat` because it converts its arguments to strings as a template does, while
// `+` asks an object for its default primitive: with `valueOf` giving 1 and `toString` giving "x",
// `${o}` is "x" but `"" + o` is "1". Each expression gets its own `concat` call, so in `${a}b${c}`
// the value `a` is converted before `c` is evaluated. The loose form keeps the leading `""` only
// where needed: with 1 and 2, `a + b` would be 3 instead of "12", whereas `a + "b" + c` is a
// string already.
TEST(TemplateLiteral, Table) {
  const PassRow<TplOptions> rows[] = {
      {.input = "x = `abc`;", .readable = "x = \"abc\";\n", .minified = "x=\"abc\";"},
      {.input = "x = `a${\"b\"}c`;", .readable = "x = \"abc\";\n", .minified = "x=\"abc\";"},
      {.input = "x = `a${b}c`;",
       .readable = "x = \"a\".concat(b, \"c\");\n",
       .minified = "x=\"a\".concat(b,\"c\");"},
      {.input = "x = `a${b}c`;",
       .options = {.loose = true},
       .readable = "x = \"a\" + b + \"c\";\n",
       .minified = "x=\"a\"+b+\"c\";"},
      {.input = "x = `${a}`;",
       .readable = "x = \"\".concat(a);\n",
       .minified = "x=\"\".concat(a);"},
      {.input = "x = `${a}`;",
       .options = {.loose = true},
       .readable = "x = \"\" + a;\n",
       .minified = "x=\"\"+a;"},
      {.input = "x = `${a}b${c}`;",
       .readable = "x = \"\".concat(a, \"b\").concat(c);\n",
       .minified = "x=\"\".concat(a,\"b\").concat(c);"},
      {.input = "x = `${a}b${c}`;",
       .options = {.loose = true},
       .readable = "x = a + \"b\" + c;\n",
       .minified = "x=a+\"b\"+c;"},
      {.input = "x = `${a}${b}`;",
       .readable = "x = \"\".concat(a).concat(b);\n",
       .minified = "x=\"\".concat(a).concat(b);"},
      {.input = "x = `${a}${b}`;",
       .options = {.loose = true},
       .readable = "x = \"\" + a + b;\n",
       .minified = "x=\"\"+a+b;"},
      {.input = "x = `a${1}`;",
       .readable = "x = \"a\".concat(1);\n",
       .minified = "x=\"a\".concat(1);"},
      {.input = "x = `a${`b${c}`}`;",
       .readable = "x = \"a\".concat(\"b\".concat(c));\n",
       .minified = "x=\"a\".concat(\"b\".concat(c));"},
      {.input = "\"use strict\";\nx = t`a${b}c`;\ny = a.b`x\\ny`;",
       .readable = "\"use strict\";\nfunction _templateObject() {\n    const data = "
                   "_tagged_template_literal([\n        \"a\",\n        \"c\"\n    ]);\n    "
                   "_templateObject = function() {\n        return data;\n    };\n    return "
                   "data;\n}\nfunction _templateObject1() {\n    const data = "
                   "_tagged_template_literal([\n        \"x\\ny\"\n    ], [\n        \"x\\\\ny\"\n "
                   "   ]);\n    _templateObject1 = function() {\n        return data;\n    };\n    "
                   "return data;\n}\nx = t(_templateObject(), b);\ny = a.b(_templateObject1());\n",
       .minified =
           "\"use strict\";function _templateObject(){const "
           "data=_tagged_template_literal([\"a\",\"c\"]);_templateObject=function(){return "
           "data};return data}function _templateObject1(){const "
           "data=_tagged_template_literal([\"x\\ny\"],[\"x\\\\ny\"]);_templateObject1=function(){"
           "return data};return data}x=t(_templateObject(),b);y=a.b(_templateObject1());"},
      {.input = "x = t`\\unicode`;",
       .options = {.loose = true},
       .readable =
           "function _templateObject() {\n    const data = _tagged_template_literal_loose([\n      "
           "  void 0\n    ], [\n        \"\\\\unicode\"\n    ]);\n    _templateObject = function() "
           "{\n        return data;\n    };\n    return data;\n}\nx = t(_templateObject());\n",
       .minified = "function _templateObject(){const data=_tagged_template_literal_loose([void "
                   "0],[\"\\\\unicode\"]);_templateObject=function(){return data};return "
                   "data}x=t(_templateObject());"},
  };
  // Every strings function declares its own `data`.
  Harness h;
  // The row with two tagged templates prints `const data` twice, each in a function of its own.
  h.check_bindings = false;
  ast::testing::run_pass_table(h, rows, [](const TplOptions& o) {
    // The single `loose` switch sets both options together, so it selects `+` over `concat` and
    // also the loose helper for tagged templates. No row covers a mix of the two.
    return OverProgram<TemplateLiteralPass>(template_literal(
        {.ignore_to_primitive_hint = o.loose, .mutable_template_object = o.loose}));
  });
}

struct ParamOptions {
  bool loose = false;
};

// In the strict form, parameters from the first default onwards leave the list and are read from
// `arguments`, so `f(a = 1, b)` keeps its `length` of 0. The loose form keeps them and tests for
// `void 0` in the body, which makes that `length` 2. Setters take this second form even without
// `loose`, since a setter must have exactly one parameter. Arrows have no `arguments` of their
// own, so one that needs it becomes a function with `this` captured; an arrow with only a pattern
// stays an arrow.
TEST(Parameters, Table) {
  // For `f(a, ...[b, c])` called with three arguments, `_len` is 3, the array gets 2 slots, and
  // `_key` runs from 1 to 2, filling `_tmp[0]` and `_tmp[1]`. Called with none, the test `_len >
  // 1` yields 0, where `_len - 1` would make `new Array(-1)` throw. Async functions, generators
  // and the constructor's own default are expected to stay unchanged, though the arrow inside that
  // constructor is still rewritten.
  const PassRow<ParamOptions> rows[] = {
      {.input = "function f(a, b) {}",
       .readable = "function f(a, b) {}\n",
       .minified = "function f(a,b){}"},
      {.input = "function f(a = 1, b) {}",
       .readable = "function f() {\n    let a = arguments.length > 0 && arguments[0] !== void 0 ? "
                   "arguments[0] : 1, b = arguments.length > 1 ? arguments[1] : void 0;\n}\n",
       .minified = "function f(){let a=arguments.length>0&&arguments[0]!==void "
                   "0?arguments[0]:1,b=arguments.length>1?arguments[1]:void 0}"},
      {.input = "function f(a = 1, b) {}",
       .options = {.loose = true},
       .readable = "function f(a, b) {\n    if (a === void 0) a = 1;\n}\n",
       .minified = "function f(a,b){if(a===void 0)a=1}"},
      {.input = "\"use strict\";\nfunction f(...args) { return args; }",
       .readable = "\"use strict\";\nfunction f() {\n    for(var _len = arguments.length, args = "
                   "new Array(_len), _key = 0; _key < _len; _key++){\n        args[_key] = "
                   "arguments[_key];\n    }\n    return args;\n}\n",
       .minified = "\"use strict\";function f(){for(var _len=arguments.length,args=new "
                   "Array(_len),_key=0;_key<_len;_key++){args[_key]=arguments[_key]}return args}"},
      {.input = "function f(a, ...[b, c]) {}",
       .readable = "function f(a) {\n    for(var _len = arguments.length, _tmp = new Array(_len > "
                   "1 ? _len - 1 : 0), _key = 1; _key < _len; _key++){\n        _tmp[_key - 1] = "
                   "arguments[_key];\n    }\n    let [b, c] = _tmp;\n}\n",
       .minified = "function f(a){for(var _len=arguments.length,_tmp=new "
                   "Array(_len>1?_len-1:0),_key=1;_key<_len;_key++){_tmp[_key-1]=arguments[_key]}"
                   "let[b,c]=_tmp}"},
      {.input = "function f({ a }, b = 2) {}",
       .readable = "function f(param) {\n    let { a } = param, b = arguments.length > 1 && "
                   "arguments[1] !== void 0 ? arguments[1] : 2;\n}\n",
       .minified = "function f(param){let{a}=param,b=arguments.length>1&&arguments[1]!==void "
                   "0?arguments[1]:2}"},
      {.input = "function f([a] = [1], { b } = {}) {}",
       .options = {.loose = true},
       .readable = "function f(param, param1) {\n    let [a] = param === void 0 ? [\n        1\n   "
                   " ] : param;\n    let { b } = param1 === void 0 ? {} : param1;\n}\n",
       .minified = "function f(param,param1){let[a]=param===void 0?[1]:param;let{b}=param1===void "
                   "0?{}:param1}"},
      {.input = "var o = { set x(v = 1) {} }; class C { set #y(v = 1) {} }",
       .readable = "var o = {\n    set x (v){\n        if (v === void 0) v = 1;\n    }\n};\nclass "
                   "C {\n    set #y(v) {\n        if (v === void 0) v = 1;\n    }\n}\n",
       .minified = "var o={set x(v){if(v===void 0)v=1}};class C{set #y(v){if(v===void 0)v=1}}"},
      {.input = "async function f(a = 1) {} function* g(...r) {} var h = async (a = 1) => a;",
       .readable = "async function f(a = 1) {}\nfunction* g(...r) {}\nvar h = async (a = 1)=>a;\n",
       .minified = "async function f(a=1){}function*g(...r){}var h=async(a=1)=>a;"},
      {.input = "try {} catch ({ message }) {} try {} catch (e) {}",
       .readable = "try {} catch (param) {\n    let { message } = param;\n}\ntry {} catch (e) {}\n",
       .minified = "try{}catch(param){let{message}=param}try{}catch(e){}"},
      {.input = "var f = (a = 1) => a;",
       .readable = "var f = function() {\n    let a = arguments.length > 0 && arguments[0] !== "
                   "void 0 ? arguments[0] : 1;\n    return a;\n};\n",
       .minified = "var f=function(){let a=arguments.length>0&&arguments[0]!==void "
                   "0?arguments[0]:1;return a};"},
      {.input = "var f = (a = 1) => a;",
       .options = {.loose = true},
       .readable = "var f = (a)=>{\n    if (a === void 0) a = 1;\n    return a;\n};\n",
       .minified = "var f=a=>{if(a===void 0)a=1;return a};"},
      {.input = "var f = ([a]) => a, g = (a) => a;",
       .readable = "var f = (param)=>{\n    let [a] = param;\n    return a;\n}, g = (a)=>a;\n",
       .minified = "var f=param=>{let[a]=param;return a},g=a=>a;"},
      {.input = "function g() { return (...r) => this.x + r.length; }",
       .readable =
           "function g() {\n    var _this = this;\n    return function() {\n        for(var _len = "
           "arguments.length, r = new Array(_len), _key = 0; _key < _len; _key++){\n            "
           "r[_key] = arguments[_key];\n        }\n        return _this.x + r.length;\n    };\n}\n",
       .minified =
           "function g(){var _this=this;return function(){for(var _len=arguments.length,r=new "
           "Array(_len),_key=0;_key<_len;_key++){r[_key]=arguments[_key]}return "
           "_this.x+r.length}}"},
      {.input = "class A { f = (...r) => this; static g = (...r) => this; }",
       .readable = "var _this = this;\nclass A {\n    f = (()=>{\n        var _this = this;\n      "
                   "  return function() {\n            for(var _len = arguments.length, r = new "
                   "Array(_len), _key = 0; _key < _len; _key++){\n                r[_key] = "
                   "arguments[_key];\n            }\n            return _this;\n        };\n    "
                   "})();\n    static g = function() {\n        for(var _len = arguments.length, r "
                   "= new Array(_len), _key = 0; _key < _len; _key++){\n            r[_key] = "
                   "arguments[_key];\n        }\n        return _this;\n    };\n}\n",
       .minified = "var _this=this;class A{f=(()=>{var _this=this;return function(){for(var "
                   "_len=arguments.length,r=new "
                   "Array(_len),_key=0;_key<_len;_key++){r[_key]=arguments[_key]}return "
                   "_this}})();static g=function(){for(var _len=arguments.length,r=new "
                   "Array(_len),_key=0;_key<_len;_key++){r[_key]=arguments[_key]}return _this}}"},
      {.input = "class A extends B { constructor(a = 1) { super(); f((...r) => this); } }",
       .readable =
           "class A extends B {\n    constructor(a = 1){\n        var _this;\n        super(), "
           "_this = this;\n        f(function() {\n            for(var _len = arguments.length, r "
           "= new Array(_len), _key = 0; _key < _len; _key++){\n                r[_key] = "
           "arguments[_key];\n            }\n            return _this;\n        });\n    }\n}\n",
       .minified = "class A extends B{constructor(a=1){var "
                   "_this;super(),_this=this;f(function(){for(var _len=arguments.length,r=new "
                   "Array(_len),_key=0;_key<_len;_key++){r[_key]=arguments[_key]}return _this})}}"},
  };
  ast::testing::run_pass_table(Harness{}, rows, [](const ParamOptions& o) {
    // Takes the unresolved mark as the arrow pass does, and rewrites arrows that use `arguments`
    // by itself: no arrow pass runs in this table, yet rows expect `_this`, even the assignment
    // after `super()`.
    return InHelperRecord<ParametersPass>(
        parameters_pass(o.loose, ast::testing::row_context().unresolved_mark));
  });
}

}  // namespace
}  // namespace quarn::compat::es2015
