// Mangle mode: the shortest free names, counted again in every scope and
// reused across siblings; never a name that would capture or be captured.

#include <gtest/gtest.h>

#include <string>

#include "hygiene_util.h"
#include "quarn/common/internal_error.h"

namespace quarn::transforms::testing {
namespace {

TEST(Mangle, ShortNamesReusedAcrossSiblings) {
  const Case cases[] = {
      {"function f() { var aa; aa; } function g() { var bb; bb; }",
       "function a(){var a;a}function b(){var a;a}"},
      // A child that uses a name its parent gave takes the next one.
      {"function f() { var x; function g() { var y; return x + y; } }",
       "function a(){var a;function b(){var b;return a+b}}"},
      {"function f() { var x; function g() { var y; return y; } }",
       "function a(){var a;function b(){var a;return a}}"},
      // Globals are never handed out; the counter goes on past them.
      {"function f() { var x, y; return x + y + a; }", "function b(){var b,c;return b+c+a}"},
  };
  for (const Case& c : cases) EXPECT_EQ(mangle_dump(c.input, Lang::Script), c.expected) << c.input;
  // Reserved words never come out of the counter: 54 one-letter names, then
  // two letters, where "do" and "if" are passed over.
  std::string many = "var v0";
  for (int i = 1; i < 600; ++i) many += ",v" + std::to_string(i);
  std::string out = mangle_dump(many + ";", Lang::Script);
  EXPECT_EQ(out.find(",do,"), std::string::npos);
  EXPECT_EQ(out.find(",if,"), std::string::npos);
  EXPECT_NE(out.find(",ab,"), std::string::npos) << out;
}

TEST(Mangle, KeptNames) {
  // Preserved keys and `eval` keep their names and take no counter value.
  EXPECT_EQ(mangle_dump("function f() { var keep, x; return keep + x; }", Lang::Script,
                        {.preserved = {"keep", "f"}, .cache = {}}),
            "function f(){var keep,a;return keep+a}");
  EXPECT_EQ(mangle_dump("function f() { var x; eval = 1; return x; }", Lang::Script),
            "function a(){var a;eval=1;return a}");
  // Exported names stay public.
  EXPECT_EQ(mangle_dump("export function chunk(x) { return x; } export const { size } = o;"),
            "function a(a){return a}export{a as chunk};const{size:b}=o;export{b as size}");
}

// Children of one scope: with more than 1024 declarations waiting in the unit
// each child subtree is named as a task of its own and the maps are merged in
// child order. The two blocks share a key (as no resolver would make them),
// which tells the two ways apart: named once and skipped in the second block,
// or named in both and the first one kept.
TEST(Mangle, LargeUnitsNameChildrenInParallel) {
  auto program = [](int extra) {
    std::string s = "{ let a$$1; } { let a$$1, b$$2; } function f() { var x0";
    for (int i = 1; i < extra; ++i) s += ",x" + std::to_string(i);
    return s + "; }";
  };
  // Pending: a$$1 in each block, b$$2, f, and the variables of f.
  auto blocks = [](const std::string& out) { return out.substr(0, out.find("function")); };
  EXPECT_EQ(blocks(mangle_dump(program(1024 - 4))), "{let a}{let a,a}");
  EXPECT_EQ(blocks(mangle_dump(program(1025 - 4))), "{let a}{let a,b}");
}

struct Cached {
  std::string printed;
  std::optional<RenameMap> total;
};

// Mangles with a cache holding the keys of `cached` names (to `zz`).
Cached mangle_with_cache(const std::string& text, const std::vector<std::string>& cached) {
  std::unique_ptr<Compiled> c = parse_and_resolve(text, Lang::Script);
  auto globals = GLOBALS.enter(c->globals);
  ast::ArenaScope scope(c->arena);
  MangleRenamer renamer;
  if (!cached.empty()) {
    renamer.cache.emplace();
    struct Collect : ast::Visit {
      const std::vector<std::string>* names;
      RenameMap* out;
      void visit_ident(const ast::Ident& n) override {
        for (const std::string& s : *names)
          if (n.sym == s) out->emplace(ast::to_id(n), Atom("zz"));
      }
    } collect;
    collect.names = &cached;
    collect.out = &*renamer.cache;
    collect.visit_program(c->program);
  }
  Cached out;
  out.total =
      run_mangle_rename_pass(c->program, RenameConfig{c->top_level_mark, false, false}, renamer);
  out.printed = print(c->program);
  return out;
}

TEST(Mangle, NamesFromAnEarlierRun) {
  // Without a cache no map comes back.
  Cached none = mangle_with_cache("var x, y; x + y;", {});
  EXPECT_FALSE(none.total.has_value());
  EXPECT_EQ(none.printed, "var a,b;a+b");
  // A cached key of the root scope is not named again; the others are, and
  // every name given comes back.
  Cached some = mangle_with_cache("var x, y; function f() { var x2; return x2 + y; }", {"x"});
  EXPECT_EQ(some.printed, "var x,a;function b(){var b;return b+a}");
  ASSERT_TRUE(some.total.has_value());
  EXPECT_EQ(some.total->size(), 3u);
}

// Two units naming the same key while the names are kept for a later run
// is a broken assumption, not a user error.
TEST(Mangle, KeyNamedTwiceStops) {
  try {
    mangle_with_cache("eval(''); var keep; function g() { var a$$1; return a$$1; }", {"keep"});
    FAIL() << "no error";
  } catch (const InternalError& e) {
    EXPECT_EQ(e.message(),
              "internal error: entered unreachable code: a is already renamed to a, but it's "
              "renamed as a");
  }
}

}  // namespace
}  // namespace quarn::transforms::testing
