#pragma once
// What the drivers share.

#include <string>
#include <string_view>

#include "quarn/common/internal_error.h"
#include "quarn/common/source_file.h"
#include "quarn/robustness/drive.h"

namespace quarn::robustness {

// The text with runs of ";" written once and none before "}": minified output
// drops runs of empty statements one at a time.
inline std::string collapse_semicolons(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == ';' && !out.empty() && out.back() == ';') continue;
    if (c == '}' && !out.empty() && out.back() == ';') out.pop_back();
    out += c;
  }
  return out;
}

// Runs `check` on an outcome it returns; an internal error is a broken
// property, not a crash.
template <class Check>
Outcome guarded(Check&& check) {
  Outcome out;
  try {
    check(out);
  } catch (const InternalError& e) {
    out.broken = std::string("internal error: ") + e.what();
  }
  return out;
}

// The same for a check of source text: invalid UTF-8 is refused before
// anything runs.
template <class Check>
Outcome guarded_text(std::string_view bytes, Check&& check) {
  if (!is_valid_utf8(bytes)) {
    Outcome out;
    out.refused = true;
    return out;
  }
  return guarded(check);
}

}  // namespace quarn::robustness
