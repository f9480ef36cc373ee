// Strings and templates merged into fewer, longer templates, and strict
// equality loosened where both sides have one type.
//
// Raw template text is always made from a string's value: a string's own
// escapes (legacy octal ones) need not be valid in a template. Values
// holding the escape form of a lone surrogate stay out.
#include <string>

#include "optimizer.h"

namespace quarn::minifier::pure {

namespace {

std::string escape_for_tpl_raw(std::string_view s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '`':
        out += "\\`";
        break;
      case '$':
        out += "\\$";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

bool mergeable_str(const Expr& e) {
  return is_str_lit(e) && escape_free(e.as_lit().as_str().value.str());
}

bool all_cooked(const ast::Tpl& t) {
  for (const auto& q : t.quasis)
    if (!q.cooked) return false;
  return !t.quasis.empty();
}

// Fills quasis and expressions from pieces of text and kept expressions.
struct TplBuilder {
  std::string raw;
  std::string cooked;
  ast::Vec<ast::TplElement> quasis;
  ast::Vec<ast::Box<Expr>> exprs;
  void text(std::string_view r, std::string_view c) {
    raw += r;
    cooked += c;
  }
  void expr(ast::Box<Expr> e) {
    close();
    exprs.push_back(std::move(e));
  }
  void close() {
    quasis.push_back(b::tpl_element(Atom(raw), {.cooked = Atom(cooked)}));
    raw.clear();
    cooked.clear();
  }
  Expr finish(Span span) {
    close();
    return b::expr_tpl({.span = span, .exprs = std::move(exprs), .quasis = std::move(quasis)});
  }
};

}  // namespace

// `a${"b"}c` is `abc`; the same string, so no change is reported.
void PureOptimizer::merge_tpl_substitutions(ast::Tpl& t) {
  bool any = false;
  for (const auto& x : t.exprs) any = any || mergeable_str(*x);
  if (!any || !all_cooked(t)) return;
  TplBuilder out;
  for (uint32_t i = 0; i < t.quasis.size(); ++i) {
    out.text(t.quasis[i].raw.str(), t.quasis[i].cooked->str());
    if (i >= t.exprs.size()) break;
    if (mergeable_str(*t.exprs[i])) {
      std::string_view v = t.exprs[i]->as_lit().as_str().value.str();
      out.text(escape_for_tpl_raw(v), v);
    } else {
      out.expr(std::move(t.exprs[i]));
    }
  }
  Expr merged = out.finish(t.span);
  t.quasis = std::move(merged.as_tpl().quasis);
  t.exprs = std::move(merged.as_tpl().exprs);
}

namespace {

// A template whose text its parent template can take in: cooked, with no
// escape in its raw text.
bool flattens_into_parent(const Expr& x) {
  if (!x.is_tpl() || !all_cooked(x.as_tpl())) return false;
  for (const auto& q : x.as_tpl().quasis)
    if (q.raw.str().find('\\') != std::string_view::npos) return false;
  return true;
}

// The text and substitutions of the template into the builder, those of
// nested templates that flatten in their place: one walk, whatever the depth.
void append_flattened(TplBuilder& out, ast::Tpl& t) {
  ast::deep([&] {
    for (uint32_t i = 0; i < t.quasis.size(); ++i) {
      out.text(t.quasis[i].raw.str(), t.quasis[i].cooked->str());
      if (i >= t.exprs.size()) break;
      if (flattens_into_parent(*t.exprs[i]))
        append_flattened(out, t.exprs[i]->as_tpl());
      else
        out.expr(std::move(t.exprs[i]));
    }
  });
}

// Substitutions the template keeps however its nested templates flatten.
uint32_t kept_substitutions(const ast::Tpl& t) {
  uint32_t n = 0;
  for (const auto& x : t.exprs)
    if (!flattens_into_parent(*x)) ++n;
  return n;
}

}  // namespace

// `a${`b${c}d`}e` is `ab${c}de`.
bool PureOptimizer::flatten_nested_templates(Expr& e) {
  ast::Tpl* t = e.get_tpl();
  if (!t || t->exprs.empty() || !all_cooked(*t)) return false;
  bool any = false;
  for (const auto& x : t->exprs) any = any || flattens_into_parent(*x);
  if (!any) return false;
  TplBuilder out;
  append_flattened(out, *t);
  e = out.finish(t->span);
  changed_ = true;
  return true;
}

// A nested template inside the one being visited flattens with it: it is
// left as it is when that gives the same, so that a deep nesting is
// flattened once at its top instead of copied at every level. The same when
// the flattened form keeps two substitutions or more, as then no later step
// here reads it differently (the one-substitution step below waits too).
bool PureOptimizer::flattened_by_parent(const Expr& e) const {
  const ast::Tpl* t = e.get_tpl();
  const ast::Tpl* parent = tpl_parent_;
  if (!t || !parent || !flattens_into_parent(e) || parent->exprs.size() > 64) return false;
  bool child = false;
  for (const auto& x : parent->exprs) child = child || &*x == &e;
  if (!child) return false;
  bool any = false;
  uint32_t kept = kept_substitutions(*t);
  for (const auto& x : t->exprs) {
    if (!flattens_into_parent(*x)) continue;
    any = true;
    kept += kept_substitutions(x->as_tpl());
  }
  return any && kept >= 2;
}

// [`a${x}`, "b"].join("-") is `a${x}-b`: every element is a string, so
// join converts nothing and the substitutions run in the same order.
std::optional<Expr> PureOptimizer::join_as_template(Span span, ast::ArrayLit& arr,
                                                    std::string_view sep) {
  if (!options_->evaluate || !escape_free(sep)) return std::nullopt;
  bool any_tpl = false;
  for (const auto& el : arr.elems) {
    if (!el) continue;
    const Expr& x = *el->expr;
    if (x.is_tpl() && all_cooked(x.as_tpl()))
      any_tpl = true;
    else if (!mergeable_str(x))
      return std::nullopt;
  }
  if (!any_tpl) return std::nullopt;
  TplBuilder out;
  const std::string sep_raw = escape_for_tpl_raw(sep);
  for (uint32_t i = 0; i < arr.elems.size(); ++i) {
    if (i) out.text(sep_raw, sep);
    if (!arr.elems[i]) continue;
    Expr& x = *arr.elems[i]->expr;
    if (is_str_lit(x)) {
      std::string_view v = x.as_lit().as_str().value.str();
      out.text(escape_for_tpl_raw(v), v);
      continue;
    }
    ast::Tpl& t = x.as_tpl();
    for (uint32_t q = 0; q < t.quasis.size(); ++q) {
      out.text(t.quasis[q].raw.str(), t.quasis[q].cooked->str());
      if (q < t.exprs.size()) out.expr(std::move(t.exprs[q]));
    }
  }
  return out.finish(span);
}

// "a" + `b${x}`, `${x}a` + "b" and `a${x}` + `${y}b` are one template.
bool PureOptimizer::concat_templates(Expr& e) {
  ast::BinExpr* bin = e.get_bin();
  if (!bin || bin->op != BinaryOp::Add) return false;
  Expr& l = *bin->left;
  Expr& r = *bin->right;
  auto nonempty_str = [](const Expr& x) {
    return mergeable_str(x) && !x.as_lit().as_str().value.str().empty();
  };
  if (nonempty_str(l) && r.is_tpl() && all_cooked(r.as_tpl())) {
    std::string_view v = l.as_lit().as_str().value.str();
    ast::TplElement& first = r.as_tpl().quasis[0];
    first.raw = Atom(escape_for_tpl_raw(v) + std::string(first.raw.str()));
    first.cooked = Atom(std::string(v) + std::string(first.cooked->str()));
  } else if (l.is_tpl() && all_cooked(l.as_tpl()) && nonempty_str(r)) {
    std::string_view v = r.as_lit().as_str().value.str();
    ast::Tpl& t = l.as_tpl();
    ast::TplElement& last = t.quasis[t.quasis.size() - 1];
    last.raw = Atom(std::string(last.raw.str()) + escape_for_tpl_raw(v));
    last.cooked = Atom(std::string(last.cooked->str()) + std::string(v));
  } else if (l.is_tpl() && r.is_tpl() && all_cooked(l.as_tpl()) && all_cooked(r.as_tpl())) {
    ast::Tpl& a = l.as_tpl();
    ast::Tpl& c = r.as_tpl();
    TplBuilder out;
    for (uint32_t i = 0; i < a.quasis.size(); ++i) {
      out.text(a.quasis[i].raw.str(), a.quasis[i].cooked->str());
      if (i < a.exprs.size()) out.expr(std::move(a.exprs[i]));
    }
    for (uint32_t i = 0; i < c.quasis.size(); ++i) {
      out.text(c.quasis[i].raw.str(), c.quasis[i].cooked->str());
      if (i < c.exprs.size()) out.expr(std::move(c.exprs[i]));
    }
    Span span = a.span;
    e = out.finish(span);
    changed_ = true;
    return true;
  } else {
    return false;
  }
  Expr tpl = std::move(l.is_tpl() ? l : r);
  e = std::move(tpl);
  changed_ = true;
  return true;
}

// typeof x === "s" and strict comparisons of one known type are loose.
void PureOptimizer::loosen_equality(ast::BinExpr& n) {
  if (n.op != BinaryOp::EqEqEq && n.op != BinaryOp::NotEqEq) return;
  auto typeof_lit = [](const Expr& a, const Expr& c) {
    return a.is_unary() && a.as_unary().op == UnaryOp::TypeOf && c.is_lit();
  };
  bool loose = typeof_lit(*n.left, *n.right) || typeof_lit(*n.right, *n.left);
  if (!loose && options_->comparisons) {
    auto lt = value_type(*n.left);
    auto rt = value_type(*n.right);
    loose = lt && rt && *lt == *rt;
  }
  if (!loose) return;
  n.op = n.op == BinaryOp::EqEqEq ? BinaryOp::EqEq : BinaryOp::NotEq;
  changed_ = true;
}

bool PureOptimizer::fold_join(Expr& e) {
  MethodCall mc = method_call(e);
  if (!mc.call || mc.name != "join" || !mc.recv->is_array()) return false;
  const ast::ArrayLit& arr = mc.recv->as_array();
  for (const auto& el : arr.elems)
    if (el && el->spread) return false;
  std::string sep = ",";
  if (mc.call->args.size() > 1) return false;
  if (mc.call->args.size() == 1) {
    const ast::ExprOrSpread& a = mc.call->args[0];
    if (a.spread) return false;
    const Expr& s = *a.expr;
    if (is_nullish_value(s) && !(s.is_lit() && s.as_lit().is_null()))
      sep = ",";
    else if (s.is_lit() && s.as_lit().is_null())
      sep = "null";
    else if (is_str_lit(s) && escape_free(s.as_lit().as_str().value.str()))
      sep = std::string(s.as_lit().as_str().value.str());
    else
      return false;
  }
  std::string out;
  bool constant = true;
  for (uint32_t i = 0; constant && i < arr.elems.size(); ++i) {
    if (i) out += sep;
    if (!arr.elems[i]) continue;
    const Expr& x = *arr.elems[i]->expr;
    if (is_nullish_value(x)) continue;
    if (is_str_lit(x) && escape_free(x.as_lit().as_str().value.str()))
      out += x.as_lit().as_str().value.str();
    else if (is_num_lit(x))
      utils::append_js_number(out, x.as_lit().as_num().value);
    else
      constant = false;
  }
  if (constant) {
    e = str_expr(out, mc.call->span);
    return true;
  }
  if (auto t = join_as_template(arr.span, mc.recv->as_array(), sep)) {
    e = std::move(*t);
    return true;
  }
  return false;
}

// The steps of a template: nested ones flattened into it, and `a${x}` is
// "a" + x, the same text only when x converts the same both ways, which a
// literal does. A nested template its parent flattens is left to it.
PureOptimizer::Next PureOptimizer::rewrite_template_parts(Expr& e) {
  const bool left_to_parent = flattened_by_parent(e);
  if (left_to_parent) return Next::Go;
  flatten_nested_templates(e);
  if (options_->evaluate && e.is_tpl() && e.as_tpl().quasis.size() == 2) {
    ast::Tpl& t = e.as_tpl();
    const ast::TplElement& first = t.quasis[0];
    const Expr& sub = *t.exprs[0];
    bool escaped_raw = !first.cooked && first.raw.str().find('\\') != std::string_view::npos;
    Atom head = first.cooked ? *first.cooked : first.raw;
    if (!escaped_raw && escape_free(head.str()) && t.quasis[1].raw.str().empty() &&
        (options_->unsafe || sub.is_lit())) {
      e = b::expr_bin(BinaryOp::Add, b::boxed(str_expr(head.str(), {})), std::move(t.exprs[0]),
                      {.span = t.span});
      changed_ = true;
    }
  }
  return Next::Go;
}

// a + (b + c) with known strings a and b: "ab" + c.
PureOptimizer::Next PureOptimizer::rewrite_concat_right_strings(Expr& e) {
  ast::BinExpr* bin = e.get_bin();
  if (bin->op != BinaryOp::Add || !bin->right->is_bin() || bin->right->as_bin().op != BinaryOp::Add)
    return Next::Go;
  ast::BinExpr& inner = bin->right->as_bin();
  if (is_str_typed(*bin->left) && is_str_typed(*inner.left)) {
    auto a = pure_string(*bin->left);
    auto bs = pure_string(*inner.left);
    if (a && bs) {
      bin->left = b::boxed(str_expr(*a + *bs, {}));
      bin->right = std::move(inner.right);
      changed_ = true;
    }
  }
  return Next::Go;
}

PureOptimizer::Next PureOptimizer::rewrite_concat_templates(Expr& e) {
  concat_templates(e);
  return Next::Go;
}

PureOptimizer::Next PureOptimizer::rewrite_join(Expr& e) {
  if (call_evaluation_allowed() && fold_join(e)) changed_ = true;
  return Next::Go;
}

// "" + b and a + "" of strings are the other operand.
PureOptimizer::Next PureOptimizer::rewrite_empty_string_operand(Expr& e) {
  ast::BinExpr* bin = e.get_bin();
  if (bin->op != BinaryOp::Add || !is_str_typed(*bin->left) || !is_str_typed(*bin->right))
    return Next::Go;
  auto empty = [](const Expr& x) {
    return is_str_lit(x) && x.as_lit().as_str().value.str().empty();
  };
  if (empty(*bin->left)) {
    Expr r = std::move(*bin->right);
    e = std::move(r);
    changed_ = true;
  } else if (empty(*bin->right)) {
    Expr l = std::move(*bin->left);
    e = std::move(l);
    changed_ = true;
  }
  return Next::Go;
}

// (a + "b") + "c" with known strings: a + "bc".
PureOptimizer::Next PureOptimizer::rewrite_concat_left_strings(Expr& e) {
  ast::BinExpr* bin = e.get_bin();
  if (bin->op != BinaryOp::Add || !bin->left->is_bin() || bin->left->as_bin().op != BinaryOp::Add)
    return Next::Go;
  ast::BinExpr& inner = bin->left->as_bin();
  if (is_str_typed(*inner.right) && is_str_typed(*bin->right)) {
    auto bs = pure_string(*inner.right);
    auto cs = pure_string(*bin->right);
    if (bs && cs) {
      Span inner_span = inner.span;
      bin->left = std::move(inner.left);
      bin->right = b::boxed(str_expr(*bs + *cs, inner_span));
      changed_ = true;
    }
  }
  return Next::Go;
}

// A template without substitutions whose text needs no escapes is a string.
PureOptimizer::Next PureOptimizer::rewrite_plain_template(Expr& e) {
  ast::Tpl* t = e.get_tpl();
  if (t->exprs.empty() && t->quasis.size() == 1 && t->quasis[0].cooked) {
    std::string_view v = t->quasis[0].cooked->str();
    if (plain_template_text(v, tpl_to_str_with_newlines_)) e = str_expr(v, t->span);
  }
  return Next::Go;
}

}  // namespace quarn::minifier::pure
