// The full optimizer's unwrapping of functions called where they are written
// with nothing to bind: `(function () { return x; })()` is `x`.
//
// Without parameters, arguments or declarations the body's names resolve
// to the same bindings outside it; only what the function gives its body of
// its own (`this`, `arguments`, `new.target`, its name) tells the two apart.
#include "optimizer.h"
#include "quarn/ecma/ast/build_shorthands.h"

namespace quarn::minifier::full {

using ast::Expr;

namespace {

// Whether the expression reads something the function it leaves binds.
struct OwnBindings final : ast::Visit {
  // A function's own `this`, `arguments` and `new.target` (not an arrow's).
  bool function_bindings = true;
  const ast::Ident* name = nullptr;
  bool found = false;
  // Nested functions bind their own, but may still name the function.
  uint32_t function_depth = 0;
  // Functions inside (not arrows, which share `this` and `arguments` that
  // an eval may name).
  uint32_t scopes = 0;

  void visit_this_expr(const ast::ThisExpr&) override { found |= function_depth == 0; }
  void visit_super(const ast::Super&) override { found = true; }
  void visit_meta_prop_expr(const ast::MetaPropExpr& n) override {
    found |= function_depth == 0 && n.kind == ast::MetaPropKind::NewTarget;
  }
  void visit_ident(const ast::Ident& i) override {
    if (name && i.sym == name->sym && i.ctxt == name->ctxt) found = true;
    if (function_depth == 0 && i.sym == "arguments") found = true;
    // Words that are keywords in some functions only.
    if (i.sym == "yield" || i.sym == "await") found = true;
    // A direct eval declares its `var`s in the function around it and may
    // name what that function binds.
    if (scopes == 0 && i.sym == "eval") found = true;
  }
  void visit_function(const ast::Function& f) override {
    ++function_depth;
    ++scopes;
    ast::Visit::visit_function(f);
    --scopes;
    --function_depth;
  }
  void visit_class(const ast::Class& c) override {
    // Field initializers and static blocks have a `this` of their own but
    // read as plain expressions here.
    ++function_depth;
    ++scopes;
    ast::Visit::visit_class(c);
    --scopes;
    --function_depth;
  }
};

}  // namespace

void FullOptimizer::invoke_iife(Expr& e) {
  if (options_.inline_ == 0 || ctx_.asm_code) return;
  if (ctx_.delete_operand || ctx_.update_operand || ctx_.assign_lhs) return;
  ast::CallExpr& c = e.as_call();
  if (c.type_args || !c.callee.is_expr()) return;
  // Arguments without parameters are only run (and `arguments` is kept out).
  for (const ast::ExprOrSpread& a : c.args)
    if (a.spread) return;
  Expr* callee = c.callee.as_expr().get();
  while (callee->is_paren()) callee = callee->as_paren().expr.get();

  ast::BlockStmt* body = nullptr;
  ast::Box<Expr>* value = nullptr;
  OwnBindings own;
  if (callee->is_fn()) {
    ast::FnExpr& f = callee->as_fn();
    ast::Function& fn = *f.function;
    if (fn.is_generator || fn.is_async || !fn.params.empty() || !fn.decorators.empty() || !fn.body)
      return;
    body = &*fn.body;
    if (f.ident) own.name = &*f.ident;
  } else if (callee->is_arrow()) {
    ast::ArrowExpr& a = callee->as_arrow();
    if (a.is_async || a.is_generator || !a.params.empty()) return;
    own.function_bindings = false;
    if (a.body->is_expr())
      value = &a.body->as_expr();
    else
      body = &a.body->as_block_stmt();
  } else {
    return;
  }
  // A body of expression statements, maybe ending in a return, runs as a
  // sequence of them; a leading string is a directive, which may make the
  // body strict.
  std::vector<ast::Box<Expr>*> effects;
  for (ast::ExprOrSpread& a : c.args) effects.push_back(&a.expr);
  uint32_t args = effects.size();
  if (body) {
    for (uint32_t i = 0; i < body->stmts.size(); ++i) {
      ast::Stmt& st = body->stmts[i];
      if (ast::ExprStmt* x = st.get_expr()) {
        if (i == 0 && x->expr->is_lit() && x->expr->as_lit().is_str()) return;
        effects.push_back(&x->expr);
      } else if (st.is_return() && i + 1 == body->stmts.size()) {
        if (st.as_return().arg) value = &*st.as_return().arg;
      } else {
        return;
      }
    }
  }
  // An arrow's `this` is the surrounding one; only the words matter.
  if (!own.function_bindings) own.function_depth = 1;
  for (uint32_t i = args; i < effects.size(); ++i) own.visit_expr(**effects[i]);
  if (value) own.visit_expr(**value);
  if (own.found) return;

  if (value && effects.empty()) {
    const Expr& v = **value;
    // A method read called there would lose its `this`; `eval` read there
    // would become a direct eval; a global read may throw where `typeof`
    // stands around the call. After others in a sequence none of that holds.
    if (v.is_member() || v.is_super_prop() || v.is_opt_chain()) return;
    if (v.is_ident() && (v.as_ident().ctxt == eval_.unresolved_ctxt || v.as_ident().sym == "eval"))
      return;
  }
  Span span = c.span;
  ast::Box<Expr> last = value ? std::move(*value) : ast::build::boxed(ast::build::void_zero());
  if (effects.empty()) {
    Expr out = std::move(*last);
    e = std::move(out);
  } else {
    ast::Vec<ast::Box<Expr>> exprs;
    for (ast::Box<Expr>* x : effects) exprs.push_back(std::move(*x));
    exprs.push_back(std::move(last));
    e = ast::build::expr_seq({.span = span, .exprs = std::move(exprs)});
  }
  changed_ = true;
}

}  // namespace quarn::minifier::full
