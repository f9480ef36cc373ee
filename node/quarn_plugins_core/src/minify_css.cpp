/*
 * Parses, minifies and prints one stylesheet, keeping the globals, source map and arena local to
 * the call, so that calls running at the same time share none of them.
 */
#include "quarn/plugins_core/minify_css.h"

#include <memory>
#include <utility>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/css/codegen/codegen.h"
#include "quarn/css/minifier/minifier.h"
#include "quarn/css/parser/parser.h"
#include "quarn/sourcemap/sourcemap.h"

namespace quarn::plugins {

Result<TransformOutput, Error> minify_css_file(const MinifyCssOptions& options,
                                               const std::string& filename, std::string code) {
  Globals globals;
  auto globals_scope = GLOBALS.enter(globals);
  SourceMap cm;
  SourceFilePtr file = cm.new_source_file(
      std::make_shared<const FileName>(FileName::real(filename)), std::move(code));
  // Declared before `sheet`, so the sheet is destroyed while the arena still exists.
  css::Arena arena;
  css::ArenaScope arena_scope(arena);
  // Recovered errors are not reported: what parsed is minified.
  std::vector<css::Error> recovered;
  auto sheet = css::parse_stylesheet_text(file->text(), file->start_pos(),
                                          css::ParserConfig{true, false, true, false}, recovered);
  // Only a parse that yields no sheet at all fails the call; errors in `recovered` don't.
  if (!sheet)
    return Err{
        Error("Failed to parse CSS file: " + filename + ":\n" + css::error_message(sheet.error()))};
  css::minify(*sheet);
  TransformOutput out;
  std::vector<css::SourcePosition> positions;
  // Positions are collected only when a map is wanted; otherwise the printer gets null and
  // `out.map` stays as constructed.
  out.code = css::print_stylesheet(*sheet, true, options.source_map ? &positions : nullptr);
  if (options.source_map)
    out.map = css::build_css_source_map(*file, positions, filename, false).to_json();
  return out;
}

}  // namespace quarn::plugins
