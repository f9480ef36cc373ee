/*
 * Rewrites the module path of import declarations, import() calls and direct require() calls when
 * locked_path recognises it, and leaves the node alone when it does not. A new string node without
 * a source position takes the place of the old one.
 */
#include "quarn/plugins/lock_corejs_version.h"

namespace quarn::plugins {
namespace {

// `from` must not be empty, or `i` would never advance.
std::string replace_all(std::string_view text, std::string_view from, std::string_view to) {
  std::string out;
  size_t i = 0;
  while (true) {
    size_t at = text.find(from, i);
    if (at == std::string_view::npos) break;
    out.append(text.substr(i, at - i));
    out.append(to);
    i = at + from.size();
  }
  out.append(text.substr(i));
  return out;
}

}  // namespace

// The slash in the test keeps out the bare package name and names like "core-js-x/y", but the
// replacement then covers every occurrence in the path.
std::optional<std::string> locked_path(const LockCorejsVersion& options, std::string_view path) {
  if (path.starts_with("core-js/")) return replace_all(path, "core-js", options.corejs);
  if (path.starts_with("@quarn/helpers/"))
    return replace_all(path, "@quarn/helpers", options.quarn_helpers);
  return std::nullopt;
}

void LockCorejsVersionPass::visit_mut_import_decl(ast::ImportDecl& n) {
  if (std::optional<std::string> p = locked_path(options_, n.src->value.str()))
    n.src = ast::Box<ast::Str>::make(Span(), Atom(*p), ast::None);
}

void LockCorejsVersionPass::visit_mut_call_expr(ast::CallExpr& n) {
  bool path_call = n.callee.is_import();
  if (const ast::Box<ast::Expr>* callee = n.callee.get_expr()) {
    const ast::Ident* id = (*callee)->get_ident();
    path_call = id && id->sym == "require";
  }
  // A spread argument has no single path to pin.
  if (!path_call || n.args.empty() || n.args[0].spread) return;
  ast::Expr& arg = *n.args[0].expr;
  const ast::Lit* lit = arg.get_lit();
  const ast::Str* str = lit ? lit->get_str() : nullptr;
  if (!str) return;
  if (std::optional<std::string> p = locked_path(options_, str->value.str()))
    arg = ast::Expr(ast::Lit(ast::Str(Span(), Atom(*p), ast::None)));
}

}  // namespace quarn::plugins
