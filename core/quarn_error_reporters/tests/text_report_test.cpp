/*
 * Pins down the exact text of error reports, from gutters and carets to the closing counts. A
 * typical test adds sources to a Files map, emits diagnostics through Files::render and compares
 * the message of the failed run with a literal. Spans are written as offsets within one source and
 * shifted by at(), since positions run through the whole map. Other tests read excerpts directly,
 * check what run_with_text_report returns or throws, or build an emitter with a small limit. The
 * literals depend on the renderer's width and on three context lines, so changing either alters
 * expected strings here.
 */
#include "quarn/error_reporters/text_report.h"

#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "quarn/common/internal_error.h"

namespace quarn {
namespace {

// One source map shared by the sources of a test. Each add returns the start position of its
// source, which the test must keep to build spans.
struct Files {
  std::shared_ptr<SourceMap> cm = std::make_shared<SourceMap>();
  BytePos add(const char* name, std::string text) {
    return cm
        ->new_source_file(std::make_shared<const FileName>(FileName::real(name)), std::move(text))
        ->start_pos();
  }
  // Renders what the given diagnostics would show when a compilation fails.
  std::string render(const std::function<void(Handler&)>& emit) {
    // The callback itself succeeds, so a failed result can only come from errors given to the
    // handler. If there were none, render returns "<success>", which no expected report matches.
    auto r = run_with_text_report<int>(cm, [&](Handler& h) -> Result<int, Error> {
      emit(h);
      return 0;
    });
    return r.is_ok() ? "<success>" : r.error().message;
  }
};

Span at(BytePos start, uint32_t lo, uint32_t hi) {
  return Span(start + lo, start + hi);
}

TEST(TextReport, ErrorWithTwoLabels) {
  Files f;
  // The first line is 10 bytes plus its line feed, so the second starts at 11 and its name is at
  // 11 + 4 = 15.
  BytePos s = f.add("src/a.js", "let a = 1;\nlet a = 2;\n");
  std::string out = f.render([&](Handler& h) {
    // The primary span and the second label cover the same bytes; the report shows them as one
    // mark carrying the label text, not as two.
    h.struct_span_err(at(s, 15, 16), "the name `a` is defined multiple times")
        .add_span_label(at(s, 4, 5), "previous definition of `a` here")
        .add_span_label(at(s, 15, 16), "`a` redefined here")
        .emit();
  });
  EXPECT_EQ(out,
            "  x the name `a` is defined multiple times\n"
            "   ,-[src/a.js:1:1]\n"
            " 1 | let a = 1;\n"
            "   :     |\n"
            "   :     `-- previous definition of `a` here\n"
            " 2 | let a = 2;\n"
            "   :     |\n"
            "   :     `-- `a` redefined here\n"
            "   `----\n");
}

TEST(TextReport, WarningPlusError) {
  Files f;
  BytePos s = f.add("b.ts", "var x = y ?? z;");
  std::string out = f.render([&](Handler& h) {
    // The warning reaches the output only because an error follows it; alone it would leave the
    // run successful. The two reports keep the order in which they were emitted.
    h.struct_span_warn(at(s, 0, 3), "prefer let").emit();
    h.struct_span_err(at(s, 8, 14), "Expression expected").emit();
  });
  EXPECT_EQ(out,
            "  ! prefer let\n"
            "   ,-[b.ts:1:1]\n"
            " 1 | var x = y ?? z;\n"
            "   : ^^^\n"
            "   `----\n"
            "  x Expression expected\n"
            "   ,-[b.ts:1:1]\n"
            " 1 | var x = y ?? z;\n"
            "   :         ^^^^^^\n"
            "   `----\n");
}

TEST(TextReport, MultiLineSpan) {
  Files f;
  BytePos s = f.add("m.js", "a;\nfunction f() {\n  return 1;\n}\nb;\n");
  std::string out = f.render([&](Handler& h) {
    h.struct_span_err(at(s, 3, 31), "bad function").add_span_label(at(s, 3, 31), "here").emit();
  });
  EXPECT_EQ(out,
            "  x bad function\n"
            "   ,-[m.js:2:1]\n"
            " 1 |     a;\n"
            " 2 | ,-> function f() {\n"
            " 3 | |     return 1;\n"
            " 4 | |-> }\n"
            "   : `---- here\n"
            " 5 |     b;\n"
            "   `----\n");
}

TEST(TextReport, LastLineWithoutTrailingNewline) {
  Files f;
  // The text is 8 bytes long, so the empty span at 8 sits exactly at its end. That offset still
  // counts as inside the file, and the empty span is drawn as one caret after the last character.
  BytePos s = f.add("c.js", "x\ny\nfoo(");
  std::string out =
      f.render([&](Handler& h) { h.struct_span_err(at(s, 8, 8), "Unexpected eof").emit(); });
  EXPECT_EQ(out,
            "  x Unexpected eof\n"
            "   ,-[c.js:3:1]\n"
            " 1 | x\n"
            " 2 | y\n"
            " 3 | foo(\n"
            "   :     ^\n"
            "   `----\n");
}

TEST(TextReport, WideAndAstralCharacters) {
  Files f;
  BytePos s = f.add("w.js", "const \xE5\x90\x8D = \"\xF0\x9F\x98\x80\" + bad;\n");
  // "const 名 = "😀" + bad;": 名 and 😀 take two columns each.
  std::string out = f.render([&](Handler& h) {
    // Spans count bytes while carets count columns. Three bytes before offset 20 show as two
    // columns and four more as two, so the mark starts at column 20 - 1 - 2 = 17. The label at
    // bytes 6 to 9 covers two columns.
    h.struct_span_err(at(s, 20, 23), "bad is not defined")
        .add_span_label(at(s, 6, 9), "declared")
        .add_span_label(at(s, 20, 23), "used")
        .emit();
  });
  EXPECT_EQ(out,
            "  x bad is not defined\n"
            "   ,-[w.js:1:1]\n"
            " 1 | const \xE5\x90\x8D = \"\xF0\x9F\x98\x80\" + bad;\n"
            "   :       |^         ^|^\n"
            "   :       |           `-- used\n"
            "   :       `-- declared\n"
            "   `----\n");
}

TEST(TextReport, CodeHelpNoteAndNoExcerpts) {
  Files f;
  BytePos s = f.add("d.js", "debugger;\n");
  std::string out = f.render([&](Handler& h) {
    DiagnosticBuilder b = h.struct_span_err(at(s, 0, 8), "Unexpected debugger");
    b.code(DiagnosticId{DiagnosticId::Kind::Lint, "no-debugger"});
    // The first help fills the report's help line and the second is dropped. The note becomes a
    // related report, which is why it appears after the help under its own "Advice" heading.
    b.diagnostic().add_child(Level::Help, "remove it", MultiSpan());
    b.diagnostic().add_child(Level::Help, "second help is not shown", MultiSpan());
    b.note("debuggers stop the program");
    b.emit();
    // Neither of the last two diagnostics has a usable location, so each is reduced to its message
    // line without an excerpt.
    h.struct_err("no location at all").emit();
    h.struct_span_err(Span::dummy(), "dummy span").emit();
  });
  EXPECT_EQ(out,
            "no-debugger\n"
            "\n"
            "  x Unexpected debugger\n"
            "   ,-[d.js:1:1]\n"
            " 1 | debugger;\n"
            "   : ^^^^^^^^\n"
            "   `----\n"
            "  help: remove it\n"
            "\n"
            "Advice:   > debuggers stop the program\n"
            "  x no location at all\n"
            "  x dummy span\n");
}

TEST(TextReport, ThreeContextLinesClampedToTheFile) {
  Files f;
  std::string text;
  for (int i = 1; i <= 12; ++i) text += "line" + std::to_string(i) + "\n";
  BytePos s = f.add("long.js", text);
  std::string out =
      f.render([&](Handler& h) { h.struct_span_err(at(s, 12, 17), "on line 3").emit(); });
  EXPECT_EQ(out,
            "  x on line 3\n"
            "   ,-[long.js:3:1]\n"
            " 1 | line1\n"
            " 2 | line2\n"
            " 3 | line3\n"
            "   : ^^^^^\n"
            " 4 | line4\n"
            " 5 | line5\n"
            " 6 | line6\n"
            "   `----\n");
  // Labels far apart get separate excerpts; line numbers widen with the last line.
  out = f.render([&](Handler& h) {
    h.struct_span_err(at(s, 0, 5), "far").add_span_label(at(s, 61, 67), "eleven").emit();
  });
  EXPECT_EQ(out,
            "  x far\n"
            "    ,-[long.js:1:1]\n"
            "  1 | line1\n"
            "    : ^^^^^\n"
            "  2 | line2\n"
            "  3 | line3\n"
            "  4 | line4\n"
            "    |-[long.js:11:1]\n"
            "  8 | line8\n"
            "  9 | line9\n"
            " 10 | line10\n"
            " 11 | line11\n"
            "    : ^^|^^^\n"
            "    :   `-- eleven\n"
            " 12 | line12\n"
            "    `----\n");
}

TEST(TextReport, LongMessagesWrap) {
  Files f;
  std::string word(30, 'w');
  std::string msg;
  for (int i = 0; i < 8; ++i) msg += (i ? " " : "") + word;
  // Six words with five spaces take 185 columns and a seventh would bring them to 216, so the
  // break falls after the sixth and two words are left for the next line.
  std::string out = f.render([&](Handler& h) { h.err(msg); });
  std::string line6 = word;
  for (int i = 0; i < 5; ++i) line6 += " " + word;
  EXPECT_EQ(out, "  x " + line6 + "\n  | " + word + " " + word + "\n");
  // The width includes the prefix: of 6 columns "> " takes two, leaving four for text. A word with
  // no space to break at is split.
  EXPECT_EQ(wrap_text("abcdefgh", 6, "> ", "  "), "> abcd\n  efgh");
  // A line feed in the message starts a continuation line even when the text is far narrower than
  // the width.
  EXPECT_EQ(wrap_text("one\ntwo", 80, "  x ", "  | "), "  x one\n  | two");
}

TEST(TextReport, RunOutcomes) {
  Files f;
  BytePos s = f.add("e.js", "a\n");
  // Only warnings: the operation's own result, nothing shown.
  auto warned = run_with_text_report<int>(f.cm, [&](Handler& h) -> Result<int, Error> {
    h.struct_span_warn(at(s, 0, 1), "w").emit();
    return 7;
  });
  ASSERT_TRUE(warned.is_ok());
  EXPECT_EQ(*warned, 7);
  // With no diagnostics emitted, the operation's error comes back as it is, with no report around
  // it and no cause added.
  auto own = run_with_text_report<int>(
      f.cm, [](Handler&) -> Result<int, Error> { return Err{Error("own failure")}; });
  ASSERT_TRUE(own.is_err());
  EXPECT_EQ(own.error().message, "own failure");
  EXPECT_FALSE(own.error().cause);
  // Errors plus the operation's own failure: the report is the outer message.
  auto both = run_with_text_report<int>(f.cm, [](Handler& h) -> Result<int, Error> {
    // During the run HANDLER refers to the very handler passed to the callback, so code that reads
    // the global reports to the same place. It is unset again after the run, as checked below.
    EXPECT_EQ(&HANDLER.get(), &h);
    h.err("broken");
    return Err{Error("own failure")};
  });
  ASSERT_TRUE(both.is_err());
  EXPECT_EQ(both.error().message, "  x broken\n");
  // The operation's own error is not lost when a report replaces it as the message; it is kept as
  // the cause.
  ASSERT_TRUE(both.error().cause);
  EXPECT_EQ(both.error().cause->message, "own failure");
  EXPECT_FALSE(HANDLER.is_set());
  // A delayed bug without errors stops once the run ends.
  EXPECT_THROW((void)(run_with_text_report<int>(f.cm,
                                                [](Handler& h) -> Result<int, Error> {
                                                  // The callback returns success, yet its value never
                                                  // reaches the caller: the delayed bug makes the run
                                                  // throw InternalError.
                                                  h.delay_span_bug(Span(), "late");
                                                  return 1;
                                                })),
               InternalError);
}

// The excerpt's header names the file where a path would stand; the
// anonymous file (an empty file name) as "<anon>".
TEST(TextReport, HeaderNamesTheFile) {
  // One row for each branch of the name switch in read_excerpt: real path, custom name and the
  // default.
  const std::pair<FileName, const char*> rows[] = {
      {FileName::real("src/a.js"), "   ,-[src/a.js:1:1]\n"},
      {FileName::anon(), "   ,-[<anon>:1:1]\n"},
      {FileName::custom("input"), "   ,-[input:1:1]\n"},
  };
  for (const auto& [name, header] : rows) {
    Files f;
    BytePos s =
        f.cm->new_source_file(std::make_shared<const FileName>(name), "let = 1;\n")->start_pos();
    std::string out = f.render([&](Handler& h) { h.struct_span_err(at(s, 4, 5), "x").emit(); });
    EXPECT_NE(out.find(header), std::string::npos) << out;
  }
}

TEST(TextReport, ExcerptFallbacks) {
  Files f;
  BytePos a = f.add("one.js", "aaa\nbbb\n");
  BytePos b = f.add("two.js", "ccc\n");
  SourceMapExcerpts ex(f.cm, false);
  struct Case {
    uint32_t offset, length;
    std::string text;
    uint32_t start;
  } cases[] = {
      {a.value + 5, 1, "aaa\nbbb\n", a.value},  // widened to whole lines, clamped to the file
      {0, 3, " ", 0},                           // a zero position: not widened, no text
      {a.value + 1, b.value - a.value, " ", a.value + 1},  // two files
      {b.value + 1, 0, "ccc\n", b.value},
  };
  for (auto& c : cases) {
    Excerpt e = ex.read_excerpt(c.offset, c.length, 3, 3);
    EXPECT_EQ(e.text, c.text) << c.offset;
    EXPECT_EQ(e.offset, c.start) << c.offset;
  }
  // Zero context still widens to the span's own line, without its line feed. The line number is
  // zero-based, so 1 means the second line, and the final line feed adds nothing to the line
  // count.
  Excerpt e = ex.read_excerpt(a.value + 5, 1, 0, 0);
  EXPECT_EQ(e.text, "bbb");
  EXPECT_EQ(e.line, 1u);
  EXPECT_EQ(e.column, 0u);
  EXPECT_EQ(e.line_count, 2u);
  EXPECT_EQ(e.name, "one.js");
  // With the skip flag set the name stays unset, which differs from an empty name.
  EXPECT_FALSE(SourceMapExcerpts(f.cm, true).read_excerpt(a.value, 1, 0, 0).name);
}

TEST(TextReport, AnySpanRendersWithoutFailing) {
  Files f;
  BytePos a = f.add("x.js", "\tab\r\n\xE5\x90\x8D\n\n\xF0\x9F\x98\x80z");
  BytePos b = f.add("y.js", "");
  BytePos c = f.add("z.js", "q\n");
  // The points include zero, bytes inside the three-byte and four-byte characters, an empty file,
  // the end of a file and positions near the top of the 32-bit range.
  uint32_t points[] = {0,           1,           a.value,      a.value + 2, a.value + 5,
                       a.value + 7, a.value + 8, a.value + 13, b.value,     c.value + 1,
                       c.value + 2, 0xFFFEFFFFu, 0xFFFFFFFFu};
  size_t rendered = 0;
  for (uint32_t lo : points) {
    for (uint32_t hi : points) {
      std::string out = f.render([&](Handler& h) {
        // The label gets its ends in the opposite order to the primary span, so each pair also
        // tries a reversed range.
        h.struct_span_err(Span(lo, hi), "m").add_span_label(Span(hi, lo), "l").emit();
      });
      // Only the message line is the same for all pairs; what follows depends on the span. The 13
      // points give 13 * 13 = 169 pairs.
      EXPECT_EQ(out.substr(0, 5), "  x m");
      ++rendered;
    }
  }
  EXPECT_EQ(rendered, 169u);
}

TEST(TextReport, SpanStartingInsideAMultiByteCharacter) {
  // An end that cannot be widened (here: the span runs into the next file)
  // stays inside the euro sign; the excerpt still falls back quietly.
  Files f;
  BytePos a = f.add("euro.js", "\xE2\x82\xAC x\n");
  BytePos b = f.add("next.js", "y\n");
  SourceMapExcerpts ex(f.cm, false);
  // The start is the second byte of the euro sign and the end falls in next.js, so nothing is
  // widened. Only the position used for line and column steps back to the sign's first byte; the
  // reported offset stays at a + 1.
  Excerpt e = ex.read_excerpt(a.value + 1, b.value - a.value, 3, 3);
  EXPECT_EQ(e.text, " ");
  EXPECT_EQ(e.offset, a.value + 1);
  EXPECT_EQ(e.line, 0u);
  EXPECT_EQ(e.column, 0u);
  EXPECT_EQ(e.name, "euro.js");
  std::string out =
      f.render([&](Handler& h) { h.struct_span_err(Span(a.value + 1, b.value + 1), "m").emit(); });
  EXPECT_EQ(out.substr(0, 5), "  x m");
}

// A line wider than the renderer's width shows a window around the label,
// with "..." where it was cut; one that fits shows whole, as always.
TEST(TextReport, LongLinesShowAWindowAroundTheLabel) {
  Files f;
  std::string digits;
  // Digit n of the long line is n % 10, so a window shifted by one column would not match. The
  // line starts at byte 3, which is why the spans are written as 3 + n.
  for (int i = 0; digits.size() < 1000; ++i) digits += std::to_string(i % 10);
  BytePos s = f.add("long.js", "a;\n" + digits + "\nb;\n");
  // The window holds 160 digits, 440 to 599, with 60 of them before the label. After the "..."
  // mark the carets therefore start at column 3 + 60 = 63.
  std::string out =
      f.render([&](Handler& h) { h.struct_span_err(at(s, 3 + 500, 3 + 503), "middle").emit(); });
  EXPECT_EQ(out,
            "  x middle\n"
            "   ,-[long.js:2:1]\n"
            " 1 | a;\n"
            " 2 | ..." +
                digits.substr(440, 160) +
                "...\n"
                "   :                                                                ^^^\n"
                " 3 | b;\n"
                "   `----\n");
  // Near an end the window keeps that end and cuts the other.
  out = f.render([&](Handler& h) {
    h.struct_span_err(at(s, 3 + 2, 3 + 3), "start").emit();
    // The window again starts 60 columns before the label, at digit 938, and the line ends 62
    // digits later, so there is no "..." on the right.
    h.struct_span_err(at(s, 3 + 998, 3 + 1000), "end")
        .add_span_label(at(s, 3 + 998, 3 + 1000), "here")
        .emit();
  });
  EXPECT_EQ(out,
            "  x start\n"
            "   ,-[long.js:2:1]\n"
            " 1 | a;\n"
            " 2 | " +
                digits.substr(0, 160) +
                "...\n"
                "   :   ^\n"
                " 3 | b;\n"
                "   `----\n"
                "  x end\n"
                "   ,-[long.js:2:1]\n"
                " 1 | a;\n"
                " 2 | ..." +
                digits.substr(938) +
                "\n"
                "   :                                                                |^\n"
                "   :                                                                `-- here\n"
                " 3 | b;\n"
                "   `----\n");
  // Exactly the width: whole.
  BytePos w = f.add("wide.js", std::string(200, 'w') + "\n");
  // Only a line wider than 200 columns is cut; this one is 200 wide, and its last column can still
  // be marked.
  out = f.render([&](Handler& h) { h.struct_span_err(at(w, 199, 200), "last").emit(); });
  EXPECT_EQ(out, "  x last\n   ,-[wide.js:1:1]\n 1 | " + std::string(200, 'w') +
                     "\n   : " + std::string(199, ' ') + "^\n   `----\n");
}

// Labels of one cut line that fall outside its window point at the cut mark;
// wide and zero-width characters keep the window bounded.
TEST(TextReport, CutLinesStayBounded) {
  Files f;
  std::string wide;
  for (int i = 0; i < 500; ++i) wide += "\xE5\x90\x8D";  // two columns each
  BytePos s = f.add("cjk.js", wide + "x" + wide + "\n");
  std::string out = f.render([&](Handler& h) {
    // The first run of wide characters takes 500 * 3 = 1500 bytes, so the "x" is byte 1500. The
    // other two labels are on the second character and on the last one, far outside the window.
    h.struct_span_err(at(s, 1500, 1501), "x")
        .add_span_label(at(s, 1500, 1501), "here")
        .add_span_label(at(s, 3, 6), "far before")
        .add_span_label(at(s, 2998, 3001), "far after")
        .emit();
  });
  // 30 characters (60 columns) before the label, the label, 49 after it.
  std::string line = "..." + wide.substr(1500 - 90, 90) + "x" + wide.substr(0, 3 * 49) + "...";
  // Places each text at its column. Cells must come in ascending order without overlap, because
  // col - r.size() is unsigned and would wrap. The right mark is at 3 + 60 + 1 + 98 = 162.
  auto row = [](std::initializer_list<std::pair<size_t, std::string>> cells) {
    std::string r;
    for (const auto& [col, text] : cells) r += std::string(col - r.size(), ' ') + text;
    return "   : " + r + "\n";
  };
  EXPECT_EQ(out, "  x x\n   ,-[cjk.js:1:1]\n 1 | " + line + "\n" +
                     row({{0, "^|^"}, {63, "|"}, {162, "^|^"}}) +
                     row({{1, "|"}, {63, "|"}, {163, "`-- far after"}}) +
                     row({{1, "|"}, {63, "`-- here"}}) + row({{1, "`-- far before"}}) +
                     "   `----\n");
  // These characters take no columns, so a window bounded by columns alone could take in the whole
  // 100000-byte line; the size check rules that out.
  BytePos z = f.add("zero.js", std::string(100000, '\x01') + "\n");
  out = f.render([&](Handler& h) { h.struct_span_err(at(z, 50000, 50001), "x").emit(); });
  EXPECT_LT(out.size(), 1000u);
}

// Past the limit, reports are counted instead of rendered; the text ends with
// the count, and the reports kept are unchanged.
TEST(TextReport, ReportsPastTheLimitAreCounted) {
  Files f;
  BytePos s = f.add("many.js", "a b c\n");
  // Builds the handler by hand because the limit is an argument of the emitter. Errors go in
  // before warnings, so with at least as many errors as the limit, the rendered reports are errors
  // only.
  auto render = [&](size_t limit, int errors, int warnings) {
    auto buffer = std::make_shared<SharedTextBuffer>();
    Handler h(true, false,
              std::make_unique<TextReportEmitter>(make_graphical_reporter(ColourMode::Never), f.cm,
                                                  buffer, false, limit));
    for (int i = 0; i < errors; ++i)
      h.struct_span_err(at(s, 2 * (i % 3), 2 * (i % 3) + 1), "e" + std::to_string(i)).emit();
    for (int i = 0; i < warnings; ++i) h.struct_warn("w" + std::to_string(i)).emit();
    std::string text = buffer->take();
    h.finish();
    return text;
  };
  // The two reports that fit the limit, used as the common prefix of each case. This works because
  // each case emits at least two errors and the first two are identical.
  const std::string two = render(2, 2, 0);
  struct Case {
    size_t limit;
    int errors, warnings;
    std::string tail;
  } cases[] = {
      {2, 2, 0, ""},
      {2, 3, 0, "and 1 more error\n"},
      {2, 7, 0, "and 5 more errors\n"},
      {2, 2, 1, "and 1 more warning\n"},
      {2, 4, 3, "and 2 more errors and 3 more warnings\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tail);
    EXPECT_EQ(render(c.limit, c.errors, c.warnings), two + c.tail);
  }
  EXPECT_EQ(kMaxRenderedReports, 100u);
  std::string all = f.render([&](Handler& h) {
    // Numbers 0 to 99 are rendered and the remaining 50 only counted, so "e99" is the last message
    // to appear.
    for (int i = 0; i < 150; ++i) h.struct_span_err(at(s, 0, 1), "e" + std::to_string(i)).emit();
  });
  EXPECT_NE(all.find("e99\n"), std::string::npos);
  EXPECT_EQ(all.find("e100\n"), std::string::npos);
  EXPECT_TRUE(all.ends_with("`----\nand 50 more errors\n"));
}

TEST(TextReport, ColourSwitch) {
  struct Case {
    const char* value;
    bool colour;
  } cases[] = {{nullptr, true}, {"", true},    {"1", false},   {"0", true},
               {"yes", true},   {" 1 ", true}, {"\xFF", true}, {"11", true}};
  // Only the exact text "1" switches colour off; "0", an empty value, "11" and a padded 1 leave it
  // on. A null value is printed as "-", since a null char pointer cannot be streamed.
  for (auto c : cases) EXPECT_EQ(colour_allowed_by(c.value), c.colour) << (c.value ? c.value : "-");
  EXPECT_FALSE(make_graphical_reporter(ColourMode::Never).colour);
  EXPECT_TRUE(make_graphical_reporter(ColourMode::Always).colour);
  // Auto is compared with colour_allowed() and not with a fixed value, so the check does not
  // depend on where the test runs.
  EXPECT_EQ(make_graphical_reporter(ColourMode::Auto).colour, colour_allowed());
  EXPECT_EQ(make_graphical_reporter(ColourMode::Never).context_lines, 3u);
}

}  // namespace
}  // namespace quarn
