#pragma once
// The converted options of the build tool's plugins, kept by a compiler entry
// for its whole life and read by every compilation of that compiler.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/cached/regex.h"
#include "quarn/common/error.h"
#include "quarn/common/result.h"
#include "quarn/compiler_base/read.h"
#include "quarn/compiler_base/records.h"

namespace quarn::plugins {

// A name function of the import plugin (a JavaScript function behind the
// binding): text in, optional text out. Shared read-only by the compilations
// of one compiler, also by those running at the same time.
class NameFunction {
 public:
  virtual ~NameFunction() = default;
  virtual Result<std::optional<std::string>, Error> call(std::string_view argument) const = 0;
};

struct CustomName {
  enum class Kind : uint8_t { Template, Callable };
  Kind kind = Kind::Template;
  std::string tpl;                               // Template
  std::shared_ptr<const NameFunction> callable;  // Callable
};

struct PluginImportStyleConfig {
  enum class Kind : uint8_t { LibraryDirectory, Custom, Css, Bool, None };
  Kind kind = Kind::None;
  std::string library_directory;  // LibraryDirectory
  CustomName custom;              // Custom
  bool flag = false;              // Bool
};

// One `pluginImport` entry, per component library.
struct PluginImportConfig {
  std::string library_name;
  std::optional<std::string> library_directory;
  std::optional<CustomName> custom_name;
  std::optional<CustomName> custom_style_name;
  std::optional<PluginImportStyleConfig> style;
  std::optional<bool> camel_to_dash_component_name;
  std::optional<bool> transform_to_default_import;
  std::optional<std::vector<std::string>> ignore_es_component;
  std::optional<std::vector<std::string>> ignore_style_component;
};

// One `modularizeImports` key (an import-source pattern).
struct ModularizePackageConfig {
  std::string transform;  // one template text
  bool prevent_full_import = false;
  bool skip_default_conversion = false;
  bool rewrite_default_imports = true;
  bool rewrite_namespace_imports = true;
};

enum class RemovePropTypesMode : uint8_t { Remove, Wrap, UnsafeWrap };

// "unsafe-wrap" and "wrap" exactly; every other text removes.
RemovePropTypesMode remove_prop_types_mode(std::string_view text);

struct RemovePropTypesConfig {
  RemovePropTypesMode mode = RemovePropTypesMode::Remove;
  bool remove_import = true;
  std::vector<std::shared_ptr<const Regex>> ignore_filenames;
  std::vector<std::shared_ptr<const Regex>> additional_libraries;
  std::vector<std::shared_ptr<const Regex>> class_name_matchers;
};

struct ReactUtilsConfig {
  bool auto_import_react = false;
  bool remove_effect = false;
  std::optional<RemovePropTypesConfig> remove_prop_types;
};

struct LockCorejsVersionOptions {
  std::string corejs;
  std::string quarn_helpers;
};

struct LodashConfig {
  std::string cwd;
  std::vector<std::string> ids;
};

struct SsrLoaderIdOptions {
  std::string runtime_package_name;
  std::optional<std::string> function_use_loader_name;
  std::optional<std::string> function_use_static_loader_name;
  std::optional<std::string> function_create_container_name;
};

struct ConfigRoutesOptions {
  std::optional<bool> lazy;
};

// Every field of the configuration's `extensions` object, converted; a field
// that was absent stays absent.
struct ExtensionOptions {
  // Keys in the order the configuration object listed them.
  std::optional<options::TextMap<ModularizePackageConfig>> modularize_imports;
  std::optional<std::vector<PluginImportConfig>> plugin_import;
  std::optional<ReactUtilsConfig> react_utils;
  std::optional<LockCorejsVersionOptions> lock_corejs_version;
  std::optional<options::EmotionOptions> emotion;
  std::optional<options::StyledComponentsConfig> styled_components;
  std::optional<bool> styled_jsx;
  std::optional<LodashConfig> lodash;
  std::optional<SsrLoaderIdOptions> ssr_loader_id;
  std::optional<ConfigRoutesOptions> config_routes;
  std::optional<bool> loadable_components;
};

}  // namespace quarn::plugins
