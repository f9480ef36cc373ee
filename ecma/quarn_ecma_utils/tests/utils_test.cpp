// Binding identifiers of patterns, and the processor count.

#include <gtest/gtest.h>

#include <unistd.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "quarn/common/source_file.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/utils/cpu_count.h"
#include "quarn/ecma/utils/pat_ids.h"

namespace quarn::utils {
namespace {

// The binding names of the first declarator of `decl` (a declaration or a
// for-of statement whose head is a pattern), joined by spaces.
std::string binding_names(const std::string& text) {
  ast::Arena arena;
  // The scope is entered before parsing and, like the arena, is declared before the parsed tree,
  // so both outlive it.
  ast::ArenaScope scope(arena);
  auto name = std::make_shared<const FileName>(FileName::real("t.js"));
  SourceFile file(name, false, name, std::make_shared<const std::string>(text), BytePos(1));
  std::vector<ecma::ParseError> errors;
  auto parsed = ecma::parse_file_as_module(file, Syntax(), EsVersion::EsNext, nullptr, errors);
  if (!parsed.is_ok() || !errors.empty()) return "<parse error>";
  const ast::Stmt& s = parsed.value().body[0].as_stmt();
  const ast::Pat* pat = nullptr;
  if (s.is_decl())
    pat = &s.as_decl().as_var()->decls[0].name;
  else
    pat = &*s.as_for_of().left.as_pat();
  std::string out;
  for (const ast::Id& id : collect_pat_binding_ids(*pat)) {
    if (!out.empty()) out += ' ';
    out += id.sym.str();
    // No resolver runs here, so contexts should be empty; one that is not alters the text and
    // fails the comparison.
    if (!id.ctxt.is_empty()) out += "#ctxt";
  }
  return out;
}

TEST(PatBindingIds, SourceOrder) {
  struct Case {
    const char* text;
    const char* names;
  };
  // Keys, defaults and computed keys bind nothing: in "{a, b: c, d = e, [f]: g, ...h}" the names
  // b, e and f are left out.
  const Case cases[] = {
      {"let a = 1;", "a"},
      {"let [a, , b, ...c] = x;", "a b c"},
      {"let {a, b: c, d = e, [f]: g, ...h} = x;", "a c d g h"},
      {"let [a = b, {c: [d, {e}]} = f, ...[g, ...h]] = x;", "a d e g h"},
      {"let {a: {b: {c = d}}} = x;", "c"},
      {"let [] = x, {} = y;", ""},
      // Expression patterns in an assignment head bind nothing.
      {"for ([a.b, c, d[e]] of x);", "c"},
      {"for ({a: b.c, d} of x);", "d"},
  };
  for (const Case& c : cases) EXPECT_EQ(binding_names(c.text), c.names) << c.text;
}

TEST(PatBindingIds, DeepPattern) {
  // Deep enough that a walk spending a large stack frame on each level could exhaust the stack.
  const int depth = 20000;
  std::string text = "let " + std::string(depth, '[') + "a" + std::string(depth, ']') + " = x;";
  EXPECT_EQ(binding_names(text), "a");
}

TEST(CpuCount, ConcurrentConfiguredProcessorsAtLeastOne) {
  long conf = sysconf(_SC_NPROCESSORS_CONF);
  // sysconf returns -1 on failure, in which case the count is expected to be 1.
  std::size_t expected = conf < 1 ? 1 : static_cast<std::size_t>(conf);
  // Sized before any thread starts, so the captured references stay valid and each thread writes
  // an element of its own.
  std::vector<std::size_t> seen(8);
  std::vector<std::thread> threads;
  for (auto& s : seen) threads.emplace_back([&s] { s = cached_cpu_count(); });
  // The results may be read only after every writer has been joined.
  for (auto& t : threads) t.join();
  for (std::size_t s : seen) EXPECT_EQ(s, expected);
  EXPECT_EQ(cached_cpu_count(), expected);
  EXPECT_GE(cached_cpu_count(), 1u);
}

}  // namespace
}  // namespace quarn::utils
