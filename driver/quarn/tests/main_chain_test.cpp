// The main chain's order and switches, with recording members in every slot;
// and the passes the road runs around it.
#include "quarn/driver/main_chain.h"

#include <vector>

#include "quarn/ecma/ast/arena.h"
#include "support.h"

namespace quarn::driver {
namespace {

std::vector<int>* g_log = nullptr;

template <int N>
struct Recorder {
  void run(ast::Program& p) { g_log->push_back(p.is_module() ? N : -N); }
};

struct RecordingMembers {
  using LintRules = Recorder<1>;
  using Decorators = Recorder<2>;
  using ExplicitResourceManagement = Recorder<3>;
  using ImportAttributes = Recorder<4>;
  using TypeScript = Recorder<5>;
  using Plugins = Recorder<6>;
  using Extensions = Recorder<7>;
  using React = Recorder<8>;
  using ConstModules = Recorder<9>;
  using GlobalInlining = Recorder<10>;
  using ExportDefaultFrom = Recorder<11>;
  using Simplifier = Recorder<12>;
  using JsonParse = Recorder<13>;
  using ParenRemover = Recorder<14>;
  using Compat = Recorder<15>;
  using ImportAnalysis = Recorder<16>;
  using ReservedWords = Recorder<17>;
  using HelperInjection = Recorder<18>;
  using ModulePass = Recorder<19>;
  using Minification = Recorder<20>;
  using Hygiene = Recorder<21>;
  using Fixer = Recorder<22>;
  using JestHoisting = Recorder<23>;
  using CommentRefiling = Recorder<24>;
};

using Chain = BasicMainPassChain<RecordingMembers>;

// Every slot of the chain, in declaration order.
template <class C, class F>
void each_slot(C& c, F f) {
  f(c.lint_rules), f(c.decorators), f(c.explicit_resource_management), f(c.import_attributes);
  f(c.typescript), f(c.plugins), f(c.extensions), f(c.react), f(c.const_modules);
  f(c.global_inlining), f(c.export_default_from), f(c.simplifier), f(c.json_parse);
  f(c.paren_remover), f(c.compat), f(c.import_analysis), f(c.reserved_words);
  f(c.helper_injection), f(c.module_pass), f(c.minification), f(c.hygiene), f(c.fixer);
  f(c.jest), f(c.comment_refiling);
}

class MainChain : public ::testing::Test {
 protected:
  void SetUp() override { g_log = &log_; }
  void TearDown() override { g_log = nullptr; }
  std::vector<int> log_;
  ast::Arena arena_;
  ast::ArenaScope scope_{arena_};
};

TEST_F(MainChain, RunsEveryMemberInOrderAndKeepsTheProgramKind) {
  Chain chain;
  each_slot(chain, [](auto& slot) { slot.on = true; });
  ast::Program module = chain.fold_program(ast::Program(ast::Module{}));
  EXPECT_TRUE(module.is_module());
  std::vector<int> expected;
  for (int i = 1; i <= 24; ++i) expected.push_back(i);
  EXPECT_EQ(log_, expected);

  log_.clear();
  ast::Script script = chain.fold_script(ast::Script{});
  (void)script;
  for (int& n : expected) n = -n;
  EXPECT_EQ(log_, expected);
}

TEST_F(MainChain, SwitchedOffMembersAreSkipped) {
  // Each member alone, then every member but one.
  for (int only = 0; only < 24; ++only) {
    Chain chain;
    int i = 0;
    each_slot(chain, [&](auto& slot) { slot.on = i++ == only; });
    log_.clear();
    (void)chain.fold_module(ast::Module{});
    EXPECT_EQ(log_, std::vector<int>{only + 1});

    Chain most;
    i = 0;
    each_slot(most, [&](auto& slot) { slot.on = i++ != only; });
    log_.clear();
    (void)most.fold_module(ast::Module{});
    EXPECT_EQ(log_.size(), 23u);
    EXPECT_EQ(std::find(log_.begin(), log_.end(), only + 1), log_.end());
  }
}

// A pass of the build tool that records which statement kinds it sees.
struct StatementRecorder : ast::VisitMut {
  explicit StatementRecorder(std::vector<std::string>& log, std::string tag)
      : log(log), tag(std::move(tag)) {}
  void visit_mut_module(ast::Module&) override { log.push_back(tag + ":module"); }
  void visit_mut_stmt(ast::Stmt&) override { log.push_back(tag + ":stmt"); }
  std::vector<std::string>& log;
  std::string tag;
};

struct FoldRecorder : ast::Fold {
  explicit FoldRecorder(std::vector<std::string>& log) : log(log) {}
  ast::Program fold_program(ast::Program p) override {
    log.push_back(p.is_module() ? "extension:module" : "extension:script");
    return p;
  }
  std::vector<std::string>& log;
};

TEST(RoadPasses, ExtensionPassInTheChainThenBothAfterPassesInOrder) {
  for (auto [is_module, expected] :
       {std::pair{"true", std::vector<std::string>{"factory", "extension:module", "lock:module",
                                                   "loadable:module"}},
        {"false",
         {"factory", "extension:script", "lock:stmt", "lock:stmt", "loadable:stmt",
          "loadable:stmt"}}}) {
    std::vector<std::string> log;
    Globals globals;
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
          AfterPasses after;
          after.loadable_components = std::make_unique<StatementRecorder>(log, "loadable");
          after.lock_corejs_version = std::make_unique<StatementRecorder>(log, "lock");
          return after;
        });
    ASSERT_TRUE(out.is_ok()) << out.error().to_string();
    EXPECT_EQ(log, expected) << is_module;
  }
}

}  // namespace
}  // namespace quarn::driver
