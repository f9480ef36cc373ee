// Object literals with spread elements as helper calls.

#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/compat/es2018/object_rest_spread.h"
#include "quarn/ecma/transforms/base/helpers/helper_expr.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"

namespace quarn::compat::es2018 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

ast::Expr call(ast::Expr callee, ast::Vec<ast::ExprOrSpread> args, Span span = {}) {
  return b::expr_call(b::callee_expr(boxed(std::move(callee))),
                      {.span = span, .args = std::move(args)});
}

}  // namespace

ObjectSpread object_spread(ObjectRestSpreadConfig config) {
  return ObjectSpread(config);
}

void ObjectSpread::visit_mut_expr(ast::Expr& e) {
  ast::VisitMut::visit_mut_expr(e);
  ast::ObjectLit* obj = e.get_object();
  if (!obj) return;
  bool has_spread = false;
  for (const ast::PropOrSpread& p : obj->props) has_spread |= p.is_spread();
  if (!has_spread) return;

  using helpers::HelperId;
  ast::Expr callee =
      helpers::helper_expr(config_.set_property ? HelperId::Extends : HelperId::ObjectSpread);
  ast::Vec<ast::PropOrSpread> props = ast::take(obj->props);
  ast::Vec<ast::ExprOrSpread> args;
  ast::Vec<ast::PropOrSpread> group;
  bool first = true;
  auto flush_group = [&] {
    args.push_back(b::expr_or_spread(boxed(b::expr_object({.props = ast::take(group)}))));
  };
  for (ast::PropOrSpread& p : props) {
    if (p.is_spread()) {
      if (first || !group.empty()) {
        flush_group();
        if (!first && !config_.pure_getters) {
          ast::Expr merged =
              call(helpers::helper_expr(HelperId::ObjectSpreadProps), ast::take(args));
          args.push_back(b::expr_or_spread(boxed(std::move(merged))));
        }
      }
      args.push_back(b::expr_or_spread(ast::take(p.as_spread().expr)));
      first = false;
    } else {
      if (!first && group.empty() && !config_.pure_getters) {
        ast::Expr merged = call(ast::clone(callee), ast::take(args));
        args.push_back(b::expr_or_spread(boxed(std::move(merged))));
      }
      group.push_back(std::move(p));
    }
  }
  if (!group.empty()) {
    if (!config_.pure_getters) callee = helpers::helper_expr(HelperId::ObjectSpreadProps);
    flush_group();
  }
  e = call(std::move(callee), std::move(args), obj->span);
}

}  // namespace quarn::compat::es2018
