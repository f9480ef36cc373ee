// The support and core-js tables hold what they were generated from, the
// feature decisions follow the targets, and the usage detectors collect
// modules in source order.

#include "quarn/ecma/preset_env/preset_env.h"

#include <gtest/gtest.h>

#include "quarn/common/hygiene.h"
#include "quarn/common/source_file.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"

namespace quarn::preset_env {
namespace {

// Sets one browser and leaves the others empty, so a case's answer hangs on that browser alone. A
// field name that insert rejects is recorded as a failure, and the test goes on.
Versions only(std::string_view field, Version version) {
  Versions out;
  EXPECT_TRUE(preset_env_base::insert(out, field, version).is_ok());
  return out;
}

uint8_t f(std::string_view name) {
  // Dereferences the lookup without a check, so it takes only names the feature table knows; the
  // names expected to be unknown go to feature_from_str directly.
  return *feature_from_str(name);
}

TEST(Features, NamesAndTables) {
  // Two spellings can share one feature number: the proposal name is an alias of the transform
  // name.
  EXPECT_EQ(f("proposal-class-properties"), f("transform-class-properties"));
  EXPECT_EQ(f("transform-class-properties"), 36);
  // The lookup is exact: a capital letter, a leading space and an empty name each give no value.
  EXPECT_FALSE(feature_from_str("Transform-classes"));
  EXPECT_FALSE(feature_from_str(" transform-classes"));
  EXPECT_FALSE(feature_from_str(""));
  EXPECT_EQ(f("bugfix/transform-edge-function-name"), 48);
  EXPECT_EQ(feature_name(35), "transform-optional-chaining");
  EXPECT_EQ(support_rows(false), 47u);
  // The bugfix table begins as a copy of the 47 plugin rows, so 55 means its own rows add eight
  // features; its other rows replace plugin rows and do not count again.
  EXPECT_EQ(support_rows(true), 55u);
}

TEST(Features, Needed) {
  // The same target can get opposite answers from the two tables. Chrome 85 needs
  // transform-optional-chaining by the plugin row, but not by the bugfix row that replaces it. A
  // true result with bugfixes off also shows that the feature has a plugin row, since a missing
  // row gives false.
  struct Case {
    const char* feature;
    const char* browser;
    Version version;
    bool bugfixes;
    bool want;
  } cases[] = {
      {"bugfix/transform-async-arrows-in-class", "chrome", {40}, false, false},
      {"transform-optional-chaining", "chrome", {85}, false, true},
      {"transform-optional-chaining", "chrome", {85}, true, false},
      {"transform-parameters", "safari", {10}, false, true},
      {"transform-parameters", "safari", {10}, true, false},
      {"bugfix/transform-edge-default-parameters", "safari", {10}, true, false},
      {"transform-reserved-words", "android", {4, 4}, false, false},
      {"transform-classes", "android", {4, 4}, false, true},
      {"transform-block-scoped-functions", "ie", {11}, false, false},
      {"transform-arrow-functions", "ie", {11}, false, true},
      {"transform-arrow-functions", "hermes", {1}, false, true},
      {"bugfix/transform-safari-block-shadowing", "hermes", {1}, false, false},
      {"bugfix/transform-firefox-class-in-computed-class-key", "firefox", {100}, false, true},
      {"transform-function-name", "edge", {18}, true, false},
      {"transform-function-name", "edge", {18}, false, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(is_needed(f(c.feature), only(c.browser, c.version), c.bugfixes, false), c.want)
        << c.feature << " " << c.browser;
}

PresetEnvConfig env(std::string query) {
  PresetEnvConfig c;
  Targets t;
  t.query.single = std::move(query);
  // Targets are set here even though only the query is filled in; a config that leaves them unset
  // takes the path with no targets, as the one named all does further down.
  c.targets = t;
  return c;
}

TEST(Selection, MaskAndPolyfills) {
  Globals globals;
  auto in_globals = GLOBALS.enter(globals);  // for the mark
  Mark mark = Mark::make();
  auto modern = select_features(env("chrome 100"), mark);
  ASSERT_TRUE(modern.is_ok());
  EXPECT_FALSE(modern.value().enabled[f("transform-classes")]);
  // enabled and keeps are opposite views of one decision: a feature that is not lowered is kept in
  // the output, so Chrome 100 keeps classes.
  EXPECT_TRUE(modern.value().keeps("transform-classes"));
  EXPECT_FALSE(modern.value().regexp.on);
  // The bugfix members are off without bugfixes and set bits 42 to 45.
  EXPECT_EQ(modern.value().kept_feature_mask >> 42 & 0xF, 0xFu);

  auto old = select_features(env("ie 11"), mark);
  ASSERT_TRUE(old.is_ok());
  EXPECT_TRUE(old.value().enabled[f("transform-arrow-functions")]);
  // An old browser does not turn on every feature: the row for block-scoped functions already
  // covers IE 11, so they stay as written while arrow functions are lowered.
  EXPECT_FALSE(old.value().enabled[f("transform-block-scoped-functions")]);
  EXPECT_FALSE(old.value().keeps("transform-arrow-functions"));
  EXPECT_TRUE(old.value().keeps("transform-block-scoped-functions"));
  EXPECT_TRUE(old.value().regexp.on);
  // The config names no core-js version, so this is the default, 3.0.0.
  EXPECT_EQ(old.value().polyfills.core_js_version, (Version{3, 0, 0}));
  EXPECT_TRUE(old.value().polyfills.regenerator);

  // Safari 14 has every regular-expression feature but the flag "d", which
  // alone turns the lowering on.
  for (auto [query, lacks] : {std::pair{"safari 14", true},
                              {"safari 15", false},
                              {"chrome 89", true},
                              {"chrome 90", false}}) {
    auto s = select_features(env(query), mark);
    ASSERT_TRUE(s.is_ok());
    // Each pair of queries sits on either side of a first supporting version: Chrome 89 lacks the
    // flag and 90 has it, so both fields flip between them.
    EXPECT_EQ(s.value().regexp.indices, lacks) << query;
    EXPECT_EQ(s.value().regexp.on, lacks) << query;
  }

  // No targets: everything on except what is excluded.
  PresetEnvConfig all;
  // The leading flag tells which of the other two members counts: true goes with a feature number,
  // false with a module name.
  FeatureOrModule regen{true, f("transform-regenerator"), ""};
  FeatureOrModule at{false, 0, "es.array.at"};
  all.exclude = {regen, at};
  all.include = {FeatureOrModule{false, 0, "es.array.at"}};
  auto any = select_features(all, mark);
  ASSERT_TRUE(any.is_ok());
  // With no targets the excluded regenerator is the only feature kept, so the mask is exactly its
  // bit, 20. Comparing the whole mask also catches any other feature that is kept by mistake.
  EXPECT_EQ(any.value().kept_feature_mask, uint64_t{1} << 20);
  EXPECT_TRUE(any.value().keeps("transform-regenerator"));
  EXPECT_FALSE(any.value().keeps("transform-block-scoping"));
  // Excluding the regenerator transform turns off its polyfill too, although having no targets
  // would otherwise ask for everything.
  EXPECT_FALSE(any.value().polyfills.regenerator);
  // The module is both included and excluded; the exclusion does not take it out of the included
  // list.
  EXPECT_EQ(any.value().polyfills.include_modules, std::vector<std::string>{"es.array.at"});

  // An unknown browser is an error, not an empty set of targets, which would lower everything
  // without a word.
  auto bad = select_features(env("netscape 4"), mark);
  ASSERT_FALSE(bad.is_ok());
  EXPECT_EQ(bad.error().message, "failed to parse targets");
}

TEST(CoreJsData, Counts) {
  DataCounts c = data_counts();
  EXPECT_EQ(c.entries, 3170u);
  EXPECT_EQ(c.entry_names, 13556u);
  EXPECT_EQ(c.distinct_entry_names, 508u);
  EXPECT_EQ(c.longest_entry, 480u);
  EXPECT_EQ(c.module_versions, 480u);
  EXPECT_EQ(c.version_keys, 33u);
  EXPECT_EQ(c.compat_modules, 480u);
  EXPECT_EQ(c.empty_compat, 147u);
  EXPECT_EQ(c.corejs2_modules, 145u);
  EXPECT_EQ(corejs3_entry("core-js")->size(), 480u);
  EXPECT_EQ(corejs3_entry("core-js/stable")->size(), 275u);
  EXPECT_EQ(corejs3_entry("core-js/actual")->size(), 366u);
  EXPECT_EQ(corejs3_entry("core-js/es")->size(), 255u);
  EXPECT_EQ(corejs3_entry("core-js/web")->size(), 20u);
  // An entry that exists but brings in no modules gives an empty list, while an unknown entry
  // gives null. Callers have to tell the two apart before they dereference.
  EXPECT_TRUE(corejs3_entry("core-js/es/aggregate-error")->empty());
  EXPECT_EQ(corejs3_entry("core-js/stable.js"), nullptr);
  EXPECT_EQ(corejs3_module_version("es.array.at"), (Version{3, 17, 0}));
  // The esnext name came in 3.8.0 and the es name in 3.17.0, so at 3.16.0 only the esnext one is
  // available.
  EXPECT_EQ(corejs3_module_version("esnext.array.at"), (Version{3, 8, 0}));
  EXPECT_EQ(corejs3_module_version("esnext.uint8-array.set-from-hex"), (Version{3, 38, 0}));
  const Versions* at = corejs3_compat("es.array.at");
  ASSERT_NE(at, nullptr);
  EXPECT_EQ(at->versions[0], (Version{92, 0, 0}));
  EXPECT_EQ(at->versions[23], std::nullopt);  // no hermes row in this release
  // corejs3_module_needed
  EXPECT_FALSE(corejs3_module_needed("es.array.at", {}, true, {3, 16, 0}));
  // Both calls use 3.17.0, the first version with this module, so only the target decides: Chrome
  // 91 is below the row's 92.0.0 and needs it, Chrome 92 does not.
  EXPECT_TRUE(corejs3_module_needed("es.array.at", only("chrome", {91}), false, {3, 17, 0}));
  EXPECT_FALSE(corejs3_module_needed("es.array.at", only("chrome", {92}), false, {3, 17, 0}));
  EXPECT_TRUE(
      corejs3_module_needed("es.promise.constructor", only("chrome", {200}), false, {3, 0, 0}));
  size_t v30 = 0;
  for (std::string_view m : *corejs3_entry("core-js"))
    v30 += corejs3_module_needed(m, {}, true, {3, 0, 0});
  // Of the 480 modules 290 pass at 3.0.0; es.array.at, which came in 3.17.0, is among those left
  // out.
  EXPECT_EQ(v30, 290u);
  const Versions* map2 = corejs2_compat("es6.map");
  ASSERT_NE(map2, nullptr);
  EXPECT_EQ(map2->versions[0], (Version{51, 0, 0}));
  EXPECT_EQ(corejs2_compat("es6.array.iterator")->versions[0], (Version{38, 0, 0}));
  EXPECT_EQ(corejs2_compat("es6.array.slice"), nullptr);
}

// Parses the source as a module and returns what the detector for that core-js major finds, in the
// detector's own order. Empty targets mean no browser rules a module out.
std::vector<std::string> usage(const char* src, int major, Versions targets = {},
                               bool shipped = false) {
  // The globals and the arena are entered before parsing and declared before the program, so they
  // are destroyed after the nodes that depend on them.
  Globals globals;
  auto in_globals = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  auto name = std::make_shared<const FileName>(FileName::real("t.js"));
  SourceFile file(name, false, name, std::make_shared<const std::string>(src), BytePos(1));
  std::vector<ecma::ParseError> errors;
  auto module =
      ecma::parse_file_as_module(file, Syntax::make_es({}), EsVersion::EsNext, nullptr, errors);
  EXPECT_TRUE(module.is_ok()) << src;
  // The failed expectation above does not stop the function, so this return keeps it from taking
  // the value of a failed parse.
  if (!module.is_ok()) return {};
  ast::Program program(std::move(module).value());
  PolyfillInjector p;
  p.targets = targets;
  // Version 3.38.0 is late enough for modules such as es.array.at from 3.17.0, which 3.0.0 would
  // hold back.
  p.core_js_version = major == 2 ? Version{2, 0, 0} : Version{3, 38, 0};
  p.shipped_proposals = shipped;
  auto names = major == 2 ? corejs2_usage(p, program) : corejs3_usage(p, program);
  // Copies the names into strings of the result, which outlives the program and the arena.
  return {names.begin(), names.end()};
}

using L = std::vector<std::string>;

TEST(Usage, CoreJs3) {
  // The order of want matters, and a module is listed once: two calls of includes on unknown
  // receivers give one array and one string module. Keys count only when their text is certain, so
  // 'entries' in Object finds a module and entries in Object does not.
  struct Case {
    const char* src;
    L want;
  } cases[] = {
      {"new Map();",
       {"es.map", "es.array.iterator", "web.dom-collections.iterator", "es.string.iterator",
        "es.object.to-string"}},
      {"Array.from(x);", {"es.array.from", "es.string.iterator"}},
      {"Array;", {}},
      {"x.includes(1); foo().includes(2);", {"es.array.includes", "es.string.includes"}},
      {"Object.includes;", {"es.array.includes", "es.string.includes"}},
      {"window.Promise;", {"es.promise", "es.object.to-string"}},
      {"globalThis.fetch;", {"es.global-this", "es.promise", "es.object.to-string"}},
      {"'entries' in Object;", {"es.object.entries"}},
      {"entries in Object;", {}},
      {"const { from } = Array;", {"es.array.from", "es.string.iterator"}},
      {"({ from } = Array);", {"es.array.from", "es.string.iterator"}},
      {"const { ['from']: f } = Array;", {}},
      {"for (const { includes } of list) {}",
       {"es.array.includes", "es.string.includes", "es.array.iterator",
        "web.dom-collections.iterator", "es.string.iterator"}},
      {"f(...b);", {"es.array.iterator", "web.dom-collections.iterator", "es.string.iterator"}},
      {"({ ...b });", {}},
      {"async function f() {}", {"es.promise", "es.object.to-string"}},
      {"async () => {};", {}},
      {"import('./a');", {"es.promise", "es.object.to-string"}},
      {"({ Promise });", {}},
      {"({ p: Promise });", {"es.promise", "es.object.to-string"}},
      {"Symbol.for('x');", {"es.symbol", "es.symbol.description", "es.object.to-string"}},
      {"text.replaceAll(a, b);", {"es.string.replace-all", "es.string.replace", "es.regexp.exec"}},
  };
  for (const Case& c : cases) EXPECT_EQ(usage(c.src, 3), c.want) << c.src;
  // Without targets the same source lists three modules; Chrome 79 already has the other two and
  // needs only replace-all.
  EXPECT_EQ(usage("text.replaceAll(a, b);", 3, only("chrome", {79})), L{"es.string.replace-all"});
  // Shipped proposals widen the list for the same source from 5 modules to 19.
  EXPECT_EQ(usage("new Map();", 3, {}, true).size(), 19u);
}

TEST(Usage, CoreJs2) {
  // The core-js 2 detector follows other rules: the name of a declared function Promise counts as
  // a use, Array['from'] is read like Array.from, and an async function or a for-of loop adds
  // nothing. Object.keys and its destructured form list the same four modules in different orders.
  struct Case {
    const char* src;
    L want;
  } cases[] = {
      {"", {}},
      {"Promise.all(xs);",
       {"es6.object.to-string", "es6.promise", "es6.string.iterator", "es6.array.iterator",
        "web.dom.iterable"}},
      {"Array['from'](y);", {"es6.array.from", "es6.string.iterator"}},
      {"x.includes(1);", {"es6.string.includes", "es7.array.includes"}},
      {"x.Map;", {}},
      {"x.every(f);", {"es6.array.is-array"}},
      {"Object.keys(o);",
       {"es6.object.to-string", "es6.array.iterator", "web.dom.iterable", "es6.object.keys"}},
      {"const { keys } = Object;",
       {"es6.object.keys", "es6.object.to-string", "es6.array.iterator", "web.dom.iterable"}},
      {"const { from } = foo;", {}},
      {"it[Symbol.iterator]();", {"es6.symbol", "es7.symbol.async-iterator", "web.dom.iterable"}},
      {"function Promise() {}", {"es6.object.to-string", "es6.promise"}},
      {"async function f() {} for (const x of xs) {}", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(usage(c.src, 2), c.want) << c.src;
  // Chrome 60 is past 51 for es6.map and 38 for es6.array.iterator, so neither is listed, while
  // web.dom.iterable stays.
  EXPECT_EQ(usage("new Map();", 2, only("chrome", {60})), L{"web.dom.iterable"});
  EXPECT_EQ(usage("Symbol;", 2, only("node", {10})), L{});
}

}  // namespace
}  // namespace quarn::preset_env
