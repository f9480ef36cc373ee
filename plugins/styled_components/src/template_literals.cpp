// Styled tagged templates as plain calls of their tag: the library gets the
// arguments a tag function would, and the output needs no tagged templates.
#include <cstdint>
#include <string>

#include "passes.h"
#include "quarn/ecma/ast/builder.h"
#include "text.h"

namespace quarn::styled_components {

namespace b = ast::build;

namespace {

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
bool is_hex(char c) {
  return hex_value(c) >= 0;
}

// Length of the escape after the backslash at `at` when a plain template
// allows it, else 0. A tagged template also takes the others (a CSS escape
// such as \2192), which have no cooked value.
size_t plain_escape_length(std::string_view raw, size_t at) {
  if (at + 1 >= raw.size()) return 0;
  char n = raw[at + 1];
  auto hex_run = [&](size_t from, size_t count) {
    for (size_t i = 0; i < count; ++i)
      if (from + i >= raw.size() || !is_hex(raw[from + i])) return false;
    return true;
  };
  if (n >= '1' && n <= '9') return 0;
  if (n == '0') return at + 2 < raw.size() && raw[at + 2] >= '0' && raw[at + 2] <= '9' ? 0 : 2;
  if (n == 'x') return hex_run(at + 2, 2) ? 4 : 0;
  if (n != 'u') return 2;
  if (hex_run(at + 2, 4)) return 6;
  if (at + 2 >= raw.size() || raw[at + 2] != '{') return 0;
  uint32_t value = 0;
  size_t i = at + 3;
  for (; i < raw.size() && is_hex(raw[i]); ++i) {
    value = value * 16 + static_cast<uint32_t>(hex_value(raw[i]));
    if (value > 0x10FFFF) return 0;
  }
  return i > at + 3 && i < raw.size() && raw[i] == '}' ? i + 1 - at : 0;
}

// The quasi as a plain template means the same text: an escape only a tagged
// template allows gets its backslash doubled, so the text keeps it as written.
void make_plain(ast::TplElement& q) {
  std::string_view raw = q.raw.str();
  std::string out;
  bool changed = false;
  for (size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      out += raw[i];
      continue;
    }
    size_t len = plain_escape_length(raw, i);
    if (len == 0) {
      out += "\\\\";
      changed = true;
      continue;
    }
    out.append(raw.substr(i, len));
    i += len - 1;
  }
  if (!changed) return;
  q.raw = Atom(out);
  q.cooked = cooked_of_plain(out);
}

}  // namespace

void TemplateLiterals::visit_mut_expr(ast::Expr& n) {
  ast::visit_mut_children_with(n, *this);
  ast::TaggedTpl* t = n.get_tagged_tpl();
  if (!t || !(state_->refers_to_styled(*t->tag) || state_->refers_to_helper(*t->tag))) return;
  // Each quasi stays a template of its own, so raw text and escapes survive.
  ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
  for (ast::TplElement& q : t->tpl->quasis) {
    Span span = q.span;
    ast::Vec<ast::TplElement> one;
    // The only quasi of its template is also its last.
    q.tail = true;
    make_plain(q);
    one.push_back(std::move(q));
    elems.push_back(b::expr_or_spread(
        ast::Box<ast::Expr>::make(b::expr_tpl({.span = span, .quasis = std::move(one)}))));
  }
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(
      b::expr_or_spread(ast::Box<ast::Expr>::make(b::expr_array({.elems = std::move(elems)}))));
  for (ast::Box<ast::Expr>& e : t->tpl->exprs) args.push_back(b::expr_or_spread(ast::take(e)));
  Span span = t->span;
  ast::Box<ast::Expr> tag = ast::take(t->tag);
  n = b::expr_call(b::callee_expr(std::move(tag)), {.span = span, .args = std::move(args)});
}

}  // namespace quarn::styled_components
