// Shorthand defaults in arrow parameters written out as key and value.

#include <utility>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/compat/bugfixes/bugfixes.h"

namespace quarn::compat::bugfixes {

namespace b = ast::build;

EdgeDefaultParam edge_default_param() {
  return EdgeDefaultParam();
}

void EdgeDefaultParam::visit_mut_arrow_expr(ast::ArrowExpr& a) {
  // An arrow in a default value of another arrow's parameter is handled with
  // its own parameters; the enclosing arrow's flag comes back after it.
  bool saved = in_arrow_;
  in_arrow_ = true;
  for (ast::Pat& p : a.params) visit_mut_pat(p);
  in_arrow_ = false;
  visit_mut_block_stmt_or_expr(*a.body);
  in_arrow_ = saved;
}

void EdgeDefaultParam::visit_mut_object_pat(ast::ObjectPat& p) {
  ast::NoTypesVisitMut::visit_mut_object_pat(p);
  if (!in_arrow_) return;
  for (ast::ObjectPatProp& prop : p.props) {
    if (!prop.is_assign() || !prop.as_assign().value) continue;
    ast::AssignPatProp& a = prop.as_assign();
    Atom name = a.key.id.sym;
    Span key_span = a.key.id.span;
    Span span = a.span;
    ast::Pat value = b::pat_assign(ast::Box<ast::Pat>(ast::Pat(ast::clone(a.key))), take(*a.value),
                                   {.span = span});
    prop = b::object_pat_prop_key_value(b::prop_name_ident(name, {.span = key_span}),
                                        ast::Box<ast::Pat>(std::move(value)));
  }
}

}  // namespace quarn::compat::bugfixes
