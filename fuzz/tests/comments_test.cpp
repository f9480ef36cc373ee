// Comments through parse and print: each comes out once, in order, and the
// print is stable, in every syntax that reads the text.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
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
      EXPECT_EQ(fixed_comments_trip(c.text, d).broken, "");
    }
  }
}

// After the fixer takes parentheses out, a comment they held must not end a
// statement early: every form of one that printed as two statements (or not
// at all), and the forms around it.
const Case kInParentheses[] = {
    {"return", "function f(a) { return ( // c\n a ).b; }\n"},
    {"return of a call", "function f(d) { return ((d.h // c\n ) || g)(d.x); }\n"},
    {"return of a tagged template", "function f(a) { return ( /* c\n */ a )`x`; }\n"},
    {"throw", "function f(a) { throw ( // c\n a ).b; }\n"},
    {"yield", "function* g(a) { yield ( // c\n a ).b; }\n"},
    {"postfix", "( q // c\n )++;\n( o.p /* c\n */ )--;\n"},
    {"async arrow", "f = async ( // c\n x ) => x;\ng = async ( x // c\n ) => x;\n"},
    {"arrow body", "f = () => ( // c\n a );\n"},
};

TEST(Comments, InsideRemovedParenthesesKeepTheStatement) {
  for (const Case& c : kInParentheses) {
    for (Dialect d : kDialects) {
      SCOPED_TRACE(std::string(c.name) + " as " + dialect_name(d));
      EXPECT_EQ(fixed_comments_trip(c.text, d).broken, "");
    }
  }
}

// Seeded programs with comments at random places inside parentheses around
// the operands of return, throw, yield and postfix operators.
TEST(Comments, RandomCommentsInsideParentheses) {
  uint32_t state = 0x2545F491u;
  auto next = [&](uint32_t n) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state % n;
  };
  const char* comments[] = {"", "", "// c\n", "/* c\n */", "/* c */", "// a\n/* b */"};
  auto c = [&] { return std::string(comments[next(6)]); };
  std::function<std::string(int)> operand = [&](int depth) -> std::string {
    auto paren = [&](const std::string& e) { return "(" + c() + " " + e + " " + c() + ")"; };
    const char* leaves[] = {"a", "a.b", "1", "'s'", "a[0]"};
    std::string leaf = leaves[next(5)];
    if (depth == 0) return next(2) ? leaf : paren(leaf);
    switch (next(7)) {
      case 0:
        return paren(operand(depth - 1) + " + " + operand(depth - 1));
      case 1:
        return paren(operand(depth - 1)) + ".m()";
      case 2:
        return paren(operand(depth - 1) + " || " + operand(depth - 1)) + "(1)";
      case 3:
        return paren(operand(depth - 1) + " ? 1 : " + operand(depth - 1));
      case 4:
        return paren("(" + c() + " x " + c() + ") => x");
      case 5:
        return paren(operand(depth - 1)) + "`t`";
      default:
        return paren(leaf);
    }
  };
  for (int i = 0; i < 400; ++i) {
    std::string e = operand(2);
    std::string text;
    switch (next(5)) {
      case 0:
        text = "function f() { return " + e + "; }\n";
        break;
      case 1:
        text = "function f() { throw " + e + "; }\n";
        break;
      case 2:
        text = "function* g() { yield " + e + "; }\n";
        break;
      case 3:
        text = "(" + c() + " a.b " + c() + ")++;\n";
        break;
      default:
        text = "f = async (" + c() + " x " + c() + ") => " + e + ";\n";
    }
    SCOPED_TRACE(text);
    EXPECT_EQ(fixed_comments_trip(text, Dialect::Es).broken, "");
    EXPECT_EQ(fixed_comments_trip(text, Dialect::Ts).broken, "");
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
