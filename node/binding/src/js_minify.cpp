// The JavaScript minify entries and the service behind them.
#include "js_minify.h"

#include <string>

#include "async.h"
#include "quarn/common/atom.h"
#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/compiler_base/roads.h"
#include "quarn/driver/minify.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/error_reporters/text_report.h"

namespace quarn::binding {
namespace {

// One minify call in plain C++ values, without JavaScript handles, so that both entries can run it
// the same way.
struct MinifyTask {
  options::JsMinifyOptions options;
  std::string code;
  std::string file_name;
};

JsResult<MinifyTask> build_minify_task(napi_env env, napi_callback_info info) {
  size_t argc = 4;
  napi_value args[4] = {};
  napi_status s = napi_get_cb_info(env, info, &argc, args, nullptr, nullptr);
  if (s != napi_ok) return fail(s, "Failed to read the arguments of the call");
  // All three texts are converted before the options are parsed. A file name or code that cannot
  // be converted is therefore reported ahead of malformed options JSON.
  std::string options_text = QUARN_TRY(to_text(env, args[0]));
  MinifyTask task;
  task.file_name = QUARN_TRY(to_text(env, args[1]));
  task.code = QUARN_TRY(to_text(env, args[2]));
  auto options = options::from_text<options::JsMinifyOptions>(options_text);
  if (!options) return fail(napi_invalid_arg, std::move(options).error());
  task.options = std::move(options).value();
  // After the call argc is the number of arguments actually passed. With three, or with an absent
  // fourth, the source-map setting from the options JSON stays.
  if (argc >= 4 && !is_absent(env, args[3])) {
    std::string map_text = QUARN_TRY(to_text(env, args[3]));
    auto map = options::from_text<options::TerserSourceMapOption>(map_text);
    if (!map) return fail(napi_invalid_arg, "Invalid SourceMap string");
    // Replaces whatever source-map setting the options JSON held; the fourth argument wins as a
    // whole and the two are not merged.
    task.options.source_map = {options::BoolOrData<options::TerserSourceMapOption>::Kind::Data,
                               false, std::move(map).value()};
  }
  return task;
}

// Each call loads its file into a source map of its own, dropped with the
// call: a process-wide map that kept every file would grow without bound in
// a long-running build tool.
ServiceResult run_minify_task(MinifyTask& task) {
  // The order of these locals matters: they are destroyed in reverse, so each scope ends before
  // the object it entered, and the arena goes before the globals and the atoms.
  AtomSession atoms;
  AtomSession::Scope atom_scope(atoms);
  Globals globals;
  auto globals_scope = GLOBALS.enter(globals);
  auto cm = std::make_shared<SourceMap>();
  // An empty file name stands for code without a file and gets the anonymous name.
  FileName name =
      task.file_name.empty() ? FileName::anon() : FileName::real(std::move(task.file_name));
  // Name and code are moved out here, so a task can be run only once.
  SourceFilePtr fm = cm->new_source_file_named(std::move(name), std::move(task.code));
  ast::Arena arena;
  ast::ArenaScope arena_scope(arena);
  auto out = run_with_text_report<driver::TransformOutput>(cm, [&](Handler& handler) {
    return driver::minify_js(cm, fm, handler, task.options, nullptr);
  });
  if (!out) return Err{service_error_to_binding_error(out.error())};
  return std::move(out).value();
}

napi_value minify_sync(napi_env env, napi_callback_info info) {
  return guard_entry(env, [&]() -> JsResult<napi_value> {
    MinifyTask task = QUARN_TRY(build_minify_task(env, info));
    // Runs the task within the call; its error is passed on and the output becomes a JavaScript
    // value only on success.
    ServiceResult out = run_service([&] { return run_minify_task(task); });
    if (!out) return Err{std::move(out).error()};
    return output_to_js(env, std::move(*out));
  });
}

napi_value minify(napi_env env, napi_callback_info info) {
  return guard_entry(env, [&]() -> JsResult<napi_value> {
    MinifyTask task = QUARN_TRY(build_minify_task(env, info));
    // Arguments are already parsed at this point, so bad options fail the call itself and only the
    // minifying is queued. The task moves into the lambda, which is mutable because running it
    // consumes the code.
    return queue_work(
        env, [task = std::move(task)]() mutable -> ServiceResult { return run_minify_task(task); });
  });
}

}  // namespace

JsStatus register_js_minify(napi_env env, napi_value exports) {
  napi_value fn = nullptr;
  // The same status chain covers both functions, so a failure while registering `minifySync` also
  // carries the message naming `minify`.
  napi_status s = napi_create_function(env, "minify", NAPI_AUTO_LENGTH, minify, nullptr, &fn);
  if (s == napi_ok) s = napi_set_named_property(env, exports, "minify", fn);
  if (s == napi_ok)
    s = napi_create_function(env, "minifySync", NAPI_AUTO_LENGTH, minify_sync, nullptr, &fn);
  if (s == napi_ok) s = napi_set_named_property(env, exports, "minifySync", fn);
  if (s != napi_ok) return fail(s, "Failed to register `minify`");
  return ok();
}

}  // namespace quarn::binding
