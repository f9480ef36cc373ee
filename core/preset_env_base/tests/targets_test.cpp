// Versions, the per-browser record, the feature-needed test and the reduction
// of resolver answers and targets to one version per browser.

#include <gtest/gtest.h>

#include "quarn/preset_env_base/lib.h"

namespace quarn::preset_env_base {
namespace {

Version v(uint32_t a, uint32_t b = 0, uint32_t c = 0) {
  return {a, b, c};
}

// A rejected field name fails the test here, but the record is still returned, so the calling
// check runs on.
Versions only(std::string_view field, Version version) {
  Versions out;
  EXPECT_TRUE(insert(out, field, version).is_ok());
  return out;
}

// The rows cover each branch of the parser: no dot, one dot, and two or more. 4294967296 is one
// above the largest 32-bit value, and "15." fails on its empty minor part.
TEST(Version, Texts) {
  struct Case {
    const char* text;
    std::optional<Version> want;
  } cases[] = {
      {"79", v(79)},
      {"+79", v(79)},
      {"15.4", v(15, 4)},
      {"16.0.1", v(16, 0, 1)},
      {"1.2.3-beta", v(1, 2, 3)},
      {"", std::nullopt},
      {"TP", std::nullopt},
      {"15.", std::nullopt},
      {"4294967296", std::nullopt},
      {"1.2.3.4", std::nullopt},
      {"01.2.3", std::nullopt},
      {"15.2-15.3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(version_from_str(c.text), c.want) << c.text;
  // The major number decides first, then the minor, then the patch: 1.2.3 sorts below 1.3.0
  // although its patch is higher.
  EXPECT_LT(v(1, 2, 3), v(1, 3, 0));
  EXPECT_LT(v(1, 3, 0), v(2, 0, 0));
}

TEST(BrowserData, ShouldEnableAndInsert) {
  Versions none;
  // With no target and no feature data, the third argument is the answer.
  EXPECT_TRUE(should_enable(none, none, true));
  EXPECT_FALSE(should_enable(none, none, false));
  // Chrome 79 is older than 80, the version in the feature's record, so the feature is needed. At
  // exactly that version it is not, and the default of true in the next check does not change
  // this.
  EXPECT_TRUE(should_enable(only("chrome", v(79)), only("chrome", v(80)), false));
  EXPECT_FALSE(should_enable(only("chrome", v(79)), only("chrome", v(79)), true));
  // A target browser that the feature's record does not mention counts as lacking the feature.
  EXPECT_TRUE(should_enable(only("chrome", v(79)), only("firefox", v(50)), false));
  // Android answers from chrome when the feature has no android version.
  EXPECT_TRUE(should_enable(only("android", v(4, 4)), only("chrome", v(49)), false));
  // 4.4 is not below chrome's 4, so the fallback to chrome answers no.
  EXPECT_FALSE(should_enable(only("android", v(4, 4)), only("chrome", v(4)), false));
  EXPECT_TRUE(is_any_target(none));
  EXPECT_FALSE(is_any_target(only("bun", v(1))));
  Versions t;
  // Keys are matched exactly as spelled: this one is refused with an error naming it, while
  // "firerfox_android" is accepted and fills slot 2.
  auto bad = insert(t, "firefox_android", v(1));
  ASSERT_FALSE(bad.is_ok());
  EXPECT_EQ(bad.error().message, "unknown key: firefox_android");
  EXPECT_TRUE(insert(t, "firerfox_android", v(68)).is_ok());
  EXPECT_EQ(t.versions[2], v(68));
}

TEST(BrowserData, ParseVersions) {
  // Repeated browsers reduce to their lowest version, and entries without a usable version must
  // not make the whole call fail.
  auto r = parse_versions({{"chrome", "120"},
                           {"chrome", "109"},
                           {"and_chr", "120"},
                           {"ios_saf", "15.2-15.3"},
                           {"ios_saf", "16.0"},
                           {"safari", "TP"},
                           {"op_mini", "all"},
                           {"kaios", "2.5"},
                           {"op_mob", "80"}});
  ASSERT_TRUE(r.is_ok());
  const Versions& got = r.value();
  EXPECT_EQ(got.versions[kChrome], v(109));
  EXPECT_EQ(got.versions[6], std::nullopt);   // and_chr itself
  // The range "15.2-15.3" counts as its lower end, which is also below the 16.0 listed after it.
  EXPECT_EQ(got.versions[14], v(15, 2));      // ios
  EXPECT_EQ(got.versions[12], std::nullopt);  // safari TP
  EXPECT_EQ(got.versions[16], v(80));         // opera
  // A browser name outside the known set, unlike an unusable version, fails the whole call.
  auto unknown = parse_versions({{"netscape", "4"}});
  ASSERT_FALSE(unknown.is_ok());
  EXPECT_EQ(unknown.error().message, "Unknown key: netscape");
}

Targets query(std::string text) {
  Targets t;
  t.kind = Targets::Kind::Query;
  t.query.single = std::move(text);
  return t;
}

TEST(Targets, ToVersions) {
  // Absent targets are a success with an empty record, not an error.
  auto none = targets_to_versions(std::nullopt);
  ASSERT_TRUE(none.is_ok());
  EXPECT_TRUE(is_any_target(none.value()));

  auto ie = targets_to_versions(query("ie 11"));
  ASSERT_TRUE(ie.is_ok());
  EXPECT_EQ(ie.value().versions[9], v(11));

  // The empty query is "defaults" (and cached under the empty text).
  auto empty = targets_to_versions(query(""));
  auto defaults = targets_to_versions(query("defaults"));
  ASSERT_TRUE(empty.is_ok() && defaults.is_ok());
  EXPECT_EQ(empty.value(), defaults.value());
  EXPECT_FALSE(is_any_target(empty.value()));

  auto failed = targets_to_versions(query("netscape 4"));
  ASSERT_FALSE(failed.is_ok());
  // The text starts with the outermost message and numbers the causes inwards, so this pins the
  // wording and order of the whole chain.
  EXPECT_EQ(failed.error().to_string(),
            "failed to convert target query to version data\n\nCaused by:\n"
            "    0: failed to execute query\n"
            "    1: failed to resolve browserslist query: [\"netscape 4\"]\n"
            "    2: Unknown browser netscape");

  Targets es;
  es.kind = Targets::Kind::EsModules;
  es.esmodules = true;
  auto esr = targets_to_versions(es);
  // This kind of target comes back as an error result, which a caller can handle, rather than
  // ending the process.
  ASSERT_FALSE(esr.is_ok());
  EXPECT_EQ(esr.error().message,
            "not implemented: Option<Targets>: Some(EsModules(EsModules { esmodules: true }))");

  // browsers and node: the query's versions with node replaced.
  Targets map;
  map.kind = Targets::Kind::HashMap;
  QueryOrVersion browsers;
  // The query sets node to 10 and the separate "node" entry must override it with 14, while chrome
  // 60 stays as the query gave it.
  browsers.query.single = "chrome 60, node 10";
  map.map.set("browsers", browsers);
  QueryOrVersion node;
  node.is_query = false;
  node.version = v(14);
  map.map.set("node", node);
  auto mapped = targets_to_versions(map);
  ASSERT_TRUE(mapped.is_ok());
  EXPECT_EQ(mapped.value().versions[kChrome], v(60));
  EXPECT_EQ(mapped.value().versions[kNode], v(14));

  // A map keyed by a browser with a query as its value is refused, and the message prints the
  // map's contents.
  Targets other;
  other.kind = Targets::Kind::HashMap;
  QueryOrVersion last2;
  last2.query.single = "last 2 versions";
  other.map.set("chrome", last2);
  auto rejected = targets_to_versions(other);
  ASSERT_FALSE(rejected.is_ok());
  EXPECT_EQ(rejected.error().message,
            "not implemented: Targets: {\"chrome\": Query(Single(\"last 2 versions\"))}");
}

}  // namespace
}  // namespace quarn::preset_env_base
