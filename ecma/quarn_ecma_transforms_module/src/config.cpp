/*
 * Decides which sources may be required lazily, by a flag, by an exact list or by patterns, for
 * common_js_module to consult on each source it emits.
 */
#include "quarn/ecma/transforms/module/config.h"

namespace quarn::transforms::module {

bool Lazy::matches(std::string_view source) const {
  switch (kind) {
    case Kind::Bool:
      // The flag covers packages only: `react` matches, while `./a` and `../a` load at once.
      return flag && (source.empty() || source[0] != '.');
    case Kind::List:
      for (const std::string& s : list)
        if (s == source) return true;
      return false;
    case Kind::Patterns:
      for (const auto& re : patterns)
        if (re->is_match(source)) return true;
      return false;
  }
  return false;
}

}  // namespace quarn::transforms::module
