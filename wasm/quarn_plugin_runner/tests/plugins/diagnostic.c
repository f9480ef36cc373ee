// Reports one error diagnostic, then hands the program back.
#include "quarn_plugin.h"

QUARN_EXPORT(__transform_plugin_process_impl)
int32_t transform(const uint8_t* program, uint32_t len, uint32_t mark, uint32_t comments) {
  (void)mark;
  (void)comments;
  static const char text[] = "reported by the plugin";  // 22 bytes, out of line
  uint8_t d[24 + 16 + 60];
  memset(d, 0, sizeof d);
  memcpy(d, text, 22);
  // The styled text at 24: the text record (length, offset to its bytes),
  // style NoStyle.
  uint32_t n = 22, style = 10;
  int32_t offset = -24;
  memcpy(d + 24, &n, 4);
  memcpy(d + 28, &offset, 4);
  memcpy(d + 32, &style, 4);
  // The 60-byte root at 40: level Error, the message sequence (offset from
  // the field at 44 to the element at 24, one element); the rest empty.
  uint32_t level = 3, count = 1;
  int32_t seq = 24 - 44;
  memcpy(d + 40, &level, 4);
  memcpy(d + 44, &seq, 4);
  memcpy(d + 48, &count, 4);
  quarn_emit_diagnostics(d, sizeof d);
  quarn_set_result(program, len);
  return 0;
}
