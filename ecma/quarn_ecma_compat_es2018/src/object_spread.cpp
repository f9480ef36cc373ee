// Object literals with spread elements as helper calls.

#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/compat/es2018/object_rest_spread.h"
#include "quarn/ecma/transforms/base/helpers/helper_expr.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/utils/subtree_census.h"

namespace quarn::compat::es2018 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

ast::Expr call(ast::Expr callee, ast::Vec<ast::ExprOrSpread> args, Span span = {}) {
  return b::expr_call(b::callee_expr(boxed(std::move(callee))),
                      {.span = span, .args = std::move(args)});
}

// `__proto__: v` (not computed) sets the prototype of the literal it is in.
bool is_proto_setter(const ast::PropOrSpread& ps) {
  // Shorthand `__proto__`, a method of that name and a computed `["__proto__"]` do not match and
  // stay ordinary properties, since in JavaScript only the plain `key: value` form sets the
  // prototype.
  if (!ps.is_prop() || !ps.as_prop()->is_key_value()) return false;
  const ast::PropName& key = ps.as_prop()->as_key_value().key;
  return (key.is_ident() && key.as_ident().sym == "__proto__") ||
         (key.is_str() && key.as_str().value == "__proto__");
}

}  // namespace

ObjectSpread object_spread(ObjectRestSpreadConfig config) {
  return ObjectSpread(config);
}

void ObjectSpread::visit_mut_expr(ast::Expr& e) {
  // Children go first, so a literal nested in a spread or in a value is already a call when the
  // outer one is rebuilt.
  ast::VisitMut::visit_mut_expr(e);
  ast::ObjectLit* obj = e.get_object();
  if (!obj) return;
  bool has_spread = false;
  for (const ast::PropOrSpread& p : obj->props) has_spread |= p.is_spread();
  if (!has_spread) return;
  utils::RewriteRecord::note();

  using helpers::HelperId;
  ast::Expr callee =
      helpers::helper_expr(config_.set_property ? HelperId::Extends : HelperId::ObjectSpread);
  ast::Vec<ast::PropOrSpread> props = ast::take(obj->props);
  // A prototype written after a spread goes to the first literal, the
  // result's own (its value is then read before the spreads before it).
  ast::Option<ast::PropOrSpread> proto;
  for (uint32_t i = 0, seen_spread = 0; i < props.size(); ++i) {
    seen_spread |= props[i].is_spread();
    // A setter before the first spread needs no move, as it already lands in the first group.
    if (seen_spread && is_proto_setter(props[i])) {
      proto = props.remove(i);
      break;
    }
  }
  ast::Vec<ast::ExprOrSpread> args;
  ast::Vec<ast::PropOrSpread> group;
  bool first = true;
  auto flush_group = [&] {
    args.push_back(b::expr_or_spread(boxed(b::expr_object({.props = ast::take(group)}))));
  };
  for (ast::PropOrSpread& p : props) {
    if (p.is_spread()) {
      // The first spread flushes even an empty group, so `{...x}` gets a new `{}` as the target
      // and x itself is not written to. A held-back prototype joins that same literal.
      if (first || !group.empty()) {
        if (first && proto) group.push_back(std::move(*proto));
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
      // A property after a run of spreads closes the run: for `{...x, a: 1}`, args goes from `{},
      // x` to the single `_object_spread({}, x)`.
      if (!first && group.empty() && !config_.pure_getters) {
        ast::Expr merged = call(ast::clone(callee), ast::take(args));
        args.push_back(b::expr_or_spread(boxed(std::move(merged))));
      }
      group.push_back(std::move(p));
    }
  }
  if (!group.empty()) {
    // A spread has been seen by now, so args holds one merged call and the trailing group becomes
    // its second argument. With pure_getters the group is just one more argument of the first
    // callee.
    if (!config_.pure_getters) callee = helpers::helper_expr(HelperId::ObjectSpreadProps);
    flush_group();
  }
  // obj points into e, so its span has to be read before the assignment replaces the literal.
  e = call(std::move(callee), std::move(args), obj->span);
}

}  // namespace quarn::compat::es2018
