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

// Every slot records its place in the order, counted from 1.
template <Slot S>
struct Recording {
  using type = Recorder<static_cast<int>(S) + 1>;
};

using Chain = BasicMainPassChain<Recording>;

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
  chain.for_each_slot([](Slot, auto& slot) { slot.member.emplace(); });
  ast::Program module = chain.fold_program(ast::Program(ast::Module{}));
  EXPECT_TRUE(module.is_module());
  std::vector<int> expected;
  for (int i = 1; i <= kSlotCount; ++i) expected.push_back(i);
  EXPECT_EQ(log_, expected);

  log_.clear();
  ast::Script script = chain.fold_script(ast::Script{});
  (void)script;
  for (int& n : expected) n = -n;
  EXPECT_EQ(log_, expected);
}

TEST_F(MainChain, SwitchedOffMembersAreSkipped) {
  // Each member alone, then every member but one.
  auto switch_on = [](Chain& c, auto pick) {
    c.for_each_slot([&](Slot s, auto& slot) {
      if (pick(static_cast<int>(s))) slot.member.emplace();
    });
  };
  for (int only = 0; only < kSlotCount; ++only) {
    Chain chain;
    switch_on(chain, [&](int i) { return i == only; });
    log_.clear();
    (void)chain.fold_module(ast::Module{});
    EXPECT_EQ(log_, std::vector<int>{only + 1});

    Chain most;
    switch_on(most, [&](int i) { return i != only; });
    log_.clear();
    (void)most.fold_module(ast::Module{});
    EXPECT_EQ(log_.size(), size_t(kSlotCount - 1));
    EXPECT_EQ(std::find(log_.begin(), log_.end(), only + 1), log_.end());
  }
}

// The switches, the slots and the table are one list.
TEST(MainChainList, SwitchesSlotsAndTableAgree) {
  ChainSwitches on;
  int n = 0;
  for (const SlotInfo& info : kSlots) {
    EXPECT_EQ(static_cast<int>(info.slot), n++) << info.name;
    on.at(info.slot) = true;
  }
  EXPECT_EQ(
      on, (ChainSwitches{true, true, true, true, true, true, true, true, true, true, true, true,
                         true, true, true, true, true, true, true, true, true, true, true, true}));
  EXPECT_STREQ(kSlots[static_cast<int>(Slot::compat)].name, "compat");
  // The members every pass's output goes through before printing.
  std::vector<std::string> tail;
  for (const SlotInfo& info : kSlots)
    if (info.role == SlotRole::Tail) tail.push_back(info.name);
  EXPECT_EQ(tail,
            (std::vector<std::string>{"paren_remover", "helper_injection", "hygiene", "fixer"}));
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
