// What the usage analysis records of each variable and scope.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/ecma/usage_analyzer/analyzer.h"

namespace quarn::usage_analyzer {
namespace {

// The members are destroyed in reverse order, so `data` goes before the arena and the globals it
// was made with.
struct Analysed {
  Globals globals;
  ast::Arena arena;
  ProgramData data;
  // The record of the first variable spelled `name`.
  const VarUsage* var(std::string_view name) const {
    // Two variables may share a spelling, for instance an undeclared one and a declared one in
    // another scope. A declared record wins over one that was only read, and the first record
    // found is the fallback.
    const VarUsage* declared = nullptr;
    const VarUsage* any = nullptr;
    data.for_each_var([&](const ast::Id& id, const VarUsage& usage) {
      if (id.sym != name) return;
      if (usage.declared && declared == nullptr) declared = &usage;
      if (any == nullptr) any = &usage;
    });
    return declared != nullptr ? declared : any;
  }
};

using Inspect = std::function<void(const ast::Program&, const ProgramData&)>;

// With `marks`, the analysis gets the minifier's marks (recursion tracking).
void analyse(const std::string& code, Analysed& out, bool marks = false, bool module = false,
             const Inspect& inspect = {}) {
  // The globals and the arena belong to the caller's `out` and are entered only for this call. The
  // function returns void because the ASSERT macros need that; a failed parse therefore returns
  // early and leaves `out.data` empty.
  auto guard = GLOBALS.enter(out.globals);
  ast::ArenaScope scope(out.arena);
  SourceMap cm;
  SourceFilePtr fm = cm.new_source_file_named(FileName::anon(), code);
  std::vector<ecma::ParseError> errors;
  ast::Program program;
  if (module) {
    auto parsed =
        ecma::parse_file_as_module(*fm, Syntax::make_es({}), EsVersion::EsNext, nullptr, errors);
    ASSERT_TRUE(parsed.is_ok()) << code;
    program = ast::Program(std::move(parsed).value());
  } else {
    auto parsed =
        ecma::parse_file_as_program(*fm, Syntax::make_es({}), EsVersion::EsNext, nullptr, errors);
    ASSERT_TRUE(parsed.is_ok()) << code;
    program = std::move(parsed).value();
  }
  // The resolver and the analysis have to be given the same unresolved mark, or the analysis could
  // not tell which names the resolver left without a binding.
  Mark unresolved = Mark::make(), top = Mark::make();
  transforms::resolver(unresolved, top, false).visit_mut_program(program);
  if (marks) {
    Marks m = Marks::make();
    m.unresolved = unresolved;
    m.top_level_ctxt = SyntaxContext::empty().apply_mark(top);
    out.data = analyze_usage(program, m);
  } else {
    out.data = analyze_usage(program, SyntaxContext::empty().apply_mark(unresolved));
  }
  // Runs while `program` is still alive. Aliases may be collected only when asked for, and that
  // walks the program's own expressions, so aliases_of belongs in here and not after the call.
  if (inspect) inspect(program, out.data);
}

// One program that shows many kinds of binding at once: variables, parameters, a catch parameter,
// function names and a loop head.
TEST(UsageAnalyzer, Variables) {
  Analysed a;
  analyse(
      "log(early); var early = 1; var late = 2; log(late); late = 3; late++;"
      "function f(param, { nested }) { try {} catch (err) {} return param + outer; }"
      "var outer = 0; (function named() {}); for (var k in o) {}"
      "function g() { return function () { return late; }; }",
      a);
  ASSERT_TRUE(a.var("early") && a.var("late") && a.var("param") && a.var("nested"));
  EXPECT_TRUE(a.var("early")->used_before_declaration);
  EXPECT_FALSE(a.var("late")->used_before_declaration);
  // The four are `log(late)`, the targets of `late = 3` and `late++`, and the read in the nested
  // function. The declaration itself is no reference, but its initializer is one of the three
  // assignments below.
  EXPECT_EQ(a.var("late")->reference_count, 4u);
  EXPECT_EQ(a.var("late")->assignment_count, 3u);
  EXPECT_TRUE(a.var("late")->reassigned);
  EXPECT_TRUE(a.var("late")->at_top_level);
  EXPECT_TRUE(a.var("late")->used_in_other_function);
  EXPECT_TRUE(a.var("param")->is_parameter && a.var("nested")->is_parameter);
  EXPECT_FALSE(a.var("param")->at_top_level);
  EXPECT_TRUE(a.var("err")->is_catch_parameter);
  EXPECT_TRUE(a.var("f")->is_function_declaration);
  EXPECT_TRUE(a.var("named")->is_function_expression_name);
  EXPECT_TRUE(a.var("k")->is_for_head_declaration);
  // Read inside a function written before the declaration.
  EXPECT_TRUE(a.var("outer")->used_before_declaration);
}

// Flags found inside functions have to reach `top`, which merge fills from each child scope.
TEST(UsageAnalyzer, Hazards) {
  Analysed a;
  analyse("function f() { return arguments.length; } function g(o) { with (o) {} }", a);
  EXPECT_TRUE(a.data.top.used_arguments);
  EXPECT_TRUE(a.data.top.has_with_stmt);
  EXPECT_FALSE(a.data.top.has_eval_call);
  Analysed b;
  analyse("function h(s) { return eval(s); }", b);
  EXPECT_TRUE(b.data.top.has_eval_call);
}

// One fact of one variable after analysing a snippet.
struct Fact {
  // The fields are filled by position, so a row that sets `marks` or `module` has to spell out
  // everything before it. A row normally gives either a flag or a counter, and passes nullptr as
  // the flag for a counter.
  const char* code;
  const char* name;
  // A boolean field, or a counter compared with `count`.
  bool VarUsage::*flag = nullptr;
  bool expected = true;
  uint32_t VarUsage::*counter = nullptr;
  uint32_t count = 0;
  bool marks = false;
  bool module = false;
};

void check(const std::vector<Fact>& facts) {
  for (const Fact& f : facts) {
    Analysed a;
    // Each row analyses its code afresh, even when the code repeats, so no fact depends on the
    // rows before it.
    analyse(f.code, a, f.marks, f.module);
    const VarUsage* v = a.var(f.name);
    // A missing variable ends the whole check, since the lines below dereference the record; rows
    // after it are then not tried.
    ASSERT_TRUE(v != nullptr) << f.code << " / " << f.name;
    if (f.flag != nullptr) {
      EXPECT_EQ(v->*f.flag, f.expected) << f.code << " / " << f.name;
    }
    if (f.counter != nullptr) {
      EXPECT_EQ(v->*f.counter, f.count) << f.code << " / " << f.name;
    }
  }
}

using V = VarUsage;

TEST(UsageAnalyzer, AssignmentsAndInitialization) {
  // In the row with `if (c) { a = 1; }`, the block's record is initialized and its fold makes the
  // outer one initialized too. The block's entry in the initialization log is dropped, though, so
  // `log(a)` finds a value that its own path didn't set: `initialized` is cleared and `reassigned`
  // set. Without the condition, `a = 1` is on the path of the read and the flag stays.
  check({
      {"var a = 1; log(a);", "a", &V::initialized},
      {"var a = 1; log(a);", "a", &V::reassigned, false},
      {"var a = 1; log(a);", "a", nullptr, true, &V::use_count, 1},
      {"var a = 1; log(a);", "a", nullptr, true, &V::assignment_count, 1},
      {"log(a); var a = 1;", "a", &V::used_before_declaration},
      {"log(a); var a = 1;", "a", &V::initialized},
      {"log(a); var a = 1;", "a", &V::reassigned, false},
      {"let a; a = 1; a = 2;", "a", &V::reassigned},
      {"let a; a = 1; a = 2;", "a", nullptr, true, &V::use_count, 0},
      {"let a; a = 1;", "a", &V::initialized},
      {"const c = 1; c = 2;", "c", &V::reassigned},
      // A compound assignment keeps the read of its target.
      {"var a = 0; a += 1;", "a", nullptr, true, &V::use_count, 1},
      {"var a = 0; a += 1;", "a", nullptr, true, &V::assignment_count, 2},
      // An initialization under a condition is not definite afterwards.
      {"var a; if (c) { a = 1; } log(a);", "a", &V::initialized, false},
      {"var a; if (c) { a = 1; } log(a);", "a", &V::reassigned},
      {"var a; a = 1; log(a);", "a", &V::initialized},
  });
}

TEST(UsageAnalyzer, AliasesAndPropertyWrites) {
  // The `t` row adds up one write in the block and one in the function around it, so it also
  // covers the sum made by a fold. The rows for `b` show a write through `a` being charged to the
  // variable that `a` refers to.
  check({
      {"var b = {}; var a = b; a.x = 1;", "a", nullptr, true, &V::property_write_count, 1},
      {"var b = {}; var a = b; a.x = 1;", "b", nullptr, true, &V::property_write_count, 1},
      {"function f() { var t = {}; { t.x = 1; } t.y = 2; }", "t", nullptr, true,
       &V::property_write_count, 2},
      {"var a = {}; a.b;", "a", &V::has_property_access},
      {"var a = {}; a['1'];", "a", &V::dynamic_key_access},
      {"var a = {}; a[k];", "a", &V::dynamic_key_access},
      {"var a = {}; a.b;", "a", &V::dynamic_key_access, false},
      {"var a = {}; a.b = 1;", "a", nullptr, true, &V::property_write_count, 1},
      {"var o = {}; 'x' in o;", "o", &V::used_as_reference},
      {"var o = {}; k in o;", "o", &V::dynamic_key_access},
      {"var a, b; f(a, ...b);", "a", &V::used_as_argument},
      {"var a, b; f(a, ...b);", "b", &V::dynamic_key_access},
      {"var a, b; f(a, ...b);", "f", nullptr, true, &V::callee_count, 1},
      {"var a, b; f(a, ...b);", "a", nullptr, true, &V::property_write_count, 1},
      {"var a = {}; JSON.stringify(a);", "a", nullptr, true, &V::property_write_count, 0},
      {"var a = {}; Object.assign(a, {});", "a", nullptr, true, &V::property_write_count, 1},
      {"var a = {}; delete a.x;", "a", nullptr, true, &V::property_write_count, 1},
      {"(function (p) {})([1]);", "p", &V::safe_property_access},
      {"(function (q) {})(...xs);", "q", &V::safe_property_access, false},
      {"var a = [1]; log(a.length);", "a", &V::safe_property_access},
      {"var a = f(); log(a.length);", "a", &V::safe_property_access, false},
  });
  // What a variable's value may reference.
  // Read while the code is there: they are collected when asked for.
  Analysed a;
  // The callback can use `a.var` because the result is stored in `a.data` before the callback is
  // run.
  analyse("var b, c, x; var a1 = b; var a2; a2 = b || c; var a3; a3 += b; var a4 = x ? b : c;", a,
          false, false, [&](const ast::Program&, const ProgramData& data) {
            auto has_alias = [&](std::string_view var, std::string_view alias) {
              for (const AliasAccess& acc : data.aliases_of(*a.var(var)))
                if (acc.id.sym == alias) return true;
              return false;
            };
            EXPECT_TRUE(has_alias("a1", "b"));
            EXPECT_TRUE(has_alias("a2", "b") && has_alias("a2", "c"));
            // A compound assignment makes a new value from its operands, so `a3 += b` leaves no
            // alias behind.
            EXPECT_TRUE(data.aliases_of(*a.var("a3")).empty());
            // The test of a conditional only picks the value, and so `x` is not among the aliases
            // although it is read.
            EXPECT_TRUE(has_alias("a4", "b") && !has_alias("a4", "x"));
          });
  // A nested scope's longer lists, a pending one among them, fold into the
  // shorter ones of the scope above; each alias stays once.
  Analysed n;
  // The function's lists for `y` are the longer ones, so merge_record swaps them into the parent's
  // record and appends `b` to them. A pending entry that lost its place, or a list folded twice,
  // would show up as a wrong count.
  analyse("var b, c, d, e, y = b; (function () { y = c || d; y = () => e; })();", n, false, false,
          [&](const ast::Program&, const ProgramData& data) {
            std::map<std::string, int> seen;
            for (const AliasAccess& acc : data.aliases_of(*n.var("y")))
              ++seen[std::string(acc.id.sym.str())];
            // Comparing counts, and not just names, is what catches an alias that was entered
            // twice.
            EXPECT_EQ(seen, (std::map<std::string, int>{{"b", 1}, {"c", 1}, {"d", 1}, {"e", 1}}));
          });
}

// Reads of each named property, summed over the scopes that fold together
// whichever of them read more names.
TEST(UsageAnalyzer, PropertyReadCounts) {
  using Counts = std::map<std::string, uint32_t>;
  // The first two rows settle what counts as a named read: `o['b']` and `'x' in o` do, while
  // `o[k]` and `o['1']` don't. The others split the reads between scopes, with the longer list now
  // in the child and now in the parent.
  std::vector<std::tuple<const char*, Counts>> cases = {
      {"var o = {}; o.a; o.a; o['b'];", {{"a", 2}, {"b", 1}}},
      {"var o = {}; 'x' in o; o[k]; o['1'];", {{"x", 1}}},
      {"var o = {}; o.a; (function () { o.a; o.b; o.c; })();", {{"a", 2}, {"b", 1}, {"c", 1}}},
      {"var o = {}; o.a; o.b; o.c; { o.a; }", {{"a", 2}, {"b", 1}, {"c", 1}}},
      {"var o = {}; function f() { o.a; { o.b; o.c; } } function g() { o.b; }",
       {{"a", 1}, {"b", 2}, {"c", 1}}},
  };
  // Past a short list: ten names in the child, then in the parent.
  std::string ten;
  Counts ten_counts;
  for (int k = 0; k < 10; ++k) {
    ten += "o.p" + std::to_string(k) + ";";
    ten_counts["p" + std::to_string(k)] = 1;
  }
  // In the first case the child reads eleven names against the parent's one, so the lists are
  // swapped before summing and `a` comes to 1 + 1 = 2. In the second the parent has ten names
  // against two; `p0` comes to 2 and `z` is added as new.
  Counts long_child = ten_counts, long_parent = ten_counts;
  long_child["a"] = 2;
  long_parent["p0"] = 2;
  long_parent["z"] = 1;
  // The strings need names of their own because `cases` only keeps pointers to their characters,
  // which must last until the loop below is done.
  const std::string long_cases[] = {
      "var o = {}; o.a; (function () { " + ten + " o.a; })();",
      "var o = {}; " + ten + " { o.p0; o.z; }",
  };
  cases.emplace_back(long_cases[0].c_str(), long_child);
  cases.emplace_back(long_cases[1].c_str(), long_parent);
  for (const auto& [code, expected] : cases) {
    Analysed a;
    analyse(code, a);
    const VarUsage* v = a.var("o");
    ASSERT_TRUE(v != nullptr) << code;
    Counts got;
    // Copying into an ordered map makes the comparison independent of the order in which the
    // counts are stored.
    for (const auto& [name, n] : v->property_reads) got[std::string(name.str())] = n;
    EXPECT_EQ(got, expected) << code;
  }
}

TEST(UsageAnalyzer, WhereCodeRuns) {
  // The first rows ask whether code after a possible jump counts as conditional. A bare `if (x)
  // return;` makes it so, while the same jump in braces, one that targets a label on the `if`
  // itself or one inside a nested function does not. The later rows depend on how scopes fold:
  // `x`, read three blocks deep or in a function within a function, still has to be marked as used
  // in another function, but `w`, declared by the inner function, must not be.
  check({
      {"function f(x) { if (x) return; log(y); }", "y", &V::used_in_condition},
      {"function f(x) { if (x) { return; } log(y); }", "y", &V::used_in_condition, false},
      // A jump nested in statements that pass it on, and in those that stop it.
      {"function f(x) { for (var k of x) if (k) return; log(y); }", "y", &V::used_in_condition},
      {"function f(x) { switch (x) { case 1: if (x) break; } log(y); }", "y",
       &V::used_in_condition},
      {"function f(x) { while (x) do continue; while (x); log(y); }", "y", &V::used_in_condition},
      {"function f(x) { L: if (x) break L; log(y); }", "y", &V::used_in_condition, false},
      {"function f(x) { for (var k in x) { if (k) return; } log(y); }", "y", &V::used_in_condition,
       false},
      {"function f(x) { if (x(function () { return; })); log(y); }", "y", &V::used_in_condition,
       false},
      {"function f(x) { x(() => { if (x) return; }); log(y); }", "y", &V::used_in_condition, false},
      {"function f(x) { throw x; log(y); }", "y", &V::used_in_condition, false},
      {"for (var k in o) { log(k); }", "k", &V::is_for_head_declaration},
      {"for (var k in o) { log(k); }", "k", &V::used_in_loop},
      {"for (var k in o) { log(k); }", "k", &V::used_in_condition},
      {"var i = 0; while (c) log(i);", "i", &V::used_in_loop},
      {"var i = 0; log(i);", "i", &V::used_in_loop, false},
      {"var a = 1; c && log(a);", "a", &V::used_in_condition},
      {"var a = 1; log(a);", "a", &V::at_top_level, true, nullptr, 0, false, true},
      {"var arguments = 1; log(arguments);", "arguments", &V::inline_blocked},
      {"{ var b = 1; } log(b);", "b", &V::at_top_level, false},
      {"var a = 1; function f() { return a; }", "a", &V::used_in_other_function},
      {"var a = 1; function f() { return a; }", "a", &V::function_local, false},
      {"function f() { var a = 1; return a; }", "a", &V::used_in_other_function, false},
      {"function f() { var a = 1; return () => a; }", "a", &V::used_in_other_function},
      {"function f() { g(); var a = 1; function g() { a; } }", "a", &V::used_in_other_function},
      // Folded into a parent with fewer records than the nest below it.
      {"function f(a, b, c, d) { { if (c) { x; } } }", "x", &V::used_in_other_function},
      {"function f() { return function g() { return [x, y, z]; }; }", "x",
       &V::used_in_other_function},
      {"function f() { return function g() { var w; return [w, y, z]; }; }", "w",
       &V::used_in_other_function, false},
      {"var a = 1; log(a);", "a", &V::function_local},
      {"var a; function f() { a = 1; }", "a", &V::assigned_locally, false},
      {"var a; a = 1;", "a", &V::assigned_locally},
  });
}

TEST(UsageAnalyzer, RecursionExportsAndBlocking) {
  // With marks, a function's mention of itself sets `recursive_use` and adds nothing to its
  // reference count, whereas the `x` inside its own initializer is still counted once. The name of
  // a function expression has a record but is not `declared`.
  check({
      {"function f() { return f; }", "f", &V::recursive_use, true, nullptr, 0, true},
      {"function f() { return f; }", "f", nullptr, true, &V::reference_count, 0, true},
      {"var x = g(x);", "x", &V::recursive_use, true, nullptr, 0, true},
      {"var x = g(x);", "x", &V::used_before_declaration, true, nullptr, 0, true},
      {"var x = g(x);", "x", nullptr, true, &V::reference_count, 1, true},
      // Without marks no recursion is tracked for variables.
      {"var x = g(x);", "x", &V::recursive_use, false},
      {"(function f() { f(); });", "f", &V::recursive_use, true, nullptr, 0, true},
      {"(function f() { f(); });", "f", &V::is_function_expression_name, true, nullptr, 0, true},
      {"(function f() { f(); });", "f", &V::declared, false, nullptr, 0, true},
      {"var arguments = 1;", "arguments", &V::inline_blocked},
      {"export function g() {}", "g", &V::inline_blocked, true, nullptr, 0, false, true},
      {"export var v = 1;", "v", &V::exported, true, nullptr, 0, false, true},
      {"var w = 2; export { w };", "w", &V::inline_blocked, true, nullptr, 0, false, true},
      {"var w = 2; export { w };", "w", &V::used_as_reference, true, nullptr, 0, false, true},
      {"var w = 2; export { w };", "w", nullptr, true, &V::reference_count, 1, false, true},
      {"var y; ((x = y) => x);", "y", &V::inline_blocked},
      {"var y; ((x = y) => x);", "x", &V::inline_blocked, false},
      {"function e() {}", "e", &V::empty_function},
      {"function e() { log(); }", "e", &V::empty_function, false},
  });
}

// Hundreds of names in one scope, read in an order apart from their
// declarations, and a nested scope reading them beside names of its own:
// every read lands on its own record.
TEST(UsageAnalyzer, CrowdedScopes) {
  // Three hundred names go well beyond the few that BindingIndex keeps in plain arrays, so its
  // table has to grow several times here.
  constexpr int kOuter = 300, kInner = 100;
  std::string code = "function f() {";
  for (int k = 0; k < kOuter; ++k)
    code += "var o" + std::to_string(k) + " = " + std::to_string(k) + ";";
  // Round r reads the names with k % 4 >= r, from the last to the first, so a name is read k % 4 +
  // 1 times.
  for (int r = 0; r < 4; ++r)
    for (int k = kOuter - 1; k >= 0; --k)
      if (k % 4 >= r) code += "log(o" + std::to_string(k) + ");";
  code += "return function () {";
  for (int k = 0; k < kInner; ++k)
    code += "let i" + std::to_string(k) + " = o" + std::to_string(k) + "; log(i" +
            std::to_string(k) + ");";
  code += "}; }";
  Analysed a;
  analyse(code, a);
  for (int k = 0; k < kOuter; ++k) {
    const VarUsage* v = a.var("o" + std::to_string(k));
    ASSERT_TRUE(v != nullptr) << k;
    EXPECT_TRUE(v->declared) << k;
    // For k = 2 the rounds 0, 1 and 2 each read `o2` and the nested function reads it once more: 2
    // + 1 + 1 = 4. For k = 102 the nested read is absent and the count is 3.
    EXPECT_EQ(v->reference_count, static_cast<uint32_t>(k % 4 + 1 + (k < kInner ? 1 : 0))) << k;
    // Only the first kInner names are read by the nested function, so a mark on any other would
    // mean that a fold hit the wrong record.
    EXPECT_EQ(v->used_in_other_function, k < kInner) << k;
  }
  for (int k = 0; k < kInner; ++k) {
    const VarUsage* v = a.var("i" + std::to_string(k));
    ASSERT_TRUE(v != nullptr) << k;
    // The one read is in `log`; a `let` with an initializer is no reference to its own name.
    EXPECT_EQ(v->reference_count, 1u) << k;
    EXPECT_EQ(v->declaration_kind, DeclKind::Let) << k;
  }
}

// `with` sits two functions deep and `eval` in a function beside it, so `top` must gather flags
// from separate branches.
TEST(UsageAnalyzer, ScopeHazards) {
  Analysed a;
  analyse("function f() { function g(o) { with (o) {} } } function h(s) { eval(s); }", a);
  EXPECT_TRUE(a.data.top.has_with_stmt);
  EXPECT_TRUE(a.data.top.has_eval_call);
  uint32_t with_scopes = 0;
  // Adds up a bool, so this counts the scopes that carry the flag. The check below is a lower
  // bound and allows further scopes to have it.
  a.data.for_each_scope(
      [&](uint32_t, const ScopeData& scope) { with_scopes += scope.has_with_stmt; });
  // g, f and the program.
  EXPECT_GE(with_scopes, 3u);
}

TEST(UsageAnalyzer, UndeclaredReferences) {
  Analysed a;
  std::vector<bool> answers;
  // `var a;` is no expression statement and gives no answer, so seven statements yield six. It
  // still matters, because it is what makes `a` declared for the others.
  analyse("var a; Math.max(a); foo(); window.x; a.b; (a, undeclared); c = 1;", a, false, false,
          [&](const ast::Program& p, const ProgramData& data) {
            for (const ast::Stmt& s : p.as_script().body)
              if (s.is_expr())
                answers.push_back(data.expr_may_reference_undeclared(*s.as_expr().expr));
          });
  // In order: `Math` is a pure member global and `a` is declared; `foo` is neither; `window` is
  // exempt; `a.b` looks only at `a`; the sequence is caught by its second part; and `c` is
  // assigned without a declaration.
  EXPECT_EQ(answers, (std::vector<bool>{false, true, false, false, true, true}));
}

// The compressor analyses every pass into one `ProgramData`: what an earlier
// program left there (records, slots, scopes, initializations, recursion)
// must not show in the next one's result.
TEST(UsageAnalyzer, ReusedDataEqualsAFreshAnalysis) {
  // Unlike in analyse, the globals and the arena stay entered for the whole test, because several
  // programs and their results are used side by side.
  Globals globals;
  auto guard = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  SourceMap cm;
  Marks marks = Marks::make();
  // Every program is resolved with the same unresolved mark but a new top-level mark of its own.
  // The parse is checked with EXPECT, as ASSERT can't be used in a lambda that returns a value.
  auto parse = [&](const std::string& code) {
    SourceFilePtr fm = cm.new_source_file_named(FileName::anon(), code);
    std::vector<ecma::ParseError> errors;
    auto parsed =
        ecma::parse_file_as_program(*fm, Syntax::make_es({}), EsVersion::EsNext, nullptr, errors);
    EXPECT_TRUE(parsed.is_ok()) << code;
    ast::Program program = std::move(parsed).value();
    transforms::resolver(marks.unresolved, Mark::make(), false).visit_mut_program(program);
    return program;
  };
  using Records = absl::flat_hash_map<ast::Id, const VarUsage*>;
  // The map points into the analysed data, so it is good only until that data is analysed into
  // again; expect_same builds it anew on each call.
  auto records = [](const ProgramData& d) {
    Records out;
    d.for_each_var([&](const ast::Id& id, const VarUsage& v) { out.emplace(id, &v); });
    return out;
  };
  auto scopes = [](const ProgramData& d) {
    absl::flat_hash_map<uint32_t, std::tuple<bool, bool, bool>> out;
    d.for_each_scope([&](uint32_t c, const ScopeData& s) {
      out.emplace(c, std::make_tuple(s.has_with_stmt, s.has_eval_call, s.used_arguments));
    });
    return out;
  };
  // Aliases come out of hash sets: their order depends on the set's history.
  auto alias_counts = [](const std::vector<AliasAccess>& list) {
    absl::flat_hash_map<AliasAccess, int> out;
    for (const AliasAccess& a : list) ++out[a];
    return out;
  };
  auto expect_same = [&](const ProgramData& kept, const ProgramData& fresh) {
    Records a = records(kept), b = records(fresh);
    // Equal sizes together with every fresh id being found in the kept data mean that both hold
    // the same ids, so leftover records can't go unnoticed.
    ASSERT_EQ(a.size(), b.size());
    for (const auto& [id, v] : b) {
      auto it = a.find(id);
      ASSERT_TRUE(it != a.end()) << id.sym.str();
      const VarUsage& k = *it->second;
      // This compares the plain facts in one step; the aliases and the property reads are lists
      // and are compared separately below.
      EXPECT_TRUE(static_cast<const VarFacts&>(k) == static_cast<const VarFacts&>(*v))
          << id.sym.str();
      EXPECT_EQ(alias_counts(kept.aliases_of(k)), alias_counts(fresh.aliases_of(*v)))
          << id.sym.str();
      EXPECT_EQ(k.property_reads, v->property_reads) << id.sym.str();
    }
    EXPECT_EQ(scopes(kept), scopes(fresh));
    EXPECT_EQ(kept.top.has_eval_call, fresh.top.has_eval_call);
    EXPECT_EQ(kept.top.has_with_stmt, fresh.top.has_with_stmt);
    EXPECT_EQ(kept.top.used_arguments, fresh.top.used_arguments);
  };
  // Meant to leave something of everything behind: nested functions, `with`, `eval`, `arguments`,
  // a loop head, a catch parameter and a function that refers to itself.
  ast::Program first = parse(
      "var a = 1, o = {}; function f(x) { var y = x; if (c) y = a; return function g() {"
      " with (o) { y.p = 2; } return y.q + arguments.length + f(y); }; }"
      "for (var k in o) { let z = k; o[z]++; } var r = function rec() { return rec; };"
      "try { eval('a'); } catch (e) { a = e; }");
  // Shares the spellings `a`, `f`, `y` and `o` with the first program but has no `with`, `eval` or
  // `arguments`, so a flag left over from before would show.
  ast::Program second = parse(
      "var a; function f(y) { let t = y; { const u = t; log(u.m); } return t; } a = f(1);"
      "while (a) { var w = a; a = w && o.p; }");
  // The order is first, second, first again: the second run must show nothing of the first, and
  // the third must get back to the first result after a different program has used the same
  // storage. Both programs stay alive throughout, since comparing aliases may still walk their
  // code.
  ProgramData kept;
  analyze_usage(first, marks, kept);
  ProgramData first_fresh = analyze_usage(first, marks);
  expect_same(kept, first_fresh);
  analyze_usage(second, marks, kept);
  expect_same(kept, analyze_usage(second, marks));
  analyze_usage(first, marks, kept);
  expect_same(kept, first_fresh);
}

}  // namespace
}  // namespace quarn::usage_analyzer
