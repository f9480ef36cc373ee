#pragma once
// The WebAssembly engine behind the plugin host: compile a module once,
// share it across threads, instantiate it with host functions, reach its
// memory and call its exports. The engine lives in its own shared object
// (V8 through Node.js's embedder interface), loaded only when a plugin is
// configured; this header is all the rest of the system sees of it.
//
// No C++ exception crosses the engine: a host function reports a stop or a
// trap through its reply, and the engine unwinds the guest before the call
// returns that outcome.

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::plugin_runner::engine {

// Bumped whenever anything below changes shape.
inline constexpr uint32_t kEngineInterfaceVersion = 2;

enum class Outcome : uint8_t {
  Ok,
  // The guest trapped, or a host function asked the call to fail.
  Trap,
  // A host function stopped the compilation.
  Stop,
};

struct CallResult {
  Outcome outcome = Outcome::Ok;
  uint32_t value = 0;   // the export's i32 result, when it has one
  std::string message;  // the engine's text of a trap
};

// A compiled module; shared by every thread and every instance.
class Module {
 public:
  virtual ~Module() = default;
};

class Instance;

struct HostReply {
  uint32_t value = 0;
  Outcome outcome = Outcome::Ok;
};

// The body of an imported function: `args` holds the arguments (i32 values
// zero-extended). Must not throw.
using HostFunction = HostReply (*)(void* data, Instance& instance, const uint64_t* args) noexcept;

struct HostImport {
  std::string_view module;
  std::string_view name;
  uint8_t params = 0;  // at most 16
  bool result = false;
  HostFunction function = nullptr;
  void* data = nullptr;
};

// One instance in a fresh context of the calling thread's isolate; used and
// destroyed on that thread only.
class Instance {
 public:
  virtual ~Instance() = default;
  // The exported linear memory "memory" as it is now (empty without one).
  // Valid until the guest runs again.
  virtual std::span<uint8_t> memory() = 0;
  // Calls an exported function with i32 arguments.
  virtual CallResult call(std::string_view name, std::span<const uint32_t> args) = 0;
};

class Engine {
 public:
  virtual ~Engine() = default;
  // On failure returns null and sets `error` to the engine's message.
  virtual std::shared_ptr<const Module> compile(std::span<const uint8_t> bytes,
                                                std::string& error) = 0;
  // Every import the module declares must be among `imports` with its
  // signature checked beforehand; the engine binds them by (module, name).
  virtual std::unique_ptr<Instance> instantiate(const Module& module,
                                                std::span<const HostImport> imports,
                                                std::string& error) = 0;
  // The engine's own form of a compiled module, for a later process; empty
  // while it gives none (V8 writes optimised code only, so a module gives
  // something once its hot functions have been optimised).
  virtual std::vector<uint8_t> serialize(const Module&) { return {}; }
  // A module read back from that form and the module's bytes; null with
  // `error` set when the engine refuses the form.
  virtual std::shared_ptr<const Module> deserialize(std::span<const uint8_t> /*form*/,
                                                    std::span<const uint8_t> /*bytes*/,
                                                    std::string& error) {
    error = "the engine reads no compiled module";
    return nullptr;
  }
};

// The C entry of the engine's shared object.
struct EngineEntry {
  uint32_t interface_version;
  uint32_t node_major;  // the Node.js major the object was built against
  // Called on a JavaScript thread, again after a shutdown when a new
  // environment wants the engine. Returns the engine, or null with `error`
  // set.
  Engine* (*start)(std::string* error);
  // Disposes every isolate; the engine fails every call after it until it
  // is started again. Compiled modules must be gone before.
  void (*shut_down)();
};

inline constexpr const char* kEngineEntrySymbol = "quarn_wasm_engine_entry";
using EngineEntryFunction = const EngineEntry* (*)();

// The process's engine once the add-on loaded it; null before.
Engine* current_engine();
void set_current_engine(Engine* engine);
// What loads the engine when a plugin is met before it was loaded (named in
// a configuration file, not in the options): null, with `error` set, where
// it cannot be loaded from the calling thread.
using EngineLoader = Engine* (*)(std::string& error);
void set_engine_loader(EngineLoader loader);
// The engine, loaded on first use where the loader can.
Engine* engine_or_load(std::string& error);

}  // namespace quarn::plugin_runner::engine
