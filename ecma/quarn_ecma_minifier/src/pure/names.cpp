// Property names in their shortest form: `a["b"]` is `a.b`, `{["b"]: 1}` and
// `{"b": 1}` are `{b: 1}`, `{"1": x}` is `{1: x}`.
#include "optimizer.h"
#include "quarn/common/utf8.h"
#include "quarn/ecma/utils/alias.h"

namespace quarn::minifier::pure {

namespace {

// Printable as an identifier name (reserved words included: names after a
// dot and keys may be any of them).
bool usable_as_name(std::string_view s, bool ascii_required) {
  if (ast::is_reserved_word(s) || utils::is_es3_reserved_word(s)) return true;
  // Member keys ask for ASCII and property keys do not: `a["é"]` keeps its brackets while `{"é":
  // 1}` loses its quotes.
  if (ascii_required && !is_ascii(s)) return false;
  return utils::is_valid_ident_str(s);
}

// A key read as an array index: digits only, below 2^32.
std::optional<double> uint32_key(std::string_view s) {
  // Ten digits are enough for 4294967295, and the limit keeps the sum far from overflowing 64
  // bits.
  if (s.empty() || s.size() > 10) return std::nullopt;
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return std::nullopt;
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  if (v > 0xFFFFFFFFull) return std::nullopt;
  return static_cast<double>(v);
}

}  // namespace

std::optional<ast::IdentName> PureOptimizer::member_key_to_ident(const Expr* obj, const Expr& key) {
  if (!options_->properties || !is_str_lit(key)) return std::nullopt;
  // Not final for a plain member: computed_member_key then tries the simple form, which ignores
  // the object, so `[]["length"]` can still become `[].length`.
  if (obj && (obj->is_array() || obj->is_lit() || obj->is_yield() || obj->is_await()))
    return std::nullopt;
  const ast::Str& s = key.as_lit().as_str();
  if (!usable_as_name(s.value.str(), true)) return std::nullopt;
  // Set before the caller replaces anything, so a returned name has to be used.
  changed_ = true;
  return b::ident_name(s.value, {.span = s.span});
}

std::optional<ast::IdentName> PureOptimizer::member_key_to_ident_simple(const Expr& key) {
  if (!options_->properties || !options_->evaluate || !is_str_lit(key)) return std::nullopt;
  const ast::Str& s = key.as_lit().as_str();
  std::string_view v = s.value.str();
  if (v.empty() || (v[0] >= '0' && v[0] <= '9')) return std::nullopt;
  for (char c : v) {
    bool ok =
        (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '$';
    if (!ok) return std::nullopt;
  }
  changed_ = true;
  return b::ident_name(s.value, {.span = s.span});
}

void PureOptimizer::computed_member_key(ast::MemberProp& prop, const Expr* obj) {
  if (!prop.is_computed()) return;
  const Expr& key = *prop.as_computed().expr;
  auto name = member_key_to_ident(obj, key);
  if (!name) name = member_key_to_ident_simple(key);
  // `key` refers into `prop` and is dead after this assignment.
  if (name) prop = ast::MemberProp(std::move(*name));
}

void PureOptimizer::plain_prop_name(ast::PropName& key) {
  // First the brackets go, without reporting a change; then a string key, original or just
  // unwrapped, may lose its quotes. `["1"]` becomes `"1"` and then `1`.
  if (options_->computed_props && key.is_computed() && key.as_computed().expr->is_lit()) {
    const ast::Lit& lit = key.as_computed().expr->as_lit();
    // A plain key cannot carry a sign, so negative numbers and -0 stay computed.
    if (lit.is_num() && !std::signbit(lit.as_num().value)) {
      key = ast::PropName(ast::clone(lit.as_num()));
    } else if (lit.is_str()) {
      const ast::Str& s = lit.as_str();
      std::string_view v = s.value.str();
      // Brackets matter here: a plain `__proto__: x` sets the prototype and a plain `constructor`
      // in a class is its constructor, while the computed forms define ordinary properties.
      if (v != "constructor" && v != "__proto__") {
        if (usable_as_name(v, false))
          key = b::prop_name_ident(s.value, {.span = s.span});
        else
          key = ast::PropName(ast::clone(s));
      }
    }
  }
  if (!key.is_str()) return;
  const ast::Str& s = key.as_str();
  std::string_view v = s.value.str();
  if (usable_as_name(v, false)) {
    key = b::prop_name_ident(s.value, {.span = s.span});
    changed_ = true;
    return;
  }
  // "01" and 1 are different properties, so a leading zero keeps its quotes; "0" alone passes.
  if (v.size() > 1 && (v[0] == '0' || v[0] == '+')) return;
  // Without leading zeros, the number converts back to exactly the same key text.
  if (auto n = uint32_key(v)) {
    key = b::prop_name_num(*n, {.span = s.span});
    changed_ = true;
  }
}

}  // namespace quarn::minifier::pure
