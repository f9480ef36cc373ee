#pragma once
// The extra outputs of one transform: besides code and map, code on the
// compilation's thread may record named JSON values while the passes run. The
// printer turns the collected map into the `output` text of the result.

#include <string>
#include <type_traits>
#include <utility>

#include "quarn/common/json.h"
#include "quarn/common/scoped_slot.h"

namespace quarn::transform_common {

// Keys are unique; entries keep the order in which they were recorded.
class ExtraOutputs {
 public:
  bool empty() const { return entries_.empty(); }
  const json::Object& entries() const { return entries_; }
  json::Object take() { return std::exchange(entries_, {}); }

 private:
  friend void emit_extra_output(std::string key, json::Value value);
  json::Object entries_;
  bool borrowed_ = false;
};

struct ExtraOutputsTag {};
inline constexpr ScopedSlot<ExtraOutputs, ExtraOutputsTag> EXTRA_OUTPUTS{};

// Records one output in the map of the transform running on this thread.
// Outside a transform, or for a key already recorded, the compilation stops
// (both are broken assumptions: one key is recorded at most once).
void emit_extra_output(std::string key, json::Value value);

// Runs `f` with a fresh map in EXTRA_OUTPUTS; the previous map is restored on
// every way out. Returns f's result and the map.
template <class F>
auto with_extra_outputs(F&& f) {
  ExtraOutputs outputs;
  auto guard = EXTRA_OUTPUTS.enter(outputs);
  if constexpr (std::is_void_v<decltype(f())>) {
    std::forward<F>(f)();
    return outputs;
  } else {
    auto result = std::forward<F>(f)();
    return std::pair<decltype(result), ExtraOutputs>(std::move(result), std::move(outputs));
  }
}

}  // namespace quarn::transform_common
