#include "quarn/common/source_file.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "quarn/common/cpu.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/trace.h"
#include "quarn/common/utf8.h"

namespace quarn {
namespace {

constexpr uint32_t kStart = 100;

SourceFile make(std::string text, uint32_t start = kStart) {
  auto name = std::make_shared<const FileName>(FileName::real("a.js"));
  return SourceFile(name, false, name, std::make_shared<const std::string>(std::move(text)),
                    BytePos(start));
}

// Runs a check with the processor's vector extras and again on the baseline
// paths, which a machine with the extras never takes on its own.
template <class F>
void on_every_path(F check) {
  for (bool baseline : {false, true}) {
    SCOPED_TRACE(baseline ? "baseline x86-64" : "with the processor's extras");
    std::optional<cpu::BaselineOnly> only;
    if (baseline) only.emplace();
    check();
  }
}

std::vector<uint32_t> offsets(const std::vector<BytePos>& v) {
  std::vector<uint32_t> out;
  for (BytePos p : v) out.push_back(p.value - kStart);
  return out;
}

TEST(SourceFile, LineStarts) {
  const struct {
    std::string text;
    std::vector<uint32_t> starts;
  } cases[] = {
      {"", {}},
      {"a", {0}},
      {"a\n", {0}},
      {"a\nb", {0, 2}},
      {"a\r\nb", {0, 3}},
      {"a\rb", {0, 2}},
      {"\n\n", {0, 1}},
      {"\r\n", {0}},
      {"\r\r\n", {0, 1}},
      {"a\xE2\x80\xA8"
       "b\xE2\x80\xA9",
       {0}},                                            // U+2028 and U+2029 start no line
      {"0123456789abcdef\n0123456789abcdef", {0, 17}},  // found past a skipped word
  };
  for (const auto& t : cases) {
    SourceFile f = make(t.text);
    EXPECT_EQ(offsets(f.line_starts()), t.starts) << testing::PrintToString(t.text);
    EXPECT_EQ(f.end_pos(), BytePos(kStart + uint32_t(t.text.size())));
  }
  SourceFile empty = make("");
  EXPECT_EQ(empty.lookup_line(BytePos(kStart)), std::nullopt);
  EXPECT_TRUE(empty.multibyte_table().empty());
  EXPECT_TRUE(empty.non_narrow_table().empty());
}

TEST(SourceFile, CharacterTables) {
  const BytePos s(kStart);
  const struct {
    std::string text;
    std::vector<MultiByteEntry> multibyte;
    std::vector<NonNarrowEntry> non_narrow;
  } cases[] = {
      {"\xC3\xA9", {{s, 2}}, {}},                                    // U+00E9
      {"\xE2\x91\xA0", {{s, 3}}, {}},                                // U+2460, ambiguous
      {"\xE4\xB8\x80", {{s, 3}}, {{NonNarrowKind::Double, s}}},      // U+4E00
      {"\xF0\x9F\x98\x80", {{s, 4}}, {{NonNarrowKind::Double, s}}},  // U+1F600
      {"\xC2\x85", {{s, 2}}, {{NonNarrowKind::Zero, s}}},            // U+0085
      {"\xC2\xAD", {{s, 2}}, {{NonNarrowKind::Zero, s}}},            // U+00AD
      {"\xCC\x80", {{s, 2}}, {{NonNarrowKind::Zero, s}}},            // U+0300
      {"\xE2\x80\x8B", {{s, 3}}, {{NonNarrowKind::Zero, s}}},        // U+200B
      {"a\tb", {}, {{NonNarrowKind::Tab, s + 1}}},
      {"\x7F\x01\x1F",
       {},
       {{NonNarrowKind::Zero, s}, {NonNarrowKind::Zero, s + 1}, {NonNarrowKind::Zero, s + 2}}},
      {"abcdefgh\x01", {}, {{NonNarrowKind::Zero, s + 8}}},
  };
  for (const auto& t : cases) {
    SourceFile f = make(t.text);
    EXPECT_EQ(f.multibyte_table(), t.multibyte) << testing::PrintToString(t.text);
    EXPECT_EQ(f.non_narrow_table(), t.non_narrow) << testing::PrintToString(t.text);
  }
}

TEST(SourceFile, CharactersAcrossBlockBoundaries) {
  // The scan reads blocks of 64 bytes (as vectors of 32 or 16) in runs of 64
  // blocks, then single bytes (here [0, 4096), [4096, 4160), 4160 on);
  // characters and CRLF that straddle any of these edges, or those of the
  // vectors, must be seen once.
  on_every_path([] {
    for (uint32_t k :
         {12u,   13u,   14u,   15u,   16u,   17u,   28u,   29u,   30u,   31u,   32u,  33u,
          44u,   45u,   46u,   47u,   48u,   49u,   60u,   61u,   62u,   63u,   64u,  65u,
          4092u, 4093u, 4094u, 4095u, 4096u, 4156u, 4157u, 4158u, 4159u, 4160u, 4161u}) {
      SCOPED_TRACE(k);
      std::string text(4180, 'x');
      text.replace(k, 4, "\xF0\x9F\x98\x80");
      text.replace(k + 6, 2, "\r\n");
      text[k + 10] = '\t';
      SourceFile f = make(text);
      const BytePos s(kStart);
      EXPECT_EQ(f.multibyte_table(), (std::vector<MultiByteEntry>{{s + k, 4}}));
      EXPECT_EQ(f.non_narrow_table(),
                (std::vector<NonNarrowEntry>{{NonNarrowKind::Double, s + k},
                                             {NonNarrowKind::Tab, s + k + 10}}));
      EXPECT_EQ(offsets(f.line_starts()), (std::vector<uint32_t>{0, k + 8}));
    }
    // More lines than the first guess of their number makes room for.
    std::string lines;
    std::vector<uint32_t> starts;
    for (uint32_t i = 0; i < 3000; ++i) {
      starts.push_back(static_cast<uint32_t>(lines.size()));
      lines += i % 3 == 0 ? "a\r\n" : "\n";
    }
    EXPECT_EQ(offsets(make(lines).line_starts()), starts);
  });
}

TEST(SourceFile, RunsOfOnlyLineFeedsMatchAByteByByteScan) {
  // Runs of blocks marked by line feeds alone are written without a look at
  // the bytes; whatever a run holds, the tables must be those of a plain scan.
  auto plain_scan = [](const std::string& t) {
    std::pair<std::vector<uint32_t>, std::vector<MultiByteEntry>> out;
    out.first.push_back(0);
    for (std::size_t j = 0; j < t.size();) {
      auto b = static_cast<unsigned char>(t[j]);
      std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
      if (b == '\r' && j + 1 < t.size() && t[j + 1] == '\n') len = 2;
      if (len > 1 && b >= 0x80)
        out.second.push_back({BytePos(kStart + uint32_t(j)), static_cast<uint8_t>(len)});
      j += len;
      if (b == '\n' || b == '\r') out.first.push_back(uint32_t(j));
    }
    if (out.first.back() == t.size()) out.first.pop_back();
    return out;
  };
  std::vector<std::string> texts;
  texts.push_back(std::string(9000, '\n'));  // more lines than the room made ahead
  std::string spaced;
  for (int i = 0; i < 700; ++i) spaced += i % 7 == 0 ? "\tx\x7F\n" : "abc\n";
  texts.push_back(spaced);  // tabs and DEL take no entry: still runs of line feeds
  for (std::size_t edge : {4095u, 4094u, 4093u}) {
    // A character or CRLF ending past a run's edge, then a run of line feeds.
    std::string t(9000, 'y');
    for (std::size_t j = 5; j < t.size(); j += 37) t[j] = '\n';
    t.replace(edge, 4, "\xF0\x9F\x98\x80");
    texts.push_back(t);
    t.replace(edge, 4, "ab\r\n");
    texts.push_back(t);
    t.replace(edge + 2, 1, "\xC3\xA9");
    texts.push_back(t);
  }
  on_every_path([&] {
    for (const std::string& t : texts) {
      SourceFile f = make(t);
      auto [starts, multibyte] = plain_scan(t);
      EXPECT_EQ(offsets(f.line_starts()), starts);
      EXPECT_EQ(f.multibyte_table(), multibyte);
    }
  });
}

TEST(SourceFile, WidthsMeasuredOnTheirOwn) {
  // Display widths are measured in a pass of their own; the line pass skips
  // controls and DEL inside its blocks. Both orders of asking agree.
  std::string text = "a\tb\x7F\r\nc\x0B\xC3\xA9\x01~ \xE4\xB8\x80\n";
  text += std::string(40, ' ') + "\t\x7F\xF0\x9F\x98\x80\r";
  const BytePos s(kStart);
  const std::vector<NonNarrowEntry> widths = {
      {NonNarrowKind::Tab, s + 1},   {NonNarrowKind::Zero, s + 3},    {NonNarrowKind::Zero, s + 7},
      {NonNarrowKind::Zero, s + 10}, {NonNarrowKind::Double, s + 13}, {NonNarrowKind::Tab, s + 57},
      {NonNarrowKind::Zero, s + 58}, {NonNarrowKind::Double, s + 59},
  };
  const std::vector<MultiByteEntry> multibyte = {{s + 8, 2}, {s + 13, 3}, {s + 59, 4}};
  const std::vector<uint32_t> lines = {0, 6, 17};
  for (bool widths_first : {true, false}) {
    SCOPED_TRACE(widths_first);
    SourceFile f = make(text);
    if (widths_first) {
      EXPECT_EQ(f.non_narrow_table(), widths);
    }
    EXPECT_EQ(offsets(f.line_starts()), lines);
    EXPECT_EQ(f.multibyte_table(), multibyte);
    EXPECT_EQ(f.non_narrow_table(), widths);
    EXPECT_EQ(f.display_column(s + 17, s + 64, 45), 48u);
  }
}

TEST(SourceFile, Utf16Offsets) {
  const struct {
    std::string text;
    uint32_t byte_offset;
    Utf16Offset utf16;
  } cases[] = {
      {"\xC3\xA9x", 2, 1},
      {"\xE2\x82\xAC"
       "x",
       3, 1},
      {"\xF0\x9F\x98\x80x", 4, 2},
      {"a\xF0\x9F\x98\x80\xC3\xA9"
       "b",
       7, 4},
      {"abc", 0, 0},
  };
  for (const auto& t : cases) {
    SourceFile f = make(t.text);
    CharPosCursor cursor;
    EXPECT_EQ(bytepos_to_char_pos(f, BytePos(kStart + t.byte_offset), cursor), t.utf16)
        << testing::PrintToString(t.text);
  }
  // One cursor over positions forwards and backwards gives fresh answers.
  SourceFile f = make(
      "\xF0\x9F\x98\x80"
      "a\xC3\xA9"
      "b\xE2\x82\xAC"
      "c");
  const uint32_t offs[] = {0, 4, 5, 7, 8, 11, 12, 7, 4, 0, 12};
  CharPosCursor shared;
  for (uint32_t off : offs) {
    CharPosCursor fresh;
    BytePos p(kStart + off);
    EXPECT_EQ(bytepos_to_char_pos(f, p, shared), bytepos_to_char_pos(f, p, fresh)) << off;
  }
}

TEST(SourceFile, Utf16ConversionTracesThePassedCharacters) {
  struct Recorder : TraceSubscriber {
    std::vector<std::string> messages;
    void event(const TraceEvent& e) override {
      if (e.level == TraceLevel::Debug) messages.emplace_back(e.message);
    }
  } rec;
  SourceFile f = make("\xC3\xA9x\xF0\x9F\x98\x80y");  // 2 bytes at 100, 4 bytes at 103
  CharPosCursor cursor;
  set_trace_subscriber(&rec, TraceLevel::Debug);
  bytepos_to_char_pos(f, BytePos(kStart + 8), cursor);  // forwards over both
  bytepos_to_char_pos(f, BytePos(kStart + 1), cursor);  // back over the second
  set_trace_subscriber(nullptr, TraceLevel::Off);
  bytepos_to_char_pos(f, BytePos(kStart + 8), cursor);  // not traced
  EXPECT_EQ(rec.messages,
            (std::vector<std::string>{"2-byte char at BytePos(100)", "4-byte char at BytePos(103)",
                                      "4-byte char at BytePos(103)"}));
}

TEST(SourceFile, LineText) {
  SourceFile f = make("a\nbc");
  EXPECT_EQ(f.line_text(1), "bc");
  EXPECT_EQ(f.line_text(2), std::nullopt);
  SourceFile crlf = make("x\r\ny");
  EXPECT_EQ(crlf.line_text(0), "x\r");
  EXPECT_EQ(crlf.line_text(1), "y");
  EXPECT_EQ(f.lookup_line(BytePos(kStart + 1)), 0u);
  EXPECT_EQ(f.lookup_line(BytePos(kStart + 2)), 1u);
  EXPECT_EQ(f.lookup_line(BytePos(kStart - 1)), std::nullopt);
}

TEST(SourceFile, DigestsAndInput) {
  SourceFile a = make("same"), b = make("same", 500), c = make("other");
  EXPECT_EQ(a.text_digest(), b.text_digest());
  EXPECT_FALSE(a.text_digest() == c.text_digest());
  EXPECT_EQ(a.text_digest(), sip13_128("same"));
  EXPECT_EQ(a.name_digest(), FileName::real("a.js").digest());
  StringInput in = string_input_from_file(b);
  EXPECT_EQ(in.position(), BytePos(500));
  EXPECT_EQ(in.end_position(), BytePos(504));
}

TEST(SourceFile, InvalidUtf8StopsInsteadOfMisreading) {
  on_every_path([] {
    const std::string bad[] = {
        "\x80", "a\xC3", "\xC0\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x9F\x98", "\xFF"};
    for (const auto& t : bad) {
      EXPECT_FALSE(is_valid_utf8(t)) << testing::PrintToString(t);
      EXPECT_THROW(make(t), InternalError) << testing::PrintToString(t);
    }
    EXPECT_TRUE(
        is_valid_utf8("plain ascii text, long enough for a word \xF0\x9F\x98\x80 \xC3\xA9"));
    // Long ASCII runs are skipped in wide steps: a bad or good sequence is
    // found wherever it falls in, at the edge of or after them.
    for (size_t at = 0; at < 300; ++at) {
      std::string ascii(at, 'a');
      std::string tail(at % 7 == 0 ? 200 : 3, 'b');
      for (const auto& t : bad) EXPECT_FALSE(is_valid_utf8(ascii + t + tail)) << at;
      EXPECT_TRUE(is_valid_utf8(ascii + "\xF0\x9F\x98\x80" + tail + "\xC3\xA9")) << at;
    }
  });
}

// The output's ASCII check reads 128-byte steps where it can: the first byte
// from 0x80 is found wherever it falls in, at the edge of or after them.
TEST(SourceFile, AsciiPrefixEndsAtTheFirstByteFrom0x80) {
  on_every_path([] {
    for (size_t n : {0, 1, 127, 128, 129, 300})
      EXPECT_EQ(ascii_prefix_length(std::string(n, 'a')), n);
    for (size_t at = 0; at < 300; ++at) {
      for (char wide : {'\x80', '\xFF'}) {
        std::string text = std::string(at, 'a') + wide + std::string(at % 7 == 0 ? 200 : 3, 'b');
        EXPECT_EQ(ascii_prefix_length(text), at) << at;
      }
    }
  });
}

// The tables are made at the first ask, which may come from several threads
// at once (files are shared between the calls of a compiler).
TEST(SourceFile, ConcurrentFirstAsksMakeTheTablesOnce) {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += "let \xC3\xA9" + std::to_string(i) + " =\t1;\n";
  auto name = std::make_shared<const FileName>(FileName::real("a.js"));
  auto file = std::make_shared<const SourceFile>(
      name, false, name, std::make_shared<const std::string>(text), BytePos(kStart));
  std::vector<std::thread> threads;
  std::vector<size_t> lines(8), multibyte(8), wide(8);
  for (size_t t = 0; t < 8; ++t) {
    threads.emplace_back([&, t] {
      if (t % 2)
        lines[t] = file->lookup_line(file->end_pos()).value_or(0) + 1;
      else
        lines[t] = file->line_starts().size();
      multibyte[t] = file->multibyte_table().size();
      wide[t] = file->non_narrow_table().size();
    });
  }
  for (std::thread& t : threads) t.join();
  for (size_t t = 0; t < 8; ++t) {
    EXPECT_EQ(lines[t], 2000u);
    EXPECT_EQ(multibyte[t], 2000u);
    EXPECT_EQ(wide[t], 2000u);
  }
  EXPECT_EQ(file->line_text(1999),
            "let \xC3\xA9"
            "1999 =\t1;");
}

}  // namespace
}  // namespace quarn
