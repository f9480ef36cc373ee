#pragma once
// The renaming both reserved-word passes do: an identifier whose name the
// pass calls reserved gets a leading underscore, while the names other code
// sees stay as written (a shorthand property or pattern keeps its key, an
// import keeps the name it imports, a lowercase JSX tag is a string).

#include <string_view>

#include "quarn/ecma/visit/leaves.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::utils {

class ReservedWordRenamer : public ast::LeafSkippingVisitMut<ast::NoTypesVisitMut> {
 public:
  // How the kept key of a shorthand is written: `{ yield: _yield }` or, for
  // engines that refuse reserved words as bare keys, `{ "int": _int }`.
  enum class KeyStyle { Ident, Str };

  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_member_expr(ast::MemberExpr& m) override;
  void visit_mut_call_expr(ast::CallExpr& c) override;
  void visit_mut_bin_expr(ast::BinExpr& b) override;
  void visit_mut_ident(ast::Ident& i) override;
  void visit_mut_import_named_specifier(ast::ImportNamedSpecifier& s) override;
  void visit_mut_prop(ast::Prop& p) override;
  void visit_mut_object_pat_prop(ast::ObjectPatProp& p) override;
  void visit_mut_jsx_element_name(ast::JSXElementName& n) override;

 protected:
  explicit ReservedWordRenamer(KeyStyle keys) : keys_(keys) {}
  // Whether an identifier spelled `name` is renamed here.
  virtual bool renamed(std::string_view name) const = 0;

 private:
  KeyStyle keys_;
};

// How a shorthand whose name is renamed keeps its key, given its identifier
// after the renaming (the ES3 member of the shared walk uses these too):
//   { int }       { int: _int }       (KeyStyle::Str: { "int": _int })
//   { int = v }   { int: _int = v }   (the default value moved as it is)
ast::Prop keep_key(Atom name, ast::Ident renamed, ReservedWordRenamer::KeyStyle keys);
ast::ObjectPatProp keep_key(ast::AssignPatProp& p, ast::BindingIdent renamed,
                            ReservedWordRenamer::KeyStyle keys);

}  // namespace quarn::utils
