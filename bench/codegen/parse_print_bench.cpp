// Parse, print and parse+print throughput of one file, in one process, and
// the process's peak memory. Prints one JSON line; run.mjs drives it.
// --map also times the stages of a source map apart (printing with entries,
// building the map, writing its JSON) and counts entries and segments;
// --writer prints through a BasicTextWriter and emit_program, as the add-on
// does, instead of print_program; --dump PATH writes the last output (and
// with --map, its map to PATH.map), to compare two builds.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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

double seconds_since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr,
                 "usage: quarn_parse_print_bench FILE [ROUNDS] [--minify] [--map] [--writer]\n");
    return 2;
  }
  // ROUNDS is positional and options are read from argv[3] on, so a round count has to stand
  // before any flag. atoi gives 0 for text that is not a number; max turns that into one round, so
  // the loop below runs at least once.
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
  bool minify = false, map = false, writer = false;
  std::string dump;
  for (int i = 3; i < argc; ++i) {
    std::string a = argv[i];
    // The path is consumed here by the ++i, so it is never itself read as a flag. As the last
    // argument, --dump has no path and is ignored.
    if (a == "--dump" && i + 1 < argc) dump = argv[++i];
    minify |= a == "--minify";
    map |= a == "--map";
    writer |= a == "--writer";
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The iterators read the stream's buffer and leave the stream's state alone, so !in means that
  // the open failed. An empty file that opens passes and is measured as 0 bytes.
  if (!in && text.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  double mib = static_cast<double>(text.size()) / (1024.0 * 1024.0);
  SourceMap cm;
  auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::real(argv[1])), text);
  codegen::CodegenConfig cfg;
  cfg.minify = minify;

  // Seconds, started far above a real measurement so that the first round replaces them. The build
  // and JSON values keep 1e9 without --map and are then not printed.
  double best_parse = 1e9, best_print = 1e9, best_both = 1e9;
  double best_build = 1e9, best_json = 1e9;
  size_t out_size = 0, entry_count = 0, token_count = 0, json_size = 0;
  for (int r = 0; r < rounds; ++r) {
    // Arena, scope and comments are new in each round and declared before the tree, so they
    // outlive it and no round parses into an arena that an earlier one filled.
    ast::Arena arena;
    ast::ArenaScope scope(arena);
    SingleThreadedComments comments;
    std::vector<ecma::ParseError> errors;
    auto t0 = Clock::now();
    auto program =
        ecma::parse_file_as_program(*file, Syntax(), EsVersion::EsNext, &comments, errors);
    double parse = seconds_since(t0);
    if (!program.is_ok()) {
      std::fprintf(stderr, "%s does not parse: %s\n", argv[1], program.error().debug().c_str());
      return 1;
    }
    std::string out;
    // Reserved before the clock starts: growing the buffer up to the input's size is not charged
    // to printing. The entries vector is not reserved, so with --map its growth is part of the
    // print time.
    out.reserve(text.size());
    std::vector<codegen::SrcmapEntry> entries;
    auto t1 = Clock::now();
    Status<codegen::EmitError> printed = ok();
    if (writer) {
      codegen::BasicTextWriter basic("\n", out, map ? &entries : nullptr);
      // The optional lives outside the if below, so the wrapper stays alive until emit_program
      // returns. With --minify, w points to the wrapper around basic, otherwise straight to basic.
      std::optional<codegen::SemiOmittingWriter> semi;
      codegen::TextWriter* w = &basic;
      if (minify) w = &semi.emplace(basic);
      printed = codegen::emit_program(cfg, &cm, &comments, *w, *program);
    } else {
      printed =
          codegen::print_program(cfg, &cm, &comments, *program, out, map ? &entries : nullptr);
    }
    double print = seconds_since(t1);
    if (!printed.is_ok()) return 1;
    out_size = out.size();
    if (map) {
      auto t2 = Clock::now();
      auto sm = codegen::build_source_map(*file, entries, argv[1], false);
      best_build = std::min(best_build, seconds_since(t2));
      auto t3 = Clock::now();
      std::string json = sm.to_json();
      best_json = std::min(best_json, seconds_since(t3));
      entry_count = entries.size();
      token_count = sm.tokens.size();
      json_size = json.size();
      if (!dump.empty()) std::ofstream(dump + ".map", std::ios::binary) << json;
    }
    // Written outside the timed spans and truncated in each round, so the file ends up with the
    // last round's output.
    if (!dump.empty()) std::ofstream(dump, std::ios::binary) << out;
    best_parse = std::min(best_parse, parse);
    best_print = std::min(best_print, print);
    // The best sum within one round, not the sum of the two bests. Rounds of 10+8 ms and 9+10 ms
    // give parse 9, print 8 and both 18, not 17.
    best_both = std::min(best_both, parse + print);
  }
  rusage ru{};
  // A high-water mark of the whole process over all rounds, which includes the input text and the
  // map. Linux gives ru_maxrss in KiB.
  getrusage(RUSAGE_SELF, &ru);
  // The object is left open here so that the map fields can follow; the brace is closed by the
  // last printf. Rates divide MiB by the best seconds: 2 MiB in 0.05 s prints as 40.0.
  std::printf(
      "{\"bytes\":%zu,\"out_bytes\":%zu,\"parse_ms\":%.3f,\"print_ms\":%.3f,\"both_ms\":%.3f,"
      "\"parse_mibs\":%.1f,\"print_mibs\":%.1f,\"both_mibs\":%.1f,\"peak_rss_kib\":%ld",
      text.size(), out_size, best_parse * 1e3, best_print * 1e3, best_both * 1e3, mib / best_parse,
      mib / best_print, mib / best_both, ru.ru_maxrss);
  if (map)
    std::printf(
        ",\"build_map_ms\":%.3f,\"map_json_ms\":%.3f,\"entries\":%zu,\"segments\":%zu,"
        "\"map_bytes\":%zu",
        best_build * 1e3, best_json * 1e3, entry_count, token_count, json_size);
  std::printf("}\n");
  return 0;
}
