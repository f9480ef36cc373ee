#include "quarn/ecma/utils/constructor.h"
#include "quarn/common/scoped_assign.h"

#include "build.h"
#include "quarn/common/trace.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::utils {

namespace b = ast::build;

namespace {

// Walks a constructor body and puts the expressions after each super call.
// Whether the value of the expression being visited is discarded decides the
// shape: a sequence, or an array read at 0 that keeps the call's value.
class SuperCallInjector : public ast::NoTypesVisitMut {
 public:
  explicit SuperCallInjector(const ast::Vec<ast::Box<ast::Expr>>& exprs) : exprs_(exprs) {}

  bool found_super_call = false;

  void visit_mut_expr_stmt(ast::ExprStmt& s) override {
    ScopedAssign discarded(value_discarded_, true);
    visit_mut_expr(*s.expr);
  }

  void visit_mut_expr(ast::Expr& e) override {
    bool entry = value_discarded_;
    ScopedAssign restore(value_discarded_, entry);
    if (e.is_paren()) {
      ast::VisitMut::visit_mut_expr(e);
      return;
    }
    if (e.is_seq()) {
      ast::Vec<ast::Box<ast::Expr>>& items = e.as_seq().exprs;
      for (uint32_t i = 0; i < items.size(); ++i) {
        value_discarded_ = i + 1 < items.size() || entry;
        visit_mut_expr(*items[i]);
      }
      return;
    }
    value_discarded_ = false;
    ast::VisitMut::visit_mut_expr(e);
    if (e.is_call() && e.as_call().callee.is_super()) inject(e, entry);
  }

  // Their own environments: a super call there is not this constructor's.
  void visit_mut_fn_decl(ast::FnDecl&) override {}
  void visit_mut_fn_expr(ast::FnExpr&) override {}
  void visit_mut_constructor(ast::Constructor&) override {}
  void visit_mut_private_method(ast::PrivateMethod&) override {}
  void visit_mut_class_method(ast::ClassMethod& m) override { visit_mut_prop_name(m.key); }
  void visit_mut_method_prop(ast::MethodProp& m) override { visit_mut_prop_name(m.key); }
  void visit_mut_getter_prop(ast::GetterProp&) override {}
  void visit_mut_setter_prop(ast::SetterProp&) override {}

 private:
  void inject(ast::Expr& e, bool discarded) {
    found_super_call = true;
    ast::Box<ast::Expr> call(ast::take(e));
    if (discarded) {
      ast::VecBuilder<ast::Box<ast::Expr>> items;
      items.push_back(std::move(call));
      for (const ast::Box<ast::Expr>& x : exprs_)
        items.push_back(ast::clone(x, ast::current_arena()));
      e = b::expr_seq({.exprs = items.finish()});
      return;
    }
    ast::VecBuilder<ast::Option<ast::ExprOrSpread>> elems;
    elems.push_back(build::arg(std::move(call)));
    for (const ast::Box<ast::Expr>& x : exprs_)
      elems.push_back(build::arg(ast::clone(x, ast::current_arena())));
    ast::Box<ast::Expr> array(b::expr_array({.elems = elems.finish()}));
    e = b::expr_member(std::move(array),
                       b::member_prop_computed(ast::Box<ast::Expr>(b::expr_lit(b::lit_num(0.0)))));
  }

  const ast::Vec<ast::Box<ast::Expr>>& exprs_;
  bool value_discarded_ = false;
};

}  // namespace

void inject_after_super_call(ast::Constructor& ctor, ast::Vec<ast::Box<ast::Expr>> exprs) {
  if (exprs.empty()) return;
  if (!ctor.body) internal_error("constructor should have a body");
  ast::BlockStmt& body = *ctor.body;
  SuperCallInjector injector(exprs);
  for (ast::Stmt& s : body.stmts) injector.visit_mut_stmt(s);
  if (injector.found_super_call) return;
  ast::VecBuilder<ast::Stmt> stmts;
  for (ast::Box<ast::Expr>& x : exprs) stmts.push_back(b::stmt_expr(std::move(x)));
  for (ast::Stmt& s : body.stmts) stmts.push_back(std::move(s));
  body.stmts = stmts.finish();
}

ast::Constructor make_default_constructor(bool has_super) {
  trace_event(TraceLevel::Trace, "quarn_ecma_utils", {{"has_super", has_super ? "true" : "false"}},
              "Creating a default constructor");
  ast::Vec<ast::ParamOrTsParamProp> params;
  ast::Vec<ast::Stmt> stmts;
  if (has_super) {
    params = b::list<ast::ParamOrTsParamProp>(b::param_or_ts_param_prop_param(
        b::pat_rest(ast::Box<ast::Pat>(b::pat_ident(b::ident("args"))))));
    ast::Expr call = b::expr_call(
        b::callee_super(), {.args = b::list<ast::ExprOrSpread>(b::expr_or_spread(
                                ast::Box<ast::Expr>(b::expr_ident("args")), {.spread = Span()}))});
    stmts = b::list<ast::Stmt>(b::stmt_expr(ast::Box<ast::Expr>(std::move(call))));
  }
  return b::constructor(
      b::prop_name_ident("constructor"),
      {.params = std::move(params), .body = b::block_stmt({.stmts = std::move(stmts)})});
}

}  // namespace quarn::utils
