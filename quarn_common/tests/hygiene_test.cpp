/*
 * Checks the mark and syntax-context tables held in a Globals, and the scoped GLOBALS slot through
 * which the free functions reach them. Most tests install a new Globals first, with set around a
 * callback or with an enter guard, so numbering restarts and exact values can be expected. The
 * rest cover the slot itself, the equality flag, running out of dummy spans, and threads sharing
 * one table.
 */
#include "quarn/common/hygiene.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

namespace quarn {
namespace {

constexpr const char* kUnset =
    "cannot access a scoped thread local variable without calling `set` first";

TEST(Hygiene, MarkTable) {
  Globals g;
  GLOBALS.set(g, [] {
    // Mark 0 is the root, so the first mark made in a new table is 1. Later numbers in this test
    // depend on the order of these calls.
    EXPECT_EQ(mark::make(), Mark(1));
    EXPECT_EQ(mark::fresh(Mark(1)), Mark(2));
    EXPECT_EQ(mark::fresh(Mark(1)), Mark(3));
    EXPECT_EQ(mark::parent(Mark(2)), Mark(1));
    EXPECT_EQ(mark::parent(Mark(1)), Mark(0));
    // A mark counts as its own descendant, and the root is an ancestor of every mark tried here.
    struct Case {
      uint32_t mark, ancestor;
      bool descends;
    } cases[] = {{2, 1, true}, {1, 2, false}, {2, 2, true},
                 {2, 0, true}, {0, 0, true},  {0, 1, false}};
    for (auto c : cases)
      EXPECT_EQ(mark::is_descendant_of(Mark(c.mark), Mark(c.ancestor)), c.descends)
          << c.mark << " " << c.ancestor;
    // Marks 2 and 3 are siblings under 1, so their chains first meet there.
    EXPECT_EQ(least_ancestor(Mark(2), Mark(3)), Mark(1));
    EXPECT_EQ(least_ancestor(Mark(3), Mark(3)), Mark(3));
    EXPECT_EQ(least_ancestor(Mark(2), Mark(1)), Mark(1));
    // Chains that meet only at the root, and the root itself.
    Mark other = mark::make();
    EXPECT_EQ(least_ancestor(Mark(2), other), Mark(0));
    EXPECT_EQ(least_ancestor(Mark(0), Mark(2)), Mark(0));
  });
}

TEST(Hygiene, SyntaxContexts) {
  Globals g;
  auto guard = GLOBALS.enter(g);
  Mark m1 = mark::make(), m2 = mark::make(), m3 = mark::make();
  SyntaxContext c1 = ctxt::apply_mark(SyntaxContext::empty(), m1);
  EXPECT_EQ(c1, SyntaxContext(1));
  // The same context and mark give back the existing entry, which is why the next new context is 2
  // and not 3.
  EXPECT_EQ(ctxt::apply_mark(SyntaxContext::empty(), m1), c1);  // memoised
  SyntaxContext c2 = ctxt::apply_mark(c1, m2);
  EXPECT_EQ(c2, SyntaxContext(2));
  EXPECT_EQ(ctxt::outer(SyntaxContext(0)), Mark(0));
  EXPECT_EQ(ctxt::outer(c2), m2);
  SyntaxContext c = c2;
  // remove_mark changes its argument: it returns the outermost mark and leaves c at the context
  // from before that mark was applied.
  EXPECT_EQ(ctxt::remove_mark(c), m2);
  EXPECT_EQ(c, c1);
  SyntaxContext empty;
  EXPECT_EQ(ctxt::remove_mark(empty), Mark::root());
  EXPECT_TRUE(empty.is_empty());
  EXPECT_FALSE(ctxt::has_mark(SyntaxContext(0), m1));
  EXPECT_TRUE(ctxt::has_mark(c2, m1));
  EXPECT_FALSE(ctxt::has_mark(c2, m3));
  EXPECT_EQ(to_debug_string(c2), "#2");
  EXPECT_EQ(to_debug_string(m3), "Mark(3)");
}

TEST(Hygiene, BrokenAssumptionsStop) {
  Globals g;
  auto guard = GLOBALS.enter(g);
  EXPECT_THROW(ctxt::apply_mark(SyntaxContext::empty(), Mark::root()), InternalError);
  EXPECT_THROW(mark::parent(Mark(99)), InternalError);  // a mark of another Globals
  EXPECT_THROW(ctxt::outer(SyntaxContext(99)), InternalError);
}

TEST(Hygiene, UnsetSlotStopsWithFixedText) {
  // The slot is thread-local, so a new thread is sure to start with it unset.
  std::thread([] {
    EXPECT_FALSE(GLOBALS.is_set());
    try {
      mark::make();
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
    // The exception left the inner set, and the outer Globals is current again.
    EXPECT_EQ(&GLOBALS.get(), &outer);
  });
  EXPECT_FALSE(GLOBALS.is_set());
}

TEST(Hygiene, IgnoreContextEqualityFlag) {
  SyntaxContext a(1), b(2);
  EXPECT_FALSE(ctxt::eq_ignore_span(a, b));
  // The flag holds only while the callback runs; the check after it sees contexts 1 and 2 as
  // different again.
  IGNORE_CTXT_EQ_FLAG.set(kIgnoreCtxtEq, [&] { EXPECT_TRUE(ctxt::eq_ignore_span(a, b)); });
  EXPECT_FALSE(ctxt::eq_ignore_span(a, b));
  EXPECT_TRUE(ctxt::eq_ignore_span(a, a));
}

TEST(Hygiene, DummySpansWithComments) {
  Globals g;
  auto guard = GLOBALS.enter(g);
  EXPECT_EQ(dummy_with_cmt(), Span(0xFFFEFFFFu, 0xFFFEFFFFu));
  EXPECT_EQ(dummy_with_cmt(), Span(0xFFFF0000u, 0xFFFF0000u));
  // Takes the 65535 values left, 0xFFFF0001 to 0xFFFFFFFF. The loop ends when i itself wraps to 0.
  for (uint32_t i = 0xFFFF0001u; i != 0; ++i) EXPECT_TRUE(dummy_with_cmt().is_dummy());
  // Exhausted: never wraps into file positions.
  EXPECT_THROW(dummy_with_cmt(), InternalError);
  // The second call shows that a failed attempt does not move the counter on to usable values.
  EXPECT_THROW(dummy_with_cmt(), InternalError);
}

TEST(Hygiene, ConcurrentMarksAndContextsFromWorkers) {
  Globals g;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      GLOBALS.set(g, [] {
        for (int i = 0; i < 500; ++i) {
          Mark m = mark::make();
          SyntaxContext c = ctxt::apply_mark(SyntaxContext::empty(), m);
          EXPECT_EQ(ctxt::outer(c), m);
        }
      });
    });
  for (auto& t : threads) t.join();
  // Four threads made 500 marks each, so with none lost or given twice the next is 2001. The joins
  // must come first.
  GLOBALS.set(g, [] { EXPECT_EQ(mark::make(), Mark(2001)); });
}

}  // namespace
}  // namespace quarn
