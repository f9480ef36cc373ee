// Parse, print and parse again: the print means what the text meant.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quarn/robustness/drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace quarn::robustness;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  // TypeScript joins when the parser reads its syntax; until then most of it
  // stops at a clean error and the rest cannot be read back.
  for (Dialect d : {Dialect::Es, Dialect::Jsx}) require_sound(round_trip(bytes, d), d);
  return 0;
}
