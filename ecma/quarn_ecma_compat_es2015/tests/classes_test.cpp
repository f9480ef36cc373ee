// Class lowering: every form a class can take, the constructor rewrites and
// the four assumptions. Behaviour is checked by running compiled code in the
// add-on tests; these rows fix the exact shapes.

#include "quarn/ecma/compat/es2015/classes.h"

#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"
#include "support.h"

namespace quarn::compat::es2015 {
namespace {

using ast::testing::Harness;
using ast::testing::PassRow;
using testing::InHelperRecord;

// The tables pass this callable rather than a finished pass, which lets rows with different
// options share one table: the pass is built from whatever flags it is given. It captures nothing,
// and it has to stand above SynthesizedKeys, whose constructor calls it.
auto make = [](const ClassLoweringFlags& flags) {
  // Read inside the lambda rather than kept in a namespace-scope variable. A stored value would be
  // taken during static initialisation, before any test body runs, and would not follow the row
  // context in force when the pass is built.
  Mark unresolved = ast::testing::row_context().unresolved_mark;
  // The syntax context is made from the row's own unresolved mark, so the lowering works with the
  // same mark as the row; a freshly made one would be a different mark. Helpers such as
  // _class_call_check appear in the expected texts by bare name, with no import or definition
  // beside them.
  return InHelperRecord<ClassLowering>(
      classes(std::nullopt, flags, SyntaxContext::empty().apply_mark(unresolved)));
};

// A class with nothing to attach becomes a bare function expression, as in `let A=function
// A(){...}`. Once it has methods or a superclass it is built inside a function that is called on
// the spot: the constructor is declared there, the methods are attached, and A is returned. The
// outer binding is `let` because a class declaration is block scoped and unusable before it runs;
// `var` or a hoisted function declaration would change both.
TEST(Classes, Declarations) {
  // Class bodies are strict, so the lowered code carries its own directive unless the surroundings
  // are strict already. With `"use strict"` first in the program the inner copy is dropped. In
  // `a(); "use strict"; class A {}` the string follows a statement, is therefore no directive, and
  // the inner copy stays. Methods refer to the inner function A, not to the outer `let`: after `A
  // = 1` the method self still returns the class.
  const PassRow<ClassLoweringFlags> rows[] = {
      {.input = "class A {}",
       .readable =
           "let A = function A() {\n    \"use strict\";\n    _class_call_check(this, A);\n};\n",
       .minified = "let A=function A(){\"use strict\";_class_call_check(this,A)};"},
      {.input = "\"use strict\";\nclass A {}",
       .readable = "\"use strict\";\nlet A = function A() {\n    _class_call_check(this, A);\n};\n",
       .minified = "\"use strict\";let A=function A(){_class_call_check(this,A)};"},
      {.input = "a();\n\"use strict\";\nclass A {}",
       .readable = "a();\n\"use strict\";\nlet A = function A() {\n    \"use strict\";\n    "
                   "_class_call_check(this, A);\n};\n",
       .minified =
           "a();\"use strict\";let A=function A(){\"use strict\";_class_call_check(this,A)};"},
      {.input = "class A { m() {} }",
       .readable = "let A = function() {\n    \"use strict\";\n    function A() {\n        "
                   "_class_call_check(this, A);\n    }\n    _create_class(A, [\n        {\n        "
                   "    key: \"m\",\n            value: function m() {}\n        }\n    ]);\n    "
                   "return A;\n}();\n",
       .minified = "let A=function(){\"use strict\";function "
                   "A(){_class_call_check(this,A)}_create_class(A,[{key:\"m\",value:function "
                   "m(){}}]);return A}();"},
      {.input = "class A extends B {}",
       .readable = "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function "
                   "A() {\n        _class_call_check(this, A);\n        return _call_super(this, "
                   "A, arguments);\n    }\n    return A;\n}(B);\n",
       .minified =
           "let A=function(B){\"use strict\";_inherits(A,B);function "
           "A(){_class_call_check(this,A);return _call_super(this,A,arguments)}return A}(B);"},
      {.input = "class A extends Error {}",
       .readable =
           "let A = function(Error) {\n    \"use strict\";\n    _inherits(A, Error);\n    function "
           "A() {\n        _class_call_check(this, A);\n        return _call_super(this, A, "
           "arguments);\n    }\n    return A;\n}(_wrap_native_super(Error));\n",
       .minified = "let A=function(Error){\"use strict\";_inherits(A,Error);function "
                   "A(){_class_call_check(this,A);return _call_super(this,A,arguments)}return "
                   "A}(_wrap_native_super(Error));"},
      {.input = "class A extends ns.Error {}",
       .readable = "let A = function(_ns_Error) {\n    \"use strict\";\n    _inherits(A, "
                   "_ns_Error);\n    function A() {\n        _class_call_check(this, A);\n        "
                   "return _call_super(this, A, arguments);\n    }\n    return A;\n}(ns.Error);\n",
       .minified = "let A=function(_ns_Error){\"use strict\";_inherits(A,_ns_Error);function "
                   "A(){_class_call_check(this,A);return _call_super(this,A,arguments)}return "
                   "A}(ns.Error);"},
      {.input = "class A extends (class {}) {}",
       .readable = "let A = function(_superClass) {\n    \"use strict\";\n    _inherits(A, "
                   "_superClass);\n    function A() {\n        _class_call_check(this, A);\n       "
                   " return _call_super(this, A, arguments);\n    }\n    return A;\n}(function "
                   "_class() {\n    \"use strict\";\n    _class_call_check(this, _class);\n});\n",
       .minified = "let A=function(_superClass){\"use strict\";_inherits(A,_superClass);function "
                   "A(){_class_call_check(this,A);return _call_super(this,A,arguments)}return "
                   "A}(function _class(){\"use strict\";_class_call_check(this,_class)});"},
      {.input = "export class A {}",
       .readable = "export let A = function A() {\n    \"use strict\";\n    "
                   "_class_call_check(this, A);\n};\n",
       .minified = "export let A=function A(){\"use strict\";_class_call_check(this,A)};"},
      {.input = "export default class {}",
       .readable = "let _default = function _default() {\n    \"use strict\";\n    "
                   "_class_call_check(this, _default);\n};\n"
                   "(Object.getOwnPropertyDescriptor(_default, \"name\") || {}).configurable !== "
                   "false && Object.defineProperty(_default, \"name\", {\n    value: "
                   "\"default\"\n});\nexport { _default as default };\n",
       .minified = "let _default=function _default(){\"use "
                   "strict\";_class_call_check(this,_default)};(Object.getOwnPropertyDescriptor("
                   "_default,\"name\")||{}).configurable!==false&&Object.defineProperty(_default,"
                   "\"name\",{value:\"default\"});export{_default as default};"},
      {.input = "export default class B { m() { return B; } }",
       .readable =
           "let B = function() {\n    \"use strict\";\n    function B() {\n        "
           "_class_call_check(this, B);\n    }\n    _create_class(B, [\n        {\n            "
           "key: \"m\",\n            value: function m() {\n                return B;\n            "
           "}\n        }\n    ]);\n    return B;\n}();\nexport { B as default };\n",
       .minified = "let B=function(){\"use strict\";function "
                   "B(){_class_call_check(this,B)}_create_class(B,[{key:\"m\",value:function "
                   "m(){return B}}]);return B}();export{B as default};"},
      {.input = "class A { static self() { return A; } }\nA = 1;",
       .readable = "let A = function() {\n    \"use strict\";\n    function A() {\n        "
                   "_class_call_check(this, A);\n    }\n    _create_class(A, null, [\n        {\n  "
                   "          key: \"self\",\n            value: function self() {\n               "
                   " return A;\n            }\n        }\n    ]);\n    return A;\n}();\nA = 1;\n",
       .minified = "let A=function(){\"use strict\";function "
                   "A(){_class_call_check(this,A)}_create_class(A,null,[{key:\"self\",value:"
                   "function self(){return A}}]);return A}();A=1;"},
      {.input = "function f() { class A {} return A; }",
       .readable = "function f() {\n    let A = function A() {\n        \"use strict\";\n        "
                   "_class_call_check(this, A);\n    };\n    return A;\n}\n",
       .minified =
           "function f(){let A=function A(){\"use strict\";_class_call_check(this,A)};return A}"},
      {.input = "(class { m() {} });",
       .readable = "(function() {\n    \"use strict\";\n    function _class() {\n        "
                   "_class_call_check(this, _class);\n    }\n    _create_class(_class, [\n        "
                   "{\n            key: \"m\",\n            value: function m() {}\n        }\n    "
                   "]);\n    return _class;\n})();\n",
       .minified = "(function(){\"use strict\";function "
                   "_class(){_class_call_check(this,_class)}_create_class(_class,[{key:\"m\",value:"
                   "function m(){}}]);return _class})();"},
      // Members of the class-properties pass keep the class as it is (lowered
      // as a class, they would be lost).
      {.input = "class A { x = 1; static {} m() {} }",
       .readable = "class A {\n    x = 1;\n    static{}\n    m() {}\n}\n",
       .minified = "class A{x=1;static{}m(){}}"},
      {.input = "let B = class { #p; m() { return this.#p; } }; class C { m() {} }",
       .readable =
           "let B = class B {\n    #p;\n    m() {\n        return this.#p;\n    }\n};\nlet C = "
           "function() {\n    \"use strict\";\n    function C() {\n        "
           "_class_call_check(this, C);\n    }\n    _create_class(C, [\n        {\n        "
           "    key: \"m\",\n            value: function m() {}\n        }\n    ]);\n    "
           "return C;\n}();\n",
       .minified = "let B=class B{#p;m(){return this.#p}};let C=function(){\"use strict\";function "
                   "C(){_class_call_check(this,C)}_create_class(C,[{key:\"m\",value:function "
                   "m(){}}]);return C}();"},
  };
  // The superclass is evaluated once, as an argument, and the parameter is named after the
  // expression: `B` gives B, `ns.Error` gives _ns_Error, a class expression gives _superClass. The
  // bare `Error` is wrapped in _wrap_native_super, the member access is not. A nameless default
  // export becomes _default and then has its name set to "default"; the configurable check avoids
  // the TypeError that redefining a locked property can raise. Keeping a class unlowered is
  // decided per class: B with #p stays, though it is given its name, while C beside it is lowered.
  ast::testing::run_pass_table(Harness{}, rows, make);
}

// An anonymous class needs an identifier, because the constructor refers to itself in
// _class_call_check(this, A). It is taken from the place the class is assigned to where JavaScript
// would name the class after that place and the name can serve as a function's identifier. Failing
// either condition, the fallback is _class. These classes have no members, so the rows show the
// bare function form and the name is what varies.
TEST(Classes, Naming) {
  // `=` and `||=` name the class A, and so do a parameter default, a destructuring default and a
  // property key. `+=` does not, since JavaScript gives no name on compound arithmetic, and `a.b
  // =` does not, since its target is no plain identifier. String keys count if they could be
  // identifiers: "B" gives B, while "if", "a-b" and 1 give _class, because `function if()`,
  // `function a-b()` and `function 1()` would not parse.
  const PassRow<ClassLoweringFlags> rows[] = {
      {.input = "var A = class {};",
       .readable =
           "var A = function A() {\n    \"use strict\";\n    _class_call_check(this, A);\n};\n",
       .minified = "var A=function A(){\"use strict\";_class_call_check(this,A)};"},
      {.input = "A = class {};",
       .readable = "A = function A() {\n    \"use strict\";\n    _class_call_check(this, A);\n};\n",
       .minified = "A=function A(){\"use strict\";_class_call_check(this,A)};"},
      {.input = "A ||= class {};",
       .readable =
           "A ||= function A() {\n    \"use strict\";\n    _class_call_check(this, A);\n};\n",
       .minified = "A||=function A(){\"use strict\";_class_call_check(this,A)};"},
      {.input = "function f(A = class {}) {}",
       .readable = "function f(A = function A() {\n    \"use strict\";\n    "
                   "_class_call_check(this, A);\n}) {}\n",
       .minified = "function f(A=function A(){\"use strict\";_class_call_check(this,A)}){}"},
      {.input = "({ A = class {} } = o);",
       .readable = "({ A = function A() {\n    \"use strict\";\n    _class_call_check(this, A);\n} "
                   "} = o);\n",
       .minified = "({A=function A(){\"use strict\";_class_call_check(this,A)}}=o);"},
      {.input = "({ A: class {} });",
       .readable = "({\n    A: function A() {\n        \"use strict\";\n        "
                   "_class_call_check(this, A);\n    }\n});\n",
       .minified = "({A:function A(){\"use strict\";_class_call_check(this,A)}});"},
      {.input = "({ \"B\": class {} });",
       .readable = "({\n    \"B\": function B() {\n        \"use strict\";\n        "
                   "_class_call_check(this, B);\n    }\n});\n",
       .minified = "({\"B\":function B(){\"use strict\";_class_call_check(this,B)}});"},
      {.input = "({ \"if\": class {} });",
       .readable = "({\n    \"if\": function _class() {\n        \"use strict\";\n        "
                   "_class_call_check(this, _class);\n    }\n});\n",
       .minified = "({\"if\":function _class(){\"use strict\";_class_call_check(this,_class)}});"},
      {.input = "({ if: class {} });",
       .readable = "({\n    if: function _class() {\n        \"use strict\";\n        "
                   "_class_call_check(this, _class);\n    }\n});\n",
       .minified = "({if:function _class(){\"use strict\";_class_call_check(this,_class)}});"},
      {.input = "({ \"a-b\": class {} });",
       .readable = "({\n    \"a-b\": function _class() {\n        \"use strict\";\n        "
                   "_class_call_check(this, _class);\n    }\n});\n",
       .minified = "({\"a-b\":function _class(){\"use strict\";_class_call_check(this,_class)}});"},
      {.input = "({ 1: class {} });",
       .readable = "({\n    1: function _class() {\n        \"use strict\";\n        "
                   "_class_call_check(this, _class);\n    }\n});\n",
       .minified = "({1:function _class(){\"use strict\";_class_call_check(this,_class)}});"},
      {.input = "A += class {};",
       .readable = "A += function _class() {\n    \"use strict\";\n    _class_call_check(this, "
                   "_class);\n};\n",
       .minified = "A+=function _class(){\"use strict\";_class_call_check(this,_class)};"},
      {.input = "a.b = class {};",
       .readable = "a.b = function _class() {\n    \"use strict\";\n    _class_call_check(this, "
                   "_class);\n};\n",
       .minified = "a.b=function _class(){\"use strict\";_class_call_check(this,_class)};"},
  };
  // The chosen name affects the function alone. In the object rows the property key is printed as
  // it was written, so `"if"` remains the key while its function is called _class. The array takes
  // its size from its initialiser, so a new row needs no count to be updated.
  ast::testing::run_pass_table(Harness{}, rows, make);
}

// _create_class receives the constructor, then a list of instance descriptors, then a list of
// static ones. Without static members the last list is left out; with static members alone, null
// holds the place of the instance list so that the static one stays third. A descriptor pairs a
// key with a value or with accessors. Members whose keys are known to be equal share one
// descriptor, and a later definition replaces what it overrides, as it would in the class itself.
TEST(Classes, Methods) {
  // Equal keys, case by case: `a() {} a() {}` leaves one value. `get a` with `set a` leaves one
  // entry holding both accessors. `get a` followed by `a() {}` leaves the value alone, and the
  // reverse order leaves the getter alone, since a JavaScript property descriptor may not mix a
  // value with accessors. `'a'() {} a() {}` counts as one key too, and the entry keeps the first
  // spelling, `'a'`, in the readable text; the compact text prints double quotes.
  const PassRow<ClassLoweringFlags> rows[] = {
      {.input = "class A { a() {} a() {} }",
       .readable = "let A = function() {\n    \"use strict\";\n    function A() {\n        "
                   "_class_call_check(this, A);\n    }\n    _create_class(A, [\n        {\n        "
                   "    key: \"a\",\n            value: function a() {}\n        }\n    ]);\n    "
                   "return A;\n}();\n",
       .minified = "let A=function(){\"use strict\";function "
                   "A(){_class_call_check(this,A)}_create_class(A,[{key:\"a\",value:function "
                   "a(){}}]);return A}();"},
      {.input = "class A { get a() {} set a(v) {} }",
       .readable = "let A = function() {\n    \"use strict\";\n    function A() {\n        "
                   "_class_call_check(this, A);\n    }\n    _create_class(A, [\n        {\n        "
                   "    key: \"a\",\n            get: function() {},\n            set: function(v) "
                   "{}\n        }\n    ]);\n    return A;\n}();\n",
       .minified = "let A=function(){\"use strict\";function "
                   "A(){_class_call_check(this,A)}_create_class(A,[{key:\"a\",get:function(){},set:"
                   "function(v){}}]);return A}();"},
      {.input = "class A { get a() {} a() {} }",
       .readable = "let A = function() {\n    \"use strict\";\n    function A() {\n        "
                   "_class_call_check(this, A);\n    }\n    _create_class(A, [\n        {\n        "
                   "    key: \"a\",\n            value: function a() {}\n        }\n    ]);\n    "
                   "return A;\n}();\n",
       .minified = "let A=function(){\"use strict\";function "
                   "A(){_class_call_check(this,A)}_create_class(A,[{key:\"a\",value:function "
                   "a(){}}]);return A}();"},
      {.input = "class A { a() {} get a() {} }",
       .readable =
           "let A = function() {\n    \"use strict\";\n    function A() {\n        "
           "_class_call_check(this, A);\n    }\n    _create_class(A, [\n        {\n            "
           "key: \"a\",\n            get: function() {}\n        }\n    ]);\n    return A;\n}();\n",
       .minified = "let A=function(){\"use strict\";function "
                   "A(){_class_call_check(this,A)}_create_class(A,[{key:\"a\",get:function(){}}]);"
                   "return A}();"},
      {.input = "class A { 'a'() {} a() {} }",
       .readable = "let A = function() {\n    \"use strict\";\n    function A() {\n        "
                   "_class_call_check(this, A);\n    }\n    _create_class(A, [\n        {\n        "
                   "    key: 'a',\n            value: function a() {}\n        }\n    ]);\n    "
                   "return A;\n}();\n",
       .minified = "let A=function(){\"use strict\";function "
                   "A(){_class_call_check(this,A)}_create_class(A,[{key:\"a\",value:function "
                   "a(){}}]);return A}();"},
      {.input = "class A { static [f()]() {} [g()]() {} }",
       .readable = "let A = function(_prop, _prop1) {\n    \"use strict\";\n    function A() {\n   "
                   "     _class_call_check(this, A);\n    }\n    _create_class(A, [\n        {\n   "
                   "         key: _prop1,\n            value: function() {}\n        }\n    ], [\n "
                   "       {\n            key: _prop,\n            value: function() {}\n        "
                   "}\n    ]);\n    return A;\n}(f(), g());\n",
       .minified = "let A=function(_prop,_prop1){\"use strict\";function "
                   "A(){_class_call_check(this,A)}_create_class(A,[{key:_prop1,value:function(){}}]"
                   ",[{key:_prop,value:function(){}}]);return A}(f(),g());"},
      {.input = "class A { [f()]() {} static [g()]() {} }",
       .readable = "let A = function() {\n    \"use strict\";\n    function A() {\n        "
                   "_class_call_check(this, A);\n    }\n    _create_class(A, [\n        {\n        "
                   "    key: f(),\n            value: function() {}\n        }\n    ], [\n        "
                   "{\n            key: g(),\n            value: function() {}\n        }\n    "
                   "]);\n    return A;\n}();\n",
       .minified = "let A=function(){\"use strict\";function "
                   "A(){_class_call_check(this,A)}_create_class(A,[{key:f(),value:function(){}}],[{"
                   "key:g(),value:function(){}}]);return A}();"},
      {.input = "class A { [this.k]() {} }",
       .readable = "let A = function(_prop) {\n    \"use strict\";\n    function A() {\n        "
                   "_class_call_check(this, A);\n    }\n    _create_class(A, [\n        {\n        "
                   "    key: _prop,\n            value: function() {}\n        }\n    ]);\n    "
                   "return A;\n}(this.k);\n",
       .minified = "let A=function(_prop){\"use strict\";function "
                   "A(){_class_call_check(this,A)}_create_class(A,[{key:_prop,value:function(){}}])"
                   ";return A}(this.k);"},
      {.input = "class A { delete() {} 'if'() {} 1() {} 2n() {} get [k]() {} }",
       .readable =
           "let A = function() {\n    \"use strict\";\n    function A() {\n        "
           "_class_call_check(this, A);\n    }\n    _create_class(A, [\n        {\n            "
           "key: \"delete\",\n            value: function _delete() {}\n        },\n        {\n    "
           "        key: 'if',\n            value: function() {}\n        },\n        {\n          "
           "  key: 1,\n            value: function() {}\n        },\n        {\n            key: "
           "\"2\",\n            value: function() {}\n        },\n        {\n            key: k,\n "
           "           get: function() {}\n        }\n    ]);\n    return A;\n}();\n",
       .minified = "let A=function(){\"use strict\";function "
                   "A(){_class_call_check(this,A)}_create_class(A,[{key:\"delete\",value:function "
                   "_delete(){}},{key:\"if\",value:function(){}},{key:1,value:function(){}},{key:"
                   "\"2\",value:function(){}},{key:k,get:function(){}}]);return A}();"},
      {.input = "class A { static get s() {} }",
       .readable = "let A = function() {\n    \"use strict\";\n    function A() {\n        "
                   "_class_call_check(this, A);\n    }\n    _create_class(A, null, [\n        {\n  "
                   "          key: \"s\",\n            get: function() {}\n        }\n    ]);\n    "
                   "return A;\n}();\n",
       .minified = "let A=function(){\"use strict\";function "
                   "A(){_class_call_check(this,A)}_create_class(A,null,[{key:\"s\",get:function(){}"
                   "}]);return A}();"},
  };
  // Computed keys must run in source order, yet the call lists instance members before static
  // ones. In `static [f()]() {} [g()]() {}` g() would run first, so both keys become arguments:
  // _prop gets f(), _prop1 gets g(), and the lists use the parameters. With the instance key first
  // the orders agree and the keys stay inline. `[this.k]` moves out for another reason: `this`
  // inside the wrapper is not the surrounding one. The reserved word `delete` stays the key, but
  // its function is named _delete, and 2n is keyed as "2".
  ast::testing::run_pass_table(Harness{}, rows, make);
}

// Keys a pass synthesizes (hoisted temporaries) carry no span and may print
// alike: drop the spans of computed keys before the lowering runs.
class SynthesizedKeys : public ast::VisitMut {
 public:
  // Goes through make, so inner_ gets the same kind of lowering, flags and row mark as in the
  // other tables. What differs is the tree it is given.
  explicit SynthesizedKeys(const ClassLoweringFlags& flags) : inner_(make(flags)) {}
  // Walks the same tree twice in a fixed order: first this visitor blanks the spans of computed
  // keys, then the lowering consumes the classes that hold them.
  void visit_mut_program(ast::Program& p) override {
    // The qualified call runs the base traversal, which descends to the classes and from there
    // into visit_mut_class_method below. An unqualified call would dispatch back to this override
    // and recurse without end.
    ast::VisitMut::visit_mut_program(p);
    // Has to come second. The lowering turns classes into functions and descriptor lists, and a
    // lowered class has no class methods left in which spans could be cleared.
    inner_.visit_mut_program(p);
  }
  void visit_mut_class_method(ast::ClassMethod& m) override {
    // The form is tested before as_computed is used, and plain, string and numeric keys keep their
    // spans. With blank spans `[a]` and `[b]` look alike by position, so a lowering that told keys
    // apart by position alone would take them for one member and drop a method.
    if (m.key.is_computed()) m.key.as_computed().span = Span();
    // Carries on into the parts of the method, so that classes nested in its key or body are
    // reached as well.
    ast::VisitMut::visit_mut_class_method(m);
  }

 private:
  InHelperRecord<ClassLowering> inner_;
};

// The value of a computed key is in general unknown until it runs, so neither equal spans nor
// equal text may merge two of them. A string literal in brackets is the exception, because its
// value can be read from the source. The rows check both sides of that rule: merging too eagerly
// would lose a method, and not merging `['x']` with `x` would leave two entries for one property.
TEST(Classes, ComputedKeysWithoutSpans) {
  // `[a]` and `[b]` keep two entries, returning 1 and 2. `get [k]` and `set [k]` also stay apart,
  // unlike `get a` and `set a` in the Methods table: the class evaluates k twice, so both
  // evaluations have to remain. For `['x']() {} ['y']() {} x() {}` the result has two entries. The
  // first keeps its place and its key 'x' but holds the function of the last method, which shows
  // in the name: `function x()` comes from `x() {}`, while the computed `['y']` yields a nameless
  // function.
  const PassRow<ClassLoweringFlags> rows[] = {
      {.input = "class A { [a]() { return 1; } [b]() { return 2; } }",
       .readable =
           "let A = function() {\n    \"use strict\";\n    function A() {\n        "
           "_class_call_check(this, A);\n    }\n    _create_class(A, [\n        {\n            "
           "key: a,\n            value: function() {\n                return 1;\n            }\n   "
           "     },\n        {\n            key: b,\n            value: function() {\n             "
           "   return 2;\n            }\n        }\n    ]);\n    return A;\n}();\n",
       .minified = "let A=function(){\"use strict\";function "
                   "A(){_class_call_check(this,A)}_create_class(A,[{key:a,value:function(){return "
                   "1}},{key:b,value:function(){return 2}}]);return A}();"},
      {.input = "class A { get [k]() {} set [k](v) {} }",
       .readable =
           "let A = function() {\n    \"use strict\";\n    function A() {\n        "
           "_class_call_check(this, A);\n    }\n    _create_class(A, [\n        {\n            "
           "key: k,\n            get: function() {}\n        },\n        {\n            key: k,\n  "
           "          set: function(v) {}\n        }\n    ]);\n    return A;\n}();\n",
       .minified = "let A=function(){\"use strict\";function "
                   "A(){_class_call_check(this,A)}_create_class(A,[{key:k,get:function(){}},{key:k,"
                   "set:function(v){}}]);return A}();"},
      {.input = "class A { ['x']() {} ['y']() {} x() {} }",
       .readable =
           "let A = function() {\n    \"use strict\";\n    function A() {\n        "
           "_class_call_check(this, A);\n    }\n    _create_class(A, [\n        {\n            "
           "key: 'x',\n            value: function x() {}\n        },\n        {\n            key: "
           "'y',\n            value: function() {}\n        }\n    ]);\n    return A;\n}();\n",
       .minified = "let A=function(){\"use strict\";function "
                   "A(){_class_call_check(this,A)}_create_class(A,[{key:\"x\",value:function "
                   "x(){}},{key:\"y\",value:function(){}}]);return A}();"},
  };
  // SynthesizedKeys is a type with an explicit constructor, not something that can be called with
  // flags, so a lambda stands in for make. A call builds a new visitor with its own inner_, which
  // keeps state from passing between the passes it makes.
  ast::testing::run_pass_table(Harness{}, rows,
                               [](const ClassLoweringFlags& f) { return SynthesizedKeys(f); });
}

// In a derived class the object comes from the parent call, so `this` is replaced by a variable
// _this that receives the result of _call_super. If super() is the closing statement and `this` is
// not used elsewhere, the result is returned directly and the variable is left out. If super()
// stands as a plain earlier statement, later uses such as `this.x` read _this bare. A use ahead of
// super() goes through _assert_this_initialized, and a constructor that may end without the call
// returns _possible_constructor_return(_this).
TEST(Classes, Constructors) {
  // `super(a); this.x = a;` becomes `_this = _call_super(this, A, [a])`, `_this.x = a`, `return
  // _this`. In `this.x = 1; super();` the write comes first, so it is checked, and the closing
  // super() turns into `return _this = ...`. `if (c) super();` can skip the call, so the end goes
  // through the helper. `return {}` is passed to the same helper as its second argument. The row
  // with `b = 1` needs the wrapper although it has no methods: JavaScript forbids a "use strict"
  // directive inside a function with default parameters, so the directive sits one level out.
  const PassRow<ClassLoweringFlags> rows[] = {
      {.input = "class A { constructor(a, b = 1) { this.a = a; } }",
       .readable = "let A = function() {\n    \"use strict\";\n    function A(a, b = 1) {\n        "
                   "_class_call_check(this, A);\n        this.a = a;\n    }\n    return A;\n}();\n",
       .minified = "let A=function(){\"use strict\";function "
                   "A(a,b=1){_class_call_check(this,A);this.a=a}return A}();"},
      {.input = "\"use strict\";\nclass A { constructor(a, b = 1) { this.a = a; } }",
       .readable = "\"use strict\";\nlet A = function A(a, b = 1) {\n    _class_call_check(this, "
                   "A);\n    this.a = a;\n};\n",
       .minified = "\"use strict\";let A=function A(a,b=1){_class_call_check(this,A);this.a=a};"},
      {.input = "class A extends B {}",
       .readable = "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function "
                   "A() {\n        _class_call_check(this, A);\n        return _call_super(this, "
                   "A, arguments);\n    }\n    return A;\n}(B);\n",
       .minified =
           "let A=function(B){\"use strict\";_inherits(A,B);function "
           "A(){_class_call_check(this,A);return _call_super(this,A,arguments)}return A}(B);"},
      {.input = "class A extends B { constructor(a) { super(a); this.x = a; } }",
       .readable = "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function "
                   "A(a) {\n        _class_call_check(this, A);\n        var _this;\n        _this "
                   "= _call_super(this, A, [\n            a\n        ]);\n        _this.x = a;\n   "
                   "     return _this;\n    }\n    return A;\n}(B);\n",
       .minified = "let A=function(B){\"use strict\";_inherits(A,B);function "
                   "A(a){_class_call_check(this,A);var "
                   "_this;_this=_call_super(this,A,[a]);_this.x=a;return _this}return A}(B);"},
      {.input = "class A extends B { constructor() { this.x = 1; super(); } }",
       .readable = "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function "
                   "A() {\n        _class_call_check(this, A);\n        var _this;\n        "
                   "_assert_this_initialized(_this).x = 1;\n        return _this = "
                   "_call_super(this, A);\n    }\n    return A;\n}(B);\n",
       .minified =
           "let A=function(B){\"use strict\";_inherits(A,B);function "
           "A(){_class_call_check(this,A);var _this;_assert_this_initialized(_this).x=1;return "
           "_this=_call_super(this,A)}return A}(B);"},
      {.input = "class A extends B { constructor() { if (c) super(); } }",
       .readable = "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function "
                   "A() {\n        _class_call_check(this, A);\n        var _this;\n        if (c) "
                   "_this = _call_super(this, A);\n        return "
                   "_possible_constructor_return(_this);\n    }\n    return A;\n}(B);\n",
       .minified = "let A=function(B){\"use strict\";_inherits(A,B);function "
                   "A(){_class_call_check(this,A);var _this;if(c)_this=_call_super(this,A);return "
                   "_possible_constructor_return(_this)}return A}(B);"},
      {.input = "class A extends B { constructor() { return {}; } }",
       .readable = "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function "
                   "A() {\n        _class_call_check(this, A);\n        var _this;\n        return "
                   "_possible_constructor_return(_this, {});\n        return "
                   "_possible_constructor_return(_this);\n    }\n    return A;\n}(B);\n",
       .minified = "let A=function(B){\"use strict\";_inherits(A,B);function "
                   "A(){_class_call_check(this,A);var _this;return "
                   "_possible_constructor_return(_this,{});return "
                   "_possible_constructor_return(_this)}return A}(B);"},
      {.input = "class A extends B { constructor() { super(...arguments); } }",
       .readable = "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function "
                   "A() {\n        _class_call_check(this, A);\n        return _call_super(this, "
                   "A, arguments);\n    }\n    return A;\n}(B);\n",
       .minified =
           "let A=function(B){\"use strict\";_inherits(A,B);function "
           "A(){_class_call_check(this,A);return _call_super(this,A,arguments)}return A}(B);"},
      {.input = "class A extends B { constructor(...args) { super(...args, 1); } }",
       .readable =
           "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function "
           "A(...args) {\n        _class_call_check(this, A);\n        return _call_super(this, A, "
           "[\n            ...args,\n            1\n        ]);\n    }\n    return A;\n}(B);\n",
       .minified = "let A=function(B){\"use strict\";_inherits(A,B);function "
                   "A(...args){_class_call_check(this,A);return "
                   "_call_super(this,A,[...args,1])}return A}(B);"},
      {.input = "class A extends B { constructor() { const f = () => { super(); return this; }; "
                "f(); } }",
       .readable = "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function "
                   "A() {\n        _class_call_check(this, A);\n        var _this;\n        const "
                   "f = ()=>{\n            _this = _call_super(this, A);\n            return "
                   "_this;\n        };\n        f();\n        return "
                   "_possible_constructor_return(_this);\n    }\n    return A;\n}(B);\n",
       .minified =
           "let A=function(B){\"use strict\";_inherits(A,B);function "
           "A(){_class_call_check(this,A);var _this;const f=()=>{_this=_call_super(this,A);return "
           "_this};f();return _possible_constructor_return(_this)}return A}(B);"},
      {.input = "class A extends B { constructor() { a || super(); this.x; } }",
       .readable =
           "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function A() {\n "
           "       _class_call_check(this, A);\n        var _this;\n        a || (_this = "
           "_call_super(this, A));\n        _assert_this_initialized(_this).x;\n        return "
           "_possible_constructor_return(_this);\n    }\n    return A;\n}(B);\n",
       .minified = "let A=function(B){\"use strict\";_inherits(A,B);function "
                   "A(){_class_call_check(this,A);var "
                   "_this;a||(_this=_call_super(this,A));_assert_this_initialized(_this).x;return "
                   "_possible_constructor_return(_this)}return A}(B);"},
      {.input = "class A extends B { constructor() { a ?? super(); this.x; } }",
       .readable = "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function "
                   "A() {\n        _class_call_check(this, A);\n        var _this;\n        a ?? "
                   "(_this = _call_super(this, A));\n        _this.x;\n        return _this;\n    "
                   "}\n    return A;\n}(B);\n",
       .minified = "let A=function(B){\"use strict\";_inherits(A,B);function "
                   "A(){_class_call_check(this,A);var "
                   "_this;a?\?(_this=_call_super(this,A));_this.x;return _this}return A}(B);"},
      {.input = "class A extends B { constructor() { super(); function f() { return this; } } }",
       .readable = "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function "
                   "A() {\n        _class_call_check(this, A);\n        var _this;\n        _this "
                   "= _call_super(this, A);\n        function f() {\n            return this;\n    "
                   "    }\n        return _this;\n    }\n    return A;\n}(B);\n",
       .minified = "let A=function(B){\"use strict\";_inherits(A,B);function "
                   "A(){_class_call_check(this,A);var _this;_this=_call_super(this,A);function "
                   "f(){return this}return _this}return A}(B);"},
      {.input = "class A extends B { constructor() { new class { [super()]() {} }(); } }",
       .readable =
           "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function A() {\n "
           "       _class_call_check(this, A);\n        var _this;\n        _this = "
           "_call_super(this, A);\n        new (function() {\n            function _class() {\n    "
           "            _class_call_check(this, _class);\n            }\n            "
           "_create_class(_class, [\n                {\n                    key: _this,\n          "
           "          value: function() {}\n                }\n            ]);\n            return "
           "_class;\n        }())();\n        return _this;\n    }\n    return A;\n}(B);\n",
       .minified = "let A=function(B){\"use strict\";_inherits(A,B);function "
                   "A(){_class_call_check(this,A);var "
                   "_this;_this=_call_super(this,A);new(function(){function "
                   "_class(){_class_call_check(this,_class)}_create_class(_class,[{key:_this,value:"
                   "function(){}}]);return _class}());return _this}return A}(B);"},
      {.input = "class A extends B { constructor() { super(); super.x(); } }",
       .readable = "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function "
                   "A() {\n        _class_call_check(this, A);\n        var _this;\n        _this "
                   "= _call_super(this, A);\n        _get((_assert_this_initialized(_this), "
                   "_get_prototype_of(A.prototype)), \"x\", _this).call(_this);\n        return "
                   "_this;\n    }\n    return A;\n}(B);\n",
       .minified =
           "let A=function(B){\"use strict\";_inherits(A,B);function "
           "A(){_class_call_check(this,A);var "
           "_this;_this=_call_super(this,A);_get((_assert_this_initialized(_this),_get_prototype_"
           "of(A.prototype)),\"x\",_this).call(_this);return _this}return A}(B);"},
      {.input = "class A extends B { constructor() { super(); ; } }",
       .readable = "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function "
                   "A() {\n        _class_call_check(this, A);\n        return _call_super(this, "
                   "A);\n        ;\n    }\n    return A;\n}(B);\n",
       .minified = "let A=function(B){\"use strict\";_inherits(A,B);function "
                   "A(){_class_call_check(this,A);return _call_super(this,A)}return A}(B);"},
  };
  ast::testing::run_pass_table(Harness{}, rows, make);
}

// The lookup starts from the class, not from `this`: instance methods use
// _get_prototype_of(A.prototype) and static ones _get_prototype_of(A). Starting from the prototype
// of `this` would go wrong in a further subclass, where it leads back to the method already
// running. `this` is handed over separately as the receiver. A class without `extends` is lowered
// the same way, because the prototype of its A.prototype is Object.prototype, where toString is
// found.
TEST(Classes, SuperProperties) {
  // Reads, writes and read-modify-writes take different helpers. `super.foo` becomes _get(proto,
  // "foo", this), and `super.foo = 1` becomes _set with the value 1 placed before `this`.
  // `super.foo += 1` and `super[k]++` need something that can be both read and assigned, so
  // _update returns an object and the operator is applied to its `_` property: `_update(...)._ +=
  // 1`. The destructuring target `[super.a] = arr` uses the same form, since a pattern needs an
  // assignable expression and a call is not one.
  const PassRow<ClassLoweringFlags> rows[] = {
      {.input = "class A extends B { m() { return super.foo; } static s() { return super.foo; } }",
       .readable =
           "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function A() {\n "
           "       _class_call_check(this, A);\n        return _call_super(this, A, arguments);\n  "
           "  }\n    _create_class(A, [\n        {\n            key: \"m\",\n            value: "
           "function m() {\n                return _get(_get_prototype_of(A.prototype), \"foo\", "
           "this);\n            }\n        }\n    ], [\n        {\n            key: \"s\",\n       "
           "     value: function s() {\n                return _get(_get_prototype_of(A), \"foo\", "
           "this);\n            }\n        }\n    ]);\n    return A;\n}(B);\n",
       .minified =
           "let A=function(B){\"use strict\";_inherits(A,B);function "
           "A(){_class_call_check(this,A);return "
           "_call_super(this,A,arguments)}_create_class(A,[{key:\"m\",value:function m(){return "
           "_get(_get_prototype_of(A.prototype),\"foo\",this)}}],[{key:\"s\",value:function "
           "s(){return _get(_get_prototype_of(A),\"foo\",this)}}]);return A}(B);"},
      {.input = "class A extends B { m() { super.foo = 1; super.foo += 1; super[k]++; } }",
       .readable =
           "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function A() {\n "
           "       _class_call_check(this, A);\n        return _call_super(this, A, arguments);\n  "
           "  }\n    _create_class(A, [\n        {\n            key: \"m\",\n            value: "
           "function m() {\n                _set(_get_prototype_of(A.prototype), \"foo\", 1, this, "
           "true);\n                _update(_get_prototype_of(A.prototype), \"foo\", this, true)._ "
           "+= 1;\n                _update(_get_prototype_of(A.prototype), k, this, true)._++;\n   "
           "         }\n        }\n    ]);\n    return A;\n}(B);\n",
       .minified = "let A=function(B){\"use strict\";_inherits(A,B);function "
                   "A(){_class_call_check(this,A);return "
                   "_call_super(this,A,arguments)}_create_class(A,[{key:\"m\",value:function "
                   "m(){_set(_get_prototype_of(A.prototype),\"foo\",1,this,true);_update(_get_"
                   "prototype_of(A.prototype),\"foo\",this,true)._+=1;_update(_get_prototype_of(A."
                   "prototype),k,this,true)._++}}]);return A}(B);"},
      {.input = "class A extends B { m() { super.m(1, 2); super.m(...arguments); "
                "super.m(arguments); } }",
       .readable =
           "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function A() {\n "
           "       _class_call_check(this, A);\n        return _call_super(this, A, arguments);\n  "
           "  }\n    _create_class(A, [\n        {\n            key: \"m\",\n            value: "
           "function m() {\n                _get(_get_prototype_of(A.prototype), \"m\", "
           "this).call(this, 1, 2);\n                _get(_get_prototype_of(A.prototype), \"m\", "
           "this).apply(this, arguments);\n                _get(_get_prototype_of(A.prototype), "
           "\"m\", this).call(this, arguments);\n            }\n        }\n    ]);\n    return "
           "A;\n}(B);\n",
       .minified = "let A=function(B){\"use strict\";_inherits(A,B);function "
                   "A(){_class_call_check(this,A);return "
                   "_call_super(this,A,arguments)}_create_class(A,[{key:\"m\",value:function "
                   "m(){_get(_get_prototype_of(A.prototype),\"m\",this).call(this,1,2);_get(_get_"
                   "prototype_of(A.prototype),\"m\",this).apply(this,arguments);_get(_get_"
                   "prototype_of(A.prototype),\"m\",this).call(this,arguments)}}]);return A}(B);"},
      {.input = "class A extends B { m() { [super.a] = arr; } }",
       .readable =
           "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function A() {\n "
           "       _class_call_check(this, A);\n        return _call_super(this, A, arguments);\n  "
           "  }\n    _create_class(A, [\n        {\n            key: \"m\",\n            value: "
           "function m() {\n                [_update(_get_prototype_of(A.prototype), \"a\", this, "
           "true)._] = arr;\n            }\n        }\n    ]);\n    return A;\n}(B);\n",
       .minified =
           "let A=function(B){\"use strict\";_inherits(A,B);function "
           "A(){_class_call_check(this,A);return "
           "_call_super(this,A,arguments)}_create_class(A,[{key:\"m\",value:function "
           "m(){[_update(_get_prototype_of(A.prototype),\"a\",this,true)._]=arr}}]);return A}(B);"},
      {.input = "class A { m() { return super.toString(); } }",
       .readable = "let A = function() {\n    \"use strict\";\n    function A() {\n        "
                   "_class_call_check(this, A);\n    }\n    _create_class(A, [\n        {\n        "
                   "    key: \"m\",\n            value: function m() {\n                return "
                   "_get(_get_prototype_of(A.prototype), \"toString\", this).call(this);\n         "
                   "   }\n        }\n    ]);\n    return A;\n}();\n",
       .minified =
           "let A=function(){\"use strict\";function "
           "A(){_class_call_check(this,A)}_create_class(A,[{key:\"m\",value:function m(){return "
           "_get(_get_prototype_of(A.prototype),\"toString\",this).call(this)}}]);return A}();"},
      {.input = "class A extends B { m() { return () => super.x; } }",
       .readable =
           "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function A() {\n "
           "       _class_call_check(this, A);\n        return _call_super(this, A, arguments);\n  "
           "  }\n    _create_class(A, [\n        {\n            key: \"m\",\n            value: "
           "function m() {\n                return ()=>_get(_get_prototype_of(A.prototype), \"x\", "
           "this);\n            }\n        }\n    ]);\n    return A;\n}(B);\n",
       .minified =
           "let A=function(B){\"use strict\";_inherits(A,B);function "
           "A(){_class_call_check(this,A);return "
           "_call_super(this,A,arguments)}_create_class(A,[{key:\"m\",value:function "
           "m(){return()=>_get(_get_prototype_of(A.prototype),\"x\",this)}}]);return A}(B);"},
  };
  // A super call fetches the function and then invokes it with `.call(this, ...)`, because calling
  // the result of _get directly would lose the receiver. A lone `...arguments` becomes
  // `.apply(this, arguments)`, which spreads the values; a plain `arguments` is one ordinary
  // argument and so goes through `.call`. In the arrow row `this` can be written unchanged, since
  // the arrow takes it from m and is itself left as an arrow.
  ast::testing::run_pass_table(Harness{}, rows, make);
}

// Flags are set one at a time, so a difference from the default output can be traced to a single
// assumption. The rows in the other tables name no options and therefore run with the default
// flags. An assumption gives shorter output in return for a promise about the program, and that
// output is right as long as the promise holds.
TEST(Classes, Assumptions) {
  // Assumes that the superclass link does not change after the class is made, so super can be
  // written as the parent itself. `super.m()` becomes `B.prototype.m.call(this)`, `super.x`
  // becomes `B.prototype.x`, and in a static method `super.y` becomes `B.y`. Without `extends` the
  // parent is Object, giving `Object.prototype.m`. Writing `super.x = 1` becomes `this.x = 1`. A
  // later Object.setPrototypeOf on A or A.prototype would go unnoticed by the output. The
  // constructor still uses _call_super, and there the receiver of `super.m()` is
  // _assert_this_initialized(_this).
  const ClassLoweringFlags constant_super{.constant_super = true};
  // Assumes that classes are not called without `new`, so _class_call_check disappears. An empty
  // class then shrinks to a function holding just its directive, and a derived constructor goes
  // straight to _call_super. Calling such a function without `new` no longer raises the helper's
  // error.
  const ClassLoweringFlags no_class_calls{.no_class_calls = true};
  // Replaces descriptors with plain assignment: `_proto.m = function m() {}` and `A.s = function
  // s() {}`. Accessors cannot be assigned that way, so `get g` still goes through _create_class,
  // which runs after the assignments. Assigned methods are enumerable, unlike the methods of a
  // real class, and an assignment can run a setter inherited from a parent, so the flag presumes
  // that the program depends on neither.
  const ClassLoweringFlags set_class_methods{.set_class_methods = true};
  // Assumes that the parent can be called as an ordinary function, so _call_super gives way to
  // `B.call(this, a) || this`. The `|| this` keeps the current object when the parent returns
  // nothing, and takes the parent's result when it returns an object. A parent that is a native
  // class does not meet the assumption, because JavaScript throws a TypeError when such a class is
  // called without `new`.
  const ClassLoweringFlags callable{.super_is_callable_constructor = true};
  const PassRow<ClassLoweringFlags> rows[] = {
      {.input = "class A extends B { m() { super.m(); return super.x; } static s() { return "
                "super.y; } }",
       .options = constant_super,
       .readable =
           "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function A() {\n "
           "       _class_call_check(this, A);\n        return _call_super(this, A, arguments);\n  "
           "  }\n    _create_class(A, [\n        {\n            key: \"m\",\n            value: "
           "function m() {\n                B.prototype.m.call(this);\n                return "
           "B.prototype.x;\n            }\n        }\n    ], [\n        {\n            key: "
           "\"s\",\n            value: function s() {\n                return B.y;\n            "
           "}\n        }\n    ]);\n    return A;\n}(B);\n",
       .minified = "let A=function(B){\"use strict\";_inherits(A,B);function "
                   "A(){_class_call_check(this,A);return "
                   "_call_super(this,A,arguments)}_create_class(A,[{key:\"m\",value:function "
                   "m(){B.prototype.m.call(this);return "
                   "B.prototype.x}}],[{key:\"s\",value:function s(){return B.y}}]);return A}(B);"},
      {.input = "class A { m() { super.m(); super.x = 1; } }",
       .options = constant_super,
       .readable = "let A = function() {\n    \"use strict\";\n    function A() {\n        "
                   "_class_call_check(this, A);\n    }\n    _create_class(A, [\n        {\n        "
                   "    key: \"m\",\n            value: function m() {\n                "
                   "Object.prototype.m.call(this);\n                this.x = 1;\n            }\n   "
                   "     }\n    ]);\n    return A;\n}();\n",
       .minified = "let A=function(){\"use strict\";function "
                   "A(){_class_call_check(this,A)}_create_class(A,[{key:\"m\",value:function "
                   "m(){Object.prototype.m.call(this);this.x=1}}]);return A}();"},
      {.input = "class A extends B { constructor() { super(); super.m(); } }",
       .options = constant_super,
       .readable =
           "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function A() {\n "
           "       _class_call_check(this, A);\n        var _this;\n        _this = "
           "_call_super(this, A);\n        B.prototype.m.call(_assert_this_initialized(_this));\n  "
           "      return _this;\n    }\n    return A;\n}(B);\n",
       .minified = "let A=function(B){\"use strict\";_inherits(A,B);function "
                   "A(){_class_call_check(this,A);var "
                   "_this;_this=_call_super(this,A);B.prototype.m.call(_assert_this_initialized(_"
                   "this));return _this}return A}(B);"},
      {.input = "class A {} class C extends A {}",
       .options = no_class_calls,
       .readable = "let A = function A() {\n    \"use strict\";\n};\nlet C = function(A) {\n    "
                   "\"use strict\";\n    _inherits(C, A);\n    function C() {\n        return "
                   "_call_super(this, C, arguments);\n    }\n    return C;\n}(A);\n",
       .minified = "let A=function A(){\"use strict\"};let C=function(A){\"use "
                   "strict\";_inherits(C,A);function C(){return "
                   "_call_super(this,C,arguments)}return C}(A);"},
      {.input = "class A { m() {} static s() {} get g() {} }",
       .options = set_class_methods,
       .readable = "let A = function() {\n    \"use strict\";\n    function A() {\n        "
                   "_class_call_check(this, A);\n    }\n    var _proto = A.prototype;\n    "
                   "_proto.m = function m() {};\n    A.s = function s() {};\n    _create_class(A, "
                   "[\n        {\n            key: \"g\",\n            get: function() {}\n        "
                   "}\n    ]);\n    return A;\n}();\n",
       .minified = "let A=function(){\"use strict\";function A(){_class_call_check(this,A)}var "
                   "_proto=A.prototype;_proto.m=function m(){};A.s=function "
                   "s(){};_create_class(A,[{key:\"g\",get:function(){}}]);return A}();"},
      {.input = "class A { m() {} static s() {} }",
       .options = set_class_methods,
       .readable = "let A = function() {\n    \"use strict\";\n    function A() {\n        "
                   "_class_call_check(this, A);\n    }\n    var _proto = A.prototype;\n    "
                   "_proto.m = function m() {};\n    A.s = function s() {};\n    return A;\n}();\n",
       .minified = "let A=function(){\"use strict\";function A(){_class_call_check(this,A)}var "
                   "_proto=A.prototype;_proto.m=function m(){};A.s=function s(){};return A}();"},
      {.input = "class A { static s() {} }",
       .options = set_class_methods,
       .readable =
           "let A = function() {\n    \"use strict\";\n    function A() {\n        "
           "_class_call_check(this, A);\n    }\n    A.s = function s() {};\n    return A;\n}();\n",
       .minified = "let A=function(){\"use strict\";function "
                   "A(){_class_call_check(this,A)}A.s=function s(){};return A}();"},
      {.input = "class A extends B {}",
       .options = callable,
       .readable = "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function "
                   "A() {\n        _class_call_check(this, A);\n        return B.apply(this, "
                   "arguments) || this;\n    }\n    return A;\n}(B);\n",
       .minified =
           "let A=function(B){\"use strict\";_inherits(A,B);function "
           "A(){_class_call_check(this,A);return B.apply(this,arguments)||this}return A}(B);"},
      {.input = "class A extends B { constructor(a) { super(a); } }",
       .options = callable,
       .readable = "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function "
                   "A(a) {\n        _class_call_check(this, A);\n        return B.call(this, a) || "
                   "this;\n    }\n    return A;\n}(B);\n",
       .minified = "let A=function(B){\"use strict\";_inherits(A,B);function "
                   "A(a){_class_call_check(this,A);return B.call(this,a)||this}return A}(B);"},
      {.input = "class A extends B { constructor() { super(...arguments); } }",
       .options = callable,
       .readable = "let A = function(B) {\n    \"use strict\";\n    _inherits(A, B);\n    function "
                   "A() {\n        _class_call_check(this, A);\n        return B.apply(this, "
                   "arguments) || this;\n    }\n    return A;\n}(B);\n",
       .minified =
           "let A=function(B){\"use strict\";_inherits(A,B);function "
           "A(){_class_call_check(this,A);return B.apply(this,arguments)||this}return A}(B);"},
  };
  // Under set_class_methods the wrapper holds just what the members need. With m, s and g it
  // declares _proto, assigns two methods and makes one _create_class call; without g that call is
  // gone; with s alone _proto is gone as well, because a static method is assigned to A itself.
  // Under super_is_callable_constructor an implicit constructor and an explicit
  // `super(...arguments)` give the same `B.apply(this, arguments) || this`, while named arguments
  // use `.call`.
  ast::testing::run_pass_table(Harness{}, rows, make);
}

// The wrapper is an ordinary function, so `this`, `arguments` and `yield` mean something else
// inside it or are not allowed there at all. A key that uses one of them is therefore evaluated
// outside, as an argument of the wrapper's call, and the descriptor refers to the parameter
// instead. Arguments are evaluated from left to right before the wrapper's body runs, so keys
// moved out keep their order among themselves and run ahead of those left inside.
TEST(Classes, KeysEvaluatedWhereTheClassStands) {
  // In the generator row `yield 1` becomes the argument for _prop, where it still belongs to g;
  // inside the wrapper it would not be a yield of g. The key k comes later in the source and can
  // stay inline, since the body runs after the arguments. With `[this.k]` and `[arguments[0]]` the
  // call reads `}(this.k, arguments[0])`, so both refer to f; left inside, arguments[0] would be
  // the first value passed to the wrapper.
  const PassRow<ClassLoweringFlags> rows[] = {
      {.input = "function* g() { class A { [yield 1]() {} [k]() {} } }",
       .readable = "function* g() {\n    let A = function(_prop) {\n        \"use strict\";\n      "
                   "  function A() {\n            _class_call_check(this, A);\n        }\n        "
                   "_create_class(A, [\n            {\n                key: _prop,\n               "
                   " value: function() {}\n            },\n            {\n                key: "
                   "k,\n                value: function() {}\n            }\n        ]);\n        "
                   "return A;\n    }((yield 1));\n}\n",
       .minified = "function*g(){let A=function(_prop){\"use strict\";function "
                   "A(){_class_call_check(this,A)}_create_class(A,[{key:_prop,value:function(){}},{"
                   "key:k,value:function(){}}]);return A}((yield 1))}"},
      {.input = "function f() { \"use strict\"; class A { [this.k]() {} [arguments[0]]() {} } }",
       .readable = "function f() {\n    \"use strict\";\n    let A = function(_prop, _prop1) {\n   "
                   "     function A() {\n            _class_call_check(this, A);\n        }\n      "
                   "  _create_class(A, [\n            {\n                key: _prop,\n             "
                   "   value: function() {}\n            },\n            {\n                key: "
                   "_prop1,\n                value: function() {}\n            }\n        ]);\n    "
                   "    return A;\n    }(this.k, arguments[0]);\n}\n",
       .minified = "function f(){\"use strict\";let A=function(_prop,_prop1){function "
                   "A(){_class_call_check(this,A)}_create_class(A,[{key:_prop,value:function(){}},{"
                   "key:_prop1,value:function(){}}]);return A}(this.k,arguments[0])}"},
      {.input =
           "function f() { class A { [() => this]() {} [function () { return this; }]() {} } }",
       .readable =
           "function f() {\n    let A = function(_prop, _prop1) {\n        \"use strict\";\n       "
           " function A() {\n            _class_call_check(this, A);\n        }\n        "
           "_create_class(A, [\n            {\n                key: _prop,\n                value: "
           "function() {}\n            },\n            {\n                key: _prop1,\n           "
           "     value: function() {}\n            }\n        ]);\n        return A;\n    "
           "}(()=>this, function() {\n        return this;\n    });\n}\n",
       .minified = "function f(){let A=function(_prop,_prop1){\"use strict\";function "
                   "A(){_class_call_check(this,A)}_create_class(A,[{key:_prop,value:function(){}},{"
                   "key:_prop1,value:function(){}}]);return A}(()=>this,function(){return this})}"},
  };
  // An arrow counts as a use of `this`, because it takes `this` from where it is written: `() =>
  // this` has to be created in f to return the `this` of f. The function expression next to it is
  // passed as an argument too, although it has a `this` of its own. The directive follows the same
  // rule as elsewhere: f with its own "use strict" gets a wrapper without one, the sloppy f gets a
  // wrapper that starts with it.
  ast::testing::run_pass_table(Harness{}, rows, make);
}

// Names are compared as plain strings, without any look at scope. The Declarations table shows
// where such a name matters: `extends Error` wraps the parent in _wrap_native_super, because a
// built-in constructor does not initialise an object passed to it as `this`, while `extends B`
// passes the parent as it is.
TEST(Classes, NativeNames) {
  EXPECT_TRUE(is_native_class_name("Error"));
  // Browser classes count as well as those of the language itself, so the list is wider than the
  // ECMAScript globals.
  EXPECT_TRUE(is_native_class_name("HTMLElement"));
  EXPECT_TRUE(is_native_class_name("XSLTProcessor"));
  // Matching is case sensitive: "error" is an ordinary identifier even though "Error" is a
  // built-in.
  EXPECT_FALSE(is_native_class_name("error"));
  // A capital letter alone is not enough. A name that follows the class naming habit but belongs
  // to user code or a library has to be refused, or its parent would be wrapped for no reason.
  EXPECT_FALSE(is_native_class_name("Component"));
}

}  // namespace
}  // namespace quarn::compat::es2015
