// Repeated property names made computed, object literal by object literal.

#include "quarn/ecma/compat/es2015/duplicate_keys.h"

#include <utility>

#include <absl/container/flat_hash_set.h>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/utils/js_number.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;

namespace {

using KeySet = absl::flat_hash_set<Atom>;

// Records the key in `set`; a repeated plain key becomes computed.
void key_step(ast::PropName& key, KeySet& set) {
  if (key.is_ident()) {
    ast::IdentName& id = key.as_ident();
    if (set.insert(id.sym).second) return;
    // The span is copied first because `id` refers into `key`, which the assignment overwrites. In
    // `{a: 1, a: 2}` the first `a` is only recorded and the second becomes `["a"]`.
    Span span = id.span;
    key = b::prop_name_computed(
        ast::Box<ast::Expr>(b::expr_lit(b::lit_str(id.sym, {.span = span}))), {.span = span});
  } else if (key.is_str()) {
    ast::Str& s = key.as_str();
    if (set.insert(s.value).second) return;
    Span span = s.span;
    key = b::prop_name_computed(ast::Box<ast::Expr>(b::expr_lit(ast::Lit(s))), {.span = span});
  } else if (key.is_num()) {
    // `1`, `1.0`, `0x1` and `"1"` name one property.
    const ast::Number& n = key.as_num();
    Atom name(utils::js_number_to_string(n.value));
    if (set.insert(name).second) return;
    Span span = n.span;
    // The computed key holds the normalized text as a string, so a repeated `0x1` comes out as
    // `["1"]`.
    key = b::prop_name_computed(ast::Box<ast::Expr>(b::expr_lit(b::lit_str(name, {.span = span}))),
                                {.span = span});
  } else if (key.is_computed()) {
    // The key stays as it is, but its text is recorded so that a later plain key of that name
    // counts as a repeat. A key rewritten by a first call also lands here on the second call,
    // which puts its name in the other set too.
    const ast::Expr& e = *key.as_computed().expr;
    if (e.is_lit() && e.as_lit().is_str()) set.insert(e.as_lit().as_str().value);
  }
}

}  // namespace

void DuplicateKeysHooks::exit_expr(ast::Expr& e) {
  if (!e.is_object()) return;
  // Getters are checked against `read_keys`, setters against `write_keys`, key-value pairs and
  // methods against both. So `get a` beside `set a` is no repeat, while `a: 1` after either of
  // them is.
  KeySet read_keys;
  KeySet write_keys;
  for (ast::PropOrSpread& ps : e.as_object().props) {
    // The names a spread brings in are not known here, so it records nothing.
    if (!ps.is_prop()) continue;
    ast::Prop& p = *ps.as_prop();
    switch (p.kind()) {
      case ast::Prop::Kind::Shorthand: {
        ast::Ident& id = p.as_shorthand();
        bool repeated = !read_keys.insert(id.sym).second || !write_keys.insert(id.sym).second;
        if (!repeated) break;
        Span span = id.span;
        // The identifier is moved out before `p` is replaced, since `id` refers into `p`. The key
        // is built from `value.sym` before `value` itself moves on: a repeated `a` becomes `["a"]:
        // a`.
        ast::Ident value = std::move(id);
        ast::PropName key = b::prop_name_computed(
            ast::Box<ast::Expr>(b::expr_lit(b::lit_str(value.sym))), {.span = span});
        p = b::prop_key_value(std::move(key), ast::Box<ast::Expr>(ast::Expr(std::move(value))));
        break;
      }
      case ast::Prop::Kind::KeyValue:
        // `__proto__: v` sets the prototype and defines no property: it
        // stays as written (computed, it would define one).
        if (ast::PropName& k = p.as_key_value().key;
            (k.is_ident() && k.as_ident().sym == "__proto__") ||
            (k.is_str() && k.as_str().value == "__proto__"))
          break;
        key_step(p.as_key_value().key, read_keys);
        // After `set a(v) {}`, the pair `a: 1` passes the first call unchanged and is made
        // computed by this one.
        key_step(p.as_key_value().key, write_keys);
        break;
      case ast::Prop::Kind::Method:
        key_step(p.as_method().key, read_keys);
        key_step(p.as_method().key, write_keys);
        break;
      case ast::Prop::Kind::Getter:
        key_step(p.as_getter().key, read_keys);
        break;
      case ast::Prop::Kind::Setter:
        key_step(p.as_setter().key, write_keys);
        break;
      default:
        break;
    }
  }
}

}  // namespace quarn::compat::es2015
