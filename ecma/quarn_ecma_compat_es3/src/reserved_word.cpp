// Renames identifiers spelled like ES3's reserved words, keeping the names
// other modules see.

#include "quarn/ecma/compat/es3/reserved_word.h"

#include <string>
#include <utility>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "quarn/ecma/utils/reserved_word_renamer.h"

namespace quarn::compat::es3 {

namespace b = ast::build;

namespace {

using Keys = utils::ReservedWordRenamer::KeyStyle;

// Pairs a declaration's present name with the one it was exported under: `_int`, once `int`, gives
// `_int as int`, while an unchanged `a` gives plain `a`.
ast::ExportSpecifier re_export(const ast::Ident& renamed_id, Atom old_name) {
  if (renamed_id.sym == old_name)
    return b::export_specifier_named(ast::ModuleExportName(renamed_id));
  ast::Ident exported = renamed_id;
  exported.sym = old_name;
  return b::export_specifier_named(ast::ModuleExportName(renamed_id),
                                   {.exported = ast::ModuleExportName(exported)});
}

}  // namespace

bool Es3ReservedWordsHooks::renamed(std::string_view name) const {
  // With the flag set, the name `import` is exempt whatever the word list says.
  return !(keep_import_ident_ && name == "import") && is_es3_reserved_word(name);
}

void Es3ReservedWordsHooks::enter_ident(ast::Ident& i) {
  // Reaches bindings, references and labels alike, so `goto:` and `break goto` change together.
  // Names after a dot and plain keys are `IdentName` nodes and do not come here.
  if (renamed(i.sym.str())) i.sym = Atom("_" + i.sym.to_string());
}

void Es3ReservedWordsHooks::enter_import_named_specifier(ast::ImportNamedSpecifier& s) {
  // The walk must not go on into the specifier, or the name the other module gives would be
  // renamed too.
  skip_subtree();
  if (!renamed(s.local.sym.str())) return;
  // Copied before the local name changes: `import { byte }` becomes `import { byte as _byte }`. An
  // import that already has an `as` keeps its imported name.
  if (!s.imported) s.imported = ast::ModuleExportName(s.local);
  enter_ident(s.local);
}

void Es3ReservedWordsHooks::enter_export_named_specifier(ast::ExportNamedSpecifier& s) {
  skip_subtree();
  if (!s.orig.is_ident() || !is_es3_reserved_word(s.orig.as_ident().sym.str())) return;
  // The outside name is fixed first, then the local one changes: `export { int }` becomes `export
  // { _int as int }`, and `export { int as y }` becomes `export { _int as y }`.
  if (!s.exported) s.exported = ast::ModuleExportName(s.orig.as_ident());
  enter_ident(s.orig.as_ident());
}

void Es3ReservedWordsHooks::enter_prop(ast::Prop& p) {
  if (!p.is_shorthand() || !renamed(p.as_shorthand().sym.str())) return;
  skip_subtree();
  // A copy, because assigning to `p` below destroys the shorthand it came from. The old name is
  // kept apart as the key.
  ast::Ident value = p.as_shorthand();
  Atom name = value.sym;
  enter_ident(value);
  p = utils::keep_key(name, value, Keys::Str);
}

// The default value, if any, is walked in the pattern that replaces the
// property.
void Es3ReservedWordsHooks::enter_object_pat_prop(ast::ObjectPatProp& p) {
  if (!p.is_assign() || !renamed(p.as_assign().key.id.sym.str())) return;
  ast::AssignPatProp& a = p.as_assign();
  // The binding is cloned so that `a` still holds the old name for the key: `{ short = 1 }`
  // becomes `{ "short": _short = 1 }`.
  ast::BindingIdent id = ast::clone(a.key);
  enter_ident(id.id);
  p = utils::keep_key(a, std::move(id), Keys::Str);
}

void Es3ReservedWordsHooks::enter_jsx_element_name(ast::JSXElementName& n) {
  if (n.is_ident() && !n.as_ident().sym.empty()) {
    char c = n.as_ident().sym.str()[0];
    if (c >= 'a' && c <= 'z') skip_subtree();
  }
}

void Es3ReservedWordsHooks::enter_module_item(ast::ModuleItem& item) {
  if (!item.is_module_decl()) return;
  ast::ModuleDecl& d = item.as_module_decl();
  if (d.is_export_named() && d.as_export_named().src) return skip_subtree();  // another module's
  if (!d.is_export_decl()) return;
  ast::Decl& decl = d.as_export_decl().decl;
  // The old names are taken on entry, since the walk of the declaration renames them before the
  // exit hook runs.
  std::vector<Atom> old_names;
  if (decl.is_fn() && is_es3_reserved_word(decl.as_fn().ident.sym.str())) {
    old_names.push_back(decl.as_fn().ident.sym);
  } else if (decl.is_class() && is_es3_reserved_word(decl.as_class().ident.sym.str())) {
    old_names.push_back(decl.as_class().ident.sym);
  } else if (decl.is_var()) {
    // Any name that changes: the declaration is exported again as a whole,
    // every name under the one it had.
    bool any = false;
    for (ast::VarDeclarator& v : decl.as_var()->decls)
      utils::for_each_pat_binding_ident(
          v.name, [&](ast::Ident& id) { any |= is_es3_reserved_word(id.sym.str()); });
    // One changed name makes the whole declaration lose its `export`, so the unchanged names are
    // recorded too: `export var int = 1, a = 2` records `int` and `a`.
    if (any)
      for (ast::VarDeclarator& v : decl.as_var()->decls)
        utils::for_each_pat_binding_ident(v.name,
                                          [&](ast::Ident& id) { old_names.push_back(id.sym); });
  }
  if (old_names.empty()) return;
  // `decl` lives inside `item`, so it is moved out before `item` is overwritten with the plain
  // statement.
  ast::Decl moved = take(decl);
  item = b::module_item_stmt(b::stmt_decl(std::move(moved)));
  old_names_ = std::move(old_names);
}

void Es3ReservedWordsHooks::exit_module_item(ast::ModuleItem& item) {
  if (!old_names_) return;
  std::vector<Atom> old_names = std::move(*old_names_);
  old_names_.reset();
  std::vector<ast::Ident> now;
  // A set `old_names_` means the entry hook made this item a declaration statement; the accessors
  // here rely on it still being one.
  const ast::Decl& kept = item.as_stmt().as_decl();
  if (kept.is_fn()) {
    now.push_back(kept.as_fn().ident);
  } else if (kept.is_class()) {
    now.push_back(kept.as_class().ident);
  } else {
    for (ast::VarDeclarator& v : kept.as_var()->decls)
      utils::for_each_pat_binding_ident(v.name, [&](ast::Ident& id) { now.push_back(id); });
  }
  // Old and new names pair by position. Both lists come from the same traversal of the
  // declarators, and renaming a binding in a pattern keeps its place.
  for (size_t i = 0; i < now.size() && i < old_names.size(); ++i)
    specifiers_.push_back(re_export(now[i], old_names[i]));
}

void Es3ReservedWordsHooks::exit_module_items(ast::Vec<ast::ModuleItem>& items) {
  if (specifiers_.empty()) return;
  // One export at the end of the module serves all the split declarations, so `_int as int` and
  // `_char as char` from two statements share a list.
  items.push_back(
      b::module_item_module_decl(b::module_decl_export_named({.specifiers = take(specifiers_)})));
}

}  // namespace quarn::compat::es3
