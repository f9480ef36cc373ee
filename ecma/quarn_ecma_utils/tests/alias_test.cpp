// Alias identifiers, property-key conversions and identifier tests.

#include <gtest/gtest.h>

#include <string>

#include "quarn/ecma/utils/alias.h"
#include "snippet.h"

namespace quarn::utils {
namespace {

using testing::Snippet;

// Checks the names made up for expressions, along with the small helpers for identifier texts,
// property keys and arguments. Most tests parse a Snippet and hand nodes of its tree to the
// function under test, so the parse is checked before the tree is indexed. Tables pair a source
// text with the expected answer and print that text when a row fails. Name tests compare the text
// and, where it matters, the syntax context, which keeps two aliases of the same text apart.
struct Case {
  const char* src;
  const char* expected;
};

TEST(Alias, NamesFromExpressions) {
  const Case cases[] = {
      {"foo", "_foo"},
      {"_foo", "_foo"},
      {"this", "_this"},
      {"this.x", "_this_x"},
      {"a.b.c", "_a_b_c"},
      {"a.b()", "_a_b"},
      {"a['key']", "_a_key"},
      {"a[0]", "_a_"},
      {"a[b + 1]", "_a_"},
      {"(x).y", "_y"},
      {"a?.b", "_a_b"},
      {"a?.[k]", "_a_k"},
      {"a?.()", "_a"},
      {"a.#p", "_tmp"},
      {"new Foo()", "_tmp"},
      {"((a.b))", "_tmp"},
      {"42", "_tmp"},
      {"'hello world'", "_helloworld"},
      {"'class'", "_class"},
      {"'123'", "_123"},
      {"''", "_"},
      {"(function named() {})", "_named"},
      {"(class {})", "_tmp"},
      {"arguments", "_arguments"},
      {"await", "<parse error>"},
      {"import('m')", "_tmp"},
  };
  for (const Case& c : cases) {
    Snippet s(c.src);
    // A row that does not parse must say so with the marker text, so a source that stops parsing
    // by accident fails here instead of being skipped. The reverse fails too: if the `await` row
    // parsed, its alias would be compared with the marker.
    if (!s.parsed()) {
      EXPECT_STREQ(c.expected, "<parse error>") << c.src;
      continue;
    }
    ast::Ident a = alias_ident_for_expr(s.last_expr(), "tmp");
    EXPECT_EQ(a.sym.str(), c.expected) << c.src;
    EXPECT_EQ(a.span, ast::span_of(s.last_expr())) << c.src;
    // The alias carries a context of its own, so it cannot be confused with a plain name of the
    // same text in the source.
    EXPECT_FALSE(a.ctxt.is_empty());
  }
  // `super` members are only legal inside a method, so these two cases are dug out of a class body
  // and cannot be rows of the table, which reads the last expression of the snippet.
  Snippet sup("class A extends B { m() { super.foo; super[k]; } }");
  ASSERT_TRUE(sup.parsed());
  const ast::Vec<ast::Stmt>& body =
      sup.stmt(0).as_decl().as_class().class_->body[0].as_method().function->body->stmts;
  EXPECT_EQ(alias_ident_for_expr(*body[0].as_expr().expr, "tmp").sym, "_super_foo");
  EXPECT_EQ(alias_ident_for_expr(*body[1].as_expr().expr, "tmp").sym, "_super_k");
}

// A long member chain is named after its last levels, so that naming each
// level of a chain of n costs no more than a bounded name.
TEST(Alias, LongMemberChains) {
  auto chain = [](int n) {
    std::string s = "a";
    for (int i = 0; i < n; ++i) s += "?.b";
    return s;
  };
  auto repeat = [](const char* s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
  };
  Snippet short_chain(chain(30));
  ASSERT_TRUE(short_chain.parsed());
  EXPECT_EQ(alias_ident_for_expr(short_chain.last_expr(), "tmp").sym.str(),
            "_a" + repeat("_b", 30));
  Snippet long_chain(chain(5000));
  ASSERT_TRUE(long_chain.parsed());
  // Only the last 33 levels are named and the leading `_a` is lost, whereas the chain of 30 above
  // keeps its whole name. The count pins the limit, so a change to the limit must change it here.
  EXPECT_EQ(alias_ident_for_expr(long_chain.last_expr(), "tmp").sym.str(), repeat("_b", 33));
}

TEST(Alias, DefaultsAndContexts) {
  Snippet s("42; x; a.b;");
  ASSERT_TRUE(s.parsed());
  const ast::Expr& lit = *s.stmt(0).as_expr().expr;
  // A default that already starts with an underscore gets no second one, while `await` becomes
  // `_await`.
  EXPECT_EQ(alias_ident_for_expr(lit, "_ref").sym, "_ref");
  EXPECT_EQ(alias_ident_for_expr(lit, "await").sym, "_await");
  ast::Ident a = alias_ident_for_expr(lit, "tmp");
  ast::Ident b = alias_ident_for_expr(lit, "tmp");
  EXPECT_EQ(a.sym, b.sym);
  EXPECT_NE(a.ctxt, b.ctxt);  // two bindings

  const ast::Expr& x = *s.stmt(1).as_expr().expr;
  auto [same, made] = ident_or_alias_for_expr(x, "tmp");
  EXPECT_FALSE(made);
  // An identifier is handed back as it is, with the same id, and the flag tells the caller that no
  // new binding has to be declared.
  EXPECT_EQ(ast::to_id(same), ast::to_id(x.as_ident()));
  auto [alias, made2] = ident_or_alias_for_expr(*s.stmt(2).as_expr().expr, "tmp");
  EXPECT_TRUE(made2);
  EXPECT_EQ(alias.sym, "_a_b");
}

TEST(Alias, AssignTargets) {
  // TypeScript is switched on for the annotation `v: T`. Statement 0 is that declaration, so the
  // assignment targets start at index 1.
  Snippet s("let v: T; v = 1; a.b = 1; (a) = 1;", /*ts=*/true);
  ASSERT_TRUE(s.parsed());
  auto target = [&](uint32_t i) -> const ast::SimpleAssignTarget& {
    return s.stmt(i).as_expr().expr->as_assign().left.as_simple();
  };
  ast::Ident v = alias_ident_for_simple_assign_target(target(1), "tmp");
  EXPECT_EQ(v.sym, "_v");
  EXPECT_EQ(alias_ident_for_simple_assign_target(target(2), "tmp").sym, "_a_b");
  // Parentheses are not looked through, just as `((a.b))` above falls back to the default.
  EXPECT_EQ(alias_ident_for_simple_assign_target(target(3), "tmp").sym, "_tmp");
}

TEST(Alias, IdentifierTexts) {
  // The two answers differ for words such as `class`, `let` and `eval`: they are spelled like
  // identifiers but refused as binding names. No row is a binding name without also being an
  // identifier.
  struct TextCase {
    const char* text;
    bool ident;
    bool binding;
  };
  const TextCase cases[] = {
      {"", false, false},
      {"a1", true, true},
      {"1a", false, false},
      {"$_", true, true},
      {"class", true, false},
      {"a-b", false, false},
      {"eval", true, false},
      {"await", true, false},
      {"foo", true, true},
      {"ünïcode", true, true},
      {"a\xe2\x80\x8b", false, false},  // zero-width space
      {"arguments", true, false},
      {"let", true, false},
  };
  for (const TextCase& c : cases) {
    EXPECT_EQ(is_valid_ident_str(c.text), c.ident) << c.text;
    EXPECT_EQ(is_valid_binding_name(Atom(c.text)), c.binding) << c.text;
  }
}

TEST(Alias, PropertyKeys) {
  Snippet s("({ foo: 1, 'a b': 2, 1.5: 3, [k]: 4, 1n: 5, 1e21: 6, ['x']: 7, 1.0: 8 });");
  ASSERT_TRUE(s.parsed());
  ast::ObjectLit& obj = s.last_expr().as_object();
  auto key = [&](uint32_t i) -> ast::PropName& {
    return obj.props[i].as_prop()->as_key_value().key;
  };
  EXPECT_TRUE(prop_name_eq_str(key(0), "foo"));
  EXPECT_TRUE(prop_name_eq_str(key(1), "a b"));
  EXPECT_TRUE(prop_name_eq_str(key(2), "1.5"));
  // The computed `[k]` has no name known from the source, unlike `['x']` below, which matches by
  // its string.
  EXPECT_FALSE(prop_name_eq_str(key(3), "k"));
  EXPECT_FALSE(prop_name_eq_str(key(4), "1"));
  EXPECT_FALSE(prop_name_eq_str(key(5), "1e+21"));
  EXPECT_TRUE(prop_name_eq_str(key(5), "1000000000000000000000"));
  EXPECT_TRUE(prop_name_eq_str(key(6), "x"));
  EXPECT_TRUE(prop_name_eq_str(key(7), "1"));

  // Each conversion is given a clone, because the same keys of the object are read again further
  // down.
  ast::Expr read = prop_name_to_expr(ast::clone(key(0)));
  ASSERT_TRUE(read.is_ident());
  EXPECT_EQ(read.as_ident().sym, "foo");
  EXPECT_TRUE(read.as_ident().ctxt.is_empty());
  // The same key `foo` becomes an identifier through prop_name_to_expr but the string 'foo'
  // through prop_name_to_value_expr.
  ast::Expr value = prop_name_to_value_expr(ast::clone(key(0)));
  ASSERT_TRUE(value.is_lit() && value.as_lit().is_str());
  EXPECT_EQ(value.as_lit().as_str().value, "foo");
  EXPECT_TRUE(prop_name_to_value_expr(ast::clone(key(2))).as_lit().is_num());
  EXPECT_TRUE(prop_name_to_expr(ast::clone(key(3))).is_ident());
  EXPECT_TRUE(prop_name_to_expr(ast::clone(key(4))).as_lit().is_big_int());
  EXPECT_TRUE(prop_name_to_member_prop(ast::clone(key(0))).is_ident());
  // `a b` cannot follow a dot, so the member has to be written with brackets.
  EXPECT_TRUE(prop_name_to_member_prop(ast::clone(key(1))).is_computed());
  EXPECT_TRUE(prop_name_to_member_prop(ast::clone(key(3))).is_computed());
}

TEST(Alias, SmallTests) {
  Snippet s("f(...arguments); f(arguments); f(...args);");
  ASSERT_TRUE(s.parsed());
  auto arg = [&](uint32_t i) -> const ast::ExprOrSpread& {
    return s.stmt(i).as_expr().expr->as_call().args[0];
  };
  EXPECT_TRUE(is_named_arguments(arg(0)));
  EXPECT_FALSE(is_named_arguments(arg(1)));
  EXPECT_FALSE(is_named_arguments(arg(2)));

  struct PureCase {
    const char* src;
    bool plain;
    bool with_getters;
  };
  // The last column is the answer when the second argument is true. It rescues `a.b` and `a[b.c]`,
  // whose only risk is a getter, but not `a[f()]`, which makes a call.
  const PureCase cases[] = {
      {"a.b", false, true},    {"a[b.c]", false, true}, {"a[f()]", false, false},
      {"!void 0", true, true}, {"-x", false, false},    {"this", true, true},
      {"'s'", true, true},     {"f()", false, false},
  };
  for (const PureCase& c : cases) {
    Snippet p(c.src);
    ASSERT_TRUE(p.parsed()) << c.src;
    EXPECT_EQ(is_plain_pure_expr(p.last_expr(), false), c.plain) << c.src;
    EXPECT_EQ(is_plain_pure_expr(p.last_expr(), true), c.with_getters) << c.src;
  }
}

}  // namespace
}  // namespace quarn::utils
