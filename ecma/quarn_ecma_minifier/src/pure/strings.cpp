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

}  // namespace quarn::minifier::pure
