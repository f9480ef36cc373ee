#pragma once
// The packages and exports whose bindings the emotion transform tracks: the
// built-in list of the emotion packages, extended by the user's `importMap`.

#include <optional>
#include <string>
#include <vector>

#include "quarn/common/atom.h"
#include "quarn/common/result.h"
#include "quarn/emotion/config.h"

namespace quarn::emotion {

// What a tracked export does.
enum class StyleKind : uint8_t {
  Css,           // style text to a class name: css, keyframes
  Styled,        // a component factory
  GlobalStyles,  // a component whose `styles` attribute holds global styles
};

struct ExportEntry {
  Atom name;
  StyleKind kind = StyleKind::Css;
};

struct PackageEntry {
  Atom package;
  std::vector<ExportEntry> exports;
  std::optional<StyleKind> default_kind;
};

using PackageTable = std::vector<PackageEntry>;

// The emotion packages themselves, built once per process.
const PackageTable& builtin_packages();

using ImportMap = TextMap<TextMap<ImportMapConfig>>;

// Appends one entry per mapped export; the message names the canonical import
// that no table entry provides.
Result<PackageTable, std::string> emotion_expand_import_map(const std::optional<ImportMap>& map,
                                                            PackageTable table);

}  // namespace quarn::emotion
