#pragma once
// Visitors over the identifiers that match an identifier key: replace them by
// one identifier, rename them through a map, move them to other contexts, or
// find one. All four see identifiers at the same positions: every binding and
// reference, labels, import and export names, declaration names; never
// member or property names, JSX attribute names or TypeScript types. No
// visitor looks at scopes: the key alone decides.

#include <cstddef>
#include <cstdint>

#include <absl/container/flat_hash_map.h>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::utils {

// The hash of an identifier key: the atom's own hash mixed with the context
// by a multiplicative rule, so no name text is read.
struct IdHash {
  std::size_t operator()(const ast::Id& id) const {
    constexpr uint64_t k = 0x517cc1b727220a95ull;
    uint64_t h = id.sym.hash() * k;
    h = (((h << 5) | (h >> 59)) ^ id.ctxt.value) * k;
    return static_cast<std::size_t>(h);
  }
};

template <class V>
using IdMap = absl::flat_hash_map<ast::Id, V, IdHash>;

// Every identifier with the key `from` becomes a copy of `to` (name, span,
// context, optional flag). { x } becomes { x: y }, keeping the key.
class IdentReplacer : public ast::NoTypesVisitMut {
 public:
  IdentReplacer(ast::Id from, const ast::Ident& to) : from(std::move(from)), to(to) {}
  ast::Id from;
  const ast::Ident& to;

  void visit_mut_ident(ast::Ident& n) override;
  void visit_mut_prop(ast::Prop& n) override;
  void visit_mut_ts_module_ref(ast::TsModuleRef&) override {}
};

// Identifiers whose key is in the map take the mapped name and context; span
// and optional flag stay. Shorthand properties and pattern members and
// export specifiers without "as" keep the name they expose.
class IdRenamer : public ast::NoTypesVisitMut {
 public:
  explicit IdRenamer(const IdMap<ast::Id>& map) : map(map) {}
  const IdMap<ast::Id>& map;

  void visit_mut_ident(ast::Ident& n) override;
  void visit_mut_prop(ast::Prop& n) override;
  void visit_mut_object_pat_prop(ast::ObjectPatProp& n) override;
  void visit_mut_export_named_specifier(ast::ExportNamedSpecifier& n) override;
  void visit_mut_ts_module_ref(ast::TsModuleRef&) override {}
};

// Identifiers whose key is in the map take the mapped context.
class CtxtRemapper : public ast::NoTypesVisitMut {
 public:
  explicit CtxtRemapper(const IdMap<SyntaxContext>& map) : map(map) {}
  const IdMap<SyntaxContext>& map;

  void visit_mut_ident(ast::Ident& n) override;
  void visit_mut_ts_module_ref(ast::TsModuleRef&) override {}
};

// Whether an identifier with the key `id` occurs.
class IdentUsageFinder : public ast::NoTypesVisit {
 public:
  explicit IdentUsageFinder(const ast::Id& id) : id(id) {}
  const ast::Id& id;
  bool found = false;

  void visit_ident(const ast::Ident& n) override;
  void visit_ts_module_ref(const ast::TsModuleRef&) override {}
};

template <class Node>
bool ident_is_used(const Node& n, const ast::Id& id) {
  IdentUsageFinder f(id);
  ast::visit_with(n, f);
  return f.found;
}

}  // namespace quarn::utils
