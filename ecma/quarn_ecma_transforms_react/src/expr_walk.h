#pragma once
// A walk that does not enter the nodes which can hold no expression: names,
// literals, types, import and re-export declarations, keys that are not
// computed. The JSX and pure-annotation walks look only at expressions and
// meet every node of a program, most of them such leaves, so they build on it.

#include <algorithm>
#include <cstdint>
#include <span>
#include <type_traits>

#include "jsx/call_marks.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/visit/children.h"
#include "quarn/ecma/visit/leaves.h"

namespace quarn::transforms::react {

class ExprWalk : public ast::LeafSkippingVisitMut<ast::VisitMut> {
 public:
  void visit_mut_expr(ast::Expr& n) override {
    if (!is_leaf_expr(n)) walk_expr_children(n);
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
  // The nodes that hold expressions, walked through the schema's child walks: each child goes
  // to `child`, which passes over what can hold no expression and calls the entries directly
  // where they are final here. Final: the passes change only what they reach.
  void visit_mut_member_prop(ast::MemberProp& n) final { walk(n); }
  void visit_mut_prop_name(ast::PropName& n) final { walk(n); }
  void visit_mut_computed_prop_name(ast::ComputedPropName& n) final { walk(n); }
  void visit_mut_member_expr(ast::MemberExpr& n) final { walk(n); }
  void visit_mut_callee(ast::Callee& n) final { walk(n); }
  void visit_mut_expr_or_spreads(ast::Vec<ast::ExprOrSpread>& n) final {
    for (ast::ExprOrSpread& a : n) walk(a);
  }
  void visit_mut_expr_or_spread(ast::ExprOrSpread& n) final { walk(n); }
  void visit_mut_exprs(ast::Vec<ast::Box<ast::Expr>>& n) final {
    for (ast::Box<ast::Expr>& e : n) walk_expr(*e);
  }
  void visit_mut_spread_element(ast::SpreadElement& n) final { walk(n); }
  void visit_mut_bin_expr(ast::BinExpr& n) final { walk(n); }
  void visit_mut_cond_expr(ast::CondExpr& n) final { walk(n); }
  void visit_mut_paren_expr(ast::ParenExpr& n) final { walk(n); }
  void visit_mut_expr_stmt(ast::ExprStmt& n) final { walk(n); }
  void visit_mut_call_expr(ast::CallExpr& n) override { walk_call(n); }
  void visit_mut_unary_expr(ast::UnaryExpr& n) final { walk(n); }
  void visit_mut_update_expr(ast::UpdateExpr& n) final { walk(n); }
  void visit_mut_assign_expr(ast::AssignExpr& n) final { walk(n); }
  void visit_mut_assign_target(ast::AssignTarget& n) final { walk(n); }
  void visit_mut_simple_assign_target(ast::SimpleAssignTarget& n) final { walk(n); }
  void visit_mut_await_expr(ast::AwaitExpr& n) final { walk(n); }
  void visit_mut_seq_expr(ast::SeqExpr& n) final { walk(n); }
  void visit_mut_tpl(ast::Tpl& n) final { walk(n); }
  void visit_mut_new_expr(ast::NewExpr& n) final { walk(n); }
  void visit_mut_array_lit(ast::ArrayLit& n) final { walk(n); }
  void visit_mut_object_lit(ast::ObjectLit& n) final { walk(n); }
  void visit_mut_prop_or_spread(ast::PropOrSpread& n) final { walk(n); }
  void visit_mut_prop(ast::Prop& n) final { walk(n); }
  void visit_mut_key_value_prop(ast::KeyValueProp& n) final { walk(n); }
  void visit_mut_method_prop(ast::MethodProp& n) final { walk(n); }
  void visit_mut_arrow_expr(ast::ArrowExpr& n) final { walk(n); }
  void visit_mut_block_stmt_or_expr(ast::BlockStmtOrExpr& n) final { walk(n); }
  void visit_mut_fn_expr(ast::FnExpr& n) final { walk(n); }
  void visit_mut_function(ast::Function& n) final { walk(n); }
  void visit_mut_param(ast::Param& n) final { walk(n); }
  void visit_mut_pat(ast::Pat& n) final {
    if (n.kind() == ast::Pat::Kind::Ident) return;
    ast::deep([&] { walk(n); });
  }
  void visit_mut_object_pat(ast::ObjectPat& n) final { walk(n); }
  void visit_mut_array_pat(ast::ArrayPat& n) final { walk(n); }
  void visit_mut_rest_pat(ast::RestPat& n) final { walk(n); }
  void visit_mut_assign_pat(ast::AssignPat& n) final { walk(n); }
  void visit_mut_object_pat_prop(ast::ObjectPatProp& n) final { walk(n); }
  void visit_mut_key_value_pat_prop(ast::KeyValuePatProp& n) final { walk(n); }
  void visit_mut_assign_pat_prop(ast::AssignPatProp& n) final { walk(n); }
  void visit_mut_class(ast::Class& n) final { walk(n); }
  void visit_mut_class_expr(ast::ClassExpr& n) final { walk(n); }
  void visit_mut_class_member(ast::ClassMember& n) final {
    if (marks_.on() && !marks_.held_by(ast::span_of(n))) return;
    walk(n);
  }
  void visit_mut_class_method(ast::ClassMethod& n) final { walk(n); }
  void visit_mut_class_prop(ast::ClassProp& n) final { walk(n); }
  void visit_mut_opt_chain_expr(ast::OptChainExpr& n) final { walk(n); }
  void visit_mut_opt_chain_base(ast::OptChainBase& n) final { walk(n); }
  void visit_mut_opt_call(ast::OptCall& n) final { walk(n); }

  void visit_mut_module_item(ast::ModuleItem& n) final {
    if (marks_.on() && !marks_.held_by(ast::span_of(n))) return;
    walk(n);
  }
  void visit_mut_module_decl(ast::ModuleDecl& n) final { walk(n); }
  void visit_mut_export_decl(ast::ExportDecl& n) final { walk(n); }
  void visit_mut_export_default_expr(ast::ExportDefaultExpr& n) final { walk(n); }
  void visit_mut_stmt(ast::Stmt& n) final {
    if (marks_.on() && !marks_.held_by(ast::span_of(n))) return;
    ast::deep([&] { walk(n); });
  }
  void visit_mut_block_stmt(ast::BlockStmt& n) final { walk(n); }
  void visit_mut_return_stmt(ast::ReturnStmt& n) final { walk(n); }
  void visit_mut_if_stmt(ast::IfStmt& n) final { walk(n); }
  void visit_mut_decl(ast::Decl& n) final { walk(n); }
  void visit_mut_fn_decl(ast::FnDecl& n) final { walk(n); }
  void visit_mut_class_decl(ast::ClassDecl& n) final { walk(n); }
  void visit_mut_var_decl(ast::VarDecl& n) final { walk(n); }
  void visit_mut_var_declarator(ast::VarDeclarator& n) final { walk(n); }

 protected:
  // Where the walk may have work: the ascending starts of the JSX expressions, and the text for
  // the calls it acts on. Set, a module item, statement or class member whose span holds neither
  // is passed over; one without a span of its own is entered. The spans must nest as parsed.
  class Marks {
   public:
    Marks() = default;
    Marks(std::span<const uint32_t> jsx, CallFinder& calls)
        : begin_(jsx.data()), end_(jsx.data() + jsx.size()), at_(begin_), calls_(&calls) {}
    bool on() const { return calls_ != nullptr; }
    bool held_by(Span s) {
      if (s.lo.value == 0 || s.hi.value <= s.lo.value) return true;
      // The walk goes mostly forward: the first start at or after `lo` is found from the last.
      if (at_ != begin_ && at_[-1] >= s.lo.value)
        at_ = std::lower_bound(begin_, at_, s.lo.value);
      else
        while (at_ != end_ && *at_ < s.lo.value) ++at_;
      if (at_ != end_ && *at_ < s.hi.value) return true;
      // A short one costs less to walk than to read.
      return s.hi.value - s.lo.value < kShortest || calls_->may_hold(s.lo.value, s.hi.value);
    }

   private:
    static constexpr uint32_t kShortest = 64;
    const uint32_t* begin_ = nullptr;
    const uint32_t* end_ = nullptr;
    const uint32_t* at_ = nullptr;
    CallFinder* calls_ = nullptr;
  };
  Marks marks_;
  // A child expression: the leaves, most of them, are not worth a call.
  void walk_expr(ast::Expr& n) {
    if (!is_leaf_expr(n)) visit_mut_expr(n);
  }
  // A call's children as the generic walk visits them, less what is ignored.
  void walk_call(ast::CallExpr& n) { walk(n); }
  // What the generic walk visits of a node that is not a leaf.
  void walk_expr_children(ast::Expr& n) {
    ast::deep([&] { walk(n); });
  }
  template <class N>
  void walk(N& n) {
    ast::for_each_runtime_child(n, [&](auto& c) { child(c); });
  }
  // Lists other than statement lists are walked here one element after another: the passes on
  // this walk hook the statement lists alone.
  template <class T>
  void child(T& c) {
    if constexpr (!ast::kHoldsExpr<T>) {
      return;
    } else if constexpr (std::is_same_v<T, ast::Expr>) {
      walk_expr(c);
    } else if constexpr (ast::kIsOption<T>) {
      if (c) child(*c);
    } else if constexpr (ast::kIsBox<T>) {
      child(*c);
    } else if constexpr (ast::kIsVec<T> && !std::is_same_v<T, ast::Vec<ast::Stmt>> &&
                         !std::is_same_v<T, ast::Vec<ast::ModuleItem>>) {
      for (auto& x : c) child(x);
    } else {
      ast::visit_mut_entry(*this, c);
    }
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
