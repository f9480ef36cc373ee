// Rewrites selected regular-expression literals into RegExp calls.

#include "quarn/ecma/compat/regexp_lowering.h"

#include <utility>

#include "quarn/ecma/ast/builder.h"

namespace quarn::compat {

namespace b = ast::build;

// The pass holds nothing but its configuration, so one built here carries no state from one
// program to the next.
RegExpLowering regexp_lowering(RegExpLoweringConfig config) {
  return RegExpLowering(config);
}

// One selected feature is enough. The opener of a named group also begins both lookbehind forms,
// so named_groups alone selects /(?<=a)b/, while lookbehind alone leaves /(?<x>a)/ as it is.
bool RegExpLowering::selected(std::string_view exp, std::string_view flags) const {
  auto has_flag = [&](char c) { return flags.find(c) != std::string_view::npos; };
  auto has = [&](std::string_view s) { return exp.find(s) != std::string_view::npos; };
  const RegExpLoweringConfig& c = config_;
  return (c.dot_all_flag && has_flag('s')) || (c.indices_flag && has_flag('d')) ||
         (c.lookbehind && (has("(?<=") || has("(?<!"))) || (c.named_groups && has("(?<")) ||
         (c.sticky_flag && has_flag('y')) || (c.property_escapes && (has("\\p{") || has("\\P{"))) ||
         (c.unicode_flag && has_flag('u')) || (c.unicode_sets_flag && has_flag('v'));
}

void RegExpLowering::visit_mut_expr(ast::Expr& e) {
  // Children go first, so a literal nested in arguments or a template is replaced before its
  // parent is looked at.
  ast::NoTypesVisitMut::visit_mut_expr(e);
  if (!e.is_lit() || !e.as_lit().is_regex()) return;
  ast::Regex& re = e.as_lit().as_regex();
  if (!selected(re.exp.str(), re.flags.str())) return;
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(b::expr_or_spread(ast::Box<ast::Expr>(b::expr_lit(b::lit_str(re.exp)))));
  // Without flags the call gets the pattern as its single argument.
  if (!re.flags.empty())
    args.push_back(b::expr_or_spread(ast::Box<ast::Expr>(b::expr_lit(b::lit_str(re.flags)))));
  // re refers into e, which the assignment below replaces, so the pattern, flags and span are read
  // from it beforehand.
  Span span = re.span;
  e = b::expr_call(b::callee_expr(ast::Box<ast::Expr>(b::expr_ident(Atom("RegExp")))),
                   {.span = span, .args = std::move(args)});
}

}  // namespace quarn::compat
