// Comments through parse and print: every comment of the input comes out once
// and in order, readable and minified, the print means what the input did,
// and printing the print gives the same text.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/codegen/codegen.h"
#include "quarn/ecma/parser/parser.h"

namespace quarn::codegen {
namespace {

struct Parsed {
  std::optional<ast::Program> program;
  SingleThreadedComments comments;
  std::string error;
};

void parse(SourceMap& cm, Syntax syntax, const std::string& text, Parsed& out) {
  auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::anon()), text);
  std::vector<ecma::ParseError> errors;
  auto r = ecma::parse_file_as_program(*file, syntax, EsVersion::EsNext, &out.comments, errors);
  if (!r.is_ok())
    out.error = r.error().debug();
  else if (!errors.empty())
    out.error = errors[0].debug();
  else
    out.program.emplace(std::move(r).value());
}

// The texts of the store's comments in source order, delimiters included.
std::vector<std::string> texts(SingleThreadedComments& store) {
  std::vector<Comment> all;
  auto [leading, trailing] = store.borrow_all_mut();
  for (const CommentMap* map : {&*leading, &*trailing})
    for (const auto& [pos, list] : *map) all.insert(all.end(), list.begin(), list.end());
  std::sort(all.begin(), all.end(),
            [](const Comment& a, const Comment& b) { return a.span.lo.value < b.span.lo.value; });
  std::vector<std::string> out;
  for (const Comment& c : all)
    out.push_back(c.kind == CommentKind::Line ? "//" + std::string(c.text.str())
                                              : "/*" + std::string(c.text.str()) + "*/");
  return out;
}

std::string print(SourceMap& cm, Parsed& p, bool minify) {
  CodegenConfig cfg;
  cfg.minify = minify;
  std::string out;
  auto r = print_program(cfg, &cm, &p.comments, *p.program, out);
  return r.is_ok() ? out : "<emit error " + r.error().message + ">";
}

// Empty when the comments survive; otherwise what went wrong.
std::string check(const std::string& src, Syntax syntax) {
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  SourceMap cm;
  Parsed input;
  parse(cm, syntax, src, input);
  if (!input.program) return "the input does not parse: " + input.error;
  const std::vector<std::string> want = texts(input.comments);
  if (want.empty()) return "the input has no comment";
  for (bool minify : {false, true}) {
    const std::string form = minify ? "minified" : "readable";
    Parsed source;
    parse(cm, syntax, src, source);
    std::string first = print(cm, source, minify);
    Parsed again;
    parse(cm, syntax, first, again);
    if (!again.program) return form + " print does not parse: " + again.error + "\n" + first;
    // The comments change nothing: the print without them reads the same.
    Parsed bare;
    SingleThreadedComments none;
    CodegenConfig cfg;
    cfg.minify = minify;
    std::string plain;
    (void)print_program(cfg, &cm, &none, *input.program, plain);
    parse(cm, syntax, plain, bare);
    bool same_tree = bare.program && IGNORE_CTXT_EQ_FLAG.set(kIgnoreCtxtEq, [&] {
      return ast::eq_ignore_span(*bare.program, *again.program);
    });
    if (!same_tree) return form + " print means something else:\n" + first;
    if (texts(again.comments) != want)
      return form + " print does not hold each comment once, in order:\n" + first;
    std::string second = print(cm, again, minify);
    if (second != first) return form + " print of the print differs:\n" + first + "\n--\n" + second;
  }
  return "";
}

struct Case {
  const char* src;
};

struct Group {
  const char* name;
  std::vector<Case> cases;
};

Syntax es() {
  EsSyntax s;
  s.jsx = true;
  return Syntax::make_es(s);
}

Syntax ts() {
  return Syntax::make_ts({});
}

// Positions where comments were lost or moved so that the next print lost them.
const Group kGroups[] = {
    {"after a comma on the same line",
     {{"x = {\n a: 1, // one\n b: 2\n};"},
      {"f(a, // arg\n b);"},
      {"import { p, // q\n r } from \"m\";"},
      {"let a = 1, // a\n b = 2;"}}},
    {"after call arguments", {{"f(a /* c */, ...b /* d */);"}, {"new C(a /* c */, b // d\n);"}}},
    {"after an opening bracket",
     {{"if (a) { // c1\n b();\n}"},
      {"f( // c2\n a\n);"},
      {"class A { // c3\n m() {}\n}"},
      {"x = [ // c\n 1\n];"}}},
    {"before a closing bracket or alone in brackets",
     {{"x = {\n a: 1\n // c1\n};"},
      {"class A {\n m() {}\n // c3\n}"},
      {"switch (a) {\n default:\n // c4\n}"},
      {"f(/* c */);"},
      {"x = [/* c */];"},
      {"function f(/* p */) { /* b */ }"},
      {"for (;;) { // c\n}"},
      {"const {\n a,\n b // c\n} = p;"},
      {"const {\n a,\n b = {}\n // c\n} = p;"},
      {"({\n a,\n b // c\n} = p);"}}},
    {"around operators",
     {{"a.b /* c1 */ = 1;"},
      {"x = a\n // c2\n ? b\n : c;"},
      {"y = a ? // c3\n b : c;"},
      {"x =\n // c\n 1;"},
      {"x = a / /* c */ b\ny = 2"},
      {"x = a + // c\n b;"},
      {"x = m. // c\n v;"},
      {"x = m\n // c\n .v;"},
      {"x = m?. // c\n v;"},
      {"x = a in // c\n b;"}}},
    {"next to keywords",
     {{"switch (a) {\n case 1: // one\n break;\n}"},
      {"for (;;) {\n // c\n break;\n}"},
      {"a: for (;;) {\n // c\n continue a;\n}"},
      {"if (a) {\n} // c\nelse {\n}"},
      {"if (a) {\n}\n// c\nelse {\n}"},
      {"try {\n} /* e */ catch (e) {\n}"},
      {"try {\n} catch {\n} // f\nfinally {\n}"},
      {"try {\n} // f\nfinally {\n}"},
      {"var // c1\n a;"},
      {"for (const x of /* c2 */ (y)) {}"},
      {"class B // c3\nextends C {}"},
      {"function f /* c4 */ () {}"},
      {"function f() {\n return ( // c\n a);\n}"},
      // Block comments that break the line, by each line terminator.
      {"function f() {\n return ( /* c\r */ a);\n}"},
      {"function f() {\n return ( /* c\xE2\x80\xA8 */ a);\n}"},
      {"function f() {\n return ( /* c\xE2\x80\xA9 */ a + b);\n}"},
      {"x = import(/* webpackChunkName: \"x\" */ \"./x\");"}}},
    {"inside heads and modifiers",
     {{"for (let i = 0 /* c */; i < n; i++) {}"},
      {"x = { get /* c */ a() { return 1; } };"},
      {"class A { static /* c */ async * m() {} }"},
      {"x = a?./* c */b;"},
      {"x = new /* c */ A();"},
      {"import /* c */ x from \"y\";"},
      {"export /* c */ default 1;"},
      {"l: /* c */ for (;;) {}"},
      {"do /* c */ x(); while (y) /* d */"},
      {"x = (a) /* c */ => a;"},
      {"x = async /* c */ (a) => a;"},
      {"x = a // c\n(b);"},
      {"x = function /* c */ () {};"},
      {"x = y /* c */ ++;"},
      {"function* g() { yield /* c */ a; }"},
      {"x = { a /* c */: 1, [b /* d */]: 2 };"}}},
    {"empty statements", {{"x;\n/* c */\n/* d */\n;"}, {"a();\n;\n// c\n;\nb();"}}},
    {"minified bodies", {{"function f(a) {\n // c\n return a;\n}"}, {"{ // c\n}"}}},
    {"templates", {{"x = `a${b /* c */}d`;"}, {"x = `${/* c */ b}`;"}}},
    {"JSX",
     {{"x = <a>\n {/* c1 */}\n</a>;"},
      {"x = <b a={/* c2 */ 1} />;"},
      {"x = <b /* c */ a />;"},
      {"x = <b a={1 /* c */} />;"}}},
};

// The same for TypeScript members and types.
const Group kTsGroups[] = {
    {"interface members",
     {{"interface A {\n a: string // c1\n b: number; // c2\n /** c3 */\n get g(): number;\n}"},
      {"interface A { // c\n}"}}},
    {"enum members", {{"enum E {\n X, // c4\n Y\n}"}, {"enum E {\n X\n // c\n}"}}},
    {"types",
     {{"type T = { a: 1 // c\n};"},
      {"x = y as A<\n // c\n B\n>;"},
      {"function f(a: string /* c */) {}"}}},
    {"declarations", {{"declare module \"m\" {\n // c\n}"}, {"namespace N {\n x; // c\n}"}}},
    // A comment after `!` is kept for the token after it.
    {"after a non-null assertion",
     {{"x = a! /* c */ < 2;"}, {"x = [1! /* c */!< 2];"}, {"[1! /* c */!] < 2;"}}},
    // The parser reads ahead to the end of the input and takes it back.
    {"attempts that reach the end",
     {{"{ g /* c */ }\nmodule"}, {"var s = g // c\nnamespace"}, {"x = a < b // c"}}},
};

// JSX in TypeScript: "<//" would read as a closing tag.
const Case kTsxCases[] = {
    {"x = y as A<\n // c\n B\n>;"},
    {"x = <a>{/* c */ x}</a>;"},
    {"x = <a b=\"1\" // c\n />;"},
    {"x = <a>t {/* c */}</a>;"},
};

TEST(CommentsKept, Tsx) {
  TsSyntax tsx;
  tsx.tsx = true;
  for (const Case& c : kTsxCases) EXPECT_EQ(check(c.src, Syntax::make_ts(tsx)), "") << c.src;
}

TEST(CommentsKept, JavaScriptPositions) {
  for (const Group& g : kGroups)
    for (const Case& c : g.cases) EXPECT_EQ(check(c.src, es()), "") << g.name << ": " << c.src;
}

TEST(CommentsKept, TypeScriptPositions) {
  for (const Group& g : kTsGroups)
    for (const Case& c : g.cases) EXPECT_EQ(check(c.src, ts()), "") << g.name << ": " << c.src;
}

// A block comment before a returned value that breaks the line, by any line
// terminator, keeps the value on the line of the return: in parentheses.
TEST(CommentsKept, LineBreakingCommentBeforeAReturnedValue) {
  for (std::string_view brk : {"\n", "\r", "\xE2\x80\xA8", "\xE2\x80\xA9"}) {
    ast::Arena arena;
    ast::ArenaScope scope(arena);
    SourceMap cm;
    Parsed p;
    std::string comment = "/* c" + std::string(brk) + " */";
    parse(cm, es(), "function f() {\n return ( " + comment + " a + b);\n}", p);
    ASSERT_TRUE(p.program) << p.error;
    // Without the parentheses of the source, as a pass leaves the value.
    auto& ret = p.program->as_script().body[0].as_decl().as_fn().function->body->stmts[0];
    auto& arg = *ret.as_return().arg;
    arg = std::move(arg->as_paren().expr);
    EXPECT_EQ(print(cm, p, false), "function f() {\n    return(" + comment + " a + b);\n}\n");
  }
}

// A pass may print a statement after one that followed it in the source.
// The comments on the way are skipped for their nodes, which print them when
// they come: a name after the skip with no comment of its own, and one with.
TEST(CommentsKept, StatementsMovedBackAfterASkip) {
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  SourceMap cm;
  Parsed p;
  parse(cm, ts(), "a;\nx = /* c */ b;\nc;", p);
  ASSERT_TRUE(p.program) << p.error;
  auto& body = p.program->as_script().body;
  ASSERT_EQ(body.size(), 3u);
  std::swap(body[1], body[2]);
  EXPECT_EQ(print(cm, p, false), "a;\nc;\nx = /* c */ b;\n");
}

// Two skips: each moved statement prints its comment when it comes, whichever
// skip passed it, and a statement between the two has none to print.
TEST(CommentsKept, StatementsMovedBackAfterTwoSkips) {
  struct Order {
    std::vector<size_t> order;
    const char* expected;
  };
  const Order orders[] = {
      {{0, 2, 1, 4, 3}, "a;\nc;\nx = /* c1 */ b;\ne;\ny = /* c2 */ d;\n"},
      {{0, 2, 4, 3, 1}, "a;\nc;\ne;\ny = /* c2 */ d;\nx = /* c1 */ b;\n"},
      {{0, 4, 1, 2, 3}, "a;\ne;\nx = /* c1 */ b;\nc;\ny = /* c2 */ d;\n"},
  };
  for (const Order& o : orders) {
    ast::Arena arena;
    ast::ArenaScope scope(arena);
    SourceMap cm;
    Parsed p;
    parse(cm, ts(), "a;\nx = /* c1 */ b;\nc;\ny = /* c2 */ d;\ne;", p);
    ASSERT_TRUE(p.program) << p.error;
    auto& body = p.program->as_script().body;
    ASSERT_EQ(body.size(), 5u);
    ast::Vec<ast::Stmt> moved;
    for (size_t i : o.order) moved.push_back(std::move(body[i]));
    body = std::move(moved);
    EXPECT_EQ(print(cm, p, false), o.expected) << o.expected;
  }
}

}  // namespace
}  // namespace quarn::codegen
