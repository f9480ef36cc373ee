/*
 * Takes one source file, as text or as a ready program, through configuration, transforms and
 * printing. The prepare step settles which settings apply and fills a CompileInput, the pass chain
 * rewrites the program inside scopes that hold the helpers and the handler, and print turns the
 * result into output. Whatever has to reflect the source as parsed, such as source map names and
 * isolated declarations, is gathered before the chain runs, so the order of steps in
 * process_js_with_custom_pass matters. Failures mostly come back as Result values, while
 * diagnostics about the source go to the handler.
 */
#include "quarn/driver/compiler.h"

#include "quarn/common/timer.h"
#include "quarn/driver/compile_input.h"
#include "quarn/driver/config_files.h"
#include "quarn/driver/input_source_map.h"
#include "quarn/driver/parse.h"
#include "quarn/driver/source_map_names.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/utils/parallel.h"
#include "quarn/ecma/visit/visit.h"
#include "quarn/isolated_declarations/fast_dts.h"
#include "quarn/transform_common/output.h"

namespace quarn::driver {

Compiler::Compiler(std::shared_ptr<SourceMap> cm) : cm_(std::move(cm)) {}

// The new map takes over only the path mapping of the shared one, so files added during one call
// do not end up in cm_.
std::shared_ptr<SourceMap> Compiler::new_call_source_map() const {
  return std::make_shared<SourceMap>(cm_->path_mapping());
}

Result<ast::Program, Error> Compiler::parse_js(const std::shared_ptr<SourceMap>& /*cm*/,
                                               const SourceFilePtr& fm, Handler& handler,
                                               EsVersion target, const Syntax& syntax,
                                               options::IsModule is_module, Comments* comments,
                                               ecma::ParseFacts* facts) const {
  return parse_source_file(*fm, handler, target, syntax, is_module, comments, facts);
}

namespace {

const std::string kIgnored = "cannot process file because it's ignored by .quarnrc";

// A null pass is accepted and leaves the program alone. A module is visited as a whole, but a
// script statement by statement, so the pass gets no call for the script node itself.
void run_after_pass(ast::VisitMut* pass, ast::Program& program) {
  if (!pass) return;
  if (ast::Module* m = program.get_module()) {
    pass->visit_mut_module(*m);
    return;
  }
  for (ast::Stmt& stmt : program.as_script().body) pass->visit_mut_stmt(stmt);
}

Status<Error> prepare(CompileInput& in, const std::shared_ptr<SourceMap>& cm,
                      const SourceFilePtr& fm, std::optional<ast::Program> program,
                      Handler& handler, const options::Options& opts,
                      SingleThreadedComments& comments, const BeforePassFactory& before_pass,
                      std::optional<ecma::ParseFacts> program_facts, bool printed_after_chain) {
  TraceSpan span(TraceLevel::Info, "quarn", "parse_js_as_input");
  Timer timer = start_timer(TraceSpan(TraceLevel::Info, "quarn", "Compiler.parse"));
  const FileName& name = *fm->name();
  // Only real files are tested against the caller's own test and exclude patterns. The test comes
  // first, so an ignored file costs no configuration search.
  if (name.is_real() && !applies_to(opts.config, name.payload())) return Err{Error(kIgnored)};
  // On success one of these two is set: file_config when a configuration was read, builtin_parser
  // when only a built-in syntax applies. The request below merely borrows file_config, so the
  // owner has to live until the build returns.
  std::unique_ptr<options::Config> file_config;
  const Syntax* builtin_parser = nullptr;
  if (!QUARN_TRY(read_config_or_builtin(opts, name, file_config, builtin_parser)))
    return Err{Error(kIgnored)};
  return build_compile_input_into(in, {.opts = opts,
                                       .cm = cm,
                                       .fm = fm,
                                       .handler = handler,
                                       .file_config = file_config.get(),
                                       .builtin_parser = builtin_parser,
                                       .program = std::move(program),
                                       .program_facts = std::move(program_facts),
                                       .output_path = opts.output_path,
                                       .source_root = opts.source_root,
                                       .source_file_name = opts.source_file_name,
                                       .comments = comments,
                                       .before_pass = &before_pass,
                                       .printed_after_chain = printed_after_chain});
}

// The declaration text of a TypeScript module, from a copy of it as parsed;
// every issue becomes an error diagnostic, and the text is kept all the same.
std::string isolated_declarations(const SourceFilePtr& fm, const ast::Module& module,
                                  Handler& handler) {
  ast::Module copy = ast::clone(module);
  isolated_declarations::DeclarationEmitter emitter(fm->name());
  for (const auto& issue : isolated_declarations::fast_dts_transform(emitter, copy))
    handler.struct_span_err(issue.span, isolated_declarations::dts_issue_message(issue.kind))
        .emit();
  std::string text;
  codegen::CodegenConfig cfg;
  ast::Program program(std::move(copy));
  // Issues in the source go through the handler, but a failure to print throws, so it bypasses the
  // Result of the calling method.
  if (auto r = codegen::print_program(cfg, nullptr, nullptr, program, text); !r.is_ok())
    throw InternalError("cannot print the isolated declarations: " + r.error().message);
  return text;
}

}  // namespace

Result<TransformOutput, Error> Compiler::process_js_with_custom_pass(
    const std::shared_ptr<SourceMap>& cm, const SourceFilePtr& fm,
    std::optional<ast::Program> program, Handler& handler, const options::Options& opts,
    SingleThreadedComments& comments, const BeforePassFactory& before_pass,
    const AfterPassFactory& after_passes, const ecma::ParseFacts* program_facts) const {
  TraceSpan road_span(TraceLevel::Info, "quarn", "process_js_with_custom_pass");
  // Passes build nodes in the caller's arena when it set one.
  std::optional<ast::Arena> own_arena;
  // Declared after own_arena so that it is destroyed before the arena it makes current. The
  // compile input is declared later still, so its nodes go before both.
  std::optional<ast::ArenaScope> own_scope;
  if (!ast::has_current_arena()) own_scope.emplace(own_arena.emplace());
  // A small file keeps its pool work on this thread.
  utils::UnitSize unit{fm->text().size()};
  auto unit_guard = utils::UNIT_SIZE.enter(unit);

  std::optional<ecma::ParseFacts> facts;
  // Facts count only together with the program they describe; without a program they are left out.
  if (program && program_facts) facts = *program_facts;
  // Built before the chain, which is lighter when nothing runs after it.
  AfterPasses after = after_passes ? after_passes() : AfterPasses{};
  // Without a factory there is no after pass, so the flag is true and printing directly follows
  // the chain.
  bool printed_after_chain = !after.lock_corejs_version;
  // Built in place: the input is large and moves member by member.
  CompileInput in;
  QUARN_TRY(prepare(in, cm, fm, std::move(program), handler, opts, comments, before_pass, facts,
                    printed_after_chain));

  bool maps = QUARN_TRY(is_enabled(in.source_maps));
  std::optional<SourceMapDoc> input_map;
  if (maps) {
    // An input map may be named by a comment at the end of the file, so the comments trailing the
    // program's end position are offered as candidates. They are read here, before the chain
    // changes the program and before the comments are filtered for output.
    CommentList candidates;
    if (in.comments) {
      BytePos end =
          in.program.is_module() ? in.program.as_module().span.hi : in.program.as_script().span.hi;
      candidates = in.comments->get_trailing_comments(end).value_or(CommentList{});
    }
    input_map = QUARN_TRY(read_input_source_map(*fm, in.input_source_map, candidates, opts.cwd));
  }

  TraceSpan transforms_span(TraceLevel::Info, "quarn", "quarn::Compiler::apply_transforms");
  // The mismatch is only a warning: compilation goes on and no declarations are made.
  if (in.emit_isolated_dts && !in.syntax.typescript())
    handler.warn("jsc.experimental.emitIsolatedDts is enabled but the syntax is not TypeScript");

  SourceMapNames names;
  // Collected before the chain because a pass may rename identifiers, while the map has to give
  // the names from the source.
  if (maps) collect_source_map_names(in.program, names);

  std::optional<std::string> declarations;
  if (in.emit_isolated_dts && in.syntax.typescript() && in.program.is_module())
    declarations = isolated_declarations(fm, in.program.as_module(), handler);

  // The declaration text was made from the untransformed module, but it is emitted inside this
  // callback so that it is gathered with the extra outputs of the passes.
  transform_common::ExtraOutputs extra = transform_common::with_extra_outputs([&] {
    if (declarations)
      transform_common::emit_extra_output("__quarn_isolated_declarations__",
                                          json::Value(std::move(*declarations)));
    // The runtime helpers the passes request, injected by the chain's helper member.
    helpers::Helpers helpers = helpers::new_helpers(in.external_helpers);
    // The helpers and the handler are set only while these callbacks run, so both the fold and the
    // after pass have to stay inside them.
    helpers::HELPERS.set(helpers, [&] {
      HANDLER.set(handler, [&] {
        // The program is moved into the chain and the result assigned back, so nothing may read
        // in.program during the fold.
        in.program = in.pass->fold_program(std::move(in.program));
        run_after_pass(after.lock_corejs_version.get(), in.program);
      });
    });
  });

  // Filtering waits until the passes have run, so they still find the comments, and comes before
  // printing, which reads the same store.
  if (in.comments) filter_output_comments(*in.comments, in.preserve_comments);

  // The request holds plain pointers to names, input_map and the comments, so those have to stay
  // alive and in place until print returns.
  PrintRequest req;
  req.source_root = in.source_root;
  req.source_file_name = in.source_file_name;
  req.output_path = in.output_path;
  req.inline_sources_content = in.inline_sources_content;
  req.source_maps = in.source_maps;
  req.source_map_names = &names;
  req.input_map = input_map ? &*input_map : nullptr;
  req.comments = in.comments ? &*in.comments : nullptr;
  req.emit_source_map_columns = in.emit_source_map_columns;
  req.preamble = in.output.preamble;
  req.codegen_config.target = in.target;
  req.codegen_config.minify = in.minify;
  req.codegen_config.ascii_only = in.output.charset == options::OutputCharset::Ascii;
  req.codegen_config.emit_assert_for_import_attributes = in.emit_assert_for_import_attributes;
  if (!extra.empty()) req.extra_outputs = extra.take();
  // Printing uses the map handed to this call, the same one prepare received, and not cm_.
  return print(*cm, in.program, req);
}

}  // namespace quarn::driver
