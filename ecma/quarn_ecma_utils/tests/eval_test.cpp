// Static evaluation and purity: tables of snippet -> answer. The expression
// under test is the snippet's last expression statement; declarations before
// it make bindings, other names are undeclared globals.

#include <gtest/gtest.h>

#include <string>

#include "quarn/ecma/utils/eval.h"
#include "snippet.h"

namespace quarn::utils {
namespace {

using testing::Snippet;

// One row of a table. The expected text is compared with what the test's own lambda renders, so
// its vocabulary changes from test to test: a purity with a value, a bare type name, or yes and
// no.
struct Case {
  const char* src;
  const char* expected;
};

// The trailing space is part of the result, which is joined straight to show(): an impure known
// false must come out exactly as "impure false".
std::string purity(bool pure) {
  return pure ? "pure " : "impure ";
}

// There are three states, not two: the outer test asks whether there is a value at all, the inner
// one reads it. A known false must print as false, not as unknown.
std::string show(Evaluated<bool> v) {
  return v ? (*v ? "true" : "false") : "unknown";
}

// Numbers are compared as JavaScript text, which lets a NaN answer match its row. A comparison of
// doubles could not, since NaN is unequal to itself.
std::string show(Evaluated<double> v) {
  return v ? js_number_to_string(*v) : "unknown";
}

// There is no name here for a BigInt, so snippets that may yield one are expected to be unknown. A
// value outside the listed ones falls through to the question mark, which no row expects.
std::string show(Evaluated<JsType> t) {
  if (!t) return "unknown";
  switch (*t) {
    case JsType::Undefined:
      return "undefined";
    case JsType::Null:
      return "null";
    case JsType::Bool:
      return "bool";
    case JsType::Str:
      return "str";
    case JsType::Symbol:
      return "symbol";
    case JsType::Num:
      return "num";
    case JsType::Obj:
      return "obj";
  }
  return "?";
}

// Each row gets a new Snippet, so a binding declared in one can't reach the next. A row that
// doesn't parse ends the whole table, because ASSERT_TRUE returns from this function; a wrong
// answer is recorded and the next row still runs. The answer has to be a std::string, or two
// pointers would be compared by address.
template <class F>
void check(const Case* begin, const Case* end, F&& answer) {
  for (const Case* c = begin; c != end; ++c) {
    Snippet s(c->src);
    ASSERT_TRUE(s.parsed()) << c->src;
    EXPECT_EQ(answer(s), c->expected) << c->src;
  }
}

TEST(Eval, CastToBool) {
  // Purity and value are separate answers. In 'a' + f() the text is non-empty whatever f returns,
  // so the value is true, yet the call has to be kept. f() && 0 is false on both paths: either f()
  // is falsy and is the result, or the result is 0. 1 || f() is pure because the call is never
  // reached. Unknown is also accepted where a value could be worked out, as for 1 < 2.
  const Case cases[] = {
      {"undefined", "pure false"},
      {"let undefined; undefined", "pure unknown"},
      {"NaN", "pure false"},
      // A binding named NaN is not the global.
      {"let NaN = 1; NaN", "pure unknown"},
      {"!0", "pure true"},
      {"!g()", "impure unknown"},
      {"'a' + f()", "impure true"},
      {"f() + 'a'", "impure true"},
      {"'' + f()", "impure unknown"},
      {"1 - 1", "pure false"},
      {"2 - 1", "pure true"},
      {"undefined - 1", "pure false"},
      {"NaN / 2", "pure false"},
      {"1 / 0", "pure true"},
      {"0 / 0", "pure false"},
      {"-1 / 0", "pure unknown"},
      {"let y; true | !y", "pure true"},
      {"let y; false & !y", "pure false"},
      {"false & f()", "impure unknown"},
      {"let y; !y | !y", "pure unknown"},
      {"(a = 0)", "impure false"},
      {"(a += 1)", "impure unknown"},
      {"0n", "pure false"},
      {"10n", "pure true"},
      {"-0", "pure false"},
      {"-1", "pure true"},
      {"-x", "impure unknown"},
      {"void 0", "pure false"},
      {"void f()", "impure false"},
      {"typeof x", "impure unknown"},
      {"let x; typeof x", "pure unknown"},
      {"[]", "pure true"},
      {"[f()]", "impure true"},
      {"({})", "pure true"},
      {"(function () {})", "pure true"},
      {"new Foo()", "impure true"},
      {"(class {})", "pure true"},
      {"(class { static { f(); } })", "impure true"},
      {"(f(), 0)", "impure false"},
      {"(1, 'a')", "pure true"},
      {"''", "pure false"},
      {"'x'", "pure true"},
      {"null", "pure false"},
      {"/re/", "pure true"},
      {"true", "pure true"},
      {"NaN || 1", "pure true"},
      {"f() || 1", "impure true"},
      {"1 || f()", "pure true"},
      {"0 && f()", "pure false"},
      {"f() && 0", "impure false"},
      {"let x; x && 0", "pure false"},
      {"let x; x || 0", "pure unknown"},
      {"(((0)))", "pure false"},
      {"this", "pure unknown"},
      {"x", "impure unknown"},
      {"Math", "pure unknown"},
      {"`a`", "impure unknown"},
      {"1 < 2", "pure unknown"},
      // Deep enough for the walk that keeps facts of the links.
      {"let x; x && x && x && x && x && x && x && x && x && x && x && x && x && x && x && x && "
       "x && 0",
       "pure false"},
      {"f() || f() || f() || f() || f() || f() || f() || f() || f() || f() || f() || f() || "
       "f() || f() || f() || f() || f() || 1",
       "impure true"},
  };
  check(std::begin(cases), std::end(cases), [](Snippet& s) {
    PureValue<bool> r = expr_cast_to_bool(s.last_expr(), s.ctx());
    // The forms that skip the purity where no value is known agree.
    PureValue<bool> known = expr_known_bool(s.last_expr(), s.ctx());
    std::string lazy = show(expr_bool_value(s.last_expr(), s.ctx())) + " " +
                       show(expr_as_pure_bool(s.last_expr(), s.ctx())) + " " + purity(known.pure) +
                       show(known.value);
    // What the lazy forms must give follows from r. For 'a' + f(), r is impure true, which becomes
    // "true unknown impure true". For let y; !y | !y, r is pure unknown, which becomes "unknown
    // unknown impure unknown": without a value expr_known_bool reports impure, hence r.pure &&
    // r.value. On a mismatch the returned text matches no row, so check() fails and prints it.
    if (lazy != show(r.value) + " " + show(r.pure ? r.value : std::nullopt) + " " +
                    purity(r.pure && r.value) + show(r.value))
      return "lazy forms give " + lazy;
    return purity(r.pure) + show(r.value);
  });
}

TEST(Eval, CastToNumber) {
  // An array is converted through its string: [5] becomes '5' and then 5, [1, 2] becomes '1,2' and
  // then NaN, while [] and [null] become the empty string and then 0. Forms this cast doesn't
  // evaluate, such as 1 + 1 or ((1)), come back as impure unknown. A sequence passes on its last
  // value but is marked impure.
  const Case cases[] = {
      {"-Infinity", "pure -Infinity"},
      {"let Infinity; -Infinity", "impure unknown"},
      {"-5", "impure unknown"},
      {"!''", "pure 1"},
      {"!'a'", "pure 0"},
      {"!f()", "impure unknown"},
      {"void 0", "pure NaN"},
      {"void f()", "impure NaN"},
      {"[]", "pure 0"},
      {"[5]", "pure 5"},
      {"[1, 2]", "pure NaN"},
      {"[' 12 ']", "pure 12"},
      {"[[]]", "pure 0"},
      {"[null]", "pure 0"},
      {"[f()]", "pure unknown"},
      {"null", "pure 0"},
      {"'0x1A'", "pure 26"},
      {"'1e3'", "pure 1000"},
      {"'abc'", "pure NaN"},
      {"'-0x1'", "pure unknown"},
      {"(1, 2)", "impure 2"},
      {"undefined", "pure NaN"},
      {"NaN", "pure NaN"},
      {"Infinity", "pure Infinity"},
      {"let undefined; undefined", "pure unknown"},
      {"x", "pure unknown"},
      {"true", "pure 1"},
      {"false", "pure 0"},
      {"1.5", "pure 1.5"},
      {"10n", "pure unknown"},
      {"/a/", "pure unknown"},
      {"`1`", "impure unknown"},
      {"((1))", "impure unknown"},
      {"1 + 1", "impure unknown"},
      {"+1", "impure unknown"},
  };
  check(std::begin(cases), std::end(cases), [](Snippet& s) {
    PureValue<double> r = expr_cast_to_number(s.last_expr(), s.ctx());
    return purity(r.pure) + show(r.value);
  });
}

TEST(Eval, PureString) {
  // Elements are joined with commas, and null, undefined and holes add an empty text: [1, null,
  // undefined, , 2] has five elements, so four commas stand between 1 and 2. One element without a
  // known text makes the whole array unknown, as in [x]. A spread array literal is joined in
  // place.
  const Case cases[] = {
      {"[1, null, undefined, , 2]", "1,,,,2"},
      {"[void f()]", "unknown"},
      {"[void 0, 1]", ",1"},
      {"void f()", "undefined"},
      {"!1", "false"},
      {"!0", "true"},
      {"!f()", "unknown"},
      {"-0", "unknown"},
      {"0", "0"},
      {"1e21", "1e+21"},
      {"0.1", "0.1"},
      {"1e-7", "1e-7"},
      {"'a'", "a"},
      {"true", "true"},
      {"null", "null"},
      {"undefined", "undefined"},
      {"NaN", "NaN"},
      {"Infinity", "Infinity"},
      {"let NaN; NaN", "unknown"},
      {"let undefined; [undefined]", "unknown"},
      {"x", "unknown"},
      {"[]", ""},
      {"[[1, 2], 3]", "1,2,3"},
      {"[x]", "unknown"},
      {"`a`", "unknown"},
      {"(('a'))", "unknown"},
      {"10n", "unknown"},
      {"[...[1]]", "1"},
      // A spread yields what its iterator does: a string its characters.
      {"[...'ab']", "unknown"},
      {"[1, ...[], 2]", "1,2"},
      {"[1, ...[, 3], 2]", "1,,3,2"},
      {"[...[...'ab']]", "unknown"},
  };
  check(std::begin(cases), std::end(cases), [](Snippet& s) {
    Evaluated<EvalText> r = expr_as_pure_string(s.last_expr(), s.ctx());
    return r ? std::string(r->str()) : std::string("unknown");
  });
}

TEST(Eval, NegativeZeroLiteralPrintsZero) {
  // The parser never makes a -0 literal, but folding passes do.
  Snippet s("0");
  // Set on the tree directly because the source text -0 is a minus applied to 0, which the table
  // above expects to be unknown.
  s.last_expr().as_lit().as_num().value = -0.0;
  Evaluated<EvalText> r = expr_as_pure_string(s.last_expr(), s.ctx());
  // Fatal, since the next line reads through r and an empty result has nothing to read.
  ASSERT_TRUE(r);
  EXPECT_EQ(r->str(), "0");
}

TEST(Eval, ValueType) {
  // A type is given only when it holds whatever the operands turn out to be. x + 1 may be a string
  // or a number, but one string operand settles x + 'a'. x - 1 is a number because a BigInt x
  // would throw beside a Number, and x >>> y because that operator throws for BigInts. In -(c ? 1
  // : 'a') the arms differ in type, yet neither is a BigInt, so the result is still a number.
  const Case cases[] = {
      {"[] + 1", "unknown"},
      {"'a' + x", "str"},
      {"x + 'a'", "str"},
      {"true + 1", "num"},
      {"null + undefined", "num"},
      {"x + 1", "unknown"},
      {"'a' || 'b'", "str"},
      {"'a' || 1", "unknown"},
      {"x ?? 1", "unknown"},
      {"'abc'.length", "num"},
      {"[].length", "num"},
      {"arguments.length", "num"},
      {"x.length", "unknown"},
      {"'abc'['length']", "unknown"},
      {"[]", "obj"},
      {"({})", "obj"},
      {"new X()", "obj"},
      {"(function () {})", "obj"},
      // A BigInt operand gives a BigInt: a Number only beside a plain value.
      {"-x", "unknown"},
      {"~x", "unknown"},
      {"-1", "num"},
      {"~(x | 0)", "num"},
      {"-(c ? 1 : 'a')", "num"},
      {"-(c ? 1 : y)", "unknown"},
      {"!x", "bool"},
      {"delete x.y", "bool"},
      {"typeof x", "str"},
      {"void x", "undefined"},
      {"x++", "unknown"},
      {"x < y", "bool"},
      {"x in y", "bool"},
      {"x instanceof y", "bool"},
      {"x >>> y", "num"},
      {"x ** y", "unknown"},
      {"x - 1", "num"},
      {"'1' * x", "num"},
      {"x * y - z", "unknown"},
      {"-x - 1n", "unknown"},
      // A name of a global value may be a binding that holds a BigInt.
      {"let Infinity; -Infinity", "unknown"},
      {"let NaN; ~NaN", "unknown"},
      {"let undefined; undefined * undefined", "unknown"},
      {"x = 'a'", "str"},
      {"x += 'a'", "str"},
      {"x += 1", "unknown"},
      {"x -= 1", "num"},
      {"x -= y", "unknown"},
      {"x >>>= y", "num"},
      {"x ||= 1", "unknown"},
      {"c ? 1 : 2", "num"},
      {"c ? 1 : 'a'", "unknown"},
      {"(x, 1)", "num"},
      {"undefined", "undefined"},
      {"NaN", "num"},
      {"Infinity", "num"},
      // A binding of such a name holds what it was given.
      {"let undefined; undefined", "unknown"},
      {"let NaN; NaN", "unknown"},
      {"let Infinity; c ? Infinity : 1", "unknown"},
      {"x", "unknown"},
      {"'a'", "str"},
      {"false", "bool"},
      {"null", "null"},
      {"1", "num"},
      {"/a/", "obj"},
      {"1n", "unknown"},
      {"`a${x}`", "str"},
      {"((1))", "unknown"},
      {"f()", "unknown"},
      {"this", "unknown"},
      {"(class {})", "unknown"},
  };
  check(std::begin(cases), std::end(cases),
        [](Snippet& s) { return show(expr_value_type(s.last_expr(), s.ctx())); });
}

TEST(Eval, SideEffects) {
  // Conversions::Free ignores what converting an operand may run, so let x; x + 1 is pure. Reading
  // an undeclared name counts as an effect, except for some known globals such as Math, and a
  // binding of the same name ends that exception. Method bodies don't count, but computed keys and
  // extends clauses do, since they are evaluated with the definition. Parentheses around the
  // object matter: ({}.x) is pure and ({}).x is not. A leading ! makes function () {}() parse as
  // an expression.
  const Case cases[] = {
      {"Math.floor", "pure"},
      {"Math.floor(x)", "impure"},
      {"let x; Math.floor(x)", "pure"},
      {"Math.floor(f())", "impure"},
      {"let Math; Math.floor(1)", "impure"},
      {"Math.foo.bar", "impure"},
      {"'abc'.charAt(0)", "pure"},
      {"'abc'.foo(0)", "impure"},
      {"'abc'.charAt", "pure"},
      {"new Date()", "impure"},
      {"Date", "pure"},
      {"Date()", "pure"},
      {"({}.x)", "pure"},
      {"({}).x", "impure"},
      {"({}.x.y)", "impure"},
      {"({a: 1}.x)", "pure"},
      {"({get a() {}}.x)", "impure"},
      {"({set a(v) {}}.x)", "impure"},
      {"({m() {}}.x)", "impure"},
      {"({__proto__}.x)", "impure"},
      {"({__proto__: a}.x)", "impure"},
      {"({'__proto__': a}.x)", "impure"},
      {"let a; ({1: a}.x)", "pure"},
      {"let k; ({[k]: 1}.x)", "impure"},
      {"let a; ({...a}.x)", "impure"},
      {"({}.x[f()])", "impure"},
      {"({}[f()])", "impure"},
      {"let k; ({}[k])", "pure"},
      {"({}[k])", "impure"},
      {"(({})).x", "impure"},
      {"(({}.x))", "pure"},
      {"(class { static get a() {} }.x)", "impure"},
      {"(class { static set a(v) {} }.x)", "impure"},
      {"(class { get a() {} }.x)", "pure"},
      {"(class { static m() {} }.x)", "pure"},
      {"(class extends f() {}.x)", "impure"},
      {"(function () {}.x)", "pure"},
      {"(() => {}).name", "impure"},
      {"foo", "impure"},
      {"document", "pure"},
      {"undefined", "pure"},
      {"NaN", "pure"},
      {"Object", "pure"},
      {"window", "impure"},
      {"let foo; foo", "pure"},
      {"[...a]", "impure"},
      {"let a; [...a]", "impure"},
      {"[1, , 2]", "pure"},
      {"[f()]", "impure"},
      {"this", "pure"},
      {"(function () { f(); })", "pure"},
      {"() => f()", "pure"},
      {"1", "pure"},
      {"x++", "impure"},
      {"x = 1", "impure"},
      {"`a`", "impure"},
      {"t`a`", "impure"},
      {"delete x.y", "impure"},
      {"let o; delete o.p", "impure"},
      {"let x; !x", "pure"},
      {"let x; x + 1", "pure"},
      {"f() + 1", "impure"},
      {"let a, b, c; a ? b : c", "pure"},
      {"let a, b; a ? b : f()", "impure"},
      {"(1, 2)", "pure"},
      {"(1, f())", "impure"},
      {"let a; ({a, b: 1, [2]: 3})", "pure"},
      {"({a})", "impure"},
      {"({Math})", "pure"},
      {"({a: f()})", "impure"},
      {"({[f()]: 1})", "impure"},
      {"({m() { f(); }, get x() {}, set x(v) {}})", "pure"},
      {"({[f()]() {}})", "impure"},
      {"!function () {}()", "pure"},
      {"(function () {})()", "impure"},
      {"!function (a, b) {}(1, 2)", "pure"},
      {"!function (a, b) {}(f())", "impure"},
      {"!function ({a}) {}()", "impure"},
      {"!function (a = 1) {}()", "impure"},
      {"!function (...a) {}()", "impure"},
      {"!function () { 1; }()", "impure"},
      {"!async function () {}()", "pure"},
      {"!function* () {}()", "pure"},
      {"(() => {})()", "impure"},
      {"f()", "impure"},
      {"Math?.max(1)", "impure"},
      {"a?.b", "impure"},
      {"(class {})", "pure"},
      {"(class { x = f(); })", "impure"},
      {"(class { static x = 1; })", "pure"},
      {"(class { #x = f(); })", "impure"},
      {"(class { [f()]() {} })", "impure"},
      {"(class { [f()] = 1; })", "impure"},
      {"(class extends f() {})", "impure"},
      {"let B; (class extends B {})", "pure"},
      {"(class { static {} })", "pure"},
      {"(class { static { 1; } })", "impure"},
      {"(class { constructor() { f(); } })", "pure"},
      {"(class { #m() { f(); } })", "pure"},
      // Decorators and accessor initialisers run when the class is defined.
      {"(@dec class {})", "impure"},
      {"(class { @dec m() {} })", "impure"},
      {"(class { @dec x; })", "impure"},
      {"(class { static accessor x = f(); })", "impure"},
      {"(class { accessor [f()] = 1; })", "impure"},
      {"(class { accessor x = 1; })", "pure"},
      {"import.meta", "impure"},
      {"((a))", "impure"},
      {"((undefined))", "pure"},
  };
  check(std::begin(cases), std::end(cases), [](Snippet& s) {
    return std::string(
        expr_may_have_side_effects(s.last_expr(), s.ctx(), Conversions::Free) ? "impure" : "pure");
  });
}

// With Conversions::Run a conversion is free only for an operand known to
// convert quietly.
TEST(Eval, SideEffectsOfConversions) {
  // The first row is pure in the table above. Here x may be an object whose valueOf runs code, or
  // a symbol, which throws. The operators !, typeof, === and || need no such conversion. 1 + 1n
  // and +1n throw a TypeError even though the operands are literals. An array stores x as it is,
  // but a computed key turns it into a property key, which can call its toString. Date(x) ignores
  // its argument.
  const Case cases[] = {
      {"let x; x + 1", "impure"},
      {"let x; -x", "impure"},
      {"let x; !x", "pure"},
      {"let x; typeof x", "pure"},
      {"let x; x === 1", "pure"},
      {"let x; x || 1", "pure"},
      {"1 + 'a' < 2", "pure"},
      {"1 + 1n", "impure"},
      {"+1n", "impure"},
      {"-(1n) * 2", "impure"},
      {"'a' in {}", "impure"},
      {"let x; Math.floor(x)", "impure"},
      {"Math.floor(1.5)", "pure"},
      {"Math.max(2n)", "impure"},
      {"let x; 'abc'.indexOf(x)", "impure"},
      {"let x; Date(x)", "pure"},
      {"let x; ({ [x]: 1 })", "impure"},
      {"({ ['a']: 1 })", "pure"},
      {"let x; ({ a: 1 })[x]", "impure"},
      {"let x; [x]", "pure"},
  };
  check(std::begin(cases), std::end(cases), [](Snippet& s) {
    return std::string(
        expr_may_have_side_effects(s.last_expr(), s.ctx(), Conversions::Run) ? "impure" : "pure");
  });
}

TEST(Eval, UnresolvedRefsSafe) {
  Snippet s("foo");
  EXPECT_TRUE(expr_may_have_side_effects(s.last_expr(), s.ctx(), Conversions::Free));
  // The same expression is asked about twice, so the flag alone accounts for the changed answer.
  // It is set after the first question, which pins the default.
  s.ctx().unresolved_refs_safe = true;
  EXPECT_FALSE(expr_may_have_side_effects(s.last_expr(), s.ctx(), Conversions::Free));
}

TEST(Eval, TypeScriptWrappers) {
  // The cast in x as T does nothing at run time, so the answer is that of its operand: impure
  // while x is undeclared, pure once let x binds it.
  const Case cases[] = {
      {"x as T", "impure"},     {"let x; x as T", "pure"}, {"let x; x!", "pure"},
      {"f()!", "impure"},       {"let x; <T>x", "pure"},   {"f() satisfies T", "impure"},
      {"f() as const", "pure"}, {"let x; x<T>", "pure"},
  };
  // check() can't be used here, because it parses its rows without the TypeScript flag.
  for (const Case& c : cases) {
    Snippet s(c.src, /*ts=*/true);
    ASSERT_TRUE(s.parsed()) << c.src;
    EXPECT_EQ(
        expr_may_have_side_effects(s.last_expr(), s.ctx(), Conversions::Free) ? "impure" : "pure",
        std::string(c.expected))
        << c.src;
  }
}

TEST(Eval, AlwaysString) {
  // A no means only that a string isn't certain. No context is passed, so the answer rests on
  // syntax: x is a no whatever it holds, and so is (('a')). Both arms of a conditional have to be
  // strings, while one operand is enough for +.
  const Case cases[] = {
      {"'a'", "yes"},        {"`a${x}`", "yes"},
      {"typeof x", "yes"},   {"x + 'a'", "yes"},
      {"'a' + x", "yes"},    {"x + 1", "no"},
      {"x = 'a'", "yes"},    {"x += 'a'", "yes"},
      {"x -= 'a'", "no"},    {"c ? 'a' : 'b'", "yes"},
      {"c ? 'a' : 1", "no"}, {"(1, 'a')", "yes"},
      {"1", "no"},           {"!x", "no"},
      {"(('a'))", "no"},     {"x", "no"},
  };
  check(std::begin(cases), std::end(cases),
        [](Snippet& s) { return std::string(expr_always_string(s.last_expr()) ? "yes" : "no"); });
}

TEST(Eval, GlobalRefs) {
  Snippet s("let y; x; y;");
  const ast::Expr& x = *s.stmt(1).as_expr().expr;
  const ast::Expr& y = *s.stmt(2).as_expr().expr;
  EXPECT_TRUE(expr_is_global_ref_to(x, s.ctx(), "x"));
  EXPECT_FALSE(expr_is_global_ref_to(x, s.ctx(), "xx"));
  // The right spelling isn't enough: this y resolves to the declaration in the first statement, so
  // it is no global.
  EXPECT_FALSE(expr_is_global_ref_to(y, s.ctx(), "y"));
  EXPECT_EQ(value_type_common(JsType::Num, JsType::Num), JsType::Num);
  EXPECT_EQ(value_type_common(JsType::Num, JsType::Str), std::nullopt);
  // An unknown side makes the common type unknown, even if the other side is known.
  EXPECT_EQ(value_type_common(std::nullopt, JsType::Str), std::nullopt);
  ast::Id id = atom_into_id(Atom("abc"));
  EXPECT_EQ(id.sym, "abc");
  EXPECT_TRUE(id.ctxt.is_empty());
}

TEST(Eval, InternalErrors) {
  Snippet s("1, 2");
  // No source text gives a sequence without expressions, so the tree is broken by hand. A sequence
  // takes its answer from its last expression, and here there is none to read, so the functions
  // below throw.
  s.last_expr().as_seq().exprs.clear();
  EXPECT_THROW(expr_value_type(s.last_expr()), InternalError);
  EXPECT_THROW(expr_cast_to_bool(s.last_expr(), s.ctx()), InternalError);
  EXPECT_THROW(expr_always_string(s.last_expr()), InternalError);
  // The number cast doesn't throw: it answers impure and without a value, as it does for a form it
  // can't evaluate.
  PureValue<double> n = expr_cast_to_number(s.last_expr(), s.ctx());
  EXPECT_FALSE(n.pure);
  EXPECT_FALSE(n.value);
}

TEST(Eval, DeepNesting) {
  // A walk that takes a stack frame per level would risk overflowing the stack at this depth. The
  // parity decides the expected value: !0 is true and !!0 is false, so an even number of negations
  // of 0 gives false. An odd depth would flip it.
  const int depth = 100000;
  std::string text;
  for (int i = 0; i < depth; ++i) text += "!";
  text += "0";
  Snippet s(text);
  ASSERT_TRUE(s.parsed());
  // The comparison holds only for a known false. An empty result isn't equal to false, so giving
  // up at this depth would fail here.
  EXPECT_EQ(expr_as_pure_bool(s.last_expr(), s.ctx()), false);
  EXPECT_EQ(expr_bool_value(s.last_expr(), s.ctx()), false);
  EXPECT_FALSE(expr_may_have_side_effects(s.last_expr(), s.ctx(), Conversions::Free));
  EXPECT_EQ(expr_value_type(s.last_expr()), JsType::Bool);
}

}  // namespace
}  // namespace quarn::utils
