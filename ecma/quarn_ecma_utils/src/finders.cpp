#include "quarn/ecma/utils/finders.h"

namespace quarn::utils {

void ThisExprFinder::visit_expr(const ast::Expr& n) {
  if (n.is_this()) found = true;
  ast::visit_children_with(n, *this);
}

void ThisExprFinder::visit_class_method(const ast::ClassMethod& n) {
  visit_prop_name(n.key);
}

void ThisExprFinder::visit_getter_prop(const ast::GetterProp& n) {
  visit_prop_name(n.key);
}

void ThisExprFinder::visit_method_prop(const ast::MethodProp& n) {
  visit_prop_name(n.key);
}

void ThisExprFinder::visit_setter_prop(const ast::SetterProp& n) {
  visit_prop_name(n.key);
  visit_pat(*n.param);
}

void ArgumentsFinder::visit_expr(const ast::Expr& n) {
  ast::visit_children_with(n, *this);
  if (ast::is_ident_ref_to(n, "arguments")) found = true;
}

void ArgumentsFinder::visit_prop(const ast::Prop& n) {
  ast::visit_children_with(n, *this);
  if (n.is_shorthand() && n.as_shorthand().sym == "arguments") found = true;
}

void ArgumentsFinder::visit_class_method(const ast::ClassMethod& n) {
  visit_prop_name(n.key);
}

void ArgumentsFinder::visit_method_prop(const ast::MethodProp& n) {
  visit_prop_name(n.key);
}

void ExprIdentFinder::visit_expr(const ast::Expr& n) {
  ast::visit_children_with(n, *this);
  if (n.is_ident() && ast::to_id(n.as_ident()) == target) found = true;
}

}  // namespace quarn::utils
