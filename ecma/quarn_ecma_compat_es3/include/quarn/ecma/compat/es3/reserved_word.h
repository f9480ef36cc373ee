#pragma once
// Identifiers spelled like the sixteen words ES3 reserved and later editions
// gave back (`int`, `char`, `goto` ...) get a leading underscore. Imported
// and exported names stay as written: an exported declaration whose name
// changes is exported again under its old name.

#include <optional>
#include <string_view>
#include <vector>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/alias.h"
#include "quarn/ecma/visit/hooks_pass.h"

namespace quarn::compat::es3 {

using utils::is_es3_reserved_word;

// Shorthand properties keep their key, quoted as ES3 needs it: `{ int }`
// becomes `{ "int": _int }`. A lowercase JSX tag is a string, and a name
// another module gives (`export { a } from "m"`, `import { int as b }`)
// stays.
class Es3ReservedWordsHooks : public ast::HookMember {
 public:
  explicit Es3ReservedWordsHooks(bool keep_import_ident) : keep_import_ident_(keep_import_ident) {}

  void enter_ident(ast::Ident& i);
  void enter_import_named_specifier(ast::ImportNamedSpecifier& s);
  void enter_export_named_specifier(ast::ExportNamedSpecifier& s);
  void enter_prop(ast::Prop& p);
  void enter_object_pat_prop(ast::ObjectPatProp& p);
  void enter_jsx_element_name(ast::JSXElementName& n);
  void enter_module_item(ast::ModuleItem& item);
  void exit_module_item(ast::ModuleItem& item);
  void exit_module_items(ast::Vec<ast::ModuleItem>& items);

 private:
  bool renamed(std::string_view name) const;

  bool keep_import_ident_;
  // The names the exported declaration being walked had, when one changes.
  std::optional<std::vector<Atom>> old_names_;
  // What the module exports again at its end.
  ast::Vec<ast::ExportSpecifier> specifiers_;
};

using Es3ReservedWords = ast::HooksPass<Es3ReservedWordsHooks>;

// Inline, so that only its users build the walk of the member alone (the
// chain runs it in its group's walk).
inline Es3ReservedWords reserved_words_pass(bool keep_import_ident) {
  return Es3ReservedWords(
      ast::HookChain<Es3ReservedWordsHooks>(Es3ReservedWordsHooks(keep_import_ident)));
}

}  // namespace quarn::compat::es3
