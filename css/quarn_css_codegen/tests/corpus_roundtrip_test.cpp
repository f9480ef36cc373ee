// Real stylesheets round-trip: parse, print, parse, print gives the same text
// twice and trees equal ignoring spans, minified and readable.
#include <gtest/gtest.h>

#include <filesystem>

#include "quarn/common/testing/corpus.h"
#include "quarn/common/testing/missing_input.h"
#include "quarn/css/ast/visit.h"
#include "quarn/css/codegen/codegen.h"
#include "quarn/css/parser/parser.h"

namespace quarn::css {
namespace {

using quarn::testing::node_modules;

// Lower-cases the names that minified printing writes in lower case, so a
// minified reprint compares equal to its source tree.
struct FoldPrintedCase : VisitMut {
  // Folds ASCII letters only, which is how CSS matches its case-insensitive names; other bytes
  // pass through unchanged.
  static void lower(Ident& id) {
    std::string v = id.value.to_string();
    for (char& c : v)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    id.value = Atom(v);
  }
  void visit_mut_function(Function& n) override {
    // The base call walks the children. Without it, a function nested in this one's arguments
    // would keep its case and the trees would differ.
    VisitMut::visit_mut_function(n);
    // The test guards the ident() access, and a name of another kind keeps its case.
    if (n.name.is_ident()) lower(n.name.ident());
  }
  void visit_mut_at_rule(AtRule& n) override {
    VisitMut::visit_mut_at_rule(n);
    if (n.name.is_ident()) lower(n.name.ident());
  }
  void visit_mut_declaration(Declaration& n) override {
    VisitMut::visit_mut_declaration(n);
    if (n.name.is_ident()) lower(n.name.ident());
    if (n.important) lower(n.important->value);
  }
  void visit_mut_dimension(Dimension& n) override {
    VisitMut::visit_mut_dimension(n);
    // Each kind stores its unit in its own node, so each needs a case here; a unit left out would
    // still compare as "PX" against the reprinted "px".
    switch (n.kind) {
      case Dimension::Kind::Length:
        lower(n.length().unit);
        break;
      case Dimension::Kind::Angle:
        lower(n.angle().unit);
        break;
      case Dimension::Kind::Time:
        lower(n.time().unit);
        break;
      case Dimension::Kind::Frequency:
        lower(n.frequency().unit);
        break;
      case Dimension::Kind::Resolution:
        lower(n.resolution().unit);
        break;
      case Dimension::Kind::Flex:
        lower(n.flex().unit);
        break;
      case Dimension::Kind::UnknownDimension:
        lower(n.unknown_dimension().unit);
        break;
    }
  }
  void visit_mut_url(Url& n) override {
    VisitMut::visit_mut_url(n);
    lower(n.name);
  }
  void visit_mut_tag_name_selector(TagNameSelector& n) override { lower(n.name.value); }
  void visit_mut_pseudo_class_selector(PseudoClassSelector& n) override {
    VisitMut::visit_mut_pseudo_class_selector(n);
    lower(n.name);
  }
  void visit_mut_pseudo_element_selector(PseudoElementSelector& n) override {
    VisitMut::visit_mut_pseudo_element_selector(n);
    lower(n.name);
  }
  void visit_mut_keyframe_selector(KeyframeSelector& n) override {
    // Only names such as FROM and TO have case to fold; a percentage selector has none.
    if (n.is_ident()) lower(n.ident());
  }
  void visit_mut_media_query(MediaQuery& n) override {
    VisitMut::visit_mut_media_query(n);
    // Both parts are optional: a query made of conditions alone has neither a modifier nor a media
    // type.
    if (n.modifier) lower(*n.modifier);
    if (n.media_type) lower(n.media_type->ident());
  }
  void visit_mut_size_feature_name(SizeFeatureName& n) override { lower(n.ident()); }
  void visit_mut_attribute_selector_modifier(AttributeSelectorModifier& n) override {
    lower(n.value);
  }
  void visit_mut_page_selector_pseudo(PageSelectorPseudo& n) override { lower(n.value); }
};

// Paths are relative to node_modules. A package that is not installed is passed over, within the
// limit set by the count at the end of the test.
const char* const kFiles[] = {
    "bootstrap/dist/css/bootstrap.css",
    "bootstrap/dist/css/bootstrap-grid.css",
    "bootstrap/dist/css/bootstrap-reboot.css",
    "bootstrap/dist/css/bootstrap-utilities.css",
    "bootstrap/dist/css/bootstrap.min.css",
    "bulma/css/bulma.css",
    "animate.css/animate.css",
    "normalize.css/normalize.css",
    "@fortawesome/fontawesome-free/css/all.css",
    "tailwindcss/preflight.css",
    "tailwindcss/theme.css",
    "tailwindcss/index.css",
};

TEST(CssRoundTrip, RealStylesheetsAreStable) {
  // A missing bootstrap directory is taken to mean the packages are not installed, and the test is
  // skipped rather than failed.
  if (!std::filesystem::exists(node_modules() / "bootstrap"))
    QUARN_SKIP_WITHOUT_INPUT() << "node_modules is absent";
  ParserConfig config{true, false, true, false};
  int files = 0;
  for (const char* name : kFiles) {
    auto path = node_modules() / name;
    if (!std::filesystem::exists(path)) continue;
    std::string text = quarn::testing::read_file(path);
    for (bool minify : {true, false}) {
      // Each mode parses afresh in its own arena, because the minified pass changes its trees in
      // place and the readable pass needs them as read.
      Arena arena;
      ArenaScope scope(arena);
      // Errors from the first parse are collected but tolerated, since real stylesheets may hold
      // them; e2 must stay empty, so whatever was printed has to parse without complaint.
      std::vector<Error> e1, e2;
      auto first = parse_stylesheet_text(text, BytePos(1), config, e1);
      ASSERT_TRUE(first) << name;
      std::string p1 = print_stylesheet(*first, minify);
      auto second = parse_stylesheet_text(p1, BytePos(1), config, e2);
      ASSERT_TRUE(second) << name;
      EXPECT_TRUE(e2.empty()) << name << " (minify " << minify
                              << "): " << (e2.empty() ? "" : error_debug(e2[0]));
      std::string p2 = print_stylesheet(*second, minify);
      // Equal text shows that printing has settled, but a part lost in the first print would be
      // missing from both. The tree comparison below catches that.
      EXPECT_EQ(p1, p2) << name << " (minify " << minify << ")";
      // Folding comes after both prints because it rewrites the trees they are made from. Readable
      // trees are compared unfolded, so that mode has to keep the case of names.
      if (minify) {
        FoldPrintedCase fold;
        fold.visit_mut_stylesheet(*first);
        fold.visit_mut_stylesheet(*second);
      }
      EXPECT_TRUE(eq_ignore_span(*first, *second)) << name << " (minify " << minify << ")";
    }
    ++files;
  }
  // Twelve files are listed, so at most two may be absent before the test fails for covering too
  // little.
  EXPECT_GE(files, 10);
}

// uikit's rules with typed attr(): no error, and the prints read back to the
// same tree.
TEST(CssRoundTrip, TypedAttrValuesAreStable) {
  const char* text =
      "img { aspect-ratio: attr(width type(<number>)) / attr(height type(<number>)) }\n"
      "[uk-img] { aspect-ratio: attr(width type(<number>)) / 2 }\n"
      ".x { width: attr(data-x type(<length> | <percentage>), 0px); --r: attr(r type(<number>)) }\n"
      "@supports (aspect-ratio: attr(width type(<number>))) { img { height: auto } }\n"
      ".y { x: f([a|b] <c>) g(<a> [b c] | d) }\n";
  ParserConfig config{true, false, true, false};
  for (bool minify : {true, false}) {
    Arena arena;
    ArenaScope scope(arena);
    std::vector<Error> e1, e2;
    auto first = parse_stylesheet_text(text, BytePos(1), config, e1);
    ASSERT_TRUE(first);
    // Unlike the real stylesheets above, this text must parse without errors the first time too.
    EXPECT_TRUE(e1.empty()) << (e1.empty() ? "" : error_debug(e1[0]));
    std::string p1 = print_stylesheet(*first, minify);
    // A print that dropped the type() argument could still be stable, so its presence is checked
    // directly.
    EXPECT_NE(p1.find("type(<number>)"), std::string::npos) << p1;
    auto second = parse_stylesheet_text(p1, BytePos(1), config, e2);
    ASSERT_TRUE(second);
    EXPECT_TRUE(e2.empty()) << p1;
    EXPECT_EQ(print_stylesheet(*second, minify), p1);
    // No folding is needed, even when minified, because the names in the text are already lower
    // case.
    EXPECT_TRUE(eq_ignore_span(*first, *second)) << p1;
  }
}

}  // namespace
}  // namespace quarn::css
