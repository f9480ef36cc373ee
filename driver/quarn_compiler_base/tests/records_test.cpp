/*
 * Pins down how JSON becomes option records, by accepted form, resulting value and exact rejection
 * message. A typical test first runs a table through check_cases, where a row holds a text, the
 * expected outcome ("ok" or a message) and often the set of roads it applies to, then reads good
 * texts with read_ok and looks at the fields. The three roads (text, buffered, tree) may disagree
 * about the same input, so such a text has one row per group of roads. outcome() gives the result
 * of a single road and, for text, also the line and column. The messages are compared word for
 * word, so rewording one or reordering a field list breaks rows here.
 */
#include "quarn/compiler_base/records.h"

#include <gtest/gtest.h>

#include "helpers.h"
#include "quarn/common/trace.h"
#include "quarn/compiler_base/config.h"

namespace quarn::options {
namespace {

using namespace testing;

TEST(Syntax, FormsAndRejections) {
  // Rows state messages without a place, even where the text road is included; the place is
  // checked separately through outcome(). Two spellings of one field, such as importAttributes and
  // importAssertions, collide on all roads because the keys differ. The same key written twice is
  // listed as a duplicate for text and buffered only. In the array form the tag is not counted:
  // "ecmascript" plus eleven switches is reported as length 11 against 10.
  check_cases<Syntax>({
      {R"({"syntax": "typescript", "tsx": true, "jsx": true})", "ok"},
      {R"({"jsx": true})", "missing field `syntax`"},
      {R"({})", "missing field `syntax`"},
      {R"([])", "missing field `syntax`"},
      {R"({"syntax": "TypeScript"})",
       "unknown variant `TypeScript`, expected `ecmascript` or `typescript`", kAll},
      {R"({"syntax": 2})", "invalid value: integer `2`, expected variant index 0 <= i < 2", kAll},
      {R"({"syntax": true})", "invalid type: boolean `true`, expected variant identifier", kAll},
      {R"({"syntax": -1})", "invalid type: integer `-1`, expected variant identifier"},
      {R"({"syntax": "ecmascript", "syntax": "ecmascript"})", "duplicate field `syntax`",
       kText | kBuffered},
      {R"({"syntax": "ecmascript", "jsx": 1})", "invalid type: integer `1`, expected a boolean",
       kAll},
      {R"({"syntax": "ecmascript", "jsx": null})", "invalid type: null, expected a boolean"},
      {R"({"syntax": "ecmascript", "importAttributes": true, "importAssertions": false})",
       "duplicate field `importAttributes`", kAll},
      {R"(["ecmascript", true, true, true, true, true, true, true, true, true, true, true])",
       "invalid length 11, expected 10 elements in sequence", kAll},
      {R"(["typescript", true, true, true])", "invalid length 3, expected 2 elements in sequence",
       kAll},
      {R"("typescript")",
       "invalid type: string \"typescript\", expected internally tagged enum Syntax", kAll},
  });
  // The tag may stand after other keys and may be an index: 1 picks typescript. "Jsx" differs in
  // case from the known key, so it counts as unknown and its value 5 is never checked as a
  // boolean.
  Syntax ts = read_ok<Syntax>(R"({"tsx": true, "syntax": 1, "Jsx": 5})");
  EXPECT_TRUE(ts.typescript());
  EXPECT_TRUE(ts.ts.tsx);
  // importAssertions is a second spelling that fills import_attributes.
  Syntax es = read_ok<Syntax>(R"({"syntax": "ecmascript", "importAssertions": true})");
  EXPECT_TRUE(es.es.import_attributes);
  // In the array form the switches follow the tag by position, so the first element after
  // "typescript" is tsx.
  EXPECT_EQ(read_ok<Syntax>(R"(["typescript", true])").ts.tsx, true);
  // Missing trailing elements take their defaults, and an ecmascript tag with nothing else equals
  // a default-made Syntax.
  EXPECT_EQ(read_ok<Syntax>(R"(["ecmascript"])"), Syntax{});
}

TEST(Syntax, TextRoadPlacesTagErrorsAtTheTagAndOthersAfterTheValue) {
  // Column 14 is the closing quote of "x": the brace is column 1, the key takes 2 to 9, the colon
  // and space 10 and 11, and the value 12 to 14.
  EXPECT_EQ(outcome<Syntax>("{\"syntax\": \"x\"}", Road::Text),
            "unknown variant `x`, expected `ecmascript` or `typescript` at line 1 column 14");
  // The switches are read from the buffered rest: the place is after the value.
  EXPECT_EQ(outcome<Syntax>("{\"syntax\": \"ecmascript\",\n \"jsx\": 1}", Road::Text),
            "invalid type: integer `1`, expected a boolean at line 2 column 11");
}

TEST(EsVersion, TextsAndRejections) {
  // Case does not matter, but blanks do: " es5" is refused with its leading space kept in the
  // message. The message repeats the text as written, so "ES2023" is not lowered in it.
  check_cases<EsVersion>({
      {R"("ES2020")", "ok"},
      {R"("Es2020")", "ok"},
      {R"("es6")", "ok"},
      {R"("es2023")", "Unknown ES version: es2023", kAll},
      {R"("ES2023")", "Unknown ES version: ES2023"},
      {R"(" es5")", "Unknown ES version:  es5"},
      {R"(2020)", "invalid type: integer `2020`, expected a string", kAll},
  });
  // es6 is another name for es2015 and gives the same enum value.
  EXPECT_EQ(read_ok<EsVersion>(R"("es6")"), EsVersion::Es2015);
  EXPECT_EQ(read_ok<EsVersion>(R"("ESNEXT")"), EsVersion::EsNext);
}

TEST(Transform, FormsAndRejections) {
  // The roads part in two places here. A repeated importPath is an error on text and buffered but
  // reads fine from a tree. An empty map as the content of a unit variant, as in {"2022-03": {}},
  // passes only on the buffered road. Unknown keys are refused by hidden and constModules but
  // skipped by regenerator, even when their value is a list.
  check_cases<TransformConfig>({
      {R"({})", "ok", kAll},
      {R"({"legacyDecorator": null})", "ok"},
      {R"({"legacyDecorator": 1})", "invalid type: integer `1`, expected a boolean", kAll},
      {R"({"hidden": null})", "invalid type: null, expected struct HiddenTransformConfig", kAll},
      {R"({"hidden": {"jest": true, "other": 1}})", "unknown field `other`, expected `jest`", kAll},
      {R"({"regenerator": {"importPath": "x", "other": [1, 2]}})", "ok", kAll},
      {R"({"regenerator": {"importPath": "a", "importPath": "b"}})", "duplicate field `importPath`",
       kText | kBuffered},
      {R"({"regenerator": {"importPath": "a", "importPath": "b"}})", "ok", kTree},
      {R"({"regenerator": null})", "invalid type: null, expected struct Config"},
      {R"({"decoratorVersion": {"2022-03": {}}})", "ok", kBuffered},
      {R"({"decoratorVersion": {"2022-03": {}}})", "invalid type: map, expected unit",
       kText | kTree},
      {R"({"decoratorVersion": {"2022-03": 1}})", "invalid type: integer `1`, expected unit", kAll},
      {R"({"decoratorVersion": "2022-3"})",
       "unknown variant `2022-3`, expected one of `2021-12`, `2022-03`, `2023-11`", kAll},
      {R"({"decoratorVersion": {}})", "invalid value: map, expected map with a single key"},
      {R"({"decoratorVersion": {"2022-03": null, "2023-11": null}})",
       "invalid value: map, expected map with a single key"},
      {R"({"decoratorVersion": 3})", "invalid type: integer `3`, expected string or map"},
      {R"({"constModules": {"globals": {"m": {"a": 1}}}})",
       "invalid type: integer `1`, expected a string", kAll},
      {R"({"constModules": {"globals": null}})", "invalid type: null, expected a map"},
      {R"({"constModules": {"x": 1}})", "unknown field `x`, expected `globals`"},
      {R"([null])", "invalid type: null, expected struct Options"},
  });
  // The array form takes at most one element per field, and an unknown key's
  // message names every field: both follow the field table, so a new field
  // needs no change here.
  const RecordSpec* spec = &config_spec();
  // Walks the field table from the root to jsc and then to transform, one level per key. The break
  // is needed because spec now points at the inner record while the loop still runs over the outer
  // one's fields.
  for (std::string_view key : {"jsc", "transform"})
    for (const FieldSpec& f : spec->fields)
      if (f.key == key) {
        spec = &f.members();
        break;
      }
  // A key that is not found leaves spec at the level it had reached. Checking the name stops the
  // test there, before the counts below are taken from the wrong record.
  ASSERT_EQ(spec->name, "TransformConfig");
  size_t n = spec->fields.size();
  // Each element a value its field takes (the records that refuse null get
  // an empty one), then one more.
  std::string fitting = "[";
  for (const FieldSpec& f : spec->fields) {
    // These three fields refuse null, so they get {} instead. Another field that refuses null has
    // to be named here too, or the fitting array would no longer read as "ok".
    bool record = f.key == "react" || f.key == "hidden" || f.key == "regenerator";
    fitting += std::string(fitting.size() > 1 ? ", " : "") + (record ? "{}" : "null");
  }
  // Built before fitting gets its closing bracket, so that both arrays share the same n elements
  // and this one has exactly one more.
  std::string too_long = fitting + ", null]";
  fitting += "]";
  // The length reported is the full length of the array, n + 1, not the position at which reading
  // stopped.
  std::string length = "invalid length " + std::to_string(n + 1) + ", expected ";
  EXPECT_EQ(outcome<TransformConfig>(too_long, Road::Buffered),
            length + std::to_string(n) + " elements in sequence");
  // The tree road words the same fault without the number of fields.
  EXPECT_EQ(outcome<TransformConfig>(too_long, Road::Tree), length + "fewer elements in array");
  // The text road stops after the last field and finds more text where the array should close.
  // Only the first 19 characters, the length of "trailing characters", are compared, which leaves
  // out the place.
  EXPECT_EQ(outcome<TransformConfig>(too_long, Road::Text).substr(0, 19), "trailing characters");
  EXPECT_EQ(outcome<TransformConfig>(fitting, Road::Buffered), "ok");
  for (Road road : {Road::Text, Road::Buffered, Road::Tree}) {
    std::string unknown = outcome<TransformConfig>(R"({"React": {}})", road);
    // 37 characters reach just into "expected one of", so the comparison ends before the list of
    // names, which the loop below checks key by key.
    EXPECT_EQ(unknown.substr(0, 37), "unknown field `React`, expected one o");
    // The backticks are part of the search, so a key that is only a piece of a longer key does not
    // count as found.
    for (const FieldSpec& f : spec->fields)
      EXPECT_NE(unknown.find("`" + std::string(f.key) + "`"), std::string::npos) << f.key;
  }
  TransformConfig def = read_ok<TransformConfig>("{}");
  // An empty object must give the same value as the default member initialisers; the two sources
  // of defaults are held together here.
  EXPECT_EQ(def, TransformConfig{});
  EXPECT_FALSE(def.legacy_decorator.has_value());
  // The fourth element is legacyDecorator. The record in first place is given as {} because it
  // refuses null, while the next two accept it.
  EXPECT_EQ(read_ok<TransformConfig>(R"([{}, null, null, true])").legacy_decorator, true);
  EXPECT_EQ(
      read_ok<TransformConfig>(R"({"decoratorVersion": {"2022-03": null}})").decorator_version,
      DecoratorVersion::V202203);
  // Unlike record fields, map keys may repeat. The later "m" replaces the earlier one whole
  // instead of merging with it, so only "b" is left and the size is 1.
  auto cm = read_ok<TransformConfig>(
      R"({"constModules": {"globals": {"m": {"a": "1"}, "m": {"b": "2"}}}})");
  ASSERT_TRUE(cm.const_modules);
  const auto* m = cm.const_modules->globals.find("m");
  ASSERT_TRUE(m);
  EXPECT_EQ(m->size(), 1u);
  EXPECT_TRUE(m->find("b"));
  // An empty importPath stays a present, empty string and is not turned into an absent one.
  EXPECT_EQ(
      read_ok<TransformConfig>(R"({"regenerator": {"importPath": ""}})").regenerator.import_path,
      std::optional<std::string>(""));
}

TEST(Optimizer, FormsAndRejections) {
  // For a value with several possible forms, the reasons why the single forms failed are dropped
  // and one general message remains: ["A", 1] does not mention the integer. jsonify has one form,
  // so its own messages come through. minCost takes whole numbers only, and 2.0 is refused like
  // 1.5 because it is written as floating point. A refused string is quoted with its escapes put
  // back.
  check_cases<OptimizerConfig>({
      {R"({"globals": {"envs": ["A", 1]}})",
       "data did not match any variant of untagged enum GlobalInliningPassEnvs", kAll},
      {R"({"globals": {"envs": null}})",
       "data did not match any variant of untagged enum GlobalInliningPassEnvs"},
      {R"({"globals": {"vars": null}})", "invalid type: null, expected a map", kAll},
      {R"({"globals": null})", "ok"},
      {R"({"simplify": {"preserveImportsWithSideEffects": null}})",
       "data did not match any variant of untagged enum SimplifyOption", kAll},
      {R"({"simplify": {"other": true}})",
       "data did not match any variant of untagged enum SimplifyOption"},
      {R"({"simplify": 1})", "data did not match any variant of untagged enum SimplifyOption"},
      {R"({"simplify": [true, true]})",
       "data did not match any variant of untagged enum SimplifyOption"},
      {R"({"jsonify": {"minCost": 1.5}})", "invalid type: floating point `1.5`, expected usize",
       kAll},
      {R"({"jsonify": {"minCost": 2.0}})", "invalid type: floating point `2.0`, expected usize"},
      {R"({"jsonify": {"minCost": "5"}})", "invalid type: string \"5\", expected usize"},
      {R"({"jsonify": {"minCost": "a\"b\\c\n\u0001"}})",
       R"(invalid type: string "a\"b\\c\n\u0001", expected usize)"},
      {R"({"jsonify": {"minCost": -1}})", "invalid value: integer `-1`, expected usize", kAll},
      {R"({"jsonify": {"mincost": 5}})", "unknown field `mincost`, expected `minCost`", kAll},
      {R"({"globals": {}, "globals": {}})", "duplicate field `globals`", kText | kBuffered},
      {R"({"x": 1})", "unknown field `x`, expected one of `globals`, `simplify`, `jsonify`"},
  });
  // Leaving envs out gives the default list of two names; writing an empty list, as checked next,
  // gives an empty one. The two must not be confused.
  auto g = read_ok<OptimizerConfig>(R"({"globals": {}})");
  ASSERT_TRUE(g.globals);
  EXPECT_EQ(g.globals->envs.list, (std::vector<std::string>{"NODE_ENV", "QUARN_ENV"}));
  EXPECT_TRUE(read_ok<OptimizerConfig>(R"({"globals": {"envs": []}})").globals->envs.list.empty());
  // An empty object selects the map form, which stays distinct from an empty list through is_map.
  auto map = read_ok<OptimizerConfig>(R"({"globals": {"envs": {}}})").globals->envs;
  EXPECT_TRUE(map.is_map);
  EXPECT_TRUE(map.map.empty());
  // The list behaves as a set: the second "A" is dropped.
  EXPECT_EQ(read_ok<OptimizerConfig>(R"({"globals": {"envs": ["A", "A"]}})").globals->envs.list,
            std::vector<std::string>{"A"});
  // A repeated key keeps its first position but takes the last value: a=1, b=2, a=3 ends as (a,
  // 3), (b, 2). The order of entries is part of what is checked.
  auto vars = read_ok<OptimizerConfig>(R"({"globals": {"vars": {"a": "1", "b": "2", "a": "3"}}})")
                  .globals->vars;
  ASSERT_EQ(vars.size(), 2u);
  EXPECT_EQ(vars.entries[0], (std::pair<std::string, std::string>{"a", "3"}));
  EXPECT_EQ(vars.entries[1].first, "b");
  EXPECT_EQ(read_ok<OptimizerConfig>(R"({"simplify": false})").simplify,
            (SimplifyOption{true, false, {}}));
  // An empty array and an empty object both read as the record form with all defaults, unlike the
  // bare false above.
  EXPECT_EQ(read_ok<OptimizerConfig>(R"({"simplify": []})").simplify, SimplifyOption{});
  EXPECT_EQ(read_ok<OptimizerConfig>(R"({"simplify": {}})").simplify, SimplifyOption{});
  // An array element goes to the record's field by position, so [false] differs from a bare false,
  // which selects the boolean form.
  EXPECT_FALSE(read_ok<OptimizerConfig>(R"({"simplify": [false]})")
                   .simplify->record.preserve_imports_with_side_effects);
  // A present but empty jsonify takes a minCost of 1024. An explicit 0 is kept as 0, and a missing
  // jsonify stays unset, so the default applies only once the record is there.
  EXPECT_EQ(read_ok<OptimizerConfig>(R"({"jsonify": {}})").jsonify->min_cost, 1024u);
  EXPECT_EQ(read_ok<OptimizerConfig>(R"({"jsonify": [0]})").jsonify->min_cost, 0u);
  EXPECT_FALSE(read_ok<OptimizerConfig>("{}").jsonify);
}

TEST(React, FormsAndRejections) {
  // useBuiltIns and useBuiltins fill one field, so giving both is a duplicate on all roads, and
  // the message names the second spelling. Both still appear in the list of expected names. A null
  // is fine for runtime but matches no form of refresh.
  check_cases<ReactOptions>({
      {R"({"runtime": null})", "ok"},
      {R"({"runtime": "Automatic"})",
       "unknown variant `Automatic`, expected `automatic` or `classic`", kAll},
      {R"({"runtime": 1})", "invalid type: integer `1`, expected `automatic` or `classic`"},
      {R"({"useBuiltIns": true, "useBuiltins": false})", "duplicate field `useBuiltins`", kAll},
      {R"({"refresh": null})", "data did not match any variant of untagged enum BoolOrRefresh",
       kAll},
      {R"({"refresh": "yes"})", "data did not match any variant of untagged enum BoolOrRefresh"},
      {R"({"refresh": {"other": 1}})",
       "data did not match any variant of untagged enum BoolOrRefresh"},
      {R"({"pragma": 1})", "invalid type: integer `1`, expected a string"},
      {R"({"x": 1})",
       "unknown field `x`, expected one of `runtime`, `importSource`, `pragma`, `pragmaFrag`, "
       "`throwIfNamespace`, `development`, `useBuiltIns`, `useBuiltins`, `useSpread`, `refresh`",
       kAll},
      {R"(true)", "invalid type: boolean `true`, expected struct Options", kAll},
  });
  EXPECT_EQ(read_ok<ReactOptions>("{}"), ReactOptions{});
  EXPECT_EQ(read_ok<ReactOptions>(R"({"useBuiltIns": true})").use_builtins, true);
  // true and an empty array both mean refresh with its default names, while false leaves it unset.
  // Callers can therefore test refresh.on alone.
  EXPECT_EQ(read_ok<ReactOptions>(R"({"refresh": true})").refresh.on, RefreshOptions{});
  EXPECT_EQ(read_ok<ReactOptions>(R"({"refresh": []})").refresh.on, RefreshOptions{});
  EXPECT_FALSE(read_ok<ReactOptions>(R"({"refresh": false})").refresh.on);
  // Setting one name leaves the other at its default, so a partly filled record is still complete.
  auto reg = read_ok<ReactOptions>(R"({"refresh": {"refreshReg": "reg"}})").refresh.on;
  ASSERT_TRUE(reg);
  EXPECT_EQ(reg->refresh_reg, "reg");
  EXPECT_EQ(reg->refresh_sig, "$RefreshSig$");
  // The array form fills runtime, then importSource; the fields after the last element stay unset.
  auto arr = read_ok<ReactOptions>(R"(["classic", "my-jsx"])");
  EXPECT_EQ(arr.runtime, JsxRuntime::Classic);
  EXPECT_EQ(arr.import_source, std::optional<std::string>("my-jsx"));
  EXPECT_FALSE(arr.pragma);
}

TEST(Module, FormsAndRejections) {
  // Shared by two expected messages, so that a change in the common field list is made once.
  const char* common_list =
      "expected one of `allowTopLevelThis`, `strict`, `strictMode`, `lazy`, `importInterop`, "
      "`exportInteropAnnotation`, `noInterop`, `ignoreDynamic`, `preserveImportMeta`, "
      "`resolveFully`";
  // These strings must outlive the check_cases call, since the rows hold only the pointers from
  // c_str().
  std::string moduleid = std::string("unknown field `moduleId`, ") + common_list;
  std::string foo = std::string("unknown field `foo`, ") + common_list;
  // Strictness depends on the type. es6 skips strict and globals without looking at them, systemjs
  // refuses strict, and commonjs refuses moduleId. With both an unknown foo and a bad strict, umd
  // reports the bad strict while commonjs reports foo. A repeated importInterop is a duplicate
  // even when the first one was null, so seeing the key counts, not having a value.
  check_cases<ModuleConfig>({
      {R"({"strictMode": false, "type": "commonjs"})", "ok", kAll},
      {R"({})", "missing field `type`", kAll},
      {R"({"strictMode": true})", "missing field `type`"},
      {R"("commonjs")",
       "invalid type: string \"commonjs\", expected internally tagged enum ModuleConfig", kAll},
      {R"({"type": "CommonJS"})",
       "unknown variant `CommonJS`, expected one of `commonjs`, `umd`, `amd`, `systemjs`, `es6`, "
       "`nodenext`",
       kAll},
      {R"({"type": 6})", "invalid value: integer `6`, expected variant index 0 <= i < 6", kAll},
      {R"({"type": null})", "invalid type: null, expected variant identifier"},
      {R"(["amd"])", "invalid type: sequence, expected struct Config", kAll},
      {R"({"type": "es6", "strict": true, "globals": 5})", "ok", kAll},
      {R"({"type": "systemjs", "strict": true})",
       "unknown field `strict`, expected `allowTopLevelThis` or `resolveFully`", kAll},
      {R"({"type": "amd", "globals": {}})", "unknown field `globals`", kAll},
      {R"({"type": "commonjs", "moduleId": "m"})", moduleid.c_str(), kAll},
      {R"({"type": "umd", "foo": 1, "strict": "x"})",
       "invalid type: string \"x\", expected a boolean", kAll},
      {R"({"type": "commonjs", "foo": 1, "strict": "x"})", foo.c_str(), kAll},
      {R"({"type": "umd", "globals": null})", "invalid type: null, expected a map", kAll},
      {R"({"type": "umd", "globals": {}, "globals": {}})", "duplicate field `globals`",
       kText | kBuffered},
      {R"({"type": "commonjs", "strict": null})", "invalid type: null, expected a boolean", kAll},
      {R"({"type": "commonjs", "importInterop": null, "importInterop": "node"})",
       "duplicate field `importInterop`", kText | kBuffered},
      {R"({"type": "commonjs", "importInterop": {"node": {}}})", "ok", kBuffered},
      {R"({"type": "commonjs", "importInterop": {"node": {}}})", "invalid type: map, expected unit",
       kTree},
      {R"({"type": "commonjs", "importInterop": "Node"})",
       "unknown variant `Node`, expected one of `quarn`, `node`, `none`", kAll},
      {R"({"type": "commonjs", "lazy": {}})",
       "data did not match any variant of untagged enum Lazy", kAll},
      {R"({"type": "commonjs", "lazy": {"patterns": [], "x": 1}})",
       "data did not match any variant of untagged enum Lazy"},
      {R"({"type": "commonjs", "lazy": null})",
       "data did not match any variant of untagged enum Lazy"},
      {R"({"type": "commonjs", "lazy": 1})",
       "data did not match any variant of untagged enum Lazy"},
      {R"(["commonjs", false, false, true, false, null, null, false, false, false, false, 1])",
       "invalid length 11, expected 10 elements in sequence", kAll},
      {R"({"type": "es6", "resolveFully": true, "resolveFully": true})",
       "duplicate field `resolveFully`", kText | kBuffered},
      {R"({"type": "es6", "x": 1, "type": "es6"})", "duplicate field `type`", kText | kBuffered},
  });
  ModuleConfig cjs = read_ok<ModuleConfig>(R"({"type": "commonjs"})");
  EXPECT_EQ(cjs.kind, ModuleConfig::Kind::CommonJs);
  // With only the type given, strict mode is on, the interop mode is Quarn and the export
  // annotation is off.
  EXPECT_TRUE(cjs.common.strict_mode);
  EXPECT_EQ(cjs.common.interop_mode(), ImportInterop::Quarn);
  EXPECT_FALSE(cjs.common.export_annotation());
  // The index counts in the order of the variant list: commonjs 0, umd 1, amd 2. The highest valid
  // index is 5, which is why 6 is refused in the table.
  EXPECT_EQ(read_ok<ModuleConfig>(R"({"type": 2})").kind, ModuleConfig::Kind::Amd);
  EXPECT_TRUE(read_ok<ModuleConfig>(R"(["commonjs", true])").common.allow_top_level_this);
  // For amd a null moduleId is accepted and means the same as leaving it out.
  EXPECT_FALSE(read_ok<ModuleConfig>(R"({"type": "amd", "moduleId": null})").amd.module_id);
  // globals is a map, so a repeated library name inside it is no error and the last value, "R",
  // wins. Repeating the globals key itself is an error, as the table shows.
  auto umd =
      read_ok<ModuleConfig>(R"({"type": "umd", "globals": {"react": "React", "react": "R"}})");
  EXPECT_EQ(*umd.umd.globals.find("react"), "R");
  // Wraps a JSON fragment in a commonjs config. The argument has to be valid JSON by itself, so a
  // string needs its own quotes.
  auto interop = [](const char* v) {
    return read_ok<ModuleConfig>(std::string(R"({"type": "commonjs", "importInterop": )") + v + "}")
        .common;
  };
  // "babel" is accepted as another name for Quarn, though the list in the error message does not
  // offer it.
  EXPECT_EQ(interop(R"("babel")").import_interop, ImportInterop::Quarn);
  EXPECT_EQ(interop(R"({"node": null})").import_interop, ImportInterop::Node);
  // Choosing node interop also turns on the export annotation, which is off in the default case
  // above.
  EXPECT_TRUE(interop(R"("node")").export_annotation());
  EXPECT_FALSE(interop("null").import_interop);
  // interop_mode() combines two settings: with importInterop left out, noInterop alone makes it
  // None.
  auto no_interop = read_ok<ModuleConfig>(R"({"type": "commonjs", "noInterop": true})").common;
  EXPECT_EQ(no_interop.interop_mode(), ImportInterop::None);
  auto lazy = [](const char* v) {
    return read_ok<ModuleConfig>(std::string(R"({"type": "commonjs", "lazy": )") + v + "}")
        .common.lazy;
  };
  EXPECT_EQ(lazy("true").kind, Lazy::Kind::Bool);
  // An empty array could also be an array form of the patterns record; it is read as the plain
  // list.
  EXPECT_EQ(lazy("[]").kind, Lazy::Kind::List);
  EXPECT_EQ(lazy(R"(["react"])").list, std::vector<std::string>{"react"});
  EXPECT_EQ(lazy(R"({"patterns": ["^react"]})").patterns[0]->pattern(), "^react");
  // The outer array is the patterns record in its array form and the inner one is its list of
  // patterns. A single level, ["react"], would be a list of exact names.
  EXPECT_EQ(lazy(R"([["^react"]])").kind, Lazy::Kind::Patterns);
  // With true, a relative path such as "./util" is not lazy, but the empty string is. A list wants
  // the exact name, so "react" does not cover "react-dom". A pattern may match any part unless
  // anchored, so "react" does cover it and "^react$" does not. One matching pattern is enough:
  // "xyz" passes through "^x" although "^r" fails.
  struct {
    const char* lazy;
    const char* source;
    bool is_lazy;
  } uses[] = {
      {"true", "react", true},
      {"true", "./util", false},
      {"true", "", true},
      {"false", "react", false},
      {R"(["react"])", "react", true},
      {R"(["react"])", "react-dom", false},
      {R"({"patterns": ["react"]})", "react-dom", true},
      {R"({"patterns": ["^r", "^x"]})", "xyz", true},
      {R"({"patterns": ["^react$"]})", "react-dom", false},
  };
  for (auto& u : uses)
    EXPECT_EQ(lazy(u.lazy).matches(u.source), u.is_lazy) << u.lazy << " " << u.source;
}

TEST(PresetEnv, FormsAndRejections) {
  // Unknown keys are skipped here, so a misspelt option gives no error. Null is accepted for mode
  // but not for debug, exclude or path. A second mode is a duplicate even if both are null. The
  // full array form has 13 elements, and the 14th triggers a message that differs between buffered
  // and tree.
  check_cases<PresetEnvConfig>({
      {R"({})", "ok", kAll},
      {R"([])", "ok", kAll},
      {R"({"mode": {"usage": {}}})", "ok", kBuffered},
      {R"({"mode": {"usage": {}}})", "invalid type: map, expected unit", kTree | kText},
      {R"({"mode": "Usage"})", "unknown variant `Usage`, expected `usage` or `entry`", kAll},
      {R"({"mode": {"usage": 1}})", "invalid type: integer `1`, expected unit", kAll},
      {R"({"mode": 1})", "invalid type: integer `1`, expected string or map"},
      {R"({"mode": "entry", "mode": null})", "duplicate field `mode`", kText | kBuffered},
      {R"({"mode": null, "mode": null})", "duplicate field `mode`", kText | kBuffered},
      {R"({"unknownKey": [1, 2, 3], "loose": true})", "ok", kAll},
      {R"({"debug": null})", "invalid type: null, expected a boolean", kAll},
      {R"({"exclude": [1]})", "data did not match any variant of untagged enum FeatureOrModule",
       kAll},
      {R"({"exclude": null})", "invalid type: null, expected a sequence", kAll},
      {R"({"skip": [1]})", "invalid type: integer `1`, expected a string"},
      {R"({"coreJs": "3.x.y"})", "invalid type: string \"3.x.y\", expected a browser version",
       kAll},
      {R"({"coreJs": "3.x"})", "invalid type: string \"3.x\", expected a browser version"},
      {R"({"coreJs": true})", "invalid type: boolean `true`, expected a browser version"},
      {R"({"path": 1})", "invalid type: integer `1`, expected path string"},
      {R"({"path": null})", "invalid type: null, expected path string"},
      {R"({"targets": true})", "data did not match any variant of untagged enum Targets", kAll},
      {R"(1)", "invalid type: integer `1`, expected struct Config"},
      {R"([null, false, false, false, [], [], [], null, null, "/", false, false, false, 1])",
       "invalid length 14, expected 13 elements in sequence", kBuffered},
      {R"([null, false, false, false, [], [], [], null, null, "/", false, false, false, 1])",
       "invalid length 14, expected fewer elements in array", kTree},
  });
  auto def = read_ok<PresetEnvConfig>("{}");
  EXPECT_FALSE(def.mode);
  // path is filled in even when it is not given, so later code can count on it not being empty.
  EXPECT_FALSE(def.path.empty());
  EXPECT_EQ(read_ok<PresetEnvConfig>(R"({"mode": {"usage": null}})").mode, PolyfillMode::Usage);
  // A text that is a known feature name becomes a feature; other text is kept as a module name
  // without an error. The match is by exact case, so "Transform-classes" falls through to a
  // module, and the older prefix in "proposal-class-properties" is accepted and leads to
  // transform-class-properties.
  auto inc =
      read_ok<PresetEnvConfig>(
          R"({"include": ["transform-classes", "es.array.at", "proposal-class-properties", "Transform-classes"]})")
          .include;
  ASSERT_EQ(inc.size(), 4u);
  EXPECT_TRUE(inc[0].is_feature);
  EXPECT_EQ(kFeatureNames[inc[0].feature], "transform-classes");
  // A module entry carries feature 0, which is also a valid index, so is_feature has to be checked
  // before feature is used.
  EXPECT_EQ(inc[1], (FeatureOrModule{false, 0, "es.array.at"}));
  EXPECT_EQ(kFeatureNames[inc[2].feature], "transform-class-properties");
  EXPECT_FALSE(inc[3].is_feature);
  // core_js is optional and is dereferenced without a check, so this helper is only for texts that
  // set it. The Version is returned by value, as the config it comes from is a temporary.
  auto core = [](const char* v) {
    return *read_ok<PresetEnvConfig>(std::string(R"({"coreJs": )") + v + "}").core_js;
  };
  // Missing parts are filled with zero: "3.38" is 3.38.0, and 3 as a number or as a string is
  // 3.0.0.
  EXPECT_EQ(core(R"("3.38")"), (Version{3, 38, 0}));
  EXPECT_EQ(core("3"), (Version{3, 0, 0}));
  EXPECT_EQ(core(R"("3")"), (Version{3, 0, 0}));
  EXPECT_EQ(core(R"("3.38.1")"), (Version{3, 38, 1}));
  // A number is taken modulo 2^32 and not refused when negative, so -1 becomes 4294967295 as the
  // major version.
  EXPECT_EQ(core("-1"), (Version{4294967295u, 0, 0}));
  // The pre-release and build parts are accepted but not stored, so this equals plain 1.2.3.
  EXPECT_EQ(core(R"("1.2.3-beta.1+build")"), (Version{1, 2, 3}));
  // Nine of the 13 elements are given. The tenth would be path, so its non-empty default must
  // still be filled in when the array ends early.
  auto nine =
      read_ok<PresetEnvConfig>(R"(["entry", true, false, false, [], [], [], null, "defaults"])");
  EXPECT_EQ(nine.mode, PolyfillMode::Entry);
  EXPECT_TRUE(nine.debug);
  EXPECT_TRUE(nine.targets);
  EXPECT_FALSE(nine.path.empty());
}

TEST(Targets, FormsInTheirOrder) {
  auto t = [](const char* json) { return read_ok<Targets>(json); };
  // Query forms are strings and lists of strings. An empty list fits several forms and is read as
  // a query, as checked below.
  EXPECT_EQ(t(R"("defaults")").query, (Query{false, "defaults", {}}));
  EXPECT_EQ(t(R"(["> 1%", "not dead"])").query.list,
            (std::vector<std::string>{"> 1%", "not dead"}));
  EXPECT_EQ(t("[]").kind, Targets::Kind::Query);
  EXPECT_EQ(t(R"({"esmodules": true})").kind, Targets::Kind::EsModules);
  // A boolean esmodules decides the form even when it is false and browsers are named beside it,
  // so the chrome entry plays no part in choosing it.
  auto es = t(R"({"esmodules": false, "chrome": "61"})");
  EXPECT_EQ(es.kind, Targets::Kind::EsModules);
  EXPECT_FALSE(es.esmodules);
  // A one-element array holding a boolean is the array form of the esmodules record.
  EXPECT_TRUE(t("[true]").esmodules);
  // A text in place of the boolean rules out the esmodules form, and the object ends as a map in
  // which "esmodules" is treated like a browser name with a query.
  auto yes = t(R"({"esmodules": "yes"})");
  EXPECT_EQ(yes.kind, Targets::Kind::HashMap);
  EXPECT_EQ(yes.map.find("esmodules")->query.single, "yes");
  // Strings and plain numbers can be mixed. The slots are fixed by browser: chrome is 0, safari 12
  // and ios 14, so reordering the browsers changes these indexes.
  auto v = t(R"({"chrome": "61", "ios": 12})");
  EXPECT_EQ(v.kind, Targets::Kind::Versions);
  EXPECT_EQ(v.versions.versions[0], (Version{61, 0, 0}));
  EXPECT_EQ(v.versions.versions[14], (Version{12, 0, 0}));
  EXPECT_EQ(t(R"({"chrome": "61.5.2"})").versions.versions[0], (Version{61, 5, 2}));
  EXPECT_EQ(t(R"({"safari": "13.1"})").versions.versions[12], (Version{13, 1, 0}));
  // Null means the same as not naming the browser: the result equals an empty BrowserData.
  EXPECT_EQ(t(R"({"chrome": null})").versions, BrowserData{});
  EXPECT_EQ(t("{}").kind, Targets::Kind::Versions);
  // Browser names must match in case. "Chrome" is not one of the fixed slots, so the object
  // becomes a map and "61" is kept as query text and not parsed.
  auto cap = t(R"({"Chrome": "61"})");
  EXPECT_EQ(cap.kind, Targets::Kind::HashMap);
  EXPECT_EQ(cap.map.find("Chrome")->query.single, "61");
  // One value that is no version moves the whole object to the map form, so chrome, which would
  // have been version 61 by itself, becomes a query as well.
  auto mixed = t(R"({"chrome": "61", "firefox": "> 60"})");
  EXPECT_EQ(mixed.kind, Targets::Kind::HashMap);
  EXPECT_TRUE(mixed.map.find("chrome")->is_query);
  EXPECT_EQ(t(R"({"node": 14})").kind, Targets::Kind::Versions);
  // node has a slot but nodejs does not. In the map form a number is still stored as a version,
  // while a string becomes a query.
  auto nodejs = t(R"({"nodejs": 14})");
  EXPECT_FALSE(nodejs.map.find("nodejs")->is_query);
  EXPECT_EQ(nodejs.map.find("nodejs")->version, (Version{14, 0, 0}));
  EXPECT_EQ(t(R"({"chrome": "61.x"})").kind, Targets::Kind::HashMap);
  // Array elements go to the slots by position, and null skips one: 50 lands in slot 2.
  auto arr = t("[61, null, 50]");
  EXPECT_EQ(arr.versions.versions[0], (Version{61, 0, 0}));
  EXPECT_EQ(arr.versions.versions[2], (Version{50, 0, 0}));
  // The fraction is dropped and not read as a minor version: 61.5 gives 61.0.0, whereas the text
  // "61.5.2" above keeps its parts.
  EXPECT_EQ(t("[61.5]").versions.versions[0], (Version{61, 0, 0}));
  // A repeated browser does not fit the versions form. The map form accepts it, and the last
  // value, "62", stays.
  auto rep = t(R"({"chrome": "61", "chrome": "62"})");
  EXPECT_EQ(rep.kind, Targets::Kind::HashMap);
  EXPECT_EQ(rep.map.find("chrome")->query.single, "62");
  std::string many = "[";
  // Makes an array of 27 ones, which no form accepts, although short arrays of numbers are read as
  // versions.
  for (int k = 0; k < 27; ++k) many += k ? ",1" : "1";
  many += "]";
  check_cases<Targets>({
      {R"({"chrome": true})", "data did not match any variant of untagged enum Targets", kAll},
      {"true", "data did not match any variant of untagged enum Targets"},
      {"12", "data did not match any variant of untagged enum Targets"},
      {R"({"foo": null})", "data did not match any variant of untagged enum Targets"},
      {many.c_str(), "data did not match any variant of untagged enum Targets"},
  });
}

TEST(Lints, FormsAndRejections) {
  // A rule is an array of a level and an options slot that holds nothing, so a bare "error" is
  // refused, and so are options with content. The level text is exact: "warn" and "Error" both
  // fail. The numbers 300 and -1 are refused while 2 is accepted below. An unknown rule is
  // skipped, but a known one under both of its spellings is a duplicate.
  check_cases<LintConfig>({
      {R"({"no-new-object": "error"})",
       "invalid type: string \"error\", expected tuple struct RuleConfig", kAll},
      {R"({"no-new-object": ["warn"]})",
       "data did not match any variant of untagged enum LintRuleLevel", kAll},
      {R"({"no-new-object": ["Error"]})",
       "data did not match any variant of untagged enum LintRuleLevel"},
      {R"({"no-new-object": [300]})",
       "data did not match any variant of untagged enum LintRuleLevel"},
      {R"({"no-new-object": [-1]})",
       "data did not match any variant of untagged enum LintRuleLevel"},
      {R"({"no-new-object": [true]})",
       "data did not match any variant of untagged enum LintRuleLevel"},
      {R"({"no-new-object": ["off", {"allow": true}]})", "invalid type: map, expected unit", kAll},
      {R"({"no-new-object": ["off", {}]})", "ok", kBuffered},
      {R"({"no-new-object": ["off", {}]})", "invalid type: map, expected unit", kTree | kText},
      {R"({"no-new-object": ["off"], "no-such-rule": ["error"]})", "ok", kAll},
      {R"({"no-new-object": ["off"], "noNewObject": ["off"]})", "duplicate field `no-new-object`",
       kAll},
      {R"({"no-new-object": null})", "invalid type: null, expected tuple struct RuleConfig", kAll},
      {R"({"no-new-object": ["off", null, null]})",
       "invalid length 3, expected 2 elements in sequence", kBuffered},
      {R"({"no-new-object": ["off", null, null]})",
       "invalid length 3, expected fewer elements in array", kTree},
      {R"([[], []])", "invalid length 2, expected 1 element in sequence", kBuffered},
      {R"("x")", "invalid type: string \"x\", expected struct LintConfig"},
  });
  auto level = [](const char* json) { return read_ok<LintConfig>(json).no_new_object.level; };
  // Both spellings of the rule, with and without the null second element, lead to the same level.
  EXPECT_EQ(level(R"({"no-new-object": ["error"]})"), level(R"({"noNewObject": ["error", null]})"));
  EXPECT_EQ(level(R"({"no-new-object": ["error"]})").reaction, LintRuleReaction::Error);
  // A numeric level is stored as the number with reaction left at Off. Code that reads reaction
  // without looking at kind would take level 2 for a disabled rule.
  EXPECT_EQ(level(R"({"no-new-object": [2]})"),
            (LintRuleLevel{LintRuleLevel::Kind::Numeric, LintRuleReaction::Off, 2}));
  // A null level and a missing one both count as unspecified, which is kept apart from "off".
  EXPECT_EQ(level(R"({"no-new-object": [null]})").kind, LintRuleLevel::Kind::Unspecified);
  EXPECT_EQ(level(R"({"no-new-object": []})").kind, LintRuleLevel::Kind::Unspecified);
  // A named level may also be written as an object with one key and null, like the other unit
  // variants.
  EXPECT_EQ(level(R"({"no-new-object": [{"warning": null}]})").reaction, LintRuleReaction::Warning);
}

TEST(Experimental, FormsAndRejections) {
  // A plugin is a pair and both parts are required: short arrays are an error here and are not
  // filled with defaults. The unknown-field message lists seven keys but the array form allows six
  // elements, because keepImportAssertions and keepImportAttributes are one field.
  check_cases<JscExperimental>({
      {R"({"keepImportAttributes": true, "keepImportAssertions": false})",
       "duplicate field `keepImportAttributes`", kAll},
      {R"({"plugins": [["my-plugin"]]})",
       "invalid length 1, expected tuple struct PluginConfig with 2 elements", kAll},
      {R"({"plugins": [[]]})",
       "invalid length 0, expected tuple struct PluginConfig with 2 elements", kAll},
      {R"({"plugins": ["my-plugin"]})",
       "invalid type: string \"my-plugin\", expected tuple struct PluginConfig", kAll},
      {R"({"plugins": [{}]})", "invalid type: map, expected tuple struct PluginConfig"},
      {R"({"plugins": [[1, {}]]})", "invalid type: integer `1`, expected a string", kAll},
      {R"({"plugins": [["a", 1, 2]]})", "invalid length 3, expected 2 elements in sequence",
       kBuffered},
      {R"({"plugins": [["a", 1, 2]]})", "invalid length 3, expected fewer elements in array",
       kTree},
      {R"({"plugins": 1})", "invalid type: integer `1`, expected a sequence"},
      {R"({"cacheRoot": 1})", "invalid type: integer `1`, expected a string"},
      {R"({"plugin": []})",
       "unknown field `plugin`, expected one of `plugins`, `keepImportAssertions`, "
       "`keepImportAttributes`, `emitAssertForImportAttributes`, `cacheRoot`, "
       "`disableBuiltinTransformsForInternalTesting`, `emitIsolatedDts`",
       kAll},
      {R"([null, null, null, null, null, null, null])",
       "invalid length 7, expected 6 elements in sequence", kBuffered},
      {R"(1)", "invalid type: integer `1`, expected struct JscExperimental"},
  });
  EXPECT_EQ(read_ok<JscExperimental>(R"({"keepImportAssertions": true})").keep_import_attributes,
            true);
  // An empty plugin list is present but empty, while null leaves the list unset.
  EXPECT_TRUE(read_ok<JscExperimental>(R"({"plugins": []})").plugins->empty());
  EXPECT_FALSE(read_ok<JscExperimental>(R"({"plugins": null})").plugins);
  auto exp = read_ok<JscExperimental>(R"({"plugins": [["my-plugin", {"a": 1}], ["b", null]]})");
  // Must hold before the reference below is taken, since reading an empty optional is undefined.
  ASSERT_TRUE(exp.plugins.has_value());
  const std::vector<PluginConfig>& p = *exp.plugins;
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].name, "my-plugin");
  // The plugin's config is kept as the JSON it was given, without being checked against any
  // record. A null config is kept as null too, as the second entry shows.
  EXPECT_EQ(json::to_string(p[0].config), R"({"a":1})");
  EXPECT_TRUE(p[1].config.is_null());
}

TEST(Output, FormsAndRejections) {
  // charset accepts null and preamble does not. A variant can be written as a text or as an object
  // with exactly one key, so naming both ascii and utf8 fails even though each is valid.
  check_cases<JscOutputConfig>({
      {R"({"charset": "ASCII"})", "unknown variant `ASCII`, expected `utf8` or `ascii`", kAll},
      {R"({"charset": {"ascii": null, "utf8": null}})",
       "invalid value: map, expected map with a single key", kAll},
      {R"({"charset": {"ascii": 1}})", "invalid type: integer `1`, expected unit", kAll},
      {R"({"charset": {"ascii": {}}})", "ok", kBuffered},
      {R"({"charset": {"ascii": {}}})", "invalid type: map, expected unit", kText | kTree},
      {R"({"charset": true})", "invalid type: boolean `true`, expected string or map"},
      {R"({"preamble": null})", "invalid type: null, expected a string", kAll},
      {R"({"charset": "utf8", "minify": true})",
       "unknown field `minify`, expected `charset` or `preamble`", kAll},
      {R"([null, "", 1])", "invalid length 3, expected 2 elements in sequence", kBuffered},
  });
  // The short form and the one-key object must give equal values.
  EXPECT_EQ(read_ok<JscOutputConfig>(R"({"charset": "ascii"})"),
            read_ok<JscOutputConfig>(R"({"charset": {"ascii": null}})"));
  EXPECT_FALSE(read_ok<JscOutputConfig>(R"({"charset": null})").charset);
  EXPECT_EQ(read_ok<JscOutputConfig>("[]"), JscOutputConfig{});
}

TEST(Assumptions, FormsAndRejections) {
  std::string all23 = "[", all24;
  // The bracket is left open until the longer array has been copied from it: 23 elements for the
  // one, 24 for the other. Both strings outlive the table, which holds pointers into all24.
  for (int k = 0; k < 23; ++k) all23 += k ? ",true" : "true";
  all24 = all23 + ",true]";
  all23 += "]";
  // Flags accept neither null nor numbers. The 24-element array appears three times because each
  // road words the excess in its own way, and text stops at the surplus element with "trailing
  // characters".
  check_cases<Assumptions>({
      {R"({"pure_getters": true})",
       "unknown field `pure_getters`, expected one of `arrayLikeIsIterable`, `constantReexports`, "
       "`constantSuper`, `enumerableModuleMeta`, `ignoreFunctionLength`, `ignoreFunctionName`, "
       "`ignoreToPrimitiveHint`, `iterableIsArray`, `mutableTemplateObject`, `noClassCalls`, "
       "`noDocumentAll`, `noIncompleteNsImportDetection`, `noNewArrows`, `objectRestNoSymbols`, "
       "`privateFieldsAsProperties`, `pureGetters`, `setClassMethods`, `setComputedProperties`, "
       "`setPublicClassFields`, `setSpreadProperties`, `skipForOfIteratorClosing`, "
       "`superIsCallableConstructor`, `tsEnumIsReadonly`",
       kAll},
      {R"({"pureGetters": 1})", "invalid type: integer `1`, expected a boolean", kAll},
      {R"({"pureGetters": null})", "invalid type: null, expected a boolean"},
      {"true", "invalid type: boolean `true`, expected struct Assumptions", kAll},
      {R"({"constantSuper": true, "constantSuper": false})", "duplicate field `constantSuper`",
       kText | kBuffered},
      {all24.c_str(), "invalid length 24, expected 23 elements in sequence", kBuffered},
      {all24.c_str(), "invalid length 24, expected fewer elements in array", kTree},
      {all24.c_str(), "trailing characters", kText},
  });
  auto a = read_ok<Assumptions>(R"({"noDocumentAll": true, "pureGetters": true})");
  EXPECT_TRUE(a.get("noDocumentAll"));
  // Flags are indexed by the order of the names in the message above, counted from 0:
  // noDocumentAll is 10 and pureGetters 15. Inserting a name in the middle shifts those after it.
  EXPECT_TRUE(a.flags[15]);
  // A count of two shows that no other flag was touched.
  EXPECT_EQ(std::count(a.flags.begin(), a.flags.end(), true), 2);
  auto all = read_ok<Assumptions>(all23);
  EXPECT_EQ(std::count(all.flags.begin(), all.flags.end(), true), 23);
  EXPECT_TRUE(read_ok<Assumptions>("[true]").flags[0]);
}

TEST(CssInJs, EmotionAndStyledComponentsTexts) {
  // Emotion options have no defaults in the array form: one element is refused, while all five,
  // mostly null, are accepted. An import entry can be an object or an array, and the array form
  // needs a second level. ["base-lib", "css"] fails because the entry's first element must itself
  // be the pair, as in [["base-lib", "css"]].
  struct {
    const char* text;
    bool emotion_ok;
  } emotion[] = {
      {"{}", true},
      {"null", false},
      {R"({"enabled": true, "extra": [1, 2]})", true},
      {R"({"enabled": true, "enabled": false})", false},
      {"[true]", false},
      {"[true, null, null, null, null]", true},
      {"{} x", false},
      {R"({"importMap": {"my-lib": {"myStyled": {"canonicalImport": ["base-lib", "default"]}}}})",
       true},
      {R"({"importMap": {"my-lib": {"x": {}}}})", false},
      {R"({"importMap": {"my-lib": {"x": {"canonicalImport": ["a"]}}}})", false},
      {R"({"importMap": {"my-lib": {"x": ["base-lib", "css"]}}})", false},
      {R"({"importMap": {"my-lib": {"x": [["base-lib", "css"]]}}})", true},
  };
  for (auto& c : emotion) {
    auto res = read_emotion_options(c.text);
    EXPECT_EQ(res.is_ok(), c.emotion_ok) << c.text;
    if (!res) {
      // The public reader replaces the detailed reason with one fixed text. The checks below
      // therefore go through outcome() to see which rule was broken.
      EXPECT_EQ(res.error(), "invalid emotion options");
    }
  }
  // The text has six characters, so column 7 is the place just after the closing bracket: the
  // length is judged once the array has ended.
  EXPECT_EQ(outcome<EmotionOptions>("[true]", Road::Text),
            "invalid length 1, expected struct EmotionOptions with 5 elements at line 1 column 7");
  // The next three go one level deeper each time: an object without its field, an entry array with
  // no elements, and a pair with one element. The length messages name the type that was too
  // short.
  EXPECT_EQ(outcome<EmotionOptions>(R"({"importMap": {"l": {"x": {}}}})", Road::Buffered),
            "missing field `canonicalImport`");
  EXPECT_EQ(outcome<EmotionOptions>(R"({"importMap": {"l": {"x": []}}})", Road::Buffered),
            "invalid length 0, expected struct Config with 1 element");
  EXPECT_EQ(outcome<EmotionOptions>(R"({"importMap": {"l": {"x": [["a"]]}}})", Road::Buffered),
            "invalid length 1, expected tuple struct ImportItem with 2 elements");
  auto em = read_emotion_options(
      R"({"enabled": true, "importMap": {"my-lib": {"myStyled": {"canonicalImport": ["base-lib", "default"]}}}})");
  ASSERT_TRUE(em);
  EXPECT_EQ(em->enabled, true);
  EXPECT_FALSE(em->sourcemap);
  EXPECT_EQ(em->import_map->find("my-lib")->find("myStyled")->canonical_import,
            (ImportItem{"base-lib", "default"}));

  // Styled-components options do have defaults, so {} succeeds and equals a default-made config,
  // including "index" in the file names. An explicit empty list removes that default instead of
  // falling back to it.
  auto sc = read_styled_components_options("{}");
  ASSERT_TRUE(sc);
  EXPECT_EQ(*sc, StyledComponentsConfig{});
  EXPECT_EQ(sc->meaningless_file_names, std::vector<std::string>{"index"});
  EXPECT_TRUE(read_styled_components_options(R"({"meaninglessFileNames": []})")
                  ->meaningless_file_names.empty());
  // Here a short array is accepted, unlike for emotion: the first element is displayName and the
  // rest keep their defaults.
  EXPECT_FALSE(read_styled_components_options("[false]")->display_name);
  // Null for a boolean, an unknown key and text after the object all end in the same fixed
  // message.
  for (const char* bad : {R"({"ssr": null})", R"({"unknownKey": 1})", "{} 1"}) {
    auto res = read_styled_components_options(bad);
    ASSERT_FALSE(res) << bad;
    EXPECT_EQ(res.error(), "invalid styled components options");
  }
  // Column 4 is the closing quote of the key "x", so an unknown key is reported before its value
  // is read.
  EXPECT_EQ(outcome<StyledComponentsConfig>(R"({"x": 1})", Road::Text),
            "unknown field `x`, expected one of `displayName`, `ssr`, `fileName`, "
            "`meaninglessFileNames`, `namespace`, `topLevelImportPaths`, "
            "`transpileTemplateLiterals`, `minify`, `pure`, `cssProp` at line 1 column 4");
}

// The text road checks fields while it is still parsing, so the first trouble met in the text
// decides the message, whether it is a bad field or bad syntax. Parsing the whole text before
// checking the fields would change the first outcome below.
TEST(Engine, SyntaxErrorsComeInTextOrder) {
  // A fault in the text before the syntax error is the one reported...
  EXPECT_EQ(outcome<JscOutputConfig>(R"({"x": 1, "charset": )", Road::Text),
            "unknown field `x`, expected `charset` or `preamble` at line 1 column 4");
  // ...and a syntax error before any fault stops the reading.
  EXPECT_EQ(outcome<JscOutputConfig>(R"({"charset": "utf8" "x": 1})", Road::Text),
            "expected `,` or `}` at line 1 column 20");
  // An alternative buffers its whole value first: the syntax error inside wins.
  EXPECT_EQ(outcome<ReactOptions>(R"({"refresh": {"x": 1, ]})", Road::Text),
            "key must be a string at line 1 column 22");
  // A skipped value is still read through.
  EXPECT_EQ(outcome<LintConfig>(R"({"other": [1, }, "no-new-object": 1})", Road::Text),
            "expected value at line 1 column 15");
}

}  // namespace
}  // namespace quarn::options

namespace quarn::options {
namespace {

// Collects the warning messages that are sent while it is registered. Each is stored as a string
// of its own, so it can be read after the event is gone; events of other levels are dropped.
struct Warnings : TraceSubscriber {
  std::vector<std::string> seen;
  void event(const TraceEvent& e) override {
    if (e.level == TraceLevel::Warn) seen.emplace_back(e.message);
  }
};

// A version text that fails leaves a warning even if the read as a whole then succeeds in another
// form, so a warning does not mean that the config was refused.
TEST(Targets, RejectedVersionTextsAreWarnedAboutEvenWhileTrying) {
  Warnings w;
  // Registers a pointer to a local object, so it has to be taken back before the test returns.
  set_trace_subscriber(&w, TraceLevel::Warn);
  // "current" is tried as a version for node, warned about, and then accepted by the map form.
  auto t = testing::read_ok<Targets>(R"({"node": "current"})");
  auto core = testing::outcome<PresetEnvConfig>(R"({"coreJs": "3.x.y"})", Road::Buffered);
  // Comes before the checks because a failing ASSERT returns at once and would leave the pointer
  // to w registered after w is gone.
  set_trace_subscriber(nullptr, TraceLevel::Off);
  EXPECT_EQ(t.kind, Targets::Kind::HashMap);
  // One warning per read: trying the versions form must warn once about "current", and the refused
  // coreJs once about "3.x.y".
  ASSERT_EQ(w.seen.size(), 2u);
  EXPECT_EQ(w.seen[0].substr(0, 37), "failed to parse `current` as a versio");
  EXPECT_EQ(w.seen[1].substr(0, 34), "failed to parse `3.x.y` as a versi");
  // A lone number must fit 32 bits, so 4294967296 (2^32) is refused. In the three-part form the
  // major is reduced instead: 4294967297 is 2^32 + 1 and gives 1. A leading plus is accepted, a
  // leading blank is not. Leading zeros are refused in three-part versions, also in a numeric
  // pre-release part such as "rc.01".
  struct {
    const char* text;
    std::optional<Version> v;
  } cases[] = {
      {"61", Version{61, 0, 0}},
      {"+7", Version{7, 0, 0}},
      {"4294967296", std::nullopt},
      {"61.", std::nullopt},
      {".5", std::nullopt},
      {"1.2.3", Version{1, 2, 3}},
      {"1.02.3", std::nullopt},
      {"1.2.3-rc.01", std::nullopt},
      {"1.2.3-rc.1+b.5", Version{1, 2, 3}},
      {"4294967297.0.1", Version{1, 0, 1}},
      {"1.2.3.4", std::nullopt},
      {" 1", std::nullopt},
  };
  for (auto& c : cases) EXPECT_EQ(parse_version(c.text), c.v) << c.text;
}

}  // namespace
}  // namespace quarn::options
