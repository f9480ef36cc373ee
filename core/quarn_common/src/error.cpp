/*
 * Renders an error's message followed by its chain of causes, outermost first.
 */
#include "quarn/common/error.h"

namespace quarn {

std::string Error::to_string() const {
  std::string out = message;
  if (cause) {
    out += "\n\nCaused by:";
    int i = 0;
    for (const Error* e = cause.get(); e != nullptr; e = e->cause.get(), ++i) {
      out += "\n    ";
      // Numbers appear only with several causes, from "0: ".
      if (cause->cause) out += std::to_string(i) + ": ";
      out += e->message;
    }
  }
  return out;
}

}  // namespace quarn
