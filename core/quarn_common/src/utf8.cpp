/*
 * Decodes UTF-8 one code point at a time, copies text with its malformed bytes replaced, and
 * measures how far a text is pure ASCII. The copy relies on the decoder's zero length to spot bad
 * input.
 */
#include "quarn/common/utf8.h"

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#include "quarn/common/cpu.h"
#define QUARN_WIDE_ASCII 1
#endif

namespace quarn {

#if defined(QUARN_WIDE_ASCII)
namespace {

// The start of the first 128-byte step from 0 that holds a byte from 0x80
// (or of the last, shorter, part).
[[gnu::target("avx2")]] std::size_t ascii_steps(const unsigned char* p, std::size_t n) {
  std::size_t i = 0;
  for (; i + 128 <= n; i += 128) {
    const auto* v = reinterpret_cast<const __m256i*>(p + i);
    __m256i any =
        _mm256_or_si256(_mm256_or_si256(_mm256_loadu_si256(v), _mm256_loadu_si256(v + 1)),
                        _mm256_or_si256(_mm256_loadu_si256(v + 2), _mm256_loadu_si256(v + 3)));
    if (_mm256_movemask_epi8(any) != 0) break;
  }
  return i;
}

}  // namespace
#endif

// Needs i < s.size(). Malformed input gives 0xFFFD with len 0; a well-formed U+FFFD gives the same
// value with len 3, so only len tells them apart.
char32_t decode_utf8(std::string_view s, std::size_t i, std::size_t& len) {
  auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  len = 1;
  if (b < 0x80) return b;
  std::size_t n;
  uint32_t c;
  if ((b & 0xE0) == 0xC0) {
    n = 2;
    c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3;
    c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4;
    c = b & 0x07;
  } else {
    len = 0;
    return 0xFFFD;
  }
  len = 0;
  if (i + n > s.size()) return 0xFFFD;
  for (std::size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0xFFFD;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  // Indexed by sequence length, to refuse overlong forms: C0 80 decodes to 0 with n = 2, below the
  // minimum 0x80.
  static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMin[n] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0xFFFD;
  len = n;
  return c;
}

std::string utf8_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (std::size_t i = 0; i < s.size();) {
    std::size_t n;
    decode_utf8(s, i, n);
    if (n == 0) {
      out += "\xEF\xBF\xBD";
      // Moving on by one byte gives each undecodable byte its own replacement: a text ending in
      // the cut-off sequence E2 82 gets two.
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

std::size_t ascii_prefix_length(std::string_view s) {
  const auto* p = reinterpret_cast<const unsigned char*>(s.data());
  const std::size_t n = s.size();
  std::size_t i = 0;
#if defined(QUARN_WIDE_ASCII)
  if (n >= 128 && cpu::has_avx2()) i = ascii_steps(p, n);
#endif
#if defined(__SSE2__)
  // A byte from 0x80 has its top bit set, which movemask collects.
  for (; i + 32 <= n; i += 32) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i + 16));
    if (_mm_movemask_epi8(_mm_or_si128(a, b)) != 0) break;
  }
#endif
  // The wider loops stop at the start of a block, not at the byte itself. In a 40-byte text whose
  // first non-ASCII byte is at 37, they leave i at 32, this loop stops there too, and the last
  // loop walks on to 37.
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & 0x8080808080808080ULL) break;
  }
  while (i < n && p[i] < 0x80) ++i;
  return i;
}

}  // namespace quarn
