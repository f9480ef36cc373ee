/*
 * Builds the hashes and syntax nodes that tie a component's class names to its style elements.
 * build_class_names sorts the styles into static, dynamic and external ones and adds their class
 * names up in one expression, while build_style_element makes the element that carries the CSS.
 * Both derive the id of a dynamic style from its hash and the shared static class, so the two
 * formulas have to change together. The hash helpers feed these names, and a change to their
 * output changes the generated classes and ids.
 */
#include "quarn/styled_jsx/utils.h"

#include <cstdio>
#include <utility>

#include "quarn/common/siphash.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/ast/struct_hash.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::styled_jsx {

namespace b = ast::build;

namespace {

// Overwrites spans with the empty one, for copies that must not depend on or point to a place in
// the source.
class ResetSpans final : public ast::VisitMut {
 public:
  void visit_mut_span(Span& n) override { n = Span{}; }
};

void reset_spans(ast::Expr& e) {
  ResetSpans reset;
  reset.visit_mut_expr(e);
}

}  // namespace

// Writes lowercase hex without leading zeros, so the length varies: 255 gives `ff`. The buffer
// fits the longest case, 16 digits and the terminator.
std::string hex_u64(uint64_t v) {
  char buf[17];
  std::snprintf(buf, sizeof buf, "%llx", static_cast<unsigned long long>(v));
  return buf;
}

std::string hash_to_hex(std::string_view text) {
  SipHasher13 hasher;
  hasher.write(text);
  return hex_u64(hasher.finish());
}

// Works on a copy, so the caller's expression keeps its spans. The same expression written at two
// places in a file gives the same hash.
std::string hash_expr_ignoring_spans(const ast::Expr& expr) {
  ast::Expr copy = ast::clone(expr);
  reset_spans(copy);
  SipHasher13 hasher;
  ast::hash_node(copy, hasher.bytes());
  return hex_u64(hasher.finish());
}

// Takes back the escape a backtick needs in a template literal but not in a string: a\`b becomes
// a`b. Other backslashes stay, as CSS escapes need them, and so does one at the very end.
ast::Expr make_string_literal(std::string_view text) {
  std::string value;
  value.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == '`') {
      value.push_back('`');
      ++i;
      continue;
    }
    value.push_back(text[i]);
  }
  return b::expr_lit(b::lit_str(Atom(value)));
}

ast::Expr make_binary(ast::BinaryOp op, ast::Expr left, ast::Expr right) {
  return b::expr_bin(op, b::boxed(std::move(left)), b::boxed(std::move(right)));
}

namespace {

ast::Expr add(ast::Expr left, ast::Expr right) {
  return make_binary(ast::BinaryOp::Add, std::move(left), std::move(right));
}

// without_spans: for copies printed ahead of where the expressions stand, so
// the printer does not hand them the comments of the code in between.
ast::Expr array_of(const ast::Vec<ast::Box<ast::Expr>>& exprs, bool without_spans) {
  ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
  for (const ast::Box<ast::Expr>& e : exprs) {
    ast::Box<ast::Expr> copy = ast::clone(e);
    if (without_spans) reset_spans(*copy);
    elems.push_back(b::arg(std::move(copy)));
  }
  return b::expr_array({.elems = std::move(elems)});
}

}  // namespace

// Global referenced styles are left out, as they add no class to the elements. If nothing is
// collected, the returned expression stays unset.
ClassNames build_class_names(std::span<const StyleBlock> styles,
                             std::string_view style_import_name) {
  std::vector<const std::string*> static_hashes;
  std::vector<const InlineStyle*> dynamic;
  ast::Vec<ast::Box<ast::Expr>> external;
  for (const StyleBlock& style : styles) {
    if (const InlineStyle* s = std::get_if<InlineStyle>(&style)) {
      if (s->is_dynamic)
        dynamic.push_back(s);
      else
        static_hashes.push_back(&s->hash);
    } else if (const ReferencedStyle& r = std::get<ReferencedStyle>(style); !r.is_global) {
      external.push_back(b::boxed(ast::clone(r.hash_expr)));
    }
  }

  ClassNames out;
  std::optional<ast::Expr> ext;
  if (!external.empty()) {
    ast::Vec<ast::TplElement> quasis;
    // N expressions need N + 1 quasis. Two of them give `jsx-`, ` jsx-` and an empty tail, which
    // reads as `jsx-${a} jsx-${b}`. The list is not empty here, so the first quasi is not also the
    // last.
    for (size_t i = 0; i <= external.size(); ++i)
      quasis.push_back(b::tpl_element(i == 0 ? "jsx-" : i == external.size() ? "" : " jsx-"));
    ext = b::expr_tpl({.exprs = std::move(external), .quasis = std::move(quasis)});
  }
  // The static styles share one class, made from their hashes in order. The comma keeps different
  // lists apart: `1`,`23` and `12`,`3` would otherwise join to the same text.
  if (!static_hashes.empty()) {
    std::string joined;
    for (const std::string* h : static_hashes) {
      if (!joined.empty()) joined.push_back(',');
      joined += *h;
    }
    out.static_class = "jsx-" + hash_to_hex(joined);
  }
  std::optional<ast::Expr> call;
  if (!dynamic.empty()) {
    ast::Vec<ast::Option<ast::ExprOrSpread>> pairs;
    // Makes one pair of id and expression values per dynamic style, passed to `dynamic` as a
    // nested array. The static class is part of the id, so it must be settled before this loop.
    for (const InlineStyle* s : dynamic) {
      ast::Vec<ast::Option<ast::ExprOrSpread>> pair;
      pair.push_back(b::arg(
          b::boxed(make_string_literal(hash_to_hex(s->hash + out.static_class.value_or(""))))));
      pair.push_back(b::arg(b::boxed(array_of(s->expressions, true))));
      pairs.push_back(b::arg(b::boxed(b::expr_array({.elems = std::move(pair)}))));
    }
    ast::Vec<ast::ExprOrSpread> args;
    args.push_back(b::arg(b::boxed(b::expr_array({.elems = std::move(pairs)}))));
    call = b::expr_call(b::callee_expr(b::boxed(b::member_named(
                            b::boxed(b::expr_ident(Atom(style_import_name))), "dynamic"))),
                        {.args = std::move(args)});
  }

  // The fullest combination is tested first, since a later test also holds for it. The added
  // spaces keep class names apart: with all three parts and class `jsx-1` the result is the
  // external template, then ` jsx-1 `, then the call.
  const std::optional<std::string>& s = out.static_class;
  if (s && ext && call)
    out.expr = add(add(std::move(*ext), make_string_literal(" " + *s + " ")), std::move(*call));
  else if (ext && call)
    out.expr = add(add(std::move(*ext), make_string_literal(" ")), std::move(*call));
  else if (s && ext)
    out.expr = add(make_string_literal(*s + " "), std::move(*ext));
  else if (s && call)
    out.expr = add(make_string_literal(*s + " "), std::move(*call));
  else if (s)
    out.expr = make_string_literal(*s);
  else if (ext)
    out.expr = std::move(ext);
  else if (call)
    out.expr = std::move(call);
  return out;
}

ast::JSXElement build_style_element(const InlineStyle& style, ast::Expr css,
                                    std::string_view style_import_name,
                                    std::optional<std::string_view> static_class) {
  // A static style's id comes from its hash alone. A dynamic one adds the static class, giving the
  // same id build_class_names passes to `dynamic`; without a static class both hash the bare style
  // hash.
  std::string id_source = style.hash;
  if (static_class && style.is_dynamic) id_source += *static_class;
  ast::Vec<ast::JSXAttrOrSpread> attrs;
  attrs.push_back(b::jsx_attr_or_spread_jsx_attr(
      b::jsx_attr_name_ident("id"), {.value = b::jsx_attr_value_jsx_expr_container(b::jsx_expr_expr(
                                         b::boxed(make_string_literal(hash_to_hex(id_source)))))}));
  // Here the expressions keep their spans, unlike the copies in the class name call.
  if (style.is_dynamic)
    attrs.push_back(b::jsx_attr_or_spread_jsx_attr(
        b::jsx_attr_name_ident("dynamic"),
        {.value = b::jsx_attr_value_jsx_expr_container(
             b::jsx_expr_expr(b::boxed(array_of(style.expressions, false))))}));
  const Atom name(style_import_name);
  ast::Vec<ast::JSXElementChild> children;
  children.push_back(
      b::jsx_element_child_jsx_expr_container(b::jsx_expr_expr(b::boxed(std::move(css)))));
  return b::jsx_element(
      b::jsx_opening_element(b::jsx_element_name_ident(name), {.attrs = std::move(attrs)}),
      {.children = std::move(children),
       .closing = b::jsx_closing_element(b::jsx_element_name_ident(name))});
}

}  // namespace quarn::styled_jsx
