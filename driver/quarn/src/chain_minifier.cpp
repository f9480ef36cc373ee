// The minifier as a member of the main chain.
#include "quarn/common/handler.h"
#include "quarn/driver/main_chain.h"
#include "quarn/driver/minify_config.h"
#include "quarn/ecma/minifier/annotations.h"
#include "quarn/ecma/minifier/minifier.h"
#include "quarn/ecma/transforms/base/hygiene.h"

namespace quarn::driver {

void MinificationMember::run(ast::Program& program) {
  // The chain's record is complete: a record or false for each.
  options::JsMinifyOptions given = options;
  if (given.compress.record()) {
    options::TerserCompressorOptions& record = given.compress.data;
    if (!record.toplevel) record.toplevel = options::TerserTopLevelOptions{true, true, {}};
    if (!record.const_to_let) record.const_to_let = true;
  }
  if (!given.compress.record()) given.compress = {decltype(given.compress)::Kind::Bool, false, {}};
  if (!given.mangle.record()) given.mangle = {decltype(given.mangle)::Kind::Bool, false, {}};
  auto completed = complete_minifier_options(given, *cm);
  if (!completed) {
    // The chain has no error result: the call fails with the message.
    HANDLER.get().err(completed.error().message);
    return;
  }
  std::optional<minifier::CompressOptions> compress = std::move(completed.value().compress);
  std::optional<options::MangleOptions> mangle = std::move(completed.value().mangle);
  if (!compress && !mangle) return;

  // Every name distinct and free of contexts, then resolved afresh: the
  // minifier reads the scopes the resolver gives.
  transforms::RenameConfig config;
  config.top_level_mark = top_level_mark;
  transforms::hygiene_pass_with_config(config).visit_mut_program(program);
  Mark unresolved = Mark::make();
  Mark top_level = Mark::make();
  resolve_program(program, unresolved, top_level, false);

  minifier::MinifyOptions minify_options{std::move(compress), std::move(mangle)};
  minifier::ExtraOptions extra{nullptr, unresolved, top_level};
  const bool compressed = minify_options.compress.has_value();
  if (compressed && comments) minifier::file_annotations_forward(*comments, *cm);
  program = minifier::minify_program(std::move(program), *cm, comments ? &*comments : nullptr,
                                     nullptr, minify_options, extra);
  if (compressed && comments) minifier::drop_stray_annotations(program, *comments);
}

}  // namespace quarn::driver
