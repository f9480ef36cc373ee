// What the round-trip check forgives (what a print may legitimately change)
// and what it reports instead of failing itself.
#include <gtest/gtest.h>

#include <string>

#include "quarn/robustness/drive.h"

namespace quarn::robustness {
namespace {

// Valid texts whose prints differ from them only in ways that mean nothing.
const char* const kForgiven[] = {
    "new X();\nnew X(a);\nnew new X()();\n",  // minified: `new X`
    "class A { ; }\n",
    "class A { x; ; y }\n",  // minified: the empty member merges into `x;`
    "class A { m(){}; }\n",
    "class A { [k: string]: any; ; }\n",  // TypeScript: the `;` joins the signature
    "abstract class A { abstract m(); ; }\n",
    "type T = `a\rb${A}\r\nc`;\n",  // a CR in a template literal type reads as LF
    "x = `a\rb`;\n",
};

TEST(RoundTripHarness, ForgivesWhatPrintsMayChange) {
  for (const char* text : kForgiven) {
    for (Dialect d : kDialects) {
      SCOPED_TRACE(std::string(text) + " as " + dialect_name(d));
      EXPECT_EQ(round_trip(text, d).broken, "");
    }
  }
}

// A text that parses as a program but not again as the kind the program took
// is reported, never read as a tree that is not there.
TEST(RoundTripHarness, ReportsATextThatDoesNotParseAgainAsItsKind) {
  for (Dialect d : kDialects) {
    SCOPED_TRACE(dialect_name(d));
    std::string broken = round_trip("a\\u0077ait{}", d).broken;
    if (!broken.empty()) {
      EXPECT_EQ(broken.rfind("the text parses as a program but not again as a", 0), 0u);
    }
  }
}

}  // namespace
}  // namespace quarn::robustness
