// Auto-accessors as a private field with a getter and a setter.

#include "quarn/ecma/compat/es2022/auto_accessors.h"

#include <string>

#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/utils/literal.h"

namespace quarn::compat::es2022 {

namespace b = ast::build;
using ast::build::boxed;

namespace {

ast::Expr accessor_id_expr(const ast::Ident& i) {
  return ast::Expr(i);
}

}  // namespace

bool expands(const ast::AutoAccessor& a) {
  if (!a.decorators.empty()) return false;
  if (a.key.get_private()) return true;
  const ast::PropName& k = a.key.as_public();
  return !k.is_computed() || utils::node_is_literal(*k.as_computed().expr);
}

void expand_auto_accessors(ast::Class& c) {
  bool any = false;
  for (const ast::ClassMember& m : c.body) any = any || m.is_auto_accessor();
  if (!any) return;
  ast::Vec<ast::ClassMember> out;
  uint32_t counter = 0;
  for (ast::ClassMember& m : c.body) {
    if (!m.is_auto_accessor() || !expands(m.as_auto_accessor())) {
      out.push_back(std::move(m));
      continue;
    }
    ast::AutoAccessor& a = m.as_auto_accessor();
    std::string stem = "__";
    if (const ast::PrivateName* pk = a.key.get_private())
      stem += pk->name.to_string();
    else if (a.key.as_public().is_ident())
      stem += a.key.as_public().as_ident().sym.to_string();
    else
      stem += "accessor";
    Atom storage(stem + "_" + std::to_string(++counter));
    auto this_storage = [&] {
      return b::expr_member(boxed(b::expr_this()), b::member_prop_private_name(storage));
    };
    ast::Ident v = b::ident(Atom("_v"), {.ctxt = SyntaxContext::empty().apply_mark(Mark::make())});
    ast::Vec<ast::Stmt> get_body;
    get_body.push_back(b::stmt_return({.arg = boxed(this_storage())}));
    ast::Vec<ast::Stmt> set_body;
    set_body.push_back(b::stmt_expr(
        boxed(b::expr_assign(ast::AssignOp::Assign,
                             b::assign_target_simple(b::simple_assign_target_member(
                                 boxed(b::expr_this()), b::member_prop_private_name(storage))),
                             boxed(accessor_id_expr(v))))));
    ast::Vec<ast::Param> set_params;
    set_params.push_back(b::param(b::pat_ident(v)));
    ast::Box<ast::Function> getter(
        b::function({.span = a.span, .body = b::block_stmt({.stmts = std::move(get_body)})}));
    ast::Box<ast::Function> setter(
        b::function({.params = std::move(set_params),
                     .span = a.span,
                     .body = b::block_stmt({.stmts = std::move(set_body)})}));
    out.push_back(b::class_member_private_prop(
        b::private_name(storage), {.value = std::move(a.value), .is_static = a.is_static}));
    if (const ast::PrivateName* pk = a.key.get_private()) {
      ast::PrivateName key = *pk;
      out.push_back(b::class_member_private_method(key, std::move(getter), ast::MethodKind::Getter,
                                                   {.is_static = a.is_static}));
      out.push_back(b::class_member_private_method(key, std::move(setter), ast::MethodKind::Setter,
                                                   {.is_static = a.is_static}));
    } else {
      ast::PropName key = std::move(a.key.as_public());
      ast::PropName copy = ast::clone(key);
      out.push_back(b::class_member_method(std::move(key), std::move(getter),
                                           ast::MethodKind::Getter, {.is_static = a.is_static}));
      out.push_back(b::class_member_method(std::move(copy), std::move(setter),
                                           ast::MethodKind::Setter, {.is_static = a.is_static}));
    }
  }
  c.body = std::move(out);
}

void AutoAccessors::visit_mut_class(ast::Class& c) {
  expand_auto_accessors(c);
  ast::NoTypesVisitMut::visit_mut_class(c);
}

AutoAccessors auto_accessors() {
  return {};
}

}  // namespace quarn::compat::es2022
