// The early errors of a regular-expression pattern that a regular-expression engine reports
// only when the literal is evaluated: group names, back-references to them, modifier groups,
// quantifier ranges, and with the u or v flag the stricter grammar. Without those flags the
// web's extended grammar holds, which takes almost anything else.

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lexer/char_class.h"
#include "lexer/text_util.h"
#include "parser.h"

namespace quarn::ecma {

namespace {

// Walks a pattern by recursive descent and keeps the first error it meets. Two flat scans run
// ahead of the walk, because an escape may refer to a group further right; then disjunction,
// alternative_, term and group call one another and share the one cursor i_. A method that fails
// records error_ and returns, and its callers test error_ before they read on. Named references
// are gathered on the way and resolved at the end. An object serves one run, since the cursor, the
// counters and the names are not reset.
class PatternCheck {
 public:
  PatternCheck(std::string_view src, bool unicode) : s_(src), unicode_(unicode) {}

  std::optional<std::string_view> run() {
    // Named groups change what `\k` means: look for one first.
    has_named_groups_ = scan_for_named_groups();
    // Has to precede the walk: in `\1(a)` with the u flag the reference is read before its group,
    // and atom_escape compares it with the total.
    count_groups();
    path_.clear();
    disjunction();
    if (error_) return error_;
    // At the top level nothing consumes a `)`, so `a)` ends the walk with the cursor on the
    // parenthesis and input left over.
    if (i_ < s_.size()) return s_[i_] == ')' ? "unmatched ')'" : "unexpected character";
    // Checked after the walk so that a reference may stand before its group, as in `\k<a>(?<a>x)`.
    for (const auto& r : references_)
      if (std::none_of(names_.begin(), names_.end(), [&](const Name& n) { return n.name == r; }))
        return "reference to an undefined group name";
    return std::nullopt;
  }

 private:
  // One level of nesting: which disjunction, and which of its alternatives, counted from 0.
  struct Step {
    uint32_t group;
    uint32_t alternative;
  };
  // A declared group name with the path that enclosed it, for the duplicate test in group_name.
  struct Name {
    std::string name;
    std::vector<Step> path;
  };

  bool at_end() const { return i_ >= s_.size(); }
  // Yields NUL past the end, so callers can look ahead without a bounds check. at_end() is what
  // tells the real end from a NUL in the pattern.
  char peek(size_t k = 0) const { return i_ + k < s_.size() ? s_[i_ + k] : '\0'; }
  // Keeps the first message; failures that follow from it are dropped. The view is stored and
  // handed to the caller, so pass a string literal, as the calls here do.
  void fail(std::string_view why) {
    if (!error_) error_ = why;
  }

  bool scan_for_named_groups() const {
    bool in_class = false;
    for (size_t k = 0; k + 2 < s_.size(); ++k) {
      char c = s_[k];
      if (c == '\\') {
        // Skips the escaped character, so `\(` opens no group and `\]` closes no class.
        ++k;
      } else if (c == '[') {
        in_class = true;
      } else if (c == ']') {
        in_class = false;
      } else if (!in_class && c == '(' && s_[k + 1] == '?' && s_[k + 2] == '<' &&
                 k + 3 < s_.size() && s_[k + 3] != '=' && s_[k + 3] != '!') {
        return true;
      }
    }
    return false;
  }

  // Counts `(` and `(?<name>`, and leaves out `(?:`, lookarounds and modifier groups.
  // `(a)(?:b)(?<n>c)` gives 2.
  void count_groups() {
    bool in_class = false;
    for (size_t k = 0; k < s_.size(); ++k) {
      char c = s_[k];
      if (c == '\\') {
        ++k;
      } else if (c == '[') {
        in_class = true;
      } else if (c == ']') {
        in_class = false;
      } else if (!in_class && c == '(' && (k + 1 >= s_.size() || s_[k + 1] != '?')) {
        // The next branch does not test for `?`: it is reached for a `(` only when a `?` follows
        // it.
        ++capture_count_;
      } else if (!in_class && c == '(' && k + 3 < s_.size() && s_[k + 2] == '<' &&
                 s_[k + 3] != '=' && s_[k + 3] != '!') {
        ++capture_count_;
      }
    }
  }

  void disjunction() {
    // Every disjunction gets its own number, that of a non-capturing group or a lookaround too.
    // Two neighbouring groups at the same depth therefore differ in their paths.
    uint32_t group = next_group_++;
    uint32_t alternative = 0;
    path_.push_back(Step{group, alternative});
    for (;;) {
      alternative_();
      if (error_ || peek() != '|') break;
      ++i_;
      // Updates the step in place: names declared after the `|` must carry the new alternative,
      // while names already stored keep their own copy of the path.
      path_.back().alternative = ++alternative;
    }
    path_.pop_back();
  }

  void alternative_() {
    while (!at_end() && !error_ && peek() != '|' && peek() != ')') term();
  }

  // Reads one atom or assertion and the quantifier after it. Each way through that does not fail
  // moves the cursor by at least one, which is what ends the loop in alternative_.
  void term() {
    char c = peek();
    bool quantifiable = true;
    switch (c) {
      case '^':
      case '$':
        ++i_;
        quantifiable = false;
        break;
      case '\\':
        if (peek(1) == 'b' || peek(1) == 'B') {
          i_ += 2;
          quantifiable = false;
        } else {
          ++i_;
          atom_escape();
        }
        break;
      case '(':
        quantifiable = group();
        break;
      case '[':
        char_class();
        break;
      case '.':
        ++i_;
        break;
      case '*':
      case '+':
      case '?':
        // A quantifier is consumed right after its atom, so one found here has nothing before it:
        // the start of an alternative, or the second star of `a**`.
        fail("nothing to repeat");
        return;
      case '{':
        if (unicode_) {
          fail("lone quantifier brackets");
          return;
        }
        // The extended grammar reads a brace that is no quantifier as itself.
        if (braced_quantifier(true)) {
          fail("nothing to repeat");
          return;
        }
        ++i_;
        break;
      case '}':
      case ']':
        if (unicode_) {
          fail("lone quantifier brackets");
          return;
        }
        ++i_;
        break;
      default:
        // A character outside ASCII is passed one byte at a time. The bytes of its UTF-8 form are
        // all 0x80 or above and so match none of the cases.
        ++i_;
        break;
    }
    if (error_) return;
    quantifier(quantifiable);
  }

  // `{n}`, `{n,}` or `{n,m}` at the cursor: consumed unless `probe`, checked in order.
  bool braced_quantifier(bool probe) {
    size_t k = i_ + 1;
    auto digits = [&](std::optional<uint64_t>& v) {
      size_t start = k;
      uint64_t n = 0;
      while (k < s_.size() && s_[k] >= '0' && s_[k] <= '9') {
        // The cap keeps the next step from wrapping: 2^53 * 10 + 9 still fits in 64 bits, however
        // many digits follow.
        n = std::min<uint64_t>(n * 10 + static_cast<uint64_t>(s_[k] - '0'), uint64_t{1} << 53);
        ++k;
      }
      if (k > start) v = n;
      return k > start;
    };
    std::optional<uint64_t> lo, hi;
    // A lower bound is required, so `{,5}` is no quantifier.
    if (!digits(lo)) return false;
    bool comma = k < s_.size() && s_[k] == ',';
    if (comma) {
      ++k;
      // The result is ignored because `{2,}` is valid; hi then stays empty and the order test is
      // skipped.
      digits(hi);
    }
    // Up to here only the local k has moved. On false the cursor is still on the `{`, and the
    // caller may read it as a plain character.
    if (k >= s_.size() || s_[k] != '}') return false;
    if (probe) return true;
    i_ = k + 1;
    if (hi && *hi < *lo) fail("numbers out of order in quantifier");
    return true;
  }

  void quantifier(bool quantifiable) {
    char c = peek();
    bool q = false;
    if (c == '*' || c == '+' || c == '?') {
      ++i_;
      q = true;
    } else if (c == '{') {
      if (braced_quantifier(false)) {
        q = true;
      } else if (unicode_) {
        // Without the u flag the brace is left for the next term: `a{x` reads `a`, then `{` as
        // itself, then `x`.
        fail("incomplete quantifier");
        return;
      }
    }
    if (!q) return;
    if (!quantifiable) {
      fail("nothing to repeat");
      return;
    }
    // The `?` that makes a quantifier lazy is taken here; left alone, the next term would report
    // it as having nothing to repeat.
    if (peek() == '?') ++i_;
  }

  // After `(`; whether the group may be quantified (lookbehinds never, lookaheads only in the
  // extended grammar).
  bool group() {
    // The cursor is on the `(`, which this step passes.
    ++i_;
    bool quantifiable = true;
    if (peek() == '?') {
      char n = peek(1);
      if (n == ':') {
        i_ += 2;
      } else if (n == '=' || n == '!') {
        i_ += 2;
        quantifiable = !unicode_;
      } else if (n == '<' && (peek(2) == '=' || peek(2) == '!')) {
        i_ += 3;
        quantifiable = false;
      } else if (n == '<') {
        i_ += 2;
        // Runs before disjunction() pushes the group's own step, so the name is stored with the
        // path around the group and not inside it.
        group_name(true);
        if (error_) return false;
      } else {
        ++i_;
        modifiers();
        if (error_) return false;
      }
    }
    disjunction();
    if (error_) return false;
    // The inner disjunction stops at `)`, at the end or on an error; the error is ruled out above,
    // so anything but `)` is the end of the pattern.
    if (peek() != ')') {
      fail("unterminated group");
      return false;
    }
    ++i_;
    return quantifiable;
  }

  // `(?ims-ims:`: each flag once, at least one, and only those three.
  void modifiers() {
    // Shared by both calls of flags(), so a flag on both sides of the dash is a repeat too:
    // `(?i-i:a)` fails like `(?ii:a)`.
    uint32_t seen = 0;
    auto flags = [&]() {
      size_t n = 0;
      for (;;) {
        char c = peek();
        uint32_t bit = c == 'i' ? 1u : c == 'm' ? 2u : c == 's' ? 4u : 0u;
        if (!bit) return n;
        if (seen & bit) {
          fail("repeated flag in modifiers");
          return n;
        }
        seen |= bit;
        ++i_;
        ++n;
      }
    };
    size_t added = flags();
    if (error_) return;
    if (peek() == '-') {
      ++i_;
      size_t removed = flags();
      if (error_) return;
      // One side may be empty, as in `(?-i:a)` or `(?i-:a)`, but not both: `(?-:a)` fails.
      if (added == 0 && removed == 0) {
        fail("empty modifiers");
        return;
      }
    } else if (added == 0) {
      fail("invalid group");
      return;
    }
    if (peek() != ':') {
      fail("invalid group");
      return;
    }
    ++i_;
  }

  // Four hexadecimal digits at i_, consumed.
  std::optional<char32_t> hex4() {
    // On failure nothing is consumed, which lets name_code_point go back after a second escape
    // that does not fit.
    if (i_ + 4 > s_.size()) return std::nullopt;
    char32_t v = 0;
    for (size_t k = 0; k < 4; ++k) {
      if (!detail::is_hex_digit(s_[i_ + k])) return std::nullopt;
      v = v * 16 + static_cast<char32_t>(detail::hex_value(s_[i_ + k]));
    }
    i_ += 4;
    return v;
  }

  // One code point of a group name: `\uXXXX` (a surrogate pair of two such escapes is one),
  // `\u{...}`, or a character as written.
  std::optional<char32_t> name_code_point() {
    // Reads s_ directly, so the caller must have ruled out the end; read_name does.
    if (s_[i_] != '\\') {
      int len = 1;
      char32_t c = detail::decode_utf8(s_.data() + i_, s_.data() + s_.size(), &len);
      i_ += static_cast<size_t>(len);
      return c;
    }
    if (peek(1) != 'u') return std::nullopt;
    i_ += 2;
    if (peek() == '{') {
      ++i_;
      char32_t v = 0;
      size_t digits = 0;
      // Stopping once v passes 0x10FFFF bounds the number: one more digit gives at most 0x10FFFFF,
      // far from overflowing 32 bits.
      while (!at_end() && detail::is_hex_digit(peek()) && v <= 0x10FFFF) {
        v = v * 16 + static_cast<char32_t>(detail::hex_value(peek()));
        ++i_;
        ++digits;
      }
      if (digits == 0 || v > 0x10FFFF || peek() != '}') return std::nullopt;
      ++i_;
      return v;
    }
    auto v = hex4();
    if (!v) return std::nullopt;
    if (*v >= 0xD800 && *v <= 0xDBFF && peek() == '\\' && peek(1) == 'u') {
      size_t back = i_;
      i_ += 2;
      auto low = hex4();
      if (low && *low >= 0xDC00 && *low <= 0xDFFF)
        return 0x10000 + ((*v - 0xD800) << 10) + (*low - 0xDC00);
      i_ = back;
    }
    return v;
  }

  // After `(?<` or `\k<`: a name up to `>`, an identifier once its escapes are read.
  std::optional<std::string> read_name() {
    std::string name;
    bool first = true;
    for (;;) {
      if (at_end()) {
        fail("invalid capture group name");
        return std::nullopt;
      }
      if (peek() == '>') break;
      auto c = name_code_point();
      // A surrogate still seen here has no partner and cannot be part of an identifier.
      const bool surrogate = c && *c >= 0xD800 && *c <= 0xDFFF;
      if (!c || surrogate || !(first ? detail::is_ident_start(*c) : detail::is_ident_part(*c))) {
        fail("invalid capture group name");
        return std::nullopt;
      }
      detail::append_utf8(name, *c);
      first = false;
    }
    ++i_;
    if (name.empty()) {
      fail("invalid capture group name");
      return std::nullopt;
    }
    return name;
  }

  // With declare the name joins names_ after the duplicate test; otherwise it is a reference, kept
  // for run() to resolve.
  void group_name(bool declare) {
    auto name = read_name();
    if (!name) return;
    if (!declare) {
      references_.push_back(*name);
      return;
    }
    // One name twice is allowed only in different alternatives of one disjunction.
    for (const auto& n : names_) {
      if (n.name != *name) continue;
      // Finds the first step where the two paths part. In `(?<a>x)|(?<a>y)` both are in group 0
      // but in alternatives 0 and 1, so the names can coexist. In `(?<a>x)(?<a>y)` the paths are
      // equal, d runs to their end, and the name is a duplicate. In `(?:(?<a>x))(?:(?<a>y))` the
      // second steps belong to groups 1 and 2, again a duplicate.
      size_t d = 0;
      while (d < n.path.size() && d < path_.size() && n.path[d].group == path_[d].group &&
             n.path[d].alternative == path_[d].alternative)
        ++d;
      bool apart = d < n.path.size() && d < path_.size() && n.path[d].group == path_[d].group;
      if (!apart) {
        fail("duplicate capture group name");
        return;
      }
    }
    names_.push_back(Name{*name, path_});
  }

  static bool is_syntax_char(char c) {
    return std::string_view("^$\\.*+?()[]{}|/").find(c) != std::string_view::npos;
  }

  // After `\` outside a class.
  void atom_escape() {
    if (at_end()) {
      fail("\\ at end of pattern");
      return;
    }
    char c = peek();
    if (c == 'k') {
      // In the extended grammar `\k` is a plain `k` unless the pattern has a named group
      // somewhere.
      if (unicode_ || has_named_groups_) {
        ++i_;
        if (peek() != '<') {
          fail("invalid named reference");
          return;
        }
        ++i_;
        group_name(false);
        return;
      }
      ++i_;
      return;
    }
    if (c >= '1' && c <= '9') {
      size_t start = i_;
      uint64_t n = 0;
      while (!at_end() && peek() >= '0' && peek() <= '9') {
        n = std::min<uint64_t>(n * 10 + static_cast<uint64_t>(peek() - '0'), 1u << 30);
        ++i_;
      }
      // `(a)\2` fails with the u flag, since 2 exceeds the one group. The cap on n keeps a long
      // run of digits from wrapping round to a small number.
      if (unicode_ && n > capture_count_) fail("invalid escape");
      // The extended grammar reads a number past the groups as an octal escape or a digit.
      (void)start;
      return;
    }
    character_escape(false);
  }

  // After `\`, in a class or not: the escapes both share.
  void character_escape(bool in_class) {
    char c = peek();
    // The letter is passed before the switch, so peek() in the cases below is the character after
    // it.
    ++i_;
    switch (c) {
      case 'd':
      case 'D':
      case 's':
      case 'S':
      case 'w':
      case 'W':
      case 'f':
      case 'n':
      case 'r':
      case 't':
      case 'v':
        return;
      case 'b':
        return;  // a backspace, in a class only (outside, handled before)
      case '-':
        if (unicode_ && !in_class) fail("invalid escape");
        return;
      case '0':
        // `\0` is the NUL character by itself; with the u flag `\01` would look like an octal
        // escape.
        if (unicode_ && peek() >= '0' && peek() <= '9') fail("invalid decimal escape");
        return;
      case 'c': {
        char l = peek();
        // In the extended grammar a `\c` with no letter after it consumes the `c` alone, and the
        // next character is read as usual.
        if ((l >= 'a' && l <= 'z') || (l >= 'A' && l <= 'Z')) {
          ++i_;
        } else if (unicode_) {
          fail("invalid unicode escape");
        }
        return;
      }
      case 'x':
        if (hex(peek()) && hex(peek(1))) {
          i_ += 2;
        } else if (unicode_) {
          fail("invalid escape");
        }
        return;
      case 'u':
        unicode_escape();
        return;
      case 'p':
      case 'P':
        if (unicode_) {
          // Checks that braces are there and steps past the closing one; the property name between
          // them is not looked up.
          if (peek() != '{' || s_.find('}', i_) == std::string_view::npos) {
            fail("invalid property name");
            return;
          }
          i_ = s_.find('}', i_) + 1;
        }
        return;
      default:
        if (unicode_ && !is_syntax_char(c)) fail("invalid escape");
        if (!unicode_ && c >= '1' && c <= '9' && in_class) return;
        return;
    }
  }

  static bool hex(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
  }

  void unicode_escape() {
    if (unicode_ && peek() == '{') {
      size_t k = i_ + 1;
      uint64_t v = 0;
      size_t digits = 0;
      while (k < s_.size() && hex(s_[k])) {
        char h = s_[k];
        // Capped just above the largest code point, so a long run of digits cannot wrap and still
        // fails the range test below.
        v = std::min<uint64_t>(v * 16 + static_cast<uint64_t>(h <= '9'   ? h - '0'
                                                              : h <= 'F' ? h - 'A' + 10
                                                                         : h - 'a' + 10),
                               0x110000);
        ++k;
        ++digits;
      }
      if (digits == 0 || k >= s_.size() || s_[k] != '}' || v > 0x10FFFF) {
        fail("invalid unicode escape");
        return;
      }
      i_ = k + 1;
      return;
    }
    if (hex(peek()) && hex(peek(1)) && hex(peek(2)) && hex(peek(3))) {
      i_ += 4;
      return;
    }
    if (unicode_) fail("invalid unicode escape");
  }

  // Whether the class atom just read is a class escape (`\d` and the like): no range end.
  void char_class() {
    ++i_;
    if (peek() == '^') ++i_;
    // The v flag's class grammar (set operations, nested classes) is left to the engine.
    bool prev_is_class = false;
    bool have_prev = false;
    while (!at_end() && peek() != ']') {
      bool is_class = class_atom();
      if (error_) return;
      // A `-` makes a range only between two atoms. In `[a-]` it stands before the bracket and is
      // read as an atom itself.
      if (peek() == '-' && peek(1) != ']' && i_ + 1 < s_.size()) {
        ++i_;
        bool end_is_class = class_atom();
        if (error_) return;
        // `[\d-x]` has no single code point to start from. The extended grammar takes it as a set
        // with a literal dash.
        if (unicode_ && (is_class || end_is_class)) {
          fail("invalid character class");
          return;
        }
        have_prev = false;
        continue;
      }
      prev_is_class = is_class;
      have_prev = true;
    }
    (void)prev_is_class;
    (void)have_prev;
    if (at_end()) {
      fail("unterminated character class");
      return;
    }
    ++i_;
  }

  bool class_atom() {
    char c = peek();
    if (c != '\\') {
      ++i_;
      return false;
    }
    ++i_;
    if (at_end()) {
      fail("\\ at end of pattern");
      return false;
    }
    char e = peek();
    bool is_class = e == 'd' || e == 'D' || e == 's' || e == 'S' || e == 'w' || e == 'W' ||
                    (unicode_ && (e == 'p' || e == 'P'));
    if (e == 'k' && !unicode_) {
      ++i_;
      return false;
    }
    if (e >= '1' && e <= '9') {
      if (unicode_) fail("invalid class escape");
      // Takes one digit; further digits are read as class atoms of their own.
      ++i_;
      return false;
    }
    // Advances past the letter, so e and is_class have to be read before this call.
    character_escape(true);
    return is_class;
  }

  // Not owned: the pattern text must outlive the checker.
  std::string_view s_;
  bool unicode_;
  size_t i_ = 0;
  bool has_named_groups_ = false;
  uint64_t capture_count_ = 0;
  uint32_t next_group_ = 0;
  // The steps from the outermost disjunction to the current one; disjunction pushes and pops them
  // in pairs.
  std::vector<Step> path_;
  std::vector<Name> names_;
  std::vector<std::string> references_;
  std::optional<std::string_view> error_;
};

}  // namespace

// Gives the first early error, or nullopt if none was found, which for the v flag means that the
// pattern was not looked at.
std::optional<std::string_view> regexp_pattern_error(std::string_view pattern, bool unicode,
                                                     bool unicode_sets) {
  // Only the u flag's grammar is judged in full: the v flag's classes are not read here.
  if (unicode_sets) return std::nullopt;
  // The checker is a temporary, but the view it returns refers to a string literal and stays
  // valid.
  return PatternCheck(pattern, unicode).run();
}

}  // namespace quarn::ecma
