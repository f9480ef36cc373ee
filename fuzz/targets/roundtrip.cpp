// Parse, print and parse again: the print means what the text meant.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quarn/robustness/drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace quarn::robustness;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (Dialect d : {Dialect::Es, Dialect::Jsx, Dialect::Ts, Dialect::Tsx, Dialect::Dts})
    require_sound(round_trip(bytes, d), d);
  return 0;
}
