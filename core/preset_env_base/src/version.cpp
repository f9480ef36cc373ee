// Version texts: "79", "15.4", "1.2.3-beta".

#include <charconv>
#include <string>

#include "quarn/common/trace.h"
#include "quarn/preset_env_base/targets.h"

namespace quarn::preset_env_base {

namespace {

// One unsigned 32-bit decimal number, optionally after one plus sign; on
// failure `why` says what was wrong.
std::optional<uint32_t> plain_u32(std::string_view s, std::string& why) {
  // Only one plus is taken off: "+79" gives 79, "++7" fails in the digit check, and a lone "+" is
  // reported as an empty string.
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  if (s.empty()) {
    why = "cannot parse integer from empty string";
    return std::nullopt;
  }
  // Once this check has passed, the text holds digits only, so from_chars can fail only on a value
  // above 4294967295 and the range message below fits.
  for (char c : s)
    if (c < '0' || c > '9') {
      why = "invalid digit found in string";
      return std::nullopt;
    }
  uint32_t v = 0;
  auto res = std::from_chars(s.data(), s.data() + s.size(), v);
  if (res.ec != std::errc{} || res.ptr != s.data() + s.size()) {
    why = "number too large to fit in target type";
    return std::nullopt;
  }
  return v;
}

// A numeric part of a semantic version: no leading zero; kept to its low 32 bits.
std::optional<uint32_t> semver_number(std::string_view s, std::string& why) {
  if (s.empty()) {
    why = "empty string, expected a semver version";
    return std::nullopt;
  }
  if (s.size() > 1 && s[0] == '0') {
    why = "invalid leading zero in version number";
    return std::nullopt;
  }
  uint64_t v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') {
      why = "unexpected character in version number";
      return std::nullopt;
    }
    // Tested before the multiply, so v * 10 plus a digit cannot wrap 64 bits.
    if (v > (~0ull - 9) / 10) {
      why = "value of version number exceeds u64::MAX";
      return std::nullopt;
    }
    v = v * 10 + static_cast<uint64_t>(c - '0');
  }
  // 4294967297 becomes 1 here, while plain_u32 rejects it.
  return static_cast<uint32_t>(v);
}

// Checks dot-separated identifiers of ASCII letters, digits and hyphens; an empty one, as in
// "a..b" or "beta.", fails. With the flag set, "01" fails but "0" and "01a" pass. Pre-release
// parts set it, build metadata does not.
bool semver_identifiers(std::string_view s, bool numeric_no_leading_zero) {
  if (s.empty()) return false;
  size_t start = 0;
  for (;;) {
    size_t dot = s.find('.', start);
    std::string_view id = s.substr(start, dot == std::string_view::npos ? dot : dot - start);
    if (id.empty()) return false;
    bool all_digits = true;
    for (char c : id) {
      bool alnum =
          (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '-';
      if (!alnum) return false;
      if (c < '0' || c > '9') all_digits = false;
    }
    if (numeric_no_leading_zero && all_digits && id.size() > 1 && id[0] == '0') return false;
    if (dot == std::string_view::npos) return true;
    start = dot + 1;
  }
}

std::optional<Version> version_from_text(std::string_view text, std::string& why) {
  // The count covers the whole text, suffixes included, and picks the grammar: "15.2-15.3" has two
  // dots, so it is read as a semantic version and then fails because its core "15.2" has no patch
  // part.
  size_t dots = 0;
  for (char c : text) dots += c == '.';
  if (dots == 0) {
    auto v = plain_u32(text, why);
    if (!v) return std::nullopt;
    return Version{*v, 0, 0};
  }
  if (dots == 1) {
    size_t d = text.find('.');
    auto a = plain_u32(text.substr(0, d), why);
    if (!a) return std::nullopt;
    auto b = plain_u32(text.substr(d + 1), why);
    if (!b) return std::nullopt;
    return Version{*a, *b, 0};
  }
  std::string_view core = text;
  // Build metadata is cut off before the search for a dash because it may hold hyphens itself: in
  // "1.2.3+a-b" the dash does not start a pre-release.
  size_t plus = core.find('+');
  if (plus != std::string_view::npos) {
    if (!semver_identifiers(core.substr(plus + 1), false)) {
      why = "invalid build metadata";
      return std::nullopt;
    }
    core = core.substr(0, plus);
  }
  size_t dash = core.find('-');
  if (dash != std::string_view::npos) {
    if (!semver_identifiers(core.substr(dash + 1), true)) {
      why = "invalid pre-release identifier";
      return std::nullopt;
    }
    core = core.substr(0, dash);
  }
  size_t d1 = core.find('.');
  // For a core without a dot, as in "1-a.b", d1 + 1 wraps to 0 and this search finds nothing
  // either, so the test of d2 covers that case too.
  size_t d2 = core.find('.', d1 + 1);
  if (d2 == std::string_view::npos || core.find('.', d2 + 1) != std::string_view::npos) {
    why = "unexpected character after the patch version";
    return std::nullopt;
  }
  auto a = semver_number(core.substr(0, d1), why);
  if (!a) return std::nullopt;
  auto b = semver_number(core.substr(d1 + 1, d2 - d1 - 1), why);
  if (!b) return std::nullopt;
  auto c = semver_number(core.substr(d2 + 1), why);
  if (!c) return std::nullopt;
  return Version{*a, *b, *c};
}

}  // namespace

// The reason for a failure goes only into the warning; the caller just sees an empty optional.
std::optional<Version> version_from_str(std::string_view text) {
  std::string why;
  auto v = version_from_text(text, why);
  if (!v) {
    std::string msg = "failed to parse `" + std::string(text) + "` as a version: " + why;
    trace_event(TraceLevel::Warn, "preset_env_base", {}, msg);
  }
  return v;
}

}  // namespace quarn::preset_env_base
