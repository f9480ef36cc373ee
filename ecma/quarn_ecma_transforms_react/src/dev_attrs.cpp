#include "nodes.h"
#include "passes.h"

namespace quarn::transforms::react {

namespace {

ast::JSXAttrOrSpread attr(const char* name, ast::Box<ast::Expr> value) {
  return ast::JSXAttrOrSpread(ast::JSXAttr(
      Span(), ast::JSXAttrName(ast::IdentName(Span(), Atom(name))),
      ast::JSXAttrValue(ast::JSXExprContainer(Span(), ast::JSXExpr(std::move(value))))));
}

ast::Box<ast::Expr> number(double v) {
  return nodes::boxed(ast::build::expr_lit(ast::build::lit_num(v)));
}

}  // namespace

void JsxSrc::visit_mut_jsx_opening_element(ast::JSXOpeningElement& n) {
  if (!development_) return;
  if (n.span.lo.value == 0 && n.span.hi.value == 0) return;
  ast::visit_mut_children_with(n, *this);
  // Generated positions lie in no file and have no location to report.
  auto file = cm_->find_source_file(n.span.lo);
  if (!file.is_ok()) return;
  auto loc = cm_->lookup_char_pos_in_file(file.value(), n.span.lo);
  if (!loc.is_ok()) return;
  ast::Vec<ast::PropOrSpread> props;
  props.push_back(
      nodes::key_value(nodes::ident_key("fileName"),
                       nodes::boxed(nodes::str_expr(Atom(loc->file->name()->to_string())))));
  props.push_back(
      nodes::key_value(nodes::ident_key("lineNumber"), number(static_cast<double>(loc->line))));
  props.push_back(nodes::key_value(nodes::ident_key("columnNumber"),
                                   number(static_cast<double>(loc->column + 1))));
  n.attrs.push_back(
      attr("__source", nodes::boxed(ast::build::expr_object({.props = std::move(props)}))));
}

void JsxSelf::visit_mut_jsx_opening_element(ast::JSXOpeningElement& n) {
  if (!development_) return;
  n.attrs.push_back(attr("__self", nodes::boxed(ast::build::expr_this())));
}

}  // namespace quarn::transforms::react
