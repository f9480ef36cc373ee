// Shorthand properties and methods as key-value properties.

#include "quarn/ecma/compat/es2015/shorthand_property.h"

#include <utility>

#include "quarn/ecma/ast/builder.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;

void ShorthandPropertyHooks::exit_prop(ast::Prop& p) {
  if (p.is_shorthand()) {
    ast::Ident id = p.as_shorthand();
    ast::PropName key =
        id.sym == "__proto__"
            ? b::prop_name_computed(ast::Box<ast::Expr>(b::expr_lit(b::lit_str("__proto__"))),
                                    {.span = id.span})
            : b::prop_name_ident(id.sym, {.span = id.span});
    p = b::prop_key_value(std::move(key), ast::Box<ast::Expr>(ast::Expr(std::move(id))));
    return;
  }
  if (!p.is_method()) return;
  ast::MethodProp& m = p.as_method();
  ast::PropName key = std::move(m.key);
  // Written `__proto__() {}` or `"__proto__"() {}`, the method is an own
  // property; as `__proto__: function` it would set the prototype.
  if (key.is_ident() && key.as_ident().sym == "__proto__") {
    Span span = key.as_ident().span;
    key = b::prop_name_computed(ast::Box<ast::Expr>(b::expr_lit(b::lit_str("__proto__"))),
                                {.span = span});
  } else if (key.is_str() && key.as_str().value == "__proto__") {
    Span span = key.as_str().span;
    key = b::prop_name_computed(ast::Box<ast::Expr>(b::expr_lit(ast::Lit(std::move(key.as_str())))),
                                {.span = span});
  }
  ast::Box<ast::Expr> value(b::expr_fn(std::move(m.function)));
  p = b::prop_key_value(std::move(key), std::move(value));
}

}  // namespace quarn::compat::es2015
