// The features of the target-driven lowering and the first browser versions
// that support each of them.

#include <mutex>

#include "quarn/ecma/preset_env/preset_env.h"

namespace quarn::preset_env {

namespace {

// A row owns no versions itself: it names a feature and the run of cells, count of them from
// first, that hold its browsers' first supporting versions.
struct SupportCell {
  uint8_t browser;
  Version version;
};
struct SupportRow {
  const char* feature;
  uint32_t first, count;
};

#include "feature_data.inc"

struct Table {
  std::array<std::optional<Versions>, kFeatureCount> rows;
  size_t size = 0;
};

template <size_t N>
void lay_over(Table& t, const SupportRow (&rows)[N], const SupportCell* cells) {
  for (const SupportRow& r : rows) {
    auto f = feature_from_str(r.feature);
    QUARN_ASSERT_MSG(f.has_value(), "failed to parse json");
    // Starting from empty versions means a replacing row does not merge: a browser that only the
    // earlier row listed loses its version.
    Versions v;
    for (uint32_t k = 0; k < r.count; ++k)
      v.versions[cells[r.first + k].browser] = cells[r.first + k].version;
    // Counts features rather than rows, so a row that replaces another leaves the size as it was.
    if (!t.rows[*f]) ++t.size;
    t.rows[*f] = v;  // a later row of the same feature replaces the earlier
  }
}

const Table& plugin_table() {
  static const Table* t = [] {
    // Never freed, so the pointers that support_row hands out stay valid until the process ends.
    auto* out = new Table();
    lay_over(*out, kPluginRows, kPluginCells);
    return out;
  }();
  return *t;
}

const Table& bugfix_table() {
  static const Table* t = [] {
    // Starts from a copy of the plugin rows, so features without a bugfix row keep their plugin
    // versions.
    auto* out = new Table(plugin_table());
    lay_over(*out, kBugfixRows, kBugfixCells);
    return out;
  }();
  return *t;
}

const Versions& regexp_indices_row() {
  static const Versions row = [] {
    Versions v;
    for (const SupportCell& c : kRegExpIndicesCells) v.versions[c.browser] = c.version;
    return v;
  }();
  return row;
}

}  // namespace

std::optional<uint8_t> feature_from_str(std::string_view name) {
  return feature_from_name(name);
}

std::string_view feature_name(uint8_t feature) {
  return kFeatureNames[feature];
}

const Versions* support_row(uint8_t feature, bool bugfixes) {
  const Table& t = bugfixes ? bugfix_table() : plugin_table();
  return t.rows[feature] ? &*t.rows[feature] : nullptr;
}

size_t support_rows(bool bugfixes) {
  return (bugfixes ? bugfix_table() : plugin_table()).size;
}

bool is_needed(uint8_t feature, const Versions& targets, bool bugfixes, bool default_value) {
  const Versions* row = support_row(feature, bugfixes);
  // Without bugfixes a feature may have no row and then counts as not needed; with bugfixes a row
  // is required.
  if (!row) {
    QUARN_ASSERT_MSG(!bugfixes, "no entry found for key");
    return false;
  }
  return preset_env_base::should_enable(targets, *row, default_value);
}

bool regexp_indices_needed(const Versions& targets) {
  return preset_env_base::should_enable(targets, regexp_indices_row(), false);
}

}  // namespace quarn::preset_env
