#pragma once
// What the CSS tools share: reading a stylesheet file into a tree, with every
// parse error rendered on stderr.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quarn/common/handler.h"
#include "quarn/common/source_map.h"
#include "quarn/css/parser/parser.h"
#include "quarn/error_reporters/text_report.h"
#include "tool_main.h"

namespace quarn::tools {

// Parses `file` (made in `cm`) into `sheet`, in the current CSS arena. False,
// with the errors rendered, when parsing recorded one (exit code 1).
inline bool parse_stylesheet_reported(const std::shared_ptr<SourceMap>& cm, const SourceFile& file,
                                      std::optional<css::Stylesheet>& sheet) {
  auto parsed = run_with_text_report<Unit>(cm, [&](Handler& handler) -> Result<Unit, Error> {
    std::vector<css::Error> errors;
    css::ParserConfig config{true, false, true, false};
    auto r = css::parse_stylesheet_text(file.text(), file.start_pos(), config, errors);
    if (r)
      sheet.emplace(std::move(r).value());
    else
      errors.push_back(std::move(r).error());
    for (const auto& e : errors) css::error_to_diagnostic(e, handler).emit();
    return ok();
  });
  if (parsed.is_ok() && sheet) return true;
  print_failure(parsed.is_ok() ? "parse error" : parsed.error().to_string());
  return false;
}

}  // namespace quarn::tools
