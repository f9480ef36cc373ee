// Parse time against resolve time of one file, in one process: the resolver
// must take well under the time of parsing. Also the time of a walk that
// changes nothing, the traversal's own share. Prints one JSON line.
//
//   quarn_resolver_bench node_modules/typescript/lib/typescript.js [ROUNDS] [--ts]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/resolver.h"

using namespace quarn;
using Clock = std::chrono::steady_clock;

namespace {

// Compares the time to resolve one file with the time to parse it, and adds the time of a plain
// walk over the same tree. The text is loaded once; each round then parses it anew, resolves the
// new tree and walks the resolved result, since a tree can serve as fresh resolver input only
// once. The smallest time of each phase is kept on its own, so the printed ratio may pair a parse
// and a resolve from different rounds.
double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quarn_resolver_bench FILE [ROUNDS] [--ts]\n");
    return 2;
  }
  // Arguments are positional: --ts is recognised only as the third one, after a round count. A
  // count that atoi reads as 0 or less becomes 1.
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  bool ts = argc > 3 && std::string(argv[3]) == "--ts";
  std::ifstream in(argv[1], std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The iterators read the stream buffer directly, so the stream still shows a failed open here.
  // An empty file that did open passes this test.
  if (!in && text.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  SourceMap cm;
  auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::real(argv[1])), text);
  Syntax syntax = ts ? Syntax::make_ts(TsSyntax{}) : Syntax();

  double best_parse = 1e9, best_resolve = 1e9, best_walk = 1e9;
  for (int r = 0; r < rounds; ++r) {
    // Globals, arena and their scopes are new in each round and are declared before the program,
    // so they outlive it and no round inherits state from the one before.
    Globals globals;
    auto g = GLOBALS.enter(globals);
    ast::Arena arena;
    ast::ArenaScope scope(arena);
    std::vector<ecma::ParseError> errors;
    ast::Program program;
    bool ok = false;
    auto t0 = Clock::now();
    if (ts) {
      auto m = ecma::parse_file_as_module(*file, syntax, EsVersion::EsNext, nullptr, errors);
      if ((ok = m.is_ok())) program = ast::Program(std::move(m).value());
    } else {
      auto p = ecma::parse_file_as_program(*file, syntax, EsVersion::EsNext, nullptr, errors);
      if ((ok = p.is_ok())) program = std::move(p).value();
    }
    // Taken before the success check, and includes moving the result into program.
    double parse = seconds_since(t0);
    if (!ok) {
      std::fprintf(stderr, "%s does not parse\n", argv[1]);
      return 1;
    }
    auto t1 = Clock::now();
    // Making the two marks and constructing the resolver fall inside the timed span.
    transforms::ScopeResolver resolver(Mark::make(), Mark::make(), ts);
    resolver.visit_mut_program(program);
    double resolve = seconds_since(t1);
    ast::VisitMut walk;
    auto t2 = Clock::now();
    walk.visit_mut_program(program);
    best_walk = std::min(best_walk, seconds_since(t2));
    best_parse = std::min(best_parse, parse);
    best_resolve = std::min(best_resolve, resolve);
  }
  std::printf(
      "{\"bytes\":%zu,\"parse_ms\":%.3f,\"resolve_ms\":%.3f,\"walk_ms\":%.3f,"
      "\"resolve_over_parse\":%.3f}\n",
      text.size(), best_parse * 1e3, best_resolve * 1e3, best_walk * 1e3,
      best_resolve / best_parse);
  return 0;
}
