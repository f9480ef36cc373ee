#pragma once
// The error kinds of the whole CSS parser and their messages.

#include <cstdint>
#include <string>

#include "quarn/common/atom.h"
#include "quarn/common/pos.h"

namespace quarn {
class Handler;
class DiagnosticBuilder;
}  // namespace quarn

namespace quarn::css {

// The order is the kind number.
enum class ErrorKind : uint8_t {
  Eof,
  InvalidEscape,
  UnterminatedString,
  NewlineInString,
  UnterminatedUrl,
  UnexpectedCharInUrl,
  Ignore,
  EofButExpected,
  UnexpectedChar,
  Expected,
  Unexpected,
  ExpectedButGot,
  ExpectedSelectorText,
  UnterminatedBlockComment,
  InvalidCharsetAtRule,
  InvalidTypeSelector,
  InvalidSelector,
  InvalidDeclarationValue,
  InvalidAttrSelectorName,
  InvalidAttrSelectorMatcher,
  InvalidAttrSelectorMatcherValue,
  InvalidAttrSelectorModifier,
  ExpectedNumber,
  InvalidSupportQuery,
  InvalidLayerBlockAtRule,
  InvalidMediaQuery,
  InvalidAnPlusBMicrosyntax,
  InvalidCustomIdent,
  InvalidKeyframesName,
  InvalidScopeAtRule,
  UnknownAtRuleNotTerminated,
  ValueAtRule,
};

// A span and a kind with its payload: a static text (EofButExpected, Expected,
// Unexpected, ExpectedButGot, InvalidKeyframesName), a code point
// (UnexpectedChar) or an atom (InvalidCustomIdent). Copying is cheap.
struct Error {
  Span span;
  ErrorKind kind = ErrorKind::Eof;
  uint32_t code_point = 0;
  const char* text = nullptr;
  Atom atom;

  bool operator==(const Error& o) const;
};

Error new_error(Span span, ErrorKind kind);
Error new_error(Span span, ErrorKind kind, const char* text);
Error error_unexpected_char(Span span, uint32_t cp);
Error error_invalid_custom_ident(Span span, Atom value);

std::string error_message(const Error& e);
// "Expected ...": kind name and text, for tables in tests.
std::string error_debug(const Error& e);

// A builder of level Error with the message, spanning the error's span; the
// caller emits it.
DiagnosticBuilder error_to_diagnostic(const Error& e, Handler& handler);

}  // namespace quarn::css
