#pragma once
// The module passes' configuration: the options that CommonJS, AMD and UMD
// output share. The driver reads it from the `module` options.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/cached/regex.h"

namespace quarn::transforms::module {

enum class ImportInterop : uint8_t { Quarn, Node, None };

struct Lazy {
  enum class Kind : uint8_t { Bool, List, Patterns };
  Kind kind = Kind::Bool;
  bool flag = false;
  std::vector<std::string> list;
  std::vector<std::shared_ptr<const Regex>> patterns;  // compiled through the cache

  // Whether an import of `source` is lazy.
  bool matches(std::string_view source) const;
  bool operator==(const Lazy&) const = default;
};

struct ModuleCommonConfig {
  bool allow_top_level_this = false;
  bool strict = false;
  bool strict_mode = true;
  Lazy lazy;
  std::optional<ImportInterop> import_interop;
  std::optional<bool> export_interop_annotation;
  bool no_interop = false;
  bool ignore_dynamic = false;
  bool preserve_import_meta = false;
  bool resolve_fully = false;

  // The interop mode and export annotation that the module passes derive.
  ImportInterop interop_mode() const {
    if (import_interop) return *import_interop;
    return no_interop ? ImportInterop::None : ImportInterop::Quarn;
  }
  bool export_annotation() const {
    if (export_interop_annotation) return *export_interop_annotation;
    return import_interop == ImportInterop::Node;
  }
  bool operator==(const ModuleCommonConfig&) const = default;
};

}  // namespace quarn::transforms::module
