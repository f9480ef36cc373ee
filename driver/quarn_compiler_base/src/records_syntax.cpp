// Parser syntax, target version, transform, optimizer and React records.
#include "quarn/common/es_version_names.h"
#include "quarn/compiler_base/records.h"
#include "record_util.h"

namespace quarn::options {

namespace {

// importAttributes is the one key here with a second spelling, importAssertions; the other rows
// leave that text empty.
constexpr FieldSpec kEsSyntaxFields[] = {
    QUARN_FIELD(EsSyntax, "jsx", "", Default, jsx),
    QUARN_FIELD(EsSyntax, "functionBind", "", Default, fn_bind),
    QUARN_FIELD(EsSyntax, "decorators", "", Default, decorators),
    QUARN_FIELD(EsSyntax, "decoratorsBeforeExport", "", Default, decorators_before_export),
    QUARN_FIELD(EsSyntax, "exportDefaultFrom", "", Default, export_default_from),
    QUARN_FIELD(EsSyntax, "importAttributes", "importAssertions", Default, import_attributes),
    QUARN_FIELD(EsSyntax, "allowSuperOutsideMethod", "", Default, allow_super_outside_method),
    QUARN_FIELD(EsSyntax, "allowReturnOutsideFunction", "", Default, allow_return_outside_function),
    QUARN_FIELD(EsSyntax, "autoAccessors", "", Default, auto_accessors),
    QUARN_FIELD(EsSyntax, "explicitResourceManagement", "", Default, explicit_resource_management),
};
// Both syntax records ignore unknown keys, so an option of the other parser, such as tsx next to
// ecmascript, is dropped without an error.
constexpr RecordSpec kEsSyntax{"EsSyntax", Unknown::Ignore, false, false, kEsSyntaxFields};

constexpr FieldSpec kTsSyntaxFields[] = {
    QUARN_FIELD(TsSyntax, "tsx", "", Default, tsx),
    QUARN_FIELD(TsSyntax, "decorators", "", Default, decorators),
};
constexpr RecordSpec kTsSyntax{"TsSyntax", Unknown::Ignore, false, false, kTsSyntaxFields};

// The Syntax reader takes index 0 as ecmascript and any other index as typescript, so a new tag
// needs a branch there as well.
constexpr std::array<std::string_view, 2> kSyntaxTags = {"ecmascript", "typescript"};

// Used only for error texts. The JsxRuntime reader compares the names itself, so a name added here
// is not accepted until that reader knows it.
constexpr std::array<std::string_view, 2> kRuntimeNames = {"automatic", "classic"};

constexpr FieldSpec kRefreshFields[] = {
    QUARN_FIELD(RefreshOptions, "refreshReg", "", Default, refresh_reg),
    QUARN_FIELD(RefreshOptions, "refreshSig", "", Default, refresh_sig),
    QUARN_FIELD(RefreshOptions, "emitFullSignatures", "", Default, emit_full_signatures),
};
// With Reject, an object with an unknown key fails as RefreshOptions and so matches no form of
// BoolOrRefresh.
constexpr RecordSpec kRefresh{"RefreshOptions", Unknown::Reject, false, false, kRefreshFields};

constexpr FieldSpec kReactFields[] = {
    QUARN_FIELD(ReactOptions, "runtime", "", Default, runtime),
    QUARN_FIELD(ReactOptions, "importSource", "", Default, import_source),
    QUARN_FIELD(ReactOptions, "pragma", "", Default, pragma),
    QUARN_FIELD(ReactOptions, "pragmaFrag", "", Default, pragma_frag),
    QUARN_FIELD(ReactOptions, "throwIfNamespace", "", Default, throw_if_namespace),
    QUARN_FIELD(ReactOptions, "development", "", Default, development),
    QUARN_FIELD(ReactOptions, "useBuiltins", "useBuiltIns", Default, use_builtins),
    QUARN_FIELD(ReactOptions, "useSpread", "", Default, use_spread),
    QUARN_FIELD(ReactOptions, "refresh", "", Default, refresh),
};
constexpr RecordSpec kReact{"Options", Unknown::Reject, false, false, kReactFields};

constexpr FieldSpec kConstModulesFields[] = {
    QUARN_FIELD(ConstModulesConfig, "globals", "", Default, globals),
};
constexpr RecordSpec kConstModules{"ConstModulesConfig", Unknown::Reject, false, false,
                                   kConstModulesFields};

constexpr FieldSpec kGlobalPassFields[] = {
    QUARN_FIELD(GlobalPassOption, "vars", "", Default, vars),
    QUARN_FIELD(GlobalPassOption, "envs", "", Default, envs),
    QUARN_FIELD(GlobalPassOption, "typeofs", "", Default, typeofs),
};
constexpr RecordSpec kGlobalPass{"GlobalPassOption", Unknown::Reject, false, false,
                                 kGlobalPassFields};

constexpr FieldSpec kSimplifyJsonFields[] = {
    QUARN_FIELD(SimplifyJsonOption, "preserveImportsWithSideEffects", "", Default,
                preserve_imports_with_side_effects),
};
// An unknown key makes the object form of SimplifyOption fail as a whole, so the error speaks of
// SimplifyOption and not of the key.
constexpr RecordSpec kSimplifyJson{"SimplifyJsonOption", Unknown::Reject, false, false,
                                   kSimplifyJsonFields};

constexpr FieldSpec kJsonifyFields[] = {
    QUARN_FIELD(JsonifyOption, "minCost", "", Default, min_cost, kUsize),
};
constexpr RecordSpec kJsonify{"JsonifyOption", Unknown::Reject, false, false, kJsonifyFields};

constexpr FieldSpec kOptimizerFields[] = {
    QUARN_FIELD(OptimizerConfig, "globals", "", Default, globals),
    QUARN_FIELD(OptimizerConfig, "simplify", "", Default, simplify),
    QUARN_FIELD(OptimizerConfig, "jsonify", "", Default, jsonify),
};
constexpr RecordSpec kOptimizer{"OptimizerConfig", Unknown::Reject, false, false, kOptimizerFields};

constexpr FieldSpec kHiddenFields[] = {
    QUARN_FIELD(HiddenTransformConfig, "jest", "", Default, jest),
};
constexpr RecordSpec kHidden{"HiddenTransformConfig", Unknown::Reject, false, false, kHiddenFields};

constexpr FieldSpec kRegeneratorFields[] = {
    QUARN_FIELD(RegeneratorConfig, "importPath", "", Default, import_path),
};
// An unknown key inside regenerator is ignored, unlike one in the other blocks of the transform
// record, such as optimizer or hidden.
constexpr RecordSpec kRegenerator{"Config", Unknown::Ignore, false, false, kRegeneratorFields};

constexpr std::array<std::string_view, 3> kDecoratorVersions = {"2021-12", "2022-03", "2023-11"};

// react is the one row that refers to a member table, through react_spec. That function is defined
// further down, which works because a constant table needs only its address and an earlier
// declaration.
constexpr FieldSpec kTransformFields[] = {
    QUARN_FIELD_MEMBERS(TransformConfig, "react", react, react_spec),
    QUARN_FIELD(TransformConfig, "constModules", "", Default, const_modules),
    QUARN_FIELD(TransformConfig, "optimizer", "", Default, optimizer),
    QUARN_FIELD(TransformConfig, "legacyDecorator", "", Default, legacy_decorator),
    QUARN_FIELD(TransformConfig, "decoratorMetadata", "", Default, decorator_metadata),
    QUARN_FIELD(TransformConfig, "hidden", "", Default, hidden),
    QUARN_FIELD(TransformConfig, "regenerator", "", Default, regenerator),
    QUARN_FIELD(TransformConfig, "treatConstEnumAsEnum", "", Default, treat_const_enum_as_enum),
    QUARN_FIELD(TransformConfig, "useDefineForClassFields", "", Default,
                use_define_for_class_fields),
    QUARN_FIELD(TransformConfig, "verbatimModuleSyntax", "", Default, verbatim_module_syntax),
    QUARN_FIELD(TransformConfig, "decoratorVersion", "", Default, decorator_version),
};
constexpr RecordSpec kTransform{"TransformConfig", Unknown::Reject, false, false, kTransformFields};

}  // namespace

// kReact has internal linkage, so this function is how code outside this source file gets at the
// table. The reference stays valid for the whole run, as the table is a static constant.
const RecordSpec& react_spec() {
  return kReact;
}
const RecordSpec& transform_spec() {
  return kTransform;
}

QUARN_SPEC_READER(EsSyntax, kEsSyntax)
QUARN_SPEC_READER(TsSyntax, kTsSyntax)

St read_value(Reader& r, const Node& n, Syntax& out) {
  return read_tagged(r, n, "Syntax", "syntax", kSyntaxTags,
                     [&](Reader& rr, size_t index, const Node& content) -> St {
                       // s starts with defaults for both records and only the chosen one is
                       // filled. out changes only on success.
                       Syntax s;
                       if (index == 0) {
                         s.kind = Syntax::Kind::Es;
                         QUARN_TRY(read_value(rr, content, s.es));
                       } else {
                         s.kind = Syntax::Kind::Typescript;
                         QUARN_TRY(read_value(rr, content, s.ts));
                       }
                       out = s;
                       return ok();
                     });
}

St read_value(Reader& r, const Node& n, EsVersion& out) {
  QUARN_TRY(r.check(n));
  if (!n.is_string()) return invalid_type(r, n, "a string");
  // Every accepted text is ASCII, and no other character lower-cases into
  // one of them, so ASCII lower-casing decides exactly as full lower-casing.
  std::string lower = n.s;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  std::optional<EsVersion> v = es_version_named(lower);
  // The lower-cased copy serves the lookup alone: ES2020 is found as es2020, while the message
  // repeats the text as it was written.
  if (!v) return r.fail(n, Reader::At::Last, "Unknown ES version: " + n.s);
  out = *v;
  return ok();
}

St read_value(Reader& r, const Node& n, JsxRuntime& out) {
  // Only a plain string is taken, so an object such as {"automatic": null} is a type error.
  // Matching is exact, which makes Automatic an unknown variant.
  QUARN_TRY(r.check(n));
  if (!n.is_string()) return invalid_type(r, n, name_list(kRuntimeNames));
  if (n.s == "automatic") {
    out = JsxRuntime::Automatic;
    return ok();
  }
  if (n.s == "classic") {
    out = JsxRuntime::Classic;
    return ok();
  }
  return r.fail(n, Reader::At::Last,
                "unknown variant `" + n.s + "`, expected " + name_list(kRuntimeNames));
}

QUARN_SPEC_READER(RefreshOptions, kRefresh)

St read_value(Reader& r, const Node& n, BoolOrRefresh& out) {
  return read_untagged(r, n, "BoolOrRefresh", [&](Reader& rr) {
    if (n.is_bool()) {
      // true stands for refresh with default options and false for none, so on holds a value
      // exactly when refresh is wanted. {} has the effect of true, since all its fields have
      // defaults.
      out.on = n.b ? std::optional<RefreshOptions>(RefreshOptions{}) : std::nullopt;
      return true;
    }
    RefreshOptions opts;
    if (!attempt(rr, [&](Reader& x) { return read_value(x, n, opts); })) return false;
    out.on = std::move(opts);
    return true;
  });
}

QUARN_SPEC_READER(ReactOptions, kReact)
QUARN_SPEC_READER(ConstModulesConfig, kConstModules)

St read_value(Reader& r, const Node& n, GlobalInliningPassEnvs& out) {
  return read_untagged(r, n, "GlobalInliningPassEnvs", [&](Reader&) {
    if (n.is_array()) {
      GlobalInliningPassEnvs v;
      // Cleared so that only the items given count, whatever list the type starts out with.
      v.list.clear();
      for (const Node& item : n.items) {
        if (!item.is_string()) return false;
        // Keeps the first of equal names and their order: ["A", "B", "A"] gives A, B. Each item is
        // compared with the whole list so far, so the cost grows with the square of its length.
        bool dup = false;
        for (auto& s : v.list) dup = dup || s == item.s;
        if (!dup) v.list.push_back(item.s);
      }
      out = std::move(v);
      return true;
    }
    // The map form sets is_map and leaves the list empty, so code using the result must look at
    // is_map first. Values have to be strings too: {"A": 1} matches neither form.
    if (n.is_object()) {
      GlobalInliningPassEnvs v;
      v.is_map = true;
      v.list.clear();
      for (const Member& m : n.members) {
        if (!m.value.is_string()) return false;
        v.map.set(m.key, m.value.s);
      }
      out = std::move(v);
      return true;
    }
    return false;
  });
}

QUARN_SPEC_READER(GlobalPassOption, kGlobalPass)
QUARN_SPEC_READER(SimplifyJsonOption, kSimplifyJson)

St read_value(Reader& r, const Node& n, SimplifyOption& out) {
  return read_untagged(r, n, "SimplifyOption", [&](Reader& rr) {
    if (n.is_bool()) {
      // The first member marks the bool form. The object form below fills record and leaves that
      // mark and the bool at their defaults.
      out = SimplifyOption{true, n.b, {}};
      return true;
    }
    SimplifyOption v;
    if (!attempt(rr, [&](Reader& x) { return read_value(x, n, v.record); })) return false;
    out = v;
    return true;
  });
}

QUARN_SPEC_READER(JsonifyOption, kJsonify)
QUARN_SPEC_READER(OptimizerConfig, kOptimizer)
QUARN_SPEC_READER(HiddenTransformConfig, kHidden)
QUARN_SPEC_READER(RegeneratorConfig, kRegenerator)
St read_value(Reader& r, const Node& n, DecoratorVersion& out) {
  return read_enum(r, n, out, kDecoratorVersions);
}
QUARN_SPEC_READER(TransformConfig, kTransform)

}  // namespace quarn::options
