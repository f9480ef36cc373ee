// Comments through parse and print: each comes out once, in order, and the
// print is stable, in every syntax that reads the text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "quarn/common/testing/corpus.h"
#include "quarn/robustness/drive.h"

namespace quarn::robustness {
namespace {

namespace fs = std::filesystem;

struct Case {
  const char* name;
  const char* text;
};

// Places where the printer keeps comments today; a fault here is a regression.
const Case kKept[] = {
    {"line comment after a statement", "a; // x\nb;\n"},
    {"comments around operands", "/* a */ x /* b */ + /* c */ y; // d\n"},
    {"conditional branches", "a = b ? /* t */ c : /* f */ d;\n"},
    {"import specifier", "import { a /* i */ } from \"a\";\n"},
    {"declarator name", "let a /* n */ = 1;\n"},
    {"union members", "type T = /* t */ A | /* u */ B;\n"},
    {"parameter", "function f(a /* p */, b) {}\n"},
    {"between if and else", "if (a) b(); // same\nelse c();\n"},
    {"type cast comment", "x = /** @type {A} */ (y);\n"},
    {"export default", "export default /* d */ 1;\n"},
    {"last in the file", "let x = 1; /* end */"},
    {"only a comment", "// lead\n"},
    {"license header", "/*! license */\n'use strict';\nfunction f() {}\n"},
    {"pure annotation", "x = /*#__PURE__*/ f();\n"},
};

TEST(Comments, KeptOnceInOrder) {
  for (const Case& c : kKept) {
    for (Dialect d : kDialects) {
      SCOPED_TRACE(std::string(c.name) + " as " + dialect_name(d));
      EXPECT_EQ(comments_trip(c.text, d).broken, "");
    }
  }
}

fs::path known_dir() {
  return quarn::testing::source_root() / "fuzz" / "known";
}

using quarn::testing::read_file;

// Reproducers of comments the printer still loses, moves or doubles (see
// fuzz/known/README); they move to fuzz/regressions when fixed.
TEST(Comments, KnownFaultsAreFixed) {
  for (const auto& entry : fs::directory_iterator(known_dir())) {
    if (!entry.path().filename().string().starts_with("comments-")) continue;
    std::string bytes = read_file(entry.path());
    for (Dialect d : kDialects) {
      SCOPED_TRACE(entry.path().filename().string() + " as " + dialect_name(d));
      EXPECT_EQ(comments_trip(bytes, d).broken, "");
    }
  }
}

// Inputs the comments target once failed on, named after it.
TEST(Comments, RegressionsStaySound) {
  const fs::path dir = known_dir().parent_path() / "regressions";
  for (const auto& entry : fs::directory_iterator(dir)) {
    if (!entry.path().filename().string().starts_with("comments-")) continue;
    std::string bytes = read_file(entry.path());
    for (Dialect d : kDialects) {
      SCOPED_TRACE(entry.path().filename().string() + " as " + dialect_name(d));
      EXPECT_EQ(comments_trip(bytes, d).broken, "");
    }
  }
}

}  // namespace
}  // namespace quarn::robustness
