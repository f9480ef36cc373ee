/*
 * Searches the current map in order for the key, appends the pair if it is new and raises an
 * internal error otherwise.
 */
#include "quarn/transform_common/output.h"

#include "quarn/common/internal_error.h"

namespace quarn::transform_common {

void emit_extra_output(std::string key, json::Value value) {
  ExtraOutputs& outputs = EXTRA_OUTPUTS.get();
  QUARN_ASSERT_MSG(!outputs.borrowed_, "already mutably borrowed");
  outputs.borrowed_ = true;
  for (auto& [k, v] : outputs.entries_) {
    if (k != key) continue;
    std::string previous = json::write(v);
    v = std::move(value);
    // internal_error throws, so the flag is cleared first; a caller that catches the error can
    // still record other keys.
    outputs.borrowed_ = false;
    internal_error("Key already set. Previous value: " + previous);
  }
  outputs.entries_.emplace_back(std::move(key), std::move(value));
  outputs.borrowed_ = false;
}

}  // namespace quarn::transform_common
