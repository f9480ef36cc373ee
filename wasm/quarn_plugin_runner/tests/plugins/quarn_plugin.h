// What a plugin written in C needs of the host: the imports of module "env"
// it uses, the allocator exports, and the record that names its schema.
#pragma once
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#define QUARN_IMPORT(name) __attribute__((import_module("env"), import_name(#name)))
#define QUARN_EXPORT(name) __attribute__((export_name(#name)))

QUARN_IMPORT(__set_transform_result) void quarn_set_result(const void* ptr, uint32_t len);
QUARN_IMPORT(__set_transform_plugin_core_pkg_diagnostics)
void quarn_set_core_diag(const void* ptr, uint32_t len);
QUARN_IMPORT(__get_transform_plugin_config) int32_t quarn_get_config(void* ret);
QUARN_IMPORT(__emit_diagnostics) void quarn_emit_diagnostics(const void* ptr, uint32_t len);

QUARN_EXPORT(__alloc) void* quarn_alloc(uint32_t n) {
  return malloc(n ? n : 1);
}
QUARN_EXPORT(__free) int32_t quarn_free(void* p, uint32_t n) {
  (void)n;
  free(p);
  return 0;
}

// Three empty texts and schema version 1.
QUARN_EXPORT(__get_transform_plugin_core_pkg_diag) void quarn_core_diag(void) {
  static const uint32_t record[7] = {0, 0, 0, 0, 0, 0, 1};
  quarn_set_core_diag(record, sizeof record);
}

// An archived text root (the last 8 bytes of `bytes`): its bytes and length.
static inline const char* quarn_text(const uint8_t* bytes, uint32_t len, uint32_t* out_len) {
  const uint8_t* root = bytes + len - 8;
  if (root[7] & 0x80 || root[7] > 7) {
    uint32_t n;
    int32_t offset;
    memcpy(&n, root, 4);
    memcpy(&offset, root + 4, 4);
    *out_len = n;
    return (const char*)root + offset;
  }
  *out_len = root[7];
  return (const char*)root;
}

struct quarn_bytes_ref {
  uint32_t ptr, len;
};
