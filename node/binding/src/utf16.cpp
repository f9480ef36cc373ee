#include "utf16.h"

#include <cstdint>
#include <cstring>
#include <utility>

#include "quarn/common/utf8.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>

#include "quarn/common/cpu.h"
#define QUARN_WIDE_UNITS 1
#endif

namespace quarn::binding {
namespace {

bool is_lead(char32_t c) {
  return c >= 0xD800 && c < 0xDC00;
}
bool is_trail(char32_t c) {
  return c >= 0xDC00 && c < 0xE000;
}

#if defined(QUARN_WIDE_UNITS)
// Narrows 32 units a step while all are ASCII; the units narrowed. Each step
// loads its units before it stores, so `out` may be `u` itself.
[[gnu::target("avx2")]] std::size_t narrow_ascii_steps(const char16_t* u, std::size_t n,
                                                       char* out) {
  const __m256i high = _mm256_set1_epi16(static_cast<short>(0xFF80));
  std::size_t i = 0;
  for (; i + 32 <= n; i += 32) {
    __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(u + i));
    __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(u + i + 16));
    if (!_mm256_testz_si256(_mm256_or_si256(a, b), high)) break;
    // The pack works within 128-bit halves; the permutation puts them in order.
    __m256i bytes = _mm256_permute4x64_epi64(_mm256_packus_epi16(a, b), 0xD8);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), bytes);
  }
  return i;
}
#endif

// Copies the ASCII units at the start of `u` as bytes to `out`; their count.
std::size_t narrow_ascii(const char16_t* u, std::size_t n, char* out) {
  std::size_t i = 0;
#if defined(QUARN_WIDE_UNITS)
  if (n >= 32 && cpu::has_avx2()) i = narrow_ascii_steps(u, n, out);
#endif
#if defined(__SSE2__)
  const __m128i high = _mm_set1_epi16(static_cast<short>(0xFF80));
  for (; i + 16 <= n; i += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i));
    __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i + 8));
    __m128i above = _mm_and_si128(_mm_or_si128(a, b), high);
    if (_mm_movemask_epi8(_mm_cmpeq_epi16(above, _mm_setzero_si128())) != 0xFFFF) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(a, b));
  }
#endif
  // Elsewhere, and for what is left, four units at a time.
  for (; i + 4 <= n; i += 4) {
    uint64_t w;
    std::memcpy(&w, u + i, 8);
    if (w & 0xFF80FF80FF80FF80ULL) break;
    for (std::size_t k = 0; k < 4; ++k) out[i + k] = static_cast<char>(u[i + k]);
  }
  for (; i < n && u[i] < 0x80; ++i) out[i] = static_cast<char>(u[i]);
  return i;
}

// Copies the ASCII bytes at the start of `p` as units to `out`; their count.
std::size_t widen_ascii(const unsigned char* p, std::size_t n, char16_t* out) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 16 <= n; i += 16) {
    __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i));
    if (_mm_movemask_epi8(a) != 0) break;
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_unpacklo_epi8(a, zero));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i + 8), _mm_unpackhi_epi8(a, zero));
  }
#endif
  for (; i + 8 <= n; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    if (w & 0x8080808080808080ULL) break;
    for (std::size_t k = 0; k < 8; ++k) out[i + k] = p[i + k];
  }
  for (; i < n && p[i] < 0x80; ++i) out[i] = p[i];
  return i;
}

#if defined(__SSE2__)
// The sum of the 16-bit lanes of `v`, taken as signed.
std::ptrdiff_t lane_sum(__m128i v) {
  __m128i pairs = _mm_madd_epi16(v, _mm_set1_epi16(1));
  alignas(16) int32_t sums[4];
  _mm_store_si128(reinterpret_cast<__m128i*>(sums), pairs);
  return std::ptrdiff_t{sums[0]} + sums[1] + sums[2] + sums[3];
}
#endif

// The UTF-8 length of `n` units.
std::size_t utf8_length(const char16_t* u, std::size_t n) {
  std::size_t bytes = 0;
  std::size_t i = 0;
  while (i < n) {
#if defined(__SSE2__)
    // Eight units at a time: three bytes each, one fewer below U+0800 and
    // one fewer again below U+0080 (the lanes of a true comparison hold -1,
    // and no lane sums more than 2 * 4096). A block with a surrogate is
    // taken unit by unit.
    const __m128i zero = _mm_setzero_si128();
    const __m128i top5_mask = _mm_set1_epi16(static_cast<short>(0xF800));
    const __m128i top9_mask = _mm_set1_epi16(static_cast<short>(0xFF80));
    const __m128i surrogate = _mm_set1_epi16(static_cast<short>(0xD800));
    while (i + 8 <= n) {
      __m128i fewer = zero;
      std::size_t blocks = 0;
      for (; blocks < 4096 && i + 8 <= n; ++blocks, i += 8) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(u + i));
        __m128i top5 = _mm_and_si128(v, top5_mask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(top5, surrogate))) break;
        __m128i ascii = _mm_cmpeq_epi16(_mm_and_si128(v, top9_mask), zero);
        fewer = _mm_add_epi16(fewer, _mm_add_epi16(ascii, _mm_cmpeq_epi16(top5, zero)));
      }
      bytes += 24 * blocks;
      bytes -= static_cast<std::size_t>(-lane_sum(fewer));
      if (blocks < 4096) break;
    }
#endif
    std::size_t end = i + 8 < n ? i + 8 : n;
    while (i < end) {
      char32_t c = u[i++];
      if (c < 0x80) {
        ++bytes;
      } else if (c < 0x800) {
        bytes += 2;
      } else if (is_lead(c) && i < n && is_trail(u[i])) {
        bytes += 4;
        ++i;
      } else {
        bytes += 3;
      }
    }
  }
  return bytes;
}

// Room kept between calls: larger texts get a buffer of their own.
constexpr std::size_t kKeptUnits = std::size_t{4} << 20;

struct Scratch {
  std::unique_ptr<char16_t[]> data;
  std::size_t size = 0;
  bool taken = false;
};

thread_local Scratch scratch;

}  // namespace

namespace {

// The UTF-8 of the units from `i` on, after the `i` ASCII bytes at `ascii`.
std::string finish_utf8(const char* ascii, std::size_t i, const char16_t* u, std::size_t n) {
  // Past the first character that is not ASCII the rest is measured, and the
  // text goes to a string of its final size.
  std::string out(i + utf8_length(u + i, n - i), '\0');
  std::memcpy(out.data(), ascii, i);
  auto* d = reinterpret_cast<unsigned char*>(out.data());
  std::size_t o = i;
  while (i < n) {
    char32_t c = u[i];
    if (c < 0x80) {
      std::size_t run = narrow_ascii(u + i, n - i, out.data() + o);
      i += run;
      o += run;
      continue;
    }
    ++i;
    if (c < 0x800) {
      d[o++] = static_cast<unsigned char>(0xC0 | (c >> 6));
      d[o++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      continue;
    }
    if (is_lead(c) && i < n && is_trail(u[i])) {
      c = 0x10000 + ((c - 0xD800) << 10) + (u[i++] - 0xDC00);
      d[o++] = static_cast<unsigned char>(0xF0 | (c >> 18));
      d[o++] = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
      d[o++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
      d[o++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
      continue;
    }
    if (is_lead(c) || is_trail(c)) c = 0xFFFD;
    d[o++] = static_cast<unsigned char>(0xE0 | (c >> 12));
    d[o++] = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    d[o++] = static_cast<unsigned char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace

std::string utf16_to_utf8(char16_t* u, std::size_t n) {
  // The ASCII prefix (all of most code) is narrowed within the units in one
  // pass. Byte k lands before unit k is read, and a unit is read before
  // anything is written over it; what follows the prefix is left as it was.
  char* bytes = reinterpret_cast<char*>(u);
  std::size_t i = narrow_ascii(u, n, bytes);
  if (i == n) return std::string(bytes, n);
  return finish_utf8(bytes, i, u, n);
}

std::size_t utf8_to_utf16(std::string_view text, char16_t* out) {
  const auto* p = reinterpret_cast<const unsigned char*>(text.data());
  const std::size_t n = text.size();
  std::size_t i = 0;
  std::size_t o = 0;
  while (i < n) {
    if (p[i] < 0x80) {
      std::size_t run = widen_ascii(p + i, n - i, out + o);
      i += run;
      o += run;
      continue;
    }
    // One character; anything but the shortest form of a scalar value fails.
    std::size_t len = 0;
    char32_t c = decode_utf8(text, i, len);
    if (len == 0) return std::string_view::npos;
    i += len;
    if (c < 0x10000) {
      out[o++] = static_cast<char16_t>(c);
    } else {
      c -= 0x10000;
      out[o++] = static_cast<char16_t>(0xD800 + (c >> 10));
      out[o++] = static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    }
  }
  return o;
}

ScratchUnits::ScratchUnits(std::size_t n) {
  // The thread's record is looked up once: every access to it from a shared
  // object is a call.
  Scratch& kept = scratch;
  if (kept.taken || n > kKeptUnits) {
    size_ = n == 0 ? 1 : n;
    data_ = new char16_t[size_];
    return;
  }
  if (kept.size < n) {
    kept.data.reset();
    kept.data.reset(new char16_t[n]);
    kept.size = n;
  }
  kept.taken = true;
  kept_ = &kept.taken;
  data_ = kept.data.get();
  size_ = kept.size;
}

ScratchUnits::~ScratchUnits() {
  if (kept_)
    *kept_ = false;
  else
    delete[] data_;
}

}  // namespace quarn::binding
