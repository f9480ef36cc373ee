// libFuzzer target: any text parses into a stylesheet (or a returned error)
// without a crash or a hang, every recorded error lies inside the input, and
// copying and comparing the tree agree.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "quarn/common/source_file.h"
#include "quarn/css/parser/parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quarn;
  using namespace quarn::css;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  if (!is_valid_utf8(text)) return 0;
  for (int mode = 0; mode < 2; ++mode) {
    Arena arena;
    ArenaScope scope(arena);
    ParserConfig config{true, mode == 1, mode == 0, mode == 1};
    BytePos start(1);
    std::vector<Error> errors;
    auto sheet = parse_stylesheet_text(text, start, config, errors);
    BytePos end(start.value + static_cast<uint32_t>(size));
    for (const auto& e : errors) {
      bool dummy = e.span.lo.value == 0 && e.span.hi.value == 0;
      if (!dummy && (e.span.lo < start || e.span.hi > end)) __builtin_trap();
    }
    if (sheet) {
      Stylesheet copy = clone(sheet.value());
      if (!eq_ignore_span(copy, sheet.value())) __builtin_trap();
    }
  }
  return 0;
}
