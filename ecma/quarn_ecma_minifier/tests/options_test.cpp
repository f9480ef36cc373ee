// Base54 names over an alphabet, the alphabet from character counts, and the
// compressor's stop on an endless loop.
// Covers: src/minifier.cpp, src/util/base54.cpp
#include <gtest/gtest.h>

#include <string>

#include "quarn/common/hygiene.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/minifier/compressor.h"
#include "quarn/ecma/minifier/mangle.h"
#include "quarn/ecma/minifier/minifier.h"
#include "quarn/ecma/minifier/options.h"

namespace quarn::minifier {
namespace {

TEST(Base54, Counters) {
  Globals globals;
  auto guard = GLOBALS.enter(globals);
  const std::string a = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ$_0123456789";
  auto name_at = [&](std::size_t n) {
    std::size_t c = n;
    return transforms::encode_base54_name(a, c).to_string();
  };
  EXPECT_EQ(name_at(0), "a");
  EXPECT_EQ(name_at(53), "_");
  EXPECT_EQ(name_at(54), "aa");
  EXPECT_EQ(name_at(54 + 53), "_a");
  // The first character varies fastest.
  EXPECT_EQ(name_at(54 + 54), "ab");
  EXPECT_EQ(name_at(3509), "_9");
  EXPECT_EQ(name_at(3510), "aaa");
  // Reserved words are passed over, the counter moving on by one each.
  std::size_t c = 54 + 3 + 14 * 54;  // "do"
  EXPECT_EQ(transforms::encode_base54_name(a, c).to_string(), "eo");
  EXPECT_EQ(c, 54u + 3 + 14 * 54 + 2);
}

TEST(CharFreq, Alphabet) {
  CharFreq none;
  EXPECT_EQ(none.alphabet(), "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ$_0123456789");
  CharFreq f;
  f.scan("zzz__9", 1);
  f.scan("yy", 1);
  // Most frequent first, ties in the default order, digits last.
  EXPECT_EQ(f.alphabet().substr(0, 5), "zy_ab");
  EXPECT_EQ(f.alphabet().substr(54), "9012345678");
  EXPECT_EQ(f.alphabet().size(), 64u);
}

TEST(CharFreq, LongTextCountsAsPieces) {
  // A printed program is counted at once; its pieces one by one must agree.
  std::string text;
  for (int i = 0; text.size() < 10003; ++i)
    text += "var a" + std::to_string(i) + "=$_[\"\xc3\xa9Zz\"];";
  for (int32_t delta : {1, -1}) {
    CharFreq whole, pieces;
    whole.scan(text, delta);
    for (size_t at = 0; at < text.size(); at += 97)
      pieces.scan(std::string_view(text).substr(at, 97), delta);
    EXPECT_EQ(whole.counts, pieces.counts);
  }
}

TEST(Compressor, InfiniteLoopMessage) {
  EXPECT_EQ(infinite_loop_message(205, {"a;", "b;"}),
            "Infinite loop detected (current pass = 205)\nCode 0:" + std::string(10, '\n') +
                "a;\nCode 1:" + std::string(10, '\n') + "b;\n");
}

TEST(Timings, Sections) {
  Timings t;
  t.section("compress");
  t.section("compress");
  t.section("mangle");
  t.section("hygiene");
  t.end_section();
  t.end_section();
  ASSERT_EQ(t.sections().size(), 4u);
  const char* names[] = {"compress", "compress", "mangle", "hygiene"};
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(t.sections()[i].first, names[i]);
}

}  // namespace
}  // namespace quarn::minifier
