// Block-level functions, function names and computed keys.

#include <gtest/gtest.h>

#include "quarn/ecma/compat/es2015/block_scoped_fn.h"
#include "quarn/ecma/compat/es2015/computed_props.h"
#include "quarn/ecma/compat/es2015/function_name.h"
#include "quarn/ecma/testing/harness.h"
#include "support.h"

namespace quarn::compat::es2015 {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;
using testing::InHelperRecord;

// The function expression takes the declaration's own identifier, so the two
// name one binding on purpose.
TEST(BlockScopedFn, Table) {
  // A moved function becomes a let at the head of its block, since a let is unreadable above its
  // own line: `foo()` comes first in the input of row one and would throw if the let stayed below
  // it. The order is strings, lets, then the rest, so `a(); "x"; function b() {}` prints as "x",
  // b, a(). A declaration directly in a function's body stays, as `inner` does, while `inner2`
  // inside the if moves; an arrow's body counts as a block. In the arrow row "use strict" stays
  // behind a(), because at the head of the body it would become a directive.
  const PassRow<> rows[] = {
      {.input = "{ foo(); function foo() {} }",
       .readable = "{\n    let foo = function foo() {};\n    foo();\n}",
       .minified = "{let foo=function foo(){};foo()}"},
      {.input = "{ function f() { return f(); } g(); }",
       .readable = "{\n    function f() {\n        return f();\n    }\n    g();\n}",
       .minified = "{function f(){return f()}g()}"},
      {.input = "{ a(); \"x\"; function b() {} }",
       .readable = "{\n    \"x\";\n    let b = function b() {};\n    a();\n}",
       .minified = "{\"x\";let b=function b(){};a()}"},
      {.input = "function outer() { function inner() {} if (c) { function inner2() {} } }",
       .readable = "function outer() {\n    function inner() {}\n    if (c) {\n        let inner2 "
                   "= function inner2() {};\n    }\n}\n",
       .minified = "function outer(){function inner(){}if(c){let inner2=function inner2(){}}}"},
      {.input = "var h = () => { g(); function h2() {} };",
       .readable = "var h = ()=>{\n    let h2 = function h2() {};\n    g();\n};\n",
       .minified = "var h=()=>{let h2=function h2(){};g()};"},
      // Without a function the strings still go to the front; a block
      // that keeps its order is left as it is.
      {.input = "{ a(); \"x\"; b(); }",
       .readable = "{\n    \"x\";\n    a();\n    b();\n}",
       .minified = "{\"x\";a();b()}"},
      {.input = "{ \"x\"; a(); \"use strict\"; }",
       .readable = "{\n    \"x\";\n    a();\n    \"use strict\";\n}",
       .minified = "{\"x\";a();\"use strict\"}"},
      {.input = "var k = () => { a(); \"use strict\"; function b() {} };",
       .readable =
           "var k = ()=>{\n    let b = function b() {};\n    a();\n    \"use strict\";\n};\n",
       .minified = "var k=()=>{let b=function b(){};a();\"use strict\"};"},
      // A name seen anywhere inside its function, in a default or an inner
      // arrow, keeps the declaration; a block inside one that moves is
      // reordered too.
      {.input = "{ function f(a = () => f) {} function g() { { h(); function i() {} } } "
                "function j() { if (c) { function k() {} } return () => j; } }",
       .readable =
           "{\n    let g = function g() {\n        {\n            let i = function i() {};\n "
           "           h();\n        }\n    };\n    function f(a = ()=>f) {}\n    function "
           "j() {\n        if (c) {\n            let k = function k() {};\n        }\n    "
           "    return ()=>j;\n    }\n}",
       .minified = "{let g=function g(){{let i=function i(){};h()}};function f(a=()=>f){}function "
                   "j(){if(c){let k=function k(){}}return()=>j}}"},
  };
  Harness h{};
  // The expected outputs write one name in two declaring places, as in `let b=function b(){}`, so
  // this table runs without the binding check. The other tables here keep the default, even the
  // function name table, whose output has the same printed shape. Set it before the harness is
  // handed to the table run.
  h.check_bindings = false;
  // The callback builds the pass from a row's options. These rows have none to vary, so the
  // NoOptions argument goes unnamed and unused.
  ast::testing::run_pass_table(h, rows, [](const NoOptions&) {
    // The pass is wrapped so that it runs with a helper record around it, like the other passes
    // tested here, although none of the expected outputs above contains a helper call.
    return InHelperRecord<BlockScopedFunctionsPass, true>(block_scoped_fn());
  });
}

// Only a function or class written directly is named, as the language names
// it at run time: not one behind a comma, a condition or an arrow.
TEST(FunctionName, Table) {
  // A name is added only where it cannot capture a read. `f = function () { return f; }` stays
  // anonymous, because an inner f would hide the outer one and a later assignment to f would go
  // unseen. With `var f` the function is named instead, but with an identifier of its own, printed
  // as f1, so the body still reads the variable. Compound assignments and member targets give no
  // name. In an object literal a plain key names a function but not a class, and string or
  // computed keys name nothing. The key `default` is reserved, so its function becomes _default.
  const PassRow<> rows[] = {
      {.input = "var f = function () {};",
       .readable = "var f = function f() {};\n",
       .minified = "var f=function f(){};"},
      {.input = "let Point = class {};",
       .readable = "let Point = class Point {\n};\n",
       .minified = "let Point=class Point{};"},
      {.input = "f = function () {};",
       .readable = "f = function f() {};\n",
       .minified = "f=function f(){};"},
      {.input = "f += function () {}; o.f = function () {};",
       .readable = "f += function() {};\no.f = function() {};\n",
       .minified = "f+=function(){};o.f=function(){};"},
      {.input = "f = function () { return f; };",
       .readable = "f = function() {\n    return f;\n};\n",
       .minified = "f=function(){return f};"},
      {.input = "var f = function () { return f; };",
       .readable = "var f = function f1() {\n    return f;\n};\n",
       .minified = "var f=function f1(){return f};"},
      {.input = "var a = b ? function () {} : function () {};",
       .readable = "var a = b ? function() {} : function() {};\n",
       .minified = "var a=b?function(){}:function(){};"},
      {.input = "var a = foo(function () {}); var c = [function () {}]; var d = !function () {};",
       .readable = "var a = foo(function() {});\nvar c = [\n    function() {}\n];\nvar d = "
                   "!function() {};\n",
       .minified = "var a=foo(function(){});var c=[function(){}];var d=!function(){};"},
      {.input = "var a = (0, function () {});",
       .readable = "var a = (0, function() {});\n",
       .minified = "var a=(0,function(){});"},
      {.input = "var a = () => function () {};",
       .readable = "var a = ()=>function() {};\n",
       .minified = "var a=()=>function(){};"},
      {.input = "var a = function b() {};",
       .readable = "var a = function b() {};\n",
       .minified = "var a=function b(){};"},
      {.input = "var o = { default: function () {} };",
       .readable = "var o = {\n    default: function _default() {}\n};\n",
       .minified = "var o={default:function _default(){}};"},
      {.input = "var o = { \"x\": function () {}, [k]: function () {}, x: class {} };",
       .readable = "var o = {\n    \"x\": function() {},\n    [k]: function() {},\n    x: class "
                   "{\n    }\n};\n",
       .minified = "var o={\"x\":function(){},[k]:function(){},x:class{}};"},
      {.input = "var value = function () {};",
       .readable = "var value = function value() {};\n",
       .minified = "var value=function value(){};"},
      // Nested assignments: the outer question takes the names the inner ones read.
      {.input = "x = function () { y = function () { return x; }; };",
       .readable = "x = function() {\n    y = function y() {\n        return x;\n    };\n};\n",
       .minified = "x=function(){y=function y(){return x}};"},
      {.input = "x = function () { y = class { m() { return x; } }; z = function () {}; };",
       .readable = "x = function() {\n    y = class y {\n        m() {\n            return x;\n"
                   "        }\n    };\n    z = function z() {};\n};\n",
       .minified = "x=function(){y=class y{m(){return x}};z=function z(){}};"},
      {.input =
           "x = function () { y = function () { return y; }; return z; }; z = function () { x = "
           "function () {}; };",
       .readable =
           "x = function x() {\n    y = function() {\n        return y;\n    };\n    return "
           "z;\n};\nz = function z() {\n    x = function x() {};\n};\n",
       .minified =
           "x=function x(){y=function(){return y};return z};z=function z(){x=function x(){}};"},
  };
  // The harness keeps its defaults here, so the binding check stays on and covers the case printed
  // as f1, where the variable and the function's own name must remain two separate bindings.
  ast::testing::run_pass_table(Harness{}, rows, [](const NoOptions&) {
    // The second template argument is true here and for the block-level functions, while the
    // computed keys test leaves it at its default. Keep it in step with the pass when copying a
    // test.
    return InHelperRecord<FunctionNamePass, true>(function_name());
  });
}

// A reserved word cannot name the function: it gets an underscore.
TEST(FunctionName, ReservedWordsInScripts) {
  // The variable keeps its name and only the function expression is changed: `var yield` stays and
  // the function becomes `_yield`. The prefix is the one that turns the key `default` into
  // `_default` in the table above, but here the reserved word is the variable's own name, which a
  // key never tests.
  const PassRow<> rows[] = {
      {.input = "var yield = function () {};",
       .readable = "var yield = function _yield() {};\n",
       .minified = "var yield=function _yield(){};"},
  };
  Harness h{};
  // Module code is strict, and strict code does not allow `yield` as a variable name, so the input
  // is valid only as a script. This is why the row has its own test and harness instead of a place
  // in the main table.
  h.module = false;
  // The harness with the script setting is passed on here; a fresh `Harness{}` in its place, as in
  // the main table, would drop that setting.
  ast::testing::run_pass_table(h, rows, [](const NoOptions&) {
    return InHelperRecord<FunctionNamePass, true>(function_name());
  });
}

// Keys with effects in accessors are evaluated once; accessors are defined
// before the next plain property, so keys keep their order.
TEST(ComputedProps, Table) {
  // The literal is split at its first computed key: what precedes it stays in place, so `{a: 1,
  // [k]: 2}` becomes `_define_property({a:1},k,2)`. One remaining property needs no temporary
  // because the helper's result is the object; more of them give a sequence that ends in `_obj`.
  // Loose mode assigns instead and takes a temporary even for one property. Accessors after the
  // split collect in `_mutatorMap`, where a get and set of g share one entry; the map is emptied
  // once defined, so g is not defined again along with g2. Nested literals are numbered from the
  // inside: `_obj`, then `_obj1`.
  const PassRow<ComputedPropsConfig> rows[] = {
      {.input = "var o = {[k]: 1};",
       .readable = "var o = _define_property({}, k, 1);\n",
       .minified = "var o=_define_property({},k,1);"},
      {.input = "var o = {[k]: 1};",
       .options = {.loose = true},
       .readable = "var _obj;\nvar o = (_obj = {}, _obj[k] = 1, _obj);\n",
       .minified = "var _obj;var o=(_obj={},_obj[k]=1,_obj);"},
      {.input = "var o = {a: 1, [k]: 2};",
       .readable = "var o = _define_property({\n    a: 1\n}, k, 2);\n",
       .minified = "var o=_define_property({a:1},k,2);"},
      {.input = "var o = {a: 1, [k]: 2, b};",
       .readable = "var _obj;\nvar o = (_obj = {\n    a: 1\n}, _define_property(_obj, k, 2), "
                   "_define_property(_obj, \"b\", b), _obj);\n",
       .minified =
           "var _obj;var "
           "o=(_obj={a:1},_define_property(_obj,k,2),_define_property(_obj,\"b\",b),_obj);"},
      {.input = "var o = {[k]: 1, get g() { return 2; }};",
       .readable = "var _obj, _mutatorMap;\nvar o = (_obj = {}, _mutatorMap = {}, "
                   "_define_property(_obj, k, 1), _mutatorMap[\"g\"] = _mutatorMap[\"g\"] || {}, "
                   "_mutatorMap[\"g\"].get = function() {\n    return 2;\n}, "
                   "_define_enumerable_properties(_obj, _mutatorMap), _obj);\n",
       .minified = "var _obj,_mutatorMap;var "
                   "o=(_obj={},_mutatorMap={},_define_property(_obj,k,1),_mutatorMap[\"g\"]=_"
                   "mutatorMap[\"g\"]||{},_mutatorMap[\"g\"].get=function(){return "
                   "2},_define_enumerable_properties(_obj,_mutatorMap),_obj);"},
      {.input = "var o = {[k]: 1, b: 2, 3: 4};",
       .options = {.loose = true},
       .readable = "var _obj;\nvar o = (_obj = {}, _obj[k] = 1, _obj.b = 2, _obj[3] = 4, _obj);\n",
       .minified = "var _obj;var o=(_obj={},_obj[k]=1,_obj.b=2,_obj[3]=4,_obj);"},
      {.input = "var o = {get a() {}, [k]: 1};",
       .readable = "var o = _define_property({\n    get a () {}\n}, k, 1);\n",
       .minified = "var o=_define_property({get a(){}},k,1);"},
      {.input = "var o = {a: function () { var {[k]: v} = o; }};",
       .readable =
           "var o = _define_property({}, \"a\", function() {\n    var { [k]: v } = o;\n});\n",
       .minified = "var o=_define_property({},\"a\",function(){var{[k]:v}=o});"},
      {.input = "var o = {get [k]() {}};",
       .readable =
           "var _key, _obj, _mutatorMap;\nvar o = (_obj = {}, _mutatorMap = {}, _mutatorMap[_key = "
           "_to_property_key(k)] = _mutatorMap[_key] || {}, _mutatorMap[_key].get = function() {}, "
           "_define_enumerable_properties(_obj, _mutatorMap), _obj);\n",
       .minified = "var _key,_obj,_mutatorMap;var "
                   "o=(_obj={},_mutatorMap={},_mutatorMap[_key=_to_property_key(k)]=_mutatorMap[_"
                   "key]||{},_mutatorMap[_key].get=function(){},_define_enumerable_properties(_obj,"
                   "_mutatorMap),_obj);"},
      {.input = "var o = {get [f()]() {}, set [f()](v) {}};",
       .readable = "var _key, _key1, _obj, _mutatorMap;\nvar o = (_obj = {}, _mutatorMap = {}, "
                   "_mutatorMap[_key = _to_property_key(f())] = _mutatorMap[_key] || {}, "
                   "_mutatorMap[_key].get = function() {}, _mutatorMap[_key1 = "
                   "_to_property_key(f())] = _mutatorMap[_key1] || {}, _mutatorMap[_key1].set = "
                   "function(v) {}, _define_enumerable_properties(_obj, _mutatorMap), _obj);\n",
       .minified = "var _key,_key1,_obj,_mutatorMap;var "
                   "o=(_obj={},_mutatorMap={},_mutatorMap[_key=_to_property_key(f())]=_mutatorMap[_"
                   "key]||{},_mutatorMap[_key].get=function(){},_mutatorMap[_key1=_to_property_key("
                   "f())]=_mutatorMap[_key1]||{},_mutatorMap[_key1].set=function(v){},_define_"
                   "enumerable_properties(_obj,_mutatorMap),_obj);"},
      {.input = "var o = {[a]: {[b]: 1, c: 2}, d: 3};",
       .readable = "var _obj, _obj1;\nvar o = (_obj1 = {}, _define_property(_obj1, a, (_obj = {}, "
                   "_define_property(_obj, b, 1), _define_property(_obj, \"c\", 2), _obj)), "
                   "_define_property(_obj1, \"d\", 3), _obj1);\n",
       .minified = "var _obj,_obj1;var "
                   "o=(_obj1={},_define_property(_obj1,a,(_obj={},_define_property(_obj,b,1),_"
                   "define_property(_obj,\"c\",2),_obj)),_define_property(_obj1,\"d\",3),_obj1);"},
      {.input = "function f() { return {[k]: 1, m() { return 2; }}; }",
       .readable =
           "function f() {\n    var _obj;\n    return _obj = {}, _define_property(_obj, k, 1), "
           "_define_property(_obj, \"m\", function() {\n        return 2;\n    }), _obj;\n}\n",
       .minified = "function f(){var _obj;return "
                   "_obj={},_define_property(_obj,k,1),_define_property(_obj,\"m\",function(){"
                   "return 2}),_obj}"},
      {.input = "export default {[k]: 1, a: 2};",
       .readable = "var _obj;\nexport default (_obj = {}, _define_property(_obj, k, 1), "
                   "_define_property(_obj, \"a\", 2), _obj);\n",
       .minified =
           "var _obj;export "
           "default(_obj={},_define_property(_obj,k,1),_define_property(_obj,\"a\",2),_obj);"},
      {.input = "var o = {a: 1};",
       .readable = "var o = {\n    a: 1\n};\n",
       .minified = "var o={a:1};"},
      {.input = "var o = {[k]: 1, get g() {}, set g(v) {}, c: 3, get g2() {}};",
       .readable =
           "var _obj, _mutatorMap;\nvar o = (_obj = {}, _mutatorMap = {}, _define_property(_obj, "
           "k, 1), _mutatorMap[\"g\"] = _mutatorMap[\"g\"] || {}, _mutatorMap[\"g\"].get = "
           "function() {}, _mutatorMap[\"g\"] = _mutatorMap[\"g\"] || {}, _mutatorMap[\"g\"].set = "
           "function(v) {}, _define_enumerable_properties(_obj, _mutatorMap), _mutatorMap = {}, "
           "_define_property(_obj, \"c\", 3), _mutatorMap[\"g2\"] = _mutatorMap[\"g2\"] || {}, "
           "_mutatorMap[\"g2\"].get = function() {}, _define_enumerable_properties(_obj, "
           "_mutatorMap), _obj);\n",
       .minified = "var _obj,_mutatorMap;var "
                   "o=(_obj={},_mutatorMap={},_define_property(_obj,k,1),_mutatorMap[\"g\"]=_"
                   "mutatorMap[\"g\"]||{},_mutatorMap[\"g\"].get=function(){},_mutatorMap[\"g\"]=_"
                   "mutatorMap[\"g\"]||{},_mutatorMap[\"g\"].set=function(v){},_define_enumerable_"
                   "properties(_obj,_mutatorMap),_mutatorMap={},_define_property(_obj,\"c\",3),_"
                   "mutatorMap[\"g2\"]=_mutatorMap[\"g2\"]||{},_mutatorMap[\"g2\"].get=function(){}"
                   ",_define_enumerable_properties(_obj,_mutatorMap),_obj);"},
  };
  Harness h{};
  // The rows expect bare calls to _define_property, _to_property_key and
  // _define_enumerable_properties, with neither a definition nor an import in front of them. A row
  // that printed either would no longer match, so this stays set for the whole table.
  h.external_helpers = true;
  // Unlike the other tables, this one passes each row's options on to the pass. A row without
  // `.options` gets the default config and so the helper calls; the rows with `.loose = true` get
  // plain assignments. The same input `{[k]: 1}` appears under both settings:
  // `_define_property({},k,1)` by default, and `(_obj={},_obj[k]=1,_obj)` when loose.
  ast::testing::run_pass_table(h, rows, [](const ComputedPropsConfig& c) {
    // The config is handed over when the pass is made, so a pass built for a loose row cannot be
    // reused for a default one.
    return InHelperRecord<ComputedPropsPass>(computed_props(c));
  });
}

}  // namespace
}  // namespace quarn::compat::es2015
