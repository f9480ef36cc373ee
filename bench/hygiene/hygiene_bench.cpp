// Hygiene of one file against parsing it, single-threaded, in one process:
// hygiene must take less time than parsing. Also the phases (analysis,
// naming, the last walk), the same after every binding was renamed to one
// text (the worst case: everything must be renamed), and how big the scope
// tree is against the form that widens every scope's set of used keys to its
// whole subtree. Prints one JSON line.
//
//   quarn_hygiene_bench node_modules/typescript/lib/typescript.js [ROUNDS] [--ts]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <tbb/global_control.h>

#include "hygiene/test_passes.h"
#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/hygiene.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "rename/naming.h"
#include "rename/scope_tree.h"

using namespace quarn;
using namespace quarn::transforms::rename_detail;
using Clock = std::chrono::steady_clock;

namespace {

double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

struct TreeSize {
  size_t scopes = 0, keys = 0, occurrences = 0, bytes = 0, widened = 0;
};

// The index's size, and the entries of the widened form: for every key, the
// scopes whose subtree it occurs in (the union of its occurrences' ancestors).
TreeSize measure(const ScopeTree& tree) {
  TreeSize out;
  out.scopes = tree.scopes.size();
  out.keys = tree.keys.size();
  out.occurrences = tree.occ.size();
  out.bytes = tree.occ.capacity() * sizeof(uint32_t) + tree.keys.capacity() * sizeof(KeyInfo) +
              tree.scopes.capacity() * sizeof(RenameScope) +
              tree.pending.capacity() * sizeof(uint32_t);
  std::vector<uint32_t> parent(tree.scopes.size(), kNone);
  for (uint32_t s = 0; s < tree.scopes.size(); ++s)
    for (uint32_t c = tree.first_child(s); c != kNone; c = tree.next_sibling(s, c)) parent[c] = s;
  std::vector<uint32_t> stamp(tree.scopes.size(), kNone);
  for (uint32_t k = 0; k < tree.keys.size(); ++k) {
    for (uint32_t i = tree.keys[k].occ_begin; i < tree.keys[k].occ_end; ++i) {
      for (uint32_t s = tree.occ[i]; s != kNone && stamp[s] != k; s = parent[s]) {
        stamp[s] = k;
        ++out.widened;
      }
    }
  }
  return out;
}

struct Times {
  double parse = 1e9, hygiene = 1e9, analysis = 1e9, naming = 1e9, shared = 1e9;
};

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quarn_hygiene_bench FILE [ROUNDS] [--ts]\n");
    return 2;
  }
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 10;
  bool ts = argc > 3 && std::string(argv[3]) == "--ts";
  std::ifstream in(argv[1], std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && text.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  tbb::global_control one_thread(tbb::global_control::max_allowed_parallelism, 1);
  SourceMap cm;
  auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::real(argv[1])), text);
  Syntax syntax = ts ? Syntax::make_ts(TsSyntax{}) : Syntax();

  Times best;
  TreeSize size;
  for (int r = 0; r < rounds; ++r) {
    for (bool shared : {false, true}) {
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
      double parse = seconds_since(t0);
      if (!ok) {
        std::fprintf(stderr, "%s does not parse\n", argv[1]);
        return 1;
      }
      Mark unresolved = Mark::make(), top_level = Mark::make();
      transforms::ScopeResolver resolver(unresolved, top_level, ts);
      resolver.visit_mut_program(program);
      if (shared)
        transforms::testing::share_text(program, SyntaxContext::empty().apply_mark(unresolved),
                                        top_level);
      if (!shared) {
        best.parse = std::min(best.parse, parse);
        // The phases on their own, on a copy of the analysis.
        AnalyzeOptions opts{top_level, false, true};
        auto t1 = Clock::now();
        ScopeTree tree = program.is_module() ? analyze_module(program.as_module(), opts)
                                             : analyze_script(program.as_script(), opts);
        best.analysis = std::min(best.analysis, seconds_since(t1));
        if (r == 0) {
          // Occurrence runs are built on demand; the measure wants them all.
          ScopeTree all = tree;
          all.build_occurrences();
          size = measure(all);
        }
        absl::flat_hash_set<Atom> avoid;
        auto t2 = Clock::now();
        NamingInput input{&tree, &avoid, nullptr, nullptr};
        KeyNames names = assign_normal_names(input);
        best.naming = std::min(best.naming, seconds_since(t2));
      }
      transforms::HygienePass pass =
          transforms::hygiene_pass_with_config(transforms::RenameConfig{top_level, false, false});
      auto t3 = Clock::now();
      pass.visit_mut_program(program);
      double hygiene = seconds_since(t3);
      if (shared)
        best.shared = std::min(best.shared, hygiene);
      else
        best.hygiene = std::min(best.hygiene, hygiene);
    }
  }
  std::printf(
      "{\"bytes\":%zu,\"parse_ms\":%.3f,\"hygiene_ms\":%.3f,\"hygiene_over_parse\":%.3f,"
      "\"analysis_ms\":%.3f,\"naming_ms\":%.3f,\"shared_text_hygiene_ms\":%.3f,"
      "\"scopes\":%zu,\"keys\":%zu,\"occurrences\":%zu,\"tree_bytes\":%zu,"
      "\"widened_entries\":%zu}\n",
      text.size(), best.parse * 1e3, best.hygiene * 1e3, best.hygiene / best.parse,
      best.analysis * 1e3, best.naming * 1e3, best.shared * 1e3, size.scopes, size.keys,
      size.occurrences, size.bytes, size.widened);
  return 0;
}
