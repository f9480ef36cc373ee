// The structural hash of syntax trees: the byte stream a tree writes, checked
// against streams written out by hand, and the distinctions it must keep.
#include "quarn/ecma/ast/struct_hash.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "quarn/common/hygiene.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/styled_jsx/utils.h"

namespace quarn::styled_jsx {
namespace {

namespace b = ast::build;

struct Tree {
  Globals globals;
  decltype(GLOBALS.enter(globals)) g = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope{arena};
};

uint64_t tree_hash(const ast::Expr& e) {
  SipHasher13 h;
  ast::hash_node(e, h.bytes());
  return h.finish();
}

// A byte stream written out field by field.
struct Bytes {
  std::string s;
  template <class T>
  Bytes& le(T v) {
    for (size_t i = 0; i < sizeof(T); ++i) s.push_back(static_cast<char>(v >> (8 * i)));
    return *this;
  }
  uint64_t hash() const {
    SipHasher13 h;
    h.write(s);
    return h.finish();
  }
};

TEST(StructHash, WritesTheFieldsInDeclarationOrder) {
  Tree t;
  // Expr::Ident (variant 14): lo, hi, ctxt, the atom's text hash, `optional`.
  Bytes ident;
  ident.le<uint64_t>(14)
      .le<uint32_t>(0)
      .le<uint32_t>(0)
      .le<uint32_t>(0)
      .le(Atom("a").hash())
      .le<uint8_t>(0);
  ASSERT_EQ(ident.s.size(), 29u);
  EXPECT_EQ(tree_hash(b::expr_ident(Atom("a"))), ident.hash());

  // Expr::Lit (15), Lit::Num (3): span, the value's significand, exponent and
  // sign, then the absent raw text.
  auto number = [](uint64_t significand, int16_t exponent, uint8_t sign) {
    Bytes n;
    n.le<uint64_t>(15).le<uint64_t>(3).le<uint32_t>(0).le<uint32_t>(0);
    n.le(significand).le(static_cast<uint16_t>(exponent)).le(sign).le<uint64_t>(0);
    return n.hash();
  };
  const double subnormal = [] {
    uint64_t bits = 1;
    double d;
    std::memcpy(&d, &bits, sizeof d);
    return d;
  }();
  EXPECT_EQ(tree_hash(b::expr_lit(b::lit_num(1.0))), number(uint64_t{1} << 52, -52, 1));
  EXPECT_EQ(tree_hash(b::expr_lit(b::lit_num(-0.0))), number(0, -1075, 0xff));
  EXPECT_EQ(tree_hash(b::expr_lit(b::lit_num(subnormal))), number(2, -1075, 1));

  // Lit::BigInt (4) zero: its sign 1 and no digit count, then the raw text.
  Bytes zero;
  zero.le<uint64_t>(15)
      .le<uint64_t>(4)
      .le<uint32_t>(0)
      .le<uint32_t>(0)
      .le<uint64_t>(1)
      .le<uint64_t>(0);
  EXPECT_EQ(tree_hash(b::expr_lit(b::lit_big_int(ast::Box<ast::BigIntValue>::make()))),
            zero.hash());
  Bytes five;
  five.le<uint64_t>(15).le<uint64_t>(4).le<uint32_t>(0).le<uint32_t>(0);
  five.le<uint64_t>(2).le<uint64_t>(1).le<uint64_t>(5).le<uint64_t>(0);
  EXPECT_EQ(tree_hash(b::expr_lit(b::lit_big_int(
                ast::Box<ast::BigIntValue>::make(ast::BigIntValue::from_int64(5, t.arena))))),
            five.hash());

  // Expr::Array (1): span, the element count, each optional element; a hole
  // writes its absence.
  ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
  elems.push_back({});
  Bytes holes;
  holes.le<uint64_t>(1).le<uint32_t>(0).le<uint32_t>(0).le<uint64_t>(1).le<uint64_t>(0);
  EXPECT_EQ(tree_hash(b::expr_array({.elems = std::move(elems)})), holes.hash());
}

TEST(StructHash, KeepsContextsFlagsAndSigns) {
  Tree t;
  const uint64_t plain = tree_hash(b::expr_ident(Atom("a")));
  EXPECT_EQ(plain, tree_hash(b::expr_ident(Atom("a"))));
  EXPECT_NE(plain, tree_hash(b::expr_ident(Atom("a"), {.span = Span(1, 2)})));
  EXPECT_NE(plain, tree_hash(b::expr_ident(Atom("a"), {.ctxt = SyntaxContext(1)})));
  EXPECT_NE(plain, tree_hash(b::expr_ident(Atom("a"), {.optional = true})));
  EXPECT_NE(tree_hash(b::expr_lit(b::lit_num(0.0))), tree_hash(b::expr_lit(b::lit_num(-0.0))));
  // Once spans are reset, where the tree stood plays no part.
  EXPECT_EQ(hash_expr_ignoring_spans(b::expr_ident(Atom("a"), {.span = Span(1, 2)})),
            hash_expr_ignoring_spans(b::expr_ident(Atom("a"), {.span = Span(7, 8)})));
  // One 8-byte write and eight one-byte writes hash the same.
  SipHasher13 whole, split;
  whole.write(std::string_view("\x01\x02\x03\x04\x05\x06\x07\x08", 8));
  for (char c = 1; c <= 8; ++c) split.write(std::string_view(&c, 1));
  EXPECT_EQ(whole.finish(), split.finish());
}

}  // namespace
}  // namespace quarn::styled_jsx
