/*
 * Checks matching, group offsets and the cache's rules on identity, failures and concurrent use.
 * The tests share one process-wide cache, so a pattern compiled by one may already be cached for
 * the next; the concurrent test therefore needs patterns that no other test uses.
 */
#include "quarn/cached/regex.h"

#include <gtest/gtest.h>

#include <latch>
#include <thread>

#include "quarn/common/internal_error.h"

namespace quarn {
namespace {

TEST(Regex, UnicodeAwareClassesAndGroups) {
  // The last subject is written as two literals because "\xFFa" would be read as one longer hex
  // escape.
  struct Case {
    const char* pattern;
    const char* subject;
    bool matches;
  } cases[] = {
      {"\\.tsx?$", "a/b.ts", true},
      {"\\.tsx?$", "a/b.tsx", true},
      {"\\.tsx?$", "a/b.tsx.map", false},
      {"\\.(cts|mts)$", "x.mts", true},
      {"^\\d+$", "\xD9\xA3\xD9\xA4", true},   // Arabic-Indic digits
      {"^\\w+$", "\xC3\xA9t\xC3\xA9", true},  // été
      {"^\\s$", "\xE2\x80\x83", true},        // em space
      {"\\bcaf\xC3\xA9\\b", "un caf\xC3\xA9!", true},
      {"^.$", "\xF0\x9F\x98\x80", true},  // one astral code point
      {"node_modules", "a/node_modules/b", true},
      {"^a", "\xFF\xFE a", false},  // invalid UTF-8 subject: no crash
      {"a",
       "\xFF"
       "a",
       true},
  };
  for (auto& c : cases) {
    auto re = get_or_compile_regex(c.pattern);
    ASSERT_TRUE(re.is_ok()) << c.pattern;
    EXPECT_EQ((*re)->is_match(c.subject), c.matches) << c.pattern << " ~ " << c.subject;
  }
}

TEST(Regex, FindAndCaptures) {
  auto re = cached_regex("(?<pkg>[a-z]+)/(\\w+)(-x)?");
  // Three groups plus the whole match.
  EXPECT_EQ(re->group_count(), 4u);
  EXPECT_EQ(re->group_index("pkg"), 1u);
  EXPECT_FALSE(re->group_index("nope"));
  auto caps = re->captures("import lodash/map here");
  ASSERT_TRUE(caps);
  EXPECT_EQ(caps->get(0), "lodash/map");
  EXPECT_EQ(caps->name("pkg"), "lodash");
  EXPECT_EQ(caps->get(2), "map");
  EXPECT_FALSE(caps->get(3));  // did not take part
  EXPECT_FALSE(caps->get(9));
  // The search starts at byte 4, and the range still counts from the start of the subject: "c/d"
  // fills bytes 4 to 7.
  EXPECT_EQ(re->find("a/b c/d", 4), (std::pair<size_t, size_t>{4, 7}));
  EXPECT_FALSE(re->find("a/b", 10));
}

TEST(RegexCache, SameExpressionAndUncachedFailures) {
  auto a = get_or_compile_regex("^foo(bar)?$");
  auto b = get_or_compile_regex(std::string("^foo(bar)?$"));
  ASSERT_TRUE(a.is_ok() && b.is_ok());
  // Equal pointers show that the text is the key, not the buffer it came from.
  EXPECT_EQ(a->get(), b->get());
  // The second round must fail with the same full error, cause included.
  for (int i = 0; i < 2; ++i) {
    auto bad = get_or_compile_regex("(");
    ASSERT_TRUE(bad.is_err());
    EXPECT_EQ(bad.error().message, "failed to parse `(` as regex");
    ASSERT_TRUE(bad.error().cause);
    EXPECT_NE(bad.error().cause->message.find("missing closing parenthesis"), std::string::npos);
  }
  EXPECT_THROW(cached_regex("[a-"), InternalError);
}

TEST(RegexCache, ConcurrentUse) {
  std::vector<std::thread> threads;
  // The count must equal the number of threads, or arrive_and_wait would never let them go.
  std::latch start(8);  // the threads compile the same new patterns at once
  for (int t = 0; t < 8; ++t)
    threads.emplace_back([&start] {
      start.arrive_and_wait();
      for (int i = 0; i < 200; ++i) {
        // 200 turns over 20 patterns use each one ten times per thread, mixing racing first
        // compilations with cache hits.
        std::string p = "^x" + std::to_string(i % 20) + "$";
        auto re = get_or_compile_regex(p);
        ASSERT_TRUE(re.is_ok());
        EXPECT_TRUE((*re)->is_match("x" + std::to_string(i % 20)));
        EXPECT_FALSE((*re)->is_match("y"));
      }
      EXPECT_TRUE(get_or_compile_regex("^shared$").is_ok());
    });
  // Joined before the identity check, since a racing store could still replace the cached
  // expression.
  for (auto& t : threads) t.join();
  // After the race settles every later lookup returns one expression.
  const Regex* settled = get_or_compile_regex("^shared$")->get();
  EXPECT_EQ(get_or_compile_regex("^shared$")->get(), settled);
}

}  // namespace
}  // namespace quarn
