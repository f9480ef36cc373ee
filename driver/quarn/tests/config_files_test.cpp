// Configuration files over temporary directory trees: locating, reading,
// selecting, adjusting and merging `.quarnrc`, and the texts of their errors.
#include "quarn/driver/config_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include "support.h"

namespace quarn::driver {
namespace {

using testing::compile;
using testing::read_options_or_fail;
using testing::TempTree;

FileName real(const std::string& path) {
  return FileName::real(path);
}

// Gives a text for either outcome, so it can be streamed into an assertion that also fails on a
// successful result without a configuration.
std::string error_chain(const Result<std::optional<options::Config>, Error>& r) {
  return r.is_ok() ? std::string("no error") : r.error().to_string();
}

// Decorators default to false here, as for a parser written by hand; the built-in entries turn
// them on.
Syntax ts(bool tsx, bool dts = false, bool no_ambiguous = false, bool decorators = false) {
  TsSyntax s;
  s.tsx = tsx;
  s.decorators = decorators;
  s.dts = dts;
  s.disallow_ambiguous_jsx_like = no_ambiguous;
  return Syntax::make_ts(s);
}

// What the built-in list gives for the JavaScript extensions, .js, .jsx, .cjs and .mjs.
Syntax script() {
  EsSyntax s;
  s.jsx = true;
  s.decorators = true;
  return Syntax::make_es(s);
}

TEST(BuiltinConfig, ChoosesTheSyntaxByExtension) {
  // Hides the helper of the same name and fixes decorators to true, as in every TypeScript entry
  // of the built-in list. The qualified name is needed to reach the outer function from here.
  auto ts = [](bool tsx, bool dts = false, bool no_ambiguous = false) {
    return driver::ts(tsx, dts, no_ambiguous, true);
  };
  struct Case {
    // The last component alone decides: "/w/x.ts/a.mjs" is JavaScript in spite of its directory.
    // An unknown extension, or none, gives ECMAScript with no extras.
    const char* file;
    Syntax syntax;
  } cases[] = {
      {"/w/a.js", script()},
      {"/w/a.jsx", script()},
      {"/w/a.cjs", script()},
      {"/w/a.vue", Syntax::make_es({})},
      {"/w/cli", Syntax::make_es({})},
      {"/w/a.tsx", ts(true)},
      {"/w/a.ts", ts(false)},
      {"/w/a.mts", ts(false, false, true)},
      {"/w/a.cts", ts(false, false, true)},
      {"/w/a.d.ts", ts(false, true)},
      {"/w/a.d.mts", ts(false, true, true)},
      {"/w/a.d.cts", ts(false, true, true)},
      {"/w/x.ts/a.mjs", script()},
  };
  // Switches the search off, so no configuration file on the machine running the test can
  // interfere.
  options::Options opts = read_options_or_fail(R"({"quarnrc": false})");
  for (const Case& c : cases) {
    auto r = read_config(opts, real(c.file));
    ASSERT_TRUE(r.is_ok() && r.value()) << c.file << ": " << error_chain(r);
    ASSERT_TRUE(r.value()->jsc.parser) << c.file;
    EXPECT_EQ(*r.value()->jsc.parser, c.syntax) << c.file;
    // The road's reading names the entry's parser and writes no configuration.
    std::unique_ptr<options::Config> read;
    // Must be set by the call below, while `read` has to stay empty: together they show that the
    // built-in entry was named, not copied into a new configuration.
    const Syntax* builtin = nullptr;
    auto found = read_config_or_builtin(opts, real(c.file), read, builtin);
    ASSERT_TRUE(found.is_ok() && found.value() && builtin && !read) << c.file;
    // The entry is const, so the fitting to the file name works on a copy.
    std::optional<Syntax> fitted = *builtin;
    adjust_syntax_to_file(fitted, c.file);
    EXPECT_EQ(fitted, c.syntax) << c.file;
  }
  // A name that is no path gets the default configuration, not the first entry.
  for (FileName name : {FileName::anon(), FileName::custom("virtual.ts")}) {
    // The ending of a custom name is not looked at: "virtual.ts" gets no TypeScript parser.
    auto r = read_config(opts, name);
    ASSERT_TRUE(r.is_ok() && r.value());
    EXPECT_EQ(*r.value(), options::Config{});
  }
}

// Checks the quick choice by ending against the pattern list, which serves as the reference; no
// expected syntax is written down. The names cover places where the two could differ: trailing
// line breaks, upper case, doubled extensions, a bare extension, the empty name and bytes that are
// not UTF-8.
TEST(BuiltinConfig, TheEndingChoosesAsThePatternsDo) {
  for (std::string_view name :
       {"a.ts",      "a.tsx",     "a.mts",    "a.cts",     "a.d.ts",   "a.d.mts",  "/x/y.tsx",
        "a.js",      "a.jsx",     "a",        "",          ".ts",      "a.TS",     "a.ts.js",
        "a.tsx.bak", "x.ts/a.js", "a.ts\n",   "a.tsx\n",   "a.mts\n",  "a.ts\n\n", "a.ts\r\n",
        "a\xFF.ts",  "a.\xFFts",  "a.ts\xFF", "a\xC3.tsx", "a.d.ts\n", "a.mjs",    "a.cjs\n",
        "a.js\r",    "a.jsx.x",   ".js"}) {
    auto by_patterns = select_for_file(builtin_quarnrc(), name);
    ASSERT_TRUE(by_patterns.is_ok() && by_patterns.value()) << name;
    EXPECT_EQ(select_builtin(name), *by_patterns.value()) << name;
    // builtin_parser gives the entry's parser before fitting, whereas select_for_file has already
    // fitted its result, so the adjustment is applied here before comparing.
    std::optional<Syntax> fitted = builtin_parser(name);
    adjust_syntax_to_file(fitted, name);
    EXPECT_EQ(fitted, by_patterns.value()->jsc.parser) << name;
  }
}

TEST(LocateQuarnrc, WalksUpToTheRootOrTheTop) {
  TempTree t;
  t.write(".quarnrc", "{}");
  // Creates the directories too; the file has no content that matters.
  t.write("a/b/c.js", "");
  std::string file = t.path("a/b/c.js");
  using M = options::RootMode;
  EXPECT_EQ(locate_quarnrc(file, t.root(), M::Root), t.path(".quarnrc"));
  // The root itself is searched, nothing above it.
  EXPECT_EQ(locate_quarnrc(file, t.path("a"), M::Root), std::nullopt);
  // A trailing separator does not hide the root: the search still ends at a/b and does not reach
  // the file two levels up.
  EXPECT_EQ(locate_quarnrc(file, t.path("a/b/"), M::Root), std::nullopt);
  // Both upward modes pass the given root and go on to the file above it.
  for (M mode : {M::Upward, M::UpwardOptional})
    EXPECT_EQ(locate_quarnrc(file, t.path("a"), mode), t.path(".quarnrc"));
  // The nearest one wins; any kind of entry counts.
  t.mkdir("a/.quarnrc");
  // The entry just made is a directory, yet it is returned: locating checks only that the name
  // exists, and the kind is left to the reading.
  EXPECT_EQ(locate_quarnrc(file, t.root(), M::Root), t.path("a/.quarnrc"));
}

TEST(LocateQuarnrc, DirectoriesThatCannotBeInspectedAreSkipped) {
  TempTree t;
  t.write(".quarnrc", "{}");
  t.write("plain", "not a directory");
  // Below a regular file nothing can be inspected; the search goes on above it.
  EXPECT_EQ(locate_quarnrc(t.path("plain/sub/a.js"), t.root(), options::RootMode::Root),
            t.path(".quarnrc"));
  // The superuser is not held back by permission bits, so the locked directory would prove nothing
  // there.
  if (::geteuid() != 0) {
    t.write("locked/sub/a.js", "");
    ::chmod(t.path("locked").c_str(), 0);
    // With mode 0 nothing below "locked" can be looked up, so the walk must pass those levels and
    // find the file at the top. The mode is restored afterwards so the tree can be entered again.
    EXPECT_EQ(locate_quarnrc(t.path("locked/sub/a.js"), t.root(), options::RootMode::Root),
              t.path(".quarnrc"));
    ::chmod(t.path("locked").c_str(), 0755);
  }
}

TEST(LocateQuarnrc, ALongPathIsWalkedOnce) {
  // 200,000 components: walking up copied the path and split it again at
  // every level (minutes for this one); now each level costs a few bytes.
  TempTree t;
  t.write(".quarnrc", "{}");
  std::string file = t.root();
  // The path exists only as text. Its 200,000 components add 400,000 bytes, far beyond what the
  // system accepts as a path, so nearly all levels cannot be inspected and are skipped until the
  // real directories are reached.
  for (int i = 0; i < 200000; ++i) file += "/d";
  file += "/a.js";
  for (options::RootMode mode : {options::RootMode::Root, options::RootMode::Upward})
    EXPECT_EQ(locate_quarnrc(file, t.root(), mode), t.path(".quarnrc"));
  // Redundant separators and "." components still compare equal to the root.
  EXPECT_EQ(locate_quarnrc(t.path("x/./y//a.js"), t.path("x/.//y/"), options::RootMode::Root),
            std::nullopt);
  // The root "x/." is the directory x, where the walk from x/y stops. The only file lies one level
  // higher and must not be found.
  EXPECT_EQ(locate_quarnrc(t.path("x/./y//a.js"), t.path("x/."), options::RootMode::Root),
            std::nullopt);
  EXPECT_EQ(locate_quarnrc(t.path("x/./y//a.js"), t.root() + "/", options::RootMode::Root),
            t.path(".quarnrc"));
}

TEST(ReadConfig, OnlyRegularFilesOfBoundedSizeAreRead) {
  // None of these may block or read without end: each is an error.
  TempTree t;
  // Opening a FIFO for reading normally waits for a writer, which never comes here.
  t.mkdir("fifo");
  ::mkfifo(t.path("fifo/.quarnrc").c_str(), 0600);
  // Reading the device this links to would never reach an end.
  t.mkdir("zero");
  ::symlink("/dev/zero", t.path("zero/.quarnrc").c_str());
  t.mkdir("dir/.quarnrc");
  // Two bytes of valid JSON and 16,777,216 spaces make 16,777,218, just over the limit. The
  // content would parse, so the size alone is the error.
  t.write("big/.quarnrc", "{}" + std::string(16u << 20, ' '));
  t.write("linked/real.json", R"({"jsc": {"target": "es2019"}})");
  ::symlink(t.path("linked/real.json").c_str(), t.path("linked/.quarnrc").c_str());
  // The root keeps the search inside the temporary tree.
  options::Options opts = read_options_or_fail("{\"root\": \"" + t.root() + "\"}");
  struct Row {
    const char* dir;
    const char* cause;
  } rows[] = {
      {"fifo", "not a regular file"},
      {"zero", "not a regular file"},
      {"dir", "not a regular file"},
      {"big", "file is larger than 16777216 bytes"},
  };
  for (const Row& row : rows) {
    auto r = read_config(opts, real(t.path(std::string(row.dir) + "/a.js")));
    ASSERT_FALSE(r.is_ok()) << row.dir;
    // Errors are nested: the outermost names the input file, its cause says that reading failed,
    // and the innermost, checked next, gives the reason.
    EXPECT_EQ(r.error().cause->message, "failed to read config (.quarnrc) file") << row.dir;
    EXPECT_EQ(r.error().cause->cause->message, row.cause) << row.dir;
  }
  // A link to a regular file is a configuration like any other.
  auto linked = read_config(opts, real(t.path("linked/a.js")));
  ASSERT_TRUE(linked.is_ok()) << error_chain(linked);
  EXPECT_EQ(linked.value()->jsc.target, EsVersion::Es2019);
}

TEST(ParseQuarnrc, AcceptsCommentsTrailingCommasAndByteOrderMarks) {
  // Starts with two byte order marks, and both must be skipped. A line comment, a block comment
  // spanning a line break and a trailing comma follow.
  auto rc = parse_quarnrc(
      "\xEF\xBB\xBF\xEF\xBB\xBF// leading\n{\n  /* block\n */ \"jsc\": {\"target\": \"es2020\",},\n"
      "  \"minify\": true, // trailing\n}\n");
  ASSERT_TRUE(rc.is_ok()) << rc.error().to_string();
  EXPECT_FALSE(rc->is_list);
  EXPECT_EQ(rc->single.jsc.target, EsVersion::Es2020);
  EXPECT_EQ(rc->single.minify, true);

  // The pattern is escaped twice: four backslashes in C++ are two in the JSON text and one in the
  // regular expression, which thus matches a literal dot.
  auto list = parse_quarnrc("[{\"test\": \"\\\\.js$\"}, {\"minify\": false},]");
  ASSERT_TRUE(list.is_ok()) << list.error().to_string();
  EXPECT_TRUE(list->is_list);
  // The comma after the last entry adds no third one.
  EXPECT_EQ(list->list.size(), 2u);
  // Comment markers inside strings are text.
  auto text = parse_quarnrc(R"({"jsc": {"output": {"preamble": "/* x */ // y"}}})");
  ASSERT_TRUE(text.is_ok());
  EXPECT_EQ(text->single.jsc.output.preamble, "/* x */ // y");
}

TEST(ParseQuarnrc, ErrorTexts) {
  struct Case {
    const char* text;
    const char* message;
    const char* cause;  // nullptr: none expected
  } cases[] = {
      {"", "failed to deserialize empty .quarnrc (json) file", nullptr},
      {" \n\t", "failed to deserialize empty .quarnrc (json) file", nullptr},
      {"// only a comment\n/* and another */", "failed to deserialize empty .quarnrc (json) file",
       nullptr},
      {"{\"jsc\": ", "", nullptr},
      {"{\"a\" 1}", "", nullptr},
      {"/* open", "EOF while parsing a comment at line 1 column 8", nullptr},
      {"42", "failed to deserialize .quarnrc (json) file: unmatched data: 0:0", ""},
      {"{\"jsc\": {\"target\": 5}}",
       "failed to deserialize .quarnrc (json) file: unmatched data: 0:0", ""},
      {"{\"unknownKey\": 1}", "failed to deserialize .quarnrc (json) file: unmatched data: 0:0",
       ""},
  };
  for (const Case& c : cases) {
    auto rc = parse_quarnrc(c.text);
    ASSERT_FALSE(rc.is_ok()) << c.text;
    if (*c.message)
      EXPECT_EQ(rc.error().message, c.message) << c.text;
    else  // a syntax error: the reader's message with its place
      EXPECT_NE(rc.error().message.find(" at line 1 column "), std::string::npos)
          << c.text << ": " << rc.error().message;
    // Only whether a cause exists is compared, not its text; that is why the table can give it as
    // an empty string.
    EXPECT_EQ(rc.error().cause != nullptr, c.cause != nullptr) << c.text;
  }
}

TEST(SelectForFile, SingleConfigurationsAndLists) {
  auto rc = [](const char* text) { return parse_quarnrc(text).value(); };
  auto single = rc(R"({"exclude": "\\.spec\\.js$", "minify": true})");
  // For a single configuration, being excluded is a success with no value, not an error. A list in
  // which nothing matches is an error, as shown further down.
  EXPECT_EQ(select_for_file(single, "/w/a.spec.js").value(), std::nullopt);
  EXPECT_EQ(select_for_file(single, "/w/a.js").value()->minify, true);
  // Without a path the single configuration stands as it is.
  EXPECT_EQ(select_for_file(single, std::nullopt).value()->minify, true);

  // The first entry that applies is taken. An entry's `test` may be one pattern or several, and
  // its `exclude` overrides a match.
  auto list = rc(R"([{"test": "\\.ts$", "minify": true},
                     {"test": ["\\.mjs$", "\\.js$"], "exclude": "vendor/", "minify": false}])");
  EXPECT_EQ(select_for_file(list, "/w/a.ts").value()->minify, true);
  EXPECT_EQ(select_for_file(list, "/w/a.js").value()->minify, false);
  // The first entry wants .ts; the second matches .js but excludes "vendor/", so none is left.
  auto none = select_for_file(list, "/w/vendor/a.js");
  ASSERT_FALSE(none.is_ok());
  EXPECT_EQ(none.error().message, ".quarnrc exists but not matched");
  // Without a path a list gives the default configuration.
  EXPECT_EQ(select_for_file(list, std::nullopt).value(), options::Config{});

  // The selected entry is fitted to the file name.
  auto typed = rc(R"({"jsc": {"parser": {"syntax": "typescript", "tsx": true}}})");
  auto picked = select_for_file(typed, "/w/types.d.ts").value();
  // The name overrides the configured value: tsx was true and is turned off, and the declaration
  // flag is set.
  EXPECT_EQ(picked->jsc.parser, ts(false, true));
}

TEST(SelectForFile, PatternsSearchThePathTextAnywhere) {
  // The pattern has no anchors, so it may match in the middle of the path: "src/lib/b.js.map"
  // applies although it does not end in .js.
  options::Config c = parse_quarnrc(R"({"test": "src/.*\\.js"})").value().single;
  EXPECT_TRUE(applies_to(c, "/w/src/a.js"));
  EXPECT_TRUE(applies_to(c, "src/lib/b.js.map"));
  EXPECT_FALSE(applies_to(c, "/w/lib/a.js"));
  // Bytes that are not UTF-8 are matched as U+FFFD.
  options::Config d = parse_quarnrc(R"({"test": "a\uFFFDb"})").value().single;
  // The literal is split because a hexadecimal escape takes every hex digit that follows; unsplit,
  // the "b" would become part of it.
  EXPECT_TRUE(applies_to(d,
                         "/w/a\xFF"
                         "b.js"));
}

TEST(AdjustToFile, TypeScriptFlagsFollowTheName) {
  struct Case {
    const char* path;
    // Chosen to tell a flag that is set from one left alone. For "a.ts" true becomes false, so the
    // name decides; for "a.mts" true stays true, so the configured value is kept. For "a.d.cts" it
    // stays as well, and only the declaration flag is added.
    bool tsx_before;
    Syntax after;
  } cases[] = {
      {"/w/a.tsx", false, ts(true)},
      {"/w/a.ts", true, ts(false)},
      {"/w/a.mts", true, ts(true)},
      {"/w/a.d.ts", true, ts(false, true)},
      {"/w/a.d.mts", false, ts(false, true)},
      {"/w/a.d.cts", true, ts(true, true)},
      {"/w/.d.ts", true, ts(false, true)},
      {"/w/a.d.mts.js", true, ts(true)},
      // A name that is not UTF-8 is no declaration file; a component that
      // starts with its only dot, "..", or no name at all has no extension;
      // trailing separators do not count.
      {"/w/\xff.d.ts", true, ts(false)},
      {"/w/.ts", true, ts(true)},
      {"/w/..", false, ts(false)},
      {"/", true, ts(true)},
      {"/w/a.tsx//", false, ts(true)},
      {"/w/a.d.ts/", true, ts(false, true)},
  };
  for (const Case& c : cases) {
    options::Config config;
    config.jsc.parser = ts(c.tsx_before);
    adjust_to_file(config, c.path);
    EXPECT_EQ(config.jsc.parser, c.after) << c.path;
  }
  // A parser for ECMAScript is left as it is, even under a declaration file's name.
  options::Config es;
  es.jsc.parser = Syntax::make_es({});
  adjust_to_file(es, "/w/a.d.ts");
  EXPECT_EQ(es.jsc.parser, Syntax::make_es({}));
}

TEST(MergeFrom, TheFirstConfigurationWins) {
  // The receiving side, whose values win. It sets a parser, one nested React field and a false,
  // three cases the merge must treat differently.
  options::Config call = parse_quarnrc(R"({
    "jsc": {"parser": {"syntax": "ecmascript"}, "transform": {"react": {"pragma": "h"}}},
    "sourceMaps": false
  })")
                             .value()
                             .single;
  options::Config file = parse_quarnrc(R"({
    "jsc": {"parser": {"syntax": "typescript"}, "paths": {"@/*": ["src/*"]}, "baseUrl": "/b",
            "transform": {"react": {"pragma": "x", "pragmaFrag": "F", "development": true},
                          "legacyDecorator": true},
            "experimental": {"keepImportAttributes": true}},
    "sourceMaps": true, "minify": true, "module": {"type": "commonjs"}
  })")
                             .value()
                             .single;
  merge_from(call, file);
  // The parser is not mixed: the call's ECMAScript stays whole, with nothing of the file's
  // TypeScript.
  EXPECT_EQ(call.jsc.parser, Syntax::make_es({}));
  EXPECT_EQ(call.jsc.paths.entries.size(), 1u);
  EXPECT_EQ(call.jsc.base_url, "/b");
  ASSERT_TRUE(call.jsc.transform);
  EXPECT_EQ(call.jsc.transform->react.pragma, "h");
  EXPECT_EQ(call.jsc.transform->react.pragma_frag, "F");
  EXPECT_EQ(call.jsc.transform->react.development, true);
  EXPECT_EQ(call.jsc.transform->legacy_decorator, true);
  EXPECT_EQ(call.jsc.experimental.keep_import_attributes, true);
  // An explicit false counts as set and is not replaced by the file's true.
  EXPECT_EQ(call.source_maps->flag, false);
  EXPECT_EQ(call.minify, true);
  ASSERT_TRUE(call.module);
  EXPECT_EQ(call.module->kind, options::ModuleConfig::Kind::CommonJs);

  // A transform record only in the file's configuration is taken over.
  options::Config empty;
  merge_from(empty,
             parse_quarnrc(R"({"jsc": {"transform": {"legacyDecorator": true}}})").value().single);
  ASSERT_TRUE(empty.jsc.transform);
  EXPECT_EQ(empty.jsc.transform->legacy_decorator, true);
}

TEST(ReadConfig, FindsSelectsAndWrapsErrors) {
  TempTree t;
  // The second entry has no `test`, so it takes whatever the first did not, except paths
  // containing "skip".
  t.write(".quarnrc", R"([{"test": "\\.ts$", "jsc": {"target": "es2019"}},
                          {"exclude": "skip", "jsc": {"target": "es2018"}}])");
  options::Options opts = read_options_or_fail("{\"root\": \"" + t.root() + "\"}");
  auto ts_file = read_config(opts, real(t.path("src/a.ts")));
  ASSERT_TRUE(ts_file.is_ok()) << error_chain(ts_file);
  EXPECT_EQ(ts_file.value()->jsc.target, EsVersion::Es2019);
  EXPECT_EQ(read_config(opts, real(t.path("src/a.js"))).value()->jsc.target, EsVersion::Es2018);

  // Not a .ts file, and excluded by the second entry, so no entry applies. The three messages
  // below are the layers from the outside in.
  auto skipped = read_config(opts, real(t.path("skip/a.js")));
  ASSERT_FALSE(skipped.is_ok());
  EXPECT_EQ(skipped.error().message,
            "failed to read .quarnrc file for input file at `" + t.path("skip/a.js") + "`");
  ASSERT_TRUE(skipped.error().cause);
  EXPECT_EQ(skipped.error().cause->message, "failed to process config file");
  ASSERT_TRUE(skipped.error().cause->cause);
  EXPECT_EQ(skipped.error().cause->cause->message, ".quarnrc exists but not matched");

  // `quarnrc` false switches the search off; `configFile` false does not.
  auto off = read_config(read_options_or_fail(R"({"quarnrc": false})"), real(t.path("a.ts")));
  // No target is found because the built-in list answers instead, and its entries set none.
  EXPECT_EQ(off.value()->jsc.target, std::nullopt);
  auto still =
      read_config(read_options_or_fail("{\"configFile\": false, \"root\": \"" + t.root() + "\"}"),
                  real(t.path("a.ts")));
  EXPECT_EQ(still.value()->jsc.target, EsVersion::Es2019);
}

TEST(ReadConfig, NamedConfigurationFileAndReadErrors) {
  TempTree t;
  t.write("cfg/custom.json", R"({"jsc": {"target": "es2017"}})");
  // These two bytes are not valid UTF-8, so the file opens but cannot be taken as text.
  t.write("cfg/bad.json", "\xFF\xFE");
  t.mkdir("cfg/dir.json");
  // Names the file and switches the search off at once, which shows that `quarnrc` false does not
  // stop a named file from being read.
  auto with = [&](const std::string& file) {
    return read_options_or_fail("{\"configFile\": \"" + t.path(file) + "\", \"quarnrc\": false}");
  };
  EXPECT_EQ(read_config(with("cfg/custom.json"), real("/elsewhere/a.js")).value()->jsc.target,
            EsVersion::Es2017);
  // Any file name, a path or not, takes the named file.
  EXPECT_EQ(read_config(with("cfg/custom.json"), FileName::anon()).value()->jsc.target,
            EsVersion::Es2017);
  for (const char* bad : {"cfg/missing.json", "cfg/bad.json", "cfg/dir.json"}) {
    auto r = read_config(with(bad), real("/elsewhere/a.js"));
    ASSERT_FALSE(r.is_ok()) << bad;
    ASSERT_TRUE(r.error().cause);
    EXPECT_EQ(r.error().cause->message, "failed to read config (.quarnrc) file") << bad;
    // A further reason must be present, but its text is not compared.
    EXPECT_TRUE(r.error().cause->cause) << bad;
  }
  t.write("cfg/empty.json", "");
  auto empty = read_config(with("cfg/empty.json"), real("/elsewhere/a.js"));
  ASSERT_FALSE(empty.is_ok());
  // An empty file can be read, so this failure comes from the parser, and its message stands where
  // the reading error stood above.
  EXPECT_EQ(empty.error().cause->message, "failed to deserialize empty .quarnrc (json) file");
}

TEST(ReadConfig, BaseUrlIsResolvedAgainstTheConfigurationFile) {
  TempTree t;
  t.mkdir("proj/src");
  // "./src" is relative to the directory of this file, proj, not to proj/lib where the compiled
  // file lies.
  t.write("proj/.quarnrc", R"({"jsc": {"baseUrl": "./src"}})");
  options::Options opts = read_options_or_fail("{\"root\": \"" + t.root() + "\"}");
  auto r = read_config(opts, real(t.path("proj/lib/a.js")));
  ASSERT_TRUE(r.is_ok()) << error_chain(r);
  // The expected value is canonicalized as well, since the temporary directory may itself be
  // reached through a link. realpath allocates the string, so it is freed below.
  char* canonical = ::realpath(t.path("proj/src").c_str(), nullptr);
  EXPECT_EQ(r.value()->jsc.base_url, canonical);
  std::free(canonical);

  // Rewrites the file that was just read, so the second reading has to see the new content.
  t.write("proj/.quarnrc", R"({"jsc": {"baseUrl": "missing"}})");
  auto bad = read_config(opts, real(t.path("proj/lib/a.js")));
  ASSERT_FALSE(bad.is_ok());
  // The path shown is the joined one, before any resolution, as a missing directory has no
  // canonical form.
  EXPECT_EQ(bad.error().cause->message,
            "failed to canonicalize base url using the path of .quarnrc\nPath: " +
                t.path("proj/missing") + "\nDir: " + t.path("proj") + "\nbaseUrl: missing");
}

TEST(RoadConfiguration, IgnoredFilesAndMerging) {
  TempTree t;
  // This file sits at the root and serves the compilation of "a.skip.js", which its own `exclude`
  // turns away.
  t.write(".quarnrc", R"({"exclude": "\\.skip\\.js$", "jsc": {"target": "es2015"}})");
  std::string root = "\"root\": \"" + t.root() + "\"";
  auto skipped = compile("let a", t.path("a.skip.js"), "{" + root + "}");
  EXPECT_EQ(skipped.error, "cannot process file because it's ignored by .quarnrc");
  // The call's own exclude is tested first, before any file is read.
  t.write("broken/.quarnrc", "{");
  auto own =
      compile("let a", t.path("broken/a.js"), "{" + root + R"(, "exclude": "broken/")" + "}");
  // Had the unfinished "{" been read, the error would be the reading error that the last case
  // expects.
  EXPECT_EQ(own.error, "cannot process file because it's ignored by .quarnrc");
  // A name that is no path is not tested against the call's matchers.
  auto anon = compile("let a", "", R"({"exclude": ".*", "quarnrc": false})");
  EXPECT_TRUE(anon.output) << anon.error;
  // The same file without the call's `exclude`: now the configuration is read and its syntax error
  // is reported.
  auto broken = compile("let a", t.path("broken/a.js"), "{" + root + "}");
  EXPECT_NE(broken.error.find("failed to read .quarnrc file for input file at `"),
            std::string::npos)
      << broken.error;
}

}  // namespace
}  // namespace quarn::driver
