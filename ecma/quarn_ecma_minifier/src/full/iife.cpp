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
  // Known to hold none of the words (but maybe any name).
  const Expr* clean = nullptr;

  void visit_expr(const Expr& e) override {
    if (&e == clean && name == nullptr) return;
    ast::Visit::visit_expr(e);
  }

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
  // A call annotated to stay a call.
  if (noinline_call(e.as_call())) return;
  if (copy_callee_value(e) || invoke_iife_with_params(e)) return;
  invoke_iife_without_params(e);
}

bool FullOptimizer::invoke_iife_without_params(Expr& e) {
  ast::CallExpr& c = e.as_call();
  if (c.type_args || !c.callee.is_expr()) return false;
  // Arguments without parameters are only run (and `arguments` is kept out).
  for (const ast::ExprOrSpread& a : c.args)
    if (a.spread) return false;
  Expr* callee = c.callee.as_expr().get();
  while (callee->is_paren()) callee = callee->as_paren().expr.get();

  ast::BlockStmt* body = nullptr;
  ast::Box<Expr>* value = nullptr;
  OwnBindings own;
  if (unwrapped_at_ == changed_.count()) own.clean = unwrapped_;
  if (callee->is_fn()) {
    ast::FnExpr& f = callee->as_fn();
    ast::Function& fn = *f.function;
    if (fn.is_generator || fn.is_async || !fn.params.empty() || !fn.decorators.empty() || !fn.body)
      return false;
    body = &*fn.body;
    if (f.ident) own.name = &*f.ident;
  } else if (callee->is_arrow()) {
    ast::ArrowExpr& a = callee->as_arrow();
    if (a.is_async || a.is_generator || !a.params.empty()) return false;
    own.function_bindings = false;
    if (a.body->is_expr())
      value = &a.body->as_expr();
    else
      body = &a.body->as_block_stmt();
  } else {
    return false;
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
        if (i == 0 && x->expr->is_lit() && x->expr->as_lit().is_str()) return false;
      } else if (st.is_return() && i + 1 == body->stmts.size()) {
      } else if (!iife_decl_movable(*body, i, {}, own.name)) {
        return false;
      }
    }
    for (ast::Stmt& st : body->stmts)
      if (st.is_decl()) own.visit_stmt(st);
    if (own.found) return false;
    move_iife_decls(*body);
    for (ast::Stmt& st : body->stmts) {
      if (ast::ExprStmt* x = st.get_expr())
        effects.push_back(&x->expr);
      else if (st.is_return() && st.as_return().arg)
        value = &*st.as_return().arg;
    }
  }
  // An arrow's `this` is the surrounding one; only the words matter.
  if (!own.function_bindings) own.function_depth = 1;
  for (uint32_t i = args; i < effects.size(); ++i) own.visit_expr(**effects[i]);
  if (value) own.visit_expr(**value);
  if (own.found) return false;

  if (value && effects.empty()) {
    const Expr& v = **value;
    // A method read called there would lose its `this`; `eval` read there
    // would become a direct eval; a global read may throw where `typeof`
    // stands around the call. After others in a sequence none of that holds.
    if (v.is_member() || v.is_super_prop() || v.is_opt_chain()) return false;
    if (v.is_ident() && (v.as_ident().ctxt == eval_.unresolved_ctxt || v.as_ident().sym == "eval"))
      return false;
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
  // What an arrow leaves, and the arguments, may name the `this` around it.
  if (own.function_bindings && args == 0) {
    unwrapped_ = &e;
    unwrapped_at_ = changed_.count();
  }
  return true;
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
  // `a.x = v` and `a.x++` write a property: `a` is only read.
  void visit_assign_expr(const ast::AssignExpr& n) override {
    const bool member = n.left.is_simple() && n.left.as_simple().is_member();
    target += !member;
    visit_assign_target(n.left);
    target -= !member;
    visit_expr(*n.right);
  }
  void visit_update_expr(const ast::UpdateExpr& n) override {
    const bool member = n.arg->is_member();
    target += !member;
    ast::Visit::visit_update_expr(n);
    target -= !member;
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

// A literal that may stand for a parameter read once, however long: it is
// printed once either way.
bool once_literal(const Expr& e) {
  if (!e.is_lit()) return false;
  const ast::Lit& l = e.as_lit();
  return l.is_str() || l.is_big_int() || l.is_bool() || l.is_null() || l.is_num();
}

}  // namespace

// A name some replacer still has a value for.
bool FullOptimizer::pending_substitution(const ast::Id& id) const {
  return collected_.inline_values.contains(id) || collected_.use_once_values.contains(id) ||
         collected_.callee_values.contains(id) || collected_.cmp_values.contains(id) ||
         collected_.index_values.contains(id) || collected_.dropped_ids.contains(id);
}

// Statement `i` of a called function's body is a `var` or `let` of plain
// names that can become variables of the function around the call, set
// where the declaration stood. Not in a loop (a run would see the last
// one's values), not a name of the call's own, and a `let` named nowhere
// before its declaration nor in its own value, so its dead zone never shows.
bool FullOptimizer::iife_decl_movable(const ast::BlockStmt& body, uint32_t i,
                                      const std::vector<const ast::Ident*>& params,
                                      const ast::Ident* name) const {
  if (!ctx_.var_home || ctx_.param_position || ctx_.inside_loop) return false;
  const ast::Stmt& st = body.stmts[i];
  if (!st.is_decl() || !st.as_decl().is_var()) return false;
  const ast::VarDecl& d = *st.as_decl().as_var();
  if (d.kind != ast::VarDeclKind::Var && d.kind != ast::VarDeclKind::Let) return false;
  for (const ast::VarDeclarator& v : d.decls) {
    if (!v.name.is_ident()) return false;
    const ast::Ident& id = v.name.as_ident().id;
    if (id.sym == "arguments" || pending_substitution(ast::to_id(id))) return false;
    if (name && name->sym == id.sym) return false;
    for (const ast::Ident* p : params)
      if (p->sym == id.sym) return false;
    if (d.kind == ast::VarDeclKind::Let) {
      NameUses uses;
      uses.id = ast::to_id(id);
      for (uint32_t j = 0; j < i; ++j) uses.visit_stmt(body.stmts[j]);
      if (v.init) uses.visit_expr(**v.init);
      if (uses.named != 0) return false;
    }
  }
  return true;
}

// The declarations `iife_decl_movable` let through become assignments of
// their values, and their names variables of the function around the call.
void FullOptimizer::move_iife_decls(ast::BlockStmt& body) {
  namespace b = ast::build;
  ast::Vec<ast::VarDeclarator> vars;
  for (ast::Stmt& st : body.stmts) {
    if (!st.is_decl() || !st.as_decl().is_var()) continue;
    ast::VarDecl& d = *st.as_decl().as_var();
    Span span = d.span;
    ast::Vec<ast::Box<Expr>> sets;
    for (ast::VarDeclarator& v : d.decls) {
      const ast::Ident& id = v.name.as_ident().id;
      if (v.init)
        sets.push_back(b::boxed(
            b::expr_assign(ast::AssignOp::Assign,
                           b::assign_target_simple(b::simple_assign_target_ident(ast::Ident(id))),
                           std::move(*v.init))));
      vars.push_back(b::var_declarator(b::pat_ident(ast::Ident(id))));
    }
    if (sets.empty())
      st = b::stmt_empty({.span = span});
    else if (sets.size() == 1)
      st = b::stmt_expr(std::move(sets[0]), {.span = span});
    else
      st = b::stmt_expr(b::boxed(b::expr_seq({.span = span, .exprs = std::move(sets)})),
                        {.span = span});
  }
  if (!vars.empty()) push_stmt_before(b::var_stmt(ast::VarDeclKind::Var, std::move(vars)));
}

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
// its argument in place of its reads: a literal read once, or a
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
  // Without parameters the plain unwrapping applies.
  if (params.empty()) return false;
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
      } else if (iife_decl_movable(*body, i, params, own.name)) {
        own.visit_stmt(st);
      } else {
        return false;
      }
    }
  } else {
    own.visit_expr(**value);
  }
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
                              : (uses.named == 1 && once_literal(*c.args[i].expr)) ||
                                    (steady_name(*c.args[i].expr) &&
                                     !uses_in_body(c.args[i].expr->as_ident()).written));
    if (replaced) continue;
    if (!may_declare) return false;
    as_var[i] = true;
  }

  if (body) move_iife_decls(*body);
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

// ---- negations and the arguments of called functions

namespace {

// The function expression a call calls where it is written.
ast::Function* called_fn_expr(Expr& e) {
  ast::CallExpr* c = e.get_call();
  if (!c || !c->callee.is_expr()) return nullptr;
  Expr* callee = c->callee.as_expr().get();
  while (callee->is_paren()) callee = callee->as_paren().expr.get();
  return callee->is_fn() ? &*callee->as_fn().function : nullptr;
}

// What a called function's parameters may see of its call: `arguments`
// (its own, or an arrow's), a direct `eval`, and its own name.
struct CallSeen final : ast::Visit {
  const ast::Ident* name = nullptr;
  bool found = false;
  uint32_t functions = 0;
  void visit_ident(const ast::Ident& i) override {
    if (name && i.sym == name->sym && i.ctxt == name->ctxt) found = true;
    if (functions == 0 && i.sym == "arguments") found = true;
    if (i.sym == "eval") found = true;
  }
  void visit_function(const ast::Function& f) override {
    ++functions;
    ast::Visit::visit_function(f);
    --functions;
  }
};

// A literal cheap enough to stand for each read of a parameter.
bool substitutable_literal(const Expr& e) {
  if (!e.is_lit()) return false;
  const ast::Lit& l = e.as_lit();
  if (l.is_str()) return l.as_str().value.str().size() <= 3;
  return l.is_bool() || l.is_null() || l.is_num() || l.is_big_int();
}

}  // namespace

// `f() ? a : b` with `f` a function written there reads `!f() ? b : a`:
// the `!` takes the place of the parentheses.
bool FullOptimizer::negate_iife_in_condition(Expr& e) {
  ast::CondExpr* c = e.get_cond();
  if (!c || !called_fn_expr(*c->test)) return false;
  c->test = ast::build::boxed(ast::build::expr_unary(ast::UnaryOp::Bang, std::move(c->test)));
  std::swap(c->cons, c->alt);
  changed_ = true;
  return true;
}

// A statement that only calls a function written there needs no
// parentheses around it once a `!` starts it.
void FullOptimizer::negate_iife_ignoring_return(Expr& e) {
  if (!options_.negate_iife || ctx_.not_operand || ctx_.seq_tail || !called_fn_expr(e)) return;
  Expr call = std::move(e);
  e = ast::build::expr_unary(ast::UnaryOp::Bang, ast::build::boxed(std::move(call)));
  changed_ = true;
}

// The parameters and arguments of a function called where it is written,
// when each parameter is a plain name (a rest one last) and nothing in the
// function can see the arguments other than through them.
struct FullOptimizer::CalledParams {
  ast::Vec<ast::Param>* fn_params = nullptr;
  ast::Vec<ast::Pat>* arrow_params = nullptr;
  std::vector<const ast::Pat*> pats;
};

std::optional<FullOptimizer::CalledParams> FullOptimizer::called_params(ast::CallExpr& c) {
  if (ctx_.asm_code || ctx_.inside_with || data_->top.has_eval_call || data_->top.has_with_stmt)
    return std::nullopt;
  if (c.type_args || !c.callee.is_expr()) return std::nullopt;
  for (const ast::ExprOrSpread& a : c.args)
    if (a.spread) return std::nullopt;
  Expr* callee = c.callee.as_expr().get();
  while (callee->is_paren()) callee = callee->as_paren().expr.get();
  CalledParams out;
  CallSeen seen;
  if (callee->is_fn()) {
    ast::FnExpr& f = callee->as_fn();
    if (!f.function->body || !f.function->decorators.empty()) return std::nullopt;
    if (f.ident) seen.name = &*f.ident;
    out.fn_params = &f.function->params;
    for (const ast::Param& p : f.function->params) {
      if (!p.decorators.empty()) return std::nullopt;
      out.pats.push_back(&p.pat);
    }
  } else if (callee->is_arrow()) {
    ast::ArrowExpr& a = callee->as_arrow();
    out.arrow_params = &a.params;
    for (const ast::Pat& p : a.params) out.pats.push_back(&p);
  } else {
    return std::nullopt;
  }
  for (uint32_t i = 0; i < out.pats.size(); ++i) {
    const ast::Pat& p = *out.pats[i];
    bool rest_last = i + 1 == out.pats.size() && p.is_rest() && p.as_rest().arg->is_ident();
    if (!p.is_ident() && !rest_last) return std::nullopt;
  }
  // Nothing to drop or inline: skip the walk, which covers the whole body
  // and so each call nested in it again.
  if (out.pats.empty() && c.args.empty()) return std::nullopt;
  if (callee->is_fn())
    seen.visit_block_stmt(*callee->as_fn().function->body);
  else
    seen.visit_block_stmt_or_expr(*callee->as_arrow().body);
  if (seen.found) return std::nullopt;
  return out;
}

namespace {

const ast::Ident& param_ident(const ast::Pat& p) {
  return p.is_ident() ? p.as_ident().id : p.as_rest().arg->as_ident().id;
}

// How the function's code names a parameter, its parameter list included.
NameUses param_uses(const ast::Ident& id, Expr& callee) {
  NameUses uses;
  uses.id = ast::to_id(id);
  Expr* f = &callee;
  while (f->is_paren()) f = f->as_paren().expr.get();
  if (f->is_fn())
    uses.visit_function(*f->as_fn().function);
  else
    uses.visit_arrow_expr(f->as_arrow());
  return uses;
}

// Whether the only read of a rest parameter reads a property of it.
struct RestRead final : ast::Visit {
  ast::Id id;
  bool member = false;
  void visit_member_expr(const ast::MemberExpr& n) override {
    if (n.obj->is_ident() && n.obj->as_ident().sym == id.sym && n.obj->as_ident().ctxt == id.ctxt)
      member = true;
    ast::Visit::visit_member_expr(n);
  }
};

}  // namespace

// An argument no parameter takes only runs: what it computes is dropped,
// and the argument of an unused parameter becomes `0`, or goes when no
// argument after it stays (only `arguments` could tell, and nothing reads it).
void FullOptimizer::drop_unused_iife_args(ast::CallExpr& c) {
  std::optional<CalledParams> cp = called_params(c);
  if (!cp) return;
  const uint32_t n_params = cp->pats.size();
  const bool rest = n_params > 0 && cp->pats.back()->is_rest();
  auto is_zero = [](const Expr& a) {
    return a.is_lit() && a.as_lit().is_num() && a.as_lit().as_num().value == 0;
  };
  uint32_t first_free = c.args.size();
  for (uint32_t i = 0; i < c.args.size(); ++i) {
    if (rest && i + 1 >= n_params) break;
    if (i < n_params && param_uses(param_ident(*cp->pats[i]), *c.callee.as_expr()).named > 1) {
      first_free = c.args.size();
      continue;
    }
    Expr& a = *c.args[i].expr;
    if (!is_zero(a)) {
      drop_unused_value(a);
      if (a.is_invalid()) {
        a = ast::build::expr_lit(ast::build::lit_num(0));
        changed_ = true;
      }
    }
    if (!is_zero(a))
      first_free = c.args.size();
    else if (first_free == c.args.size())
      first_free = i;
  }
  if (first_free < c.args.size()) {
    c.args.truncate(first_free);
    changed_ = true;
  }
}

// A parameter that nothing writes and whose argument is a short literal
// reads the literal instead; a rest parameter read once for a property
// reads an array of its literal arguments. The arguments are left to the
// step above.
void FullOptimizer::inline_iife_args(ast::CallExpr& c) {
  if (options_.inline_ == 0 && !options_.reduce_vars && !options_.reduce_funcs) return;
  std::optional<CalledParams> cp = called_params(c);
  if (!cp) return;
  Expr& callee = *c.callee.as_expr();
  bool dropped_rest = false;
  for (uint32_t i = 0; i < cp->pats.size(); ++i) {
    const ast::Pat& p = *cp->pats[i];
    const ast::Ident& id = param_ident(p);
    if (id.sym == "arguments") continue;
    NameUses uses = param_uses(id, callee);
    // The parameter list names it once.
    if (uses.written || uses.named < 2 || uses.in_exprs + 1 != uses.named) continue;
    ast::Box<Expr> value;
    if (p.is_ident()) {
      if (i < c.args.size()) {
        if (!substitutable_literal(*c.args[i].expr)) continue;
        value = ast::build::boxed(ast::clone(*c.args[i].expr));
      } else {
        value = ast::build::boxed(ast::build::void_zero());
      }
    } else {
      if (uses.named != 2) continue;
      RestRead read;
      read.id = ast::to_id(id);
      read.visit_expr(callee);
      if (!read.member) continue;
      ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
      bool all = true;
      for (uint32_t j = i; j < c.args.size() && all; ++j) {
        all = substitutable_literal(*c.args[j].expr);
        if (all)
          elems.push_back(ast::ExprOrSpread{{}, ast::build::boxed(ast::clone(*c.args[j].expr))});
      }
      if (!all) continue;
      value = ast::build::boxed(ast::build::expr_array({.elems = std::move(elems)}));
      dropped_rest = true;
    }
    ReplaceReads replace;
    replace.id = ast::to_id(id);
    replace.value = &*value;
    Expr* f = &callee;
    while (f->is_paren()) f = f->as_paren().expr.get();
    if (f->is_fn())
      replace.visit_mut_block_stmt(*f->as_fn().function->body);
    else
      replace.visit_mut_block_stmt_or_expr(*f->as_arrow().body);
    changed_ = true;
  }
  if (dropped_rest) {
    // Its arguments now only run, as the extra arguments they are.
    if (cp->fn_params)
      cp->fn_params->truncate(cp->fn_params->size() - 1);
    else
      cp->arrow_params->truncate(cp->arrow_params->size() - 1);
  }
}

}  // namespace quarn::minifier::full
