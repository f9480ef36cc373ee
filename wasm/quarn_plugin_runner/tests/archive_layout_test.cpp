// The layouts computed from the schema are the ones plugins are built
// against: a schema change that moves a field or resizes a record fails here.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "quarn/plugin_runner/archive_layout.h"

namespace quarn::plugin_runner {
namespace {

struct Expected {
  const char* type;
  uint32_t size;
  uint32_t align;
  std::vector<std::pair<std::string, uint32_t>> offsets;
};

const std::vector<Expected>& plugin_layouts() {
  static const std::vector<Expected> rows = {
#include "plugin_layouts.inc"
  };
  return rows;
}

TEST(ArchiveLayout, EveryTypeMatchesThePluginInterface) {
  std::map<std::string, const ArchivedLayout*> ours;
  for (const ArchivedLayout& l : kArchivedLayouts) ours[l.type] = &l;
  ASSERT_GT(plugin_layouts().size(), 200u);
  for (const Expected& e : plugin_layouts()) {
    auto it = ours.find(e.type);
    ASSERT_NE(it, ours.end()) << e.type;
    const ArchivedLayout& l = *it->second;
    EXPECT_EQ(l.size, e.size) << e.type;
    EXPECT_EQ(l.align, e.align) << e.type;
    std::map<std::string, uint32_t> offsets;
    for (uint32_t i = 0; i < l.offset_count; ++i) offsets[l.offsets[i].name] = l.offsets[i].offset;
    for (const auto& [name, offset] : e.offsets) {
      auto f = offsets.find(name);
      ASSERT_NE(f, offsets.end()) << e.type << "." << name;
      EXPECT_EQ(f->second, offset) << e.type << "." << name;
    }
    // Every field and variant is accounted for: none added in between.
    EXPECT_EQ(offsets.size(), e.offsets.size()) << e.type;
  }
}

}  // namespace
}  // namespace quarn::plugin_runner
