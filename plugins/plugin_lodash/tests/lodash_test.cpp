// The lodash package index over a package tree on disk, the rewriting of
// imports and member uses, and the clean-up with its placeholders.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

#include "quarn/plugins/lodash.h"
#include "quarn/plugins/testing/support.h"

namespace quarn::plugins {
namespace {

namespace fs = std::filesystem;

// Replaces an existing file, which CacheAndFailures relies on to change a package.json midway. The
// temporary stream is closed at the end of its statement, so the text is written out before the
// next call reads it.
void write(const fs::path& p, std::string_view text) {
  fs::create_directories(p.parent_path());
  std::ofstream(p) << text;
}

// A project with a small lodash (main lodash.js, an fp directory) and a
// package of the `ids` with its main in lib/.
class Project {
 public:
  Project() {
    static std::atomic<int> n{0};
    // The process id keeps test processes running side by side apart, the counter the projects
    // within one process.
    root_ = fs::temp_directory_path() /
            ("quarn_lodash_" + std::to_string(::getpid()) + "_" + std::to_string(n++));
    fs::path lodash = root_ / "node_modules" / "lodash";
    write(lodash / "package.json", R"({"name": "lodash", "main": "lodash.js"})");
    for (const char* f : {"lodash.js", "map.js", "filter.js", "uniq.js", "partial.js",
                          "toString.js", "fp/map.js", "fp/flowRight.js", "fp/deep/x.js"})
      write(lodash / f, "module.exports = 1;");
    // Neither file has the extension `.js`, so both must stay out of the index; `.mjs` is an
    // extension of its own.
    write(lodash / "README.md", "");
    write(lodash / "chunk.mjs", "");
    fs::path mine = root_ / "node_modules" / "my-lodash";
    write(mine / "package.json", R"({"name": "my-lodash", "main": "./lib/index.js"})");
    write(mine / "lib" / "index.js", "");
    write(mine / "lib" / "chunk.js", "");
  }
  ~Project() {
    // The error-code overload keeps a failed removal from throwing out of the destructor, which
    // would terminate the test run.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string cwd() const { return root_.string(); }
  const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

// Checks both tables against the tree on disk. `lodash` is a default package and is passed twice
// more, yet the index holds two packages: duplicates are dropped before indexing.
TEST(LodashIndex, Tables) {
  Project p;
  auto tables = lodash_tables({p.cwd(), {"lodash", "my-lodash", "lodash"}}, std::nullopt);
  ASSERT_TRUE(tables.is_ok()) << tables.error().message;
  const PackageFileIndex& index = *tables->index;
  EXPECT_EQ(index.size(), 2u);  // lodash-es is not installed: skipped
  const auto& root = index.at("lodash").at("");
  EXPECT_EQ(root.at("map"), "map");
  // Keys are lower-cased while values keep the spelling of the file, since the value becomes part
  // of the import path.
  EXPECT_EQ(root.at("tostring"), "toString");
  EXPECT_FALSE(root.contains("readme"));
  EXPECT_FALSE(root.contains("chunk"));
  EXPECT_EQ(index.at("lodash").at("fp").at("map"), "fp/map");
  EXPECT_EQ(index.at("lodash").at("fp").at("flowright"), "fp/flowRight");
  // Only the root and its direct subdirectories are indexed, so fp/deep/x.js has no table.
  EXPECT_FALSE(index.at("lodash").contains("fp/deep"));
  EXPECT_EQ(index.at("my-lodash").at("lib").at("chunk"), "lib/chunk");
  const ModuleIdTable& ids = *tables->ids;
  EXPECT_EQ(ids.at("lodash").main_dir, "");
  EXPECT_EQ(ids.at("lodash/fp").subdirectory, "fp");
  EXPECT_EQ(ids.at("my-lodash").main_dir, "lib");
  EXPECT_EQ(ids.at("my-lodash/lib").package, "my-lodash");
  EXPECT_FALSE(ids.contains("lodash/map"));
}

// The cache outlives the test, so the key used here must not be used with other options by another
// test in this program.
TEST(LodashIndex, CacheAndFailures) {
  Project p;
  auto first = lodash_tables({p.cwd(), {}}, std::string("lodash-test-key"));
  ASSERT_TRUE(first.is_ok());
  // The key alone decides: another directory reads nothing.
  auto second = lodash_tables({"/nonexistent", {"other"}}, std::string("lodash-test-key"));
  ASSERT_TRUE(second.is_ok());
  EXPECT_EQ(first->index.get(), second->index.get());
  // No package is found from this directory, which is no error: the result is an empty index.
  auto uncached = lodash_tables({"/nonexistent", {}}, std::nullopt);
  ASSERT_TRUE(uncached.is_ok());
  EXPECT_TRUE(uncached->index->empty());

  // The package still resolves through `main` and gets indexed; the missing `name` is met only
  // when the module ids are derived.
  write(p.root() / "node_modules" / "lodash" / "package.json", R"({"main": "lodash.js"})");
  auto nameless = lodash_tables({p.cwd(), {}}, std::nullopt);
  EXPECT_FALSE(nameless.is_ok());
  // A package.json that is not JSON: found through index.js, then refused.
  write(p.root() / "node_modules" / "lodash" / "index.js", "");
  write(p.root() / "node_modules" / "lodash" / "package.json", "{");
  EXPECT_FALSE(lodash_tables({p.cwd(), {}}, std::nullopt).is_ok());
}

// Runs the import pass over `code` with tables built afresh from the project. The first reported
// error comes back as `error: ...` in place of the code, so failure cases compare like the others;
// a non-empty `failure` fails the test.
std::string run(const Project& p, std::string_view code) {
  testing::Compiled c =
      testing::run_plugin(code, [&](const testing::Marks& marks) -> std::unique_ptr<ast::VisitMut> {
        auto tables = lodash_tables({p.cwd(), {}}, std::nullopt);
        EXPECT_TRUE(tables.is_ok());
        return std::make_unique<LodashImportPass>(std::move(tables).value(), marks.top_level);
      });
  EXPECT_EQ(c.failure, "") << code;
  if (!c.errors.empty()) return "error: " + c.errors[0];
  return c.code;
}

// Named imports become default imports of the matching file and keep their local name, `MAP` is
// found through the lower-cased key, and two member uses get an import each: `_.map(a)` and
// `_.map(b)` give `_lodash_map0` and `_lodash_map1`. An `L` not bound by a lodash import stays as
// it is.
TEST(Lodash, Rewriting) {
  Project p;
  const std::pair<const char*, const char*> rows[] = {
      {"import { map, filter } from 'lodash'; map(a); filter(b);",
       "import filter from\"lodash/filter\";import map from\"lodash/map\";map(a);filter(b);"},
      {"import { map as m } from 'lodash'; m(a);", "import m from\"lodash/map\";m(a);"},
      {"import { MAP } from 'lodash'; MAP(a);", "import MAP from\"lodash/map\";MAP(a);"},
      {"import { flowRight } from 'lodash/fp'; flowRight(a);",
       "import flowRight from\"lodash/fp/flowRight\";flowRight(a);"},
      {"import { map } from 'lodash'; import { map as m } from 'lodash'; map(m);",
       "import m from\"lodash/map\";import map from\"lodash/map\";map(m);"},
      {"import * as L from 'lodash'; L.map(a);",
       "import _lodash_map0 from\"lodash/map\";_lodash_map0(a);"},
      {"import _ from 'lodash'; _.map(a); _.map(b);",
       "import _lodash_map1 from\"lodash/map\";import _lodash_map0 "
       "from\"lodash/map\";_lodash_map0(a);"
       "_lodash_map1(b);"},
      {"import { default as _ } from 'lodash'; _.uniq(a);",
       "import _lodash_uniq0 from\"lodash/uniq\";_lodash_uniq0(a);"},
      {"import map from 'lodash/map'; map(a);", "import map from\"lodash/map\";map(a);"},
      {"const L = {}; L.map(a);", "const L={};L.map(a);"},
      {"export { map } from 'lodash';", "import map from\"lodash/map\";export{map};"},
      {"export * from 'lodash';", "export*from\"lodash\";"},
      {"import 'lodash';", ""},
      // Two imports and a re-export, then a member use: the memo counts three.
      {"import _, { map } from 'lodash'; export { filter as f } from 'lodash'; map(a); _.uniq(b);",
       "import _lodash_uniq2 from\"lodash/uniq\";import f from\"lodash/filter\";import map "
       "from\"lodash/map\";map(a);_lodash_uniq2(b);export{f};"},
  };
  for (auto [in, out] : rows) EXPECT_EQ(run(p, in), out) << in;
}

// Inside the arguments of `_.partial` a bare `_` turns into `placeholder` of the imported
// function, also within a nested call or an arrow function, while in `use(_)`, as a callee or as
// the object of a computed member it becomes `void 0`. A parameter named `_` shadows the import
// and stays.
TEST(Lodash, Placeholders) {
  Project p;
  const std::pair<const char*, const char*> rows[] = {
      {"import _ from 'lodash'; _.partial(greet, _, 'x'); use(_);",
       "import _lodash_partial0 from\"lodash/partial\";_lodash_partial0(greet,_lodash_partial0."
       "placeholder,\"x\");use(void 0);"},
      {"import _ from 'lodash'; _();", "(void 0)();"},
      {"import _ from 'lodash'; _['map'](a);", "(void 0)[\"map\"](a);"},
      {"import _ from 'lodash'; f(x)(_);", "f(x)(f.placeholder);"},
      {"import _ from 'lodash'; _.partial(g(_), h => _);",
       "import _lodash_partial0 from\"lodash/partial\";_lodash_partial0(g(_lodash_partial0."
       "placeholder),h=>_lodash_partial0.placeholder);"},
      {"import _ from 'lodash'; x = { _ }; function f(_) { return _; }",
       "x={_};function f(_){return _}"},
  };
  for (auto [in, out] : rows) EXPECT_EQ(run(p, in), out) << in;
}

// Covers names with no file in the index, from a named import and from a member use, and string
// literals on either side of `as` in a re-export. Each yields an error instead of rewritten code.
TEST(Lodash, Failures) {
  Project p;
  EXPECT_EQ(run(p, "import { nope } from 'lodash'; nope();"),
            "error: Cannot find appropriate import path to: nope, in package: lodash");
  EXPECT_EQ(run(p, "import _ from 'lodash'; _.VERSION;"),
            "error: Cannot find appropriate import path to: VERSION, in package: lodash");
  EXPECT_EQ(run(p, "export { 'a-b' as x } from 'lodash';"),
            "error: Export name cannot be string literal");
  EXPECT_EQ(run(p, "export { map as 'm-x' } from 'lodash';"),
            "error: Export name cannot be string literal");
}

}  // namespace
}  // namespace quarn::plugins
