// The rename pass: units, names to avoid, maps and their application.

#include "rename/pass.h"

#include <algorithm>
#include <string>

#include "quarn/common/hygiene.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/trace.h"
#include "rename/naming.h"
#include "rename/operator.h"
#include "rename/scope_tree.h"

namespace quarn::transforms {

using namespace ast;

namespace rename_detail {

// A public operator owns what its copies share.
struct OperatorBox {
  OperatorBox(const RenameMap& map, const RenameConfig& config) : op(map, config, shared, false) {
    shared.arena = has_current_arena() ? &current_arena() : nullptr;
    shared.threshold = rename_parallel_threshold();
  }
  OperatorShared shared;
  Operator op;
};

}  // namespace rename_detail

RenameOperator::RenameOperator(const RenameMap& map, const RenameConfig& config)
    : RenameOperator(std::make_unique<rename_detail::OperatorBox>(map, config)) {}

RenameOperator::RenameOperator(std::unique_ptr<rename_detail::OperatorBox> box)
    : ForwardVisitMut(&box->op), box_(std::move(box)) {}

RenameOperator::RenameOperator(RenameOperator&& o) noexcept
    : ForwardVisitMut(&o.box_->op), box_(std::move(o.box_)) {}

RenameOperator::~RenameOperator() = default;

RenameOperator rename_operator_with_default_config(const RenameMap& map) {
  return RenameOperator(map, RenameConfig{Mark::make(), false, false});
}

namespace rename_detail {

namespace {

class Pass;

// Walks a program that uses `eval` or `with`: a unit free of them is renamed
// as a whole with a map of its own, any other node is walked.
class UnitWalker final : public VisitMut {
 public:
  explicit UnitWalker(Pass& pass) : pass_(pass) {}

  void visit_mut_fn_expr(FnExpr& n) override;
  void visit_mut_arrow_expr(ArrowExpr& n) override;
  void visit_mut_decl(Decl& n) override;
  void visit_mut_constructor(Constructor& n) override;
  void visit_mut_class_method(ClassMethod& n) override;
  void visit_mut_private_method(PrivateMethod& n) override;
  void visit_mut_getter_prop(GetterProp& n) override;
  void visit_mut_setter_prop(SetterProp& n) override;
  void visit_mut_method_prop(MethodProp& n) override;
  // A default-exported function or class is no unit: its parts are walked.
  void visit_mut_export_default_decl(ExportDefaultDecl& n) override {
    DefaultDecl& d = n.decl;
    if (d.is_fn())
      visit_mut_function(*d.as_fn().function);
    else if (d.is_class())
      visit_mut_class(*d.as_class().class_);
  }

  void visit_mut_ts_type_ann(TsTypeAnn&) override {}
  void visit_mut_ts_type(TsType&) override {}
  void visit_mut_ts_type_param_decl(TsTypeParamDecl&) override {}
  void visit_mut_ts_type_param_instantiation(TsTypeParamInstantiation&) override {}

 private:
  Pass& pass_;
};

class Pass {
 public:
  explicit Pass(const PassOptions& opts) : opts_(opts) {
    shared_.arena = has_current_arena() ? &current_arena() : nullptr;
    shared_.threshold = rename_parallel_threshold();
  }

  std::optional<RenameMap> run(Program& program) {
    if (opts_.mangler) {
      preserved_ = opts_.mangler->preserved;
      if (opts_.mangler->cache) {
        previous_map_ = *opts_.mangler->cache;
        total_map_.emplace();
      }
    }
    ScopeTree tree = opts_.analyzed ? std::move(*opts_.analyzed) : analyze_program(program, opts_);
    if (tree.watch_met || (tree.watch_kept_shape && tree.has_eval)) {
      *opts_.watch_met = true;
      return std::nullopt;
    }
    bool has_eval = tree.has_eval;
    if (!program.is_module() && !opts_.mangler) keep_globals_first(tree);
    Holders holders;
    std::optional<SyntaxContext> top_ctxt;
    if (has_eval) {
      for (uint32_t key : drop_eval_kept(tree, opts_.config.top_level_mark))
        holders.emplace_back(key, tree.sym(key));
      if (opts_.config.top_level_mark != Mark::root())
        top_ctxt = SyntaxContext::empty().apply_mark(opts_.config.top_level_mark);
    }
    for (uint32_t k = 0; k < tree.keys.size(); ++k) {
      const KeyInfo& info = tree.keys[k];
      if (info.declared) {
        // With eval, the user's top-level names may be read by any code.
        if (top_ctxt && info.id.ctxt == *top_ctxt) unresolved_names_.insert(info.id.sym);
      } else {
        free_key(tree, k, info.id.sym, unresolved_names_, holders);
      }
    }
    bool nonempty = build_map(tree, unresolved_names_, holders, top_map_);
    eval_units_ = std::move(tree.eval_units);
    bool tree_kept_shape = tree.watch_kept_shape;
    tree = ScopeTree();

    if (has_eval) {
      UnitWalker walker(*this);
      walker.visit_mut_program(program);
    }
    RenameConfig config = opts_.config;
    config.keep_class_names = config.keep_class_names && nonempty;
    // With nothing to rename, no class to keep and no context to clear, the
    // walk would change nothing.
    bool walk = !top_map_.empty() || config.keep_class_names ||
                (opts_.clear_contexts && !opts_.config.contexts_unread);
    if (tree_kept_shape) {
      // The remover leaves every name and scope where it is, so a run after
      // it would decide the same; one that changes nothing need not come.
      *opts_.watch_met = true;
      if (walk) return std::nullopt;
      if (opts_.watch_settled) *opts_.watch_settled = true;
      return std::move(total_map_);
    }
    if (walk) {
      Operator op(top_map_, config, shared_, opts_.clear_contexts);
      if (program.is_module())
        op.visit_mut_module_items(program.as_module().body);
      else
        op.visit_mut_stmts(program.as_script().body);
    }
    return std::move(total_map_);
  }

  // Renames one unit free of `eval` and `with`, unless it holds them.
  template <class Node, class Apply>
  void unit(UnitKind kind, Node& node, const void* key_node, UnitWalker& walker, Apply&& apply) {
    if (eval_units_.contains(key_node)) {
      visit_mut_children_with(node, walker);
      return;
    }
    AnalyzeOptions aopts{opts_.config.top_level_mark, true, false};
    ScopeTree tree = analyze_unit(kind, key_node, aopts);
    absl::flat_hash_set<Atom> avoid = unresolved_names_;
    Holders holders;
    for (uint32_t k = 0; k < tree.keys.size(); ++k) {
      const KeyInfo& info = tree.keys[k];
      if (info.declared) continue;
      // A key of the enclosing code prints with the top-level map's name.
      auto it = top_map_.find(info.id);
      free_key(tree, k, it != top_map_.end() ? it->second : info.id.sym, avoid, holders);
    }
    RenameMap map;
    bool nonempty = build_map(tree, avoid, holders, map);
    // The unit decided its keys: the top-level map must not rename them again.
    for (const KeyInfo& k : tree.keys)
      if (k.declared) top_map_.erase(k.id);
    if (!nonempty) return;
    Operator op(map, opts_.config, shared_, false);
    apply(op);
  }

 private:
  using Holders = std::vector<std::pair<uint32_t, Atom>>;

  // A script's own global bindings are reached by their names from other
  // scripts and the global object: a binding of another scope that meets
  // one there (a block function of strict code) takes the new name.
  void keep_globals_first(ScopeTree& tree) const {
    if (tree.scopes.empty() || opts_.config.top_level_mark == Mark::root()) return;
    SyntaxContext top = SyntaxContext::empty().apply_mark(opts_.config.top_level_mark);
    RenameScope& root = tree.scopes[0];
    std::stable_partition(tree.pending.begin() + root.pending_begin,
                          tree.pending.begin() + root.pending_end,
                          [&](uint32_t key) { return tree.keys[key].id.ctxt == top; });
  }

  // A key the unit uses without binding it. In normal mode it holds its name
  // where it occurs, so a declaration that would capture it takes another
  // name while the same name stays free elsewhere; a key that never occurs
  // (a name the analysis does not place, such as an enum's) and every free
  // key in mangle mode keep their names out of the whole unit.
  void free_key(const ScopeTree& tree, uint32_t key, Atom name, absl::flat_hash_set<Atom>& avoid,
                Holders& holders) {
    const KeyInfo& info = tree.keys[key];
    bool located = occurs(tree, key);
    if (opts_.mangler || !located) {
      if (info.marked_use) avoid.insert(info.id.sym);
      if (located) avoid.insert(name);
    } else {
      holders.emplace_back(key, name);
    }
  }

  // Names a unit's tree into `op_map` (the renamed keys only); returns
  // whether the unit's map has any entry, kept names included.
  bool build_map(ScopeTree& tree, const absl::flat_hash_set<Atom>& unresolved,
                 const Holders& holders, RenameMap& op_map) {
    const absl::flat_hash_set<Atom>* avoid = &unresolved;
    absl::flat_hash_set<Atom> extended;
    if (!preserved_.empty()) {
      extended = unresolved;
      for (const Id& id : preserved_) extended.insert(id.sym);
      avoid = &extended;
    }
    NamingInput in{&tree, avoid, &previous_map_, holders.empty() ? nullptr : &holders};
    KeyNames names;
    if (opts_.mangler) {
      MangleInput mangle{opts_.mangler->alphabet, &preserved_,
                         tree.pending_count() > mangle_parallel_cost()};
      names = assign_mangled_names(in, mangle);
    } else {
      names = assign_normal_names(in);
    }
    bool nonempty = false;
    for (uint32_t k = 0; k < names.size(); ++k) {
      if (names[k].empty()) continue;
      nonempty = true;
      const Id& id = tree.keys[k].id;
      if (total_map_) {
        auto [it, inserted] = total_map_->try_emplace(id, names[k]);
        if (!inserted)
          internal_error("internal error: entered unreachable code: " + id.sym.to_string() +
                         " is already renamed to " + it->second.to_string() +
                         ", but it's renamed as " + names[k].to_string());
      }
      if (names[k] != id.sym) op_map.emplace(id, names[k]);
    }
    return nonempty;
  }

  const PassOptions& opts_;
  OperatorShared shared_;
  IdSet preserved_;
  absl::flat_hash_set<Atom> unresolved_names_;
  RenameMap previous_map_;
  std::optional<RenameMap> total_map_;
  RenameMap top_map_;  // the top-level unit's renamed keys
  absl::flat_hash_set<const void*> eval_units_;
};

void UnitWalker::visit_mut_fn_expr(FnExpr& n) {
  pass_.unit(UnitKind::FnExpr, n, &n, *this, [&](Operator& op) { op.visit_mut_fn_expr(n); });
}

void UnitWalker::visit_mut_arrow_expr(ArrowExpr& n) {
  pass_.unit(UnitKind::Arrow, n, &n, *this, [&](Operator& op) { op.visit_mut_arrow_expr(n); });
}

void UnitWalker::visit_mut_decl(Decl& n) {
  if (n.is_fn()) {
    FnDecl& f = n.as_fn();
    pass_.unit(UnitKind::FnDecl, f, &f, *this, [&](Operator& op) { op.visit_mut_decl(n); });
  } else if (n.is_class()) {
    ClassDecl& c = n.as_class();
    pass_.unit(UnitKind::ClassDecl, c, &c, *this, [&](Operator& op) { op.visit_mut_decl(n); });
  } else {
    visit_mut_children_with(n, *this);
  }
}

void UnitWalker::visit_mut_constructor(Constructor& n) {
  pass_.unit(UnitKind::Constructor, n, &n, *this,
             [&](Operator& op) { op.visit_mut_constructor(n); });
}

void UnitWalker::visit_mut_class_method(ClassMethod& n) {
  pass_.unit(UnitKind::ClassMethod, n, &n, *this,
             [&](Operator& op) { op.visit_mut_class_method(n); });
}

void UnitWalker::visit_mut_private_method(PrivateMethod& n) {
  pass_.unit(UnitKind::PrivateMethod, n, &n, *this,
             [&](Operator& op) { op.visit_mut_private_method(n); });
}

void UnitWalker::visit_mut_getter_prop(GetterProp& n) {
  pass_.unit(UnitKind::Getter, n, &n, *this, [&](Operator& op) { op.visit_mut_getter_prop(n); });
}

void UnitWalker::visit_mut_setter_prop(SetterProp& n) {
  pass_.unit(UnitKind::Setter, n, &n, *this, [&](Operator& op) { op.visit_mut_setter_prop(n); });
}

void UnitWalker::visit_mut_method_prop(MethodProp& n) {
  pass_.unit(UnitKind::Method, n, &n, *this, [&](Operator& op) { op.visit_mut_method_prop(n); });
}

}  // namespace

ScopeTree analyze_program(const Program& program, const PassOptions& opts) {
  AnalyzeOptions aopts{opts.config.top_level_mark, opts.config.ignore_eval, true, opts.watch};
  return program.is_module() ? analyze_module(program.as_module(), aopts)
                             : analyze_script(program.as_script(), aopts);
}

std::optional<RenameMap> rename_program(Program& program, const PassOptions& opts) {
  TraceSpan span(TraceLevel::Trace, "quarn_ecma_transforms_base::rename", "rename_program");
  return Pass(opts).run(program);
}

}  // namespace rename_detail

std::optional<RenameMap> run_mangle_rename_pass(Program& program, const RenameConfig& config,
                                                const MangleRenamer& renamer) {
  rename_detail::PassOptions opts{config, &renamer, false};
  return rename_detail::rename_program(program, opts);
}

MangleAnalysis::MangleAnalysis(const RenameConfig& config) : config_(config) {}
MangleAnalysis::MangleAnalysis(MangleAnalysis&&) noexcept = default;
MangleAnalysis& MangleAnalysis::operator=(MangleAnalysis&&) noexcept = default;
MangleAnalysis::~MangleAnalysis() = default;

void MangleAnalysis::analyze(const Program& program) {
  rename_detail::PassOptions opts{config_, nullptr, false};
  tree_ = std::make_unique<rename_detail::ScopeTree>(rename_detail::analyze_program(program, opts));
  // Naming needs every key's run: made here, beside the caller's other
  // readers, instead of on the naming's path.
  tree_->build_occurrences();
}

std::optional<RenameMap> MangleAnalysis::rename(Program& program, const MangleRenamer& renamer) {
  rename_detail::PassOptions opts{config_, &renamer, false};
  opts.analyzed = tree_.get();
  auto out = rename_detail::rename_program(program, opts);
  tree_.reset();
  return out;
}

}  // namespace quarn::transforms
