/*
 * Puts expressions behind the super calls of a constructor, and judges whether an expression is
 * made of literals alone. The injection is a mutating walk that treats a super call standing as a
 * statement differently from one inside a larger expression, and records whether it met either.
 * When it met none, the expressions go to the front of the body instead. The literal test is a
 * separate recursive check that changes nothing.
 */
#include "class_utils.h"

#include "build.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::typescript {

using namespace ast;

namespace {

bool is_super_call(const Expr& e) {
  const CallExpr* c = e.get_call();
  return c && c->callee.is_super();
}

class SuperInjector final : public VisitMut {
 public:
  // Only a reference is kept, so the vector must outlive the walk. The expressions are cloned at
  // each site, because a body may hold several super calls, for instance one in each branch of an
  // `if`.
  explicit SuperInjector(const std::vector<Box<Expr>>& exprs) : exprs_(exprs) {}
  bool found = false;

  void visit_mut_stmts(Vec<Stmt>& stmts) override {
    bool any = false;
    for (const Stmt& s : stmts)
      if (const ExprStmt* e = s.get_expr(); e && is_super_call(*e->expr)) any = true;
    // Without a direct super call the list keeps its length, and each statement is walked in place
    // for calls further down.
    if (!any) {
      for (Stmt& s : stmts) visit_mut_stmt(s);
      return;
    }
    Vec<Stmt> old = mk::take_list(stmts);
    Vec<Stmt> out;
    out.reserve(old.size() + static_cast<uint32_t>(exprs_.size()));
    for (Stmt& s : old) {
      ExprStmt* e = s.get_expr();
      if (e && is_super_call(*e->expr)) {
        // Only the arguments are walked. Passing the whole call to visit_mut_expr would wrap it in
        // a sequence and insert the expressions a second time.
        for (ExprOrSpread& a : e->expr->as_call().args) visit_mut_expr(*a.expr);
        out.push_back(std::move(s));
        for (const Box<Expr>& x : exprs_) out.push_back(mk::expr_stmt(clone(x)));
        found = true;
        continue;
      }
      visit_mut_stmt(s);
      out.push_back(std::move(s));
    }
    stmts = std::move(out);
  }

  // A super call alone in a statement slot: a block with the statements after it.
  void visit_mut_stmt(Stmt& s) override {
    ExprStmt* e = s.get_expr();
    if (!e || !is_super_call(*e->expr)) {
      visit_mut_children_with(s, *this);
      return;
    }
    // The one-element list holds the super call, so visit_mut_stmts takes its rebuilding branch
    // and does not come back here. With `x` to insert, `if (a) super();` becomes `if (a) {
    // super(); x; }`.
    Vec<Stmt> list = mk::vec_of(std::move(s));
    visit_mut_stmts(list);
    s = Stmt(BlockStmt(Span(), SyntaxContext::empty(), std::move(list)));
  }

  void visit_mut_expr(Expr& e) override {
    // Children go first: the super call moved into the sequence below is then not visited again.
    visit_mut_children_with(e, *this);
    if (!is_super_call(e)) return;
    Vec<Box<Expr>> parts;
    parts.reserve(static_cast<uint32_t>(exprs_.size()) + 2);
    parts.push_back(Box<Expr>(take(e)));
    for (const Box<Expr>& x : exprs_) parts.push_back(clone(x));
    // A super call evaluates to `this`, so ending the sequence with it keeps the value the
    // surrounding expression reads.
    parts.push_back(Box<Expr>(Expr(ThisExpr(Span()))));
    e = std::move(*mk::paren(mk::seq(std::move(parts))));
    found = true;
  }

  // These bodies have their own `this`, so the constructor's expressions do not belong there.
  // Arrow functions share the constructor's and are still entered.
  void visit_mut_function(Function&) override {}
  void visit_mut_class(Class&) override {}
  void visit_mut_getter_prop(GetterProp&) override {}
  void visit_mut_setter_prop(SetterProp&) override {}

 private:
  const std::vector<Box<Expr>>& exprs_;
};

}  // namespace

void inject_after_super_call(Constructor& c, std::vector<Box<Expr>> exprs) {
  QUARN_ASSERT_MSG(c.body.has_value(), "constructor should have a body");
  if (exprs.empty()) return;
  SuperInjector injector(exprs);
  injector.visit_mut_stmts(c.body->stmts);
  // The walk only cloned, so the originals are still intact here and can be moved when no call was
  // found.
  if (injector.found) return;
  Vec<Stmt>& stmts = c.body->stmts;
  Vec<Stmt> old = mk::take_list(stmts);
  Vec<Stmt> out;
  out.reserve(old.size() + static_cast<uint32_t>(exprs.size()));
  for (Box<Expr>& x : exprs) out.push_back(mk::expr_stmt(std::move(x)));
  for (Stmt& s : old) out.push_back(std::move(s));
  stmts = std::move(out);
}

bool is_literal_expr(const Expr& e) {
  switch (e.kind()) {
    case Expr::Kind::Lit:
      return !e.as_lit().is_regex() && !e.as_lit().is_jsx_text();
    case Expr::Kind::Tpl:
      return e.as_tpl().exprs.empty();
    case Expr::Kind::Paren:
      return deep([&] { return is_literal_expr(*e.as_paren().expr); });
    case Expr::Kind::TsAs:
      return deep([&] { return is_literal_expr(*e.as_ts_as().expr); });
    case Expr::Kind::TsSatisfies:
      return deep([&] { return is_literal_expr(*e.as_ts_satisfies().expr); });
    case Expr::Kind::TsNonNull:
      return deep([&] { return is_literal_expr(*e.as_ts_non_null().expr); });
    case Expr::Kind::TsTypeAssertion:
      return deep([&] { return is_literal_expr(*e.as_ts_type_assertion().expr); });
    case Expr::Kind::TsConstAssertion:
      return deep([&] { return is_literal_expr(*e.as_ts_const_assertion().expr); });
    case Expr::Kind::Array:
      for (const Option<ExprOrSpread>& el : e.as_array().elems) {
        // A hole such as the middle of `[1, , 2]` does not spoil the literal; a spread does.
        if (!el) continue;
        if (el->spread || !deep([&] { return is_literal_expr(*el->expr); })) return false;
      }
      return true;
    case Expr::Kind::Object:
      for (const PropOrSpread& p : e.as_object().props) {
        const Box<Prop>* prop = p.get_prop();
        // Spreads, shorthand names, methods and accessors all fail here: `{a: 1}` passes, `{a}`
        // does not.
        if (!prop || !(*prop)->is_key_value()) return false;
        const KeyValueProp& kv = (*prop)->as_key_value();
        if (kv.key.is_computed()) return false;
        if (!deep([&] { return is_literal_expr(*kv.value); })) return false;
      }
      return true;
    default:
      return false;
  }
}

}  // namespace quarn::transforms::typescript
