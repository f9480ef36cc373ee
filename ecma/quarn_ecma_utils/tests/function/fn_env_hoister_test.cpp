// The hoister through the pass-test harness: the arrows of each function are
// handed to it, and its declaration opens the function's body.
#include <gtest/gtest.h>

#include "hoist_arrows.h"
#include "quarn/ecma/testing/trees.h"
#include "tool_harness.h"

namespace quarn::utils::testing {
namespace {

using ast::testing::PassRow;

// Makes the pass for one row from that row's options. The context for unresolved names is asked
// for inside the call, when the row runs, and not when this variable is initialised.
auto hoist = [](const HoistOptions& o) { return HoistArrows(row_unresolved_ctxt(), o); };

TEST(FnEnvHoister, ThisArgumentsNewTarget) {
  // The variable goes into the nearest function that isn't an arrow: in the getter row that is the
  // getter, not f. Its initialiser stands outside the arrow and so still reads the real this. A
  // property key must not change with its value, so the shorthand { arguments } is written out as
  // arguments: _arguments. import.meta belongs to no function and stays. With keep_this and
  // keep_arguments those two are neither replaced nor declared, while new.target still is.
  const PassRow<HoistOptions> rows[] = {
      {.input = "function f() { return () => this; }",
       .readable = "function f() {\n    var _this = this;\n    return ()=>_this;\n}\n",
       .minified = "function f(){var _this=this;return()=>_this}"},
      // One variable however often it is used.
      {.input = "function f() { return () => g(this, this.a, this, this, this); }",
       .readable = "function f() {\n    var _this = this;\n    return ()=>g(_this, _this.a, _this, "
                   "_this, _this);\n}\n",
       .minified = "function f(){var _this=this;return()=>g(_this,_this.a,_this,_this,_this)}"},
      // Declared in a fixed order whatever the order of use.
      {.input = "function f() { return () => g(new.target, arguments[0], this); }",
       .readable = "function f() {\n    var _this = this, _arguments = arguments, _newtarget = "
                   "new.target;\n    return ()=>g(_newtarget, _arguments[0], _this);\n}\n",
       .minified = "function f(){var "
                   "_this=this,_arguments=arguments,_newtarget=new.target;return()=>g(_newtarget,_"
                   "arguments[0],_this)}"},
      {.input = "function f() { return () => g(import.meta.url, new.target); }",
       .readable = "function f() {\n    var _newtarget = new.target;\n    return "
                   "()=>g(import.meta.url, _newtarget);\n}\n",
       .minified =
           "function f(){var _newtarget=new.target;return()=>g(import.meta.url,_newtarget)}"},
      // Functions keep their own; nested arrows share the outer one.
      {.input = "function f() { return () => g(function () { return this; }, () => this); }",
       .readable = "function f() {\n    var _this = this;\n    return ()=>g(function() {\n         "
                   "   return this;\n        }, ()=>_this);\n}\n",
       .minified = "function f(){var _this=this;return()=>g(function(){return this},()=>_this)}"},
      {.input = "function f() { return () => () => () => arguments; }",
       .readable = "function f() {\n    var _arguments = arguments;\n    return "
                   "()=>()=>()=>_arguments;\n}\n",
       .minified = "function f(){var _arguments=arguments;return()=>()=>()=>_arguments}"},
      {.input = "function f() { var o = { get g() { return () => this; } }; }",
       .readable = "function f() {\n    var o = {\n        get g () {\n            var _this = "
                   "this;\n            return ()=>_this;\n        }\n    };\n}\n",
       .minified = "function f(){var o={get g(){var _this=this;return()=>_this}}}"},
      {.input = "function f() { return () => g(this, arguments, new.target); }",
       .options = {.keep_this = true, .keep_arguments = true},
       .readable = "function f() {\n    var _newtarget = new.target;\n    return ()=>g(this, "
                   "arguments, _newtarget);\n}\n",
       .minified =
           "function f(){var _newtarget=new.target;return()=>g(this,arguments,_newtarget)}"},
      {.input = "function f() { return () => ({ arguments }); }",
       .readable = "function f() {\n    var _arguments = arguments;\n    return ()=>({\n           "
                   " arguments: _arguments\n        });\n}\n",
       .minified = "function f(){var _arguments=arguments;return()=>({arguments:_arguments})}"},
  };
  ast::testing::run_pass_table(tool_harness(), rows, hoist);
}

// The first two rows come back unchanged and without a declaration: their arrows refer to an
// ordinary parameter or variable, which a closure reaches anyway. The third has no such binding,
// so the function's own arguments object is still replaced.
TEST(FnEnvHoister, ArgumentsBindingsOfScripts) {
  // A parameter or variable named arguments is a binding like any other.
  const PassRow<HoistOptions> rows[] = {
      {.input = "function f(arguments) { return () => arguments; }",
       .readable = "function f(arguments) {\n    return ()=>arguments;\n}\n",
       .minified = "function f(arguments){return()=>arguments}"},
      {.input = "function f() { var arguments = 1; return () => arguments; }",
       .readable = "function f() {\n    var arguments = 1;\n    return ()=>arguments;\n}\n",
       .minified = "function f(){var arguments=1;return()=>arguments}"},
      {.input = "function f() { return () => arguments.length; }",
       .readable = "function f() {\n    var _arguments = arguments;\n    return "
                   "()=>_arguments.length;\n}\n",
       .minified = "function f(){var _arguments=arguments;return()=>_arguments.length}"},
  };
  ast::testing::Harness h = tool_harness();
  // Modules are strict code, where binding the name arguments is a syntax error, so these rows
  // have to be parsed as scripts. Only the local h is changed; the other tests ask for a harness
  // of their own.
  h.module = false;
  ast::testing::run_pass_table(h, rows, hoist);
}

TEST(FnEnvHoister, ExtentOfTheWalk) {
  // What counts is whose this an expression sees, and one class member can hold both kinds. In
  // [this.k] = this the key is evaluated outside the class and becomes _this.k, while the value
  // refers to the instance and stays; replacing it would store f's this in each instance. If no
  // reference is left outside the members, as with class C, nothing is declared. Parameters of the
  // arrow are searched like its body, and assignment targets such as this.k in a for-of head are
  // rewritten too.
  const PassRow<HoistOptions> rows[] = {
      // Of an object literal: keys and values, not the bodies of methods and
      // accessors.
      {.input = "function f() { return () => ({ [this.k]: this.v, m() { return this; }, get "
                "g() { return this; }, set s(v) { this.v = v; }, ...this.rest }); }",
       .readable =
           "function f() {\n    var _this = this;\n    return ()=>({\n            [_this.k]: "
           "_this.v,\n            m () {\n                return this;\n            },\n           "
           " get g () {\n                return this;\n            },\n            set s (v){\n    "
           "            this.v = v;\n            },\n            ..._this.rest\n        });\n}\n",
       .minified = "function f(){var _this=this;return()=>({[_this.k]:_this.v,m(){return this},get "
                   "g(){return this},set s(v){this.v=v},..._this.rest})}"},
      // Of a class: what is evaluated outside it, not its members' bodies
      // or values.
      {.input = "function f() { return () => class extends this.Base { [this.k] = this; "
                "[arguments[0]]() { return this; } static { this.s = 1; } }; }",
       .readable = "function f() {\n    var _this = this, _arguments = arguments;\n    return "
                   "()=>class extends _this.Base {\n            [_this.k] = this;\n            "
                   "[_arguments[0]]() {\n                return this;\n            }\n            "
                   "static{\n                this.s = 1;\n            }\n        };\n}\n",
       .minified = "function f(){var _this=this,_arguments=arguments;return()=>class extends "
                   "_this.Base{[_this.k]=this;[_arguments[0]](){return this}static{this.s=1}}}"},
      {.input = "function f() { return () => { class C { m() { return this; } } return C; }; }",
       .readable =
           "function f() {\n    return ()=>{\n        class C {\n            m() {\n               "
           " return this;\n            }\n        }\n        return C;\n    };\n}\n",
       .minified = "function f(){return()=>{class C{m(){return this}}return C}}"},
      // Patterns: defaults, computed keys; bindings stay.
      {.input = "function f() { return ([a = this], { [arguments[0]]: b, c = new.target }) => "
                "a; }",
       .readable =
           "function f() {\n    var _this = this, _arguments = arguments, _newtarget = "
           "new.target;\n    return ([a = _this], { [_arguments[0]]: b, c = _newtarget })=>a;\n}\n",
       .minified = "function f(){var "
                   "_this=this,_arguments=arguments,_newtarget=new.target;return([a=_this],{[_"
                   "arguments[0]]:b,c=_newtarget})=>a}"},
      {.input = "function f() { return () => { try { g(this); } catch ({ [this.k]: e }) { } "
                "finally { h(this); } }; }",
       .readable = "function f() {\n    var _this = this;\n    return ()=>{\n        try {\n       "
                   "     g(_this);\n        } catch ({ [_this.k]: e }) {} finally{\n            "
                   "h(_this);\n        }\n    };\n}\n",
       .minified = "function f(){var "
                   "_this=this;return()=>{try{g(_this)}catch({[_this.k]:e}){}finally{h(_this)}}}"},
      {.input = "function f() { return () => { for (const k in this) g(k); for (this.k of "
                "arguments); }; }",
       .readable =
           "function f() {\n    var _this = this, _arguments = arguments;\n    return ()=>{\n      "
           "  for(const k in _this)g(k);\n        for (_this.k of _arguments);\n    };\n}\n",
       .minified = "function f(){var _this=this,_arguments=arguments;return()=>{for(const k in "
                   "_this)g(k);for(_this.k of _arguments);}}"},
      {.input = "function f() { return () => { switch (this.k) { case this.a: label: while "
                "(this.b) break label; } }; }",
       .readable = "function f() {\n    var _this = this;\n    return ()=>{\n        "
                   "switch(_this.k){\n            case _this.a:\n                label: "
                   "while(_this.b)break label;\n        }\n    };\n}\n",
       .minified = "function f(){var _this=this;return()=>{switch(_this.k){case "
                   "_this.a:label:while(_this.b)break label}}}"},
  };
  ast::testing::run_pass_table(tool_harness(), rows, hoist);
}

TEST(FnEnvHoister, DerivedConstructors) {
  // A derived constructor can't read this before super() has returned, so var _this = this at the
  // top would throw. The variable is declared empty and filled right after the call: super(a),
  // _this = this. In the first row f is created earlier, but it reads _this only when it is
  // called, after the assignment. Within an argument list the pair needs parentheses, or g would
  // receive an extra argument; its value is this, the same as that of super().
  const PassRow<HoistOptions> rows[] = {
      {.input = "class A extends B { constructor(a) { const f = () => this; super(a); f(); } }",
       .options = {.subclass = true},
       .readable = "class A extends B {\n    constructor(a){\n        var _this;\n        const f "
                   "= ()=>_this;\n        super(a), _this = this;\n        f();\n    }\n}\n",
       .minified = "class A extends B{constructor(a){var _this;const "
                   "f=()=>_this;super(a),_this=this;f()}}"},
      {.input = "class A extends B { constructor() { g(super(), () => this.x); } }",
       .options = {.subclass = true},
       .readable = "class A extends B {\n    constructor(){\n        var _this;\n        "
                   "g((super(), _this = this), ()=>_this.x);\n    }\n}\n",
       .minified =
           "class A extends B{constructor(){var _this;g((super(),_this=this),()=>_this.x)}}"},
      {.input = "class A extends B { constructor() { super(); class C extends A { "
                "constructor() { super(); } } () => this; } }",
       .options = {.subclass = true},
       .readable = "class A extends B {\n    constructor(){\n        var _this;\n        super(), "
                   "_this = this;\n        class C extends A {\n            constructor(){\n      "
                   "          super();\n            }\n        }\n        ()=>_this;\n    }\n}\n",
       .minified = "class A extends B{constructor(){var _this;super(),_this=this;class C extends "
                   "A{constructor(){super()}}()=>_this}}"},
      // Without `this` nothing needs assigning after the calls.
      {.input = "class A extends B { constructor() { super(); () => arguments; } }",
       .options = {.subclass = true},
       .readable = "class A extends B {\n    constructor(){\n        var _arguments = arguments;\n "
                   "       super();\n        ()=>_arguments;\n    }\n}\n",
       .minified =
           "class A extends B{constructor(){var _arguments=arguments;super();()=>_arguments}}"},
      {.input = "class A extends B { constructor() { super(); () => 1; } }",
       .options = {.subclass = true},
       .readable =
           "class A extends B {\n    constructor(){\n        super();\n        ()=>1;\n    }\n}\n",
       .minified = "class A extends B{constructor(){super();()=>1}}"},
      // A base class: `this` is there from the start.
      {.input = "class A { constructor() { () => this; } }",
       .options = {.subclass = true},
       .readable = "class A {\n    constructor(){\n        var _this = this;\n        ()=>_this;\n "
                   "   }\n}\n",
       .minified = "class A{constructor(){var _this=this;()=>_this}}"},
  };
  // The nested class C keeps its plain super(), because that call sets up the this of C and not of
  // A. The arguments object exists from the start, so its variable is initialised at once. The
  // base class row sets subclass too and still gets the direct initialiser, so the option alone
  // doesn't select the delayed form.
  ast::testing::run_pass_table(tool_harness(), rows, hoist);
}

// For tests that drive FnEnvHoister directly, without the table runner. The order of the members
// matters: they are built as written and destroyed in reverse.
class HoisterTest : public ::testing::Test {
 protected:
  // Declared before the guard that enters it, so it exists first and outlives the guard.
  Globals globals_;
  // Keeps globals_ entered for as long as the fixture lives, which covers the whole body of a
  // test.
  ScopedSlot<Globals, GlobalsSlotTag>::Guard in_globals_ = GLOBALS.enter(globals_);
  // Declared last and so destroyed first, while the globals are still entered.
  ast::testing::TreeArena arena_;
};

TEST_F(HoisterTest, TakeLeavesAFreshHoister) {
  FnEnvHoister h(SyntaxContext::empty());
  // An option that is off in a fresh hoister serves as a marker: after take() it must show up in
  // saved and be gone from h.
  h.keep_arguments = true;
  ast::Expr first = tb::expr_this();
  // Works in place: the this expression itself becomes an identifier, and h records the variable
  // in this_var.
  h.visit_mut_expr(first);
  // Fatal, because as_ident() is called on this node further down.
  ASSERT_TRUE(first.is_ident());
  // Takes out the whole state, options as well as variables, and leaves h as if newly made. A
  // caller who wants the same options afterwards has to set them again on h.
  FnEnvHoister saved = h.take();
  EXPECT_TRUE(saved.keep_arguments);
  EXPECT_TRUE(saved.this_var.has_value());
  EXPECT_FALSE(h.keep_arguments);
  EXPECT_FALSE(h.this_var.has_value());
  // The fresh state makes a variable of its own.
  ast::Expr second = tb::expr_this();
  h.visit_mut_expr(second);
  ASSERT_TRUE(second.is_ident());
  // The context tells the two variables apart. If h had kept its old this_var, the second
  // expression would have been given the first variable, and the contexts would be equal.
  EXPECT_FALSE(second.as_ident().ctxt == first.as_ident().ctxt);
  // The hoister is moved because into_decls() uses it up, and neither object is touched again.
  // There is one declarator each: the first variable went with saved, the second belongs to h.
  EXPECT_EQ(std::move(saved).into_decls().size(), 1u);
  EXPECT_EQ(std::move(h).into_decls().size(), 1u);
}

TEST_F(HoisterTest, NothingReferencedDeclaresNothing) {
  // A new hoister is built for each call here, since the into_ functions use theirs up.
  EXPECT_EQ(FnEnvHoister(SyntaxContext::empty()).into_decls().size(), 0u);
  // The result is no statement at all rather than a var without declarators, which would not be
  // valid JavaScript.
  EXPECT_FALSE(FnEnvHoister(SyntaxContext::empty()).into_stmt().has_value());
  // The subclass form returns two parts: the declaration, and the variable that has to be assigned
  // after super(). They are empty independently of each other: with only arguments referenced
  // there is a declaration but nothing to assign, as in the derived constructor row above. Here
  // both are empty.
  FnEnvHoister::SubclassDecl sub = FnEnvHoister(SyntaxContext::empty()).into_stmt_in_subclass();
  EXPECT_FALSE(sub.stmt.has_value());
  EXPECT_FALSE(sub.this_var.has_value());
}

}  // namespace
}  // namespace quarn::utils::testing
