/*
 * Answers queries for the file name, environment name and working directory from values captured
 * when the context is built, and copies serialized plugin bytes into an owned buffer.
 */
#include "quarn/common/plugin_metadata.h"

#include <unistd.h>

#include <cerrno>

#include "quarn/common/trace.h"
#include "quarn/common/utf8.h"

namespace quarn {

namespace {

// Doubles the buffer while getcwd reports ERANGE, which means it is too small. The last size tried
// is 2 MiB, and other errors give up at once.
std::optional<std::string> current_directory() {
  std::string buf(256, '\0');
  while (true) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) {
      // Drops the unused zero bytes after the path, which would otherwise become part of the
      // string.
      buf.resize(std::char_traits<char>::length(buf.c_str()));
      return utf8_lossy(buf);
    }
    if (errno != ERANGE || buf.size() > (1u << 20)) return std::nullopt;
    buf.resize(buf.size() * 2);
  }
}

}  // namespace

Result<TransformPluginMetadataContextKind, Error> plugin_metadata_kind_from_key(uint32_t key) {
  // The range check keeps the cast below to the keys 1 to 3.
  if (key < 1 || key > 3) return Err{Error("Invalid TransformPluginMetadataContextKind key")};
  return static_cast<TransformPluginMetadataContextKind>(key);
}

PluginMetadataContext::PluginMetadataContext(
    std::optional<std::string> file, std::string env,
    std::optional<absl::flat_hash_map<std::string, std::string>> extra)
    : file_name(std::move(file)), env_name(std::move(env)), cwd(current_directory()) {
  if (extra) experimental = std::move(*extra);
}

std::optional<std::string> PluginMetadataContext::get(
    TransformPluginMetadataContextKind kind) const {
  switch (kind) {
    case TransformPluginMetadataContextKind::SourceFileName:
      return file_name;
    case TransformPluginMetadataContextKind::EnvironmentName:
      return env_name;
    case TransformPluginMetadataContextKind::WorkingDirectory:
      return cwd;
  }
  return std::nullopt;
}

PluginSerializedBytes from_slice(std::span<const uint8_t> bytes) {
  TraceSpan span(TraceLevel::Trace, "quarn_common::plugin::serialized", "from_slice");
  return PluginSerializedBytes{std::vector<uint8_t>(bytes.begin(), bytes.end())};
}

}  // namespace quarn
