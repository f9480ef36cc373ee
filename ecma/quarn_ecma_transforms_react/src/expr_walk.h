#pragma once
// A walk that does not enter the nodes which can hold no expression: names,
// literals, types, import and re-export declarations, keys that are not
// computed. The JSX and pure-annotation walks look only at expressions and
// meet every node of a program, most of them such leaves, so they build on it.

#include "quarn/ecma/visit/leaves.h"

namespace quarn::transforms::react {

class ExprWalk : public ast::LeafSkippingVisitMut<ast::VisitMut> {
 public:
  void visit_mut_expr(ast::Expr& n) override {
    if (!is_leaf_expr(n)) ast::visit_mut_children_with(n, *this);
  }
  void visit_mut_ident(ast::Ident&) override {}
  void visit_mut_binding_ident(ast::BindingIdent&) override {}
  void visit_mut_span(Span&) override {}
  void visit_mut_syntax_context(SyntaxContext&) override {}
  void visit_mut_atom(Atom&) override {}
  void visit_mut_ts_type(ast::TsType&) override {}
  void visit_mut_ts_type_ann(ast::TsTypeAnn&) override {}
  void visit_mut_import_decl(ast::ImportDecl&) override {}
  void visit_mut_named_export(ast::NamedExport&) override {}
  void visit_mut_export_all(ast::ExportAll&) override {}
  void visit_mut_member_prop(ast::MemberProp& n) override {
    if (ast::ComputedPropName* c = n.get_computed()) visit_mut_computed_prop_name(*c);
  }
  void visit_mut_prop_name(ast::PropName& n) override {
    if (ast::ComputedPropName* c = n.get_computed()) visit_mut_computed_prop_name(*c);
  }
  // The most frequent nodes, walked without the calls for their spans, contexts, operators
  // and type arguments (all ignored here). Final: the passes change only what they reach.
  void visit_mut_member_expr(ast::MemberExpr& n) final {
    visit_mut_expr(*n.obj);
    visit_mut_member_prop(n.prop);
  }
  void visit_mut_callee(ast::Callee& n) final {
    if (ast::Box<ast::Expr>* e = n.get_expr()) visit_mut_expr(**e);
  }
  void visit_mut_expr_or_spreads(ast::Vec<ast::ExprOrSpread>& n) final {
    for (ast::ExprOrSpread& a : n) visit_mut_expr(*a.expr);
  }
  void visit_mut_expr_or_spread(ast::ExprOrSpread& n) final { visit_mut_expr(*n.expr); }
  void visit_mut_bin_expr(ast::BinExpr& n) final {
    visit_mut_expr(*n.left);
    visit_mut_expr(*n.right);
  }
  void visit_mut_cond_expr(ast::CondExpr& n) final {
    visit_mut_expr(*n.test);
    visit_mut_expr(*n.cons);
    visit_mut_expr(*n.alt);
  }
  void visit_mut_paren_expr(ast::ParenExpr& n) final { visit_mut_expr(*n.expr); }
  void visit_mut_expr_stmt(ast::ExprStmt& n) final { visit_mut_expr(*n.expr); }
  void visit_mut_call_expr(ast::CallExpr& n) override { walk_call(n); }

 protected:
  // A call's children as the generic walk visits them, less what is ignored.
  void walk_call(ast::CallExpr& n) {
    visit_mut_callee(n.callee);
    visit_mut_expr_or_spreads(n.args);
  }
  static bool is_leaf_expr(const ast::Expr& n) {
    switch (n.kind()) {
      case ast::Expr::Kind::Ident:
      case ast::Expr::Kind::Lit:
      case ast::Expr::Kind::This:
      case ast::Expr::Kind::PrivateName:
      case ast::Expr::Kind::MetaProp:
        return true;
      default:
        return false;
    }
  }
};

}  // namespace quarn::transforms::react
