// The TypeScript pass against the rest of a compilation, in one process: for
// every .ts file (not declarations) under a directory, parse, resolve, run the
// pass and print, each phase timed on its own. Prints one JSON line with the
// best round of each phase.
//
//   quarn_typescript_bench [DIR] [ROUNDS]      DIR defaults to node_modules/rxjs/src
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/handler.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/ecma/transforms/typescript/typescript.h"

using namespace quarn;
using Clock = std::chrono::steady_clock;

namespace {

// Times four phases over a directory of TypeScript sources: parse, resolve, the TypeScript pass
// and print. All sources are loaded before any clock starts; each round then takes every file
// through the four phases in that order, each working on the tree the previous one left, and adds
// up the time per phase. After a round the sums are compared with the best so far, phase by phase,
// so the four printed times may stem from different rounds.
double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// Discards each diagnostic, so that formatting and writing messages does not enter the timings.
class DropEmitter final : public DiagnosticEmitter {
 public:
  void emit(const DiagnosticBuilder&) override {}
};

}  // namespace

int main(int argc, char** argv) {
  std::string dir = argc > 1 ? argv[1] : "node_modules/rxjs/src";
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  SourceMap cm;
  std::vector<SourceFilePtr> files;
  size_t bytes = 0;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    std::string p = e.path().string();
    // A name such as a.d.ts also ends in .ts, so declarations need their own test. A .tsx file
    // fails the first suffix test and is left out.
    if (!e.is_regular_file() || !p.ends_with(".ts") || p.ends_with(".d.ts")) continue;
    std::ifstream in(p, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes += text.size();
    files.push_back(cm.new_source_file(std::make_shared<const FileName>(FileName::real(p)), text));
  }
  if (files.empty()) {
    std::fprintf(stderr, "no TypeScript files under %s\n", dir.c_str());
    return 2;
  }
  Syntax syntax = Syntax::make_ts(TsSyntax{});
  // Indexed by phase: 0 parse, 1 resolve, 2 TypeScript pass, 3 print. The sum array below uses the
  // same order.
  double best[4] = {1e9, 1e9, 1e9, 1e9};
  for (int r = 0; r < rounds; ++r) {
    double sum[4] = {0, 0, 0, 0};
    for (const SourceFilePtr& file : files) {
      // Each file gets its own globals, handler, arena and comments. They are set up before t0 and
      // destroyed at the end of the iteration, outside the timed spans; each object precedes the
      // scope that enters it and so outlives that scope.
      Globals globals;
      auto g = GLOBALS.enter(globals);
      Handler handler(true, false, std::make_unique<DropEmitter>());
      auto h = HANDLER.enter(handler);
      ast::Arena arena;
      ast::ArenaScope scope(arena);
      SingleThreadedComments comments;
      std::vector<ecma::ParseError> errors;
      auto t0 = Clock::now();
      auto parsed = ecma::parse_file_as_module(*file, syntax, EsVersion::EsNext, &comments, errors);
      sum[0] += seconds_since(t0);
      if (!parsed.is_ok()) {
        std::fprintf(stderr, "%s does not parse\n", file->name()->payload().c_str());
        return 1;
      }
      ast::Program program(std::move(parsed).value());
      // The resolver and the pass must be given the same two marks, as the pass works on the tree
      // the resolver has marked with them.
      Mark unresolved = Mark::make(), top_level = Mark::make();
      auto t1 = Clock::now();
      transforms::resolver(unresolved, top_level, true).visit_mut_program(program);
      sum[1] += seconds_since(t1);
      auto t2 = Clock::now();
      // Construction of the pass is timed with its run. It receives the comments object that the
      // parser was given and the printer uses afterwards.
      transforms::typescript::TypeScript pass({}, {}, comments, unresolved, top_level);
      pass.run(program);
      sum[2] += seconds_since(t2);
      auto t3 = Clock::now();
      std::string out;
      if (!codegen::print_program(codegen::CodegenConfig{}, nullptr, &comments, program, out)
               .is_ok())
        return 1;
      sum[3] += seconds_since(t3);
    }
    for (int i = 0; i < 4; ++i) best[i] = std::min(best[i], sum[i]);
  }
  // Throughput divides by seconds, not milliseconds: 2 MiB with a best pass time of 0.05 s prints
  // as 40.0.
  double mib = bytes / 1048576.0;
  std::printf(
      "{\"files\": %zu, \"mib\": %.2f, \"parse_ms\": %.2f, \"resolve_ms\": %.2f, "
      "\"typescript_ms\": %.2f, \"print_ms\": %.2f, \"typescript_mib_per_s\": %.1f}\n",
      files.size(), mib, best[0] * 1e3, best[1] * 1e3, best[2] * 1e3, best[3] * 1e3,
      mib / best[2]);
  return 0;
}
