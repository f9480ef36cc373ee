/*
 * Turns module paths and template pieces into chunk names, and key/value pairs back into the text
 * of a chunk comment. Both name functions go through replace_disallowed, which steps over the text
 * one UTF-8 sequence at a time with next_char and puts a single hyphen in place of each run of
 * refused characters. They differ only in what they trim at the ends.
 */
#include <cstdint>

#include "quarn/common/json.h"
#include "quarn/plugins/loadable_components.h"

namespace quarn::plugins {
namespace {

// The length of the UTF-8 sequence at `i` and whether its code point may
// stand in a chunk name.
std::pair<size_t, bool> next_char(std::string_view s, size_t i) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  if (c < 0x80) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              std::string_view("_!$()=-^").find(static_cast<char>(c)) != std::string_view::npos;
    return {1, ok};
  }
  size_t n = c >= 0xf0 ? 4 : c >= 0xe0 ? 3 : c >= 0xc0 ? 2 : 1;
  // A sequence cut off by the end of the text is shortened, so n == 2 below also proves that s[i +
  // 1] exists.
  if (i + n > s.size()) n = s.size() - i;
  // U+00A7 and U+00B0.
  bool ok = n == 2 && c == 0xc2 && (s[i + 1] == '\xa7' || s[i + 1] == '\xb0');
  return {n, ok};
}

std::string replace_disallowed(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  bool in_run = false;
  for (size_t i = 0; i < s.size();) {
    auto [n, ok] = next_char(s, i);
    if (ok) {
      out.append(s.substr(i, n));
      in_run = false;
    } else if (!in_run) {
      out.push_back('-');
      in_run = true;
    }
    i += n;
  }
  return out;
}

}  // namespace

// For example "./src/a b.js" loses "./" and ".js", then "src/a b" becomes "src-a-b". A path of
// dots and slashes alone gives an empty name.
std::string module_to_chunk(std::string_view path) {
  size_t lead = path.find_first_not_of("./");
  std::string_view s = lead == std::string_view::npos ? std::string_view() : path.substr(lead);
  if (s.ends_with(".js")) s.remove_suffix(3);
  std::string out = replace_disallowed(s);
  if (!out.empty() && out.front() == '-') out.erase(0, 1);
  if (!out.empty() && out.back() == '-') out.pop_back();
  return out;
}

std::string replace_quasi(std::string_view text, bool strip_left_hyphen) {
  if (text.empty()) return {};
  std::string out = replace_disallowed(text);
  // "./locale/" becomes "-locale-" and then "locale-"; the right hyphen stays to separate the
  // expression that follows.
  if (strip_left_hyphen && !out.empty() && out.front() == '-') out.erase(0, 1);
  return out;
}

std::string chunk_comment_text(const CommentValues& values) {
  std::string out;
  for (const auto& [key, value] : values) {
    if (!out.empty()) out += ", ";
    out += key;
    out += ": ";
    json::write_string(out, value);
  }
  return out;
}

}  // namespace quarn::plugins
