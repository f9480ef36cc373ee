#pragma once
// Identifiers spelled like the sixteen words ES3 reserved and later editions
// gave back (`int`, `char`, `goto` ...) get a leading underscore. Imported
// and exported names stay as written: an exported declaration whose name
// changes is exported again under its old name.

#include "quarn/ecma/utils/no_types.h"

namespace quarn::compat::es3 {

bool is_es3_reserved_word(std::string_view name);

class Es3ReservedWords : public utils::NoTypesVisitMut {
 public:
  explicit Es3ReservedWords(bool keep_import_ident) : keep_import_ident_(keep_import_ident) {}

  void visit_mut_ident(ast::Ident& i) override;
  void visit_mut_import_named_specifier(ast::ImportNamedSpecifier& s) override;
  void visit_mut_export_named_specifier(ast::ExportNamedSpecifier& s) override;
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  // Shorthand properties keep their key, quoted as ES3 needs it: `{ int }`
  // becomes `{ "int": _int }`.
  void visit_mut_prop(ast::Prop& p) override;
  void visit_mut_object_pat_prop(ast::ObjectPatProp& p) override;
  // A lowercase JSX tag is a string, not a reference.
  void visit_mut_jsx_element_name(ast::JSXElementName& n) override;

 private:
  bool keep_import_ident_;
};

Es3ReservedWords reserved_words_pass(bool keep_import_ident);

}  // namespace quarn::compat::es3
