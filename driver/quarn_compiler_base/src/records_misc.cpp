// Lint, experimental, output, assumptions and CSS-in-JS extension records.
#include "quarn/compiler_base/records.h"
#include "quarn/compiler_base/roads.h"
#include "record_util.h"

namespace quarn::options {

namespace {

// The index of the name becomes the LintRuleReaction value: "off" is 0, "warning" 1 and "error" 2.
// The order must stay that of the enum.
constexpr std::array<std::string_view, 3> kReactions = {"off", "warning", "error"};

// The reader of `options` ignores the record pointer and stores nothing; it merely checks that the
// value is a unit, so anything else there is an error and not silently dropped.
constexpr FieldSpec kRuleFields[] = {
    QUARN_FIELD(RuleConfig, "level", "", Default, level),
    // The rule takes no options: a unit.
    FieldSpec{"options", "", Def::Default,
              [](Reader& r, const Node& n, void*) -> St { return read_unit(r, n); }},
};
constexpr RecordSpec kRule{"RuleConfig", Unknown::Reject, true, false, kRuleFields};

constexpr FieldSpec kLintFields[] = {
    QUARN_FIELD(LintConfig, "no-new-object", "noNewObject", Default, no_new_object),
};
// Unknown rule names are ignored, so a configuration that mentions other lints still loads, and a
// misspelt rule has no effect.
constexpr RecordSpec kLint{"LintConfig", Unknown::Ignore, false, false, kLintFields};

// The keys are positions: 0 is the plugin's name and 1 its configuration. Both are Required, so a
// name without a configuration is refused.
constexpr FieldSpec kPluginFields[] = {
    QUARN_FIELD(PluginConfig, "0", "", Required, name),
    QUARN_FIELD(PluginConfig, "1", "", Required, config),
};
constexpr RecordSpec kPlugin{"PluginConfig", Unknown::Reject, true, false, kPluginFields};

// `keepImportAssertions` is a second spelling of `keepImportAttributes`; both fill the same
// member.
constexpr FieldSpec kExperimentalFields[] = {
    QUARN_FIELD(JscExperimental, "plugins", "", Default, plugins),
    QUARN_FIELD(JscExperimental, "keepImportAttributes", "keepImportAssertions", Default,
                keep_import_attributes),
    QUARN_FIELD(JscExperimental, "emitAssertForImportAttributes", "", Default,
                emit_assert_for_import_attributes),
    QUARN_FIELD(JscExperimental, "cacheRoot", "", Default, cache_root),
    QUARN_FIELD(JscExperimental, "disableBuiltinTransformsForInternalTesting", "", Default,
                disable_builtin_transforms_for_internal_testing),
    QUARN_FIELD(JscExperimental, "emitIsolatedDts", "", Default, emit_isolated_dts),
};
constexpr RecordSpec kExperimental{"JscExperimental", Unknown::Reject, false, false,
                                   kExperimentalFields};

// The order must follow OutputCharset, as the index is cast to it: "utf8" is 0 and "ascii" is 1.
constexpr std::array<std::string_view, 2> kCharsets = {"utf8", "ascii"};

constexpr FieldSpec kOutputFields[] = {
    QUARN_FIELD(JscOutputConfig, "charset", "", Default, charset),
    QUARN_FIELD(JscOutputConfig, "preamble", "", Default, preamble),
};
constexpr RecordSpec kOutput{"JscOutputConfig", Unknown::Reject, false, false, kOutputFields};

// The index is a template argument because a field's reader receives just the record pointer and
// has no other way to know its flag. read_assumption<2> writes flags[2].
template <size_t I>
St read_assumption(Reader& r, const Node& n, void* p) {
  return read_value(r, n, static_cast<Assumptions*>(p)->flags[I]);
}
// Pairs each name with the reader of the same index, so the key kAssumptionNames[2] fills
// flags[2]. This shared numbering is also what Assumptions::get relies on.
template <size_t... I>
constexpr std::array<FieldSpec, sizeof...(I)> assumption_fields(std::index_sequence<I...>) {
  return {FieldSpec{kAssumptionNames[I], "", Def::Default, &read_assumption<I>}...};
}
// The count must keep step with kAssumptionNames and the flags. A name past the first 23 would be
// found by Assumptions::get, yet be rejected as an unknown key when read.
constexpr auto kAssumptionFields = assumption_fields(std::make_index_sequence<23>{});
constexpr RecordSpec kAssumptions{"Assumptions", Unknown::Reject, false, false, kAssumptionFields};

// By position again: the package comes first, then the name of the export, and neither may be
// missing.
constexpr FieldSpec kImportItemFields[] = {
    QUARN_FIELD(ImportItem, "0", "", Required, package),
    QUARN_FIELD(ImportItem, "1", "", Required, export_name),
};
constexpr RecordSpec kImportItem{"ImportItem", Unknown::Reject, true, false, kImportItemFields};

constexpr FieldSpec kImportMapFields[] = {
    QUARN_FIELD(ImportMapConfig, "canonicalImport", "", Required, canonical_import),
};
constexpr RecordSpec kImportMap{"Config", Unknown::Ignore, false, false, kImportMapFields};

constexpr FieldSpec kEmotionFields[] = {
    QUARN_FIELD(EmotionOptions, "enabled", "", Optional, enabled),
    QUARN_FIELD(EmotionOptions, "sourcemap", "", Optional, sourcemap),
    QUARN_FIELD(EmotionOptions, "autoLabel", "", Optional, auto_label),
    QUARN_FIELD(EmotionOptions, "labelFormat", "", Optional, label_format),
    QUARN_FIELD(EmotionOptions, "importMap", "", Optional, import_map),
};
// Unknown keys are ignored here but rejected by the styled-components record below, so the same
// misspelling passes in one and fails the other.
constexpr RecordSpec kEmotion{"EmotionOptions", Unknown::Ignore, false, false, kEmotionFields};

constexpr FieldSpec kStyledFields[] = {
    QUARN_FIELD(StyledComponentsConfig, "displayName", "", Default, display_name),
    QUARN_FIELD(StyledComponentsConfig, "ssr", "", Default, ssr),
    QUARN_FIELD(StyledComponentsConfig, "fileName", "", Default, file_name),
    QUARN_FIELD(StyledComponentsConfig, "meaninglessFileNames", "", Default,
                meaningless_file_names),
    QUARN_FIELD(StyledComponentsConfig, "namespace", "", Default, namespace_),
    QUARN_FIELD(StyledComponentsConfig, "topLevelImportPaths", "", Default, top_level_import_paths),
    QUARN_FIELD(StyledComponentsConfig, "transpileTemplateLiterals", "", Default,
                transpile_template_literals),
    QUARN_FIELD(StyledComponentsConfig, "minify", "", Default, minify),
    QUARN_FIELD(StyledComponentsConfig, "pure", "", Default, pure),
    QUARN_FIELD(StyledComponentsConfig, "cssProp", "", Default, css_prop),
};
constexpr RecordSpec kStyled{"Config", Unknown::Reject, false, false, kStyledFields};

}  // namespace

St read_value(Reader& r, const Node& n, LintRuleReaction& out) {
  return read_enum(r, n, out, kReactions);
}

// The forms are tried in order and the first that fits decides `kind`: "error" is a Reaction, 1 is
// Numeric and null is Unspecified. The number must fit eight bits, so 300 matches none of them.
// `v` is filled aside, so a refused value leaves `out` alone.
St read_value(Reader& r, const Node& n, LintRuleLevel& out) {
  return read_untagged(r, n, "LintRuleLevel", [&](Reader& rr) {
    LintRuleLevel v;
    if (attempt(rr, [&](Reader& x) { return read_value(x, n, v.reaction); })) {
      v.kind = LintRuleLevel::Kind::Reaction;
    } else if (attempt(rr, [&](Reader& x) { return read_value(x, n, v.numeric, kU8); })) {
      v.kind = LintRuleLevel::Kind::Numeric;
    } else if (n.is_null()) {
      v.kind = LintRuleLevel::Kind::Unspecified;
    } else {
      return false;
    }
    out = v;
    return true;
  });
}

// Gives the jsc table access to this file's private spec, so that two `experimental` records can
// be merged by member.
const RecordSpec& jsc_experimental_spec() {
  return kExperimental;
}

QUARN_SPEC_READER(RuleConfig, kRule)
QUARN_SPEC_READER(LintConfig, kLint)
QUARN_SPEC_READER(PluginConfig, kPlugin)
QUARN_SPEC_READER(JscExperimental, kExperimental)
St read_value(Reader& r, const Node& n, OutputCharset& out) {
  return read_enum(r, n, out, kCharsets);
}
QUARN_SPEC_READER(JscOutputConfig, kOutput)

bool Assumptions::get(std::string_view name) const {
  // An unknown name gives false, the same answer as a flag that is off, so a misspelt name in a
  // caller goes unnoticed.
  for (size_t k = 0; k < kAssumptionNames.size(); ++k)
    if (kAssumptionNames[k] == name) return flags[k];
  return false;
}

QUARN_SPEC_READER(Assumptions, kAssumptions)

QUARN_SPEC_READER(ImportItem, kImportItem)
QUARN_SPEC_READER(ImportMapConfig, kImportMap)
QUARN_SPEC_READER(EmotionOptions, kEmotion)
QUARN_SPEC_READER(StyledComponentsConfig, kStyled)

Result<EmotionOptions, std::string> read_emotion_options(std::string_view text) {
  // The reader's own message is dropped for a fixed one, so callers learn that the options are bad
  // but not which key or position caused it.
  auto res = from_text<EmotionOptions>(text);
  if (!res) return Err{std::string("invalid emotion options")};
  return std::move(res).value();
}

Result<StyledComponentsConfig, std::string> read_styled_components_options(std::string_view text) {
  auto res = from_text<StyledComponentsConfig>(text);
  if (!res) return Err{std::string("invalid styled components options")};
  return std::move(res).value();
}

}  // namespace quarn::options
