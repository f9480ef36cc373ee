// Quotes member properties that ES3 does not accept after a dot.

#include "quarn/ecma/compat/es3/member_expr_lits.h"

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/compat/es3/reserved_word.h"
#include "quarn/ecma/compat/es3/words.h"
#include "quarn/ecma/utils/alias.h"

namespace quarn::compat::es3 {

namespace b = ast::build;

void MemberExprLitsHooks::exit_member_expr(ast::MemberExpr& m) {
  // Computed and private properties pass through: in `a[b.if]` only the inner `b.if` changes.
  if (!m.prop.is_ident()) return;
  ast::IdentName& n = m.prop.as_ident();
  std::string_view s = n.sym.str();
  // `n` refers into `m.prop`, so the literal takes its name and span before the assignment
  // replaces that node; `n` is dead afterwards. The last test catches names outside the lists,
  // such as `eval`.
  if (is_reserved_word(s) || s == "await" || is_strict_reserved_word(s) ||
      is_es3_reserved_word(s) || !utils::is_valid_binding_name(n.sym))
    m.prop = b::member_prop_computed(
        ast::Box<ast::Expr>(b::expr_lit(b::lit_str(n.sym, {.span = n.span}))), {.span = n.span});
}

}  // namespace quarn::compat::es3
