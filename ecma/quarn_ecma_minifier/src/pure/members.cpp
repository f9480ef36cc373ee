// Member reads on literals whose answer the literal alone gives: an index
// past the end reads as undefined, and a prototype member does not depend
// on the elements. Only with pristine built-in prototypes.
#include <algorithm>
#include <cmath>

#include "optimizer.h"
#include "quarn/common/utf8.h"
#include "quarn/ecma/minifier/util.h"
#include "quarn/ecma/utils/js_number.h"
#include "quarn/ecma/utils/side_effects.h"

namespace quarn::minifier::pure {

namespace {

constexpr std::string_view kArrayMembers[] = {
    "at",       "concat",      "constructor",    "copyWithin", "entries",  "every",
    "fill",     "filter",      "find",           "findIndex",  "findLast", "findLastIndex",
    "flat",     "flatMap",     "forEach",        "includes",   "indexOf",  "join",
    "keys",     "lastIndexOf", "length",         "map",        "pop",      "push",
    "reduce",   "reduceRight", "reverse",        "shift",      "slice",    "some",
    "sort",     "splice",      "toLocaleString", "toReversed", "toSorted", "toSpliced",
    "toString", "unshift",     "values",         "with"};
constexpr std::string_view kObjectMembers[] = {"__defineGetter__",
                                               "__defineSetter__",
                                               "__lookupGetter__",
                                               "__lookupSetter__",
                                               "__proto__",
                                               "constructor",
                                               "hasOwnProperty",
                                               "isPrototypeOf",
                                               "propertyIsEnumerable",
                                               "toLocaleString",
                                               "toString",
                                               "unwatch",
                                               "valueOf",
                                               "watch"};
// A name in no list is not known to be absent: programs and polyfills add
// prototype members (String.prototype.x = ...). Indices they do not add.

template <std::size_t N>
bool in(const std::string_view (&set)[N], std::string_view s) {
  return std::find(std::begin(set), std::end(set), s) != std::end(set);
}
// Arrays inherit from Array.prototype and, through it, from Object.prototype, so both lists apply.
bool is_array_member(std::string_view s) {
  return in(kArrayMembers, s) || in(kObjectMembers, s);
}

// A key read from the member: a number, or a text used as it is (a text
// key names exactly the property of that text, "01" is not "1").
struct Key {
  bool is_num = false;
  double num = 0;
  std::string text;
  // Any numeric key counts, even 1.5: no literal has an element there, so the read can still be
  // answered as undefined.
  bool is_index() const { return is_num || canonical_array_index(text).has_value(); }
};

// Whether the key names an index below `count`, or "length".
bool names_index_or_length(const Key& k, double count) {
  // With a count of 2, the key 1 gives true, while 2 and 1.5 give false. True means that the
  // answer depends on the literal's contents, and the callers then leave the read alone.
  if (k.is_num) return k.num >= 0 && k.num == std::trunc(k.num) && k.num < count;
  if (k.text == "length") return true;
  auto i = canonical_array_index(k.text);
  return i && *i < count;
}

// The property name as the language would compare it: the keys `1`, `"1"` and `0x1` all give "1".
// Empty for a key whose text is not known here, such as a computed one.
std::optional<std::string> prop_key_text(const ast::PropName& k) {
  if (k.is_ident()) return std::string(k.as_ident().sym.str());
  if (k.is_str() && escape_free(k.as_str().value.str())) return std::string(k.as_str().value.str());
  if (k.is_num()) return utils::js_number_to_string(k.as_num().value);
  return std::nullopt;
}

enum class Presence { Absent, Present, Unknown };

// Looks through the properties in order and stops at the first match or at the first one it can't
// read. Only Absent promises something about the whole literal: no property, and no literal
// prototype given by `__proto__`, has the key.
Presence object_key_presence(std::string_view key, const ast::Vec<ast::PropOrSpread>& props) {
  for (const auto& p : props) {
    if (p.is_spread()) return Presence::Unknown;
    const ast::Prop& prop = *p.as_prop();
    // The shorthand `{__proto__}` defines an own property and leaves the prototype alone, so it is
    // compared like any other name.
    if (prop.is_shorthand()) {
      if (prop.as_shorthand().sym.str() == key) return Presence::Present;
      continue;
    }
    const ast::PropName* name = nullptr;
    if (prop.is_key_value())
      name = &prop.as_key_value().key;
    else if (prop.is_getter())
      name = &prop.as_getter().key;
    else if (prop.is_setter())
      name = &prop.as_setter().key;
    else if (prop.is_method())
      name = &prop.as_method().key;
    else
      return Presence::Unknown;
    auto text = prop_key_text(*name);
    if (!text) return Presence::Unknown;
    // `__proto__: {...}` sets the prototype, which is searched next.
    if (prop.is_key_value() && key != "__proto__" && *text == "__proto__") {
      const Expr& v = *prop.as_key_value().value;
      // A prototype that is not an object literal may hold any key.
      if (!v.is_object()) return Presence::Unknown;
      // For the key "a", `{__proto__: {a: 1}}` gives Present. With `{__proto__: {b: 1}}` the inner
      // answer is Absent and the search goes on with the outer properties.
      Presence inner = object_key_presence(key, v.as_object().props);
      if (inner != Presence::Absent) return inner;
      continue;
    }
    if (*text == key) return Presence::Present;
  }
  return Presence::Absent;
}

// `void 0` rather than `undefined`, which is a name that a scope may bind to something else.
Expr void_zero(Span span) {
  return b::expr_unary(UnaryOp::Void, b::boxed(num_expr(0, span)), {.span = span});
}

}  // namespace

// Reads the key from the syntax, as a number or a text, and leaves the answer to
// member_on_literal_key. Empty when the object is no literal or the key is not known, as with a
// private name.
std::optional<Expr> PureOptimizer::member_on_literal(Expr& obj, const ast::MemberProp& prop) {
  // Only a literal (or a sequence ending in one) gives a value: the key is
  // not read for any other object.
  const Expr* last = &obj;
  while (last->is_seq() && !last->as_seq().exprs.empty()) last = &*last->as_seq().exprs.back();
  if (!(is_str_lit(*last) || last->is_array() || last->is_object())) return std::nullopt;
  Key key;
  if (prop.is_ident()) {
    key.text = std::string(prop.as_ident().sym.str());
  } else if (prop.is_computed()) {
    const Expr& k = *prop.as_computed().expr;
    if (k.is_ident()) return std::nullopt;
    if (is_num_lit(k)) {
      key.is_num = true;
      key.num = k.as_lit().as_num().value;
    } else {
      auto s = pure_string(k);
      if (!s) return std::nullopt;
      key.text = std::move(*s);
    }
  } else {
    return std::nullopt;
  }
  return member_on_literal_key(obj, prop, key.is_num, key.num, key.text);
}

// Gives the expression that replaces the read, or nothing. The parts of `obj` are moved into the
// result, so each check that can refuse comes before the first move: on an empty result `obj` is
// still whole and the caller may keep it.
std::optional<Expr> PureOptimizer::member_on_literal_key(Expr& obj, const ast::MemberProp& prop,
                                                         bool is_num, double num,
                                                         const std::string& text) {
  Key key{is_num, num, text};
  if (ast::SeqExpr* seq = obj.get_seq()) {
    if (seq->exprs.empty()) return std::nullopt;
    // The last expression is the value of the sequence, so it alone is answered and the ones
    // before it stay: `(a(), "x")[5]` becomes `(a(), void 0)`. It is popped only once the answer
    // is there.
    auto last = member_on_literal_key(*seq->exprs.back(), prop, is_num, num, text);
    if (!last) return std::nullopt;
    Span span = seq->span;
    seq->exprs.pop_back();
    ast::Vec<ast::Box<Expr>> exprs = std::move(seq->exprs);
    exprs.push_back(b::boxed(std::move(*last)));
    return b::expr_seq({.span = span, .exprs = std::move(exprs)});
  }
  if (is_str_lit(obj)) {
    const ast::Str& s = obj.as_lit().as_str();
    if (!escape_free(s.value.str())) return std::nullopt;
    // The length is counted in UTF-16 units, as the language indexes strings, not in the bytes
    // stored: "é" has length 1. So `"ab"[1]` is left alone and `"ab"[2]` becomes `void 0`.
    if (names_index_or_length(key, static_cast<double>(quarn::utf16_length(s.value.str()))))
      return std::nullopt;
    if (!key.is_index()) return std::nullopt;
    return void_zero(s.span);
  }
  // The effects of the parts, in order, then `tail`.
  auto effects_then = [&](ast::Vec<ast::Box<Expr>> parts, Span span, Expr tail, bool zero_first) {
    // With no effects left, `zero_first` decides between `(0, tail)` and the bare tail. `[1,
    // 2][5]` becomes `(0, void 0)` and `({a: 1})[5]` becomes `void 0`.
    ast::Vec<ast::Box<Expr>> out;
    for (auto& x : parts)
      utils::extract_side_effects_into(eval_, utils::Conversions::Run, out, std::move(x));
    if (out.empty() && !zero_first) return tail;
    if (out.empty()) out.push_back(b::boxed(num_expr(0, span)));
    out.push_back(b::boxed(std::move(tail)));
    return b::expr_seq({.span = span, .exprs = std::move(out)});
  };
  // A spread adds an unknown number of elements, so no index could be compared with the count.
  // Holes do count: `[, 1]` has two elements, and index 0 is left alone.
  if (ast::ArrayLit* arr = obj.get_array()) {
    for (const auto& el : arr->elems)
      if (el && el->spread) return std::nullopt;
    const double count = arr->elems.size();
    if (names_index_or_length(key, count)) return std::nullopt;
    Span span = arr->span;
    // The member comes from the prototype, so the array is kept as its receiver but loses the
    // elements without effects: `[1, f()].concat` becomes `[f()].concat`.
    if (!key.is_num && is_array_member(key.text)) {
      bool all_effects = true;
      // Stays true for an array with nothing to drop, the empty one included. Refusing it ends the
      // rewriting: `[f()].concat` would otherwise be replaced by itself and reported as a change
      // each time.
      for (const auto& el : arr->elems) all_effects = all_effects && el && !pure(*el->expr);
      if (all_effects) return std::nullopt;
      ast::Vec<ast::Box<Expr>> out;
      extract_side_effects_of_chain(eval_, out, nullptr, arr->elems, 0, arr->elems.size(), nullptr);
      ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
      for (auto& x : out)
        elems.push_back(ast::Option<ast::ExprOrSpread>(b::expr_or_spread(std::move(x))));
      Expr shrunk = b::expr_array({.span = span, .elems = std::move(elems)});
      return b::expr_member(b::boxed(std::move(shrunk)), ast::clone(prop), {.span = span});
    }
    // Any other name, as in `[1].foo`, may have been added to the prototype.
    if (!key.is_index()) return std::nullopt;
    ast::Vec<ast::Box<Expr>> parts;
    for (auto& el : arr->elems)
      if (el) parts.push_back(std::move(el->expr));
    return effects_then(std::move(parts), span, void_zero(span), true);
  }
  if (ast::ObjectLit* o = obj.get_object()) {
    // Only plain `key: value` properties with a fixed key pass. The code below keeps the effects
    // of the values alone, so anything a spread or a computed key runs would be lost.
    for (const auto& p : o->props) {
      if (!p.is_prop() || !p.as_prop()->is_key_value()) return std::nullopt;
      const ast::PropName& k = p.as_prop()->as_key_value().key;
      if (!(k.is_ident() || k.is_str() || k.is_num())) return std::nullopt;
    }
    std::string name = key.is_num ? utils::js_number_to_string(key.num) : key.text;
    if (name == "yield") return std::nullopt;
    // Unknown refuses just as Present does, since the value could then come from the literal.
    if (object_key_presence(name, o->props) != Presence::Absent) return std::nullopt;
    Span span = o->span;
    const bool proto_member = in(kObjectMembers, name);
    if (!proto_member && !key.is_index()) return std::nullopt;
    // As for arrays, there must be something to drop. `({a: f(), b: 1}).toString` becomes `(f(),
    // {}.toString)`; `{}.toString` is refused here, so the result is not rewritten again.
    if (proto_member) {
      bool all_effects = true;
      for (const auto& p : o->props)
        all_effects = all_effects && !pure(*p.as_prop()->as_key_value().value);
      if (all_effects) return std::nullopt;
    }
    ast::Vec<ast::Box<Expr>> parts;
    for (auto& p : o->props) parts.push_back(std::move(p.as_prop()->as_key_value().value));
    // The key is rebuilt as a plain identifier, also when it was written `["toString"]`. This
    // relies on every entry of kObjectMembers being a valid identifier.
    Expr tail = proto_member ? b::expr_member(b::boxed(b::expr_object({.span = span})),
                                              b::member_prop_ident(Atom(name)), {.span = span})
                             : void_zero(span);
    return effects_then(std::move(parts), span, std::move(tail), false);
  }
  return std::nullopt;
}

// `null?.x`, `undefined?.()`: nothing is read or called.
PureOptimizer::Next PureOptimizer::rewrite_nullish_chain(Expr& e) {
  // The key or the arguments go too: in `null?.[f()]` the language never evaluates `f()`. The span
  // is copied first, because assigning to `e` destroys the chain that `base` refers to.
  ast::OptChainBase& base = *e.as_opt_chain().base;
  if (base.is_member() && is_nullish_value(*base.as_member().obj)) {
    Span span = base.as_member().span;
    e = b::expr_unary(UnaryOp::Void, b::boxed(num_expr(0, {})), {.span = span});
    changed_ = true;
  } else if (base.is_call() && is_nullish_value(*base.as_call().callee)) {
    Span span = base.as_call().span;
    e = b::expr_unary(UnaryOp::Void, b::boxed(num_expr(0, {})), {.span = span});
    changed_ = true;
  }
  return Next::Go;
}

// arguments["1"] reads the same slot as arguments[1].
PureOptimizer::Next PureOptimizer::rewrite_arguments_index(Expr& e) {
  // `e` must be a member expression, as the pointer is used unchecked. A key that is no canonical
  // index, such as "length", stays a text.
  ast::MemberExpr* m = e.get_member();
  if (!m->obj->is_ident() || m->obj->as_ident().sym != "arguments" || !m->prop.is_computed())
    return Next::Go;
  Expr& key = *m->prop.as_computed().expr;
  if (is_str_lit(key)) {
    if (auto index = canonical_array_index(key.as_lit().as_str().value.str()))
      key = num_expr(static_cast<double>(*index), key.as_lit().as_str().span);
  }
  return Next::Go;
}

// [1]?.x can never short-circuit.
PureOptimizer::Next PureOptimizer::rewrite_literal_chain(Expr& e) {
  ast::OptChainExpr* oc = e.get_opt_chain();
  if (!oc->base->is_member()) return Next::Go;
  const Expr& obj = *oc->base->as_member().obj;
  // null is the one literal that short-circuits; `undefined` is a name, not a literal, and does
  // not get here. `[1]?.x` becomes `[1].x`, which the plain member rewrites can then take up.
  if (obj.is_array() || obj.is_object() || (obj.is_lit() && !obj.as_lit().is_null())) {
    ast::MemberExpr& m = oc->base->as_member();
    e = b::expr_member(std::move(m.obj), std::move(m.prop), {.span = oc->span});
    changed_ = true;
  }
  return Next::Go;
}

// [1, 2][5] is undefined; a target, a callee or an update operand stays
// a reference.
PureOptimizer::Next PureOptimizer::rewrite_member_on_literal(Expr& e) {
  ast::MemberExpr* m = e.get_member();
  // `void 0` can't stand in for a target, as in `[1][5] = x`, and a method call needs its object
  // as `this`.
  if (!options_->pristine_globals || ctx_.is_assign_target || ctx_.is_callee || ctx_.in_update_arg)
    return Next::Go;
  if (auto r = member_on_literal(*m->obj, m->prop)) {
    // Once there is an answer, parts of the old object may have been moved out, so `e` has to be
    // replaced. `m` points into the old expression and must not be used after this.
    e = std::move(*r);
    changed_ = true;
    return Next::Stop;
  }
  return Next::Go;
}

}  // namespace quarn::minifier::pure
