/*
 * Reports internal failures by throwing InternalError, so neither overload returns to its caller.
 */
#include "quarn/common/internal_error.h"

namespace quarn {

void internal_error(std::string message) {
  throw InternalError(std::move(message));
}

void internal_error(const char* message) {
  throw InternalError(std::string(message));
}

}  // namespace quarn
