// Annotation comments and `pure_funcs` become marks on the nodes they concern.
// Covers: src/metadata/annotations.cpp
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/minifier/annotations.h"
#include "quarn/ecma/minifier/config.h"
#include "quarn/ecma/parser/parser.h"
#include "quarn/ecma/transforms/base/fixer.h"
#include "quarn/ecma/transforms/base/resolver.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::minifier {
namespace {

// The marks found, in source order: "p" pure, "n" no-inline, "c" constant,
// "-" none; one letter set per call, `new`, tagged template and declaration.
class MarkReader final : public ast::Visit {
 public:
  explicit MarkReader(const usage_analyzer::Marks& m) : m_(m) {}
  std::string out;
  void visit_call_expr(const ast::CallExpr& n) override {
    // Children are visited before the node adds itself, so inner nodes come first: `const k = f()`
    // lists the call ahead of the `var`.
    ast::Visit::visit_call_expr(n);
    add(n.ctxt, "call");
  }
  void visit_new_expr(const ast::NewExpr& n) override {
    ast::Visit::visit_new_expr(n);
    add(n.ctxt, "new");
  }
  void visit_tagged_tpl(const ast::TaggedTpl& n) override {
    ast::Visit::visit_tagged_tpl(n);
    add(n.ctxt, "tag");
  }
  void visit_var_decl(const ast::VarDecl& n) override {
    ast::Visit::visit_var_decl(n);
    add(n.ctxt, "var");
  }

 private:
  void add(SyntaxContext c, const char* what) {
    std::string marks;
    // The letters have a fixed order, whatever the order of the comments: NOINLINE followed by
    // PURE still reads "pn".
    if (c.has_mark(m_.pure)) marks += 'p';
    if (c.has_mark(m_.noinline)) marks += 'n';
    if (c.has_mark(m_.const_annotation)) marks += 'c';
    out += std::string(out.empty() ? "" : " ") + what + ":" + (marks.empty() ? "-" : marks);
  }
  // Held by reference, so the marks must outlive the reader.
  const usage_analyzer::Marks& m_;
};

// Runs the steps from source text to marks and returns them as MarkReader prints them. The result
// is a plain string, so nothing in it depends on the arena, which ends with the call.
std::string marked(const std::string& code, const std::vector<std::string>& pure_funcs = {}) {
  Globals globals;
  auto guard = GLOBALS.enter(globals);
  // Declared ahead of the program, so it is destroyed after the nodes that live in it.
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  SourceMap cm;
  SourceFilePtr fm = cm.new_source_file_named(FileName::anon(), code);
  SingleThreadedComments comments;
  std::vector<ecma::ParseError> errors;
  // The parser fills `comments`, the only place the annotations are kept until mark_annotations
  // reads them.
  auto parsed =
      ecma::parse_file_as_program(*fm, Syntax::make_es({}), EsVersion::EsNext, &comments, errors);
  EXPECT_TRUE(parsed.is_ok());
  ast::Program program = std::move(parsed).value();
  // As the minify road: parentheses out first.
  transforms::fix_program(program, &comments, true, false);
  Mark unresolved = Mark::make(), top = Mark::make();
  transforms::resolver(unresolved, top, false).visit_mut_program(program);
  CompressOptions options = default_compress_options();
  // Each entry is source text parsed as an expression of its own, so "console.log" becomes a
  // member expression. It does not pass through the resolver, unlike the program.
  for (const std::string& text : pure_funcs) {
    SourceFilePtr f = cm.new_source_file_named(FileName::anon(), text);
    auto e = ecma::parse_file_as_expr(*f, Syntax::make_es({}), EsVersion::Es5, nullptr, errors);
    EXPECT_TRUE(e.is_ok()) << text;
    if (e) options.pure_funcs.push_back(std::move(e).value());
  }
  usage_analyzer::Marks marks = usage_analyzer::Marks::make();
  // Has to come before the reader, which sees nothing but the contexts on the nodes.
  mark_annotations(program, options, &comments, marks);
  MarkReader reader(marks);
  reader.visit_program(program);
  return reader.out;
}

TEST(Annotations, Marks) {
  const std::pair<const char*, const char*> rows[] = {
      {"/*#__PURE__*/ f(); g();", "call:p call:-"},
      {"/*#__PURE__*/ new A(); new B();", "new:p new:-"},
      {"/*#__NOINLINE__*/ f();", "call:n"},
      {"(/*#__PURE__*/ 0, f)();", "call:p"},
      {"/*#__PURE__*/ tag`x`;", "tag:p"},
      // Declared free of side effects, before or after the call.
      {"h();\n/*#__NO_SIDE_EFFECTS__*/ function h() {}", "call:p"},
      {"const k = /*#__NO_SIDE_EFFECTS__*/ () => 1; k(); other();", "var:- call:p call:-"},
      {"/** @const */ var x = 1;\n/* @const */ var y = 2;\n/**   @constant */ let z;",
       "var:c var:- var:c"},
      {"// @const\nvar x = 1;", "var:-"},
      {"/*#__NOINLINE__*/ /*#__PURE__*/ f();", "call:pn"},
      {"k(); export const k = /*#__NO_SIDE_EFFECTS__*/ () => {};", "call:p var:-"},
      {"/*#__NO_SIDE_EFFECTS__*/ const k = function () {}; k();", "var:- call:p"},
  };
  for (const auto& [code, expected] : rows) EXPECT_EQ(marked(code), expected) << code;
}

TEST(Annotations, PureFuncs) {
  // A member entry matches that member alone: `console.warn` stays unmarked although `console.log`
  // is listed.
  EXPECT_EQ(
      marked("console.log(1); console.warn(2); Math.floor(3);", {"console.log", "Math.floor"}),
      "call:p call:- call:p");
  // A plain name also matches a function the program itself declares; `g`, which is not listed,
  // keeps "-".
  EXPECT_EQ(marked("function f() {} f(); g();", {"f"}), "call:p call:-");
}

// Builds the statements by hand, without a parser. The two leading string statements both count as
// directives, not just "use strict", so `y` must land at index 2, between "other" and `x`.
TEST(Annotations, InsertAfterDirectives) {
  Globals globals;
  auto guard = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  namespace b = ast::build;
  ast::Vec<ast::Stmt> stmts;
  stmts.push_back(b::stmt_expr(b::boxed(b::expr_lit(b::lit_str(Atom("use strict"))))));
  stmts.push_back(b::stmt_expr(b::boxed(b::expr_lit(b::lit_str(Atom("other"))))));
  stmts.push_back(b::stmt_expr(b::boxed(b::expr_ident(Atom("x")))));
  insert_stmt_after_directives(stmts, b::stmt_expr(b::boxed(b::expr_ident(Atom("y")))));
  // Stops the test here on a wrong size, so the index below stays in range.
  ASSERT_EQ(stmts.size(), 4u);
  EXPECT_TRUE(stmts[2].as_expr().expr->is_ident());
  EXPECT_EQ(stmts[2].as_expr().expr->as_ident().sym, "y");
}

}  // namespace
}  // namespace quarn::minifier
