/*
 * Reads JSON texts into JscConfig, Config, Options and the rc result and compares the values or
 * the exact error texts. The record tests use read_ok for accepted text and check_cases for tables
 * of text, expected message and the roads meant. read_options and read_rc are run as a whole, so
 * their errors also carry a position or a cause. The environment test changes variables of the
 * process and puts them back at the end, so it must not run beside other tests in the same
 * process.
 */
#include "quarn/compiler_base/config.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include "helpers.h"

namespace quarn::options {
namespace {

using namespace testing;

// The 13 names stand in the order of the array form of Config: jsc is fourth and error eleventh,
// just as in the 13-element arrays below. A new field changes this text and those lengths.
constexpr const char* kConfigKeys =
    "expected one of `env`, `test`, `exclude`, `jsc`, `module`, `minify`, `inputSourceMap`, "
    "`sourceMaps`, `inlineSourcesContent`, `emitSourceMapColumns`, `error`, `isModule`, "
    "`$schema`";

// Large maps take the indexed road: repeated keys must still keep their first place.
TEST(JscConfig, LargePathsMapKeepsFirstPositions) {
  // The text holds k0 to k19999 once each and then k7 and k19999 again. The size must stay 20000,
  // with the later values in the old places.
  std::string text = R"({"paths": {)";
  constexpr int kKeys = 20000;
  for (int k = 0; k < kKeys; ++k) text += "\"k" + std::to_string(k) + "\": [\"a\"], ";
  text += R"("k7": ["late"], "k19999": ["last"]}})";
  auto paths = read_ok<JscConfig>(text).paths;
  ASSERT_EQ(paths.size(), static_cast<size_t>(kKeys));
  EXPECT_EQ(paths.entries[7].first, "k7");
  EXPECT_EQ(paths.entries[7].second, std::vector<std::string>{"late"});
  EXPECT_EQ(paths.entries[kKeys - 1].second, std::vector<std::string>{"last"});
  ASSERT_NE(paths.find("k12345"), nullptr);
  EXPECT_EQ(paths.find("missing"), nullptr);
}

TEST(JscConfig, FormsAndRejections) {
  EXPECT_EQ(read_ok<JscConfig>("{}"), JscConfig{});
  auto loose = read_ok<JscConfig>(R"({"loose": null})");
  EXPECT_FALSE(loose.loose);
  // A keeps its first place but takes its later value, so the entries are A with z and then B with
  // y.
  auto paths = read_ok<JscConfig>(R"({"paths": {"A": ["x"], "B": ["y"], "A": ["z"]}})").paths;
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_EQ(paths.entries[0], (std::pair<std::string, std::vector<std::string>>{"A", {"z"}}));
  EXPECT_EQ(paths.entries[1].first, "B");
  // An array fills the fields by position: null for assumptions, then parser. Missing places at
  // the end take their defaults.
  auto arr = read_ok<JscConfig>(R"([null, {"syntax": "typescript"}])");
  EXPECT_FALSE(arr.assumptions);
  ASSERT_TRUE(arr.parser);
  EXPECT_TRUE(arr.parser->typescript());
  EXPECT_EQ(read_ok<JscConfig>(R"({"baseUrl": ""})"), JscConfig{});
  // The last value of a case names the roads it applies to. A repeated key fails as text and as
  // buffered input but passes as a tree. An array of 15 for 14 fields fails on the buffered and
  // the tree road with different messages.
  check_cases<JscConfig>({
      {"null", "invalid type: null, expected struct JscConfig", kAll},
      {R"({"baseUrl": null})", "invalid type: null, expected path string", kAll},
      {R"({"paths": {"a": "x"}})", "invalid type: string \"x\", expected a sequence", kAll},
      {R"({"paths": {"a": [1]}})", "invalid type: integer `1`, expected a string"},
      {R"({"paths": null})", "invalid type: null, expected a map"},
      {R"({"experimental": null})", "invalid type: null, expected struct JscExperimental"},
      {R"({"lints": null})", "invalid type: null, expected struct LintConfig"},
      {R"({"output": null})", "invalid type: null, expected struct JscOutputConfig"},
      {R"({"output": {"charset": "UTF8"}})", "unknown variant `UTF8`, expected `utf8` or `ascii`"},
      {R"({"Loose": true})",
       "unknown field `Loose`, expected one of `assumptions`, `parser`, `transform`, "
       "`externalHelpers`, `target`, `loose`, `keepClassNames`, `baseUrl`, `paths`, `minify`, "
       "`experimental`, `lints`, `preserveAllComments`, `output`",
       kAll},
      {R"({"loose": true, "loose": true})", "duplicate field `loose`", kText | kBuffered},
      {R"({"loose": true, "loose": true})", "ok", kTree},
      {"[null,null,null,null,null,null,null,\"\",{},null,{},{},null,{},1]",
       "invalid length 15, expected 14 elements in sequence", kBuffered},
      {"[null,null,null,null,null,null,null,\"\",{},null,{},{},null,{},1]",
       "invalid length 15, expected fewer elements in array", kTree},
  });
}

TEST(Config, FormsAndRejections) {
  EXPECT_EQ(read_ok<Config>("{}"), Config{});
  EXPECT_FALSE(read_ok<Config>(R"({"test": null})").test);
  // A named string, because the table below takes only its c_str(), which must stay valid until
  // check_cases returns.
  std::string unknown = std::string("unknown field `foo`, ") + kConfigKeys;
  // As an array, Config must reach its 13th place. Arrays of 3 and of 12 elements both report
  // length 12, the index of the missing last place and not the count given; 13 elements pass and
  // 14 are too many. A pattern that does not compile shows up as the FileMatcher message, since
  // the untagged read hides the regex error.
  check_cases<Config>({
      {R"({"foo": 1})", unknown.c_str(), kAll},
      {R"({"exclude": "["})", "data did not match any variant of untagged enum FileMatcher", kAll},
      {R"({"test": 5})", "data did not match any variant of untagged enum FileMatcher"},
      {R"({"test": {}})", "data did not match any variant of untagged enum FileMatcher"},
      {R"({"test": ["a", ["("]]})", "data did not match any variant of untagged enum FileMatcher"},
      {R"({"isModule": "Unknown"})",
       "invalid value: string \"Unknown\", expected a boolean or the string 'unknown'", kAll},
      {R"({"isModule": 1})",
       "invalid type: integer `1`, expected a boolean or the string 'unknown'"},
      {R"({"error": {}})", "missing field `filename`", kAll},
      {R"({"error": []})", "invalid length 0, expected struct ErrorConfig with 1 element", kAll},
      {R"({"error": null})", "invalid type: null, expected struct ErrorConfig"},
      {R"({"error": {"filename": true, "x": 1}})", "unknown field `x`, expected `filename`"},
      {R"({"minify": {}})", "invalid type: map, expected a boolean", kAll},
      {R"({"inputSourceMap": 1})",
       "data did not match any variant of untagged enum InputSourceMap"},
      {R"({"sourceMaps": null, "sourceMaps": 1})", "duplicate field `sourceMaps`",
       kText | kBuffered},
      {R"({"sourceMaps": []})", "data did not match any variant of untagged enum SourceMapsConfig"},
      {R"({"$schema": 1})", "invalid type: integer `1`, expected a string"},
      {"[{}, null, null]", "invalid length 12, expected struct Config with 13 elements", kAll},
      {"[null,null,null,{},null,null,null,null,null,null,{\"filename\":null},null]",
       "invalid length 12, expected struct Config with 13 elements", kAll},
      {"[null,null,null,{},null,null,null,null,null,null,{\"filename\":null},null,null]", "ok",
       kAll},
      {"[null,null,null,{},null,null,null,null,null,null,{\"filename\":null},null,null,1]",
       "invalid length 14, expected 13 elements in sequence", kBuffered},
  });
  // filename may be null but not absent: {"error": {}} fails above.
  auto e = read_ok<Config>(
      R"({"error": {"filename": null}, "isModule": "unknown", "inputSourceMap": "inline"})");
  EXPECT_FALSE(e.error.filename);
  EXPECT_EQ(e.is_module, IsModule::Unknown);
  EXPECT_EQ(e.input_source_map->text, "inline");
  EXPECT_EQ(read_ok<Config>(R"({"sourceMaps": "anything"})").source_maps->text, "anything");
}

TEST(Config, FileMatchers) {
  struct {
    const char* matcher;
    const char* file;
    bool matches;
  } cases[] = {
      {R"("\\.tsx?$")", "a/b.ts", true},
      {R"("\\.tsx?$")", "x/y.tsx", true},
      {R"("\\.tsx?$")", "x.tsx.map", false},
      {R"("\\.ts")", "x.tsx.map", true},  // not anchored unless it says so
      {R"([null, "\\.js$"])", "a.js", true},
      {R"([null])", "a.js", false},
      {R"([["^src/"], "\\.css$"])", "src/a.js", true},
      {R"([])", "a.js", false},
  };
  for (auto& c : cases) {
    auto cfg = read_ok<Config>(std::string(R"({"test": )") + c.matcher + "}");
    ASSERT_TRUE(cfg.test) << c.matcher;
    EXPECT_EQ(cfg.test->matches(c.file), c.matches) << c.matcher << " " << c.file;
  }
}

TEST(Options, DefaultsAndCopies) {
  auto res = read_options("{}");
  ASSERT_TRUE(res) << res.error();
  const Options& o = *res;
  EXPECT_FALSE(o.cwd.empty());
  EXPECT_EQ(o.filename, "");
  // Compared with the function and not with a fixed name, so the result does not depend on the
  // environment the tests run in.
  EXPECT_EQ(o.env_name, env_name_from_environment());
  EXPECT_TRUE(o.quarnrc);
  EXPECT_EQ(o.root_mode, RootMode::Root);
  EXPECT_FALSE(o.experimental.error_format);
  EXPECT_FALSE(o.top_level_mark);
  EXPECT_EQ(o.config, Config{});

  // sourceMaps is kept by Options itself and config stays without it, whereas test and
  // inputSourceMap go to config.
  auto sm = read_options(R"({"sourceMaps": true, "test": "\\.js$", "inputSourceMap": "x"})");
  ASSERT_TRUE(sm);
  EXPECT_TRUE(sm->source_maps->flag);
  EXPECT_FALSE(sm->config.source_maps);
  // for_call returns a changed copy: it sets the filename and replaces the input source map, here
  // with nothing. The checks on sm show that the original keeps its empty filename and its x.
  Options call = sm->for_call("a.js", std::nullopt);
  EXPECT_EQ(call.filename, "a.js");
  EXPECT_FALSE(call.config.input_source_map);
  EXPECT_EQ(sm->filename, "");
  EXPECT_EQ(sm->config.input_source_map->text, "x");
  // The compiled pattern is shared, not compiled again.
  EXPECT_EQ(call.config.test->regex.get(), sm->config.test->regex.get());
  EXPECT_EQ(sm->for_call("b.js", std::string("{}")).config.input_source_map->text, "{}");

  auto caller = read_options(R"({"caller": {"name": "x", "version": 1}, "experimental": []})");
  ASSERT_TRUE(caller);
  EXPECT_EQ(caller->caller->name, "x");
  auto up = read_options(R"({"rootMode": {"upward": null}, "configFile": false})");
  ASSERT_TRUE(up);
  EXPECT_EQ(up->root_mode, RootMode::Upward);
  EXPECT_FALSE(up->config_file->flag);
}

TEST(Options, EnvironmentName) {
  const char* saved_quarn = std::getenv("QUARN_ENV");
  const char* saved_node = std::getenv("NODE_ENV");
  // Copied at once, as a later setenv may invalidate the pointers getenv returned.
  std::string keep_quarn = saved_quarn ? saved_quarn : "", keep_node = saved_node ? saved_node : "";
  // Set but empty still counts as set, so the name is empty and NODE_ENV is not used.
  setenv("QUARN_ENV", "", 1);
  setenv("NODE_ENV", "production", 1);
  EXPECT_EQ(read_options("{}")->env_name, "");
  // A variable that does not hold UTF-8 text counts as not set.
  setenv("QUARN_ENV", "\xff", 1);
  EXPECT_EQ(read_options("{}")->env_name, "production");
  // c0 af is an overlong encoding of a slash and therefore not valid UTF-8. With neither variable
  // usable, the name falls back to development.
  setenv("NODE_ENV", "\xc0\xaf", 1);
  EXPECT_EQ(read_options("{}")->env_name, "development");
  setenv("NODE_ENV", "production", 1);
  unsetenv("QUARN_ENV");
  EXPECT_EQ(read_options("{}")->env_name, "production");
  unsetenv("NODE_ENV");
  EXPECT_EQ(read_options("{}")->env_name, "development");
  EXPECT_EQ(read_options(R"({"envName": "test"})")->env_name, "test");
  // Both variables are unset at this point, so only those that had a value need restoring.
  if (saved_quarn) setenv("QUARN_ENV", keep_quarn.c_str(), 1);
  if (saved_node) setenv("NODE_ENV", keep_node.c_str(), 1);
}

TEST(Options, FailuresInTheirOrder) {
  // Columns show when a fault was found. The own key cwd fails at its value, column 17 in {"x": 1,
  // "cwd": 5}, and a repeated cwd at the closing quote of the second key. Unknown keys and faults
  // of the configuration are placed just past the end of the text: {"Cwd": "a"} has 12 characters
  // and gives column 13.
  struct {
    const char* text;
    const char* message;
  } cases[] = {
      {R"({"cwd": "a", "cwd": "b"})", "duplicate field `cwd` at line 1 column 18"},
      {R"({"jsc": {}, "jsc": {}})", "duplicate field `jsc` at line 1 column 23"},
      {R"({"Cwd": "a"})", "unknown field `Cwd` at line 1 column 13"},
      {R"({"x": 1, "y": 2})", "unknown field `x` at line 1 column 17"},
      // The unknown key comes last: after a fault of the configuration...
      {R"({"x": 1, "jsc": 5})",
       "invalid type: integer `5`, expected struct JscConfig at line 1 column 19"},
      // ...and after a fault of an own key, which is met at once.
      {R"({"x": 1, "cwd": 5})",
       "invalid type: integer `5`, expected path string at line 1 column 17"},
      {"[]", "invalid type: sequence, expected struct Options at line 1 column 1"},
      {R"({"caller": {}})", "missing field `name` at line 1 column 14"},
      {R"({"caller": []})",
       "invalid length 0, expected struct CallerOptions with 1 element at line 1 column 14"},
      {R"({"caller": {"name": 1}})",
       "invalid type: integer `1`, expected a string at line 1 column 21"},
      {R"({"caller": 1})",
       "invalid type: integer `1`, expected struct CallerOptions at line 1 column 12"},
      {R"({"experimental": null})",
       "invalid type: null, expected struct ExperimentalOptions at line 1 column 21"},
      {R"({"experimental": {"x": 1}})",
       "unknown field `x`, expected `errorFormat` at line 1 column 21"},
      {R"({"experimental": {"errorFormat": "JSON"}})",
       "unknown variant `JSON`, expected `json` or `normal` at line 1 column 39"},
      {R"({"rootMode": "Upward"})",
       "unknown variant `Upward`, expected one of `root`, `upward`, `upward-optional` at line 1 "
       "column 21"},
      {R"({"quarnrc": "false"})",
       "invalid type: string \"false\", expected a boolean at line 1 column 19"},
      {R"({"quarnrcRoots": ["a"]})",
       "invalid type: sequence, expected path string at line 1 column 18"},
      {R"({"configFile": 1})",
       "data did not match any variant of untagged enum ConfigFile at line 1 column 17"},
      {R"({"sourceMaps": {}})",
       "data did not match any variant of untagged enum SourceMapsConfig at line 1 column 18"},
      {"{\n  \"jsc\": {\"parser\": {\"syntax\": \"ecmascript\"}}\n} x",
       "trailing characters at line 3 column 3"},
      {"{\"module\": {\"type\": \"amd\", \"x\": 1},\n \"env\": {}}",
       "unknown field `x` at line 2 column 12"},
  };
  for (auto& c : cases) {
    auto res = read_options(c.text);
    ASSERT_FALSE(res) << c.text;
    EXPECT_EQ(res.error(), c.message) << c.text;
  }
}

TEST(Rc, ReadsOneConfigurationOrAList) {
  // The leading bytes are a UTF-8 byte order mark, which read_rc accepts. The second jsc replaces
  // the first as a whole, so loose is gone; read_options refuses such a repetition.
  auto one = read_rc("\xEF\xBB\xBF{\"jsc\": {\"loose\": true}, \"jsc\": {\"target\": \"es2020\"}}");
  ASSERT_TRUE(one) << one.error().to_string();
  EXPECT_FALSE(one->is_list);
  EXPECT_FALSE(one->single.jsc.loose);  // the later value of a repeated key
  EXPECT_EQ(one->single.jsc.target, EsVersion::Es2020);

  // [{}] is too short for the array form of Config, so it is a list of one configuration.
  auto list = read_rc(R"([{}])");
  ASSERT_TRUE(list);
  EXPECT_TRUE(list->is_list);
  ASSERT_EQ(list->list.size(), 1u);

  // Thirteen fitting elements are read as one Config in array form, not as a list of thirteen.
  std::string thirteen =
      "[null,null,null,{},null,null,null,null,null,null,{\"filename\":null},null,null]";
  auto single = read_rc(thirteen);
  ASSERT_TRUE(single);
  EXPECT_FALSE(single->is_list);

  auto bad = read_rc(R"({"foo": 1})");
  ASSERT_FALSE(bad);
  // The outer message only says that the data did not fit; the field at fault is named in cause.
  EXPECT_EQ(bad.error().message, "failed to deserialize .quarnrc (json) file: unmatched data: 0:0");
  ASSERT_TRUE(bad.error().cause);
  EXPECT_EQ(bad.error().cause->message, std::string("unknown field `foo`, ") + kConfigKeys);

  auto longer = read_rc(
      R"({"jsc": {"assumptions": [true,true,true,true,true,true,true,true,true,true,true,true,true,true,true,true,true,true,true,true,true,true,true,true]}})");
  ASSERT_FALSE(longer);
  EXPECT_EQ(longer.error().cause->message, "invalid length 24, expected fewer elements in array");

  // A unit given as an empty object: accepted in the options text, not in a file.
  for (const char* text :
       {R"({"jsc": {"transform": {"decoratorVersion": {"2022-03": {}}}}})",
        R"({"env": {"mode": {"usage": {}}}})", R"({"jsc": {"output": {"charset": {"ascii": {}}}}})",
        R"({"module": {"type": "commonjs", "importInterop": {"node": {}}}})"}) {
    // Each text is read on both roads: the options road takes {} as a unit, while the file road
    // refuses it.
    EXPECT_TRUE(read_options(text)) << text;
    auto file = read_rc(text);
    ASSERT_FALSE(file) << text;
    EXPECT_EQ(file.error().cause->message, "invalid type: map, expected unit") << text;
  }
  // Inside an alternative the unit is null only, on every road.
  auto level = read_options(R"({"jsc": {"lints": {"no-new-object": [{"warning": {}}]}}})");
  ASSERT_FALSE(level);
  EXPECT_EQ(level.error(),
            "data did not match any variant of untagged enum LintRuleLevel at line 1 column 57");

  EXPECT_EQ(read_rc("  \n").error().message, "failed to deserialize empty .quarnrc (json) file");
  auto syntax = read_rc("{\n\"jsc\": }");
  ASSERT_FALSE(syntax);
  EXPECT_EQ(syntax.error().message,
            "failed to deserialize .quarnrc (json) file: syntax error: 2:8");
}

TEST(Rc, SelectsTheConfigurationForAFile) {
  auto rc = read_rc(R"([{"test": "\\.ts$", "jsc": {"loose": true}}, {"exclude": "\\.map$"}])");
  ASSERT_TRUE(rc);
  // a.ts fits both entries, as the second has no test and excludes only .map files. The first
  // match wins, which loose shows.
  auto ts = select_config_for_file(*rc, "a.ts");
  ASSERT_TRUE(ts && *ts);
  EXPECT_EQ((*ts)->jsc.loose, true);
  auto js = select_config_for_file(*rc, "a.js");
  ASSERT_TRUE(js && *js);
  EXPECT_FALSE((*js)->jsc.loose);
  // Neither entry takes this name: the first wants .ts and the second excludes .map. For a list,
  // that is an error.
  auto none = select_config_for_file(*rc, "a.js.map");
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().message, ".quarnrc exists but not matched");
  // Without a file name the result is a default Config, equal to neither entry of the list.
  auto no_name = select_config_for_file(*rc, std::nullopt);
  ASSERT_TRUE(no_name && *no_name);
  EXPECT_EQ(**no_name, Config{});
  // A single configuration that does not fit is no error, unlike a list: the call succeeds but the
  // result holds nothing, hence the two checks.
  auto single = read_rc(R"({"test": "\\.ts$"})");
  auto skipped = select_config_for_file(*single, "a.js");
  ASSERT_TRUE(skipped);
  EXPECT_FALSE(*skipped);
}

}  // namespace
}  // namespace quarn::options
