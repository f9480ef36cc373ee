// The pieces of the chain that have no tree of their own: the content hash and
// its fold, block names of paths, class case, the state's borrow flag.
#include <gtest/gtest.h>

#include "passes.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/siphash.h"

namespace quarn::styled_components {
namespace {

// The content hash of a source file is SipHash-1-3 with 128-bit output and
// zero keys. Known answers (computed by a separate implementation that agrees
// with the SipHash-2-4 reference vectors and with CPython's SipHash-1-3): the
// two output words, their fold, and the fold SipHash-2-4 would give instead.
TEST(ComponentIdHash, KnownAnswers) {
  const struct {
    std::string_view text;
    uint64_t lo, hi;
    uint32_t fold, fold24;
  } cases[] = {
      {"", 0x2134935d61d9b40dULL, 0xb91c5ed031fb3303ULL, 0xc80a4a83, 0x896e2646},
      {"abc", 0x64b4eeb45bb5ba18ULL, 0xf62f6f431c20d2cdULL, 0xd50ee922, 0xd2cc8c71},
      {"import styled from \"styled-components\";\nconst A = styled.div``;\n",
       0xa525c44c3f960445ULL, 0x2dced89a8586bc0dULL, 0x32fba49e, 0x64ea3374},
  };
  for (const auto& c : cases) {
    Hash128 h = sip13_128(c.text);
    EXPECT_EQ(h.lo, c.lo) << c.text;
    EXPECT_EQ(h.hi, c.hi) << c.text;
    EXPECT_EQ(fold_source_hash(h), c.fold) << c.text;
    SipHasher24 h24(0, 0, true);
    h24.write(c.text);
    EXPECT_EQ(fold_source_hash(h24.finish128()), c.fold24) << c.text;
  }
}

TEST(BlockName, Paths) {
  const std::vector<std::string> index = {"index"};
  const struct {
    const char* path;
    const char* block;
  } cases[] = {
      {"src/components/Button/index.js", "Button"},
      {"src/Title.js", "Title"},
      {"/abs/Card.jsx", "Card"},
      {"a/b.test.js", "b.test"},
      {"src/.hidden", ".hidden"},
      {"src/Nav/index", "Nav"},
      {"./src//Nav/./index.tsx", "Nav"},
      {"src/Nav/index/..", "Nav"},
  };
  for (const auto& c : cases) EXPECT_EQ(block_name_of_path(c.path, index), c.block) << c.path;
  EXPECT_EQ(block_name_of_path("src/Header.js", {"index", "Header"}), "src");
  for (const char* bad : {"index.js", "/index/index.js", "", "/"}) {
    try {
      block_name_of_path(bad, index);
      ADD_FAILURE() << bad;
    } catch (const InternalError& e) {
      EXPECT_EQ(e.message(), "path only contains meaningless filenames (e.g. /index/index)?")
          << bad;
    }
  }
}

TEST(ClassCase, Names) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {
      {"div", "Div"},
      {"motion_div", "MotionDiv"},
      {"h1", "H1"},
      {"Button", "Button"},
      {"ButtonGroups", "ButtonGroup"},
      {"my-element", "MyElement"},
      {"ab_c", "AbC"},
      {"categories", "Category"},
      {"boxes", "Box"},
      {"HTMLDiv", "HtmlDiv"},
      {"status", "Status"},
      {"People", "Person"},
  };
  for (const auto& c : cases) EXPECT_EQ(to_class_case(c.in), c.out) << c.in;
}

TEST(SharedState, ConflictingBorrowsStop) {
  SharedState s;
  {
    auto a = s.read();
    auto b = s.read();
    EXPECT_THROW(s.write(), InternalError);
  }
  {
    auto w = s.write();
    EXPECT_THROW(s.read(), InternalError);
  }
  // Free again once the borrows end.
  EXPECT_FALSE(s.local_binding_of("default").has_value());
}

}  // namespace
}  // namespace quarn::styled_components
