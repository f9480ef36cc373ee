/*
 * Builds `Error` values, compares them and turns them into text and diagnostics. The constructors
 * fill in a span, a kind and at most one payload, leaving the other fields at their defaults.
 * `error_message` asks `fixed_message` first and formats the payload itself only when that has no
 * text for the kind. `error_debug` and `error_to_diagnostic` both take their wording from
 * `error_message`, so a changed message shows in both.
 */
#include "quarn/css/parser/error.h"

#include <cstdio>
#include <cstring>

#include "quarn/common/handler.h"

namespace quarn::css {

// Texts are compared by content, so equal messages at different addresses match. A null text
// differs from an empty one.
bool Error::operator==(const Error& o) const {
  if (span != o.span || kind != o.kind || code_point != o.code_point || atom != o.atom)
    return false;
  // Past this line both texts are null or neither is, which `strcmp` below depends on.
  if ((text == nullptr) != (o.text == nullptr)) return false;
  return text == nullptr || std::strcmp(text, o.text) == 0;
}

Error new_error(Span span, ErrorKind kind) {
  Error e;
  e.span = span;
  e.kind = kind;
  return e;
}
// Only the pointer is stored: `text` must outlive the error and its copies, as a string literal
// does.
Error new_error(Span span, ErrorKind kind, const char* text) {
  Error e = new_error(span, kind);
  e.text = text;
  return e;
}
Error error_unexpected_char(Span span, uint32_t cp) {
  Error e = new_error(span, ErrorKind::UnexpectedChar);
  e.code_point = cp;
  return e;
}
Error error_invalid_custom_ident(Span span, Atom value) {
  Error e = new_error(span, ErrorKind::InvalidCustomIdent);
  e.atom = value;
  return e;
}

namespace {

bool printable(uint32_t cp) {
  if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) return false;
  // Surrogates have no valid UTF-8 form, so they must not reach `append_utf8_local`.
  if (cp >= 0xD800 && cp <= 0xDFFF) return false;
  // Zero-width characters, line separators and direction controls would be invisible in a message
  // or disturb its layout.
  if (cp == 0xFEFF || (cp >= 0x200B && cp <= 0x200F) || (cp >= 0x2028 && cp <= 0x202E))
    return false;
  // Combining marks extend the previous grapheme.
  if ((cp >= 0x300 && cp <= 0x36F) || (cp >= 0x1AB0 && cp <= 0x1AFF) ||
      (cp >= 0x20D0 && cp <= 0x20FF) || (cp >= 0xFE20 && cp <= 0xFE2F))
    return false;
  // Values beyond Unicode's range, such as 0xFFFFFFFF, end up escaped too.
  return cp <= 0x10FFFF;
}

// Does no range check of its own; `printable` has already refused surrogates and values above
// 0x10FFFF. U+00E9 takes the second branch: 0xC0 | 3 and 0x80 | 0x29 give the bytes C3 A9.
void append_utf8_local(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string quoted_char(uint32_t cp) {
  std::string out = "'";
  switch (cp) {
    case '\'':
      out += "\\'";
      break;
    case '\\':
      out += "\\\\";
      break;
    case '\t':
      out += "\\t";
      break;
    case '\r':
      out += "\\r";
      break;
    case '\n':
      out += "\\n";
      break;
    case 0:
      out += "\\0";
      break;
    default:
      if (printable(cp)) {
        append_utf8_local(out, cp);
      } else {
        char buf[16];
        std::snprintf(buf, sizeof buf, "\\u{%x}", cp);
        out += buf;
      }
  }
  out += "'";
  return out;
}

// Null means the message depends on a payload, or the kind is not listed. A new kind needs a case
// here or in `error_message`; with neither, its message is empty.
const char* fixed_message(ErrorKind k) {
  switch (k) {
    case ErrorKind::Eof:
      return "Unexpected end of file";
    case ErrorKind::InvalidEscape:
      return "An invalid escape";
    case ErrorKind::UnterminatedString:
      return "Unterminated string";
    case ErrorKind::NewlineInString:
      return "Newline in string";
    case ErrorKind::UnterminatedUrl:
      return "Unterminated url";
    case ErrorKind::UnexpectedCharInUrl:
      return "Unexpected character in url";
    case ErrorKind::Ignore:
      return "Not an error";
    case ErrorKind::ExpectedSelectorText:
      return "Expected a text for selector";
    case ErrorKind::UnterminatedBlockComment:
      return "Unterminated block comment";
    case ErrorKind::InvalidCharsetAtRule:
      return "Invalid @charset at-rule";
    case ErrorKind::InvalidTypeSelector:
      return "Invalid type selector";
    case ErrorKind::InvalidSelector:
      return "Invalid selector";
    case ErrorKind::InvalidDeclarationValue:
      return "Expected a property value";
    case ErrorKind::InvalidAttrSelectorName:
      return "Invalid attribute name";
    case ErrorKind::InvalidAttrSelectorMatcher:
      return "Invalid attribute matcher";
    case ErrorKind::InvalidAttrSelectorMatcherValue:
      return "Invalid attribute matcher value";
    case ErrorKind::InvalidAttrSelectorModifier:
      return "Invalid attribute modifier";
    case ErrorKind::ExpectedNumber:
      return "Expected a number";
    case ErrorKind::InvalidSupportQuery:
      return "Invalid support query";
    case ErrorKind::InvalidLayerBlockAtRule:
      return "Invalid @layer block at-rule";
    case ErrorKind::InvalidMediaQuery:
      return "Invalid media query";
    case ErrorKind::InvalidAnPlusBMicrosyntax:
      return "Invalid An+B microsyntax";
    case ErrorKind::InvalidScopeAtRule:
      return "Invalid @scope at-rule";
    case ErrorKind::UnknownAtRuleNotTerminated:
      return "Unknown @rule is not terminated";
    case ErrorKind::ValueAtRule:
      return "@value at-rule is deprecated";
    default:
      return nullptr;
  }
}

}  // namespace

std::string error_message(const Error& e) {
  if (const char* m = fixed_message(e.kind)) return m;
  // Building or appending to a `std::string` from a null pointer is undefined, so a missing text
  // becomes an empty one.
  const char* t = e.text ? e.text : "";
  switch (e.kind) {
    case ErrorKind::EofButExpected:
      return std::string("Unexpected end of file, but expected ") + t;
    case ErrorKind::UnexpectedChar:
      // The backticks enclose the quotes that `quoted_char` adds: for `a` the message ends in
      // `'a'` within backticks.
      return "Unexpected character `" + quoted_char(e.code_point) + "`";
    case ErrorKind::Expected:
    case ErrorKind::ExpectedButGot:
      return std::string("Expected ") + t;
    case ErrorKind::Unexpected:
      return std::string("Unexpected ") + t;
    case ErrorKind::InvalidCustomIdent:
      return "The CSS-wide keywords are not valid custom ident, found '" + e.atom.to_string() + "'";
    case ErrorKind::InvalidKeyframesName:
      return std::string(t) + " is not valid name for keyframes";
    default:
      return {};
  }
}

std::string error_debug(const Error& e) {
  // The span is printed as raw position values: an `Eof` error from 3 to 5 gives "3..5 Unexpected
  // end of file".
  return std::to_string(e.span.lo.value) + ".." + std::to_string(e.span.hi.value) + " " +
         error_message(e);
}

DiagnosticBuilder error_to_diagnostic(const Error& e, Handler& handler) {
  DiagnosticBuilder b(handler, Level::Error, error_message(e));
  b.replace_span(MultiSpan::from_span(e.span));
  return b;
}

}  // namespace quarn::css
