// Known byte images of archived programs and nodes.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarn/ecma/ast/arena.h"
#include "quarn/plugin_runner/archive.h"

namespace quarn::plugin_runner {
namespace {

std::string hex(std::span<const uint8_t> b) {
  static const char* d = "0123456789abcdef";
  std::string s;
  for (size_t i = 0; i < b.size(); ++i) {
    if (i != 0) s += (i % 4 == 0) ? " " : "";
    s += d[b[i] >> 4];
    s += d[b[i] & 15];
  }
  return s;
}

TEST(ArchiveImages, EmptyScript) {
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  ast::Script s;
  ast::Program p(std::move(s));
  auto r = serialize_program(p);
  ASSERT_TRUE(r.is_ok());
  EXPECT_EQ(hex(r.value().bytes()),
            "01000000 00000000 00000000 f4ffffff 00000000 00000000 00000000 00000000");
}

}  // namespace
}  // namespace quarn::plugin_runner
