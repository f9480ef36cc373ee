#pragma once
// The rename operator: applies a finished map to a tree. Besides identifiers
// it rewrites what would change meaning with them: shorthand properties and
// patterns, import and export specifiers, exported declarations (their public
// name stays) and, when asked, class names. Long lists are visited over the
// pool; the output is the same as on the calling thread.

#include <cstddef>
#include <mutex>
#include <utility>
#include <vector>

#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/transforms/base/rename.h"
#include "quarn/ecma/visit/leaves.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::rename_detail {

// What all copies of one operator share: the caller's arena, where nodes
// are built by jobs that have no arena of their own (behind the lock), and
// the length from which lists go to the pool.
struct OperatorShared {
  ast::Arena* arena = nullptr;
  std::mutex arena_lock;
  std::size_t threshold = 0;

  // Runs `f` with an arena to build in: the thread's own worker arena when it
  // has one, else the caller's, under the lock (the calling thread takes part
  // in the jobs with the caller's arena current).
  template <class F>
  decltype(auto) with_arena(F&& f) {
    if (ast::has_current_arena() && &ast::current_arena() != arena) return std::forward<F>(f)();
    QUARN_ASSERT_MSG(arena != nullptr, "the rename operator needs a syntax-tree arena");
    std::lock_guard<std::mutex> lock(arena_lock);
    ast::ArenaScope scope(*arena);
    return std::forward<F>(f)();
  }
};

class Operator final : public ast::LeafSkippingVisitMut<ast::VisitMut> {
 public:
  // `clear_contexts`: every identifier ends with the empty context (the last
  // walk of hygiene), including those in type syntax, which is otherwise
  // never entered.
  Operator(const RenameMap& map, const RenameConfig& config, OperatorShared& shared,
           bool clear_contexts)
      : config_(config), map_(&map), shared_(&shared), clear_(clear_contexts) {}

  // A job's copy (same map and configuration, no extra items), and merging
  // one back, in list order.
  Operator worker_copy() const { return Operator(*map_, config_, *shared_, clear_); }
  void merge_worker(Operator&& job);

  // Lists.
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& n) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& n) override;
  void visit_mut_var_declarators(ast::Vec<ast::VarDeclarator>& n) override;
  void visit_mut_expr_or_spreads(ast::Vec<ast::ExprOrSpread>& n) override;
  void visit_mut_prop_or_spreads(ast::Vec<ast::PropOrSpread>& n) override;
  void visit_mut_exprs(ast::Vec<ast::Box<ast::Expr>>& n) override;
  void visit_mut_opt_vec_expr_or_spreads(ast::Vec<ast::Option<ast::ExprOrSpread>>& n) override;

  // Identifiers and the names around them.
  void visit_mut_ident(ast::Ident& n) override;
  void visit_mut_binding_ident(ast::BindingIdent& n) override;
  void visit_mut_expr(ast::Expr& n) override;
  void visit_mut_member_expr(ast::MemberExpr& n) override;
  void visit_mut_super_prop_expr(ast::SuperPropExpr& n) override;
  void visit_mut_prop_name(ast::PropName& n) override;
  void visit_mut_prop(ast::Prop& n) override;
  void visit_mut_object_pat_prop(ast::ObjectPatProp& n) override;
  void visit_mut_jsx_element_name(ast::JSXElementName& n) override;
  void visit_mut_jsx_member_expr(ast::JSXMemberExpr& n) override;

  // Modules.
  void visit_mut_module_item(ast::ModuleItem& n) override;
  void visit_mut_import_named_specifier(ast::ImportNamedSpecifier& n) override;
  void visit_mut_named_export(ast::NamedExport& n) override;

  // Classes.
  void visit_mut_decl(ast::Decl& n) override;
  void visit_mut_class_expr(ast::ClassExpr& n) override;

  // Type syntax: never renamed; only cleared.
  void visit_mut_ts_type_ann(ast::TsTypeAnn& n) override;
  void visit_mut_ts_type(ast::TsType& n) override;
  void visit_mut_ts_type_param_decl(ast::TsTypeParamDecl& n) override;
  void visit_mut_ts_type_param_instantiation(ast::TsTypeParamInstantiation& n) override;
  void visit_mut_ts_expr_with_type_args(ast::TsExprWithTypeArgs& n) override;
  void visit_mut_ts_interface_decl(ast::TsInterfaceDecl& n) override;
  void visit_mut_ts_type_alias_decl(ast::TsTypeAliasDecl& n) override;
  void visit_mut_ts_index_signature(ast::TsIndexSignature& n) override;

  std::vector<ast::ModuleItem>& extra_items() { return extra_items_; }

 private:
  // Renames through the map; in clearing mode the context goes either way.
  bool rename(ast::Ident& id);
  template <class T>
  void clear_all(T& n);
  void clear_ident(ast::Ident& id) {
    if (clear_) id.ctxt = SyntaxContext::empty();
  }
  void visit_exported_decl(ast::ModuleItem& item, ast::ExportDecl& e);
  // Whether the class can keep its own name: no other identifier inside it
  // prints with that name.
  bool can_keep_class_name(const ast::Ident& ident, const ast::Class& cls) const;
  ast::ClassExpr keep_class_name(ast::Ident& ident, ast::Box<ast::Class>& cls);
  template <class T, class Visit>
  void visit_list(ast::Vec<T>& items, Visit&& visit);

  std::vector<ast::ModuleItem> extra_items_;
  // While a module-item list is visited: the extra items of its items, with
  // the index of the item they follow.
  std::vector<std::pair<uint32_t, ast::ModuleItem>> placed_;
  RenameConfig config_;
  const RenameMap* map_;
  OperatorShared* shared_;
  bool clear_;
  // While the binding pattern of an exported declarator is walked: the
  // (old, new) identifiers of its renamed bindings.
  std::vector<std::pair<ast::Ident, ast::Ident>>* exported_ = nullptr;
};

// Every identifier gets the empty context; the walk enters everything.
class ContextClearer final : public ast::VisitMut {
 public:
  void visit_mut_ident(ast::Ident& n) override { n.ctxt = SyntaxContext::empty(); }
};

// The nodes the operator builds, in the current arena.
ast::Prop make_key_value_prop(const ast::Ident& key, ast::Ident value);
ast::ObjectPatProp make_key_value_pat_prop(ast::AssignPatProp& prop, const ast::Ident& key);
ast::ModuleItem make_named_export(
    Span span, const std::vector<std::pair<ast::Ident, ast::Ident>>& exported_as);
ast::Decl make_let_class(Span span, ast::Ident name, ast::ClassExpr cls);

}  // namespace quarn::transforms::rename_detail
