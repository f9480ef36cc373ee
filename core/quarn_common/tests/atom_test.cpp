#include "quarn/common/atom.h"

#include <gtest/gtest.h>

#include <latch>
#include <set>
#include <thread>
#include <vector>

namespace quarn {
namespace {

TEST(Atom, InterningIsIdentity) {
  Atom a("hello"), b(std::string("hel") + "lo"), c("world");
  EXPECT_EQ(a, b);
  EXPECT_NE(a, c);
  EXPECT_EQ(a.str(), "hello");
  EXPECT_EQ(a.hash(), atom_hash("hello"));
  EXPECT_TRUE(Atom().empty());
  EXPECT_EQ(Atom(""), Atom());
  EXPECT_EQ(Atom().hash(), 0u);
}

TEST(Atom, HashIsAFixedFunctionOfTheText) {
  // Outputs are derived from this hash, so it must never change.
  EXPECT_EQ(atom_hash("a"), atom_hash(std::string("a")));
  EXPECT_NE(atom_hash("ab"), atom_hash("ba"));
  EXPECT_NE(atom_hash(std::string(17, 'x')), atom_hash(std::string(18, 'x')));
}

TEST(Atom, ConcurrentInterningAgrees) {
  constexpr int kThreads = 8, kWords = 2000;
  std::vector<std::vector<Atom>> seen(kThreads);
  std::vector<std::thread> threads;
  std::latch start(kThreads);  // all threads intern at once
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &seen, &start] {
      start.arrive_and_wait();
      for (int i = 0; i < kWords; ++i)
        seen[t].emplace_back("w" + std::to_string((i * 7 + t) % kWords));
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 1; t < kThreads; ++t) {
    std::set<const void*> a, b;
    for (auto& x : seen[0]) a.insert(x.c_str());
    for (auto& x : seen[t]) b.insert(x.c_str());
    EXPECT_EQ(a, b);
  }
}

}  // namespace
}  // namespace quarn
