/*
 * Prints statements, module items, classes, comments and trace spans and compares the exact text.
 * Table rows go through check, which prints one module in both forms; tests that need a comment
 * store, a source map or several configs call the printer themselves. Comments are found by byte
 * position, so those tests give nodes and comments matching positions, and printing uses the
 * comments up. The trace test installs a subscriber for one print and removes it again.
 */
#include <gtest/gtest.h>

#include <functional>

#include "quarn/common/comments.h"
#include "quarn/common/source_map.h"
#include "quarn/common/trace.h"
#include "quarn/ecma/testing/print.h"
#include "quarn/ecma/testing/trees.h"

namespace quarn::codegen::test {
namespace {

using namespace quarn::ast;
using namespace quarn::ast::testing;

// The expected texts are the complete output, down to the last semicolon and line break, since a
// module can hold several statements and some end without a semicolon.
struct ModuleCase {
  const char* name;
  std::function<Module()> build;
  const char* readable;
  const char* minified;
};

// The arena comes first so that it is there when build makes its nodes; as locals die in reverse
// order, the module is gone before it.
void check(const ModuleCase& c, CodegenConfig base = {}) {
  TreeArena t;
  Module m = c.build();
  CodegenConfig min = base;
  min.minify = true;
  EXPECT_EQ(print(m, base), c.readable) << c.name;
  EXPECT_EQ(print(m, min), c.minified) << c.name;
}

// Branches and loops own their body through a Box, while the builders return plain Stmt values.
// The statement is moved, not copied.
Box<Stmt> bstmt(Stmt s) {
  return Box<Stmt>(std::move(s));
}

// The else branch arrives boxed inside an Option, so a caller without one passes None; cons is
// boxed here.
Stmt if_stmt(Box<Expr> test, Stmt cons, Option<Box<Stmt>> alt) {
  return Stmt(IfStmt(Span(), std::move(test), bstmt(std::move(cons)), std::move(alt)));
}

// The body is present even for an empty Vec, which prints as `{}`. With both flags set the result
// is `async function* g`.
Stmt fn_decl(const char* name, Vec<Param> params, Vec<Stmt> body, bool is_async = false,
             bool gen = false) {
  return Stmt(Decl(FnDecl(
      ident(name), false,
      function(std::move(params), Option<BlockStmt>(block(std::move(body))), is_async, gen))));
}

// Minified text keeps a space where two words would otherwise join: `return x` and `else if`, but
// `return"x"` and `const[a]of b`.
TEST(EmitStmt, Statements) {
  // Rows compare exact text, so a change to the printer's readable spacing has to be carried into
  // them.
  ModuleCase cases[] = {
      {"if else",
       [] {
         return module(
             if_stmt(id("a"), expr_stmt(id("b")), Option<Box<Stmt>>(bstmt(expr_stmt(id("c"))))));
       },
       "if (a) b;\nelse c;\n", "if(a)b;else c;"},
      {"if block else if",
       [] {
         return module(if_stmt(id("a"), Stmt(block({})),
                               Option<Box<Stmt>>(bstmt(if_stmt(id("b"), Stmt(block({})), None)))));
       },
       "if (a) {} else if (b) {}\n", "if(a){}else if(b){}"},
      {"return string",
       [] { return module(fn_decl("f", {}, vec<Stmt>(ret(Option<Box<Expr>>(str("x")))))); },
       "function f() {\n    return \"x\";\n}\n", "function f(){return\"x\"}"},
      {"return ident",
       [] { return module(fn_decl("f", {}, vec<Stmt>(ret(Option<Box<Expr>>(id("x")))))); },
       "function f() {\n    return x;\n}\n", "function f(){return x}"},
      {"async generator",
       [] { return module(fn_decl("g", vec<Param>(param("a"), param("b")), {}, true, true)); },
       "async function* g(a, b) {}\n", "async function*g(a,b){}"},
      {"var pattern",
       [] {
         // The empty Option is a hole in the pattern. One comma ends `a` and one stands for the
         // hole, so both survive in `[a,,]`.
         return module(
             var(VarDeclKind::Const,
                 Pat(ArrayPat(Span(), vec<Option<Pat>>(pat("a"), Option<Pat>()), false, None)),
                 Option<Box<Expr>>(id("b"))));
       },
       "const [a, , ] = b;\n", "const[a,,]=b;"},
      {"for of const pattern",
       [] {
         // The loop head takes the declaration itself, not a statement, which is why it is built
         // by hand, without an initializer. No semicolon follows it in the output.
         Box<VarDecl> head(
             VarDecl(Span(), SyntaxContext(), VarDeclKind::Const, false,
                     vec<VarDeclarator>(VarDeclarator(
                         Span(), Pat(ArrayPat(Span(), vec<Option<Pat>>(pat("a")), false, None)),
                         None, false))));
         return module(Stmt(ForOfStmt(Span(), false, ForHead(std::move(head)), id("b"),
                                      bstmt(Stmt(EmptyStmt(Span()))))));
       },
       "for (const [a] of b);\n", "for(const[a]of b);"},
      {"for in",
       [] {
         // Here the head is a bare pattern, so no `const` or `var` comes before `k`.
         return module(Stmt(
             ForInStmt(Span(), ForHead(Box<Pat>(pat("k"))), object({}), bstmt(Stmt(block({}))))));
       },
       "for(k in {}){}\n", "for(k in{}){}"},
      {"for empty",
       [] {
         // The three clauses are None, yet both semicolons must be printed, or the text would not
         // be a `for` loop.
         return module(Stmt(ForStmt(Span(), None, None, None, bstmt(Stmt(EmptyStmt(Span()))))));
       },
       "for(;;);\n", "for(;;);"},
      {"do while",
       [] {
         // The second statement shows what separates the loop from its successor. Minified,
         // nothing does: `do{}while(a)b;` relies on the rule that a semicolon is inserted after
         // the closing parenthesis of a do-while.
         return module(Stmt(DoWhileStmt(Span(), id("a"), bstmt(Stmt(block({}))))),
                       expr_stmt(id("b")));
       },
       "do {}while (a)\nb;\n", "do{}while(a)b;"},
      {"switch",
       [] {
         // A None test makes the clause print as `default`. Its statement list is empty, so
         // nothing follows the colon.
         Vec<SwitchCase> cases =
             vec<SwitchCase>(SwitchCase(Span(), Option<Box<Expr>>(num(1, "1")),
                                        vec<Stmt>(Stmt(BreakStmt(Span(), None)))),
                             SwitchCase(Span(), None, {}));
         return module(Stmt(SwitchStmt(Span(), id("x"), std::move(cases))));
       },
       "switch(x){\n    case 1:\n        break;\n    default:\n}\n",
       "switch(x){case 1:break;default:}"},
      {"try catch finally",
       [] {
         // The catch clause exists but has no parameter, which gives `catch{}` without
         // parentheses.
         Box<TryStmt> t(TryStmt(Span(), block({}),
                                Option<CatchClause>(CatchClause(Span(), None, block({}))),
                                Option<BlockStmt>(block({}))));
         return module(Stmt(std::move(t)));
       },
       "try {} catch  {} finally{}\n", "try{}catch{}finally{}"},
      {"labeled continue",
       [] {
         return module(Stmt(LabeledStmt(
             Span(), ident("l"),
             bstmt(
                 Stmt(WhileStmt(Span(), boolean(true),
                                bstmt(Stmt(ContinueStmt(Span(), Option<Ident>(ident("l")))))))))));
       },
       "l: while(true)continue l;\n", "l:while(true)continue l;"},
      {"minified last semi kept", [] { return module(expr_stmt(id("a")), expr_stmt(id("b"))); },
       "a;\nb;\n", "a;b;"},
  };
  for (const ModuleCase& c : cases) check(c);
}

// omit_last_semi takes effect together with minify: once minify is off, the same config prints
// `a;` and a line break again. The do-while keeps its final semicolon for ES5, because inserting
// one after its `)` became a rule of the language with ES2015.
TEST(EmitStmt, OmitLastSemiAndDoWhileTarget) {
  TreeArena t;
  Module m = module(expr_stmt(id("a")));
  CodegenConfig cfg = minified();
  cfg.omit_last_semi = true;
  EXPECT_EQ(print(m, cfg), "a");
  cfg.minify = false;
  EXPECT_EQ(print(m, cfg), "a;\n");
  Module d = module(Stmt(DoWhileStmt(Span(), id("a"), bstmt(expr_stmt(id("b"))))));
  CodegenConfig es5 = minified();
  es5.target = EsVersion::Es5;
  EXPECT_EQ(print(d, es5), "do b;while(a);");
  EXPECT_EQ(print(d, minified()), "do b;while(a)");
}

TEST(EmitModule, ImportsAndExports) {
  // Makes a new node per call, since a Box has one owner and several rows need the string. The raw
  // text is in single quotes, so readable output shows `'m'` and minified output rebuilds it as
  // `"m"`.
  auto src = [] { return Box<Str>(Str(Span(), Atom("m"), Option<Atom>(Atom("'m'")))); };
  ModuleCase cases[] = {
      {"default and named",
       [&] {
         // The local name comes first and the imported one second, so `b` with `a` prints as `a as
         // b`. The default import stands before the braces, as the grammar demands.
         Vec<ImportSpecifier> specs = vec<ImportSpecifier>(
             ImportDefaultSpecifier(Span(), ident("d")),
             ImportNamedSpecifier(Span(), ident("b"), Option<ModuleExportName>(ident("a")), false));
         return module(ModuleDecl(
             ImportDecl(Span(), std::move(specs), src(), false, None, ImportPhase::Evaluation)));
       },
       "import d, { a as b } from 'm';\n", "import d,{a as b}from\"m\";"},
      {"namespace",
       [&] {
         return module(ModuleDecl(
             ImportDecl(Span(), vec<ImportSpecifier>(ImportStarAsSpecifier(Span(), ident("ns"))),
                        src(), false, None, ImportPhase::Evaluation)));
       },
       "import * as ns from 'm';\n", "import*as ns from\"m\";"},
      {"bare source phase",
       [&] {
         // Without specifiers there is no `from`, but the phase word is still printed before the
         // string.
         return module(ModuleDecl(ImportDecl(Span(), {}, src(), false, None, ImportPhase::Source)));
       },
       "import source 'm';\n", "import source\"m\";"},
      {"empty export",
       [] { return module(ModuleDecl(NamedExport(Span(), {}, None, false, None))); },
       "export { };\n", "export{};"},
      {"export all", [&] { return module(ModuleDecl(ExportAll(Span(), src(), false, None))); },
       "export * from 'm';\n", "export*from\"m\";"},
      {"export string name",
       [&] {
         // For an export the first name is the local one. The exported name is a string because `x
         // y` is no identifier, and its quotes stay even when minified.
         Vec<ExportSpecifier> specs = vec<ExportSpecifier>(ExportNamedSpecifier(
             Span(), ident("a"),
             Option<ModuleExportName>(Str(Span(), Atom("x y"), Option<Atom>(Atom("\"x y\"")))),
             false));
         return module(ModuleDecl(NamedExport(Span(), std::move(specs), None, false, None)));
       },
       "export { a as \"x y\" };\n", "export{a as \"x y\"};"},
      {"default expr", [] { return module(ModuleDecl(ExportDefaultExpr(Span(), paren(id("a"))))); },
       "export default (a);\n", "export default(a);"},
  };
  for (const ModuleCase& c : cases) check(c);
}

// This calls emit_module itself, as it has to look at the returned error instead of finished text.
TEST(EmitModule, ExportDefaultFromIsAnError) {
  TreeArena t;
  Module m = module(ModuleDecl(
      NamedExport(Span(), vec<ExportSpecifier>(ExportDefaultSpecifier(ident("a"))),
                  Option<Box<Str>>(Box<Str>(Str(Span(), Atom("m"), None))), false, None)));
  std::string out;
  BasicTextWriter w("\n", out);
  auto r = emit_module({}, nullptr, nullptr, w, m);
  // Asserted, not just expected, because the next line reads the error and needs one to be there.
  ASSERT_FALSE(r.is_ok());
  EXPECT_EQ(r.error().message, "not implemented: codegen of `export default from 'foo';`");
}

TEST(EmitClass, MembersAndModifiers) {
  // The flags here run static, generator, async, while function takes async before gen. They are
  // plain bools, so a swapped pair would still compile.
  auto method = [](const char* key, MethodKind kind, bool is_static, bool gen, bool is_async) {
    return build::class_member_method(PropName(IdentName(Span(), Atom(key))),
                                      function({}, Option<BlockStmt>(block({})), is_async, gen),
                                      kind, {.is_static = is_static});
  };
  ModuleCase cases[] = {
      {"empty class",
       [] {
         return module(Stmt(Decl(ClassDecl(
             ident("A"), false,
             Box<Class>(Class(Span(), SyntaxContext(), {}, {}, None, false, None, None, {}))))));
       },
       "class A {\n}\n", "class A{}"},
      {"members",
       [&] {
         // The initializer is a bare sequence with no paren around it, so the parentheses in
         // `c=(x,y)` come from the printer. The empty member prints as `;` on a line of its own
         // and vanishes when minified, where the one semicolon left belongs to the property.
         Vec<ClassMember> body = vec<ClassMember>(
             method("a", MethodKind::Method, true, true, false),
             method("b", MethodKind::Getter, true, false, false),
             build::class_member_class_prop(PropName(IdentName(Span(), Atom("c"))),
                                            {.value = seq(vec<Box<Expr>>(id("x"), id("y")))}),
             ClassMember(EmptyStmt(Span())), ClassMember(StaticBlock(Span(), block({}))));
         return module(Stmt(Decl(
             ClassDecl(ident("A"), false,
                       Box<Class>(Class(Span(), SyntaxContext(), {}, std::move(body),
                                        Option<Box<Expr>>(id("B")), false, None, None, {}))))));
       },
       "class A extends B {\n    static *a() {}\n    static get b() {}\n    c = (x, y);\n    ;\n"
       "    static{}\n}\n",
       "class A extends B{static*a(){}static get b(){}c=(x,y);static{}}"},
  };
  for (const ModuleCase& c : cases) check(c);
}

// A leading comment is keyed by the position where a node starts, a trailing one by the position
// where it ends; the Span inside Comment is the comment's own place. Here 10 and 20 are the starts
// of the two statements and 22 is the end of the second. A statement and its identifier share
// their start, yet the comment appears once, since printing takes it out of the store.
TEST(EmitComments, LeadingTrailingAndTaken) {
  TreeArena t;
  SingleThreadedComments comments;
  comments.add_leading_comment(BytePos(10), Comment{CommentKind::Line, Span(1, 5), Atom(" a")});
  comments.add_leading_comment(BytePos(20), Comment{CommentKind::Block, Span(12, 19), Atom(" b ")});
  comments.add_trailing_comment(BytePos(22),
                                Comment{CommentKind::Block, Span(23, 30), Atom(" c ")});
  auto build = [] {
    return module(expr_stmt(id("x", Span(10, 11)), Span(10, 12)),
                  expr_stmt(id("y", Span(20, 21)), Span(20, 22)));
  };
  Module m = build();
  EXPECT_EQ(print(m, {}, &comments), "// a\nx;\n/* b */ y; /* c */ \n");
  // The comments were taken: a second print has none.
  EXPECT_EQ(print(m, {}, &comments), "x;\ny;\n");
  // The first store is spent, so the minified print gets a new one. The line comment keeps its
  // line break there, as it would otherwise swallow `x;`, while the block comment needs none.
  SingleThreadedComments again;
  again.add_leading_comment(BytePos(10), Comment{CommentKind::Line, Span(1, 5), Atom(" a")});
  again.add_leading_comment(BytePos(20), Comment{CommentKind::Block, Span(12, 19), Atom(" b ")});
  EXPECT_EQ(print(m, minified(), &again), "// a\nx;/* b */y;");
}

// Comments far apart (their filter hashed rather than a bit per position)
// print as near ones do, also where one position holds both a leading and
// a trailing comment.
TEST(EmitComments, NearAndFarPositions) {
  // The second round puts `y` at 536870932, more than half a billion positions after `x` at 10,
  // and still fits in 32 bits.
  for (uint32_t at : {20u, (1u << 29) + 20}) {
    TreeArena t;
    // Made anew in each round, because printing empties the store.
    SingleThreadedComments comments;
    comments.add_leading_comment(BytePos(10), Comment{CommentKind::Line, Span(1, 5), Atom(" a")});
    comments.add_trailing_comment(BytePos(12), Comment{CommentKind::Block, Span(1, 5), Atom("t")});
    comments.add_leading_comment(BytePos(at), Comment{CommentKind::Block, Span(1, 5), Atom(" b ")});
    comments.add_trailing_comment(BytePos(at + 2),
                                  Comment{CommentKind::Block, Span(1, 5), Atom(" c ")});
    comments.add_leading_comment(BytePos(at + 4),
                                 Comment{CommentKind::Block, Span(1, 5), Atom("d")});
    comments.add_trailing_comment(BytePos(at + 4),
                                  Comment{CommentKind::Block, Span(1, 5), Atom("e")});
    // The identifier `z` has an empty span, so it starts and ends at `at + 4`, where both `d` and
    // `e` are keyed. The expected text has the trailing `e` first, then the leading `d`, then `z`.
    Module m = module(expr_stmt(id("x", Span(10, 11)), Span(10, 12)),
                      expr_stmt(id("y", Span(at, at + 1)), Span(at, at + 2)),
                      expr_stmt(id("z", Span(at + 4, at + 4)), Span(at + 4, at + 6)));
    EXPECT_EQ(print(m, {}, &comments), "// a\nx; /*t*/ \n/* b */ y; /* c */ \n/*e*/ /*d*/ z;\n")
        << at;
  }
}

// A line break right after `return` ends the statement, and the function would return undefined.
// The line comment at 30, where `a` starts, forces such a break, so the argument is put in
// parentheses that open before the comment.
TEST(EmitComments, ReturnArgumentAfterLineCommentIsParenthesized) {
  TreeArena t;
  SingleThreadedComments comments;
  comments.add_leading_comment(BytePos(30), Comment{CommentKind::Line, Span(20, 25), Atom(" c")});
  Module m = module(fn_decl(
      "f", {},
      vec<Stmt>(ret(Option<Box<Expr>>(bin(BinaryOp::Add, id("a", Span(30, 31)), id("b")))))));
  EXPECT_EQ(print(m, minified(), &comments), "function f(){return(// c\na+b)}");
}

TEST(EmitList, TrailingCommaFromSource) {
  TreeArena t;
  SourceMap cm;
  // The comma after `a` can be seen in the source text alone, not in the tree, so the text is
  // registered in a source map and the spans have to fit it.
  auto file = cm.new_source_file(std::make_shared<const FileName>(FileName::custom("a.js")),
                                 "export { a, };");
  BytePos base = file->start_pos();
  // Thirteen bytes reach through the `}` and leave out the semicolon; `a` is the byte at offset 9.
  Span whole(base, base + 13);
  Vec<ExportSpecifier> specs = vec<ExportSpecifier>(
      ExportNamedSpecifier(Span(base + 9, base + 10), ident("a"), None, false));
  Module m = module(ModuleDecl(NamedExport(whole, std::move(specs), None, false, None)));
  EXPECT_EQ(print(m, {}, nullptr, &cm), "export { a,  };\n");
  EXPECT_EQ(print(m, minified(), nullptr, &cm), "export{a,};");
}

// With tracing on, printing runs inside its spans, each closed after what it
// encloses, and prints what it prints with tracing off.
class KeepSpans final : public TraceSubscriber {
 public:
  // Nesting written as brackets: `<name` on entry and `>` on exit, so `<a<b>>` means that b ran
  // inside a.
  std::string log;
  void event(const TraceEvent&) override {}
  void enter_span(std::string_view name, std::string_view target) override {
    // Entry and exit must filter by the same target, or the brackets would no longer balance.
    if (target == "quarn_ecma_codegen") log += "<" + std::string(name);
  }
  void exit_span(std::string_view /*name*/, std::string_view target) override {
    if (target == "quarn_ecma_codegen") log += ">";
  }
};

TEST(EmitStmt, TracedPrintingKeepsOutputAndNestsSpans) {
  TreeArena t;
  Module m = module(expr_stmt(call(id("f"), arg(num(1)), arg(str("s")))), Stmt(block({})));
  // Printed before the subscriber is installed, as the yardstick for the traced text.
  std::string plain = print(m);
  KeepSpans spans;
  set_trace_subscriber(&spans, TraceLevel::Trace);
  std::string traced = print(m);
  // The subscriber is a local whose address was handed out, so it is taken away before it goes out
  // of scope.
  set_trace_subscriber(nullptr, TraceLevel::Off);
  EXPECT_EQ(traced, plain);
  EXPECT_EQ(plain, "f(1, \"s\");\n{}");
  // The call's emit_expr encloses three more, for the callee and the two arguments, and the
  // literals nest two levels deeper. The block's span stands beside that of the expression
  // statement, not inside it.
  EXPECT_EQ(spans.log,
            "<emit_expr_stmt<emit_expr<emit_expr>"
            "<emit_expr<emit_lit<emit_num_lit>>>"
            "<emit_expr<emit_lit<emit_str_lit>>>>>"
            "<emit_block_stmt>");
}

}  // namespace
}  // namespace quarn::codegen::test
