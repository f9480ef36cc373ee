// Parse and print with comments: every comment comes out once, in order;
// after the parenthesis fixer, the print reads back as the same program.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "quarn/robustness/drive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace quarn::robustness;
  std::string_view bytes(reinterpret_cast<const char*>(data), size);
  for (Dialect d : kDialects) {
    require_sound(comments_trip(bytes, d), d);
    require_sound(fixed_comments_trip(bytes, d), d);
  }
  return 0;
}
