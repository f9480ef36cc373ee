// Which members of the compatibility chain a target switches on, and that
// the chain lowers a program end to end.

#include "quarn/ecma/transforms/compat/compat.h"

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "quarn/common/hygiene.h"
#include "quarn/ecma/compat/es2019/optional_catch_binding.h"
#include "quarn/ecma/compat/es2020/nullish_coalescing.h"
#include "quarn/ecma/compat/es2020/optional_chaining.h"
#include "quarn/ecma/compat/es2021/logical_assignments.h"
#include "quarn/ecma/testing/harness.h"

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
      // Auto-accessors at every target.
      {EsVersion::EsNext, 1, "auto_accessors", "auto_accessors"},
      {EsVersion::Es2022, 1, "auto_accessors", "auto_accessors"},
      // Static blocks and brand checks go with the class-properties member.
      {EsVersion::Es2021, 3, "auto_accessors", "class_properties"},
      {EsVersion::Es2020, 4, "auto_accessors", "logical_assignments"},
      {EsVersion::Es2019, 7, "auto_accessors", "export_namespace_from"},
      {EsVersion::Es2018, 8, "auto_accessors", "optional_catch_binding"},
      {EsVersion::Es2017, 13, "auto_accessors", "async_generator_functions"},
      {EsVersion::Es2016, 13, "auto_accessors", "async_to_generator"},
      {EsVersion::Es2015, 14, "auto_accessors", "exponentiation"},
      {EsVersion::Es5, 33, "auto_accessors", "generator"},
      {EsVersion::Es3, 36, "auto_accessors", "reserved_word"},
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
  CompatConfig config;
  config.target = EsVersion::EsNext;
  config.assumptions.set_public_class_fields = true;
  config.unresolved_mark = Mark::make();
  CompatChain c = build_compat_chain(std::move(config));
  EXPECT_EQ(switched_on(c), (V{"auto_accessors", "class_fields_use_set"}));
}

// Each member lowers its syntax for a target older than the edition that
// brought it, and the edition itself keeps it: a row without a pass, or with
// the wrong edition, fails here.
TEST(CompatChain, EachMemberLowersBelowItsEdition) {
  struct Row {
    const char* member;
    const char* input;
    EsVersion edition;  // the first that has the syntax
    bool kept = true;   // whether the edition itself prints it unchanged
  } rows[] = {
      {"regexp_lowering_es2022", "/a/d;", EsVersion::Es2022},
      {"class_properties", "class A { x = 1; }", EsVersion::Es2022},
      {"class_properties", "class A { static {} }", EsVersion::Es2022},
      {"class_properties", "class A { #x; m(o) { return #x in o; } }", EsVersion::Es2022},
      {"logical_assignments", "a ||= b;", EsVersion::Es2021},
      {"nullish_coalescing", "a ?? b;", EsVersion::Es2020},
      {"optional_chaining", "a?.b;", EsVersion::Es2020},
      {"export_namespace_from", "export * as ns from 'm';", EsVersion::Es2020},
      {"optional_catch_binding", "try {} catch {}", EsVersion::Es2019},
      // The es2022 member takes named groups apart for every target before
      // es2022, es2018 included.
      {"regexp_lowering_es2018", "/(?<n>a)/;", EsVersion::Es2018, false},
      {"template_revision", "t`\\unicode`;", EsVersion::Es2018},
      {"object_rest", "const { a, ...r } = o;", EsVersion::Es2018},
      {"object_spread", "({ ...o });", EsVersion::Es2018},
      {"async_generator_functions", "async function* g() { await a; }", EsVersion::Es2018},
      {"async_generator_functions", "async function f() { for await (x of y); }",
       EsVersion::Es2018},
      {"async_to_generator", "async function f() {}", EsVersion::Es2017},
      {"exponentiation", "a ** b;", EsVersion::Es2016},
      {"regexp_lowering_es2015", "/a/u;", EsVersion::Es2015},
      {"block_scoped_fn", "{ function f() {} }", EsVersion::Es2015},
      {"template_literal", "`a${b}`;", EsVersion::Es2015},
      {"classes", "class A {}", EsVersion::Es2015},
      {"new_target", "function F() { new.target; }", EsVersion::Es2015},
      {"spread", "f(...a);", EsVersion::Es2015},
      {"object_super", "({ m() { return super.m(); } });", EsVersion::Es2015},
      {"shorthand_property", "({ a });", EsVersion::Es2015},
      {"function_name", "var f = function () {};", EsVersion::Es2015},
      {"for_of", "for (const x of y);", EsVersion::Es2015},
      {"parameters", "function f(a = 1) {}", EsVersion::Es2015},
      {"arrow", "() => 1;", EsVersion::Es2015},
      {"duplicate_keys", "({ a: 1, a: 2 });", EsVersion::Es2015},
      {"sticky_regex", "/a/y;", EsVersion::Es2015},
      {"instanceof", "a instanceof B;", EsVersion::Es2015},
      {"typeof_symbol", "typeof a;", EsVersion::Es2015},
      {"computed_props", "({ [a]: 1 });", EsVersion::Es2015},
      {"destructuring", "var { a } = o;", EsVersion::Es2015},
      {"block_scoping", "let a = 1;", EsVersion::Es2015},
      {"generator", "function* g() {}", EsVersion::Es2015},
      {"prop_lits", "({ class: 1 });", EsVersion::Es5},
      {"member_expr_lits", "a.class;", EsVersion::Es5},
      {"reserved_word", "var int = 1;", EsVersion::Es5},
  };
  ast::testing::Harness h;
  auto print = [&](const char* input, EsVersion target) {
    auto make = [&] {
      CompatConfig config;
      config.target = target;
      config.unresolved_mark = ast::testing::row_context().unresolved_mark;
      return ast::BoxedPass::make(
          ast::testing::RunAsFold<CompatChain>(build_compat_chain(std::move(config))));
    };
    ast::testing::RowRun run = ast::testing::run_row(h, make, input, false);
    EXPECT_EQ(run.failure, "") << input;
    return run.printed;
  };
  for (const Row& r : rows) {
    std::string kept = print(r.input, EsVersion::EsNext);
    if (r.kept) {
      EXPECT_EQ(print(r.input, r.edition), kept) << r.input;
    }
    EsVersion older = static_cast<EsVersion>(static_cast<int>(r.edition) - 1);
    EXPECT_NE(print(r.input, older), kept) << r.member << ": " << r.input;
  }
  // Every member a target runs has a row; the others are chosen by an
  // assumption or by browser targets only.
  const std::set<std::string_view> not_by_target = {
      "auto_accessors",
      "class_fields_use_set",
      "static_blocks",
      "private_in_object",
      "edge_default_param",
      "async_arrows_in_class",
      "template_literal_caching",
      "safari_id_destructuring_collision_in_function_expression"};
  for (const ChainRow& row : chain_table()) {
    bool has_row = std::ranges::any_of(rows, [&](const Row& r) { return r.member == row.name; });
    EXPECT_EQ(has_row, !not_by_target.contains(row.name)) << row.name;
  }
}

// The members that share a walk with settings take them from the
// configuration whether they run alone or together.
TEST(CompatChain, SharedWalkTakesTheAssumptions) {
  ast::testing::Harness h;
  auto print = [&](const char* input) {
    auto make = [&] {
      CompatConfig config;
      config.target = EsVersion::Es2019;
      config.assumptions.no_document_all = true;
      config.assumptions.pure_getters = true;
      config.unresolved_mark = ast::testing::row_context().unresolved_mark;
      return ast::BoxedPass::make(
          ast::testing::RunAsFold<CompatChain>(build_compat_chain(std::move(config))));
    };
    ast::testing::RowRun run = ast::testing::run_row(h, make, input, true);
    EXPECT_EQ(run.failure, "") << input;
    return run.printed;
  };
  // Alone, then with the other.
  EXPECT_EQ(print("this.m?.();"), "this.m==null?void 0:this.m.call(this);");
  EXPECT_EQ(print("x = a?.b ?\? c; this.m?.();"),
            "var _a;var _a_b;x=(_a_b=(_a=a)==null?void 0:_a.b)!=null?_a_b:c;this.m==null?void "
            "0:this.m.call(this);");
}

// The short-circuit group's walk does not go into a function, arrow or class
// holding none of its members' syntax: beside one that holds it, in its
// parameters, inside it or around it, what it prints is what the members'
// own walks print one after the other.
TEST(CompatChain, ShortCircuitWalkSkipsOnlyWhatHoldsNone) {
  class InTurn : public ast::VisitMut {
   public:
    void visit_mut_program(ast::Program& p) override {
      quarn::compat::es2021::logical_assignments().visit_mut_program(p);
      quarn::compat::es2020::nullish_coalescing(false).visit_mut_program(p);
      quarn::compat::es2020::optional_chaining({}, ast::testing::row_context().unresolved_mark)
          .visit_mut_program(p);
      quarn::compat::es2019::optional_catch_binding().visit_mut_program(p);
    }
  };
  auto chain = [] {
    CompatConfig config;
    config.target = EsVersion::Es2018;
    config.unresolved_mark = ast::testing::row_context().unresolved_mark;
    // Without `export * as`, whose member runs between them, the four share
    // one walk.
    config.census =
        ecma::kEveryFeature & ~ecma::census_bit(ecma::SyntaxFeature::ExportNamespaceFrom);
    return ast::BoxedPass::make(
        ast::testing::RunAsFold<CompatChain>(build_compat_chain(std::move(config))));
  };
  const char* inputs[] = {
      R"(function f() { return a ?? b; } function g() { return c + d; } const h = () => e?.f;)",
      R"(function outer() { function plain(x = 1) { return x; } return (() => w ||= plain)(); })",
      R"(const f = (p = () => q) => p?.r; const g = (s = t ?? u) => () => v; const k = () => 1;)",
      R"(function a(p = () => 1, q = r?.s) { function b() { return c; } return () => d ?? p; })",
      R"(try { a(); } catch { function k() { return 1; } } function m() { try {} catch (e) {} })",
      R"(function m() { try {} catch (e) {} } function n() { try {} catch {} } () => 1;)",
      R"(var o = { m() { return 1; }, n() { return this.x?.y; }, get p() { return q ?? r; } };)",
      R"(class A { m() { return 1; } n() { return a?.b; } } class B { m() { return 2; } })",
      R"("use strict"; function f() { "use strict"; var x = () => { return y; }; return x; } f?.();)",
      R"(function a() { function b() { function c() { return d?.e; } } function f() { return g; } })",
      R"(o[function () { return k; }()] ??= 1; x.y ||= function () { return z ?? w; };)",
      R"(a?.b(function () { return 1; }, () => c ?? d, () => e); f ?? (() => g)();)",
      R"(function f() { return () => () => () => a?.b; } function g() { return () => () => 1; })",
  };
  ast::testing::expect_same_print(
      ast::testing::Harness{}, chain, [] { return ast::BoxedPass::make(InTurn()); }, inputs);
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
  // No browser parses `accessor`.
  EXPECT_EQ(chain_for_targets("chrome 100").running(), V{"auto_accessors"});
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
  // It has async functions but not async generators.
  EXPECT_EQ(std::count(mid.begin(), mid.end(), "async_generator_functions"), 1);
  EXPECT_EQ(std::count(mid.begin(), mid.end(), "async_to_generator"), 0);
  // The browser bugfix members close the chain when their features are on.
  V all = chain_for_targets("chrome 100", true).running();
  ASSERT_GE(all.size(), 4u);
  EXPECT_EQ(V(all.end() - 4, all.end()),
            (V{"edge_default_param", "async_arrows_in_class", "template_literal_caching",
               "safari_id_destructuring_collision_in_function_expression"}));
  for (const V& chain : {ie, mid})
    EXPECT_EQ(std::count(chain.begin(), chain.end(), "edge_default_param"), 0);
  // Where async functions are lowered, their member converts async generators.
  for (const V& chain : {ie, all})
    EXPECT_EQ(std::count(chain.begin(), chain.end(), "async_generator_functions"), 0);
}

}  // namespace
}  // namespace quarn::transforms::compat
