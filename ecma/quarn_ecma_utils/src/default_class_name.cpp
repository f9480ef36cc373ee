#include "quarn/ecma/utils/default_class_name.h"

#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"

namespace quarn::utils {

namespace b = ast::build;

namespace {

bool is_name(const ast::PropName& k) {
  return (k.is_ident() && k.as_ident().sym == Atom("name")) ||
         (k.is_str() && k.as_str().value == Atom("name"));
}

ast::Expr object_call(const char* method, ast::Vec<ast::ExprOrSpread> args) {
  ast::Expr callee = b::member_named(b::boxed(b::expr_ident(Atom("Object"))), Atom(method));
  return b::expr_call(b::callee_expr(b::boxed(std::move(callee))), {.args = std::move(args)});
}

ast::ExprOrSpread arg_of(ast::Expr e) {
  return b::arg(b::boxed(std::move(e)));
}

}  // namespace

bool defines_static_name(const ast::Class& c) {
  for (const ast::ClassMember& m : c.body) {
    if (m.is_method() && m.as_method().is_static &&
        (is_name(m.as_method().key) || m.as_method().key.is_computed()))
      return true;
    if (m.is_class_prop() && m.as_class_prop().is_static &&
        (is_name(m.as_class_prop().key) || m.as_class_prop().key.is_computed()))
      return true;
  }
  return false;
}

ast::Expr name_class_default(const ast::Ident& cls) {
  ast::Vec<ast::ExprOrSpread> get_args;
  get_args.push_back(arg_of(ast::Expr(cls)));
  get_args.push_back(arg_of(b::expr_lit(b::lit_str(Atom("name")))));
  ast::Expr desc =
      b::expr_bin(ast::BinaryOp::LogicalOr,
                  b::boxed(object_call("getOwnPropertyDescriptor", std::move(get_args))),
                  b::boxed(b::expr_object({})));
  ast::Expr configurable = b::member_named(b::boxed(std::move(desc)), Atom("configurable"));
  ast::Expr test = b::expr_bin(ast::BinaryOp::NotEqEq, b::boxed(std::move(configurable)),
                               b::boxed(b::expr_lit(b::lit_bool({.value = false}))));
  ast::Vec<ast::PropOrSpread> props;
  props.push_back(b::prop_or_spread_prop(ast::Box<ast::Prop>(b::prop_key_value(
      b::prop_name_ident(Atom("value")), b::boxed(b::expr_lit(b::lit_str(Atom("default"))))))));
  ast::Vec<ast::ExprOrSpread> define_args;
  define_args.push_back(arg_of(ast::Expr(cls)));
  define_args.push_back(arg_of(b::expr_lit(b::lit_str(Atom("name")))));
  define_args.push_back(arg_of(b::expr_object({.props = std::move(props)})));
  return b::expr_bin(ast::BinaryOp::LogicalAnd, b::boxed(std::move(test)),
                     b::boxed(object_call("defineProperty", std::move(define_args))));
}

}  // namespace quarn::utils
