/*
 * Builds syntax errors and turns them into user messages and debug text. A table generated from
 * syntax_errors.def gives each kind its name, up to three message fragments and a shape, and the
 * shape tells msg() and debug() which data members to read. The static factories fill in those
 * members, and new_parse_error() then joins the result with a span in a heap-allocated ParseError.
 * An error can wrap another as a label, so copying, comparing and printing can recurse through the
 * inner errors.
 */
#include "quarn/ecma/parser/syntax_error.h"

#include "lexer/text_util.h"
#include "quarn/common/internal_error.h"
#include "quarn/ecma/parser/token.h"

namespace quarn::ecma {

namespace {

// How a kind carries its data; decides message insertion and debug notation.
enum class Shape : uint8_t {
  NONE,
  ATOM,
  ATOM2,
  // ATOM, ATOM_WORD and ATOM_TAG give the same message layout and differ only in their debug form.
  ATOM_WORD,
  ATOM_TAG,
  CHAR_C,
  CHAR,
  RADIX,
  EXPECTED,
  GOT_EXPECTED,
  CANDIDATES,
  TOKEN_TEXT,
  // For this shape, SPAN_PREVIOUS and UNARY the message is fixed text; the data shows up only in
  // debug().
  SPAN_EXPR,
  SPAN_PREVIOUS,
  UNARY,
  WITH_LABEL,
};

// p0, p1 and p2 are the message text before, between and after the data. For two atoms the message
// is p0, atom0, p1, atom1, p2.
struct KindInfo {
  const char* name;
  Shape shape;
  const char* p0;
  const char* p1;
  const char* p2;
};

constexpr KindInfo kKinds[] = {
#define X(name, shape, p0, p1, p2) {#name, Shape::shape, p0, p1, p2},
#include "quarn/ecma/parser/syntax_errors.def"
#undef X
};
// Compares only the number of entries. info() indexes the table by the enum value, so the entries
// must also stand in the order of the enum.
static_assert(sizeof(kKinds) / sizeof(kKinds[0]) == kSyntaxErrorKindCount);

const KindInfo& info(SyntaxErrorKind k) {
  return kKinds[static_cast<int>(k)];
}

// The words include the article, ready to be put into a message. Only the radices 2, 8, 10 and 16
// may be passed.
const char* radix_words(uint8_t radix) {
  switch (radix) {
    case 2:
      return "a binary";
    case 8:
      return "an octal";
    case 10:
      return "a decimal";
    case 16:
      return "a hexadecimal";
    default:
      QUARN_UNREACHABLE();
  }
}

}  // namespace

std::string_view syntax_error_kind_name(SyntaxErrorKind k) {
  return info(k).name;
}

// Copies the data itself, so two errors never share it and a wrapped inner error is copied along.
// An empty error gives an empty copy.
ParseError::ParseError(const ParseError& o)
    : p_(o.p_ ? std::make_unique<ParseErrorData>(*o.p_) : nullptr) {}
ParseError& ParseError::operator=(const ParseError& o) {
  if (this != &o) p_ = o.p_ ? std::make_unique<ParseErrorData>(*o.p_) : nullptr;
  return *this;
}

bool ParseError::operator==(const ParseError& o) const {
  if (!p_ || !o.p_) return !p_ && !o.p_;
  return p_->span == o.p_->span && p_->kind == o.p_->kind;
}

// Needs a non-empty error, as p_ is dereferenced without a test; SyntaxError::debug() checks inner
// before calling this.
std::string ParseError::debug() const {
  std::string out = "Error { error: (";
  out += p_->span.to_debug_string();
  out += ", ";
  out += p_->kind.debug();
  out += ") }";
  return out;
}

ParseError new_parse_error(Span span, SyntaxError kind) {
  return ParseError(std::make_unique<ParseErrorData>(ParseErrorData{span, std::move(kind)}));
}

// Like the factories below, sets just the members that belong to its kind. A new factory has to
// fill what the shape of its kind makes msg() and debug() read.
SyntaxError SyntaxError::with_atom(SyntaxErrorKind k, Atom a) {
  SyntaxError e(k);
  e.atom0 = a;
  return e;
}
SyntaxError SyntaxError::with_atoms(SyntaxErrorKind k, Atom a, Atom b) {
  SyntaxError e(k);
  e.atom0 = a;
  e.atom1 = b;
  return e;
}
SyntaxError SyntaxError::expected_digit(uint8_t radix) {
  SyntaxError e(SyntaxErrorKind::ExpectedDigit);
  e.radix = radix;
  return e;
}
SyntaxError SyntaxError::unexpected_char(char32_t c) {
  SyntaxError e(SyntaxErrorKind::UnexpectedChar);
  e.c = c;
  return e;
}
SyntaxError SyntaxError::duplicated_regexp_flags(char32_t c) {
  SyntaxError e(SyntaxErrorKind::DuplicatedRegExpFlags);
  e.c = c;
  return e;
}
SyntaxError SyntaxError::bad_escape(const char* expected) {
  SyntaxError e(SyntaxErrorKind::BadCharacterEscapeSequence);
  e.static_text = expected;
  return e;
}
SyntaxError SyntaxError::unexpected(std::string got, const char* expected) {
  SyntaxError e(SyntaxErrorKind::Unexpected);
  e.text = std::move(got);
  e.static_text = expected;
  return e;
}
// The vector is moved in, but it holds plain pointers, so the candidate strings must outlive the
// error.
SyntaxError SyntaxError::suggestions(std::vector<const char*> candidates) {
  SyntaxError e(SyntaxErrorKind::UnexpectedTokenWithSuggestions);
  e.list = std::move(candidates);
  return e;
}
// The token is kept as a pointer, not copied, and must live as long as the error and its copies;
// found is owned by the error.
SyntaxError SyntaxError::expected_token(const Token* token, std::string found) {
  SyntaxError e(SyntaxErrorKind::Expected);
  e.token = token;
  e.text = std::move(found);
  return e;
}
SyntaxError SyntaxError::expected_semi_for_expr_stmt(Span expr) {
  SyntaxError e(SyntaxErrorKind::ExpectedSemiForExprStmt);
  e.span = expr;
  return e;
}
SyntaxError SyntaxError::multiple_default(Span previous) {
  SyntaxError e(SyntaxErrorKind::MultipleDefault);
  e.span = previous;
  return e;
}
SyntaxError SyntaxError::unary_in_exp(std::string left, Span left_span) {
  SyntaxError e(SyntaxErrorKind::UnaryInExp);
  e.text = std::move(left);
  e.span = left_span;
  return e;
}
SyntaxError SyntaxError::with_label(ParseError inner, Span span, const char* note) {
  SyntaxError e(SyntaxErrorKind::WithLabel);
  e.inner = std::move(inner);
  e.span = span;
  e.static_text = note;
  return e;
}

// Looks through labels to the innermost error and gives its text if that needs no data. The view
// points into the static table, so it outlives the error. No value means that msg() has to build
// the text.
std::optional<std::string_view> SyntaxError::fixed_msg() const {
  const SyntaxError* e = this;
  while (e->kind == SyntaxErrorKind::WithLabel && e->inner) e = &e->inner.kind();
  switch (info(e->kind).shape) {
    case Shape::NONE:
    case Shape::SPAN_EXPR:
    case Shape::SPAN_PREVIOUS:
    case Shape::UNARY:
      return std::string_view(info(e->kind).p0);
    default:
      return std::nullopt;
  }
}

std::string SyntaxError::msg() const {
  if (auto fixed = fixed_msg()) return std::string(*fixed);
  const KindInfo& k = info(kind);
  std::string out = k.p0;
  switch (k.shape) {
    case Shape::NONE:
    case Shape::SPAN_EXPR:
    case Shape::SPAN_PREVIOUS:
    case Shape::UNARY:
      return out;
    case Shape::WITH_LABEL: {
      const SyntaxError* e = this;
      while (e->kind == SyntaxErrorKind::WithLabel && e->inner) e = &e->inner.kind();
      // e is still this when the label has no inner error; calling msg() on it would recurse
      // forever, so the message is empty. The label's note does not appear in the message.
      return e == this ? std::string() : e->msg();
    }
    case Shape::ATOM:
    case Shape::ATOM_WORD:
    case Shape::ATOM_TAG:
      out += atom0.str();
      break;
    case Shape::ATOM2:
      out += atom0.str();
      out += k.p1;
      out += atom1.str();
      out += k.p2;
      // Returns here because p1 is already used; shapes that break out of the switch get p1 as
      // their ending below.
      return out;
    case Shape::CHAR_C:
      out.push_back('\'');
      detail::append_debug_char(out, c, '\'');
      out.push_back('\'');
      break;
    case Shape::CHAR:
      detail::append_utf8(out, c);
      break;
    case Shape::RADIX:
      out += radix_words(radix);
      break;
    case Shape::EXPECTED:
      out += static_text;
      break;
    case Shape::GOT_EXPECTED:
      out += text;
      out += k.p1;
      out += static_text;
      return out;
    case Shape::CANDIDATES:
      // Three candidates a, b and c read "a or b or c".
      for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += " or ";
        out += list[i];
      }
      break;
    case Shape::TOKEN_TEXT:
      if (token) display_token(out, *token);
      out += k.p1;
      out += text;
      out += k.p2;
      return out;
  }
  out += k.p1;
  return out;
}

// Writes the kind name followed by the data its shape calls for, such as { radix: 16 }. Strings
// and characters are quoted and escaped, so that control characters stay visible.
std::string SyntaxError::debug() const {
  const KindInfo& k = info(kind);
  std::string out = k.name;
  auto str = [&](std::string_view s) { detail::append_debug_str(out, s); };
  auto chr = [&](char32_t ch) {
    out.push_back('\'');
    detail::append_debug_char(out, ch, '\'');
    out.push_back('\'');
  };
  switch (k.shape) {
    case Shape::NONE:
      break;
    case Shape::ATOM:
      out += "(";
      str(atom0.str());
      out += ")";
      break;
    case Shape::ATOM2:
      out += "(";
      str(atom0.str());
      out += ", ";
      str(atom1.str());
      out += ")";
      break;
    case Shape::ATOM_WORD:
      out += " { word: ";
      str(atom0.str());
      out += " }";
      break;
    case Shape::ATOM_TAG:
      out += " { tag: ";
      str(atom0.str());
      out += " }";
      break;
    case Shape::CHAR_C:
      out += " { c: ";
      chr(c);
      out += " }";
      break;
    case Shape::CHAR:
      out += "(";
      chr(c);
      out += ")";
      break;
    case Shape::RADIX:
      out += " { radix: " + std::to_string(radix) + " }";
      break;
    case Shape::EXPECTED:
      out += " { expected: ";
      str(static_text);
      out += " }";
      break;
    case Shape::GOT_EXPECTED:
      out += " { got: ";
      str(text);
      out += ", expected: ";
      str(static_text);
      out += " }";
      break;
    case Shape::CANDIDATES:
      out += " { candidate_list: [";
      for (size_t i = 0; i < list.size(); ++i) {
        if (i) out += ", ";
        str(list[i]);
      }
      out += "] }";
      break;
    case Shape::TOKEN_TEXT:
      out += "(";
      if (token) display_token(out, *token);
      out += ", ";
      str(text);
      out += ")";
      break;
    case Shape::SPAN_EXPR:
      out += " { expr: " + span.to_debug_string() + " }";
      break;
    case Shape::SPAN_PREVIOUS:
      out += " { previous: " + span.to_debug_string() + " }";
      break;
    case Shape::UNARY:
      out += " { left: ";
      str(text);
      out += ", left_span: " + span.to_debug_string() + " }";
      break;
    case Shape::WITH_LABEL:
      // Prints the whole chain by recursion, with None for a missing inner error, and includes the
      // note that msg() leaves out.
      out += " { inner: " + (inner ? inner.debug() : std::string("None")) +
             ", span: " + span.to_debug_string() + ", note: ";
      str(static_text);
      out += " }";
      break;
  }
  return out;
}

bool SyntaxError::operator==(const SyntaxError& o) const {
  if (kind != o.kind) return false;
  // These members are compared whatever the kind, so one that the kind does not use still counts.
  if (!(atom0 == o.atom0 && atom1 == o.atom1 && text == o.text && c == o.c && radix == o.radix &&
        span == o.span && inner == o.inner))
    return false;
  // Compared by content, so equal texts at different addresses match; the same goes for the list
  // below.
  if (std::string_view(static_text) != std::string_view(o.static_text)) return false;
  if (list.size() != o.list.size()) return false;
  for (size_t i = 0; i < list.size(); ++i)
    if (std::string_view(list[i]) != std::string_view(o.list[i])) return false;
  if ((token == nullptr) != (o.token == nullptr)) return false;
  // Tokens are compared by value, which reads through both pointers, so both tokens must still be
  // alive.
  return token == nullptr || *token == *o.token;
}

}  // namespace quarn::ecma
