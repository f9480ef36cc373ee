// #__PURE__ on styled definitions and on calls of the side-effect-free helpers,
// so a minifier may drop the unused ones.
#include "passes.h"
#include "quarn/common/hygiene.h"

namespace quarn::styled_components {

void PureAnnotation::visit_mut_expr(ast::Expr& n) {
  ast::visit_mut_children_with(n, *this);
  const ast::Expr* subject = nullptr;
  Span* span = nullptr;
  if (ast::TaggedTpl* t = n.get_tagged_tpl()) {
    subject = &*t->tag;
    span = &t->span;
  } else if (ast::CallExpr* c = n.get_call()) {
    if (const ast::Box<ast::Expr>* callee = c->callee.get_expr()) {
      subject = &**callee;
      span = &c->span;
    }
  }
  if (!subject || !(state_->refers_to_styled(*subject) || state_->refers_to_pure_helper(*subject)))
    return;
  if (span->lo.value == 0 && span->hi.value == 0) *span = dummy_with_cmt();
  // Position 0 holds no comments; the parser makes no such span.
  if (span->lo.value == 0) return;
  if (!comments_.has_flag(span->lo, "PURE")) comments_.add_pure_comment(span->lo);
}

}  // namespace quarn::styled_components
