/*
 * Collects the identifiers, as name and context pairs, that a piece of syntax mentions, and builds
 * compact boolean literals. One visitor gathers all mentions and can leave nested function bodies
 * out; the other keeps only mentions inside nested functions. Each collect function runs a fresh
 * visitor and moves its set out, so nothing is shared between calls.
 */
#include "quarn/ecma/utils/id_sets.h"

#include <utility>

#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::utils {

namespace {

class UsedIdCollector final : public ast::NoTypesVisit {
 public:
  explicit UsedIdCollector(bool ignore_nested) : ignore_nested_(ignore_nested) {}
  IdSet ids;

  void visit_ident(const ast::Ident& i) override { ids.insert(ast::to_id(i)); }

  // With nested functions ignored, an ordinary function adds nothing, not even its parameters.
  void visit_function(const ast::Function& f) override {
    if (!ignore_nested_) ast::NoTypesVisit::visit_function(f);
  }
  void visit_constructor(const ast::Constructor& c) override {
    if (!ignore_nested_) ast::NoTypesVisit::visit_constructor(c);
  }
  void visit_getter_prop(const ast::GetterProp& g) override {
    if (!ignore_nested_) {
      ast::NoTypesVisit::visit_getter_prop(g);
      return;
    }
    // The key belongs to the surrounding object literal, so a computed key still counts when the
    // body is skipped.
    visit_prop_name(g.key);
  }
  void visit_setter_prop(const ast::SetterProp& s) override {
    if (!ignore_nested_) {
      ast::NoTypesVisit::visit_setter_prop(s);
      return;
    }
    visit_prop_name(s.key);
  }
  void visit_arrow_expr(const ast::ArrowExpr& a) override {
    if (!ignore_nested_) {
      ast::NoTypesVisit::visit_arrow_expr(a);
      return;
    }
    // Unlike ordinary functions, arrows still contribute their parameter patterns, including
    // default values; only the body is left out.
    for (const ast::Pat& p : a.params) visit_pat(p);
  }

 private:
  bool ignore_nested_;
};

// Finds names that closures may capture. For x; () => y it collects y but not x.
class NestedUseCollector final : public ast::NoTypesVisit {
 public:
  IdSet ids;

  void visit_ident(const ast::Ident& i) override {
    if (in_nested_fn_) ids.insert(ast::to_id(i));
  }
  void visit_function(const ast::Function& f) override {
    // The old flag is saved and put back rather than cleared, so leaving an inner function does
    // not end the outer one.
    bool saved = std::exchange(in_nested_fn_, true);
    ast::NoTypesVisit::visit_function(f);
    in_nested_fn_ = saved;
  }
  void visit_constructor(const ast::Constructor& c) override {
    bool saved = std::exchange(in_nested_fn_, true);
    ast::NoTypesVisit::visit_constructor(c);
    in_nested_fn_ = saved;
  }
  // An accessor's body runs as a function's does, later, with the names it
  // reads captured.
  void visit_getter_prop(const ast::GetterProp& g) override {
    // Visited before the flag is set, because a computed key runs when the object is created. {
    // get [k]() { return v; } } collects v, not k.
    visit_prop_name(g.key);
    bool saved = std::exchange(in_nested_fn_, true);
    if (g.body) visit_block_stmt(*g.body);
    in_nested_fn_ = saved;
  }
  void visit_setter_prop(const ast::SetterProp& s) override {
    visit_prop_name(s.key);
    bool saved = std::exchange(in_nested_fn_, true);
    if (s.this_param) visit_pat(*s.this_param);
    visit_pat(*s.param);
    if (s.body) visit_block_stmt(*s.body);
    in_nested_fn_ = saved;
  }
  void visit_arrow_expr(const ast::ArrowExpr& a) override {
    // Parameters are walked with the surrounding flag, so at the top level (a = x) => y collects
    // only y.
    for (const ast::Pat& p : a.params) visit_pat(p);
    bool saved = std::exchange(in_nested_fn_, true);
    visit_block_stmt_or_expr(*a.body);
    in_nested_fn_ = saved;
  }

 private:
  bool in_nested_fn_ = false;
};

}  // namespace

IdSet collect_used_ids(const ast::Function& f) {
  UsedIdCollector c(false);
  c.visit_function(f);
  return std::move(c.ids);
}

IdSet collect_used_ids(const ast::Vec<ast::Pat>& pats) {
  UsedIdCollector c(false);
  for (const ast::Pat& p : pats) c.visit_pat(p);
  return std::move(c.ids);
}

IdSet collect_used_ids(const ast::Vec<ast::Param>& params) {
  UsedIdCollector c(false);
  for (const ast::Param& p : params) c.visit_param(p);
  return std::move(c.ids);
}

// The declared function itself counts as nested, so its parameters and body are skipped.
IdSet collect_used_ids_ignoring_nested(const ast::FnDecl& f) {
  UsedIdCollector c(true);
  c.visit_fn_decl(f);
  return std::move(c.ids);
}

IdSet collect_used_ids_ignoring_nested(const ast::Expr& e) {
  UsedIdCollector c(true);
  c.visit_expr(e);
  return std::move(c.ids);
}

IdSet collect_used_ids_ignoring_nested(const ast::Expr* e) {
  // An absent expression gives an empty set.
  if (e == nullptr) return {};
  return collect_used_ids_ignoring_nested(*e);
}

IdSet collect_nested_fn_ids(const ast::BlockStmt* block) {
  if (block == nullptr) return {};
  NestedUseCollector c;
  c.visit_block_stmt(*block);
  return std::move(c.ids);
}

IdSet collect_nested_fn_ids(const ast::Vec<ast::Stmt>& stmts) {
  NestedUseCollector c;
  c.visit_stmts(stmts);
  return std::move(c.ids);
}

ast::Expr make_bool_expr(Span span, bool value) {
  namespace b = ast::build;
  // true becomes !0 and false becomes !1.
  return b::expr_unary(ast::UnaryOp::Bang, b::boxed(b::expr_lit(b::lit_num(value ? 0 : 1))),
                       {.span = span});
}

void make_bool_expr(ast::Expr& slot, Span span, bool value) {
  slot = make_bool_expr(span, value);
}

}  // namespace quarn::utils
