/*
 * Checks that raw numeric keys turn into metadata kinds, what a context answers for each kind, and
 * how bytes that may not be valid UTF-8 are carried over.
 */
#include "quarn/common/plugin_metadata.h"

#include <gtest/gtest.h>

#include "quarn/common/utf8.h"

namespace quarn {
namespace {

TEST(PluginMetadata, Keys) {
  PluginMetadataContext ctx(std::nullopt, "production", std::nullopt);
  struct Case {
    uint32_t key;
    bool valid;
  } cases[] = {{0, false}, {1, true}, {2, true}, {3, true}, {4, false}, {0xFFFFFFFF, false}};
  for (auto c : cases) {
    auto kind = plugin_metadata_kind_from_key(c.key);
    EXPECT_EQ(kind.is_ok(), c.valid) << c.key;
    if (!c.valid) {
      EXPECT_EQ(kind.error().message, "Invalid TransformPluginMetadataContextKind key");
    }
  }
  EXPECT_EQ(ctx.get(TransformPluginMetadataContextKind::EnvironmentName), "production");
  // The file name was passed as nullopt, so its lookup is empty; the working directory is no
  // constructor argument, yet it has a value.
  EXPECT_FALSE(ctx.get(TransformPluginMetadataContextKind::SourceFileName));
  EXPECT_TRUE(ctx.get(TransformPluginMetadataContextKind::WorkingDirectory));
  EXPECT_TRUE(ctx.experimental.empty());
  PluginMetadataContext named("src/a.js", "development", {{{"k", "v"}}});
  EXPECT_EQ(named.get(TransformPluginMetadataContextKind::SourceFileName), "src/a.js");
  EXPECT_EQ(named.experimental.at("k"), "v");
}

TEST(PluginMetadata, LossyUtf8AndBytes) {
  // A lone FF becomes one U+FFFD, but ED A0 80, an encoded surrogate, becomes three, one per byte,
  // because A0 may not follow ED.
  EXPECT_EQ(utf8_lossy("a\xFF"
                       "b\xC3\xA9\xED\xA0\x80"),
            "a\xEF\xBF\xBD"
            "b\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
  const uint8_t raw[] = {1, 2, 3};
  PluginSerializedBytes b = from_slice(raw);
  EXPECT_EQ(b.bytes, (std::vector<uint8_t>{1, 2, 3}));
}

}  // namespace
}  // namespace quarn
