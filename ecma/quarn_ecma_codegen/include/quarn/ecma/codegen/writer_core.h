#pragma once
// The text-writing core shared by BasicTextWriter and the printer's own
// non-virtual writer: indentation, line breaks, output line and UTF-16 column
// tracking and source-map entries. The common case (no entry list, not at the
// start of a line) is one inline append.

#include <absl/container/flat_hash_set.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/pos.h"

namespace quarn::codegen {

// One source-map entry: a source position and the output line and column
// (UTF-16 code units, both 0-based) at which its text begins or ends.
struct SrcmapEntry {
  BytePos pos;
  uint32_t line = 0;
  uint32_t column = 0;
  bool operator==(const SrcmapEntry&) const = default;
};

// The deepest indentation printed, in levels of four spaces.
inline constexpr uint32_t kMaxIndentLevels = 64;

namespace detail {

// Appends to the caller's string as text arrives, so the caller may read it
// at any time.
class StringSink {
 public:
  explicit StringSink(std::string& out) : out_(out) {}
  std::string& out() { return out_; }
  void append(const char* p, size_t n) { out_.append(p, n); }
  bool try_append(const char* p, size_t n) {
    out_.append(p, n);
    return true;
  }
  char last() const { return out_.empty() ? '\n' : out_.back(); }
  char before_last() const { return out_.size() < 2 ? '\n' : out_[out_.size() - 2]; }

 private:
  std::string& out_;
};

// Copies a short text of a length known only at run time (a name, a
// literal) in two overlapping moves instead of a call; a constant length is
// left to the compiler.
[[gnu::always_inline]] inline void copy_bytes(char* to, const char* from, size_t n) {
  if (__builtin_constant_p(n) || n > 16) {
    std::memcpy(to, from, n);
  } else if (n >= 8) {
    uint64_t a, b;
    std::memcpy(&a, from, 8);
    std::memcpy(&b, from + n - 8, 8);
    std::memcpy(to, &a, 8);
    std::memcpy(to + n - 8, &b, 8);
  } else if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, from, 4);
    std::memcpy(&b, from + n - 4, 4);
    std::memcpy(to, &a, 4);
    std::memcpy(to + n - 4, &b, 4);
  } else if (n > 0) {
    char a = from[0], b = from[n / 2], c = from[n - 1];
    to[0] = a;
    to[n / 2] = b;
    to[n - 1] = c;
  }
}

// Writes into the string's own storage, grown ahead of the text, and cuts it
// to the written length when done (at the latest when destroyed).
class BufferSink {
 public:
  explicit BufferSink(std::string& out);
  ~BufferSink() { finish(); }
  BufferSink(const BufferSink&) = delete;
  BufferSink& operator=(const BufferSink&) = delete;

  [[gnu::always_inline]] void append(const char* p, size_t n) {
    if (static_cast<size_t>(end_ - cur_) < n) [[unlikely]]
      grow(n);
    copy_bytes(cur_, p, n);
    cur_ += n;
  }
  size_t room() const { return static_cast<size_t>(end_ - cur_); }
  // append() of a short text when there is room for it, with no call; false
  // (nothing written) for a longer text or when the storage must grow first.
  [[gnu::always_inline]] bool try_append(const char* p, size_t n) {
    if (n > 32 || static_cast<size_t>(end_ - cur_) < n) [[unlikely]]
      return false;
    if (n > 16) {
      // A long name: two overlapping sixteen-byte moves.
      char a[16], b[16];
      std::memcpy(a, p, 16);
      std::memcpy(b, p + n - 16, 16);
      std::memcpy(cur_, a, 16);
      std::memcpy(cur_ + n - 16, b, 16);
    } else {
      copy_bytes(cur_, p, n);
    }
    cur_ += n;
    return true;
  }
  // The first `n` of 64 bytes at `p`, where room() holds 64: the other bytes
  // land beyond the text, in storage not yet written.
  [[gnu::always_inline]] void append_prefix_of_64(const char* p, size_t n) {
    std::memcpy(cur_, p, 64);
    cur_ += n;
  }
  // append() of at most 16 bytes where room() holds them.
  [[gnu::always_inline]] void append_short_in_room(const char* p, size_t n) {
    copy_bytes(cur_, p, n);
    cur_ += n;
  }
  void finish();
  char last() const { return cur_ != out_.data() ? cur_[-1] : '\n'; }
  char before_last() const { return cur_ - out_.data() >= 2 ? cur_[-2] : '\n'; }

 private:
  void grow(size_t n);
  std::string& out_;
  char* cur_ = nullptr;
  char* end_ = nullptr;
  bool done_ = false;
};

// Whether eight bytes hold none at or above 0x80, nor a CR or LF.
[[gnu::always_inline]] inline bool plain_word(uint64_t w) {
  constexpr uint64_t kOnes = 0x0101010101010101ull, kHigh = 0x8080808080808080ull;
  auto has_byte = [](uint64_t x, uint64_t b) {
    uint64_t y = x ^ (kOnes * b);
    return (y - kOnes) & ~y & kHigh;
  };
  return !((w & kHigh) | has_byte(w, '\n') | has_byte(w, '\r'));
}

// The same for 1 to 16 bytes, read as two overlapping pieces: no loop for
// the usual token.
[[gnu::always_inline]] inline bool plain_short(const char* p, size_t n) {
  if (n >= 8) {
    uint64_t a, b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + n - 8, 8);
    return plain_word(a) && plain_word(b);
  }
  if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    return plain_word(a | uint64_t{b} << 32);
  }
  if (n == 0) return true;
  auto byte = [&](size_t i) { return uint64_t{static_cast<unsigned char>(p[i])}; };
  return plain_word(byte(0) | byte(n / 2) << 8 | byte(n - 1) << 16);
}

// Whether up to 32 bytes are all ASCII, read as overlapping pieces.
[[gnu::always_inline]] inline bool ascii_short(const char* p, size_t n) {
  constexpr uint64_t kHigh = 0x8080808080808080ull;
  if (n > 16) {
    uint64_t a, b, c, d;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + 8, 8);
    std::memcpy(&c, p + n - 16, 8);
    std::memcpy(&d, p + n - 8, 8);
    return !((a | b | c | d) & kHigh);
  }
  if (n >= 8) {
    uint64_t a, b;
    std::memcpy(&a, p, 8);
    std::memcpy(&b, p + n - 8, 8);
    return !((a | b) & kHigh);
  }
  if (n >= 4) {
    uint32_t a, b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    return !((a | b) & 0x80808080u);
  }
  if (n == 0) return true;
  return !((static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[n / 2]) |
            static_cast<unsigned char>(p[n - 1])) &
           0x80);
}

template <class Sink>
class WriterCore {
 public:
  WriterCore(std::string_view newline, std::string& output, std::vector<SrcmapEntry>* entries)
      : sink_(output),
        entries_(entries),
        entries_start_(entries ? entries->size() : 0),
        run_begin_bytes_(entries_start_ * sizeof(SrcmapEntry)),
        newline_(newline),
        special_(kAtLineStart | (entries ? kTracking : 0)) {}

  Sink& sink() { return sink_; }
  // Takes over where another core over the same output stands: indentation,
  // line and column, the held mark and the run of entries at this place.
  template <class Other>
  void adopt_state(WriterCore<Other>& other);
  bool tracks() const { return entries_ != nullptr; }
  std::vector<SrcmapEntry>* entries() const { return entries_; }
  void increase_indent() { ++indent_count_; }
  void decrease_indent() { --indent_count_; }

  [[gnu::always_inline]] void write(Span span, std::string_view text) {
    if (!special_) [[likely]] {
      sink_.append(text.data(), text.size());
      return;
    }
    if (special_ & kAtLineStart) return write_at_line_start(span, text, false);
    write_tracked(span, text);
  }
  // write() when it is a plain append with room for the text; false, with
  // nothing written, otherwise.
  [[gnu::always_inline]] bool try_write(std::string_view text) {
    if (special_) [[unlikely]]
      return false;
    return sink_.try_append(text.data(), text.size());
  }
  // With an entry list, away from a line start: a name of at most 32 bytes
  // (no line breaks) whose start is recorded at `pos`, when it is ASCII and
  // there is room; false, with nothing written, otherwise.
  [[gnu::always_inline]] bool try_write_name_tracked(BytePos pos, std::string_view text) {
    if (special_ != kTracking || text.size() > 32 || !ascii_short(text.data(), text.size()))
      return false;
    uint32_t column = column_;
    if (!sink_.try_append(text.data(), text.size())) [[unlikely]]
      return false;
    record_position(pos);
    column_ = column + static_cast<uint32_t>(text.size());
    return true;
  }
  // The same for text known to be ASCII without line breaks (punctuators,
  // keywords, operators): its length is its UTF-16 length.
  [[gnu::always_inline]] void write_plain(Span span, std::string_view text) {
    if (!special_) [[likely]] {
      sink_.append(text.data(), text.size());
      return;
    }
    if (special_ & kAtLineStart) return write_at_line_start(span, text, true);
    if (text.empty()) return;
    record_position(span.lo);
    sink_.append(text.data(), text.size());
    column_ += static_cast<uint32_t>(text.size());
    record_position(span.hi);
  }
  void write_lit(Span span, std::string_view text) {
    if (!entries_) return write({}, text);
    if (text.empty()) return;
    record_position(span.lo);
    write({}, text);
    record_position(span.hi);
  }
  void write_line() {
    has_pending_ = false;
    if (special_ & kAtLineStart) return;
    // The usual one-byte line break is one store, not a copy of any length.
    if (newline_.size() == 1) [[likely]]
      sink_.append(newline_.data(), 1);
    else
      sink_.append(newline_.data(), newline_.size());
    if (entries_) {
      ++lines_written_;
      column_ = 0;
    }
    special_ |= kAtLineStart;
  }
  void add_srcmap(BytePos pos) {
    if (entries_) add_srcmap_tracked(pos);
  }
  // add_srcmap() for a core known to have an entry list.
  void add_srcmap_tracked(BytePos pos) {
    if (special_ & kAtLineStart) {
      pending_position_ = pos;
      has_pending_ = true;
    } else {
      record_position(pos);
    }
  }
  void write_preamble(std::string_view text) {
    sink_.append(text.data(), text.size());
    if (entries_) track_output_position(text);
  }

  // The last byte written, a line break at the start of a line.
  char last_char() const { return special_ & kAtLineStart ? '\n' : sink_.last(); }
  char prev_char() const { return special_ & kAtLineStart ? '\n' : sink_.before_last(); }
  uint32_t lines_written() const { return lines_written_; }
  uint32_t column() const { return column_; }

 private:
  // `plain`: the text is known to be ASCII without line breaks.
  void write_at_line_start(Span span, std::string_view text, bool plain);
  [[gnu::noinline]] void write_at_line_start_tracked(Span span, std::string_view text,
                                                     uint32_t indent, bool plain);
  [[gnu::noinline]] void write_at_line_start_slow(Span span, std::string_view text,
                                                  uint32_t indent);
  [[gnu::always_inline]] void write_tracked(Span span, std::string_view text) {
    if (text.empty()) return;
    record_position(span.lo);
    sink_.append(text.data(), text.size());
    // Short ASCII text without line breaks, the usual token, moves the
    // column by its length.
    if (text.size() <= 16 && plain_short(text.data(), text.size()))
      column_ += static_cast<uint32_t>(text.size());
    else
      track_output_position(text);
    record_position(span.hi);
  }
  void track_output_position(std::string_view text);
  // The usual entry (the first at its output place, room in the list) is
  // stored inline with no saved registers; the rest is out of line.
  [[gnu::always_inline]] void record_position(BytePos pos) {
    if (pos.value == 0) return;
    std::vector<SrcmapEntry>& list = *entries_;
    if (run_line_ == lines_written_ && run_column_ == column_ &&
        run_begin_bytes_ < list_bytes(list)) [[unlikely]] {
      if (list.back().pos == pos) return;
      return record_in_run(pos);
    }
    if (list.size() == list.capacity() || !run_positions_.empty()) [[unlikely]]
      return record_new_run(pos);
    run_begin_bytes_ = list_bytes(list);
    run_line_ = lines_written_;
    run_column_ = column_;
    if (list.size() == list.capacity()) __builtin_unreachable();
    list.push_back(SrcmapEntry{pos, lines_written_, column_});
  }
  [[gnu::noinline]] void record_in_run(BytePos pos);
  [[gnu::noinline]] void record_new_run(BytePos pos);
  bool seen_in_run(BytePos pos);
  static size_t list_bytes(const std::vector<SrcmapEntry>& list) {
    return static_cast<size_t>(reinterpret_cast<const char*>(list.data() + list.size()) -
                               reinterpret_cast<const char*>(list.data()));
  }
  template <class>
  friend class WriterCore;

  Sink sink_;
  std::vector<SrcmapEntry>* entries_;
  // Entries before this index were in the list before this writer began.
  size_t entries_start_;
  // Entries arrive in output order, so an equal entry can only be among the
  // last ones, those at the current output place: the run from the entry
  // run_begin_bytes_ into the list (a count of bytes, so that the usual test
  // of it takes no division by the entry's size), recorded at (run_line_,
  // run_column_).
  size_t run_begin_bytes_;
  uint32_t run_line_ = UINT32_MAX;
  uint32_t run_column_ = 0;
  // Positions of a long run, for runs too long to scan.
  absl::flat_hash_set<uint32_t> run_positions_;
  std::string_view newline_;
  uint32_t indent_count_ = 0;
  // Nonzero when a write cannot be a plain append: at the start of a line
  // (indentation first) or with an entry list (positions to count). One
  // test on the common path.
  static constexpr uint8_t kAtLineStart = 1, kTracking = 2;
  uint8_t special_;
  bool has_pending_ = false;
  uint32_t lines_written_ = 0;
  uint32_t column_ = 0;
  BytePos pending_position_;
};

template <class Sink>
template <class Other>
void WriterCore<Sink>::adopt_state(WriterCore<Other>& other) {
  entries_ = other.entries_;
  entries_start_ = other.entries_start_;
  run_begin_bytes_ = other.run_begin_bytes_;
  run_line_ = other.run_line_;
  run_column_ = other.run_column_;
  run_positions_ = std::move(other.run_positions_);
  other.run_positions_.clear();
  newline_ = other.newline_;
  indent_count_ = other.indent_count_;
  special_ = other.special_;
  has_pending_ = other.has_pending_;
  lines_written_ = other.lines_written_;
  column_ = other.column_;
  pending_position_ = other.pending_position_;
}

extern template class WriterCore<StringSink>;
extern template class WriterCore<BufferSink>;

}  // namespace detail
}  // namespace quarn::codegen
