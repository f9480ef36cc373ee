#include <gtest/gtest.h>

#include "support.h"

namespace quarn::lints::testing {
namespace {

std::string dupe(const std::string& at, const std::string& previous, const std::string& name) {
  return at + " the name `" + name + "` is bound more than once in this parameter list | " +
         previous + " previous definition here | " + at + " used as parameter more than once";
}

TEST(NoDupeArgs, Lists) {
  check_cases({
      {"function f(a, a) {}", {dupe("14-15", "11-12", "a")}},
      {"function f(a, b, a, a) {}", {dupe("17-18", "11-12", "a"), dupe("20-21", "17-18", "a")}},
      {"class A { constructor(public a, a) {} }",
       {dupe("32-33", "29-30", "a")},
       {.typescript = true}},
      {"({ m(a, a) {} });", {dupe("8-9", "5-6", "a")}},
      // A declared function's list is left alone, and so is nothing after it.
      {"declare function f(a, a): void; function g(b, b) {}",
       {dupe("46-47", "43-44", "b")},
       {.typescript = true}},
      // The enclosing list first.
      {"function f(a, a) { function g(b, b) {} }",
       {dupe("14-15", "11-12", "a"), dupe("33-34", "30-31", "b")}},
      // Default values and computed keys bind nothing.
      {"function f(a, b = a) {} function g(a, { [a]: b }) {} function h(a) { function i(a) {} }",
       {}},
  });
}

// Sloppy-mode code may repeat a name in a plain function's list of plain
// identifiers; nowhere else.
TEST(NoDupeArgs, SloppyScripts) {
  constexpr Lint script{.module = false};
  check_cases({
      {"function f(a, a) {} (function (a, a) {}); function* g(a, a) {}", {}, script},
      {"async function f(a, a) {}", {}, script},
      {"function f(a, a) { 'use strict'; }", {dupe("14-15", "11-12", "a")}, script},
      {"'use strict'; function f(a, a) {}", {dupe("28-29", "25-26", "a")}, script},
      {"function o() { 'use strict'; return function (a, a) {}; }",
       {dupe("49-50", "46-47", "a")},
       script},
      {"({ m(a, a) {} });", {dupe("8-9", "5-6", "a")}, script},
      {"class K { m(a, a) {} }", {dupe("15-16", "12-13", "a")}, script},
  });
}

// From the hundredth identifier on, later occurrences are compared with the
// first one.
TEST(NoDupeArgs, LongLists) {
  std::string params;
  for (int i = 0; i < 150; ++i) params += "p" + std::to_string(i) + ", ";
  size_t first = 11 + params.size();
  std::string input = "function f(" + params + "x, x, x) {}";
  auto at = [](size_t lo) { return std::to_string(lo) + "-" + std::to_string(lo + 1); };
  EXPECT_EQ(lint(input), (std::vector<std::string>{dupe(at(first + 3), at(first), "x"),
                                                   dupe(at(first + 6), at(first), "x")}));

  // The first name again as the hundredth: found by both phases, shown once.
  std::string hundred = "a, ";
  for (int i = 0; i < 98; ++i) hundred += "q" + std::to_string(i) + ", ";
  size_t last = 11 + hundred.size();
  EXPECT_EQ(lint("function f(" + hundred + "a) {}"),
            (std::vector<std::string>{dupe(at(last), at(11), "a")}));
}

}  // namespace
}  // namespace quarn::lints::testing
