// Styled tagged templates as plain calls of their tag: the library gets the
// arguments a tag function would, and the output needs no tagged templates.
#include "passes.h"
#include "quarn/ecma/ast/builder.h"

namespace quarn::styled_components {

namespace b = ast::build;

void TemplateLiterals::visit_mut_expr(ast::Expr& n) {
  ast::visit_mut_children_with(n, *this);
  ast::TaggedTpl* t = n.get_tagged_tpl();
  if (!t || !(state_->refers_to_styled(*t->tag) || state_->refers_to_helper(*t->tag))) return;
  // Each quasi stays a template of its own, so raw text and escapes survive.
  ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
  for (ast::TplElement& q : t->tpl->quasis) {
    Span span = q.span;
    ast::Vec<ast::TplElement> one;
    // The only quasi of its template is also its last.
    q.tail = true;
    one.push_back(std::move(q));
    elems.push_back(b::expr_or_spread(
        ast::Box<ast::Expr>::make(b::expr_tpl({.span = span, .quasis = std::move(one)}))));
  }
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(
      b::expr_or_spread(ast::Box<ast::Expr>::make(b::expr_array({.elems = std::move(elems)}))));
  for (ast::Box<ast::Expr>& e : t->tpl->exprs) args.push_back(b::expr_or_spread(ast::take(e)));
  Span span = t->span;
  ast::Box<ast::Expr> tag = ast::take(t->tag);
  n = b::expr_call(b::callee_expr(std::move(tag)), {.span = span, .args = std::move(args)});
}

}  // namespace quarn::styled_components
