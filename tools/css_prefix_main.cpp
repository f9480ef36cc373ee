// Runs the vendor prefixer over a stylesheet and prints the result:
//   css-prefix [--targets QUERY] [--minify] FILE
// QUERY is a browser-target query ("defaults", "last 2 versions, ie 11");
// without it every vendor form is added.
// Exit 0; 1 with the rendered errors when parsing recorded an error; 2 for
// unreadable or non-UTF-8 input, a bad option or targets that do not resolve.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "css_tool.h"
#include "quarn/common/file_name.h"
#include "quarn/common/source_map.h"
#include "quarn/css/codegen/codegen.h"
#include "quarn/css/prefixer/prefixer.h"
#include "tool_main.h"

namespace {

using namespace quarn;

const char kUsage[] = "usage: css-prefix [--targets QUERY] [--minify] FILE\n";

int run(int argc, char** argv) {
  bool minify = false;
  std::optional<std::string> query;
  std::string file_name;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--minify") {
      minify = true;
    } else if (a == "--targets" && i + 1 < argc) {
      query = argv[++i];
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      std::fprintf(stderr, "css-prefix: unknown option '%s'\n%s", argv[i], kUsage);
      return 2;
    } else if (file_name.empty()) {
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
  css::PrefixerOptions options;
  if (query) {
    preset_env_base::Targets targets;
    targets.kind = preset_env_base::Targets::Kind::Query;
    targets.query.single = *query;
    options.targets = std::move(targets);
  }
  auto prefixer = css::prefixer(options);
  if (prefixer.is_err()) {
    std::fprintf(stderr, "css-prefix: %s\n", prefixer.error().to_string().c_str());
    return 2;
  }
  std::string text;
  if (!tools::read_input("css-prefix", file_name, text)) return 2;
  auto cm = std::make_shared<SourceMap>();
  auto file = cm->new_source_file(
      std::make_shared<const FileName>(FileName::real(file_name == "-" ? "<stdin>" : file_name)),
      text);
  css::Arena arena;
  css::ArenaScope scope(arena);
  std::optional<css::Stylesheet> sheet;
  if (!tools::parse_stylesheet_reported(cm, *file, sheet)) return 1;
  css::prefix_stylesheet(*prefixer, *sheet);
  std::string out = css::print_stylesheet(*sheet, minify, nullptr);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return quarn::tools::tool_main("css-prefix", [&] { return run(argc, argv); });
}
