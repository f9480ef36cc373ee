// Hands back the program's archive damaged as its configuration says, e.g.
// {"cut":"17"} (without its last 17 bytes), {"twice":"2"} (the whole
// archive, then again with half its length), {"at":"-40","xor":"1"} (one
// byte flipped, counted from the end when negative).
#include "quarn_plugin.h"

// The decimal value of member `key` in a flat JSON object of strings, or 0.
static int32_t member(const char* json, uint32_t n, const char* key) {
  char pattern[32] = "\"";
  strcat(pattern, key);
  strcat(pattern, "\":\"");
  size_t k = strlen(pattern);
  for (uint32_t i = 0; i + k <= n; ++i) {
    if (memcmp(json + i, pattern, k) != 0) continue;
    int32_t v = 0, sign = 1;
    uint32_t j = i + k;
    if (j < n && json[j] == '-') sign = -1, ++j;
    for (; j < n && json[j] >= '0' && json[j] <= '9'; ++j) v = v * 10 + (json[j] - '0');
    return sign * v;
  }
  return 0;
}

QUARN_EXPORT(__transform_plugin_process_impl)
int32_t transform(uint8_t* program, uint32_t len, uint32_t mark, uint32_t comments) {
  (void)mark;
  (void)comments;
  struct quarn_bytes_ref ref;
  int32_t cut = 0, twice = 0, at = 0, flip = 0;
  if (quarn_get_config(&ref)) {
    uint32_t n;
    const char* json = quarn_text((const uint8_t*)(uintptr_t)ref.ptr, ref.len, &n);
    cut = member(json, n, "cut");
    twice = member(json, n, "twice");
    at = member(json, n, "at");
    flip = member(json, n, "xor");
  }
  if (flip != 0) {
    int64_t i = at < 0 ? (int64_t)len + at : at;
    if (i >= 0 && i < (int64_t)len) program[i] ^= (uint8_t)flip;
  }
  if (cut < 0 || (uint32_t)cut > len) cut = (int32_t)len;
  quarn_set_result(program, len - (uint32_t)cut);
  if (twice != 0) quarn_set_result(program, (len - (uint32_t)cut) / (uint32_t)twice);
  return 0;
}
