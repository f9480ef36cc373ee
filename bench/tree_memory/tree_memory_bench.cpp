// Memory of the syntax tree: arena bytes after parsing a file (and their ratio
// to the input), the sizes of the main handles and unions, parse time, and the
// peak resident memory of one parse+print+source map in this process. Run it
// once per file in a fresh process so the peak belongs to that file alone:
//   quarn_tree_memory_bench FILE [ROUNDS]
// Prints one JSON line.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/file_name.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/codegen/srcmap.h"
#include "quarn/ecma/parser/parser.h"

using namespace quarn;
using Clock = std::chrono::steady_clock;

namespace {

long peak_rss_kib() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_maxrss;
}

long minor_faults() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return ru.ru_minflt;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quarn_tree_memory_bench FILE [ROUNDS]\n");
    return 2;
  }
  int rounds = argc > 2 ? std::max(1, std::atoi(argv[2])) : 1;
  std::ifstream in(argv[1], std::ios::binary);
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (!in && text.empty()) {
    std::fprintf(stderr, "cannot read %s\n", argv[1]);
    return 2;
  }
  long rss_start = peak_rss_kib();
  SourceMap cm;
  auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::real(argv[1])), text);
  std::string().swap(text);  // the source map holds the text from here on

  double best_parse = 1e9, first_parse = 0;
  size_t arena_bytes = 0, out_bytes = 0, map_bytes = 0;
  long peak_after_first = 0, faults_first_parse = 0;
  for (int r = 0; r < rounds; ++r) {
    ast::Arena arena;
    ast::ArenaScope scope(arena);
    SingleThreadedComments comments;
    std::vector<ecma::ParseError> errors;
    long faults0 = minor_faults();
    auto t0 = Clock::now();
    auto program =
        ecma::parse_file_as_program(*file, Syntax(), EsVersion::EsNext, &comments, errors);
    double parse = std::chrono::duration<double>(Clock::now() - t0).count();
    if (!program.is_ok()) {
      std::fprintf(stderr, "%s does not parse: %s\n", argv[1], program.error().debug().c_str());
      return 1;
    }
    if (r == 0) {
      first_parse = parse;
      faults_first_parse = minor_faults() - faults0;
    }
    best_parse = std::min(best_parse, parse);
    arena_bytes = arena.bytes_allocated();
    std::string out;
    std::vector<codegen::SrcmapEntry> entries;
    codegen::CodegenConfig cfg;
    if (!codegen::print_program(cfg, &cm, &comments, *program, out, &entries).is_ok()) return 1;
    std::string map = codegen::build_source_map(*file, entries, argv[1], true).to_json();
    out_bytes = out.size();
    map_bytes = map.size();
    if (r == 0) peak_after_first = peak_rss_kib();
  }
  double input = static_cast<double>(file->text().size());
  std::printf(
      "{\"bytes\":%zu,\"arena_bytes\":%zu,\"arena_ratio\":%.2f,\"peak_rss_kib\":%ld,"
      "\"peak_ratio\":%.2f,\"start_rss_kib\":%ld,\"first_parse_faults\":%ld,\"first_parse_ms\":%."
      "1f,\"best_parse_ms\":%.1f,"
      "\"out_bytes\":%zu,\"map_bytes\":%zu,"
      "\"sizeof\":{\"Expr\":%zu,\"Stmt\":%zu,\"Pat\":%zu,\"ModuleItem\":%zu,\"TsType\":%zu,"
      "\"Box\":%zu,\"Vec\":%zu,\"Ident\":%zu,\"CallExpr\":%zu,\"Function\":%zu}}\n",
      file->text().size(), arena_bytes, arena_bytes / input, peak_after_first,
      peak_after_first * 1024.0 / input, rss_start, faults_first_parse, first_parse * 1e3,
      best_parse * 1e3, out_bytes, map_bytes, sizeof(ast::Expr), sizeof(ast::Stmt),
      sizeof(ast::Pat), sizeof(ast::ModuleItem), sizeof(ast::TsType), sizeof(ast::Box<ast::Expr>),
      sizeof(ast::Vec<ast::Stmt>), sizeof(ast::Ident), sizeof(ast::CallExpr),
      sizeof(ast::Function));
  return 0;
}
