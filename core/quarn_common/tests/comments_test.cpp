/*
 * Checks a store that keeps one list of leading and one of trailing comments for a byte position.
 * The tests fill a store, act on it and read the lists back, so an expected list reflects the
 * calls made before it. Reads return an optional list, which separates a position without an entry
 * from one holding an empty list. A wrapper around a store pointer forwards to the store, or drops
 * writes and answers nothing when it has none. Exclusive access to the maps is checked at run
 * time, and a conflict throws.
 */
#include "quarn/common/comments.h"

#include <gtest/gtest.h>

#include "quarn/common/internal_error.h"

namespace quarn {
namespace {

// The span is a fixed four bytes from lo, so two calls with the same arguments build equal
// comments and the expected lists can be written out afresh.
Comment block(const char* text, uint32_t lo = 1) {
  return {CommentKind::Block, Span(lo, lo + 4), Atom(text)};
}
Comment line(const char* text, uint32_t lo = 1) {
  return {CommentKind::Line, Span(lo, lo + 4), Atom(text)};
}

TEST(Comments, AddGetTakeOfAnEmptyList) {
  SingleThreadedComments c;
  BytePos p(5);
  // Adding an empty list still creates an entry: the has query says false, yet get returns a
  // present, empty list. The first take removes that entry, so the second finds nothing.
  c.add_leading_comments(p, {});
  EXPECT_FALSE(c.has_leading_comments(p));
  ASSERT_TRUE(c.get_leading_comments(p).has_value());
  EXPECT_TRUE(c.get_leading_comments(p)->empty());
  ASSERT_TRUE(c.take_leading_comments(p).has_value());
  EXPECT_FALSE(c.get_leading_comments(p).has_value());
  EXPECT_FALSE(c.take_leading_comments(p).has_value());
}

TEST(Comments, InsertionOrderAndIndependentMaps) {
  SingleThreadedComments c;
  BytePos p(3);
  c.add_leading_comment(p, block("a"));
  c.add_leading_comment(p, block("b"));
  // A bulk add appends to what is there and does not replace it, so c and d follow a and b.
  c.add_leading_comments(p, {block("c"), block("d")});
  EXPECT_EQ(*c.get_leading_comments(p),
            (CommentList{block("a"), block("b"), block("c"), block("d")}));
  c.add_trailing_comment(BytePos(9), line("t"));
  EXPECT_FALSE(c.has_leading_comments(BytePos(9)));
  EXPECT_TRUE(c.has_trailing_comments(BytePos(9)));
  // Copies share the maps.
  SingleThreadedComments copy = c;
  // The original store then holds t and u, two comments, though u was added through the copy.
  copy.add_trailing_comment(BytePos(9), line("u"));
  EXPECT_EQ(c.get_trailing_comments(BytePos(9))->size(), 2u);
}

TEST(Comments, Moves) {
  // The list of the lower position comes first, whichever way the move goes. Moving a from 10 onto
  // b at 20 gives a, b; moving b from 20 onto a at 10 gives a, b as well. A move onto itself must
  // neither double nor drop the list.
  struct Case {
    uint32_t from, to;
    CommentList at_from, at_to, want;
  } cases[] = {
      {10, 20, {block("a")}, {block("b")}, {block("a"), block("b")}},
      {20, 10, {block("b")}, {block("a")}, {block("a"), block("b")}},
      {7, 7, {block("a"), block("b")}, {block("a"), block("b")}, {block("a"), block("b")}},
  };
  // The leading and the trailing side behave alike.
  struct Side {
    void (Comments::*add)(BytePos, CommentList);
    void (Comments::*move)(BytePos, BytePos);
    std::optional<CommentList> (Comments::*get)(BytePos) const;
  } sides[] = {
      {&Comments::add_leading_comments, &Comments::move_leading_comments,
       &Comments::get_leading_comments},
      {&Comments::add_trailing_comments, &Comments::move_trailing_comments,
       &Comments::get_trailing_comments},
  };
  for (auto& k : cases) {
    for (const Side& side : sides) {
      SingleThreadedComments c;
      (c.*side.add)(BytePos(k.to), k.at_to);
      // With equal positions the list was already added as the target's; a second add would leave
      // four comments where two are expected.
      if (k.from != k.to) (c.*side.add)(BytePos(k.from), k.at_from);
      (c.*side.move)(BytePos(k.from), BytePos(k.to));
      EXPECT_EQ(*(c.*side.get)(BytePos(k.to)), k.want) << k.from << "->" << k.to;
      if (k.from != k.to) {
        // The source entry itself is gone after a move, not left behind as an empty list.
        EXPECT_FALSE((c.*side.get)(BytePos(k.from)));
      }
    }
  }
  // Moving from a position without comments changes nothing, not even the target.
  SingleThreadedComments c;
  c.move_leading_comments(BytePos(1), BytePos(2));
  EXPECT_FALSE(c.get_leading_comments(BytePos(2)).has_value());
}

TEST(Comments, PureAnnotations) {
  SingleThreadedComments c;
  c.add_pure_comment(BytePos(4));
  // The second call finds the annotation of the first, so the position keeps a single comment.
  c.add_pure_comment(BytePos(4));
  ASSERT_EQ(c.get_leading_comments(BytePos(4))->size(), 1u);
  Comment pure = c.get_leading_comments(BytePos(4))->front();
  EXPECT_EQ(pure.kind, CommentKind::Block);
  EXPECT_EQ(pure.span, Span::dummy());
  EXPECT_EQ(pure.text.str(), "#__PURE__");
  EXPECT_TRUE(c.has_flag(BytePos(4), "PURE"));

  // The user's own annotation, of either kind, is not doubled.
  for (Comment own : {block("#__PURE__", 30), line("#__PURE__", 30)}) {
    // A line comment also stops the add, although has_flag does not accept one as a flag. The list
    // must hold the user's comment alone, with its own span at 30 and not the dummy span.
    SingleThreadedComments d;
    d.add_leading_comment(BytePos(8), own);
    d.add_pure_comment(BytePos(8));
    EXPECT_EQ(*d.get_leading_comments(BytePos(8)), CommentList{own});
  }

  // Read comments carry unshared atoms: the user's annotation is found, and
  // lists compare, by text.
  {
    AtomSession session;
    AtomSession::Scope scope(session);
    Comment own{CommentKind::Block, Span(3, 16), Atom::unshared("#__PURE__")};
    Comment copy{CommentKind::Block, Span(3, 16), Atom::unshared("#__PURE__")};
    // The two atoms differ although their text is the same, so a comparison by atom would miss the
    // user's annotation and add a second one.
    ASSERT_NE(own.text, copy.text);
    EXPECT_EQ(own, copy);
    SingleThreadedComments d;
    d.add_leading_comment(BytePos(8), own);
    d.add_pure_comment(BytePos(8));
    EXPECT_EQ(*d.get_leading_comments(BytePos(8)), CommentList{copy});
  }

  // Position 0 stops, also on an absent store.
  for (Comments* store : {static_cast<Comments*>(&c), static_cast<Comments*>(nullptr)}) {
    // The zero check has to come before the test for a store, or the null case would return
    // quietly.
    MaybeComments maybe(store);
    try {
      maybe.add_pure_comment(BytePos(0));
      ADD_FAILURE();
    } catch (const InternalError& e) {
      EXPECT_STREQ(e.what(), "cannot add pure comment to zero position");
    }
  }
  // The refused call leaves no entry behind at position 0.
  EXPECT_FALSE(c.get_leading_comments(BytePos(0)).has_value());

  // A trailing annotation is not a flag of the node.
  SingleThreadedComments t;
  t.add_trailing_comment(BytePos(2), block("#__PURE__"));
  EXPECT_FALSE(t.has_flag(BytePos(2), "PURE"));
}

// The flag must be all that stands on its line of a block comment once white space and a leading
// star are set aside, with # or @ directly before the underscores. In "first\n * @__PURE__" the
// second line matches; a trailing x or a space after # does not.
TEST(Comments, FlagRecognition) {
  struct Case {
    Comment comment;
    bool matches;
  } cases[] = {
      {block("#__PURE__"), true},
      {block("  #__PURE__ "), true},
      {block("@__PURE__"), true},
      {block("\n * #__PURE__\r\n "), true},
      {block("first\n * @__PURE__"), true},
      {block("\t#__PURE__\f"), true},
      {block("\xE2\x80\x83#__PURE__\xE3\x80\x80"), true},  // Unicode white space around
      {block("#__PURE__x"), false},
      {block("# __PURE__"), false},
      {block("#__PURE_"), false},
      {block("#__NO_SIDE_EFFECTS__"), false},
      {line("#__PURE__"), false},
  };
  for (auto& k : cases) {
    SingleThreadedComments c;
    c.add_leading_comment(BytePos(1), k.comment);
    EXPECT_EQ(c.has_flag(BytePos(1), "PURE"), k.matches) << k.comment.text.str();
  }
  EXPECT_FALSE(SingleThreadedComments().has_flag(BytePos(1), "PURE"));
}

// Calls on a wrapper without a store must be harmless: adds and moves vanish and queries answer
// false or no list. With a store, an add through the wrapper is visible in the store itself.
TEST(Comments, AbsentStoreAnswersNothing) {
  MaybeComments none;
  none.add_leading_comment(BytePos(1), block("a"));
  none.move_trailing_comments(BytePos(1), BytePos(2));
  EXPECT_FALSE(none.has_leading_comments(BytePos(1)));
  EXPECT_FALSE(none.take_trailing_comments(BytePos(1)).has_value());
  EXPECT_FALSE(none.get_leading_comments(BytePos(1)).has_value());
  EXPECT_FALSE(none.has_flag(BytePos(1), "PURE"));
  SingleThreadedComments store;
  MaybeComments some(&store);
  some.add_leading_comment(BytePos(1), block("a"));
  EXPECT_TRUE(store.has_leading_comments(BytePos(1)));
}

TEST(Comments, BorrowConflictsStop) {
  SingleThreadedComments c;
  {
    // The returned pair holds the borrow for as long as it lives. Until the block ends, even a
    // read of the trailing side throws, although only the leading map was touched.
    auto [leading, trailing] = c.borrow_all_mut();
    (*leading)[BytePos(1)].push_back(block("a"));
    EXPECT_THROW(c.add_leading_comment(BytePos(1), block("b")), InternalError);
    EXPECT_THROW(c.has_trailing_comments(BytePos(1)), InternalError);
  }
  // The borrow has ended with the block, and the comment pushed straight into the map is kept.
  EXPECT_TRUE(c.has_leading_comments(BytePos(1)));
  // The result needs a name: a discarded temporary would end the borrow at once and the next call
  // would not conflict.
  auto both = c.borrow_all_mut();
  EXPECT_THROW(c.borrow_all_mut(), InternalError);
}

}  // namespace
}  // namespace quarn
