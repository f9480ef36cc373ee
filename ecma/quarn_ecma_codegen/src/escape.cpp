/*
 * Turns strings, template text, identifiers, regular expression bodies and numbers into JavaScript
 * source text, escaping what the target or an ASCII-only output cannot take as it stands. Strings
 * first try a fast path for plain ASCII, then fall back to decoding UTF-8 one character at a time.
 * Functions that return a bool and take an output string leave it untouched on false, and the
 * caller goes on with its input. Several clear the output before copying from the input, so the
 * input must not point into it. Nothing is kept between calls.
 */
#include "quarn/ecma/codegen/escape.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "quarn/common/internal_error.h"
#include "quarn/common/number_format.h"
#include "quarn/common/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quarn::codegen {

namespace {

const char kLowerHex[] = "0123456789abcdef";
const char kUpperHex[] = "0123456789ABCDEF";

void hex2(std::string& out, unsigned v) {
  out += kLowerHex[(v >> 4) & 15];
  out += kLowerHex[v & 15];
}
void upper4(std::string& out, unsigned v) {
  for (int s = 12; s >= 0; s -= 4) out += kUpperHex[(v >> s) & 15];
}
// Digits come out lowest first, so they are collected in `buf` and written in reverse; eight slots
// hold any 32-bit value. The do loop gives zero its one digit.
void upper_hex(std::string& out, uint32_t v) {
  char buf[8];
  int n = 0;
  do {
    buf[n++] = kUpperHex[v & 15];
    v >>= 4;
  } while (v);
  while (n) out += buf[--n];
}
bool is_hex(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}
// Expects a character that is_hex accepts. Setting bit 0x20 folds the case: 'B' becomes 'b', which
// gives 1 + 10 = 11.
unsigned hex_value(char c) {
  if (c <= '9') return static_cast<unsigned>(c - '0');
  return static_cast<unsigned>((c | 0x20) - 'a' + 10);
}
// Tests eight bytes at once: a byte outside ASCII has its top bit set, whatever the byte order.
// memcpy allows any alignment, and the second loop takes the bytes left over.
bool all_ascii(std::string_view s) {
  size_t i = 0;
  for (; i + 8 <= s.size(); i += 8) {
    uint64_t w;
    std::memcpy(&w, s.data() + i, 8);
    if (w & 0x8080808080808080ull) return false;
  }
  for (; i < s.size(); ++i)
    if (static_cast<unsigned char>(s[i]) >= 0x80) return false;
  return true;
}
// Decodes the character at `i` and moves past it. A decoded length of zero still moves one byte,
// so loops over malformed input end.
char32_t next_char(std::string_view s, size_t& i) {
  size_t len = 0;
  char32_t c = decode_utf8(s, i, len);
  i += len ? len : 1;
  return c;
}

// Whether s[i..] is "u" + four hex digits in D800..DFFF, or "u{" + such four.
bool lone_surrogate_escape_at(std::string_view s, size_t i) {
  if (i >= s.size() || s[i] != 'u') return false;
  size_t d = i + 1;
  if (d < s.size() && s[d] == '{') ++d;
  if (d + 4 > s.size()) return false;
  unsigned v = 0;
  for (size_t k = d; k < d + 4; ++k) {
    if (!is_hex(s[k])) return false;
    v = v * 16 + hex_value(s[k]);
  }
  return v >= 0xD800 && v <= 0xDFFF;
}

}  // namespace

bool has_surrogate_escape_text(std::string_view value) {
  for (size_t i = value.find('\\'); i != std::string_view::npos; i = value.find('\\', i + 1))
    if (lone_surrogate_escape_at(value, i + 1)) return true;
  return false;
}

// Printable ASCII without a backslash, the usual string, is its own body:
// only the quotes are counted and the chosen one escaped.
static bool quote_plain_ascii(std::string_view value, std::string& out) {
  // The whole value is scanned before anything is written, so a false return leaves `out` as it
  // was for the slower path.
  size_t dq = 0, sq = 0;
  const char* p = value.data();
  size_t n = value.size();
  size_t i = 0;
#if defined(__SSE2__)
  if (n >= 16) {
    // Sixteen bytes a step; the last step reads the final sixteen again and
    // counts only the bytes the steps before it left.
    const __m128i space = _mm_set1_epi8(0x20), del = _mm_set1_epi8(0x7F),
                  backslash = _mm_set1_epi8('\\'), dquote = _mm_set1_epi8('"'),
                  squote = _mm_set1_epi8('\'');
    auto step = [&](const char* at, uint32_t lanes) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      // Signed: bytes from 0x80 are below the space too.
      __m128i bad =
          _mm_or_si128(_mm_cmplt_epi8(v, space),
                       _mm_or_si128(_mm_cmpeq_epi8(v, del), _mm_cmpeq_epi8(v, backslash)));
      if (static_cast<uint32_t>(_mm_movemask_epi8(bad)) & lanes) return false;
      dq += std::popcount(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, dquote))) &
                          lanes);
      sq += std::popcount(static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, squote))) &
                          lanes);
      return true;
    };
    for (; i + 16 <= n; i += 16)
      if (!step(p + i, 0xFFFF)) return false;
    // With n = 20, i is 16 and four bytes are left. The read starts at byte 4 and the mask is
    // 0xFFFF << 12 cut to 0xF000: the top four lanes, bytes 16 to 19.
    if (i < n && !step(p + n - 16, (0xFFFFu << (16 - (n - i))) & 0xFFFF)) return false;
    i = n;
  }
#endif
  for (; i < n; ++i) {
    auto c = static_cast<unsigned char>(p[i]);
    if (c < 0x20 || c >= 0x7F || c == '\\') return false;
    dq += c == '"';
    sq += c == '\'';
  }
  // Double quotes win a tie; single quotes are taken only where they save escapes.
  char quote = dq > sq ? '\'' : '"';
  size_t escaped = quote == '\'' ? sq : dq;
  out.reserve(value.size() + 2 + escaped);
  out += quote;
  if (escaped == 0) {
    out += value;
  } else {
    for (char ch : value) {
      if (ch == quote) out += '\\';
      out += ch;
    }
  }
  out += quote;
  return true;
}

// Handles what the fast path refuses. Quotes go into the body bare and are counted, because which
// kind needs a backslash is known only after the whole value is read.
std::string quote_str_value(std::string_view value, bool ascii_only, EsVersion target) {
  if (std::string fast; quote_plain_ascii(value, fast)) return fast;
  std::string body;
  body.reserve(value.size() + 2);
  size_t dq = 0, sq = 0;
  bool es5 = target <= EsVersion::Es5;
  for (size_t i = 0; i < value.size();) {
    char32_t c = next_char(value, i);
    switch (c) {
      case 0:
        // `\0` before a digit would read as a legacy octal escape, so a NUL followed by `1`
        // becomes `\x001`.
        if (target == EsVersion::Es3 || (i < value.size() && value[i] >= '0' && value[i] <= '9'))
          body += "\\x00";
        else
          body += "\\0";
        continue;
      case '\b':
        body += "\\b";
        continue;
      case '\n':
        body += "\\n";
        continue;
      case '\v':
        body += "\\v";
        continue;
      case '\f':
        body += "\\f";
        continue;
      case '\r':
        body += "\\r";
        continue;
      case '\t':
        body += '\t';
        continue;
      case '"':
        ++dq;
        body += '"';
        continue;
      case '\'':
        ++sq;
        body += '\'';
        continue;
      case '\\':
        // A lone surrogate has no valid UTF-8 form and is carried as escape text, whose backslash
        // stays single so that it still works as an escape. Any other backslash is data and is
        // doubled.
        if (lone_surrogate_escape_at(value, i))
          body += '\\';
        else
          body += "\\\\";
        continue;
      // U+2028 and U+2029 ended the line inside a string literal before ES2019, so they are
      // escaped for every target.
      case 0x2028:
        body += "\\u2028";
        continue;
      case 0x2029:
        body += "\\u2029";
        continue;
      case 0xFEFF:
        body += "\\uFEFF";
        continue;
      default:
        break;
    }
    if (c < 0x20) {
      body += "\\x";
      hex2(body, c);
    } else if (c < 0x7F) {
      body += static_cast<char>(c);
    } else if (c <= 0xFF) {
      if (es5 || ascii_only) {
        body += "\\x";
        hex2(body, c);
      } else {
        append_utf8(body, c);
      }
    } else if (c <= 0xFFFF) {
      if (ascii_only) {
        body += "\\u";
        upper4(body, c);
      } else {
        append_utf8(body, c);
      }
    } else if (es5) {
      // ES5 has no code-point escape, so the character is split into a surrogate pair. U+1F600
      // gives v = 0xF600, whose high bits 0x3D make D83D and whose low ten bits 0x200 make DE00.
      char32_t v = c - 0x10000;
      body += "\\u";
      upper4(body, 0xD800 + (v >> 10));
      body += "\\u";
      upper4(body, 0xDC00 + (v & 0x3FF));
    } else if (ascii_only) {
      body += "\\u{";
      upper_hex(body, c);
      body += '}';
    } else {
      append_utf8(body, c);
    }
  }
  char quote = dq > sq ? '\'' : '"';
  std::string out;
  out.reserve(body.size() + 2 + (quote == '\'' ? sq : dq));
  out += quote;
  // No escape written above contains a quote character, so each quote met here comes from the
  // value itself.
  for (char ch : body) {
    if (ch == quote) out += '\\';
    out += ch;
  }
  out += quote;
  return out;
}

void quote_str_value_into(std::string_view value, bool ascii_only, EsVersion target,
                          std::string& out) {
  out.clear();
  if (!quote_plain_ascii(value, out)) out = quote_str_value(value, ascii_only, target);
}

// Puts a backslash after the `<` of a closing script tag in any letter case: `</SCRIPT>` becomes
// `<\/SCRIPT>`, which an HTML parser does not take for the end of the script.
bool escape_script_close_tags(std::string_view text, std::string& out) {
  static constexpr std::string_view kTag = "/script";
  bool found = false;
  size_t copied = 0;
  // The tag takes eight characters from `i`, and a ninth must exist to be tested as the one after
  // it.
  for (size_t i = 0; i + 8 < text.size(); ++i) {
    if (text[i] != '<') continue;
    bool match = true;
    // The slash is compared without case folding, since setting bit 0x20 would also turn the
    // control character 0x0F into `/`.
    for (size_t k = 0; k < 7 && match; ++k) match = (text[i + 1 + k] | (k ? 0x20 : 0)) == kTag[k];
    if (!match) continue;
    char after = text[i + 8];
    if (after != '\t' && after != '\n' && after != '\f' && after != '\r' && after != ' ' &&
        after != '>')
      continue;
    if (!found) {
      out.clear();
      out.reserve(text.size() + 4);
      found = true;
    }
    out.append(text.substr(copied, i + 1 - copied));
    out += '\\';
    copied = i + 1;
  }
  if (found) out.append(text.substr(copied));
  return found;
}

// Whether `out` ends with the escape \0 (its backslash not itself escaped).
bool ends_with_nul_escape(const std::string& out) {
  size_t n = out.size();
  if (n < 2 || out[n - 1] != '0' || out[n - 2] != '\\') return false;
  size_t slashes = 0;
  // Counts the run of backslashes before the 0. `\0` has one and is the escape; `\\0` has two, an
  // escaped backslash followed by a plain 0.
  for (size_t k = n - 1; k-- > 0 && out[k] == '\\';) ++slashes;
  return slashes % 2 == 1;
}

// Rewrites raw template text, which already holds escapes: plain characters go through `ordinary`,
// while a backslash and its character are copied, shortened or decoded by the switch below.
std::string escape_template_raw(std::string_view raw, bool ascii_only) {
  std::string out;
  out.reserve(raw.size());
  bool dollar_seen = false;
  // A digit written right after \0 would turn it into a legacy octal escape.
  auto digit_guard = [&](char32_t c) {
    if (c >= '0' && c <= '9' && ends_with_nul_escape(out)) {
      // With `\0` written and `1` to come, the 0 is taken off and `x00` put after the backslash,
      // giving `\x001`.
      out.pop_back();
      out += "x00";
    }
  };
  auto ordinary = [&](char32_t c, size_t next) {
    digit_guard(c);
    switch (c) {
      case 0:
        out += (next < raw.size() && raw[next] >= '0' && raw[next] <= '9') ? "\\x00" : "\\0";
        return;
      case '\b':
        out += "\\b";
        return;
      case '\v':
        out += "\\v";
        return;
      case '\f':
        out += "\\f";
        return;
      case '$':
        out += '$';
        dollar_seen = true;
        return;
      case 0x2028:
        out += "\\u2028";
        return;
      case 0x2029:
        out += "\\u2029";
        return;
      case 0xFEFF:
        out += "\\uFEFF";
        return;
      default:
        break;
    }
    if (c < 0x7F) {
      out += static_cast<char>(c);
    } else if (c <= 0xFF) {
      out += "\\x";
      hex2(out, c);
    } else if (ascii_only) {
      out += "\\u{";
      upper_hex(out, c);
      out += '}';
    } else {
      append_utf8(out, c);
    }
  };
  for (size_t i = 0; i < raw.size();) {
    size_t at = i;
    char32_t c = next_char(raw, i);
    if (c != '\\') {
      ordinary(c, i);
      continue;
    }
    if (i >= raw.size()) {
      out += '\\';
      break;
    }
    size_t esc_at = i;
    char32_t e = next_char(raw, i);
    switch (e) {
      case '\n':
      case '\r':
      case '\\':
      case '`':
      case 'b':
      case 'f':
      case 'r':
      case 'u':
      case 'v':
      case '0':
      case '1':
      case '2':
      case '3':
      case '4':
      case '5':
      case '6':
      case '7':
        out += '\\';
        out.append(raw.substr(esc_at, i - esc_at));
        break;
      case 't':
        // A real tab, like the real line feed below, means the same inside a template and is one
        // character shorter.
        out += '\t';
        break;
      case 'n':
        out += '\n';
        break;
      case 'x': {
        unsigned v = 0;
        int n = 0;
        while (n < 2 && i < raw.size() && is_hex(raw[i])) v = v * 16 + hex_value(raw[i++]), ++n;
        // Printable values are decoded, so `\x41` becomes `A`. Zero goes to `ordinary`, which
        // checks the next raw character for a digit.
        if (v == 0) {
          ordinary(0, i);
        } else if (v < 16) {
          out += "\\x0";
          out += kLowerHex[v];
        } else if (v < 32 || v >= 127) {
          out += "\\x";
          hex2(out, v);
        } else if (v == '`' || v == '\\' || v == '$') {
          // These characters would end the template, start an escape or open
          // a substitution: keep them escaped.
          out += "\\x";
          hex2(out, v);
        } else {
          digit_guard(v);
          out += static_cast<char>(v);
        }
        break;
      }
      case '{':
        // `$\{` keeps its backslash, or it would open a substitution. Characters in between do not
        // reset dollar_seen, so `$a\{` keeps it as well.
        out += dollar_seen ? "\\{" : "{";
        dollar_seen = false;
        break;
      case '$':
        if (i < raw.size() && raw[i] == '{') {
          out += "\\${";
          ++i;
        } else {
          // The `$` loses its backslash but is remembered, so that `\$\{` becomes `$\{` and not
          // `${`.
          out += '$';
          dollar_seen = true;
        }
        break;
      case 0x2028:
      case 0x2029:
        // A backslash before a line separator is a line continuation and adds nothing to the
        // value.
        break;
      default:
        // The backslash is dropped; the character is read as an ordinary one.
        i = esc_at;
        break;
    }
    (void)at;
  }
  return out;
}

bool escape_ident_ascii_only(std::string_view text, bool may_need_quote, EsVersion target,
                             std::string& out) {
  if (all_ascii(text)) return false;
  out.clear();
  out.reserve(text.size() + 8);
  bool need_quote = false;
  for (size_t i = 0; i < text.size();) {
    bool first = i == 0;
    char32_t c = next_char(text, i);
    switch (c) {
      case 0:
        if (may_need_quote) {
          out += "\\x00";
          need_quote = true;
        } else {
          out += "\\u0000";
        }
        continue;
      case '\b':
        out += "\\b";
        continue;
      case '\n':
        out += "\\n";
        continue;
      case '\v':
        out += "\\v";
        continue;
      case '\f':
        out += "\\f";
        continue;
      case '\r':
        out += "\\r";
        continue;
      case 0x2028:
        out += "\\u2028";
        continue;
      case 0x2029:
        out += "\\u2029";
        continue;
      case 0xFEFF:
        out += "\\uFEFF";
        continue;
      case '\\': {
        size_t d = i;
        if (d < text.size() && text[d] == 'u') {
          ++d;
          bool braced = d < text.size() && text[d] == '{';
          if (braced) ++d;
          if (d + 4 <= text.size() && (text[d] == 'D' || text[d] == 'd') && is_hex(text[d + 1]) &&
              is_hex(text[d + 2]) && is_hex(text[d + 3])) {
            size_t end = d + 4 + (braced ? 1 : 0);
            if (end > text.size()) end = text.size();
            out += '\\';
            out.append(text.substr(i, d + 4 - i));
            if (braced) out += '}';
            i = end;
            continue;
          }
        }
        out += "\\\\";
        continue;
      }
      default:
        break;
    }
    if (c == '\t' || c == '"' || c == '\'' || (c >= 0x20 && c < 0x7F)) {
      out += static_cast<char>(c);
    } else if (c < 0x20) {
      if (first) {
        out += static_cast<char>(c);
      } else if (may_need_quote) {
        out += "\\x";
        hex2(out, c);
        need_quote = true;
      } else {
        out += "\\u00";
        hex2(out, c);
      }
    } else if (c <= 0xFF) {
      if (may_need_quote) {
        out += "\\x";
        hex2(out, c);
        need_quote = true;
      } else {
        out += "\\u00";
        hex2(out, c);
      }
    } else if (c <= 0xFFFF) {
      // This form is allowed in names and strings alike, so it asks for no quotes.
      out += "\\u";
      upper4(out, c);
    } else if (target >= EsVersion::Es2015) {
      out += "\\u{";
      upper_hex(out, c);
      out += '}';
    } else if (may_need_quote) {
      // A property name can be a string, which ES5 spells with the surrogate
      // pair escapes.
      char32_t v = c - 0x10000;
      out += "\\u";
      upper4(out, 0xD800 + (v >> 10));
      out += "\\u";
      upper4(out, 0xDC00 + (v & 0x3FF));
      need_quote = true;
    } else {
      // Surrogate escapes are not identifier characters; the code-point escape
      // is the only ASCII spelling that still names the same binding.
      out += "\\u{";
      upper_hex(out, c);
      out += '}';
    }
  }
  if (need_quote) {
    out.insert(out.begin(), '"');
    out += '"';
  }
  return true;
}

bool escape_regex_ascii_only(std::string_view body, bool unicode, std::string& out) {
  if (all_ascii(body)) return false;
  out.clear();
  out.reserve(body.size() + 16);
  for (size_t i = 0; i < body.size();) {
    // A backslash and the character after it are taken together, so the second half of `\\` cannot
    // start an escape of its own.
    bool escaped = body[i] == '\\' && i + 1 < body.size();
    // An identity escape of a non-ASCII character is the character itself.
    size_t at = escaped ? i + 1 : i;
    size_t next = at;
    char32_t c = next_char(body, next);
    if (c < 0x80) {
      out.append(body.substr(i, next - i));
    } else if (c <= 0xFFFF) {
      out += "\\u";
      upper4(out, c);
    } else if (unicode) {
      out += "\\u{";
      upper_hex(out, c);
      out += '}';
    } else {
      // Without the u flag the pattern reads UTF-16 code units.
      char32_t v = c - 0x10000;
      out += "\\u";
      upper4(out, 0xD800 + (v >> 10));
      out += "\\u";
      upper4(out, 0xDC00 + (v & 0x3FF));
    }
    i = next;
  }
  return true;
}

bool collapse_backslash_nul(std::string_view text, std::string& out) {
  // The length is given because the view would otherwise end at the NUL. Each match keeps its
  // backslash and drops the NUL, and the search goes on behind it.
  static constexpr std::string_view kNeedle("\\\0", 2);
  size_t at = text.find(kNeedle);
  if (at == std::string_view::npos) return false;
  out.clear();
  out.reserve(text.size());
  size_t from = 0;
  while (at != std::string_view::npos) {
    out.append(text.substr(from, at + 1 - from));
    from = at + 2;
    at = text.find(kNeedle, from);
  }
  out.append(text.substr(from));
  return true;
}

// `a` becomes the plain or hexadecimal form, `b` the decimal without its leading zero or with an
// exponent. The shorter one is returned, and a tie goes to `a`.
std::string shortest_number_text(double v) {
  std::string a = plain_decimal(v);
  std::string b = a;
  // Hexadecimal is tried for whole numbers up to 2^63 in size: 1000000000001 takes 13 characters
  // and 0xe8d4a51001 takes 12.
  if (!std::isnan(v) && v >= -9223372036854775808.0 && v <= 9223372036854775808.0 &&
      v - std::trunc(v) == 0) {
    double mag = std::fabs(v);
    // 2^63 itself does not fit a signed integer but does an unsigned one.
    uint64_t u = mag >= 9223372036854775808.0 ? 9223372036854775808ull : static_cast<uint64_t>(mag);
    std::string h = std::signbit(v) ? "-0x" : "0x";
    char buf[16];
    int n = 0;
    do {
      buf[n++] = kLowerHex[u & 15];
      u >>= 4;
    } while (u);
    while (n) h += buf[--n];
    if (h.size() < a.size()) a = std::move(h);
  }
  if (b.size() >= 2 && b.compare(0, 2, "0.") == 0) b.erase(0, 1);
  if (b.size() >= 3 && b.compare(0, 3, "-0.") == 0) b.erase(1, 1);
  // `.0001` has z = 4, digits `1` and zeros = 3, which gives `1e-4`. Three zeros are asked for
  // because `.001` and `1e-3` are equally long.
  if (b.size() >= 4 && b[0] == '.' && b.compare(1, 3, "000") == 0) {
    size_t z = 1;
    while (z < b.size() && b[z] == '0') ++z;
    std::string digits = b.substr(z);
    size_t zeros = z - 1;
    b = digits + "e-" + std::to_string(zeros + digits.size());
  } else if (b.size() >= 3 && b.compare(b.size() - 3, 3, "000") == 0) {
    size_t t = 0;
    while (t < b.size() && b[b.size() - 1 - t] == '0') ++t;
    // 1500000 has t = 5 and becomes `15e5`. Two zeros would gain nothing, as in `100` and `1e2`.
    b = b.substr(0, b.size() - t) + "e" + std::to_string(t);
  }
  return b.size() < a.size() ? b : a;
}

}  // namespace quarn::codegen
