// The full optimizer's switch rewrites: trailing breaks and empty trailing
// cases dropped, and switches of one or two cases turned into ifs.
#include "optimizer.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/utils/terminates.h"

namespace quarn::minifier::full {

namespace b = ast::build;
using ast::Expr;
using ast::Stmt;

namespace {

// Whether an unlabelled `break` in the statements would leave the switch
// (not one of a nested loop or switch, nor of a nested function).
struct SwitchBreakFinder final : ast::Visit {
  bool found = false;
  void visit_break_stmt(const ast::BreakStmt& n) override { found |= !n.label; }
  void visit_for_stmt(const ast::ForStmt&) override {}
  void visit_for_in_stmt(const ast::ForInStmt&) override {}
  void visit_for_of_stmt(const ast::ForOfStmt&) override {}
  void visit_while_stmt(const ast::WhileStmt&) override {}
  void visit_do_while_stmt(const ast::DoWhileStmt&) override {}
  void visit_switch_stmt(const ast::SwitchStmt&) override {}
  void visit_function(const ast::Function&) override {}
  void visit_arrow_expr(const ast::ArrowExpr&) override {}
  void visit_class(const ast::Class&) override {}
};

bool is_plain_break(const Stmt& s) {
  return s.is_break() && !s.as_break().label;
}

// Removes the unlabelled `break` that ends the body; whether there was one.
bool strip_trailing_break(ast::Vec<Stmt>& body) {
  if (body.empty()) return false;
  Stmt& last = body.back();
  if (is_plain_break(last)) {
    body.pop_back();
    return true;
  }
  if (last.is_block()) return strip_trailing_break(last.as_block().stmts);
  return false;
}

// Whether a break would still leave the switch once the trailing one is gone.
bool breaks_out_after_strip(const ast::Vec<Stmt>& body) {
  SwitchBreakFinder f;
  for (uint32_t i = 0; i < body.size(); ++i) {
    const Stmt& s = body[i];
    if (i + 1 == body.size()) {
      if (is_plain_break(s)) break;
      if (s.is_block()) return f.found || breaks_out_after_strip(s.as_block().stmts);
    }
    f.visit_stmt(s);
  }
  return f.found;
}

// Case bodies share the switch's scope: a lexical declaration at the top of
// one is seen by the others and by the tests.
bool declares_lexically(const ast::Vec<ast::SwitchCase>& cases) {
  for (const ast::SwitchCase& c : cases)
    for (const Stmt& s : c.cons) {
      if (!s.is_decl()) continue;
      const ast::Decl& d = s.as_decl();
      if (!(d.is_var() && d.as_var()->kind == ast::VarDeclKind::Var)) return true;
    }
  return false;
}

Stmt block_of(ast::Vec<Stmt> stmts, Span span = {}) {
  return b::stmt_block({.span = span, .stmts = std::move(stmts)});
}

}  // namespace

void FullOptimizer::visit_mut_switch_stmt(ast::SwitchStmt& n) {
  visit_mut_expr(*n.discriminant);
  for (ast::SwitchCase& c : n.cases) {
    if (c.test) visit_mut_expr(**c.test);
    visit_mut_stmts(c.cons);
  }
  if (options_.switches && options_.dead_code) tidy_switch_cases(n.cases);
}

void FullOptimizer::tidy_switch_cases(ast::Vec<ast::SwitchCase>& cases) {
  if (cases.empty()) return;
  // case 1: f(); return; case 2: f(); return;  is  case 1: case 2: f(); return;
  // A body that always ends may give way to an equal one that follows (past
  // empty cases): its values fall through to the same statements.
  for (uint32_t i = 0; i < cases.size(); ++i) {
    if (cases[i].cons.empty() || !utils::stmts_always_terminate(cases[i].cons)) continue;
    uint32_t j = i + 1;
    while (j < cases.size() && cases[j].cons.empty()) ++j;
    if (j == cases.size() || cases[j].cons.size() != cases[i].cons.size()) continue;
    bool equal = true;
    for (uint32_t k = 0; k < cases[i].cons.size() && equal; ++k)
      equal = ast::eq_ignore_span(cases[i].cons[k], cases[j].cons[k]);
    if (!equal) continue;
    cases[i].cons.clear();
    changed_ = true;
  }
  // Breaks that end the last bodies leave the switch where it ends anyway.
  uint32_t last = 0;
  for (uint32_t i = cases.size(); i-- > 0;) {
    if (strip_trailing_break(cases[i].cons)) changed_ = true;
    if (!cases[i].cons.empty()) {
      last = i + 1;
      break;
    }
  }
  // Empty cases at the end do nothing, unless their test does something or a
  // `default` before them would take their values otherwise.
  for (uint32_t i = cases.size(); i-- > last;) {
    if (cases[i].test && !droppable(**cases[i].test)) {
      last = i + 1;
      break;
    }
  }
  int64_t default_at = -1;
  for (uint32_t i = 0; i < cases.size(); ++i)
    if (!cases[i].test) default_at = i;
  if (last < cases.size() && (default_at < 0 || default_at >= static_cast<int64_t>(last))) {
    cases.truncate(last);
    changed_ = true;
  }
}

void FullOptimizer::unwrap_small_switch(Stmt& s) {
  ast::SwitchStmt& n = s.as_switch();
  Span span = n.span;
  ast::Vec<ast::SwitchCase>& cases = n.cases;
  if (cases.size() > 2 || declares_lexically(cases)) return;
  auto strict_eq = [&](ast::BinaryOp op, ast::Box<Expr> test) {
    return b::boxed(b::expr_bin(op, std::move(n.discriminant), std::move(test)));
  };
  if (cases.empty()) {
    s = b::stmt_expr(std::move(n.discriminant), {.span = span});
    changed_ = true;
    return;
  }
  if (cases.size() == 1) {
    ast::SwitchCase& c = cases[0];
    if (breaks_out_after_strip(c.cons)) return;
    strip_trailing_break(c.cons);
    changed_ = true;
    if (c.test) {
      ast::Box<Expr> test = std::move(*c.test);
      s = b::stmt_if(strict_eq(ast::BinaryOp::EqEqEq, std::move(test)),
                     ast::Box<Stmt>(block_of(std::move(c.cons))), {.span = span});
    } else {
      ast::Vec<Stmt> stmts;
      stmts.push_back(b::stmt_expr(std::move(n.discriminant)));
      stmts.append(std::move(c.cons));
      s = block_of(std::move(stmts), span);
    }
    return;
  }
  ast::SwitchCase& first = cases[0];
  ast::SwitchCase& second = cases[1];
  if (first.test && second.test) return;
  if (utils::stmts_always_terminate(first.cons)) {
    // A break left inside a body keeps the switch.
    if (breaks_out_after_strip(first.cons) || breaks_out_after_strip(second.cons)) return;
    strip_trailing_break(first.cons);
    strip_trailing_break(second.cons);
    changed_ = true;
    ast::SwitchCase& tested = first.test ? first : second;
    ast::SwitchCase& other = first.test ? second : first;
    ast::Box<Expr> test = std::move(*tested.test);
    Stmt cons = block_of(std::move(tested.cons));
    Stmt alt = block_of(std::move(other.cons));
    s = b::stmt_if(strict_eq(ast::BinaryOp::EqEqEq, std::move(test)),
                   ast::Box<Stmt>(std::move(cons)),
                   {.span = span, .alt = ast::Box<Stmt>(std::move(alt))});
    return;
  }
  // The first body runs on into the second: it must not break at all.
  SwitchBreakFinder first_breaks;
  for (const Stmt& st : first.cons) first_breaks.visit_stmt(st);
  if (first_breaks.found || breaks_out_after_strip(second.cons)) return;
  strip_trailing_break(second.cons);
  changed_ = true;
  ast::Box<Expr> cond = first.test ? strict_eq(ast::BinaryOp::EqEqEq, std::move(*first.test))
                                   : strict_eq(ast::BinaryOp::NotEqEq, std::move(*second.test));
  ast::Vec<Stmt> stmts;
  stmts.push_back(b::stmt_if(std::move(cond), ast::Box<Stmt>(block_of(std::move(first.cons)))));
  stmts.append(std::move(second.cons));
  s = block_of(std::move(stmts), span);
}

}  // namespace quarn::minifier::full
