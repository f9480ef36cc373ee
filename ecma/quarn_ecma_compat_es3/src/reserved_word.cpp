// Renames identifiers spelled like ES3's reserved words, keeping the names
// other modules see.

#include "quarn/ecma/compat/es3/reserved_word.h"

#include <array>
#include <string>
#include <utility>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/pat_ids.h"

namespace quarn::compat::es3 {

namespace b = ast::build;

namespace {

constexpr std::array<std::string_view, 16> kWords = {
    "abstract", "boolean", "byte",   "char",  "double",       "final",  "float",     "goto",
    "int",      "long",    "native", "short", "synchronized", "throws", "transient", "volatile"};

ast::ExportSpecifier re_export(const ast::Ident& renamed_id, Atom old_name) {
  if (renamed_id.sym == old_name)
    return b::export_specifier_named(ast::ModuleExportName(renamed_id));
  ast::Ident exported = renamed_id;
  exported.sym = old_name;
  return b::export_specifier_named(ast::ModuleExportName(renamed_id),
                                   {.exported = ast::ModuleExportName(exported)});
}

}  // namespace

bool is_es3_reserved_word(std::string_view name) {
  if (name.size() < 3 || name.size() > 12) return false;
  for (std::string_view w : kWords)
    if (w == name) return true;
  return false;
}

Es3ReservedWords reserved_words_pass(bool keep_import_ident) {
  return Es3ReservedWords(keep_import_ident);
}

bool Es3ReservedWords::renamed(std::string_view name) const {
  return !(keep_import_ident_ && name == "import") && is_es3_reserved_word(name);
}

void Es3ReservedWords::visit_mut_export_named_specifier(ast::ExportNamedSpecifier& s) {
  if (!s.orig.is_ident() || !is_es3_reserved_word(s.orig.as_ident().sym.str())) return;
  if (!s.exported) s.exported = ast::ModuleExportName(s.orig.as_ident());
  visit_mut_ident(s.orig.as_ident());
}

void Es3ReservedWords::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  ast::Vec<ast::ExportSpecifier> specifiers;
  uint32_t n = items.size();
  for (uint32_t k = 0; k < n; ++k) {
    ast::ModuleItem& item = items[k];
    if (item.is_module_decl()) {
      ast::ModuleDecl& d = item.as_module_decl();
      if (d.is_export_named() && d.as_export_named().src) continue;  // another module's names
      if (d.is_export_decl()) {
        ast::Decl& decl = d.as_export_decl().decl;
        std::vector<Atom> old_names;
        if (decl.is_fn() && is_es3_reserved_word(decl.as_fn().ident.sym.str())) {
          old_names.push_back(decl.as_fn().ident.sym);
        } else if (decl.is_class() && is_es3_reserved_word(decl.as_class().ident.sym.str())) {
          old_names.push_back(decl.as_class().ident.sym);
        } else if (decl.is_var()) {
          // Any name that changes: the declaration is exported again as a
          // whole, every name under the one it had.
          bool any = false;
          for (ast::VarDeclarator& v : decl.as_var()->decls)
            utils::for_each_pat_binding_ident(
                v.name, [&](ast::Ident& id) { any |= is_es3_reserved_word(id.sym.str()); });
          if (any)
            for (ast::VarDeclarator& v : decl.as_var()->decls)
              utils::for_each_pat_binding_ident(
                  v.name, [&](ast::Ident& id) { old_names.push_back(id.sym); });
        }
        if (!old_names.empty()) {
          ast::Decl moved = take(decl);
          item = b::module_item_stmt(b::stmt_decl(std::move(moved)));
          visit_mut_module_item(item);
          std::vector<ast::Ident> now;
          const ast::Decl& kept = item.as_stmt().as_decl();
          if (kept.is_fn()) {
            now.push_back(kept.as_fn().ident);
          } else if (kept.is_class()) {
            now.push_back(kept.as_class().ident);
          } else {
            for (ast::VarDeclarator& v : kept.as_var()->decls)
              utils::for_each_pat_binding_ident(v.name, [&](ast::Ident& id) { now.push_back(id); });
          }
          for (size_t i = 0; i < now.size() && i < old_names.size(); ++i)
            specifiers.push_back(re_export(now[i], old_names[i]));
          continue;
        }
      }
    }
    visit_mut_module_item(item);
  }
  if (!specifiers.empty())
    items.push_back(b::module_item_module_decl(
        b::module_decl_export_named({.specifiers = std::move(specifiers)})));
}

}  // namespace quarn::compat::es3
