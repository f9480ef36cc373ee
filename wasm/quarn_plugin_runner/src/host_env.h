#pragma once
// The host environment of one plugin instance: the buffers the host
// functions fill, the compilation state they reach, and the transfers in and
// out of guest memory. Made fresh for every transform call.

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/plugin_metadata.h"
#include "quarn/common/source_map.h"
#include "quarn/plugin_runner/engine.h"
#include "quarn/plugin_runner/serialized.h"

namespace quarn::plugin_runner {

class Wasi;
struct HostEnv;

// What an imported function is bound to: its environment and its span.
struct HostBinding {
  HostEnv* env;
  std::string_view span_target;
  std::string_view span_name;
};

struct HostEnv {
  engine::Instance* instance = nullptr;
  // The system interface, for a module that imports it.
  Wasi* wasi = nullptr;
  // Filled once the instance exists (every record at once).
  bool memory_ready = false;
  bool alloc_ready = false;

  std::shared_ptr<const PluginMetadataContext> metadata;
  std::optional<std::string> plugin_config;
  std::shared_ptr<SourceMap> source_map;

  std::mutex context_key_mutex;
  std::vector<uint8_t> context_key_buffer;
  std::mutex transform_result_mutex;
  std::vector<uint8_t> transform_result;
  std::mutex comment_mutex;
  std::vector<uint8_t> comment_buffer;
  std::mutex source_map_mutex;
  std::mutex core_diagnostics_mutex;
  std::vector<uint8_t> core_diagnostics_buffer;

  std::vector<HostBinding> bindings;

  // Why a host function ended the guest's call (a stop, or a trap it asked for).
  std::string stop_message;
};

inline constexpr std::string_view kMemoryInterop = "quarn_plugin_runner::memory_interop";

// The stop messages of the transfers.
void require_memory(const HostEnv& env);
void require_alloc(const HostEnv& env);
std::vector<uint8_t> copy_bytes_into_host(HostEnv& env, uint32_t ptr, uint32_t len);
void write_into_memory_view(HostEnv& env, uint32_t ptr, std::span<const uint8_t> bytes);
void allocate_return_values_into_guest(HostEnv& env, uint32_t ret, const PluginSerializedBytes& v);

// The 38 functions of import module "env", in registration order, bound to
// `env`.
std::vector<engine::HostImport> make_import_table(HostEnv& env);

}  // namespace quarn::plugin_runner
