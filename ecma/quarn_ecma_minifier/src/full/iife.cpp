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
  }
  void visit_function(const ast::Function& f) override {
    ++function_depth;
    ast::Visit::visit_function(f);
    --function_depth;
  }
  void visit_class(const ast::Class& c) override {
    // Field initializers and static blocks have a `this` of their own but
    // read as plain expressions here.
    ++function_depth;
    ast::Visit::visit_class(c);
    --function_depth;
  }
};

bool empty_or_single_return(const ast::BlockStmt& body) {
  return body.stmts.empty() || (body.stmts.size() == 1 && body.stmts[0].is_return());
}

}  // namespace

void FullOptimizer::invoke_iife(Expr& e) {
  if (options_.inline_ == 0 || ctx_.asm_code) return;
  if (ctx_.delete_operand || ctx_.update_operand || ctx_.assign_lhs) return;
  ast::CallExpr& c = e.as_call();
  if (!c.args.empty() || c.type_args || !c.callee.is_expr()) return;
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
  if (body) {
    if (!empty_or_single_return(*body)) return;
    if (!body->stmts.empty() && body->stmts[0].as_return().arg)
      value = &*body->stmts[0].as_return().arg;
  }

  if (value) {
    const Expr& v = **value;
    // A method read called there would lose its `this`; `eval` read there
    // would become a direct eval; a global read may throw where `typeof`
    // stands around the call.
    if (v.is_member() || v.is_super_prop() || v.is_opt_chain()) return;
    if (v.is_ident() && (v.as_ident().ctxt == eval_.unresolved_ctxt || v.as_ident().sym == "eval"))
      return;
    if (own.function_bindings) {
      own.visit_expr(v);
    } else {
      // An arrow's `this` is the surrounding one; only the words matter.
      own.function_depth = 1;
      own.visit_expr(v);
    }
    if (own.found) return;
    Expr out = std::move(**value);
    e = std::move(out);
  } else {
    e = ast::build::void_zero();
  }
  changed_ = true;
}

}  // namespace quarn::minifier::full
