// Splits namespace re-exports into an import and a local export.

#include "quarn/ecma/compat/es2020/export_namespace_from.h"

#include <string>
#include <utility>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::compat::es2020 {

namespace b = ast::build;

namespace {

// Selects the declarations to split: those with a source and at least one namespace specifier.
// Type-only exports pass through untouched. It is asked twice per item, once to count and once to
// rewrite, so the second call has to come before the item is moved from.
bool matches(const ast::ModuleItem& item) {
  if (!item.is_module_decl() || !item.as_module_decl().is_export_named()) return false;
  const ast::NamedExport& e = item.as_module_decl().as_export_named();
  if (!e.src || e.type_only) return false;
  for (const ast::ExportSpecifier& s : e.specifiers)
    if (s.is_namespace()) return true;
  return false;
}

// "_" and the exported name. A string name that is no identifier ('a-b')
// has every character outside [A-Za-z0-9_$] replaced by "_" (non-ASCII
// letters included): the local is private, so only its validity matters.
std::string local_name(const ast::ModuleExportName& n) {
  std::string text =
      n.is_ident() ? std::string(n.as_ident().sym.str()) : std::string(n.as_str().value.str());
  // The leading "_" keeps the result a valid identifier even for a reserved word or a leading
  // digit: `default` gives `_default` and '1-x' gives `_1_x`. The loop works on bytes, so a letter
  // of two UTF-8 bytes becomes two underscores.
  std::string out = "_";
  for (char c : text) {
    bool keep = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '_' || c == '$';
    out += keep ? c : '_';
  }
  return out;
}

}  // namespace

ExportNamespaceFrom export_namespace_from() {
  return ExportNamespaceFrom();
}

void ExportNamespaceFrom::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  std::size_t count = 0;
  for (const ast::ModuleItem& item : items) count += matches(item);
  if (count == 0) return;
  ast::Vec<ast::ModuleItem> out;
  // Each match becomes an import plus an export, hence one extra slot per match; a third item for
  // leftover specifiers is not counted here.
  out.reserve(static_cast<uint32_t>(items.size() + count));
  for (ast::ModuleItem& item : items) {
    if (!matches(item)) {
      out.push_back(std::move(item));
      continue;
    }
    ast::NamedExport& e = item.as_module_decl().as_export_named();
    ast::Vec<ast::ImportSpecifier> imports;
    ast::Vec<ast::ExportSpecifier> exports;
    ast::Vec<ast::ExportSpecifier> rest;
    for (ast::ExportSpecifier& s : e.specifiers) {
      if (!s.is_namespace()) {
        rest.push_back(std::move(s));
        continue;
      }
      ast::ExportNamespaceSpecifier& ns = s.as_namespace();
      // The fresh mark keeps locals apart when their texts meet, as 'a-b' and 'a_b' both give
      // `_a_b`. The import and the export must share this one identifier to refer to the same
      // binding.
      ast::Ident local = b::ident(Atom(local_name(ns.name)),
                                  {.ctxt = SyntaxContext::empty().apply_mark(Mark::make())});
      imports.push_back(b::import_specifier_namespace(local, {.span = ns.span}));
      exports.push_back(b::export_specifier_named(
          ast::ModuleExportName(local), {.span = ns.span, .exported = std::move(ns.name)}));
    }
    b::ImportDeclOpts import_opts{.span = e.span, .specifiers = std::move(imports)};
    // The attributes and the source are cloned here because the leftover export below takes the
    // originals.
    if (e.with) import_opts.with = ast::clone(*e.with);
    out.push_back(b::module_item_module_decl(
        b::module_decl_import(ast::Box<ast::Str>(ast::clone(**e.src)), ast::ImportPhase::Evaluation,
                              std::move(import_opts))));
    out.push_back(b::module_item_module_decl(
        b::module_decl_export_named({.span = e.span, .specifiers = std::move(exports)})));
    // Ordinary specifiers still re-export from the source: `export * as ns, { x } from "mod"` ends
    // as an import, a local export of `ns`, and `export { x } from "mod"`.
    if (!rest.empty())
      out.push_back(
          b::module_item_module_decl(b::module_decl_export_named({.span = e.span,
                                                                  .specifiers = std::move(rest),
                                                                  .src = take(e.src),
                                                                  .with = take(e.with)})));
  }
  items = std::move(out);
}

}  // namespace quarn::compat::es2020
