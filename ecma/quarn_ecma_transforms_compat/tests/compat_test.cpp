// Which members of the compatibility chain a target switches on, and that
// the chain lowers a program end to end.

#include "quarn/ecma/transforms/compat/compat.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quarn/common/hygiene.h"

namespace quarn::transforms::compat {
namespace {

std::vector<std::string_view> switched_on(const CompatChain& chain) {
  std::vector<std::string_view> out;
  for (const CompatChain::Member& m : chain.members())
    if (m.on) out.push_back(m.name);
  return out;
}

CompatChain chain_for(EsVersion target, bool typescript = false, bool preset_env = false) {
  Globals globals;
  auto in_globals = GLOBALS.enter(globals);
  CompatConfig config;
  config.target = target;
  config.unresolved_mark = Mark::make();
  config.typescript = typescript;
  config.preset_env = preset_env;
  return build_compat_chain(std::move(config));
}

// The running members among `names`, in chain order: each table checks the
// passes it is about, whatever else the chain has built.
std::vector<std::string_view> running_among(const CompatChain& chain,
                                            const std::vector<std::string_view>& names) {
  std::vector<std::string_view> out;
  for (std::string_view m : chain.running())
    for (std::string_view n : names)
      if (m == n) out.push_back(m);
  return out;
}

TEST(CompatChain, MembersByTarget) {
  struct Case {
    EsVersion target;
    size_t count;       // members switched on
    const char* first;  // the first of them
    const char* last;   // the last of them
  } cases[] = {
      {EsVersion::EsNext, 0, nullptr, nullptr},
      {EsVersion::Es2022, 0, nullptr, nullptr},
      // Static blocks and brand checks go with the class-properties member.
      {EsVersion::Es2021, 2, "regexp_lowering_es2022", "class_properties"},
      {EsVersion::Es2020, 3, "regexp_lowering_es2022", "logical_assignments"},
      {EsVersion::Es2019, 6, "regexp_lowering_es2022", "export_namespace_from"},
      {EsVersion::Es2018, 7, "regexp_lowering_es2022", "optional_catch_binding"},
      {EsVersion::Es2017, 10, "regexp_lowering_es2022", "object_spread"},
      {EsVersion::Es2016, 11, "regexp_lowering_es2022", "async_to_generator"},
      {EsVersion::Es2015, 12, "regexp_lowering_es2022", "exponentiation"},
      {EsVersion::Es5, 32, "regexp_lowering_es2022", "generator"},
      {EsVersion::Es3, 35, "regexp_lowering_es2022", "reserved_word"},
  };
  for (const Case& c : cases) {
    std::vector<std::string_view> on = switched_on(chain_for(c.target));
    ASSERT_EQ(on.size(), c.count) << static_cast<int>(c.target);
    if (c.count == 0) continue;
    EXPECT_EQ(on.front(), c.first);
    EXPECT_EQ(on.back(), c.last);
  }
}

TEST(CompatChain, RunningPassesAndSwitches) {
  using V = std::vector<std::string_view>;
  const V es5 = {"class_properties", "object_rest",     "object_spread",    "async_to_generator",
                 "exponentiation",   "block_scoped_fn", "template_literal", "classes",
                 "new_target",       "spread",          "object_super",     "shorthand_property",
                 "function_name",    "for_of",          "parameters",       "arrow",
                 "duplicate_keys",   "sticky_regex",    "instanceof",       "typeof_symbol",
                 "computed_props",   "destructuring",   "block_scoping",    "generator"};
  EXPECT_EQ(running_among(chain_for(EsVersion::Es5), es5), es5);
  EXPECT_EQ(running_among(chain_for(EsVersion::Es3), es5), es5);
  EXPECT_EQ(running_among(chain_for(EsVersion::Es2015), es5),
            (V{"class_properties", "object_rest", "object_spread", "async_to_generator",
               "exponentiation"}));
  EXPECT_EQ(running_among(chain_for(EsVersion::Es2016), es5),
            (V{"class_properties", "object_rest", "object_spread", "async_to_generator"}));
  EXPECT_EQ(running_among(chain_for(EsVersion::Es2017), es5),
            (V{"class_properties", "object_rest", "object_spread"}));
  EXPECT_EQ(running_among(chain_for(EsVersion::Es2018), es5), V{"class_properties"});
  EXPECT_EQ(running_among(chain_for(EsVersion::Es2022), es5), V{});
  // TypeScript input runs the same members; browser targets run nothing yet.
  EXPECT_EQ(running_among(chain_for(EsVersion::Es5, true), es5), es5);
  EXPECT_EQ(chain_for(EsVersion::Es5, false, true).running(), V{});
  // The assumption alone switches the first member.
  Globals globals;
  auto in_globals = GLOBALS.enter(globals);
  options::Assumptions a;
  for (size_t i = 0; i < options::kAssumptionNames.size(); ++i)
    if (options::kAssumptionNames[i] == "setPublicClassFields") a.flags[i] = true;
  CompatConfig config;
  config.target = EsVersion::EsNext;
  config.assumptions = a;
  config.unresolved_mark = Mark::make();
  CompatChain c = build_compat_chain(std::move(config));
  EXPECT_EQ(switched_on(c), V{"class_fields_use_set"});
}

// The lowering of catch bindings, nullish coalescing, namespace re-exports,
// logical assignment, regular expressions and the ES3 names, per target.
TEST(CompatChain, FurtherPassesByTarget) {
  using V = std::vector<std::string_view>;
  const std::vector<std::string_view> kMine = {
      "class_fields_use_set",   "regexp_lowering_es2022", "logical_assignments",
      "nullish_coalescing",     "export_namespace_from",  "optional_catch_binding",
      "regexp_lowering_es2018", "regexp_lowering_es2015", "prop_lits",
      "member_expr_lits",       "reserved_word"};
  const V es2018 = {"regexp_lowering_es2022", "logical_assignments", "nullish_coalescing",
                    "export_namespace_from", "optional_catch_binding"};
  V es2017 = es2018;
  es2017.push_back("regexp_lowering_es2018");
  V es5 = es2017;
  es5.push_back("regexp_lowering_es2015");
  V es3 = es5;
  for (std::string_view m : {"prop_lits", "member_expr_lits", "reserved_word"}) es3.push_back(m);
  struct Case {
    EsVersion target;
    V running;
  } cases[] = {
      {EsVersion::EsNext, {}},
      {EsVersion::Es2022, {}},
      {EsVersion::Es2021, {"regexp_lowering_es2022"}},
      {EsVersion::Es2020, {"regexp_lowering_es2022", "logical_assignments"}},
      {EsVersion::Es2019,
       {"regexp_lowering_es2022", "logical_assignments", "nullish_coalescing",
        "export_namespace_from"}},
      {EsVersion::Es2018, es2018},
      {EsVersion::Es2017, es2017},
      {EsVersion::Es2016, es2017},
      {EsVersion::Es2015, es2017},
      {EsVersion::Es5, es5},
      {EsVersion::Es3, es3},
  };
  for (const Case& c : cases)
    EXPECT_EQ(running_among(chain_for(c.target), kMine), c.running)
        << "target " << static_cast<int>(c.target);
  // Browser targets choose their own passes.
  EXPECT_EQ(running_among(chain_for(EsVersion::Es5, false, true), kMine), V{});
}

// Browser targets: the selection switches the members, in the target-driven
// order (template literals before classes, block scoping after destructuring).
TEST(CompatChain, PresetEnvSelection) {
  using V = std::vector<std::string_view>;
  Globals globals;
  auto in_globals = GLOBALS.enter(globals);
  auto chain_for_targets = [&](const char* query, bool force_all = false) {
    options::PresetEnvConfig env;
    env.force_all_transforms = force_all;
    env.bugfixes = force_all;
    options::Targets t;
    t.query.single = query;
    env.targets = t;
    CompatConfig config;
    config.unresolved_mark = Mark::make();
    config.preset_env = true;
    auto sel = preset_env::select_features(env, config.unresolved_mark);
    EXPECT_TRUE(sel.is_ok());
    config.preset_env_selection = std::move(sel).value();
    return build_compat_chain(std::move(config));
  };
  EXPECT_EQ(chain_for_targets("chrome 100").running(), V{});
  V ie = chain_for_targets("ie 11").running();
  V want = chain_for(EsVersion::Es5).running();
  std::erase(want, "instanceof");       // no browser target asks for it
  std::erase(want, "block_scoped_fn");  // ie 11 has block-level functions
  // One regular-expression member lowers the selected features.
  std::erase(want, "regexp_lowering_es2018");
  std::erase(want, "regexp_lowering_es2015");
  EXPECT_EQ(std::set<std::string_view>(ie.begin(), ie.end()),
            std::set<std::string_view>(want.begin(), want.end()));
  auto pos = [&](std::string_view n) { return std::find(ie.begin(), ie.end(), n) - ie.begin(); };
  EXPECT_LT(pos("template_literal"), pos("classes"));
  EXPECT_LT(pos("for_of"), pos("block_scoping"));
  // chrome 60 has classes and arrows but not object spread or optional chaining.
  V mid = chain_for_targets("chrome 60").running();
  EXPECT_EQ(std::count(mid.begin(), mid.end(), "classes"), 0);
  EXPECT_EQ(std::count(mid.begin(), mid.end(), "class_properties"), 1);
  // The browser bugfix members close the chain when their features are on.
  V all = chain_for_targets("chrome 100", true).running();
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(V(all.end() - 4, all.end()),
            (V{"edge_default_param", "async_arrows_in_class", "template_literal_caching",
               "safari_id_destructuring_collision_in_function_expression"}));
  for (const V& chain : {ie, mid})
    EXPECT_EQ(std::count(chain.begin(), chain.end(), "edge_default_param"), 0);
}

}  // namespace
}  // namespace quarn::transforms::compat
