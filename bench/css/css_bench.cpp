// CSS benchmark: tokens per second of the lexer, and parse + minified print
// of one stylesheet, best of N rounds. Prints one JSON line.
//   quarn_css_bench FILE [ROUNDS]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "quarn/css/codegen/codegen.h"
#include "quarn/css/parser/parser.h"

using namespace quarn;
using namespace quarn::css;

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
  using clock = std::chrono::steady_clock;
  double best_lex = 1e30, best_parse = 1e30, best_print = 1e30;
  std::size_t tokens = 0, out_size = 0;
  for (int r = 0; r < rounds; ++r) {
    auto t0 = clock::now();
    Lexer lexer(text, BytePos(1), nullptr, ParserConfig{true, false, true, false});
    std::size_t n = 0;
    while (lexer.next_token()) ++n;
    auto t1 = clock::now();
    tokens = n;
    best_lex = std::min(best_lex, std::chrono::duration<double>(t1 - t0).count());
    Arena arena;
    ArenaScope scope(arena);
    std::vector<Error> errors;
    auto t2 = clock::now();
    auto sheet =
        parse_stylesheet_text(text, BytePos(1), ParserConfig{true, false, true, false}, errors);
    auto t3 = clock::now();
    std::string out = print_stylesheet(*sheet, true);
    auto t4 = clock::now();
    out_size = out.size();
    best_parse = std::min(best_parse, std::chrono::duration<double>(t3 - t2).count());
    best_print = std::min(best_print, std::chrono::duration<double>(t4 - t3).count());
  }
  std::printf(
      "{\"bytes\":%zu,\"tokens\":%zu,\"tokens_per_s\":%.0f,\"lex_ms\":%.3f,\"parse_ms\":%.3f,"
      "\"print_ms\":%.3f,"
      "\"both_ms\":%.3f,\"out_bytes\":%zu}\n",
      text.size(), tokens, tokens / best_lex, best_lex * 1e3, best_parse * 1e3, best_print * 1e3,
      (best_parse + best_print) * 1e3, out_size);
  return 0;
}
