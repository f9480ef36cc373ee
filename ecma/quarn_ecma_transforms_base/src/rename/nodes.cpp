// The few nodes the rename operator builds, in the current arena (the
// operator sets it: a pool job without an arena of its own shares the
// caller's behind a lock).

#include "quarn/ecma/ast/builder.h"
#include "rename/operator.h"

namespace quarn::transforms::rename_detail {

using namespace ast;
namespace b = ast::build;

// {a} -> {a: a1}
Prop make_key_value_prop(const Ident& key, Ident value) {
  return b::prop_key_value(b::prop_name_ident(key.sym, {.span = key.span}),
                           Box<Expr>(Expr(std::move(value))));
}

// {a = 1} -> {a: a1 = 1}; `prop.key` is already renamed, `key` is as it was.
ObjectPatProp make_key_value_pat_prop(AssignPatProp& prop, const Ident& key) {
  Pat value = prop.value ? b::pat_assign(Box<Pat>(Pat(std::move(prop.key))), take(*prop.value),
                                         {.span = prop.span})
                         : Pat(std::move(prop.key));
  return b::object_pat_prop_key_value(b::prop_name_ident(key.sym, {.span = key.span}),
                                      Box<Pat>(std::move(value)));
}

// export { a1 as a, b1 as b }
ModuleItem make_named_export(Span span, const std::vector<std::pair<Ident, Ident>>& exported_as) {
  Vec<ExportSpecifier> specifiers;
  specifiers.reserve(static_cast<uint32_t>(exported_as.size()));
  for (const auto& [old_ident, new_ident] : exported_as)
    specifiers.push_back(b::export_specifier_named(ModuleExportName(new_ident),
                                                   {.exported = ModuleExportName(old_ident)}));
  return b::module_item_module_decl(
      b::module_decl_export_named({.span = span, .specifiers = std::move(specifiers)}));
}

// class C {} -> let C1 = class C {}
Decl make_let_class(Span span, Ident name, ClassExpr cls) {
  Vec<VarDeclarator> decls;
  decls.push_back(b::var_declarator(Pat(BindingIdent(std::move(name), None)),
                                    {.span = span, .init = Box<Expr>(Expr(std::move(cls)))}));
  return b::decl_var(
      Box<VarDecl>::make(b::var_decl(VarDeclKind::Let, {.span = span, .decls = std::move(decls)})));
}

}  // namespace quarn::transforms::rename_detail
