/*
 * Holds the intermediate form of the configuration, between the JavaScript object and the options
 * the compiler keeps. BindingConfig is the root and Extensions nests the per-plugin records below
 * it. Members are std::optional wherever absence matters, because defaults and precedence are
 * settled on conversion and not while reading.
 */
#pragma once
// The configuration object of `Compiler` read into plain records, field by
// field in a fixed order; `undefined` and `null` count as absent. Function
// values of `pluginImport` are handles valid only during the constructor call.

#include <optional>
#include <string>
#include <vector>

#include "napi_util.h"
#include "quarn/compiler_base/read.h"
#include "quarn/plugins_core/extension_options.h"

namespace quarn::binding {

// Several members may be set at once; conversion picks one form by a fixed precedence.
struct PluginImportStyle {
  std::optional<std::string> style_library_directory;
  std::optional<napi_value> custom_fn;
  std::optional<std::string> custom_tpl;
  std::optional<std::string> css;
  std::optional<bool> flag;  // `bool`
};

// For each name, a template and a function may both be given; the template then wins and the
// function is not wrapped.
struct PluginImportItem {
  std::string library_name;
  std::optional<std::string> library_directory;
  std::optional<napi_value> custom_name_fn;
  std::optional<std::string> custom_name_tpl;
  std::optional<napi_value> custom_style_name_fn;
  std::optional<std::string> custom_style_name_tpl;
  std::optional<PluginImportStyle> style;
  std::optional<bool> camel_to_dash_component_name;
  std::optional<bool> transform_to_default_import;
  std::optional<std::vector<std::string>> ignore_es_component;
  std::optional<std::vector<std::string>> ignore_style_component;
};

// All three keys are required, so the false initialisers never stand in for a missing key after a
// successful read.
struct ModularizeImportsPackage {
  std::string transform;
  bool prevent_full_import = false;
  bool skip_default_conversion = false;
};

struct RemovePropTypesOptions {
  std::optional<std::string> mode;
  // Absent becomes true on conversion, unlike the two flags of ReactUtilsOptions, which become
  // false.
  std::optional<bool> remove_import;
  std::optional<std::vector<std::string>> ignore_filenames;
  std::optional<std::vector<std::string>> additional_libraries;
  std::optional<std::vector<std::string>> class_name_matchers;
};

struct ReactUtilsOptions {
  std::optional<bool> auto_import_react;
  std::optional<bool> remove_effect;
  std::optional<RemovePropTypesOptions> remove_prop_types;
};

struct LodashOptions {
  std::optional<std::string> cwd;
  std::optional<std::vector<std::string>> ids;
};

struct Extensions {
  std::optional<options::TextMap<ModularizeImportsPackage>> modularize_imports;
  std::optional<std::vector<PluginImportItem>> plugin_import;
  std::optional<ReactUtilsOptions> react_utils;
  std::optional<plugins::LockCorejsVersionOptions> lock_corejs_version;
  // Kept as unparsed text, like styled_components; a malformed text is therefore reported on
  // conversion, not by the reader.
  std::optional<std::string> emotion;
  std::optional<std::string> styled_components;
  std::optional<bool> styled_jsx;
  std::optional<LodashOptions> lodash;
  std::optional<plugins::SsrLoaderIdOptions> ssr_loader_id;
  std::optional<plugins::ConfigRoutesOptions> config_routes;
  std::optional<bool> loadable_components;
};

// Both members are required; quarn is the text from which the compiler options are parsed.
struct BindingConfig {
  std::string quarn;
  Extensions extensions;
};

JsResult<BindingConfig> binding_config_from_js(napi_env env, napi_value value);

}  // namespace quarn::binding
