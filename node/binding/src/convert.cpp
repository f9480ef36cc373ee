/*
 * Converts the records read from JavaScript into the option types the compiler and plugins work
 * with. binding_config_to_options parses the compiler options first and then lets
 * extensions_to_options go through the plugins one by one, using the helpers above it. The records
 * are taken by value and their strings moved out. Any bad pattern, text or function ends the
 * conversion with an error, so a caller gets either complete options or none. It must run while
 * the function handles in the records are still valid, on their JavaScript thread.
 */
#include "convert.h"

#include <filesystem>
#include <system_error>

#include "callbacks.h"
#include "quarn/cached/regex.h"

namespace quarn::binding {
namespace {

// The compiled pattern is held through a shared pointer to const, so holders can share it but not
// alter it.
JsResult<std::shared_ptr<const Regex>> pattern_to_regex(const std::string& pattern) {
  auto compiled = get_or_compile_regex(pattern);
  if (!compiled)
    return fail(napi_invalid_arg,
                "Cannot convert string to RegExpr:\n" + std::move(compiled).error().message);
  return std::move(*compiled);
}

// An absent list and an empty one both give an empty result. The first pattern that does not
// compile fails the whole list.
JsResult<std::vector<std::shared_ptr<const Regex>>> patterns_to_regexes(
    const std::optional<std::vector<std::string>>& patterns) {
  std::vector<std::shared_ptr<const Regex>> out;
  if (!patterns) return out;
  for (const std::string& p : *patterns) out.push_back(QUARN_TRY(pattern_to_regex(p)));
  return out;
}

// Applies the defaults the records left open. An empty `removePropTypes` object still switches
// that plugin part on, with mode "remove", no patterns and remove_import true; leaving the key out
// keeps it unset.
JsResult<plugins::ReactUtilsConfig> react_utils_options_to_config(ReactUtilsOptions in) {
  plugins::ReactUtilsConfig out;
  out.auto_import_react = in.auto_import_react.value_or(false);
  out.remove_effect = in.remove_effect.value_or(false);
  if (in.remove_prop_types) {
    RemovePropTypesOptions& r = *in.remove_prop_types;
    plugins::RemovePropTypesConfig c;
    c.mode = plugins::remove_prop_types_mode(r.mode.value_or("remove"));
    c.ignore_filenames = QUARN_TRY(patterns_to_regexes(r.ignore_filenames));
    c.additional_libraries = QUARN_TRY(patterns_to_regexes(r.additional_libraries));
    c.class_name_matchers = QUARN_TRY(patterns_to_regexes(r.class_name_matchers));
    c.remove_import = r.remove_import.value_or(true);
    out.remove_prop_types = std::move(c);
  }
  return out;
}

JsResult<plugins::LodashConfig> lodash_options_to_config(LodashOptions in) {
  plugins::LodashConfig out;
  if (in.cwd) {
    out.cwd = std::move(*in.cwd);
  } else {
    // The error_code overload reports failure through ec instead of throwing, which lets it become
    // an ordinary binding error. The directory is captured once here, so a later change of the
    // process's working directory does not affect these options.
    std::error_code ec;
    std::filesystem::path cwd = std::filesystem::current_path(ec);
    if (ec)
      return fail(napi_generic_failure,
                  "Cannot read the current working directory for `lodash`: " + ec.message());
    out.cwd = cwd.string();
  }
  // Without `ids` the list LodashConfig starts with stays in place.
  if (in.ids) out.ids = std::move(*in.ids);
  return out;
}

// The template takes precedence over the function. Callers must supply at least one of them: fn
// may be null only when tpl is set, since it is wrapped only in the other branch.
JsResult<plugins::CustomName> custom_name(napi_env env, std::optional<std::string> tpl,
                                          napi_value fn) {
  plugins::CustomName out;
  if (tpl) {
    out.kind = plugins::CustomName::Kind::Template;
    out.tpl = std::move(*tpl);
  } else {
    out.kind = plugins::CustomName::Kind::Callable;
    out.callable = QUARN_TRY(wrap_function(env, fn));
  }
  return out;
}

JsResult<plugins::PluginImportStyleConfig> plugin_import_style_to_config(napi_env env,
                                                                         PluginImportStyle in) {
  using Kind = plugins::PluginImportStyleConfig::Kind;
  plugins::PluginImportStyleConfig out;
  // The first form present wins: custom, then library directory, then css, then the flag. With
  // `css` and `bool: false` both given, the kind is Css and the flag is not looked at. If none is
  // given, the kind keeps its initial value.
  if (in.custom_tpl || in.custom_fn) {
    out.kind = Kind::Custom;
    out.custom =
        QUARN_TRY(custom_name(env, std::move(in.custom_tpl), in.custom_fn.value_or(nullptr)));
  } else if (in.style_library_directory) {
    out.kind = Kind::LibraryDirectory;
    out.library_directory = std::move(*in.style_library_directory);
  } else if (in.css) {
    // Only the presence of `css` counts; its text is not carried over.
    out.kind = Kind::Css;
  } else if (in.flag) {
    out.kind = Kind::Bool;
    out.flag = *in.flag;
  }
  return out;
}

JsResult<plugins::PluginImportConfig> plugin_import_item_to_config(napi_env env,
                                                                   PluginImportItem in) {
  plugins::PluginImportConfig out;
  out.library_name = std::move(in.library_name);
  out.library_directory = std::move(in.library_directory);
  // The test guarantees custom_name a template or a function; with neither, the field stays unset.
  if (in.custom_name_tpl || in.custom_name_fn)
    out.custom_name = QUARN_TRY(
        custom_name(env, std::move(in.custom_name_tpl), in.custom_name_fn.value_or(nullptr)));
  if (in.custom_style_name_tpl || in.custom_style_name_fn)
    out.custom_style_name = QUARN_TRY(custom_name(env, std::move(in.custom_style_name_tpl),
                                                  in.custom_style_name_fn.value_or(nullptr)));
  if (in.style) out.style = QUARN_TRY(plugin_import_style_to_config(env, std::move(*in.style)));
  out.camel_to_dash_component_name = in.camel_to_dash_component_name;
  out.transform_to_default_import = in.transform_to_default_import;
  out.ignore_es_component = std::move(in.ignore_es_component);
  out.ignore_style_component = std::move(in.ignore_style_component);
  return out;
}

}  // namespace

// Plugins are handled in a fixed order, which decides the error shown when several are wrong: a
// bad `pluginImport` function is reported before a malformed `emotion` text. Plugins that were not
// configured stay unset in the result.
JsResult<plugins::ExtensionOptions> extensions_to_options(napi_env env, Extensions in) {
  plugins::ExtensionOptions out;
  if (in.modularize_imports) {
    options::TextMap<plugins::ModularizePackageConfig> map;
    // Keys and strings can be moved out of the entries because this function owns the map.
    for (auto& [key, package] : in.modularize_imports->entries) {
      plugins::ModularizePackageConfig c;
      c.transform = std::move(package.transform);
      c.prevent_full_import = package.prevent_full_import;
      c.skip_default_conversion = package.skip_default_conversion;
      map.set(std::move(key), std::move(c));
    }
    out.modularize_imports = std::move(map);
  }
  if (in.plugin_import) {
    std::vector<plugins::PluginImportConfig> list;
    for (PluginImportItem& item : *in.plugin_import)
      list.push_back(QUARN_TRY(plugin_import_item_to_config(env, std::move(item))));
    out.plugin_import = std::move(list);
  }
  if (in.react_utils)
    out.react_utils = QUARN_TRY(react_utils_options_to_config(std::move(*in.react_utils)));
  out.lock_corejs_version = std::move(in.lock_corejs_version);
  if (in.emotion) {
    auto emotion = options::read_emotion_options(*in.emotion);
    if (!emotion) return fail(napi_invalid_arg, std::move(emotion).error());
    out.emotion = std::move(*emotion);
  }
  if (in.styled_components) {
    auto styled = options::read_styled_components_options(*in.styled_components);
    if (!styled) return fail(napi_invalid_arg, std::move(styled).error());
    out.styled_components = std::move(*styled);
  }
  out.ssr_loader_id = std::move(in.ssr_loader_id);
  if (in.lodash) out.lodash = QUARN_TRY(lodash_options_to_config(std::move(*in.lodash)));
  out.styled_jsx = in.styled_jsx;
  out.config_routes = std::move(in.config_routes);
  out.loadable_components = in.loadable_components;
  return out;
}

JsResult<std::pair<options::Options, plugins::ExtensionOptions>> binding_config_to_options(
    napi_env env, BindingConfig config) {
  // Parsed before the extensions, so a bad `quarn` text is reported first and no JavaScript
  // function has been wrapped by then.
  auto options = options::read_options(config.quarn);
  if (!options) return fail(napi_invalid_arg, std::move(options).error());
  plugins::ExtensionOptions extensions =
      QUARN_TRY(extensions_to_options(env, std::move(config.extensions)));
  return std::pair(std::move(*options), std::move(extensions));
}

}  // namespace quarn::binding
