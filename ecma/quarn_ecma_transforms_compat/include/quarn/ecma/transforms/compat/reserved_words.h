#pragma once
// No identifier of the output is spelled like a reserved word: `yield`,
// `public`, `interface` ... (legal names in sloppy scripts) get a leading
// underscore. Property and member names, and the names of export lists,
// stay as written.

#include <string_view>

#include "quarn/ecma/utils/no_types.h"

namespace quarn::transforms::compat {

bool is_renamed_reserved_word(std::string_view name);

class ReservedWords : public utils::NoTypesVisitMut {
 public:
  void visit_mut_ident(ast::Ident& i) override;
  void visit_mut_named_export(ast::NamedExport& e) override;
  void visit_mut_import_named_specifier(ast::ImportNamedSpecifier& s) override;
  // Shorthand properties keep their key: `{ yield }` becomes `{ yield: _yield }`.
  void visit_mut_prop(ast::Prop& p) override;
  void visit_mut_object_pat_prop(ast::ObjectPatProp& p) override;
  // A lowercase JSX tag is a string, not a reference.
  void visit_mut_jsx_element_name(ast::JSXElementName& n) override;
};

ReservedWords reserved_words();

}  // namespace quarn::transforms::compat
