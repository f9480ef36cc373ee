#include <algorithm>
#include <bit>
#include <type_traits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "quarn/common/bits.h"
#include "quarn/common/utf8.h"
#include "quarn/ecma/codegen/text_writer.h"

namespace quarn::codegen {

#if defined(__SSE2__) && defined(__x86_64__)
#define QUARN_LF_STEPS 1
namespace {

// The line breaks of whole sixteen-byte steps from the start, for text with
// no CR in them (nearly all): each step's LFs are added up as vector lanes,
// with no branch on where they fall, and the last is found afterwards from
// the end. Returns the bytes covered, or 0 when a step holds a CR.
size_t count_lf_steps(std::string_view text, LineBreaks& r) {
  const char* p = text.data();
  const size_t n = text.size();
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  __m128i crs = _mm_setzero_si128();
  uint64_t count = 0;
  size_t i = 0;
  while (i + 16 <= n) {
    // A lane counts at most 255 steps before the lanes are summed.
    __m128i lanes = _mm_setzero_si128();
    for (int k = 0; k < 255 && i + 16 <= n; ++k, i += 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
      lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(v, lf));
      crs = _mm_or_si128(crs, _mm_cmpeq_epi8(v, cr));
    }
    __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
    count += static_cast<uint64_t>(_mm_cvtsi128_si64(sums)) +
             static_cast<uint64_t>(_mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
  }
  if (_mm_movemask_epi8(crs) != 0) return 0;
  r.count = static_cast<uint32_t>(count);
  for (size_t end = i; count != 0 && end >= 16; end -= 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + end - 16));
    auto mask = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
    if (mask) {
      r.after_last = end - 16 + static_cast<size_t>(32 - std::countl_zero(mask));
      break;
    }
  }
  return i;
}

}  // namespace
#endif

LineBreaks count_line_breaks(std::string_view text) {
  LineBreaks r;
  size_t i = 0;
#if defined(__SSE2__)
#if defined(QUARN_LF_STEPS)
  // The steps held no CR: only the rest, shorter than a step, is left.
  if (text.size() >= 16) i = count_lf_steps(text, r);
#endif
  // Sixteen bytes a step: every LF and CR counts, less each CR just before an
  // LF (a pair may straddle two steps); the last of either ends a line.
  const char* p = text.data();
  const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
  uint32_t carry = 0;  // the previous step ended with a CR
  for (; i + 16 <= text.size(); i += 16) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    uint32_t lfs = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, lf)));
    uint32_t crs = static_cast<uint32_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, cr)));
    uint32_t any = lfs | crs;
    if (any == 0) {
      carry = 0;
      continue;
    }
    r.after_last = i + static_cast<size_t>(32 - std::countl_zero(any));
    if (crs == 0) {
      // The usual text: LF alone.
      r.count += static_cast<uint32_t>(bit_count(lfs)) - (carry & lfs & 1u);
      carry = 0;
      continue;
    }
    uint32_t pairs = crs & (lfs >> 1);
    r.count += static_cast<uint32_t>(bit_count(lfs) + bit_count(crs) - bit_count(pairs)) -
               (carry & lfs & 1u);
    carry = crs >> 15;
  }
  if (carry && i < text.size() && text[i] == '\n') {
    // The LF of a pair begun in the last step: already counted as the CR.
    r.after_last = ++i;
  }
#endif
  for (; i < text.size(); ++i) {
    char c = text[i];
    if (c == '\n') {
      ++r.count;
      r.after_last = i + 1;
    } else if (c == '\r') {
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
      ++r.count;
      r.after_last = i + 1;
    }
  }
  return r;
}

bool punct_needs_semi(std::string_view text) {
  if (text.size() == 1) {
    switch (text[0]) {
      case '"':
      case '\'':
      case '[':
      case '!':
      case '/':
      case '{':
      case '(':
      case '~':
      case '-':
      case '+':
      case '#':
      case '`':
      case '*':
      // A statement may also begin with a JSX element, a fragment, a type
      // assertion or a decorator; without the ";" it would continue the
      // previous statement.
      case '<':
      case '@':
        return true;
      default:
        return false;
    }
  }
  // "x;++y" without the ";" reads x++ y.
  return text == "<>" || text == "++" || text == "--";
}

namespace detail {

namespace {

// Whether the text is ASCII without line breaks, so that its UTF-16 length
// is its length.
bool plain_ascii(std::string_view text) {
  const char* p = text.data();
  size_t n = text.size();
#if defined(__SSE2__)
  // Sixteen bytes a test: a byte from 0x80 has its top bit set, which
  // movemask collects along with the CRs and LFs.
  if (n >= 16) {
    const __m128i lf = _mm_set1_epi8('\n'), cr = _mm_set1_epi8('\r');
    auto bad = [&](const char* at) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
      return _mm_movemask_epi8(
                 _mm_or_si128(v, _mm_or_si128(_mm_cmpeq_epi8(v, lf), _mm_cmpeq_epi8(v, cr)))) != 0;
    };
    for (; n >= 16; p += 16, n -= 16)
      if (bad(p)) return false;
    // The last sixteen bytes, read again in part.
    return n == 0 || !bad(p + n - 16);
  }
#endif
  for (; n >= 8; p += 8, n -= 8) {
    uint64_t w;
    std::memcpy(&w, p, 8);
    if (!plain_word(w)) return false;
  }
  for (; n > 0; ++p, --n) {
    unsigned char c = static_cast<unsigned char>(*p);
    if (c >= 0x80 || c == '\n' || c == '\r') return false;
  }
  return true;
}

constexpr std::string_view kSpaces =
    "                                                                "
    "                                                                ";

template <class Sink>
void append_spaces(Sink& sink, size_t n) {
  if constexpr (std::is_same_v<Sink, BufferSink>) {
    // The usual indentation: one fixed-size copy, no call.
    if (n <= 64 && sink.room() >= 64) return sink.append_prefix_of_64(kSpaces.data(), n);
  }
  while (n > kSpaces.size()) {
    sink.append(kSpaces.data(), kSpaces.size());
    n -= kSpaces.size();
  }
  sink.append(kSpaces.data(), n);
}

}  // namespace

// The text is lengthened a step at a time within the room reserved for it:
// only bytes about to be written are cleared (while they are in cache), and
// what the output leaves of the reservation is never touched. The steps
// start small, as most outputs are a few KiB, and grow with the text.
constexpr size_t kSinkFirstStep = 2 * 1024;
constexpr size_t kSinkStep = 16 * 1024;

BufferSink::BufferSink(std::string& out) : out_(out) {
  size_t base = out.size();
  out.resize(base + kSinkFirstStep);
  cur_ = out.data() + base;
  end_ = out.data() + out.size();
}

void BufferSink::grow(size_t n) {
  size_t used = static_cast<size_t>(cur_ - out_.data());
  // Up to the capacity, a step of half the text (within the bounds above);
  // past it the capacity doubles.
  size_t step = std::clamp(out_.size() / 2, kSinkFirstStep, kSinkStep);
  size_t want = std::max(used + n, std::min(out_.capacity(), out_.size() + step));
  if (want > out_.capacity()) out_.reserve(std::max(out_.capacity() * 2, want));
  out_.resize(want);
  cur_ = out_.data() + used;
  end_ = out_.data() + out_.size();
}

void BufferSink::finish() {
  if (done_) return;
  done_ = true;
  out_.resize(static_cast<size_t>(cur_ - out_.data()));
}

template <class Sink>
bool WriterCore<Sink>::seen_in_run(BytePos pos) {
  const std::vector<SrcmapEntry>& list = *entries_;
  constexpr size_t kScan = 32;
  const size_t run_begin = run_begin_bytes_ / sizeof(SrcmapEntry);
  if (list.size() - run_begin < kScan) {
    for (size_t i = run_begin; i < list.size(); ++i)
      if (list[i].pos == pos) return true;
    return false;
  }
  if (run_positions_.empty())
    for (size_t i = run_begin; i < list.size(); ++i) run_positions_.insert(list[i].pos.value);
  return !run_positions_.insert(pos.value).second;
}

template <class Sink>
void WriterCore<Sink>::record_in_run(BytePos pos) {
  if (seen_in_run(pos)) return;
  entries_->push_back(SrcmapEntry{pos, lines_written_, column_});
}

template <class Sink>
void WriterCore<Sink>::record_new_run(BytePos pos) {
  run_begin_bytes_ = list_bytes(*entries_);
  run_line_ = lines_written_;
  run_column_ = column_;
  run_positions_.clear();
  entries_->push_back(SrcmapEntry{pos, lines_written_, column_});
}

template <class Sink>
void WriterCore<Sink>::track_output_position(std::string_view text) {
  if (plain_ascii(text)) {
    column_ += static_cast<uint32_t>(text.size());
    return;
  }
  LineBreaks lb = count_line_breaks(text);
  lines_written_ += lb.count;
  uint32_t len = static_cast<uint32_t>(quarn::utf16_length(text.substr(lb.after_last)));
  if (lb.count != 0)
    column_ = len;
  else
    column_ += len;
}

template <class Sink>
void WriterCore<Sink>::write_at_line_start(Span span, std::string_view text, bool plain) {
  if (text.empty()) return;
  // Indentation stops growing past a depth no hand-written code reaches: the
  // lines of a deeply nested literal would otherwise cost space quadratic in
  // its depth.
  uint32_t indent = std::min(indent_count_, kMaxIndentLevels) * 4;
  if constexpr (std::is_same_v<Sink, BufferSink>) {
    // The usual line without a map: its indentation and a short first token
    // copied in place, with no call and no stack frame.
    if (!entries_ && indent <= 64 && text.size() <= 16 && sink_.room() >= 64 + 16) [[likely]] {
      sink_.append_prefix_of_64(kSpaces.data(), indent);
      special_ &= ~kAtLineStart;
      sink_.append_short_in_room(text.data(), text.size());
      return;
    }
    if (entries_) return write_at_line_start_tracked(span, text, indent, plain);
  }
  write_at_line_start_slow(span, text, indent);
}

// With a map, the usual line: a token whose length is its UTF-16 length,
// with the entries of the line's held mark and of the token's ends.
template <class Sink>
void WriterCore<Sink>::write_at_line_start_tracked(Span span, std::string_view text,
                                                   uint32_t indent, bool plain) {
  if constexpr (std::is_same_v<Sink, BufferSink>) {
    if (indent <= 64 && text.size() <= 16 && sink_.room() >= 64 + 16 &&
        (plain || plain_short(text.data(), text.size()))) [[likely]] {
      sink_.append_prefix_of_64(kSpaces.data(), indent);
      special_ &= ~kAtLineStart;
      column_ += indent;
      if (has_pending_) {
        has_pending_ = false;
        record_position(pending_position_);
      }
      record_position(span.lo);
      sink_.append_short_in_room(text.data(), text.size());
      column_ += static_cast<uint32_t>(text.size());
      record_position(span.hi);
      return;
    }
  }
  write_at_line_start_slow(span, text, indent);
}

template <class Sink>
void WriterCore<Sink>::write_at_line_start_slow(Span span, std::string_view text, uint32_t indent) {
  append_spaces(sink_, indent);
  special_ &= ~kAtLineStart;
  if (!entries_) {
    sink_.append(text.data(), text.size());
    return;
  }
  column_ += indent;
  if (has_pending_) {
    has_pending_ = false;
    record_position(pending_position_);
  }
  write_tracked(span, text);
}

template class WriterCore<StringSink>;
template class WriterCore<BufferSink>;

}  // namespace detail
}  // namespace quarn::codegen
