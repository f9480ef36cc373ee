#include "config.h"

namespace quarn::binding {
namespace {

template <class T>
using Reader = JsResult<T> (*)(napi_env, napi_value);

// An optional field holding a record (or list or map of records): absent
// stays absent, anything else is read by `read`, whatever its type.
template <class T>
JsResult<std::optional<T>> record_field(napi_env env, napi_value object, std::string_view name,
                                        Reader<T> read) {
  std::optional<napi_value> v = QUARN_TRY(read_field(env, object, name));
  if (!v) return std::optional<T>();
  return std::optional<T>(QUARN_TRY(read(env, *v)));
}

JsResult<std::optional<napi_value>> function_field(napi_env env, napi_value object,
                                                   std::string_view name) {
  return read_field(env, object, name);
}

JsResult<PluginImportStyle> style_from_js(napi_env env, napi_value v) {
  PluginImportStyle out;
  out.style_library_directory = QUARN_TRY(text_field(env, v, "styleLibraryDirectory"));
  out.custom_fn = QUARN_TRY(function_field(env, v, "customFn"));
  out.custom_tpl = QUARN_TRY(text_field(env, v, "customTpl"));
  out.css = QUARN_TRY(text_field(env, v, "css"));
  out.flag = QUARN_TRY(bool_field(env, v, "bool"));
  return out;
}

JsResult<PluginImportItem> plugin_import_item_from_js(napi_env env, napi_value v) {
  PluginImportItem out;
  out.library_name = QUARN_TRY(required_text_field(env, v, "libraryName"));
  out.library_directory = QUARN_TRY(text_field(env, v, "libraryDirectory"));
  out.custom_name_fn = QUARN_TRY(function_field(env, v, "customNameFn"));
  out.custom_name_tpl = QUARN_TRY(text_field(env, v, "customNameTpl"));
  out.custom_style_name_fn = QUARN_TRY(function_field(env, v, "customStyleNameFn"));
  out.custom_style_name_tpl = QUARN_TRY(text_field(env, v, "customStyleNameTpl"));
  out.style = QUARN_TRY(record_field<PluginImportStyle>(env, v, "style", style_from_js));
  out.camel_to_dash_component_name = QUARN_TRY(bool_field(env, v, "camelToDashComponentName"));
  out.transform_to_default_import = QUARN_TRY(bool_field(env, v, "transformToDefaultImport"));
  out.ignore_es_component = QUARN_TRY(texts_field(env, v, "ignoreEsComponent"));
  out.ignore_style_component = QUARN_TRY(texts_field(env, v, "ignoreStyleComponent"));
  return out;
}

JsResult<std::vector<PluginImportItem>> plugin_import_from_js(napi_env env, napi_value v) {
  return read_array<PluginImportItem>(env, v, plugin_import_item_from_js);
}

JsResult<ModularizeImportsPackage> modularize_package_from_js(napi_env env, napi_value v) {
  ModularizeImportsPackage out;
  out.transform = QUARN_TRY(required_text_field(env, v, "transform"));
  out.prevent_full_import = QUARN_TRY(required_bool_field(env, v, "preventFullImport"));
  out.skip_default_conversion = QUARN_TRY(required_bool_field(env, v, "skipDefaultConversion"));
  return out;
}

JsResult<options::TextMap<ModularizeImportsPackage>> modularize_imports_from_js(napi_env env,
                                                                                napi_value v) {
  options::TextMap<ModularizeImportsPackage> out;
  for (std::string& name : QUARN_TRY(property_names(env, v))) {
    std::optional<ModularizeImportsPackage> package =
        QUARN_TRY(record_field<ModularizeImportsPackage>(env, v, name, modularize_package_from_js));
    if (package) out.set(std::move(name), std::move(*package));
  }
  return out;
}

JsResult<RemovePropTypesOptions> remove_prop_types_from_js(napi_env env, napi_value v) {
  RemovePropTypesOptions out;
  out.mode = QUARN_TRY(text_field(env, v, "mode"));
  out.remove_import = QUARN_TRY(bool_field(env, v, "removeImport"));
  out.ignore_filenames = QUARN_TRY(texts_field(env, v, "ignoreFilenames"));
  out.additional_libraries = QUARN_TRY(texts_field(env, v, "additionalLibraries"));
  out.class_name_matchers = QUARN_TRY(texts_field(env, v, "classNameMatchers"));
  return out;
}

JsResult<ReactUtilsOptions> react_utils_from_js(napi_env env, napi_value v) {
  ReactUtilsOptions out;
  out.auto_import_react = QUARN_TRY(bool_field(env, v, "autoImportReact"));
  out.remove_effect = QUARN_TRY(bool_field(env, v, "removeEffect"));
  out.remove_prop_types = QUARN_TRY(
      record_field<RemovePropTypesOptions>(env, v, "removePropTypes", remove_prop_types_from_js));
  return out;
}

JsResult<plugins::LockCorejsVersionOptions> lock_corejs_from_js(napi_env env, napi_value v) {
  plugins::LockCorejsVersionOptions out;
  out.corejs = QUARN_TRY(required_text_field(env, v, "corejs"));
  out.quarn_helpers = QUARN_TRY(required_text_field(env, v, "quarnHelpers"));
  return out;
}

JsResult<LodashOptions> lodash_from_js(napi_env env, napi_value v) {
  LodashOptions out;
  out.cwd = QUARN_TRY(text_field(env, v, "cwd"));
  out.ids = QUARN_TRY(texts_field(env, v, "ids"));
  return out;
}

JsResult<plugins::SsrLoaderIdOptions> ssr_loader_id_from_js(napi_env env, napi_value v) {
  plugins::SsrLoaderIdOptions out;
  out.runtime_package_name = QUARN_TRY(required_text_field(env, v, "runtimePackageName"));
  out.function_use_loader_name = QUARN_TRY(text_field(env, v, "functionUseLoaderName"));
  out.function_use_static_loader_name =
      QUARN_TRY(text_field(env, v, "functionUseStaticLoaderName"));
  out.function_create_container_name = QUARN_TRY(text_field(env, v, "functionCreateContainerName"));
  return out;
}

JsResult<plugins::ConfigRoutesOptions> config_routes_from_js(napi_env env, napi_value v) {
  plugins::ConfigRoutesOptions out;
  out.lazy = QUARN_TRY(bool_field(env, v, "lazy"));
  return out;
}

JsResult<Extensions> extensions_from_js(napi_env env, napi_value v) {
  Extensions out;
  out.modularize_imports = QUARN_TRY(record_field<options::TextMap<ModularizeImportsPackage>>(
      env, v, "modularizeImports", modularize_imports_from_js));
  out.plugin_import = QUARN_TRY(
      record_field<std::vector<PluginImportItem>>(env, v, "pluginImport", plugin_import_from_js));
  out.react_utils =
      QUARN_TRY(record_field<ReactUtilsOptions>(env, v, "reactUtils", react_utils_from_js));
  out.lock_corejs_version = QUARN_TRY(record_field<plugins::LockCorejsVersionOptions>(
      env, v, "lockCorejsVersion", lock_corejs_from_js));
  out.emotion = QUARN_TRY(text_field(env, v, "emotion"));
  out.styled_components = QUARN_TRY(text_field(env, v, "styledComponents"));
  out.styled_jsx = QUARN_TRY(bool_field(env, v, "styledJsx"));
  out.lodash = QUARN_TRY(record_field<LodashOptions>(env, v, "lodash", lodash_from_js));
  out.ssr_loader_id = QUARN_TRY(
      record_field<plugins::SsrLoaderIdOptions>(env, v, "ssrLoaderId", ssr_loader_id_from_js));
  out.config_routes = QUARN_TRY(
      record_field<plugins::ConfigRoutesOptions>(env, v, "configRoutes", config_routes_from_js));
  out.loadable_components = QUARN_TRY(bool_field(env, v, "loadableComponents"));
  return out;
}

}  // namespace

JsResult<BindingConfig> binding_config_from_js(napi_env env, napi_value value) {
  BindingConfig out;
  out.quarn = QUARN_TRY(required_text_field(env, value, "quarn"));
  std::optional<napi_value> extensions = QUARN_TRY(read_field(env, value, "extensions"));
  if (!extensions) return missing_field("extensions");
  out.extensions = QUARN_TRY(extensions_from_js(env, *extensions));
  return out;
}

}  // namespace quarn::binding
