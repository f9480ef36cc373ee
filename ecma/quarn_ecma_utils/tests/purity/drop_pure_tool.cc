// Rewrites a script for purity.test.mjs to run against the original, and
// writes the number of rewrites to standard error. (A .cc file, so the
// package's test glob leaves it out of the unit tests.)
//
//   drop_pure_tool FILE              removes every expression statement, and
//                                    every sequence element but the last, that
//                                    expr_may_have_side_effects calls pure
//   drop_pure_tool --twice FILE      evaluates every largest expression it
//                                    calls pure twice: E becomes (E, E)
#include <cstdio>
#include <optional>
#include <string>

#include "quarn/ecma/testing/tool.h"
#include "quarn/ecma/utils/eval.h"
#include "quarn/ecma/visit/visit.h"

namespace {

using namespace quarn;

class DropPure : public ast::VisitMut {
 public:
  explicit DropPure(const utils::EvalContext& ctx) : ctx_(ctx) {}
  int removed = 0;

  void visit_mut_stmt(ast::Stmt& s) override {
    ast::visit_mut_children_with(s, *this);
    if (!s.is_expr()) return;
    const ast::Expr& e = *s.as_expr().expr;
    // A string statement may be a directive.
    if (e.is_lit() && e.as_lit().is_str()) return;
    if (utils::expr_may_have_side_effects(e, ctx_, utils::Conversions::Run)) return;
    s = ast::Stmt(ast::EmptyStmt(s.as_expr().span));
    ++removed;
  }

  void visit_mut_seq_expr(ast::SeqExpr& n) override {
    ast::visit_mut_children_with(n, *this);
    ast::Vec<ast::Box<ast::Expr>> kept;
    for (uint32_t i = 0; i < n.exprs.size(); ++i) {
      bool last = i + 1 == n.exprs.size();
      if (!last && !utils::expr_may_have_side_effects(*n.exprs[i], ctx_, utils::Conversions::Run)) {
        ++removed;
        continue;
      }
      kept.push_back(std::move(n.exprs[i]));
    }
    n.exprs = std::move(kept);
  }

 private:
  const utils::EvalContext& ctx_;
};

// E becomes (E, E) for the largest pure expressions, except where the copy
// would change more than the number of evaluations: callees and tags (the
// receiver), operands of typeof, delete and ++ (references), directives, and
// function and class expressions (name inference).
class TwicePure : public ast::VisitMut {
 public:
  explicit TwicePure(const utils::EvalContext& ctx) : ctx_(ctx) {}
  int doubled = 0;

  void visit_mut_expr(ast::Expr& e) override {
    bool eligible = !e.is_fn() && !e.is_arrow() && !e.is_class() && !e.is_paren();
    if (!eligible || utils::expr_may_have_side_effects(e, ctx_, utils::Conversions::Run)) {
      ast::visit_mut_children_with(e, *this);
      return;
    }
    Span span = ast::span_of(e);
    ast::Vec<ast::Box<ast::Expr>> both;
    both.push_back(ast::Box<ast::Expr>(ast::clone(e)));
    both.push_back(ast::Box<ast::Expr>(std::move(e)));
    e = ast::Expr(
        ast::ParenExpr(span, ast::Box<ast::Expr>(ast::Expr(ast::SeqExpr(span, std::move(both))))));
    ++doubled;
  }
  void visit_mut_callee(ast::Callee& c) override {
    if (c.is_expr()) ast::visit_mut_children_with(*c.as_expr(), *this);
  }
  void visit_mut_opt_call(ast::OptCall& n) override {
    ast::visit_mut_children_with(*n.callee, *this);
    for (auto& a : n.args) visit_mut_expr_or_spread(a);
  }
  void visit_mut_tagged_tpl(ast::TaggedTpl& n) override {
    ast::visit_mut_children_with(*n.tag, *this);
    visit_mut_tpl(*n.tpl);
  }
  void visit_mut_unary_expr(ast::UnaryExpr& n) override {
    if (n.op == ast::UnaryOp::TypeOf || n.op == ast::UnaryOp::Delete)
      ast::visit_mut_children_with(*n.arg, *this);
    else
      visit_mut_expr(*n.arg);
  }
  void visit_mut_update_expr(ast::UpdateExpr& n) override {
    ast::visit_mut_children_with(*n.arg, *this);
  }
  void visit_mut_stmt(ast::Stmt& s) override {
    if (s.is_expr() && s.as_expr().expr->is_lit() && s.as_expr().expr->as_lit().is_str()) return;
    ast::visit_mut_children_with(s, *this);
  }

 private:
  const utils::EvalContext& ctx_;
};

int run(int argc, char** argv) {
  bool twice = argc == 3 && std::string(argv[1]) == "--twice";
  if (argc != 2 && !twice) {
    std::fputs("usage: drop_pure_tool [--twice] FILE\n", stderr);
    return 2;
  }
  int changes = 0;
  int status = ast::testing::rewrite_script("drop_pure_tool", argv[argc - 1],
                                            [&](ast::Program& program, SyntaxContext unresolved) {
                                              utils::EvalContext ctx;
                                              ctx.unresolved_ctxt = unresolved;
                                              if (twice) {
                                                TwicePure pass(ctx);
                                                pass.visit_mut_program(program);
                                                changes = pass.doubled;
                                              } else {
                                                DropPure pass(ctx);
                                                pass.visit_mut_program(program);
                                                changes = pass.removed;
                                              }
                                            });
  if (status == 0) std::fprintf(stderr, "%d\n", changes);
  return status;
}

}  // namespace

int main(int argc, char** argv) {
  return quarn::ast::testing::tool_main("drop_pure_tool", run, argc, argv);
}
