// What the fixed code computes. Expressions with values are put into places
// with values; the tree loses every parenthesis, the fixer runs, and Node.js
// evaluates the print and the parenthesised source: both must give the same
// value. Trees built by hand (negative literals, nested and one-element
// sequences, which no parse produces) must print as code with the value of
// an equivalent source.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "fixer/fixer_test_util.h"
#include "quarn/common/testing/missing_input.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::transforms::testing {
namespace {

using namespace ast;

// Compares what printed code computes with what its source computes. The first test joins
// templates and atoms through put(), parses the result, strips its parentheses, runs the fixer and
// keeps a readable and a minified print. The second builds trees with the small helpers below,
// hangs each on the right of a parsed assignment and compares the exact minified text as well.
// Both gather their cases first and hand them to node_check() in one call.
constexpr const char* kPrelude =
    "var o = {k: 3, f() { return this.k; }}, v = 1, w = 2, o2 = {}; function f(x) { return x; }\n";

// Puts the atom in parentheses, so the source states the grouping the fixer has to restore: `10 -
// $` with `2 - 3` gives `10 - (2 - 3)`. The atom is appended whole and not scanned again, so a `$`
// inside it stays.
std::string put(const std::string& tpl, const std::string& atom) {
  std::string out;
  for (char ch : tpl) {
    if (ch == '$')
      out += "(" + atom + ")";
    else
      out += ch;
  }
  return out;
}

TEST(FixerValues, EvaluatedPrintsAgreeWithTheirSource) {
  if (!node_available()) QUARN_SKIP_WITHOUT_INPUT() << "Node.js or the npm packages are missing";
  // Some atoms change `v`, which makes repetition visible: `$ - $` with `v++` is 1 - 2, so -1.
  // `(o.f)()` still calls with `o` as receiver and gives 3, while `(0, o.f)()` calls without it,
  // so that sequence may not shrink to its last element.
  const std::vector<std::string> atoms = {
      "2 - 3",    "2 ** 3",   "-2",       "2 * 3",    "1 ? 2 : 3", "0 ? 2 : 3", "4, 5",
      "typeof 1", "void 0",   "2 > 1",    "'k' in o", "1 ?? 2",    "null ?? 2", "0 || 4",
      "3 && 0",   "6 & 3",    "6 | 1",    "5 ^ 1",    "1 << 3",    "-8 >> 1",   "-8 >>> 28",
      "7 % 4",    "8 / 2",    "2 == '2'", "2 === 2",  "o.k",       "o.f()",     "v = 9",
      "v += 2",   "++v",      "v++",      "!0",       "~5",        "+'3'",      "() => 7",
      "[3, 4]",   "o.f",      "-(-2)",    "f(2)",     "`t${1}`",   "1 - 2 - 3", "(0, o.f)()",
      "0, o.f",   "[v] = [9]"};
  // Many places give another value once the grouping is lost: `10 - $` with `2 - 3` is 11, while
  // `10 - 2 - 3` is 5, and `$ ** 2` with `2 ** 3` is 64, while `2 ** 3 ** 2` is 512.
  const std::vector<std::string> templates = {"$ - 10",
                                              "10 - $",
                                              "$ * 2",
                                              "2 * $",
                                              "$ ** 2",
                                              "2 ** $",
                                              "-$",
                                              "!$",
                                              "typeof $",
                                              "$ ? 'y' : 'n'",
                                              "1 ? $ : 0",
                                              "0 ? 0 : $",
                                              "[$]",
                                              "[$][0]",
                                              "$ + '!'",
                                              "'!' + $",
                                              "$ == 2",
                                              "$ < 3",
                                              "$ && 'x'",
                                              "$ || 'x'",
                                              "$ ?? 'x'",
                                              "f($)",
                                              "`${$}`",
                                              "w = $",
                                              "w += $",
                                              "o2[$] = 1, Object.keys(o2)",
                                              "$.length",
                                              "$()",
                                              "new Number($) + 1",
                                              "$, 'x'",
                                              "'x', $",
                                              "$ - $",
                                              "$ - (1 - 2)",
                                              "(1 - 2) - $",
                                              "$ ** (1 + 1)",
                                              "- -$",
                                              "f([0], $)"};
  std::vector<NodeCase> cases;
  size_t skipped = 0;
  // A function's text is its value there, and printing changes its spacing.
  auto stringifies_function = [](const std::string& tpl, const std::string& atom) {
    // These atoms evaluate to functions. `o.f` belongs here because the prelude that defines it is
    // printed as well, so its text changes too. In the `o2[` template that text becomes a property
    // key.
    bool function = atom == "() => 7" || atom == "o.f" || atom == "0, o.f";
    return function && (tpl == "$ + '!'" || tpl == "'!' + $" || tpl == "w += $" ||
                        tpl == "`${$}`" || tpl.starts_with("o2["));
  };
  for (const std::string& tpl : templates) {
    for (const std::string& atom : atoms) {
      if (stringifies_function(tpl, atom)) continue;
      std::string source = std::string(kPrelude) + put(tpl, atom) + ";";
      Compilation c;
      Compilation::Parsed p = c.parse(source);
      if (!p.program) {
        ++skipped;
        continue;
      }
      // Without this step the source's own parentheses would stay in the tree, and the prints
      // would agree even if the fixer did nothing.
      unwrap_all_parens(*p.program);
      run_fixer(*p.program);
      for (bool minify : {false, true})
        cases.push_back(NodeCase{put(tpl, atom), "value", c.print(*p.program, minify), source, ""});
    }
  }
  // 44 atoms in 37 templates are 1628 pairs; 15 function pairs drop out, and two prints of each of
  // the other 1613 make at most 3226 cases. The bound fails the test if a large share of the
  // sources stops parsing.
  EXPECT_GT(cases.size(), 2000u);
  std::printf("evaluated %zu prints, skipped %zu sources that do not parse\n", cases.size(),
              skipped);
  EXPECT_EQ(node_check(cases), "");
}

// ---- trees built by hand

Box<Expr> id(const char* name) {
  return Box<Expr>(Expr(Ident(Span(), SyntaxContext(), Atom(name), false)));
}
Box<Expr> num(double v) {
  // A negative `v` gives a single literal node, where a parse of `-1` gives a unary minus over the
  // literal 1.
  return Box<Expr>(Expr(Lit(Number(Span(), v, None))));
}
Box<Expr> bin(BinaryOp op, Box<Expr> l, Box<Expr> r) {
  return Box<Expr>(Expr(BinExpr(Span(), op, std::move(l), std::move(r))));
}
Box<Expr> unary(UnaryOp op, Box<Expr> e) {
  return Box<Expr>(Expr(UnaryExpr(Span(), op, std::move(e))));
}
Box<Expr> member(Box<Expr> obj, const char* prop) {
  return Box<Expr>(
      Expr(MemberExpr(Span(), std::move(obj), MemberProp(IdentName(Span(), Atom(prop))))));
}
template <class... A>
Box<Expr> call(Box<Expr> callee, A... args) {
  Vec<ExprOrSpread> list;
  (list.push_back(ExprOrSpread(None, std::move(args))), ...);
  return Box<Expr>(
      Expr(CallExpr(Span(), SyntaxContext(), Callee(std::move(callee)), std::move(list), None)));
}
template <class... A>
Box<Expr> seq(A... exprs) {
  // One argument gives a one-element sequence; the arguments keep their order because the fold
  // runs left to right.
  Vec<Box<Expr>> list;
  (list.push_back(std::move(exprs)), ...);
  return Box<Expr>(Expr(SeqExpr(Span(), std::move(list))));
}
Box<Expr> cond(Box<Expr> t, Box<Expr> c, Box<Expr> a) {
  return Box<Expr>(Expr(CondExpr(Span(), std::move(t), std::move(c), std::move(a))));
}
Box<Expr> fn_returning(Box<Expr> value) {
  namespace b = ast::build;
  Stmt ret = b::stmt_return({.arg = Option<Box<Expr>>(std::move(value))});
  Function f = b::function(
      {.body = Option<BlockStmt>(b::block_stmt({.stmts = b::list<Stmt>(std::move(ret))}))});
  return b::expr_fn(Box<Function>(std::move(f)));
}
Box<Expr> arrow_to(Box<Expr> body) {
  namespace b = ast::build;
  // The body is an expression, not a block, so an object literal here needs parentheses or its `{`
  // would open a block.
  return b::expr_arrow(Box<BlockStmtOrExpr>(BlockStmtOrExpr(std::move(body))));
}
Box<Expr> object_k(Box<Expr> value) {
  Vec<PropOrSpread> props;
  props.push_back(PropOrSpread(
      Box<Prop>(Prop(KeyValueProp(PropName(IdentName(Span(), Atom("k"))), std::move(value))))));
  return Box<Expr>(Expr(ObjectLit(Span(), std::move(props))));
}

// `o.f()` is true and `(0, o.f)()` is false, so the value alone shows whether the receiver was
// kept.
constexpr const char* kHandPrelude = "var a = 0, o = {k: 3, f() { return this === o; }};\n";

struct HandCase {
  const char* name;
  // A function rather than a finished tree, so that the nodes are made inside the loop, after the
  // case's Compilation has installed its arena.
  std::function<Box<Expr>()> build;
  const char* printed;  // minified, as the value of `r = ...`
  const char* same_as;  // a source with that value
};

TEST(FixerValues, TreesBuiltByHand) {
  using B = BinaryOp;
  using U = UnaryOp;
  // `-(1 / 0)` may lose its parentheses because `-1/0` is also -Infinity, while `1-(2-3)` is 2 and
  // `1-2-3` is -4. Nested sequences are flattened and lose values without effect, hence `(a,o,4)`
  // without 1 and 2, but the 0 in `(0,o.f)()` has to stay to keep `this` unbound.
  const HandCase cases[] = {
      {"negative literal member", [] { return call(member(num(-1), "toFixed"), num(1)); },
       "(-1).toFixed(1)", "(-1).toFixed(1)"},
      {"negative zero member", [] { return call(member(num(-0.0), "toString")); },
       "(-0).toString()", "(-0).toString()"},
      {"negative literal base of **", [] { return bin(B::Exp, num(-2), num(2)); }, "(-2)**2",
       "(-2) ** 2"},
      {"negative literal on the right of -", [] { return bin(B::Sub, num(1), num(-1)); }, "1- -1",
       "1 - (-1)"},
      {"minus over a literal division", [] { return unary(U::Minus, bin(B::Div, num(1), num(0))); },
       "-1/0", "-(1 / 0)"},
      {"minus over a negative literal division",
       [] { return unary(U::Minus, bin(B::Div, num(-1), num(0))); }, "-(-1/0)", "-(-1 / 0)"},
      {"right-nested subtraction", [] { return bin(B::Sub, num(1), bin(B::Sub, num(2), num(3))); },
       "1-(2-3)", "1 - (2 - 3)"},
      {"left-nested exponent", [] { return bin(B::Exp, bin(B::Exp, num(2), num(3)), num(2)); },
       "(2**3)**2", "(2 ** 3) ** 2"},
      {"one-element sequence", [] { return bin(B::Mul, seq(bin(B::Add, num(1), num(2))), num(3)); },
       "(1+2)*3", "(1 + 2) * 3"},
      {"nested sequences", [] { return seq(id("a"), seq(num(1), num(2)), seq(id("o"), num(4))); },
       "(a,o,4)", "4"},
      {"sequence as callee keeps this unbound",
       [] { return call(seq(num(0), member(id("o"), "f"))); }, "(0,o.f)()", "false"},
      {"function called in a sequence", [] { return seq(call(fn_returning(num(1))), num(2)); },
       "(function(){return 1}(),2)", "2"},
      {"arrow returning an object", [] { return member(call(arrow_to(object_k(num(5)))), "k"); },
       "(()=>({k:5}))().k", "5"},
      {"conditional of sequences",
       [] { return cond(seq(id("a"), num(1)), seq(id("a"), num(2)), seq(id("a"), num(3))); },
       "(a,1)?(a,2):(a,3)", "2"},
      {"object literal member", [] { return member(object_k(num(6)), "k"); }, "({k:6}).k", "6"},
      {"typeof of a sum", [] { return unary(U::TypeOf, bin(B::Add, num(1), num(2))); },
       "typeof(1+2)", "'number'"},
  };
  std::vector<NodeCase> node_cases;
  for (const HandCase& h : cases) {
    Compilation c;
    // `r = 0;` is a placeholder whose right side is swapped out below. It comes last, so
    // body.back() finds it whatever the prelude holds.
    Program p = c.parse_ok(std::string(kHandPrelude) + "r = 0;");
    // The tree of the last statement's value is replaced by the hand-built one.
    Stmt& last = p.as_script().body.back();
    last.as_expr().expr->as_assign().right = h.build();
    run_fixer(p);
    std::string printed = c.print(p, true);
    // Leaves out the prelude by taking what follows the last `;r=`: `...;r=1- -1;` gives `1- -1;`,
    // and the loop below strips the end.
    std::string value_line = printed.substr(printed.rfind(";r=") + 3);
    while (!value_line.empty() && (value_line.back() == '\n' || value_line.back() == ';'))
      value_line.pop_back();
    EXPECT_EQ(value_line, h.printed) << h.name;
    // The added line `r` makes the assigned value the result of the code; its newline also ends
    // the last statement if the print has no semicolon.
    node_cases.push_back(
        NodeCase{h.name, "value", printed + "\nr", std::string(kHandPrelude) + h.same_as, ""});
  }
  if (node_available()) {
    EXPECT_EQ(node_check(node_cases), "");
  }
}

}  // namespace
}  // namespace quarn::transforms::testing
