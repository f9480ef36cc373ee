/*
 * Parses JSON text into a Value tree and writes such a tree back as compact text. The reader
 * descends recursively, with one position shared by its methods and the first failure kept;
 * parse() turns that position into a line and column. String bodies are decoded by a separate
 * function that can also be called on its own, with a stricter rule for surrogates. The writer
 * copies runs of plain bytes whole and looks closely just at bytes that may need an escape.
 */
#include "quarn/common/json.h"
#include "quarn/common/utf8.h"

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quarn::json {

namespace {

// Bounds the recursion and so the stack. The outermost value has depth 0, so 513 nested empty
// arrays still parse and 514 do not.
constexpr int kMaxDepth = 512;

struct Reader {
  std::string_view text;
  size_t pos = 0;
  std::string error;
  size_t error_pos = 0;

  // Keeps the first message and its position; later calls change nothing. It returns false so that
  // callers can fail and return in one statement.
  bool fail(std::string what) {
    if (error.empty()) {
      error = std::move(what);
      error_pos = pos;
    }
    return false;
  }

  void skip_ws() {
    while (pos < text.size() &&
           (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
      ++pos;
  }

  bool literal(std::string_view word) {
    // Compares a prefix only: "nullx" passes here and is refused later, when the x is not what may
    // follow a value.
    if (text.substr(pos, word.size()) != word) return fail("expected value");
    pos += word.size();
    return true;
  }

  bool string(std::string& out) {
    ++pos;  // opening quote
    StringRead r = read_string_body(text, pos, out, true);
    if (r.fault == StringFault::None) return true;
    // Moves to the fault, so that fail() records that place and not the start of the string.
    pos = r.at;
    switch (r.fault) {
      case StringFault::Eof:
        return fail("EOF while parsing a string");
      case StringFault::Control:
        return fail("control character in string");
      default:
        return fail("invalid escape");
    }
  }

  // Expects pos at a minus sign or a digit, as value() makes sure. It checks the JSON grammar
  // itself, since strtod accepts more, such as hex numbers.
  bool number(Value& out) {
    size_t start = pos;
    if (text[pos] == '-') ++pos;
    auto digits = [&] {
      size_t s = pos;
      while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') ++pos;
      return pos - s;
    };
    // A leading zero stands alone: in "01" the number ends after the 0, and the 1 is refused by
    // whoever reads on.
    if (pos < text.size() && text[pos] == '0')
      ++pos;
    else if (digits() == 0)
      return fail("invalid number");
    if (pos < text.size() && text[pos] == '.') {
      ++pos;
      if (digits() == 0) return fail("invalid number");
    }
    if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
      ++pos;
      if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) ++pos;
      if (digits() == 0) return fail("invalid number");
    }
    // strtod needs a terminating null, which a view into the text does not have. A number too
    // large for a double becomes infinity.
    std::string copy(text.substr(start, pos - start));
    out = Value(std::strtod(copy.c_str(), nullptr));
    return true;
  }

  bool value(Value& out, int depth) {
    skip_ws();
    if (pos >= text.size()) return fail("EOF while parsing a value");
    if (depth > kMaxDepth) return fail("recursion limit exceeded");
    char c = text[pos];
    switch (c) {
      case 'n':
        // The comma expression assigns out and yields true, and runs only if the literal matched.
        return literal("null") && (out = Value(), true);
      case 't':
        return literal("true") && (out = Value(true), true);
      case 'f':
        return literal("false") && (out = Value(false), true);
      case '"': {
        std::string s;
        if (!string(s)) return false;
        out = Value(std::move(s));
        return true;
      }
      case '[': {
        ++pos;
        Array items;
        skip_ws();
        // An empty array is recognised only here. After a comma the loop demands another value, so
        // "[1,]" fails with "expected value".
        if (pos < text.size() && text[pos] == ']') {
          ++pos;
          out = Value(std::move(items));
          return true;
        }
        while (true) {
          Value item;
          if (!value(item, depth + 1)) return false;
          items.push_back(std::move(item));
          skip_ws();
          if (pos >= text.size()) return fail("EOF while parsing a list");
          if (text[pos] == ',') {
            ++pos;
          } else if (text[pos] == ']') {
            ++pos;
            out = Value(std::move(items));
            return true;
          } else {
            return fail("expected `,` or `]`");
          }
        }
      }
      case '{': {
        ++pos;
        Object members;
        skip_ws();
        if (pos < text.size() && text[pos] == '}') {
          ++pos;
          out = Value(std::move(members));
          return true;
        }
        while (true) {
          skip_ws();
          if (pos >= text.size()) return fail("EOF while parsing an object");
          if (text[pos] != '"') return fail("key must be a string");
          std::string key;
          if (!string(key)) return false;
          skip_ws();
          if (pos >= text.size() || text[pos] != ':') return fail("expected `:`");
          ++pos;
          Value v;
          if (!value(v, depth + 1)) return false;
          // Members keep their order and duplicates are not merged; find() then returns the first
          // one.
          members.emplace_back(std::move(key), std::move(v));
          skip_ws();
          if (pos >= text.size()) return fail("EOF while parsing an object");
          if (text[pos] == ',') {
            ++pos;
          } else if (text[pos] == '}') {
            ++pos;
            out = Value(std::move(members));
            return true;
          } else {
            return fail("expected `,` or `}`");
          }
        }
      }
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return number(out);
        return fail("expected value");
    }
  }
};

}  // namespace

namespace {

// Four hex digits from `pos`.
StringFault hex4(std::string_view text, size_t& pos, uint32_t& out) {
  // Each digit shifts the sum by four bits: "00e9" gives 0, 0, 14 and then 14 * 16 + 9 = 233. On
  // failure pos stays at the character that did not fit.
  out = 0;
  for (int i = 0; i < 4; ++i) {
    if (pos >= text.size()) return StringFault::Eof;
    char c = text[pos];
    uint32_t d;
    if (c >= '0' && c <= '9')
      d = c - '0';
    else if (c >= 'a' && c <= 'f')
      d = c - 'a' + 10;
    else if (c >= 'A' && c <= 'F')
      d = c - 'A' + 10;
    else
      return StringFault::BadEscape;
    out = out * 16 + d;
    ++pos;
  }
  return StringFault::None;
}

}  // namespace

// Expects pos just after the opening quote and leaves it just after the closing one. Text is
// appended to out, which is not cleared and holds the part read so far after a fault. Bytes from
// 0x80 up are copied without a UTF-8 check.
StringRead read_string_body(std::string_view text, size_t& pos, std::string& out,
                            bool replace_lone_surrogates) {
  auto fault = [&](StringFault f, size_t at) { return StringRead{f, at}; };
  while (true) {
    if (pos >= text.size()) return fault(StringFault::Eof, pos);
    char c = text[pos];
    if (c == '"') {
      ++pos;
      return {};
    }
    if (static_cast<unsigned char>(c) < 0x20) return fault(StringFault::Control, pos);
    if (c != '\\') {
      out += c;
      ++pos;
      continue;
    }
    if (++pos >= text.size()) return fault(StringFault::Eof, pos);
    char e = text[pos++];
    switch (e) {
      case '"':
      case '\\':
      case '/':
        out += e;
        break;
      case 'b':
        out += '\b';
        break;
      case 'f':
        out += '\f';
        break;
      case 'n':
        out += '\n';
        break;
      case 'r':
        out += '\r';
        break;
      case 't':
        out += '\t';
        break;
      case 'u': {
        uint32_t cp;
        if (StringFault f = hex4(text, pos, cp); f != StringFault::None) return fault(f, pos);
        bool lead = cp >= 0xD800 && cp < 0xDC00;
        if (!replace_lone_surrogates) {
          // pos is already past the four digits, so pos - 1 points at the last digit of the
          // escape.
          if (cp >= 0xDC00 && cp < 0xE000) return fault(StringFault::LoneSurrogate, pos - 1);
          if (lead && text.substr(pos, 2) != "\\u") return fault(StringFault::UnpairedLead, pos);
        }
        if (lead && text.substr(pos, 2) == "\\u") {
          size_t save = pos;
          pos += 2;
          uint32_t low;
          if (StringFault f = hex4(text, pos, low); f != StringFault::None) return fault(f, pos);
          if (low >= 0xDC00 && low < 0xE000) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
          } else if (!replace_lone_surrogates) {
            return fault(StringFault::LoneSurrogate, pos - 1);
          } else {
            pos = save;  // the second escape is read on its own
          }
        }
        // Surrogates left here have no partner; encoding them would give invalid UTF-8, so U+FFFD
        // takes their place.
        if (cp >= 0xD800 && cp < 0xE000) cp = 0xFFFD;
        append_utf8(out, cp);
        break;
      }
      default:
        return fault(StringFault::BadEscape, pos - 1);
    }
  }
}

// Returns null for a missing key and for a value that is not an object. The search is linear, and
// the pointer refers to storage inside this value.
const Value* Value::find(std::string_view key) const {
  if (!is_object()) return nullptr;
  for (const auto& [k, v] : as_object())
    if (k == key) return &v;
  return nullptr;
}

Result<Value, Error> parse(std::string_view text) {
  Reader r;
  r.text = text;
  Value v;
  bool ok = r.value(v, 0);
  if (ok) {
    r.skip_ws();
    // One value must fill the text: "1 2" fails here, while trailing whitespace is fine.
    if (r.pos != text.size()) ok = r.fail("trailing characters");
  }
  if (!ok) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < r.error_pos && i < text.size(); ++i) {
      if (text[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    return Err{
        Error(r.error + " at line " + std::to_string(line) + " column " + std::to_string(column))};
  }
  return v;
}

namespace {
// The high bit of each of eight bytes (read little-endian) that is a quote, a
// backslash or a control character; bits above the lowest one may be false
// alarms (borrows), the lowest one is exact.
inline uint64_t escape_mask(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  auto has_byte = [](uint64_t x, uint64_t b) {
    // Turns the wanted byte into zero. Subtracting 1 from a zero byte borrows and sets its high
    // bit, and ~y drops bytes whose high bit was set before.
    uint64_t y = x ^ (kOnes * b);
    return (y - kOnes) & ~y & kHigh;
  };
  // Bytes below 0x20, ignoring those at or above 0x80.
  uint64_t low = (w - kOnes * 0x20) & ~w & kHigh;
  return low | has_byte(w, '"') | has_byte(w, '\\');
}

// The first byte from p that may need an escape, or a few bytes before the
// end: the SSE2 steps stop exactly at one, the word steps maybe at a false alarm.
const char* skip_plain(const char* p, const char* end) {
#if defined(__SSE2__)
  for (; end - p >= 16; p += 16) {
    // At most 0x1F (unsigned), a quote or a backslash.
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    // SSE2 has no unsigned "less than" for bytes, but min(v, 0x1F) equals v exactly when v is at
    // most 0x1F.
    __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
    __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
    __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
    auto mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(control, _mm_or_si128(quote, backslash))));
    // Bit i of the mask stands for byte p[i], so the count of trailing zeros is the distance to
    // the first hit.
    if (mask != 0) return p + __builtin_ctz(mask);
  }
#endif
  for (; end - p >= 8; p += 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    // Puts the first byte in memory into the lowest bits, so the lowest set bit belongs to the
    // earliest byte: bit 23 means byte 23 / 8 = 2.
    if constexpr (std::endian::native != std::endian::little) w = __builtin_bswap64(w);
    uint64_t mask = escape_mask(w);
    if (mask != 0) return p + __builtin_ctzll(mask) / 8;
  }
  // Fewer than eight bytes are left, and none has been checked; the caller looks at them one at a
  // time.
  return p;
}
}  // namespace

void write_string(std::string& out, std::string_view text) {
  out.reserve(out.size() + text.size() + 2);
  out += '"';
  const char* p = text.data();
  const char* end = p + text.size();
  // Start of the bytes not yet copied. For a"b the run "a" is copied, then the escape, and the run
  // starts again at "b".
  const char* run = p;
  while (p < end) {
    // Long runs that need no escape are copied whole.
    p = skip_plain(p, end);
    if (p == end) break;
    char c = *p;
    const char* esc = nullptr;
    switch (c) {
      case '"':
        esc = "\\\"";
        break;
      case '\\':
        esc = "\\\\";
        break;
      case '\n':
        esc = "\\n";
        break;
      case '\r':
        esc = "\\r";
        break;
      case '\t':
        esc = "\\t";
        break;
      case '\b':
        esc = "\\b";
        break;
      case '\f':
        esc = "\\f";
        break;
      default:
        if (static_cast<unsigned char>(c) >= 0x20) {
          // A plain byte just joins the current run, which is why run does not move here.
          ++p;
          continue;
        }
    }
    out.append(run, static_cast<size_t>(p - run));
    if (esc) {
      out += esc;
    } else {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    }
    run = ++p;
  }
  // Copies what follows the last escape, or the whole text if there was none.
  out.append(run, static_cast<size_t>(end - run));
  out += '"';
}

namespace {
void write_value(std::string& out, const Value& v) {
  if (v.is_null()) {
    out += "null";
  } else if (v.is_bool()) {
    out += v.as_bool() ? "true" : "false";
  } else if (v.is_number()) {
    double d = v.as_number();
    // JSON has no notation for infinity or NaN, so they become null and do not read back as
    // numbers.
    if (!std::isfinite(d)) {
      out += "null";
    } else if (d == std::floor(d) && std::fabs(d) < 1e15) {
      // Whole numbers below 1e15 in magnitude fit long long exactly and print without a fraction:
      // 3.0 becomes 3.
      out += std::to_string(static_cast<long long>(d));
    } else {
      char buf[32];
      // Seventeen significant digits are enough to read the same double back, at the price of
      // longer text: 0.1 prints as 0.10000000000000001.
      std::snprintf(buf, sizeof buf, "%.17g", d);
      out += buf;
    }
  } else if (v.is_string()) {
    write_string(out, v.as_string());
  } else if (v.is_array()) {
    out += '[';
    bool first = true;
    for (const Value& item : v.as_array()) {
      if (!first) out += ',';
      first = false;
      write_value(out, item);
    }
    out += ']';
  } else {
    out += '{';
    bool first = true;
    for (const auto& [k, item] : v.as_object()) {
      if (!first) out += ',';
      first = false;
      write_string(out, k);
      out += ':';
      write_value(out, item);
    }
    out += '}';
  }
}
}  // namespace

std::string write(const Value& value) {
  std::string out;
  write_value(out, value);
  return out;
}

}  // namespace quarn::json
