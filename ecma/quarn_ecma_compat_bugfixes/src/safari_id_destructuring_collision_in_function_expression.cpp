// Renames a parameter that shares its function expression's name.

#include <string>
#include <utility>

#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/compat/bugfixes/bugfixes.h"
#include "quarn/ecma/transforms/base/rename.h"

namespace quarn::compat::bugfixes {

namespace {}  // namespace

// Renames a parameter that matches the name of its own function expression, so `(function a([a])
// {})` becomes `(function a([_a]) {})`. One walk over the parameters and then the body notes the
// syntax context of the matching binding and gathers other names; a rename over parameters,
// decorators and body follows if a match was found. The name and context are saved around a nested
// named function expression, while the gathered names pile up for the visitor's whole life.
SafariIdDestructuringCollisionInFunctionExpression
safari_id_destructuring_collision_in_function_expression() {
  return SafariIdDestructuringCollisionInFunctionExpression();
}

void SafariIdDestructuringCollisionInFunctionExpression::record(const ast::Ident& id) {
  if (!in_body_ && id.sym == fn_name_) {
    collision_ctxt_ = id.ctxt;
    return;
  }
  used_names_.insert(id.sym);
}

void SafariIdDestructuringCollisionInFunctionExpression::visit_mut_binding_ident(
    ast::BindingIdent& b) {
  record(b.id);
}

// A shorthand `{ a }` binds its key, so the key is recorded like a plain binding.
void SafariIdDestructuringCollisionInFunctionExpression::visit_mut_assign_pat_prop(
    ast::AssignPatProp& p) {
  record(p.key.id);
  if (p.value) visit_mut_expr(**p.value);
}

void SafariIdDestructuringCollisionInFunctionExpression::visit_mut_ident(ast::Ident& i) {
  if (in_body_ && i.sym != fn_name_) used_names_.insert(i.sym);
}

// Only a computed key holds an expression; the `b` in `x.b` is no variable and takes no name.
void SafariIdDestructuringCollisionInFunctionExpression::visit_mut_member_prop(ast::MemberProp& p) {
  if (p.is_computed()) visit_mut_expr(*p.as_computed().expr);
}

void SafariIdDestructuringCollisionInFunctionExpression::visit_mut_prop_name(ast::PropName& p) {
  if (p.is_computed()) visit_mut_expr(*p.as_computed().expr);
}

void SafariIdDestructuringCollisionInFunctionExpression::visit_params_and_body(ast::Function& f) {
  in_body_ = false;
  for (ast::Param& p : f.params) {
    for (ast::Decorator& d : p.decorators) visit_mut_expr(*d.expr);
    visit_mut_pat(p.pat);
  }
  in_body_ = true;
  if (f.body)
    for (ast::Stmt& s : f.body->stmts) visit_mut_stmt(s);
}

void SafariIdDestructuringCollisionInFunctionExpression::visit_mut_fn_expr(ast::FnExpr& f) {
  // The walk leaves in_body_ true, so the enclosing function's value must come back afterwards.
  ScopedAssign guard(in_body_);
  if (!f.ident) {
    visit_params_and_body(*f.function);
    return;
  }
  std::optional<SyntaxContext> saved_ctxt = collision_ctxt_;
  Atom saved_name = fn_name_;
  collision_ctxt_.reset();
  fn_name_ = f.ident->sym;
  visit_params_and_body(*f.function);
  std::optional<SyntaxContext> found = collision_ctxt_;
  collision_ctxt_.reset();
  if (found) {
    // For `a` this tries `_a`, then `_a1`, `_a2`, until one is not in used_names_.
    std::string base = "_" + fn_name_.to_string();
    std::string candidate = base;
    for (int counter = 1; used_names_.contains(Atom(candidate)); ++counter)
      candidate = base + std::to_string(counter);
    transforms::RenameMap map;
    // The key includes the context, so an `a` with a different context keeps its name.
    map.emplace(ast::Id{fn_name_, *found}, Atom(candidate));
    transforms::RenameOperator op = transforms::rename_operator_with_default_config(map);
    ast::Function& fn = *f.function;
    for (ast::Param& p : fn.params) op.visit_mut_param(p);
    for (ast::Decorator& d : fn.decorators) op.visit_mut_decorator(d);
    if (fn.body)
      for (ast::Stmt& s : fn.body->stmts) op.visit_mut_stmt(s);
  }
  fn_name_ = saved_name;
  collision_ctxt_ = saved_ctxt;
}

}  // namespace quarn::compat::bugfixes
