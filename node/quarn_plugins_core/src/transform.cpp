#include "quarn/plugins_core/transform.h"

#include <array>
#include <memory>
#include <optional>
#include <utility>

#include "quarn/common/atom.h"
#include "quarn/common/handler.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_file.h"
#include "quarn/common/source_map.h"
#include "quarn/css/utils/utils.h"
#include "quarn/driver/config_files.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/transforms/base/helpers/inline_helpers.h"
#include "quarn/emotion/import_map.h"
#include "quarn/error_reporters/text_report.h"
#include "quarn/plugins_core/extension_passes.h"
#include "quarn/plugins_core/registry.h"

namespace quarn::plugins {
namespace {

constexpr std::string_view kReleased =
    "Compiler is released, maybe you are using compiler after call release()";

// The process-wide tables of atoms that calls read, filled once before the
// first call opens its atom session. A table filled during a call would hold
// texts that other calls, running beside it, had made atoms of their own of:
// the same name would then be two atoms in those calls.
void fill_process_tables() {
  static const bool filled = [] {
    helpers::HelperStatementCache& cache = helpers::process_helper_cache();
    for (std::size_t i = 0; i < cache.size(); ++i) cache.get(i);
    css::named_color_count();
    emotion::builtin_packages();
    return true;
  }();
  static_cast<void>(filled);
}

}  // namespace

namespace {

// Ends in .js, .jsx, .mjs, .mjsx, .cjs or .cjsx (before one final line feed,
// as a pattern's `$` reads it).
bool is_js_file_name(std::string_view name) {
  if (name.ends_with('\n')) name.remove_suffix(1);
  if (name.ends_with('x')) name.remove_suffix(1);
  if (!name.ends_with("js")) return false;
  name.remove_suffix(2);
  return name.ends_with('.') || name.ends_with(".m") || name.ends_with(".c");
}

}  // namespace

namespace {

// The options a call compiles with: the compiler's, with the call's file
// name, input source map, parser (see js_file_syntax) and top-level mark.
// Each thread keeps the copies its last calls made, one per compiler for a
// few compilers, and when a call is to one of them writes over only those
// members: a whole copy of the record (and its destruction) was a good part
// of a small file's time. A call made while its copy is in use (from inside
// a call) takes a copy of its own.
struct ThreadOptions {
  ThreadOptions(const std::shared_ptr<const options::Options>& from, std::string file_name,
                std::optional<std::string> input_source_map)
      : source(from), options(from->for_call(std::move(file_name), std::move(input_source_map))) {}
  // The compiler's record the copy was made from; the weak reference keeps
  // its control block, so no later record can compare equal to it.
  std::weak_ptr<const options::Options> source;
  options::Options options;
  bool in_use = false;
};

class CallOptions {
 public:
  CallOptions(const std::shared_ptr<const options::Options>& source, std::string_view file_name,
              std::optional<std::string> input_source_map) {
    // Behind pointers: the add-on's static thread-local block is small.
    thread_local std::array<std::unique_ptr<ThreadOptions>, 4> slots;
    thread_local size_t next = 0;
    bool nested = false;
    for (std::unique_ptr<ThreadOptions>& slot : slots) {
      if (!slot || slot->source.owner_before(source) || source.owner_before(slot->source)) continue;
      if (slot->in_use) {
        nested = true;
        break;
      }
      take(*slot);
      // What for_call, js_file_syntax and the mark below change, and
      // nothing else, differs from the compiler's record.
      options::Options& o = slot->options;
      // Written over the last call's name, in the room it had.
      o.filename.assign(file_name);
      if (input_source_map)
        o.config.input_source_map =
            options::InputSourceMap{{false, false, std::move(*input_source_map)}};
      else
        o.config.input_source_map.reset();
      o.config.jsc.parser = source->config.jsc.parser;
      o.top_level_mark = source->top_level_mark;
      return;
    }
    for (size_t tries = 0; !nested && tries < slots.size(); ++tries) {
      std::unique_ptr<ThreadOptions>& slot = slots[next];
      next = (next + 1) % slots.size();
      if (slot && slot->in_use) continue;
      slot.reset();
      slot = std::make_unique<ThreadOptions>(source, std::string(file_name),
                                             std::move(input_source_map));
      take(*slot);
      return;
    }
    own_ = std::make_unique<options::Options>(
        source->for_call(std::string(file_name), std::move(input_source_map)));
    options_ = own_.get();
  }
  ~CallOptions() {
    if (!kept_) return;
    // The map's text may be large; nothing reads it after the call.
    kept_->options.config.input_source_map.reset();
    kept_->in_use = false;
  }
  CallOptions(const CallOptions&) = delete;
  CallOptions& operator=(const CallOptions&) = delete;

  options::Options& get() { return *options_; }

 private:
  void take(ThreadOptions& slot) {
    slot.in_use = true;
    kept_ = &slot;
    options_ = &slot.options;
  }

  options::Options* options_ = nullptr;
  ThreadOptions* kept_ = nullptr;
  std::unique_ptr<options::Options> own_;
};

// The call's hygiene tables. Each thread keeps one record and empties it
// after the call, which a fresh record's allocations and frees cost more
// than; a call made while it is in use (from inside a call) has its own.
class CallGlobals {
 public:
  CallGlobals() {
    // Reached once: every access to a thread-local of a shared object is a call.
    thread_local Kept kept;
    if (!kept.in_use) {
      if (!kept.globals) kept.globals = std::make_unique<Globals>();
      kept.in_use = true;
      kept_ = &kept;
      globals_ = kept.globals.get();
    } else {
      own_ = std::make_unique<Globals>();
      globals_ = own_.get();
    }
  }
  ~CallGlobals() {
    if (!kept_) return;
    globals_->reset();
    kept_->in_use = false;
  }
  CallGlobals(const CallGlobals&) = delete;
  CallGlobals& operator=(const CallGlobals&) = delete;

  Globals& get() { return *globals_; }

 private:
  struct Kept {
    std::unique_ptr<Globals> globals;
    bool in_use = false;
  };
  Kept* kept_ = nullptr;
  Globals* globals_ = nullptr;
  std::unique_ptr<Globals> own_;
};

// The call's text report, made when the first diagnostic comes: most calls
// report none.
class CallReport final : public DiagnosticEmitter {
 public:
  explicit CallReport(const std::shared_ptr<SourceMap>& cm) : cm_(cm) {}
  void emit(const DiagnosticBuilder& builder) override {
    if (!report_) {
      buffer_ = std::make_shared<SharedTextBuffer>();
      report_.emplace(make_graphical_reporter(ColourMode::Never), cm_, buffer_, false);
    }
    report_->emit(builder);
  }
  std::string take() { return buffer_ ? buffer_->take() : SharedTextBuffer().take(); }

 private:
  const std::shared_ptr<SourceMap>& cm_;
  std::shared_ptr<SharedTextBuffer> buffer_;
  std::optional<TextReportEmitter> report_;
};

}  // namespace

namespace {

// Whether any option builds a pass.
bool any_extension(const ExtensionOptions& e) {
  return e.modularize_imports || e.plugin_import || e.react_utils || e.lock_corejs_version ||
         e.emotion || e.styled_components || e.lodash || e.ssr_loader_id || e.config_routes ||
         e.loadable_components.value_or(false) || e.styled_jsx.value_or(false);
}

}  // namespace

void js_file_syntax(std::string_view filename, options::Options& options) {
  std::optional<Syntax>& parser = options.config.jsc.parser;
  if (!parser || !parser->typescript() || !is_js_file_name(filename)) return;
  EsSyntax es;
  es.jsx = parser->ts.tsx;
  es.decorators = parser->ts.decorators;
  parser = Syntax::make_es(es);
}

Result<TransformOutput, Error> run_transform(TransformRequest request) {
  // Shared references: no lock is held while the file compiles.
  std::shared_ptr<const CompilerEntry> entry = find_compiler(request.id);
  if (!entry) return Err{Error(std::string(kReleased))};
  const driver::Compiler& compiler = *entry->compiler;

  fill_process_tables();
  // Texts this call is the first to intern are freed with the call (a watch
  // mode compiles fresh names and strings for days).
  AtomSession atoms;
  AtomSession::Scope atom_scope(atoms);
  CallGlobals globals;
  auto globals_scope = GLOBALS.enter(globals.get());
  driver::QuarnrcSearchScope quarnrc_search;

  // The file goes into a source map of the call's own (the driver's design),
  // which the diagnostics read their excerpts from.
  std::shared_ptr<SourceMap> cm = compiler.new_call_source_map();
  CallReport report(cm);
  Handler handler(true, false, report);
  auto handler_scope = HANDLER.enter(handler);
  // Catches helper requests made outside the road's own pass run (the road
  // installs the record of the file's `jsc.externalHelpers` around the chain).
  helpers::Helpers call_helpers = helpers::new_helpers(true);
  auto helpers_scope = helpers::HELPERS.enter(call_helpers);
  auto inner_handler_scope = HANDLER.enter(handler);

  // The name moves into the file; what follows reads it there.
  FileName name =
      request.filename.empty() ? FileName::anon() : FileName::real(std::move(request.filename));
  SourceFilePtr fm = cm->new_source_file_named(std::move(name), std::move(request.code));
  std::string_view filename = fm->name()->is_real() ? fm->name()->payload() : std::string_view();

  CallOptions call_options(entry->options, filename, std::move(request.map));
  options::Options& options = call_options.get();
  js_file_syntax(filename, options);
  if (!options.top_level_mark) options.top_level_mark = Mark::make();

  SingleThreadedComments comments;
  ast::Arena arena;
  ast::ArenaScope arena_scope(arena);

  const options::Config& config = options.config;
  // Parsed with the syntax the road compiles it with (a .js file is not read
  // as TypeScript and then printed as JavaScript).
  auto syntax = driver::file_syntax(options, *fm->name());
  if (!syntax) return Err{Error(std::move(syntax).error().message)};
  ecma::ParseFacts facts;
  auto program = compiler.parse_js(
      cm, fm, handler, config.jsc.target.value_or(options::kParseTargetWhenUnset), *syntax,
      config.is_module.value_or(options::IsModule::Unknown), &comments, &facts);

  std::optional<Result<TransformOutput, Error>> result;
  const ExtensionOptions& extensions = *entry->extensions;
  if (!program) {
    result.emplace(Err{std::move(program).error()});
  } else if (!any_extension(extensions)) {
    // Nothing to build: no context, no passes, and the chain knows nothing
    // before it reads the program.
    result.emplace(compiler.process_js_with_custom_pass(cm, fm, std::move(program).value(), handler,
                                                        options, comments, {}, {}, &facts));
  } else {
    const PluginContext context{std::string(filename),
                                std::string(options.cwd),
                                std::to_string(entry->id),
                                cm,
                                fm,
                                comments,
                                *options.top_level_mark};
    // The builders read the context and keep none of it: a reference that
    // owns nothing, so the call makes no shared block for it.
    std::shared_ptr<const PluginContext> shared(std::shared_ptr<void>(), &context);
    // Built before the road, so that a plugin that cannot be made ends the
    // call with its own message.
    auto passes = build_extension_passes(extensions, options, shared);
    if (!passes) {
      result.emplace(Err{std::move(passes).error()});
    } else {
      // No factory when no member was built: the chain then knows nothing
      // before it reads the program.
      driver::BeforePassFactory before;
      if (!passes.value()->members.empty() || passes.value()->failure)
        before = [&](const ast::Program&) -> std::unique_ptr<ast::Fold> {
          return std::move(passes).value();
        };
      driver::AfterPassFactory after = [&] { return build_after_passes(extensions, shared); };
      result.emplace(compiler.process_js_with_custom_pass(
          cm, fm, std::move(program).value(), handler, options, comments, before, after, &facts));
    }
  }

  if (handler.has_errors()) {
    std::string text = report.take();
    if (!is_valid_utf8(text)) internal_error("error string should be utf8");
    return Err{Error(std::move(text))};
  }
  handler.finish();
  if (!*result) return Err{Error(std::move(*result).error().message)};
  return std::move(**result);
}

}  // namespace quarn::plugins
