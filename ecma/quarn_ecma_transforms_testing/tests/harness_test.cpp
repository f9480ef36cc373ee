// The harness catches slips that the expected text alone would let through.
#include <gtest/gtest.h>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/testing/trees.h"
#include "quarn/ecma/transforms/base/hygiene.h"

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
    bool hygiene;
    const char* input;
    const char* readable;
    const char* minified;
    const char* failure;  // a part of the report, or "" for none
  };
  const Case cases[] = {
      {"precedence slip written into the expectation", factory<ForgetsParentheses>(), false, false,
       "a * b;", "a * c + d;\n", "a*c+d;", "reads back as another tree"},
      {"parentheses are ignored", factory<AddsParentheses>(), false, false, "f(a);", "(f)((a));\n",
       "(f)((a));", ""},
      {"two bindings print as one name", factory<ShadowsWithoutHygiene>(), true, false,
       "let a = 1;", "let a = 1;\nlet a = 2;\n", "let a=1;let a=2;",
       "two bindings print as one name: a"},
      {"same text without the resolver", factory<ShadowsWithoutHygiene>(), false, false,
       "let a = 1;", "let a = 1;\nlet a = 2;\n", "let a=1;let a=2;", ""},
      // Hygiene runs after every pass by default and keeps the two apart.
      {"hygiene after the pass", factory<ShadowsWithoutHygiene>(), true, true, "let a = 1;",
       "let a = 1;\nlet a1 = 2;\n", "let a=1;let a1=2;", ""},
      {"output that does not parse", factory<BadName>(), false, false, "a;", "1x;\n", "1x;",
       "the printed text does not parse"},
      {"the expected text is checked", factory<AddsParentheses>(), false, false, "a;", "a;\n", "a;",
       "readable output differs"},
      // Left out, the minified form is not compared but still read back.
      {"no minified form", factory<AddsParentheses>(), false, false, "f(a);", "(f)((a));\n", "",
       ""},
      {"no minified form, read back", factory<ForgetsParentheses>(), false, false, "a * b;",
       "a * c + d;\n", "", "minified: "},
  };
  for (const Case& c : cases) {
    Harness h;  // the resolver runs before the pass by default, hygiene after it
    if (!c.resolver) h.before.clear();
    h.after.clear();  // the harness's own checks, without the fixer's repairs
    if (c.hygiene)
      h.after.push_back([] {
        return BoxedPass::make(transforms::hygiene_pass_with_config(
            transforms::RenameConfig{row_context().top_level_mark}));
      });
    std::string report = check_pass_row(h, c.pass, c.input, c.readable, c.minified);
    if (*c.failure == 0)
      EXPECT_EQ(report, "") << c.what;
    else
      EXPECT_NE(report.find(c.failure), std::string::npos) << c.what << "\n" << report;
  }
}

// The standard passes after the pass under test include the fixer: the tree
// that forgot its parentheses prints as it means.
TEST(Harness, TheFixerRunsAfterThePass) {
  EXPECT_EQ(check_pass_row(Harness{}, factory<ForgetsParentheses>(), "a * b;", "a * (c + d);\n",
                           "a*(c+d);"),
            "");
  EXPECT_EQ(check_pass_row(Harness{}, factory<AddsParentheses>(), "f(a);", "f(a);\n", "f(a);"), "");
}

TEST(Harness, ReportsInputsThatDoNotParse) {
  std::string report = check_pass_row(Harness{}, factory<OneScope>(), "let = ;", "", "");
  EXPECT_EQ(report.rfind("the input does not parse", 0), 0u) << report;
}

}  // namespace
}  // namespace quarn::ast::testing
