#pragma once
// StringInput: the lexer's cursor over one file's UTF-8 text. Everything is
// inline and byte-level; nothing allocates. The text is borrowed and must
// outlive the input. The cursor always stands on a character boundary.

#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "quarn/common/internal_error.h"
#include "quarn/common/pos.h"

namespace quarn {

class StringInput {
 public:
  StringInput(std::string_view text, BytePos start, BytePos end)
      : begin_(text.data()),
        cur_(text.data()),
        end_(text.data() + text.size()),
        start_pos_(start),
        end_pos_(end) {
    QUARN_ASSERT(start <= end);
  }

  // --- characters -------------------------------------------------------

  // The character at the cursor, none at the end.
  std::optional<char32_t> current_char() const {
    if (cur_ == end_) return std::nullopt;
    return decode(cur_);
  }
  // The character after the current one.
  std::optional<char32_t> peek_char() const {
    if (cur_ == end_) return std::nullopt;
    const char* p = cur_ + utf8_len(*cur_);
    if (p >= end_) return std::nullopt;
    return decode(p);
  }
  // The character after that.
  std::optional<char32_t> peek_char_after() const {
    if (cur_ == end_) return std::nullopt;
    const char* p = cur_ + utf8_len(*cur_);
    if (p >= end_) return std::nullopt;
    p += utf8_len(*p);
    if (p >= end_) return std::nullopt;
    return decode(p);
  }

  // Moves past the current character.
  void advance() {
    QUARN_ASSERT(cur_ != end_);
    cur_ += utf8_len(*cur_);
  }
  // Moves forward n bytes; the caller knows the cursor lands on a boundary.
  void advance_bytes(std::size_t n) {
    QUARN_ASSERT(n <= static_cast<std::size_t>(end_ - cur_));
    cur_ += n;
  }

  // --- bytes (the lexer's fast paths) -----------------------------------

  bool is_at_end() const { return cur_ == end_; }
  // The byte at the cursor, or -1 at the end.
  int cur_byte() const { return cur_ == end_ ? -1 : static_cast<unsigned char>(*cur_); }
  // The byte n places after the cursor, or -1 past the end.
  int peek_byte(std::size_t n = 1) const {
    return static_cast<std::size_t>(end_ - cur_) > n ? static_cast<unsigned char>(cur_[n]) : -1;
  }
  // Whether the byte at the cursor equals b.
  bool next_byte_is(uint8_t b) const {
    return cur_ != end_ && static_cast<unsigned char>(*cur_) == b;
  }
  // Consumes b when it stands at the cursor.
  bool eat_byte(uint8_t b) {
    if (!next_byte_is(b)) return false;
    ++cur_;
    return true;
  }
  bool starts_with(std::string_view s) const {
    return static_cast<std::size_t>(end_ - cur_) >= s.size() &&
           std::memcmp(cur_, s.data(), s.size()) == 0;
  }

  // --- positions --------------------------------------------------------

  BytePos position() const { return start_pos_ + static_cast<uint32_t>(cur_ - begin_); }
  BytePos start_position() const { return start_pos_; }
  BytePos end_position() const { return end_pos_; }
  bool at_start() const { return cur_ == begin_; }

  std::string_view text() const { return {begin_, static_cast<std::size_t>(end_ - begin_)}; }
  std::string_view rest() const { return {cur_, static_cast<std::size_t>(end_ - cur_)}; }

  // The text between two positions; the cursor then stands at `to`.
  std::string_view slice_to(BytePos from, BytePos to) {
    const char* a = at(from);
    const char* b = at(to);
    QUARN_ASSERT(a <= b);
    cur_ = b;
    return {a, static_cast<std::size_t>(b - a)};
  }
  // The text between two positions, cursor unchanged.
  std::string_view slice(BytePos from, BytePos to) const {
    const char* a = at(from);
    const char* b = at(to);
    QUARN_ASSERT(a <= b);
    return {a, static_cast<std::size_t>(b - a)};
  }

  // Consumes characters while pred(char32_t) holds; returns them.
  template <class Pred>
  std::string_view take_while(Pred&& pred) {
    const char* start = cur_;
    while (cur_ != end_) {
      unsigned char b = static_cast<unsigned char>(*cur_);
      char32_t c = b < 0x80 ? char32_t(b) : decode(cur_);
      if (!pred(c)) break;
      cur_ += b < 0x80 ? 1 : utf8_len(*cur_);
    }
    return {start, static_cast<std::size_t>(cur_ - start)};
  }

  // Puts the cursor at position p (a character boundary inside the text).
  void seek(BytePos p) { cur_ = at(p); }

  // --- UTF-8 helpers ----------------------------------------------------

  // Length of the character whose first byte is b (1 for a stray byte, so
  // walking never stalls).
  static int utf8_len(char b) {
    unsigned char u = static_cast<unsigned char>(b);
    if (u < 0xC0) return 1;
    if (u < 0xE0) return 2;
    if (u < 0xF0) return 3;
    return 4;
  }

 private:
  // Decodes the character at p; the text is valid UTF-8.
  char32_t decode(const char* p) const {
    unsigned char b0 = static_cast<unsigned char>(p[0]);
    if (b0 < 0x80) return b0;
    std::size_t avail = static_cast<std::size_t>(end_ - p);
    auto cont = [&](std::size_t i) -> char32_t {
      return i < avail ? static_cast<unsigned char>(p[i]) & 0x3F : 0;
    };
    if (b0 < 0xE0) return (char32_t(b0 & 0x1F) << 6) | cont(1);
    if (b0 < 0xF0) return (char32_t(b0 & 0x0F) << 12) | (cont(1) << 6) | cont(2);
    return (char32_t(b0 & 0x07) << 18) | (cont(1) << 12) | (cont(2) << 6) | cont(3);
  }

  // Pointer for position p; p must lie inside the text on a boundary.
  const char* at(BytePos p) const {
    QUARN_ASSERT(p >= start_pos_ && p.value - start_pos_.value <= uint32_t(end_ - begin_));
    const char* q = begin_ + (p.value - start_pos_.value);
    QUARN_ASSERT(q == end_ || (static_cast<unsigned char>(*q) & 0xC0) != 0x80);
    return q;
  }

  const char* begin_;
  const char* cur_;
  const char* end_;
  BytePos start_pos_;
  BytePos end_pos_;
};

}  // namespace quarn
