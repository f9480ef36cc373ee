#pragma once
// The names of the target language versions, as options and tools take them.

#include <optional>
#include <string_view>
#include <utility>

#include "quarn/common/syntax.h"

namespace quarn {

inline constexpr std::pair<std::string_view, EsVersion> kEsVersionNames[] = {
    {"es3", EsVersion::Es3},       {"es5", EsVersion::Es5},       {"es2015", EsVersion::Es2015},
    {"es6", EsVersion::Es2015},    {"es2016", EsVersion::Es2016}, {"es2017", EsVersion::Es2017},
    {"es2018", EsVersion::Es2018}, {"es2019", EsVersion::Es2019}, {"es2020", EsVersion::Es2020},
    {"es2021", EsVersion::Es2021}, {"es2022", EsVersion::Es2022}, {"esnext", EsVersion::EsNext},
};

// The version a target name stands for ("es6" is "es2015"), matched exactly.
inline std::optional<EsVersion> es_version_named(std::string_view name) {
  for (const auto& [n, v] : kEsVersionNames)
    if (n == name) return v;
  return std::nullopt;
}

// The name messages give a version ("es2015", not "es6").
inline std::string_view es_version_name(EsVersion version) {
  for (const auto& [n, v] : kEsVersionNames)
    if (v == version) return n;
  return "esnext";
}

}  // namespace quarn
