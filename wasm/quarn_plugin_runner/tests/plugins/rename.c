// Renames every short identifier text named by its configuration, e.g.
// {"from":"foo","to":"bar"} (names of equal length, at most 7 bytes, which
// the archive keeps inline), by rewriting the archive in place.
#include "quarn_plugin.h"

// The text of member `key` in a flat JSON object of strings.
static uint32_t member(const char* json, uint32_t n, const char* key, char* out) {
  char pattern[32] = "\"";
  strcat(pattern, key);
  strcat(pattern, "\":\"");
  size_t k = strlen(pattern);
  for (uint32_t i = 0; i + k <= n; ++i) {
    if (memcmp(json + i, pattern, k) != 0) continue;
    uint32_t len = 0;
    for (uint32_t j = i + k; j < n && json[j] != '"' && len < 8; ++j) out[len++] = json[j];
    return len;
  }
  return 0;
}

QUARN_EXPORT(__transform_plugin_process_impl)
int32_t transform(uint8_t* program, uint32_t len, uint32_t mark, uint32_t comments) {
  (void)mark;
  (void)comments;
  struct quarn_bytes_ref ref;
  char from[8] = {0}, to[8] = {0};
  if (quarn_get_config(&ref)) {
    uint32_t n;
    const char* json = quarn_text((const uint8_t*)(uintptr_t)ref.ptr, ref.len, &n);
    uint32_t a = member(json, n, "from", from), b = member(json, n, "to", to);
    if (a == b && a > 0 && a <= 7) {
      uint8_t want[8] = {0}, put[8] = {0};
      memcpy(want, from, a);
      memcpy(put, to, a);
      want[7] = put[7] = (uint8_t)a;
      for (uint32_t i = 0; i + 8 <= len; i += 4)
        if (memcmp(program + i, want, 8) == 0) memcpy(program + i, put, 8);
    }
  }
  quarn_set_result(program, len);
  return 0;
}
