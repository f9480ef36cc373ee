// Marks and contexts: what blocks and functions carry, the marks' parents,
// identifiers that already have a context, the two marks the resolver is
// given, and deep input.

#include <gtest/gtest.h>

#include <string>

#include "quarn/common/internal_error.h"
#include "quarn/common/testing/small_stack.h"
#include "resolve_util.h"

namespace quarn::transforms::testing {
namespace {

using quarn::testing::repeat;
using quarn::testing::run_on_small_stack;

// The identifiers of the tree in walk order, with their contexts.
class IdentList : public ast::Visit {
 public:
  std::vector<const ast::Ident*> idents;
  void visit_ident(const ast::Ident& n) override { idents.push_back(&n); }
};

std::vector<const ast::Ident*> idents_of(const ast::Program& p) {
  IdentList list;
  list.visit_program(p);
  return list.idents;
}

const ast::Stmt& module_stmt(const Resolved& r, uint32_t i) {
  return r.program.as_module().body[i].as_stmt();
}

// A block's and a function's context is the context its declarations get.
TEST(ResolverMarks, BlocksAndFunctionsCarryTheirScope) {
  auto r = resolve(
      "function f(a) { let b; { let c; } for (let i;;) { let j; } try {} catch (e) { let k; } }",
      Lang::Module);
  ASSERT_TRUE(r->parsed && r->stable);
  auto globals = GLOBALS.enter(r->globals);
  const ast::Function& f = *module_stmt(*r, 0).as_decl().as_fn().function;
  const ast::Vec<ast::Stmt>& body = f.body->stmts;
  const ast::Ident& a = f.params[0].pat.as_ident().id;
  EXPECT_FALSE(a.ctxt.is_empty());
  EXPECT_EQ(f.ctxt, a.ctxt);
  EXPECT_EQ(f.body->ctxt, a.ctxt);
  EXPECT_EQ(body[0].as_decl().as_var()->decls[0].name.as_ident().id.ctxt, a.ctxt);

  const ast::BlockStmt& block = body[1].as_block();
  const ast::Ident& c = block.stmts[0].as_decl().as_var()->decls[0].name.as_ident().id;
  EXPECT_NE(c.ctxt, a.ctxt);
  EXPECT_EQ(block.ctxt, c.ctxt);

  // The loop's body block shares the body scope, inside the loop's scope.
  const ast::ForStmt& loop = body[2].as_for();
  const ast::Ident& i = loop.init->as_var_decl()->decls[0].name.as_ident().id;
  const ast::BlockStmt& loop_body = loop.body->as_block();
  const ast::Ident& j = loop_body.stmts[0].as_decl().as_var()->decls[0].name.as_ident().id;
  EXPECT_NE(i.ctxt, j.ctxt);
  EXPECT_EQ(loop_body.ctxt, j.ctxt);

  // The catch body shares the clause's scope.
  const ast::CatchClause& clause = *body[3].as_try()->handler;
  const ast::Ident& e = clause.param->as_ident().id;
  const ast::Ident& k = clause.body.stmts[0].as_decl().as_var()->decls[0].name.as_ident().id;
  EXPECT_EQ(e.ctxt, k.ctxt);
  EXPECT_EQ(clause.body.ctxt, e.ctxt);

  // Every scope's mark is a child of the top-level mark, at any depth.
  for (const ast::Ident* id : {&a, &c, &i, &j, &e})
    EXPECT_EQ(id->ctxt.outer().parent(), r->top_level_mark) << id->sym.str();
  // Top-level declarations carry the top-level mark itself.
  EXPECT_EQ(module_stmt(*r, 0).as_decl().as_fn().ident.ctxt.outer(), r->top_level_mark);
}

// Identifiers that already carry a context are left alone: a preset reference
// keeps its context, and a preset binding declares nothing.
TEST(ResolverMarks, PresetContextsStay) {
  Globals globals;
  auto g = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  auto name = std::make_shared<const FileName>(FileName::real("t.js"));
  SourceFile file(name, false, name, std::make_shared<const std::string>("let a; a; let b; b;"),
                  BytePos(1));
  std::vector<ecma::ParseError> errors;
  auto parsed = ecma::parse_file_as_module(file, Syntax(), EsVersion::EsNext, nullptr, errors);
  ASSERT_TRUE(parsed.is_ok());
  ast::Program program(std::move(parsed).value());
  SyntaxContext preset = SyntaxContext::empty().apply_mark(Mark::make());
  ast::Vec<ast::ModuleItem>& body = program.as_module().body;
  body[1].as_stmt().as_expr().expr->as_ident().ctxt = preset;                       // a;
  body[2].as_stmt().as_decl().as_var()->decls[0].name.as_ident().id.ctxt = preset;  // let b
  Mark unresolved = Mark::make();
  ScopeResolver resolver(unresolved, Mark::make(), false);
  resolver.visit_mut_program(program);
  auto ids = idents_of(program);
  ASSERT_EQ(ids.size(), 4u);
  EXPECT_NE(ids[0]->ctxt, preset);
  EXPECT_EQ(ids[1]->ctxt, preset);
  EXPECT_EQ(ids[2]->ctxt, preset);
  EXPECT_EQ(ids[3]->ctxt, SyntaxContext::empty().apply_mark(unresolved));
}

TEST(ResolverMarks, RootUnresolvedMarkStops) {
  Globals globals;
  auto g = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  ast::Vec<ast::ModuleItem> body;
  body.push_back(ast::ModuleItem(ast::Stmt(ast::ExprStmt(
      Span(), ast::Box<ast::Expr>(ast::Expr(ast::Ident(Span(), SyntaxContext(), "x", false)))))));
  ast::Program program(ast::Module(Span(), std::move(body), ast::None));
  try {
    ScopeResolver resolver(Mark::root(), Mark::make(), false);
    resolver.visit_mut_program(program);
    FAIL() << "no internal error";
  } catch (const InternalError& e) {
    EXPECT_NE(e.message().find("Marker provided to resolver should not be the root mark"),
              std::string::npos)
        << e.message();
  }
}

// A root top-level mark gives top-level bindings no context, and references
// to them the unresolved mark; inner scopes still get marks of their own.
TEST(ResolverMarks, RootTopLevelMark) {
  Globals globals;
  auto g = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  auto name = std::make_shared<const FileName>(FileName::real("t.js"));
  SourceFile file(name, false, name,
                  std::make_shared<const std::string>("let a; a; function f(b) { b; }"),
                  BytePos(1));
  std::vector<ecma::ParseError> errors;
  auto parsed = ecma::parse_file_as_module(file, Syntax(), EsVersion::EsNext, nullptr, errors);
  ASSERT_TRUE(parsed.is_ok());
  ast::Program program(std::move(parsed).value());
  Mark unresolved = Mark::make();
  ScopeResolver resolver(unresolved, Mark::root(), false);
  resolver.visit_mut_program(program);
  auto ids = idents_of(program);
  ASSERT_EQ(ids.size(), 5u);
  SyntaxContext unresolved_ctxt = SyntaxContext::empty().apply_mark(unresolved);
  EXPECT_TRUE(ids[0]->ctxt.is_empty());      // let a
  EXPECT_EQ(ids[1]->ctxt, unresolved_ctxt);  // a
  EXPECT_TRUE(ids[2]->ctxt.is_empty());      // f
  EXPECT_FALSE(ids[3]->ctxt.is_empty());     // b
  EXPECT_NE(ids[3]->ctxt, unresolved_ctxt);
  EXPECT_EQ(ids[4]->ctxt, ids[3]->ctxt);
}

// Deep nesting resolves on a worker's stack, in time linear in the depth:
// nested blocks are each walked by every enclosing list's prepass only until
// nothing in them is left to declare.
TEST(ResolverMarks, DeepNesting) {
  constexpr int kDepth = 100000;
  struct Case {
    const char* name;
    std::string text;
    Lang lang;
  };
  const Case cases[] = {
      {"blocks", repeat("{", kDepth) + repeat("}", kDepth), Lang::Script},
      {"blocks with var", repeat("{var a;", kDepth) + "a;" + repeat("}", kDepth), Lang::Script},
      {"blocks with let", repeat("{let a;", kDepth) + "a;" + repeat("}", kDepth), Lang::Module},
      {"functions", repeat("function f(a){", kDepth) + repeat("}", kDepth), Lang::Script},
      {"arrows", "x = " + repeat("(a) => ", kDepth) + "a", Lang::Module},
      {"objects", "x = " + repeat("{a:", kDepth) + "1" + repeat("}", kDepth), Lang::Module},
      {"parens", repeat("(", kDepth) + "a" + repeat(")", kDepth), Lang::Module},
      {"nested-if", repeat("if (a) ", kDepth) + "var b;", Lang::Script},
      {"arrays", "let " + repeat("[", kDepth) + "a" + repeat("]", kDepth) + " = x;", Lang::Module},
      {"types", "let x: " + repeat("Array<", kDepth) + "T" + repeat(">", kDepth) + ";", Lang::Ts},
      {"try", repeat("try {", kDepth) + repeat("} finally {}", kDepth), Lang::Script},
      {"try/catch", repeat("try {", kDepth) + repeat("} catch (e) { e; }", kDepth), Lang::Script},
      {"while", repeat("while (a) ", kDepth) + "var b;", Lang::Script},
      {"defaults", "let " + repeat("[", kDepth) + "a" + repeat(" = 1]", kDepth) + " = x;",
       Lang::Module},
      {"rests", "let " + repeat("[...", kDepth) + "a" + repeat("]", kDepth) + " = x;",
       Lang::Module},
      {"assigned objects", "x = " + repeat("a = {b: ", kDepth) + "1" + repeat("}", kDepth),
       Lang::Module},
      {"class methods",
       "x = " + repeat("class { m() { return ", kDepth) + "1" + repeat("} }", kDepth),
       Lang::Module},
      {"exported function",
       "export function f(a){" + repeat("{", kDepth) + repeat("}", kDepth) + "}", Lang::Module},
  };
  for (const Case& c : cases) {
    bool parsed = false, stable = false;
    run_on_small_stack([&] {
      auto r = resolve(c.text, c.lang);
      parsed = r->parsed;
      stable = r->stable;
    });
    EXPECT_TRUE(parsed) << c.name;
    EXPECT_TRUE(stable) << c.name;
  }
}

}  // namespace
}  // namespace quarn::transforms::testing
