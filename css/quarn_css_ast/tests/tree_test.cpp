/*
 * Checks deep copying, comparison, the traversal classes and node sizes on one small stylesheet
 * built by hand, without a parser. Spans are counted from the base offset given to the builder, so
 * another base moves the whole tree without changing its meaning. The traversal test runs three
 * passes in turn over one tree, so the later passes see what the earlier ones changed.
 */
#include <gtest/gtest.h>

#include "quarn/css/ast/ast.h"
#include "quarn/css/ast/visit.h"

namespace quarn::css {
namespace {

// The span covers one byte whatever the length of v; a null raw leaves the raw text unset.
Ident ident(const char* v, uint32_t lo, const char* raw = nullptr) {
  return Ident{Span(lo, lo + 1), Atom(v), raw ? Option<Atom>(Atom(raw)) : Option<Atom>()};
}

// `a { color: red; width: 1.5px }` built by hand.
Stylesheet sample(uint32_t base, const char* raw_red = nullptr, double width = 1.5) {
  Declaration color;
  color.span = Span(base + 4, base + 14);
  color.name = DeclarationName(ident("color", base + 4));
  color.value.push_back(ComponentValue(ident("red", base + 11, raw_red)));
  Declaration w;
  w.span = Span(base + 16, base + 28);
  w.name = DeclarationName(ident("width", base + 16));
  // The raw text stays "1.5" whatever width is, so a sample with width 2.5 differs from the
  // default one in the numeric value alone.
  Length len{Span(base + 23, base + 28), Number{Span(base + 23, base + 26), width, Atom("1.5")},
             ident("px", base + 26)};
  w.value.push_back(ComponentValue(Dimension(std::move(len))));
  SimpleBlock block;
  block.span = Span(base + 2, base + 30);
  block.name = TokenAndSpan{Span(base + 2, base + 3), Token::simple(TokenKind::LBrace)};
  block.value.push_back(ComponentValue(std::move(color)));
  block.value.push_back(ComponentValue(std::move(w)));
  ListOfComponentValues prelude;
  prelude.span = Span(base, base + 1);
  prelude.children.push_back(ComponentValue(
      TokenAndSpan{Span(base, base + 1), Token::text(TokenKind::Ident, Atom("a"), Atom("a"))}));
  QualifiedRule rule{Span(base, base + 30), QualifiedRulePrelude(std::move(prelude)),
                     std::move(block)};
  Stylesheet s;
  s.span = Span(base, base + 30);
  s.rules.push_back(Rule(std::move(rule)));
  return s;
}

TEST(CssTree, CloneIsDeepAndEqualityIgnoresSpansAndRawTexts) {
  Arena arena;
  // Declared before the trees, so the scope and its arena are left only after the trees are
  // destroyed.
  ArenaScope scope(arena);
  Stylesheet a = sample(1);
  Stylesheet b = sample(100, "RED");
  EXPECT_TRUE(eq_ignore_span(a, b));
  EXPECT_FALSE(eq_ignore_span(a, sample(1, nullptr, 2.5)));
  Stylesheet c = clone(a);
  EXPECT_TRUE(eq_ignore_span(a, c));
  EXPECT_EQ(dump_to_string(a, true), dump_to_string(c, true));
  // The copy owns its nodes: changing it leaves the original alone.
  auto& block = c.rules[0].qualified_rule().block;
  block.value[0].declaration().value[0].ident().value = Atom("blue");
  EXPECT_FALSE(eq_ignore_span(a, c));
  EXPECT_EQ(a.rules[0].qualified_rule().block.value[0].declaration().value[0].ident().value, "red");
  // With base 1 the rule runs from 1 to 31 and the second declaration from 1 + 16 to 1 + 28, so
  // the copy kept its spans.
  EXPECT_EQ(span_of(a.rules[0]), Span(1, 31));
  EXPECT_EQ(span_of(block.value[1]), Span(17, 29));
}

TEST(CssTree, TraversalsWalkFieldsInSchemaOrder) {
  Arena arena;
  ArenaScope scope(arena);
  Stylesheet s = sample(1);
  struct Names : Visit {
    std::string seen;
    void visit_ident(const Ident& n) override { seen += n.value.to_string() + " "; }
    void visit_token_and_span(const TokenAndSpan& t) override {
      seen += "<" + t.token.raw.to_string() + "> ";
    }
  } v;
  v.visit_stylesheet(s);
  // The empty angle brackets stand for the opening brace token, whose raw text is empty. The
  // number 1.5 leaves no trace because Names does not override a visit for it.
  EXPECT_EQ(v.seen, "<a> <> color red width px ");

  struct Upper : VisitMut {
    void visit_mut_ident(Ident& n) override {
      std::string t = n.value.to_string();
      // Subtracting 32 gives a capital only for a to z, which is all that the idents of the sample
      // contain.
      for (char& ch : t) ch = static_cast<char>(ch - 32);
      n.value = Atom(t);
    }
  } up;
  up.visit_mut_stylesheet(s);
  EXPECT_EQ(s.rules[0].qualified_rule().block.value[0].declaration().value[0].ident().value, "RED");

  struct Double : Fold {
    Number fold_number(Number n) override {
      n.value *= 2;
      return n;
    }
  } twice;
  s = twice.fold_stylesheet(std::move(s));
  EXPECT_EQ(s.rules[0]
                .qualified_rule()
                .block.value[1]
                .declaration()
                .value[0]
                .dimension()
                .length()
                .value.value,
            3.0);
}

TEST(CssTree, NodeSizesStaySmall) {
  EXPECT_EQ(sizeof(ComponentValue), 16u);
  EXPECT_EQ(sizeof(Token), 40u);
  EXPECT_LE(sizeof(Ident), 32u);
  EXPECT_LE(sizeof(Declaration), 96u);
}

}  // namespace
}  // namespace quarn::css
