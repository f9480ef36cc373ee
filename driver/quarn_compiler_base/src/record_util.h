#pragma once
// Small helpers shared by the record readers.

#include "quarn/compiler_base/read.h"

namespace quarn::options {

template <class E, size_t N>
St read_enum(Reader& r, const Node& n, E& out, const std::array<std::string_view, N>& names) {
  size_t k = 0;
  QUARN_TRY(read_choice(r, n, names, k));
  out = static_cast<E>(k);
  return ok();
}

// Reads a whole record described by `spec`; `out` changes only on success.
template <class R>
St read_spec(Reader& r, const Node& n, R& out, const RecordSpec& spec) {
  R v{};
  QUARN_TRY(read_record(r, n, spec, &v));
  out = std::move(v);
  return ok();
}

// A path: a string, named "path string" in messages.
struct PathForm {};
St read_value(Reader& r, const Node& n, std::string& out, PathForm);

// The process's working directory; empty when the system cannot tell.
std::string current_dir();

// The specs of the records merged member by member (the others are taken
// whole), for the fields that hold them.
const RecordSpec& react_spec();
const RecordSpec& transform_spec();
const RecordSpec& jsc_experimental_spec();
const RecordSpec& jsc_spec();

// The reader of a record type that its spec describes whole.
#define QUARN_SPEC_READER(T, spec)                  \
  St read_value(Reader& r, const Node& n, T& out) { \
    return read_spec(r, n, out, spec);              \
  }

// An object made of some members of another, for a reader that takes part
// of an object after another reader took its own keys.
Node object_of(const Node& whole, const std::vector<const Member*>& members);

}  // namespace quarn::options
