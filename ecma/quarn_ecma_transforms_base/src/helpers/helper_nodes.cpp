/*
 * Builds the import, the `require` variable and the member access that connect a file to a helper
 * kept in a module of its own. Each function makes a new tree from its arguments and touches no
 * shared state. The contexts matter as much as the names: a reference finds its helper only if
 * both match the local name declared here.
 */
#include "helpers/helper_nodes.h"

namespace quarn::helpers::nodes {
namespace {

// A string literal without raw text: the printer quotes it itself.
ast::Str path_literal(std::string_view path) {
  return ast::Str(Span(), Atom(path), ast::None);
}

}  // namespace

ast::ModuleItem import_underscore(std::string_view ident, SyntaxContext helper_ctxt,
                                  std::string_view path) {
  ast::Vec<ast::ImportSpecifier> specifiers;
  // Only the local name carries `helper_ctxt`; `_` is the module's export name and keeps the empty
  // context.
  specifiers.push_back(ast::ImportNamedSpecifier(
      Span(), ast::Ident(Span(), helper_ctxt, Atom(ident), false),
      ast::ModuleExportName(ast::Ident(Span(), SyntaxContext::empty(), Atom("_"), false)), false));
  return ast::ModuleItem(ast::ModuleDecl(
      ast::ImportDecl(Span(), std::move(specifiers), ast::Box<ast::Str>::make(path_literal(path)),
                      false, ast::None, ast::ImportPhase::Evaluation)));
}

ast::Stmt require_var(std::string_view ident, SyntaxContext helper_ctxt, SyntaxContext require_ctxt,
                      std::string_view path) {
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(
      ast::ExprOrSpread(ast::None, ast::Box<ast::Expr>::make(ast::Lit(path_literal(path)))));
  // `require` has its own context, because it must name the global function and not a helper
  // binding.
  ast::Box<ast::Expr> callee =
      ast::Box<ast::Expr>::make(ast::Ident(Span(), require_ctxt, Atom("require"), false));
  ast::Box<ast::Expr> call = ast::Box<ast::Expr>::make(ast::CallExpr(
      Span(), SyntaxContext::empty(), ast::Callee(std::move(callee)), std::move(args), ast::None));
  ast::Vec<ast::VarDeclarator> decls;
  decls.push_back(ast::VarDeclarator(
      Span(),
      ast::Pat(ast::BindingIdent(ast::Ident(Span(), helper_ctxt, Atom(ident), false), ast::None)),
      std::move(call), false));
  return ast::Stmt(ast::Decl(ast::Box<ast::VarDecl>::make(
      Span(), SyntaxContext::empty(), ast::VarDeclKind::Var, false, std::move(decls))));
}

ast::Expr underscore_member(const ast::Ident& ident, Span span) {
  // The copy keeps symbol and context, so it still refers to the helper's variable; only the outer
  // member takes `span`.
  ast::Box<ast::Expr> object =
      ast::Box<ast::Expr>::make(ast::Ident(Span(), ident.ctxt, ident.sym, ident.optional));
  return ast::Expr(
      ast::MemberExpr(span, std::move(object), ast::MemberProp(ast::IdentName(Span(), Atom("_")))));
}

}  // namespace quarn::helpers::nodes
