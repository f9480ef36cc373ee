#include "quarn/plugin_runner/serialized.h"

#include <new>

namespace quarn::plugin_runner {

namespace {
constexpr std::align_val_t kAlign{16};
}

PluginSerializedBytes PluginSerializedBytes::from_slice(std::span<const uint8_t> bytes) {
  PluginSerializedBytes out;
  out.append(bytes.data(), bytes.size());
  return out;
}

void PluginSerializedBytes::reserve(size_t n) {
  if (n <= cap_) return;
  size_t cap = cap_ < 64 ? 64 : cap_;
  while (cap < n) cap *= 2;
  auto* fresh = static_cast<uint8_t*>(::operator new(cap, kAlign));
  if (size_ != 0) std::memcpy(fresh, data_, size_);
  release();
  data_ = fresh;
  cap_ = cap;
}

void PluginSerializedBytes::release() {
  if (data_ != nullptr) ::operator delete(data_, kAlign);
  data_ = nullptr;
  cap_ = 0;
}

}  // namespace quarn::plugin_runner
