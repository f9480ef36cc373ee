// Sticky regular-expression literals as constructor calls.

#include "quarn/ecma/compat/es2015/sticky_regex.h"

#include <utility>

#include "quarn/ecma/ast/builder.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;

void StickyRegexHooks::exit_expr(ast::Expr& e) {
  if (!e.is_lit() || !e.as_lit().is_regex()) return;
  const ast::Regex& re = e.as_lit().as_regex();
  if (re.flags.str().find('y') == std::string_view::npos) return;
  Span span = re.span;
  ast::Expr callee = ast::Expr(ast::Ident(span, SyntaxContext::empty(), "RegExp", false));
  auto args = b::list<ast::ExprOrSpread>(
      b::expr_or_spread(ast::Box<ast::Expr>(b::expr_lit(b::lit_str(re.exp)))),
      b::expr_or_spread(ast::Box<ast::Expr>(b::expr_lit(b::lit_str(re.flags)))));
  e = b::expr_new(ast::Box<ast::Expr>(std::move(callee)), {.span = span, .args = std::move(args)});
}

}  // namespace quarn::compat::es2015
