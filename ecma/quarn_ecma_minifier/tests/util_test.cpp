// The shared small routines: text tests, signed-zero folds, argument
// comparison, element steps and list tidying.
// Covers: src/util/routines.cpp
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/minifier/util.h"
#include "quarn/ecma/parser/parser.h"

namespace quarn::minifier {
namespace {

TEST(MinifierUtil, TextTests) {
  struct Row {
    const char* text;
    // An underscore counts as outside but `$` does not, so "a_b" and "a1$" differ in the second
    // column. For the third, "100" passes by its 1 while "000" has nothing but zeros.
    bool letter, outside, nonzero;
  };
  for (const Row& r : std::vector<Row>{
           {"a_b", true, true, false},
           {"a1$", true, false, true},
           {"000", false, false, false},
           {"100", false, false, true},
           {"", false, false, false},
           {"\xc3\xa9t\xc3\xa9", false, true, false},
           {"Z z", true, true, false},
       }) {
    EXPECT_EQ(starts_with_ascii_letter(r.text), r.letter) << r.text;
    EXPECT_EQ(contains_char_outside_alnum_dollar(r.text), r.outside) << r.text;
    EXPECT_EQ(contains_nonzero_digit(r.text), r.nonzero) << r.text;
  }
  // The dash and the dot each become one `$`. The underscore in the next check is kept, although
  // contains_char_outside_alnum_dollar reports it.
  EXPECT_EQ(sanitize_identifier("a-b.c"), "a$b$c");
  EXPECT_EQ(sanitize_identifier("a_b$c"), "a_b$c");
  // A non-ASCII letter continues an identifier; a non-ASCII symbol is one "$".
  EXPECT_EQ(sanitize_identifier("\xc3\xa9\xe2\x82\xac"), "\xc3\xa9$");
}

// As Math.max and Math.min order them: max(-0, 0) and max(0, -0) are +0.
TEST(MinifierUtil, SignedZeroFolds) {
  // The sign bit is read because -0.0 == 0.0 holds, so comparing values could not tell the two
  // apart. Both orders are tried since a fold by `<` alone would keep whichever zero came first.
  EXPECT_FALSE(std::signbit(*max_of_numbers({-0.0, 0.0})));
  EXPECT_FALSE(std::signbit(*max_of_numbers({0.0, -0.0})));
  EXPECT_TRUE(std::signbit(*min_of_numbers({-0.0, 0.0})));
  EXPECT_TRUE(std::signbit(*min_of_numbers({0.0, -0.0})));
  EXPECT_EQ(*max_of_numbers({1, 3, 2}), 3);
  EXPECT_EQ(*min_of_numbers({1, -3, 2}), -3);
  // An empty list gives no value, not the -Infinity of `Math.max()`, so a caller has to check
  // before reading the result.
  EXPECT_FALSE(max_of_numbers({}).has_value());
  EXPECT_FALSE(min_of_numbers({}).has_value());
}

// Owns what a parsed tree needs but enters nothing. Tests declare it first and then enter the
// globals and open the arena scope, so both guards end before it is destroyed.
struct Parsed {
  Globals globals;
  ast::Arena arena;
};

// Call it with the globals entered and an arena scope open. No resolver runs here, so these tests
// compare identifiers that no resolver has marked.
ast::Script parse_script(SourceMap& cm, const char* code) {
  SourceFilePtr fm = cm.new_source_file_named(FileName::anon(), code);
  std::vector<ecma::ParseError> errors;
  auto parsed =
      ecma::parse_file_as_script(*fm, Syntax::make_es({}), EsVersion::EsNext, nullptr, errors);
  EXPECT_TRUE(parsed.is_ok()) << code;
  return std::move(parsed).value();
}

TEST(MinifierUtil, ArgumentsAndLists) {
  Parsed p;
  auto guard = GLOBALS.enter(p.globals);
  ast::ArenaScope scope(p.arena);
  SourceMap cm;
  // The checks below address statements by position: 0 to 4 are the calls, 5 is the switch.
  ast::Script script =
      parse_script(cm,
                   "f(a, b); f(a, c); f(a); f(...a); f(a, b);"
                   "switch (x) { case 1: g(); break; default: var t = 1; case 2: h(); }");
  auto args = [&](std::size_t i) -> const ast::Vec<ast::ExprOrSpread>& {
    return script.body[i].as_expr().expr->as_call().args;
  };
  EXPECT_EQ(first_differing_arg(args(0), args(1)), std::optional<std::size_t>(1));
  // `a` and `...a` hold the same expression, so the spread alone makes index 0 differ.
  EXPECT_EQ(first_differing_arg(args(2), args(3)), std::optional<std::size_t>(0));
  EXPECT_EQ(first_differing_arg(args(0), args(4)), std::nullopt);
  // A missing argument is not a difference: `f(a, b)` against `f(a)` yields nothing, so whoever
  // needs equal calls must compare the lengths too.
  EXPECT_EQ(first_differing_arg(args(0), args(2)), std::nullopt);

  ast::SwitchStmt& sw = script.body[5].as_switch();
  std::vector<ast::Ident> declared;
  // The `default` case goes, but its `var t` belongs to the enclosing function, so the name is
  // handed back through `declared` for the caller to keep declared.
  remove_testless_cases(sw.cases, declared);
  ASSERT_EQ(sw.cases.size(), 2u);
  EXPECT_TRUE(sw.cases[0].test && sw.cases[1].test);
  EXPECT_EQ(sw.cases[1].cons.size(), 1u);
  ASSERT_EQ(declared.size(), 1u);
  EXPECT_EQ(declared[0].sym, "t");
}

// The element steps: what each keeps, in which order.
TEST(MinifierUtil, ElementSteps) {
  Parsed p;
  auto guard = GLOBALS.enter(p.globals);
  ast::ArenaScope scope(p.arena);
  SourceMap cm;
  ast::Script script =
      parse_script(cm, "[f0(), , f2(), ...f3(), f4()]; x(); y(); [g1(), , ...g2(), h()];");
  // Works for calls of a plain identifier, the form all the sources in this test use.
  auto callee = [](const ast::Expr& e) -> std::string {
    return std::string(e.as_call().callee.as_expr()->as_ident().sym.str());
  };
  // Returns the list by reference, since both steps under test change the tree in place.
  auto elems = [&](std::size_t i) -> ast::Vec<ast::Option<ast::ExprOrSpread>>& {
    return script.body[i].as_expr().expr->as_array().elems;
  };

  // The first expression, the elements from 1 up to 4 (the hole skipped),
  // then the last; the elements outside the range stay.
  ast::Vec<ast::Box<ast::Expr>> out;
  utils::EvalContext ctx;
  // The end is exclusive: index 1 is the hole, 2 gives f2(), 3 gives f3() without its spread, and
  // 4 is left alone.
  extract_side_effects_of_chain(ctx, out, &script.body[1].as_expr().expr, elems(0), 1, 4,
                                &script.body[2].as_expr().expr);
  std::string order;
  for (const auto& e : out) order += callee(*e) + " ";
  EXPECT_EQ(order, "x f2 f3 y ");
  EXPECT_EQ(callee(*elems(0)[0]->expr), "f0");
  // f4() is still found at index 4, so taking elements out does not shift those after them.
  EXPECT_EQ(callee(*elems(0)[4]->expr), "f4");

  // A spread stays even where its expression would go; holes go.
  drop_unused_elements(elems(3), [&](ast::Expr& e) {
    // Making the expression invalid is how the callback gives an element up: g1() goes, while h()
    // is untouched and stays.
    if (callee(e).starts_with("g")) e = ast::build::expr_invalid({});
  });
  ASSERT_EQ(elems(3).size(), 2u);
  EXPECT_TRUE(elems(3)[0]->spread);
  EXPECT_EQ(callee(*elems(3)[1]->expr), "h");
}

TEST(MinifierUtil, RetainedPropertyNames) {
  Parsed p;
  auto guard = GLOBALS.enter(p.globals);
  ast::ArenaScope scope(p.arena);
  SourceMap cm;
  ast::Script script =
      parse_script(cm, "({ a: 1, 'b': 2, toString: 3, 1: 4, [c]: 5, d, get e() {}, f() {} });");
  // The source's parentheses keep `{` from opening a block; they may be nodes of their own, so
  // they are peeled off before the object is read.
  const ast::Expr* e = &*script.body[0].as_expr().expr;
  while (e->is_paren()) e = &*e->as_paren().expr;
  // `toString`, `1` and `c` are listed on purpose: being listed does not make them retained.
  absl::flat_hash_map<Atom, uint32_t> reads{{Atom("a"), 1}, {Atom("toString"), 1}, {Atom("1"), 1}};
  absl::flat_hash_set<Atom> names{Atom("b"), Atom("d"), Atom("e"), Atom("f"), Atom("c")};
  std::vector<bool> kept;
  for (const ast::PropOrSpread& prop : e->as_object().props)
    kept.push_back(is_retained_property_name(*prop.as_prop(), reads, names));
  // In source order, `a` passes through `reads` alone and the quoted 'b' through `names`.
  // `toString`, the numeric key and the computed `[c]` are refused, then the shorthand, the getter
  // and the method pass through `names`.
  EXPECT_EQ(kept, (std::vector<bool>{true, true, false, false, false, true, true, true}));
}

}  // namespace
}  // namespace quarn::minifier
