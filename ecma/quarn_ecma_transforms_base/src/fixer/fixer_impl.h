#pragma once
// The state of the parenthesis fixer and the operations its two source files
// share: fixer.cpp (roots, comments, statements, declarations, functions,
// classes, objects, patterns) and fix_expr.cpp (expressions).

#include <cmath>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/pos.h"
#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/transforms/base/fixer.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn {
class Comments;
}

namespace quarn::transforms::fixer_detail {

// Span of an unwrapped expression -> span of the parentheses around it, in
// insertion order: a flat hash index into a vector of entries. Re-inserting a
// key replaces its value in place; removing one leaves a dead slot, so the
// others keep their order.
class ParenSpanMap {
 public:
  void insert(Span inner, Span paren);
  std::optional<Span> take(Span inner);
  bool empty() const { return live_ == 0; }
  size_t size() const { return live_; }
  void clear();
  // Calls f(inner, paren) for every live entry in insertion order and
  // empties the map.
  template <class F>
  void drain(F&& f) {
    for (const Entry& e : entries_)
      if (e.live) f(e.inner, e.paren);
    clear();
  }

 private:
  struct Entry {
    Span inner;
    Span paren;
    bool live;
  };
  struct KeyHash {
    size_t operator()(uint64_t k) const {
      k ^= k >> 31;
      k *= 0x9E3779B97F4A7C15ull;
      return static_cast<size_t>(k ^ (k >> 29));
    }
  };
  static uint64_t key(Span s) { return (uint64_t{s.lo.value} << 32) | s.hi.value; }

  absl::flat_hash_map<uint64_t, uint32_t, KeyHash> index_;
  std::vector<Entry> entries_;
  size_t live_ = 0;
};

// ---- kinds the rules test

inline bool is_ts_binary_like(const ast::Expr& e) {
  return e.is_ts_as() || e.is_ts_satisfies() || e.is_ts_const_assertion();
}

inline bool is_num_with_sign(const ast::Expr& e) {
  const ast::Lit* lit = e.get_lit();
  if (lit == nullptr || !lit->is_num()) return false;
  double v = lit->as_num().value;
  return !std::isnan(v) && std::signbit(v);
}

inline bool is_new_without_args(const ast::Expr& e) {
  return e.is_new() && !e.as_new().args.has_value();
}

class Fixer final : public ast::VisitMut {
 public:
  Fixer(Comments* comments, bool removal_only, bool removal_pending)
      : comments_(comments), removal_only_(removal_only), removal_pending_(removal_pending) {}

  // ---- roots and module items (fixer.cpp)
  void visit_mut_module(ast::Module& n) override;
  void visit_mut_script(ast::Script& n) override;
  void visit_mut_export_default_expr(ast::ExportDefaultExpr& n) override;
  void visit_mut_ts_export_assignment(ast::TsExportAssignment& n) override;

  // ---- statements and declarations (fixer.cpp)
  void visit_mut_stmt(ast::Stmt& n) override;
  void visit_mut_block_stmt(ast::BlockStmt& n) override;
  void visit_mut_expr_stmt(ast::ExprStmt& n) override;
  void visit_mut_if_stmt(ast::IfStmt& n) override;
  void visit_mut_for_stmt(ast::ForStmt& n) override;
  void visit_mut_for_in_stmt(ast::ForInStmt& n) override;
  void visit_mut_for_of_stmt(ast::ForOfStmt& n) override;
  void visit_mut_var_declarator(ast::VarDeclarator& n) override;
  void visit_mut_ts_enum_member(ast::TsEnumMember& n) override;

  // ---- functions, classes, objects and patterns (fixer.cpp)
  void visit_mut_function(ast::Function& n) override;
  void visit_mut_class(ast::Class& n) override;
  void visit_mut_constructor(ast::Constructor& n) override;
  void visit_mut_class_prop(ast::ClassProp& n) override;
  void visit_mut_private_prop(ast::PrivateProp& n) override;
  void visit_mut_auto_accessor(ast::AutoAccessor& n) override;
  void visit_mut_decorator(ast::Decorator& n) override;
  void visit_mut_computed_prop_name(ast::ComputedPropName& n) override;
  void visit_mut_object_lit(ast::ObjectLit& n) override;
  void visit_mut_assign_pat(ast::AssignPat& n) override;
  // Most patterns are plain names, which hold nothing to fix.
  void visit_mut_pat(ast::Pat& n) override {
    if (!n.is_ident()) ast::VisitMut::visit_mut_pat(n);
  }
  void visit_mut_assign_pat_prop(ast::AssignPatProp& n) override;
  // Its properties without the generic walk, their parts in its order: most
  // are names without a default, which hold nothing to fix.
  void visit_mut_object_pat(ast::ObjectPat& n) override {
    for (ast::ObjectPatProp& p : n.props) {
      if (ast::AssignPatProp* a = p.get_assign()) {
        if (a->value) visit_mut_assign_pat_prop(*a);
      } else if (ast::KeyValuePatProp* kv = p.get_key_value()) {
        visit_mut_prop_name(kv->key);
        visit_mut_pat(*kv->value);
      } else {
        visit_mut_rest_pat(p.as_rest());
      }
    }
  }
  // Only a computed name holds an expression.
  void visit_mut_prop_name(ast::PropName& n) override {
    if (n.is_computed()) visit_mut_computed_prop_name(n.as_computed());
  }
  // Of an import or export list only the attributes hold expressions.
  void visit_mut_import_decl(ast::ImportDecl& n) override { visit_mut_opt_object_lit(n.with); }
  void visit_mut_named_export(ast::NamedExport& n) override { visit_mut_opt_object_lit(n.with); }
  void visit_mut_export_all(ast::ExportAll& n) override { visit_mut_opt_object_lit(n.with); }
  // Mostly empty: no call each.
  void visit_mut_decorators(ast::Vec<ast::Decorator>& n) override {
    for (ast::Decorator& d : n) visit_mut_decorator(d);
  }

  // ---- expressions (fix_expr.cpp)
  void visit_mut_expr(ast::Expr& n) override { fix_expr(n); }
  void visit_mut_assign_target(ast::AssignTarget& n) override;
  void visit_mut_jsx_expr_container(ast::JSXExprContainer& n) override;
  void visit_mut_jsx_spread_child(ast::JSXSpreadChild& n) override;
  void visit_mut_spread_element(ast::SpreadElement& n) override;

  // Names and literals hold no expressions: their walks are cut short.
  void visit_mut_ident(ast::Ident&) override {}
  void visit_mut_ident_name(ast::IdentName&) override {}
  void visit_mut_binding_ident(ast::BindingIdent&) override {}
  void visit_mut_private_name(ast::PrivateName&) override {}
  void visit_mut_lit(ast::Lit&) override {}
  void visit_mut_str(ast::Str&) override {}
  void visit_mut_module_export_name(ast::ModuleExportName&) override {}

  // Types hold no expressions.
  void visit_mut_ts_type(ast::TsType&) override {}
  void visit_mut_ts_type_ann(ast::TsTypeAnn&) override {}
  void visit_mut_ts_type_param_decl(ast::TsTypeParamDecl&) override {}
  void visit_mut_ts_type_param_instantiation(ast::TsTypeParamInstantiation&) override {}

  // Names, literals and `this`, most of the expressions met, are left here
  // without a call.
  void fix_expr(ast::Expr& e) {
    switch (e.kind()) {
      case ast::Expr::Kind::Ident:
      case ast::Expr::Kind::Lit:
      case ast::Expr::Kind::This:
        seq_element_ = false;
        return;
      default:
        fix_compound_expr(e);
    }
  }
  void wrap_in_parens(ast::Expr& e);

 private:
  // ---- fixer.cpp
  void reset_spans() {
    paren_spans_.clear();
    removed_.clear();
  }
  // A parenthesis taken out around an expression with span `inner`.
  void record_removal(Span inner, Span paren) {
    (removal_pending_ ? removed_ : paren_spans_).insert(inner, paren);
  }
  void move_comments();
  void fix_expr_stmt(ast::Expr& e);
  void fix_if_stmt(ast::IfStmt& n);
  void fix_for_of_stmt(ast::ForOfStmt& n);
  void remove_empty_class_members(ast::Vec<ast::ClassMember>& body);
  void fix_stmts_free(ast::Vec<ast::Stmt>& stmts);
  void fix_decl(ast::Decl& d);
  void fix_module_item(ast::ModuleItem& item);
  void fix_body(ast::Option<ast::BlockStmt>& body);
  void fix_class_value(ast::Option<ast::Box<ast::Expr>>& value);
  void fix_prop(ast::Prop& p);

  // ---- fix_expr.cpp
  void fix_compound_expr(ast::Expr& e);
  void fix_expr_inner(ast::Expr& e);
  void remove_parens(ast::Expr& e);
  void fix_children(ast::Expr& e, FixerContext outer, bool outer_for_new);
  void after_children(ast::Expr& e, FixerContext outer, bool outer_for_new);
  void fix_unary_expr(ast::UnaryExpr& u);
  void fix_bin_expr(ast::BinExpr& b);
  void fix_assign_expr(ast::AssignExpr& a);
  void fix_assign_target(ast::AssignTarget& t);
  void fix_ts_target(ast::AssignTarget& t);
  void fix_member_expr(ast::MemberExpr& m);
  void fix_call_expr(ast::CallExpr& c, FixerContext outer);
  void fix_new_expr(ast::NewExpr& n);
  void fix_new_args(ast::Vec<ast::ExprOrSpread>& args);
  void fix_opt_chain(ast::OptChainExpr& o, FixerContext outer);
  void fix_opt_call(ast::OptCall& c, FixerContext outer);
  void fix_callee(ast::Expr& callee, FixerContext outer);
  void fix_args(ast::Vec<ast::ExprOrSpread>& args);
  void fix_arrow(ast::ArrowExpr& a);
  void fix_ts_inner(ast::Expr& inner, FixerContext outer, bool postfix);
  void fix_seq_expr(ast::Expr& e, FixerContext outer);
  void wrap_callee_after(ast::Expr& whole, ast::Expr& callee, FixerContext outer,
                         bool outer_for_new);

 private:
  // Saves the per-node state and restores it when the scope ends, so every
  // node is fixed in the context its parent gives it.
  class Save {
   public:
    explicit Save(Fixer& f)
        : f_(f),
          context_(f.context_),
          for_new_(f.for_new_),
          in_for_head_(f.in_for_head_),
          in_optional_chain_(f.in_optional_chain_) {}
    ~Save() {
      f_.context_ = context_;
      f_.for_new_ = for_new_;
      f_.in_for_head_ = in_for_head_;
      f_.in_optional_chain_ = in_optional_chain_;
    }
    Save(const Save&) = delete;
    Save& operator=(const Save&) = delete;

   private:
    Fixer& f_;
    FixerContext context_;
    bool for_new_;
    bool in_for_head_;
    bool in_optional_chain_;
  };

  ParenSpanMap paren_spans_;
  // With removal_pending_: the parentheses the remover would have taken out,
  // kept only for their comments.
  ParenSpanMap removed_;
  Comments* comments_;
  FixerContext context_ = FixerContext::StatementStart;
  bool for_new_ = false;  // with Callee: the callee of `new`
  bool in_for_head_ = false;
  bool in_optional_chain_ = false;  // the member or call being fixed is a chain's base
  bool seq_element_ = false;        // the next expression is an element of a sequence
  bool removal_only_;
  bool removal_pending_;
};

// Whether the consequent of `n` would take the `else` meant for `n` when printed.
bool dangles_else(const ast::IfStmt& n);

// ---- the few nodes the fixer builds (fixer_nodes.cpp)

// `e` becomes a parenthesised expression with span `span` holding it.
void replace_with_paren(ast::Expr& e, Span span);
// `s` becomes a block statement (span of `s`, empty context) holding it.
void replace_with_block(ast::Stmt& s);
// The left side of a for-of becomes the parenthesised identifier `id`.
void replace_with_paren_target(ast::ForHead& left, ast::Ident id, Span span);

}  // namespace quarn::transforms::fixer_detail
