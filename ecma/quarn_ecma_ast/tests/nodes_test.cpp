/*
 * Tests for the operations on syntax trees: deep copy, equality without positions, placeholders,
 * conversions between expressions, patterns and targets, span access, identifiers and big
 * integers. The tree builders take a base offset, so building one twice with different bases gives
 * trees that differ in their spans alone. eq_ignore_span must then call them equal, while flat, a
 * one-line dump that prints spans, must tell them apart. Nodes are built in the arena of the
 * innermost ArenaScope, so a test needs a scope open before it builds a tree, either from the
 * fixture or its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "quarn/common/hygiene.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/testing/trees.h"

namespace quarn::ast {
namespace {

using namespace quarn::ast::testing;

// A small module: `let a = [x, ...y]; f(a.b, -0);` with spans starting at `base`.
Module sample_module(uint32_t base) {
  // Offsets are counted from the source text with exclusive ends. With base 0, `[` is at 8 and `]`
  // at 16, so the array spans 8..17. The span of the spread is 12..15, just the three dots, and y
  // starts at 15.
  Vec<Option<ExprOrSpread>> elems;
  elems.push_back(ExprOrSpread(None, id("x", at(base + 9))));
  elems.push_back(ExprOrSpread(Span(base + 12, base + 15), id("y", at(base + 15))));
  Vec<VarDeclarator> decls;
  decls.push_back(
      VarDeclarator(Span(base + 4, base + 17), Pat(binding_ident_from(ident("a", at(base + 4)))),
                    Box<Expr>(Expr(ArrayLit(Span(base + 8, base + 17), std::move(elems)))), false));
  Vec<ModuleItem> body;
  body.push_back(ModuleItem(Stmt(Decl(Box<VarDecl>(
      VarDecl(Span(base, base + 18), {}, VarDeclKind::Let, false, std::move(decls)))))));
  Vec<ExprOrSpread> args;
  args.push_back(ExprOrSpread(None, member(id("a", at(base + 21)), "b")));
  // The literal itself holds negative zero, not a unary minus around 0. A copy that lost the sign
  // would compare unequal, because equality of doubles looks at the sign bit.
  args.push_back(ExprOrSpread(None, num(-0.0, "-0", at(base + 26))));
  Box<Expr> c = Box<Expr>(Expr(CallExpr(Span(base + 19, base + 29), {},
                                        Callee(id("f", at(base + 19))), std::move(args), None)));
  body.push_back(ModuleItem(Stmt(ExprStmt(Span(base + 19, base + 30), std::move(c)))));
  // The optional atom gives the copy tests a present option at the top level to carry across.
  return Module(Span(base, base + 30), std::move(body), Option<Atom>(Atom("node")));
}

class AstTest : public ::testing::Test {
 protected:
  // Must be declared before `scope`: members are built in order and destroyed in reverse, so the
  // arena exists before the scope refers to it and outlives it.
  Arena arena;
  ArenaScope scope{arena};
};

TEST(AstCopy, CopyIntoAnotherArenaSurvivesTheSource) {
  // Declared outside the block, together with `copy`, so both are still alive after the source
  // arena is gone.
  Arena target;
  Module copy;
  std::size_t source_bytes = 0;
  {
    Arena source;
    ArenaScope scope(source);
    Module m = sample_module(100);
    std::size_t before = source.bytes_allocated();
    // The target is passed explicitly because the current arena is `source` at this point.
    copy = clone(m, target);
    // The copy took nothing from the source arena.
    EXPECT_EQ(source.bytes_allocated(), before);
    source_bytes = before;
    EXPECT_TRUE(eq_ignore_span(m, copy));
    // Changing the copy leaves the original alone.
    copy.body[0].as_stmt().as_decl().as_var()->kind = VarDeclKind::Const;
    EXPECT_FALSE(eq_ignore_span(m, copy));
    // Puts the kind back, as the copy is compared with a fresh sample module after the block.
    copy.body[0].as_stmt().as_decl().as_var()->kind = VarDeclKind::Let;
    source.reset();  // every node of `m` is gone; under ASan a shared cell would fault
  }
  // A loose lower bound showing that the nodes really landed in `target`. The clone reserves each
  // list at its size, so it may need less room than a source whose lists grew push by push.
  EXPECT_GE(target.bytes_allocated(), source_bytes / 2);
  EXPECT_EQ(copy.shebang->str(), "node");
  Arena fresh;
  // The block's scope has ended, so sample_module needs a new current arena to build in. The copy
  // came from base 100 and the new module from base 0, which leaves only the spans different.
  ArenaScope scope(fresh);
  EXPECT_TRUE(eq_ignore_span(copy, sample_module(0)));
  // A dump prints positions, so this also checks that cloning keeps every span.
  EXPECT_EQ(flat(copy), flat(clone(copy, fresh)));
}

TEST_F(AstTest, CopyIntoTheSameArenaGrowsOnlyThatArena) {
  Arena other;
  Module m = sample_module(0);
  std::size_t a = arena.bytes_allocated(), b = other.bytes_allocated();
  // Without an arena argument the copy goes to the current arena, here the fixture's, and `other`
  // must not grow.
  Module same = clone(m);
  EXPECT_GT(arena.bytes_allocated(), a);
  EXPECT_EQ(other.bytes_allocated(), b);
  EXPECT_TRUE(eq_ignore_span(m, same));
  BigInt big(Span(), Box<BigIntValue>(BigIntValue::from_int64(-42, arena)), None);
  BigInt big_copy = clone(big, other);
  // Different limb pointers show that the digits were copied along with the node and are not
  // shared between the arenas.
  EXPECT_NE(big.value->limbs(), big_copy.value->limbs());
  EXPECT_EQ(big_copy.value->to_string(), "-42");
}

TEST_F(AstTest, EqualityIgnoresSpansWithTheListedExceptions) {
  auto bigint = [&](int64_t v, const char* raw) {
    return Box<Expr>(Expr(Lit(BigInt(Span(), Box<BigIntValue>(BigIntValue::from_int64(v, arena)),
                                     Option<Atom>(Atom(raw))))));
  };
  auto jsx_text = [](const char* v, const char* raw) {
    return Box<Expr>(Expr(Lit(JSXText(Span(), Atom(v), Atom(raw)))));
  };
  auto tpl_elem = [](const char* cooked, const char* raw, bool tail) {
    Vec<TplElement> q;
    q.push_back(TplElement(Span(1, 3), tail, Option<Atom>(Atom(cooked)), Atom(raw)));
    return Box<Expr>(Expr(Tpl(Span(), {}, std::move(q))));
  };
  auto spread_arg = [](bool spread, uint32_t lo) {
    Vec<ExprOrSpread> args;
    // The span of the spread is present or absent depending on `spread`, and moves with `lo`. That
    // lets the table test presence and position apart: 1..4 against 7..10 is equal, present
    // against absent is not.
    args.push_back(ExprOrSpread(spread ? Option<Span>(Span(lo, lo + 3)) : None, id("x", at(lo))));
    return Box<Expr>(Expr(CallExpr(Span(), {}, Callee(id("f")), std::move(args), None)));
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each case stores functions that build its trees, not the trees themselves. Box<Expr> cannot be
  // copied, while filling a vector from a braced list copies its elements.
  struct Case {
    const char* what;
    std::function<Box<Expr>()> a, b;
    bool equal;
  };
  // The source text kept in `raw` is ignored for numbers, strings and big integers, where the
  // value decides, but counts for JSX text and template parts. An identifier's `optional` flag is
  // ignored as well. Because NaN equals nothing, a tree that holds one is not equal even to its
  // own clone.
  std::vector<Case> cases = {
      {"identifiers at different places", [] { return id("a", at(0)); },
       [] { return id("a", at(40)); }, true},
      {"different names", [] { return id("a"); }, [] { return id("b"); }, false},
      {"different contexts", [] { return Box<Expr>(Expr(ident("a", at(0), SyntaxContext(1)))); },
       [] { return Box<Expr>(Expr(ident("a", at(0), SyntaxContext(2)))); }, false},
      {"optional flag of an identifier",
       [] { return Box<Expr>(Expr(Ident(Span(), {}, "a", true))); },
       [] { return Box<Expr>(Expr(Ident(Span(), {}, "a", false))); }, true},
      {"0 and -0", [] { return num(0.0, "0"); }, [] { return num(-0.0, "-0"); }, false},
      {"NaN and NaN", [=] { return num(nan); }, [=] { return num(nan); }, false},
      {"1 and 1.0", [] { return num(1.0, "1"); }, [] { return num(1.0, "1.0"); }, true},
      {"'a' and \"a\"", [] { return str("a", "'a'"); }, [] { return str("a", "\"a\""); }, true},
      {"raw and no raw", [] { return str("a", "'a'"); }, [] { return str("a"); }, true},
      {"bigints with different raw", [&] { return bigint(5, "5n"); },
       [&] { return bigint(5, "0x5n"); }, true},
      {"bigints of different sign", [&] { return bigint(5, "5n"); },
       [&] { return bigint(-5, "5n"); }, false},
      {"JSX text compares raw", [=] { return jsx_text("a", "a"); },
       [=] { return jsx_text("a", "&#97;"); }, false},
      {"template parts compare raw", [=] { return tpl_elem("\n", "\\n", true); },
       [=] { return tpl_elem("\n", "\\u000a", true); }, false},
      {"template parts compare tail", [=] { return tpl_elem("a", "a", true); },
       [=] { return tpl_elem("a", "a", false); }, false},
      {"spread positions differ", [=] { return spread_arg(true, 1); },
       [=] { return spread_arg(true, 7); }, true},
      {"spread present and absent", [=] { return spread_arg(true, 1); },
       [=] { return spread_arg(false, 1); }, false},
      {"different variants", [] { return id("a"); }, [] { return str("a"); }, false},
  };
  for (auto& c : cases) {
    EXPECT_EQ(eq_ignore_span(*c.a(), *c.b()), c.equal) << c.what;
  }
  // While the flag is set, contexts 1 and 2 no longer separate two identifiers of the same name.
  // The setting lasts for the callback only, so the same comparison after it must fail again.
  IGNORE_CTXT_EQ_FLAG.set(kIgnoreCtxtEq, [&] {
    EXPECT_TRUE(eq_ignore_span(Expr(ident("a", at(0), SyntaxContext(1))),
                               Expr(ident("a", at(0), SyntaxContext(2)))));
  });
  EXPECT_FALSE(eq_ignore_span(Expr(ident("a", at(0), SyntaxContext(1))),
                              Expr(ident("a", at(0), SyntaxContext(2)))));
}

TEST_F(AstTest, EqualityHoldsAfterEverySpanOfOneCopyMoves) {
  Module a = sample_module(0);
  Module b = sample_module(1000);
  EXPECT_TRUE(eq_ignore_span(a, b));
  // Guards the check above: if both modules had come out with the same spans, their equality would
  // prove nothing about ignoring positions.
  EXPECT_NE(flat(a), flat(b));
}

// Trees of the other node families, each built with spans from `base`.
Stmt jsx_element_stmt(uint32_t b) {
  // <a.b x="1">{y}</a.b>
  auto name = [&] {
    // The opening and the closing tag each hold a name, so this runs once per tag and gives each
    // its own node.
    return JSXElementName(JSXMemberExpr(Span(b + 1, b + 4), JSXObject(ident("a", at(b + 1))),
                                        IdentName(Span(b + 3, b + 4), "b")));
  };
  Vec<JSXAttrOrSpread> attrs;
  attrs.push_back(JSXAttrOrSpread(
      JSXAttr(Span(b + 5, b + 10), JSXAttrName(IdentName(Span(b + 5, b + 6), "x")),
              Option<JSXAttrValue>(JSXAttrValue(Lit(Str(Span(b + 7, b + 10), "1", None)))))));
  Vec<JSXElementChild> children;
  // The child is an expression in braces: the container spans `{y}` at 11..14 and the identifier
  // starts one character in, at 12.
  children.push_back(
      JSXElementChild(JSXExprContainer(Span(b + 11, b + 14), JSXExpr(id("y", at(b + 12))))));
  JSXElement el(Span(b, b + 20),
                JSXOpeningElement(name(), Span(b, b + 11), std::move(attrs), false, None),
                std::move(children),
                Option<JSXClosingElement>(JSXClosingElement(Span(b + 14, b + 20), name())));
  return Stmt(ExprStmt(Span(b, b + 21), Box<Expr>(Expr(Box<JSXElement>(std::move(el))))));
}
Stmt try_stmt(uint32_t b) {
  // try { a } catch (e) { b } finally { c }
  auto block = [&](const char* n, uint32_t lo) {
    // `lo` is where the inner statement starts, and the block reaches one character to the left
    // and two to the right of it: block("a", 5) spans 4..7 around a statement at 5..6.
    Vec<Stmt> stmts;
    stmts.push_back(Stmt(ExprStmt(Span(lo, lo + 1), id(n, at(lo)))));
    return BlockStmt(Span(lo - 1, lo + 2), {}, std::move(stmts));
  };
  return Stmt(Box<TryStmt>(TryStmt(
      Span(b, b + 40), block("a", b + 5),
      Option<CatchClause>(CatchClause(Span(b + 8, b + 20),
                                      Option<Pat>(Pat(binding_ident_from(ident("e", at(b + 15))))),
                                      block("b", b + 18))),
      Option<BlockStmt>(block("c", b + 35)))));
}
Box<TsType> type_ref(const char* n, uint32_t lo) {
  return Box<TsType>(TsType(TsTypeRef(Span(lo, lo + 1), TsEntityName(ident(n, at(lo))), None)));
}
Stmt union_type_alias(uint32_t b) {
  // type T = A | B | C
  Vec<Box<TsType>> types;
  // A one-letter name plus ` | ` takes four characters, so the members start at 9, 13 and 17, and
  // the union spans 9..18.
  for (uint32_t i = 0; i < 3; ++i)
    types.push_back(type_ref(i == 0 ? "A" : i == 1 ? "B" : "C", b + 9 + 4 * i));
  return Stmt(Decl(
      Box<TsTypeAliasDecl>(TsTypeAliasDecl(Span(b, b + 19), false, ident("T", at(b + 5)), None,
                                           Box<TsType>(TsType(TsUnionOrIntersectionType(TsUnionType(
                                               Span(b + 9, b + 18), std::move(types)))))))));
}
Stmt enum_decl(uint32_t b) {
  // enum E { X = 1, "y" }
  Vec<TsEnumMember> members;
  // The two members differ in form on purpose of coverage: an identifier key with an initializer,
  // then a string key without one. A copy therefore passes through both kinds of key and both
  // states of the option.
  members.push_back(TsEnumMember(Span(b + 9, b + 14), TsEnumMemberId(ident("X", at(b + 9))),
                                 Option<Box<Expr>>(num(1, "1", at(b + 13)))));
  members.push_back(TsEnumMember(Span(b + 16, b + 19),
                                 TsEnumMemberId(Str(Span(b + 16, b + 19), "y", None)), None));
  // Only the span and the members are named here; the remaining options keep their defaults.
  return Stmt(Decl(Box<TsEnumDecl>(build::ts_enum_decl(
      ident("E", at(b + 5)), {.span = Span(b, b + 21), .members = std::move(members)}))));
}

TEST_F(AstTest, CopiesAndEqualityAcrossNodeFamilies) {
  struct Case {
    const char* what;
    // A plain function pointer is enough, since the builders depend on nothing but the base offset
    // and the current arena.
    Stmt (*make)(uint32_t base);
    std::function<void(Stmt&)> change;  // a change that only a deep comparison sees
  };
  const Case cases[] = {
      {"JSX element with children and a closing tag", jsx_element_stmt,
       [](Stmt& s) {
         // Only the closing tag is renamed, so a comparison that stopped at the opening tag or the
         // children would miss the change.
         s.as_expr().expr->as_jsx_element()->closing->name = JSXElementName(ident("z"));
       }},
      {"try statement with handler and finalizer", try_stmt,
       [](Stmt& s) { s.as_try()->finalizer->stmts.pop_back(); }},
      {"union type", union_type_alias,
       [](Stmt& s) {
         // Replaces the third member, C, by D. Its position changes too, but it is the name that
         // equality sees.
         s.as_decl()
             .as_ts_type_alias()
             ->type_ann->as_ts_union_or_intersection_type()
             .as_ts_union_type()
             .types[2] = type_ref("D", 0);
       }},
      {"enum declaration", enum_decl,
       [](Stmt& s) { s.as_decl().as_ts_enum()->members[0].init.reset(); }},
  };
  for (const Case& c : cases) {
    Stmt original = c.make(0);
    // The shift from 0 to 500 must not matter to equality, and the dump on the next line proves
    // that the shift took place.
    EXPECT_TRUE(eq_ignore_span(original, c.make(500))) << c.what;
    EXPECT_NE(flat(original), flat(c.make(500))) << c.what;
    Arena other;
    // The copy lives in `other` while the changes that follow may allocate in the fixture's arena,
    // as node building uses the current one.
    Stmt copy = clone(original, other);
    EXPECT_EQ(flat(copy), flat(original)) << c.what;
    // Changes the copy alone. The checks after it then compare the original with a freshly built
    // tree, by equality and by dump, to catch a node that both trees share.
    c.change(copy);
    EXPECT_FALSE(eq_ignore_span(original, copy)) << c.what;
    // The original shares nothing with its changed copy.
    EXPECT_TRUE(eq_ignore_span(original, c.make(0))) << c.what;
    EXPECT_EQ(flat(original), flat(c.make(0))) << c.what;
  }
}

TEST_F(AstTest, PlaceholdersHoldTheirValues) {
  struct Case {
    const char* name;
    std::function<std::string()> dump;
    const char* expected;
  };
  // The expected texts fix field order, variant and default of each placeholder. Some choices are
  // easy to miss: a binary operator defaults to Mul, an optional chain to a member access, and an
  // arrow body to an empty block, with invalid_arrow_body giving the invalid expression instead.
  // empty_var_decl and empty_module_decl return the surrounding union, so their dumps start with
  // Decl::Var and ModuleDecl::Import.
  std::vector<Case> cases = {
      {"empty_ident", [] { return flat(empty_ident()); },
       R"(Ident { span: 0..0 ctxt: #0 sym: "" optional: false })"},
      {"empty_binding_ident", [] { return flat(empty_binding_ident()); },
       R"(BindingIdent { id: Ident { span: 0..0 ctxt: #0 sym: "" optional: false } type_ann: None })"},
      {"empty_ident_name", [] { return flat(empty_ident_name()); },
       R"(IdentName { span: 0..0 sym: "" })"},
      {"empty_str", [] { return flat(empty_str()); }, R"(Str { span: 0..0 value: "" raw: None })"},
      {"empty_member_prop", [] { return flat(empty_member_prop()); },
       R"(MemberProp::Ident IdentName { span: 0..0 sym: "" })"},
      {"empty_super_prop", [] { return flat(empty_super_prop()); },
       R"(SuperProp::Ident IdentName { span: 0..0 sym: "" })"},
      {"empty_member_expr", [] { return flat(empty_member_expr()); },
       R"(MemberExpr { span: 0..0 obj: Expr::Invalid Invalid { span: 0..0 } prop: MemberProp::Ident IdentName { span: 0..0 sym: "" } })"},
      {"empty_bin_expr", [] { return flat(empty_bin_expr()); },
       R"(BinExpr { span: 0..0 op: BinaryOp::Mul left: Expr::Invalid Invalid { span: 0..0 } right: Expr::Invalid Invalid { span: 0..0 } })"},
      {"empty_assign_expr", [] { return flat(empty_assign_expr()); },
       R"(AssignExpr { span: 0..0 op: AssignOp::Assign left: AssignTarget::Simple SimpleAssignTarget::Invalid Invalid { span: 0..0 } right: Expr::Invalid Invalid { span: 0..0 } })"},
      {"empty_arrow_expr", [] { return flat(empty_arrow_expr()); },
       R"(ArrowExpr { span: 0..0 ctxt: #0 params: [] body: BlockStmtOrExpr::BlockStmt BlockStmt { span: 0..0 ctxt: #0 stmts: [] } is_async: false is_generator: false type_params: None return_type: None })"},
      {"invalid_arrow_body", [] { return flat(invalid_arrow_body()); },
       R"(BlockStmtOrExpr::Expr Expr::Invalid Invalid { span: 0..0 })"},
      {"empty_fn_expr", [] { return flat(empty_fn_expr()); },
       R"(FnExpr { ident: None function: Function { params: [] decorators: [] span: 0..0 ctxt: #0 body: None is_generator: false is_async: false type_params: None return_type: None } })"},
      {"empty_class_expr", [] { return flat(empty_class_expr()); },
       R"(ClassExpr { ident: None class: Class { span: 0..0 ctxt: #0 decorators: [] body: [] super_class: None is_abstract: false type_params: None super_type_params: None implements: [] } })"},
      {"empty_tagged_tpl", [] { return flat(empty_tagged_tpl()); },
       R"(TaggedTpl { span: 0..0 ctxt: #0 tag: Expr::Invalid Invalid { span: 0..0 } type_params: None tpl: Tpl { span: 0..0 exprs: [] quasis: [] } })"},
      {"empty_tpl_element", [] { return flat(empty_tpl_element()); },
       R"(TplElement { span: 0..0 tail: false cooked: None raw: "" })"},
      {"empty_opt_chain_expr", [] { return flat(empty_opt_chain_expr()); },
       R"(OptChainExpr { span: 0..0 optional: false base: OptChainBase::Member MemberExpr { span: 0..0 obj: Expr::Invalid Invalid { span: 0..0 } prop: MemberProp::Ident IdentName { span: 0..0 sym: "" } } })"},
      {"empty_opt_call", [] { return flat(empty_opt_call()); },
       R"(OptCall { span: 0..0 ctxt: #0 callee: Expr::Invalid Invalid { span: 0..0 } args: [] type_args: None })"},
      {"empty_regex", [] { return flat(empty_regex()); },
       R"(Regex { span: 0..0 exp: "" flags: "" })"},
      {"empty_jsx_element", [] { return flat(empty_jsx_element()); },
       R"(JSXElement { span: 0..0 opening: JSXOpeningElement { name: JSXElementName::Ident Ident { span: 0..0 ctxt: #0 sym: "" optional: false } span: 0..0 attrs: [] self_closing: false type_args: None } children: [] closing: None })"},
      {"empty_var_decl", [] { return flat(empty_var_decl()); },
       R"(Decl::Var VarDecl { span: 0..0 ctxt: #0 kind: VarDeclKind::Var declare: false decls: [] })"},
      {"empty_fn_decl", [] { return flat(empty_fn_decl()); },
       R"(FnDecl { ident: Ident { span: 0..0 ctxt: #0 sym: "" optional: false } declare: false function: Function { params: [] decorators: [] span: 0..0 ctxt: #0 body: None is_generator: false is_async: false type_params: None return_type: None } })"},
      {"empty_class_decl", [] { return flat(empty_class_decl()); },
       R"(ClassDecl { ident: Ident { span: 0..0 ctxt: #0 sym: "" optional: false } declare: false class: Class { span: 0..0 ctxt: #0 decorators: [] body: [] super_class: None is_abstract: false type_params: None super_type_params: None implements: [] } })"},
      {"empty_for_of_stmt", [] { return flat(empty_for_of_stmt()); },
       R"(ForOfStmt { span: 0..0 is_await: false left: ForHead::Pat Pat::Invalid Invalid { span: 0..0 } right: Expr::Invalid Invalid { span: 0..0 } body: Stmt::Empty EmptyStmt { span: 0..0 } })"},
      {"empty_import_decl", [] { return flat(empty_import_decl()); },
       R"(ImportDecl { span: 0..0 specifiers: [] src: Str { span: 0..0 value: "" raw: None } type_only: false with: None phase: ImportPhase::Evaluation })"},
      {"empty_module_decl", [] { return flat(empty_module_decl()); },
       R"(ModuleDecl::Import ImportDecl { span: 0..0 specifiers: [] src: Str { span: 0..0 value: "" raw: None } type_only: false with: None phase: ImportPhase::Evaluation })"},
      {"empty_export_all", [] { return flat(empty_export_all()); },
       R"(ExportAll { span: 0..0 src: Str { span: 0..0 value: "" raw: None } type_only: false with: None })"},
  };
  for (auto& c : cases) EXPECT_EQ(c.dump(), c.expected) << c.name;
}

TEST_F(AstTest, TakeLeavesThePlaceholder) {
  Box<Expr> e = member(id("a"), "b");
  // Taking from the expression itself, not from its box, moves the member out and leaves an
  // invalid expression in the slot, so `e` remains usable.
  Expr taken = take(*e);
  EXPECT_TRUE(taken.is_member());
  EXPECT_TRUE(e->is_invalid());
  // Every kind of slot: a box leaves a box of a fresh placeholder, an option
  // leaves nothing, a list leaves an empty list.
  BinExpr bin = empty_bin_expr();
  // The address is noted before the take. The moved box must keep this cell, and the slot must get
  // another one; if both held the same cell, a change through one would show in the other.
  const void* node = bin.left.address();
  Box<Expr> left = take(bin.left);
  EXPECT_EQ(left.address(), node);
  EXPECT_TRUE(bin.left->is_invalid());
  EXPECT_NE(bin.left.address(), node);
  Box<BinExpr> boxed = Box<BinExpr>(empty_bin_expr());
  // A box of a plain node follows the same rule as a box of a union: the old cell leaves with the
  // result and the slot points to a new placeholder.
  BinExpr* cell = boxed.get();
  EXPECT_EQ(take(boxed).get(), cell);
  EXPECT_NE(boxed.get(), cell);
  EXPECT_EQ(boxed->op, BinaryOp::Mul);
  Option<Box<Expr>> opt = id("x");
  EXPECT_TRUE(take(opt).has_value());
  EXPECT_FALSE(opt.has_value());
  Vec<Stmt> stmts = vec<Stmt>(expr_stmt(id("a")), expr_stmt(id("b")));
  EXPECT_EQ(take(stmts).size(), 2u);
  EXPECT_TRUE(stmts.empty());
  // A default union holds no variant; reading one stops the compilation.
  Expr none;
  // A default-constructed union is null, which differs from holding the Invalid variant:
  // is_invalid describes a real node, is_null the lack of one.
  EXPECT_TRUE(none.is_null());
  EXPECT_THROW((void)none.as_ident(), InternalError);
  // An empty box behaves alike: dereferencing it throws InternalError.
  EXPECT_THROW((void)*Box<BinExpr>(), InternalError);
}

TEST_F(AstTest, FailingConversionsGiveTheirInputBack) {
  struct Case {
    const char* what;
    std::function<Box<Expr>()> make;
    bool ok;
  };
  std::vector<Case> cases = {
      {"identifier", [] { return id("a"); }, true},
      {"member", [] { return member(id("a"), "b"); }, true},
      {"parenthesised", [] { return paren(id("a")); }, true},
      {"invalid", [] { return Box<Expr>(Expr(Invalid(Span(3, 4)))); }, false},
      {"call", [] { return call(id("f")); }, false},
      {"literal", [] { return num(1, "1"); }, false},
  };
  for (auto& c : cases) {
    Box<Expr> e = c.make();
    // Address and dump are recorded before the move, because `e` no longer holds the expression
    // afterwards.
    const void* cell = e.address();
    std::string before = flat(*e);
    auto r = simple_assign_target_from_expr(std::move(e));
    ASSERT_EQ(r.is_ok(), c.ok) << c.what;
    // Identifiers are left out of the address check: a simple target holds them as a BindingIdent,
    // a different node type from the Ident of an expression.
    if (r.is_ok() && !r->is_ident()) {
      EXPECT_EQ(r->address(), cell) << c.what;  // moved, not copied
    } else if (!r.is_ok()) {
      EXPECT_EQ(r.error().address(), cell) << c.what;  // the very same cell, untouched
      EXPECT_EQ(flat(*r.error()), before) << c.what;
    }
    // The wider conversion must accept and refuse the same inputs as the simple one. It needs a
    // new tree because the first call consumed `e`.
    auto r2 = assign_target_from_expr(c.make());
    EXPECT_EQ(r2.is_ok(), c.ok) << c.what;
  }
  // Moving a member expression into a target keeps its children's cells.
  Box<Expr> m = member(id("a"), "b");
  // Follows one child through both directions, expression to target and back. An unchanged address
  // shows that the subtree moved along without being rebuilt.
  Expr* obj = m->as_member().obj.get();
  auto t = simple_assign_target_from_expr(std::move(m));
  ASSERT_TRUE(t.is_ok());
  EXPECT_EQ(t->as_member().obj.get(), obj);
  Box<Expr> back = expr_from_simple_assign_target(std::move(*t));
  EXPECT_EQ(back->as_member().obj.get(), obj);
}

TEST_F(AstTest, PatternsToAssignmentTargets) {
  auto rest = [] {
    return Pat(RestPat(Span(), Span(), Box<Pat>(Pat(binding_ident_from(ident("r")))), None));
  };
  auto assign = [] {
    return Pat(AssignPat(Span(), Box<Pat>(Pat(binding_ident_from(ident("a")))), num(1, "1")));
  };
  // Rest and default-value patterns have no form as a target, so both are refused. The dump comes
  // from a separate instance, as the conversion consumes the one it is given.
  for (auto make : {std::function<Pat()>(rest), std::function<Pat()>(assign)}) {
    std::string before = flat(make());
    auto r = assign_target_from_pat(make());
    ASSERT_TRUE(r.is_err());
    EXPECT_EQ(flat(r.error()), before);
    Box<Pat> boxed = Box<Pat>(make());
    const void* cell = boxed.address();
    // The boxed form promises more than the unboxed one: on failure it returns the same cell, not
    // just an equal pattern.
    auto rb = assign_target_from_boxed_pat(std::move(boxed));
    ASSERT_TRUE(rb.is_err());
    EXPECT_EQ(rb.error().address(), cell);
  }
  // An invalid pattern is not an error. It becomes an invalid simple target and keeps its span,
  // 2..3.
  auto inv = assign_target_from_pat(Pat(Invalid(Span(2, 3))));
  ASSERT_TRUE(inv.is_ok());
  ASSERT_TRUE(inv->is_simple());
  EXPECT_EQ(inv->as_simple().as_invalid().span, Span(2, 3));
  // An expression pattern is accepted only if the expression can be a target. A call cannot, and
  // the error still holds it as an expression pattern.
  auto from_expr = assign_target_from_pat(Pat(call(id("f"))));
  ASSERT_TRUE(from_expr.is_err());
  EXPECT_TRUE(from_expr.error().is_expr());
  // An array pattern ends up on the pattern side of the target, not among the simple ones.
  auto arr = assign_target_from_pat(Pat(ArrayPat(Span(1, 2), {}, false, None)));
  ASSERT_TRUE(arr.is_ok());
  EXPECT_TRUE(arr->as_pat().is_array());
  Box<Pat> p = pat_from_assign_target_pat(AssignTargetPat(Invalid(Span(5, 6))));
  EXPECT_EQ(span_of(*p), Span(5, 6));
}

TEST_F(AstTest, ExpressionHelpers) {
  Box<Expr> twice = paren(paren(id("a")));
  EXPECT_TRUE(unwrap_parens(*twice).is_ident());
  Box<Expr> plain = id("b");
  // With no parentheses to strip, the result refers to the very node passed in, so comparing
  // addresses is meaningful.
  EXPECT_EQ(&unwrap_parens(*plain), plain.get());

  Vec<Box<Expr>> one;
  one.push_back(id("a"));
  const void* only = one[0].address();
  // A single expression comes back as itself, in its own cell, without a sequence around it.
  EXPECT_EQ(expr_from_exprs(std::move(one)).address(), only);
  Vec<Box<Expr>> two;
  two.push_back(id("a", at(3)));
  two.push_back(id("b", at(5)));
  Box<Expr> seq = expr_from_exprs(std::move(two));
  ASSERT_TRUE(seq->is_seq());
  // The sequence gets a dummy span although its parts have positions, 3..4 and 5..6; no span is
  // worked out from them.
  EXPECT_TRUE(seq->as_seq().span.is_dummy());
  EXPECT_EQ(seq->as_seq().exprs.size(), 2u);
  // An empty list still gives a sequence node, one with no expressions, not a null box.
  EXPECT_TRUE(expr_from_exprs({})->as_seq().exprs.empty());

  EXPECT_TRUE(is_member_or_eval(*member(id("a"), "b")));
  EXPECT_TRUE(is_member_or_eval(*id("eval")));
  EXPECT_FALSE(is_member_or_eval(*id("evil")));
  // Calling eval does not count; the expression itself has to be the identifier or a member
  // access.
  EXPECT_FALSE(is_member_or_eval(*call(id("eval"))));
  EXPECT_TRUE(is_ident_ref_to(*id("x"), "x"));
  EXPECT_FALSE(is_ident_ref_to(*str("x"), "x"));

  // A string key turns into a computed property, as in `["k"]`, whose brackets get a dummy span. A
  // plain name stays an identifier property.
  MemberProp key = member_prop_from_prop_name(PropName(Str(Span(1, 4), Atom("k"), None)));
  ASSERT_TRUE(key.is_computed());
  EXPECT_TRUE(key.as_computed().span.is_dummy());
  EXPECT_TRUE(key.as_computed().expr->as_lit().is_str());
  EXPECT_TRUE(member_prop_from_prop_name(PropName(IdentName(Span(), "k"))).is_ident());

  // The three checks separate the two conditions. The placeholder has the plain `=` operator but
  // an invalid target, then the target becomes an identifier, and finally `+=` fails with that
  // same target.
  AssignExpr plain_assign = empty_assign_expr();
  EXPECT_FALSE(is_simple_assign_to_ident(plain_assign));
  plain_assign.left = AssignTarget(SimpleAssignTarget(binding_ident_from(ident("a"))));
  EXPECT_TRUE(is_simple_assign_to_ident(plain_assign));
  plain_assign.op = AssignOp::AddAssign;
  EXPECT_FALSE(is_simple_assign_to_ident(plain_assign));

  // a.b.c: the walk ends at a.
  auto target = simple_assign_target_from_expr(member(member(id("a", at(7)), "b"), "c"));
  ASSERT_TRUE(target.is_ok());
  // Each step goes from a member access to its object, from `.c` to `a.b` and then to `a`, and the
  // result keeps that identifier's own span, 7..8.
  auto left = leftmost_ident(*target);
  ASSERT_TRUE(left.has_value());
  EXPECT_EQ(left->sym.str(), "a");
  EXPECT_EQ(left->span, Span(7, 8));
  auto from_call = simple_assign_target_from_expr(member(call(id("f")), "c"));
  // The walk follows objects, not callees: in `f().c` the object is a call, so `f` is not
  // reported.
  EXPECT_FALSE(leftmost_ident(*from_call).has_value());
}

TEST_F(AstTest, SpanAccess) {
  BindingIdent plain = binding_ident_from(ident("a", at(10)));
  EXPECT_EQ(span_of(plain), Span(10, 11));
  // The type annotation at 11..16 extends the name at 10..11, giving 10..16. The pattern around
  // the same binding must report the same range.
  BindingIdent annotated(ident("a", at(10)), any_ann(11, 16));
  EXPECT_EQ(span_of(annotated), Span(10, 16));
  EXPECT_EQ(span_of(Pat(BindingIdent(ident("a", at(10)), any_ann(11, 16)))), Span(10, 16));
  // A pattern of an expression takes the expression's span.
  EXPECT_EQ(span_of(Pat(paren(member(id("a"), "b"), Span(0, 9)))), Span(0, 9));

  SpreadElement spread(Span(20, 23), id("x", at(23)));
  // The dots at 20..23 and the argument at 23..24 join into 20..24.
  EXPECT_EQ(span_of(spread), Span(20, 24));
  EXPECT_EQ(span_of(JSXAttrOrSpread(SpreadElement(Span(20, 23), id("x", at(23))))), Span(20, 24));
  // For a spread argument the start is that of the dots, 4, not that of the expression after them,
  // 7.
  EXPECT_EQ(span_lo(ExprOrSpread(Span(4, 7), id("x", at(7)))), BytePos(4));

  Expr fn = Expr(empty_fn_expr());
  set_span(fn, Span(3, 9));
  // A function expression has no span field of its own; set_span writes to the function inside it,
  // and span_of reads it from there.
  EXPECT_EQ(fn.as_fn().function->span, Span(3, 9));
  EXPECT_EQ(span_of(fn), Span(3, 9));
  Expr lit = Expr(Lit(Bool(Span(), true)));
  set_span(lit, Span(1, 5));
  // The span passes through two unions, from the expression to the literal to the boolean node
  // that stores it.
  EXPECT_EQ(lit.as_lit().as_bool().span, Span(1, 5));
  EXPECT_EQ(span_hi(lit), BytePos(5));
  EXPECT_EQ(span_lo(Callee(Import(Span(2, 8), ImportPhase::Evaluation))), BytePos(2));
}

TEST(AstEnums, OperatorTexts) {
  // Joining the texts in numeric order checks spelling, order and count at once, so inserting or
  // moving an enumerator changes the string.
  std::string unary, update, assign, binary, other;
  for (int i = 0; i < kUnaryOpCount; ++i) unary += std::string(as_str(UnaryOp(i))) + " ";
  for (int i = 0; i < kUpdateOpCount; ++i) update += std::string(as_str(UpdateOp(i))) + " ";
  for (int i = 0; i < kAssignOpCount; ++i) assign += std::string(as_str(AssignOp(i))) + " ";
  for (int i = 0; i < kBinaryOpCount; ++i) binary += std::string(as_str(BinaryOp(i))) + " ";
  EXPECT_EQ(unary, "- + ! ~ typeof void delete ");
  EXPECT_EQ(update, "++ -- ");
  EXPECT_EQ(assign, "= += -= *= /= %= <<= >>= >>>= |= ^= &= **= &&= ||= ?\?= ");
  EXPECT_EQ(binary, "== != === !== < <= > >= << >> >>> + - * / % | ^ & || && in instanceof ** ?? ");
  for (int i = 0; i < kVarDeclKindCount; ++i) other += std::string(as_str(VarDeclKind(i))) + " ";
  for (int i = 0; i < kMetaPropKindCount; ++i) other += std::string(as_str(MetaPropKind(i))) + " ";
  for (int i = 0; i < kTsTypeOperatorOpCount; ++i)
    other += std::string(as_str(TsTypeOperatorOp(i))) + " ";
  EXPECT_EQ(other, "var let const new.target import.meta keyof unique readonly ");
  // These enums have no operator text, so the name of the enumerator is returned.
  EXPECT_EQ(as_str(TsKeywordTypeKind::TsIntrinsicKeyword), "TsIntrinsicKeyword");
  EXPECT_EQ(as_str(TruePlusMinus::Minus), "Minus");
  EXPECT_EQ(as_str(ImportPhase::Defer), "Defer");
  static_assert(sizeof(BinaryOp) == 1);
}

TEST(AstIdents, VerifyIdentSymbol) {
  struct Case {
    const char* in;
    const char* out;  // nullptr: usable unchanged
  };
  // Unusable characters are dropped before the check for reserved words: `-do` becomes `do`, which
  // is reserved and gives `_do`, while `a-let` becomes `alet`, which is not. If nothing remains,
  // as with `---`, the result is a single underscore.
  const Case cases[] = {
      {"await", "_await"},
      {"let", "_let"},
      {"eval", "_eval"},
      {"package", "_package"},
      {"arguments", "_arguments"},
      {"foo", nullptr},
      {"$_a1", nullptr},
      {"", "_"},
      {"---", "_"},
      {"1a", "1a"},
      {"9", "9"},
      {"a-b", "ab"},
      {"a-let", "alet"},
      {"-do", "_do"},
      {"\xC3\xA9t\xC3\xA9", nullptr},
  };
  for (const Case& c : cases) {
    auto r = verify_ident_symbol(c.in);
    if (c.out == nullptr) {
      // An empty result means the name can be used as it stands, so a caller has to fall back to
      // its input.
      EXPECT_FALSE(r.has_value()) << c.in;
    } else {
      ASSERT_TRUE(r.has_value()) << c.in;
      EXPECT_EQ(*r, c.out) << c.in;
    }
  }
}

TEST_F(AstTest, IdentifierKeysAndDisplay) {
  Ident opt(Span(1, 2), SyntaxContext(3), "foo", true);
  Ident plain(Span(7, 8), SyntaxContext(3), "foo", false);
  // A key consists of symbol and context; the span and the `optional` flag play no part in it.
  EXPECT_EQ(to_id(opt), to_id(plain));
  EXPECT_NE(to_id(opt), to_id(Ident(Span(), SyntaxContext(4), "foo", false)));
  EXPECT_EQ(to_display(plain), "foo#3");
  EXPECT_EQ(to_display(binding_ident_from(plain)), "foo#3");
  // The positions are given in reverse, 9 then 4, and the span still comes out ordered as 4..9.
  Ident moved = with_pos(plain, BytePos(9), BytePos(4));
  EXPECT_EQ(moved.span, Span(4, 9));
  Ident from_name = ident_from_ident_name(IdentName(Span(1, 4), "bar"));
  // A bare name carries no context, so the identifier made from it starts with the empty one.
  EXPECT_TRUE(from_name.ctxt.is_empty());
  EXPECT_FALSE(from_name.optional);
  // The type annotation is dropped in both conversions; only the identifier, with its own span
  // 7..8, remains.
  EXPECT_EQ(into_ident(BindingIdent(plain, any_ann(8, 12))).sym.str(), "foo");
  EXPECT_EQ(flat(*expr_from_binding_ident(BindingIdent(plain, any_ann(8, 12)))),
            R"(Expr::Ident Ident { span: 7..8 ctxt: #3 sym: "foo" optional: false })");
}

TEST_F(AstTest, PrivateIdentifiersNeverShareAKey) {
  Globals globals;
  // Creating a private identifier needs the globals to be set around the call. After the callback
  // returns they no longer are, and the same call throws InternalError.
  GLOBALS.set(globals, [] {
    Ident a = ident_new_private("tmp", Span(1, 4));
    // Name and span repeat those of `a`, so only a new context can keep the two keys apart.
    Ident b = ident_new_private("tmp", Span(1, 4));
    EXPECT_NE(a.ctxt, b.ctxt);
    EXPECT_NE(to_id(a), to_id(b));
    EXPECT_FALSE(a.ctxt.is_empty());
    EXPECT_NE(to_id(a), to_id(Ident(Span(1, 4), {}, "tmp", false)));
  });
  EXPECT_THROW(ident_new_private("tmp", Span()), InternalError);
}

TEST_F(AstTest, UseStrictDirectives) {
  auto stmt = [](Box<Expr> e) { return Stmt(ExprStmt(Span(), std::move(e))); };
  struct Case {
    const char* what;
    std::function<Stmt()> make;
    bool strict;
  };
  // The raw text decides, not the value. `'use\x20strict'` has the right value but is refused
  // because of its escape, a string without raw text is refused too, and parentheses turn the
  // directive into an ordinary expression.
  std::vector<Case> cases = {
      {"double quotes", [&] { return stmt(str("use strict", "\"use strict\"")); }, true},
      {"single quotes", [&] { return stmt(str("use strict", "'use strict'")); }, true},
      {"no raw text", [&] { return stmt(str("use strict")); }, false},
      {"escaped", [&] { return stmt(str("use strict", "'use\\x20strict'")); }, false},
      {"parenthesised", [&] { return stmt(paren(str("use strict", "'use strict'"))); }, false},
      {"template", [&] { return stmt(Box<Expr>(Expr(Tpl(Span(), {}, {})))); }, false},
      {"not an expression", [] { return Stmt(EmptyStmt(Span())); }, false},
  };
  for (auto& c : cases) EXPECT_EQ(is_use_strict(c.make()), c.strict) << c.what;
}

TEST(AstMisc, CookRawAndListFormats) {
  // Without the C++ escaping, the input is a\nb\`\$\\, and cooking it yields a newline, a
  // backtick, a dollar sign and one backslash.
  EXPECT_EQ(cook_raw("a\\nb\\`\\$\\\\").str(), "a\nb`$\\");
  EXPECT_EQ(cook_raw("\\b\\f\\r\\t\\v").str(), "\b\f\r\t\v");
  // A hex escape is left as written, and a lone backslash at the end is dropped.
  EXPECT_EQ(cook_raw("\\x41\\").str(), "\\x41");
  EXPECT_EQ(list_format_opening_bracket(kListFormatParenthesis), "(");
  // Bits outside the bracket kinds do not affect the choice of bracket.
  EXPECT_EQ(list_format_closing_bracket(kListFormatSquareBrackets | 1), "]");
  EXPECT_EQ(list_format_opening_bracket(kListFormatBraces), "{");
  EXPECT_EQ(list_format_closing_bracket(kListFormatAngleBrackets), ">");
  // Exactly one bracket kind must be set; with none or two there is no single answer, so the call
  // throws.
  EXPECT_THROW(list_format_opening_bracket(0), InternalError);
  EXPECT_THROW(list_format_opening_bracket(kListFormatBraces | kListFormatParenthesis),
               InternalError);
}

TEST(AstBigInt, ParsePrintCompareAndRound) {
  Arena a;
  BigIntValue v;
  // parse reports success by its result and writes the number to its last argument, taking the
  // arena for storage explicitly, as no scope is open here.
  ASSERT_TRUE(BigIntValue::parse("123456789012345678901234567890", 10, a, v));
  EXPECT_EQ(v.to_string(), "123456789012345678901234567890");
  EXPECT_EQ(v.to_string(16), "18ee90ff6c373e0ee4e3f0ad2");
  BigIntValue neg;
  ASSERT_TRUE(BigIntValue::parse("-ff", 16, a, neg));
  EXPECT_EQ(neg.to_string(), "-255");
  EXPECT_EQ(neg.sign(), -1);
  EXPECT_LT(neg.compare(v), 0);
  // A digit outside the base and a sign without digits are both refused.
  EXPECT_FALSE(BigIntValue::parse("12z", 10, a, v));
  EXPECT_FALSE(BigIntValue::parse("-", 10, a, v));
  struct Case {
    const char* text;
    double value;
  };
  // From 2^53 on, doubles are 2 apart, so 2^53 + 1 lies halfway between two of them and goes to
  // the one with the even significand. The fourth number is 2^54 + 5, where the step is 4: it lies
  // 1 above 2^54 + 4 and 3 below 2^54 + 8, and rounds down.
  const Case cases[] = {
      {"9007199254740993", 9007199254740992.0},    // 2^53 + 1: tie, to even
      {"9007199254740995", 9007199254740996.0},    // 2^53 + 3: tie, to even (up)
      {"9007199254740994", 9007199254740994.0},    // exact
      {"18014398509481989", 18014398509481988.0},  // below the half
      {"-9007199254740993", -9007199254740992.0}, {"0", 0.0},
  };
  for (const Case& c : cases) {
    BigIntValue x;
    ASSERT_TRUE(BigIntValue::parse(c.text, 10, a, x)) << c.text;
    EXPECT_EQ(x.to_double(), c.value) << c.text;
  }
  BigIntValue huge;
  // 400 nines are close to 10^400, far beyond the largest double of about 1.8 * 10^308, so the
  // conversion gives infinity.
  ASSERT_TRUE(BigIntValue::parse(std::string(400, '9'), 10, a, huge));
  EXPECT_TRUE(std::isinf(huge.to_double()));
}

}  // namespace
}  // namespace quarn::ast
