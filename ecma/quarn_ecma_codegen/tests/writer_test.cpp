#include <gtest/gtest.h>

#include "quarn/ecma/codegen/text_writer.h"

namespace quarn::codegen {
namespace {

TEST(BasicTextWriter, LinesAndIndentation) {
  std::string out;
  BasicTextWriter w("\n", out);
  w.write_line();  // nothing at the very start
  w.write_keyword({}, "a");
  w.write_line();
  w.write_line();  // a second break in a row is dropped
  w.increase_indent();
  w.write_space();  // a lone space at line start is indented too
  w.write_punct({}, "b");
  w.decrease_indent();
  w.write_line();
  w.write_str("c");
  EXPECT_EQ(out, "a\n     b\nc");
  // A two-byte line break, with entries: one line each.
  std::string crlf;
  std::vector<SrcmapEntry> entries;
  BasicTextWriter w2("\r\n", crlf, &entries);
  w2.write_keyword({}, "a");
  w2.write_line();
  w2.write_line();
  w2.write_punct(Span(3, 4), "b");
  w2.write_line();
  EXPECT_EQ(crlf, "a\r\nb\r\n");
  EXPECT_EQ(w2.lines_written(), 2u);
  EXPECT_EQ(entries, (std::vector<SrcmapEntry>{{BytePos(3), 1, 0}, {BytePos(4), 1, 1}}));
}

TEST(BasicTextWriter, EntriesCountUtf16Columns) {
  std::string out;
  std::vector<SrcmapEntry> entries;
  BasicTextWriter w("\n", out, &entries);
  EXPECT_TRUE(w.care_about_srcmap());
  w.increase_indent();
  w.add_srcmap(BytePos(5));  // at line start: recorded at the first write
  w.write_symbol(Span(10, 11), "x");
  w.write_str("\xF0\x9F\x98\x80");  // one astral character: two units
  w.add_srcmap(BytePos(20));
  w.add_srcmap(BytePos(20));  // the same place twice: one entry
  w.write_line();
  w.add_srcmap(BytePos(30));
  w.write_line();                        // lost: a line break comes first
  w.write_str_lit(Span(40, 41), "'s'");  // start recorded before the indentation
  w.add_srcmap(BytePos());               // position 0 never records
  std::vector<SrcmapEntry> want = {{BytePos(5), 0, 4},  {BytePos(10), 0, 4}, {BytePos(11), 0, 5},
                                   {BytePos(20), 0, 7}, {BytePos(40), 1, 0}, {BytePos(41), 1, 7}};
  EXPECT_EQ(entries, want);
}

TEST(BasicTextWriter, EntriesAtOnePlaceAreKeptOnce) {
  // Many marks at one output place, more than a short scan covers, each
  // position twice: every position once, in the order first seen.
  std::string out;
  std::vector<SrcmapEntry> entries;
  BasicTextWriter w("\n", out, &entries);
  w.write_str("a");
  for (int round = 0; round < 2; ++round)
    for (uint32_t p = 1; p <= 100; ++p) w.add_srcmap(BytePos(p));
  w.write_str("b");
  w.add_srcmap(BytePos(1));  // a new place: recorded again
  ASSERT_EQ(entries.size(), 101u);
  for (uint32_t p = 1; p <= 100; ++p) EXPECT_EQ(entries[p - 1], (SrcmapEntry{BytePos(p), 0, 1}));
  EXPECT_EQ(entries[100], (SrcmapEntry{BytePos(1), 0, 2}));
}

TEST(BasicTextWriter, LineBreakCounting) {
  struct Case {
    std::string_view text;
    uint32_t count;
    size_t after;
  } cases[] = {{"a\r\nb\rc\n", 3, 7}, {"abc", 0, 0}, {"\r\r\n", 2, 3}, {"a\rb\n", 2, 4}};
  for (const Case& c : cases) {
    LineBreaks lb = count_line_breaks(c.text);
    EXPECT_EQ(lb.count, c.count) << c.text;
    EXPECT_EQ(lb.after_last, c.after) << c.text;
  }
  // Against a byte-at-a-time count, with pairs and breaks placed on every side
  // of the sixteen-byte steps; a third of the texts have no CR, and some are
  // longer than 255 steps.
  auto reference = [](std::string_view t) {
    LineBreaks r;
    for (size_t i = 0; i < t.size(); ++i) {
      if (t[i] != '\n' && t[i] != '\r') continue;
      if (t[i] == '\r' && i + 1 < t.size() && t[i + 1] == '\n') ++i;
      ++r.count;
      r.after_last = i + 1;
    }
    return r;
  };
  uint32_t seed = 12345;
  for (int n = 0; n < 4000; ++n) {
    std::string t(static_cast<size_t>(n % 100 == 0 ? 4000 + n * 3 : n % 70), 'a');
    for (char& c : t) {
      seed = seed * 1103515245u + 12345u;
      uint32_t k = (seed >> 16) % 8;
      c = k == 0 && n % 3 != 0 ? '\r' : k == 1 ? '\n' : k == 2 ? '\xE2' : 'a';
    }
    LineBreaks want = reference(t), got = count_line_breaks(t);
    EXPECT_EQ(got.count, want.count) << n;
    EXPECT_EQ(got.after_last, want.after_last) << n;
  }
  std::string out;
  std::vector<SrcmapEntry> entries;
  BasicTextWriter w("\n", out, &entries);
  w.write_preamble("// p\n");
  w.write_str("a\xF0\x9F\x98\x80");
  EXPECT_EQ(w.lines_written(), 1u);
  EXPECT_EQ(w.column(), 3u);
}

TEST(BasicTextWriter, PositionAfterLongerTexts) {
  // Texts past one vector step, plain or with one break or wide character
  // at any place (the last step is read again in part): the line and UTF-16
  // column where they end.
  const struct {
    std::string_view piece;
    uint32_t lines, units;
  } pieces[] = {{"", 0, 0},     {"\n", 1, 0},       {"\r", 1, 0},
                {"\r\n", 1, 0}, {"\xC3\xA9", 0, 1}, {"\xF0\x9F\x98\x80", 0, 2}};
  for (const auto& c : pieces)
    for (size_t length = 16; length <= 50; ++length)
      for (size_t at = 0; at <= length; ++at) {
        std::string text =
            std::string(at, 'a') + std::string(c.piece) + std::string(length - at, 'b');
        std::string out;
        std::vector<SrcmapEntry> entries;
        BasicTextWriter w("\n", out, &entries);
        w.write_str("x");
        w.write_str(text);
        uint32_t column = c.lines ? static_cast<uint32_t>(length - at)
                                  : static_cast<uint32_t>(1 + length + c.units);
        EXPECT_EQ(w.lines_written(), c.lines) << text;
        EXPECT_EQ(w.column(), column) << text;
      }
}

TEST(BasicTextWriter, NoEntryListCountsNothing) {
  std::string out;
  BasicTextWriter w("\n", out);
  EXPECT_FALSE(w.care_about_srcmap());
  w.add_srcmap(BytePos(3));
  w.write_str("a\nb");
  EXPECT_EQ(w.lines_written(), 0u);
  EXPECT_EQ(w.column(), 0u);
}

TEST(SemiOmittingWriter, SemicolonSurvivesOnlyWhereNeeded) {
  struct Case {
    void (*next)(TextWriter&);
    const char* want;
  } cases[] = {
      {[](TextWriter& w) { w.write_punct({}, "}"); }, "}"},
      {[](TextWriter& w) { w.write_punct({}, "("); }, ";("},
      {[](TextWriter& w) { w.write_punct({}, "`"); }, ";`"},
      {[](TextWriter& w) { w.write_keyword({}, "var"); }, ";var"},
      {[](TextWriter& w) { w.write_punct({}, "=>"); }, "=>"},
      // A statement that starts with JSX, a type assertion or a decorator
      // needs the ";" before it.
      {[](TextWriter& w) { w.write_punct({}, "<"); }, ";<"},
      {[](TextWriter& w) { w.write_punct({}, "<>"); }, ";<>"},
      {[](TextWriter& w) { w.write_punct({}, "@"); }, ";@"},
      {[](TextWriter& w) { w.write_punct({}, "</"); }, "</"},
      {[](TextWriter& w) {
         w.write_semi({});
         w.commit_pending_semi();
       },
       ";"},
      {[](TextWriter& w) { w.write_line(); }, ";\n"},
      {[](TextWriter& w) { w.add_srcmap(BytePos(3)); }, ""},
  };
  for (const Case& c : cases) {
    std::string out;
    BasicTextWriter basic("\n", out);
    SemiOmittingWriter w(basic);
    w.write_semi({});
    c.next(w);
    EXPECT_EQ(out, c.want);
  }
}

}  // namespace
}  // namespace quarn::codegen
