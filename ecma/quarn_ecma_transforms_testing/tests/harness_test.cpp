// The harness catches slips that the expected text alone would let through.
#include <gtest/gtest.h>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/testing/trees.h"

namespace quarn::ast::testing {
namespace {

namespace b = quarn::ast::build;

// Replaces the identifier `b` by `c + d` without parentheses: `a * b` then
// prints as `a * c + d`, which reads back as another tree.
struct ForgetsParentheses : VisitMut {
  void visit_mut_expr(Expr& e) override {
    VisitMut::visit_mut_expr(e);
    if (is_ident_ref_to(e, "b")) e = b::expr_bin(BinaryOp::Add, id("c"), id("d"));
  }
};
// Wraps every identifier in parentheses: harmless, the comparison ignores them.
struct AddsParentheses : VisitMut {
  void visit_mut_expr(Expr& e) override {
    VisitMut::visit_mut_expr(e);
    if (e.is_ident()) e = b::expr_paren(Box<Expr>(take(e)));
  }
};
// Declares a second `a` in another context next to the first one, and leaves
// renaming to nobody.
struct ShadowsWithoutHygiene : VisitMut {
  void visit_mut_module_items(Vec<ModuleItem>& items) override {
    items.push_back(ModuleItem(
        var(VarDeclKind::Let, b::pat_ident(ident("a", {}, SyntaxContext(7))), num(2, "2"))));
  }
};
// Puts every identifier in context 1.
struct OneScope : VisitMut {
  void visit_mut_ident(Ident& i) override {
    if (i.ctxt.is_empty()) i.ctxt = SyntaxContext(1);
  }
};
// Prints a name that is no identifier.
struct BadName : VisitMut {
  void visit_mut_ident(Ident& i) override { i.sym = Atom("1x"); }
};

template <class P>
PassFactory factory() {
  return [] { return BoxedPass::make(P()); };
}

TEST(Harness, CatchesWhatTheExpectedTextWouldLetThrough) {
  struct Case {
    const char* what;
    PassFactory pass;
    bool resolver;
    const char* input;
    const char* readable;
    const char* minified;
    const char* failure;  // a part of the report, or "" for none
  };
  const Case cases[] = {
      {"precedence slip written into the expectation", factory<ForgetsParentheses>(), false,
       "a * b;", "a * c + d;\n", "a*c+d;", "reads back as another tree"},
      {"parentheses are ignored", factory<AddsParentheses>(), false, "f(a);", "(f)((a));\n",
       "(f)((a));", ""},
      {"two bindings print as one name", factory<ShadowsWithoutHygiene>(), true, "let a = 1;",
       "let a = 1;\nlet a = 2;\n", "let a=1;let a=2;", "two bindings print as one name: a"},
      {"same text without the resolver", factory<ShadowsWithoutHygiene>(), false, "let a = 1;",
       "let a = 1;\nlet a = 2;\n", "let a=1;let a=2;", ""},
      {"output that does not parse", factory<BadName>(), false, "a;", "1x;\n", "1x;",
       "the printed text does not parse"},
      {"the expected text is checked", factory<AddsParentheses>(), false, "a;", "a;\n", "a;",
       "readable output differs"},
  };
  for (const Case& c : cases) {
    Harness h;  // the resolver runs before the pass by default
    if (!c.resolver) h.before.clear();
    std::string report = check_pass_row(h, c.pass, c.input, c.readable, c.minified);
    if (*c.failure == 0)
      EXPECT_EQ(report, "") << c.what;
    else
      EXPECT_NE(report.find(c.failure), std::string::npos) << c.what << "\n" << report;
  }
}

TEST(Harness, ReportsInputsThatDoNotParse) {
  std::string report = check_pass_row(Harness{}, factory<OneScope>(), "let = ;", "", "");
  EXPECT_EQ(report.rfind("the input does not parse", 0), 0u) << report;
}

}  // namespace
}  // namespace quarn::ast::testing
