/*
 * Compares tokens, describes them for debugging and rebuilds their source text. Each of these
 * switches on the kind, because the kind decides which fields of the flat record carry meaning.
 * Comparison mostly uses decoded values, while source text comes mostly from the raw parts, with
 * the punctuation they leave out put back.
 */
#include "quarn/css/ast/token.h"

#include <cmath>
#include <cstdio>

namespace quarn::css {

const char* token_kind_name(TokenKind k) {
  // The order must match `TokenKind`, whose number is the index. Nothing checks the range: 23 is
  // the last valid index, so `kNoTokenKind` must not be passed.
  static const char* const kNames[] = {
      "Ident",      "Function", "AtKeyword", "Hash",   "String",     "BadString",
      "Url",        "BadUrl",   "Delim",     "Number", "Percentage", "Dimension",
      "WhiteSpace", "CDO",      "CDC",       "Colon",  "Semi",       "Comma",
      "LBracket",   "RBracket", "LParen",    "RParen", "LBrace",     "RBrace"};
  return kNames[static_cast<int>(k)];
}

// The first byte carries the length and the top bits, each later byte six more bits. U+20AC takes
// the three-byte branch: 0xE0 | 2, 0x80 | 0x02, 0x80 | 0x2C, giving E2 82 AC. Callers must pass at
// most 0x10FFFF.
void append_utf8(std::string& out, uint32_t cp) {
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

// NaN differs from itself under `==`, so without the second test a token holding NaN would not
// equal its own copy.
static bool num_eq(double a, double b) {
  return a == b || (std::isnan(a) && std::isnan(b));
}

bool token_eq(const Token& a, const Token& b) {
  if (a.kind != b.kind) return false;
  switch (a.kind) {
    case TokenKind::Ident:
    case TokenKind::Function:
    case TokenKind::AtKeyword:
    case TokenKind::String:
    case TokenKind::Url:
    case TokenKind::WhiteSpace:
      // Spelling does not count for decoded values: an identifier written `\61` equals `a`. White
      // space keeps its value as written, so one space differs from two.
      return a.value == b.value;
    case TokenKind::Hash:
      return a.value == b.value && a.is_id == b.is_id;
    // These have no decoded value to compare, so here the raw text does count.
    case TokenKind::BadString:
    case TokenKind::BadUrl:
      return a.raw == b.raw;
    case TokenKind::Delim:
      return a.delim == b.delim;
    // `type_flag` is left out, so 1 and 1.0 are equal although one is an integer and the other is
    // not.
    case TokenKind::Number:
    case TokenKind::Percentage:
      return num_eq(a.number, b.number);
    case TokenKind::Dimension:
      return num_eq(a.number, b.number) && a.value == b.value;
    // The remaining kinds are fixed punctuation, fully described by the kind.
    default:
      return true;
  }
}

static void quote(std::string& out, std::string_view s) {
  out.push_back('"');
  for (char c : s) {
    // Where `char` is signed, bytes from 0x80 up are negative and would pass the `< 0x20` test;
    // the cast keeps UTF-8 text from being escaped.
    unsigned char u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.push_back('\\');
      out.push_back(c);
    } else if (u < 0x20 || u == 0x7F) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\x%02x", u);
      out += buf;
    } else {
      out.push_back(c);
    }
  }
  out.push_back('"');
}

static std::string num_text(double v) {
  // Infinities are spelled out here; the longest finite result, such as -1.7976931348623157e+308,
  // has 24 characters and fits the buffer.
  if (std::isinf(v)) return v > 0 ? "inf" : "-inf";
  char buf[40];
  std::snprintf(buf, sizeof buf, "%.17g", v);
  return buf;
}

// The name comes first, then the fields that matter for the kind. An integer dimension `10px`
// gives `Dimension(int 10 raw="10" unit="px" raw_unit="px")`; a colon gives just `Colon`.
std::string token_debug(const Token& t) {
  std::string out = token_kind_name(t.kind);
  switch (t.kind) {
    case TokenKind::Ident:
    case TokenKind::Function:
    case TokenKind::AtKeyword:
    case TokenKind::String:
      out += "(";
      quote(out, t.value.str());
      out += " raw=";
      quote(out, t.raw.str());
      out += ")";
      break;
    case TokenKind::Hash:
      out += t.is_id ? "(id " : "(unrestricted ";
      quote(out, t.value.str());
      out += " raw=";
      quote(out, t.raw.str());
      out += ")";
      break;
    case TokenKind::BadString:
    case TokenKind::BadUrl:
      out += "(raw=";
      quote(out, t.raw.str());
      out += ")";
      break;
    case TokenKind::Url:
      out += "(";
      quote(out, t.value.str());
      out += " name=";
      quote(out, t.extra.str());
      out += " raw=";
      quote(out, t.raw.str());
      out += ")";
      break;
    case TokenKind::Delim: {
      std::string s;
      // The code point becomes UTF-8 first, so a delimiter beyond ASCII shows as its character,
      // not as a number.
      append_utf8(s, t.delim);
      out += "(";
      quote(out, s);
      out += ")";
      break;
    }
    case TokenKind::Number:
      out += t.type_flag == NumberType::Integer ? "(int " : "(num ";
      out += num_text(t.number) + " raw=";
      quote(out, t.raw.str());
      out += ")";
      break;
    case TokenKind::Percentage:
      out += "(" + num_text(t.number) + " raw=";
      quote(out, t.raw.str());
      out += ")";
      break;
    case TokenKind::Dimension:
      out += t.type_flag == NumberType::Integer ? "(int " : "(num ";
      out += num_text(t.number) + " raw=";
      quote(out, t.raw.str());
      out += " unit=";
      quote(out, t.value.str());
      out += " raw_unit=";
      quote(out, t.extra.str());
      out += ")";
      break;
    case TokenKind::WhiteSpace:
      out += "(";
      quote(out, t.value.str());
      out += ")";
      break;
    default:
      break;
  }
  return out;
}

// Number text comes from `raw`, not from `number`, so `1.50PX` is rebuilt as written instead of as
// 1.5.
std::string token_source_text(const Token& t) {
  switch (t.kind) {
    case TokenKind::Ident:
      return t.raw.to_string();
    case TokenKind::Function:
      // Only the opening parenthesis belongs to this token; the closing one is a separate
      // `RParen`.
      return t.raw.to_string() + "(";
    case TokenKind::AtKeyword:
      return "@" + t.raw.to_string();
    case TokenKind::Hash:
      return "#" + t.raw.to_string();
    // Nothing is added for these, so any quotes must already be part of the raw text.
    case TokenKind::String:
    case TokenKind::BadString:
    case TokenKind::BadUrl:
      return t.raw.to_string();
    // Unlike a function, a url token covers its closing parenthesis too, and keeps the name's
    // original spelling in `extra`.
    case TokenKind::Url:
      return t.extra.to_string() + "(" + t.raw.to_string() + ")";
    case TokenKind::Delim: {
      std::string s;
      append_utf8(s, t.delim);
      return s;
    }
    case TokenKind::Number:
      return t.raw.to_string();
    case TokenKind::Percentage:
      return t.raw.to_string() + "%";
    case TokenKind::Dimension:
      return t.raw.to_string() + t.extra.to_string();
    case TokenKind::WhiteSpace:
      return t.value.to_string();
    case TokenKind::CDO:
      return "<!--";
    case TokenKind::CDC:
      return "-->";
    case TokenKind::Colon:
      return ":";
    case TokenKind::Semi:
      return ";";
    case TokenKind::Comma:
      return ",";
    case TokenKind::LBracket:
      return "[";
    case TokenKind::RBracket:
      return "]";
    case TokenKind::LParen:
      return "(";
    case TokenKind::RParen:
      return ")";
    case TokenKind::LBrace:
      return "{";
    case TokenKind::RBrace:
      return "}";
  }
  // Reached only by a number outside the enumerators, such as 24; a new kind needs its own case
  // above or it yields empty text.
  return {};
}

}  // namespace quarn::css
