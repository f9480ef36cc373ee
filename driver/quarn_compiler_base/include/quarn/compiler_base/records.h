/*
 * Defines the option records for parsing, transforming, linting and output, and declares one
 * read_value overload per type that fills it from a JSON node. Some records are defined here;
 * others belong to the passes that use them and are only brought in by name, so that their
 * readings sit beside the rest. Records nest by value, and reading follows the nesting through
 * overloads chosen by member type. Optional members mark what was not given, which the merge step
 * in read.h relies on to let one record fill the gaps of another.
 */
#pragma once
// Option records of the parser syntax, the transforms, modules, preset-env and
// browser targets, lints, experimental settings, output, assumptions and the
// CSS-in-JS extensions. Unset optional values are std::nullopt; maps keep the
// order in which keys first appear.

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quarn/cached/regex.h"
#include "quarn/common/syntax.h"
#include "quarn/compiler_base/read.h"
#include "quarn/ecma/lints/config.h"
#include "quarn/ecma/preset_env/config.h"
#include "quarn/ecma/transforms/module/config.h"
#include "quarn/emotion/config.h"
#include "quarn/preset_env_base/targets.h"
#include "quarn/styled_components/config.h"

namespace quarn::options {

// A pattern compiled through the process-wide cache; a pattern that does not
// compile fails with the cache's message.
St read_value(Reader& r, const Node& n, std::shared_ptr<const Regex>& out);

// ---- parser syntax and target -------------------------------------------

St read_value(Reader& r, const Node& n, Syntax& out);
// The two dialects have overloads of their own beside the one for Syntax, so either can be read
// directly into its own record.
St read_value(Reader& r, const Node& n, EsSyntax& out);
St read_value(Reader& r, const Node& n, TsSyntax& out);
St read_value(Reader& r, const Node& n, EsVersion& out);

// ---- transform --------------------------------------------------------------

enum class JsxRuntime : uint8_t { Automatic, Classic };

struct RefreshOptions {
  std::string refresh_reg = "$RefreshReg$";
  std::string refresh_sig = "$RefreshSig$";
  bool emit_full_signatures = false;
  bool operator==(const RefreshOptions&) const = default;
};

// `refresh`: off (nullopt) or on with its options.
struct BoolOrRefresh {
  // Off and never given are the same state, so merge_value fills an off value from the other
  // record. A present value with untouched options is on with the default names.
  std::optional<RefreshOptions> on;
  bool operator==(const BoolOrRefresh&) const = default;
};

// The optional flags have three states. Replacing one by a plain bool would lose the difference
// between an explicit false and an absent key, and a merge would then overwrite the false.
struct ReactOptions {
  std::optional<JsxRuntime> runtime;
  std::optional<std::string> import_source;
  std::optional<std::string> pragma;
  std::optional<std::string> pragma_frag;
  std::optional<bool> throw_if_namespace;
  std::optional<bool> development;
  std::optional<bool> use_builtins;
  std::optional<bool> use_spread;
  BoolOrRefresh refresh;
  bool operator==(const ReactOptions&) const = default;
};

struct ConstModulesConfig {
  TextMap<TextMap<std::string>> globals;
  bool operator==(const ConstModulesConfig&) const = default;
};

// is_map picks map over list. A default-made value is the list form with two names, so it is not
// an empty selection.
struct GlobalInliningPassEnvs {
  bool is_map = false;
  // The vector does not enforce the set itself, so whoever fills it has to drop repeats. Equality
  // also depends on order: the same two names swapped compare unequal. read_list clears the vector
  // first, so names read through it replace these two instead of joining them.
  std::vector<std::string> list = {"NODE_ENV", "QUARN_ENV"};  // a set, first spelling kept
  TextMap<std::string> map;
  bool operator==(const GlobalInliningPassEnvs&) const = default;
};

struct GlobalPassOption {
  TextMap<std::string> vars;
  // Not optional, so a globals record that exists but was left empty still carries the two default
  // names.
  GlobalInliningPassEnvs envs;
  TextMap<std::string> typeofs;
  bool operator==(const GlobalPassOption&) const = default;
};

struct SimplifyJsonOption {
  bool preserve_imports_with_side_effects = true;
  bool operator==(const SimplifyJsonOption&) const = default;
};

// A default-made value is the record form, with side-effect imports preserved. flag starts false
// but says nothing until is_bool is set, so test is_bool first.
struct SimplifyOption {
  bool is_bool = false;
  bool flag = false;          // the bool form
  SimplifyJsonOption record;  // the record form
  bool operator==(const SimplifyOption&) const = default;
};

struct JsonifyOption {
  uint64_t min_cost = 1024;
  bool operator==(const JsonifyOption&) const = default;
};

// Each step can be absent as a whole, which differs from present with defaults: jsonify as nullopt
// has no min_cost at all, while an empty record has 1024.
struct OptimizerConfig {
  std::optional<GlobalPassOption> globals;
  std::optional<SimplifyOption> simplify;
  std::optional<JsonifyOption> jsonify;
  bool operator==(const OptimizerConfig&) const = default;
};

struct HiddenTransformConfig {
  std::optional<bool> jest;
  bool operator==(const HiddenTransformConfig&) const = default;
};

struct RegeneratorConfig {
  std::optional<std::string> import_path;
  bool operator==(const RegeneratorConfig&) const = default;
};

enum class DecoratorVersion : uint8_t { V202112, V202203, V202311 };

struct TransformConfig {
  ReactOptions react;
  // nullopt and a record with an empty map are different values here, and merge_value fills only
  // the first.
  std::optional<ConstModulesConfig> const_modules;
  std::optional<OptimizerConfig> optimizer;
  std::optional<bool> legacy_decorator;
  std::optional<bool> decorator_metadata;
  HiddenTransformConfig hidden;
  RegeneratorConfig regenerator;
  std::optional<bool> treat_const_enum_as_enum;
  std::optional<bool> use_define_for_class_fields;
  std::optional<bool> verbatim_module_syntax;
  // Must stay optional: a plain enum would start at V202112, and that choice could not be told
  // from no choice.
  std::optional<DecoratorVersion> decorator_version;
  bool operator==(const TransformConfig&) const = default;
};

// Handles only a value that is there. For an optional member, read_opt turns null into nullopt
// before this overload is called.
St read_value(Reader& r, const Node& n, JsxRuntime& out);
St read_value(Reader& r, const Node& n, RefreshOptions& out);
St read_value(Reader& r, const Node& n, BoolOrRefresh& out);
St read_value(Reader& r, const Node& n, ReactOptions& out);
St read_value(Reader& r, const Node& n, ConstModulesConfig& out);
St read_value(Reader& r, const Node& n, GlobalInliningPassEnvs& out);
St read_value(Reader& r, const Node& n, GlobalPassOption& out);
St read_value(Reader& r, const Node& n, SimplifyJsonOption& out);
St read_value(Reader& r, const Node& n, SimplifyOption& out);
St read_value(Reader& r, const Node& n, JsonifyOption& out);
St read_value(Reader& r, const Node& n, OptimizerConfig& out);
St read_value(Reader& r, const Node& n, HiddenTransformConfig& out);
St read_value(Reader& r, const Node& n, RegeneratorConfig& out);
// Enums need overloads of their own, because the generic integer form in read.h accepts only
// unsigned integer types and asks for a range.
St read_value(Reader& r, const Node& n, DecoratorVersion& out);
St read_value(Reader& r, const Node& n, TransformConfig& out);

// ---- modules ------------------------------------------------------------------

// The module passes' own records.
using transforms::module::ImportInterop;
using transforms::module::Lazy;
using transforms::module::ModuleCommonConfig;

struct LazyObjectConfig {
  std::vector<std::shared_ptr<const Regex>> patterns;
  // The elements are shared pointers, so equality compares addresses and not pattern texts. Two
  // configurations with the same pattern are equal only if both hold the same compiled object.
  bool operator==(const LazyObjectConfig&) const = default;
};

struct AmdConfig {
  std::optional<std::string> module_id;
  ModuleCommonConfig config;
  bool operator==(const AmdConfig&) const = default;
};

// Carries its own common settings in config, as AmdConfig does; the common member of ModuleConfig
// does not apply to it.
struct UmdConfig {
  TextMap<std::string> globals;
  ModuleCommonConfig config;
  bool operator==(const UmdConfig&) const = default;
};

struct SystemJsConfig {
  bool allow_top_level_this = false;
  bool resolve_fully = false;
  bool operator==(const SystemJsConfig&) const = default;
};

struct EsModuleConfig {
  bool resolve_fully = false;
  bool operator==(const EsModuleConfig&) const = default;
};

// All variants lie side by side and kind tells which one counts. For Umd, for instance, read
// umd.config and not common. Equality takes in the idle members too, so they should stay at their
// defaults; leftovers from another kind would make equal configurations differ.
struct ModuleConfig {
  enum class Kind : uint8_t { CommonJs, Umd, Amd, SystemJs, Es6, NodeNext };
  Kind kind = Kind::CommonJs;
  ModuleCommonConfig common;  // CommonJs
  UmdConfig umd;
  AmdConfig amd;
  SystemJsConfig systemjs;
  // Two kinds share this slot, so its contents alone do not show which of them was chosen; kind
  // does.
  EsModuleConfig es;  // Es6 and NodeNext
  bool operator==(const ModuleConfig&) const = default;
};

// These record types live in another namespace, but the call is still resolved here because the
// Reader argument belongs to this one. Callers need this header included, not a using declaration.
St read_value(Reader& r, const Node& n, ImportInterop& out);
St read_value(Reader& r, const Node& n, Lazy& out);
St read_value(Reader& r, const Node& n, LazyObjectConfig& out);
St read_value(Reader& r, const Node& n, ModuleCommonConfig& out);
St read_value(Reader& r, const Node& n, AmdConfig& out);
St read_value(Reader& r, const Node& n, UmdConfig& out);
St read_value(Reader& r, const Node& n, SystemJsConfig& out);
St read_value(Reader& r, const Node& n, EsModuleConfig& out);
St read_value(Reader& r, const Node& n, ModuleConfig& out);

// ---- preset-env and browser targets ----------------------------------------

// Browser targets, the preset-env packages' own records.
using preset_env_base::BrowserData;
using preset_env_base::kBrowserNames;
using preset_env_base::Query;
using preset_env_base::QueryOrVersion;
using preset_env_base::Targets;
using preset_env_base::Version;

// A version text; nullopt, after a warning on the trace, when it is not one.
std::optional<Version> parse_version(std::string_view text);

// Preset-env's own records.
using preset_env::feature_from_name;
using preset_env::FeatureOrModule;
using preset_env::kFeatureNames;
using preset_env::PolyfillMode;
using preset_env::PresetEnvConfig;

St read_value(Reader& r, const Node& n, Version& out);
St read_value(Reader& r, const Node& n, Query& out);
St read_value(Reader& r, const Node& n, QueryOrVersion& out);
St read_value(Reader& r, const Node& n, BrowserData& out);
St read_value(Reader& r, const Node& n, Targets& out);
St read_value(Reader& r, const Node& n, FeatureOrModule& out);
St read_value(Reader& r, const Node& n, PolyfillMode& out);
St read_value(Reader& r, const Node& n, PresetEnvConfig& out);

// ---- lints --------------------------------------------------------------------

// The lint rules' own records.
using lints::LintConfig;
using lints::LintRuleLevel;
using lints::LintRuleReaction;
using lints::RuleConfig;

St read_value(Reader& r, const Node& n, LintRuleReaction& out);
St read_value(Reader& r, const Node& n, LintRuleLevel& out);
St read_value(Reader& r, const Node& n, RuleConfig& out);
St read_value(Reader& r, const Node& n, LintConfig& out);

// ---- experimental and output ----------------------------------------------

struct PluginConfig {
  std::string name;
  // Reading into a Node checks only that the value is complete and then copies it. A wrong option
  // inside it is therefore not reported at this stage.
  Node config;  // handed to the plugin unchanged
  bool operator==(const PluginConfig&) const = default;
};

struct JscExperimental {
  // An empty list is not the same as nullopt: merge_value keeps an explicit empty list and fills
  // only a missing one.
  std::optional<std::vector<PluginConfig>> plugins;
  std::optional<bool> keep_import_attributes;
  std::optional<bool> emit_assert_for_import_attributes;
  std::optional<std::string> cache_root;
  std::optional<bool> disable_builtin_transforms_for_internal_testing;
  std::optional<bool> emit_isolated_dts;
  bool operator==(const JscExperimental&) const = default;
};

enum class OutputCharset : uint8_t { Utf8, Ascii };

struct JscOutputConfig {
  std::optional<OutputCharset> charset;
  // Has no separate unset state. merge_value counts an empty text as unset, so an empty preamble
  // cannot hold back one from the other record.
  std::string preamble;
  bool operator==(const JscOutputConfig&) const = default;
};

St read_value(Reader& r, const Node& n, PluginConfig& out);
St read_value(Reader& r, const Node& n, JscExperimental& out);
St read_value(Reader& r, const Node& n, OutputCharset& out);
St read_value(Reader& r, const Node& n, JscOutputConfig& out);

// ---- assumptions --------------------------------------------------------------

inline constexpr std::array<std::string_view, 23> kAssumptionNames = {
    "arrayLikeIsIterable",
    "constantReexports",
    "constantSuper",
    "enumerableModuleMeta",
    "ignoreFunctionLength",
    "ignoreFunctionName",
    "ignoreToPrimitiveHint",
    "iterableIsArray",
    "mutableTemplateObject",
    "noClassCalls",
    "noDocumentAll",
    "noIncompleteNsImportDetection",
    "noNewArrows",
    "objectRestNoSymbols",
    "privateFieldsAsProperties",
    "pureGetters",
    "setClassMethods",
    "setComputedProperties",
    "setPublicClassFields",
    "setSpreadProperties",
    "skipForOfIteratorClosing",
    "superIsCallableConstructor",
    "tsEnumIsReadonly",
};

// Plain flags that all start false, so an assumption set to false and one never mentioned look the
// same.
struct Assumptions {
  // The position is the only link to a name: index 0 is arrayLikeIsIterable, 7 is iterableIsArray
  // and 22 is tsEnumIsReadonly. A name inserted in the middle shifts the meaning of each later
  // flag, and the size here must be changed together with the size of the name list, since nothing
  // ties the two numbers.
  std::array<bool, 23> flags{};  // in the order of kAssumptionNames
  bool get(std::string_view name) const;
  bool operator==(const Assumptions&) const = default;
};

St read_value(Reader& r, const Node& n, Assumptions& out);

// ---- CSS-in-JS extensions ---------------------------------------------------

// The plugins' own records.
using emotion::EmotionOptions;
using emotion::ImportItem;
using emotion::ImportMapConfig;
using styled_components::StyledComponentsConfig;

St read_value(Reader& r, const Node& n, ImportItem& out);
St read_value(Reader& r, const Node& n, ImportMapConfig& out);
St read_value(Reader& r, const Node& n, EmotionOptions& out);
St read_value(Reader& r, const Node& n, StyledComponentsConfig& out);

// The extension texts as the binding reads them: any failure gives one message.
Result<EmotionOptions, std::string> read_emotion_options(std::string_view text);
// The error is a bare string and not an OptionError, so the caller gets no byte offset to point
// at.
Result<StyledComponentsConfig, std::string> read_styled_components_options(std::string_view text);

}  // namespace quarn::options
