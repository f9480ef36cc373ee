// `export v from "mod"`: the source's default export under a plain name.

#include "quarn/ecma/transforms/proposal/export_default_from.h"

#include <utility>

#include "quarn/ecma/ast/builder.h"

namespace quarn::transforms::proposal {

namespace b = ast::build;

namespace {

// Needs a source, a value export and at least one default specifier; `export { a } from "m"` and
// type-only exports pass through unchanged.
bool qualifies(const ast::ModuleItem& item) {
  if (!item.is_module_decl() || !item.as_module_decl().is_export_named()) return false;
  const ast::NamedExport& e = item.as_module_decl().as_export_named();
  if (!e.src || e.type_only) return false;
  for (const ast::ExportSpecifier& s : e.specifiers)
    if (s.is_default()) return true;
  return false;
}

}  // namespace

ExportDefaultFrom export_default_from() {
  return ExportDefaultFrom();
}

void ExportDefaultFrom::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  std::size_t count = 0;
  for (const ast::ModuleItem& item : items) count += qualifies(item);
  if (count == 0) return;
  ast::Vec<ast::ModuleItem> out;
  // An upper bound: each qualifying export turns into at most two statements.
  out.reserve(static_cast<uint32_t>(items.size() + count));
  for (ast::ModuleItem& item : items) {
    if (!qualifies(item)) {
      out.push_back(std::move(item));
      continue;
    }
    ast::NamedExport& e = item.as_module_decl().as_export_named();
    // `export v, * as ns from "mod"` becomes `export { default as v } from "mod"` and `export * as
    // ns from "mod"`, because a namespace specifier cannot share a clause with named ones. `first`
    // is never empty, since a qualifying export has a default specifier and that goes there.
    ast::Vec<ast::ExportSpecifier> first;
    ast::Vec<ast::ExportSpecifier> second;
    bool namespace_seen = false;
    for (ast::ExportSpecifier& s : e.specifiers) {
      if (s.is_default()) {
        const ast::Ident& v = s.as_default().exported;
        first.push_back(b::export_specifier_named(
            ast::ModuleExportName(b::ident("default", {.span = v.span, .ctxt = v.ctxt})),
            {.exported = ast::ModuleExportName(v)}));
      } else if (s.is_namespace()) {
        namespace_seen = true;
        second.push_back(std::move(s));
      } else if (namespace_seen) {
        // Specifiers after the namespace follow it into the second statement, which keeps the
        // source order.
        second.push_back(std::move(s));
      } else {
        first.push_back(std::move(s));
      }
    }
    // The source is cloned because the second statement, if there is one, takes the original.
    out.push_back(b::module_item_module_decl(b::module_decl_export_named(
        {.span = e.span, .specifiers = std::move(first), .src = ast::clone(*e.src)})));
    if (!second.empty())
      out.push_back(
          b::module_item_module_decl(b::module_decl_export_named({.span = e.span,
                                                                  .specifiers = std::move(second),
                                                                  .src = std::move(e.src),
                                                                  .with = std::move(e.with)})));
  }
  // Replaces the list in one go; the old items have been moved from by now.
  items = std::move(out);
}

}  // namespace quarn::transforms::proposal
