#include "jsx/call_marks.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#include "quarn/common/cpu.h"
#define QUARN_CALL_MARKS_X86 1
#endif

namespace quarn::transforms::react {

namespace {

// ASCII name bytes and ASCII white space. Bytes above 0x7f may go on a name or be white space:
// the tests below answer "may hold" either way.
constexpr uint8_t kNameByte = 1, kSpaceByte = 2;
constexpr std::array<uint8_t, 256> kByteClass = [] {
  std::array<uint8_t, 256> c{};
  for (int b = 'a'; b <= 'z'; ++b) c[b] = kNameByte;
  for (int b = 'A'; b <= 'Z'; ++b) c[b] = kNameByte;
  for (int b = '0'; b <= '9'; ++b) c[b] = kNameByte;
  c['_'] = c['$'] = kNameByte;
  for (char b : {' ', '\t', '\n', '\r', '\v', '\f'}) c[static_cast<unsigned char>(b)] = kSpaceByte;
  return c;
}();

bool name_byte(char c) {
  return kByteClass[static_cast<unsigned char>(c)] == kNameByte;
}
bool high_byte(char c) {
  return static_cast<unsigned char>(c) >= 0x80;
}

const char* skip_space(const char* p, const char* end) {
  while (p < end && kByteClass[static_cast<unsigned char>(*p)] == kSpaceByte) ++p;
  return p;
}

// Whether `.member`, `member` one of `members`, may follow at `p`, right after a name. A comment
// or a byte above 0x7f where the test looks: it may.
bool member_may_follow(const char* p, const char* end, std::span<const std::string_view> members) {
  p = skip_space(p, end);
  if (p == end) return false;
  if (*p == '/' || high_byte(*p)) return true;
  if (*p != '.') return false;
  p = skip_space(p + 1, end);
  if (p == end) return false;
  if (*p == '/' || high_byte(*p)) return true;
  const char* start = p;
  while (p < end && name_byte(*p)) ++p;
  if (p < end && high_byte(*p)) return true;
  std::string_view member(start, p - start);
  return std::find(members.begin(), members.end(), member) != members.end();
}

bool text_at(const char* begin, const char* end, const char* start, std::string_view text) {
  if (start < begin || static_cast<size_t>(end - start) < text.size()) return false;
  // Short texts: a loop costs less than the call.
  for (size_t i = 0; i < text.size(); ++i)
    if (start[i] != text[i]) return false;
  return true;
}

// Where a byte may start a hit: a backslash, the `C` of `eClass` in `createClass` or of `tClass`
// in `createReactClass` (read one byte back), the first byte of a root whose last byte is in
// place.
bool may_start(const char* begin, const char* p, const char* end,
               const CallFinder::RootPairs& pairs) {
  char c = *p;
  if (c == '\\') return true;
  if (c == 'C' && p > begin && (p[-1] == 'e' || p[-1] == 't') && p + 1 < end && p[1] == 'l')
    return true;
  for (size_t i = 0; i < pairs.n; ++i)
    if (c == pairs.first[i] && end - p > pairs.last_offset[i] &&
        p[pairs.last_offset[i]] == pairs.last[i])
      return true;
  return false;
}

#if defined(QUARN_CALL_MARKS_X86)
// The first 32-byte block from `p` on that starts before `limit` and where a hit may start, with
// the bits of those bytes in `mask`; else the first block at or after `limit`, `mask` 0. A block
// reads one byte before it and up to a root's length past it. One root or two: most files have
// one.
template <bool kTwoRoots>
[[gnu::target("avx2")]] const char* find_block_wide(const char* p, const char* limit,
                                                    const CallFinder::RootPairs& pairs,
                                                    uint32_t& mask) {
  const __m256i backslash = _mm256_set1_epi8('\\');
  const __m256i e = _mm256_set1_epi8('e');
  const __m256i t = _mm256_set1_epi8('t');
  const __m256i big_c = _mm256_set1_epi8('C');
  const __m256i l = _mm256_set1_epi8('l');
  // An unused root is a NUL byte with itself: a hit there is then taken back.
  const __m256i first0 = _mm256_set1_epi8(pairs.n > 0 ? pairs.first[0] : 0);
  const __m256i last0 = _mm256_set1_epi8(pairs.n > 0 ? pairs.last[0] : 0);
  [[maybe_unused]] const __m256i first1 = _mm256_set1_epi8(pairs.n > 1 ? pairs.first[1] : 0);
  [[maybe_unused]] const __m256i last1 = _mm256_set1_epi8(pairs.n > 1 ? pairs.last[1] : 0);
  const ptrdiff_t off0 = pairs.n > 0 ? pairs.last_offset[0] : 0;
  [[maybe_unused]] const ptrdiff_t off1 = pairs.n > 1 ? pairs.last_offset[1] : 0;
  for (; p < limit; p += 32) {
    __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    __m256i before = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p - 1));
    __m256i after = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 1));
    __m256i hit = _mm256_or_si256(
        _mm256_cmpeq_epi8(v, backslash),
        _mm256_and_si256(
            _mm256_and_si256(_mm256_cmpeq_epi8(v, big_c), _mm256_cmpeq_epi8(after, l)),
            _mm256_or_si256(_mm256_cmpeq_epi8(before, e), _mm256_cmpeq_epi8(before, t))));
    __m256i end0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + off0));
    hit = _mm256_or_si256(
        hit, _mm256_and_si256(_mm256_cmpeq_epi8(v, first0), _mm256_cmpeq_epi8(end0, last0)));
    if constexpr (kTwoRoots) {
      __m256i end1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + off1));
      hit = _mm256_or_si256(
          hit, _mm256_and_si256(_mm256_cmpeq_epi8(v, first1), _mm256_cmpeq_epi8(end1, last1)));
    }
    if (uint32_t m = static_cast<uint32_t>(_mm256_movemask_epi8(hit))) {
      mask = m;
      return p;
    }
  }
  mask = 0;
  return p;
}
#endif

}  // namespace

void CallFinder::reset(std::string_view text, uint32_t base, std::span<const CalleeRoot> roots) {
  begin_ = text.data();
  end_ = text.data() + text.size();
  base_ = base;
  roots_ = roots;
  scan_lo_ = scan_hi_ = 0;
  hits_.clear();
  all_ = roots.size() > kMaxRoots;
  if (all_) return;
  pairs_.n = 0;
  max_root_ = 0;
  for (const CalleeRoot& r : roots) {
    char first = r.name.front(), last = r.name.back();
    uint32_t offset = static_cast<uint32_t>(r.name.size() - 1);
    max_root_ = std::max(max_root_, r.name.size());
    bool seen = false;
    for (size_t i = 0; i < pairs_.n; ++i)
      seen = seen || (pairs_.first[i] == first && pairs_.last[i] == last &&
                      pairs_.last_offset[i] == offset);
    if (seen) continue;
    pairs_.first[pairs_.n] = first;
    pairs_.last[pairs_.n] = last;
    pairs_.last_offset[pairs_.n] = offset;
    ++pairs_.n;
  }
#if defined(QUARN_CALL_MARKS_X86)
  wide_ = pairs_.n <= 2 && cpu::has_avx2();
#endif
}

bool CallFinder::hit_at(const char* p) const {
  if (*p == '\\') return p + 1 < end_ && p[1] == 'u';
  if (*p == 'C') {
    if (text_at(begin_, end_, p - 6, "createClass")) return true;
    if (text_at(begin_, end_, p - 11, "createReactClass")) return true;
  }
  for (const CalleeRoot& r : roots_) {
    if (*p != r.name[0] || !text_at(begin_, end_, p, r.name)) continue;
    const char* after = p + r.name.size();
    if (p > begin_ && name_byte(p[-1])) continue;
    if (after < end_ && name_byte(*after)) continue;
    if (r.members.empty() || member_may_follow(after, end_, r.members)) return true;
  }
  return false;
}

bool CallFinder::may_hold(uint32_t lo_pos, uint32_t hi_pos) {
  if (all_ || lo_pos < base_ || hi_pos - base_ > static_cast<size_t>(end_ - begin_)) return true;
  const size_t lo = lo_pos - base_, hi = hi_pos - base_;
  // What was read before `lo` tells nothing: the reading starts anew there.
  if (lo < scan_lo_ || lo > scan_hi_) {
    scan_lo_ = scan_hi_ = lo;
    hits_.clear();
  }
  auto known = std::lower_bound(hits_.begin(), hits_.end(), lo);
  if (known != hits_.end()) return *known < hi;
  if (hi <= scan_hi_) return false;
  // Read on to the first hit or past `hi`, whole blocks while one more byte can be read.
  const char* p = begin_ + scan_hi_;
  const char* stop = begin_ + hi;
#if defined(QUARN_CALL_MARKS_X86)
  // Blocks read a byte before them and a root's length past them.
  const size_t margin = 32 + std::max<size_t>(max_root_, 1);
  if (wide_ && static_cast<size_t>(end_ - begin_) > margin + 1) {
    const char* limit = std::min(stop, end_ - margin);
    if (p == begin_) {
      if (may_start(begin_, p, end_, pairs_) && hit_at(p)) {
        hits_.push_back(0);
        scan_hi_ = 1;
        return true;
      }
      ++p;
    }
    while (p < limit) {
      uint32_t mask = 0;
      const char* block = pairs_.n > 1 ? find_block_wide<true>(p, limit, pairs_, mask)
                                       : find_block_wide<false>(p, limit, pairs_, mask);
      p = block;
      if (mask == 0) break;
      p = block + 32;
      size_t before = hits_.size();
      for (; mask != 0; mask &= mask - 1) {
        const char* at = block + std::countr_zero(mask);
        if (hit_at(at)) hits_.push_back(static_cast<size_t>(at - begin_));
      }
      if (hits_.size() != before) {
        scan_hi_ = static_cast<size_t>(p - begin_);
        return hits_[before] < hi;
      }
    }
  }
#endif
  for (; p < stop; ++p) {
    if (may_start(begin_, p, end_, pairs_) && hit_at(p)) {
      hits_.push_back(static_cast<size_t>(p - begin_));
      scan_hi_ = static_cast<size_t>(p - begin_) + 1;
      return true;
    }
  }
  scan_hi_ = static_cast<size_t>(p - begin_);
  return false;
}

}  // namespace quarn::transforms::react
