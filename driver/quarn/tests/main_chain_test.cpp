// The main chain's order and switches, with recording members in every slot;
// and the passes the road runs around it.
#include "quarn/driver/main_chain.h"

#include <algorithm>
#include <vector>

#include "quarn/ecma/ast/arena.h"
#include "support.h"

namespace quarn::driver {
namespace {

// Tests the pass chain at three levels. The fixture tests build the chain from recorders that
// append their slot number to the vector behind this pointer, which shows order and skipping
// without real transforms. The list test compiles short inputs with real options and looks for a
// trace of each pass in the printed code. The last test hands a custom pass and an after pass to
// the compiler and checks when each one runs. The pointer is global because the chain creates its
// recorders with no arguments, and it must be set before a recorder runs.
std::vector<int>* g_log = nullptr;

// The sign carries the program kind: slot 3 logs 3 for a module and -3 for a script. That is why
// numbering cannot start at 0, which has no negative.
template <int N>
struct Recorder {
  void run(ast::Program& p) { g_log->push_back(p.is_module() ? N : -N); }
};

// Every slot records its place in the order, counted from 1.
template <Slot S>
struct Recording {
  using type = Recorder<static_cast<int>(S) + 1>;
};

using Chain = BasicMainPassChain<Recording>;

class MainChain : public ::testing::Test {
 protected:
  // GoogleTest builds a new fixture for each test, so `log_` starts empty here.
  void SetUp() override { g_log = &log_; }
  // `log_` dies with the fixture, and the global would otherwise be left pointing at it.
  void TearDown() override { g_log = nullptr; }
  std::vector<int> log_;
  ast::Arena arena_;
  // Must stay below `arena_`: members are initialised in declaration order and the scope is built
  // from the arena.
  ast::ArenaScope scope_{arena_};
};

TEST_F(MainChain, RunsEveryMemberInOrderAndKeepsTheProgramKind) {
  Chain chain;
  // A slot holds an optional member and a new chain has them empty, so without this step nothing
  // would be logged.
  chain.for_each_slot([](Slot, auto& slot) { slot.member.emplace(); });
  ast::Program module = chain.fold_program(ast::Program(ast::Module{}));
  EXPECT_TRUE(module.is_module());
  std::vector<int> expected;
  // The recorders log their enum value plus one, so this list also pins that the chain runs slots
  // in the order of the `Slot` enum.
  for (int i = 1; i <= kSlotCount; ++i) expected.push_back(i);
  EXPECT_EQ(log_, expected);

  // Recorders only append, so the module run has to be cleared before the script run is compared.
  log_.clear();
  ast::Script script = chain.fold_script(ast::Script{});
  (void)script;
  // Negates in place through the reference: 1, 2, 3 becomes -1, -2, -3, the same order with the
  // script sign.
  for (int& n : expected) n = -n;
  EXPECT_EQ(log_, expected);
}

// Uses a new chain for each case, because `switch_on` only fills slots and does not empty them.
TEST_F(MainChain, SwitchedOffMembersAreSkipped) {
  // Each member alone, then every member but one.
  auto switch_on = [](Chain& c, auto pick) {
    // `pick` receives the slot's number counted from 0, one less than what its recorder logs.
    c.for_each_slot([&](Slot s, auto& slot) {
      if (pick(static_cast<int>(s))) slot.member.emplace();
    });
  };
  for (int only = 0; only < kSlotCount; ++only) {
    Chain chain;
    switch_on(chain, [&](int i) { return i == only; });
    log_.clear();
    (void)chain.fold_module(ast::Module{});
    // With `only` at 2 the log must be exactly {3}.
    EXPECT_EQ(log_, std::vector<int>{only + 1});

    Chain most;
    switch_on(most, [&](int i) { return i != only; });
    log_.clear();
    (void)most.fold_module(ast::Module{});
    // The size is checked along with the absence below, since a chain that ran nothing would also
    // lack the number `only + 1`.
    EXPECT_EQ(log_.size(), size_t(kSlotCount - 1));
    EXPECT_EQ(std::find(log_.begin(), log_.end(), only + 1), log_.end());
  }
}

// Each slot's option switches its pass on: with the row's options the output
// shows the pass's work (`needle`; a leading "!" for what the pass takes
// away), with `without` (when the input parses there) it does not. A slot
// switched on by an option must have a row.
TEST(MainChainList, EachSlotsOptionSwitchesItsPass) {
  struct Row {
    Slot slot;
    const char* with;
    const char* without;  // nullptr: the input does not parse without the option
    const char* input;
    const char* needle;
    // Rows that need TypeScript input override this with `in.ts`.
    const char* file = "in.js";
  };
  const Row rows[] = {
      {Slot::decorators, R"({"jsc":{"parser":{"syntax":"ecmascript","decorators":true}}})", nullptr,
       "@d class A {}", "_decorate("},
      {Slot::explicit_resource_management,
       R"({"jsc":{"parser":{"syntax":"ecmascript","explicitResourceManagement":true}}})", nullptr,
       "{ using x = f(); }", "_using_ctx("},
      {Slot::import_attributes,
       R"({"jsc":{"target":"esnext","parser":{"syntax":"ecmascript","importAttributes":true}}})",
       R"({"jsc":{"target":"esnext","parser":{"syntax":"ecmascript","importAttributes":true},
           "experimental":{"keepImportAttributes":true}}})",
       R"(import a from "a" with { type: "json" }; a;)", "!type"},
      {Slot::typescript, R"({"jsc":{"target":"esnext","parser":{"syntax":"typescript"}}})", nullptr,
       "let a: number = 1;", "!number", "in.ts"},
      {Slot::react, R"({"jsc":{"parser":{"syntax":"ecmascript","jsx":true}}})", nullptr, "<a />;",
       "createElement"},
      {Slot::const_modules,
       R"({"jsc":{"target":"esnext","transform":{"constModules":{"globals":{"@flags":{"on":"true"}}}}}})",
       R"({"jsc":{"target":"esnext"}})", R"(import { on } from "@flags"; if (on) f();)",
       "if (true)"},
      {Slot::global_inlining,
       R"({"jsc":{"target":"esnext","transform":{"optimizer":{"globals":{"vars":{"__X":"1"}}}}}})",
       R"({"jsc":{"target":"esnext"}})", "f(__X);", "f(1)"},
      {Slot::export_default_from,
       R"({"jsc":{"target":"esnext","parser":{"syntax":"ecmascript","exportDefaultFrom":true}}})",
       nullptr, R"(export v from "m";)", "default as v"},
      {Slot::simplifier,
       R"({"jsc":{"target":"esnext","transform":{"optimizer":{"simplify":true}}}})",
       R"({"jsc":{"target":"esnext"}})", "if (false) a(); else b();", "!a()"},
      {Slot::json_parse,
       R"({"jsc":{"target":"esnext","transform":{"optimizer":{"jsonify":{"minCost":0}}}}})",
       R"({"jsc":{"target":"esnext"}})", "f({a: 1, b: [1, 2]});", "JSON.parse"},
      {Slot::compat, R"({"jsc":{"target":"es2015"}})", R"({"jsc":{"target":"esnext"}})",
       "f(a ** b);", "Math.pow"},
      {Slot::import_analysis, R"({"jsc":{"target":"esnext"},"module":{"type":"commonjs"}})",
       R"({"jsc":{"target":"esnext"}})", R"(import * as a from "a"; f(a);)",
       "_interop_require_wildcard"},
      {Slot::reserved_words, R"({"jsc":{"target":"es3"}})", R"({"jsc":{"target":"es5"}})",
       "function f() { var int = 1; return int; }", "_int"},
      {Slot::module_pass, R"({"jsc":{"target":"esnext"},"module":{"type":"commonjs"}})",
       R"({"jsc":{"target":"esnext"}})", R"(import a from "a"; f(a);)", "require("},
      {Slot::minification, R"({"jsc":{"target":"esnext","minify":{"mangle":true}}})",
       R"({"jsc":{"target":"esnext"}})", "function f(long) { return long; } f(1);", "!long"},
      {Slot::jest, R"({"jsc":{"target":"esnext","transform":{"hidden":{"jest":true}}}})",
       R"({"jsc":{"target":"esnext"}})", R"(f(); jest.mock("a");)", "jest.mock(\"a\");\nf();"},
      {Slot::comment_refiling,
       R"({"jsc":{"target":"esnext","parser":{"syntax":"typescript"},"preserveAllComments":true}})",
       R"({"jsc":{"target":"esnext","parser":{"syntax":"typescript"}}})",
       "type T = /* kept */ string;\nf();", "kept", "in.ts"},
  };
  // Slots no option of their own switches: they run for every file (the
  // lints by their own settings, the custom pass when the caller gives one).
  const Slot no_option[] = {Slot::lint_rules, Slot::plugins, Slot::extensions};
  // Guards the table against falling behind the slot list: a built slot outside the tail needs a
  // row or an entry in `no_option`. Tail slots are skipped because their names are compared at the
  // end of the test.
  for (const SlotInfo& info : kSlots) {
    if (info.role == SlotRole::Tail || !info.built) continue;
    bool listed = std::ranges::any_of(rows, [&](const Row& r) { return r.slot == info.slot; }) ||
                  std::ranges::find(no_option, info.slot) != std::end(no_option);
    EXPECT_TRUE(listed) << "slot " << info.name << " has no row";
  }
  for (const Row& r : rows) {
    std::string_view needle = r.needle;
    // For `!number` the needle becomes `number` and `removes` is true, so `let a: number = 1;`
    // passes when the output no longer contains that word.
    bool removes = needle.starts_with('!');
    if (removes) needle.remove_prefix(1);
    // Answers whether the pass's effect is visible, or nullopt when the compile gives no output.
    // An empty optional equals neither true nor false, so a failed compile fails both expectations
    // below. Without this, a row with "!" would pass on a compile error, as the word is missing
    // there too.
    auto shows = [&](const char* options) -> std::optional<bool> {
      testing::Compiled c = testing::compile(r.input, r.file, options);
      if (!c.output) return std::nullopt;
      bool has = c.output->code.find(needle) != std::string::npos;
      return removes ? !has : has;
    };
    // Indexing by the enum value relies on `kSlots` being in the order of the enum.
    const char* name = kSlots[static_cast<int>(r.slot)].name;
    // The second compile sits in the failure message, which GoogleTest evaluates only when the
    // check fails.
    EXPECT_EQ(shows(r.with), true)
        << name << ": " << testing::compile(r.input, r.file, r.with).error;
    // This half proves that the option causes the effect, and not something that happens for any
    // input.
    if (r.without) {
      EXPECT_EQ(shows(r.without), false) << name;
    }
  }
  // The members every pass's output goes through before printing.
  std::vector<std::string> tail;
  // Collected in table order, so both the names and their sequence are pinned.
  for (const SlotInfo& info : kSlots)
    if (info.role == SlotRole::Tail) tail.push_back(info.name);
  EXPECT_EQ(tail,
            (std::vector<std::string>{"paren_remover", "helper_injection", "hygiene", "fixer"}));
}

// A pass of the build tool that records which statement kinds it sees.
struct StatementRecorder : ast::VisitMut {
  explicit StatementRecorder(std::vector<std::string>& log, std::string tag)
      : log(log), tag(std::move(tag)) {}
  // Does not walk into the body, so a module leaves a single entry and its statements are not
  // logged.
  void visit_mut_module(ast::Module&) override { log.push_back(tag + ":module"); }
  // Reached for scripts, where no override stops the walk above the statements: `a; b;` logs this
  // twice.
  void visit_mut_stmt(ast::Stmt&) override { log.push_back(tag + ":stmt"); }
  std::vector<std::string>& log;
  std::string tag;
};

// Logs the kind of program that reaches the custom pass and hands it on unchanged.
struct FoldRecorder : ast::Fold {
  explicit FoldRecorder(std::vector<std::string>& log) : log(log) {}
  ast::Program fold_program(ast::Program p) override {
    log.push_back(p.is_module() ? "extension:module" : "extension:script");
    return p;
  }
  std::vector<std::string>& log;
};

// Runs the same source as a module and as a script. In both cases the factory is called before its
// pass runs, and the after pass comes last.
TEST(RoadPasses, ExtensionPassInTheChainThenTheAfterPass) {
  for (auto [is_module, expected] :
       {std::pair{"true", std::vector<std::string>{"factory", "extension:module", "lock:module"}},
        {"false", {"factory", "extension:script", "lock:stmt", "lock:stmt"}}}) {
    // Declared first so that it outlives the compiler and the passes, which hold references to it.
    std::vector<std::string> log;
    Globals globals;
    // The guard needs a name: a temporary would leave the globals again at the end of this
    // statement.
    auto g = GLOBALS.enter(globals);
    Compiler compiler(std::make_shared<SourceMap>());
    auto cm = compiler.new_call_source_map();
    auto fm = cm->new_source_file(std::make_shared<const FileName>(FileName::anon()), "a; b;");
    Handler handler(true, false, nullptr);
    SingleThreadedComments comments;
    auto opts = testing::read_options_or_fail(std::string("{\"isModule\": ") + is_module + "}");
    auto out = compiler.process_js_with_custom_pass(
        cm, fm, std::nullopt, handler, opts, comments,
        [&](const ast::Program&) {
          log.push_back("factory");
          return std::make_unique<FoldRecorder>(log);
        },
        [&] {
          // Sets just this one after pass and leaves the other members as `AfterPasses` creates
          // them.
          AfterPasses after;
          after.lock_corejs_version = std::make_unique<StatementRecorder>(log, "lock");
          return after;
        });
    ASSERT_TRUE(out.is_ok()) << out.error().to_string();
    EXPECT_EQ(log, expected) << is_module;
  }
}

}  // namespace
}  // namespace quarn::driver
