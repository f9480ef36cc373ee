#pragma once
// The writer and reader of the syntax tree's archive. The per-type members
// are generated from the schema (gen_archive.py); the primitives are here.

#include <cstdint>
#include <cstring>
#include <string_view>
#include <vector>

#include "quarn/common/hygiene.h"
#include "quarn/common/stack_guard.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/plugin_runner/serialized.h"

namespace quarn::plugin_runner::detail {

// The archive would not fit 32-bit offsets, or the tree holds an empty handle.
struct Unwritable {
  const char* why;
};
// The bytes are not an archive of the expected type.
struct Unreadable {};

class ArchiveBuffer {
 public:
  PluginSerializedBytes out;

  uint32_t size() const { return static_cast<uint32_t>(out.size()); }
  // Pads to `align`, appends `size` zero bytes and returns their position.
  uint32_t reserve(uint32_t align, uint64_t size) {
    uint64_t at = (out.size() + align - 1) / align * align;
    if (at + size > kMaxArchive) throw Unwritable{"the archive does not fit 32-bit offsets"};
    out.append_zeros(static_cast<size_t>(at + size - out.size()));
    return static_cast<uint32_t>(at);
  }
  // Appends the bytes of an out-of-line text where they are.
  uint32_t append_bytes(std::string_view s) {
    if (out.size() + s.size() > kMaxArchive)
      throw Unwritable{"the archive does not fit 32-bit offsets"};
    uint32_t at = size();
    out.append(s.data(), s.size());
    return at;
  }
  void put_u8(uint32_t at, uint8_t v) { out.data()[at] = v; }
  void put_u32(uint32_t at, uint32_t v) {
    uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
    std::memcpy(out.data() + at, b, 4);
  }
  void put_f64(uint32_t at, double d) {
    uint64_t v;
    std::memcpy(&v, &d, 8);
    put_u32(at, uint32_t(v));
    put_u32(at + 4, uint32_t(v >> 32));
  }
  void put_span(uint32_t at, Span s) {
    put_u32(at, s.lo.value);
    put_u32(at + 4, s.hi.value);
  }
  // A signed offset from `at` to `target`, both below 2 GiB.
  void put_rel(uint32_t at, uint32_t target) {
    put_u32(at, static_cast<uint32_t>(static_cast<int32_t>(int64_t{target} - int64_t{at})));
  }
  // The 8-byte string: inline up to 7 bytes, else length and offset to the
  // bytes written before it at `bytes_at`.
  void put_text(uint32_t at, std::string_view s, uint32_t bytes_at) {
    if (s.size() <= 7) {
      if (!s.empty()) std::memcpy(out.data() + at, s.data(), s.size());
      out.data()[at + 7] = static_cast<uint8_t>(s.size());
    } else {
      put_u32(at, static_cast<uint32_t>(s.size()));
      // Counted from the string's first byte, not from this field.
      put_u32(at + 4, static_cast<uint32_t>(static_cast<int32_t>(int64_t{bytes_at} - int64_t{at})));
    }
  }

  static constexpr uint64_t kMaxArchive = 0x7fffffff;
};

class ProgramWriter : public ArchiveBuffer {
 public:
#define QUARN_ARCHIVE_WRITER_MEMBERS
#include "archive_members.inc"
#undef QUARN_ARCHIVE_WRITER_MEMBERS

 private:
  void pre_text(std::string_view s) {
    if (s.size() >= 8) kids_.push_back(append_bytes(s));
  }
  void put_text(uint32_t at, std::string_view s) {
    ArchiveBuffer::put_text(at, s, s.size() >= 8 ? next_kid() : 0);
  }
  uint32_t next_kid() {
    return kids_[cur_++];
  }
  // A union without a variant: a tree no parser or pass leaves behind.
  [[noreturn]] static void unwritable() {
    throw Unwritable{"the tree holds an empty node"};
  }

  // Positions of out-of-line data, in the order the first pass met them;
  // the second pass reads them from `cur_` on.
  std::vector<uint32_t> kids_;
  size_t cur_ = 0;
};

class ByteReader {
 public:
  ByteReader(const uint8_t* data, uint32_t size)
      : data_(data), size_(size), record_budget_(size), text_budget_(uint64_t{size} * 16 + 65536) {}

  uint32_t size() const { return size_; }
  uint8_t get_u8(uint32_t at) const {
    if (at >= size_) unreadable();
    return data_[at];
  }
  uint32_t get_u32(uint32_t at) const {
    if (uint64_t{at} + 4 > size_) unreadable();
    const uint8_t* p = data_ + at;
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
  }
  double read_f64(uint32_t at) const {
    uint64_t v = uint64_t{get_u32(at)} | uint64_t{get_u32(at + 4)} << 32;
    double d;
    std::memcpy(&d, &v, 8);
    return d;
  }
  bool read_bool(uint32_t at) const { return get_u8(at) != 0; }
  Span read_span(uint32_t at) const {
    Span s;
    s.lo = BytePos(get_u32(at));
    s.hi = BytePos(get_u32(at + 4));
    return s;
  }
  // A kind of an enumeration without data: its index, below `count`.
  uint32_t get_kind(uint32_t at, uint32_t count) const {
    uint32_t v = get_u32(at);
    if (v >= count) unreadable();
    return v;
  }
  std::string_view get_text(uint32_t at) {
    uint8_t last = get_u8(at + 7);
    if ((last & 0x80) == 0) {
      if (last > 7) unreadable();
      return {reinterpret_cast<const char*>(data_ + at), last};
    }
    uint32_t len = get_u32(at);
    int64_t start = int64_t{at} + static_cast<int32_t>(get_u32(at + 4));
    if (start < 0 || start + len > size_) unreadable();
    if (len > text_budget_) unreadable();
    text_budget_ -= len;
    claim(static_cast<uint64_t>(start), len);
    return {reinterpret_cast<const char*>(data_ + start), len};
  }
  // The target of the relative offset at `at`, holding `size` bytes. Every
  // record a well-formed archive refers to is its own, so the bytes followed
  // stay below the archive's size: offsets that loop or share are cut off.
  uint32_t follow(uint32_t at, uint64_t size) { return follow_from(at, at, size); }
  uint32_t follow_array(uint32_t at, uint32_t elem, uint32_t count) {
    return follow_from(at, at, uint64_t{elem} * count);
  }
  [[noreturn]] static void unreadable() { throw Unreadable{}; }

  // Marks [at, at + n) as reached from the root.
  void claim(uint64_t at, uint64_t n) {
    if (claimed_.empty()) claimed_.assign((uint64_t{size_} + 63) / 64, 0);
    uint64_t end = at + n;
    for (; at < end && (at & 63) != 0; ++at) claimed_[at >> 6] |= uint64_t{1} << (at & 63);
    for (; at + 64 <= end; at += 64) claimed_[at >> 6] = ~uint64_t{0};
    for (; at < end; ++at) claimed_[at >> 6] |= uint64_t{1} << (at & 63);
  }
  // Every byte the root does not reach is padding: zero, and only up to the
  // next multiple of 4 or 8 (where a record starts after unaligned text, or
  // an empty list's elements would). An archive cut short, or read from the
  // wrong end, leaves other bytes.
  void check_all_reached() const {
    auto reached = [&](uint64_t i) {
      return !claimed_.empty() && (claimed_[i >> 6] >> (i & 63) & 1) != 0;
    };
    for (uint64_t i = 0; i < size_;) {
      if (!claimed_.empty() && claimed_[i >> 6] == ~uint64_t{0}) {
        i = (i | 63) + 1;
        continue;
      }
      if (reached(i)) {
        ++i;
        continue;
      }
      uint64_t gap = i;
      for (; i < size_ && !reached(i); ++i)
        if (data_[i] != 0) unreadable();
      if (i != (gap + 3) / 4 * 4 && i != (gap + 7) / 8 * 8) unreadable();
    }
  }

 private:
  uint32_t follow_from(uint32_t base, uint32_t field, uint64_t size) {
    int64_t t = int64_t{base} + static_cast<int32_t>(get_u32(field));
    if (t < 0 || uint64_t(t) + size > size_ || size > record_budget_) unreadable();
    record_budget_ -= size;
    claim(static_cast<uint64_t>(t), size);
    return static_cast<uint32_t>(t);
  }
  std::vector<uint64_t> claimed_;

 protected:
  const uint8_t* data_;
  uint32_t size_;
  uint64_t record_budget_;
  uint64_t text_budget_;
};

// The small values' texts are UTF-8 by contract; the tree's texts may also
// hold the lone surrogates of JavaScript strings, encoded as UTF-8 would.
bool valid_utf8(std::string_view s, bool surrogates = false);

class ProgramReader : public ByteReader {
 public:
  ProgramReader(const uint8_t* data, uint32_t size)
      : ByteReader(data, size),
        contexts_(GLOBALS.is_set() ? GLOBALS.get().context_count() : UINT32_MAX) {}
#define QUARN_ARCHIVE_READER_MEMBERS
#include "archive_members.inc"
#undef QUARN_ARCHIVE_READER_MEMBERS

 private:
  // A plugin makes its contexts through the host: any other value names none.
  SyntaxContext read_ctxt(uint32_t at) {
    uint32_t v = get_u32(at);
    if (v >= contexts_) unreadable();
    return SyntaxContext(v);
  }
  // A text no printer could write out is no text of a program.
  Atom read_atom(uint32_t at) {
    std::string_view text = get_text(at);
    if (!valid_utf8(text, true)) unreadable();
    return Atom(text);
  }
  // Shapes no parser makes that the passes and the printer cannot take: they
  // index an element that is not there or print code that does not parse
  // (`const ;`, `for (let x, y of a)`). Every other node is taken as read.
  template <class T>
  static void check_shape(const T&) {}
  static void check_shape(const ast::VarDecl& v);
  static void check_shape(const ast::UsingDecl& v);
  static void check_shape(const ast::Tpl& v);
  static void check_shape(const ast::ForInStmt& v);
  static void check_shape(const ast::ForOfStmt& v);
  ast::Option<Span> read_opt_span(uint32_t at);
  ast::Box<ast::BigIntValue> read_big_int_value(uint32_t at);
  template <class F>
  static auto guarded(F&& f) {
    return ensure_sufficient_stack(std::forward<F>(f));
  }
  uint32_t contexts_;
};

}  // namespace quarn::plugin_runner::detail
