#include "quarn/sourcemap/sourcemap.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <tuple>
#include <utility>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <immintrin.h>
#include <tmmintrin.h>
#define QUARN_JSON_SHUFFLE 1
#endif

#include "quarn/common/base64.h"
#include "quarn/common/cpu.h"
#include "quarn/common/json.h"
#include "quarn/common/utf8.h"
#include "quarn/sourcemap/mappings_writer.h"

namespace quarn::sourcemap {

namespace {

Result<std::string, Error> string_field(const json::Value& v, const char* key) {
  if (!v.is_string()) return Err{Error(std::string("\"") + key + "\" must be a string")};
  return v.as_string();
}

Result<std::vector<std::string>, Error> string_list(const json::Value* v, const char* key,
                                                    bool nulls_allowed) {
  std::vector<std::string> out;
  if (v == nullptr || v->is_null()) return out;
  if (!v->is_array()) return Err{Error(std::string("\"") + key + "\" must be a list")};
  for (const json::Value& item : v->as_array()) {
    if (item.is_null() && nulls_allowed)
      out.emplace_back();
    else
      out.push_back(QUARN_TRY(string_field(item, key)));
  }
  return out;
}

Result<std::optional<std::string>, Error> optional_string(const json::Value* v, const char* key) {
  if (v == nullptr || v->is_null()) return std::optional<std::string>();
  return std::optional<std::string>(QUARN_TRY(string_field(*v, key)));
}

}  // namespace

void encode_vlq(std::string& out, int64_t value) {
  uint64_t v = value < 0 ? ((static_cast<uint64_t>(-(value + 1)) + 1) << 1) | 1
                         : static_cast<uint64_t>(value) << 1;
  do {
    uint64_t digit = v & 31;
    v >>= 5;
    if (v != 0) digit |= 32;
    out += kBase64Digits[digit];
  } while (v != 0);
}

Status<Error> decode_vlq_segment(std::string_view segment, std::vector<int64_t>& out) {
  out.clear();
  uint64_t acc = 0;
  int shift = 0;
  for (size_t i = 0; i < segment.size(); ++i) {
    char c = segment[i];
    int digit = base64_digit_value(c);
    if (digit < 0) {
      // The whole character, so that the message stays UTF-8.
      size_t len = 0;
      decode_utf8(segment, i, len);
      std::string shown = utf8_lossy(segment.substr(i, len == 0 ? 1 : len));
      return Err{Error("invalid base64 character in mappings: '" + shown + "'")};
    }
    if (shift > 32) return Err{Error("vlq value too large")};
    acc |= static_cast<uint64_t>(digit & 31) << shift;
    if (digit & 32) {
      shift += 5;
      continue;
    }
    int64_t magnitude = static_cast<int64_t>(acc >> 1);
    out.push_back((acc & 1) ? -magnitude : magnitude);
    acc = 0;
    shift = 0;
  }
  if (shift != 0) return Err{Error("vlq value is missing its last digit")};
  return ok();
}

Result<std::vector<Token>, Error> decode_mappings(std::string_view mappings, size_t source_count,
                                                  size_t name_count) {
  std::vector<Token> tokens;
  tokens.reserve(std::count(mappings.begin(), mappings.end(), ';') +
                 std::count(mappings.begin(), mappings.end(), ',') + 10);
  std::vector<int64_t> nums;
  uint32_t dst_line = 0, src_id = 0, name_id = 0;
  int64_t src_line = 0, src_col = 0;
  bool sorted = true;
  size_t line_start = 0;
  while (line_start <= mappings.size()) {
    size_t line_end = mappings.find(';', line_start);
    if (line_end == std::string_view::npos) line_end = mappings.size();
    std::string_view line = mappings.substr(line_start, line_end - line_start);
    int64_t dst_col = 0;
    size_t seg_start = 0;
    while (seg_start <= line.size()) {
      size_t seg_end = line.find(',', seg_start);
      if (seg_end == std::string_view::npos) seg_end = line.size();
      std::string_view seg = line.substr(seg_start, seg_end - seg_start);
      seg_start = seg_end + 1;
      if (seg.empty()) continue;
      QUARN_TRY(decode_vlq_segment(seg, nums));
      // Index sums wrap in 32 bits, so a negative running index fails the
      // range checks; lines and columns are checked for sign and size.
      dst_col += nums[0];
      if (dst_col < 0 || dst_col > UINT32_MAX)
        return Err{Error("invalid mapping: generated column out of range")};
      Token t;
      t.dst_line = dst_line;
      t.dst_col = static_cast<uint32_t>(dst_col);
      if (!tokens.empty() && tokens.back().dst_line == dst_line &&
          tokens.back().dst_col > t.dst_col)
        sorted = false;
      if (nums.size() != 1) {
        if (nums.size() != 4 && nums.size() != 5)
          return Err{Error("invalid vlq segment size; expected 4 or 5, got " +
                           std::to_string(nums.size()))};
        src_id += static_cast<uint32_t>(nums[1]);
        if (src_id >= source_count)
          return Err{Error("invalid source reference: " + std::to_string(src_id))};
        src_line += nums[2];
        src_col += nums[3];
        if (src_line < 0 || src_line > UINT32_MAX || src_col < 0 || src_col > UINT32_MAX)
          return Err{Error("invalid mapping: original position out of range")};
        t.src_id = src_id;
        t.src_line = static_cast<uint32_t>(src_line);
        t.src_col = static_cast<uint32_t>(src_col);
        if (nums.size() == 5) {
          name_id += static_cast<uint32_t>(nums[4]);
          if (name_id >= name_count)
            return Err{Error("invalid name reference: " + std::to_string(name_id))};
          t.name_id = name_id;
        }
      }
      tokens.push_back(t);
    }
    ++dst_line;
    line_start = line_end + 1;
  }
  // Segments of a line may come in any column order; lookups need them sorted.
  if (!sorted)
    std::stable_sort(tokens.begin(), tokens.end(), [](const Token& a, const Token& b) {
      return std::pair{a.dst_line, a.dst_col} < std::pair{b.dst_line, b.dst_col};
    });
  return tokens;
}

Result<SourceMap, Error> SourceMap::from_json(std::string_view text) {
  json::Value doc = QUARN_TRY(json::parse(text));
  if (!doc.is_object()) return Err{Error("a source map must be a JSON object")};
  if (const json::Value* version = doc.find("version")) {
    if (!version->is_number() || version->as_number() != 3)
      return Err{Error("unsupported source map version")};
  }
  if (doc.find("sections")) return Err{Error("indexed source maps are not supported")};
  SourceMap map;
  map.sources = QUARN_TRY(string_list(doc.find("sources"), "sources", true));
  map.names = QUARN_TRY(string_list(doc.find("names"), "names", false));
  map.file = QUARN_TRY(optional_string(doc.find("file"), "file"));
  map.source_root = QUARN_TRY(optional_string(doc.find("sourceRoot"), "sourceRoot"));
  if (const json::Value* contents = doc.find("sourcesContent"); contents && !contents->is_null()) {
    if (!contents->is_array()) return Err{Error("\"sourcesContent\" must be a list")};
    for (const json::Value& item : contents->as_array()) {
      if (item.is_null())
        map.sources_content.emplace_back();
      else
        map.sources_content.emplace_back(QUARN_TRY(string_field(item, "sourcesContent")));
    }
  }
  const json::Value* mappings = doc.find("mappings");
  if (mappings == nullptr) return Err{Error("missing field `mappings`")};
  std::string m = QUARN_TRY(string_field(*mappings, "mappings"));
  map.tokens = QUARN_TRY(decode_mappings(m, map.sources.size(), map.names.size()));
  return map;
}

std::string SourceMap::encode_mappings() const {
  std::string out;
  append_mappings(out);
  return out;
}

char* grow_mappings_room(std::string& out, size_t used, size_t n, size_t step) {
  size_t want = std::max(used + n, std::min(out.capacity(), used + step));
  if (want > out.capacity()) out.reserve(std::max(out.capacity() * 2, want));
  out.resize(want);
  return out.data() + out.size();
}

void SourceMap::append_mappings(std::string& out) const {
  // The text is lengthened a small step at a time within a reservation of
  // about six bytes a segment, so little more than the bytes written is
  // cleared (the buffer may be far larger, kept from an earlier call).
  constexpr size_t kStep = 1024;
  out.reserve(out.size() + tokens.size() * 6 + 2 * MappingsState::kSegmentRoom +
              MappingsState::kBreakBlock);
  // The place written and the end of the room are kept apart from the
  // string, whose fields every byte stored might otherwise have changed.
  char* p = out.data() + out.size();
  char* limit = p;
  MappingsState state;
  for (const Token& t : tokens) {
    size_t n = state.room_for(t.dst_line);
    if (static_cast<size_t>(limit - p) < n) [[unlikely]] {
      size_t used = static_cast<size_t>(p - out.data());
      limit = grow_mappings_room(out, used, n, kStep);
      p = out.data() + used;
    }
    p = put_segment(p, state, t);
  }
  out.resize(static_cast<size_t>(p - out.data()));
}

namespace {

// The escape of every byte below 0x60 (the ones that need one: controls, '"'
// and '\\'), padded to eight bytes: one copy and no branch on which it is.
struct Escape {
  char text[8];
  uint8_t length;
};
constexpr auto kEscapes = [] {
  constexpr const char* kHex = "0123456789abcdef";
  std::array<Escape, 0x60> t{};
  for (size_t c = 0; c < t.size(); ++c) {
    char second = 0;
    switch (c) {
      case '"':
        second = '"';
        break;
      case '\\':
        second = '\\';
        break;
      case '\n':
        second = 'n';
        break;
      case '\r':
        second = 'r';
        break;
      case '\t':
        second = 't';
        break;
      case '\b':
        second = 'b';
        break;
      case '\f':
        second = 'f';
        break;
      default:
        break;
    }
    if (second != 0) {
      t[c] = {{'\\', second}, 2};
    } else {
      t[c] = {{'\\', 'u', '0', '0', kHex[c >> 4], kHex[c & 15]}, 6};
    }
  }
  return t;
}();

// Writes the escape of one byte that needs one, where eight bytes may be
// stored; returns the end.
inline char* put_escape(char* o, unsigned char c) {
  const Escape& e = kEscapes[c];
  std::memcpy(o, e.text, 8);
  return o + e.length;
}

inline bool needs_escape(unsigned char c) {
  return c < 0x20 || c == '"' || c == '\\';
}

// One byte, escaped if it must be; the same room as put_escape.
inline char* put_byte(char* o, unsigned char c) {
  if (!needs_escape(c)) {
    *o = static_cast<char>(c);
    return o + 1;
  }
  return put_escape(o, c);
}

// The most a step of sixteen or thirty-two bytes writes past where it
// starts: all its bytes taking six, and the padding of the last escape or a
// vector store.
constexpr ptrdiff_t kStepRoom = 6 * 16 + 16;
constexpr ptrdiff_t kWideStepRoom = 6 * 32 + 16;
// The same for four wide steps, taken with one test of the room.
constexpr ptrdiff_t kFourStepsRoom = 4 * 6 * 32 + 16;

// Lengthens `out` to `n` bytes past `o` (the room is cleared, so it grows a
// little at a time); `o` and `limit` follow the text.
[[gnu::noinline]] void grow_room(std::string& out, char*& o, char*& limit, size_t n) {
  size_t at = static_cast<size_t>(o - out.data());
  if (at + n > out.capacity()) out.reserve(std::max(out.capacity() * 2, at + n));
  out.resize(at + n);
  o = out.data() + at;
  limit = out.data() + out.size();
}

#if defined(__SSE2__)
// One bit per byte of `v` that needs an escape.
inline unsigned escape_mask(__m128i v) {
  __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
  __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
  __m128i backslash = _mm_cmpeq_epi8(v, _mm_set1_epi8('\\'));
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_or_si128(control, _mm_or_si128(quote, backslash))));
}
#endif

#if defined(QUARN_JSON_SHUFFLE)
// Escaping by byte shuffles, without a branch on where the escapes fall:
// source text has a line break every few dozen bytes, at no fixed place, and
// a loop over the escapes of each sixteen bytes mispredicts about once a
// step. Each half of sixteen bytes is spread by a shuffle chosen by its
// mask of escapes, which puts a backslash (lane 8 of the source) before each
// escaped byte; the byte itself is first replaced by its escape letter.
struct Spread {
  alignas(16) uint8_t lanes[16];
};
constexpr auto kSpreads = [] {
  std::array<Spread, 256> t{};
  for (size_t m = 0; m < t.size(); ++m) {
    size_t k = 0;
    for (uint8_t i = 0; i < 8; ++i) {
      if (m >> i & 1) t[m].lanes[k++] = 8;
      t[m].lanes[k++] = i;
    }
    for (; k < 16; ++k) t[m].lanes[k] = 0x80;
  }
  return t;
}();
constexpr auto kSpreadLengths = [] {
  std::array<uint8_t, 256> t{};
  for (size_t m = 0; m < t.size(); ++m) {
    uint8_t n = 8;
    for (size_t i = 0; i < 8; ++i) n += m >> i & 1;
    t[m] = n;
  }
  return t;
}();

// Escapes whole sixteen-byte steps of [p, end) into `o` while `limit` leaves
// room for one; returns where it stopped in both.
[[gnu::target("ssse3")]] std::pair<const char*, char*> escape_steps(const char* p, const char* end,
                                                                    char* o, const char* limit) {
  // The letters of the two-byte escapes of controls, by low nibble.
  const __m128i letters = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 'b', 't', 'n', 0, 'f', 'r', 0, 0);
  const __m128i backslashes = _mm_set1_epi8('\\');
  while (end - p >= 16 && limit - o >= kStepRoom) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x1F)), v);
    __m128i low = _mm_cmpeq_epi8(_mm_min_epu8(v, _mm_set1_epi8(0x0F)), v);
    __m128i letter = _mm_and_si128(_mm_shuffle_epi8(letters, v), low);
    __m128i lettered = _mm_andnot_si128(_mm_cmpeq_epi8(letter, _mm_setzero_si128()), control);
    if (_mm_movemask_epi8(_mm_xor_si128(control, lettered)) != 0) [[unlikely]] {
      // A control written as \u00XX: this step byte by byte.
      for (const char* step_end = p + 16; p < step_end;)
        o = put_byte(o, static_cast<unsigned char>(*p++));
      continue;
    }
    __m128i quote = _mm_cmpeq_epi8(v, _mm_set1_epi8('"'));
    __m128i backslash = _mm_cmpeq_epi8(v, backslashes);
    unsigned mask = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(control, _mm_or_si128(quote, backslash))));
    __m128i source = _mm_or_si128(_mm_andnot_si128(low, v), letter);
    unsigned lo = mask & 0xFF, hi = mask >> 8;
    __m128i first =
        _mm_shuffle_epi8(_mm_unpacklo_epi64(source, backslashes),
                         _mm_load_si128(reinterpret_cast<const __m128i*>(&kSpreads[lo])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), first);
    o += kSpreadLengths[lo];
    __m128i second =
        _mm_shuffle_epi8(_mm_unpackhi_epi64(source, backslashes),
                         _mm_load_si128(reinterpret_cast<const __m128i*>(&kSpreads[hi])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), second);
    o += kSpreadLengths[hi];
    p += 16;
  }
  return {p, o};
}

// The same thirty-two bytes a step: the tests of which bytes need escapes
// are made once for both halves, whose four eight-byte quarters are then
// spread as above.
[[gnu::target("avx2"), gnu::always_inline]] inline void escape_wide_step(const char*& p, char*& o) {
  const __m256i letters =
      _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 'b', 't', 'n', 0, 'f', 'r', 0, 0, 0, 0, 0, 0, 0, 0,
                       0, 0, 'b', 't', 'n', 0, 'f', 'r', 0, 0);
  const __m256i backslashes = _mm256_set1_epi8('\\');
  const __m128i backslashes16 = _mm_set1_epi8('\\');
  __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
  __m256i control = _mm256_cmpeq_epi8(_mm256_min_epu8(v, _mm256_set1_epi8(0x1F)), v);
  __m256i low = _mm256_cmpeq_epi8(_mm256_min_epu8(v, _mm256_set1_epi8(0x0F)), v);
  __m256i letter = _mm256_and_si256(_mm256_shuffle_epi8(letters, v), low);
  // A control without a letter of its own?
  if (!_mm256_testz_si256(control, _mm256_cmpeq_epi8(letter, _mm256_setzero_si256())))
      [[unlikely]] {
    for (const char* step_end = p + 32; p < step_end;)
      o = put_byte(o, static_cast<unsigned char>(*p++));
    return;
  }
  __m256i quote = _mm256_cmpeq_epi8(v, _mm256_set1_epi8('"'));
  __m256i backslash = _mm256_cmpeq_epi8(v, backslashes);
  auto mask = static_cast<uint32_t>(
      _mm256_movemask_epi8(_mm256_or_si256(control, _mm256_or_si256(quote, backslash))));
  __m256i source = _mm256_or_si256(_mm256_andnot_si256(low, v), letter);
  __m128i halves[2] = {_mm256_castsi256_si128(source), _mm256_extracti128_si256(source, 1)};
  for (int q = 0; q < 4; ++q) {
    unsigned m = (mask >> (8 * q)) & 0xFF;
    __m128i half = halves[q >> 1];
    __m128i lanes =
        (q & 1) ? _mm_unpackhi_epi64(half, backslashes16) : _mm_unpacklo_epi64(half, backslashes16);
    __m128i spread =
        _mm_shuffle_epi8(lanes, _mm_load_si128(reinterpret_cast<const __m128i*>(&kSpreads[m])));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(o), spread);
    o += kSpreadLengths[m];
  }
  p += 32;
}

[[gnu::target("avx2")]] std::pair<const char*, char*> escape_wide_steps(const char* p,
                                                                        const char* end, char* o,
                                                                        const char* limit) {
  // Four steps a test of the ends while there is room for four, then one at
  // a time.
  while (end - p >= 4 * 32 && limit - o >= kFourStepsRoom) {
    escape_wide_step(p, o);
    escape_wide_step(p, o);
    escape_wide_step(p, o);
    escape_wide_step(p, o);
  }
  while (end - p >= 32 && limit - o >= kWideStepRoom) escape_wide_step(p, o);
  return {p, o};
}

bool has_shuffles() {
  return cpu::has_ssse3();
}

bool has_wide_shuffles() {
  return cpu::has_avx2();
}
#endif

}  // namespace

void append_json_string(std::string& out, std::string_view text) {
  // Bytes are stored through a raw pointer within room made a chunk at a
  // time. Before each step there is room for it (kWideStepRoom), or for all that
  // is left (six bytes a byte, 16 for a vector store past the end, and the
  // closing quote), whichever is less. The room is cleared as the text is
  // lengthened, so it grows by at most kChunk: what is cleared and not
  // written is at most that.
  constexpr size_t kChunk = 2000;
  out.reserve(out.size() + text.size() + text.size() / 8 + 64);
  const char* p = text.data();
  const char* end = p + text.size();
  char* o = out.data() + out.size();
  char* limit = o;
  auto ensure = [&] {
    size_t left = 6 * static_cast<size_t>(end - p) + 17;
    if (limit - o >= static_cast<ptrdiff_t>(std::min<size_t>(kWideStepRoom, left))) return;
    grow_room(out, o, limit, std::min(kChunk, left));
  };
  ensure();
  *o++ = '"';
#if defined(QUARN_JSON_SHUFFLE)
  const bool shuffles = has_shuffles();
  const bool wide_shuffles = has_wide_shuffles();
#endif
  while (p < end) {
    ensure();
#if defined(QUARN_JSON_SHUFFLE)
    if (wide_shuffles && end - p >= 32) {
      std::tie(p, o) = escape_wide_steps(p, end, o, limit);
      continue;
    }
    if (shuffles && end - p >= 16) {
      std::tie(p, o) = escape_steps(p, end, o, limit);
      continue;
    }
#endif
#if defined(__SSE2__)
    if (end - p >= 32) {
      // The escapes of sixteen bytes are taken one after another without
      // testing the bytes again: after each, the rest of the sixteen is
      // stored once more, past the escape. The next sixteen are read at a
      // place known before any of this.
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
      unsigned mask = escape_mask(v);
      char* w = o;
      while (mask != 0) {
        unsigned k = static_cast<unsigned>(__builtin_ctz(mask));
        mask &= mask - 1;
        char* at = w + k;
        char* after = put_escape(at, static_cast<unsigned char>(p[k]));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(after),
                         _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 1)));
        // Bytes k + 1 on now land from `after`: the same shift for the
        // bytes before the next escape.
        w = after - (k + 1);
      }
      o = w + 16;
      p += 16;
      continue;
    }
    if (end - p >= 16) {
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(o), v);
      unsigned mask = escape_mask(v);
      if (mask == 0) {
        p += 16;
        o += 16;
        continue;
      }
      unsigned k = static_cast<unsigned>(__builtin_ctz(mask));
      p += k;
      o += k;
      o = put_escape(o, static_cast<unsigned char>(*p++));
      continue;
    }
#endif
    o = put_byte(o, static_cast<unsigned char>(*p++));
  }
  ensure();
  *o++ = '"';
  out.resize(static_cast<size_t>(o - out.data()));
}

std::string SourceMap::to_json() const {
  std::string out = "{\"version\":3";
  auto key = [&](const char* k) {
    out += ",\"";
    out += k;
    out += "\":";
  };
  auto list = [&](const std::vector<std::string>& items) {
    out += '[';
    for (size_t i = 0; i < items.size(); ++i) {
      if (i) out += ',';
      json::write_string(out, items[i]);
    }
    out += ']';
  };
  if (file) {
    key("file");
    json::write_string(out, *file);
  }
  if (source_root) {
    key("sourceRoot");
    json::write_string(out, *source_root);
  }
  key("sources");
  list(sources);
  if (!sources_content.empty()) {
    key("sourcesContent");
    out += '[';
    for (size_t i = 0; i < sources_content.size(); ++i) {
      if (i) out += ',';
      if (sources_content[i])
        append_json_string(out, *sources_content[i]);
      else
        out += "null";
    }
    out += ']';
  }
  key("names");
  list(names);
  key("mappings");
  // Base64 digits, "," and ";": nothing to escape.
  out += '"';
  append_mappings(out);
  out += '"';
  out += '}';
  return out;
}

const Token* SourceMap::lookup_token(uint32_t line, uint32_t col) const {
  auto it = std::upper_bound(tokens.begin(), tokens.end(), std::pair{line, col},
                             [](const std::pair<uint32_t, uint32_t>& pos, const Token& t) {
                               return pos < std::pair{t.dst_line, t.dst_col};
                             });
  if (it == tokens.begin()) return nullptr;
  return &*(it - 1);
}

}  // namespace quarn::sourcemap
