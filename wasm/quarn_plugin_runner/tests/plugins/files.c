// Works under "/cwd": copies the file its configuration names as "in" to
// "out" with the C library, then tries paths that leave the directory
// through the system interface itself; any that opens fails the plugin.
#include <stdio.h>
#include <wasi/api.h>

#include "quarn_plugin.h"

static uint32_t member(const char* json, uint32_t n, const char* key, char* out, uint32_t cap) {
  char pattern[32] = "\"";
  strcat(pattern, key);
  strcat(pattern, "\":\"");
  size_t k = strlen(pattern);
  for (uint32_t i = 0; i + k <= n; ++i) {
    if (memcmp(json + i, pattern, k) != 0) continue;
    uint32_t len = 0;
    for (uint32_t j = i + k; j < n && json[j] != '"' && len + 1 < cap; ++j) out[len++] = json[j];
    out[len] = 0;
    return len;
  }
  out[0] = 0;
  return 0;
}

static int32_t fail(const char* message) {
  // A PluginError {tag 1, text}: the text's bytes, then the 12-byte root.
  static uint8_t record[256 + 16];
  uint32_t n = (uint32_t)strlen(message);
  uint32_t padded = (n + 3) & ~3u;
  memset(record, 0, sizeof record);
  memcpy(record, message, n);
  uint32_t tag = 1;
  int32_t offset = -(int32_t)(padded + 4);
  memcpy(record + padded, &tag, 4);
  memcpy(record + padded + 4, &n, 4);
  memcpy(record + padded + 8, &offset, 4);
  quarn_set_result(record, padded + 12);
  return 1;
}

QUARN_EXPORT(__transform_plugin_process_impl)
int32_t transform(const uint8_t* program, uint32_t len, uint32_t mark, uint32_t comments) {
  (void)mark;
  (void)comments;
  struct quarn_bytes_ref ref;
  if (!quarn_get_config(&ref)) return fail("no configuration");
  uint32_t n;
  const char* json = quarn_text((const uint8_t*)(uintptr_t)ref.ptr, ref.len, &n);
  char in[128], out[128], path[160];
  member(json, n, "in", in, sizeof in);
  member(json, n, "out", out, sizeof out);
  snprintf(path, sizeof path, "/cwd/%s", in);
  FILE* f = fopen(path, "rb");
  if (!f) return fail("cannot read the input file");
  char text[256];
  size_t got = fread(text, 1, sizeof text, f);
  fclose(f);
  snprintf(path, sizeof path, "/cwd/%s", out);
  f = fopen(path, "wb");
  if (!f) return fail("cannot write the output file");
  fwrite(text, 1, got, f);
  fputs(" (copied)", f);
  fclose(f);
  for (int i = 1; i <= 4; ++i) {
    char key[16], escape[128];
    snprintf(key, sizeof key, "escape%d", i);
    if (!member(json, n, key, escape, sizeof escape)) continue;
    __wasi_fd_t fd;
    // fd 3 is the preopened "/cwd".
    if (__wasi_path_open(3, __WASI_LOOKUPFLAGS_SYMLINK_FOLLOW, escape, 0, __WASI_RIGHTS_FD_READ, 0,
                         0, &fd) == 0) {
      static char message[200];
      snprintf(message, sizeof message, "escaped through %s", escape);
      return fail(message);
    }
  }
  quarn_set_result(program, len);
  return 0;
}
