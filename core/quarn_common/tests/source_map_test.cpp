/*
 * Exercises a source map that lays all its files out in one shared range of byte positions, so
 * that a bare position identifies both a file and a place in it. Tests register texts first and
 * then ask for files, lines, columns, spans or source text by position, with the expected numbers
 * worked out from the registration order. Later tests cover renaming by path prefix, lookup by key
 * and registration from several threads. The last part reads real files from a temporary directory
 * through the loader.
 */
#include "quarn/common/source_map.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <latch>
#include <thread>

#include "quarn/common/internal_error.h"

namespace quarn {
namespace {

FileNamePtr real(const std::string& path) {
  return std::make_shared<const FileName>(FileName::real(path));
}

// Runs fn and returns the text of the InternalError it throws. The fallback string makes a call
// that throws nothing fail the comparison with a readable message; other exception types pass
// through.
std::string internal_message(const std::function<void()>& fn) {
  try {
    fn();
  } catch (const InternalError& e) {
    return e.what();
  }
  return "<no error>";
}

// Positions start at 1, which keeps 0 free for dummies, and each file begins one past the end of
// the one before. Ten bytes take 1..11, so the empty file sits at 12 and the next starts at 13.
// The gap lets a file's end position belong to that file alone.
TEST(SourceMap, RegistrationPositionsAndBom) {
  SourceMap map;
  auto a = map.new_source_file(real("a.js"), "0123456789");
  auto empty = map.new_source_file(real("e.js"), "");
  auto b = map.new_source_file(real("b.js"), "x");
  EXPECT_EQ(a->start_pos(), BytePos(1));
  EXPECT_EQ(a->end_pos(), BytePos(11));
  EXPECT_EQ(empty->start_pos(), BytePos(12));
  EXPECT_EQ(empty->end_pos(), BytePos(12));
  EXPECT_EQ(b->start_pos(), BytePos(13));

  const std::pair<std::string, std::string> boms[] = {
      {"\xEF\xBB\xBFx", "x"},
      {"\xEF\xBB\xBF", ""},
      {"x\xEF\xBB\xBF", "x\xEF\xBB\xBF"},
  };
  for (const auto& [in, out] : boms) {
    auto f = map.new_source_file(real("bom.js"), in);
    EXPECT_EQ(f->text(), out);
    // Positions count the text after the leading mark is removed: EF BB BF 78 takes one position
    // step, not four.
    EXPECT_EQ(f->end_pos() - f->start_pos(), out.size());
    // The name given by value, held with the text, reads the same.
    auto named = map.new_source_file_named(FileName::real("bom.js"), in);
    EXPECT_EQ(named->text(), out);
    EXPECT_EQ(*named->name(), *f->name());
    EXPECT_EQ(named->start_pos(), f->end_pos() + 1);
  }
  // Two bytes are never stripped; EF BB alone is not UTF-8 and is refused.
  EXPECT_THROW(map.new_source_file(real("bom.js"), "\xEF\xBB"), InternalError);
  // The refused text leaves the map usable, and the next file still lands at the back of the list.
  auto after = map.new_source_file(real("c.js"), "");
  EXPECT_EQ(map.files().back(), after);
}

TEST(SourceMap, FindSourceFile) {
  SourceMap map;
  EXPECT_EQ(map.find_source_file(BytePos(1)).error(), PositionLookupError{BytePos(1)});
  auto a = map.new_source_file(real("a.js"), "abc");    // 1..4
  auto b = map.new_source_file(real("b.js"), "defgh");  // 5..10
  // The lookup picks the last file that starts at or before the position and does not check its
  // end, so 11 and 0xFFFFFFF0 still give b.js. Callers that need the text must check the range
  // themselves.
  const std::pair<uint32_t, const SourceFile*> cases[] = {
      {1, a.get()}, {4, a.get()}, {5, b.get()}, {10, b.get()}, {11, b.get()}, {0xFFFFFFF0, b.get()},
  };
  for (const auto& [pos, file] : cases) EXPECT_EQ(map.find_source_file(BytePos(pos))->get(), file);
  auto none = map.find_source_file(BytePos(0));
  ASSERT_TRUE(none.is_err());
  EXPECT_EQ(none.error().to_debug_string(), "NoFileFor(BytePos(0))");
  EXPECT_EQ(map.try_lookup_byte_offset(BytePos(7))->offset, 2u);
  // Position 4 is the end of a.js, so the offset equals its length, 3.
  EXPECT_EQ(map.lookup_byte_offset(BytePos(4)).offset, 3u);
}

TEST(SourceMap, LookupCharPos) {
  SourceMap map;
  map.new_source_file(real("pad.js"), "pad");  // 1..4
  // 5: "\tx\r\n\U0001F600y\n\u4E00z\r" then "w"
  auto f = map.new_source_file(real("a.js"), "\tx\r\n\xF0\x9F\x98\x80y\n\xE4\xB8\x80z\rw");
  const uint32_t s = f->start_pos().value;
  // Lines count from 1, columns from 0. The column counts UTF-16 units; in these rows the display
  // column adds 3 for a tab and 1 for a double-width character. At offset 8 the emoji has taken 2
  // units, so the column is 2 and the display column 2 + 1 = 3.
  const struct {
    uint32_t offset;
    std::size_t line, column, display;
  } cases[] = {
      {0, 1, 0, 0},   // first byte
      {1, 1, 1, 4},   // after a tab
      {2, 1, 2, 5},   // the CR of CRLF
      {4, 2, 0, 0},   // line after CRLF
      {8, 2, 2, 3},   // after a 4-byte, double-width character
      {9, 2, 3, 4},   // the line feed
      {10, 3, 0, 0},  // U+4E00
      {13, 3, 1, 2},  // after it
      {15, 4, 0, 0},  // after a lone CR
      {16, 4, 1, 1},  // end of the file
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.offset);
    CharLocation loc = map.lookup_char_pos(BytePos(s + t.offset));
    EXPECT_EQ(loc.file, f);
    EXPECT_EQ(loc.line, t.line);
    EXPECT_EQ(loc.column, t.column);
    EXPECT_EQ(loc.display_column, t.display);
  }
  auto [file, line] = map.lookup_line(BytePos(s + 10));
  EXPECT_EQ(file, f);
  EXPECT_EQ(line, 2u);

  // A file without lines reports line 0.
  auto empty = map.new_source_file(real("e.js"), "");
  CharLocation loc = map.lookup_char_pos(empty->start_pos());
  EXPECT_EQ(loc.line, 0u);
  EXPECT_EQ(loc.column, 0u);
  EXPECT_EQ(map.lookup_line(empty->start_pos()).second, std::nullopt);
}

TEST(SourceMap, BrokenPositionsStopWithMessages) {
  SourceMap map;
  EXPECT_EQ(internal_message([&] { map.lookup_char_pos(BytePos(3)); }),
            "position outside every source file: NoFileFor(BytePos(3))");
  // The text takes 1..4. Its one character has 3 bytes but is 1 UTF-16 unit, hence the 2 extra
  // bytes in the message.
  map.new_source_file(real("a.js"), "\xE2\x82\xAC");
  // Inside the euro sign.
  EXPECT_EQ(internal_message([&] { map.lookup_char_pos(BytePos(2)); }),
            "map.start_pos = BytePos(1); total_extra_bytes = 2; bpos = BytePos(2)");
  EXPECT_EQ(internal_message([&] { map.lookup_char_pos(BytePos(0)); }),
            "position outside every source file: NoFileFor(BytePos(0))");
  // Unlike span_to_string, which has a placeholder for dummies, this call needs a real file and
  // throws.
  EXPECT_THROW(map.span_to_filename(Span(0, 0)), InternalError);
}

TEST(SourceMap, SpanToString) {
  SourceMap map;
  EXPECT_EQ(map.span_to_string(Span(0, 0)), "no-location");
  EXPECT_EQ(map.span_to_string(Span(0xFFFEFFFF, 0xFFFEFFFF)), "no-location");
  auto f = map.new_source_file(real("src/a.ts"),
                               "abc\nde\xF0\x9F\x98\x80"
                               "fgh");
  const uint32_t s = f->start_pos().value;
  EXPECT_EQ(map.span_to_string(Span(s, s + 10)), "src/a.ts:1:1: 2:5");
  EXPECT_EQ(map.span_to_string(Span(0, 0)), "no-location");
  EXPECT_EQ(map.span_to_filename(Span(s + 1, s + 2))->to_string(), "src/a.ts");
}

TEST(SourceMap, MergeSpans) {
  SourceMap map;
  map.new_source_file(real("a.js"), "abcdefgh\nijklmnop");  // line 2 starts at 10
  // Spans merge only when the left one ends at or before the start of the right one and both lie
  // on one line. A gap is allowed: 1..3 and 4..6 give 1..6. Swapped order, overlap, a line break
  // between them or a dummy gives nothing.
  const struct {
    Span l, r;
    std::optional<Span> merged;
  } cases[] = {
      {Span(1, 3), Span(4, 6), Span(1, 6)},   {Span(1, 3), Span(3, 6), Span(1, 6)},
      {Span(4, 6), Span(1, 3), std::nullopt}, {Span(1, 3), Span(12, 14), std::nullopt},
      {Span(1, 5), Span(3, 6), std::nullopt}, {Span(0, 0), Span(3, 6), std::nullopt},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.l.to_debug_string() + " + " + t.r.to_debug_string());
    EXPECT_EQ(map.merge_spans(t.l, t.r), t.merged);
  }
}

TEST(SourceMap, SpanToLines) {
  SourceMap map;
  auto a = map.new_source_file(real("a.js"), "ab\n\xC3\xA9\xC3\xA9x\ncd");  // 1..13
  auto b = map.new_source_file(real("b.js"), "z");                          // 14..15
  auto e = map.new_source_file(real("e.js"), "");                           // 16

  auto rev = map.span_to_lines(Span(BytePos(5), BytePos(3)).with_lo(BytePos(5)));
  // Span's constructor orders its ends; build a reversed one by hand.
  Span reversed;
  reversed.lo = BytePos(5);
  reversed.hi = BytePos(3);
  auto r = map.span_to_lines(reversed);
  ASSERT_TRUE(r.is_err());
  EXPECT_EQ(r.error().to_debug_string(), "ReversedSpan(5..3)");

  auto one = map.span_to_lines(Span(2, 3));
  ASSERT_TRUE(one.is_ok());
  // A LineSpan holds the line index, start column and end column, all from 0.
  EXPECT_EQ(one->lines, (std::vector<LineSpan>{{0, 1, 2}}));

  auto many = map.span_to_lines(Span(2, 12));
  ASSERT_TRUE(many.is_ok());
  // The first line runs from the start column to its end, the middle one is whole, and the last
  // stops at the span's end. The middle line has 5 bytes but 3 characters, and columns count
  // characters; line feeds are left out.
  EXPECT_EQ(many->lines, (std::vector<LineSpan>{{0, 1, 2}, {1, 0, 3}, {2, 0, 2}}));

  auto across = map.span_to_lines(Span(2, 14));
  ASSERT_TRUE(across.is_err());
  EXPECT_EQ(across.error().to_debug_string(),
            "DifferentFiles { begin: (a.js, BytePos(1)), end: (b.js, BytePos(13)) }");

  // An empty file has no lines, so the answer is an empty list and not an error.
  auto none = map.span_to_lines(Span(e->start_pos(), e->start_pos()));
  ASSERT_TRUE(none.is_ok());
  EXPECT_TRUE(none->lines.empty());
}

TEST(SourceMap, SpanToSource) {
  SourceMap map;
  map.new_source_file(real("a.js"), "let \xE2\x82\xAC;");  // 1..9
  map.new_source_file(real("b.js"), "zz");                 // 10..12
  Span reversed;
  reversed.lo = BytePos(5);
  reversed.hi = BytePos(3);
  // Offsets in the errors are relative to the file. 5..6 cuts the euro sign, and is refused as
  // outside although 4 and 5 are below the length of 8. For 11..20 the end resolves to b.js as the
  // last file, and only the length check catches it: 20 - 10 = 10 against 2.
  const struct {
    Span span;
    std::string result;  // the text, or the error's debug text
  } cases[] = {
      {Span(1, 4), "let"},
      {Span(5, 8), "\xE2\x82\xAC"},
      {Span(9, 9), ""},
      {reversed, "ReversedSpan(5..3)"},
      {Span(0, 4), "DummyPosition"},
      {Span(3, 11), "DifferentFiles { begin: (a.js, BytePos(1)), end: (b.js, BytePos(10)) }"},
      {Span(5, 6), "OutsideFile { name: a.js, source_len: 8, begin: 4, end: 5 }"},
      {Span(11, 20), "OutsideFile { name: b.js, source_len: 2, begin: 1, end: 10 }"},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.span.to_debug_string());
    auto got = map.span_to_source(t.span);
    EXPECT_EQ(got.is_ok() ? *got : got.error().to_debug_string(), t.result);
  }
  SourceMap empty;
  EXPECT_EQ(empty.span_to_source(Span(1, 2)).error().to_debug_string(),
            "LookupFailed(NoFileFor(BytePos(1)))");
}

TEST(SourceMap, PathRemapping) {
  // Prefixes match whole path components, so /src does not touch /srcx, and a//b/./c.js matches
  // a/b. Custom names are left alone even when they look like a path.
  auto map = SourceMap::with_path_mapping({{"/src", "/out"}, {"/src/lib", "L"}, {"a/b", "/c/"}});
  const struct {
    FileName name;
    std::string mapped;
    bool remapped;
  } cases[] = {
      {FileName::real("/src/lib/x.js"), "L/x.js", true},  // the last matching pair wins
      {FileName::real("/src/x.js"), "/out/x.js", true},
      {FileName::real("/src"), "/out", true},
      {FileName::real("/srcx/a.js"), "/srcx/a.js", false},
      {FileName::real("a//b/./c.js"), "/c/c.js", true},
      {FileName::custom("/src/x.js"), "/src/x.js", false},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.name.to_string());
    auto f = map->new_source_file(std::make_shared<const FileName>(t.name), "x");
    EXPECT_EQ(f->name()->to_string(), t.mapped);
    EXPECT_EQ(f->remapped(), t.remapped);
    ASSERT_NE(f->unmapped_name(), nullptr);
    // The name as given is kept even when no mapping applied, while the key finds the file under
    // its mapped name.
    EXPECT_EQ(*f->unmapped_name(), t.name);
    EXPECT_EQ(map->source_file_by_key(source_file_key(*f)), f);
  }
}

TEST(SourceMap, FileIndexKeepsTheLatestOfEqualNames) {
  SourceMap map;
  auto first = map.new_source_file(real("a/b.js"), "1");
  auto second = map.new_source_file(real("a//b.js"), "2");
  // Both spellings give the same key, and the index then returns the later file. The earlier one
  // stays in the list, so its positions remain valid.
  EXPECT_EQ(source_file_key(*first), source_file_key(*second));
  EXPECT_EQ(map.source_file_by_key(source_file_key(*first)), second);
  EXPECT_EQ(map.files().size(), 2u);
  EXPECT_EQ(map.doctest_offset_line(7), 7u);
  const SourceMapAccess& access = map;
  EXPECT_EQ(access.span_as_written(Span(2, 3)), Span(2, 3));
}

TEST(SourceMap, ConcurrentRegistrationKeepsOrderAndRanges) {
  SourceMap map;
  std::vector<std::thread> threads;
  // The latch holds all four threads until the last arrives, so that their registrations overlap
  // in time.
  std::latch start(4);
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&map, &start, t] {
      start.arrive_and_wait();
      // Lengths differ by thread and round, from 0 to 52, so empty files are mixed in as well.
      for (int i = 0; i < 50; ++i) map.new_source_file(real("f.js"), std::string(t + i, 'x'));
    });
  }
  for (auto& th : threads) th.join();
  auto files = map.files();
  ASSERT_EQ(files.size(), 200u);
  // Whatever order the threads won, the list must be sorted by position with exactly one step
  // between files; a range handed out twice or listed out of order breaks the chain.
  BytePos next(1);
  for (const auto& f : files) {
    EXPECT_EQ(f->start_pos(), next);
    next = f->end_pos() + 1;
  }
}

// Gives each test its own temporary directory, with writing done by name relative to it.
class FileLoaderTest : public testing::Test {
 protected:
  void SetUp() override {
    // A writable array, because mkdtemp replaces the X characters in place.
    char tmpl[] = "/tmp/quarn-loader-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    // rmdir removes only an empty directory, so a test that writes another file name must add it
    // to this list.
    for (const char* f : {"/ok.js", "/bad.js"}) unlink((dir_ + f).c_str());
    rmdir(dir_.c_str());
  }
  void write(const std::string& name, const std::string& text) {
    // The temporary stream closes at the end of the statement, so the bytes are on file before the
    // loader reads them. Binary mode writes them unchanged.
    std::ofstream(dir_ + name, std::ios::binary) << text;
  }
  std::string dir_;
};

TEST_F(FileLoaderTest, ReadsTextAndNamesFilesInErrors) {
  RealFileLoader loader;
  write("/ok.js", "\xEF\xBB\xBFok \xC3\xA9");
  // C3 opens a two-byte character, but the parenthesis is no continuation byte.
  write("/bad.js", "ok \xC3(");
  auto ok = loader.read_to_text(dir_ + "/ok.js");
  ASSERT_TRUE(ok.is_ok());
  // The loader keeps the leading byte order mark; removing it is left to registration in the map.
  EXPECT_EQ(*ok, "\xEF\xBB\xBFok \xC3\xA9");
  EXPECT_TRUE(loader.exists(dir_ + "/ok.js"));
  EXPECT_FALSE(loader.exists(dir_ + "/missing.js"));

  auto bad = loader.read_to_text(dir_ + "/bad.js");
  ASSERT_TRUE(bad.is_err());
  EXPECT_EQ(bad.error().message,
            "cannot read " + dir_ + "/bad.js: stream did not contain valid UTF-8");
  auto missing = loader.read_to_text(dir_ + "/missing.js");
  ASSERT_TRUE(missing.is_err());
  EXPECT_EQ(missing.error().message,
            "cannot read " + dir_ + "/missing.js: No such file or directory (os error 2)");
  auto is_dir = loader.read_to_text(dir_);
  EXPECT_TRUE(is_dir.is_err());

  // An absolute path comes back as it is, and a relative one is joined to the working directory;
  // neither file has to exist.
  EXPECT_EQ(loader.absolute_path("/x/y"), "/x/y");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_EQ(loader.absolute_path("rel.js"), std::string(cwd) + "/rel.js");
}

}  // namespace
}  // namespace quarn
