// Expressions whose string value is all that is used (the parts of a
// template, the operands of a concatenation) as the string they give, where
// it is known: `a${1}b` is `a1b`, x + "a" + 1 is x + "a1".
#include <string>
#include <string_view>
#include <utility>

#include "optimizer.h"
#include "quarn/ecma/ast/build_shorthands.h"

namespace quarn::minifier::full {

namespace b = ast::build;
using ast::BinaryOp;
using ast::Expr;

namespace {

bool is_str(const Expr& e) {
  return e.is_lit() && e.as_lit().is_str();
}

bool is_zero(const Expr& e) {
  return e.is_lit() && e.as_lit().is_num() && e.as_lit().as_num().value == 0;
}

// The order `flags` gives them back in: a literal written otherwise prints
// otherwise.
bool canonical_flags(std::string_view flags) {
  static constexpr std::string_view kOrder = "dgimsuvy";
  std::size_t at = 0;
  for (char c : flags) {
    std::size_t i = kOrder.find(c, at);
    if (i == std::string_view::npos) return false;
    at = i + 1;
  }
  return true;
}

}  // namespace

void FullOptimizer::optimize_in_string_context(Expr& e) {
  if (is_str(e)) return;
  if (ast::ParenExpr* p = e.get_paren()) {
    optimize_in_string_context(*p->expr);
    if (is_str(*p->expr)) {
      Expr inner = std::move(*p->expr);
      e = std::move(inner);
      changed_ = true;
    }
    return;
  }
  Span span = ast::span_of(e);
  // The text of `void f()` is known, but the call must still run.
  if (auto s = utils::expr_as_pure_string(e, eval_); s && pure(e)) {
    e = b::expr_lit(b::lit_str(Atom(std::string(s->str())), {.span = span}));
    changed_ = true;
    return;
  }
  if (ast::BinExpr* n = e.get_bin();
      n && n->op == BinaryOp::Div && is_zero(*n->left) && is_zero(*n->right)) {
    e = b::expr_ident(Atom("NaN"), {.span = span, .ctxt = eval_.unresolved_ctxt});
    changed_ = true;
    return;
  }
  if (options_.evaluate && e.is_lit() && e.as_lit().is_regex()) {
    const ast::Regex& r = e.as_lit().as_regex();
    if (!canonical_flags(r.flags.str())) return;
    std::string text = "/" + std::string(r.exp.str()) + "/" + std::string(r.flags.str());
    e = b::expr_lit(b::lit_str(Atom(text), {.span = span}));
    changed_ = true;
  }
}

// x + "a" + 1  is  x + "a" + "1", which joins to x + "a1"; a string that
// would not join with a neighbour would only print longer.
void FullOptimizer::concat_operands_in_string_context(ast::BinExpr& n) {
  if (n.op != BinaryOp::Add) return;
  auto ends_in_str = [](const Expr& x) {
    return is_str(x) || x.is_tpl() ||
           (x.is_bin() && x.as_bin().op == BinaryOp::Add && is_str(*x.as_bin().right));
  };
  auto starts_with_str = [](const Expr& x) {
    return is_str(x) || x.is_tpl() ||
           (x.is_bin() && x.as_bin().op == BinaryOp::Add && is_str(*x.as_bin().left));
  };
  // Either shape is a string whatever the rest is (and asks nothing of a
  // long chain).
  if (!is_str(*n.right) && ends_in_str(*n.left)) optimize_in_string_context(*n.right);
  if (!is_str(*n.left) && starts_with_str(*n.right)) optimize_in_string_context(*n.left);
}

}  // namespace quarn::minifier::full
