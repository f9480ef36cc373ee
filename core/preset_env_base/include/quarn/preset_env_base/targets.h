#pragma once
// Browser targets as the options give them: versions, queries and one
// version per browser. The driver reads them from `env.targets`.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/text_map.h"

namespace quarn::preset_env_base {

struct Version {
  uint32_t major = 0, minor = 0, patch = 0;
  auto operator<=>(const Version&) const = default;
};

// A version text: "79", "15.4", "1.2.3-beta"; nullopt (after a trace event)
// when it is none.
std::optional<Version> version_from_str(std::string_view text);

struct Query {
  bool multiple = false;
  std::string single;
  std::vector<std::string> list;
  bool operator==(const Query&) const = default;
};

struct QueryOrVersion {
  bool is_query = true;
  Query query;
  Version version;
  bool operator==(const QueryOrVersion&) const = default;
};

// The browsers: the key in the options and the record's field name (they
// differ in four places; "firerfox_android" keeps its historical spelling).
struct BrowserName {
  std::string_view key;
  std::string_view field;
};
inline constexpr std::array<BrowserName, 26> kBrowsers = {{
    {"chrome", "chrome"},
    {"chrome-android", "chrome_android"},
    {"firefox-android", "firerfox_android"},
    {"opera-android", "opera_android"},
    {"quest", "quest"},
    {"react-native", "react_native"},
    {"and_chr", "and_chr"},
    {"and_ff", "and_ff"},
    {"op_mob", "op_mob"},
    {"ie", "ie"},
    {"edge", "edge"},
    {"firefox", "firefox"},
    {"safari", "safari"},
    {"node", "node"},
    {"ios", "ios"},
    {"samsung", "samsung"},
    {"opera", "opera"},
    {"android", "android"},
    {"electron", "electron"},
    {"phantom", "phantom"},
    {"opera_mobile", "opera_mobile"},
    {"rhino", "rhino"},
    {"deno", "deno"},
    {"hermes", "hermes"},
    {"oculus", "oculus"},
    {"bun", "bun"},
}};

inline constexpr auto kBrowserNames = [] {
  std::array<std::string_view, kBrowsers.size()> out{};
  for (size_t i = 0; i < kBrowsers.size(); ++i) out[i] = kBrowsers[i].key;
  return out;
}();
inline constexpr auto kFieldNames = [] {
  std::array<std::string_view, kBrowsers.size()> out{};
  for (size_t i = 0; i < kBrowsers.size(); ++i) out[i] = kBrowsers[i].field;
  return out;
}();

struct BrowserData {
  std::array<std::optional<Version>, kBrowsers.size()> versions;  // in the order of kBrowserNames
  bool operator==(const BrowserData&) const = default;
};

struct Targets {
  enum class Kind : uint8_t { Query, EsModules, Versions, HashMap };
  Kind kind = Kind::Query;
  Query query;
  bool esmodules = false;
  BrowserData versions;
  TextMap<QueryOrVersion> map;
  bool operator==(const Targets&) const = default;
};

}  // namespace quarn::preset_env_base
