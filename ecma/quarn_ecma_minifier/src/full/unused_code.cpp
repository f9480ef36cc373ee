// The full optimizer's removal of code whose only effect is on a binding
// nothing reads: an assignment to a variable never read keeps only its value,
// an unused class declaration that runs nothing when it is made goes, and a
// `var` that only names a parameter again goes.
#include "optimizer.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/utils/ident_visitors.h"

namespace quarn::minifier::full {

namespace b = ast::build;
using ast::Expr;
using ast::Stmt;

namespace {

// A key whose conversion runs nothing and that makes no static member
// named `prototype` (defining one throws).
bool plain_member_key(const ast::PropName& k, bool is_static) {
  std::string_view text;
  if (k.is_ident()) {
    text = k.as_ident().sym.str();
  } else if (k.is_str()) {
    text = k.as_str().value.str();
  } else if (k.is_computed()) {
    const Expr& e = *k.as_computed().expr;
    if (!e.is_lit() || !(e.as_lit().is_str() || e.as_lit().is_num())) return false;
    if (e.as_lit().is_str()) text = e.as_lit().as_str().value.str();
  }
  return !(is_static && text == "prototype");
}

bool plain_member_keys(const ast::Class& c) {
  for (const ast::ClassMember& m : c.body) {
    switch (m.kind()) {
      case ast::ClassMember::Kind::Method:
        if (!plain_member_key(m.as_method().key, m.as_method().is_static)) return false;
        break;
      case ast::ClassMember::Kind::ClassProp:
        if (!plain_member_key(m.as_class_prop().key, m.as_class_prop().is_static)) return false;
        break;
      case ast::ClassMember::Kind::AutoAccessor: {
        const ast::AutoAccessor& a = m.as_auto_accessor();
        if (a.key.is_public() && !plain_member_key(a.key.as_public(), a.is_static)) return false;
        break;
      }
      case ast::ClassMember::Kind::Constructor:
        if (!plain_member_key(m.as_constructor().key, false)) return false;
        break;
      default:
        break;
    }
  }
  return true;
}

// A function, arrow or class without a name takes the assignment's name.
bool takes_name(const Expr& e) {
  return e.is_arrow() || (e.is_fn() && !e.as_fn().ident) || (e.is_class() && !e.as_class().ident);
}

}  // namespace

// x = value  is  value  where nothing ever reads x.
void FullOptimizer::drop_assignment_to_unused(Expr& e) {
  ast::AssignExpr* a = e.get_assign();
  // A compound assignment converts the old value and the operand, which may
  // call user code.
  if (!a || a->op != ast::AssignOp::Assign || ctx_.delete_operand || ctx_.inside_with ||
      ctx_.asm_code || ctx_.exported)
    return;
  if (data_->top.has_eval_call || data_->top.has_with_stmt) return;
  if (!a->left.is_simple() || !a->left.as_simple().is_ident()) return;
  const ast::Ident& id = a->left.as_simple().as_ident().id;
  if (id.ctxt == eval_.unresolved_ctxt || id.sym == "arguments") return;
  const usage_analyzer::VarUsage* u = data_->find(ast::to_id(id));
  if (!u || !u->declared || u->exported || u->use_count != 0 || u->inline_blocked ||
      u->is_catch_parameter)
    return;
  // Writes to `let`, `const` and class names may throw (dead zone, constant).
  // Imports and classes are declared without a kind too.
  using usage_analyzer::DeclKind;
  bool var_like =
      u->declaration_kind == DeclKind::Var ||
      (u->declaration_kind == DeclKind::None && (u->is_function_declaration || u->is_parameter));
  if (!var_like) return;
  // Outside strict code `arguments` mirrors the parameters.
  if (u->is_parameter && (parameters_aliased_ || !u->assigned_locally)) return;
  // A top-level `var` of a script is a property of the global object.
  if (id.ctxt == top_level_ctxt_) {
    if (!options_.module_ && !options_.top_level() && options_.top_retain.empty()) return;
    for (const Atom& name : options_.top_retain)
      if (name == id.sym) return;
  }
  Expr& value = *a->right;
  if (takes_name(value)) return;
  // `a = a` keeps reading `a`, whose declaration may go as unused.
  if (utils::ident_is_used(value, ast::to_id(id))) return;
  // `typeof x` of an undeclared x gives "undefined" where reading it throws.
  if (value.is_ident() && value.as_ident().ctxt == eval_.unresolved_ctxt) return;
  Span span = a->span;
  ast::Box<Expr> right = std::move(a->right);
  // (x = o.f)() calls o.f without `this`, (x = eval)(s) is no direct eval.
  bool keeps_this_free =
      right->is_member() || right->is_super_prop() || right->is_opt_chain() || right->is_ident();
  if (ctx_.this_sensitive_callee && keeps_this_free) {
    ast::Vec<ast::Box<Expr>> exprs;
    exprs.push_back(b::boxed(b::expr_lit(b::lit_num(0))));
    exprs.push_back(std::move(right));
    e = b::expr_seq({.span = span, .exprs = std::move(exprs)});
  } else {
    Expr moved = std::move(*right);
    e = std::move(moved);
  }
  changed_ = true;
}

// class A { ... }  goes where nothing reads A and making it runs nothing.
void FullOptimizer::drop_unused_class_decl(Stmt& s) {
  if (!s.is_decl() || !s.as_decl().is_class()) return;
  const ast::ClassDecl& d = s.as_decl().as_class();
  if (d.declare || d.ident.sym == "arguments") return;
  // The heritage is checked to be a constructor when the class is made.
  if (d.class_->super_class) return;
  if (data_->find(ast::to_id(d.ident)) == nullptr || !binding_unused(d.ident)) return;
  if (utils::class_has_side_effect(eval_, *d.class_, utils::Conversions::Run) ||
      !plain_member_keys(*d.class_))
    return;
  // A default export of the same name is a clash the engine must still see.
  if (default_export_names_.contains(d.ident.sym)) return;
  s = b::stmt_empty({.span = d.class_->span});
  changed_ = true;
}

// function f(a) { var a; ... }: the `var` binds the parameter again.
void FullOptimizer::drop_var_redeclaring_param(Stmt& s) {
  if (!options_.unused || !simple_params_ || !s.is_decl() || !s.as_decl().is_var()) return;
  ast::VarDecl& decl = *s.as_decl().as_var();
  if (decl.kind != ast::VarDeclKind::Var || decl.declare) return;
  uint32_t w = 0;
  for (uint32_t r = 0; r < decl.decls.size(); ++r) {
    ast::VarDeclarator& d = decl.decls[r];
    bool redeclares = false;
    if (!d.init && d.name.is_ident()) {
      const usage_analyzer::VarUsage* u = data_->find(ast::to_id(d.name.as_ident().id));
      redeclares = u && u->is_parameter && u->declaration_count >= 2;
    }
    if (redeclares) {
      changed_ = true;
      continue;
    }
    if (w != r) decl.decls[w] = std::move(decl.decls[r]);
    ++w;
  }
  decl.decls.truncate(w);
}

}  // namespace quarn::minifier::full
