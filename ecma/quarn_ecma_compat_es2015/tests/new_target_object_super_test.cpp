// new.target by the function around it, and super in object-literal methods.

#include <gtest/gtest.h>

#include "quarn/ecma/compat/es2015/for_of.h"
#include "quarn/ecma/compat/es2015/function_name.h"
#include "quarn/ecma/compat/es2015/new_target.h"
#include "quarn/ecma/compat/es2015/object_super.h"
#include "quarn/ecma/compat/es2015/shorthand_property.h"
#include "quarn/ecma/compat/es2015/spread.h"
#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/visit/traversal.h"
#include "support.h"

namespace quarn::compat::es2015 {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;
using testing::InHelperRecord;

// The value depends on the nearest function that is not an arrow. Called as `new F()`, `this
// instanceof F` holds and the result is this.constructor; called as plain `F()`, it is void 0, so
// the first row still throws.
TEST(NewTarget, Table) {
  // The test needs a name to compare with, so an anonymous function that reads new.target is
  // called `_target`, while `h`, which does not read it, stays anonymous. A class constructor runs
  // only through new and needs no test. Methods, getters and setters cannot be constructed, so
  // they give void 0. An arrow takes the answer of the function around it: in F the arrow tests F,
  // while the nested G tests G. `import.meta` is also a meta property and must come through
  // unchanged.
  const PassRow<> rows[] = {
      {.input = "function F() { if (!new.target) throw 1; }",
       .readable = "function F() {\n    if (!(this instanceof F ? this.constructor : void 0)) "
                   "throw 1;\n}\n",
       .minified = "function F(){if(!(this instanceof F?this.constructor:void 0))throw 1}"},
      {.input = "var g = function () { return new.target; };",
       .readable = "var g = function _target() {\n    return this instanceof _target ? "
                   "this.constructor : void 0;\n};\n",
       .minified =
           "var g=function _target(){return this instanceof _target?this.constructor:void 0};"},
      {.input = "function f() { return 1; } var h = function () {};",
       .readable = "function f() {\n    return 1;\n}\nvar h = function() {};\n",
       .minified = "function f(){return 1}var h=function(){};"},
      {.input = "class A { constructor() { this.t = new.target; } m() { return new.target; } get "
                "g() { return new.target; } }",
       .readable =
           "class A {\n    constructor(){\n        this.t = this.constructor;\n    }\n    m() {\n  "
           "      return void 0;\n    }\n    get g() {\n        return void 0;\n    }\n}\n",
       .minified = "class A{constructor(){this.t=this.constructor}m(){return void 0}get g(){return "
                   "void 0}}"},
      {.input = "({ m() { return new.target; }, get g() { return new.target; }, set s(v) { "
                "new.target; } });",
       .readable = "({\n    m () {\n        return void 0;\n    },\n    get g () {\n        return "
                   "void 0;\n    },\n    set s (v){\n        void 0;\n    }\n});\n",
       .minified = "({m(){return void 0},get g(){return void 0},set s(v){void 0}});"},
      {.input = "class A { constructor() { const f = () => new.target; } }",
       .readable =
           "class A {\n    constructor(){\n        const f = ()=>this.constructor;\n    }\n}\n",
       .minified = "class A{constructor(){const f=()=>this.constructor}}"},
      {.input = "function F() { function G() { return new.target; } return () => new.target; }",
       .readable = "function F() {\n    function G() {\n        return this instanceof G ? "
                   "this.constructor : void 0;\n    }\n    return ()=>this instanceof F ? "
                   "this.constructor : void 0;\n}\n",
       .minified = "function F(){function G(){return this instanceof G?this.constructor:void "
                   "0}return()=>this instanceof F?this.constructor:void 0}"},
      {.input = "import.meta;", .readable = "import.meta;\n", .minified = "import.meta;"},
  };
  ast::testing::run_pass_table(Harness{}, rows, [](const NoOptions&) {
    // The flag is true for this pass and for function names, both of which SixMembers below walks
    // item by item. The object super pass, which it walks over the whole list, goes without it.
    return InHelperRecord<NewTargetLowering, true>(new_target());
  });
}

// A method's super looks up the prototype of the literal that holds the method, not that of
// `this`, so the literal is stored in a variable which the method reads when it runs. `this` is
// still passed along as the receiver.
TEST(ObjectSuper, Table) {
  // A literal without super gets no variable. Calls keep their receiver through call, or through
  // apply for a spread. A computed key is stored first, as in `_v = k`, because a compound
  // assignment uses it for both the read and the write. The unary plus makes an update numeric:
  // with x at "5", `++super.x` sets 6, not "51". Postfix keeps the old number in `_super` and
  // returns it, so `super.x--` sets 4 and gives 5. In the nested row the arrow uses `_obj`, the
  // home of m, while n uses `_obj1`. Declarations go after a "use strict" directive.
  const PassRow<> rows[] = {
      {.input = "const o = { m() { return super.x; } };",
       .readable = "var _obj;\nconst o = _obj = {\n    m () {\n        return "
                   "_get(_get_prototype_of(_obj), \"x\", this);\n    }\n};\n",
       .minified = "var _obj;const o=_obj={m(){return _get(_get_prototype_of(_obj),\"x\",this)}};"},
      {.input = "const o = { m() { return 1; } };",
       .readable = "const o = {\n    m () {\n        return 1;\n    }\n};\n",
       .minified = "const o={m(){return 1}};"},
      {.input = "const o = { a() { return super.a(); }, b() { return super.b(...arguments); }, c() "
                "{ return super.c(arguments); } };",
       .readable = "var _obj;\nconst o = _obj = {\n    a () {\n        return "
                   "_get(_get_prototype_of(_obj), \"a\", this).call(this);\n    },\n    b () {\n   "
                   "     return _get(_get_prototype_of(_obj), \"b\", this).apply(this, "
                   "arguments);\n    },\n    c () {\n        return _get(_get_prototype_of(_obj), "
                   "\"c\", this).call(this, arguments);\n    }\n};\n",
       .minified = "var _obj;const o=_obj={a(){return "
                   "_get(_get_prototype_of(_obj),\"a\",this).call(this)},b(){return "
                   "_get(_get_prototype_of(_obj),\"b\",this).apply(this,arguments)},c(){return "
                   "_get(_get_prototype_of(_obj),\"c\",this).call(this,arguments)}};"},
      {.input = "const o = { m() { super.x = v; super.x += v; super[k] *= v; } };",
       .readable = "var _obj;\nconst o = _obj = {\n    m () {\n        var _v;\n        "
                   "_set(_get_prototype_of(_obj), \"x\", v, this, true);\n        "
                   "_set(_get_prototype_of(_obj), \"x\", _get(_get_prototype_of(_obj), \"x\", "
                   "this) + v, this, true);\n        _set(_get_prototype_of(_obj), _v = k, "
                   "_get(_get_prototype_of(_obj), _v, this) * v, this, true);\n    }\n};\n",
       .minified = "var _obj;const o=_obj={m(){var "
                   "_v;_set(_get_prototype_of(_obj),\"x\",v,this,true);_set(_get_prototype_of(_obj)"
                   ",\"x\",_get(_get_prototype_of(_obj),\"x\",this)+v,this,true);_set(_get_"
                   "prototype_of(_obj),_v=k,_get(_get_prototype_of(_obj),_v,this)*v,this,true)}};"},
      {.input = "const o = { m() { ++super.x; super.x--; } };",
       .readable =
           "var _obj;\nconst o = _obj = {\n    m () {\n        var _super;\n        "
           "_set(_get_prototype_of(_obj), \"x\", +_get(_get_prototype_of(_obj), \"x\", this) + 1, "
           "this, true);\n        _set(_get_prototype_of(_obj), \"x\", (_super = "
           "+_get(_get_prototype_of(_obj), \"x\", this)) - 1, this, true), _super;\n    }\n};\n",
       .minified = "var _obj;const o=_obj={m(){var "
                   "_super;_set(_get_prototype_of(_obj),\"x\",+_get(_get_prototype_of(_obj),\"x\","
                   "this)+1,this,true);_set(_get_prototype_of(_obj),\"x\",(_super=+_get(_get_"
                   "prototype_of(_obj),\"x\",this))-1,this,true),_super}};"},
      {.input = "const a = { m() { return super.x; } }, b = { n() { return super.y; } };",
       .readable = "var _obj, _obj1;\nconst a = _obj = {\n    m () {\n        return "
                   "_get(_get_prototype_of(_obj), \"x\", this);\n    }\n}, b = _obj1 = {\n    n () "
                   "{\n        return _get(_get_prototype_of(_obj1), \"y\", this);\n    }\n};\n",
       .minified = "var _obj,_obj1;const a=_obj={m(){return "
                   "_get(_get_prototype_of(_obj),\"x\",this)}},b=_obj1={n(){return "
                   "_get(_get_prototype_of(_obj1),\"y\",this)}};"},
      {.input = "const o = { m() { return { n() { return super.y; }, f: () => super.x }; } };",
       .readable = "var _obj;\nconst o = _obj = {\n    m () {\n        var _obj1;\n        return "
                   "_obj1 = {\n            n () {\n                return "
                   "_get(_get_prototype_of(_obj1), \"y\", this);\n            },\n            f: "
                   "()=>_get(_get_prototype_of(_obj), \"x\", this)\n        };\n    }\n};\n",
       .minified = "var _obj;const o=_obj={m(){var _obj1;return _obj1={n(){return "
                   "_get(_get_prototype_of(_obj1),\"y\",this)},f:()=>_get(_get_prototype_of(_obj),"
                   "\"x\",this)}}};"},
      {.input = "function f() { return { m() { return super.x; } }; }",
       .readable = "function f() {\n    var _obj;\n    return _obj = {\n        m () {\n           "
                   " return _get(_get_prototype_of(_obj), \"x\", this);\n        }\n    };\n}\n",
       .minified = "function f(){var _obj;return _obj={m(){return "
                   "_get(_get_prototype_of(_obj),\"x\",this)}}}"},
      {.input = "\"use strict\";\nconst o = { m() { return super.x; } };",
       .readable = "\"use strict\";\nvar _obj;\nconst o = _obj = {\n    m () {\n        return "
                   "_get(_get_prototype_of(_obj), \"x\", this);\n    }\n};\n",
       .minified = "\"use strict\";var _obj;const o=_obj={m(){return "
                   "_get(_get_prototype_of(_obj),\"x\",this)}};"},
      {.input = "const o = { get g() { return super.g; }, set s(v) { super.s = v; } };",
       .readable = "var _obj;\nconst o = _obj = {\n    get g () {\n        return "
                   "_get(_get_prototype_of(_obj), \"g\", this);\n    },\n    set s (v){\n        "
                   "_set(_get_prototype_of(_obj), \"s\", v, this, true);\n    }\n};\n",
       .minified =
           "var _obj;const o=_obj={get g(){return _get(_get_prototype_of(_obj),\"g\",this)},set "
           "s(v){_set(_get_prototype_of(_obj),\"s\",v,this,true)}};"},
  };
  ast::testing::run_pass_table(Harness{}, rows, [](const NoOptions&) {
    return InHelperRecord<ObjectSuperPass>(object_super());
  });
}

// new.target, spread, super in object literals, shorthand properties,
// function names and for-of loops: in one walk, or each member's walk in
// turn as the chain runs them alone (item by item or over the lists).
template <bool Shared>
class SixMembers : public ast::VisitMut {
 public:
  // Explicit, so that a bare config does not turn into a visitor by accident.
  explicit SixMembers(ForOfConfig config) : config_(config) {}
  // The program is taken as a module, so the inputs below may use import and export forms.
  void visit_mut_program(ast::Program& p) override {
    // A new record for each program keeps the helpers one run asks for from carrying over into the
    // next, which matters when two runs are compared.
    helpers::Helpers record = helpers::new_helpers(false);
    // The record is current only while this callback runs, so both branches do all their walking
    // inside it.
    helpers::HELPERS.set(record, [&] {
      // A reference, not a copy: edits and added declarations must land in the program that is
      // printed.
      ast::Vec<ast::ModuleItem>& items = p.as_module().body;
      if constexpr (Shared) {
        using Chain = ast::HookChain<NewTargetHooks, SpreadHooks, ObjectSuperHooks,
                                     ShorthandPropertyHooks, FunctionNameHooks, ForOfHooks>;
        // The hooks stand in the same order as the walks in the other branch, and the two must
        // change together. The order matters: super and new.target have to be read while a method
        // is still a method, before the shorthand member turns it into a function, and names come
        // later so that those new functions can receive one.
        ast::TraversalVisitMut<Chain> walk{
            Chain(NewTargetHooks(), SpreadHooks({.loose = config_.loose}), ObjectSuperHooks(),
                  ShorthandPropertyHooks(), FunctionNameHooks(), ForOfHooks(config_))};
        // The walk starts at the list, not at single items, because some members add declarations
        // such as `var _obj;` beside the statements.
        walk.visit_mut_module_items(items);
      } else {
        NewTargetLowering new_targets = new_target();
        // Each call gets one item and cannot resize the list, so looping over it by reference is
        // sound.
        for (ast::ModuleItem& item : items) new_targets.visit_mut_module_item(item);
        // Spread takes its loose setting from the for-of config, in both branches, so one switch
        // drives the two members.
        spread({.loose = config_.loose}).visit_mut_module_items(items);
        // This must finish over the whole list before the shorthand loop: super is legal in a
        // method but not in the function that replaces it.
        object_super().visit_mut_module_items(items);
        ShorthandPropertyPass shorthand;
        FunctionNamePass names;
        for (ast::ModuleItem& item : items) shorthand.visit_mut_module_item(item);
        // A separate loop, so every item has its methods turned into functions before any name is
        // given.
        for (ast::ModuleItem& item : items) names.visit_mut_module_item(item);
        for_of(config_).visit_mut_module_items(items);
      }
    });
  }

 private:
  // Kept by value, so the visitor does not depend on the caller's config staying alive.
  ForOfConfig config_;
};

// The two visitors are compared with each other, not with fixed text; the tables state what a
// member prints by itself. The span takes its length from the array, so a new input needs no
// count.
void expect_one_walk_prints_in_turn(std::span<const char* const> inputs) {
  const ForOfConfig settings[] = {{}, {.loose = true}};
  // Every input runs under both settings, so nine inputs make eighteen comparisons.
  for (const ForOfConfig& c : settings)
    ast::testing::expect_same_print(
        Harness{}, [&] { return ast::BoxedPass::make(SixMembers<true>(c)); },
        [&] { return ast::BoxedPass::make(SixMembers<false>(c)); }, inputs);
}

// new.target by the function around it while the others walk: functions the
// member names `_target` that function names then leave alone, methods that
// become functions after the member read them as methods, computed keys in
// the context around their method, functions without new.target skipped.
TEST(NewTargetHooks, OneWalkPrintsWhatTheWalksInTurnPrint) {
  // In the third input the key `[new.target]` is evaluated by F and so tests F, whereas the
  // getter's body and the setter's default value belong to the accessors and give void 0. The
  // class input draws the same line between a computed key and the method it names. Adjacent
  // literals without a comma form one input.
  const char* inputs[] = {
      "var f = function () { return new.target; }, g = function () { return 1; };",
      "var o = { m() { return new.target; }, g: function () { return new.target; }, h() {} };",
      "function F() { return { [new.target]: 1, get [new.target ? 'a' : 'b']() { return "
      "new.target; }, set s(v = new.target) { new.target; } }; }",
      "function F() { return class { constructor() { this.t = new.target; } [new.target]() { "
      "return new.target; } }; }",
      "function F(...a) { return new.target ? f(...a) : new G(...a); }",
      "const o = { m() { return [new.target, super.x]; } }; function F() { return { m() { return "
      "[new.target, super.m(...a)]; } }; }",
      "async function f() { return new.target; } function* g() { yield new.target; }",
      "function F() { for (const x of [new.target]) var h = function () { return new.target; }; }",
      "function F() { return () => ({ k: new.target }); } export default function () { return "
      "new.target; }",
  };
  expect_one_walk_prints_in_turn(inputs);
}

// Spread while the others walk: receivers aliased in the lists, arrow bodies
// and default values where the object-literal member declares its home
// objects too, super calls with spread arguments in methods, spreads in the
// right side and body of a loop.
TEST(SpreadHooks, OneWalkPrintsWhatTheWalksInTurnPrint) {
  // A receiver such as `o.p` in `o.p.m(x, ...a)` is needed twice, to find m and to be its `this`,
  // yet must be evaluated once, hence the alias. The inputs vary where that alias can be declared:
  // a loop body with and without braces, an arrow without a block, a parameter default, and a list
  // headed by a directive.
  const char* inputs[] = {
      "f(...a); o.m(...a); o.p.m(x, ...a); new C(...a, b); [...a, ...b]; [1, ...'ab'];",
      "const o = { m() { return super.m(...arguments); }, n() { return super.n(x, ...a); }, p: "
      "g(...a) };",
      "function f(p = o.m(...a), { q = o.n(...b) } = {}, [r = [...c]]) { return (() => "
      "o.k(...c))(); }",
      "const f = () => o.m(...a); const g = () => [o.m(...a), { n() { return super.y; } }];",
      "function h(a = [o.m(...b), { n() { return super.y; } }]) { return a; }",
      "for (const x of [...a, ...b]) o.m(...x);",
      "for (const y of z) { o.n(...y); }",
      "'use strict'; o.m(...a); for (const x of y) { o.n(...x); } { p.q(...r); }",
      "var f = function () {}, g = [...a].map(function () {}); var h = f(...[function () {}]);",
      "for (;;) { x = { m() { return super.m(...a); } }; } while (k) o.m(...{ a }.a);",
      "export const v = o.m(...a); export default function (...r) { return p.q(...r); }",
  };
  expect_one_walk_prints_in_turn(inputs);
}

// super in object literals while the others walk: methods rewritten before
// they become functions, home objects of nested literals and of literals in
// loop bodies, arrow bodies and default values, names given to the functions
// the methods become.
TEST(ObjectSuperHooks, OneWalkPrintsWhatTheWalksInTurnPrint) {
  // Some defaults hold both a spread call and a literal with super, in either order, so that two
  // members declare variables in one place and their order has to agree. A method called `_get`
  // uses super, and a function of that name would hide the `_get` helper its body calls.
  // `__proto__() {}` defines an ordinary property, whereas `__proto__: function` would set the
  // prototype.
  const char* inputs[] = {
      "const o = { m() { return super.x; }, n() { return { p() { return super.y; } }; } };",
      "const o = { a() { return super.a; }, b() { return [super.b, { c() { return super.c; } "
      "}]; } };",
      "while (x) { y = { m() { return super.z; } }; } do { y = { n() { super.w = 1; } }; } "
      "while (x);",
      "function* g() { for (;;) { z = { [yield]: 1, m() { return super.x; } }; } }",
      "function* g() { do { z = { [yield]: 1, m() { return super.x; } }; } while ({ n() { return "
      "super.y; } }.n()); }",
      "const o = { __proto__() { return super.x; }, 'm'() { super.y += 1; }, [k]() { "
      "super[k]++; } };",
      "const o = { get x() { return super.x; }, set x(v) { super.x = v; }, y };",
      "const f = () => ({ m() { return super.x; } }); const g = () => { return { n() { return "
      "super.n; } }; };",
      "function f(a = { m() { return super.x; } }, { b = { n() { return super.y; } } } = {}) {}",
      "function f(a = (o.m(...b), [c = { m() { return super.x; } }] = d), { e = [o.n(...f), { g = "
      "{ h() { return super.y; } } } = {}] } = {}) {}",
      "function f(a = ([c = { m() { return super.x; } }] = d, o.m(...b)), p = (o.m(...b), (q = { "
      "n() { return super.n; } }) => q)) {}",
      "function f(a = [[c = { m() { return super.x; } }] = d, { n() { return super.y; } }]) {}",
      "for (const x of y) { z = { m() { return super.x; } }; } for (k in l) ({ n() { super.n(); } "
      "});",
      "const o = { m() { for (const k of super.list) super.f(...k); } };",
      "var o = { m: function () { return 1; }, n() { return super.n(); }, _get() { return "
      "super.p; } };",
      "export const o = { m() { return super.x; } }; export default { n() { return super.y; } };",
  };
  expect_one_walk_prints_in_turn(inputs);
}

}  // namespace
}  // namespace quarn::compat::es2015
