// Parses a stylesheet and prints it back:
//   css-roundtrip [--minify] [--source-map OUT] [--tokens] FILE
// Exit 0; 1 with the rendered errors when parsing recorded an error; 2 for
// unreadable or non-UTF-8 input.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "css_tool.h"
#include "quarn/common/file_name.h"
#include "quarn/common/handler.h"
#include "quarn/common/source_map.h"
#include "quarn/css/codegen/codegen.h"
#include "quarn/css/parser/parser.h"
#include "quarn/error_reporters/text_report.h"
#include "quarn/sourcemap/sourcemap.h"
#include "tool_main.h"

namespace {

using namespace quarn;

const char kUsage[] = "usage: css-roundtrip [--minify] [--source-map OUT] [--tokens] FILE\n";

// Parses the options first, then either dumps or prints the tree. `--source-map` counts as an
// option only when another argument follows it; as the last argument it reaches the unknown-option
// branch and exits with 2.
int run(int argc, char** argv) {
  bool minify = false, tokens = false;
  std::string file_name, map_out;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--minify") {
      minify = true;
    } else if (a == "--tokens") {
      tokens = true;
    } else if (a == "--source-map" && i + 1 < argc) {
      map_out = argv[++i];
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      std::fprintf(stderr, "css-roundtrip: unknown option '%s'\n%s", argv[i], kUsage);
      return 2;
    } else if (file_name.empty()) {
      // A lone `-` passes the option test above and lands here as the input name; the source file
      // is then labelled `<stdin>`.
      file_name = a;
    } else {
      std::fputs(kUsage, stderr);
      return 2;
    }
  }
  if (file_name.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  std::string text;
  if (!tools::read_input("css-roundtrip", file_name, text)) return 2;
  auto cm = std::make_shared<SourceMap>();
  auto file = cm->new_source_file(
      std::make_shared<const FileName>(FileName::real(file_name == "-" ? "<stdin>" : file_name)),
      text);
  // Declared before `sheet`, so the tree is destroyed while its arena and scope still exist. Keep
  // this order.
  css::Arena arena;
  css::ArenaScope scope(arena);
  std::optional<css::Stylesheet> sheet;
  if (!tools::parse_stylesheet_reported(cm, *file, sheet)) return 1;
  // Returns before anything is printed as CSS, so `--minify` and `--source-map` have no effect
  // together with `--tokens`.
  if (tokens) {
    std::string out = css::dump_to_string(*sheet, true);
    out.push_back('\n');
    std::fwrite(out.data(), 1, out.size(), stdout);
    return 0;
  }
  // Filled by the printer only when a map was asked for; otherwise it gets a null pointer and this
  // stays empty.
  std::vector<css::SourcePosition> positions;
  std::string out = css::print_stylesheet(*sheet, minify, map_out.empty() ? nullptr : &positions);
  // The map is written before the CSS goes to stdout, so a map that cannot be opened ends the run
  // with 2 and no output.
  if (!map_out.empty()) {
    auto map = css::build_css_source_map(*file, positions, file_name, true);
    std::ofstream sm(map_out, std::ios::binary);
    sm << map.to_json();
    // A failed open leaves the stream in a failed state, so this one test after the write covers
    // it too.
    if (!sm) {
      std::fprintf(stderr, "css-roundtrip: cannot write '%s'\n", map_out.c_str());
      return 2;
    }
  }
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return quarn::tools::tool_main("css-roundtrip", [&] { return run(argc, argv); });
}
