/*
 * Builds readable alias identifiers for expressions and answers small questions about names,
 * property keys and cheap purity. The two alias makers take a context with a fresh mark, derive a
 * name by recursion over the expression, and let `make_alias` turn it, or the caller's default,
 * into an underscored identifier. The recursion passes a depth down through `name_for`,
 * `member_name` and `super_name`, which bounds it. The helpers after them stand alone and keep no
 * state between calls.
 */
#include "quarn/ecma/utils/alias.h"

#include "build.h"
#include "quarn/common/number_format.h"
#include "quarn/common/unicode.h"
#include "quarn/common/utf8.h"
#include "quarn/ecma/ast/deep.h"

namespace quarn::utils {

namespace {

// A name is made from at most this many levels of a member chain: a longer
// chain names its alias after its last levels, so that naming stays linear
// in the chain's length.
constexpr int kNameDepth = 32;

std::optional<std::string> name_for(const ast::Expr& e, int depth);

// An unnamed part becomes empty text, so it doesn't discard the name of the whole: `a[0]` still
// gives `a_`.
std::string name_or_empty(const ast::Expr& e, int depth) {
  return name_for(e, depth).value_or(std::string());
}

// Joins object and property with an underscore: `a.b.c` gives `a_b_c`, and `a[i]` gives `a_i`. A
// private name in last place yields no name at all, so the caller's default is used; deeper in the
// chain it only empties its part, so `a.#x.y` gives `_y`.
std::optional<std::string> member_name(const ast::Expr& obj, const ast::MemberProp& prop,
                                       int depth = 0) {
  if (prop.is_private_name()) return std::nullopt;
  std::string out = name_or_empty(obj, depth + 1) + "_";
  if (prop.is_ident())
    out += prop.as_ident().sym.str();
  else
    out += name_or_empty(*prop.as_computed().expr, depth + 1);
  return out;
}

// Has a result for every property: `super.x` gives `super_x`, and a computed key without a name
// leaves `super_`.
std::optional<std::string> super_name(const ast::SuperProp& prop, int depth = 0) {
  if (prop.is_ident()) return "super_" + prop.as_ident().sym.to_string();
  return "super_" + name_or_empty(*prop.as_computed().expr, depth + 1);
}

// Each call makes a new mark, so two aliases both spelled `_a` still differ by context. Asking
// twice for the same expression therefore gives two different identifiers; keep the first and
// reuse it.
SyntaxContext private_ctxt() {
  return SyntaxContext::empty().apply_mark(Mark::fresh(Mark::root()));
}

ast::Ident make_alias(SyntaxContext ctxt, std::optional<std::string> derived,
                      std::string_view default_name, Span span) {
  std::string t = derived ? std::move(*derived) : std::string(default_name);
  // A derived name can be text that is no identifier, such as the string key in `a["b-c"]`. The
  // underscore is tested after this replacement, so a name that now starts with one doesn't get a
  // second.
  if (std::optional<std::string> fixed = ast::verify_ident_symbol(t)) t = std::move(*fixed);
  if (t.empty() || t[0] != '_') t = "_" + t;
  return ast::Ident(span, ctxt, Atom(t), false);
}

}  // namespace

std::optional<std::string> alias_name_for_expr(const ast::Expr& e) {
  return name_for(e, 0);
}

namespace {

std::optional<std::string> name_for(const ast::Expr& e, int depth) {
  // For `x.p1.p2` and so on up to `p40`, the outermost member has depth 0 and supplies `p40`,
  // depth 32 supplies `p8`, and its object at depth 33 gives nothing, so the name starts at `_p8`.
  if (depth > kNameDepth) return std::nullopt;
  return ast::deep([&]() -> std::optional<std::string> {
    switch (e.kind()) {
      case ast::Expr::Kind::This:
        return std::string("this");
      case ast::Expr::Kind::Ident:
        return e.as_ident().sym.to_string();
      case ast::Expr::Kind::Fn:
        if (e.as_fn().ident) return e.as_fn().ident->sym.to_string();
        return std::nullopt;
      case ast::Expr::Kind::Class:
        if (e.as_class().ident) return e.as_class().ident->sym.to_string();
        return std::nullopt;
      case ast::Expr::Kind::Lit:
        if (e.as_lit().is_str()) return e.as_lit().as_str().value.to_string();
        return std::nullopt;
      case ast::Expr::Kind::Member:
        return member_name(*e.as_member().obj, e.as_member().prop, depth);
      case ast::Expr::Kind::SuperProp:
        return super_name(e.as_super_prop().prop, depth);
      case ast::Expr::Kind::Call:
        // A call is named after its callee and its arguments are ignored: `foo(1)` gives `foo`.
        if (e.as_call().callee.is_expr()) return name_for(*e.as_call().callee.as_expr(), depth + 1);
        return std::nullopt;
      case ast::Expr::Kind::OptChain: {
        const ast::OptChainBase& base = *e.as_opt_chain().base;
        if (base.is_member())
          return member_name(*base.as_member().obj, base.as_member().prop, depth);
        return name_for(*base.as_call().callee, depth + 1);
      }
      default:
        return std::nullopt;
    }
  });
}

}  // namespace

ast::Ident alias_ident_for_expr(const ast::Expr& e, std::string_view default_name) {
  // The mark first, whatever the name turns out to be.
  SyntaxContext ctxt = private_ctxt();
  return make_alias(ctxt, alias_name_for_expr(e), default_name, ast::span_of(e));
}

ast::Ident alias_ident_for_simple_assign_target(const ast::SimpleAssignTarget& t,
                                                std::string_view default_name) {
  SyntaxContext ctxt = private_ctxt();
  // Stays empty for other kinds of target, which then take the default name.
  std::optional<std::string> derived;
  if (t.is_ident())
    derived = t.as_ident().id.sym.to_string();
  else if (t.is_member())
    derived = member_name(*t.as_member().obj, t.as_member().prop);
  else if (t.is_super_prop())
    derived = super_name(t.as_super_prop().prop);
  return make_alias(ctxt, std::move(derived), default_name, ast::span_of(t));
}

// The flag is true when the identifier is a new alias that nothing assigns yet, and false when it
// is a copy of the expression's own identifier, context included.
std::pair<ast::Ident, bool> ident_or_alias_for_expr(const ast::Expr& e,
                                                    std::string_view default_name) {
  if (e.is_ident()) {
    ast::Ident id = e.as_ident();
    id.optional = false;
    return {id, false};
  }
  return {alias_ident_for_expr(e, default_name), true};
}

// Looks at characters only, so a keyword such as `class` passes.
bool is_valid_ident_str(std::string_view s) {
  if (s.empty()) return false;
  for (std::size_t i = 0; i < s.size();) {
    std::size_t len = 0;
    char32_t c = decode_utf8(s, i, len);
    // A zero length must end the loop, since `i` would otherwise never advance.
    if (len == 0) return false;
    bool ok;
    if (c < 0x80) {
      bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '$' || c == '_';
      ok = letter || (i > 0 && c >= '0' && c <= '9');
    } else {
      ok = i == 0 ? is_id_start(c) : is_id_continue(c);
    }
    if (!ok) return false;
    i += len;
  }
  return true;
}

bool is_valid_binding_name(Atom name) {
  return !name.empty() && !ast::verify_ident_symbol(name.str()).has_value();
}

bool is_es3_reserved_word(std::string_view s) {
  static constexpr std::string_view kWords[] = {
      "abstract", "boolean", "byte",   "char",  "double",       "final",  "float",     "goto",
      "int",      "long",    "native", "short", "synchronized", "throws", "transient", "volatile"};
  // The bounds are the lengths of `int` and `synchronized`; a word outside them added to the table
  // would never match.
  if (s.size() < 3 || s.size() > 12) return false;
  for (std::string_view w : kWords)
    if (w == s) return true;
  return false;
}

// An identifier key becomes an identifier expression: key `a` turns into a reference to `a`. Use
// `prop_name_to_value_expr` for the key's value, the string `"a"`.
ast::Expr prop_name_to_expr(ast::PropName key) {
  switch (key.kind()) {
    case ast::PropName::Kind::Ident:
      return ast::Expr(ast::ident_from_ident_name(key.as_ident()));
    case ast::PropName::Kind::Str:
      return ast::Expr(ast::Lit(std::move(key.as_str())));
    case ast::PropName::Kind::Num:
      return ast::Expr(ast::Lit(std::move(key.as_num())));
    case ast::PropName::Kind::BigInt:
      return ast::Expr(ast::Lit(std::move(key.as_big_int())));
    case ast::PropName::Kind::Computed:
      return std::move(*key.as_computed().expr);
  }
  QUARN_UNREACHABLE();
}

ast::Expr prop_name_to_value_expr(ast::PropName key) {
  if (key.is_ident()) return build::str_expr(key.as_ident().span, key.as_ident().sym);
  return prop_name_to_expr(std::move(key));
}

ast::MemberProp prop_name_to_member_prop(ast::PropName key) {
  return ast::member_prop_from_prop_name(std::move(key));
}

// Of computed keys only string literals can match: `["a"]` equals `a`, while `[1]` doesn't equal
// `1`, though the plain key `1` does.
bool prop_name_eq_str(const ast::PropName& key, std::string_view s) {
  switch (key.kind()) {
    case ast::PropName::Kind::Ident:
      return key.as_ident().sym == s;
    case ast::PropName::Kind::Str:
      return key.as_str().value == s;
    case ast::PropName::Kind::Num:
      return plain_decimal(key.as_num().value) == s;
    case ast::PropName::Kind::Computed: {
      const ast::Expr& e = *key.as_computed().expr;
      return e.is_lit() && e.as_lit().is_str() && e.as_lit().as_str().value == s;
    }
    case ast::PropName::Kind::BigInt:
      return false;
  }
  return false;
}

// True for the spread `...arguments`, not for `arguments` passed as an ordinary argument.
bool is_named_arguments(const ast::ExprOrSpread& arg) {
  return arg.spread.has_value() && ast::is_ident_ref_to(*arg.expr, "arguments");
}

bool is_plain_pure_expr(const ast::Expr& e, bool pure_getters) {
  return ast::deep([&] {
    switch (e.kind()) {
      case ast::Expr::Kind::This:
      case ast::Expr::Kind::Ident:
      case ast::Expr::Kind::Lit:
        return true;
      case ast::Expr::Kind::Unary: {
        const ast::UnaryExpr& u = e.as_unary();
        // `!` and `void` run no user code on their operand, whereas `-x` may call `valueOf`.
        if (u.op != ast::UnaryOp::Bang && u.op != ast::UnaryOp::Void) return false;
        return is_plain_pure_expr(*u.arg, pure_getters);
      }
      case ast::Expr::Kind::Member: {
        // A member read may run a getter, so `!a.b` is pure only with `pure_getters`. Past this
        // test the flag is known to be true, hence the literal `true` below.
        if (!pure_getters) return false;
        const ast::MemberExpr& m = e.as_member();
        if (m.prop.is_computed() && !is_plain_pure_expr(*m.prop.as_computed().expr, true))
          return false;
        return is_plain_pure_expr(*m.obj, true);
      }
      default:
        return false;
    }
  });
}

}  // namespace quarn::utils
