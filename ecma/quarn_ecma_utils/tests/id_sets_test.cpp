// The identifier-set collectors and the minifier's boolean: snippet in,
// sorted names out (contexts dropped).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "quarn/ecma/utils/id_sets.h"
#include "snippet.h"

namespace quarn::utils {
namespace {

using testing::Snippet;

// Sorting makes the result independent of the set's order. Ids that share a name but differ in
// context are not merged, so they would print as "a a"; an empty set gives "".
std::string names(const IdSet& ids) {
  std::vector<std::string> v;
  for (const ast::Id& id : ids) v.emplace_back(id.sym.str());
  std::sort(v.begin(), v.end());
  std::string out;
  for (const std::string& s : v) out += (out.empty() ? "" : " ") + s;
  return out;
}

// The reference points into the snippet's tree, so the snippet must outlive it.
const ast::Function& first_function(Snippet& s) {
  ast::Expr& e = s.last_expr();
  return *e.as_fn().function;
}

struct Case {
  const char* src;
  const char* expected;
};

TEST(IdSets, UsedIdsOfAFunction) {
  // Parameters count even when unused, and so do labels, nested functions and both JSX tags.
  // Property, method and attribute names do not, unless computed: `[q]` adds q, `r: 2` adds
  // nothing. The third row lacks f because only the Function is passed, not the expression
  // carrying its name.
  const Case cases[] = {
      {"(function (a) { return b + this.c; });", "a b"},
      {"(function () { l: for (;;) break l; });", "l"},
      {"(function f({ a = 1, k: [d] }) { o[x].y; o.#p; ({ [q]: 1, r: 2 }); });", "a d o q x"},
      {"(function () { function g() { n; } class C { m() { z; } } });", "C g n z"},
      {"(function () { <A.B x={y} />; <c />; });", "A c y"},
  };
  for (const Case& c : cases) {
    Snippet s(c.src, false, true);
    ASSERT_TRUE(s.parsed()) << c.src;
    EXPECT_EQ(names(collect_used_ids(first_function(s))), c.expected) << c.src;
  }
  Snippet s("(function (a, { b }, ...c) {});");
  ASSERT_TRUE(s.parsed());
  EXPECT_EQ(names(collect_used_ids(first_function(s).params)), "a b c");
}

TEST(IdSets, UsedIdsIgnoringNested) {
  // A nested function or class adds its own name but not its parameters or body. An arrow's
  // parameters do count, as z shows, and so does a computed accessor key.
  const Case cases[] = {
      {"x + (() => y);", "x"},
      {"[(z) => 1];", "z"},
      {"[function g(p) { q; }, class K { constructor(r) { s; } m() { t; } }];", "K g"},
      {"({ get [k]() { u; }, set v(w) { w; }, m() { n; } });", "k"},
      {"a.b[c];", "a c"},
  };
  for (const Case& c : cases) {
    Snippet s(c.src);
    ASSERT_TRUE(s.parsed()) << c.src;
    EXPECT_EQ(names(collect_used_ids_ignoring_nested(s.last_expr())), c.expected) << c.src;
  }
  // The cast gives the null a type to choose the overload by; a null node yields an empty set.
  EXPECT_TRUE(collect_used_ids_ignoring_nested(static_cast<const ast::Expr*>(nullptr)).empty());
  Snippet decl("function f(a) { return b; }");
  ASSERT_TRUE(decl.parsed());
  EXPECT_EQ(names(collect_used_ids_ignoring_nested(decl.stmt(0).as_decl().as_fn())), "f");
}

TEST(IdSets, NestedFunctionIds) {
  // Names outside any function are left out, including f itself, the class key k and the property
  // value v. Function, constructor and setter parameters count, but an arrow's do not: `(y) => z`
  // adds only z.
  const Case cases[] = {
      {"a; function f(p) { q; }", "p q"},
      {"x; (y) => z; class C { [k] = v; constructor(c) { d; } }", "c d z"},
      {"({ get g() { h; }, set s(t) { u; } });", "h t u"},
      {"{ let l; }", ""},
  };
  for (const Case& c : cases) {
    Snippet s(c.src);
    ASSERT_TRUE(s.parsed()) << c.src;
    ast::Vec<ast::Stmt> stmts;
    // Moves the statements out, so the module must not be read afterwards. Each item has to be a
    // statement, not an import or export.
    for (ast::ModuleItem& i : s.module().body) stmts.push_back(std::move(i.as_stmt()));
    EXPECT_EQ(names(collect_nested_fn_ids(stmts)), c.expected) << c.src;
  }
  EXPECT_TRUE(collect_nested_fn_ids(static_cast<const ast::BlockStmt*>(nullptr)).empty());
}

TEST(IdSets, BoolExpr) {
  Snippet s("x; y;");
  ASSERT_TRUE(s.parsed());
  // The node is overwritten whatever it held: true prints as `!0` and false as `!1`, with nothing
  // left of x or y.
  make_bool_expr(*s.stmt(0).as_expr().expr, Span(), true);
  make_bool_expr(*s.stmt(1).as_expr().expr, Span(), false);
  EXPECT_EQ(s.print(), "!0;!1");
}

}  // namespace
}  // namespace quarn::utils
