/*
 * Renders positions and spans as text for messages, as in "BytePos(12)" and "3..7".
 */
#include "quarn/common/pos.h"

namespace quarn {

std::string BytePos::to_debug_string() const {
  return "BytePos(" + std::to_string(value) + ")";
}

std::string Span::to_debug_string() const {
  return std::to_string(lo.value) + ".." + std::to_string(hi.value);
}

}  // namespace quarn
