// What a compilation with a WebAssembly plugin reports to a trace subscriber:
// the loading event and the spans of the plugin pass, around a failing
// plugin as around a working one. The engine here is a stand-in that
// compiles anything and cannot instantiate: the real one runs only inside
// Node.js, whose tests run the plugins themselves.
#include <string>
#include <vector>

#include "quarn/common/trace.h"
#include "quarn/plugin_runner/engine.h"
#include "support.h"

namespace quarn::driver {
namespace {

namespace engine = plugin_runner::engine;

class StandInEngine final : public engine::Engine {
 public:
  std::shared_ptr<const engine::Module> compile(std::span<const uint8_t>, std::string&) override {
    ++compiled;
    return std::make_shared<const engine::Module>();
  }
  std::unique_ptr<engine::Instance> instantiate(const engine::Module&,
                                                std::span<const engine::HostImport>,
                                                std::string& error) override {
    error = "the stand-in engine makes no instances";
    return nullptr;
  }
  int compiled = 0;
};

bool ours(std::string_view target) {
  return target.starts_with("quarn::plugin") || target.starts_with("quarn_plugin_runner");
}

class Recorder final : public TraceSubscriber {
 public:
  Recorder() { set_trace_subscriber(this, TraceLevel::Debug); }
  ~Recorder() override { set_trace_subscriber(nullptr, TraceLevel::Off); }
  void event(const TraceEvent& e) override {
    if (e.level == TraceLevel::Debug &&
        std::string_view(e.message).find("WASM") != std::string_view::npos)
      log.push_back("event " + std::string(e.message));
  }
  void enter_span(std::string_view name, std::string_view target) override {
    if (ours(target)) log.push_back("> " + std::string(name) + " @" + std::string(target));
  }
  void exit_span(std::string_view name, std::string_view target) override {
    if (ours(target)) log.push_back("< " + std::string(name));
  }
  std::vector<std::string> log;
};

TEST(PluginTrace, LoadingEventAndPassSpans) {
  testing::TempTree tree;
  // The smallest module there is: the magic and the version.
  std::string plugin = tree.write("empty.wasm", std::string("\0asm\1\0\0\0", 8));
  StandInEngine stand_in;
  engine::set_current_engine(&stand_in);
  std::string options = R"({"jsc": {"experimental": {"cacheRoot": ")" + tree.path("cache") +
                        R"(", "plugins": [[")" + plugin + R"(", {}]]}}})";
  // A failing plugin stops the compilation (an exception the add-on turns
  // into the call's error).
  auto run = [&](std::vector<std::string>& log) {
    Recorder r;
    std::string stop;
    try {
      testing::compile("x;\n", tree.path("a.js"), options);
    } catch (const std::exception& e) {
      stop = e.what();
    }
    log = r.log;
    return stop;
  };
  std::vector<std::string> first, second;
  std::string stops[] = {run(first), run(second)};
  engine::set_current_engine(nullptr);

  const std::vector<std::string> pass = {
      "> apply_plugins @quarn::plugin",
      "> serialize_program @quarn::plugin",
      "< serialize_program",
      "> new @quarn_plugin_runner::transform_executor",
      "< new",
      "> execute_plugin_runner @quarn::plugin",
      "> transform @quarn_plugin_runner::transform_executor",
      "< transform",
      "< execute_plugin_runner",
      "< apply_plugins",
  };
  std::vector<std::string> want = {"event Initialized WASM plugin " + plugin};
  want.insert(want.end(), pass.begin(), pass.end());
  EXPECT_EQ(first, want);
  // Loaded once per process: the second compilation only runs the pass.
  EXPECT_EQ(second, pass);
  EXPECT_EQ(stand_in.compiled, 1);
  for (const std::string& stop : stops)
    EXPECT_EQ(stop, "failed to invoke plugin: failed to invoke plugin on 'Some(\"" +
                        tree.path("a.js") + "\")': failed to invoke `" + plugin +
                        "` as js transform plugin at " + plugin +
                        ": the stand-in engine makes no instances");
}

}  // namespace
}  // namespace quarn::driver
