// The pass: every generator function, innermost first, gets its body
// rewritten into the hoisted declarations and the state machine.

#include "quarn/ecma/compat/es2015/generator.h"

#include "lowering.h"
#include "quarn/ecma/compat/es2015/parameters.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/utils/function/fn_env_hoister.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;
using generator_impl::GeneratorLowering;

GeneratorPass generator(Mark unresolved_mark, bool loose_parameters,
                        std::optional<DestructuringConfig> patterns) {
  return GeneratorPass(unresolved_mark, loose_parameters, patterns);
}

namespace {
// Any yield, outside nested functions.
class AnyYield : public ast::NoTypesVisit {
 public:
  bool found = false;
  void visit_expr(const ast::Expr& e) override {
    if (found) return;
    if (e.is_yield()) {
      found = true;
      return;
    }
    ast::Visit::visit_expr(e);
  }
  void visit_function(const ast::Function&) override {}
  void visit_arrow_expr(const ast::ArrowExpr&) override {}
  void visit_class(const ast::Class&) override {}
};

template <class N>
bool any_yield(const N& n) {
  AnyYield f;
  ast::visit_with(n, f);
  return f.found;
}

// A yield inside a destructuring pattern runs between the steps of the
// destructuring; that order is the destructuring lowering's to keep, and a
// chain without it leaves such a generator as it is.
class YieldInPattern : public ast::NoTypesVisit {
 public:
  bool found = false;
  void visit_assign_expr(const ast::AssignExpr& a) override {
    if (a.left.is_pat() && any_yield(a.left)) found = true;
    if (!found) ast::Visit::visit_assign_expr(a);
  }
  void visit_var_declarator(const ast::VarDeclarator& d) override {
    if (!d.name.is_ident() && any_yield(d.name)) found = true;
    if (!found) ast::Visit::visit_var_declarator(d);
  }
  void visit_for_head(const ast::ForHead& h) override {
    if (h.is_pat() && !h.as_pat()->is_ident() && !h.as_pat()->is_expr() && any_yield(*h.as_pat()))
      found = true;
    if (!found) ast::Visit::visit_for_head(h);
  }
  void visit_catch_clause(const ast::CatchClause& c) override {
    if (c.param && !c.param->is_ident() && any_yield(*c.param)) found = true;
    if (!found) ast::Visit::visit_catch_clause(c);
  }
  void visit_function(const ast::Function&) override {}
  void visit_arrow_expr(const ast::ArrowExpr&) override {}
};

bool yield_in_pattern(const ast::BlockStmt& body) {
  YieldInPattern f;
  ast::visit_with(body, f);
  return f.found;
}

bool simple_params(const ast::Function& f) {
  for (const ast::Param& p : f.params)
    if (!p.pat.is_ident()) return false;
  return true;
}
}  // namespace

void GeneratorPass::visit_mut_function(ast::Function& f) {
  // Nested generators first: the enclosing one moves them as they are.
  for (ast::Param& p : f.params) {
    visit_mut_decorators(p.decorators);
    visit_mut_pat(p.pat);
  }
  visit_mut_decorators(f.decorators);
  if (f.body) visit_mut_stmts(f.body->stmts);
  // An async generator is the async lowering's to take apart (into a
  // generator it wraps); rewritten here it would become an async function
  // returning a generator.
  if (!f.is_generator || f.is_async) return;
  if (!f.body) quarn::internal_error("called `Option::unwrap()` on a `None` value");
  if (yield_in_pattern(*f.body)) return;

  GeneratorLowering lowering;
  // `arguments` and `new.target` of the body are the generator's, read once
  // at the call; `this` is handed to the state machine by the helper. The
  // parameters run in the function itself and keep theirs. A `super` left
  // here belongs to a class or object that stays (their lowerings run
  // first): the state machine's function cannot hold it, so it is read
  // through the method, as async methods do.
  utils::FnEnvHoister env(SyntaxContext::empty().apply_mark(unresolved_mark_));
  env.keep_this = true;
  env.visit_mut_block_stmt(*f.body);

  ast::Vec<ast::Stmt> old = std::move(f.body->stmts);
  // The directive prologue stays the function's own.
  ast::Vec<ast::Stmt> body;
  uint32_t first = 0;
  for (; first < old.size(); ++first) {
    const ast::Stmt& s = old[first];
    if (!s.is_expr() || !s.as_expr().expr->is_lit() || !s.as_expr().expr->as_lit().is_str()) break;
    body.push_back(std::move(old[first]));
  }
  for (uint32_t i = first; i < old.size(); ++i) lowering.lower_statement(std::move(old[i]));
  f.is_generator = false;
  std::vector<ast::Stmt> machine = lowering.build_body();

  if (!lowering.hoisted_vars.empty()) {
    ast::Vec<ast::VarDeclarator> decls;
    decls.reserve(static_cast<uint32_t>(lowering.hoisted_vars.size()));
    for (ast::VarDeclarator& d : lowering.hoisted_vars) decls.push_back(std::move(d));
    body.push_back(b::stmt_decl(b::decl_var(
        ast::Box<ast::VarDecl>(b::var_decl(ast::VarDeclKind::Var, {.decls = std::move(decls)})))));
  }
  ast::Vec<ast::VarDeclarator> env_decls = std::move(env).into_decls();
  if (!env_decls.empty())
    body.push_back(b::stmt_decl(b::decl_var(ast::Box<ast::VarDecl>(
        b::var_decl(ast::VarDeclKind::Var, {.decls = std::move(env_decls)})))));
  for (ast::Stmt& fn : lowering.hoisted_fns) body.push_back(std::move(fn));

  ast::Vec<ast::Stmt> inner;
  inner.reserve(static_cast<uint32_t>(machine.size()));
  for (ast::Stmt& s : machine) inner.push_back(std::move(s));
  ast::Vec<ast::Param> params;
  params.push_back(b::param(b::pat_ident(lowering.state_ident)));
  ast::Box<ast::Function> state_fn(b::function(
      {.params = std::move(params), .body = b::block_stmt({.stmts = std::move(inner)})}));
  helpers::request_helper_ts_generator();
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(b::expr_or_spread(ast::Box<ast::Expr>(b::expr_this())));
  args.push_back(b::expr_or_spread(ast::Box<ast::Expr>(b::expr_fn(std::move(state_fn)))));
  ast::Expr call = b::expr_call(
      b::callee_expr(ast::Box<ast::Expr>(ast::Expr(helpers::helper_ident("ts_generator", Span())))),
      {.args = std::move(args)});
  body.push_back(b::stmt_return({.arg = ast::Box<ast::Expr>(std::move(call))}));
  f.body->stmts = std::move(body);
  // Now an ordinary function: its defaults and patterns go ahead of the
  // state machine, still evaluated at the call. The parameters pass sees the
  // parameters alone (the body is lowered already and is not walked again).
  if (!simple_params(f)) {
    ast::Vec<ast::Stmt> machine_body = std::move(f.body->stmts);
    f.body->stmts = ast::Vec<ast::Stmt>();
    ParametersPass params = parameters_pass(loose_parameters_, unresolved_mark_);
    params.visit_mut_function(f);
    ast::Vec<ast::Stmt> prologue = std::move(f.body->stmts);
    // Block scoping ran before this pass: the bindings it declares at the
    // top of the function are plain variables.
    for (ast::Stmt& s : prologue)
      if (s.is_decl() && s.as_decl().is_var()) s.as_decl().as_var()->kind = ast::VarDeclKind::Var;
    if (patterns_) destructuring(*patterns_).visit_mut_stmts(prologue);
    ast::Vec<ast::Stmt> joined;
    joined.reserve(static_cast<uint32_t>(machine_body.size() + prologue.size()));
    uint32_t i = 0;
    for (; i < first && i < machine_body.size(); ++i) joined.push_back(std::move(machine_body[i]));
    for (ast::Stmt& s : prologue) joined.push_back(std::move(s));
    for (; i < machine_body.size(); ++i) joined.push_back(std::move(machine_body[i]));
    f.body->stmts = std::move(joined);
  }
}

}  // namespace quarn::compat::es2015
