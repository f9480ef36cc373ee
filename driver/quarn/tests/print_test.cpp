// Printing: the preamble, the map builder's rules, relative source names,
// inline maps, hidden files, the JSON form and composition with an input map.
#include "quarn/driver/print.h"

#include <set>

#include "quarn/common/base64.h"
#include "quarn/common/json.h"
#include "quarn/driver/input_source_map.h"
#include "quarn/driver/parse.h"
#include "quarn/ecma/ast/arena.h"
#include "support.h"

namespace quarn::driver {
namespace {

using testing::compile;

sourcemap::SourceMap map_of(const testing::Compiled& c) {
  EXPECT_TRUE(c.output && c.output->map) << c.error_chain << c.diagnostics;
  if (!c.output || !c.output->map) return {};
  return sourcemap::SourceMap::from_json(*c.output->map).value();
}

TEST(RelativePath, ByComponents) {
  struct Case {
    const char* file;
    const char* base;
    std::optional<std::string> expected;
  } cases[] = {
      {"/out/src/a.ts", "/out/dir", "../src/a.ts"},
      {"/out/src/a.ts", "/out", "src/a.ts"},
      {"/out/a.ts", "/out/dir/deeper", "../../a.ts"},
      {"/a/b", "/a/b", ""},
      {"/a/b", "/a/b/c", ".."},
      {"src/a.ts", "out", "../src/a.ts"},
      {"/abs/a.ts", "rel/dir", "/abs/a.ts"},
      {"rel/a.ts", "/abs", std::nullopt},
      {"/x/a.ts", "/x/../y", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(relative_path(c.file, c.base), c.expected) << c.file;
}

TEST(PrintMaps, PreambleShiftsTheMappings) {
  const char* code = "let a = 1;\nfoo(a);\n";
  auto plain = map_of(compile(code, "/w/a.js", R"({"sourceMaps": true})"));
  auto two_lines =
      map_of(compile(code, "/w/a.js",
                     R"({"sourceMaps": true, "jsc": {"output": {"preamble": "/*a*/\r\n//b\n"}}})"));
  auto same_line = map_of(compile(
      code, "/w/a.js", R"({"sourceMaps": true, "jsc": {"output": {"preamble": "/* é😀 */"}}})"));
  ASSERT_FALSE(plain.tokens.empty());
  ASSERT_EQ(two_lines.tokens.size(), plain.tokens.size());
  ASSERT_EQ(same_line.tokens.size(), plain.tokens.size());
  for (size_t i = 0; i < plain.tokens.size(); ++i) {
    const sourcemap::Token& t = plain.tokens[i];
    EXPECT_EQ(two_lines.tokens[i].dst_line, t.dst_line + 2);
    EXPECT_EQ(two_lines.tokens[i].dst_col, t.dst_col);
    EXPECT_EQ(same_line.tokens[i].dst_line, t.dst_line);
    // "/* é😀 */" is 9 UTF-16 code units.
    EXPECT_EQ(same_line.tokens[i].dst_col, t.dst_col + (t.dst_line == 0 ? 9 : 0));
    EXPECT_EQ(same_line.tokens[i].src_col, t.src_col);
  }
}

TEST(PrintMaps, PreambleThenCommentsThenShebang) {
  auto out = compile("#!/usr/bin/env node\n// first\nrun();\n", "/w/a.js",
                     R"({"jsc": {"output": {"preamble": "/* p */\n"}}})");
  ASSERT_TRUE(out.output) << out.error_chain;
  EXPECT_EQ(out.output->code, "/* p */\n#!/usr/bin/env node\n// first\nrun();\n");
}

TEST(PrintMaps, SourceEntriesAndColumns) {
  const char* code = "export const answer = compute(1, 2) + other;\n";
  auto by_name =
      map_of(compile(code, "/w/a.js", R"({"sourceMaps": true, "sourceFileName": "virtual.js"})"));
  EXPECT_EQ(by_name.sources, std::vector<std::string>{"virtual.js"});

  auto relative =
      map_of(compile(code, "/out/src/a.ts", R"({"sourceMaps": true, "outputPath": "/out/dir"})"));
  EXPECT_EQ(relative.sources, std::vector<std::string>{"../src/a.ts"});
  auto absolute =
      map_of(compile(code, "/out/src/a.ts", R"({"sourceMaps": true, "outputPath": "out/dir"})"));
  EXPECT_EQ(absolute.sources, std::vector<std::string>{"/out/src/a.ts"});
  auto anon = map_of(compile(code, "", R"({"sourceMaps": true, "outputPath": "/out"})"));
  EXPECT_EQ(anon.sources, std::vector<std::string>{"<anon>"});

  auto columns = map_of(compile(code, "/w/a.js", R"({"sourceMaps": true})"));
  auto lines =
      map_of(compile(code, "/w/a.js", R"({"sourceMaps": true, "emitSourceMapColumns": false})"));
  EXPECT_GT(columns.tokens.size(), 3u);
  ASSERT_EQ(lines.tokens.size(), 1u);
  EXPECT_EQ(lines.tokens[0], columns.tokens[0]);

  // Names are the identifiers' source texts; sources content is the file.
  EXPECT_EQ(columns.names, (std::vector<std::string>{"answer", "compute", "other"}));
  ASSERT_EQ(columns.sources_content.size(), 1u);
  EXPECT_EQ(columns.sources_content[0], code);
  auto no_content =
      map_of(compile(code, "/w/a.js", R"({"sourceMaps": true, "inlineSourcesContent": false})"));
  EXPECT_TRUE(no_content.sources_content.empty());
}

// The name a mapping carries is the identifier at its source position: names
// close together, far apart (a long literal between them), after a character
// that is not ASCII (columns in UTF-16 units), on lines one after another and
// further apart, with and without such characters, met out of line order
// (class fields moved into the constructor), past names printed nowhere
// (imports of types only), and so many that the table of names grows, in
// one file and then in the next (the table is kept between prints, but not
// when it grew very large).
TEST(PrintMaps, NamesAtTheirPositions) {
  constexpr const char* kJs = R"({"sourceMaps": true})";
  constexpr const char* kFieldsMoved =
      R"({"sourceMaps": true, "jsc": {"parser": {"syntax": "typescript"},
          "transform": {"useDefineForClassFields": false}}})";
  const std::string e = "\xC3\xA9";
  auto many = [](int count) {
    std::string code = "let n0 = 0";
    for (int i = 1; i < count; ++i)
      code += ", n" + std::to_string(i) + " = n" + std::to_string(i / 2);
    return code + ";\n";
  };
  const std::pair<std::string, const char*> cases[] = {
      {"let first = second + third;\nfoo(first.bar, { third });\n", kJs},
      {"const a = 1;\nconst s = \"" + std::string(4000, 'x') + "\";\nlet b = a;\n", kJs},
      {"const " + e + "t" + e + " = 1; /* \xF0\x9F\x98\x80 */ let ok = " + e + "t" + e + " + ok;\n",
       kJs},
      {"const " + e + " = 1, b = 2;\nlet ok = b +\n  " + e + " + b;\n\n\n// " + e + e +
           "\nfoo(ok,\n  " + e + ", b);\n",
       kJs},
      {"import { A, B, C, D, E, F, G, H } from 'm';\nlet x: A = run(x, y);\n", kFieldsMoved},
      {"class A {\n  " + e + "x = " + e + ";\n  y = b;\n  constructor() {\n    run(" + e +
           ", b);\n  }\n}\n",
       kFieldsMoved},
      {many(3000), kJs},
      {many(100), kJs},
      {many(40), kJs},
  };
  for (const auto& [code, config] : cases) {
    auto map = map_of(compile(code, "/w/a.ts", config));
    std::vector<std::string_view> lines;
    for (size_t at = 0; at < code.size();) {
      size_t end = code.find('\n', at);
      lines.push_back(std::string_view(code).substr(at, end - at));
      at = end + 1;
    }
    size_t named = 0;
    for (const sourcemap::Token& t : map.tokens) {
      if (!t.has_name()) continue;
      ++named;
      ASSERT_LT(t.src_line, lines.size());
      std::string_view line = lines[t.src_line];
      // The byte offset of the UTF-16 column.
      size_t byte = 0;
      for (uint32_t units = 0; units < t.src_col && byte < line.size();) {
        auto lead = static_cast<unsigned char>(line[byte]);
        size_t len = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        units += len == 4 ? 2 : 1;
        byte += len;
      }
      const std::string& name = map.names[t.name_id];
      EXPECT_EQ(line.substr(byte, name.size()), name) << code;
    }
    EXPECT_GE(named, 3u) << code;
    // Each text once.
    std::set<std::string> distinct(map.names.begin(), map.names.end());
    EXPECT_EQ(distinct.size(), map.names.size()) << code;
  }
}

// Names added out of order, and more than one at a position: the last wins,
// also where the first name out of order comes after many in order and
// lands beside a name at its own position. The second table takes the room
// the first gave back, and starts empty.
TEST(PrintMaps, NameTableOrderAndRepeats) {
  using Items = std::vector<std::pair<uint32_t, std::string>>;
  const std::pair<Items, Items> cases[] = {
      {{{5, "a"}, {5, "b"}, {3, "c"}, {9, "d"}, {3, "e"}, {5, "f"}, {1, "g"}},
       {{1, "g"}, {3, "e"}, {5, "f"}, {9, "d"}}},
      {{{1, "a"}, {3, "b"}, {5, "c"}, {7, "d"}, {5, "e"}, {8, "f"}, {7, "g"}},
       {{1, "a"}, {3, "b"}, {5, "e"}, {7, "g"}, {8, "f"}}},
  };
  for (const auto& [added, want] : cases) {
    for (int round = 0; round < 2; ++round) {
      SourceMapNames names;
      EXPECT_TRUE(names.empty());
      for (const auto& [pos, text] : added) names.add(BytePos(pos), Atom(text));
      names.finish();
      Items got;
      for (const auto& [pos, atom] : names) got.emplace_back(pos.value, atom.str());
      EXPECT_EQ(got, want);
      EXPECT_EQ(names.find(BytePos(4)), nullptr);
      EXPECT_EQ(names.at(BytePos(want.back().first)), Atom(want.back().second));
    }
  }
}

// The names of segments asked for in any order: forward by one name, past
// many, back before the last, the same position again, and between names.
TEST(PrintMaps, NamesOfSegmentsInAnyOrder) {
  SourceMap cm;
  std::string text;
  for (char c = 'a'; c <= 'z'; ++c) text += std::string(1, c) + " ";
  SourceFilePtr file =
      cm.new_source_file(std::make_shared<const FileName>(FileName::real("/w/a.js")), text);
  SourceMapNames names;
  for (uint32_t i = 0; i < 26; ++i)
    names.add(file->start_pos() + 2 * i, Atom(std::string(1, static_cast<char>('a' + i))));
  names.finish();
  // Offsets into the text; odd ones fall between names.
  const uint32_t order[] = {0, 2, 4, 40, 6, 6, 7, 50, 48, 30, 31, 32, 0, 51, 44, 2};
  std::vector<codegen::SrcmapEntry> entries;
  for (uint32_t k = 0; k < std::size(order); ++k)
    entries.push_back({file->start_pos() + order[k], 0, 2 * k});
  OutputMapSettings settings;
  settings.source_map_names = &names;
  SourceMapDoc doc = build_output_map(cm, entries, settings);
  // A print writes the segments as it reads the entries: the same text.
  EXPECT_EQ(encode_output_mappings(cm, entries, settings), doc.map.encode_mappings());
  ASSERT_EQ(doc.map.tokens.size(), std::size(order));
  for (size_t k = 0; k < std::size(order); ++k) {
    const sourcemap::Token& t = doc.map.tokens[k];
    EXPECT_EQ(t.src_col, order[k]);
    if (order[k] % 2) {
      EXPECT_FALSE(t.has_name()) << order[k];
    } else {
      ASSERT_TRUE(t.has_name()) << order[k];
      EXPECT_EQ(doc.map.names[t.name_id], std::string(1, static_cast<char>('a' + order[k] / 2)));
    }
  }
}

// Sources in order of first use, one per name however many files share it,
// past the few found by a look along the list.
TEST(PrintMaps, ManySourcesEachOnce) {
  SourceMap cm;
  std::vector<SourceFilePtr> files;
  for (int i = 0; i < 14; ++i)
    files.push_back(cm.new_source_file(
        std::make_shared<const FileName>(FileName::real("/w/f" + std::to_string(i % 11) + ".js")),
        "x;\n"));
  const size_t order[] = {0, 1, 0, 2, 3, 4, 5, 6, 7, 0, 8, 9, 10, 11, 3, 12, 13, 10, 1};
  std::vector<codegen::SrcmapEntry> entries;
  for (uint32_t k = 0; k < std::size(order); ++k)
    entries.push_back({files[order[k]]->start_pos(), k, 0});
  SourceMapDoc doc = build_output_map(cm, entries, OutputMapSettings{});
  EXPECT_EQ(encode_output_mappings(cm, entries, OutputMapSettings{}), doc.map.encode_mappings());
  std::vector<std::string> want;
  for (int i = 0; i < 11; ++i) want.push_back("/w/f" + std::to_string(i) + ".js");
  EXPECT_EQ(doc.map.sources, want);
  ASSERT_EQ(doc.map.tokens.size(), std::size(order));
  for (size_t k = 0; k < std::size(order); ++k)
    EXPECT_EQ(doc.map.tokens[k].src_id, order[k] % 11) << k;
}

TEST(PrintMaps, JsonFieldsInTheirOrder) {
  auto out = compile("1;\n", "/w/a.js", R"({"sourceMaps": true, "sourceRoot": "/root/"})");
  ASSERT_TRUE(out.output && out.output->map) << out.error_chain;
  EXPECT_EQ(*out.output->map,
            R"({"version":3,"sources":["/w/a.js"],"sourceRoot":"/root/","sourcesContent":["1;\n"],)"
            R"("names":[],"mappings":"AAAA"})");
  auto bare = compile("1;\n", "/w/a.js", R"({"sourceMaps": true, "inlineSourcesContent": false})");
  EXPECT_EQ(*bare.output->map,
            R"({"version":3,"sources":["/w/a.js"],"names":[],"mappings":"AAAA"})");
}

// Source and name lists are copied whole when nothing in them needs an
// escape, and written escaped otherwise (an input map's names may hold any
// text): both ways give what the JSON writer gives item by item.
TEST(PrintMaps, NameListsEscapedOnlyWhenNeeded) {
  const std::string long_name(40, 'n');
  const std::vector<std::vector<std::string>> cases = {
      {},
      {""},
      {"a", "b\xC3\xA9", long_name, "\x7F", "$_"},
      {long_name + "\"", "x"},
      {"x", "a\\b"},
      {long_name, std::string("a\0b", 3), "\n\t"},
      {"\"\"", "x"},
      {long_name + "\x1F" + long_name},
  };
  for (const auto& names : cases) {
    SourceMapDoc doc;
    doc.map.sources = names;
    doc.map.names = names;
    std::string list = "[";
    for (size_t i = 0; i < names.size(); ++i) {
      if (i) list += ',';
      json::write_string(list, names[i]);
    }
    list += ']';
    EXPECT_EQ(write_map_json(doc),
              R"({"version":3,"sources":)" + list + R"(,"names":)" + list + R"(,"mappings":""})")
        << list;
  }
}

TEST(PrintMaps, InlineMapsAndBadSettings) {
  const char* code = "let a = 1;\n";
  auto separate = compile(code, "/w/a.js", R"({"sourceMaps": true})");
  auto inline_map = compile(code, "/w/a.js", R"({"sourceMaps": "inline"})");
  ASSERT_TRUE(separate.output && inline_map.output) << inline_map.error_chain;
  EXPECT_FALSE(inline_map.output->map);
  const std::string prefix = "\n//# sourceMappingURL=data:application/json;base64,";
  ASSERT_EQ(inline_map.output->code.substr(0, separate.output->code.size()), separate.output->code);
  std::string tail = inline_map.output->code.substr(separate.output->code.size());
  ASSERT_EQ(tail.substr(0, prefix.size()), prefix);
  EXPECT_EQ(base64_decode(tail.substr(prefix.size())), *separate.output->map);

  for (const char* bad : {R"({"sourceMaps": "yes"})", R"({"sourceMaps": ""})"}) {
    auto out = compile(code, "/w/a.js", bad);
    EXPECT_EQ(out.error, "Source map must be true, false or inline") << bad;
  }
}

TEST(PrintMaps, HiddenFilesGiveNoSources) {
  Globals globals;
  auto g = GLOBALS.enter(globals);
  SourceMap cm;
  auto file = [&](FileName name) {
    return cm.new_source_file(std::make_shared<const FileName>(std::move(name)), "abc\n");
  };
  auto real = file(FileName::real("/w/a.js"));
  auto custom = file(FileName::custom("<generated>"));
  auto internal = file(FileName::internal("helpers"));
  auto visible = file(FileName::custom("shown"));
  std::vector<codegen::SrcmapEntry> entries = {
      {real->start_pos() + 1, 0, 0},
      {custom->start_pos(), 0, 4},
      {internal->start_pos(), 0, 8},
      {visible->start_pos() + 2, 1, 0},
      {BytePos(BytePos::kReservedStart), 1, 3},
      {BytePos(0), 0, 0},
      {BytePos(0xFFFFFFFFu), 2, 1},
  };
  OutputMapSettings settings;
  SourceMapDoc doc = build_output_map(cm, entries, settings);
  EXPECT_EQ(encode_output_mappings(cm, entries, settings), doc.map.encode_mappings());
  EXPECT_EQ(doc.map.sources, (std::vector<std::string>{"/w/a.js", "shown"}));
  ASSERT_EQ(doc.map.tokens.size(), 3u);
  EXPECT_EQ(doc.map.tokens[0], (sourcemap::Token{0, 0, 0, 1, 0, sourcemap::Token::kNone}));
  EXPECT_EQ(doc.map.tokens[1], (sourcemap::Token{1, 0, 0, 2, 1, sourcemap::Token::kNone}));
  // A generated position maps to the start of the current source.
  EXPECT_EQ(doc.map.tokens[2], (sourcemap::Token{2, 1, 0, 0, 1, sourcemap::Token::kNone}));
}

TEST(PrintMaps, ExtraOutputsBecomeOneJsonObject) {
  Globals globals;
  auto g = GLOBALS.enter(globals);
  SourceMap cm;
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  ast::Program program(ast::Module{});
  PrintRequest req;
  EXPECT_FALSE(Compiler::print(cm, program, req)->output);
  req.extra_outputs = json::Object{{"__quarn_isolated_declarations__", json::Value("x;\n")}};
  EXPECT_EQ(Compiler::print(cm, program, req)->output,
            R"({"__quarn_isolated_declarations__":"x;\n"})");
}

TEST(ComposeMaps, TracesEachRangeThroughTheInputMap) {
  // The input map: generated line 0 has segments at 0 (source 1:4) and 6
  // (source 2:0, name 0); line 1 one at 2.
  SourceMapDoc input;
  input.map.sources = {"orig.ts"};
  input.map.names = {"value"};
  input.map.file = "mid.js";
  input.debug_id = "id-1";
  input.map.tokens = {{0, 0, 1, 4, 0, sourcemap::Token::kNone},
                      {0, 6, 2, 0, 0, 0},
                      {1, 2, 5, 5, 0, sourcemap::Token::kNone}};
  // The output: its line 0 comes from input line 1 column 0, its line 3 from
  // input line 0 columns 4 and 8.
  SourceMapDoc output;
  output.map.sources = {"mid.js"};
  output.map.tokens = {{0, 0, 1, 0, 0, sourcemap::Token::kNone},
                       {3, 10, 0, 4, 0, sourcemap::Token::kNone},
                       {3, 20, 0, 8, 0, sourcemap::Token::kNone}};
  SourceMapDoc composed = compose_with_input_map(output, input);
  EXPECT_EQ(composed.map.sources, input.map.sources);
  EXPECT_EQ(composed.map.names, input.map.names);
  EXPECT_EQ(composed.map.file, "mid.js");
  EXPECT_EQ(composed.debug_id, "id-1");
  std::vector<sourcemap::Token> expected = {
      {0, 2, 5, 5, 0, sourcemap::Token::kNone},   // input 1:2 within output 0:0's range
      {3, 10, 1, 4, 0, sourcemap::Token::kNone},  // [0:4, 0:8) inside input [0:0, 0:6)
      {3, 12, 2, 0, 0, 0},                        // ... and input [0:6, end)
      {3, 20, 2, 0, 0, 0},                        // [0:8, end) inside input [0:6, end)
  };
  EXPECT_EQ(composed.map.tokens, expected);
  EXPECT_NE(write_map_json(composed).find("\"file\":\"mid.js\""), std::string::npos);
  EXPECT_NE(write_map_json(composed).find("\"debug_id\":\"id-1\""), std::string::npos);
}

TEST(ComposeMaps, OutputPositionsFromOneSourcePositionAllTrace) {
  SourceMapDoc input;
  input.map.sources = {"orig.ts"};
  input.map.tokens = {{0, 0, 7, 1, 0, sourcemap::Token::kNone},
                      {0, 5, 8, 2, 0, sourcemap::Token::kNone}};
  // Output 2:4 and 2:14 both come from input 0:3 (say a key and a value made
  // with the key's span); output 4:0 from input 0:5.
  SourceMapDoc output;
  output.map.sources = {"mid.js"};
  output.map.tokens = {{2, 4, 0, 3, 0, sourcemap::Token::kNone},
                       {2, 14, 0, 3, 0, sourcemap::Token::kNone},
                       {4, 0, 0, 5, 0, sourcemap::Token::kNone}};
  std::vector<sourcemap::Token> expected = {
      {2, 4, 7, 1, 0, sourcemap::Token::kNone},
      {2, 14, 7, 1, 0, sourcemap::Token::kNone},
      {4, 0, 8, 2, 0, sourcemap::Token::kNone},
  };
  EXPECT_EQ(compose_with_input_map(output, input).map.tokens, expected);
}

}  // namespace
}  // namespace quarn::driver
