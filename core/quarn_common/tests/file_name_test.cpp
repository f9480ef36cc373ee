/*
 * Checks file names as values: the text they show, when two are equal, and how paths split into
 * components. Equality takes in the kind as well as the content, and digest and hash must agree
 * with it. Real paths compare by components, so spellings that split alike count as one file.
 */
#include "quarn/common/file_name.h"

#include <absl/hash/hash.h>
#include <gtest/gtest.h>

namespace quarn {
namespace {

TEST(FileName, DisplayTexts) {
  const std::pair<FileName, const char*> cases[] = {
      {FileName::real("src/a.ts"), "src/a.ts"},
      {FileName::macros("m"), "<m macros>"},
      {FileName::quote_expansion(), "<quote expansion>"},
      {FileName::anon(), "<anon>"},
      {FileName::macro_expansion(), "<macro expansion>"},
      {FileName::proc_macro_source_code(), "<proc-macro source code>"},
      {FileName::url("https://x.test/a.js"), "https://x.test/a.js"},
      {FileName::internal("helpers"), "<helpers>"},
      {FileName::custom("input.js"), "input.js"},
  };
  // The rows stand in the numeric order of the kinds, from 0 for real to 8 for custom, so
  // reordering the enumerators fails here.
  int index = 0;
  for (const auto& [name, text] : cases) {
    EXPECT_EQ(name.to_string(), text);
    EXPECT_EQ(static_cast<int>(name.kind()), index++);
  }
}

TEST(FileName, EqualityAndDigests) {
  // Doubled slashes, an inner dot and a trailing slash do not matter, while a leading dot, the
  // root and a double dot do: a/../b is not folded into b.
  const struct {
    FileName a, b;
    bool equal;
  } cases[] = {
      {FileName::real("a/b.js"), FileName::real("a//b.js"), true},
      {FileName::real("a/./b.js"), FileName::real("a/b.js"), true},
      {FileName::real("a/b/"), FileName::real("a/b"), true},
      {FileName::real("/a/b"), FileName::real("/a/b"), true},
      {FileName::real("./a"), FileName::real("a"), false},
      {FileName::real("/a"), FileName::real("a"), false},
      {FileName::real("a/../b"), FileName::real("b"), false},
      {FileName::real("x"), FileName::custom("x"), false},
      {FileName::custom("x"), FileName::custom("x"), true},
      {FileName::internal("x"), FileName::macros("x"), false},
      {FileName::url("u"), FileName::url("u"), true},
      {FileName::anon(), FileName::anon(), true},
      {FileName::anon(), FileName::quote_expansion(), false},
  };
  for (const auto& t : cases) {
    SCOPED_TRACE(t.a.to_string() + " vs " + t.b.to_string());
    EXPECT_EQ(t.a == t.b, t.equal);
    EXPECT_EQ(t.a.digest() == t.b.digest(), t.equal);
    // Hashes are compared for equal names only, because unequal names may collide.
    if (t.equal) {
      EXPECT_EQ(absl::Hash<FileName>{}(t.a), absl::Hash<FileName>{}(t.b));
    }
  }
}

TEST(FileName, PathComponents) {
  EXPECT_EQ(path_components("/a//b/./c/"), (std::vector<std::string_view>{"/", "a", "b", "c"}));
  EXPECT_EQ(path_components("./x/."), (std::vector<std::string_view>{".", "x"}));
  // The root is a component of its own, and joining adds no second slash after it: "/", "a", "b"
  // gives /a/b.
  EXPECT_EQ(join_components(path_components("/a//b")), "/a/b");
  EXPECT_TRUE(path_components("").empty());
}

}  // namespace
}  // namespace quarn
