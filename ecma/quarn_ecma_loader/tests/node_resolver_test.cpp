// The Node-style resolver over a fixture tree of packages. Where the system
// follows Node.js (relative and absolute paths, index files, `main`, nested
// node_modules, built-ins) every answer is compared with Node's own
// require.resolve on the same tree; the rest (TypeScript extensions, `module`
// before `main`, the browser map, node_modules paths kept relative) is a table.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "quarn/common/json.h"
#include "quarn/common/testing/missing_input.h"
#include "quarn/ecma/loader/resolve.h"

namespace quarn::loader {
namespace {

namespace fs = std::filesystem;

// A temporary directory that lives as long as the object. Tests build their fixtures in it and
// compare resolver answers with absolute paths made by path().
class Tree {
 public:
  Tree() {
    // mkdtemp overwrites the trailing X characters in place, so the template has to be a writable
    // string.
    std::string tmpl = (fs::temp_directory_path() / "quarn-loader-XXXXXX").string();
    root_ = ::mkdtemp(tmpl.data());
    // The temporary directory may itself lie behind a symlink. Resolver answers are canonical by
    // default, so the root must be too for plain string comparison to hold.
    root_ = fs::canonical(root_).string();
  }
  ~Tree() { fs::remove_all(root_); }
  // Creates missing parent directories. The stream is a temporary that closes at the end of its
  // statement, so the text is on disk before a resolver reads it.
  void write(const std::string& rel, const std::string& text = "") const {
    fs::path p = fs::path(root_) / rel;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << text;
  }
  std::string path(const std::string& rel) const { return root_ + "/" + rel; }
  const std::string& root() const { return root_; }

 private:
  std::string root_;
};

void write_packages(const Tree& t) {
  t.write("src/a.js");
  t.write("src/util.js");
  // The name has an inner dot, so "./x.y" must still get ".js" appended although it seems to have
  // an extension already.
  t.write("src/x.y.js");
  t.write("src/dir/index.js");
  t.write("src/lib/package.json", R"({"name": "lib", "version": "1.0.0", "main": "main.js"})");
  t.write("src/lib/main.js");
  // Two copies of nested let the cases tell which node_modules wins: importers under src should
  // get this nearer one, and a.js at the root the other.
  t.write("src/node_modules/nested/index.js");
  t.write("node_modules/nested/index.js");
  t.write("node_modules/pkg/package.json",
          R"({"main": "lib/entry.js", "dependencies": {"x": "1"}})");
  t.write("node_modules/pkg/lib/entry.js");
  t.write("node_modules/pkg/sub.js");
  t.write("node_modules/dirpkg/index.js");
  t.write("node_modules/mainless/package.json", "{}");
  t.write("node_modules/mainless/index.js");
  // Here main names a directory, so the answer has to come from the index file inside it.
  t.write("node_modules/maindir/package.json", R"({"main": "dist"})");
  t.write("node_modules/maindir/dist/index.js");
  // The file named by main does not exist, which makes index.js the fallback.
  t.write("node_modules/brokenmain/package.json", R"({"main": "missing.js"})");
  t.write("node_modules/brokenmain/index.js");
  t.write("node_modules/@scope/pkg/index.js");
  t.write("node_modules/@scope/pkg/deep/file.js");
}

// The defaults give canonical paths, a node_modules search and no aliases, so a test spells out
// only what it changes.
std::unique_ptr<SpecifierResolver> resolver(
    ResolveTarget target, bool keep_symlinks = false, bool skip_node_modules = false,
    std::vector<std::pair<std::string, std::string>> aliases = {}) {
  NodeResolverOptions o;
  o.target = target;
  o.keep_symlinks = keep_symlinks;
  o.skip_node_modules = skip_node_modules;
  o.aliases = std::move(aliases);
  return node_style_resolver(std::move(o));
}

// One lookup: base is the importing file and need not exist in the tree. The root-level a.js, for
// one, is never written by write_packages.
struct Case {
  const char* base;  // relative to the tree
  const char* specifier;
};

// Where both answer the same.
const Case kNodeCases[] = {
    {"src/a.js", "./util"},
    {"src/a.js", "./util.js"},
    {"src/a.js", "./x.y"},
    {"src/a.js", "./dir"},
    {"src/a.js", "./dir/"},
    {"src/a.js", "./lib"},
    {"src/a.js", "."},
    {"src/dir/index.js", "../util"},
    {"src/dir/index.js", ".."},
    {"src/dir/index.js", "../../node_modules/pkg/sub"},
    {"src/a.js", "nested"},
    {"src/dir/index.js", "nested"},
    {"a.js", "nested"},
    {"src/a.js", "pkg"},
    {"src/a.js", "pkg/sub"},
    {"src/a.js", "pkg/sub.js"},
    {"src/a.js", "pkg/lib/entry"},
    {"src/a.js", "dirpkg"},
    {"src/a.js", "mainless"},
    {"src/a.js", "maindir"},
    {"src/a.js", "brokenmain"},
    {"src/a.js", "@scope/pkg"},
    {"src/a.js", "@scope/pkg/deep/file"},
    {"src/a.js", "./missing"},
    {"src/a.js", "missing-package"},
    {"src/a.js", "pkg/missing"},
    {"src/a.js", "fs"},
    {"src/a.js", "fs/promises"},
    {"src/a.js", "node:path"},
};

// Builds a CommonJS program that resolves the cases as if each were required from its base file.
// It prints one JSON array in case order, with null where Node threw, so index i in the output
// still belongs to case i.
std::string node_script(const Tree& t) {
  json::Array cases;
  // The pairs are written as JSON, which is also a valid JavaScript array literal, so paths and
  // specifiers arrive correctly quoted.
  for (const Case& c : kNodeCases)
    cases.push_back(json::Array{json::Value(t.path(c.base)), json::Value(c.specifier)});
  std::string script =
      "const { createRequire } = require('module');\n"
      "const out = [];\n"
      "for (const [base, spec] of " +
      json::write(json::Value(std::move(cases))) +
      ") {\n"
      "  try { out.push(createRequire(base).resolve(spec)); } catch (e) { out.push(null); }\n"
      "}\n"
      "process.stdout.write(JSON.stringify(out));\n";
  return script;
}

// Returns what the script printed, or nullopt if the process could not be started or ended with a
// non-zero status.
std::optional<std::string> run_node(const std::string& script_path) {
  std::string cmd = "node " + script_path + " 2>/dev/null";
  FILE* p = ::popen(cmd.c_str(), "r");
  if (p == nullptr) return std::nullopt;
  std::string out;
  char buf[4096];
  // Output is drained to the end before pclose; closing the pipe earlier could break the child's
  // writes.
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  // A missing node shows up here and not at popen, because the shell starts normally and then
  // exits with a non-zero status.
  if (::pclose(p) != 0) return std::nullopt;
  return out;
}

TEST(NodeResolver, AgreesWithRequireResolve) {
  Tree t;
  write_packages(t);
  // The .cjs extension makes Node treat the script as CommonJS, which its require call needs.
  t.write("compare.cjs", node_script(t));
  std::optional<std::string> out = run_node(t.path("compare.cjs"));
  // Without Node there is nothing to compare with, so the test is skipped instead of failing.
  if (!out) QUARN_SKIP_WITHOUT_INPUT() << "node is not on the path";
  Result<json::Value, Error> expected = json::parse(*out);
  ASSERT_TRUE(expected.is_ok()) << *out;
  auto r = resolver(ResolveTarget::Node);
  size_t agree = 0;
  for (size_t i = 0; i < std::size(kNodeCases); ++i) {
    const Case& c = kNodeCases[i];
    const json::Value& want = expected->as_array()[i];
    Result<ResolvedModule, Error> got = r->resolve(FileName::real(t.path(c.base)), c.specifier);
    std::string label = std::string(c.base) + " " + c.specifier;
    // Null means Node found nothing, and the resolver must then fail as well. Error texts are not
    // compared.
    if (want.is_null()) {
      // The streamed message is evaluated only when the expectation fails, which is when got holds
      // a value and can be dereferenced.
      EXPECT_TRUE(got.is_err()) << label << " -> " << got->file_name.to_string();
      if (got.is_err()) ++agree;
      continue;
    }
    ASSERT_TRUE(got.is_ok()) << label << ": " << got.error().to_string();
    std::string name = got->file_name.payload();
    // Node names built-ins without the prefix unless it was written.
    if (got->file_name.kind() == FileName::Kind::Custom && !want.as_string().starts_with("node:"))
      name = name.substr(5);
    EXPECT_EQ(name, want.as_string()) << label;
    if (name == want.as_string()) ++agree;
  }
  EXPECT_EQ(agree, std::size(kNodeCases));
  std::printf("require.resolve agreement: %zu of %zu\n", agree, std::size(kNodeCases));
}

TEST(NodeResolver, WhereItGoesItsOwnWay) {
  Tree t;
  write_packages(t);
  t.write("src/ts/a.ts");
  t.write("src/ts/b.ts");
  t.write("src/ts/c.mts");
  t.write("src/ts/d.cts");
  // With both x.ts and x.tsx present, "./x.jsx" shows that .ts is tried first.
  t.write("src/ts/x.ts");
  t.write("src/ts/x.tsx");
  // Both index files exist, so the answer shows that TypeScript wins over JavaScript.
  t.write("src/ts/both/index.js");
  t.write("src/ts/both/index.ts");
  t.write("node_modules/dual/package.json", R"({"main": "main.js", "module": "esm.js"})");
  t.write("node_modules/dual/main.js");
  t.write("node_modules/dual/esm.js");
  // The module entry names a file that does not exist. The expected answer is index.js and not
  // main.js, so a broken module entry does not fall back to main.
  t.write("node_modules/modmissing/package.json", R"({"main": "main.js", "module": "gone.js"})");
  t.write("node_modules/modmissing/main.js");
  t.write("node_modules/modmissing/index.js");
  // The same unparsable package.json is used in two places. Inside node_modules the search passes
  // over it and finds the outer copy of broken; in src/rel, reached by a relative specifier, it is
  // reported as an error.
  t.write("src/node_modules/broken/package.json", "{ not json");
  t.write("node_modules/broken/index.js");
  t.write("src/rel/package.json", "{ not json");
  auto node = resolver(ResolveTarget::Node);
  struct Row {
    const char* base;
    const char* specifier;
    const char* want;  // relative to the tree; "!" + message for an error
  };
  // The row for src/missing.js fails although src/a.js exists: the base is no file, so it counts
  // as a directory and "./a" is sought below it.
  const Row rows[] = {
      {"src/ts/a.ts", "./b", "src/ts/b.ts"},
      {"src/ts/a.ts", "./b.js", "src/ts/b.ts"},
      {"src/ts/a.ts", "./c.mjs", "src/ts/c.mts"},
      {"src/ts/a.ts", "./d.cjs", "src/ts/d.cts"},
      {"src/ts/a.ts", "./x.jsx", "src/ts/x.ts"},
      {"src/ts/a.ts", "./both", "src/ts/both/index.ts"},
      {"src/a.js", "dual", "node_modules/dual/esm.js"},
      {"src/a.js", "modmissing", "node_modules/modmissing/index.js"},
      {"src/a.js", "broken", "node_modules/broken/index.js"},
      {"src/a.js", "./rel", "!failed to deserialize "},
      {"src/a.js", "./missing", "!index not found"},
      {"src/a.js", "missing-package", "!failed to get the node_modules path"},
      {"src/missing.js", "./a", "!index not found"},
      {"src/a.js", "fs/foo", "!failed to get the node_modules path"},
  };
  for (const Row& row : rows) {
    Result<ResolvedModule, Error> got =
        node->resolve(FileName::real(t.path(row.base)), row.specifier);
    std::string label = std::string(row.base) + " " + row.specifier;
    if (row.want[0] == '!') {
      ASSERT_TRUE(got.is_err()) << label << " -> " << got->file_name.to_string();
      // Adding one skips the "!" marker. Only the start of the message is compared, which leaves
      // room for details such as the failing path.
      EXPECT_TRUE(got.error().message.starts_with(row.want + 1))
          << label << ": " << got.error().message;
      continue;
    }
    ASSERT_TRUE(got.is_ok()) << label << ": " << got.error().to_string();
    EXPECT_EQ(got->file_name.payload(), t.path(row.want)) << label;
  }
  // A base that is no file is itself the base directory.
  t.write("src/gone.ts/b.js");
  // Writing b.js below it made src/gone.ts a directory, so "./b" is found inside it and not beside
  // it in src.
  auto got = node->resolve(FileName::real(t.path("src/gone.ts")), "./b");
  ASSERT_TRUE(got.is_ok());
  EXPECT_EQ(got->file_name.payload(), t.path("src/gone.ts/b.js"));
  // An anonymous base has no directory to start from and is refused even for a relative specifier.
  auto anon = node->resolve(FileName::anon(), "./b");
  ASSERT_TRUE(anon.is_err());
  EXPECT_EQ(anon.error().message, "node-resolver supports only files");
}

TEST(NodeResolver, KeptSymlinksAndSkippedNodeModules) {
  Tree t;
  write_packages(t);
  t.write("real/target.js");
  // One link is enough to separate the modes: keep must return the link's own path, while canon
  // must return the file it points to.
  fs::create_symlink(t.path("real/target.js"), t.path("src/link.js"));
  auto keep = resolver(ResolveTarget::Node, true);
  auto canon = resolver(ResolveTarget::Node);
  EXPECT_EQ(keep->resolve(FileName::real(t.path("src/a.js")), "./link")->file_name.payload(),
            t.path("src/link.js"));
  EXPECT_EQ(canon->resolve(FileName::real(t.path("src/a.js")), "./link")->file_name.payload(),
            t.path("real/target.js"));
  // node_modules answers are relative to the working directory when kept.
  fs::path cwd = fs::current_path();
  // The working directory belongs to the whole process, so it is changed for this one call and
  // restored before the assertion, which could leave the test early.
  fs::current_path(t.root());
  auto kept = keep->resolve(FileName::real(t.path("src/a.js")), "pkg");
  fs::current_path(cwd);
  ASSERT_TRUE(kept.is_ok());
  EXPECT_EQ(kept->file_name.payload(), "node_modules/pkg/lib/entry.js");
  // The package exists and resolved a moment ago, so this failure comes from skip_node_modules
  // alone.
  auto skip = resolver(ResolveTarget::Node, false, true);
  auto r = skip->resolve(FileName::real(t.path("src/a.js")), "pkg");
  ASSERT_TRUE(r.is_err());
  EXPECT_EQ(r.error().message, "failed to get the node_modules path");
  // Aliases apply after the built-ins, resolved against the base directory.
  auto aliased =
      resolver(ResolveTarget::Node, false, false, {{"@util", "./util"}, {"fs", "./util"}});
  EXPECT_EQ(aliased->resolve(FileName::real(t.path("src/a.js")), "@util")->file_name.payload(),
            t.path("src/util.js"));
  // The alias for "fs" is ignored because the built-in matches first.
  EXPECT_EQ(aliased->resolve(FileName::real(t.path("src/a.js")), "fs")->file_name.payload(),
            "node:fs");
}

TEST(NodeResolver, BrowserMap) {
  Tree t;
  // The map mixes file keys, which start with "./", and bare specifiers. A string value redirects
  // and false disables. The last key names a file that is never written, which decides how it is
  // stored.
  t.write(
      "node_modules/uni/package.json",
      R"({"main": "server.js", "browser": {"./server.js": "./client.js", "./node-only.js": false,
              "fs": false, "path": "./shim.js", "./missing.js": "./client.js"}})");
  t.write("node_modules/uni/server.js");
  t.write("node_modules/uni/client.js");
  t.write("node_modules/uni/node-only.js");
  t.write("node_modules/uni/shim.js");
  t.write("node_modules/uni/inner.js");
  t.write("node_modules/text/package.json",
          R"({"main": "main.js", "module": "esm.js", "browser": "web.js"})");
  t.write("node_modules/text/main.js");
  t.write("node_modules/text/esm.js");
  t.write("node_modules/text/web.js");
  t.write("app.js");
  auto browser = resolver(ResolveTarget::Browser);
  FileName app = FileName::real(t.path("app.js"));
  // Two steps are involved: main selects server.js, and the map then redirects that file to
  // client.js.
  EXPECT_EQ(browser->resolve(app, "uni")->file_name.payload(),
            t.path("node_modules/uni/client.js"));
  // A disabled file comes back as a custom name holding its full path, so callers can tell it from
  // a real file.
  EXPECT_EQ(browser->resolve(app, "uni/node-only")->file_name,
            FileName::custom(t.path("node_modules/uni/node-only.js")));
  // The importer lies inside uni, so that package's map governs its bare imports.
  FileName inner = FileName::real(t.path("node_modules/uni/inner.js"));
  // The map is applied before the built-in check: the result is a custom "fs" without the "node:"
  // prefix that the Node target gives.
  EXPECT_EQ(browser->resolve(inner, "fs")->file_name, FileName::custom("fs"));
  EXPECT_EQ(browser->resolve(inner, "path")->file_name.payload(),
            t.path("node_modules/uni/shim.js"));
  // A string in browser takes precedence over both module and main for this target; the Node
  // target below ignores it and picks module.
  EXPECT_EQ(browser->resolve(app, "text")->file_name.payload(), t.path("node_modules/text/web.js"));
  auto node = resolver(ResolveTarget::Node);
  EXPECT_EQ(node->resolve(app, "text")->file_name.payload(), t.path("node_modules/text/esm.js"));
  std::optional<BrowserFieldMap> map = browser_field_map_of(t.path("node_modules/uni"));
  ASSERT_TRUE(map.has_value());
  // Only the bare "fs" is listed here, because the disabled node-only.js exists and is therefore
  // not treated as a specifier.
  EXPECT_EQ(map->specifier_ignores, std::vector<std::string>{"fs"});
  ASSERT_EQ(map->specifier_rewrites.size(), 2u);  // path, and the key naming no file
  // Rewrites keep the order of the keys in package.json, so "path" comes first and this one
  // second.
  EXPECT_EQ(map->specifier_rewrites[1].first, "./missing.js");
}

// Covers the accepted shapes and the error texts of read_package_json without touching the disk.
TEST(PackageJson, Forms) {
  struct Row {
    const char* text;
    const char* error;  // prefix, or nullptr
    const char* main;
  };
  // Unknown fields may hold any nesting, and a null main counts as absent. Repeating main is an
  // error even with equal values. The array form fills fields by position, starting with main, and
  // four elements are too many.
  const Row rows[] = {
      {R"({"main": "a.js", "version": "1", "dependencies": {"x": [1, {"y": null}]}})", nullptr,
       "a.js"},
      {R"({"main": null})", nullptr, nullptr},
      {R"({"main": 1})", "invalid type: a number, expected a string", nullptr},
      {R"({"browser": false})", "data did not match any variant of untagged enum Browser", nullptr},
      {R"({"browser": {"a": 1}})", "data did not match any variant of untagged enum Browser",
       nullptr},
      {R"({"main": "a", "main": "a"})", "duplicate field `main`", nullptr},
      {R"(["m.js"])", nullptr, "m.js"},
      {R"("text")", "invalid type: a string, expected struct PackageJson", nullptr},
      {R"(["a", null, "b", "c"])", "invalid length 4", nullptr},
      {R"({"main": "a"} x)", "", nullptr},
      {"{", "", nullptr},
  };
  for (const Row& row : rows) {
    Result<PackageJson, Error> r = read_package_json(row.text);
    // Tests the pointer, not the text: an empty string still demands an error but accepts any
    // message, since every string starts with it.
    if (row.error) {
      ASSERT_TRUE(r.is_err()) << row.text;
      EXPECT_TRUE(r.error().message.starts_with(row.error))
          << row.text << ": " << r.error().message;
      continue;
    }
    ASSERT_TRUE(r.is_ok()) << row.text << ": " << r.error().message;
    EXPECT_EQ(r->main.value_or("<none>"), row.main ? row.main : "<none>") << row.text;
  }
  Result<PackageJson, Error> map =
      read_package_json(R"({"browser": {"./a.js": false, "b": "./c.js", "b": "./d.js"}})");
  ASSERT_TRUE(map.is_ok());
  // Unlike a repeated main, a repeated key inside browser is allowed. Three entries become two,
  // and the later value "./d.js" replaces "./c.js" in the second position.
  ASSERT_EQ(map->browser_map->size(), 2u);
  EXPECT_EQ(std::get<std::string>((*map->browser_map)[1].second), "./d.js");
}

TEST(Paths, LexicalTerms) {
  struct Row {
    const char* in;
    const char* clean;
  };
  // Cleaning works on the text alone. In "a/../../b" the first ".." cancels a and the second
  // survives, giving "../b". At the root ".." has nothing to remove, so "/../a" becomes "/a". A
  // path that cancels out entirely becomes "." and not an empty string.
  const Row rows[] = {{"", "."},
                      {".", "."},
                      {"..", ".."},
                      {"/", "/"},
                      {"a//b/./c/", "a/b/c"},
                      {"a/../../b", "../b"},
                      {"/../a", "/a"},
                      {"./a/..", "."},
                      {"../../x", "../../x"}};
  for (const Row& r : rows) EXPECT_EQ(clean_path(r.in), r.clean) << r.in;
  // A leading dot starts a hidden name and not an extension, so there is none. The next line
  // differs: a trailing dot gives an extension that is present but empty.
  EXPECT_EQ(path_extension(".hidden"), std::nullopt);
  EXPECT_EQ(path_extension("name."), std::optional<std::string_view>(""));
  EXPECT_EQ(path_extension("a/b.c.d"), std::optional<std::string_view>("d"));
  // A path ending in ".." names no entry of its own, so it has no final name.
  EXPECT_EQ(path_final_name("a/.."), std::nullopt);
  // The parent of a single relative component is the empty string, while that of a top-level
  // absolute path is the root.
  EXPECT_EQ(path_parent("a"), "");
  EXPECT_EQ(path_parent("/a"), "/");
}

}  // namespace
}  // namespace quarn::loader
