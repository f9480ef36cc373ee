#pragma once
// PluginSerializedBytes: one archived value as it crosses the plugin boundary.
// The first byte is 16-byte aligned, so a record at a position that is a
// multiple of its alignment is aligned in memory too.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>
#include <string_view>

namespace quarn::plugin_runner {

class PluginSerializedBytes {
 public:
  PluginSerializedBytes() = default;
  PluginSerializedBytes(PluginSerializedBytes&& o) noexcept
      : data_(o.data_), size_(o.size_), cap_(o.cap_) {
    o.data_ = nullptr;
    o.size_ = o.cap_ = 0;
  }
  PluginSerializedBytes& operator=(PluginSerializedBytes&& o) noexcept {
    if (this != &o) {
      release();
      data_ = o.data_;
      size_ = o.size_;
      cap_ = o.cap_;
      o.data_ = nullptr;
      o.size_ = o.cap_ = 0;
    }
    return *this;
  }
  PluginSerializedBytes(const PluginSerializedBytes&) = delete;
  PluginSerializedBytes& operator=(const PluginSerializedBytes&) = delete;
  ~PluginSerializedBytes() { release(); }

  // A copy of `bytes` in a buffer of its own (empty for an empty slice).
  static PluginSerializedBytes from_slice(std::span<const uint8_t> bytes);

  const uint8_t* data() const { return data_; }
  uint8_t* data() { return data_; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  std::span<const uint8_t> bytes() const { return {data_, size_}; }

  // Appends `n` zero bytes; the buffer grows by doubling.
  void append_zeros(size_t n) {
    if (n == 0) return;
    reserve(size_ + n);
    std::memset(data_ + size_, 0, n);
    size_ += n;
  }
  void append(const void* p, size_t n) {
    reserve(size_ + n);
    if (n != 0) std::memcpy(data_ + size_, p, n);
    size_ += n;
  }
  void reserve(size_t n);

 private:
  void release();
  uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t cap_ = 0;
};

}  // namespace quarn::plugin_runner
