/*
 * Gathers the context a transform plugin can ask for (file name, environment name, working
 * directory) and copies serialized bytes into an owned buffer. The working directory is read once,
 * when the context is built, and passes through utf8_lossy, so later directory changes do not
 * show. Lookups go by kind, and a numeric key is turned into a kind only after a range check.
 */
#include "quarn/common/plugin_metadata.h"

#include <unistd.h>

#include "quarn/common/trace.h"

namespace quarn {

namespace {

std::optional<std::string> current_directory() {
  std::string buf(256, '\0');
  while (true) {
    if (::getcwd(buf.data(), buf.size()) != nullptr) {
      // getcwd fills only part of the buffer, so the string is cut at the terminator to drop the
      // zero bytes behind it.
      buf.resize(std::char_traits<char>::length(buf.c_str()));
      return utf8_lossy(buf);
    }
    // ERANGE means the buffer was too small. It doubles from 256 bytes up to 2 MiB, and after
    // that, or on another error, there is no directory.
    if (errno != ERANGE || buf.size() > (1u << 20)) return std::nullopt;
    buf.resize(buf.size() * 2);
  }
}

// Length of the valid UTF-8 sequence at s[i], or 0.
size_t valid_utf8_at(std::string_view s, size_t i) {
  auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char b = byte(i);
  if (b < 0x80) return 1;
  size_t n;
  uint32_t c;
  if ((b & 0xE0) == 0xC0) {
    n = 2;
    c = b & 0x1F;
  } else if ((b & 0xF0) == 0xE0) {
    n = 3;
    c = b & 0x0F;
  } else if ((b & 0xF8) == 0xF0) {
    n = 4;
    c = b & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
    c = (c << 6) | (byte(i + k) & 0x3F);
  }
  // Smallest code point allowed per length, which rejects overlong forms: C0 80 decodes to 0,
  // below 0x80. Surrogates and values above 0x10FFFF are refused too.
  static constexpr uint32_t kMin[] = {0, 0, 0x80, 0x800, 0x10000};
  if (c < kMin[n] || c > 0x10FFFF || (c >= 0xD800 && c < 0xE000)) return 0;
  return n;
}

}  // namespace

std::string utf8_lossy(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size();) {
    size_t n = valid_utf8_at(s, i);
    if (n == 0) {
      // One U+FFFD per bad byte, moving on by a single byte so that valid text after it survives:
      // E2 82 41 gives two replacements and then "A".
      out += "\xEF\xBF\xBD";
      ++i;
    } else {
      out.append(s.substr(i, n));
      i += n;
    }
  }
  return out;
}

Result<TransformPluginMetadataContextKind, Error> plugin_metadata_kind_from_key(uint32_t key) {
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
