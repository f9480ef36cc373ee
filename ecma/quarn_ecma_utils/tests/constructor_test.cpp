// Expressions placed after super calls, and default constructors.
#include <gtest/gtest.h>

#include "function/inject_after_super.h"
#include "function/tool_harness.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/internal_error.h"
#include "quarn/ecma/testing/print.h"
#include "quarn/ecma/testing/trees.h"

namespace quarn::utils::testing {
namespace {

using ast::testing::PassRow;

// Checks that expressions can be run right after `super()` returns, and what default constructors
// look like. The tables feed class sources through a pass built by this factory from each row's
// options, and compare the result in both readable and minified print. The fixture tests further
// down skip parsing: they build a constructor by hand, call the tools on it directly and inspect
// the tree or its printed form. They cover what a table cannot show, such as the identity of a
// node or a constructor without a body.
auto inject = [](const InjectOptions& o) { return InjectAfterSuper(row_unresolved_ctxt(), o); };

// The injected expressions show up as `e1` and `e2`, or `e1` alone when a row sets markers to 1.
// Where the result of `super()` is used, a plain sequence would yield `e2` instead, so the array
// form runs all three in order and index 0 picks the first. An arrow with an expression body
// counts as such a use, and one with a block does not. A method call like `super.m()` is not a
// super call, so that row has its expressions placed first.
TEST(InjectAfterSuperCall, Table) {
  const PassRow<InjectOptions> rows[] = {
      // Where the call's value is discarded: a sequence.
      {.input = "class A extends B { constructor(a) { super(a); } }",
       .readable =
           "class A extends B {\n    constructor(a){\n        super(a), e1, e2;\n    }\n}\n",
       .minified = "class A extends B{constructor(a){super(a),e1,e2}}"},
      {.input = "class A extends B { constructor(a) { (super(a)); } }",
       .readable =
           "class A extends B {\n    constructor(a){\n        super(a), e1, e2;\n    }\n}\n",
       .minified = "class A extends B{constructor(a){super(a),e1,e2}}"},
      // Where it is used: an array read at 0.
      {.input = "class A extends B { constructor() { var x = super(); } }",
       .readable = "class A extends B {\n    constructor(){\n        var x = [\n            "
                   "super(),\n            e1,\n            e2\n        ][0];\n    }\n}\n",
       .minified = "class A extends B{constructor(){var x=[super(),e1,e2][0]}}"},
      {.input = "class A extends B { constructor() { return super(); } }",
       .readable = "class A extends B {\n    constructor(){\n        return [\n            "
                   "super(),\n            e1,\n            e2\n        ][0];\n    }\n}\n",
       .minified = "class A extends B{constructor(){return[super(),e1,e2][0]}}"},
      {.input = "class A extends B { constructor() { g(super()); } }",
       .readable = "class A extends B {\n    constructor(){\n        g([\n            super(),\n   "
                   "         e1,\n            e2\n        ][0]);\n    }\n}\n",
       .minified = "class A extends B{constructor(){g([super(),e1,e2][0])}}"},
      // Every call gets its own copies.
      {.input = "class A extends B { constructor(c) { if (c) super(); else super(1); } }",
       .readable = "class A extends B {\n    constructor(c){\n        if (c) super(), e1, e2;\n    "
                   "    else super(1), e1, e2;\n    }\n}\n",
       .minified = "class A extends B{constructor(c){if(c)super(),e1,e2;else super(1),e1,e2}}"},
      {.input = "class A extends B { constructor() { const f = () => super(), g = () => { "
                "super(); }; f(); } }",
       .readable = "class A extends B {\n    constructor(){\n        const f = ()=>[\n             "
                   "   super(),\n                e1,\n                e2\n            ][0], g = "
                   "()=>{\n            super(), e1, e2;\n        };\n        f();\n    }\n}\n",
       .minified = "class A extends B{constructor(){const "
                   "f=()=>[super(),e1,e2][0],g=()=>{super(),e1,e2};f()}}"},
      // No super call: the expressions come first.
      {.input = "class A { constructor() { g(); } }",
       .readable =
           "class A {\n    constructor(){\n        e1;\n        e2;\n        g();\n    }\n}\n",
       .minified = "class A{constructor(){e1;e2;g()}}"},
      {.input = "class A extends B { constructor() { ({ m() { super.m(); } }); } }",
       .readable =
           "class A extends B {\n    constructor(){\n        e1;\n        e2;\n        ({\n        "
           "    m () {\n                super.m();\n            }\n        });\n    }\n}\n",
       .minified = "class A extends B{constructor(){e1;e2;({m(){super.m()}})}}"},
      // Default constructors.
      {.input = "class A extends B {}",
       .readable = "class A extends B {\n    constructor(...args){\n        super(...args), e1, "
                   "e2;\n    }\n}\n",
       .minified = "class A extends B{constructor(...args){super(...args),e1,e2}}"},
      {.input = "class A {}",
       .readable = "class A {\n    constructor(){\n        e1;\n        e2;\n    }\n}\n",
       .minified = "class A{constructor(){e1;e2}}"},
      {.input = "class A extends B { constructor() { super(); } }",
       .options = {.markers = 1},
       .readable = "class A extends B {\n    constructor(){\n        super(), e1;\n    }\n}\n",
       .minified = "class A extends B{constructor(){super(),e1}}"},
  };
  ast::testing::run_pass_table(tool_harness(), rows, inject);
}

// Initialisers have to follow `super()`, since `this` cannot be used before it returns, and they
// keep their source order: `x` is set before `y`. A field without a value is still assigned, as
// `void 0`. With no superclass the assignments open the constructor, and the method `m` stays
// where it was. The arrow `() => this` can be moved as it stands, because the constructor's `this`
// is the same instance.
TEST(InjectAfterSuperCall, FieldsMoveIntoTheConstructor) {
  const PassRow<InjectOptions> rows[] = {
      {.input = "class A extends B { x = 1; y; constructor(a) { super(a); } }",
       .options = {.fields = true},
       .readable = "class A extends B {\n    constructor(a){\n        super(a), this.x = 1, this.y "
                   "= void 0;\n    }\n}\n",
       .minified = "class A extends B{constructor(a){super(a),this.x=1,this.y=void 0}}"},
      {.input = "class A { x = 1; m() { } }",
       .options = {.fields = true},
       .readable = "class A {\n    constructor(){\n        this.x = 1;\n    }\n    m() {}\n}\n",
       .minified = "class A{constructor(){this.x=1}m(){}}"},
      {.input = "class A extends B { x = () => this; }",
       .options = {.fields = true},
       .readable = "class A extends B {\n    constructor(...args){\n        super(...args), this.x "
                   "= ()=>this;\n    }\n}\n",
       .minified = "class A extends B{constructor(...args){super(...args),this.x=()=>this}}"},
  };
  ast::testing::run_pass_table(tool_harness(), rows, inject);
}

class ToolsTest : public ::testing::Test {
 protected:
  Globals globals_;
  // Has to be declared after globals_, which it enters. Members are destroyed in reverse order, so
  // the guard leaves the slot before the globals go away.
  ScopedSlot<Globals, GlobalsSlotTag>::Guard in_globals_ = GLOBALS.enter(globals_);
  ast::testing::TreeArena arena_;

  // Takes the constructor by value and moves it into a class named `A` without a superclass. The
  // result is printed and not parsed again, so `super(...args)` may appear there even though the
  // class extends nothing.
  static std::string print_class_with(ast::Constructor c) {
    namespace b = ast::build;
    ast::Vec<ast::ClassMember> body =
        ast::testing::vec<ast::ClassMember>(ast::ClassMember(std::move(c)));
    ast::Stmt decl = b::stmt_decl(b::decl_class(
        ast::testing::ident("A"), ast::Box<ast::Class>(b::class_({.body = std::move(body)}))));
    return ast::testing::print(
        ast::testing::module_of(ast::testing::vec<ast::Stmt>(std::move(decl))),
        ast::testing::minified());
  }
};

TEST_F(ToolsTest, DefaultConstructors) {
  ast::Constructor derived = make_default_constructor(true);
  // The shape is checked before printing because print_class_with consumes the constructor. The
  // derived form must have a single rest parameter that its one statement passes on, so arguments
  // reach the parent class unchanged.
  ASSERT_EQ(derived.params.size(), 1u);
  ASSERT_TRUE(derived.params[0].is_param() && derived.params[0].as_param().pat.is_rest());
  ASSERT_EQ(derived.body->stmts.size(), 1u);
  EXPECT_EQ(print_class_with(std::move(derived)), "class A{constructor(...args){super(...args)}}");
  ast::Constructor base = make_default_constructor(false);
  EXPECT_TRUE(base.params.empty());
  EXPECT_TRUE(base.body->stmts.empty());
  EXPECT_EQ(print_class_with(std::move(base)), "class A{constructor(){}}");
}

TEST_F(ToolsTest, AnEmptyListChangesNothing) {
  ast::Constructor no_body = make_default_constructor(false);
  no_body.body = ast::None;
  // With nothing to inject, a missing body is accepted and left missing; the next test shows that
  // the same constructor is an error once there is one expression.
  inject_after_super_call(no_body, {});
  EXPECT_FALSE(no_body.body.has_value());
  ast::Constructor c = make_default_constructor(true);
  // This constructor does hold a super call, so even an empty wrapper around it would change the
  // flat text.
  std::string before = ast::testing::flat(c);
  inject_after_super_call(c, {});
  EXPECT_EQ(ast::testing::flat(c), before);
}

TEST_F(ToolsTest, InjectionNeedsABody) {
  ast::Constructor no_body = make_default_constructor(false);
  no_body.body = ast::None;
  try {
    inject_after_super_call(no_body, ast::testing::vec<ast::Box<ast::Expr>>(ast::testing::id("e")));
    // Reached only when the call above returns normally, so the test cannot pass without the
    // exception.
    FAIL() << "no internal error";
  } catch (const InternalError& e) {
    EXPECT_EQ(e.message(), "constructor should have a body");
  }
}

TEST_F(ToolsTest, WithoutASuperCallTheExpressionsThemselvesArePrepended) {
  ast::Constructor c = make_default_constructor(false);
  ast::Box<ast::Expr> e = ast::testing::id("e");
  // The address is taken before the box is moved away. Finding it again in the body proves that
  // the node itself was placed there and not a copy, unlike with super calls, where each call
  // needs its own copies.
  const void* node = e.address();
  inject_after_super_call(c, ast::testing::vec<ast::Box<ast::Expr>>(std::move(e)));
  // The default base constructor starts with an empty body, so the one statement must be the
  // injected one.
  ASSERT_EQ(c.body->stmts.size(), 1u);
  EXPECT_EQ(c.body->stmts[0].as_expr().expr.address(), node);
}

}  // namespace
}  // namespace quarn::utils::testing
