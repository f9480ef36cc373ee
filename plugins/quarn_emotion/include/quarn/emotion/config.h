#pragma once
// The emotion plugin's configuration; the driver reads it from the
// `emotion` extension text.

#include <optional>
#include <string>

#include "quarn/common/text_map.h"

namespace quarn::emotion {

struct ImportItem {
  std::string package;
  std::string export_name;
  bool operator==(const ImportItem&) const = default;
};

struct ImportMapConfig {
  ImportItem canonical_import;
  bool operator==(const ImportMapConfig&) const = default;
};

struct EmotionOptions {
  std::optional<bool> enabled;
  std::optional<bool> sourcemap;
  std::optional<bool> auto_label;
  std::optional<std::string> label_format;
  std::optional<TextMap<TextMap<ImportMapConfig>>> import_map;
  bool operator==(const EmotionOptions&) const = default;
};

}  // namespace quarn::emotion
