/*
 * Turns the JavaScript configuration object into the plain records of config.h.
 * binding_config_from_js starts at the outermost record. read_record walks that record's rows and
 * hands each present value to its row, and the read_value overloads convert it, going back into
 * read_record for nested records. The overloads for optional, vector and TextMap wrap whatever
 * overload fits their element, so a record type needs just its row table. The first failure ends
 * the whole read through QUARN_TRY, and no partly filled record reaches the caller.
 */
#include "config.h"

namespace quarn::binding {
namespace {

// Reads the records of the configuration object through their field rows:
// each listed key in row order, `undefined` and `null` as absent, a
// required one absent as "Missing field". Keys not listed are never read.
struct JsReader {
  using Value = napi_value;
  using Status = JsStatus;
  using Merge = options::NoMerge;
  // Passed along by reference to the overloads because Node-API calls need the environment. It is
  // usable only on the JavaScript thread it belongs to, so the whole read has to finish there.
  napi_env env;
};
using JsFieldSpec = options::BasicFieldSpec<JsReader>;
using JsRecordSpec = options::BasicRecordSpec<JsReader>;

// The record arrives as an untyped pointer, so rec must point to the very type whose rows are in
// spec. Nothing checks this here; QUARN_JS_RECORD keeps the two together by building both from the
// same T.
JsStatus read_record(JsReader& r, napi_value object, const JsRecordSpec& spec, void* rec) {
  for (const JsFieldSpec& field : spec.fields) {
    // Rows are handled strictly in table order, which decides the error that is reported. With
    // both `quarn` and `extensions` absent, the `quarn` row comes first, so its missing field is
    // returned and `extensions` is not looked up.
    std::optional<napi_value> v = QUARN_TRY(read_field(r.env, object, field.key));
    if (v) {
      // A failure here leaves rec filled up to the previous row. That is harmless as long as
      // callers drop the record on error, as binding_config_from_js does.
      QUARN_TRY(field.read(r, *v, rec));
    } else if (field.def == options::Def::Required) {
      return missing_field(field.key);
    }
  }
  // An absent key that is not Required falls through the loop untouched, so its member keeps the
  // value it was initialised with.
  return ok();
}

// ---- value forms ------------------------------------------------------------

JsStatus read_value(JsReader& r, napi_value v, std::string& out) {
  out = QUARN_TRY(to_text(r.env, v));
  return ok();
}
JsStatus read_value(JsReader& r, napi_value v, bool& out) {
  out = QUARN_TRY(to_bool(r.env, v));
  return ok();
}
// A function, kept as it is: what it must be is settled on conversion.
JsStatus read_value(JsReader&, napi_value v, napi_value& out) {
  out = v;
  return ok();
}
// Wraps the overload for T, and sets out only once that has succeeded. Since read_record skips
// absent keys, an engaged optional means the key was given: `bool: false` yields an optional
// holding false, not an empty one. The inner call depends on T, so argument-dependent lookup
// through JsReader also finds overloads declared further down, which optional lists and maps rely
// on.
template <class T>
JsStatus read_value(JsReader& r, napi_value v, std::optional<T>& out) {
  T value{};
  QUARN_TRY(read_value(r, v, value));
  out = std::move(value);
  return ok();
}
// Each element goes through the overload for T, so one template serves both string lists such as
// `ids` and record lists such as `pluginImport`. An element's error is returned through the
// callback's JsResult.
template <class T>
JsStatus read_value(JsReader& r, napi_value v, std::vector<T>& out) {
  out = QUARN_TRY(read_array<T>(r.env, v, [&](napi_env, napi_value item) -> JsResult<T> {
    T value{};
    QUARN_TRY(read_value(r, item, value));
    return value;
  }));
  return ok();
}
// Every enumerable key; an absent value leaves its key out.
template <class V>
JsStatus read_value(JsReader& r, napi_value v, options::TextMap<V>& out) {
  // The key names are collected first and each value is then fetched by name. An entry that cannot
  // be read fails the whole map instead of being dropped.
  for (std::string& name : QUARN_TRY(property_names(r.env, v))) {
    std::optional<napi_value> item = QUARN_TRY(read_field(r.env, v, name));
    if (!item) continue;
    V value{};
    QUARN_TRY(read_value(r, *item, value));
    // The name may be moved only here, because read_field above still needs it for the lookup.
    out.set(std::move(name), std::move(value));
  }
  return ok();
}

// Defines one record's row table and its read_value overload. For LodashOptions that is
// kLodashOptionsFields and read_value(JsReader&, napi_value, LodashOptions&). T is pasted into an
// identifier and turned into a string, so it must be a single unqualified name; the
// using-declarations below exist to give the plugins types such a name.
#define QUARN_JS_RECORD(T, ...)                                                                   \
  constexpr JsFieldSpec k##T##Fields[] = {__VA_ARGS__};                                           \
  JsStatus read_value(JsReader& r, napi_value v, T& out) {                                        \
    static constexpr JsRecordSpec kSpec{#T, options::Unknown::Ignore, false, true, k##T##Fields}; \
    return read_record(r, v, kSpec, &out);                                                        \
  }

// ---- the records ------------------------------------------------------------

using plugins::ConfigRoutesOptions;
using plugins::LockCorejsVersionOptions;
using plugins::SsrLoaderIdOptions;

// A row ties a JavaScript key to a member and says whether the key may be absent. For the records
// in config.h, Optional rows fill std::optional members and Required rows fill plain ones; an
// Optional row on a plain member would make an absent key look like the default. The key `bool`
// goes to flag, since bool is a reserved word in C++.
QUARN_JS_RECORD(PluginImportStyle,
                QUARN_FIELD(PluginImportStyle, "styleLibraryDirectory", "", Optional,
                            style_library_directory),
                QUARN_FIELD(PluginImportStyle, "customFn", "", Optional, custom_fn),
                QUARN_FIELD(PluginImportStyle, "customTpl", "", Optional, custom_tpl),
                QUARN_FIELD(PluginImportStyle, "css", "", Optional, css),
                QUARN_FIELD(PluginImportStyle, "bool", "", Optional, flag))

QUARN_JS_RECORD(
    PluginImportItem, QUARN_FIELD(PluginImportItem, "libraryName", "", Required, library_name),
    QUARN_FIELD(PluginImportItem, "libraryDirectory", "", Optional, library_directory),
    QUARN_FIELD(PluginImportItem, "customNameFn", "", Optional, custom_name_fn),
    QUARN_FIELD(PluginImportItem, "customNameTpl", "", Optional, custom_name_tpl),
    QUARN_FIELD(PluginImportItem, "customStyleNameFn", "", Optional, custom_style_name_fn),
    QUARN_FIELD(PluginImportItem, "customStyleNameTpl", "", Optional, custom_style_name_tpl),
    QUARN_FIELD(PluginImportItem, "style", "", Optional, style),
    QUARN_FIELD(PluginImportItem, "camelToDashComponentName", "", Optional,
                camel_to_dash_component_name),
    QUARN_FIELD(PluginImportItem, "transformToDefaultImport", "", Optional,
                transform_to_default_import),
    QUARN_FIELD(PluginImportItem, "ignoreEsComponent", "", Optional, ignore_es_component),
    QUARN_FIELD(PluginImportItem, "ignoreStyleComponent", "", Optional, ignore_style_component))

QUARN_JS_RECORD(ModularizeImportsPackage,
                QUARN_FIELD(ModularizeImportsPackage, "transform", "", Required, transform),
                QUARN_FIELD(ModularizeImportsPackage, "preventFullImport", "", Required,
                            prevent_full_import),
                QUARN_FIELD(ModularizeImportsPackage, "skipDefaultConversion", "", Required,
                            skip_default_conversion))

QUARN_JS_RECORD(
    RemovePropTypesOptions, QUARN_FIELD(RemovePropTypesOptions, "mode", "", Optional, mode),
    QUARN_FIELD(RemovePropTypesOptions, "removeImport", "", Optional, remove_import),
    QUARN_FIELD(RemovePropTypesOptions, "ignoreFilenames", "", Optional, ignore_filenames),
    QUARN_FIELD(RemovePropTypesOptions, "additionalLibraries", "", Optional, additional_libraries),
    QUARN_FIELD(RemovePropTypesOptions, "classNameMatchers", "", Optional, class_name_matchers))

QUARN_JS_RECORD(ReactUtilsOptions,
                QUARN_FIELD(ReactUtilsOptions, "autoImportReact", "", Optional, auto_import_react),
                QUARN_FIELD(ReactUtilsOptions, "removeEffect", "", Optional, remove_effect),
                QUARN_FIELD(ReactUtilsOptions, "removePropTypes", "", Optional, remove_prop_types))

QUARN_JS_RECORD(LockCorejsVersionOptions,
                QUARN_FIELD(LockCorejsVersionOptions, "corejs", "", Required, corejs),
                QUARN_FIELD(LockCorejsVersionOptions, "quarnHelpers", "", Required, quarn_helpers))

QUARN_JS_RECORD(LodashOptions, QUARN_FIELD(LodashOptions, "cwd", "", Optional, cwd),
                QUARN_FIELD(LodashOptions, "ids", "", Optional, ids))

QUARN_JS_RECORD(SsrLoaderIdOptions,
                QUARN_FIELD(SsrLoaderIdOptions, "runtimePackageName", "", Required,
                            runtime_package_name),
                QUARN_FIELD(SsrLoaderIdOptions, "functionUseLoaderName", "", Optional,
                            function_use_loader_name),
                QUARN_FIELD(SsrLoaderIdOptions, "functionUseStaticLoaderName", "", Optional,
                            function_use_static_loader_name),
                QUARN_FIELD(SsrLoaderIdOptions, "functionCreateContainerName", "", Optional,
                            function_create_container_name))

QUARN_JS_RECORD(ConfigRoutesOptions, QUARN_FIELD(ConfigRoutesOptions, "lazy", "", Optional, lazy))

QUARN_JS_RECORD(Extensions,
                QUARN_FIELD(Extensions, "modularizeImports", "", Optional, modularize_imports),
                QUARN_FIELD(Extensions, "pluginImport", "", Optional, plugin_import),
                QUARN_FIELD(Extensions, "reactUtils", "", Optional, react_utils),
                QUARN_FIELD(Extensions, "lockCorejsVersion", "", Optional, lock_corejs_version),
                QUARN_FIELD(Extensions, "emotion", "", Optional, emotion),
                QUARN_FIELD(Extensions, "styledComponents", "", Optional, styled_components),
                QUARN_FIELD(Extensions, "styledJsx", "", Optional, styled_jsx),
                QUARN_FIELD(Extensions, "lodash", "", Optional, lodash),
                QUARN_FIELD(Extensions, "ssrLoaderId", "", Optional, ssr_loader_id),
                QUARN_FIELD(Extensions, "configRoutes", "", Optional, config_routes),
                QUARN_FIELD(Extensions, "loadableComponents", "", Optional, loadable_components))

QUARN_JS_RECORD(BindingConfig, QUARN_FIELD(BindingConfig, "quarn", "", Required, quarn),
                QUARN_FIELD(BindingConfig, "extensions", "", Required, extensions))

#undef QUARN_JS_RECORD

}  // namespace

// The same reader serves every nesting level of this one call. The result still carries raw
// function handles from `pluginImport`, so it has to be converted before the calling JavaScript
// frame returns.
JsResult<BindingConfig> binding_config_from_js(napi_env env, napi_value value) {
  JsReader r{env};
  BindingConfig out;
  QUARN_TRY(read_value(r, value, out));
  return out;
}

}  // namespace quarn::binding
