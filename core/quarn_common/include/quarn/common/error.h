#pragma once
// A general failure value: a message with an optional cause, for errors that
// travel up as Result values and end up as text (regex compilation, source map
// reading, a compilation's rendered diagnostics).

#include <memory>
#include <string>

namespace quarn {

struct Error {
  std::string message;
  std::shared_ptr<const Error> cause;

  Error() = default;
  explicit Error(std::string msg) : message(std::move(msg)) {}
  Error(std::string msg, Error inner)
      : message(std::move(msg)), cause(std::make_shared<const Error>(std::move(inner))) {}

  // Wraps this error as the cause of a new outer message.
  Error context(std::string outer) && { return Error(std::move(outer), std::move(*this)); }

  // The message followed by each cause on its own line: "outer\n\nCaused by:\n    inner".
  std::string to_string() const;
};

}  // namespace quarn
