// Trees without any parentheses, as a pass would build them: every kind of
// expression put into every place an expression can stand. The source of each
// tree is written with the expression parenthesised; all parentheses are then
// unwrapped, the fixer runs, and both prints (readable and minified) must
// parse back to the same tree and be accepted by Node.js (TypeScript by the
// TypeScript compiler). Combinations that do not parse even with the
// parentheses (`yield` in an arrow, `await` in a class field) are skipped.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixer/fixer_test_util.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::transforms::testing {
namespace {

// Used twice: js_atoms() makes `a op b` from each operator, and expr_templates() makes a place on
// each side of it. A new operator thus meets all the others as parent, as left operand and as
// right operand.
const char* const kBinaryOps[] = {"==", "!=",  "===", "!==", "<",          "<=", ">", ">=", "<<",
                                  ">>", ">>>", "+",   "-",   "*",          "/",  "%", "|",  "^",
                                  "&",  "||",  "&&",  "in",  "instanceof", "**", "??"};

// Texts of expressions without parentheses around them; put() adds those. That is why `{}` and
// `{a} = b` can be listed as they are: inside a pair they read as an object and an assignment,
// wherever they are put. The `yield` atoms need the generator that the tests write around the
// statement.
std::vector<std::string> js_atoms() {
  std::vector<std::string> atoms = {"a, b",
                                    "a = b",
                                    "a += b",
                                    "[a] = b",
                                    "{a} = b",
                                    "a ||= b",
                                    "a ? b : c",
                                    "() => a",
                                    "async () => a",
                                    "() => {}",
                                    "(p) => ({})",
                                    "x => x",
                                    "yield a",
                                    "yield",
                                    "yield* a",
                                    "await a",
                                    "-a",
                                    "+a",
                                    "!a",
                                    "~a",
                                    "typeof a",
                                    "void a",
                                    "delete a.b",
                                    "++a",
                                    "a++",
                                    "--a.b",
                                    "a.b--",
                                    "a.b",
                                    "a[b]",
                                    "a?.b",
                                    "a?.()",
                                    "a?.b.c",
                                    "a?.[b]",
                                    "a()",
                                    "a.b()",
                                    "new a",
                                    "new a()",
                                    "new a.b()",
                                    "new a.b",
                                    "a``",
                                    "a.b``",
                                    "a()``",
                                    "function () {}",
                                    "function f() {}",
                                    "async function () {}",
                                    "function* () {}",
                                    "class {}",
                                    "class A {}",
                                    "class extends B {}",
                                    "{}",
                                    "{a: 1}",
                                    "[]",
                                    "[a]",
                                    "1",
                                    "1.5",
                                    "\"s\"",
                                    "/r/",
                                    "null",
                                    "true",
                                    "`t`",
                                    "`${a}`",
                                    "this",
                                    "a",
                                    "1n",
                                    "new.target",
                                    "a?.b()",
                                    "a.b?.()"};
  for (const char* op : kBinaryOps) atoms.push_back(std::string("a ") + op + " b");
  return atoms;
}

// Places inside an expression. A template need not parse with each atom or in each statement form:
// `$ = 1` wants something that can be assigned to, and `class extends $ {}` cannot be a statement
// by itself because the class has no name. Such sources are counted as skipped, and the class
// still gets checked after `t = `.
std::vector<std::string> expr_templates() {
  std::vector<std::string> t = {"x = $",
                                "x += $",
                                "x = y = $",
                                "x ||= $",
                                "f($)",
                                "f(a, $)",
                                "f(...$)",
                                "new F($)",
                                "new F(...$)",
                                "[$]",
                                "[...$]",
                                "[, $]",
                                "({k: $})",
                                "({[$]: 1})",
                                "({...$})",
                                "({k = $} = o)",
                                "({[$]: k, ...r} = o)",
                                "({k, ...$.p} = o)",
                                "[k = $] = o",
                                "$.p",
                                "$[p]",
                                "$()",
                                "$(a)",
                                "new $",
                                "new $()",
                                "new $.p()",
                                "new $.p",
                                "new $()()",
                                "$``",
                                "$`${a}`",
                                "$?.p",
                                "$?.()",
                                "$?.[p]",
                                "$.p()",
                                "$.p.q",
                                "$().p",
                                "$.p = 1",
                                "$[0] = 1",
                                "$.p++",
                                "++$.p",
                                "delete $.p",
                                "x?.[$]",
                                "x?.($)",
                                "x?.p($)",
                                "x[$]",
                                "-$",
                                "+$",
                                "!$",
                                "~$",
                                "typeof $",
                                "void $",
                                "await $",
                                "yield $",
                                "yield* $",
                                "$ ? y : z",
                                "x ? $ : z",
                                "x ? y : $",
                                "() => $",
                                "async () => $",
                                "(p = $) => 0",
                                "({p = $}) => 0",
                                "`${$}`",
                                "tag`${$}`",
                                "function g(p = $) {}",
                                "class extends $ {}",
                                "class { k = $ }",
                                "class { [$] = 1 }",
                                "class { static k = $ }",
                                "class { #k = $ }",
                                "class { [$]() {} }",
                                "class { static { $; } }",
                                "x, $",
                                "$, x",
                                "$ = 1",
                                "[$] = o",
                                "({k: $} = o)",
                                "x = $ ? y : z"};
  // Both sides are needed because the rules differ between them: `(a - b) - z` can lose its pair
  // and `z - (a - b)` cannot, while for `**` it is the other way round.
  for (const char* op : kBinaryOps) {
    t.push_back(std::string("$ ") + op + " z");
    t.push_back(std::string("z ") + op + " $");
  }
  return t;
}

// Places that belong to a statement, where its own grammar limits the expression: `in` within the
// first part of a `for` head, a comma after `of`, or a `{` or `function` at the start. The sources
// must be parsed as scripts, since `with` is an error in strict code and modules are strict.
std::vector<std::string> stmt_templates() {
  return {"$;",
          "if ($) {}",
          "if (x) {} else $;",
          "return $;",
          "throw $;",
          "for ($;;) {}",
          "for (var v = $;;) {}",
          "for (let v = $, w;;) {}",
          "for (v = $;;) {}",
          "for (;$;) {}",
          "for (;;$) {}",
          "for (v in $) {}",
          "for (v of $) {}",
          "for (var v of $) {}",
          "for ($ in o) {}",
          "for ($ of o) {}",
          "for await (v of $) {}",
          "while ($) {}",
          "do {} while ($);",
          "switch ($) {}",
          "switch (x) { case $: }",
          "l: $;",
          "var v = $;",
          "let {v = $} = o;",
          "var [v = $] = o;",
          "with ($) {}",
          "try {} catch ({e = $}) {}"};
}

// Gathers results over a whole test. check() adds to it once per source and report() is called
// once at the end, which lets a single node_check call take all the prints.
struct Grid {
  size_t checked = 0;
  size_t skipped = 0;
  std::vector<std::string> failures;
  std::vector<NodeCase> prints;

  // `source` holds the expression in parentheses; `kind` is the Node.js or
  // TypeScript check its prints get.
  void check(const std::string& source, Syntax syntax, bool module, const std::string& kind) {
    Compilation c;
    Compilation::Parsed parsed = c.parse(source, syntax, false, module);
    // Counted, not reported as a failure. The minimum given to report() keeps a parser that
    // rejects too much from passing unnoticed.
    if (!parsed.program) {
      ++skipped;
      return;
    }
    ast::Program tree = std::move(*parsed.program);
    unwrap_all_parens(tree);
    // There are no parentheses left to remove here, but the remover also simplifies sequences, as
    // when `a, 1, 2, b` becomes `a, b`. Running it before the copy puts that change into the
    // expected tree as well.
    run_remover(tree);
    // The copy has to be taken before run_fixer, which changes `tree` in place; taken later, it
    // would compare the fixer's output with itself. Normalising is done on the copy, so the tree
    // that gets printed is left as the passes made it.
    ast::Program expected = ast::clone(tree);
    normalise_for_comparison(expected);
    run_fixer(tree);
    // The fixer has run once and both prints come from the same tree, so each parenthesis it added
    // must suit both styles.
    for (bool minify : {false, true}) {
      std::string printed = c.print(tree, minify);
      // Uses the syntax and the script or module setting of the source, as the same text can read
      // differently under others.
      Compilation::Parsed back = c.parse(printed, syntax, false, module, "printed.js");
      std::string what =
          source + (minify ? " (minified)" : " (readable)") + "\n  printed: " + printed;
      if (!back.program) {
        failures.push_back(what + "\n  does not parse: " + back.error);
        // Without a tree there is nothing to compare, and the print is not passed on to Node.js.
        // The other print of this source still gets its turn.
        continue;
      }
      normalise_for_comparison(*back.program);
      std::string diff = tree_difference(expected, *back.program, minify);
      // There is no `continue` here: a print that parses to a different tree is recorded and still
      // goes on to node_check.
      if (!diff.empty()) failures.push_back(what + "\n  means something else:" + diff);
      // The TypeScript compiler's scanner reads the `>=` of a minified `a<T>==b` as
      // one token; only readable TypeScript goes to it.
      if (!(minify && (kind == "ts" || kind == "tsx")))
        prints.push_back(NodeCase{source, kind, printed, source, ""});
    }
    // Counts sources that parsed, whether or not their prints held up, so `checked` measures how
    // much was covered and not how much succeeded.
    ++checked;
  }

  // Shows the first 40 failures in full, then the total if there are more: with 45 there are 40
  // messages and one that says 45 in all. `at_least` is the least number of sources that must have
  // parsed, without which an empty run would pass.
  void report(size_t at_least) {
    for (size_t i = 0; i < failures.size() && i < 40; ++i) ADD_FAILURE() << failures[i];
    if (failures.size() > 40) ADD_FAILURE() << failures.size() << " failures in all";
    EXPECT_GE(checked, at_least);
    std::printf("checked %zu trees, skipped %zu combinations that do not parse\n", checked,
                skipped);
    // Where Node.js is missing, the comparisons made in check() still stand and only this second
    // opinion is left out.
    if (node_available()) {
      std::string report = node_check(prints);
      EXPECT_EQ(report, "") << "Node.js or TypeScript rejects printed code";
    }
  }
};

// Writes the atom in its own pair of parentheses for each `$` of the template: `x ? $ : z` and `a,
// b` give `x ? (a, b) : z`. The atom's own text is copied without being searched. The pair makes
// the source mean the intended tree, whatever the atom's precedence.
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

// The 92 atoms in 127 expression templates, four sources each, make 46,736 sources, and the 27
// statement templates add 2,484. At least 20,000 of them have to parse.
TEST(FixerGrid, EveryExpressionInEveryPlace) {
  Grid g;
  std::vector<std::string> atoms = js_atoms();
  for (const std::string& tpl : expr_templates()) {
    for (const std::string& atom : atoms) {
      std::string e = put(tpl, atom);
      // The three forms change what stands in front of the expression: the start of a statement,
      // where `{`, `function` and `class` read as something else; the right side of an assignment,
      // where they do not; and an arrow body, where `{` alone would begin a block.
      for (const std::string& stmt : {e + ";", "t = " + e + ";", "t = () => " + e + ";"})
        g.check("async function* G() {\n" + stmt + "\n}", Syntax(), false, "script");
      // After `export default` a leading `function` or `class` reads as a declaration, but `{` is
      // an object. This form has no generator around it, so sources with `yield` are skipped here.
      g.check("export default " + e + ";", Syntax(), true, "module");
    }
  }
  for (const std::string& tpl : stmt_templates())
    for (const std::string& atom : atoms)
      g.check("async function* G() {\n" + put(tpl, atom) + "\n}", Syntax(), false, "script");
  g.report(20000);
}

// Type assertions, `!`, `satisfies` and type arguments, each as the outer and as the inner
// expression, mixed with ordinary operators. 23 atoms in 30 templates and 2 statement forms make
// 1,380 sources; the enum and `export =` forms add 46.
TEST(FixerGrid, TypeScriptWrappers) {
  Grid g;
  std::vector<std::string> atoms = {
      "a as T",    "<T>a",   "a!",     "a satisfies T",  "a as const", "a<T>",      "a as T as U",
      "(a as T)!", "a ?? b", "a == b", "a + b",          "a < b",      "a ? b : c", "() => a",
      "a = b",     "-a",     "{}",     "function () {}", "a, b",       "await a",   "new a",
      "a?.b",      "a?.()"};
  // `$ == z` and `z < $` matter here because `as` and `satisfies` bind as tightly as `<`: looser
  // operators inside them need a pair, and tighter ones do not.
  std::vector<std::string> tpls = {"$ as T",    "<T>$",
                                   "$!",        "$ satisfies T",
                                   "$<T>",      "$.p",
                                   "$()",       "new $()",
                                   "$``",       "-$",
                                   "$ + z",     "z + $",
                                   "$ * z",     "z * $",
                                   "$ == z",    "z == $",
                                   "$ < z",     "z < $",
                                   "$ ? y : z", "$ ** z",
                                   "await $",   "x = $",
                                   "$ = 1",     "$++",
                                   "f($)",      "class extends $ {}",
                                   "[$]",       "$?.p",
                                   "x ?? $",    "$ in o"};
  for (const std::string& tpl : tpls) {
    for (const std::string& atom : atoms) {
      std::string e = put(tpl, atom);
      for (const std::string& stmt : {e + ";", "t = " + e + ";"})
        g.check("async function G() {\n" + stmt + "\n}", ts_syntax(), false, "ts");
    }
  }
  // An enum initialiser and `export =` take an expression but are not expressions themselves, so
  // they cannot go through the statement forms above. `export =` is parsed as a module, the enum
  // as a script.
  for (const std::string& atom : atoms) {
    g.check("enum E { A = " + put("$", atom) + " }", ts_syntax(), false, "ts");
    g.check("export = " + put("$", atom) + ";", ts_syntax(), true, "ts");
  }
  g.report(1000);
}

// The braces of JSX already delimit the expression, yet what may stand in them differs between an
// attribute, a child and a spread. There are 92 atoms in 4 places, so 368 sources. With the kind
// `tsx` the minified prints are parsed and compared but not sent to the TypeScript compiler.
TEST(FixerGrid, JsxContainers) {
  Grid g;
  for (const std::string& atom : js_atoms()) {
    for (const char* tpl : {"<a b={$} />", "<a>{$}</a>", "<a {...$} />", "<a>{...$}</a>"}) {
      std::string e = put(tpl, atom);
      g.check("async function* G() {\nt = " + e + ";\n}", jsx_syntax(), false, "tsx");
    }
  }
  g.report(100);
}

}  // namespace
}  // namespace quarn::transforms::testing
