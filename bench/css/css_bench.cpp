// CSS benchmark of one stylesheet, best of N rounds: tokens per second of the
// lexer; parse and readable print; parse, minify and minified print; the
// arena bytes of the tree. Prints one JSON line.
//   quarn_css_bench FILE [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "quarn/common/hygiene.h"
#include "quarn/css/codegen/codegen.h"
#include "quarn/css/minifier/minifier.h"
#include "quarn/css/parser/parser.h"

using namespace quarn;
using namespace quarn::css;

namespace {

using Clock = std::chrono::steady_clock;

double since(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: quarn_css_bench FILE [ROUNDS]\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  int rounds = argc > 2 ? std::atoi(argv[2]) : 10;
  // One config for the lexer and both parses, so that the stages work on the same input under the
  // same rules.
  const ParserConfig config{true, false, true, false};
  double best_lex = 1e30, best_parse = 1e30, best_print = 1e30, best_minify = 1e30;
  double minify_pass = 0, minify_print = 0;  // of the best minify round
  std::size_t tokens = 0, out_size = 0, min_size = 0, arena_bytes = 0;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = Clock::now();
    // Building the lexer is inside the timed span. The loop stops at the first empty result, which
    // is not counted in n.
    Lexer lexer(text, BytePos(1), nullptr, config);
    std::size_t n = 0;
    while (lexer.next_token()) ++n;
    best_lex = std::min(best_lex, since(t0));
    tokens = n;
    {
      // Globals, arena and tree belong to this block and are gone before the next one starts, so
      // the minify block neither reuses this tree nor adds to its arena.
      Globals globals;
      auto globals_scope = GLOBALS.enter(globals);
      Arena arena;
      ArenaScope scope(arena);
      std::vector<Error> errors;
      auto t1 = Clock::now();
      auto sheet = parse_stylesheet_text(text, BytePos(1), config, errors);
      double parse = since(t1);
      auto t2 = Clock::now();
      std::string out = print_stylesheet(*sheet, false);
      double print = since(t2);
      best_parse = std::min(best_parse, parse);
      // Despite the name this holds parse plus print of one round, and it is reported as
      // roundtrip_ms.
      best_print = std::min(best_print, parse + print);
      out_size = out.size();
      arena_bytes = arena.bytes_allocated();
    }
    {
      // Parsed afresh because minify works on the sheet in place: the readable print above needs
      // the tree as parsed, this one the minified tree.
      Globals globals;
      auto globals_scope = GLOBALS.enter(globals);
      Arena arena;
      ArenaScope scope(arena);
      std::vector<Error> errors;
      auto t1 = Clock::now();
      auto sheet = parse_stylesheet_text(text, BytePos(1), config, errors);
      auto t2 = Clock::now();
      minify(*sheet);
      auto t3 = Clock::now();
      std::string out = print_stylesheet(*sheet, true);
      double total = since(t1);
      // The two parts are taken only together with a new best total, so they describe the same
      // round and can be set against it. With a total of 30 ms, a pass of 12 and a print of 5,
      // about 13 ms went to parsing.
      if (total < best_minify) {
        best_minify = total;
        minify_pass = std::chrono::duration<double>(t3 - t2).count();
        minify_print = since(t3);
      }
      min_size = out.size();
    }
  }
  // Times are kept in seconds and scaled to milliseconds here. 500000 tokens in a best lex of 0.02
  // s give 25000000 tokens per second.
  std::printf(
      "{\"bytes\":%zu,\"tokens\":%zu,\"tokens_per_s\":%.0f,\"lex_ms\":%.3f,\"parse_ms\":%.3f,"
      "\"roundtrip_ms\":%.3f,\"minify_ms\":%.3f,\"minify_pass_ms\":%.3f,\"minify_print_ms\":%.3f,"
      "\"out_bytes\":%zu,\"min_bytes\":%zu,"
      "\"arena_bytes\":%zu}\n",
      text.size(), tokens, tokens / best_lex, best_lex * 1e3, best_parse * 1e3, best_print * 1e3,
      best_minify * 1e3, minify_pass * 1e3, minify_print * 1e3, out_size, min_size, arena_bytes);
  return 0;
}
