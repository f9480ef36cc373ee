// The few nodes the rename operator builds. Callers hold the operator's arena
// lock (pool jobs share the caller's arena).

#include "rename/operator.h"

namespace quarn::transforms::rename_detail {

using namespace ast;

// {a} -> {a: a1}
Prop make_key_value_prop(Arena& arena, const Ident& key, Ident value) {
  return Prop(KeyValueProp(PropName(IdentName(key.span, key.sym)),
                           Box<Expr>::make_in(arena, Expr(std::move(value)))));
}

// {a = 1} -> {a: a1 = 1}; `prop.key` is already renamed, `key` is as it was.
ObjectPatProp make_key_value_pat_prop(Arena& arena, AssignPatProp& prop, const Ident& key) {
  Pat binding(std::move(prop.key));
  Pat value = prop.value ? Pat(AssignPat(prop.span, Box<Pat>::make_in(arena, std::move(binding)),
                                         std::move(*prop.value)))
                         : std::move(binding);
  return ObjectPatProp(KeyValuePatProp(PropName(IdentName(key.span, key.sym)),
                                       Box<Pat>::make_in(arena, std::move(value))));
}

// export { a1 as a, b1 as b }
ModuleItem make_named_export(Arena& arena, Span span,
                             const std::vector<std::pair<Ident, Ident>>& exported_as) {
  Vec<ExportSpecifier> specifiers;
  specifiers.reserve_in(arena, static_cast<uint32_t>(exported_as.size()));
  for (const auto& [old_ident, new_ident] : exported_as)
    specifiers.push_back_in(
        arena, ExportSpecifier(ExportNamedSpecifier(Span(), ModuleExportName(new_ident),
                                                    ModuleExportName(old_ident), false)));
  return ModuleItem(ModuleDecl(NamedExport(span, std::move(specifiers), None, false, None)));
}

// class C {} -> let C1 = class C {}
Decl make_let_class(Arena& arena, Span span, Ident name, ClassExpr cls) {
  Vec<VarDeclarator> decls;
  decls.push_back_in(arena, VarDeclarator(span, Pat(BindingIdent(std::move(name), None)),
                                          Box<Expr>::make_in(arena, Expr(std::move(cls))), false));
  return Decl(Box<VarDecl>::make_in(
      arena, VarDecl(span, SyntaxContext::empty(), VarDeclKind::Let, false, std::move(decls))));
}

}  // namespace quarn::transforms::rename_detail
