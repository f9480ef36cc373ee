// Parse time against the time of the parenthesis remover followed by the
// fixer, on one file in one process; also the fixer alone on the tree as
// parsed, and a walk that changes nothing (the traversal's own share). Counts
// what the passes allocate: arena bytes against the parentheses put back, and
// heap allocations (the span map). Prints one JSON line.
//
//   quarn_fixer_bench node_modules/typescript/lib/typescript.js [ROUNDS]
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/file_name.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/fixer.h"

namespace {
// Atomic because operator new can be called from any thread. Relaxed order is enough, as the
// number is only a count and guards no other data.
std::atomic<size_t> g_heap_allocations{0};
}

// Replaces the global operator new for the whole program; the default array form calls it too,
// while direct malloc calls and over-aligned new are not counted. malloc(0) may return null, which
// would look like exhausted memory here, so a size of 0 asks for one byte.
void* operator new(std::size_t n) {
  g_heap_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
// Memory from the operator new above comes from malloc, so both forms of delete have to hand it to
// free. Frees do not lower the counter.
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

using namespace quarn;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

struct ParenCounter : ast::Visit {
  size_t n = 0;
  void visit_paren_expr(const ast::ParenExpr& p) override {
    ++n;
    // Goes on into the expression inside, so nested parentheses count one by one: ((a)) gives 2.
    // Without this call the walk would stop at the outer pair and give 1.
    visit_children_with(p, *this);
  }
};

size_t count_parens(const ast::Program& p) {
  ParenCounter c;
  c.visit_program(p);
  return c.n;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quarn_fixer_bench FILE [ROUNDS]\n");
    return 2;
  }
  // At least one round, since the counts below are taken only when r is 0.
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  std::ifstream in(argv[1], std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && text.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  SourceMap cm;
  auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::real(argv[1])), text);

  double best_parse = 1e9, best_remove = 1e9, best_fix = 1e9, best_fix_parsed = 1e9,
         best_walk = 1e9;
  size_t parens_parsed = 0, parens_after = 0, arena_bytes = 0, heap_allocs = 0;
  for (int r = 0; r < rounds; ++r) {
    // Both variants change the tree in place, so each starts from its own parse in its own arena.
    // One round therefore gives two samples for best_parse and one for each of the passes.
    for (bool remove_first : {true, false}) {
      ast::Arena arena;
      ast::ArenaScope scope(arena);
      SingleThreadedComments comments;
      std::vector<ecma::ParseError> errors;
      auto t0 = Clock::now();
      auto parsed =
          ecma::parse_file_as_program(*file, Syntax(), EsVersion::EsNext, &comments, errors);
      double parse = seconds_since(t0);
      if (!parsed.is_ok()) {
        std::fprintf(stderr, "%s does not parse\n", argv[1]);
        return 1;
      }
      ast::Program program = std::move(parsed).value();
      best_parse = std::min(best_parse, parse);
      if (!remove_first) {
        auto t = Clock::now();
        transforms::ParenFixer f = transforms::fixer(&comments);
        f.visit_mut_program(program);
        best_fix_parsed = std::min(best_fix_parsed, seconds_since(t));
        continue;
      }
      // Has to come before the remover, and outside the timed spans. The input is the same in
      // every round, so counting once is enough.
      if (r == 0) parens_parsed = count_parens(program);
      auto t1 = Clock::now();
      transforms::ParenFixer remover = transforms::parenthesis_remover(&comments);
      remover.visit_mut_program(program);
      double remove = seconds_since(t1);
      // Both marks are set after the remover and before the fixer is built, so the differences
      // cover the fixer's construction and its walk, and nothing the remover allocated.
      size_t bytes_before = arena.bytes_allocated();
      size_t heap_before = g_heap_allocations.load();
      auto t2 = Clock::now();
      transforms::ParenFixer f = transforms::fixer(&comments);
      f.visit_mut_program(program);
      double fix = seconds_since(t2);
      if (r == 0) {
        // Read before count_parens, so that the counting walk cannot add to it. This is the number
        // of allocations made, not of blocks still held: 1200 before and 1260 after give 60.
        heap_allocs = g_heap_allocations.load() - heap_before;
        arena_bytes = arena.bytes_allocated() - bytes_before;
        parens_after = count_parens(program);
      }
      // The base visitor with nothing overridden. It walks the tree the fixer has just finished,
      // so its time is the share of a pass that is pure traversal.
      ast::VisitMut walk;
      auto t3 = Clock::now();
      walk.visit_mut_program(program);
      best_walk = std::min(best_walk, seconds_since(t3));
      best_remove = std::min(best_remove, remove);
      best_fix = std::min(best_fix, fix);
    }
  }
  // The ratio is built from the best of each stage, which may come from different rounds: remove
  // 20 ms, fix 30 ms and parse 200 ms give 0.250.
  std::printf(
      "{\"bytes\":%zu,\"parse_ms\":%.3f,\"remove_ms\":%.3f,\"fix_ms\":%.3f,"
      "\"remove_and_fix_over_parse\":%.3f,\"fix_as_parsed_ms\":%.3f,\"walk_ms\":%.3f,"
      "\"parens_parsed\":%zu,\"parens_put_back\":%zu,\"fixer_arena_bytes\":%zu,"
      "\"fixer_heap_allocations\":%zu}\n",
      text.size(), best_parse * 1e3, best_remove * 1e3, best_fix * 1e3,
      (best_remove + best_fix) / best_parse, best_fix_parsed * 1e3, best_walk * 1e3, parens_parsed,
      parens_after, arena_bytes, heap_allocs);
  return 0;
}
