// Where in a text a call the JSX walk acts on may stand.
#include "jsx/call_marks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quarn::transforms::react {
namespace {

constexpr std::string_view kPure[] = {"memo", "forwardRef"};
constexpr uint32_t kBase = 100;

// Whether the whole of `text` may hold a call, `React` a namespace and `memo` a named import.
bool holds(const std::string& text) {
  const CalleeRoot roots[] = {{"React", kPure}, {"memo", {}}};
  CallFinder f;
  f.reset(text, kBase, roots);
  return f.may_hold(kBase, kBase + static_cast<uint32_t>(text.size()));
}

TEST(CallFinder, Table) {
  struct Case {
    const char* text;
    bool holds;
  } cases[] = {
      {"x = React.memo(C)", true},
      {"x = React . memo(C)", true},
      {"x = React\n  .forwardRef(f)", true},
      {"x = React /* c */ .memo(C)", true},
      {"x = React.useState(0)", false},
      {"x = React.memoize(0)", false},
      {"x = Reactive.forwardRef(C); y = MyReact.forwardRef(C)", false},
      {"x = memo(C)", true},
      {"x = memoize(C); y = a.memos", false},
      {"x = createReactClass({})", true},
      {"x = React.createClass({})", true},
      {"x = create.Class; y = createclass()", false},
      {"x = R\\u0065act.memo(C)", true},
      {"x = '\\n' + '\\t'", false},
      {"x = Re\xc3\xa9" "act.memo(C); y = React\xc2\xa0.memo(C)", true},
  };
  // Padded past the blocks the text is read in, the needle at every place in them.
  for (const Case& c : cases)
    for (size_t pad : {0, 1, 31, 32, 33, 63, 70}) {
      std::string text = std::string(pad, ' ') + c.text + std::string(70 - pad, ' ');
      EXPECT_EQ(holds(text), c.holds) << c.text << " after " << pad;
      EXPECT_EQ(holds(std::string(pad, ' ') + c.text), c.holds) << c.text << " at the end";
    }
}

TEST(CallFinder, StretchesAskedInAnyOrder) {
  // Calls at 40 to 57 and at 147 to 171.
  std::string text = std::string(40, ' ') + "a(React.memo(C));" + std::string(90, ' ') +
                     "b(createReactClass({}));" + std::string(50, ' ');
  const CalleeRoot roots[] = {{"React", kPure}};
  CallFinder f;
  f.reset(text, kBase, roots);
  struct Ask {
    uint32_t lo, hi;
    bool holds;
  } asks[] = {
      {0, 40, false},    {40, 57, true},   {57, 147, false}, {147, 171, true},
      {171, 221, false}, {10, 30, false},  {0, 221, true},   {57, 171, true},
      {42, 54, true},    {57, 147, false}, {60, 100, false},
  };
  for (const Ask& a : asks)
    EXPECT_EQ(f.may_hold(kBase + a.lo, kBase + a.hi), a.holds) << a.lo << ".." << a.hi;
}

TEST(CallFinder, TooManyRootsHoldEverywhere) {
  std::vector<CalleeRoot> roots(CallFinder::kMaxRoots + 1, CalleeRoot{"memo", {}});
  std::string text(100, ' ');
  CallFinder f;
  f.reset(text, kBase, roots);
  EXPECT_TRUE(f.may_hold(kBase, kBase + 100));
}

}  // namespace
}  // namespace quarn::transforms::react
