// JavaScript number semantics against a table that Node.js computed
// (tests/data/gen_js_number_table.mjs), plus the forms that are left unknown.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "quarn/common/json.h"
#include "quarn/ecma/utils/js_number.h"

namespace quarn::utils {
namespace {

// Checks the number helpers in two ways: one test streams a tab-separated table row by row, and
// the others hold short hand-written cases. Doubles travel through the table as hexadecimal bit
// patterns, so negative zero and the last bit of a result survive the text form. The first field
// of a row picks the helper, and the later fields hold its operands with the expected result last.
// A helper that may decline returns an empty result, which is judged by whether declining is
// allowed for that input. Row mismatches are counted rather than fatal, so one run can report
// many.
double from_hex(const std::string& hex) {
  uint64_t b = std::strtoull(hex.c_str(), nullptr, 16);
  double d;
  std::memcpy(&d, &b, sizeof d);
  return d;
}

std::string hex(double d) {
  uint64_t b;
  std::memcpy(&b, &d, sizeof b);
  // Sixteen digits and the terminating zero; 1.0 becomes "3ff0000000000000".
  char buf[17];
  std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(b));
  return buf;
}

// Equal bits, or both NaN (NaN payloads are not observable).
bool same_number(double a, double b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  // Comparing bytes keeps 0.0 and -0.0 apart, which == would treat as equal.
  return std::memcmp(&a, &b, sizeof a) == 0;
}

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (;;) {
    std::size_t tab = line.find('\t', start);
    // Empty fields are kept, so "a\t\tb" gives "a", "" and "b". An empty line still gives one
    // field, which makes reading f[0] valid for any row.
    out.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return out;
    start = tab + 1;
  }
}

// The forms js_string_to_number may leave unknown: a vertical tab anywhere,
// a signed 0x literal, lower-case infinity, once the white space JavaScript
// ignores around a number is trimmed.
bool may_be_unknown(std::string_view s) {
  if (s.find('\v') != std::string_view::npos) return true;
  // The entries beyond ASCII take several bytes in UTF-8, so a match strips the whole entry and
  // not a single char.
  static const char* const kSpaces[] = {" ",      "\t",     "\n",     "\r",     "\f",     "\u00a0",
                                        "\u1680", "\u2000", "\u2001", "\u2002", "\u2003", "\u2004",
                                        "\u2005", "\u2006", "\u2007", "\u2008", "\u2009", "\u200a",
                                        "\u2028", "\u2029", "\u202f", "\u205f", "\u3000", "\ufeff"};
  // Passes repeat until one strips nothing, because white space may come in any order. For "\n 1"
  // the first pass tests " " too early and strips only "\n", the second strips " ", and the third
  // ends the loop.
  for (bool trimmed = true; trimmed;) {
    trimmed = false;
    for (std::string_view sp : kSpaces) {
      if (s.starts_with(sp)) s.remove_prefix(sp.size()), trimmed = true;
      if (s.ends_with(sp)) s.remove_suffix(sp.size()), trimmed = true;
    }
  }
  // The size test comes first so that s[2] is in range.
  if (s.size() >= 3 && (s[0] == '+' || s[0] == '-') && s[1] == '0' && (s[2] == 'x' || s[2] == 'X'))
    return true;
  return s == "infinity" || s == "+infinity" || s == "-infinity";
}

double bitwise(const std::string& op, double a, double b) {
  if (op == "<<") return js_shift_left(a, b);
  if (op == ">>") return js_shift_right(a, b);
  if (op == ">>>") return js_unsigned_shift_right(a, b);
  if (op == "|") return js_bitwise_or(a, b);
  if (op == "&") return js_bitwise_and(a, b);
  if (op == "^") return js_bitwise_xor(a, b);
  // Unary, so b is ignored, yet the caller reads the same five fields for this operator as for the
  // others.
  if (op == "~") return js_bitwise_not(a);
  // This records a failure without leaving the test; the 0 returned is then compared like any
  // other result.
  ADD_FAILURE() << "unknown operator " << op;
  return 0;
}

TEST(JsNumber, NodeTable) {
  const char* root = std::getenv("QUARN_SOURCE_DIR");
  // Must precede the string built from root, which may not be constructed from null.
  ASSERT_NE(root, nullptr);
  std::ifstream in(std::string(root) + "/ecma/quarn_ecma_utils/tests/data/js_number_table.txt");
  ASSERT_TRUE(in) << "missing js_number_table.txt";
  std::string line;
  int rows = 0;
  int failures = 0;
  int unknown = 0;
  int known_pow = 0;
  int unknown_pow = 0;
  auto fail = [&](const std::string& what) {
    // Each mismatch is counted but only the first 40 are printed; the check of the total after the
    // loop still sees the rest.
    if (++failures <= 40) ADD_FAILURE() << what;
  };
  while (std::getline(in, line)) {
    std::vector<std::string> f = split_tabs(line);
    ++rows;
    const std::string& kind = f[0];
    if (kind == "S") {
      double x = from_hex(f[1]);
      std::string got = js_number_to_string(x);
      if (got != f[2]) fail("String(" + f[1] + ") is " + f[2] + ", got " + got);
    } else if (kind == "F") {
      double x = from_hex(f[1]);
      int digits = std::stoi(f[2]);
      std::string got = js_number_to_fixed(x, static_cast<uint8_t>(digits));
      if (got != f[3]) fail("(" + f[1] + ").toFixed(" + f[2] + ") is " + f[3] + ", got " + got);
    } else if (kind == "N") {
      // The operand is a JSON string, so tabs and line breaks inside it are escaped and cannot
      // split the row.
      auto parsed = json::parse(f[1]);
      ASSERT_TRUE(parsed.is_ok()) << line;
      const std::string& s = parsed.value().as_string();
      double expected = from_hex(f[2]);
      Evaluated<double> got = js_string_to_number(s);
      if (!got) {
        ++unknown;
        // Permitted unknowns are counted as well, which lets the limit after the loop catch a
        // helper that declines too often.
        if (!may_be_unknown(s)) fail("Number(" + f[1] + ") left unknown");
      } else if (!same_number(*got, expected)) {
        fail("Number(" + f[1] + ") is " + f[2] + ", got " + hex(*got));
      }
    } else if (kind == "P") {
      double a = from_hex(f[1]);
      double b = from_hex(f[2]);
      Evaluated<double> got = js_pow(a, b);
      if (!got) {
        ++unknown_pow;
        // Only inexact powers of ordinary operands are left to the engine.
        if (!std::isfinite(a) || !std::isfinite(b) || a == 0 || std::fabs(a) == 1 || b == 0 ||
            b == 1)
          fail(f[1] + " ** " + f[2] + " left unknown");
      } else if (!same_number(*got, from_hex(f[3]))) {
        fail(f[1] + " ** " + f[2] + " is " + f[3] + ", got " + hex(*got));
      } else {
        ++known_pow;
      }
    } else if (kind == "B") {
      double got = bitwise(f[1], from_hex(f[2]), from_hex(f[3]));
      if (!same_number(got, from_hex(f[4])))
        fail(f[2] + " " + f[1] + " " + f[3] + " is " + f[4] + ", got " + hex(got));
    } else {
      fail("bad table line: " + line);
    }
  }
  // A truncated or empty table would produce no mismatches, so the row count is checked too.
  EXPECT_GT(rows, 20000);
  EXPECT_EQ(failures, 0) << "of " << rows << " rows";
  // Only the few deliberately unknown forms of the table.
  EXPECT_LT(unknown, 250);
  // Declining an ordinary power is no failure by itself; this lower bound stops a js_pow that
  // declines nearly all of them from passing.
  EXPECT_GT(known_pow, 500) << unknown_pow << " powers left unknown";
}

TEST(JsNumber, UnknownStrings) {
  const char* cases[] = {"\v",      "1\v",      "\v1",       "-0x1",     "+0X1",
                         " -0x10 ", "infinity", "-infinity", "+infinity"};
  for (const char* s : cases) EXPECT_FALSE(js_string_to_number(s).has_value()) << s;
}

TEST(JsNumber, FixedDigitsAbove100CountAs100) {
  for (double x : {0.1, -1.5, 123.456, 0.0, 1e20})
    EXPECT_EQ(js_number_to_fixed(x, 150), js_number_to_fixed(x, 100)) << x;
  // From 1e21 upwards toFixed gives the exponent form whatever the digit count; 1e20 in the loop
  // above is still below that limit.
  EXPECT_EQ(js_number_to_fixed(1e21, 2), "1e+21");
}

TEST(JsNumber, PowKnownOnlyWhenExact) {
  struct Case {
    double base, exponent;
    Evaluated<double> expected;
  };
  // A power is exact when its significant bits fit the 53 of a double. 10 ** 21 needs 5 ** 21,
  // about 4.8e14, which fits; 10 ** 23 needs 5 ** 23, about 1.2e16, which is odd and above 2 **
  // 53. Overflow is also left unknown, as in 2 ** 1024.
  const Case cases[] = {
      {1, INFINITY, NAN},
      {-1, -INFINITY, NAN},
      {NAN, 0, 1},
      {2, NAN, NAN},
      {0, -1, INFINITY},
      {-0.0, -1, -INFINITY},
      {2, 10, 1024},
      {10, 21, 1e21},
      {2, -3, 0.125},
      {-2, 3, -8},
      {-8, 1.0 / 3, NAN},
      {0.5, -1074, std::nullopt},
      {3, -1, std::nullopt},
      {2, 0.5, std::nullopt},
      {1.1, 2, std::nullopt},
      {10, 23, std::nullopt},
      {2, 1024, std::nullopt},
      {2, 1023, 0x1p1023},
      {4, -1, 0.25},
  };
  for (const Case& c : cases) {
    Evaluated<double> got = js_pow(c.base, c.exponent);
    // Fatal on a mismatch, so the body below dereferences c.expected only when both sides hold a
    // value.
    ASSERT_EQ(got.has_value(), c.expected.has_value()) << c.base << " ** " << c.exponent;
    if (got) {
      EXPECT_TRUE(same_number(*got, *c.expected)) << c.base << " ** " << c.exponent;
    }
  }
}

TEST(JsNumber, ToInt32) {
  struct Case {
    double x;
    int32_t expected;
  };
  // Conversion drops the fraction and wraps modulo 2 ** 32 into the signed range: 3e9 becomes
  // -1294967296, and -2147483649 becomes 2147483647. 1e300 is a multiple of 2 ** 32, hence 0.
  const Case cases[] = {
      {3e9, static_cast<int32_t>(3e9 - 4294967296.0)},
      {2147483648.0, INT32_MIN},
      {4294967296.0, 0},
      {-0.0, 0},
      {-1.5, -1},
      {1e300, 0},
      {NAN, 0},
      {INFINITY, 0},
      {-INFINITY, 0},
      {-2147483649.0, 2147483647},
  };
  for (const Case& c : cases) EXPECT_EQ(js_to_int32(c.x), c.expected) << c.x;
}

}  // namespace
}  // namespace quarn::utils
