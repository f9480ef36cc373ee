#pragma once
// Identifiers spelled like the sixteen words ES3 reserved and later editions
// gave back (`int`, `char`, `goto` ...) get a leading underscore. Imported
// and exported names stay as written: an exported declaration whose name
// changes is exported again under its old name.

#include "quarn/ecma/utils/reserved_word_renamer.h"

namespace quarn::compat::es3 {

bool is_es3_reserved_word(std::string_view name);

// Shorthand properties keep their key, quoted as ES3 needs it: `{ int }`
// becomes `{ "int": _int }`.
class Es3ReservedWords : public utils::ReservedWordRenamer {
 public:
  explicit Es3ReservedWords(bool keep_import_ident)
      : ReservedWordRenamer(KeyStyle::Str), keep_import_ident_(keep_import_ident) {}

  void visit_mut_export_named_specifier(ast::ExportNamedSpecifier& s) override;
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;

 private:
  bool renamed(std::string_view name) const override;

  bool keep_import_ident_;
};

Es3ReservedWords reserved_words_pass(bool keep_import_ident);

}  // namespace quarn::compat::es3
