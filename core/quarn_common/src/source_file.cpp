/*
 * Holds one source text and answers questions about lines, columns and character offsets in it.
 * The constructor refuses text that is not UTF-8, and the scans that follow rely on that. Line
 * starts and multi-byte characters are tabled by one scan on first need, display widths by a
 * separate one, both in position order so that lookups can search them. Positions are global: a
 * byte index in the text is the position minus start_pos_. Conversion to UTF-16 offsets walks the
 * multi-byte table with a cursor the caller keeps between queries.
 */
#include "quarn/common/source_file.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#endif

#include "quarn/common/cpu.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/trace.h"
#include "quarn/common/unicode.h"
#include "quarn/common/utf8.h"

namespace quarn {
namespace {

// Decodes the multi-byte character at s[i]; returns its length, or 0 when the
// bytes are not well-formed UTF-8.
inline int decode_multibyte(const unsigned char* s, std::size_t n, std::size_t i, char32_t& cp) {
  unsigned char b0 = s[i];
  std::size_t avail = n - i;
  // Tests the bound before the byte, so a character cut off by the end of the text is rejected
  // without reading past it.
  auto cont = [&](std::size_t k) { return k < avail && (s[i + k] & 0xC0) == 0x80; };
  // 0xC0 and 0xC1 are left out because they could only start overlong forms of ASCII.
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (!cont(1)) return 0;
    cp = (char32_t(b0 & 0x1F) << 6) | (s[i + 1] & 0x3F);
    return 2;
  }
  if (b0 >= 0xE0 && b0 <= 0xEF) {
    if (!cont(1) || !cont(2)) return 0;
    unsigned char b1 = s[i + 1];
    // After 0xE0 a second byte below 0xA0 is an overlong form; after 0xED one from 0xA0 would
    // encode a surrogate, U+D800 to U+DFFF.
    if ((b0 == 0xE0 && b1 < 0xA0) || (b0 == 0xED && b1 >= 0xA0)) return 0;
    cp = (char32_t(b0 & 0x0F) << 12) | (char32_t(b1 & 0x3F) << 6) | (s[i + 2] & 0x3F);
    return 3;
  }
  if (b0 >= 0xF0 && b0 <= 0xF4) {
    if (!cont(1) || !cont(2) || !cont(3)) return 0;
    unsigned char b1 = s[i + 1];
    // After 0xF0 a second byte below 0x90 is overlong; after 0xF4 one from 0x90 lies above
    // U+10FFFF.
    if ((b0 == 0xF0 && b1 < 0x90) || (b0 == 0xF4 && b1 >= 0x90)) return 0;
    cp = (char32_t(b0 & 0x07) << 18) | (char32_t(b1 & 0x3F) << 12) |
         (char32_t(s[i + 2] & 0x3F) << 6) | (s[i + 3] & 0x3F);
    return 4;
  }
  return 0;
}

// "3-byte char at BytePos(12)"
[[gnu::noinline]] void trace_passed_char(const MultiByteEntry& entry) {
  std::string message = std::to_string(entry.len) + "-byte char at " + entry.pos.to_debug_string();
  trace_event(TraceLevel::Debug, "quarn_common::source_file", {}, message);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define QUARN_WIDE_ASCII 1
// The start of the first 128-byte step from i that holds a byte from 0x80
// (or of the last, shorter, part): ASCII code is read four 256-bit vectors
// a test.
[[gnu::target("avx2")]] std::size_t skip_ascii_steps(const unsigned char* s, std::size_t i,
                                                     std::size_t n) {
  for (; i + 128 <= n; i += 128) {
    const auto* v = reinterpret_cast<const __m256i*>(s + i);
    __m256i any =
        _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(v), _mm256_loadu_si256(v + 1)),
                        _mm256_or_si256(_mm256_loadu_si256(v + 2), _mm256_loadu_si256(v + 3)));
    // The movemask gathers the top bit of every byte, so one set bit in the OR means that some
    // byte of the 128 is not ASCII.
    if (_mm256_movemask_epi8(any) != 0) break;
  }
  return i;
}

bool has_wide_vectors() {
  return cpu::has_avx2();
}
#endif

}  // namespace

bool is_valid_utf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t n = text.size();
  std::size_t i = 0;
#if defined(QUARN_WIDE_ASCII)
  const bool wide = has_wide_vectors();
#endif
  while (i < n) {
    if (s[i] < 0x80) {
      // Runs of ASCII, most of any code, are skipped in wide steps.
#if defined(QUARN_WIDE_ASCII)
      if (wide) i = skip_ascii_steps(s, i, n);
#endif
      // The wide skip may have reached n; substr accepts that index and gives an empty view.
      i += ascii_prefix_length(text.substr(i));
      continue;
    }
    char32_t cp;
    int len = decode_multibyte(s, n, i, cp);
    if (len == 0) return false;
    i += static_cast<std::size_t>(len);
  }
  return true;
}

// The parameter text is moved into text_, so end_pos_ must be computed from the member. Members
// are initialised in declaration order, hence text_ has to be declared before end_pos_.
SourceFile::SourceFile(FileNamePtr name, bool remapped, FileNamePtr unmapped_name,
                       std::shared_ptr<const std::string> text, BytePos start_pos)
    : name_(std::move(name)),
      remapped_(remapped),
      unmapped_name_(std::move(unmapped_name)),
      text_(std::move(text)),
      start_pos_(start_pos),
      end_pos_(start_pos + static_cast<uint32_t>(text_->size())) {
  QUARN_ASSERT(name_ != nullptr);
  if (!is_valid_utf8(*text_))
    internal_error("source text of " + name_->to_string() + " is not valid UTF-8");
}

void SourceFile::analyse_once() const {
  std::lock_guard guard(analyse_lock_);
  // Another thread may have finished the scan while this one waited for the lock. The lock already
  // orders this load, so relaxed is enough; the release store after the scan publishes the tables
  // to readers that load the flag with acquire and take no lock.
  if (analysed_.load(std::memory_order_relaxed)) return;
  analyse();
  analysed_.store(true, std::memory_order_release);
}

Hash128 SourceFile::text_digest() const {
  // Concurrent first callers wait until the one digest is stored.
  std::call_once(text_digest_once_, [this] { text_digest_ = sip13_128(*text_); });
  return text_digest_;
}

namespace {

// The bytes that can take an entry, a bit each, for 64-byte blocks: line
// feeds, carriage returns and bytes from 0x80 (their sign bits); other
// controls take none. Returns whether only line feeds were marked, as in most
// code: such a run needs no look at the bytes.
#if defined(QUARN_WIDE_ASCII)
[[gnu::target("avx2")]] bool break_masks_wide(const unsigned char* s, std::size_t blocks,
                                              uint64_t* masks) {
  const __m256i lf = _mm256_set1_epi8('\n');
  const __m256i cr = _mm256_set1_epi8('\r');
  __m256i others = _mm256_setzero_si256();
  for (std::size_t b = 0; b < blocks; ++b, s += 64) {
    __m256i lo = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s));
    __m256i hi = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + 32));
    // A byte from 0x80 already has its sign bit set, and the comparison sets it for a carriage
    // return. Line feeds are kept out of this value so that others can tell whether anything else
    // occurred.
    __m256i o_lo = _mm256_or_si256(lo, _mm256_cmpeq_epi8(lo, cr));
    __m256i o_hi = _mm256_or_si256(hi, _mm256_cmpeq_epi8(hi, cr));
    others = _mm256_or_si256(others, _mm256_or_si256(o_lo, o_hi));
    auto m_lo = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(o_lo, _mm256_cmpeq_epi8(lo, lf))));
    auto m_hi = static_cast<uint32_t>(
        _mm256_movemask_epi8(_mm256_or_si256(o_hi, _mm256_cmpeq_epi8(hi, lf))));
    // Bit k of the mask stands for byte k of the block, the low half covering bytes 0 to 31.
    masks[b] = uint64_t{m_lo} | uint64_t{m_hi} << 32;
  }
  return _mm256_movemask_epi8(others) == 0;
}
#endif

#if defined(__SSE2__)
bool break_masks(const unsigned char* s, std::size_t blocks, uint64_t* masks) {
  const __m128i lf = _mm_set1_epi8('\n');
  const __m128i cr = _mm_set1_epi8('\r');
  __m128i others = _mm_setzero_si128();
  for (std::size_t b = 0; b < blocks; ++b, s += 64) {
    uint64_t m = 0;
    for (int k = 0; k < 4; ++k) {
      // The same marking as in the wide version, with four 16-byte vectors a block.
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 16 * k));
      __m128i o = _mm_or_si128(v, _mm_cmpeq_epi8(v, cr));
      others = _mm_or_si128(others, o);
      auto bits = static_cast<uint32_t>(_mm_movemask_epi8(_mm_or_si128(o, _mm_cmpeq_epi8(v, lf))));
      m |= uint64_t{bits} << (16 * k);
    }
    masks[b] = m;
  }
  return _mm_movemask_epi8(others) == 0;
}
#endif

}  // namespace

// Fills line_starts_ and multibyte_ in one pass. Full 64-byte blocks go through the masks where
// SSE2 is available, and the remainder goes byte by byte through step. It appends to multibyte_,
// so it must run only once per file, which analyse_once ensures.
void SourceFile::analyse() const {
  const auto* s = reinterpret_cast<const unsigned char*>(text_->data());
  const std::size_t n = text_->size();
  const uint32_t start = start_pos_.value;
  // Line starts are stored through a pointer into room made ahead, a rough
  // guess that avoids most regrowth on ordinary code, and cut to their
  // number at the end.
  line_starts_.resize(n / 32 + 2);
  BytePos* out = line_starts_.data();
  BytePos* room_end = out + line_starts_.size();
  auto add_line = [&](BytePos p) {
    if (out == room_end) [[unlikely]] {
      // The resize may move the array, so the write position is kept as an index and both pointers
      // are made anew.
      std::size_t used = static_cast<std::size_t>(out - line_starts_.data());
      line_starts_.resize(line_starts_.size() * 2);
      out = line_starts_.data() + used;
      room_end = line_starts_.data() + line_starts_.size();
    }
    *out++ = p;
  };
  add_line(start_pos_);

  // Records the character at j, which is not printable ASCII; returns the
  // index after it. Other controls and DEL take no entry here.
  auto step = [&](std::size_t j) -> std::size_t {
    const unsigned char b = s[j];
    const BytePos p(start + static_cast<uint32_t>(j));
    if (b == '\n') {
      add_line(p + 1);
      return j + 1;
    }
    if (b == '\r') {
      if (j + 1 < n && s[j + 1] == '\n') {
        // CRLF is one break: the next line starts after both bytes, and the line feed must not be
        // visited again. A lone carriage return ends a line too.
        add_line(p + 2);
        return j + 2;
      }
      add_line(p + 1);
      return j + 1;
    }
    if (b < 0x80) return j + 1;
    char32_t cp = 0;
    int len = decode_multibyte(s, n, j, cp);
    if (len == 0) internal_error("source text of " + name_->to_string() + " is not valid UTF-8");
    multibyte_.push_back({p, static_cast<uint8_t>(len)});
    return j + static_cast<std::size_t>(len);
  };

  std::size_t i = 0;
#if defined(__SSE2__)
  // The masks of a run of blocks, then only the bytes they mark visited.
  constexpr std::size_t kBlocks = 64;
  uint64_t masks[kBlocks];
#if defined(QUARN_WIDE_ASCII)
  const bool wide = has_wide_vectors();
#endif
  while (i + 64 <= n) {
    std::size_t blocks = std::min(kBlocks, (n - i) / 64);
    bool only_feeds;
#if defined(QUARN_WIDE_ASCII)
    if (wide)
      only_feeds = break_masks_wide(s + i, blocks, masks);
    else
#endif
      only_feeds = break_masks(s + i, blocks, masks);
    if (only_feeds) {
      // Each marked byte starts a line: written straight from the masks
      // while the room holds a whole block.
      for (std::size_t b = 0; b < blocks; ++b) {
        // The position just after the first byte of the block, so adding a bit index gives the
        // start of the line after that feed. With start 1 and a feed at byte 5 of the first block,
        // 2 + 5 = 7.
        const uint32_t after = start + static_cast<uint32_t>(i + 64 * b) + 1;
        uint64_t mask = masks[b];
        // A block can mark at most 64 feeds, so this much room makes a check for each write
        // needless.
        if (room_end - out >= 64) [[likely]] {
          // mask & (mask - 1) clears the lowest set bit, so feeds come out in rising order, as the
          // binary search in lookup_line needs.
          for (; mask != 0; mask &= mask - 1)
            *out++ = BytePos(after + static_cast<uint32_t>(__builtin_ctzll(mask)));
        } else {
          for (; mask != 0; mask &= mask - 1)
            add_line(BytePos(after + static_cast<uint32_t>(__builtin_ctzll(mask))));
        }
      }
      i += 64 * blocks;
      continue;
    }
    // The first byte not yet consumed. It carries over from block to block, since a character may
    // cross a block border.
    std::size_t next = i;
    for (std::size_t b = 0; b < blocks; ++b) {
      const std::size_t base = i + 64 * b;
      for (uint64_t mask = masks[b]; mask != 0; mask &= mask - 1) {
        std::size_t j = base + static_cast<std::size_t>(__builtin_ctzll(mask));
        // Bytes inside a character already consumed (CRLF, multi-byte) are skipped.
        if (j < next) continue;
        if (s[j] == '\n') {
          add_line(BytePos(start + static_cast<uint32_t>(j) + 1));
          next = j + 1;
        } else {
          next = step(j);
        }
      }
    }
    // The last character may reach past the run: with a carriage return at byte 63 and its feed at
    // 64, next is 65 after a single block. Resuming at 64 would count the feed as a second break.
    i = std::max(next, i + 64 * blocks);
  }
#endif
  while (i < n) i = (s[i] >= 0x20 && s[i] < 0x7F) ? i + 1 : step(i);

  line_starts_.resize(static_cast<std::size_t>(out - line_starts_.data()));
  QUARN_ASSERT_MSG(end_pos_ >= line_starts_.back(),
                   "assertion failed: source_file_end >= last_line_start");
  // A break at the very end opens no further line: "abc\n" at position 1 gives starts 1 and 5, and
  // 5 is dropped. An empty text loses its only start as well, leaving the table empty, so
  // lookup_line finds nothing in it.
  if (line_starts_.back() == end_pos_) line_starts_.pop_back();
  // A guess near the count is kept as it is rather than copied.
  if (line_starts_.capacity() - line_starts_.size() > line_starts_.capacity() / 4)
    line_starts_.shrink_to_fit();
}

// Tables the characters that do not take exactly one column, in position order, as the searches in
// display_column require.
void SourceFile::measure_widths() const {
  const auto* s = reinterpret_cast<const unsigned char*>(text_->data());
  const std::size_t n = text_->size();
  const uint32_t start = start_pos_.value;
  for (std::size_t j = 0; j < n;) {
    const unsigned char b = s[j];
    if (b >= 0x20 && b < 0x7F) {
      ++j;
      continue;
    }
    const BytePos p(start + static_cast<uint32_t>(j));
    if (b < 0x80) {
      // Line breaks are no characters; other controls and DEL show nothing.
      if (b == '\t')
        non_narrow_.push_back({NonNarrowKind::Tab, p});
      else if (b != '\n' && b != '\r')
        non_narrow_.push_back({NonNarrowKind::Zero, p});
      ++j;
      continue;
    }
    char32_t cp = 0;
    int len = decode_multibyte(s, n, j, cp);
    if (len == 0) internal_error("source text of " + name_->to_string() + " is not valid UTF-8");
    // U+0080 to U+009F are control characters and take no columns.
    if (cp < 0xA0) {
      non_narrow_.push_back({NonNarrowKind::Zero, p});
    } else {
      int w = display_width(cp);
      if (w == 0) non_narrow_.push_back({NonNarrowKind::Zero, p});
      if (w == 2) non_narrow_.push_back({NonNarrowKind::Double, p});
    }
    j += static_cast<std::size_t>(len);
  }
}

const std::vector<NonNarrowEntry>& SourceFile::non_narrow_table() const {
  // This has its own once flag, so asking for lines alone does not pay for the width scan.
  std::call_once(widths_once_, [this] { measure_widths(); });
  return non_narrow_;
}

std::optional<std::size_t> SourceFile::lookup_line(BytePos pos) const {
  ensure_analysed();
  // Finds the first line that starts after pos; the one before it holds pos. With starts 1, 5 and
  // 9, position 6 stops at 9 and gives index 1. A position before the file gives nothing, while
  // one past its end still gives the last line.
  auto it = std::upper_bound(line_starts_.begin(), line_starts_.end(), pos);
  if (it == line_starts_.begin()) return std::nullopt;
  return static_cast<std::size_t>(it - line_starts_.begin()) - 1;
}

std::optional<std::string_view> SourceFile::line_text(std::size_t index) const {
  ensure_analysed();
  if (index >= line_starts_.size()) return std::nullopt;
  std::string_view text = *text_;
  std::size_t begin = line_starts_[index] - start_pos_;
  // The line feed is left out, but the carriage return of a CRLF stays in the view. The view
  // points into the file's text and must not outlive it.
  std::size_t end = text.find('\n', begin);
  if (end == std::string_view::npos) end = text.size();
  return text.substr(begin, end - begin);
}

std::size_t SourceFile::display_column(BytePos line_start, BytePos pos,
                                       std::size_t utf16_column) const {
  const std::vector<NonNarrowEntry>& table = non_narrow_table();
  auto by_pos = [](const NonNarrowEntry& e, BytePos p) { return e.pos < p; };
  auto first = std::lower_bound(table.begin(), table.end(), line_start, by_pos);
  auto last = std::lower_bound(first, table.end(), pos, by_pos);
  std::size_t column = utf16_column;
  // utf16_column has counted each tabled character in [line_start, pos) as at least one unit; one
  // unit of each is exchanged here for its width. Characters without an entry keep their count.
  for (auto it = first; it != last; ++it) column = column - 1 + it->width();
  return column;
}

// Subtracts the extra bytes of the multi-byte characters before pos from the byte offset: 10 bytes
// into the file with 3 extra bytes before gives 7. The cursor remembers how many table entries lie
// before its position and their sum, so a nearby query walks only the entries between the two. A
// cursor refers to one file's table and must not be reused with another.
Utf16Offset bytepos_to_char_pos(const SourceFile& file, BytePos pos, CharPosCursor& cursor) {
  const auto& table = file.multibyte_table();
  std::size_t index = cursor.index;
  uint32_t total = cursor.total_extra;
  const bool tracing = trace_enabled(TraceLevel::Debug);
  if (pos >= cursor.pos) {
    // A character that starts exactly at pos is not yet passed. The backward walk uses the
    // opposite test, so both directions end at the same index for the same pos.
    while (index < table.size() && table[index].pos < pos) {
      if (tracing) [[unlikely]]
        trace_passed_char(table[index]);
      total += table[index].extra_bytes();
      ++index;
    }
  } else {
    while (index > 0 && table[index - 1].pos >= pos) {
      --index;
      if (tracing) [[unlikely]]
        trace_passed_char(table[index]);
      total -= table[index].extra_bytes();
    }
  }
  cursor.index = index;
  cursor.pos = pos;
  cursor.total_extra = total;
  return static_cast<Utf16Offset>(pos.value - file.start_pos().value) - total;
}

}  // namespace quarn
