#include "quarn/sourcemap/sourcemap.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "quarn/common/cpu.h"
#include "quarn/common/json.h"

namespace quarn::sourcemap {
namespace {

TEST(Vlq, KnownVectorsAndRoundTrips) {
  struct Case {
    int64_t value;
    const char* text;
  } cases[] = {{0, "A"},
               {1, "C"},
               {-1, "D"},
               {15, "e"},
               {-15, "f"},
               {16, "gB"},
               {-16, "hB"},
               {1000, "w+B"},
               {2147483647, "+/////D"},
               {-2147483647, "//////D"}};
  std::vector<int64_t> nums;
  for (auto c : cases) {
    std::string out;
    encode_vlq(out, c.value);
    EXPECT_EQ(out, c.text) << c.value;
    ASSERT_TRUE(decode_vlq_segment(out, nums).is_ok());
    EXPECT_EQ(nums, std::vector<int64_t>{c.value});
  }
  ASSERT_TRUE(decode_vlq_segment("AAgBC", nums).is_ok());
  EXPECT_EQ(nums, (std::vector<int64_t>{0, 0, 16, 1}));
}

TEST(Vlq, MappingDeltasOfEitherSignAndEveryLength) {
  // Each field of a segment moves by the delta, from a base far from zero;
  // the mapping writer must spell it as encode_vlq does.
  constexpr int64_t kBase = 3000000;
  std::vector<int64_t> deltas = {0,    1,   -1,   15,   -15,   16,      -16,       511,
                                 -511, 512, -512, 1000, -1000, -100000, kBase - 1, -kBase};
  // Every delta on either side of the short forms' edges: one or two
  // digits, three, four.
  for (int64_t d = -600; d <= 600; ++d) deltas.push_back(d);
  for (int64_t d = 16370; d <= 16400; ++d) deltas.insert(deltas.end(), {d, -d});
  for (int64_t d : deltas) {
    auto base = static_cast<uint32_t>(kBase), at = static_cast<uint32_t>(kBase + d);
    SourceMap m;
    m.tokens = {{0, 0, base, base, base, base}, {0, 7, at, at, at, at}};
    std::string want;
    for (int64_t v : {int64_t{0}, kBase, kBase, kBase, kBase}) encode_vlq(want, v);
    want += ',';
    for (int64_t v : {int64_t{7}, d, d, d, d}) encode_vlq(want, v);
    EXPECT_EQ(m.encode_mappings(), want) << d;
  }
}

TEST(Vlq, DecodingErrors) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {{"A*", "invalid base64 character in mappings: '*'"},
               // A character beyond ASCII is named whole; a broken one as U+FFFD.
               {"A\xEF\xBB\xBF", "invalid base64 character in mappings: '\xEF\xBB\xBF'"},
               {"A\xC3", "invalid base64 character in mappings: '\xEF\xBF\xBD'"},
               {"g", "vlq value is missing its last digit"},
               {"gggggggggggA", "vlq value too large"}};
  std::vector<int64_t> nums;
  for (auto c : cases) {
    auto r = decode_vlq_segment(c.text, nums);
    ASSERT_TRUE(r.is_err()) << c.text;
    EXPECT_EQ(r.error().message, c.message);
  }
}

TEST(Mappings, DecodeChecks) {
  struct Case {
    const char* mappings;
    size_t sources, names;
    const char* error;  // nullptr: decodes
    size_t tokens;
  } cases[] = {
      {"AAAA;;AACA", 1, 0, nullptr, 2},
      {"AAAA,,C;;", 1, 0, nullptr, 2},
      {"", 0, 0, nullptr, 0},
      {"AAAAA", 1, 0, "invalid name reference: 0", 0},
      {"AA", 1, 0, "invalid vlq segment size; expected 4 or 5, got 2", 0},
      {"AAAAAA", 1, 1, "invalid vlq segment size; expected 4 or 5, got 6", 0},
      {"ACAA", 1, 0, "invalid source reference: 1", 0},
      {"ADAA", 1, 0, "invalid source reference: 4294967295", 0},
      {"H,C,S", 0, 0, "invalid mapping: generated column out of range", 0},
      {"AAAA,CADA", 1, 0, "invalid mapping: original position out of range", 0},
      {"AADA", 1, 0, "invalid mapping: original position out of range", 0},
  };
  for (auto c : cases) {
    auto r = decode_mappings(c.mappings, c.sources, c.names);
    if (c.error) {
      ASSERT_TRUE(r.is_err()) << c.mappings;
      EXPECT_EQ(r.error().message, c.error);
    } else {
      ASSERT_TRUE(r.is_ok()) << c.mappings << ": " << r.error().message;
      EXPECT_EQ(r->size(), c.tokens) << c.mappings;
    }
  }
  auto tokens = *decode_mappings("AAAA;;AACA", 1, 0);
  EXPECT_EQ(tokens[0], (Token{0, 0, 0, 0, 0, Token::kNone}));
  EXPECT_EQ(tokens[1], (Token{2, 0, 1, 0, 0, Token::kNone}));
  // Columns out of order within a line: sorted, so every token is found at
  // its own position.
  SourceMap map;
  map.tokens = *decode_mappings("K,H,C", 0, 0);
  ASSERT_EQ(map.tokens.size(), 3u);
  EXPECT_EQ(map.tokens[0].dst_col, 2u);
  EXPECT_EQ(map.tokens[2].dst_col, 5u);
  for (const Token& t : map.tokens) EXPECT_EQ(map.lookup_token(t.dst_line, t.dst_col), &t);
}

TEST(SourceMap, ReadWriteRoundTrip) {
  const char* doc =
      "{\"version\":3,\"file\":\"out.js\",\"sourceRoot\":\"/src\",\"sources\":[\"a.ts\",\"b.ts\"],"
      "\"sourcesContent\":[\"let a\",null],\"names\":[\"a\",\"b\"],"
      "\"mappings\":\"AAAA,IAAIA;ACCA,CAACC;;E\"}";
  auto map = SourceMap::from_json(doc);
  ASSERT_TRUE(map.is_ok()) << map.error().message;
  EXPECT_EQ(map->tokens.size(), 5u);
  EXPECT_EQ(map->to_json(), doc);
  const Token* t = map->lookup_token(1, 1);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->src_id, 1u);
  EXPECT_EQ(t->name_id, 1u);
  EXPECT_EQ(map->lookup_token(0, 0)->dst_col, 0u);
  EXPECT_EQ(map->lookup_token(3, 0)->dst_line, 1u);
  EXPECT_EQ(map->lookup_token(3, 5)->dst_line, 3u);
}

TEST(SourceMap, ReaderToleranceAndStrictness) {
  auto lenient = SourceMap::from_json(
      "{\"sources\":[null,\"x\"],\"mappings\":\"AAAA\",\"names\":null,\"file\":null}");
  ASSERT_TRUE(lenient.is_ok()) << lenient.error().message;
  EXPECT_EQ(lenient->sources, (std::vector<std::string>{"", "x"}));
  EXPECT_FALSE(lenient->file);
  struct Case {
    const char* doc;
    const char* message;
  } cases[] = {
      {"{\"version\":2,\"sources\":[],\"names\":[],\"mappings\":\"\"}",
       "unsupported source map version"},
      {"{\"sources\":[],\"names\":[]}", "missing field `mappings`"},
      {"{\"sources\":[1],\"mappings\":\"\"}", "\"sources\" must be a string"},
      {"{\"sources\":[],\"mappings\":\"AAAA\"}", "invalid source reference: 0"},
      {"[]", "a source map must be a JSON object"},
      {"{\"sections\":[],\"mappings\":\"\"}", "indexed source maps are not supported"},
      {"{", "EOF while parsing an object at line 1 column 2"},
  };
  for (auto c : cases) {
    auto r = SourceMap::from_json(c.doc);
    ASSERT_TRUE(r.is_err()) << c.doc;
    EXPECT_EQ(r.error().message, c.message);
  }
}

TEST(SourceMapJson, StringsEscapeAsTheJsonWriterDoes) {
  // Every byte kind that is escaped or not, on every side of the vector steps
  // and the blocks, dense and sparse (steps with no escape, or only those
  // written as two bytes); the text is appended after what the output
  // already holds.
  const std::string kinds = std::string("a\"\\\n\r\t\b\f\x01\x1f \x7f", 12) + "\xE2\x80\xA8";
  uint32_t seed = 7;
  auto next = [&] {
    seed = seed * 1103515245u + 12345u;
    return seed >> 16;
  };
  for (uint32_t density : {4u, 64u})
    for (int n = 0; n < 600; ++n) {
      size_t length = n < 500 ? static_cast<size_t>(n % 100) : 4000 + next() % 9000;
      std::string text(length, 'x');
      for (char& c : text)
        if (next() % density == 0) c = kinds[next() % (density == 4 ? kinds.size() : 8)];
      std::string want = "[";
      json::write_string(want, text);
      for (bool baseline : {false, true}) {
        // The baseline paths are those a machine without the vector extras takes.
        std::optional<cpu::BaselineOnly> only;
        if (baseline) only.emplace();
        std::string got = "[";
        append_json_string(got, text);
        ASSERT_EQ(got, want) << density << " " << n << " " << baseline;
      }
    }
}

TEST(SourceMapJson, RoomGrowsWhereEveryByteIsEscaped) {
  // Texts of one kind of byte, from none escaped to all taking six bytes,
  // after a plain lead (so that the room runs out at every place of a step),
  // across the lengths where the steps end; appended to an output that has a
  // long text and room of its own already, or none.
  for (char kind : {'x', '\n', '"', '\x01'})
    for (size_t lead : {0, 5, 32, 96, 100})
      for (size_t length : {0, 1, 15, 16, 31, 32, 33, 63, 64, 65, 171, 1024, 1025, 5000}) {
        std::string text = std::string(lead, 'x') + std::string(length, kind);
        for (size_t prefix : {0, 3000}) {
          std::string want(prefix, 'p');
          json::write_string(want, text);
          for (bool baseline : {false, true}) {
            std::optional<cpu::BaselineOnly> only;
            if (baseline) only.emplace();
            std::string got(prefix, 'p');
            if (prefix) got.reserve(100000);
            append_json_string(got, text);
            ASSERT_EQ(got, want) << int{kind} << " " << lead << " " << length << " " << prefix
                                 << " " << baseline;
          }
        }
      }
}

}  // namespace
}  // namespace quarn::sourcemap
