/*
 * Checks that text is quoted for debug output with quotes, backslashes and control bytes escaped.
 */
#include "quarn/common/debug_text.h"

#include <gtest/gtest.h>

namespace quarn {
namespace {

TEST(DebugText, QuotesAndEscapes) {
  // The control-byte case passes length 3, since the literal alone would end at its leading zero
  // byte.
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"", R"("")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\n\r\t", R"("\n\r\t")"},
      {std::string_view("\0\x01\x1f", 3), R"("\u{0}\u{1}\u{1f}")"},
      {"del\x7f", R"("del\u{7f}")"},
      {"\xC3\xA9 ~", "\"\xC3\xA9 ~\""},  // text beyond ASCII kept as it is
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(debug_quoted(text), want) << want;
}

}  // namespace
}  // namespace quarn
