// Any text through the source-map readers.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quarn/robustness/drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace quarn::robustness;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // The 32 limits the sourceMappingURL step to texts whose hash is a multiple of 32; others skip
  // it.
  require_sound(read_source_map_text(bytes, 32), "source map");
  return 0;
}
