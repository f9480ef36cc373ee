// The plugin pass: the program archived once, handed through every
// configured plugin in order (each gets its predecessor's bytes), and read
// back once.

#include "quarn/common/debug_text.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/trace.h"
#include "quarn/plugin_runner/archive.h"
#include "quarn/plugin_runner/plugin_host.h"

namespace quarn::plugin_runner {
namespace {

constexpr std::string_view kTarget = "quarn::plugin";

thread_local PluginCommentStorage* t_plugin_comments = nullptr;

class CommentsScope {
 public:
  explicit CommentsScope(PluginCommentStorage* s) : previous_(t_plugin_comments) {
    t_plugin_comments = s;
  }
  ~CommentsScope() { t_plugin_comments = previous_; }
  CommentsScope(const CommentsScope&) = delete;
  CommentsScope& operator=(const CommentsScope&) = delete;

 private:
  PluginCommentStorage* previous_;
};

// `Some("name")` or `None`, as a debug rendering shows an optional text.
std::string debug_optional(const std::optional<std::string>& s) {
  if (!s) return "None";
  return "Some(" + debug_quoted(*s) + ")";
}

}  // namespace

PluginCommentStorage* current_plugin_comments() {
  return t_plugin_comments;
}

std::string error_chain(const Error& e) {
  std::string out = e.message;
  for (const Error* c = e.cause.get(); c != nullptr; c = c->cause.get()) out += ": " + c->message;
  return out;
}

PluginPass::PluginPass(std::optional<std::vector<PluginEntry>> plugins,
                       std::shared_ptr<const PluginMetadataContext> metadata,
                       std::optional<SingleThreadedComments> comments,
                       std::shared_ptr<SourceMap> source_map, Mark unresolved_mark)
    : plugins_(std::move(plugins)),
      metadata_(std::move(metadata)),
      comments_(std::move(comments)),
      source_map_(std::move(source_map)),
      unresolved_mark_(unresolved_mark) {}

Result<ast::Program, Error> PluginPass::apply(ast::Program program) {
  if (!has_plugins()) return program;
  std::vector<PluginEntry> entries = std::move(*plugins_);
  plugins_->clear();
  TraceSpan span(TraceLevel::Info, kTarget, "apply_plugins");
  bool with_comments = comments_.has_value();
  PluginCommentStorage storage{comments_};
  CommentsScope comments_scope(&storage);
  auto fail = [&](Error e) {
    return Err{std::move(e).context("failed to invoke plugin on '" +
                                    debug_optional(metadata_->file_name) + "'")};
  };
  PluginSerializedBytes bytes;
  {
    TraceSpan serialize_span(TraceLevel::Info, kTarget, "serialize_program");
    auto archived = serialize_program(program);
    if (!archived) return fail(Error(archived.error()));
    bytes = std::move(*archived);
  }
  for (PluginEntry& entry : entries) {
    std::optional<PluginModuleSource> module;
    {
      std::lock_guard lock(plugin_cache_mutex());
      if (PluginCache* cache = plugin_cache()) module = cache->get(entry.name);
    }
    if (!module) internal_error(std::string("plugin module should be loaded"));
    std::string module_name = module->module_name();
    TransformExecutor executor(std::move(*module), source_map_, metadata_, entry.config_json,
                               unresolved_mark_);
    TraceSpan runner_span(TraceLevel::Info, kTarget, "execute_plugin_runner");
    auto out = executor.transform(bytes, with_comments);
    if (!out)
      return fail(std::move(out).error().context("failed to invoke `" + entry.name +
                                                 "` as js transform plugin at " + module_name));
    PluginCache::keep_on_disk(entry.name);
    bytes = std::move(*out);
  }
  TraceSpan deserialize_span(TraceLevel::Info, kTarget, "deserialize");
  auto read = deserialize_program(bytes.bytes());
  if (!read) return fail(Error(std::string(kProgramDeserializeError)));
  return std::move(*read);
}

void PluginPass::run(ast::Program& program) {
  if (!has_plugins()) return;
  bool was_module = program.is_module();
  auto out = apply(std::move(program));
  if (!out) internal_error("failed to invoke plugin: " + error_chain(out.error()));
  if (out->is_module() != was_module)
    internal_error(std::string("called expect on ") +
                   (out->is_module() ? "Module(..)" : "Script(..)"));
  program = std::move(*out);
}

}  // namespace quarn::plugin_runner
