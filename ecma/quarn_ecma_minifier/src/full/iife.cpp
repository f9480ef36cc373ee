// The full optimizer's unwrapping of functions called where they are written:
// `(function () { return x; })()` is `x`, and `(function (a) { return a; })(y)`
// is `y` when the argument can stand for the parameter.
//
// Without parameters, arguments or declarations the body's names resolve
// to the same bindings outside it; only what the function gives its body of
// its own (`this`, `arguments`, `new.target`, its name) tells the two apart.
#include "optimizer.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/minifier/util.h"
#include "quarn/ecma/utils/id_sets.h"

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
  if (copy_callee_value(e) || invoke_iife_with_params(e)) return;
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

// ---- calls that bind parameters

namespace {

// How a name stands in code: how often it is named, and whether a write
// (an assignment, an update, a loop head) may take it.
struct NameUses final : ast::Visit {
  ast::Id id;
  uint32_t named = 0;
  // Of those, the reads that are expressions (not a shorthand property's).
  uint32_t in_exprs = 0;
  bool written = false;
  uint32_t target = 0;
  // Functions, arrows and classes inside the code.
  bool closures = false;

  void visit_ident(const ast::Ident& i) override {
    if (i.sym == id.sym && i.ctxt == id.ctxt) {
      ++named;
      written |= target > 0;
    }
  }
  void visit_expr(const Expr& e) override {
    if (e.is_ident() && e.as_ident().sym == id.sym && e.as_ident().ctxt == id.ctxt) ++in_exprs;
    ast::Visit::visit_expr(e);
  }
  void visit_assign_expr(const ast::AssignExpr& n) override {
    ++target;
    visit_assign_target(n.left);
    --target;
    visit_expr(*n.right);
  }
  void visit_update_expr(const ast::UpdateExpr& n) override {
    ++target;
    ast::Visit::visit_update_expr(n);
    --target;
  }
  void visit_for_in_stmt(const ast::ForInStmt& n) override {
    ++target;
    visit_for_head(n.left);
    --target;
    visit_expr(*n.right);
    visit_stmt(*n.body);
  }
  void visit_for_of_stmt(const ast::ForOfStmt& n) override {
    ++target;
    visit_for_head(n.left);
    --target;
    visit_expr(*n.right);
    visit_stmt(*n.body);
  }
  void visit_function(const ast::Function& f) override {
    closures = true;
    ast::Visit::visit_function(f);
  }
  void visit_arrow_expr(const ast::ArrowExpr& n) override {
    closures = true;
    ast::Visit::visit_arrow_expr(n);
  }
  void visit_class(const ast::Class& c) override {
    closures = true;
    ast::Visit::visit_class(c);
  }
};

// Puts a copy of the value in place of the reads of a name that are
// expressions.
struct ReplaceReads final : ast::VisitMut {
  ast::Id id;
  const Expr* value = nullptr;
  void visit_mut_expr(Expr& e) override {
    if (e.is_ident() && e.as_ident().sym == id.sym && e.as_ident().ctxt == id.ctxt) {
      e = ast::clone(*value);
      return;
    }
    ast::VisitMut::visit_mut_expr(e);
  }
};

bool is_short_literal(const Expr& e) {
  if (!e.is_lit()) return false;
  const ast::Lit& l = e.as_lit();
  if (l.is_str()) return l.as_str().value.str().size() <= 3;
  return l.is_bool() || l.is_null() || l.is_num();
}

}  // namespace

// A local name holding one value all along: declared once, never written
// again, not from nested functions, and not through `arguments`.
bool FullOptimizer::steady_name(const Expr& e) const {
  if (!e.is_ident()) return false;
  const ast::Ident& i = e.as_ident();
  if (i.ctxt == eval_.unresolved_ctxt || i.sym == "arguments") return false;
  const usage_analyzer::VarUsage* u = data_->find(ast::to_id(i));
  return u && u->declared && !u->reassigned && u->assigned_locally && !u->used_before_declaration &&
         u->declaration_count == 1 && !(u->is_parameter && parameters_aliased_) && !u->exported &&
         // Another function's parameter, which its `arguments` may write
         // while code of this one waits.
         !(u->is_parameter && u->used_in_other_function && names_arguments_around(i));
}

// `(function (a, b) { g(a); return a + b; })(x, 1)` runs as `(g(x), x + 1)`
// when every parameter is unused (its argument only runs first) or takes
// its argument in place of its reads: a short literal read once, or a
// local name that keeps its value and the body does not write (a missing
// argument is `void 0` read once). Moving a
// parameter into the function around as a variable would cost more than
// the call: the mangler could no longer give it a name other functions use.
// In a loop, closures made by the body would see a name shared by all runs
// where each had its own parameter, so those stay.
// Whether code of the function binding the parameter (or nested in it)
// names `arguments`.
bool FullOptimizer::names_arguments_around(const ast::Ident& param) const {
  const usage_analyzer::ScopeData* scope = data_->scope(param.ctxt.value);
  return scope == nullptr || scope->used_arguments;
}

bool FullOptimizer::invoke_iife_with_params(Expr& e) {
  bool in_loop = ctx_.inside_loop;
  if (data_->top.has_eval_call || data_->top.has_with_stmt || ctx_.inside_with) return false;
  ast::CallExpr& c = e.as_call();
  if (c.type_args || !c.callee.is_expr()) return false;
  for (const ast::ExprOrSpread& a : c.args)
    if (a.spread) return false;
  Expr* callee = c.callee.as_expr().get();
  while (callee->is_paren()) callee = callee->as_paren().expr.get();

  std::vector<const ast::Ident*> params;
  bool method_read = false;
  ast::BlockStmt* body = nullptr;
  ast::Box<Expr>* value = nullptr;
  OwnBindings own;
  if (callee->is_fn()) {
    ast::FnExpr& f = callee->as_fn();
    ast::Function& fn = *f.function;
    if (fn.is_generator || fn.is_async || !fn.decorators.empty() || !fn.body) return false;
    for (const ast::Param& p : fn.params) {
      if (!p.decorators.empty() || !p.pat.is_ident()) return false;
      params.push_back(&p.pat.as_ident().id);
    }
    body = &*fn.body;
    if (f.ident) own.name = &*f.ident;
  } else if (callee->is_arrow()) {
    ast::ArrowExpr& a = callee->as_arrow();
    if (a.is_async || a.is_generator) return false;
    for (const ast::Pat& p : a.params) {
      if (!p.is_ident()) return false;
      params.push_back(&p.as_ident().id);
    }
    own.function_bindings = false;
    own.function_depth = 1;
    if (a.body->is_expr())
      value = &a.body->as_expr();
    else
      body = &a.body->as_block_stmt();
  } else {
    return false;
  }
  if (body) {
    for (uint32_t i = 0; i < body->stmts.size(); ++i) {
      ast::Stmt& st = body->stmts[i];
      if (ast::ExprStmt* x = st.get_expr()) {
        if (i == 0 && x->expr->is_lit() && x->expr->as_lit().is_str()) return false;
        own.visit_expr(*x->expr);
      } else if (st.is_return() && i + 1 == body->stmts.size()) {
        if (st.as_return().arg) {
          value = &*st.as_return().arg;
          own.visit_expr(**value);
        }
      } else {
        return false;
      }
    }
  } else {
    own.visit_expr(**value);
  }
  // Without parameters the plain unwrapping applies.
  if (params.empty()) return false;
  if (own.found) return false;
  for (uint32_t i = 0; i < params.size(); ++i) {
    if (params[i]->sym == "arguments") return false;
    for (uint32_t j = 0; j < i; ++j)
      if (params[j]->sym == params[i]->sym) return false;
  }
  if (value) {
    // Moved out of the call the value could become a direct eval or a
    // global read under `typeof`, once what runs before it is dropped; a
    // method read stays behind a `0, ` where it is called (an optional one
    // would not: the sequence around it is dropped).
    const Expr& v = **value;
    if (v.is_opt_chain()) return false;
    method_read = v.is_member();
    if (v.is_ident() && (v.as_ident().ctxt == eval_.unresolved_ctxt || v.as_ident().sym == "eval"))
      return false;
  }
  if (in_loop) {
    // Closures made by the body in one run must not see the parameters of
    // another: each run had its own.
    if (body) {
      utils::IdSet captured = utils::collect_nested_fn_ids(body);
      for (const ast::Ident* p : params)
        if (captured.contains(ast::to_id(*p))) return false;
    } else {
      NameUses any;
      any.visit_expr(**value);
      if (any.closures) return false;
    }
  }

  auto uses_in_body = [&](const ast::Ident& id) {
    NameUses uses;
    uses.id = ast::to_id(id);
    if (body)
      uses.visit_block_stmt(*body);
    else
      uses.visit_expr(**value);
    return uses;
  };
  // Each parameter is unused (its argument only runs), takes the argument in
  // place of its reads, or becomes a variable of the function around the
  // call, assigned its argument where the call stood.
  const bool may_declare = ctx_.var_home && !ctx_.param_position;
  std::vector<bool> unused;
  std::vector<bool> as_var(params.size(), false);
  for (uint32_t i = 0; i < params.size(); ++i) {
    NameUses uses = uses_in_body(*params[i]);
    bool has_arg = i < c.args.size();
    unused.push_back(uses.named == 0);
    if (uses.named == 0) continue;
    // A missing argument is `undefined`.
    bool replaced = !uses.written && uses.in_exprs == uses.named &&
                    (!has_arg ? uses.named == 1
                              : (uses.named == 1 && is_short_literal(*c.args[i].expr)) ||
                                    (steady_name(*c.args[i].expr) &&
                                     !uses_in_body(c.args[i].expr->as_ident()).written));
    if (replaced) continue;
    if (!may_declare) return false;
    as_var[i] = true;
  }

  ast::Vec<ast::Box<Expr>> exprs;
  ast::Vec<ast::VarDeclarator> vars;
  Expr undefined = ast::build::void_zero();
  for (uint32_t i = 0; i < params.size(); ++i) {
    const ast::Ident& p = *params[i];
    bool has_arg = i < c.args.size();
    if (unused[i]) {
      if (has_arg) exprs.push_back(std::move(c.args[i].expr));
      continue;
    }
    if (as_var[i]) {
      vars.push_back(ast::build::var_declarator(ast::build::pat_ident(ast::Ident(p))));
      // In a loop the variable outlives a run: each run sets it.
      if (has_arg || in_loop)
        exprs.push_back(ast::build::boxed(ast::build::expr_assign(
            ast::AssignOp::Assign,
            ast::build::assign_target_simple(ast::build::simple_assign_target_ident(ast::Ident(p))),
            has_arg ? std::move(c.args[i].expr) : ast::build::boxed(ast::build::void_zero()))));
      continue;
    }
    ReplaceReads replace;
    replace.id = ast::to_id(p);
    replace.value = has_arg ? &*c.args[i].expr : &undefined;
    if (body)
      replace.visit_mut_block_stmt(*body);
    else
      replace.visit_mut_expr(**value);
  }
  for (uint32_t i = params.size(); i < c.args.size(); ++i)
    exprs.push_back(std::move(c.args[i].expr));
  if (body) {
    for (ast::Stmt& st : body->stmts) {
      if (ast::ExprStmt* x = st.get_expr()) exprs.push_back(std::move(x->expr));
    }
  }
  if (!vars.empty()) push_stmt_before(ast::build::var_stmt(ast::VarDeclKind::Var, std::move(vars)));
  if (method_read && exprs.empty())
    exprs.push_back(ast::build::boxed(ast::build::expr_lit(ast::build::lit_num(0))));
  exprs.push_back(value ? std::move(*value) : ast::build::boxed(ast::build::void_zero()));
  Span span = c.span;
  if (exprs.size() == 1) {
    Expr out = std::move(*exprs[0]);
    e = std::move(out);
  } else {
    e = ast::build::expr_seq({.span = span, .exprs = std::move(exprs)});
  }
  changed_ = true;
  return true;
}

}  // namespace quarn::minifier::full
