#pragma once
// Syntax errors of the lexer and the parser: a kind from the catalogue with its
// data, paired with a span in one allocation (`ParseError`, one pointer wide).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/atom.h"
#include "quarn/common/pos.h"

namespace quarn::ecma {

class Token;
struct ParseErrorData;

enum class SyntaxErrorKind : uint8_t {
#define X(name, shape, p0, p1, p2) name,
#include "quarn/ecma/parser/syntax_errors.def"
#undef X
};
inline constexpr int kSyntaxErrorKindCount = 199;

// The kind's name, as in its debug form.
std::string_view syntax_error_kind_name(SyntaxErrorKind k);

// An owned, one-pointer-wide error: span and kind live in one box. Copying
// deep-copies the box; a moved-from or default error is empty.
class ParseError {
 public:
  ParseError() = default;
  explicit ParseError(std::unique_ptr<ParseErrorData> p) : p_(std::move(p)) {}
  ParseError(ParseError&&) noexcept = default;
  ParseError& operator=(ParseError&&) noexcept = default;
  ParseError(const ParseError& o);
  ParseError& operator=(const ParseError& o);
  ~ParseError() = default;

  explicit operator bool() const { return p_ != nullptr; }
  Span span() const;
  const struct SyntaxError& kind() const;
  struct SyntaxError& kind();

  bool operator==(const ParseError& o) const;
  // Error { error: (3..7, Eof) }
  std::string debug() const;

 private:
  std::unique_ptr<ParseErrorData> p_;
};
static_assert(sizeof(ParseError) == sizeof(void*));

// A kind with its data. Only the fields the kind's shape uses are set; the
// rest keep their defaults, so comparing every field compares the data.
struct SyntaxError {
  SyntaxErrorKind kind = SyntaxErrorKind::Eof;
  Atom atom0;                     // word, tag, the unnamed atoms
  Atom atom1;                     // second modifier
  std::string text;               // got, left, the found text of Expected
  const char* static_text = "";   // expected, note
  std::vector<const char*> list;  // candidate_list
  char32_t c = 0;
  uint8_t radix = 0;
  Span span;                     // expr, previous, left_span, WithLabel's span
  const Token* token = nullptr;  // the expected token of Expected
  ParseError inner;              // WithLabel

  SyntaxError() = default;
  explicit SyntaxError(SyntaxErrorKind k) : kind(k) {}
  SyntaxError(SyntaxError&&) noexcept = default;
  SyntaxError& operator=(SyntaxError&&) noexcept = default;
  SyntaxError(const SyntaxError&) = default;
  SyntaxError& operator=(const SyntaxError&) = default;

  // Builders for the kinds with data.
  static SyntaxError with_atom(SyntaxErrorKind k, Atom a);
  static SyntaxError with_atoms(SyntaxErrorKind k, Atom a, Atom b);
  static SyntaxError expected_digit(uint8_t radix);
  static SyntaxError unexpected_char(char32_t c);
  static SyntaxError duplicated_regexp_flags(char32_t c);
  static SyntaxError bad_escape(const char* expected);
  static SyntaxError unexpected(std::string got, const char* expected);
  static SyntaxError suggestions(std::vector<const char*> candidates);
  static SyntaxError expected_token(const Token* token, std::string found);
  static SyntaxError expected_semi_for_expr_stmt(Span expr);
  static SyntaxError multiple_default(Span previous);
  static SyntaxError unary_in_exp(std::string left, Span left_span);
  static SyntaxError with_label(ParseError inner, Span span, const char* note);

  // The message shown to the user.
  std::string msg() const;
  // The message without building it, for the kinds whose message is a
  // constant text (WithLabel follows its inner error); none for the others.
  std::optional<std::string_view> fixed_msg() const;
  // The derived debug notation: `Eof`, `ExpectedDigit { radix: 16 }`, `TS1029("a", "b")`.
  std::string debug() const;
  bool operator==(const SyntaxError& o) const;
};

struct ParseErrorData {
  Span span;
  SyntaxError kind;
};

ParseError new_parse_error(Span span, SyntaxError kind);
inline SyntaxError clone_syntax_error(const SyntaxError& k) {
  return k;
}

inline Span ParseError::span() const {
  return p_->span;
}
inline const SyntaxError& ParseError::kind() const {
  return p_->kind;
}
inline SyntaxError& ParseError::kind() {
  return p_->kind;
}

}  // namespace quarn::ecma
