/*
 * Supplies the table of packages and exports that count as style functions. The built-in list is
 * made on first use and shared; expansion works on its own copy and appends the user's mappings,
 * each taking its kind from an entry already in the table.
 */
#include "quarn/emotion/import_map.h"

#include <utility>

#include "quarn/common/atom.h"
#include "quarn/common/lasting_atoms.h"

namespace quarn::emotion {

const PackageTable& builtin_packages() {
  static const PackageTable table = [] {
    // Kept for the process, so its names are the process's.
    LastingAtoms lasting;
    using K = StyleKind;
    // An empty default kind, as for @emotion/react, means that a default import of the package is
    // not tracked.
    return PackageTable{
        {Atom("@emotion/css"), {{Atom("css"), K::Css}}, K::Css},
        {Atom("@emotion/styled"), {}, K::Styled},
        {Atom("@emotion/react"),
         {{Atom("css"), K::Css}, {Atom("keyframes"), K::Css}, {Atom("Global"), K::GlobalStyles}},
         std::nullopt},
        {Atom("@emotion/primitives"), {{Atom("css"), K::Css}}, K::Styled},
        {Atom("@emotion/native"), {{Atom("css"), K::Css}}, K::Styled},
    };
  }();
  return table;
}

Result<PackageTable, std::string> emotion_expand_import_map(const std::optional<ImportMap>& map,
                                                            PackageTable table) {
  if (!map) return table;
  for (const auto& [package, exports] : map->entries) {
    for (const auto& [export_name, config] : exports.entries) {
      const std::string& cp = config.canonical_import.package;
      const std::string& ce = config.canonical_import.export_name;
      // The jsx function of @emotion/react needs no rewriting.
      if (cp == "@emotion/react" && ce == "jsx") continue;
      const PackageEntry* found = nullptr;
      for (const PackageEntry& entry : table) {
        if (entry.package == cp) {
          found = &entry;
          break;
        }
      }
      if (!found) return Err{"There is no transformer for the export '" + ce + "' in '" + cp + "'"};
      std::optional<StyleKind> kind;
      for (const ExportEntry& e : found->exports) {
        if (e.name == ce) {
          kind = e.kind;
          break;
        }
      }
      // A mapping to "default" falls back on the package's default kind if no export has that
      // name.
      if (!kind && ce == "default") kind = found->default_kind;
      if (!kind) return Err{"failed to find export '" + ce + "' from package '" + cp + "'"};
      std::optional<StyleKind> default_kind = found->default_kind;
      // Mapping myCss of my-lib to css of @emotion/react appends my-lib with the one export myCss
      // of kind Css. Appending may move the entries, so the found pointer must not be used after
      // this.
      table.push_back(
          PackageEntry{Atom(package), {ExportEntry{Atom(export_name), *kind}}, default_kind});
    }
  }
  return table;
}

}  // namespace quarn::emotion
