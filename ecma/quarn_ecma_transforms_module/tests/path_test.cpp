// Import-path resolution: the specifier writer, the path-mapping resolver's
// pattern order and errors, the answer caches, the shared provider per
// configuration, and the lazy matcher the CommonJS pass asks.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "quarn/cached/regex.h"
#include "quarn/ecma/transforms/module/config.h"
#include "quarn/ecma/loader/resolve.h"
#include "quarn/ecma/transforms/module/path.h"

namespace quarn::transforms::module {
namespace {

namespace fs = std::filesystem;

// Table test of the writer on its own: no resolver or file system takes part, so each expected
// text follows only from the flag, the path and the optional name.
TEST(SpecifierFromPath, Rules) {
  struct Row {
    bool fully;
    const char* path;
    const char* name;  // nullptr: no name to show
    const char* want;
  };
  // The name can replace the last path component: "./a/b.ts" with "c" gives "./a/c". A name with
  // its own extension keeps it, as "b.mts" does. An index file collapses to its directory when the
  // name is that directory, so "./a/b/index.ts" with "b" gives "./a/b", but stays when the name
  // itself spells the index file. With the flag set, a .ts path is written with .js.
  const Row rows[] = {
      {false, "./a/b.ts", nullptr, "./a/b"},
      {true, "./a/b.js", "b", "./a/b.js"},          // 1
      {false, "./a/b.ts", "index", "./a/index"},    // 2
      {true, "./a/b.ts", "index", "./a/index.js"},  // 2
      {false, "./a/index.js", "a", "./a"},          // 3
      {false, "./a/index.js", "index.js", "./a/index.js"},
      {true, "./a/b.ts", "b", "./a/b.js"},        // 4
      {false, "./a/b.ts", "c", "./a/c"},          // 5
      {false, "./a/b.ts", "b.ts", "./a/b.ts"},    // 6
      {false, "./a/b.ts", "b.mts", "./a/b.mts"},  // 6
      {false, "./a/b.js", "b", "./a/b.js"},
      {false, "./a/index.ts", "index.ts", "./a/index.ts"},
      {false, "./a/b/index.ts", "b", "./a/b"},  // 8
      {false, "node:fs", "fs", "fs"},           // a built-in shows the written name
  };
  for (const Row& r : rows) {
    // The optional stays empty for a null name, because building a string_view from a null pointer
    // is undefined.
    std::optional<std::string_view> name;
    if (r.name) name = r.name;
    EXPECT_EQ(specifier_from_path(r.fully, r.path, name).str(), r.want)
        << r.path << " " << (r.name ? r.name : "-") << " fully=" << r.fully;
  }
}

// An inner resolver that knows a fixed set of answers and counts its calls.
class Known final : public loader::SpecifierResolver {
 public:
  // The counter is borrowed, not owned, so it must outlive the resolver. The tests declare it
  // first for that reason.
  explicit Known(std::vector<std::pair<std::string, std::string>> answers, std::atomic<int>* calls)
      : answers_(std::move(answers)), calls_(calls) {}
  // Answers are keyed by the exact text "importer|specifier", with no path normalisation, so a
  // test also pins down how the outer resolver phrases its question. Answers never carry a slug,
  // which means any slug seen in a result was added by the resolver under test.
  Result<loader::ResolvedModule, Error> resolve(const FileName& base,
                                                std::string_view specifier) const override {
    // Counted before the lookup, so failed requests count too; the cache test depends on this.
    ++*calls_;
    for (const auto& [from, to] : answers_)
      if (from == std::string(base.payload()) + "|" + std::string(specifier))
        return loader::ResolvedModule{FileName::real(to), std::nullopt};
    return Err{Error("no answer for " + std::string(specifier))};
  }

 private:
  std::vector<std::pair<std::string, std::string>> answers_;
  std::atomic<int>* calls_;
};

TEST(TscPaths, PatternOrderAndTargets) {
  std::atomic<int> calls{0};
  auto inner = std::make_unique<Known>(
      std::vector<std::pair<std::string, std::string>>{
          {"/b|./long/x", "/b/long/x.ts"},
          {"/b|./short/y", "/b/short/y.ts"},
          {"/b|./exact.ts", "/b/exact.ts"},
          {"/b|./second/z", "/b/second/z.ts"},
          {"/b|./src/app.mod.ts", "/b/src/app.mod.ts"},
          {"/p/a.ts|./rel", "/p/rel.ts"},
          {"/p/a.ts|/b/plain", "/b/plain.ts"},
          {"/p/node_modules/q/i.js|@s/long", "/p/node_modules/x.js"},
          {"/p/a.ts|./pkgfile", "/p/node_modules/pkg/index.js"},
      },
      &calls);
  loader::PathMappings paths = {{"@s/*", {"short/*"}},
                                {"@s/long*", {"long/*"}},
                                {"*", {"lone/*"}},
                                {"exact", {"exact.ts"}},
                                {"@two/*", {"first/*", "second/*"}},
                                {"@none/*", {"n1/*", "n2/*"}},
                                {"@one/*", {"missing/*"}},
                                {"@abs", {"/abs/dotted.name.ts"}},
                                {"@app", {"src/app.mod.ts"}},
                                {"@idx", {"src/index.ts"}}};
  auto r = loader::tsc_paths_resolver(std::move(inner), "/b", paths);
  ASSERT_TRUE(r.is_ok()) << r.error().to_string();
  // This reference borrows from r, so r has to stay alive while the lambda below is in use.
  const loader::SpecifierResolver& tsc = *r.value();
  FileName a = FileName::real("/p/a.ts");
  // Flattens a result into one string: the path, then "@slug" if there is a slug, or "!" and the
  // message on failure.
  auto file = [&](std::string_view spec) {
    auto got = tsc.resolve(a, spec);
    return got ? got->file_name.payload() + (got->slug ? "@" + *got->slug : "")
               : "!" + got.error().message;
  };
  EXPECT_EQ(file("@s/longx"), "/b/long/x.ts");  // the longer prefix decides
  EXPECT_EQ(file("@s/y"), "/b/short/y.ts");
  EXPECT_EQ(file("exact"), "/b/exact.ts@exact");  // exact before the lone *
  // The inner resolver has no answer for "./first/z", so the second target is tried and wins.
  EXPECT_EQ(file("@two/z"), "/b/second/z.ts");
  EXPECT_TRUE(file("@none/w").starts_with(
      "!`@none/w` matched `@none/` (from tsconfig.paths) but failed to resolve:\n["));
  EXPECT_EQ(file("@one/w"), "missing/w@w");  // one target, a prefix: the mapped text
  EXPECT_TRUE(file("anything").starts_with("!`anything` matched `` (from tsconfig.paths)"));
  // The slug is the file name up to its first dot, so "dotted.name.ts" gives "dotted". The inner
  // resolver has no entry for this target, yet the exact mapping still succeeds with the path
  // itself.
  EXPECT_EQ(file("@abs"), "/abs/dotted.name.ts@dotted");
  EXPECT_EQ(file("@app"), "/b/src/app.mod.ts@app");
  EXPECT_EQ(file("@idx"), "/b/src/index.ts");  // index files show no slug
  EXPECT_EQ(file("./rel"), "/p/rel.ts");       // relative: no mapping
  EXPECT_TRUE(
      file("./nope").starts_with("!not processed by tsc resolver because it's relative import"));
  // Importers inside node_modules skip the mappings and keep the found path.
  auto nm = tsc.resolve(FileName::real("/p/node_modules/q/i.js"), "@s/long");
  ASSERT_TRUE(nm.is_ok());
  EXPECT_EQ(nm->file_name.payload(), "/p/node_modules/x.js");
  // An importer outside node_modules keeps the written specifier.
  auto unmapped =
      loader::tsc_paths_resolver(std::make_unique<Known>(
                                     std::vector<std::pair<std::string, std::string>>{
                                         {"/p/a.ts|./pkgfile", "/p/node_modules/pkg/index.js"},
                                         {"/p/a.ts|/b/plain", "/b/plain.ts"}},
                                     &calls),
                                 "/b", {});
  EXPECT_EQ(unmapped.value()->resolve(a, "./pkgfile")->file_name.payload(), "./pkgfile");
  EXPECT_EQ(unmapped.value()->resolve(a, "plain")->file_name.payload(),
            "/b/plain.ts");  // baseUrl first
}

// These errors come from building the resolver, before any specifier is resolved. Each call drops
// the leading bad entry of the one before, which exposes the next error.
TEST(TscPaths, ConfigurationErrorsInEntryOrder) {
  std::atomic<int> calls{0};
  // Returns the error message, or an empty string when the mappings are accepted.
  auto make = [&](loader::PathMappings paths) {
    auto r = loader::tsc_paths_resolver(
        std::make_unique<Known>(std::vector<std::pair<std::string, std::string>>{}, &calls), "/b",
        paths);
    return r ? std::string() : r.error().message;
  };
  EXPECT_EQ(make({{"a/*/*", {"x"}}, {"b", {"x", "y"}}, {"c", {}}}),
            "`paths.a/*/*` should have only one wildcard");
  EXPECT_EQ(make({{"b", {"x", "y"}}, {"c", {}}}),
            "value of `paths.b` should be an array with one element because the src path does not "
            "contains * (wildcard)");
  EXPECT_EQ(make({{"c", {}}}), "value of `paths.c` should not be an empty array");
  // Several targets are fine once the pattern has a wildcard.
  EXPECT_EQ(make({{"ok/*", {"x/*", "y/*"}}}), "");
}

TEST(ResolutionCache, KeepsSuccessesOnlyAndDropsTheLeastRecent) {
  std::atomic<int> calls{0};
  // Room for two entries, so the third distinct success must push one out.
  loader::ResolutionCache cache(
      2, std::make_unique<Known>(
             std::vector<std::pair<std::string, std::string>>{
                 {"/p/a.ts|a", "/a"}, {"/p/a.ts|b", "/b"}, {"/p/a.ts|c", "/c"}},
             &calls));
  FileName base = FileName::real("/p/a.ts");
  EXPECT_TRUE(cache.resolve(base, "a").is_ok());
  EXPECT_TRUE(cache.resolve(base, "a").is_ok());
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(cache.resolve(base, "missing").is_err());
  EXPECT_TRUE(cache.resolve(base, "missing").is_err());
  // One call for "a", whose repeat was served from the cache, plus two for "missing".
  EXPECT_EQ(calls, 3);  // failures are asked again
  EXPECT_TRUE(cache.resolve(base, "b").is_ok());
  EXPECT_TRUE(cache.resolve(base, "a").is_ok());  // a becomes the most recent
  EXPECT_TRUE(cache.resolve(base, "c").is_ok());  // drops b
  EXPECT_EQ(cache.size(), 2u);
  int before = calls;
  EXPECT_TRUE(cache.resolve(base, "a").is_ok());
  EXPECT_EQ(calls, before);
  // "b" was dropped when "c" came in, so this costs exactly one more inner call.
  EXPECT_TRUE(cache.resolve(base, "b").is_ok());
  EXPECT_EQ(calls, before + 1);
}

TEST(ImportPathProvider, RelativeTextsAndSharing) {
  std::string tmpl = (fs::temp_directory_path() / "quarn-path-XXXXXX").string();
  // mkdtemp fills in the X characters in place, so it needs a writable buffer. The canonical form
  // removes symlinks, so the root is spelled the same way as fully resolved paths.
  std::string root = fs::canonical(::mkdtemp(tmpl.data())).string();
  // Creates an empty file and its parent directories; only its existence matters for resolution.
  auto write = [&](const std::string& rel) {
    fs::create_directories((fs::path(root) / rel).parent_path());
    std::ofstream(fs::path(root) / rel) << "";
  };
  write("src/a.ts");
  write("src/sub/b.ts");
  write("src/lib/index.ts");
  write("other.ts");
  auto p = build_import_path_resolver(root, {{"#/*", {"src/*"}}}, false);
  ASSERT_TRUE(p.is_ok()) << p.error().to_string();
  const ImportPathResolver& r = *p.value();
  FileName base = FileName::real(root + "/src/a.ts");
  auto text = [&](const FileName& b, std::string_view spec) {
    return std::string(r.resolve_import_path(b, spec).value().str());
  };
  // "#/sub/b" maps to src/sub/b, is found as src/sub/b.ts, and is then written relative to the
  // importer's directory, src.
  EXPECT_EQ(text(base, "#/sub/b"), "./sub/b");
  EXPECT_EQ(text(base, "#/lib"), "./lib");
  EXPECT_EQ(text(base, "other"), "../other");  // through the base URL
  EXPECT_EQ(text(base, "react"), "react");     // node_modules are not searched
  EXPECT_EQ(text(base, "fs"), "fs");
  EXPECT_EQ(text(base, "node:fs"), "node:fs");
  // A specifier that cannot be resolved comes back as written instead of as an error.
  EXPECT_EQ(text(base, "./missing"), "./missing");
  EXPECT_EQ(text(FileName::anon(), "#/a"), "./src/a");  // anonymous: relative to the base URL
  EXPECT_EQ(text(FileName::real("/"), "#/a"), "#/a");   // no parent directory: unchanged
  // One provider per configuration; resolveFully alone makes another.
  auto again = build_import_path_resolver(root, {{"#/*", {"src/*"}}}, false);
  auto fully = build_import_path_resolver(root, {{"#/*", {"src/*"}}}, true);
  // Compares addresses, not contents: equal settings must yield the very same object.
  EXPECT_EQ(again.value().get(), p.value().get());
  EXPECT_NE(fully.value().get(), p.value().get());
  EXPECT_EQ(std::string(fully.value()->resolve_import_path(base, "#/sub/b").value().str()),
            "./sub/b.js");
  auto relative = build_import_path_resolver("rel", {}, false);
  ASSERT_TRUE(relative.is_err());
  EXPECT_TRUE(relative.error().message.starts_with("base_dir(`rel`) must be absolute."));
  // Both the base directory and the mapping are bad here; the mapping error is reported, so
  // mappings are checked first.
  auto both = build_import_path_resolver("rel", {{"a", {}}}, false);
  EXPECT_EQ(both.error().message, "value of `paths.a` should not be an empty array");
  fs::remove_all(root);
}

TEST(LazyMatcher, Forms) {
  Lazy on;
  on.flag = true;
  // With the flag on, everything matches unless it starts with a dot, so the empty string matches
  // and ".hidden" does not.
  for (const char* s : {"react", "@scope/pkg", "/a/b", ""}) EXPECT_TRUE(on.matches(s)) << s;
  for (const char* s : {"./a", "../a", ".hidden"}) EXPECT_FALSE(on.matches(s)) << s;
  Lazy off;
  EXPECT_FALSE(off.matches("react"));
  Lazy list;
  list.kind = Lazy::Kind::List;
  // List entries are compared whole and case-sensitively; a shared prefix is not enough.
  list.list = {"react"};
  EXPECT_TRUE(list.matches("react"));
  EXPECT_FALSE(list.matches("react-dom"));
  EXPECT_FALSE(list.matches("React"));
  Lazy patterns;
  patterns.kind = Lazy::Kind::Patterns;
  // With no patterns, nothing matches.
  EXPECT_FALSE(patterns.matches("react"));
  patterns.patterns = {get_or_compile_regex("^react").value()};
  EXPECT_TRUE(patterns.matches("react"));
  EXPECT_TRUE(patterns.matches("react-dom"));
  EXPECT_FALSE(patterns.matches("preact"));
  // Patterns are searched for anywhere in the text, so an unanchored "dom" matches inside
  // "react-dom".
  patterns.patterns = {get_or_compile_regex("dom").value()};
  EXPECT_TRUE(patterns.matches("react-dom"));
}

}  // namespace
}  // namespace quarn::transforms::module
