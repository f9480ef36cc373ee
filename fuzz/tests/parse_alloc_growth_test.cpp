// Speculative parses must cost what they read, not what came before them: the
// bytes the parser allocates grow like the input on shapes where every
// statement or level starts an attempt. Counted through operator new, so the
// measure is exact and the same on every run; the sanitizers count their own
// way, and there the test is skipped.
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"
#include "robust_support.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QUARN_COUNTS_ALLOCATIONS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define QUARN_COUNTS_ALLOCATIONS 0
#endif
#endif
#ifndef QUARN_COUNTS_ALLOCATIONS
#define QUARN_COUNTS_ALLOCATIONS 1
#endif

namespace {
std::atomic<std::size_t> g_allocated{0};
}  // namespace

#if QUARN_COUNTS_ALLOCATIONS
void* operator new(std::size_t n) {
  g_allocated.fetch_add(n, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) {
  return operator new(n);
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete[](void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
  std::free(p);
}
#endif

namespace quarn::robustness {
namespace {

using testing::repeat;

// Bytes allocated while the text parses as TypeScript; the parse must succeed.
std::size_t parse_bytes(const std::string& text) {
  SourceMap cm;
  auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::real("in.ts")), text);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  std::vector<ecma::ParseError> errors;
  std::size_t before = g_allocated.load(std::memory_order_relaxed);
  auto r =
      ecma::parse_file_as_program(*file, Syntax::make_ts({}), EsVersion::EsNext, nullptr, errors);
  std::size_t used = g_allocated.load(std::memory_order_relaxed) - before;
  EXPECT_TRUE(r.is_ok() && errors.empty()) << text.substr(0, 80);
  return used;
}

struct GrowthShape {
  const char* name;
  std::string (*make)(std::size_t n);
};

const GrowthShape kShapes[] = {
    // Each call tries type arguments after many literals with trailing commas.
    {"trailing commas before type arguments",
     [](std::size_t n) {
       return repeat("export const x = make<number>({a: 1, b: [1, 2,],});\n", n);
     }},
    {"less-than after arrays with trailing commas",
     [](std::size_t n) { return repeat("[a,]; y < z;\n", n); }},
    // Declarations named by a contextual word are read under a checkpoint,
    // and these nest.
    {"nested enums",
     [](std::size_t n) {
       return "enum E{A=" + repeat("(function(){enum E{A=", n) + "1" + repeat("}})()", n) + "}";
     }},
    {"nested abstract classes",
     [](std::size_t n) { return repeat("abstract class A{m(){", n) + repeat("}}", n); }},
};

TEST(ParseGrowth, SpeculationAllocatesInProportionToTheInput) {
  if (!QUARN_COUNTS_ALLOCATIONS) GTEST_SKIP() << "allocations are counted by the sanitizer";
  for (const GrowthShape& s : kShapes) {
    // The first parse fills the process-wide atom table.
    parse_bytes(s.make(2000));
    std::size_t small = parse_bytes(s.make(2000));
    std::size_t large = parse_bytes(s.make(8000));
    ASSERT_GT(small, 0u) << s.name;
    // Four times the input: four times the bytes, give or take the growth
    // steps of buffers (copies per attempt would make it sixteen).
    double ratio = static_cast<double>(large) / static_cast<double>(small);
    EXPECT_LT(ratio, 6.0) << s.name << ": " << small << " then " << large << " bytes";
  }
}

}  // namespace
}  // namespace quarn::robustness
