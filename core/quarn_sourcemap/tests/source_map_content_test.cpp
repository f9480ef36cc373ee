/*
 * Runs JSON inputs through one helper that parses the text, reads the source map content from it
 * and builds the map, then compares the result with an exact token count or message. The content
 * may be an object or a string that itself holds JSON text. Failures of reading and of building
 * come back through the same result, so a case needn't say which step refuses its input.
 */
#include "quarn/sourcemap/source_map_content.h"

#include <gtest/gtest.h>

namespace quarn {
namespace {

Result<sourcemap::SourceMap, Error> build(const char* json_text) {
  auto v = json::parse(json_text);
  EXPECT_TRUE(v.is_ok()) << json_text;
  auto content = QUARN_TRY(SourceMapContent::from_json(*v));
  return content.build_source_map();
}

// `AAAA;;AACA` makes two tokens because the empty middle line yields none. In `AAAAA` the fifth
// field selects name 0, which an empty name list cannot satisfy.
TEST(SourceMapContent, Forms) {
  struct Case {
    const char* json;
    const char* error;  // nullptr: builds
    size_t tokens;
  } cases[] = {
      {R"({"sources":["a.js"],"names":[],"mappings":"AAAA;;AACA"})", nullptr, 2},
      {R"({"sources":["a.js"],"names":[],"mappings":"AAAAA"})", "invalid name reference: 0", 0},
      {R"({"sources":["a.js"],"names":[],"mappings":"AA"})",
       "invalid vlq segment size; expected 4 or 5, got 2", 0},
      {R"({"sources":["a.js"],"names":[],"mappings":"ACAA"})", "invalid source reference: 1", 0},
      {R"("{\"version\":3,\"sources\":[\"a\"],\"names\":[],\"mappings\":\"AAAA\"}")", nullptr, 1},
      {R"("not json")", "failed to parse sourcemap", 0},
      {R"("{\"sources\":[],\"mappings\":\"AAAA\"}")", "failed to parse sourcemap", 0},
      {"42", "data did not match any variant of untagged enum SourceMapContent", 0},
      {R"({"sources":"a.js"})", "data did not match any variant of untagged enum SourceMapContent",
       0},
  };
  for (auto c : cases) {
    auto r = build(c.json);
    if (c.error) {
      ASSERT_TRUE(r.is_err()) << c.json;
      EXPECT_EQ(r.error().message, c.error) << c.json;
    } else {
      ASSERT_TRUE(r.is_ok()) << c.json << ": " << r.error().to_string();
      EXPECT_EQ(r->tokens.size(), c.tokens);
    }
  }
}

// The null in `sourcesContent` must keep its slot as an absent entry, so that contents stay lined
// up with `sources`.
TEST(SourceMapContent, ParsedFieldsCarryOver) {
  auto r = build(R"({"sources":["a.ts"],"names":["x"],"mappings":"AAAAA","rangeMappings":"",)"
                 R"("file":"out.js","sourceRoot":"/r","sourcesContent":[null]})");
  ASSERT_TRUE(r.is_ok()) << r.error().message;
  EXPECT_EQ(r->file, "out.js");
  EXPECT_EQ(r->source_root, "/r");
  EXPECT_EQ(r->names, std::vector<std::string>{"x"});
  ASSERT_EQ(r->sources_content.size(), 1u);
  EXPECT_FALSE(r->sources_content[0]);
  EXPECT_EQ(r->tokens[0].name_id, 0u);
  // The reader's own message stays available as the cause.
  auto bad = build(R"("not json")");
  ASSERT_TRUE(bad.error().cause);
  EXPECT_EQ(bad.error().cause->message, "expected value at line 1 column 1");
}

}  // namespace
}  // namespace quarn
