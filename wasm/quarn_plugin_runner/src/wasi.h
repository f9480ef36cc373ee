#pragma once
// The system interface (WASI preview 1) a plugin may import: one argument
// (its name), no environment, the standard streams, and the host's working
// directory as the preopened directory "/cwd". Every path is resolved by the
// kernel beneath that directory: no absolute paths, no `..` out of it, no
// symbolic link that leads out.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "quarn/plugin_runner/engine.h"
#include "quarn/plugin_runner/module_info.h"

namespace quarn::plugin_runner {

struct HostEnv;

inline constexpr std::string_view kWasiModule = "wasi_snapshot_preview1";

class Wasi {
 public:
  // Preopens the working directory when it can be determined.
  explicit Wasi(std::string program_name);
  ~Wasi();
  Wasi(const Wasi&) = delete;
  Wasi& operator=(const Wasi&) = delete;

  // The host functions for the module's system-interface imports (those the
  // layer does not provide answer "not supported").
  std::vector<engine::HostImport> imports(const ModuleInfo& info, HostEnv& env);
  // The signature the layer gives a function, none for one it does not know.
  static std::optional<FunctionType> function_type(std::string_view name);

  struct File {
    int host_fd = -1;
    bool directory = false;
    bool preopen = false;
  };
  std::string program_name;
  std::vector<std::optional<File>> fds;
};

}  // namespace quarn::plugin_runner
