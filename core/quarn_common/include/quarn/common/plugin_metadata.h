#pragma once
// What a compiler plugin may ask about its compilation, and the byte value
// that crosses the plugin boundary.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/error.h"
#include "quarn/common/result.h"

namespace quarn {

enum class TransformPluginMetadataContextKind : uint32_t {
  SourceFileName = 1,
  EnvironmentName = 2,
  WorkingDirectory = 3,
};

// Refuses keys other than 1, 2 and 3 with "Invalid TransformPluginMetadataContextKind key".
Result<TransformPluginMetadataContextKind, Error> plugin_metadata_kind_from_key(uint32_t key);

struct PluginMetadataContext {
  std::optional<std::string> file_name;
  std::string env_name;
  std::optional<std::string> cwd;
  absl::flat_hash_map<std::string, std::string> experimental;

  // Reads the current directory now (invalid UTF-8 replaced; absent when unreadable).
  PluginMetadataContext(std::optional<std::string> file_name, std::string env_name,
                        std::optional<absl::flat_hash_map<std::string, std::string>> experimental);

  std::optional<std::string> get(TransformPluginMetadataContextKind kind) const;
};

// An owned buffer holding one serialised value of the plugin boundary.
struct PluginSerializedBytes {
  std::vector<uint8_t> bytes;
};

PluginSerializedBytes from_slice(std::span<const uint8_t> bytes);

}  // namespace quarn
