// The finder visitors, the termination tests and the declared-identifier
// collector over parsed snippets.

#include <gtest/gtest.h>

#include <string>

#include "quarn/ecma/utils/decl_ids.h"
#include "quarn/ecma/utils/finders.h"
#include "quarn/ecma/utils/terminates.h"
#include "snippet.h"

namespace quarn::utils {
namespace {

using testing::Snippet;

struct Case {
  const char* src;
  bool expected;
};

// The flag is never cleared here, so a finder that has already found something would answer true
// for any module. Callers therefore make a new one for each search.
template <class Finder>
bool find_in_module(Snippet& s, Finder& f) {
  f.visit_module(s.module());
  return f.found;
}

TEST(Finders, ThisExpr) {
  // Arrows share the surrounding this and are searched; the bodies of functions, methods,
  // accessors and constructors have their own and are not. Field initialisers and static blocks do
  // count, as do computed keys, extends and decorators. A setter shows the border within one
  // member: the default v = this.d counts, the body doesn't.
  const Case cases[] = {
      {"() => this", true},
      {"(function () { return this; })", false},
      {"function f() { this; }", false},
      {"(class { x = this.y })", true},
      {"(class { m() { return this; } })", false},
      {"(class { #m() { return this; } })", false},
      {"(class { constructor() { this.a = 1; } })", false},
      {"(class { static { this.a; } })", true},
      {"(class { accessor a = this.b })", true},
      {"(class { [this.k]() {} })", true},
      {"(class extends this.B {})", true},
      {"(@dec(this) class {})", true},
      {"({ [this.k]: 1 })", true},
      {"({ [this.k]() {} })", true},
      {"({ get x() { return this.y; } })", false},
      {"({ set x(v = this.d) {} })", true},
      {"({ set x(v) { this.y = v; } })", false},
      {"({ m() { this; } })", false},
      {"import.meta", false},
      {"function f() { () => new.target; }", false},
      {"this.x", true},
      {"o[this]", true},
      {"x = this", true},
  };
  for (const Case& c : cases) {
    Snippet s(c.src);
    ASSERT_TRUE(s.parsed()) << c.src;
    ThisExprFinder f;
    EXPECT_EQ(find_in_module(s, f), c.expected) << c.src;
  }
  Snippet sup("class A extends B { m() { return () => super.x; } }");
  ASSERT_TRUE(sup.parsed());
  const ast::ClassMethod& m = sup.stmt(0).as_decl().as_class().class_->body[0].as_method();
  ThisExprFinder f;
  // The body is visited directly because a walk from the class would stop at the method and prove
  // nothing. The point is that super.x isn't taken for this.
  f.visit_block_stmt(*m.function->body);
  EXPECT_FALSE(f.found);
}

TEST(Finders, Arguments) {
  // The name has to be a reference: the shorthand { arguments } reads the variable, while the key
  // in { arguments: 1 } and the property in o.arguments are mere names.
  const Case cases[] = {
      {"arguments[0]", true},
      {"() => arguments.length", true},
      {"(function () { arguments; })", false},
      {"function f() { arguments; }", false},
      {"({ get x() { return arguments.length; } })", true},
      {"({ set x(v) { arguments; } })", true},
      {"({ m() { arguments; } })", false},
      {"({ arguments })", true},
      {"({ arguments: 1 })", false},
      {"o.arguments", false},
      {"(class { m() { arguments; } })", false},
      {"(class { constructor() { arguments; } })", false},
      {"let o = { arguments() {} }", false},
  };
  for (const Case& c : cases) {
    Snippet s(c.src);
    ASSERT_TRUE(s.parsed()) << c.src;
    ArgumentsFinder f;
    EXPECT_EQ(find_in_module(s, f), c.expected) << c.src;
  }
}

TEST(Finders, ExprIdent) {
  // The target is the first declaration's binding.
  const Case cases[] = {
      {"let x; x", true},
      {"let x; { let x; x; }", false},
      {"let x; function f() { x; }", true},
      {"let x; ({ x })", false},
      {"let x; x = 1", false},
      {"let x; x++", true},
      {"let x; o.x", false},
      {"let x; o[x]", true},
      {"let x; f(x)", true},
      {"let x; x.y", true},
      {"let x;", false},
      {"let x; l: for (;;) break l;", false},
      {"let x; (class { [x]() {} })", true},
  };
  for (const Case& c : cases) {
    Snippet s(c.src);
    ASSERT_TRUE(s.parsed()) << c.src;
    ast::Id target = ast::to_id(s.stmt(0).as_decl().as_var()->decls[0].name.as_ident());
    // The target is a name together with its context, so the inner x of { let x; x; } is a
    // different identifier. A plain assignment target and a shorthand property aren't counted,
    // though x++ is.
    ExprIdentFinder f(target);
    EXPECT_EQ(find_in_module(s, f), c.expected) << c.src;
  }
}

TEST(Finders, FoundStaysSet) {
  Snippet s("this; function f() {}");
  ASSERT_TRUE(s.parsed());
  ThisExprFinder f;
  f.visit_stmt(s.stmt(0));
  // This statement holds no this, and visiting it must leave the flag alone. The
  // contains_this_expr() calls below start afresh, so for the same statement the answer is false.
  f.visit_stmt(s.stmt(1));
  EXPECT_TRUE(f.found);
  EXPECT_TRUE(contains_this_expr(s.stmt(0)));
  EXPECT_FALSE(contains_this_expr(s.stmt(1)));
}

TEST(Finders, TypesAreNotVisited) {
  // Here arguments and this stand only in type positions, which don't exist at run time. The enum
  // initialiser and the namespace body in the second snippet are code that runs, so they are
  // searched.
  Snippet s("let x: typeof arguments = (y as typeof this) satisfies T<typeof arguments>;",
            /*ts=*/true);
  ASSERT_TRUE(s.parsed());
  EXPECT_FALSE(contains_arguments(s.stmt(0)));
  EXPECT_FALSE(contains_this_expr(s.stmt(0)));
  Snippet t("enum E { A = this.x } namespace N { arguments; }", /*ts=*/true);
  ASSERT_TRUE(t.parsed());
  ThisExprFinder tf;
  EXPECT_TRUE(find_in_module(t, tf));
  ArgumentsFinder af;
  EXPECT_TRUE(find_in_module(t, af));
}

TEST(Terminates, Statements) {
  // An if needs both branches to leave. A block needs one statement that does, wherever it stands,
  // so { return; f(); } is true. Labels, try, switch and loops give false, even for do { return; }
  // while (x).
  const Case cases[] = {
      {"if (a) return; else throw e;", true},
      {"if (a) return;", false},
      {"if (a) return; else if (b) break; else continue;", true},
      {"if (a) return; else if (b) break;", false},
      {"if (a) f(); else return;", false},
      {"{ f(); return; }", true},
      {"{ return; f(); }", true},
      {"{}", false},
      {"l: return;", false},
      {"l: { return; }", false},
      {"try { return 1; } finally {}", false},
      {"switch (x) { default: return; }", false},
      {"while (true) {}", false},
      {"do { return; } while (x);", false},
      {"throw x;", true},
      {"continue;", true},
      {"{ { break; } }", true},
      {"f();", false},
  };
  for (const Case& c : cases) {
    // The function makes return legal, and the loop does the same for break and continue. The path
    // below goes through both to the first statement of the loop's block, the only one tested.
    Snippet s(std::string("function g() { for (;;) { ") + c.src + " } }");
    ASSERT_TRUE(s.parsed()) << c.src;
    const ast::Stmt& loop = s.stmt(0).as_decl().as_fn().function->body->stmts[0];
    const ast::Stmt& body = *loop.as_for().body;
    EXPECT_EQ(stmt_always_terminates(body.as_block().stmts[0]), c.expected) << c.src;
  }
}

TEST(Terminates, Lists) {
  struct ListCase {
    const char* src;
    bool expected;
  };
  const ListCase cases[] = {
      {"", false},
      {"return;", true},
      {"return; f();", true},
      {"f(); g();", false},
      {"if (a) return; f();", false},
  };
  for (const ListCase& c : cases) {
    Snippet s(std::string("function g() { ") + c.src + " }");
    ASSERT_TRUE(s.parsed()) << c.src;
    EXPECT_EQ(stmts_always_terminate(s.stmt(0).as_decl().as_fn().function->body->stmts), c.expected)
        << c.src;
  }
  // A long else-if chain is followed without deep recursion.
  std::string chain = "function g() { ";
  // Each else holds the next if, so the tree is 50000 levels deep. The last else ends in a plain
  // return, so the answer is true only if the chain is followed to its end.
  for (int i = 0; i < 50000; ++i) chain += "if (a) return; else ";
  chain += "return; }";
  Snippet s(chain);
  ASSERT_TRUE(s.parsed());
  EXPECT_TRUE(stmts_always_terminate(s.stmt(0).as_decl().as_fn().function->body->stmts));
}

// Joins the names in the order they are collected, repeats included. A parse failure becomes a
// text that no row expects, so it shows up as a mismatch. Module items that aren't statements are
// skipped.
std::string decl_names(const std::string& src, bool ts = false) {
  Snippet s(src, ts);
  if (!s.parsed()) return "<parse error>";
  std::string out;
  for (const ast::ModuleItem& item : s.module().body) {
    if (!item.is_stmt()) continue;
    for (const ast::Ident& id : collect_decl_ids_in_stmt(item.as_stmt())) {
      if (!out.empty()) out += ' ';
      out += id.sym.str();
    }
  }
  return out;
}

TEST(DeclIds, Collected) {
  struct NameCase {
    const char* src;
    const char* names;
  };
  // Arrows and methods are searched, parameters included; a plain function gives at most its
  // declared name. In a pattern a default is collected before the name it belongs to, so f = (g)
  // => { let h; } gives g h f. Repeats are kept: var x; var x; gives x twice.
  const NameCase cases[] = {
      {"var [a, b = function c(d) {}] = e, { f = (g) => { let h; } } = i;", "a b g h f"},
      {"function f(a) { var b; }", "f"},
      {"var g = function h(c) { var d; };", "g"},
      {"var k = (m) => { var n; };", "k m n"},
      {"class Q { m(x) { var y; } }", "x y"},
      {"[p, q] = r;", ""},
      {"x += 1;", ""},
      {"x = (y) => { var z; };", "y z"},
      {"for (var i of xs) {}", "i"},
      {"for (k in o) {}", "k"},
      {"for (const [u, v] of m) {}", "u v"},
      {"for (let i = 0; ; ) {}", "i"},
      {"try {} catch ({ message }) {}", "message"},
      {"f(a);", ""},
      {";", ""},
      {"var x; var x;", "x x"},
      {"if (a) { let b; } else { const [c, ...d] = e; }", "b c d"},
      {"label: for (;;) break label;", ""},
      {"({ set x(v) { var w; }, get y() { var z; } });", "v w z"},
      {"using r = f();", "r"},
      {"var { a: { b }, ...c } = d;", "b c"},
  };
  for (const NameCase& c : cases) EXPECT_EQ(decl_names(c.src), c.names) << c.src;
  const NameCase ts_cases[] = {
      {"declare var z;", ""},
      {"declare function w(): void;", "w"},
      {"class R { constructor(private a, private b = 1) {} }", "b"},
      {"let v: T = 1;", "v"},
      {"namespace N { export var a; function b() {} }", "a b"},
      {"enum E { A }", ""},
  };
  for (const NameCase& c : ts_cases) EXPECT_EQ(decl_names(c.src, true), c.names) << c.src;
}

TEST(DeclIds, StatementList) {
  Snippet s("function g() { var a; f(); let [b] = c; }");
  ASSERT_TRUE(s.parsed());
  std::vector<ast::Ident> ids =
      collect_decl_ids_in_stmt(s.stmt(0).as_decl().as_fn().function->body->stmts);
  ASSERT_EQ(ids.size(), 2u);
  EXPECT_EQ(ids[0].sym, "a");
  EXPECT_EQ(ids[1].sym, "b");
  // The ids keep the context of their binding, so they can be matched against references and not
  // just by spelling.
  EXPECT_FALSE(ids[0].ctxt.is_empty());
}

}  // namespace
}  // namespace quarn::utils
