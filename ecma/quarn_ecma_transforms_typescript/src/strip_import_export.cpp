/*
 * Decides which imports, import aliases and exports of a module survive once types are gone.
 * Constructing ModuleElision reads the untouched items to learn which names matter and how they
 * are declared; usages are then marked while the program is stripped, and finish filters the item
 * list by both. Asking only about names that can affect a decision keeps the sets small. Aliases
 * inside namespaces are pruned separately, block by block, each with a usage collection of its
 * own.
 */
#include "strip_import_export.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/inlined_vector.h>
#include <absl/hash/hash.h>

#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/visit/leaves.h"
#include "quarn/ecma/visit/visit.h"
#include "strip_type.h"
#include "usage_collector.h"

namespace quarn::transforms::typescript {

using namespace ast;

namespace {

// Every binding identifier met, types included; statement lists are not entered.
template <class Add>
class BindingCollector final : public Visit {
 public:
  explicit BindingCollector(Add add) : add_(add) {}
  // This override replaces the default walk of the node, so the annotation has to be visited by
  // hand. Bindings inside it, such as the parameter names of a function type, are reported too.
  void visit_binding_ident(const BindingIdent& n) override {
    add_(to_id(n));
    if (n.type_ann) visit_ts_type_ann(**n.type_ann);
  }
  // Names declared inside function bodies are local to them and must not count as top-level.
  void visit_stmts(const Vec<Stmt>&) override {}

 private:
  Add add_;
};

}  // namespace

// Without a queried set every identifier is recorded. With one, only queried keys are.
void UsageCollector::mark_slow(const Id& id) {
  if (!queried) {
    used_ids.insert(id);
    return;
  }
  uint8_t& n = pending_[filter_bucket(id)];
  // Insertion fails for a key already recorded, so a repeated use does not lower the bucket's
  // count or raise the number found a second time.
  if (!queried->contains(id) || !used_ids.insert(id)) return;
  // A count at kStuck is left as it is; the others drop by one for each key newly found.
  if (n != kStuck) --n;
  ++found_;
}

// The top-level names bound as values and as types only. Only the names
// elision asks about are kept: the keys it queries (`queried`) and the names
// of local export lists and default exports (`exported`).
struct DeclarationCollector {
  // Made per file: the sets' inline storage is left unwritten rather than zeroed.
  DeclarationCollector() {}

  IdSet value_ids;
  IdSet type_ids;
  // Borrowed, and set before anything is collected: `asked` dereferences it as soon as a bit
  // matches.
  const IdSet* queried = nullptr;
  IdSet exported;

  // A bit per bucket of the names asked about: most declarations are of no
  // such name, and are turned away without a probe.
  uint64_t asked_bits[4] = {};

  // The shift by 56 leaves the top 8 bits, so a bucket lies between 0 and 255, exactly the 4 times
  // 64 bits of asked_bits.
  static uint32_t bucket(const Id& id) {
    return static_cast<uint32_t>(
        (id.sym.hash() + uint64_t{id.ctxt.value} * 0x9E3779B97F4A7C15ull) >> 56);
  }
  void note_asked(const Id& id) {
    uint32_t b = bucket(id);
    // The upper two bits of the bucket pick the word and the lower six the bit: bucket 130 is bit
    // 2 of word 2.
    asked_bits[b >> 6] |= uint64_t{1} << (b & 63);
  }
  void note_asked(const IdSet& ids) {
    ids.for_each([&](const Id& id) { note_asked(id); });
  }
  // The bit and the set entry go together; a name in the set without its bit would be turned away
  // by `asked`.
  void add_exported(Id id) {
    note_asked(id);
    exported.insert(id);
  }
  bool asked(const Id& id) const {
    uint32_t b = bucket(id);
    // A clear bit is a definite no. A set bit may stem from another name in the same bucket, so
    // the sets decide.
    if (!(asked_bits[b >> 6] >> (b & 63) & 1)) return false;
    return queried->contains(id) || exported.contains(id);
  }
  void add_value(Id id) {
    if (asked(id)) value_ids.insert(id);
  }
  void add_type(Id id) {
    if (asked(id)) type_ids.insert(id);
  }
  // The returned function refers to this collector and must not outlive it.
  auto value_adder() {
    return [this](Id id) { add_value(id); };
  }

  // A declarator's pattern: its binding identifiers, and those inside the
  // annotations of array, object and rest patterns.
  void collect_pat(const Pat& p) {
    if (const BindingIdent* b = p.get_ident()) {
      add_value(to_id(*b));
      return;
    }
    BindingCollector c(value_adder());
    c.visit_pat(p);
  }

  void collect_declaration(const Decl& d) {
    switch (d.kind()) {
      case Decl::Kind::Class:
        add_value(to_id(d.as_class().ident));
        return;
      case Decl::Kind::Fn:
        add_value(to_id(d.as_fn().ident));
        return;
      case Decl::Kind::Var:
        for (const VarDeclarator& v : d.as_var()->decls) collect_pat(v.name);
        return;
      case Decl::Kind::Using:
        for (const VarDeclarator& v : d.as_using()->decls) collect_pat(v.name);
        return;
      case Decl::Kind::TsInterface:
        add_type(to_id(d.as_ts_interface()->id));
        return;
      case Decl::Kind::TsTypeAlias:
        add_type(to_id(d.as_ts_type_alias()->id));
        return;
      case Decl::Kind::TsEnum:
        add_value(to_id(d.as_ts_enum()->id));
        return;
      case Decl::Kind::TsModule: {
        const TsModuleDecl& m = *d.as_ts_module();
        const Ident* id = m.id.get_ident();
        // A string-named module and a global augmentation bind no local name.
        if (!id || m.global) return;
        // A namespace holding only types leaves no object at run time, so its name counts as a
        // type, as does one without a body.
        if (m.body && namespace_body_carries_value(*m.body))
          add_value(to_id(*id));
        else
          add_type(to_id(*id));
        return;
      }
    }
  }

  void collect_bindings_in(const Expr& e) {
    BindingCollector c(value_adder());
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
          if (c->ident) add_value(to_id(*c->ident));
        } else if (const FnExpr* f = d.get_fn()) {
          if (f->ident) add_value(to_id(*f->ident));
        }
        return;
      }
      // Only type imports are recorded. A value import must not enter value_ids, since
      // keep_import_specifier takes a name found there as a local declaration and would drop the
      // import.
      case ModuleDecl::Kind::Import: {
        const ImportDecl& d = md.as_import();
        for (const ImportSpecifier& s : d.specifiers) {
          if (d.type_only) {
            if (const ImportNamedSpecifier* n = s.get_named()) add_type(to_id(n->local));
            if (const ImportDefaultSpecifier* n = s.get_default()) add_type(to_id(n->local));
            if (const ImportStarAsSpecifier* n = s.get_namespace()) add_type(to_id(n->local));
          } else if (const ImportNamedSpecifier* n = s.get_named()) {
            if (n->is_type_only) add_type(to_id(n->local));
          }
        }
        return;
      }
      case ModuleDecl::Kind::TsImportEquals: {
        const TsImportEqualsDecl& d = *md.as_ts_import_equals();
        if (d.is_type_only)
          add_type(to_id(d.id));
        else
          add_value(to_id(d.id));
        return;
      }
      // An expression can hold bindings as well, for instance the parameters of an arrow function.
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
    BindingCollector c(value_adder());
    c.visit_object_lit(o);
  }

  // A name declared both ways, such as an interface and a constant called `A`, is not type-only.
  // Neither is a name with no recorded declaration.
  bool only_type(const Id& id) const { return type_ids.contains(id) && !value_ids.contains(id); }
};

namespace {

// Filters in place and keeps the order. The predicate runs exactly once per element, front to
// back, which the counters in Elision and in finish depend on.
template <class T, class F>
void retain(Vec<T>& list, F&& keep) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < list.size(); ++i) {
    if (!keep(list[i])) continue;
    // Skipped while nothing has been dropped yet, which avoids moving an element onto itself.
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  list.truncate(kept);
}

// `namespace A.B.C { }` nests one declaration per dot; the statements sit in the last one. Null
// when there is no body.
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

// One object serves one pass over the items, because next_default_expr advances with each default
// export it meets.
struct Elision {
  const UsageCollector& usage;
  const DeclarationCollector& decls;
  uint8_t elision_mode;
  // Whether each `export default <expression>` stays, judged before stripping.
  const std::vector<bool>& default_exprs_kept;
  size_t next_default_expr = 0;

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
    // A local declaration of the name is rare: most files have none to probe.
    if (!decls.value_ids.empty() && decls.value_ids.contains(key)) return false;
    return usage.used_ids.contains(key);
  }

  bool keep_export_specifier(const ExportSpecifier& s, bool reexport) const {
    const ExportNamedSpecifier* n = s.get_named();
    // What is not a named specifier, such as `* as ns`, has no local name to look up and stays.
    if (!n) return true;
    if (n->is_type_only) return false;
    const Ident* orig = n->orig.get_ident();
    // With a source the name belongs to the other module, and a string name is no local
    // identifier, so local declarations say nothing about either.
    if (!orig || reexport) return true;
    return !decls.only_type(to_id(*orig));
  }

  // The namespaces were pruned by the stripping.
  bool keep_module_item(ModuleItem& item) {
    ModuleDecl* md = item.get_module_decl();
    if (!md) return true;
    switch (md->kind()) {
      case ModuleDecl::Kind::Import: {
        ImportDecl& d = md->as_import();
        // `import "m"` has no specifiers to judge and stays for its side effects. Type-only
        // imports pass through this step unchanged.
        if (d.type_only || d.specifiers.empty()) return true;
        retain(d.specifiers, [&](const ImportSpecifier& s) { return keep_import_specifier(s); });
        // The specifiers are already removed here, so an import kept by a nonzero mode is left as
        // a bare `import "m"`.
        return !d.specifiers.empty() || elision_mode != 0;
      }
      case ModuleDecl::Kind::ExportNamed: {
        NamedExport& e = md->as_export_named();
        if (e.type_only) return false;
        bool reexport = e.src.has_value();
        retain(e.specifiers,
               [&](const ExportSpecifier& s) { return keep_export_specifier(s, reexport); });
        // An empty list is dropped whether it was emptied just now or written as `export {}`.
        return !e.specifiers.empty();
      }
      case ModuleDecl::Kind::ExportDefaultExpr:
        // The answers are matched by order alone: the items must still hold the same default
        // export expressions, in the same sequence, as when the constructor judged them.
        return default_exprs_kept[next_default_expr++];
      case ModuleDecl::Kind::TsImportEquals: {
        const TsImportEqualsDecl& d = *md->as_ts_import_equals();
        if (d.is_type_only) return false;
        // An exported alias can be read from outside, so a lack of local uses does not remove it.
        if (d.is_export) return true;
        return usage.used_ids.contains(to_id(d.id));
      }
      default:
        return true;
    }
  }
};

}  // namespace

// The keys elision asks about in a namespace block: the locals of value
// imports and the names of `import x = ...` aliases.
void collect_queried(const Vec<ModuleItem>& items, IdSet& out);

void collect_queried_in(const Decl& d, IdSet& out) {
  const Box<TsModuleDecl>* m = d.get_ts_module();
  if (!m || !(*m)->body) return;
  const TsNamespaceBody* b = &*(*m)->body;
  while (const TsNamespaceDecl* n = b->get_ts_namespace_decl()) b = &*n->body;
  if (const TsModuleBlock* block = b->get_ts_module_block())
    deep([&] { collect_queried(block->body, out); });
}

namespace {

// The pointers lead into the tree and are valid only while it is unchanged. Specifiers marked
// `type` are listed too, which does no harm: keep_import_specifier refuses them before any lookup.
void add_import_locals(const ImportDecl& d, absl::InlinedVector<const Ident*, 32>& out) {
  if (d.type_only) return;
  for (const ImportSpecifier& spec : d.specifiers) {
    if (const ImportNamedSpecifier* n = spec.get_named())
      out.push_back(&n->local);
    else if (const ImportDefaultSpecifier* n = spec.get_default())
      out.push_back(&n->local);
    else
      out.push_back(&spec.as_namespace().local);
  }
}

}  // namespace

void collect_queried(const Vec<ModuleItem>& items, IdSet& out) {
  absl::InlinedVector<const Ident*, 32> keys;
  for (const ModuleItem& item : items) {
    if (const Stmt* s = item.get_stmt()) {
      if (const Decl* d = s->get_decl()) collect_queried_in(*d, out);
      continue;
    }
    const ModuleDecl& md = item.as_module_decl();
    if (const ImportDecl* d = md.get_import())
      add_import_locals(*d, keys);
    else if (const Box<TsImportEqualsDecl>* d = md.get_ts_import_equals())
      keys.push_back(&(*d)->id);
    else if (const ExportDecl* d = md.get_export_decl())
      collect_queried_in(d->decl, out);
  }
  // Collecting pointers first gives the number of keys, so the set can make room once for this
  // block.
  out.reserve(out.size() + keys.size());
  for (const Ident* k : keys) out.insert(to_id(*k));
}

// A first pass over the top-level items gathers the keys asked about and the
// names exported from this file, a second the declarations among them.
ModuleElision::ModuleElision(const Vec<ModuleItem>& items, std::span<const Id> used)
    : decls_(std::make_unique<DeclarationCollector>()) {
  DeclarationCollector& decls = *decls_;
  absl::InlinedVector<const Ident*, 32> keys;
  absl::InlinedVector<const Decl*, 4> namespaces;
  size_t default_exprs = 0;
  // Namespaces are set aside so that the second round of key gathering visits just them instead of
  // all items.
  auto note_namespace = [&](const Decl& d) {
    if (d.is_ts_module()) namespaces.push_back(&d);
  };
  for (const ModuleItem& item : items) {
    if (const Stmt* s = item.get_stmt()) {
      if (const Decl* d = s->get_decl()) note_namespace(*d);
      continue;
    }
    const ModuleDecl& md = item.as_module_decl();
    switch (md.kind()) {
      case ModuleDecl::Kind::Import:
        add_import_locals(md.as_import(), keys);
        break;
      case ModuleDecl::Kind::TsImportEquals:
        keys.push_back(&md.as_ts_import_equals()->id);
        break;
      case ModuleDecl::Kind::ExportDecl:
        note_namespace(md.as_export_decl().decl);
        break;
      case ModuleDecl::Kind::ExportNamed: {
        const NamedExport& e = md.as_export_named();
        // Names in a re-export refer to the other module and need no local declaration.
        if (e.src) break;
        for (const ExportSpecifier& s : e.specifiers)
          if (const ExportNamedSpecifier* n = s.get_named())
            if (const Ident* orig = n->orig.get_ident()) decls.add_exported(to_id(*orig));
        break;
      }
      case ModuleDecl::Kind::ExportDefaultExpr:
        ++default_exprs;
        // `export default Foo` may name an interface, so Foo's declarations must be recorded.
        // Other expressions always stay.
        if (const Ident* id = md.as_export_default_expr().expr->get_ident())
          decls.add_exported(to_id(*id));
        break;
      default:
        break;
    }
  }
  queried_.reserve(keys.size());
  for (const Ident* k : keys) {
    Id id = to_id(*k);
    decls.note_asked(id);
    queried_.insert(id);
  }
  // These keys land in queried_ without their bits; the note_asked call over the whole set further
  // down adds them.
  for (const Decl* d : namespaces) collect_queried_in(*d, queried_);
  // Room for every key asked about: the set then never grows while the
  // stripping marks them.
  usage_.used_ids.reserve(queried_.size() + used.size());
  // Names handed in as used count from the start, so their imports survive without any reference
  // in the program.
  usage_.used_ids.insert(used.begin(), used.end());
  usage_.ask_only(queried_);
  // This points at a member of the same object, so the object must stay where it is for as long as
  // the collector is used.
  decls.queried = &queried_;
  if (queried_.empty() && decls.exported.empty()) {
    // Nothing is asked about: every default export stays.
    default_exprs_kept_.assign(default_exprs, true);
    return;
  }
  if (!namespaces.empty()) decls.note_asked(queried_);
  for (const ModuleItem& item : items) {
    decls.collect(item);
    const ModuleDecl* md = item.get_module_decl();
    if (const ExportDefaultExpr* d = md ? md->get_export_default_expr() : nullptr) {
      const Ident* id = d->expr->get_ident();
      // One entry per default export expression, in item order, to be read back by
      // next_default_expr.
      default_exprs_kept_.push_back(!id || !decls.only_type(to_id(*id)));
    }
  }
}

// Defined here, where DeclarationCollector is a complete type, as deleting it through the unique
// pointer requires.
ModuleElision::~ModuleElision() = default;

void ModuleElision::finish(Vec<ModuleItem>& items, uint8_t elision_mode,
                           std::vector<uint32_t>* positions) {
  // Must come before the filtering, which reads used_ids to judge imports and aliases.
  usage_.resolve_alias_chain();
  Elision elision{usage_, *decls_, elision_mode, default_exprs_kept_};
  if (!positions || positions->empty()) {
    retain(items, [&](ModuleItem& item) { return elision.keep_module_item(item); });
    return;
  }
  // Positions are ascending item indices, rewritten to where those items end up. With positions
  // {1, 3}, items 0 and 3 dropped and 1 and 2 kept, item 1 moves to index 0 and the result is {0}.
  uint32_t at = 0, kept = 0;
  size_t next = 0, out = 0;
  retain(items, [&](ModuleItem& item) {
    bool keep = elision.keep_module_item(item);
    if (next < positions->size() && (*positions)[next] == at) {
      // `out` never runs ahead of `next`, so no unread position is overwritten.
      if (keep) (*positions)[out++] = kept;
      ++next;
    }
    ++at;
    if (keep) ++kept;
    return keep;
  });
  positions->resize(out);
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
  // The usage walk covers the whole block, so it is made only when there is an alias to judge.
  if (has_alias) {
    // A collector of its own for each block: a use of the same name elsewhere does not keep an
    // alias here.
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
