/*
 * Checks the cursor that walks UTF-8 text by character and by byte while reporting positions in a
 * wider position space. The inputs start at positions other than 0, so an offset into the text
 * cannot pass for a position. The tests cover reading and moving, byte helpers mixed with
 * character helpers, misuse that must throw InternalError, and a view that ends inside a
 * character.
 */
#include "quarn/common/string_input.h"

#include <gtest/gtest.h>

#include <string>

namespace quarn {
namespace {

// a, U+20AC (3 bytes), b at position 10.
const std::string kText =
    "a\xE2\x82\xAC"
    "b";

TEST(StringInput, WalksCharactersAndPositions) {
  StringInput in(kText, BytePos(10), BytePos(15));
  EXPECT_TRUE(in.at_start());
  EXPECT_EQ(in.current_char(), U'a');
  EXPECT_EQ(in.peek_char(), U'\u20AC');
  EXPECT_EQ(in.peek_char_after(), U'b');
  in.advance();
  in.advance();
  EXPECT_EQ(in.position(), BytePos(14));
  EXPECT_EQ(in.current_char(), U'b');
  EXPECT_EQ(in.peek_char(), std::nullopt);
  // The slice is asked for at position 14 and leaves the cursor there, as the next check confirms.
  EXPECT_EQ(in.slice_to(BytePos(10), BytePos(14)), "a\xE2\x82\xAC");
  EXPECT_EQ(in.position(), BytePos(14));
  in.seek(BytePos(11));
  EXPECT_EQ(in.current_char(), U'\u20AC');
  EXPECT_FALSE(in.at_start());
  in.advance();
  in.advance();
  EXPECT_TRUE(in.is_at_end());
  EXPECT_EQ(in.current_char(), std::nullopt);
  EXPECT_EQ(in.cur_byte(), -1);
  EXPECT_EQ(in.end_position(), BytePos(15));
}

TEST(StringInput, BytesAndTakeWhile) {
  StringInput in("let x = \xF0\x9F\x98\x80;", BytePos(1), BytePos(14));
  EXPECT_TRUE(in.starts_with("let"));
  // The prefix is one byte longer than the input, so the comparison has to stop at the end of the
  // view.
  EXPECT_FALSE(in.starts_with("let x = \xF0\x9F\x98\x80;!"));
  auto word = in.take_while([](char32_t c) { return c >= 'a' && c <= 'z'; });
  EXPECT_EQ(word, "let");
  EXPECT_EQ(in.position(), BytePos(4));
  EXPECT_TRUE(in.eat_byte(' '));
  EXPECT_FALSE(in.eat_byte(' '));
  EXPECT_TRUE(in.next_byte_is('x'));
  // The cursor is at 5 here; skipping the four bytes of "x = " lands on 9, the first byte of the
  // emoji.
  in.advance_bytes(4);
  EXPECT_EQ(in.current_char(), U'\U0001F600');
  auto rest = in.take_while([](char32_t c) { return c != ';'; });
  EXPECT_EQ(rest.size(), 4u);
  EXPECT_EQ(in.rest(), ";");
  EXPECT_EQ(in.peek_byte(0), ';');
  EXPECT_EQ(in.peek_byte(1), -1);
}

TEST(StringInput, BrokenAssumptionsStop) {
  try {
    StringInput bad("", BytePos(5), BytePos(4));
    FAIL();
  } catch (const InternalError& e) {
    EXPECT_STREQ(e.what(), "assertion failed: start <= end");
  }
  StringInput in(kText, BytePos(10), BytePos(15));
  EXPECT_THROW(in.seek(BytePos(9)), InternalError);
  EXPECT_THROW(in.seek(BytePos(16)), InternalError);
  EXPECT_THROW(in.seek(BytePos(12)), InternalError);  // inside the euro sign
  // Six bytes from position 10 would reach 16, one past the end at 15.
  EXPECT_THROW(in.advance_bytes(6), InternalError);
  in.seek(BytePos(15));
  EXPECT_THROW(in.advance(), InternalError);
}

TEST(StringInput, TruncatedCharacterAtEndDoesNotReadPast) {
  // A view cut inside a character (never made by a source file, but a slice
  // of one can be): decoding stays inside the view.
  std::string buf = "\xE2\x82";
  StringInput in(std::string_view(buf.data(), 2), BytePos(1), BytePos(3));
  EXPECT_TRUE(in.current_char().has_value());
}

}  // namespace
}  // namespace quarn
