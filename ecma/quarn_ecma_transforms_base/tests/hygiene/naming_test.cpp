// Normal-mode naming searches a name's numbers in a tree once a scope has
// refused a few of them; the names must be those the one-by-one search gives.
// Generated programs are named both ways, the tree from the first refusal on.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "hygiene_util.h"
#include "rename/naming.h"
#include "rename/pass.h"
#include "rename/scope_tree.h"

namespace quarn::transforms::testing {
namespace {

using rename_detail::KeyNames;
using rename_detail::NamingInput;
using rename_detail::ScopeTree;

// The names of every key with the given count of one-by-one refusals; the
// unit's free keys hold their names where they occur, as in the pass.
std::vector<std::string> names_of(const std::string& text, std::size_t linear_tries,
                                  const std::vector<std::string>& avoided) {
  std::unique_ptr<Compiled> c = parse_and_resolve(text, Lang::Script);
  if (!c->parsed) return {"<parse error>"};
  auto globals = GLOBALS.enter(c->globals);
  ast::ArenaScope scope(c->arena);
  rename_detail::PassOptions opts{RenameConfig{c->top_level_mark, false, false}};
  ScopeTree tree = rename_detail::analyze_program(c->program, opts);
  std::vector<std::pair<uint32_t, Atom>> holders;
  for (uint32_t k = 0; k < tree.keys.size(); ++k)
    if (!tree.keys[k].declared && tree.keys[k].min_occ != rename_detail::kNone)
      holders.emplace_back(k, tree.keys[k].id.sym);
  absl::flat_hash_set<Atom> avoid;
  for (const std::string& a : avoided) avoid.insert(Atom(a));
  NamingInput in{&tree, &avoid, nullptr, holders.empty() ? nullptr : &holders, linear_tries};
  KeyNames names = rename_detail::assign_normal_names(in);
  std::vector<std::string> out;
  for (uint32_t k = 0; k < names.size(); ++k)
    out.push_back(tree.keys[k].id.sym.to_string() + " -> " + names[k].to_string());
  return out;
}

// Nested functions, blocks and arrows declaring and using `a` with fresh
// marks, the user's `a`, `a1`, `a12` and `_a`, the same marks in sibling
// subtrees, and uses reaching out of a scope to keys of the scopes around it.
class ProgramMaker {
 public:
  explicit ProgramMaker(uint32_t seed) : rng_(seed) {}

  std::string program(int depth) {
    std::string out;
    body(depth, out);
    return out;
  }

 private:
  int pick(int n) { return static_cast<int>(rng_() % static_cast<uint32_t>(n)); }

  std::string name() {
    static const char* const users[] = {"a", "a1", "a12", "_a", "b"};
    if (pick(4) == 0) return users[pick(5)];
    return "a$$" + std::to_string(1 + pick(marks_));
  }

  void body(int depth, std::string& out) {
    int n = 1 + pick(4);
    for (int i = 0; i < n; ++i) {
      switch (depth > 0 ? pick(7) : pick(3)) {
        case 0:
          out += "var " + name() + ";";
          break;
        case 1:
        case 2:
          out += name() + ";";
          break;
        case 3:
          out += "{ let " + name() + "; ";
          body(depth - 1, out);
          out += "}";
          break;
        case 4:
          out += "x = () => { let " + name() + "; ";
          body(depth - 1, out);
          out += "};";
          break;
        default:
          out += "function f() { var " + name() + "; ";
          body(depth - 1, out);
          out += "}";
          break;
      }
    }
  }

  std::mt19937 rng_;
  int marks_ = 40;
};

TEST(HygieneNaming, TreeSearchGivesTheNamesOfTheOneByOneSearch) {
  const std::size_t one_by_one = SIZE_MAX;
  // Each level declares a key of its own and uses those of every level
  // around it: level k is refused k numbers (the shape of nested classes
  // lowered to functions, each named after its alias).
  std::string nested, nested_end;
  for (int i = 1; i <= 60; ++i) {
    nested += "function f() { var a$$" + std::to_string(i) + "; ";
    for (int j = 1; j < i; j += 3) nested += "a$$" + std::to_string(j) + ";";
    nested_end += "}";
  }
  std::string aliases = "var";
  std::string levels, levels_end;
  for (int i = 1; i <= 50; ++i)
    aliases += std::string(i == 1 ? " " : ", ") + "a$$" + std::to_string(i);
  for (int i = 50; i >= 1; --i) {
    levels += "a$$" + std::to_string(i) + " = function () { var a$$" + std::to_string(100 + i) +
              "; a$$" + std::to_string(100 + i) + "; ";
    levels_end += "};";
  }
  const std::pair<std::string, std::vector<std::string>> fixed[] = {
      {nested + nested_end, {}},
      {nested + "a; a1; a12;" + nested_end, {"a3", "a17", "a40"}},
      {aliases + ";" + levels + levels_end, {}},
      {aliases + "; var a20, a33;" + levels + "a25;" + levels_end, {"a2"}},
  };
  for (const auto& [text, avoid] : fixed) {
    std::vector<std::string> want = names_of(text, one_by_one, avoid);
    for (std::size_t tries : {std::size_t{0}, std::size_t{1}, std::size_t{16}})
      EXPECT_EQ(names_of(text, tries, avoid), want) << "tries " << tries << ": " << text;
  }
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    ProgramMaker maker(seed);
    std::string text = maker.program(2 + static_cast<int>(seed % 5));
    std::vector<std::string> avoid;
    if (seed % 3 == 0) avoid = {"a2", "a5"};
    EXPECT_EQ(names_of(text, 0, avoid), names_of(text, one_by_one, avoid)) << text;
  }
}

}  // namespace
}  // namespace quarn::transforms::testing
