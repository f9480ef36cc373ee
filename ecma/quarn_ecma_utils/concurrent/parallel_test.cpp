// Parallel list walks: equal to the sequential walk, slots re-entered on
// every worker, exceptions handed back to the caller.

#include <tbb/task_arena.h>

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "quarn/common/handler.h"
#include "quarn/ecma/utils/parallel.h"
#include "snippet.h"

namespace quarn::utils {
namespace {

using testing::Snippet;

// Collects identifier names in walk order and counts literals, per item.
struct Collector {
  std::vector<std::string> names;
  int literals = 0;
  bool changed = false;
  // Worker copies share the targets of these pointers, so writes need a lock or an atomic. Null
  // turns the check off.
  std::set<std::thread::id>* threads = nullptr;
  // Set this together with wrong_globals, which visit_item dereferences on a mismatch without a
  // null check.
  Globals* expected_globals = nullptr;
  std::atomic<int>* wrong_globals = nullptr;

  // Results start empty in a copy; carrying names or literals over would count them twice at the
  // merge.
  Collector worker_copy() const {
    Collector c;
    c.threads = threads;
    c.expected_globals = expected_globals;
    c.wrong_globals = wrong_globals;
    return c;
  }
  void merge_worker(Collector&& w) {
    // Appending keeps walk order only if workers are merged in list order. The sum and the flag
    // below do not depend on it.
    names.insert(names.end(), w.names.begin(), w.names.end());
    literals += w.literals;
    changed = changed || w.changed;
  }
};

class NameWalk : public ast::VisitMut {
 public:
  explicit NameWalk(Collector& c) : c_(c) {}
  void visit_mut_ident(ast::Ident& n) override { c_.names.push_back(n.sym.to_string()); }
  void visit_mut_expr(ast::Expr& e) override {
    // Children come first, so a string put in place of a number is not walked again.
    ast::visit_mut_children_with(e, *this);
    if (e.is_lit() && e.as_lit().is_num()) {
      ++c_.literals;
      // Built on the worker, in the worker's arena.
      if (static_cast<int>(e.as_lit().as_num().value) % 3 == 0) {
        // Multiples of three are replaced: 9 becomes "three" and 10 stays. The count above has
        // already included the number.
        e = ast::Expr(ast::Lit(ast::Str(e.as_lit().as_num().span, Atom("three"), ast::None)));
        c_.changed = true;
      }
    }
  }

 private:
  Collector& c_;
};

// One mutex serves every collector, because worker copies insert into the same set.
std::mutex threads_mutex;

void visit_item(Collector& c, ast::ModuleItem& item) {
  // Comparing addresses shows that the worker sees the caller's own Globals, not merely some
  // Globals.
  if (c.expected_globals && (!GLOBALS.is_set() || &GLOBALS.get() != c.expected_globals))
    ++*c.wrong_globals;
  if (c.threads) {
    std::lock_guard<std::mutex> lock(threads_mutex);
    c.threads->insert(std::this_thread::get_id());
  }
  NameWalk walk(c);
  walk.visit_mut_module_item(item);
}

// Item 100 reads `f3(a100, 100);`, so each item adds two names and one literal.
std::string big_module(int items) {
  std::string text;
  for (int i = 0; i < items; ++i)
    text +=
        "f" + std::to_string(i % 97) + "(a" + std::to_string(i) + ", " + std::to_string(i) + ");\n";
  return text;
}

TEST(ParallelWalk, EqualsSequentialOn10000Items) {
  const std::string text = big_module(10000);
  // The walk rewrites nodes in place, so each run needs its own parse of the text.
  Snippet seq(text);
  Snippet par(text);
  ASSERT_TRUE(seq.parsed() && par.parsed());

  Collector a;
  // No list reaches this threshold, which makes this run the sequential reference.
  visit_nodes_maybe_parallel(a, SIZE_MAX, seq.module().body, visit_item);

  std::set<std::thread::id> threads;
  std::atomic<int> wrong{0};
  Collector b;
  b.threads = &threads;
  b.expected_globals = &GLOBALS.get();
  b.wrong_globals = &wrong;
  // Declared outside the block below because par.print() still reads nodes that workers built in
  // these arenas.
  WorkerArenas arenas;
  {
    auto guard = WORKER_ARENAS.enter(arenas);
    visit_nodes_maybe_parallel(b, parallel_threshold(), par.module().body, visit_item);
  }
  EXPECT_EQ(a.names, b.names);
  EXPECT_EQ(a.literals, 10000);
  EXPECT_EQ(b.literals, 10000);
  EXPECT_TRUE(a.changed && b.changed);
  EXPECT_EQ(wrong.load(), 0);
  // How many threads took part is the scheduler's business (a loaded
  // machine may run every piece on the calling thread).
  EXPECT_GE(threads.size(), 1u);
  EXPECT_EQ(seq.print(), par.print());
}

TEST(ParallelWalk, ChangedFlagFromAnyItem) {
  // The extra item brings the literals to 101 and must leave its `x` as the last name after
  // merging.
  Snippet s(big_module(100) + "x(1);");
  ASSERT_TRUE(s.parsed());
  Collector c;
  WorkerArenas arenas;
  auto guard = WORKER_ARENAS.enter(arenas);
  visit_nodes_maybe_parallel(c, 8, s.module().body, visit_item);
  EXPECT_TRUE(c.changed);
  EXPECT_EQ(c.literals, 101);
  EXPECT_EQ(c.names.back(), "x");
}

TEST(ParallelWalk, BelowThresholdStaysOnTheCallingThread) {
  // Seven items are one short of the threshold of 8 used below.
  std::vector<int> items(7);
  struct Ids {
    std::vector<std::thread::id> ids;
    Ids worker_copy() const { return {}; }
    void merge_worker(Ids&& w) { ids.insert(ids.end(), w.ids.begin(), w.ids.end()); }
  };
  Ids ids;
  // No GLOBALS needed below the threshold.
  ASSERT_FALSE(GLOBALS.is_set());
  visit_nodes_maybe_parallel(ids, 8, items,
                             [](Ids& v, int&) { v.ids.push_back(std::this_thread::get_id()); });
  ASSERT_EQ(ids.ids.size(), 7u);
  for (auto id : ids.ids) EXPECT_EQ(id, std::this_thread::get_id());

  // The eighth item reaches the threshold, which is inclusive, so this walk goes parallel and
  // fails for lack of GLOBALS.
  items.push_back(0);
  try {
    visit_nodes_maybe_parallel(ids, 8, items, [](Ids&, int&) {});
    ADD_FAILURE() << "a parallel walk without GLOBALS must stop";
  } catch (const InternalError& e) {
    EXPECT_STREQ(e.what(),
                 "cannot access a scoped thread local variable without calling `set` first");
  }
}

// A unit too small to split keeps every walk and every piece on the calling
// thread, in order, however long the list.
TEST(ParallelWalk, SmallUnitStaysOnTheCallingThread) {
  std::vector<int> items(4000);
  struct Ids {
    std::set<std::thread::id> ids;
    Ids worker_copy() const { return {}; }
    void merge_worker(Ids&& w) { ids.insert(w.ids.begin(), w.ids.end()); }
  };
  auto record = [](Ids& v, int&) { v.ids.insert(std::this_thread::get_id()); };
  // One byte below the split size. With 4000 items against a threshold of 8, only the unit size
  // can keep the walk here.
  UnitSize small{kSplitBytes - 1};
  {
    auto unit = UNIT_SIZE.enter(small);
    // No GLOBALS needed: nothing goes to the pool.
    ASSERT_FALSE(GLOBALS.is_set());
    Ids ids;
    visit_nodes_maybe_parallel(ids, 8, items, record);
    EXPECT_EQ(ids.ids, std::set<std::thread::id>{std::this_thread::get_id()});
    std::set<std::thread::id> pieces;
    std::vector<std::size_t> order;
    // Bounds round down, so 100 elements in 7 pieces give 0-14, 14-28, 28-42, 42-57, 57-71, 71-85
    // and 85-100, each end exclusive and without gaps. The vectors need no lock while everything
    // stays on one thread.
    detail::run_pieces(100, 7, [&](std::size_t piece, std::size_t begin, std::size_t end) {
      pieces.insert(std::this_thread::get_id());
      order.push_back(piece);
      EXPECT_EQ(begin, piece * 100 / 7);
      EXPECT_EQ(end, (piece + 1) * 100 / 7);
    });
    EXPECT_EQ(pieces, std::set<std::thread::id>{std::this_thread::get_id()});
    EXPECT_EQ(order, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6}));
  }
}

// The least a walk asks of its collector: an empty copy for a worker and a way to merge it back.
struct Counter {
  int n = 0;
  Counter worker_copy() const { return {}; }
  void merge_worker(Counter&& w) { n += w.n; }
};

TEST(ParallelWalk, WorkerExceptionReachesTheCaller) {
  Globals globals;
  auto g = GLOBALS.enter(globals);
  std::vector<int> items(5000);
  for (int i = 0; i < 5000; ++i) items[i] = i;
  Counter c;
  try {
    visit_nodes_maybe_parallel(c, 8, items, [](Counter& v, int& i) {
      ++v.n;
      Mark::make();  // needs GLOBALS on the worker
      // Exactly one item throws, so the message is the same however the list is split.
      if (i == 4321) internal_error("item 4321 failed");
    });
    ADD_FAILURE() << "the worker's error must reach the caller";
  } catch (const InternalError& e) {
    EXPECT_STREQ(e.what(), "item 4321 failed");
  }
  // The caller's slots are as they were, and the pool works on.
  EXPECT_EQ(&GLOBALS.get(), &globals);
  EXPECT_FALSE(HANDLER.is_set());
  EXPECT_FALSE(ast::has_current_arena());
  Counter d;
  // A full count after the failed walk shows that no item is lost or repeated because of it.
  visit_nodes_maybe_parallel(d, 8, items, [](Counter& v, int&) { ++v.n; });
  EXPECT_EQ(d.n, 5000);
  // Workers restored their own slots too.
  std::atomic<int> leaked{0};
  Counter e;
  visit_nodes_maybe_parallel(e, 8, items, [&](Counter& v, int&) {
    ++v.n;
    // The caller has no handler, so one found here could only be left over on a thread.
    if (HANDLER.is_set()) ++leaked;
  });
  EXPECT_EQ(leaked.load(), 0);
}

// The tag gives this slot a type of its own, apart from other slots holding an int.
struct TestSlotTag {};
inline constexpr ScopedSlot<int, TestSlotTag> TEST_SLOT{};

TEST(ParallelWalk, RegisteredSlotsAndHandlerReachWorkers) {
  // A static initializer runs once per process, so repeating the test does not register the slot
  // twice.
  static bool registered = [] {
    register_job_slot(JobSlot{[] {
      // Read on the thread that starts the job. The returned wrapper then sets the same object
      // around the work on another thread.
      int* value = TEST_SLOT.is_set() ? &TEST_SLOT.get() : nullptr;
      return std::function<void(const std::function<void()>&)>(
          [value](const std::function<void()>& work) {
            // The registration outlasts this test, so jobs started without the slot must still run
            // their work.
            if (!value) return work();
            TEST_SLOT.set(*value, work);
          });
    }});
    return true;
  }();
  ASSERT_TRUE(registered);
  Globals globals;
  auto g = GLOBALS.enter(globals);
  int value = 42;
  auto s = TEST_SLOT.enter(value);
  struct Drop : DiagnosticEmitter {
    void emit(const DiagnosticBuilder&) override {}
  };
  Handler handler(true, false, std::make_unique<Drop>());
  auto h = HANDLER.enter(handler);
  std::vector<int> items(1000);
  std::atomic<int> bad{0};
  Counter c;
  visit_nodes_maybe_parallel(c, 8, items, [&](Counter& v, int&) {
    ++v.n;
    // Addresses are compared because an equal value in a copy would not prove that the caller's
    // object arrived.
    if (!TEST_SLOT.is_set() || &TEST_SLOT.get() != &value) ++bad;
    if (!HANDLER.is_set() || &HANDLER.get() != &handler) ++bad;
  });
  EXPECT_EQ(c.n, 1000);
  EXPECT_EQ(bad.load(), 0);
}

// Several compilations at once, each with walks nested in its pieces: every
// job finishes (a caller runs whatever no pool thread took, on a pool thread
// too) and each caller gets its own results.
TEST(ParallelWalk, NestedWalksOfConcurrentCallersFinish) {
  constexpr int kCallers = 4;
  std::vector<long> sums(kCallers);
  std::vector<std::thread> callers;
  for (int t = 0; t < kCallers; ++t) {
    callers.emplace_back([t, &sums] {
      // Slots are thread local, so each caller thread enters Globals of its own.
      Globals globals;
      auto g = GLOBALS.enter(globals);
      std::vector<int> outer(400);
      for (int i = 0; i < 400; ++i) outer[i] = i;
      struct Sum {
        long n = 0;
        Sum worker_copy() const { return {}; }
        void merge_worker(Sum&& w) { n += w.n; }
      } sum;
      visit_nodes_maybe_parallel(sum, 8, outer, [t](Sum& s, int& i) {
        std::vector<int> inner(40, i + t);
        Sum part;
        // Forty items exceed the threshold too, so this walk can split again inside a piece of the
        // outer one.
        visit_nodes_maybe_parallel(part, 8, inner, [](Sum& p, int& v) { p.n += v; });
        s.n += part.n;
      });
      // Each caller writes only its own element, and the sums are read after the joins, so no lock
      // is needed.
      sums[t] = sum.n;
    });
  }
  for (std::thread& c : callers) c.join();
  // The outer items add up to 79800 and t is added 400 times, each taken 40 times: for t = 1 that
  // is 40 * 80200 = 3208000.
  for (int t = 0; t < kCallers; ++t) EXPECT_EQ(sums[t], 40L * (399L * 400 / 2 + 400L * t)) << t;
}

// An arena of one thread keeps a job on its caller.
TEST(ParallelWalk, ArenaOfOneKeepsTheJobOnItsCaller) {
  Globals globals;
  auto g = GLOBALS.enter(globals);
  std::vector<int> items(4000);
  struct Ids {
    std::set<std::thread::id> ids;
    Ids worker_copy() const { return {}; }
    void merge_worker(Ids&& w) { ids.insert(w.ids.begin(), w.ids.end()); }
  };
  // The caller takes the only place in this arena, so no pool thread can join, although 4000 items
  // are well over the threshold.
  tbb::task_arena one(1);
  one.execute([&] {
    Ids ids;
    visit_nodes_maybe_parallel(ids, 8, items,
                               [](Ids& v, int&) { v.ids.insert(std::this_thread::get_id()); });
    EXPECT_EQ(ids.ids, std::set<std::thread::id>{std::this_thread::get_id()});
  });
}

}  // namespace
}  // namespace quarn::utils
