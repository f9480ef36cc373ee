/*
 * Minifies one JavaScript file, from its source text to printed output. The options are first
 * turned into a target version, an optional input source map and the compress and mangle settings;
 * the text is then parsed, resolved, minified, fixed up and printed. These steps work on one
 * program and one comment store, so their order matters: names for the source map are gathered
 * before a pass can rename them, and comments are filtered after the last pass that is handed
 * them. A step that reports an error ends the run.
 */
#include "quarn/driver/minify.h"

#include <optional>

#include "quarn/common/comments.h"
#include "quarn/common/json.h"
#include "quarn/common/timer.h"
#include "quarn/common/trace.h"
#include "quarn/driver/input_source_map.h"
#include "quarn/driver/main_chain.h"
#include "quarn/driver/minify_config.h"
#include "quarn/driver/parse.h"
#include "quarn/driver/source_map_names.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/minifier/annotations.h"
#include "quarn/ecma/minifier/minifier.h"
#include "quarn/ecma/transforms/base/fixer.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/transforms/base/hygiene.h"
#include "quarn/ecma/utils/parallel.h"

namespace quarn::driver {
namespace {

// Turns an already parsed map back into JSON text, so that both forms of the option go through
// read_source_map_doc. Unset optional keys are left out, while `sources` and `names` are written
// even when empty.
std::string parsed_map_json(const options::ParsedSourceMap& m) {
  json::Object o;
  o.emplace_back("version", 3);
  if (m.file) o.emplace_back("file", *m.file);
  if (m.source_root) o.emplace_back("sourceRoot", *m.source_root);
  json::Array sources;
  for (const auto& s : m.sources) sources.emplace_back(s);
  o.emplace_back("sources", std::move(sources));
  if (m.sources_content) {
    json::Array contents;
    for (const auto& c : *m.sources_content) {
      // A source without content is written as null, not skipped, because the format pairs
      // contents with sources by index: "a" followed by an unset entry gives ["a",null].
      if (c)
        contents.emplace_back(*c);
      else
        contents.emplace_back(nullptr);
    }
    o.emplace_back("sourcesContent", std::move(contents));
  }
  json::Array names;
  for (const auto& n : m.names) names.emplace_back(n);
  o.emplace_back("names", std::move(names));
  o.emplace_back("mappings", m.mappings);
  return json::write(json::Value(std::move(o)));
}

}  // namespace

Result<TransformOutput, Error> minify_js(const std::shared_ptr<SourceMap>& cm,
                                         const SourceFilePtr& fm, Handler& handler,
                                         const options::JsMinifyOptions& options,
                                         const minifier::MangleNameCache& name_cache) {
  TraceSpan span(TraceLevel::Info, "quarn", "minify");
  Timer timer = start_timer(TraceSpan(TraceLevel::Info, "quarn", "Compiler::minify"));
  // The caller's arena is used if the thread has one. The scope is declared after the arena so
  // that it is destroyed first. This comes before complete_minifier_options because that call
  // already builds expression nodes.
  std::optional<ast::Arena> own_arena;
  std::optional<ast::ArenaScope> own_scope;
  if (!ast::has_current_arena()) own_scope.emplace(own_arena.emplace());
  // A small file keeps its pool work on this thread.
  utils::UnitSize unit{fm->text().size()};
  auto unit_guard = utils::UNIT_SIZE.enter(unit);

  EsVersion target = QUARN_TRY(ecma_version_from_terser(options.ecma));

  // A settings record turns maps on just as a plain true does; its content only adds an input map.
  bool maps = options.source_map.is_true() || options.source_map.record();
  std::optional<SourceMapDoc> input_map;
  if (const options::TerserSourceMapOption* sm = options.source_map.record(); sm && sm->content) {
    std::string text =
        sm->content->is_text ? sm->content->text : parsed_map_json(sm->content->parsed);
    auto doc = read_source_map_doc(text);
    if (!doc) return Err{Error("failed to parse sourcemap", std::move(doc).error())};
    input_map = std::move(doc).value();
  }

  MinifierOptions completed = QUARN_TRY(complete_minifier_options(options, *cm));
  std::optional<minifier::CompressOptions> compress = std::move(completed.compress);
  std::optional<options::MangleOptions> mangle = std::move(completed.mangle);

  SingleThreadedComments comments;
  EsSyntax es;
  // The accepted syntax is fixed here, so no minify option can switch JSX or decorators off.
  es.jsx = true;
  es.decorators = true;
  es.decorators_before_export = true;
  es.import_attributes = true;
  auto parsed =
      parse_source_file(*fm, handler, target, Syntax::make_es(es), options.module_, &comments);
  if (!parsed) return Err{Error("failed to parse input file", std::move(parsed).error())};
  ast::Program program = std::move(parsed).value();
  if (compress) minifier::file_annotations_forward(comments, *cm);

  if (program.is_module()) {
    // Only an unset value is replaced, so an explicit false survives. The text "funcs" has already
    // become false in copy_field and therefore stays off for modules too.
    if (compress && !compress->toplevel) compress->toplevel = true;
    if (mangle && !mangle->top_level) mangle->top_level = true;
  }

  SourceMapNames names;
  // This has to precede the passes below, which may rename identifiers, while the map needs the
  // names the source used.
  if (maps) collect_source_map_names(program, names);

  Mark unresolved = Mark::make();
  Mark top_level = Mark::make();
  bool mangles = mangle.has_value();

  // Long lists of the pure optimizer run on the pool; the nodes its jobs
  // build live until the print.
  utils::WorkerArenas arenas;
  helpers::Helpers helpers = helpers::new_helpers(false);
  helpers::HELPERS.set(helpers, [&] {
    HANDLER.set(handler, [&] {
      transforms::fix_program(program, &comments, true, false);
      resolve_program(program, unresolved, top_level, false);
      minifier::MinifyOptions minify_options{std::move(compress), std::move(mangle)};
      minifier::ExtraOptions extra{name_cache, unresolved, top_level};
      // Asked of minify_options, which holds the settings now that `compress` has been moved from.
      const bool compressed = minify_options.compress.has_value();
      auto arenas_guard = utils::WORKER_ARENAS.enter(arenas);
      program = minifier::minify_program(std::move(program), *cm, &comments, nullptr,
                                         minify_options, extra);
      if (compressed) minifier::drop_stray_annotations(program, comments);
      // Inlining can bring two bindings of one name into the same scope, told apart only by
      // contexts that are not printed. Hygiene renames them; with mangling on, the minifier picks
      // the names itself.
      if (!mangles) {
        transforms::RenameConfig config;
        config.top_level_mark = top_level;
        config.contexts_unread = true;
        transforms::hygiene_pass_with_config(config).visit_mut_program(program);
      }
      // The tree has changed since the first run, so parentheses may be needed in new places: a
      // sequence moved into an argument must print as f((a, b)), not f(a, b).
      transforms::fix_program(program, &comments, false, false);
    });
  });

  // Unset keeps what "some" keeps; only a compilation keeps every comment then.
  options::CommentsOption kept = options.format.comments;
  if (kept.kind == options::CommentsOption::Kind::Unset)
    kept.kind = options::CommentsOption::Kind::Some;
  filter_output_comments(comments, kept);

  PrintRequest req;
  req.source_file_name = fm->name()->to_string();
  req.output_path = options.output_path;
  req.inline_sources_content = options.inline_sources_content;
  req.source_maps = options::SourceMapsConfig{{true, maps, {}}};
  // The request points at locals of this call (names, input map, comments), so it must not be kept
  // beyond it.
  req.source_map_names = &names;
  req.input_map = input_map ? &*input_map : nullptr;
  req.comments = &comments;
  req.emit_source_map_columns = options.emit_source_map_columns;
  req.preamble = options.format.preamble;
  req.codegen_config.target = target;
  req.codegen_config.minify = true;
  req.codegen_config.ascii_only = options.format.ascii_only;
  req.codegen_config.emit_assert_for_import_attributes =
      options.format.emit_assert_for_import_attributes;
  return Compiler::print(*cm, program, req);
}

}  // namespace quarn::driver
