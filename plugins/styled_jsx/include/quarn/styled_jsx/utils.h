#pragma once
// The builders of the styled-jsx transform: style hashes as hexadecimal text,
// the class names a scope's elements receive, and the `_JSXStyle` element that
// carries a style's processed CSS.
//
//   ClassNames names = build_class_names(styles, "_JSXStyle");
//   // names.static_class: "jsx-1a2b..."; names.expr: what every element gets

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quarn/common/siphash.h"
#include "quarn/ecma/ast/ast.h"

namespace quarn::styled_jsx {

// A style written out in the file as a string or template literal.
struct InlineStyle {
  std::string hash;                           // hexadecimal, no leading zeros
  std::string css;                            // expressions stood in for by placeholders
  ast::Vec<ast::Box<ast::Expr>> expressions;  // the template's, in order
  std::vector<bool> declaration_slots;        // per piece: a whole declaration follows it
  Span css_span;
  bool is_dynamic = false;  // depends on values known only at run time
};

// A style named by an identifier; its hash is read at run time from
// `<name>.__hash`.
struct ReferencedStyle {
  ast::Expr hash_expr;
  ast::Ident name;
  bool is_global = false;
};

using StyleBlock = std::variant<InlineStyle, ReferencedStyle>;

// SipHash-1-3 under the all-zero key: every style hash is made with it.
class SipHasher13 {
 public:
  SipHasher13() : h_(0, 0, false) {}
  void write(std::string_view bytes) { h_.write(bytes); }
  uint64_t finish() const { return h_.finish64(); }
  BasicSipHasher<1, 3>& bytes() { return h_; }

 private:
  BasicSipHasher<1, 3> h_;
};

// Lower-case hexadecimal without leading zeros ("0" for zero).
std::string hex_u64(uint64_t v);

// SipHash-1-3 under the zero key of exactly the bytes of `text`, in lower-case
// hexadecimal without leading zeros.
std::string hash_to_hex(std::string_view text);

// The structural hash of a tree whose spans are reset first, so the hash
// follows the tree and the bindings it names, not where it stands.
std::string hash_expr_ignoring_spans(const ast::Expr& expr);

// A string literal of `text` with each backslash-backtick pair read as a
// backtick (the pair a template's raw text holds for one).
ast::Expr make_string_literal(std::string_view text);

ast::Expr make_binary(ast::BinaryOp op, ast::Expr left, ast::Expr right);

struct ClassNames {
  std::optional<std::string> static_class;  // the class the CSS is scoped with
  std::optional<ast::Expr> expr;            // the value every element of the scope gets
};

// The class names of a scope's styles, read in order: static hashes joined
// into one class, referenced styles' run-time hashes in a template, and a
// `<style_import_name>.dynamic([...])` call for styles with run-time values.
ClassNames build_class_names(std::span<const StyleBlock> styles,
                             std::string_view style_import_name);

// <_JSXStyle id={...} [dynamic={[...]}]>{css}</_JSXStyle>
ast::JSXElement build_style_element(const InlineStyle& style, ast::Expr css,
                                    std::string_view style_import_name,
                                    std::optional<std::string_view> static_class);

}  // namespace quarn::styled_jsx
