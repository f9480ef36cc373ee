// Source columns of the mapping document: UTF-16 units from the start of the
// line, for every byte position of a text with characters of every UTF-8
// length, asked for in an order that jumps back and forth.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/codegen/srcmap.h"

namespace quarn::codegen {
namespace {

TEST(BuildSourceMap, ColumnsCountUtf16Units) {
  const std::string text =
      "ab\xC3\xA9"
      "c\n"  // é: two bytes, one unit
      "\xE2\x82\xAC"
      "x\xF0\x9F\x98\x80y\n"  // €: three bytes, one unit; 😀: four, two units
      "\n"
      "plain line\r\n"
      "\xF0\x9F\x98\x80\xF0\x9F\x98\x80";
  SourceMap cm;
  auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::anon()), text);
  const uint32_t base = file->start_pos().value;
  // The expected answer: lines end at LF; a byte counts when it starts a
  // character (two for a four-byte lead), so a position inside a character
  // counts that character's lead.
  auto expect = [&](uint32_t off, uint32_t& line, uint32_t& col) {
    line = col = 0;
    for (uint32_t i = 0; i < off; ++i) {
      unsigned char c = static_cast<unsigned char>(text[i]);
      if (c == '\n') {
        ++line;
        col = 0;
      } else if ((c & 0xC0) != 0x80) {
        col += c >= 0xF0 ? 2 : 1;
      }
    }
  };
  std::vector<uint32_t> offsets(text.size() + 1);
  for (uint32_t i = 0; i < offsets.size(); ++i) offsets[i] = i;
  std::shuffle(offsets.begin(), offsets.end(), std::mt19937(7));
  std::vector<SrcmapEntry> entries;
  for (uint32_t i = 0; i < offsets.size(); ++i)
    entries.push_back(SrcmapEntry{BytePos(base + offsets[i]), 0, i});
  auto map = build_source_map(*file, entries, "a.js", false);
  ASSERT_EQ(map.tokens.size(), entries.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    uint32_t line, col;
    expect(offsets[i], line, col);
    EXPECT_EQ(map.tokens[i].src_line, line) << "offset " << offsets[i];
    EXPECT_EQ(map.tokens[i].src_col, col) << "offset " << offsets[i];
  }
}

}  // namespace
}  // namespace quarn::codegen
