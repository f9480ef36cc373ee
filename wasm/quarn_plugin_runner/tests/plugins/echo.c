// Hands the program back unchanged.
#include "quarn_plugin.h"

QUARN_EXPORT(__transform_plugin_process_impl)
int32_t transform(const uint8_t* program, uint32_t len, uint32_t mark, uint32_t comments) {
  (void)mark;
  (void)comments;
  quarn_set_result(program, len);
  return 0;
}
