// The full optimizer's reads of known values: a property of an object
// literal read at once, the `length` and `name` of a declared function, and
// calls of library functions whose result the arguments decide.
#include <cmath>
#include <string>

#include "optimizer.h"
#include "quarn/ecma/ast/build_shorthands.h"

namespace quarn::minifier::full {

namespace b = ast::build;
using ast::Expr;

namespace {

// The text a plain key stands for; none for a computed key.
std::optional<std::string> key_text(const ast::PropName& k) {
  if (k.is_ident()) return std::string(k.as_ident().sym.str());
  if (k.is_str()) return std::string(k.as_str().value.str());
  return std::nullopt;
}

bool takes_name(const Expr& e) {
  return e.is_arrow() || (e.is_fn() && !e.as_fn().ident) || (e.is_class() && !e.as_class().ident);
}

// "0", "1", ... "4294967294": keys that `Object.keys` lists first.
bool is_index_key(std::string_view s) {
  if (s.empty() || s.size() > 10) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return s == "0" || s[0] != '0';
}

const ast::Ident* global_named(const Expr& e, const utils::EvalContext& eval,
                               std::string_view name) {
  if (!e.is_ident() || e.as_ident().ctxt != eval.unresolved_ctxt || e.as_ident().sym != name)
    return nullptr;
  return &e.as_ident();
}

}  // namespace

// ({a: 1, b: 2}).a  is  1 where building the rest of the literal does nothing.
void FullOptimizer::read_literal_object_property(Expr& e) {
  ast::MemberExpr* m = e.get_member();
  if (!m || !m->prop.is_ident() || !m->obj->is_object()) return;
  std::string_view name = m->prop.as_ident().sym.str();
  // `__proto__: v` sets the prototype; reading it gives no own value.
  if (name == "__proto__") return;
  ast::ObjectLit& o = m->obj->as_object();
  int64_t match = -1;
  for (uint32_t i = 0; i < o.props.size(); ++i) {
    const ast::PropOrSpread& p = o.props[i];
    // A spread may define the name; a shorthand's read may throw.
    if (p.is_spread()) return;
    const ast::Prop& prop = *p.as_prop();
    const ast::PropName* key = nullptr;
    if (prop.is_key_value())
      key = &prop.as_key_value().key;
    else if (prop.is_getter())
      key = &prop.as_getter().key;
    else if (prop.is_setter())
      key = &prop.as_setter().key;
    else if (prop.is_method())
      key = &prop.as_method().key;
    else
      return;
    std::optional<std::string> text = key_text(*key);
    if (!text) {
      if (!key->is_num() && !key->is_big_int()) return;
    } else if (*text == name) {
      if (match >= 0 || !prop.is_key_value()) return;
      match = i;
      continue;
    }
    if (prop.is_key_value() && !droppable(*prop.as_key_value().value)) return;
  }
  if (match < 0) return;
  ast::Box<Expr>& value = o.props[match].as_prop()->as_key_value().value;
  // Standing alone, a function would lose the name the key gave it.
  if (takes_name(*value)) return;
  Expr v = std::move(*value);
  e = std::move(v);
  changed_ = true;
}

// f.length and f.name of a function declaration nothing writes.
void FullOptimizer::fold_function_name_and_length(Expr& e) {
  ast::MemberExpr* m = e.get_member();
  if (!m || !m->prop.is_ident() || !m->obj->is_ident() || ctx_.inside_with) return;
  const ast::Ident& f = m->obj->as_ident();
  auto it = fn_param_counts_.find(ast::to_id(f));
  if (it == fn_param_counts_.end()) return;
  const usage_analyzer::VarUsage* u = data_->find(ast::to_id(f));
  if (!u || u->reassigned || u->declaration_count != 1 || u->property_write_count != 0 ||
      !u->is_function_declaration)
    return;
  Span span = m->span;
  Atom prop = m->prop.as_ident().sym;
  if (prop == "length") {
    e = b::expr_lit(b::lit_num(it->second, {.span = span}));
  } else if (prop == "name") {
    e = b::expr_lit(b::lit_str(f.sym, {.span = span}));
  } else {
    return;
  }
  changed_ = true;
}

// The pattern and the flags of RegExp(...) are read as strings: one that is
// a string already takes its known text. Not undefined (no pattern, no
// flags) nor an object (a regular expression gives its own source).
void FullOptimizer::convert_regexp_args(ast::CallExpr& c) {
  if (!options_.unsafe_regexp || c.args.empty()) return;
  for (uint32_t i = 0; i < c.args.size() && i < 2; ++i) {
    Expr& arg = *c.args[i].expr;
    // Only strings: a number, boolean or null prints longer as one.
    utils::Evaluated<utils::JsType> t = utils::expr_value_type(arg);
    if (!t || *t != utils::JsType::Str || arg.is_lit()) continue;
    optimize_in_string_context(arg);
  }
}

// String.fromCharCode(65)  is  "A"; Object.keys({a: 1})  is  ["a"].
void FullOptimizer::evaluate_known_call(Expr& e) {
  ast::CallExpr* c = e.get_call();
  if (!c || !c->callee.is_expr() || ctx_.inside_with) return;
  // The callee first: the arguments' purity costs a walk of each, and most
  // calls (console.log of a long expression) are none of these.
  auto args_pure = [&] {
    // One answer per binary node: a nested `+` chain is not re-read per link.
    utils::BinFacts facts;
    utils::BinFacts::Use use(facts, eval_);
    for (const ast::ExprOrSpread& a : c->args)
      if (a.spread || !pure(*a.expr)) return false;
    return true;
  };
  const Expr& callee = *c->callee.as_expr();
  if (global_named(callee, eval_, "RegExp")) {
    if (args_pure()) convert_regexp_args(*c);
    return;
  }
  const ast::MemberExpr* m = callee.get_member();
  if (!m || !m->prop.is_ident() || c->args.size() != 1) return;
  Atom method = m->prop.as_ident().sym;
  Span span = c->span;
  const bool from_char_code = method == "fromCharCode" && global_named(*m->obj, eval_, "String");
  const bool keys = method == "keys" && global_named(*m->obj, eval_, "Object");
  if ((!from_char_code && !keys) || !args_pure()) return;
  if (from_char_code) {
    utils::PureValue<double> n = utils::expr_cast_to_number(*c->args[0].expr, eval_);
    if (!n.pure || !n.value || !droppable(*c->args[0].expr)) return;
    // The code unit is the number modulo 2^16.
    double v = *n.value;
    double unit = std::isfinite(v) ? std::fmod(std::trunc(v), 65536.0) : 0;
    if (unit < 0) unit += 65536.0;
    if (unit >= 0x80) return;
    std::string text(1, static_cast<char>(static_cast<uint32_t>(unit)));
    e = b::expr_lit(b::lit_str(Atom(text), {.span = span}));
    changed_ = true;
    return;
  }
  if (keys && c->args[0].expr->is_object()) {
    const ast::ObjectLit& o = c->args[0].expr->as_object();
    std::vector<std::string> keys;
    for (const ast::PropOrSpread& p : o.props) {
      if (p.is_spread() || !p.as_prop()->is_key_value()) return;
      const ast::KeyValueProp& kv = p.as_prop()->as_key_value();
      std::optional<std::string> text = key_text(kv.key);
      // Index keys come first, `__proto__` is no own key, a repeated key once.
      if (!text || is_index_key(*text) || *text == "__proto__" || !droppable(*kv.value)) return;
      for (const std::string& k : keys)
        if (k == *text) return;
      keys.push_back(std::move(*text));
    }
    ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
    for (const std::string& k : keys)
      elems.push_back(ast::ExprOrSpread{{}, b::boxed(b::expr_lit(b::lit_str(Atom(k))))});
    e = b::expr_array({.span = span, .elems = std::move(elems)});
  }
}

}  // namespace quarn::minifier::full
