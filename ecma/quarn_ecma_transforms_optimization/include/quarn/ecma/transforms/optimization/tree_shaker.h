#pragma once
// The tree shaker: removes what nothing uses (function and class
// declarations, variable declarators and statements, assignments to
// variables never read, import specifiers and imports left empty) in sweeps.
// Each sweep analyses the program afresh and then walks it once; a removal
// can make other names dead, which the next sweep finds, so callers repeat
// sweeps while `changed` comes back set.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/eval.h"
#include "quarn/ecma/utils/ident_visitors.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::optimization {

struct TreeShakerConfig {
  // Bindings of these names are never dropped.
  std::vector<std::string> retained_names;
  // Off: a name may be dropped only inside a function (var-like names) or a
  // block (other names).
  bool drop_top_level = false;
  // The context of the program's outermost bindings: while the top level is
  // kept, code out of sight may read them, so no write to them is dead.
  std::optional<SyntaxContext> top_level_ctxt = std::nullopt;
  // An import whose specifiers all went stays as a bare import.
  bool keep_side_effect_imports = false;
};

struct UseCount {
  uint32_t reads = 0;
  uint32_t writes = 0;
};

// One sweep's analysis: how often each binding is read and written, and which
// declaration each use happens in.
struct UsageGraph {
  utils::IdMap<UseCount> use_counts;
  std::vector<ast::Id> node_keys;
  utils::IdMap<uint32_t> node_numbers;
  // (from << 32 | to) -> uses made inside the declaration `from` of `to`.
  absl::flat_hash_map<uint64_t, UseCount> edges;
  absl::flat_hash_set<uint32_t> root_nodes;
  // A direct eval was met anywhere.
  bool eval_seen = false;

  uint32_t node(const ast::Id& id);
  const UseCount* uses(const ast::Id& id) const;
};

// Counts the uses of every binding of the program, closed cycles of
// declarations that only use one another already subtracted.
UsageGraph analyze_usage(const ast::Program& program);

class TreeShaker : public ast::VisitMut {
 public:
  TreeShaker(TreeShakerConfig config, Mark unresolved_mark);

  bool changed = false;
  uint16_t sweep_number = 0;

  // Prepares the next sweep.
  void reset();

  void visit_mut_module(ast::Module& m) override;
  void visit_mut_script(ast::Script& s) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& n) override;
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& n) override;
  void visit_mut_stmt(ast::Stmt& s) override;
  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_function(ast::Function& f) override;
  void visit_mut_fn_decl(ast::FnDecl& f) override;
  void visit_mut_block_stmt(ast::BlockStmt& b) override;
  void visit_mut_var_decl(ast::VarDecl& d) override;
  void visit_mut_var_declarators(ast::Vec<ast::VarDeclarator>& n) override;
  void visit_mut_with_stmt(ast::WithStmt& s) override;
  void visit_mut_for_stmt(ast::ForStmt& s) override;
  void visit_mut_for_head(ast::ForHead& h) override;
  void visit_mut_module_decl(ast::ModuleDecl& d) override;
  void visit_mut_prop_or_spreads(ast::Vec<ast::PropOrSpread>& n) override;
  void visit_mut_expr_or_spreads(ast::Vec<ast::ExprOrSpread>& n) override;
  void visit_mut_opt_vec_expr_or_spreads(ast::Vec<ast::Option<ast::ExprOrSpread>>& n) override;
  void visit_mut_exprs(ast::Vec<ast::Box<ast::Expr>>& n) override;

  TreeShaker worker_copy() const { return *this; }
  void merge_worker(TreeShaker&& w) { changed = changed || w.changed; }

  // The keep tests of the list filters.
  static bool keep_stmt(const ast::Stmt& s);
  static bool keep_module_item(const ast::ModuleItem& i);
  bool keep_import_specifier(const ast::ImportSpecifier& s);

 private:
  bool can_drop_name(const ast::Id& id, bool var_like) const;
  bool drops_top_level() const { return config_->drop_top_level && !keep_top_level_; }
  bool retained(Atom name) const;
  bool value_may_have_effects(const ast::Expr& e) const;
  template <class Item>
  void visit_list(ast::Vec<Item>& items);
  void sweep(ast::Program& program);

  std::shared_ptr<const TreeShakerConfig> config_;
  utils::EvalContext ctx_;
  bool in_function_ = false;
  bool in_block_ = false;
  std::optional<ast::VarDeclKind> declarator_kind_;
  // The import just walked lost all its specifiers and goes.
  bool import_dropped_ = false;
  bool keep_top_level_ = false;
  std::shared_ptr<const UsageGraph> usage_;
  std::shared_ptr<const absl::flat_hash_set<ast::Id, utils::IdHash>> declared_;
  // Bound by `var`, function declarations and parameters; `let` bindings
  // with the end of their name.
  std::shared_ptr<const absl::flat_hash_set<ast::Id, utils::IdHash>> var_like_;
  std::shared_ptr<const utils::IdMap<uint32_t>> let_ends_;
  std::shared_ptr<const utils::IdMap<uint32_t>> let_fn_depths_;
  std::shared_ptr<const absl::flat_hash_set<ast::Id, utils::IdHash>> redeclared_;
  int fn_decl_depth_ = 0;
};

TreeShaker tree_shaker(TreeShakerConfig config, Mark unresolved_mark);

}  // namespace quarn::transforms::optimization
