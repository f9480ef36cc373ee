#include "strip_import_export.h"

#include <absl/container/flat_hash_map.h>

#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/visit/leaves.h"
#include "quarn/ecma/visit/visit.h"
#include "strip_type.h"

namespace quarn::transforms::typescript {

using namespace ast;

namespace {

using IdSet = absl::flat_hash_set<Id>;

const Ident& leftmost(const TsEntityName& n) {
  const TsEntityName* e = &n;
  while (const Box<TsQualifiedName>* q = e->get_ts_qualified_name()) e = &(*q)->left;
  return e->as_ident();
}

const Ident& jsx_object_root(const JSXObject& obj) {
  const JSXObject* o = &obj;
  while (const Box<JSXMemberExpr>* m = o->get_jsx_member_expr()) o = &(*m)->obj;
  return o->as_ident();
}

// The names this file's values use. Types are never entered.
class UsageCollector final : public LeafSkippingVisit<Visit> {
 public:
  IdSet used_ids;
  absl::flat_hash_map<Id, Id> alias_chain;
  // When set, only these keys are recorded from identifiers: the only ones
  // the caller asks about. An alias outside them is noted in `missed`.
  const IdSet* queried = nullptr;
  bool missed = false;

  void ask_only(const IdSet& keys) {
    queried = &keys;
    for (const Id& id : used_ids)
      if (keys.contains(id)) ++found_;
  }

  void mark(Id id) {
    if (queried && !queried->contains(id)) return;
    if (used_ids.insert(std::move(id)).second && queried) ++found_;
  }

  // Once every key asked about is used, nothing later can change the answer:
  // the rest of the walk is cut short.
  bool all_found() const { return queried && found_ == queried->size(); }
  void visit_module_item(const ModuleItem& n) override {
    if (!all_found()) Visit::visit_module_item(n);
  }
  void visit_stmt(const Stmt& n) override {
    if (!all_found()) Visit::visit_stmt(n);
  }
  void visit_expr(const Expr& n) override {
    if (!all_found()) Visit::visit_expr(n);
  }

  void visit_ident(const Ident& n) override { mark(to_id(n)); }
  void visit_binding_ident(const BindingIdent&) override {}

  void visit_fn_decl(const FnDecl& n) override { visit_function(*n.function); }
  void visit_class_decl(const ClassDecl& n) override { visit_class(*n.class_); }
  void visit_fn_expr(const FnExpr& n) override { visit_function(*n.function); }
  void visit_class_expr(const ClassExpr& n) override { visit_class(*n.class_); }

  void visit_import_decl(const ImportDecl&) override {}
  void visit_named_export(const NamedExport& n) override {
    if (n.src || n.type_only) return;
    for (const ExportSpecifier& s : n.specifiers) {
      const ExportNamedSpecifier* named = s.get_named();
      if (!named || named->is_type_only) continue;
      if (const Ident* orig = named->orig.get_ident()) mark(to_id(*orig));
    }
  }
  void visit_export_all(const ExportAll& n) override {
    if (n.with) visit_object_lit(**n.with);
  }
  void visit_ts_import_equals_decl(const TsImportEqualsDecl& n) override {
    if (n.is_type_only) return;
    const TsEntityName* entity = n.module_ref.get_ts_entity_name();
    if (!entity) return;
    Id root = to_id(leftmost(*entity));
    if (n.is_export) {
      mark(root);
      mark(to_id(n.id));
      return;
    }
    Id id = to_id(n.id);
    if (queried && !queried->contains(id)) missed = true;
    alias_chain.insert_or_assign(std::move(id), root);
  }

  void visit_jsx_element_name(const JSXElementName& n) override {
    if (const Ident* id = n.get_ident()) {
      char c = id->sym.str().empty() ? '\0' : id->sym.str()[0];
      if (c >= 'a' && c <= 'z') return;  // an intrinsic element
      mark(to_id(*id));
      return;
    }
    if (const JSXMemberExpr* m = n.get_jsx_member_expr()) mark(to_id(jsx_object_root(m->obj)));
  }
  void visit_jsx_member_expr(const JSXMemberExpr& n) override {
    mark(to_id(jsx_object_root(n.obj)));
  }

  void visit_ts_type(const TsType&) override {}
  void visit_ts_type_ann(const TsTypeAnn&) override {}
  void visit_ts_type_param_decl(const TsTypeParamDecl&) override {}
  void visit_ts_type_param_instantiation(const TsTypeParamInstantiation&) override {}
  void visit_ts_expr_with_type_args(const TsExprWithTypeArgs&) override {}
  void visit_ts_interface_decl(const TsInterfaceDecl&) override {}
  void visit_ts_type_alias_decl(const TsTypeAliasDecl&) override {}
  void visit_ts_index_signature(const TsIndexSignature&) override {}

  // A used alias marks its target as used, transitively; each alias is
  // followed once, so cycles end.
  void resolve_alias_chain() {
    if (alias_chain.empty()) return;
    IdSet marked;
    for (const Id& u : used_ids) {
      if (alias_chain.empty()) break;
      Id key = u;
      while (true) {
        auto it = alias_chain.find(key);
        if (it == alias_chain.end()) break;
        Id target = it->second;
        alias_chain.erase(it);
        marked.insert(target);
        key = target;
      }
    }
    alias_chain.clear();
    used_ids.insert(marked.begin(), marked.end());
  }

 private:
  size_t found_ = 0;  // the keys of `queried` in `used_ids`
};

// Every binding identifier met, types included; statement lists are not entered.
class BindingCollector final : public Visit {
 public:
  explicit BindingCollector(IdSet& out) : out_(out) {}
  void visit_binding_ident(const BindingIdent& n) override {
    out_.insert(to_id(n));
    if (n.type_ann) visit_ts_type_ann(**n.type_ann);
  }
  void visit_stmts(const Vec<Stmt>&) override {}

 private:
  IdSet& out_;
};

// The top-level names bound as values and as types only.
struct DeclarationCollector {
  IdSet value_ids;
  IdSet type_ids;

  // A declarator's pattern: its binding identifiers, and those inside the
  // annotations of array, object and rest patterns.
  void collect_pat(const Pat& p) {
    if (const BindingIdent* b = p.get_ident()) {
      value_ids.insert(to_id(*b));
      return;
    }
    BindingCollector c(value_ids);
    c.visit_pat(p);
  }

  void collect_declaration(const Decl& d) {
    switch (d.kind()) {
      case Decl::Kind::Class:
        value_ids.insert(to_id(d.as_class().ident));
        return;
      case Decl::Kind::Fn:
        value_ids.insert(to_id(d.as_fn().ident));
        return;
      case Decl::Kind::Var:
        for (const VarDeclarator& v : d.as_var()->decls) collect_pat(v.name);
        return;
      case Decl::Kind::Using:
        for (const VarDeclarator& v : d.as_using()->decls) collect_pat(v.name);
        return;
      case Decl::Kind::TsInterface:
        type_ids.insert(to_id(d.as_ts_interface()->id));
        return;
      case Decl::Kind::TsTypeAlias:
        type_ids.insert(to_id(d.as_ts_type_alias()->id));
        return;
      case Decl::Kind::TsEnum:
        value_ids.insert(to_id(d.as_ts_enum()->id));
        return;
      case Decl::Kind::TsModule: {
        const TsModuleDecl& m = *d.as_ts_module();
        const Ident* id = m.id.get_ident();
        if (!id || m.global) return;
        if (m.body && namespace_body_carries_value(*m.body))
          value_ids.insert(to_id(*id));
        else
          type_ids.insert(to_id(*id));
        return;
      }
    }
  }

  void collect_bindings_in(const Expr& e) {
    BindingCollector c(value_ids);
    c.visit_expr(e);
  }

  void collect(const ModuleItem& item) {
    if (const Stmt* s = item.get_stmt()) {
      if (const Decl* d = s->get_decl()) collect_declaration(*d);
      return;
    }
    const ModuleDecl& md = item.as_module_decl();
    switch (md.kind()) {
      case ModuleDecl::Kind::ExportDecl:
        collect_declaration(md.as_export_decl().decl);
        return;
      case ModuleDecl::Kind::ExportDefaultDecl: {
        const DefaultDecl& d = md.as_export_default_decl().decl;
        if (const ClassExpr* c = d.get_class()) {
          if (c->ident) value_ids.insert(to_id(*c->ident));
        } else if (const FnExpr* f = d.get_fn()) {
          if (f->ident) value_ids.insert(to_id(*f->ident));
        }
        return;
      }
      case ModuleDecl::Kind::Import: {
        const ImportDecl& d = md.as_import();
        for (const ImportSpecifier& s : d.specifiers) {
          if (d.type_only) {
            if (const ImportNamedSpecifier* n = s.get_named()) type_ids.insert(to_id(n->local));
            if (const ImportDefaultSpecifier* n = s.get_default()) type_ids.insert(to_id(n->local));
            if (const ImportStarAsSpecifier* n = s.get_namespace())
              type_ids.insert(to_id(n->local));
          } else if (const ImportNamedSpecifier* n = s.get_named()) {
            if (n->is_type_only) type_ids.insert(to_id(n->local));
          }
        }
        return;
      }
      case ModuleDecl::Kind::TsImportEquals: {
        const TsImportEqualsDecl& d = *md.as_ts_import_equals();
        (d.is_type_only ? type_ids : value_ids).insert(to_id(d.id));
        return;
      }
      case ModuleDecl::Kind::ExportDefaultExpr:
        collect_bindings_in(*md.as_export_default_expr().expr);
        return;
      case ModuleDecl::Kind::TsExportAssignment:
        collect_bindings_in(*md.as_ts_export_assignment().expr);
        return;
      case ModuleDecl::Kind::ExportNamed:
        if (md.as_export_named().with) collect_bindings_in_object(**md.as_export_named().with);
        return;
      case ModuleDecl::Kind::ExportAll:
        if (md.as_export_all().with) collect_bindings_in_object(**md.as_export_all().with);
        return;
      case ModuleDecl::Kind::TsNamespaceExport:
        return;
    }
  }

  void collect_bindings_in_object(const ObjectLit& o) {
    BindingCollector c(value_ids);
    c.visit_object_lit(o);
  }

  bool only_type(const Id& id) const { return type_ids.contains(id) && !value_ids.contains(id); }
};

template <class T, class F>
void retain(Vec<T>& list, F&& keep) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < list.size(); ++i) {
    if (!keep(list[i])) continue;
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  list.truncate(kept);
}

TsModuleBlock* innermost_block(TsModuleDecl& decl) {
  if (!decl.body) return nullptr;
  TsNamespaceBody* b = &*decl.body;
  while (TsNamespaceDecl* d = b->get_ts_namespace_decl()) b = &*d->body;
  return b->get_ts_module_block();
}

TsModuleDecl* namespace_stmt_with_body(ModuleItem& item) {
  Stmt* s = item.get_stmt();
  if (!s) return nullptr;
  Decl* d = s->get_decl();
  if (!d || !d->is_ts_module()) return nullptr;
  TsModuleDecl& m = *d->as_ts_module();
  return m.body ? &m : nullptr;
}

struct Elision {
  const UsageCollector& usage;
  const DeclarationCollector& decls;
  uint8_t elision_mode;

  bool keep_import_specifier(const ImportSpecifier& s) const {
    const Ident* local = nullptr;
    if (const ImportNamedSpecifier* n = s.get_named()) {
      if (n->is_type_only) return false;
      local = &n->local;
    } else if (const ImportDefaultSpecifier* n = s.get_default()) {
      local = &n->local;
    } else {
      local = &s.as_namespace().local;
    }
    Id key = to_id(*local);
    if (decls.value_ids.contains(key)) return false;
    return usage.used_ids.contains(key);
  }

  bool keep_export_specifier(const ExportSpecifier& s, bool reexport) const {
    const ExportNamedSpecifier* n = s.get_named();
    if (!n) return true;
    if (n->is_type_only) return false;
    const Ident* orig = n->orig.get_ident();
    if (!orig || reexport) return true;
    return !decls.only_type(to_id(*orig));
  }

  bool keep_module_item(ModuleItem& item) const {
    if (TsModuleDecl* ns = namespace_stmt_with_body(item)) {
      prune_namespace_aliases(*ns);
      return true;
    }
    ModuleDecl* md = item.get_module_decl();
    if (!md) return true;
    switch (md->kind()) {
      case ModuleDecl::Kind::Import: {
        ImportDecl& d = md->as_import();
        if (d.type_only || d.specifiers.empty()) return true;
        retain(d.specifiers, [&](const ImportSpecifier& s) { return keep_import_specifier(s); });
        return !d.specifiers.empty() || elision_mode != 0;
      }
      case ModuleDecl::Kind::ExportNamed: {
        NamedExport& e = md->as_export_named();
        if (e.type_only) return false;
        bool reexport = e.src.has_value();
        retain(e.specifiers,
               [&](const ExportSpecifier& s) { return keep_export_specifier(s, reexport); });
        return !e.specifiers.empty();
      }
      case ModuleDecl::Kind::ExportDefaultExpr: {
        const Expr& e = *md->as_export_default_expr().expr;
        if (const Ident* id = e.get_ident()) return !decls.only_type(to_id(*id));
        return true;
      }
      case ModuleDecl::Kind::TsImportEquals: {
        const TsImportEqualsDecl& d = *md->as_ts_import_equals();
        if (d.is_type_only) return false;
        if (d.is_export) return true;
        return usage.used_ids.contains(to_id(d.id));
      }
      default:
        return true;
    }
  }
};

}  // namespace

// The keys elision asks about: the locals of value imports and the names of
// `import x = ...` aliases, in the module and its namespace blocks.
void collect_queried(const Vec<ModuleItem>& items, IdSet& out);

void collect_queried_in(const Decl& d, IdSet& out) {
  const Box<TsModuleDecl>* m = d.get_ts_module();
  if (!m || !(*m)->body) return;
  const TsNamespaceBody* b = &*(*m)->body;
  while (const TsNamespaceDecl* n = b->get_ts_namespace_decl()) b = &*n->body;
  if (const TsModuleBlock* block = b->get_ts_module_block())
    deep([&] { collect_queried(block->body, out); });
}

void collect_queried(const Vec<ModuleItem>& items, IdSet& out) {
  for (const ModuleItem& item : items) {
    if (const Stmt* s = item.get_stmt()) {
      if (const Decl* d = s->get_decl()) collect_queried_in(*d, out);
      continue;
    }
    const ModuleDecl& md = item.as_module_decl();
    if (const ImportDecl* d = md.get_import()) {
      if (d->type_only) continue;
      for (const ImportSpecifier& spec : d->specifiers) {
        if (const ImportNamedSpecifier* n = spec.get_named())
          out.insert(to_id(n->local));
        else if (const ImportDefaultSpecifier* n = spec.get_default())
          out.insert(to_id(n->local));
        else
          out.insert(to_id(spec.as_namespace().local));
      }
    } else if (const Box<TsImportEqualsDecl>* d = md.get_ts_import_equals()) {
      out.insert(to_id((*d)->id));
    } else if (const ExportDecl* d = md.get_export_decl()) {
      collect_queried_in(d->decl, out);
    }
  }
}

void elide_module_items(Vec<ModuleItem>& items, IdSet used, uint8_t elision_mode) {
  IdSet queried;
  collect_queried(items, queried);
  UsageCollector usage;
  usage.used_ids = used;
  usage.ask_only(queried);
  // Without imports and aliases no use is asked about: no walk.
  if (!queried.empty()) usage.visit_module_items(items);
  if (usage.missed) {
    // An alias the scan above did not reach (a namespace in a block): every
    // name counts.
    usage = UsageCollector();
    usage.used_ids = std::move(used);
    usage.visit_module_items(items);
  }
  DeclarationCollector decls;
  for (const ModuleItem& item : items) decls.collect(item);
  usage.resolve_alias_chain();
  Elision elision{usage, decls, elision_mode};
  retain(items, [&](ModuleItem& item) { return elision.keep_module_item(item); });
}

void prune_namespace_aliases(TsModuleDecl& decl) {
  TsModuleBlock* block = innermost_block(decl);
  if (!block) return;
  Vec<ModuleItem>& items = block->body;
  bool has_alias = false;
  for (const ModuleItem& item : items) {
    const ModuleDecl* md = item.get_module_decl();
    if (md && md->is_ts_import_equals()) has_alias = true;
  }
  if (has_alias) {
    UsageCollector usage;
    usage.visit_module_items(items);
    usage.resolve_alias_chain();
    retain(items, [&](const ModuleItem& item) {
      const ModuleDecl* md = item.get_module_decl();
      if (!md || !md->is_ts_import_equals()) return true;
      const TsImportEqualsDecl& d = *md->as_ts_import_equals();
      if (d.is_type_only) return false;
      return d.is_export || usage.used_ids.contains(to_id(d.id));
    });
  }
  for (ModuleItem& item : items)
    if (TsModuleDecl* inner = namespace_stmt_with_body(item))
      deep([&] { prune_namespace_aliases(*inner); });
}

}  // namespace quarn::transforms::typescript
