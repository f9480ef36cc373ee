/*
 * Checks the tables behind macro hygiene: marks that form a tree through their parents, and syntax
 * contexts that stack marks on one another. Both are plain numbers that mean something only within
 * the Globals record that issued them, so a test first installs a record in a scoped slot of its
 * thread. Numbers are handed out in sequence, which lets tests expect exact values but ties them
 * to the order of creation. Several threads may install the same record and draw from it together.
 * Numbers a record never issued, and an empty slot, stop with an exception.
 */
#include "quarn/common/hygiene.h"

#include <gtest/gtest.h>

#include <latch>
#include <stdexcept>
#include <thread>
#include <vector>

namespace quarn {
namespace {

constexpr const char* kUnset =
    "cannot access a scoped thread local variable without calling `set` first";

TEST(Hygiene, MarkTable) {
  Globals g;
  GLOBALS.set(g, [] {
    // Number 0 is the root and the first mark made is 1, a child of the root. Marks 2 and 3 are
    // then siblings under 1, and the cases below rest on this order.
    EXPECT_EQ(Mark::make(), Mark(1));
    EXPECT_EQ(Mark::fresh(Mark(1)), Mark(2));
    EXPECT_EQ(Mark::fresh(Mark(1)), Mark(3));
    EXPECT_EQ(Mark(2).parent(), Mark(1));
    EXPECT_EQ(Mark(1).parent(), Mark(0));
    // A mark counts as its own descendant, and the root is an ancestor of the marks here, itself
    // included.
    struct Case {
      uint32_t mark, ancestor;
      bool descends;
    } cases[] = {{2, 1, true}, {1, 2, false}, {2, 2, true},
                 {2, 0, true}, {0, 0, true},  {0, 1, false}};
    for (auto c : cases)
      EXPECT_EQ(Mark(c.mark).is_descendant_of(Mark(c.ancestor)), c.descends)
          << c.mark << " " << c.ancestor;
    EXPECT_EQ(Mark::least_ancestor(Mark(2), Mark(3)), Mark(1));
    EXPECT_EQ(Mark::least_ancestor(Mark(3), Mark(3)), Mark(3));
    EXPECT_EQ(Mark::least_ancestor(Mark(2), Mark(1)), Mark(1));
    // Chains that meet only at the root, and the root itself.
    Mark other = Mark::make();
    EXPECT_EQ(Mark::least_ancestor(Mark(2), other), Mark(0));
    EXPECT_EQ(Mark::least_ancestor(Mark(0), Mark(2)), Mark(0));
  });
}

TEST(Hygiene, CyclicParentsEndTheWalks) {
  // Any parent is accepted, so a mark can be its own parent or close a loop
  // with a later mark; the ancestry walks must still end.
  Globals g;
  GLOBALS.set(g, [] {
    Mark m1 = Mark::make();
    // Only mark 1 exists so far, so the new mark gets number 2, the very number passed as its
    // parent.
    Mark self = Mark::fresh(Mark(2));  // mark 2, its own parent
    Mark a = Mark::fresh(Mark(4));     // 3 -> 4
    Mark b = Mark::fresh(a);           // 4 -> 3
    EXPECT_EQ(self, Mark(2));
    EXPECT_TRUE(self.is_descendant_of(self));
    EXPECT_FALSE(self.is_descendant_of(m1));
    // The walk goes 3, 4 and back to 3 without reaching the root, so not even the root counts as
    // an ancestor here.
    EXPECT_FALSE(a.is_descendant_of(Mark::root()));
    EXPECT_TRUE(a.is_descendant_of(b));
    EXPECT_EQ(Mark::least_ancestor(self, m1), Mark::root());
    EXPECT_EQ(Mark::least_ancestor(a, b), b);
  });
}

TEST(Hygiene, SyntaxContexts) {
  Globals g;
  // The guard keeps the record installed until the end of the test, where set does so only for the
  // length of a closure.
  auto guard = GLOBALS.enter(g);
  Mark m1 = Mark::make(), m2 = Mark::make(), m3 = Mark::make();
  SyntaxContext c1 = SyntaxContext::empty().apply_mark(m1);
  EXPECT_EQ(c1, SyntaxContext(1));
  // The same mark on the same context gives back context 1 and uses up no number, which is why the
  // next new context is 2.
  EXPECT_EQ(SyntaxContext::empty().apply_mark(m1), c1);  // memoised
  SyntaxContext c2 = c1.apply_mark(m2);
  EXPECT_EQ(c2, SyntaxContext(2));
  EXPECT_EQ(SyntaxContext(0).outer(), Mark(0));
  EXPECT_EQ(c2.outer(), m2);
  SyntaxContext c = c2;
  // The context is changed in place and its outermost mark returned. On the empty context this
  // gives the root and leaves the context empty.
  EXPECT_EQ(c.remove_mark(), m2);
  EXPECT_EQ(c, c1);
  SyntaxContext empty;
  EXPECT_EQ(empty.remove_mark(), Mark::root());
  EXPECT_TRUE(empty.is_empty());
  EXPECT_FALSE(SyntaxContext(0).has_mark(m1));
  // The search goes through the whole stack: m1 lies beneath m2 in c2 and is still found.
  EXPECT_TRUE(c2.has_mark(m1));
  EXPECT_FALSE(c2.has_mark(m3));
  EXPECT_EQ(to_debug_string(c2), "#2");
  EXPECT_EQ(to_debug_string(m3), "Mark(3)");
}

TEST(Hygiene, FreshScopeContextsAgreeWithApplyMark) {
  // The one-step scope context must be the context apply_mark memoises, on
  // both sides of the dense range (marks past 4M share the hashed table).
  Globals g;
  auto guard = GLOBALS.enter(g);
  Mark parent = Mark::make();
  auto check = [&](SyntaxContext preset) {
    Mark m;
    // The call makes a new child of parent, stores it in m and returns the context for it in one
    // step.
    SyntaxContext c = g.fresh_scope_context(parent, m);
    EXPECT_EQ(m.parent(), parent);
    EXPECT_EQ(c.outer(), m);
    // This must find the context just made; a second number for the same mark would make equal
    // scopes compare as different.
    EXPECT_EQ(SyntaxContext::empty().apply_mark(m), c);
    EXPECT_NE(c, preset);
    SyntaxContext on_top = preset.apply_mark(m);  // other contexts still differ
    EXPECT_NE(on_top, c);
    EXPECT_EQ(on_top.outer(), m);
  };
  SyntaxContext preset = SyntaxContext::empty().apply_mark(parent);
  for (int i = 0; i < 300; ++i) check(preset);  // past a few doublings
  // Uses up marks until number 4194304 has been made, so the three checks after it run beyond the
  // dense range.
  while (Mark::make().value < (1u << 22)) {
  }
  for (int i = 0; i < 3; ++i) check(preset);
}

TEST(Hygiene, ResetRecordActsAsFresh) {
  // A record is reused from call to call: once reset, after a small file and
  // after one whose tables it gives back, it must number everything as a
  // fresh record does, and remember nothing of the earlier use.
  auto trace = [](Globals& g) {
    auto guard = GLOBALS.enter(g);
    std::vector<uint32_t> out;
    Mark parent = Mark::make();
    for (int i = 0; i < 100; ++i) {
      Mark m;
      out.push_back(g.fresh_scope_context(parent, m).value);
      out.push_back(m.value);
      // The context pushed two entries back is the one to build on, since the mark was pushed
      // after it.
      out.push_back(SyntaxContext(out[out.size() - 2]).apply_mark(parent).value);
    }
    // Marks 5 and 7 are both children of the first mark, so a fresh record answers 1. Parents left
    // over from earlier use could change that.
    out.push_back(Mark::least_ancestor(Mark(5), Mark(7)).value);
    out.push_back(dummy_with_cmt().lo.value);
    return out;
  };
  Globals fresh;
  const std::vector<uint32_t> expected = trace(fresh);
  Globals reused;
  // The first round makes 50 scopes and the second 70000, to grow the tables before the reset.
  for (int grown : {0, 1}) {
    {
      auto guard = GLOBALS.enter(reused);
      for (int i = 0; i < (grown ? 70000 : 50); ++i) {
        Mark m;
        reused.fresh_scope_context(Mark::make(), m);
        SyntaxContext::empty().apply_mark(m).apply_mark(m);
        // Limited to 50 because the dummy positions run out after 65537 calls, and 70000 would
        // throw.
        if (i < 50) dummy_with_cmt();
      }
      // Leaves an entry that the reset must forget; the take after it has to answer false.
      reused.set_names_apart(Span{BytePos(1), BytePos(9)}, true);
    }
    reused.reset();
    EXPECT_FALSE(reused.take_names_apart(Span{BytePos(1), BytePos(9)})) << grown;
    EXPECT_EQ(trace(reused), expected) << grown;
    // The trace has just numbered marks and contexts of its own, so they are cleared before the
    // next round.
    reused.reset();
  }
}

TEST(Hygiene, BrokenAssumptionsStop) {
  Globals g;
  auto guard = GLOBALS.enter(g);
  EXPECT_THROW(SyntaxContext::empty().apply_mark(Mark::root()), InternalError);
  // Looking up a number past the end of the table must throw and not read beyond it.
  EXPECT_THROW(Mark(99).parent(), InternalError);  // a mark of another Globals
  EXPECT_THROW(SyntaxContext(99).outer(), InternalError);
}

TEST(Hygiene, ConcurrentUnsetSlotStopsWithFixedText) {
  // A new thread starts with an empty slot, whatever the test thread has installed. The exception
  // is caught inside it, since one that leaves a thread function ends the program.
  std::thread([] {
    EXPECT_FALSE(GLOBALS.is_set());
    try {
      Mark::make();
      ADD_FAILURE();
    } catch (const InternalError& e) {
      EXPECT_STREQ(e.what(), kUnset);
    }
  }).join();
}

TEST(Hygiene, SlotsNestAndRestoreOnException) {
  Globals outer, inner;
  GLOBALS.set(outer, [&] {
    EXPECT_THROW(GLOBALS.set(inner,
                             [&]() -> int {
                               EXPECT_EQ(&GLOBALS.get(), &inner);
                               throw std::runtime_error("boom");
                             }),
                 std::runtime_error);
    // The unwinding has removed the inner record and brought back the outer one, not an empty
    // slot.
    EXPECT_EQ(&GLOBALS.get(), &outer);
  });
  EXPECT_FALSE(GLOBALS.is_set());
}

TEST(Hygiene, IgnoreContextEqualityFlag) {
  SyntaxContext a(1), b(2);
  EXPECT_FALSE(a.eq_ignore_span(b));
  // The flag makes different contexts compare equal, but only inside the closure; the next line
  // shows that it is restored.
  IGNORE_CTXT_EQ_FLAG.set(kIgnoreCtxtEq, [&] { EXPECT_TRUE(a.eq_ignore_span(b)); });
  EXPECT_FALSE(a.eq_ignore_span(b));
  EXPECT_TRUE(a.eq_ignore_span(a));
}

TEST(Hygiene, DummySpansWithComments) {
  Globals g;
  auto guard = GLOBALS.enter(g);
  EXPECT_EQ(dummy_with_cmt(), Span(0xFFFEFFFFu, 0xFFFEFFFFu));
  EXPECT_EQ(dummy_with_cmt(), Span(0xFFFF0000u, 0xFFFF0000u));
  // The counter wraps to 0 after 0xFFFFFFFF and ends the loop. That makes 65535 calls, 65537 with
  // the two above, and uses up the range.
  for (uint32_t i = 0xFFFF0001u; i != 0; ++i) EXPECT_TRUE(dummy_with_cmt().is_dummy());
  // Exhausted: never wraps into file positions.
  EXPECT_THROW(dummy_with_cmt(), InternalError);
  // The failed call must not advance the counter either, so a further call throws again.
  EXPECT_THROW(dummy_with_cmt(), InternalError);
}

TEST(Hygiene, ConcurrentMarksAndContextsFromWorkers) {
  Globals g;
  std::vector<std::thread> threads;
  std::latch start(4);
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      start.arrive_and_wait();
      // The record is shared but the slot belongs to the thread, so each worker installs it anew.
      GLOBALS.set(g, [] {
        for (int i = 0; i < 500; ++i) {
          Mark m = Mark::make();
          SyntaxContext c = SyntaxContext::empty().apply_mark(m);
          EXPECT_EQ(c.outer(), m);
        }
      });
    });
  for (auto& t : threads) t.join();
  // Four workers made 500 marks each, so the next is 2001 only if no number was skipped or issued
  // twice.
  GLOBALS.set(g, [] { EXPECT_EQ(Mark::make(), Mark(2001)); });
}

}  // namespace
}  // namespace quarn
