/*
 * Builds small expression trees, prints them in readable and in minified form and compares the
 * text with literals. Table rows carry a builder instead of a tree; check runs it inside its own
 * TreeArena, wraps the result in a module of one statement and prints that module twice. Groups of
 * rows that need other settings pass their own base config, which both prints start from. The last
 * test grows its trees in loops and compares the output length alone.
 */
#include <gtest/gtest.h>

#include <functional>
#include <limits>

#include "quarn/ecma/testing/print.h"
#include "quarn/ecma/testing/trees.h"

namespace quarn::codegen::test {
namespace {

using namespace quarn::ast;
using namespace quarn::ast::testing;

// The expected texts hold the bare expression. The statement's semicolon, and the line break of
// the readable form, are added in check, so a row that spelled them itself would fail.
struct ExprCase {
  const char* name;
  // A function, because the table is filled before any TreeArena exists; the nodes come into being
  // when check calls it.
  std::function<Box<Expr>()> build;
  const char* readable;
  const char* minified;
};

// Both prints read the same module, so the first has to leave the tree as it found it.
void check(const ExprCase& c, CodegenConfig base = {}) {
  TreeArena t;
  Module m = module(expr_stmt(c.build()));
  // Copying base carries settings such as ascii_only or target into the minified print as well.
  CodegenConfig min = base;
  min.minify = true;
  EXPECT_EQ(print(m, base), std::string(c.readable) + ";\n") << c.name;
  EXPECT_EQ(print(m, min), std::string(c.minified) + ";") << c.name;
}

// A space may go where its neighbours can't fuse into another token. `a- -b` keeps one since
// `a--b` would read as a decrement, whereas `a++>b` needs none. `a-- >b` and `a< !b--` keep theirs
// because `-->` and `<!--` can start comments in scripts. Words need one just against another
// word, hence `"a"in b` but `a in[]`.
TEST(EmitExpr, OperatorsAndSpacing) {
  using B = BinaryOp;
  using U = UnaryOp;
  using P = UpdateOp;
  // The rows for unary minus and for num(-1) show that the sign of a literal is spaced like an
  // operator.
  ExprCase cases[] = {
      {"minus minus", [] { return bin(B::Sub, id("a"), unary(U::Minus, id("b"))); }, "a - -b",
       "a- -b"},
      {"plus plus", [] { return bin(B::Add, id("a"), unary(U::Plus, id("b"))); }, "a + +b",
       "a+ +b"},
      {"minus predec", [] { return bin(B::Sub, id("a"), update(P::MinusMinus, true, id("b"))); },
       "a - --b", "a- --b"},
      {"negative literal", [] { return bin(B::Sub, id("a"), num(-1)); }, "a - -1", "a- -1"},
      {"postdec gt", [] { return bin(B::Gt, update(P::MinusMinus, false, id("a")), id("b")); },
       "a-- > b", "a-- >b"},
      {"postinc gt", [] { return bin(B::Gt, update(P::PlusPlus, false, id("a")), id("b")); },
       "a++ > b", "a++>b"},
      {"lt not dec",
       [] { return bin(B::Lt, id("a"), unary(U::Bang, update(P::MinusMinus, false, id("b")))); },
       "a < !b--", "a< !b--"},
      {"in after string", [] { return bin(B::In, str("a", "'a'"), id("b")); }, "'a' in b",
       "\"a\"in b"},
      {"in before array", [] { return bin(B::In, id("a"), array({})); }, "a in []", "a in[]"},
      {"computed in", [] { return bin(B::In, computed(id("a"), num(0)), id("b")); }, "a[0] in b",
       "a[0]in b"},
      {"chain", [] { return bin(B::Add, bin(B::Add, id("a"), id("b")), id("c")); }, "a + b + c",
       "a+b+c"},
      {"typeof word", [] { return unary(U::TypeOf, id("a")); }, "typeof a", "typeof a"},
      {"typeof paren", [] { return unary(U::TypeOf, paren(id("a"))); }, "typeof (a)", "typeof(a)"},
      {"void 0", [] { return unary(U::Void, num(0)); }, "void 0", "void 0"},
      {"double neg", [] { return unary(U::Minus, unary(U::Minus, id("a"))); }, "- -a", "- -a"},
      {"not not", [] { return unary(U::Bang, unary(U::Bang, id("a"))); }, "!!a", "!!a"},
      {"assign neg", [] { return assign(AssignOp::SubAssign, "a", unary(U::Minus, id("b"))); },
       "a -= -b", "a-=-b"},
      {"cond", [] { return cond(id("a"), id("b"), id("c")); }, "a ? b : c", "a?b:c"},
      {"seq", [] { return seq(vec<Box<Expr>>(id("a"), id("b"))); }, "a, b", "a,b"},
  };
  for (const ExprCase& c : cases) check(c);
}

// Minified `new A()` loses its empty parentheses when nothing follows. Before a call or a member
// they stay, as `new A.b` would construct `A.b` instead of reading `b` from a new `A`.
TEST(EmitExpr, CallsMembersAndNew) {
  // A dot right after a plain integer is taken for its decimal point, so member access on 1 prints
  // `1..toString`. Text that already has a point, or is hex, takes one dot: 1099511627775 gives
  // `1099511627775..x` readable but `0xffffffffff.x` minified.
  ExprCase cases[] = {
      {"new alone",
       [] { return new_expr(id("A"), Option<Vec<ExprOrSpread>>(Vec<ExprOrSpread>())); }, "new A()",
       "new A"},
      {"new no args", [] { return new_expr(id("A"), None); }, "new A", "new A"},
      {"new called",
       [] { return call(new_expr(id("A"), Option<Vec<ExprOrSpread>>(Vec<ExprOrSpread>()))); },
       "new A()()", "new A()()"},
      {"new member",
       [] {
         return member(new_expr(id("A"), Option<Vec<ExprOrSpread>>(Vec<ExprOrSpread>())), "b");
       },
       "new A().b", "new A().b"},
      {"call args", [] { return call(id("f"), arg(id("a")), spread(id("b"))); }, "f(a, ...b)",
       "f(a,...b)"},
      {"int member", [] { return member(num(1, "1"), "toString"); }, "1..toString", "1..toString"},
      {"fraction member", [] { return member(num(1.5, "1.5"), "x"); }, "1.5.x", "1.5.x"},
      {"hex member", [] { return member(num(1099511627775), "x"); }, "1099511627775..x",
       "0xffffffffff.x"},
      {"computed on number", [] { return computed(num(1, "1"), id("x")); }, "1[x]", "1[x]"},
  };
  for (const ExprCase& c : cases) check(c);
}

// Readable output reuses a literal's raw text and minified output rebuilds it from the value, so
// `0x1F` becomes 31. The `\x20` string keeps its raw text in both forms, since without the escape
// it would turn into a real directive.
TEST(EmitExpr, LiteralsArraysObjectsArrows) {
  // A comma after a hole counts where one after an element does not, so `[a,,]` has length two and
  // neither comma can go. Objects are wrapped in paren because a statement starting with `{` is a
  // block.
  ExprCase cases[] = {
      {"raw string kept", [] { return str("a", "'a'"); }, "'a'", "\"a\""},
      {"escaped directive", [] { return str("use strict", R"('use\x20strict')"); },
       R"('use\x20strict')", R"('use\x20strict')"},
      {"number raw", [] { return num(31, "0x1F"); }, "0x1F", "31"},
      {"number no raw", [] { return num(1e21); }, "1000000000000000000000", "1e21"},
      {"infinity", [] { return num(std::numeric_limits<double>::infinity()); }, "Infinity",
       "Infinity"},
      {"separators", [] { return num(1000, "1_000"); }, "1_000", "1e3"},
      {"template",
       [] { return tpl(vec<TplElement>(quasi("a\\n"), quasi("b")), vec<Box<Expr>>(id("x"))); },
       "`a\\n${x}b`", "`a\n${x}b`"},
      {"template crlf", [] { return tpl(vec<TplElement>(quasi("a\r\nb\rc")), {}); }, "`a\nb\nc`",
       "`a\nb\nc`"},
      {"empty array", [] { return array({}); }, "[]", "[]"},
      {"array", [] { return array(vec<Option<ExprOrSpread>>(arg(num(1, "1")), arg(num(2, "2")))); },
       "[\n    1,\n    2\n]", "[1,2]"},
      {"trailing hole",
       [] { return array(vec<Option<ExprOrSpread>>(arg(id("a")), Option<ExprOrSpread>())); },
       "[\n    a,\n    , \n]", "[a,,]"},
      {"empty object", [] { return paren(object({})); }, "({})", "({})"},
      {"object",
       [] { return paren(object(vec<PropOrSpread>(kv("a", num(1, "1")), kv("b", id("c"))))); },
       "({\n    a: 1,\n    b: c\n})", "({a:1,b:c})"},
      {"arrow single", [] { return arrow(vec<Pat>(pat("a")), id("a")); }, "(a)=>a", "a=>a"},
      {"arrow async single", [] { return arrow(vec<Pat>(pat("a")), id("a"), true); },
       "async (a)=>a", "async a=>a"},
      {"arrow async two", [] { return arrow(vec<Pat>(pat("a"), pat("b")), id("a"), true); },
       "async (a, b)=>a", "async(a,b)=>a"},
  };
  for (const ExprCase& c : cases) check(c);
}

TEST(EmitExpr, AsciiOnlyAndTargets) {
  CodegenConfig ascii;
  ascii.ascii_only = true;
  ExprCase cases[] = {
      {"ident", [] { return id("caf\xC3\xA9"); }, R"(caf\u00e9)", R"(caf\u00e9)"},
      {"raw non-ascii requoted", [] { return str("\xC3\xA9", "'\xC3\xA9'"); }, R"("\xe9")",
       R"("\xe9")"},
      {"template", [] { return tpl(vec<TplElement>(quasi("\xE4\xB8\xAD")), {}); }, R"(`\u{4E2D}`)",
       R"(`\u{4E2D}`)"},
  };
  for (const ExprCase& c : cases) check(c, ascii);
  // ES5 knows neither binary literals nor digit separators, so the raw text is given up and the
  // value printed.
  CodegenConfig es5;
  es5.target = EsVersion::Es5;
  ExprCase es5_cases[] = {
      {"binary literal", [] { return num(5, "0b101"); }, "5", "5"},
      {"separators", [] { return num(1000, "1_000"); }, "1000", "1e3"},
  };
  for (const ExprCase& c : es5_cases) check(c, es5);
  // In an HTML script element `</script>` would end the code early. The escapes break up such
  // sequences while the string keeps its value.
  CodegenConfig script;
  script.inline_script = true;
  ExprCase script_cases[] = {
      {"close tag", [] { return str("</script><!--a-->"); }, R"("<\/script>\x3c!--a--\x3e")",
       R"("<\/script>\x3c!--a--\x3e")"},
  };
  for (const ExprCase& c : script_cases) check(c, script);
}

TEST(EmitExpr, DeepChainsDoNotOverflow) {
  TreeArena t;
  // A long left-nested concatenation and a deep right-nested one.
  Box<Expr> left = id("a");
  // Each round makes the former tree the left operand, which leaves the first `a` 100000 levels
  // down.
  for (int i = 0; i < 100000; ++i) left = bin(BinaryOp::Add, std::move(left), id("b"));
  Box<Expr> right = id("z");
  for (int i = 0; i < 20000; ++i) right = unary(UnaryOp::Bang, paren(std::move(right)));
  Module m = module(expr_stmt(std::move(left)), expr_stmt(std::move(right)));
  std::string out = print(m, minified());
  // Summed by pieces: `a` is 1, each `+b` 2, the semicolon 1, each `!(` with its `)` 3, then `z`
  // and the last semicolon 1 each, 260004 in all.
  EXPECT_EQ(out.size(), 1 + 100000 * 2 + 1 + 20000 * 3 + 1 + 1);
}

}  // namespace
}  // namespace quarn::codegen::test
