/*
 * Rewrites the value of `component` properties into module-loading calls. In eager mode, visiting
 * an object first appends a `module` member holding a copy of the component value, and the walk
 * into the children then wraps both members through visit_mut_prop. So {component: './A'} becomes
 * {component: require('./A').default, module: require('./A')}. In lazy mode nothing is appended,
 * and only `component` is wrapped.
 */
#include "quarn/plugins/route_component.h"

#include "quarn/ecma/ast/builder.h"

namespace quarn::plugins {
namespace {

namespace b = ast::build;

// Matches both `component:` and `'component':`. Shorthand members, methods and computed or numeric
// keys give null and stay as they are.
ast::KeyValueProp* keyed(ast::Prop& p, std::string_view name) {
  ast::KeyValueProp* kv = p.get_key_value();
  if (!kv) return nullptr;
  if (const ast::IdentName* i = kv->key.get_ident()) return i->sym == name ? kv : nullptr;
  if (const ast::Str* s = kv->key.get_str()) return s->value == name ? kv : nullptr;
  return nullptr;
}

ast::Expr require_of(ast::Expr v) {
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(b::expr_or_spread(std::move(v)));
  return b::expr_call(b::callee_expr(b::expr_ident(Atom("require"))), {.args = std::move(args)});
}

ast::Expr loadable_of(ast::Expr v) {
  ast::Vec<ast::ExprOrSpread> import_args;
  import_args.push_back(b::expr_or_spread(std::move(v)));
  ast::Expr import = b::expr_call(b::callee_import(ast::ImportPhase::Evaluation),
                                  {.args = std::move(import_args)});
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(b::expr_or_spread(b::expr_arrow(b::block_stmt_or_expr_expr(std::move(import)))));
  return b::expr_call(b::callee_expr(b::expr_ident(Atom("loadable"))), {.args = std::move(args)});
}

}  // namespace

void RouteComponentVisitor::visit_mut_expr(ast::Expr& n) {
  if (ast::ObjectLit* o = n.get_object(); o && !lazy_) {
    for (ast::PropOrSpread& member : o->props) {
      ast::Box<ast::Prop>* p = member.get_prop();
      if (!p) continue;
      if (ast::KeyValueProp* kv = keyed(**p, "component")) {
        ast::Expr copy = ast::clone(*kv->value);
        // The value is cloned before this append, and the loop stops after it, because growing the
        // list may move the members that kv and the loop refer to. With duplicate keys only the
        // first is copied.
        o->props.push_back(b::prop_or_spread_prop(
            b::prop_key_value(b::prop_name_str(Atom("module")), std::move(copy))));
        break;
      }
    }
  }
  // Must follow the append, since this walk is what wraps the new member's plain copy in require.
  ast::VisitMut::visit_mut_expr(n);
}

void RouteComponentVisitor::visit_mut_prop(ast::Prop& n) {
  if (ast::KeyValueProp* kv = keyed(n, "module"); kv && !lazy_) {
    *kv->value = require_of(ast::take(*kv->value));
  } else if (ast::KeyValueProp* kv = keyed(n, "component")) {
    // The value is moved out first because the call built around it goes back into the same slot.
    ast::Expr v = ast::take(*kv->value);
    *kv->value =
        lazy_ ? loadable_of(std::move(v))
              : b::expr_member(require_of(std::move(v)), b::member_prop_ident(Atom("default")));
  }
  // Descends into the rewritten value too, so route objects nested inside it are also converted.
  ast::VisitMut::visit_mut_prop(n);
}

}  // namespace quarn::plugins
