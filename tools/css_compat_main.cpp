// Runs the CSS compatibility compiler over a stylesheet and prints the result
// minified:
//   css-compat [--features NAME,NAME...] FILE
// NAME is a feature of the compiler (nesting, custom-media, media-ranges,
// hex-alpha, alpha-function-names, comma-color-arguments, legacy-rgb-and-hsl,
// hwb, not-selector-list) or "all"; without --features every feature is on.
// With nesting on the compiler only flattens, so when nesting comes with other
// features the tool runs it twice, as a caller wanting both must: nesting
// alone, then the other features over the flat rules.
// Exit 0; 1 with the rendered errors when parsing recorded an error; 2 for
// unreadable or non-UTF-8 input or a bad option.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "css_tool.h"
#include "quarn/common/file_name.h"
#include "quarn/common/handler.h"
#include "quarn/common/source_map.h"
#include "quarn/css/codegen/codegen.h"
#include "quarn/css/compat/compat.h"
#include "quarn/css/parser/parser.h"
#include "quarn/error_reporters/text_report.h"
#include "tool_main.h"

namespace {

using namespace quarn;

const char kUsage[] =
    "usage: css-compat [--features NAME,NAME...] FILE\n"
    "  NAME: nesting, custom-media, media-ranges, hex-alpha, alpha-function-names,\n"
    "  comma-color-arguments, legacy-rgb-and-hsl, hwb, not-selector-list or all\n"
    "  (default all). With nesting and other features, the compiler runs twice:\n"
    "  nesting alone first, then the other features over the flat rules.\n";

struct FeatureName {
  std::string_view name;
  uint64_t bit;
};

constexpr FeatureName kFeatures[] = {
    {"nesting", css::CompatFeatures::nesting},
    {"custom-media", css::CompatFeatures::custom_media},
    {"media-ranges", css::CompatFeatures::media_ranges},
    {"hex-alpha", css::CompatFeatures::hex_alpha},
    {"alpha-function-names", css::CompatFeatures::alpha_function_names},
    {"comma-color-arguments", css::CompatFeatures::comma_color_arguments},
    {"legacy-rgb-and-hsl", css::CompatFeatures::legacy_rgb_and_hsl},
    {"hwb", css::CompatFeatures::hwb},
    {"not-selector-list", css::CompatFeatures::not_selector_list},
};

uint64_t all_features() {
  uint64_t bits = 0;
  for (const auto& f : kFeatures) bits |= f.bit;
  return bits;
}

// The bits of a comma-separated list of names; nothing for an unknown name.
std::optional<uint64_t> parse_features(std::string_view list) {
  uint64_t bits = 0;
  while (!list.empty()) {
    size_t comma = list.find(',');
    std::string_view name = list.substr(0, comma);
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    if (name.empty()) continue;
    if (name == "all") {
      bits |= all_features();
      continue;
    }
    bool known = false;
    for (const auto& f : kFeatures)
      if (f.name == name) {
        bits |= f.bit;
        known = true;
      }
    if (!known) return std::nullopt;
  }
  return bits;
}

int run(int argc, char** argv) {
  uint64_t features = all_features();
  std::string file_name;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--features" && i + 1 < argc) {
      auto bits = parse_features(argv[++i]);
      if (!bits) {
        std::fprintf(stderr, "css-compat: unknown feature in '%s'\n%s", argv[i], kUsage);
        return 2;
      }
      features = *bits;
    } else if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (!a.empty() && a[0] == '-' && a != "-") {
      std::fprintf(stderr, "css-compat: unknown option '%s'\n%s", argv[i], kUsage);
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
  std::string text;
  if (!tools::read_input("css-compat", file_name, text)) return 2;
  auto cm = std::make_shared<SourceMap>();
  auto file = cm->new_source_file(
      std::make_shared<const FileName>(FileName::real(file_name == "-" ? "<stdin>" : file_name)),
      text);
  css::Arena arena;
  css::ArenaScope scope(arena);
  std::optional<css::Stylesheet> sheet;
  if (!tools::parse_stylesheet_reported(cm, *file, sheet)) return 1;
  const uint64_t nesting = css::CompatFeatures::nesting;
  if (features & nesting) {
    css::CompatCompiler flatten(css::CompatFeatures{nesting});
    css::compile_compat(flatten, sheet->rules);
  }
  if (features & ~nesting) {
    css::CompatCompiler compiler(css::CompatFeatures{features & ~nesting});
    css::compile_compat(compiler, sheet->rules);
  }
  std::string out = css::print_stylesheet(*sheet, true);
  std::fwrite(out.data(), 1, out.size(), stdout);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return quarn::tools::tool_main("css-compat", [&] { return run(argc, argv); });
}
