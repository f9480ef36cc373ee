// Identifier replacer, renamer, context remapper and usage finder: snippet
// in, printed snippet out. The key is the context of the first `x` of the
// snippet (its top-level binding); other names keep their contexts.

#include <gtest/gtest.h>

#include <string>

#include "quarn/ecma/utils/ident_visitors.h"
#include "snippet.h"

namespace quarn::utils {
namespace {

using testing::Snippet;

// Keeps the first match in visit order and ignores later ones, so an outer `let x` wins over one
// in a following block. The id stays empty when the name never occurs.
class FirstIdent : public ast::Visit {
 public:
  explicit FirstIdent(std::string_view name) : name_(name) {}
  std::optional<ast::Id> id;
  void visit_ident(const ast::Ident& n) override {
    if (!id && n.sym == name_) id = ast::to_id(n);
  }

 private:
  std::string_view name_;
};

// Asserts that the name occurs, so a table row without an `x` stops the test instead of failing
// one comparison.
ast::Id key_of(Snippet& s, std::string_view name = "x") {
  FirstIdent f(name);
  f.visit_module(s.module());
  QUARN_ASSERT(f.id.has_value());
  return *f.id;
}

struct Case {
  const char* src;
  const char* expected;
};

TEST(IdentVisitors, Replacer) {
  // Matching is by name and context together, so the inner `let x` and the class expression's own
  // name stay. Property names after a dot are not references and stay as well. An object literal's
  // shorthand is expanded to keep its key, while a shorthand in a pattern is replaced whole:
  // `const{x}=o` becomes `const{y}=o`, where IdentRenamer writes `const{x:y}=o`.
  const Case cases[] = {
      {"let x; ({ x });", "let y;({x:y})"},
      {"let x; ({ x = 1 } = o);", "let y;({y=1}=o)"},
      {"let x; const { x: z } = o;", "let y;const{x:z}=o"},
      {"const { x } = o;", "const{y}=o"},
      {"const { x = 1 } = o;", "const{y=1}=o"},
      {"let x; o.x; o.#x; o?.x; o[x];", "let y;o.x;o.#x;o?.x;o[y]"},
      {"let x; { let x; x; } x;", "let y;{let x;x}y"},
      {"x: while (c) { break x; }", "y:while(c){break y}"},
      {"function x() {} (class x {});", "function y(){}(class x{})"},
      {"let x; export { x };", "let y;export{y}"},
      {"let x; export { x as z };", "let y;export{y as z}"},
      {"import { x } from 'm';", "import{y}from\"m\""},
      {"let x; () => x + this.x;", "let y;()=>y+this.x"},
  };
  for (const Case& c : cases) {
    Snippet s(c.src);
    ASSERT_TRUE(s.parsed()) << c.src;
    ast::Ident to(Span(), SyntaxContext::empty(), Atom("y"), false);
    IdentReplacer r(key_of(s), to);
    r.visit_mut_module(s.module());
    EXPECT_EQ(s.print(), c.expected) << c.src;
  }
}

TEST(IdentVisitors, ReplacerSpans) {
  Snippet s("let x; ({ x });");
  ASSERT_TRUE(s.parsed());
  // Position 100 lies beyond the short source, so it can only come from the replacement. In the
  // source `let x; ({` fills 1 to 9 and a space 10, which puts the shorthand x at 11: the key
  // keeps that position and the value takes the replacement's.
  ast::Ident to(Span(BytePos(100), BytePos(101)), SyntaxContext::empty(), Atom("y"), false);
  IdentReplacer r(key_of(s), to);
  r.visit_mut_module(s.module());
  const ast::Expr& obj = *s.stmt(1).as_expr().expr->as_paren().expr;
  const ast::KeyValueProp& kv = obj.as_object().props[0].as_prop()->as_key_value();
  EXPECT_EQ(kv.key.as_ident().sym, "x");
  EXPECT_EQ(kv.key.as_ident().span.lo.value, 11u);  // x's own position (files start at 1)
  EXPECT_EQ(kv.value->as_ident().span.lo.value, 100u);

  // A replacement equal to the key keeps the shorthand.
  Snippet same("let x; ({ x });");
  ASSERT_TRUE(same.parsed());
  ast::Id id = key_of(same);
  ast::Ident self(Span(), id.ctxt, id.sym, false);
  IdentReplacer r2(id, self);
  r2.visit_mut_module(same.module());
  EXPECT_EQ(same.print(), "let x;({x})");
}

// Renames the first x of the source. A source that does not parse gives a marker string, so a
// table row can expect the failure, as the one with `super.x` outside a method does.
std::string rename(const char* src, const char* to, bool new_ctxt = false) {
  Snippet s(src);
  if (!s.parsed()) return "<parse error>";
  ast::Id from = key_of(s);
  IdMap<ast::Id> map;
  // The target normally keeps the old context so that only the name changes. With new_ctxt it gets
  // the empty one, which lets a caller change the context while the name stays the same.
  map.emplace(from, ast::Id{Atom(to), new_ctxt ? SyntaxContext::empty() : from.ctxt});
  IdRenamer r(map);
  r.visit_mut_module(s.module());
  return s.print();
}

TEST(IdentVisitors, Renamer) {
  // Object keys and exported names are kept while the binding changes, so a shorthand grows a key
  // or an as-clause: `export{x}` becomes `export{y as x}`. An existing alias or key is left alone,
  // as in `x as z`. The string 'x' in a re-export is no identifier reference and stays.
  const Case cases[] = {
      {"let x; ({ x });", "let y;({x:y})"},
      {"let x; ({ x = 1 } = o);", "let y;({x:y=1}=o)"},
      {"const { x } = o;", "const{x:y}=o"},
      {"const { x = 1 } = o;", "const{x:y=1}=o"},
      {"const { x, ...r } = o;", "const{x:y,...r}=o"},
      {"let x; export { x };", "let y;export{y as x}"},
      {"let x; export { x as z };", "let y;export{y as z}"},
      {"let x; export { 'x' } from 'm';", "let y;export{\"x\"}from\"m\""},
      {"import { x } from 'm';", "import{y}from\"m\""},
      {"import { a as x } from 'm';", "import{a as y}from\"m\""},
      {"let x; o.x; o?.x; o[x]; super.x;", "<parse error>"},
      {"let x; o.x; o?.x; o[x];", "let y;o.x;o?.x;o[y]"},
      {"let x; class A extends B { m() { super.x; super[x]; } }",
       "let y;class A extends B{m(){super.x;super[y]}}"},
      {"x: while (c) { break x; }", "y:while(c){break y}"},
      {"let x; x = 1; x++; [x] = a;", "let y;y=1;y++;[y]=a"},
      {"let x; ({ x: x, [x]: 1, x() {} });", "let y;({x:y,[y]:1,x(){}})"},
      {"function f(x, { x: a } = x) {}", "function f(y,{x:a}=y){}"},
  };
  for (const Case& c : cases) EXPECT_EQ(rename(c.src, "y"), c.expected) << c.src;
  // An identity entry still writes the as-clause and keeps the shorthand.
  EXPECT_EQ(rename("let x; export { x }; ({ x });", "x"), "let x;export{x as x};({x})");
  // A change of context alone expands the shorthand.
  EXPECT_EQ(rename("let x; ({ x });", "x", /*new_ctxt=*/true), "let x;({x:x})");
}

TEST(IdentVisitors, RenamerJsxAndTypes) {
  // Adds the two parser switches, since type syntax and JSX each need their own.
  struct TsCase {
    const char* src;
    const char* expected;
    bool ts;
    bool jsx;
  };
  // In a JSX member tag only the head is a reference: `x.b.c` becomes `y.b.c`. Attribute names and
  // the namespaced tag `x:a` stay. Type positions stay too, so `let x: x` becomes `let y:x`, but
  // enum and namespace names are renamed along with the value uses that refer to them.
  const TsCase cases[] = {
      {"let x; <x.b.c a={x}>{x}</x.b.c>;", "let y;<y.b.c a={y}>{y}</y.b.c>", false, true},
      {"let x; <x />;", "let y;<y/>", false, true},
      {"let x; <a x=\"1\" />;", "let y;<a x=\"1\"/>", false, true},
      {"let x; <x:a />;", "let y;<x:a/>", false, true},
      {"let x: x = 1;", "let y:x=1", true, false},
      {"let x; x as x;", "let y;y as x", true, false},
      {"enum x { a = 1 } x;", "enum y{a=1}y", true, false},
      {"namespace x { export const a = x; }", "namespace y{export const a=y;}", true, false},
      {"let x; interface I { x: x }", "let y;interface I{x:x}", true, false},
  };
  for (const TsCase& c : cases) {
    Snippet s(c.src, c.ts, c.jsx);
    ASSERT_TRUE(s.parsed()) << c.src;
    ast::Id from = key_of(s);
    IdMap<ast::Id> map;
    map.emplace(from, ast::Id{Atom("y"), from.ctxt});
    IdRenamer r(map);
    r.visit_mut_module(s.module());
    EXPECT_EQ(s.print(), c.expected) << c.src;
  }
}

// With no entry for x even the export stays as written, unlike an identity entry, which turns it
// into `export{x as x}`.
TEST(IdentVisitors, EmptyMapChangesNothing) {
  Snippet s("let x; ({ x }); export { x };");
  ASSERT_TRUE(s.parsed());
  IdMap<ast::Id> map;
  IdRenamer r(map);
  r.visit_mut_module(s.module());
  EXPECT_EQ(s.print(), "let x;({x});export{x}");
}

TEST(IdentVisitors, CtxtRemapper) {
  Snippet s("let x; ({ x }); x; { let x; x; }");
  ASSERT_TRUE(s.parsed());
  ast::Id from = key_of(s);
  // A newly made mark gives a context that no identifier in the snippet already has, so finding it
  // on a node proves the remapper put it there.
  SyntaxContext fresh = SyntaxContext::empty().apply_mark(Mark::make());
  IdMap<SyntaxContext> map;
  map.emplace(from, fresh);
  CtxtRemapper r(map);
  r.visit_mut_module(s.module());
  // The shorthand stays and only the contexts of the outer x change.
  const ast::Expr& obj = *s.stmt(1).as_expr().expr->as_paren().expr;
  EXPECT_EQ(obj.as_object().props[0].as_prop()->as_shorthand().ctxt, fresh);
  EXPECT_EQ(s.stmt(2).as_expr().expr->as_ident().ctxt, fresh);
  // Index 1 is the use after the inner `let x`. It has the same name but another context, so the
  // map has no entry for it.
  const ast::Stmt& inner = s.stmt(3).as_block().stmts[1];
  EXPECT_NE(inner.as_expr().expr->as_ident().ctxt, fresh);
  // Contexts do not show in the printed text, which is why the nodes are compared above; this only
  // checks that names and shape are unchanged.
  EXPECT_EQ(s.print(), "let x;({x});x;{let x;x}");
}

TEST(IdentVisitors, UsageFinder) {
  struct FindCase {
    const char* src;
    bool found;
  };
  // The key is the first x; the finder runs over the statements after the first.
  const FindCase cases[] = {
      {"let x; x;", true},
      {"let x; { let x; x; }", false},
      {"let x; o.x;", false},
      {"let x; o[x];", true},
      {"let x; ({ x });", true},
      {"let x; function f() { return () => x; }", true},
      {"let x; export { x };", true},
      {"let x; ({ x: 1 });", false},
      {"let x;", false},
  };
  for (const FindCase& c : cases) {
    Snippet s(c.src);
    ASSERT_TRUE(s.parsed()) << c.src;
    ast::Id id = key_of(s);
    IdentUsageFinder f(id);
    // Starting at 1 skips the declaration that supplied the key. One finder runs over all the
    // remaining items, so a hit in any of them counts. For `let x;` the loop body never runs, and
    // found must still be false.
    for (uint32_t i = 1; i < s.module().body.size(); ++i) f.visit_module_item(s.module().body[i]);
    EXPECT_EQ(f.found, c.found) << c.src;
  }
}

// b differs from a only in context and c only in name, so a hash that dropped either part would
// fail one of the first two checks. The last check builds an equal id from scratch, because equal
// keys must hash alike for a lookup to find them.
TEST(IdentVisitors, HashMixesNameAndContext) {
  IdHash h;
  ast::Id a{Atom("a"), SyntaxContext(1)};
  ast::Id b{Atom("a"), SyntaxContext(2)};
  ast::Id c{Atom("b"), SyntaxContext(1)};
  EXPECT_NE(h(a), h(b));
  EXPECT_NE(h(a), h(c));
  EXPECT_EQ(h(a), h(ast::Id{Atom("a"), SyntaxContext(1)}));
}

}  // namespace
}  // namespace quarn::utils
