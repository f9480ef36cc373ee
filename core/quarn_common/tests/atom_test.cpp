#include "quarn/common/atom.h"
#include "quarn/common/lasting_atoms.h"

#include "atom_text.h"

#include <gtest/gtest.h>

#include <latch>
#include <optional>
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
  // Known answers for every shape of tail: under 4, 4 to 7, 8 to 15 bytes,
  // and whole 16-byte blocks before them.
  const std::string text = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH\xC3\xA9";
  struct Case {
    size_t len;
    uint64_t hash;
  } cases[] = {
      {1, 0xfdb62c728ed65ccfull},  {2, 0x5bc437956fbb90ffull},  {3, 0x8f55b330d7dd5f68ull},
      {4, 0x9f678b005e45c78dull},  {5, 0xc7dde3396fd904b6ull},  {6, 0x4c875605e02e7d78ull},
      {7, 0x3a96cb8afbf11132ull},  {8, 0x20b6ddf57004b7cdull},  {9, 0xb0993b5a13071442ull},
      {12, 0x56d1d4aef2b39e2bull}, {15, 0x6f9d90f2ec720326ull}, {16, 0xde09f069ea36d2f3ull},
      {17, 0x919d33fcead43894ull}, {23, 0x60ced35599188300ull}, {24, 0x6474429b2a943fccull},
      {31, 0xf0d1930547a58422ull}, {32, 0x5cdc2b5d1e509602ull}, {33, 0x76b84820160d9623ull},
      {46, 0x233e93ce6494a2faull}, {48, 0xa0115c9cc32ce7baull}, {63, 0x07d06fdd77202062ull},
      {64, 0xe44ff3d72b3a7d3cull}, {80, 0x079effd8a7e7cf85ull}, {92, 0x965509b273b4ba95ull},
  };
  const std::string twice = text + text;
  for (const Case& c : cases) {
    std::string_view t = std::string_view(twice).substr(0, c.len);
    EXPECT_EQ(atom_hash(t), c.hash) << t;
    EXPECT_EQ(Atom(t).hash(), c.hash) << t;
  }
}

TEST(Atom, ShortPaddedTextsAreTheSameAtoms) {
  // Texts of 1 to 16 bytes read a word at a time from a buffer with room
  // after them: the same hash and the same atom as the plain constructor,
  // whether the text was interned before or not.
  const std::string buffer = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJ0123456789";
  for (size_t n = 1; n <= 16; ++n) {
    for (size_t at : {0, 3, 11}) {
      std::string_view t(buffer.data() + at, n);
      std::string fresh = "q" + std::to_string(n) + "_" + std::to_string(at) + "xyzwvutsrqpo";
      fresh.resize(n);
      fresh += std::string(16, '#');
      Atom first = Atom::from_short_padded(fresh.data(), n);
      EXPECT_EQ(first, Atom(std::string_view(fresh.data(), n)));
      EXPECT_EQ(first.hash(), atom_hash(std::string_view(fresh.data(), n)));
      Atom a = Atom(t);
      EXPECT_EQ(Atom::from_short_padded(t.data(), n), a) << t;
      // A longer text with the same first bytes is another atom.
      if (n < 16) {
        EXPECT_NE(Atom::from_short_padded(t.data(), n + 1), a) << t;
      }
    }
  }
}

TEST(Atom, ConcurrentTextsOfEveryLengthFindTheirAtom) {
  // Texts are compared a byte, a half word or a word at a time by length:
  // the same text from another buffer is the same atom, through the front
  // cache and through the tables (another thread's cache is empty), in a
  // session and outside; a text one byte off at any place is another.
  for (int session = 1; session >= 0; --session) {
    std::optional<AtomSession> atoms;
    std::optional<AtomSession::Scope> scope;
    if (session) scope.emplace(atoms.emplace());
    constexpr std::size_t kLongest = 80;
    std::vector<std::string> texts(kLongest);
    std::vector<Atom> first(kLongest);
    for (std::size_t k = 0; k < kLongest; ++k) {
      for (std::size_t i = 0; i <= k; ++i)
        texts[k] += static_cast<char>('a' + (i * 7 + k + session) % 26);
      first[k] = Atom(texts[k]);
    }
    auto check = [&] {
      for (std::size_t k = 0; k < texts.size(); ++k) {
        std::string copy = texts[k];
        ASSERT_EQ(Atom(copy), first[k]) << copy;
        for (std::size_t at : {std::size_t{0}, copy.size() / 2, copy.size() - 1}) {
          std::string off = copy;
          off[at] = '#';
          ASSERT_NE(Atom(off), first[k]) << off;
        }
      }
    };
    check();
    std::thread([&] {
      std::optional<AtomSession::Scope> inner;
      if (session) inner.emplace(*atoms);
      check();
    }).join();
  }
}

TEST(Atom, TextsCompareByEveryByte) {
  // Every length the comparison takes apart (bytes, half words, words with a
  // last one over the ones before, the general compare), one byte off at each
  // place; the texts sit at the end of buffers of their own length, so reads
  // past them show under AddressSanitizer.
  for (std::size_t n = 1; n <= 80; ++n) {
    std::vector<char> a(n), b(n);
    for (std::size_t i = 0; i < n; ++i) a[i] = static_cast<char>('a' + (i * 7 + n) % 26);
    b = a;
    EXPECT_TRUE(detail::same_bytes(a.data(), b.data(), n)) << n;
    for (std::size_t at = 0; at < n; ++at) {
      b[at] = static_cast<char>(a[at] ^ 0x80);
      EXPECT_FALSE(detail::same_bytes(a.data(), b.data(), n)) << n << " " << at;
      b[at] = a[at];
    }
  }
}

TEST(Atom, KnowsWhetherItHoldsABackslash) {
  EXPECT_FALSE(Atom("abc").has_backslash());
  EXPECT_TRUE(Atom("a\\b").has_backslash());
  EXPECT_TRUE(Atom(std::string_view("\\\0", 2)).has_backslash());
  EXPECT_FALSE(Atom().has_backslash());
}

TEST(Atom, CopyTellsBackslashesAtEveryLengthAndPlace) {
  // Every length of the word-at-a-time ways and past them, a backslash at
  // each place or none; bytes that differ from it by one bit must not count.
  for (std::size_t n = 0; n <= 20; ++n) {
    for (std::size_t at = 0; at <= n; ++at) {
      std::vector<char> src(n), dst(n + 2, '#');
      for (std::size_t i = 0; i < n; ++i) src[i] = "\x5d\x5e\x4c\xdc[]"[(i + n) % 6];
      if (at < n) src[at] = '\\';
      bool seen = detail::copy_bytes_seeing_backslash(dst.data() + 1, src.data(), n);
      EXPECT_EQ(seen, at < n) << n << " " << at;
      EXPECT_EQ(std::string_view(dst.data() + 1, n), std::string_view(src.data(), n)) << n;
      EXPECT_EQ(dst[0], '#');
      EXPECT_EQ(dst[n + 1], '#') << n;
    }
  }
  Atom with(std::string_view("abcdefghijkl\\mnop", 17));
  EXPECT_TRUE(with.has_backslash());
  EXPECT_FALSE(Atom("abcdefghijklmnopq").has_backslash());
}

TEST(Atom, ManyDistinctTextsStayInterned) {
  // More texts than the per-thread table holds, twice: the second round finds
  // every atom of the first, through the table or the shared store.
  std::vector<Atom> first;
  for (int i = 0; i < 150000; ++i) first.emplace_back("t" + std::to_string(i));
  for (int i = 0; i < 150000; ++i) ASSERT_EQ(Atom("t" + std::to_string(i)), first[i]);
}

TEST(Atom, ConcurrentInterningAgrees) {
  // Enough words that the shared table grows while others read it.
  constexpr int kThreads = 8, kWords = 40000;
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

TEST(AtomSession, FreshTextsLiveAndDieWithTheSession) {
  Atom before("session-known-before");
  std::size_t live = live_session_atoms();
  for (int round = 0; round < 3; ++round) {
    AtomSession session;
    AtomSession::Scope scope(session);
    // The same text twice is one atom, a text of the process table is that
    // table's atom, and short padded reads agree with the plain form.
    std::vector<Atom> fresh;
    for (int i = 0; i < 5000; ++i) fresh.emplace_back("fresh-" + std::to_string(i));
    for (int i = 0; i < 5000; ++i) ASSERT_EQ(Atom("fresh-" + std::to_string(i)), fresh[i]);
    const std::string padded = "fresh-7" + std::string(16, ' ');
    EXPECT_EQ(Atom::from_short_padded(padded.data(), 7), fresh[7]);
    EXPECT_EQ(Atom("session-known-before"), before);
    EXPECT_EQ(session.size(), 5000u);
    EXPECT_EQ(live_session_atoms(), live + 5000);
    EXPECT_EQ(fresh[42].str(), "fresh-42");
  }
  // Nothing stays: the loop of a watch mode is flat.
  EXPECT_EQ(live_session_atoms(), live);
  // Outside a session the same texts go to the process table, as before.
  Atom lasting("fresh-1");
  EXPECT_EQ(Atom("fresh-1"), lasting);
  EXPECT_EQ(lasting.str(), "fresh-1");
}

TEST(AtomSession, ConcurrentThreadsOfOneCompilationShareItsAtoms) {
  AtomSession session;
  constexpr int kThreads = 6, kWords = 3000;
  std::vector<std::vector<Atom>> seen(kThreads);
  {
    std::vector<std::thread> threads;
    std::latch start(kThreads);
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([t, &seen, &start, &session] {
        AtomSession::Scope scope(session);
        start.arrive_and_wait();
        for (int i = 0; i < kWords; ++i)
          seen[t].emplace_back("shared-" + std::to_string((i * 7 + t) % kWords));
      });
    }
    for (auto& th : threads) th.join();
  }
  for (int t = 1; t < kThreads; ++t) {
    std::set<const void*> a, b;
    for (auto& x : seen[0]) a.insert(x.c_str());
    for (auto& x : seen[t]) b.insert(x.c_str());
    EXPECT_EQ(a, b);
  }
  EXPECT_EQ(session.size(), static_cast<std::size_t>(kWords));
}

TEST(AtomSession, LeavingASessionDropsTheThreadsHandlesToIt) {
  // A thread that compiles one file after another must not find the last
  // file's atoms in its cache once they are freed (AddressSanitizer sees it).
  std::vector<std::string> texts;
  for (int i = 0; i < 2000; ++i) texts.push_back("gone-" + std::to_string(i));
  for (int round = 0; round < 4; ++round) {
    AtomSession session;
    AtomSession::Scope scope(session);
    for (const std::string& t : texts) ASSERT_EQ(Atom(t).str(), t);
    for (const std::string& t : texts) {
      const std::string padded = t + std::string(16, ' ');
      if (t.size() <= 16) {
        ASSERT_EQ(Atom::from_short_padded(padded.data(), t.size()).str(), t);
      }
    }
    EXPECT_EQ(session.size(), texts.size());
  }
  {
    // Another session entered inside one does not answer with the outer's.
    AtomSession outer, inner;
    AtomSession::Scope a(outer);
    Atom o("nested-text");
    {
      AtomSession::Scope b(inner);
      Atom i("nested-text");
      EXPECT_EQ(inner.size(), 1u);
      EXPECT_EQ(i.str(), "nested-text");
    }
    EXPECT_EQ(Atom("nested-text"), o);
  }
}

TEST(AtomSession, TextsSharingACacheSetStayOneAndDieWithTheirSession) {
  // Four texts of one set of the thread's cache, so entries move between its
  // slots and out of it; whichever slot a session's entry ended in, leaving
  // the session drops it (AddressSanitizer sees a dangling one).
  std::vector<std::string> texts{"set-0"};
  const std::size_t set = detail::atom_cache_slot(atom_hash(texts[0]));
  for (int i = 1; texts.size() < 4; ++i) {
    std::string t = "set-" + std::to_string(i);
    if (detail::atom_cache_slot(atom_hash(t)) == set) texts.push_back(t);
  }
  for (int round = 0; round < 3; ++round) {
    AtomSession session;
    AtomSession::Scope scope(session);
    std::vector<Atom> first;
    for (const std::string& t : texts) first.emplace_back(t);
    // Every order of reuse: the newest, the one before, an evicted one.
    for (int pass = 0; pass < 2; ++pass)
      for (int i : {3, 2, 3, 0, 1, 0, 3, 2, 1}) {
        ASSERT_EQ(Atom(texts[i]), first[i]);
        ASSERT_EQ(Atom(texts[i]).str(), texts[i]);
      }
    EXPECT_EQ(session.size(), texts.size());
  }
}

TEST(AtomSession, NamesCachedBeforeTheCacheGrowsDieWithTheirSession) {
  // Names made while a session uses few of the cache's sets, then again after
  // an input that needs them all: each stays one atom, and leaving the session
  // drops it wherever it was cached (AddressSanitizer sees a dangling one).
  std::vector<std::string> texts;
  for (int i = 0; i < 5000; ++i) texts.push_back("grow-" + std::to_string(i));
  for (int round = 0; round < 2; ++round) {
    AtomSession session;
    AtomSession::Scope scope(session);
    atom_cache_fit(64);
    std::vector<Atom> first;
    for (const std::string& t : texts) first.emplace_back(t);
    atom_cache_fit(std::size_t{1} << 30);
    for (std::size_t i = 0; i < texts.size(); ++i) ASSERT_EQ(Atom(texts[i]), first[i]);
    EXPECT_EQ(session.size(), texts.size());
  }
  for (const std::string& t : texts) ASSERT_EQ(Atom(t).str(), t);
}

TEST(AtomSession, UnsharedAtomsAreTheirOwnInsideASessionOnly) {
  const std::string text = "/** a comment body, longer than sixteen bytes \\ */";
  std::size_t live = live_session_atoms();
  {
    AtomSession session;
    AtomSession::Scope scope(session);
    Atom a = Atom::unshared(text), b = Atom::unshared(text), interned(text);
    // Equal texts, three atoms, none looked up or counted.
    EXPECT_NE(a, b);
    EXPECT_NE(a, interned);
    for (const Atom& x : {a, b}) {
      EXPECT_EQ(x.str(), text);
      EXPECT_EQ(x.hash(), atom_hash(text));
      EXPECT_TRUE(x.has_backslash());
    }
    EXPECT_EQ(Atom(text), interned);
    EXPECT_EQ(session.size(), 1u);
    EXPECT_TRUE(Atom::unshared("").empty());
    // Where atoms must last, the process table's.
    LastingAtoms lasting;
    EXPECT_EQ(Atom::unshared("unshared-lasting"), Atom("unshared-lasting"));
  }
  EXPECT_EQ(live_session_atoms(), live);
  // Outside a session: the interned atom.
  EXPECT_EQ(Atom::unshared(text), Atom(text));
}

TEST(AtomSession, LastingAtomsOutliveTheirSessionAndStayOneWithItsOwn) {
  // A table kept for the process that fills during a compilation: what it
  // holds must live on, and a name the compilation had already made must
  // compare equal to the table's (AddressSanitizer sees a dangling one).
  std::vector<Atom> table;
  std::size_t live = live_session_atoms();
  {
    AtomSession session;
    AtomSession::Scope scope(session);
    Atom held("lasting-held");
    Atom padded_held = Atom::from_short_padded("lasting-short\0\0\0\0\0\0\0\0\0\0\0\0", 13);
    EXPECT_EQ(live_session_atoms(), live + 2);
    {
      LastingAtoms lasting;
      table.emplace_back("lasting-held");
      table.emplace_back("lasting-fresh");
      table.push_back(Atom::from_short_padded("lasting-short\0\0\0\0\0\0\0\0\0\0\0\0", 13));
    }
    EXPECT_EQ(table[0], held);
    EXPECT_EQ(table[2], padded_held);
    EXPECT_EQ(Atom("lasting-fresh"), table[1]);
    // The session gave up the two texts it held to the process table.
    EXPECT_EQ(session.size(), 0u);
    EXPECT_EQ(live_session_atoms(), live);
  }
  for (int round = 0; round < 2; ++round) {
    AtomSession session;
    AtomSession::Scope scope(session);
    EXPECT_EQ(Atom("lasting-held"), table[0]);
    EXPECT_EQ(Atom("lasting-fresh"), table[1]);
    EXPECT_EQ(Atom("lasting-short"), table[2]);
    EXPECT_EQ(session.size(), 0u);
  }
  EXPECT_EQ(table[0].str(), "lasting-held");
  EXPECT_EQ(table[2].str(), "lasting-short");
  EXPECT_EQ(Atom("lasting-fresh"), table[1]);
}

TEST(AtomSession, ConcurrentTextsMovedToTheProcessLeaveTheRestOneAtomEach) {
  // Every third text of a session moves to the process table; another thread
  // of the compilation, whose cache is empty, then finds each text's atom
  // through the tables: the moved ones in the process's, the rest in the
  // session's, none made twice.
  constexpr int kTexts = 3000;
  std::size_t live = live_session_atoms();
  std::vector<Atom> mine;
  AtomSession session;
  {
    AtomSession::Scope scope(session);
    for (int i = 0; i < kTexts; ++i) mine.emplace_back("moved-" + std::to_string(i));
    LastingAtoms lasting;
    for (int i = 0; i < kTexts; i += 3) ASSERT_EQ(Atom("moved-" + std::to_string(i)), mine[i]);
  }
  EXPECT_EQ(session.size(), static_cast<std::size_t>(kTexts - kTexts / 3));
  EXPECT_EQ(live_session_atoms(), live + kTexts - kTexts / 3);
  std::thread([&] {
    AtomSession::Scope scope(session);
    for (int i = 0; i < kTexts; ++i) ASSERT_EQ(Atom("moved-" + std::to_string(i)), mine[i]);
  }).join();
  EXPECT_EQ(session.size(), static_cast<std::size_t>(kTexts - kTexts / 3));
  for (int i = 0; i < kTexts; i += 3) EXPECT_EQ(Atom("moved-" + std::to_string(i)), mine[i]);
}

}  // namespace
}  // namespace quarn
