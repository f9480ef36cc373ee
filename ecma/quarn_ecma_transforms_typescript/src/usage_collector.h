#pragma once
// The names a file's values use, for import elision. Types are never entered.

#include <cstddef>
#include <cstdint>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/container/inlined_vector.h>
#include <absl/hash/hash.h>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/leaves.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::typescript {

// The keys elision asks about and finds: a handful per file, kept in a list searched in order
// (no hashing, no allocation) until there are too many, then in a hash set.
class IdSet {
 public:
  bool empty() const { return size() == 0; }
  size_t size() const { return spilled_ ? big_.size() : small_.size(); }
  bool contains(const ast::Id& id) const {
    if (spilled_) return big_.contains(id);
    for (const ast::Id& k : small_)
      if (k == id) return true;
    return false;
  }
  // False when already held.
  bool insert(const ast::Id& id) {
    if (spilled_) return big_.insert(id).second;
    if (contains(id)) return false;
    if (small_.size() < kSmall) {
      small_.push_back(id);
      return true;
    }
    spill(small_.size() + 1);
    big_.insert(id);
    return true;
  }
  template <class It>
  void insert(It first, It last) {
    for (; first != last; ++first) insert(*first);
  }
  void reserve(size_t n) {
    if (n > kSmall && !spilled_) spill(n);
  }
  // Calls f(id) for each key; `f` must not change the set.
  template <class F>
  void for_each(F&& f) const {
    if (spilled_) {
      for (const ast::Id& id : big_) f(id);
    } else {
      for (const ast::Id& id : small_) f(id);
    }
  }

 private:
  static constexpr size_t kSmall = 16;
  struct Hash {
    size_t operator()(const ast::Id& id) const {
      return absl::HashOf(id.sym.hash(), id.ctxt.value);
    }
  };
  void spill(size_t n) {
    big_.reserve(n);
    for (const ast::Id& k : small_) big_.insert(k);
    small_.clear();
    spilled_ = true;
  }
  absl::InlinedVector<ast::Id, kSmall> small_;
  absl::flat_hash_set<ast::Id, Hash> big_;
  bool spilled_ = false;
};

inline const ast::Ident& leftmost(const ast::TsEntityName& n) {
  const ast::TsEntityName* e = &n;
  while (const ast::Box<ast::TsQualifiedName>* q = e->get_ts_qualified_name()) e = &(*q)->left;
  return e->as_ident();
}

inline const ast::Ident& jsx_object_root(const ast::JSXObject& obj) {
  const ast::JSXObject* o = &obj;
  while (const ast::Box<ast::JSXMemberExpr>* m = o->get_jsx_member_expr()) o = &(*m)->obj;
  return o->as_ident();
}

// The names this file's values use. Types are never entered.
class UsageCollector final : public ast::LeafSkippingVisit<ast::Visit> {
 public:
  IdSet used_ids;
  absl::flat_hash_map<ast::Id, ast::Id> alias_chain;
  // When set, only these keys are recorded from identifiers: the only ones
  // the caller asks about. An alias outside them is noted in `missed`.
  const IdSet* queried = nullptr;
  bool missed = false;

  void ask_only(const IdSet& keys) {
    queried = &keys;
    wanted_ = keys.size();
    keys.for_each([&](const ast::Id& id) {
      if (used_ids.contains(id))
        ++found_;
      else if (uint8_t& n = pending_[filter_bucket(id)]; n != kStuck)
        ++n;
    });
  }

  // Most names are no key, or a key already used: the filter turns them away here, without a
  // call or a probe.
  void mark(const ast::Id& id) {
    if (!queried || pending_[filter_bucket(id)] != 0) mark_slow(id);
  }

  // Once every key asked about is used, nothing later can change the answer:
  // the rest of the walk is cut short.
  bool all_found() const { return found_ == wanted_; }
  void visit_module_item(const ast::ModuleItem& n) override {
    if (!all_found()) ast::Visit::visit_module_item(n);
  }
  void visit_stmt(const ast::Stmt& n) override {
    if (!all_found()) ast::Visit::visit_stmt(n);
  }
  void visit_expr(const ast::Expr& n) override {
    if (!all_found()) ast::Visit::visit_expr(n);
  }

  void visit_ident(const ast::Ident& n) override { mark(ast::to_id(n)); }
  void visit_binding_ident(const ast::BindingIdent&) override {}

  void visit_fn_decl(const ast::FnDecl& n) override { visit_function(*n.function); }
  void visit_class_decl(const ast::ClassDecl& n) override { visit_class(*n.class_); }
  void visit_fn_expr(const ast::FnExpr& n) override { visit_function(*n.function); }
  void visit_class_expr(const ast::ClassExpr& n) override { visit_class(*n.class_); }

  void visit_import_decl(const ast::ImportDecl&) override {}
  void visit_named_export(const ast::NamedExport& n) override {
    if (n.src || n.type_only) return;
    for (const ast::ExportSpecifier& s : n.specifiers) {
      const ast::ExportNamedSpecifier* named = s.get_named();
      if (!named || named->is_type_only) continue;
      if (const ast::Ident* orig = named->orig.get_ident()) mark(ast::to_id(*orig));
    }
  }
  void visit_export_all(const ast::ExportAll& n) override {
    if (n.with) visit_object_lit(**n.with);
  }
  void visit_ts_import_equals_decl(const ast::TsImportEqualsDecl& n) override {
    if (n.is_type_only) return;
    const ast::TsEntityName* entity = n.module_ref.get_ts_entity_name();
    if (!entity) return;
    ast::Id root = ast::to_id(leftmost(*entity));
    if (n.is_export) {
      mark(root);
      mark(ast::to_id(n.id));
      return;
    }
    ast::Id id = ast::to_id(n.id);
    if (queried && !queried->contains(id)) missed = true;
    alias_chain.insert_or_assign(std::move(id), root);
  }

  void visit_jsx_element_name(const ast::JSXElementName& n) override {
    if (const ast::Ident* id = n.get_ident()) {
      char c = id->sym.str().empty() ? '\0' : id->sym.str()[0];
      if (c >= 'a' && c <= 'z') return;  // an intrinsic element
      mark(ast::to_id(*id));
      return;
    }
    if (const ast::JSXMemberExpr* m = n.get_jsx_member_expr())
      mark(ast::to_id(jsx_object_root(m->obj)));
  }
  void visit_jsx_member_expr(const ast::JSXMemberExpr& n) override {
    mark(ast::to_id(jsx_object_root(n.obj)));
  }

  void visit_ts_type(const ast::TsType&) override {}
  void visit_ts_type_ann(const ast::TsTypeAnn&) override {}
  void visit_ts_type_param_decl(const ast::TsTypeParamDecl&) override {}
  void visit_ts_type_param_instantiation(const ast::TsTypeParamInstantiation&) override {}
  void visit_ts_expr_with_type_args(const ast::TsExprWithTypeArgs&) override {}
  void visit_ts_interface_decl(const ast::TsInterfaceDecl&) override {}
  void visit_ts_type_alias_decl(const ast::TsTypeAliasDecl&) override {}
  void visit_ts_index_signature(const ast::TsIndexSignature&) override {}

  // Collects from one subtree by `walk(collector)`. An alias outside the keys
  // asked about (a namespace in a function) is followed within the subtree,
  // where all its uses are: a walk recording every name resolves it there.
  template <class F>
  void collect(F&& walk) {
    walk(*this);
    if (!missed) return;
    missed = false;
    UsageCollector all;
    walk(all);
    all.resolve_alias_chain();
    all.used_ids.for_each([&](const ast::Id& id) { mark(id); });
  }

  // A used alias marks its target as used, transitively; each alias is
  // followed once, so cycles end.
  void resolve_alias_chain() {
    if (alias_chain.empty()) return;
    IdSet marked;
    used_ids.for_each([&](const ast::Id& u) {
      ast::Id key = u;
      while (!alias_chain.empty()) {
        auto it = alias_chain.find(key);
        if (it == alias_chain.end()) break;
        ast::Id target = it->second;
        alias_chain.erase(it);
        marked.insert(target);
        key = target;
      }
    });
    alias_chain.clear();
    marked.for_each([&](const ast::Id& id) { used_ids.insert(id); });
  }

 private:
  void mark_slow(const ast::Id& id);

  size_t found_ = 0;  // the keys of `queried` in `used_ids`
  // The size of `queried`, which does not change once asked; never reached
  // without it.
  size_t wanted_ = SIZE_MAX;
  // The keys of `queried` not yet in `used_ids`, counted per bucket; a count
  // that reaches `kStuck` stays there and only lets every name through.
  static constexpr uint8_t kStuck = 255;
  uint8_t pending_[256] = {};
  static uint32_t filter_bucket(const ast::Id& id) {
    uint64_t k = reinterpret_cast<uintptr_t>(id.sym.c_str()) ^ (uint64_t{id.ctxt.value} << 40);
    return static_cast<uint32_t>((k * 0x9E3779B97F4A7C15ull) >> 56);
  }
};

}  // namespace quarn::transforms::typescript
