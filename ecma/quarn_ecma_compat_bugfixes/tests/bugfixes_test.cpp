// The browser bugfix passes, each alone.

#include "quarn/ecma/compat/bugfixes/bugfixes.h"

#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"

namespace quarn::compat::bugfixes {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;

// A shorthand property with a default inside an arrow's parameters gets its key written out: `{ a
// = 1 }` becomes `{ a: a = 1 }`. The binding stays the same, and a shorthand without a default,
// like `b` in the first row, is left as it is.
TEST(EdgeDefaultParam, Table) {
  // The rows cover patterns nested in objects and arrays, then the places that must not change: a
  // declaration in an arrow's body, and the parameters of a plain function and of a method. In the
  // last row the pattern `{ b = 2 }` has a default of its own, `{}`, and is still rewritten
  // beneath it.
  const PassRow<> rows[] = {
      {.input = "const f = ({ a = 1, b }) => a + b;",
       .readable = "const f = ({ a: a = 1, b })=>a + b;\n",
       .minified = "const f=({a:a=1,b})=>a+b;"},
      {.input = "const f = ({ x: { y = 2 } }) => y, g = ([{ z = 3 }]) => z;",
       .readable = "const f = ({ x: { y: y = 2 } })=>y, g = ([{ z: z = 3 }])=>z;\n",
       .minified = "const f=({x:{y:y=2}})=>y,g=([{z:z=3}])=>z;"},
      {.input = "const f = () => { const { a = 1 } = o; }; function g({ b = 2 }) {} class C { "
                "m({ c = 3 }) {} }",
       .readable = "const f = ()=>{\n    const { a = 1 } = o;\n};\nfunction g({ b = 2 }) {}\nclass "
                   "C {\n    m({ c = 3 }) {}\n}\n",
       .minified = "const f=()=>{const{a=1}=o};function g({b=2}){}class C{m({c=3}){}}"},
      // An arrow in a default value of another arrow's parameter.
      {.input = "const f = (g = ({ a = 1 }) => a, { b = 2 } = {}) => b;",
       .readable = "const f = (g = ({ a: a = 1 })=>a, { b: b = 2 } = {})=>b;\n",
       .minified = "const f=(g=({a:a=1})=>a,{b:b=2}={})=>b;"},
  };
  // The rows carry no options, so the factory ignores its argument and the pass runs with its
  // defaults.
  ast::testing::run_pass_table(Harness{}, rows,
                               [](const NoOptions&) { return edge_default_param(); });
}

// An async arrow in a class method becomes an async function expression. Such a function has its
// own `this` and `arguments` and cannot use the method's `super`, so whatever the arrow took from
// around it is first stored in variables at the top of the enclosing function body. Plain arrows,
// and async arrows outside a class, keep their form.
TEST(AsyncArrowsInClass, Table) {
  // Aliases belong to the nearest non-arrow function, so `n` inside `m` declares its own `_this`,
  // while an arrow nested in another shares one. Two sibling arrows get `_this` and `_this1` in a
  // single `var`, placed after 'use strict' so that it remains a directive. A derived constructor
  // keeps its arrow because `this` cannot be read before super(). Super access goes through small
  // arrows left in the method: `super.x += 2` becomes `_superprop_set_x(_superprop_get_x() + 2)`,
  // and `super.y()` is invoked with `.call(_this)` to keep its receiver.
  const PassRow<> rows[] = {
      {.input = "class A { m() { return async () => this.x; } }",
       .readable = "class A {\n    m() {\n        var _this = this;\n        return async "
                   "function() {\n            return _this.x;\n        };\n    }\n}\n",
       .minified = "class A{m(){var _this=this;return async function(){return _this.x}}}"},
      {.input = "class A { m() { return () => 1; } } const f = async () => this;",
       .readable =
           "class A {\n    m() {\n        return ()=>1;\n    }\n}\nconst f = async ()=>this;\n",
       .minified = "class A{m(){return()=>1}}const f=async()=>this;"},
      {.input = "class A { get g() { return async () => this; } static s() { return async () => "
                "arguments; } constructor() { this.f = async () => this; } }",
       .readable =
           "class A {\n    get g() {\n        var _this = this;\n        return async function() "
           "{\n            return _this;\n        };\n    }\n    static s() {\n        var "
           "_arguments = arguments;\n        return async function() {\n            return "
           "_arguments;\n        };\n    }\n    constructor(){\n        var _this = this;\n        "
           "this.f = async function() {\n            return _this;\n        };\n    }\n}\n",
       .minified =
           "class A{get g(){var _this=this;return async function(){return _this}}static s(){var "
           "_arguments=arguments;return async function(){return _arguments}}constructor(){var "
           "_this=this;this.f=async function(){return _this}}}"},
      {.input = "class A { m() { function n() { return async () => this; } } }",
       .readable = "class A {\n    m() {\n        function n() {\n            var _this = this;\n  "
                   "          return async function() {\n                return _this;\n           "
                   " };\n        }\n    }\n}\n",
       .minified =
           "class A{m(){function n(){var _this=this;return async function(){return _this}}}}"},
      {.input = "class A { m() { 'use strict'; a(async () => this.a); b(async () => this.b); "
                "c(async () => 1); } }",
       .readable = "class A {\n    m() {\n        'use strict';\n        var _this = this, _this1 "
                   "= this;\n        a(async function() {\n            return _this.a;\n        "
                   "});\n        b(async function() {\n            return _this1.b;\n        });\n "
                   "       c(async function() {\n            return 1;\n        });\n    }\n}\n",
       .minified =
           "class A{m(){\"use strict\";var _this=this,_this1=this;a(async function(){return "
           "_this.a});b(async function(){return _this1.b});c(async function(){return 1})}}"},
      {.input = "class A { m() { return async () => async () => this; } }",
       .readable = "class A {\n    m() {\n        var _this = this;\n        return async "
                   "function() {\n            return async function() {\n                return "
                   "_this;\n            };\n        };\n    }\n}\n",
       .minified = "class A{m(){var _this=this;return async function(){return async "
                   "function(){return _this}}}}"},
      // Where the variables could not be declared so that the arrow sees them.
      {.input = "class A extends B { constructor() { super(); this.f = async () => this; } m(a = "
                "async () => this) {} n() { class C { x = async () => this; } } }",
       .readable = "class A extends B {\n    constructor(){\n        super();\n        this.f = "
                   "async ()=>this;\n    }\n    m(a = async ()=>this) {}\n    n() {\n        class "
                   "C {\n            x = async ()=>this;\n        }\n    }\n}\n",
       .minified = "class A extends "
                   "B{constructor(){super();this.f=async()=>this}m(a=async()=>this){}n(){class "
                   "C{x=async()=>this}}}"},
      {.input = "class A extends B { m() { return async () => { super[k] = 1; super.x += 2; "
                "return super.y(); }; } }",
       .readable = "class A extends B {\n    m() {\n        var _this = this, _superprop_get_x = "
                   "()=>super.x, _superprop_get_y = ()=>super.y, _superprop_set_x = "
                   "(_value)=>super.x = _value, _superprop_set = (_prop, _value)=>super[_prop] = "
                   "_value;\n        return async function() {\n            _superprop_set(k, "
                   "1);\n            _superprop_set_x(_superprop_get_x() + 2);\n            return "
                   "_superprop_get_y().call(_this);\n        };\n    }\n}\n",
       .minified =
           "class A extends B{m(){var "
           "_this=this,_superprop_get_x=()=>super.x,_superprop_get_y=()=>super.y,_superprop_set_x=_"
           "value=>super.x=_value,_superprop_set=(_prop,_value)=>super[_prop]=_value;return async "
           "function(){_superprop_set(k,1);_superprop_set_x(_superprop_get_x()+2);return "
           "_superprop_get_y().call(_this)}}}"},
      {.input = "class A { m() { return async () => super.x; } }",
       .readable =
           "class A {\n    m() {\n        var _superprop_get_x = ()=>super.x;\n        return "
           "async function() {\n            return _superprop_get_x();\n        };\n    }\n}\n",
       .minified = "class A{m(){var _superprop_get_x=()=>super.x;return async function(){return "
                   "_superprop_get_x()}}}"},
  };
  ast::testing::run_pass_table(Harness{}, rows, [](const NoOptions&) {
    // The mark is read inside the factory, so it comes from the row context current when the pass
    // is built, not from when the table was written.
    return async_arrows_in_class(ast::testing::row_context().unresolved_mark);
  });
}

// Each tagged template turns into a plain call whose first argument is the cached strings object,
// followed by the template's expressions in their order. The caches and the identity function `_`
// share one `let` at the top of the program.
TEST(TemplateLiteralCaching, Table) {
  // The untagged template gets no cache and causes no `let`. In the row with tags `t1` and `t2`,
  // those names are taken, so the second cache prints as `t3`. The cache for the template in `f`
  // sits outside the function, which lets repeated calls of `f` pass the same object. The nested
  // row gives `t` to the inner template and `t1` to the outer, since inner ones are lowered first.
  // The last row keeps 'use strict' ahead of the `let`.
  const PassRow<> rows[] = {
      {.input = "tag`a${x}b${y}`;",
       .readable = "let _ = (t)=>t, t;\ntag(t || (t = _`a${0}b${0}`), x, y);\n",
       .minified = "let _=t=>t,t;tag(t||(t=_`a${0}b${0}`),x,y);"},
      {.input = "`a${x}`; f();", .readable = "`a${x}`;\nf();\n", .minified = "`a${x}`;f();"},
      {.input = "t1`a`; t2`b${c}`;",
       .readable = "let _ = (t)=>t, t, t3;\nt1(t || (t = _`a`));\nt2(t3 || (t3 = _`b${0}`), c);\n",
       .minified = "let _=t=>t,t,t3;t1(t||(t=_`a`));t2(t3||(t3=_`b${0}`),c);"},
      {.input = "function f() { return tag`x`; }",
       .readable = "let _ = (t)=>t, t;\nfunction f() {\n    return tag(t || (t = _`x`));\n}\n",
       .minified = "let _=t=>t,t;function f(){return tag(t||(t=_`x`))}"},
      {.input = "outer`a${inner`b`}`;",
       .readable =
           "let _ = (t)=>t, t, t1;\nouter(t1 || (t1 = _`a${0}`), inner(t || (t = _`b`)));\n",
       .minified = "let _=t=>t,t,t1;outer(t1||(t1=_`a${0}`),inner(t||(t=_`b`)));"},
      {.input = "'use strict'; obj.fn`a${1}`;",
       .readable = "'use strict';\nlet _ = (t)=>t, t;\nobj.fn(t || (t = _`a${0}`), 1);\n",
       .minified = "\"use strict\";let _=t=>t,t;obj.fn(t||(t=_`a${0}`),1);"},
  };
  // The factory returns a new pass, so identity_tag_ and decls_ start out empty.
  ast::testing::run_pass_table(Harness{}, rows,
                               [](const NoOptions&) { return template_literal_caching(); });
}

// A parameter binding that has the same name as the function expression around it is renamed,
// together with its references. The function's own name stays, so only the inner binding changes.
TEST(SafariIdDestructuringCollision, Table) {
  // The new name is the old one with an underscore, then a number while that is taken: with `_a`
  // and `_a1` declared, the parameter becomes `_a2`. In `{ a }` the property key must survive,
  // hence `{ a: _a }`. The parentheses make each input a function expression; the declaration
  // `function a([a]) {}` and the arrow are left alone, as is a `var a` in the body, which is no
  // parameter. The last row shows that the collision also counts for a parameter of a function
  // nested inside `a`.
  const PassRow<> rows[] = {
      {.input = "(function a([a]) { return a; });",
       .readable = "(function a([_a]) {\n    return _a;\n});\n",
       .minified = "(function a([_a]){return _a});"},
      {.input = "(function a(a) { return a; });",
       .readable = "(function a(_a) {\n    return _a;\n});\n",
       .minified = "(function a(_a){return _a});"},
      {.input = "(function a({ a }) { return a; });",
       .readable = "(function a({ a: _a }) {\n    return _a;\n});\n",
       .minified = "(function a({a:_a}){return _a});"},
      {.input = "var _a; (function a([a]) { return a; });",
       .readable = "var _a;\n(function a([_a1]) {\n    return _a1;\n});\n",
       .minified = "var _a;(function a([_a1]){return _a1});"},
      {.input = "var _a, _a1; (function a([a]) { return a; });",
       .readable = "var _a, _a1;\n(function a([_a2]) {\n    return _a2;\n});\n",
       .minified = "var _a,_a1;(function a([_a2]){return _a2});"},
      {.input = "function a([a]) {} const f = ([a]) => a;",
       .readable = "function a([a]) {}\nconst f = ([a])=>a;\n",
       .minified = "function a([a]){}const f=([a])=>a;"},
      {.input = "(function a() { var a = 1; return a; });",
       .readable = "(function a() {\n    var a = 1;\n    return a;\n});\n",
       .minified = "(function a(){var a=1;return a});"},
      {.input = "(function a([a]) { return (function b(b) { return a + b; }); });",
       .readable = "(function a([_a]) {\n    return function b(_b) {\n        return _a + _b;\n    "
                   "};\n});\n",
       .minified = "(function a([_a]){return function b(_b){return _a+_b}});"},
      {.input = "(function a() { return function (a) { return a; }; });",
       .readable = "(function a() {\n    return function(_a) {\n        return _a;\n    };\n});\n",
       .minified = "(function a(){return function(_a){return _a}});"},
  };
  // This pass takes neither options nor a mark; every expected rename follows from the names in
  // the row's own input.
  ast::testing::run_pass_table(Harness{}, rows, [](const NoOptions&) {
    return safari_id_destructuring_collision_in_function_expression();
  });
}

}  // namespace
}  // namespace quarn::compat::bugfixes
