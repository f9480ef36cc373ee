// The hook traversal: the order in which a chain calls its members, a member
// skipping a subtree or switched off while the others walk on, a member
// ending the walk below a node, statements
// inserted beside the statement being walked, and the ancestor stack.

#include <gtest/gtest.h>

#include <string>

#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/visit/hooks_pass.h"
#include "quarn/ecma/visit/traversal.h"

namespace quarn::ast {
namespace {

namespace b = build;
using testing::Harness;
using testing::NoOptions;
using testing::PassRow;

// Renames `From` to `To` when the walk leaves an identifier.
template <char From, char To>
struct Rename : HookMember {
  static constexpr char kFrom[2] = {From, 0};
  static constexpr char kTo[2] = {To, 0};
  void exit_ident(Ident& id) {
    if (id.sym == kFrom) id.sym = Atom(kTo);
  }
};

// Renames `x` to `y`, but not inside functions.
struct RenameOutsideFunctions : Rename<'x', 'y'> {
  void enter_fn_decl(FnDecl&) { skip_subtree(); }
  void enter_function(Function&) { skip_subtree(); }
};

// Renames `From` to `To` outside functions, counting the functions it is in.
template <char From, char To>
struct RenameAtTop : Rename<From, To> {
  int depth = 0;
  void enter_function(Function&) { ++depth; }
  void exit_function(Function&) { --depth; }
  void exit_ident(Ident& id) {
    if (depth == 0) Rename<From, To>::exit_ident(id);
  }
};

// Ends the walk at a function without parameters, for every member after it.
struct CutParamless : HookMember {
  static constexpr bool kCuts = true;
  void enter_function(Function& f) {
    if (f.params.empty()) skip_subtree_for_all();
  }
};

TEST(Traversal, MembersRunInChainOrderAndSkipAlone) {
  // a -> b, then b -> c: the second member sees the first one's work at the
  // same node; in the other order it comes too late.
  const PassRow<> ordered[] = {{.input = "a; b;", .readable = "c;\nc;\n", .minified = ""}};
  testing::run_pass_table(Harness{}, ordered, [](const NoOptions&) {
    return TraversalVisitMut<HookChain<Rename<'a', 'b'>, Rename<'b', 'c'>>>();
  });
  const PassRow<> reversed[] = {{.input = "a; b;", .readable = "b;\nc;\n", .minified = ""}};
  testing::run_pass_table(Harness{}, reversed, [](const NoOptions&) {
    return TraversalVisitMut<HookChain<Rename<'b', 'c'>, Rename<'a', 'b'>>>();
  });
  // The skipping member leaves the function alone; the one after it still
  // renames y there (the y it wrote outside, too).
  const PassRow<> skipped[] = {
      {.input = "x; function f() { x; y; } (function () { x; })();",
       .readable = "z;\nfunction f() {\n    x;\n    z;\n}\n(function() {\n    x;\n})();\n",
       .minified = ""}};
  testing::run_pass_table(Harness{}, skipped, [](const NoOptions&) {
    return TraversalVisitMut<HookChain<RenameOutsideFunctions, Rename<'y', 'z'>>>();
  });
  // A cut function is walked by no member: the member before the cut leaves
  // it (its exit is called), those after it are neither entered nor left
  // there, whether they hook functions or not, and all walk on after it.
  const PassRow<> cut[] = {
      {.input = "x; y; v; function f() { x; y; v; } function g(p) { x; y; v; } x; y; v;",
       .readable = "w;\nz;\nu;\nfunction f() {\n    x;\n    y;\n    v;\n}\nfunction g(p) {\n  "
                   "  x;\n    z;\n    v;\n}\nw;\nz;\nu;\n",
       .minified = ""}};
  testing::run_pass_table(Harness{}, cut, [](const NoOptions&) {
    return TraversalVisitMut<
        HookChain<RenameAtTop<'x', 'w'>, CutParamless, Rename<'y', 'z'>, RenameAtTop<'v', 'u'>>>();
  });
  // Switched off, a member does nothing; the others still run.
  const PassRow<> off[] = {{.input = "a; b;", .readable = "a;\nc;\n", .minified = ""}};
  testing::run_pass_table(Harness{}, off, [](const NoOptions&) {
    TraversalVisitMut<HookChain<Rename<'a', 'b'>, Rename<'b', 'c'>>> walk;
    walk.hooks().member<0>().set_active(false);
    return walk;
  });
}

// Stops the compilation at `boom`.
struct Boom : HookMember {
  void enter_ident(Ident& id) {
    if (id.sym == "boom") internal_error("boom");
  }
};

// A walk stopped half way leaves nothing to the next one: the member that
// was skipping the function walks the next tree.
TEST(Traversal, AStoppedWalkLeavesNoState) {
  TraversalVisitMut<HookChain<RenameOutsideFunctions, Boom>> walk;
  Arena arena;
  ArenaScope scope(arena);
  Ident inside = b::ident("boom");
  Stmt boom = b::stmt_expr(Box<Expr>(Expr(std::move(inside))));
  Function f = b::function({.body = b::block_stmt({.stmts = b::list<Stmt>(std::move(boom))})});
  EXPECT_THROW(walk.visit_mut_function(f), InternalError);
  Expr x = b::expr_ident("x");
  walk.visit_mut_expr(x);
  EXPECT_EQ(x.as_ident().sym, "y");
}

// Wraps every call of `mark` in calls of `before` and `after`, and renames q
// to r: the inserted statements are not walked, so their q stays.
struct Wrap : HookMember {
  static constexpr bool kInserts = true;
  void exit_call_expr(CallExpr& c) {
    if (!c.callee.is_expr() || !c.callee.as_expr()->is_ident()) return;
    if (c.callee.as_expr()->as_ident().sym != "mark") return;
    insert_before(call("before"));
    insert_after(call("after"));
    insert_after(call("q"));
  }
  void exit_ident(Ident& id) {
    if (id.sym == "q") id.sym = Atom("r");
  }
  static Stmt call(const char* name) {
    return b::stmt_expr(Box<Expr>(b::expr_call(b::callee_expr(Box<Expr>(b::expr_ident(name))))));
  }
};

TEST(Traversal, InsertedStatementsStandBesideTheWalkedOne) {
  const PassRow<> rows[] = {
      {.input = "mark(q); function f() { if (a) { mark(); } return mark(); }",
       .readable = "before();\nmark(r);\nafter();\nq();\nfunction f() {\n    if (a) {\n        "
                   "before();\n        mark();\n        after();\n        q();\n    }\n    "
                   "before();\n    return mark();\n    after();\n    q();\n}\n",
       .minified = ""},
      // A statement that is no list element: beside the one that holds it.
      {.input = "if (a) mark();",
       .readable = "before();\nif (a) mark();\nafter();\nq();\n",
       .minified = ""},
  };
  testing::run_pass_table(Harness{}, rows, [](const NoOptions&) { return HooksPass<Wrap>(); });
  Harness script;
  script.module = false;
  const PassRow<> scripts[] = {
      {.input = "mark();", .readable = "before();\nmark();\nafter();\nq();\n", .minified = ""}};
  testing::run_pass_table(script, scripts, [](const NoOptions&) { return HooksPass<Wrap>(); });
}

// Names each `d` after the number of functions around it.
struct Depth : HookMember {
  static constexpr bool kAncestors = true;
  void exit_ident(Ident& id) {
    if (id.sym != "d") return;
    int functions = 0;
    for (const Ancestor& a : ancestors()) functions += a.entry == Entry::Function;
    id.sym = Atom("d" + std::to_string(functions));
  }
};

TEST(Traversal, AncestorsAreTheNodesAround) {
  const PassRow<> rows[] = {
      {.input = "d; function f() { d; (function () { d; })(); }",
       .readable = "d0;\nfunction f() {\n    d1;\n    (function() {\n        d2;\n    })();\n}\n",
       .minified = ""},
  };
  testing::run_pass_table(Harness{}, rows, [](const NoOptions&) { return HooksPass<Depth>(); });
}

}  // namespace
}  // namespace quarn::ast
