// Front-end stages of one input in one process: parse, print, and print with
// a source map (entries, mapping document and its JSON), best of several
// rounds, with the arena size after parsing and the process's peak memory.
// The input may be the file repeated N times, to check that every stage stays
// linear. Given a directory, it times the parse alone of every TypeScript
// source under it (.ts, .mts, .cts, .tsx; not .d.ts), each file in an arena
// of its own as the add-on parses one file per call: the sum of one round,
// best of several. Prints one JSON line; run.mjs drives it next to the peers.
//
//   quarn_frontend_bench FILE [--copies N] [--rounds R] [--stage parse|print|map|all]
//                        [--minify] [--ts] [--cpu] [--session]
//   quarn_frontend_bench DIR [--rounds R] [--cpu]
//
// --session parses each round in an atom session of its own, as the add-on
// compiles each call: the texts the program does not know yet are interned
// anew every round instead of being found in the process-wide table.
#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/atom.h"
#include "quarn/common/comments.h"
#include "quarn/common/file_name.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/codegen/srcmap.h"
#include "quarn/ecma/parser/parser.h"

using namespace quarn;
using Clock = std::chrono::steady_clock;

namespace {

// With --cpu, times are the thread's CPU time: steadier than wall time on a
// loaded machine, for comparing two builds.
bool cpu_clock = false;

struct Stamp {
  Clock::time_point wall;
  timespec cpu;
};

Stamp now() {
  Stamp s{Clock::now(), {}};
  if (cpu_clock) clock_gettime(CLOCK_THREAD_CPUTIME_ID, &s.cpu);
  return s;
}

double ms_since(const Stamp& t) {
  if (cpu_clock) {
    timespec c;
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &c);
    return (c.tv_sec - t.cpu.tv_sec) * 1e3 + (c.tv_nsec - t.cpu.tv_nsec) / 1e6;
  }
  return std::chrono::duration<double, std::milli>(Clock::now() - t.wall).count();
}

int usage() {
  std::fprintf(stderr,
               "usage: quarn_frontend_bench FILE [--copies N] [--rounds R] "
               "[--stage parse|print|map|all] [--minify] [--ts] [--cpu] [--session]\n"
               "       quarn_frontend_bench DIR [--rounds R] [--cpu]\n");
  return 2;
}

bool ends_with(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

// Parse alone of every TypeScript source under `dir`.
int bench_dir(const char* dir, int rounds) {
  struct Input {
    std::string path;
    bool tsx;
    SourceFilePtr file;
  };
  std::vector<std::string> paths;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (!e.is_regular_file()) continue;
    std::string p = e.path().string();
    if (ends_with(p, ".d.ts") || ends_with(p, ".d.mts") || ends_with(p, ".d.cts")) continue;
    if (ends_with(p, ".ts") || ends_with(p, ".mts") || ends_with(p, ".cts") || ends_with(p, ".tsx"))
      paths.push_back(std::move(p));
  }
  std::sort(paths.begin(), paths.end());
  if (paths.empty()) {
    std::fprintf(stderr, "no TypeScript sources under %s\n", dir);
    return 2;
  }
  SourceMap cm;
  std::vector<Input> inputs;
  size_t bytes = 0;
  for (std::string& p : paths) {
    std::ifstream in(p, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    bytes += text.size();
    auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::real(p)), text);
    inputs.push_back(Input{p, ends_with(p, ".tsx"), file});
  }
  double best = 1e18;
  size_t tree_bytes = 0;
  for (int r = 0; r < rounds; ++r) {
    double sum = 0;
    tree_bytes = 0;
    for (const Input& f : inputs) {
      TsSyntax ts;
      ts.tsx = f.tsx;
      ast::Arena arena;
      ast::ArenaScope scope(arena);
      SingleThreadedComments comments;
      std::vector<ecma::ParseError> errors;
      auto t0 = now();
      auto res = ecma::parse_file_as_program(*f.file, Syntax::make_ts(ts), EsVersion::EsNext,
                                             &comments, errors);
      sum += ms_since(t0);
      if (!res.is_ok() || !errors.empty()) {
        std::fprintf(stderr, "%s does not parse: %s\n", f.path.c_str(),
                     res.is_ok() ? errors[0].debug().c_str() : res.error().debug().c_str());
        return 1;
      }
      tree_bytes += arena.bytes_allocated();
    }
    best = std::min(best, sum);
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  std::printf(
      "{\"bytes\":%zu,\"files\":%zu,\"stage\":\"parse\",\"parse_ms\":%.3f,\"tree_bytes\":%zu,"
      "\"peak_rss_kib\":%ld}\n",
      bytes, inputs.size(), best, tree_bytes, ru.ru_maxrss);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return usage();
  int copies = 1, rounds = 5;
  std::string stage = "all";
  bool minify = false, ts = false, session = false;
  for (int i = 2; i < argc; ++i) {
    std::string_view a = argv[i];
    if (a == "--copies" && i + 1 < argc)
      copies = std::max(1, std::atoi(argv[++i]));
    else if (a == "--rounds" && i + 1 < argc)
      rounds = std::max(1, std::atoi(argv[++i]));
    else if (a == "--stage" && i + 1 < argc)
      stage = argv[++i];
    else if (a == "--minify")
      minify = true;
    else if (a == "--ts")
      ts = true;
    else if (a == "--cpu")
      cpu_clock = true;
    else if (a == "--session")
      session = true;
    else
      return usage();
  }
  if (stage != "parse" && stage != "print" && stage != "map" && stage != "all") return usage();
  if (std::filesystem::is_directory(argv[1])) return bench_dir(argv[1], rounds);
  std::ifstream in(argv[1], std::ios::binary);
  std::string one((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (one.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  std::string text;
  text.reserve((one.size() + 1) * copies);
  for (int i = 0; i < copies; ++i) {
    text += one;
    text += '\n';
  }
  SourceMap cm;
  auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::real(argv[1])), text);
  Syntax syntax = ts ? Syntax::make_ts(TsSyntax()) : Syntax();
  codegen::CodegenConfig cfg;
  cfg.minify = minify;
  const bool want_print = stage == "print" || stage == "all";
  const bool want_map = stage == "map" || stage == "all";

  // Best of each stage alone, and best of the whole pipelines: parse+print,
  // parse+print+map.
  double parse = 1e18, print = 1e18, map = 1e18, both = 1e18, all = 1e18;
  double last_parse = 0;
  size_t tree_bytes = 0, out_bytes = 0, map_bytes = 0;
  // Printing takes the comments out of the store, so each print gets a tree
  // of its own.
  auto parse_once = [&](ast::Arena& arena, SingleThreadedComments& comments,
                        std::optional<ast::Program>& program) -> bool {
    ast::ArenaScope scope(arena);
    std::vector<ecma::ParseError> errors;
    auto t0 = now();
    auto r = ecma::parse_file_as_program(*file, syntax, EsVersion::EsNext, &comments, errors);
    last_parse = ms_since(t0);
    parse = std::min(parse, last_parse);
    if (!r.is_ok() || !errors.empty()) {
      std::fprintf(stderr, "%s does not parse: %s\n", argv[1],
                   r.is_ok() ? errors[0].debug().c_str() : r.error().debug().c_str());
      return false;
    }
    tree_bytes = arena.bytes_allocated();
    program.emplace(std::move(r).value());
    return true;
  };
  for (int r = 0; r < rounds; ++r) {
    std::optional<AtomSession> atoms;
    std::optional<AtomSession::Scope> atom_scope;
    if (session) atom_scope.emplace(atoms.emplace());
    if (stage == "parse" || want_print) {
      ast::Arena arena;
      SingleThreadedComments comments;
      std::optional<ast::Program> program;
      if (!parse_once(arena, comments, program)) return 1;
      if (want_print) {
        ast::ArenaScope scope(arena);
        std::string out;
        auto t1 = now();
        if (!codegen::print_program(cfg, &cm, &comments, *program, out).is_ok()) return 1;
        double t = ms_since(t1);
        print = std::min(print, t);
        both = std::min(both, last_parse + t);
        out_bytes = out.size();
      }
    }
    if (want_map) {
      // A session of its own for this parse too.
      atom_scope.reset();
      atoms.reset();
      if (session) atom_scope.emplace(atoms.emplace());
      ast::Arena arena;
      SingleThreadedComments comments;
      std::optional<ast::Program> program;
      if (!parse_once(arena, comments, program)) return 1;
      ast::ArenaScope scope(arena);
      std::string out;
      std::vector<codegen::SrcmapEntry> entries;
      auto t2 = now();
      if (!codegen::print_program(cfg, &cm, &comments, *program, out, &entries).is_ok()) return 1;
      auto sm = codegen::build_source_map(*file, entries, argv[1], false);
      std::string json = sm.to_json();
      double t = ms_since(t2);
      map = std::min(map, t);
      all = std::min(all, last_parse + t);
      out_bytes = out.size();
      map_bytes = json.size();
    }
  }
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  auto num = [](double v) { return v > 1e17 ? -1.0 : v; };
  std::printf(
      "{\"bytes\":%zu,\"copies\":%d,\"stage\":\"%s\",\"parse_ms\":%.3f,\"print_ms\":%.3f,"
      "\"print_map_ms\":%.3f,\"parse_print_ms\":%.3f,\"parse_print_map_ms\":%.3f,\"tree_bytes\":%"
      "zu,\"out_bytes\":%zu,\"map_bytes\":%zu,"
      "\"peak_rss_kib\":%ld}\n",
      text.size(), copies, stage.c_str(), parse, num(print), num(map), num(both), num(all),
      tree_bytes, out_bytes, map_bytes, ru.ru_maxrss);
  return 0;
}
