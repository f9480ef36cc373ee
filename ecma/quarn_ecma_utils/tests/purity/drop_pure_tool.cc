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
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "quarn/common/hygiene.h"
#include "quarn/common/source_file.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/resolver.h"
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
  const char* path = argv[argc - 1];
  std::ifstream in(path, std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "drop_pure_tool: cannot read %s\n", path);
    return 2;
  }
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  Globals globals;
  auto g = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  auto name = std::make_shared<const FileName>(FileName::real(path));
  SourceFile file(name, false, name, std::make_shared<const std::string>(text), BytePos(1));
  std::vector<ecma::ParseError> errors;
  auto parsed = ecma::parse_file_as_script(file, Syntax(), EsVersion::EsNext, nullptr, errors);
  if (!parsed.is_ok() || !errors.empty()) {
    std::fputs("drop_pure_tool: syntax error\n", stderr);
    return 1;
  }
  ast::Program program(std::move(parsed).value());
  Mark unresolved = Mark::make();
  transforms::ScopeResolver resolver(unresolved, Mark::make(), false);
  resolver.visit_mut_program(program);
  utils::EvalContext ctx;
  ctx.unresolved_ctxt = SyntaxContext::empty().apply_mark(unresolved);
  int changes = 0;
  if (twice) {
    TwicePure pass(ctx);
    pass.visit_mut_program(program);
    changes = pass.doubled;
  } else {
    DropPure pass(ctx);
    pass.visit_mut_program(program);
    changes = pass.removed;
  }
  std::string out;
  if (!codegen::print_program(codegen::CodegenConfig{}, nullptr, nullptr, program, out).is_ok()) {
    std::fputs("drop_pure_tool: print error\n", stderr);
    return 1;
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  std::fprintf(stderr, "%d\n", changes);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& e) {
    std::fprintf(stderr, "drop_pure_tool: %s\n", e.what());
    return 3;
  }
}
