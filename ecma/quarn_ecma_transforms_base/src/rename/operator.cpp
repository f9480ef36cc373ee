// The rename operator and its parallel list visits.

#include "rename/operator.h"

#include <atomic>

#include "quarn/ecma/utils/cpu_count.h"
#include "quarn/ecma/utils/parallel.h"

namespace quarn::transforms {

using namespace ast;

namespace {

// Rewrites a syntax tree in place from a map of symbol and syntax context to new name, and repairs
// the spots where a renamed identifier also served as a property key or an import or export name.
// Identifiers go through Operator::rename, and its result tells the caller whether to build an
// explicit `key: value` or `x as y` form. New nodes are built inside shared_->with_arena. Lists
// may be split among copies of the operator, so state gathered on the way travels back through
// merge_worker, and visit_mut_module_items splices the gathered exports in. The two atomics
// override the sizes at which work goes parallel, with zero meaning no override.
std::atomic<std::size_t> forced_list_threshold{0};
std::atomic<std::size_t> forced_mangle_cost{0};

}  // namespace

// Without an override the limit scales with the machine: 8 CPUs give 64 items.
std::size_t rename_parallel_threshold() {
  std::size_t forced = forced_list_threshold.load(std::memory_order_relaxed);
  return forced != 0 ? forced : 8 * utils::cached_cpu_count();
}

std::size_t mangle_parallel_cost() {
  std::size_t forced = forced_mangle_cost.load(std::memory_order_relaxed);
  return forced != 0 ? forced : 1024;
}

// exchange hands back the previous override, which the destructor restores, so guards must end in
// reverse order of creation. The values are process-wide and so affect other threads too; passing
// 0 brings back the built-in default while the guard lives.
ScopedRenameThresholds::ScopedRenameThresholds(std::size_t list_threshold, std::size_t mangle_cost)
    : saved_list_(forced_list_threshold.exchange(list_threshold)),
      saved_cost_(forced_mangle_cost.exchange(mangle_cost)) {}

ScopedRenameThresholds::~ScopedRenameThresholds() {
  forced_list_threshold.store(saved_list_);
  forced_mangle_cost.store(saved_cost_);
}

// Returns true only if the printed name changes; an entry that maps a name to itself counts as no
// rename and leaves the context as it was. After a rename the context is empty, so the identifier
// no longer matches its old key.
bool rename_ident(const RenameMap& map, Ident& id) {
  if (map.empty()) return false;
  auto it = map.find(Id{id.sym, id.ctxt});
  if (it == map.end() || it->second == id.sym) return false;
  id.sym = it->second;
  id.ctxt = SyntaxContext::empty();
  return true;
}

namespace rename_detail {

// Appending keeps placed_ sorted by item index as long as jobs are merged in list order, which the
// splice in visit_mut_module_items needs.
void Operator::merge_worker(Operator&& job) {
  for (ModuleItem& item : job.extra_items_) extra_items_.push_back(std::move(item));
  for (auto& placed : job.placed_) placed_.push_back(std::move(placed));
  job.extra_items_.clear();
  job.placed_.clear();
}

bool Operator::rename(Ident& id) {
  bool renamed = rename_ident(*map_, id);
  clear_ident(id);
  return renamed;
}

// Drops syntax contexts in a subtree without renaming anything in it.
template <class T>
void Operator::clear_all(T& n) {
  if (!clear_) return;
  ContextClearer clearer;
  visit_mut_with(n, clearer);
}

// ---- lists

// Long lists go to the pool, an item per job (each with its own copy of the
// operator, merged back in list order); the result is the same as here.
template <class T, class Visit>
void Operator::visit_list(Vec<T>& items, Visit&& visit) {
  // The callback gets the operator to work with as an argument, since on the pool it is a copy;
  // state must be written through that argument, not through a captured `this`.
  utils::visit_nodes_maybe_parallel(*this, shared_->threshold, items, visit);
}

// The extra items of an exported declaration (its named export) follow it,
// on the calling thread and on the pool alike.
void Operator::visit_mut_module_items(Vec<ModuleItem>& n) {
  // Results pending from an enclosing visit are set aside so that indexes of this list don't mix
  // with those of another. The explicit clear is needed because a moved-from vector has
  // unspecified contents.
  std::vector<ModuleItem> own = std::move(extra_items_);
  std::vector<std::pair<uint32_t, ModuleItem>> outer = std::move(placed_);
  extra_items_.clear();
  placed_.clear();
  // Items are replaced in place during the visit and never inserted, so the distance from this
  // pointer is the item's index, even on a worker.
  ModuleItem* first = n.data();
  visit_list(n, [first](Operator& op, ModuleItem& item) {
    op.visit_mut_module_item(item);
    auto index = static_cast<uint32_t>(&item - first);
    for (ModuleItem& e : op.extra_items_) op.placed_.emplace_back(index, std::move(e));
    op.extra_items_.clear();
  });
  std::vector<std::pair<uint32_t, ModuleItem>> placed = std::move(placed_);
  placed_ = std::move(outer);
  for (ModuleItem& item : own) extra_items_.push_back(std::move(item));
  if (placed.empty() && extra_items_.empty()) return;
  shared_->with_arena([&] {
    Vec<ModuleItem> out;
    out.reserve(static_cast<uint32_t>(n.size() + placed.size() + extra_items_.size()));
    size_t next = 0;
    // One forward pass is enough because placed is sorted by index. Items A, B, C with X placed at
    // 0 and Y at 2 come out as A, X, B, C, Y.
    for (uint32_t i = 0; i < n.size(); ++i) {
      out.push_back(std::move(n[i]));
      for (; next < placed.size() && placed[next].first == i; ++next)
        out.push_back(std::move(placed[next].second));
    }
    // What was already pending before this list was entered goes to its end.
    for (ModuleItem& e : extra_items_) out.push_back(std::move(e));
    extra_items_.clear();
    n = std::move(out);
  });
}

void Operator::visit_mut_stmts(Vec<Stmt>& n) {
  visit_list(n, [](Operator& op, Stmt& s) { op.visit_mut_stmt(s); });
}

void Operator::visit_mut_var_declarators(Vec<VarDeclarator>& n) {
  visit_list(n, [](Operator& op, VarDeclarator& d) {
    op.visit_mut_pat(d.name);
    op.visit_mut_opt_expr(d.init);
  });
}

void Operator::visit_mut_expr_or_spreads(Vec<ExprOrSpread>& n) {
  visit_list(n, [](Operator& op, ExprOrSpread& e) { op.visit_mut_expr(*e.expr); });
}

void Operator::visit_mut_prop_or_spreads(Vec<PropOrSpread>& n) {
  visit_list(n, [](Operator& op, PropOrSpread& p) {
    if (p.is_spread())
      op.visit_mut_expr(*p.as_spread().expr);
    else
      op.visit_mut_prop(*p.as_prop());
  });
}

void Operator::visit_mut_exprs(Vec<Box<Expr>>& n) {
  visit_list(n, [](Operator& op, Box<Expr>& e) { op.visit_mut_expr(*e); });
}

void Operator::visit_mut_opt_vec_expr_or_spreads(Vec<Option<ExprOrSpread>>& n) {
  visit_list(n, [](Operator& op, Option<ExprOrSpread>& e) {
    // Holes in an array literal, as in [a, , b], are empty options.
    if (e) op.visit_mut_expr(*e->expr);
  });
}

// ---- identifiers

void Operator::visit_mut_ident(Ident& n) {
  rename(n);
}

void Operator::visit_mut_binding_ident(BindingIdent& n) {
  // Copied first, because rename overwrites both the symbol and the context.
  Ident old = n.id;
  if (rename(n.id) && exported_) exported_->emplace_back(old, n.id);
  if (n.type_ann) clear_all(*n.type_ann);
}

void Operator::visit_mut_expr(Expr& n) {
  if (n.is_ident()) {
    rename(n.as_ident());
    return;
  }
  // Bindings inside an expression are not exported: in `export const {a = (b) => b} = x`, the
  // parameter b must not reach the export list. The pointer is put back for the rest of the
  // pattern.
  auto* saved = std::exchange(exported_, nullptr);
  visit_mut_children_with(n, *this);
  exported_ = saved;
}

void Operator::visit_mut_member_expr(MemberExpr& n) {
  visit_mut_expr(*n.obj);
  // A plain property is a name and not a reference, so for `a.b` only `a` is looked up, while
  // `a[b]` has both looked up.
  if (n.prop.is_computed()) visit_mut_expr(*n.prop.as_computed().expr);
}

void Operator::visit_mut_super_prop_expr(SuperPropExpr& n) {
  if (n.prop.is_computed()) visit_mut_expr(*n.prop.as_computed().expr);
}

void Operator::visit_mut_prop_name(PropName& n) {
  if (n.is_computed()) visit_mut_expr(*n.as_computed().expr);
}

void Operator::visit_mut_prop(Prop& n) {
  if (!n.is_shorthand()) {
    visit_mut_children_with(n, *this);
    return;
  }
  Ident& id = n.as_shorthand();
  // Renaming a copy leaves the original at hand as the property key: with a renamed to x, {a}
  // becomes {a: x}, and the object keeps its key.
  Ident renamed = id;
  if (!rename(renamed)) {
    clear_ident(id);
    return;
  }
  Ident key = id;
  n = shared_->with_arena([&] { return make_key_value_prop(key, std::move(renamed)); });
}

void Operator::visit_mut_object_pat_prop(ObjectPatProp& n) {
  if (!n.is_assign()) {
    visit_mut_children_with(n, *this);
    return;
  }
  AssignPatProp& p = n.as_assign();
  {
    auto* saved = std::exchange(exported_, nullptr);
    visit_mut_opt_expr(p.value);
    exported_ = saved;
  }
  if (p.key.type_ann) clear_all(*p.key.type_ann);
  Ident old = p.key.id;
  // With the name unchanged the shorthand is still right, and only its default value was visited.
  if (!rename(p.key.id)) return;
  if (exported_) exported_->emplace_back(old, p.key.id);
  // The new key takes just the symbol and span of `old`, so its context needs no clearing here.
  n = shared_->with_arena([&] { return make_key_value_pat_prop(p, old); });
}

void Operator::visit_mut_jsx_element_name(JSXElementName& n) {
  if (n.is_ident())
    rename(n.as_ident());
  else if (n.is_jsx_member_expr())
    visit_mut_jsx_member_expr(n.as_jsx_member_expr());
}

void Operator::visit_mut_jsx_member_expr(JSXMemberExpr& n) {
  // Only the leftmost object is a reference: in <a.b.c>, `a` is renamed and `b` and `c` stay.
  JSXObject* obj = &n.obj;
  while (obj->is_jsx_member_expr()) obj = &obj->as_jsx_member_expr()->obj;
  rename(obj->as_ident());
}

// ---- modules

void Operator::visit_mut_import_named_specifier(ImportNamedSpecifier& n) {
  if (n.imported) {
    rename(n.local);
    if (n.imported->is_ident()) clear_ident(n.imported->as_ident());
    return;
  }
  // The other module still exports the old name, so `import {a}` with a renamed to x becomes
  // `import {a as x}`.
  Ident old = n.local;
  if (rename(n.local)) {
    clear_ident(old);
    n.imported = shared_->with_arena([&] { return ModuleExportName(old); });
  }
}

void Operator::visit_mut_named_export(NamedExport& n) {
  // With a source, the specifiers name another module's exports and not bindings of this one, so
  // they must not be looked up in the map.
  if (n.src) {
    clear_all(n);
    return;
  }
  for (ExportSpecifier& s : n.specifiers) {
    if (s.is_namespace()) {
      if (s.as_namespace().name.is_ident()) rename(s.as_namespace().name.as_ident());
    } else if (s.is_default()) {
      rename(s.as_default().exported);
    } else {
      ExportNamedSpecifier& named = s.as_named();
      if (named.exported) {
        if (named.orig.is_ident()) rename(named.orig.as_ident());
        if (named.exported->is_ident()) clear_ident(named.exported->as_ident());
      } else if (named.orig.is_ident()) {
        // The public name must survive: `export {a}` with a renamed to x becomes `export {x as
        // a}`.
        Ident old = named.orig.as_ident();
        if (rename(named.orig.as_ident())) {
          clear_ident(old);
          named.exported = shared_->with_arena([&] { return ModuleExportName(old); });
        }
      }
    }
  }
  visit_mut_opt_object_lit(n.with);
}

void Operator::visit_exported_decl(ModuleItem& item, ExportDecl& e) {
  // Copied now because `e` lives inside `item`, which is overwritten before the span is used.
  Span span = e.span;
  Decl& decl = e.decl;
  std::vector<std::pair<Ident, Ident>> exported_as;
  if (decl.is_class() || decl.is_fn()) {
    Ident* ident;
    if (decl.is_class()) {
      visit_mut_class(*decl.as_class().class_);
      ident = &decl.as_class().ident;
    } else {
      visit_mut_function(*decl.as_fn().function);
      ident = &decl.as_fn().ident;
    }
    Ident old = *ident;
    // An unchanged class or function name keeps its export declaration as it stands.
    if (!rename(*ident)) return;
    clear_ident(old);
    exported_as.emplace_back(old, *ident);
  } else if (decl.is_var()) {
    for (VarDeclarator& d : decl.as_var()->decls) {
      // The collector is attached for the pattern alone; the initializer is visited after it is
      // detached.
      exported_ = &exported_as;
      visit_mut_pat(d.name);
      exported_ = nullptr;
      visit_mut_opt_expr(d.init);
    }
    if (exported_as.empty()) return;
    for (auto& [old, renamed] : exported_as) clear_ident(old);
  } else {
    visit_mut_decl(decl);
    return;
  }
  item = ModuleItem(Stmt(std::move(decl)));
  extra_items_.push_back(shared_->with_arena([&] { return make_named_export(span, exported_as); }));
}

void Operator::visit_mut_module_item(ModuleItem& n) {
  if (n.is_stmt()) {
    visit_mut_stmt(n.as_stmt());
    return;
  }
  ModuleDecl& m = n.as_module_decl();
  if (m.is_export_decl()) {
    visit_exported_decl(n, m.as_export_decl());
  } else if (m.is_export_default_decl()) {
    // Importers see this item as `default`, so renaming its local name needs no extra export.
    DefaultDecl& d = m.as_export_default_decl().decl;
    if (d.is_class()) {
      visit_mut_class_expr(d.as_class());
    } else if (d.is_fn()) {
      FnExpr& f = d.as_fn();
      if (f.ident) rename(*f.ident);
      visit_mut_function(*f.function);
    } else {
      clear_all(d);
    }
  } else if (m.is_export_all()) {
    visit_mut_opt_object_lit(m.as_export_all().with);
  } else {
    visit_mut_module_decl(m);
  }
}

// ---- classes

// The class keeps its own name: its references to itself lose the key that
// the map renames, then the rest is renamed as usual.
ClassExpr Operator::keep_class_name(Ident& ident, Box<Class>& cls) {
  Ident kept = ident;
  kept.ctxt = SyntaxContext::empty();
  struct Replacer final : VisitMut {
    Id key;
    const Ident* kept;
    void visit_mut_ident(Ident& n) override {
      if (n.sym == key.sym && n.ctxt == key.ctxt) n = *kept;
    }
    void visit_mut_ts_type_ann(TsTypeAnn&) override {}
    void visit_mut_ts_type(TsType&) override {}
    void visit_mut_ts_type_param_decl(TsTypeParamDecl&) override {}
    void visit_mut_ts_type_param_instantiation(TsTypeParamInstantiation&) override {}
  } replacer;
  // The key must be taken before rename(ident) changes it, and the references replaced before the
  // body is visited, or they would follow the map. With C renamed to x, `class C { m() { return C
  // } }` keeps C inside, while `ident` becomes x for the caller.
  replacer.key = to_id(ident);
  replacer.kept = &kept;
  replacer.visit_mut_class(*cls);
  rename(ident);
  visit_mut_class(*cls);
  return ClassExpr(kept, std::move(cls));
}

// Must run before the class body is renamed, since it looks up identifiers by their old keys.
bool Operator::can_keep_class_name(const Ident& ident, const Class& cls) const {
  auto it = map_->find(to_id(ident));
  if (it == map_->end() || it->second == ident.sym) return true;
  struct Finder final : Visit {
    const RenameMap* map;
    Id key;
    bool found = false;
    void visit_ident(const Ident& n) override {
      if (found || (n.sym == key.sym && n.ctxt == key.ctxt)) return;
      auto it = map->find(to_id(n));
      // Compares the name each other identifier will print with. If C is renamed to x and a
      // parameter b inside the class to C, the parameter would capture the kept name, so the
      // answer is false.
      found = (it != map->end() ? it->second : n.sym) == key.sym;
    }
    void visit_ts_type_ann(const TsTypeAnn&) override {}
    void visit_ts_type(const TsType&) override {}
    void visit_ts_type_param_decl(const TsTypeParamDecl&) override {}
    void visit_ts_type_param_instantiation(const TsTypeParamInstantiation&) override {}
  } finder;
  finder.map = map_;
  finder.key = to_id(ident);
  finder.visit_class(cls);
  return !finder.found;
}

// A class keeps its name only where its references to itself cannot be
// taken by another binding of that name inside it; elsewhere it is renamed
// like any declaration.
void Operator::visit_mut_decl(Decl& n) {
  if (!n.is_class() || !config_.keep_class_names ||
      !can_keep_class_name(n.as_class().ident, *n.as_class().class_)) {
    visit_mut_children_with(n, *this);
    return;
  }
  ClassDecl& c = n.as_class();
  Span span = c.class_->span;
  ClassExpr expr = keep_class_name(c.ident, c.class_);
  // Read after keep_class_name, which has put the new name into c.ident; the class expression
  // carries the old one.
  Ident name = c.ident;
  n = shared_->with_arena([&] { return make_let_class(span, std::move(name), std::move(expr)); });
}

void Operator::visit_mut_class_expr(ClassExpr& n) {
  if (n.ident && config_.keep_class_names && can_keep_class_name(*n.ident, *n.class_)) {
    // The renamed identifier is discarded here, as the assignment puts the kept name back.
    n = keep_class_name(*n.ident, n.class_);
    return;
  }
  if (n.ident) rename(*n.ident);
  visit_mut_class(*n.class_);
}

// ---- type syntax

void Operator::visit_mut_ts_type_ann(TsTypeAnn& n) {
  // Names in type syntax are not renamed; this and the visitors below stop the walk there and at
  // most clear contexts.
  clear_all(n);
}
void Operator::visit_mut_ts_type(TsType& n) {
  clear_all(n);
}
void Operator::visit_mut_ts_type_param_decl(TsTypeParamDecl& n) {
  clear_all(n);
}
void Operator::visit_mut_ts_type_param_instantiation(TsTypeParamInstantiation& n) {
  clear_all(n);
}
void Operator::visit_mut_ts_expr_with_type_args(TsExprWithTypeArgs& n) {
  clear_all(n);
}
void Operator::visit_mut_ts_interface_decl(TsInterfaceDecl& n) {
  clear_all(n);
}
void Operator::visit_mut_ts_type_alias_decl(TsTypeAliasDecl& n) {
  clear_all(n);
}
void Operator::visit_mut_ts_index_signature(TsIndexSignature& n) {
  clear_all(n);
}

}  // namespace rename_detail
}  // namespace quarn::transforms
