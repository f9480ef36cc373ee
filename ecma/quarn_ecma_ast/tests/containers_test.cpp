#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/testing/trees.h"

namespace quarn::ast {
namespace {

using namespace quarn::ast::testing;

class Containers : public ::testing::Test {
 protected:
  Arena arena;
  ArenaScope scope{arena};
};

std::string names(const Vec<Box<Expr>>& v) {
  std::string out;
  for (const auto& e : v) out += e->as_ident().sym.str();
  return out;
}

TEST_F(Containers, BuildersLandAtExactSizeAndMayNestAndInterleave) {
  VecBuilder<Box<Expr>> outer;
  Vec<Box<Expr>> inner_lists[3];
  for (int i = 0; i < 3; ++i) {
    outer.push_back(id(std::string(1, char('a' + i))));
    // A builder opened and finished inside another one, and two at once.
    VecBuilder<Box<Expr>> x, y;
    for (int k = 0; k <= i; ++k) {
      x.push_back(id("x"));
      y.push_back(id("y"));
    }
    inner_lists[i] = x.finish();
    EXPECT_EQ(names(y.finish()), std::string(i + 1, 'y'));
  }
  Vec<Box<Expr>> list = outer.finish();
  EXPECT_EQ(names(list), "abc");
  EXPECT_EQ(list.capacity(), list.size());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(names(inner_lists[i]), std::string(i + 1, 'x'));
  // A finished builder gathers again; an empty one makes no allocation.
  outer.push_back(id("d"));
  EXPECT_EQ(names(outer.finish()), "d");
  std::size_t before = arena.bytes_allocated();
  EXPECT_TRUE(outer.finish().empty());
  EXPECT_EQ(arena.bytes_allocated(), before);
}

TEST_F(Containers, ListsTakeOverARelocatedBlockAtExactSize) {
  // Elements gathered in raw local memory, as the parser's short lists keep them.
  alignas(Box<Expr>) unsigned char raw[3 * sizeof(Box<Expr>)];
  auto* local = reinterpret_cast<Box<Expr>*>(raw);
  for (int i = 0; i < 3; ++i) new (&local[i]) Box<Expr>(id(std::string(1, char('p' + i))));
  std::size_t before = arena.bytes_allocated();
  Vec<Box<Expr>> list;
  list.relocate_from(local, 3);
  EXPECT_EQ(names(list), "pqr");
  EXPECT_EQ(list.capacity(), 3u);
  EXPECT_EQ(arena.bytes_allocated() - before, 3 * sizeof(Box<Expr>));
  // Nothing to take over: no block at all.
  Vec<Box<Expr>> none;
  none.relocate_from(local, 0);
  EXPECT_TRUE(none.empty());
  EXPECT_EQ(none.data(), nullptr);
  // The list grows past its exact size as any other.
  list.push_back(id("s"));
  EXPECT_EQ(names(list), "pqrs");
}

TEST_F(Containers, LongListsGrowTheScratchNotTheArena) {
  VecBuilder<Stmt> stmts;
  for (int i = 0; i < 10000; ++i) stmts.push_back(expr_stmt(id("s")));
  std::size_t before = arena.bytes_allocated();
  Vec<Stmt> list = stmts.finish();
  EXPECT_EQ(list.size(), 10000u);
  EXPECT_EQ(arena.bytes_allocated() - before, 10000 * sizeof(Stmt));
  EXPECT_TRUE(list[9999].as_expr().expr->is_ident());
  // An abandoned builder gives its buffer back; the next one starts empty.
  {
    VecBuilder<Stmt> dropped;
    dropped.push_back(expr_stmt(id("t")));
  }
  VecBuilder<Stmt> next;
  EXPECT_TRUE(next.empty());
}

TEST_F(Containers, ConcurrentScratchBuffersAreReusedAndFreedWithTheirThread) {
  // More builders open at once than a thread keeps buffers for, twice over,
  // and on a thread that then ends: every list comes out whole, and nothing
  // leaks (LeakSanitizer) or is used after it is freed (AddressSanitizer).
  auto run = [](Arena& arena) {
    for (int round = 0; round < 2; ++round) {
      std::vector<VecBuilder<Box<Expr>>> open(40);
      for (std::size_t i = 0; i < open.size(); ++i)
        for (std::size_t k = 0; k <= i % 5; ++k) open[i].push_back(id(std::string(1, 'a' + k)));
      for (std::size_t i = 0; i < open.size(); ++i)
        if (names(open[i].finish_in(arena)) != std::string("abcde").substr(0, i % 5 + 1))
          return false;
    }
    return true;
  };
  EXPECT_TRUE(run(arena));
  bool on_thread = false;
  std::thread t([&] {
    Arena own;
    ArenaScope s(own);
    on_thread = run(own);
  });
  t.join();
  EXPECT_TRUE(on_thread);
}

TEST_F(Containers, OptionsWithoutAPresenceByte) {
  Option<Span> absent;
  Option<Span> dummy = Span();
  EXPECT_FALSE(absent.has_value());
  EXPECT_TRUE(dummy.has_value());
  EXPECT_EQ(*dummy, Span());
  Span never;
  never.lo = BytePos(0xFFFFFFFFu);
  never.hi = BytePos(0);
  EXPECT_THROW(Option<Span>{never}, InternalError);
  Option<Atom> raw = Atom("");
  EXPECT_TRUE(raw.has_value());
  EXPECT_EQ(raw->str(), "");
  EXPECT_FALSE(raw.take().value().size());
  EXPECT_FALSE(raw.has_value());
  Option<Pat> pat = ast::testing::pat("p");
  EXPECT_TRUE(pat.has_value());
  pat.reset();
  EXPECT_FALSE(pat.has_value());
}

TEST_F(Containers, ViewsWriteOnlyTheirOwnBits) {
  // A statement's declaration and the declaration's box are views of one word.
  Stmt s = var(VarDeclKind::Let, ast::testing::pat("a"), num(1, "1"));
  ASSERT_TRUE(s.is_decl());
  Decl& d = s.as_decl();
  d = Decl(build::class_decl(ident("C"), Box<Class>(placeholder<Class>())));
  EXPECT_TRUE(s.is_decl());
  EXPECT_TRUE(s.as_decl().is_class());
  // Replacing a literal through the expression's view keeps the expression a literal.
  Box<Expr> e = num(2, "2");
  e->as_lit() = Lit(build::str(Atom("x")));
  EXPECT_TRUE(e->is_lit());
  EXPECT_TRUE(e->as_lit().is_str());
  // A handle moved out of a view carries none of the outer union's meaning.
  Callee c(id("f"));
  Box<Expr> callee = take(c.as_expr());
  EXPECT_TRUE(callee->is_ident());
  EXPECT_TRUE(c.is_expr());
  EXPECT_TRUE(c.as_expr()->is_invalid());
  Pat p(std::move(callee));
  EXPECT_TRUE(p.is_expr());
  EXPECT_TRUE(p.as_expr()->is_ident());
}

}  // namespace
}  // namespace quarn::ast
