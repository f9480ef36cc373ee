// Class case for the names of generated css-prop components: the words of a
// name capitalised and joined, the last one singular.
#include <cctype>
#include <string>
#include <vector>

#include "passes.h"

namespace quarn::styled_components {

namespace {

bool ends_with(const std::string& s, std::string_view t) {
  return s.size() >= t.size() && s.compare(s.size() - t.size(), t.size(), t) == 0;
}

// English singular of a lower-case word, by the common rules.
std::string singular(std::string w) {
  static const std::pair<std::string_view, std::string_view> irregular[] = {
      {"people", "person"}, {"men", "man"},     {"women", "woman"}, {"children", "child"},
      {"feet", "foot"},     {"teeth", "tooth"}, {"mice", "mouse"}};
  for (auto [plural, one] : irregular)
    if (w == plural) return std::string(one);
  if (w.size() > 3 && ends_with(w, "ies")) return w.substr(0, w.size() - 3) + "y";
  if (ends_with(w, "sses") || ends_with(w, "xes") || ends_with(w, "ches") || ends_with(w, "shes") ||
      ends_with(w, "zzes"))
    return w.substr(0, w.size() - 2);
  if (ends_with(w, "ss") || ends_with(w, "us") || ends_with(w, "is")) return w;
  if (w.size() > 1 && w.back() == 's') w.pop_back();
  return w;
}

}  // namespace

std::string to_class_case(std::string_view text) {
  // Words: runs of letters and digits, also split where a lower-case letter or
  // digit meets an upper-case one, and before the last capital of a capital run
  // that continues in lower case (HTMLDiv: HTML, Div).
  std::vector<std::string> words;
  std::string cur;
  auto flush = [&] {
    if (!cur.empty()) words.push_back(std::move(cur));
    cur.clear();
  };
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    if (!std::isalnum(c) && c < 0x80) {
      flush();
      continue;
    }
    if (std::isupper(c) && !cur.empty()) {
      unsigned char prev = static_cast<unsigned char>(cur.back());
      bool next_lower =
          i + 1 < text.size() && std::islower(static_cast<unsigned char>(text[i + 1]));
      if (std::islower(prev) || std::isdigit(prev) || (std::isupper(prev) && next_lower)) flush();
    }
    cur.push_back(static_cast<char>(c));
  }
  flush();
  std::string out;
  for (size_t k = 0; k < words.size(); ++k) {
    std::string w;
    for (char c : words[k])
      w.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    if (k + 1 == words.size()) w = singular(std::move(w));
    if (!w.empty()) w[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(w[0])));
    out += w;
  }
  return out;
}

}  // namespace quarn::styled_components
