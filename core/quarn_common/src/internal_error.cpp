#include "quarn/common/internal_error.h"

namespace quarn {

void internal_error(std::string message) {
  throw InternalError(std::move(message));
}

}  // namespace quarn
