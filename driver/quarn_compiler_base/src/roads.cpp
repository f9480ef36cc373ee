/*
 * Turns an option error into message text, adding line and column unless its offset is negative,
 * meaning none.
 */
#include "quarn/compiler_base/roads.h"

namespace quarn::options {

std::string render(std::string_view text, const OptionError& e) {
  if (e.at < 0) return e.message;
  json::LineCol lc = json::line_col(text, static_cast<uint32_t>(e.at));
  return e.message + " at line " + std::to_string(lc.line) + " column " + std::to_string(lc.column);
}

}  // namespace quarn::options
