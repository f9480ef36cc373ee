// Known answers through the pass-test harness: source text -> parenthesis
// remover -> the standard passes after it (the fixer) -> readable and minified
// prints, each parsed again and compared with the tree printed. Every
// parenthesis of the input is gone after the remover, so each one in the
// output was put back by the fixer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixer/fixer_test_util.h"
#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/base/fixer.h"

namespace quarn::transforms::testing {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;
using ast::testing::run_pass_table;

// Scripts or modules as the text shows, so sloppy-mode inputs parse too.
Harness script(Syntax syntax = Syntax()) {
  // StatementStart relies on this setting for a table that holds both `with (a) b`, which is an
  // error in strict code, and `export default` rows.
  Harness h;
  h.syntax = syntax;
  h.module = false;
  return h;
}

// Has the shape run_pass_table asks for: a function from the options to the pass. The rows contain
// no comments, so there is no comment store to pass.
ParenFixer remover(const NoOptions&) {
  return parenthesis_remover(nullptr);
}

// Takes the block off a consequent that holds one statement, as a pass might
// have built the `if`.
struct Unblock : ast::VisitMut {
  // Children come first, so a nested `if` has lost its own block before the outer one is looked
  // at. Blocks in an `else` or in a loop body are left alone; the visit only goes through them.
  void visit_mut_if_stmt(ast::IfStmt& n) override {
    visit_mut_children_with(n, *this);
    // Exactly one statement is required: an empty block has nothing to put in its place, and two
    // statements would not fit where the grammar takes one.
    if (n.cons->is_block() && n.cons->as_block().stmts.size() == 1) {
      // The statement lives inside the block that the assignment replaces. Moving it into a local
      // first keeps it alive while the old consequent is destroyed.
      ast::Stmt only = std::move(n.cons->as_block().stmts[0]);
      *n.cons = std::move(only);
    }
  }
};

// The counterpart of remover() for DanglingElse, which needs trees without a block instead of
// trees without parentheses.
Unblock unblock(const NoOptions&) {
  return Unblock();
}

// A comma ends an argument, an array element, a property value, an initialiser or a default, so a
// sequence there needs its pair: `f((a, b))` passes one argument and `f(a, b)` passes two. Under a
// tighter construct, as in `a + (b, c)` or `await (a, b)`, the reason is precedence.
TEST(FixerTable, SequencesKeepParenthesesWhereACommaWouldSplit) {
  // The rows without parentheses in the output are places whose grammar takes a full expression,
  // comma included: a statement, `a[b, c]`, a template substitution and the right side of `for (x
  // in a, b)`. The right side of `of` takes a single assignment expression, so `for (x of (a, b))`
  // keeps its pair although the two loops look alike.
  const PassRow<> rows[] = {
      {.input = "(a, b);", .readable = "a, b;\n", .minified = "a,b;"},
      {.input = "f((a, b));", .readable = "f((a, b));\n", .minified = "f((a,b));"},
      {.input = "[(a, b)];", .readable = "[\n    (a, b)\n];\n", .minified = "[(a,b)];"},
      {.input = "var x = (a, b);", .readable = "var x = (a, b);\n", .minified = "var x=(a,b);"},
      {.input = "x = (a, b);", .readable = "x = (a, b);\n", .minified = "x=(a,b);"},
      {.input = "({a: (b, c)});",
       .readable = "({\n    a: (b, c)\n});\n",
       .minified = "({a:(b,c)});"},
      {.input = "({[(a, b)]: c});",
       .readable = "({\n    [(a, b)]: c\n});\n",
       .minified = "({[(a,b)]:c});"},
      {.input = "class A { [(a, b)]() {} }",
       .readable = "class A {\n    [(a, b)]() {}\n}\n",
       .minified = "class A{[(a,b)](){}}"},
      {.input = "(a, b) ? (c, d) : (e, f);",
       .readable = "(a, b) ? (c, d) : (e, f);\n",
       .minified = "(a,b)?(c,d):(e,f);"},
      {.input = "for (x of (a, b)) {}",
       .readable = "for (x of (a, b)){}\n",
       .minified = "for(x of(a,b)){}"},
      {.input = "for (x in (a, b)) {}",
       .readable = "for(x in a, b){}\n",
       .minified = "for(x in a,b){}"},
      {.input = "function f(a = (b, c)) {}",
       .readable = "function f(a = (b, c)) {}\n",
       .minified = "function f(a=(b,c)){}"},
      {.input = "var {a = (b, c)} = d;",
       .readable = "var { a = (b, c) } = d;\n",
       .minified = "var{a=(b,c)}=d;"},
      {.input = "x = a ? b : (c, d);",
       .readable = "x = a ? b : (c, d);\n",
       .minified = "x=a?b:(c,d);"},
      {.input = "f(...(a, b));", .readable = "f(...(a, b));\n", .minified = "f(...(a,b));"},
      {.input = "async function f() { await (a, b); }",
       .readable = "async function f() {\n    await (a, b);\n}\n",
       .minified = "async function f(){await (a,b)}"},
      {.input = "function* g() { yield (a, b); }",
       .readable = "function* g() {\n    yield (a, b);\n}\n",
       .minified = "function*g(){yield(a,b)}"},
      {.input = "a[(b, c)];", .readable = "a[b, c];\n", .minified = "a[b,c];"},
      {.input = "`${(a, b)}`;", .readable = "`${a, b}`;\n", .minified = "`${a,b}`;"},
      {.input = "x = () => (a, b);", .readable = "x = ()=>(a, b);\n", .minified = "x=()=>(a,b);"},
      {.input = "(a, b).c;", .readable = "(a, b).c;\n", .minified = "(a,b).c;"},
      {.input = "(a, b)();", .readable = "(a, b)();\n", .minified = "(a,b)();"},
      {.input = "a + (b, c);", .readable = "a + (b, c);\n", .minified = "a+(b,c);"},
      {.input = "class A { x = (a, b); }",
       .readable = "class A {\n    x = (a, b);\n}\n",
       .minified = "class A{x=(a,b)}"},
  };
  run_pass_table(script(), rows, remover);
}

// Values with no effect are dropped from the middle of a sequence and nested sequences are joined,
// while the order of the remaining effects stays: `(a, (b, c), d)` becomes `(a, b, c, d)`, and
// `(a, (1, 2), d)` becomes `(a, d)`. A function that is not called counts as such a value.
TEST(FixerTable, SequenceNormalisation) {
  // The leading `0` of `(0, a.b)()` must stay: as `a.b()` the call would get `a` as its `this`.
  // Likewise `(0, eval)('x')` runs in the global scope and `eval('x')` in the local one. One value
  // is enough for that, so `(1, 2, a.b)()` keeps the `1`, and `void 0` is written as `0`.
  const PassRow<> rows[] = {
      {.input = "(a, 1, 2, b);", .readable = "a, b;\n", .minified = "a,b;"},
      {.input = "(0, a.b)();", .readable = "(0, a.b)();\n", .minified = "(0,a.b)();"},
      {.input = "(1, 2, a.b)();", .readable = "(1, a.b)();\n", .minified = "(1,a.b)();"},
      {.input = "(0, eval)('x');", .readable = "(0, eval)('x');\n", .minified = "(0,eval)(\"x\");"},
      {.input = "(void 0, a.b)();", .readable = "(0, a.b)();\n", .minified = "(0,a.b)();"},
      {.input = "x = (a, (b, c), d);",
       .readable = "x = (a, b, c, d);\n",
       .minified = "x=(a,b,c,d);"},
      {.input = "x = (a, (1, 2), d);", .readable = "x = (a, d);\n", .minified = "x=(a,d);"},
      {.input = "x = (a, function () {}, () => 1, b);",
       .readable = "x = (a, b);\n",
       .minified = "x=(a,b);"},
      {.input = "(void f(), g());", .readable = "f(), g();\n", .minified = "f(),g();"},
      {.input = "x = (a, (b, c));", .readable = "x = (a, b, c);\n", .minified = "x=(a,b,c);"},
      {.input = "(void function () {}(), b);",
       .readable = "(function() {})(), b;\n",
       .minified = "(function(){})(),b;"},
  };
  // The last row joins two rules. The `void` goes because its result is discarded, which leaves
  // `function` at the start of the statement, so the function then needs a pair it did not have in
  // the input.
  run_pass_table(script(), rows, remover);
}

// At the start of a statement `{` opens a block, and `function` and `class` begin declarations, so
// an expression that starts with one of them needs a pair. The start is what counts, not the kind
// of the whole expression: in `({}) + 1` and `({}).a = 1` the object is the leftmost piece.
TEST(FixerTable, StatementStart) {
  // The pair goes around that leftmost piece and not the whole: `((function () {})() + 1)` becomes
  // `(function() {})() + 1`. A destructuring assignment is the exception, as `({a}) = b` is not a
  // valid target, so `({ a } = b)` is wrapped entire. After `x = ` or inside an argument nothing
  // is at the start, and `function() {}()` stays bare.
  const PassRow<> rows[] = {
      {.input = "({});", .readable = "({});\n", .minified = "({});"},
      {.input = "(function () {});",
       .readable = "(function() {});\n",
       .minified = "(function(){});"},
      {.input = "(class {});", .readable = "(class {\n});\n", .minified = "(class{});"},
      {.input = "({a} = b);", .readable = "({ a } = b);\n", .minified = "({a}=b);"},
      {.input = "[a] = b;", .readable = "[a] = b;\n", .minified = "[a]=b;"},
      {.input = "({}).a;", .readable = "({}).a;\n", .minified = "({}).a;"},
      {.input = "({}).a = 1;", .readable = "({}).a = 1;\n", .minified = "({}).a=1;"},
      {.input = "({}) + 1;", .readable = "({}) + 1;\n", .minified = "({})+1;"},
      {.input = "({}) ? a : b;", .readable = "({}) ? a : b;\n", .minified = "({})?a:b;"},
      {.input = "({})();", .readable = "({})();\n", .minified = "({})();"},
      {.input = "({})``;", .readable = "({})``;\n", .minified = "({})``;"},
      {.input = "(class {})();", .readable = "(class {\n})();\n", .minified = "(class{})();"},
      {.input = "(class {}).a;", .readable = "(class {\n}).a;\n", .minified = "(class{}).a;"},
      {.input = "(function () {})();",
       .readable = "(function() {})();\n",
       .minified = "(function(){})();"},
      {.input = "(function () {}).call(this);",
       .readable = "(function() {}).call(this);\n",
       .minified = "(function(){}).call(this);"},
      {.input = "((function () {})() + 1);",
       .readable = "(function() {})() + 1;\n",
       .minified = "(function(){})()+1;"},
      {.input = "({}), a;", .readable = "({}), a;\n", .minified = "({}),a;"},
      {.input = "(function () {})(), a;",
       .readable = "(function() {})(), a;\n",
       .minified = "(function(){})(),a;"},
      {.input = "x = function () {}();",
       .readable = "x = function() {}();\n",
       .minified = "x=function(){}();"},
      {.input = "f(function () {}());",
       .readable = "f(function() {}());\n",
       .minified = "f(function(){}());"},
      {.input = "(async function () {})();",
       .readable = "(async function() {})();\n",
       .minified = "(async function(){})();"},
      {.input = "(() => {})();", .readable = "(()=>{})();\n", .minified = "(()=>{})();"},
      {.input = "export default (function f() {});",
       .readable = "export default (function f() {});\n",
       .minified = "export default(function f(){});"},
      {.input = "export default (class A {});",
       .readable = "export default (class A {\n});\n",
       .minified = "export default(class A{});"},
      {.input = "export default (a, b);",
       .readable = "export default (a, b);\n",
       .minified = "export default(a,b);"},
      {.input = "export default ({});",
       .readable = "export default {};\n",
       .minified = "export default{};"},
      {.input = "export default (function () {})();",
       .readable = "export default (function() {})();\n",
       .minified = "export default(function(){})();"},
      {.input = "x = () => ({});", .readable = "x = ()=>({});\n", .minified = "x=()=>({});"},
      {.input = "x = () => ({}).a;", .readable = "x = ()=>({}).a;\n", .minified = "x=()=>({}).a;"},
      {.input = "x = () => ({a} = b);",
       .readable = "x = ()=>({ a } = b);\n",
       .minified = "x=()=>({a}=b);"},
      {.input = "x = () => (function () {});",
       .readable = "x = ()=>function() {};\n",
       .minified = "x=()=>function(){};"},
      // Without them a string statement at the start of a body reads as a directive.
      {.input = "(\"use strict\"); with (a) b;",
       .readable = "(\"use strict\");\nwith (a)b;\n",
       .minified = "(\"use strict\");with(a)b;"},
      {.input = "function f() { (('use strict')); return this; }",
       .readable = "function f() {\n    ('use strict');\n    return this;\n}\n",
       .minified = "function f(){(\"use strict\");return this}"},
  };
  // Two neighbours of the statement start have lists of their own. After `export default`,
  // `function` and `class` need the pair but `{` does not, and a sequence does. In an arrow body
  // `{` needs it, while `()=>function() {}` is fine. As a directive, `"use strict"` would make the
  // `with` in its row a syntax error and change `this` in the function row.
  run_pass_table(script(), rows, remover);
}

// `new` takes the first argument list it meets. Without its pair `new (a())()` would read as `new
// a()()`, which constructs `a` and calls the result; the row `(new a())()` prints just that. For
// `new (a().b)()` a pair around the inner call is enough, giving `new (a()).b()`. The minified
// print also drops an empty argument list at the end.
TEST(FixerTable, MembersCallsAndNew) {
  // Parentheses end an optional chain. With `a` undefined, `a?.b.c` gives undefined because the
  // rest is skipped, but `(a?.b).c` goes on to read `c` of undefined and throws, so the pair
  // carries meaning and must stay. In `(a?.b)?.c` the next link is optional as well, both forms
  // give undefined, and the pair goes.
  const PassRow<> rows[] = {
      {.input = "new (a())();", .readable = "new (a())();\n", .minified = "new(a());"},
      {.input = "new (a().b)();", .readable = "new (a()).b();\n", .minified = "new(a()).b;"},
      {.input = "new (a.b().c)();", .readable = "new (a.b()).c();\n", .minified = "new(a.b()).c;"},
      {.input = "new (a.b)();", .readable = "new a.b();\n", .minified = "new a.b;"},
      {.input = "new (a ? b : c)();",
       .readable = "new (a ? b : c)();\n",
       .minified = "new(a?b:c);"},
      {.input = "new (function () {}())();",
       .readable = "new (function() {}())();\n",
       .minified = "new(function(){}());"},
      {.input = "(new a).b;", .readable = "(new a).b;\n", .minified = "(new a).b;"},
      {.input = "(new a)();", .readable = "(new a)();\n", .minified = "(new a)();"},
      {.input = "new (new a)();", .readable = "new (new a)();\n", .minified = "new(new a);"},
      {.input = "(new a())();", .readable = "new a()();\n", .minified = "new a()();"},
      {.input = "(a()).b;", .readable = "a().b;\n", .minified = "a().b;"},
      {.input = "(-1).x;", .readable = "(-1).x;\n", .minified = "(-1).x;"},
      {.input = "(a = b).c;", .readable = "(a = b).c;\n", .minified = "(a=b).c;"},
      {.input = "(a = b)();", .readable = "(a = b)();\n", .minified = "(a=b)();"},
      {.input = "(a ? b : c)();", .readable = "(a ? b : c)();\n", .minified = "(a?b:c)();"},
      {.input = "(a + b)();", .readable = "(a + b)();\n", .minified = "(a+b)();"},
      {.input = "(a + b).c;", .readable = "(a + b).c;\n", .minified = "(a+b).c;"},
      {.input = "(typeof a)();", .readable = "(typeof a)();\n", .minified = "(typeof a)();"},
      {.input = "(a++).b;", .readable = "(a++).b;\n", .minified = "(a++).b;"},
      {.input = "(a?.b).c;", .readable = "(a?.b).c;\n", .minified = "(a?.b).c;"},
      {.input = "(a?.b)();", .readable = "(a?.b)();\n", .minified = "(a?.b)();"},
      {.input = "(a?.b.c).d;", .readable = "(a?.b.c).d;\n", .minified = "(a?.b.c).d;"},
      {.input = "a?.b.c;", .readable = "a?.b.c;\n", .minified = "a?.b.c;"},
      {.input = "(x?.y).z?.w;", .readable = "(x?.y).z?.w;\n", .minified = "(x?.y).z?.w;"},
      {.input = "(x?.y).z?.();", .readable = "(x?.y).z?.();\n", .minified = "(x?.y).z?.();"},
      {.input = "(a?.b)()?.c;", .readable = "(a?.b)()?.c;\n", .minified = "(a?.b)()?.c;"},
      {.input = "a?.[(b?.c).d];", .readable = "a?.[(b?.c).d];\n", .minified = "a?.[(b?.c).d];"},
      {.input = "(a?.b)?.c;", .readable = "a?.b?.c;\n", .minified = "a?.b?.c;"},
      {.input = "(a.b)();", .readable = "a.b();\n", .minified = "a.b();"},
      {.input = "(null)();", .readable = "(null)();\n", .minified = "(null)();"},
      {.input = "(/a/)();", .readable = "(/a/)();\n", .minified = "(/a/)();"},
      {.input = "('a')();", .readable = "'a'();\n", .minified = "\"a\"();"},
      {.input = "(() => a).b;", .readable = "(()=>a).b;\n", .minified = "(()=>a).b;"},
      {.input = "(a, b)``;", .readable = "(a, b)``;\n", .minified = "(a,b)``;"},
      {.input = "(a ? b : c)``;", .readable = "(a ? b : c)``;\n", .minified = "(a?b:c)``;"},
      {.input = "(new a)``;", .readable = "(new a)``;\n", .minified = "(new a)``;"},
      {.input = "new (a()``)();", .readable = "new (a())``();\n", .minified = "new(a())``;"},
      {.input = "new (() => {})();", .readable = "new (()=>{})();\n", .minified = "new(()=>{});"},
      {.input = "new (a?.b)();", .readable = "new (a?.b)();\n", .minified = "new(a?.b);"},
      {.input = "function* g() { f((yield)); [(yield)]; new f((yield)); }",
       .readable = "function* g() {\n    f((yield));\n    [\n        (yield)\n    ];\n    new "
                   "f((yield));\n}\n",
       .minified = "function*g(){f((yield));[(yield)];new f((yield))}"},
      {.input = "async function f() { (await a)(); (await a).b; (await a)``; }",
       .readable =
           "async function f() {\n    (await a)();\n    (await a).b;\n    (await a)``;\n}\n",
       .minified = "async function f(){(await a)();(await a).b;(await a)``}"},
  };
  // A pair around a plain member expression changes nothing, since `(a.b)()` still passes `a` as
  // `this`. Operators, assignments, conditionals, arrows and `await` bind more loosely than `.`, a
  // call or a template tag and keep theirs. Some answers go beyond what the grammar asks, such as
  // `f((yield))` and `(null)()`, and are fixed here as the expected text.
  run_pass_table(script(), rows, remover);
}

TEST(FixerTable, BinaryPrecedence) {
  const PassRow<> rows[] = {
      {.input = "(a ** b) ** c;", .readable = "(a ** b) ** c;\n", .minified = "(a**b)**c;"},
      {.input = "a ** (b ** c);", .readable = "a ** b ** c;\n", .minified = "a**b**c;"},
      {.input = "(-a) ** b;", .readable = "(-a) ** b;\n", .minified = "(-a)**b;"},
      {.input = "(typeof a) ** b;", .readable = "(typeof a) ** b;\n", .minified = "(typeof a)**b;"},
      {.input = "async function f() { (await a) ** b; }",
       .readable = "async function f() {\n    (await a) ** b;\n}\n",
       .minified = "async function f(){(await a)**b}"},
      {.input = "(a || b) ?\? c;", .readable = "(a || b) ?\? c;\n", .minified = "(a||b)?\?c;"},
      {.input = "(a && b) ?\? c;", .readable = "(a && b) ?\? c;\n", .minified = "(a&&b)?\?c;"},
      {.input = "a ?\? (b && c);", .readable = "a ?\? (b && c);\n", .minified = "a?\?(b&&c);"},
      {.input = "a ?\? (b || c);", .readable = "a ?\? (b || c);\n", .minified = "a?\?(b||c);"},
      {.input = "(a ?\? b) || c;", .readable = "(a ?\? b) || c;\n", .minified = "(a?\?b)||c;"},
      {.input = "a || (b ?\? c);", .readable = "a || (b ?\? c);\n", .minified = "a||(b?\?c);"},
      {.input = "(a ?\? b) ?\? c;", .readable = "a ?\? b ?\? c;\n", .minified = "a?\?b?\?c;"},
      {.input = "a ?\? (b ?\? c);", .readable = "a ?\? b ?\? c;\n", .minified = "a?\?b?\?c;"},
      {.input = "a - (b - c);", .readable = "a - (b - c);\n", .minified = "a-(b-c);"},
      {.input = "a + (b + c);", .readable = "a + (b + c);\n", .minified = "a+(b+c);"},
      {.input = "a * (b * c);", .readable = "a * (b * c);\n", .minified = "a*(b*c);"},
      {.input = "(a - b) - c;", .readable = "a - b - c;\n", .minified = "a-b-c;"},
      {.input = "a || (b || c);", .readable = "a || b || c;\n", .minified = "a||b||c;"},
      {.input = "a && (b && c);", .readable = "a && b && c;\n", .minified = "a&&b&&c;"},
      {.input = "(a + b) * c;", .readable = "(a + b) * c;\n", .minified = "(a+b)*c;"},
      {.input = "a * (b + c);", .readable = "a * (b + c);\n", .minified = "a*(b+c);"},
      {.input = "a + (b * c);", .readable = "a + b * c;\n", .minified = "a+b*c;"},
      {.input = "a == (b != c);", .readable = "a == (b != c);\n", .minified = "a==(b!=c);"},
      {.input = "a < (b in c);", .readable = "a < (b in c);\n", .minified = "a<(b in c);"},
      {.input = "(a || b) && c;", .readable = "(a || b) && c;\n", .minified = "(a||b)&&c;"},
      {.input = "a || (b && c);", .readable = "a || b && c;\n", .minified = "a||b&&c;"},
      {.input = "(a = b) || c;", .readable = "(a = b) || c;\n", .minified = "(a=b)||c;"},
      {.input = "a || (b = c);", .readable = "a || (b = c);\n", .minified = "a||(b=c);"},
      {.input = "a++ || (b = c);", .readable = "a++ || (b = c);\n", .minified = "a++||(b=c);"},
      {.input = "a + (b ? c : d);", .readable = "a + (b ? c : d);\n", .minified = "a+(b?c:d);"},
      {.input = "(a ? b : c) + d;", .readable = "(a ? b : c) + d;\n", .minified = "(a?b:c)+d;"},
      {.input = "a + (() => b);", .readable = "a + (()=>b);\n", .minified = "a+(()=>b);"},
      {.input = "(() => a) + b;", .readable = "(()=>a) + b;\n", .minified = "(()=>a)+b;"},
      {.input = "-(1 / 0);", .readable = "-1 / 0;\n", .minified = "-1/0;"},
      {.input = "-(2 * 3);", .readable = "-2 * 3;\n", .minified = "-2*3;"},
      {.input = "-(a / 0);", .readable = "-(a / 0);\n", .minified = "-(a/0);"},
      {.input = "-(a + b);", .readable = "-(a + b);\n", .minified = "-(a+b);"},
      {.input = "!(a = b);", .readable = "!(a = b);\n", .minified = "!(a=b);"},
      {.input = "typeof (() => a);", .readable = "typeof (()=>a);\n", .minified = "typeof(()=>a);"},
      {.input = "(void 0) + 1;", .readable = "(void 0) + 1;\n", .minified = "(void 0)+1;"},
      {.input = "(void 0) == a;", .readable = "void 0 == a;\n", .minified = "void 0==a;"},
      {.input = "(delete a.b) == c;",
       .readable = "(delete a.b) == c;\n",
       .minified = "(delete a.b)==c;"},
      {.input = "({}) instanceof a;",
       .readable = "({}) instanceof a;\n",
       .minified = "({})instanceof a;"},
      {.input = "x = {} == a;", .readable = "x = ({}) == a;\n", .minified = "x=({})==a;"},
      {.input = "a < b;", .readable = "a < b;\n", .minified = "a<b;"},
      {.input = "1 < a++;", .readable = "1 < a++;\n", .minified = "1<a++;"},
  };
  // `a || (b || c)` can be regrouped because the value and the order of evaluation stay the same.
  // `a + (b + c)` cannot: `1 + (2 + "3")` is "123" but `1 + 2 + "3"` is "33". With `*` the
  // rounding may differ. A minus before a product or quotient of two number literals loses the
  // pair, as -(2 * 3) and -2 * 3 are both -6; with a name in it, `-(a / 0)` keeps it.
  run_pass_table(script(), rows, remover);
}

// In the first part of a `for` head a bare `in` would be taken for the `in` of a `for (x in y)`
// loop, so the operator needs a pair there, also when it is only part of a larger expression, as
// in `(a in b) || c`. The condition of the loop has no such limit.
TEST(FixerTable, ForHeadsAndTheInOperator) {
  // Brackets and function bodies lift the limit, so `[a in b]` and `function() { return a in b }`
  // have no pair. An arrow with an expression body does not lift it: `()=>(a in b)` keeps one. The
  // grammar also forbids `for (async of`, which looks like the start of an arrow function, but
  // allows it after `for await`.
  const PassRow<> rows[] = {
      {.input = "for (var x = ('a' in b);;) {}",
       .readable = "for(var x = ('a' in b);;){}\n",
       .minified = "for(var x=(\"a\"in b);;){}"},
      {.input = "for (x = ('a' in b);;) {}",
       .readable = "for(x = ('a' in b);;){}\n",
       .minified = "for(x=(\"a\"in b);;){}"},
      {.input = "for (('a' in b);;) {}",
       .readable = "for(('a' in b);;){}\n",
       .minified = "for((\"a\"in b);;){}"},
      {.input = "for (var x = (a in b) || c;;) {}",
       .readable = "for(var x = (a in b) || c;;){}\n",
       .minified = "for(var x=(a in b)||c;;){}"},
      {.input = "for (var f = function () { return a in b; };;) {}",
       .readable = "for(var f = function() {\n    return a in b;\n};;){}\n",
       .minified = "for(var f=function(){return a in b};;){}"},
      {.input = "for (var f = () => (a in b);;) {}",
       .readable = "for(var f = ()=>(a in b);;){}\n",
       .minified = "for(var f=()=>(a in b);;){}"},
      {.input = "for (var x = [a in b];;) {}",
       .readable = "for(var x = [\n    a in b\n];;){}\n",
       .minified = "for(var x=[a in b];;){}"},
      {.input = "for (;a in b;) {}",
       .readable = "for(; a in b;){}\n",
       .minified = "for(;a in b;){}"},
      {.input = "x = a in b;", .readable = "x = a in b;\n", .minified = "x=a in b;"},
      {.input = "for ((async) of x) {}",
       .readable = "for ((async) of x){}\n",
       .minified = "for((async)of x){}"},
      {.input = "async function f() { for await (async of x) {} }",
       .readable = "async function f() {\n    for await (async of x){}\n}\n",
       .minified = "async function f(){for await(async of x){}}"},
      {.input = "for (x of (await y)) {}",
       .readable = "for (x of (await y)){}\n",
       .minified = "for(x of(await y)){}"},
  };
  run_pass_table(script(), rows, remover);
}

// A plain name or member as a target needs no pair, at the top or within a pattern. Assignment
// groups to the right, so `a = (b = c)` becomes `a = b = c`. A default value inside a pattern ends
// at a comma, like an initialiser, and so keeps the pair around `(1, 2)`.
TEST(FixerTable, AssignmentsAndPatterns) {
  // An arrow body that assigns to an array pattern keeps its pair too, although `[` does not have
  // the trouble that `{` has there: the expected text is `()=>([a] = b)`.
  const PassRow<> rows[] = {
      {.input = "(a) = 1;", .readable = "a = 1;\n", .minified = "a=1;"},
      {.input = "((a.b)) = 1;", .readable = "a.b = 1;\n", .minified = "a.b=1;"},
      {.input = "[(a)] = b;", .readable = "[a] = b;\n", .minified = "[a]=b;"},
      {.input = "({x: (y)} = z);", .readable = "({ x: y } = z);\n", .minified = "({x:y}=z);"},
      {.input = "a = (b = c);", .readable = "a = b = c;\n", .minified = "a=b=c;"},
      {.input = "a = b = (c, d);", .readable = "a = b = (c, d);\n", .minified = "a=b=(c,d);"},
      {.input = "x = () => ([a] = b);",
       .readable = "x = ()=>([a] = b);\n",
       .minified = "x=()=>([a]=b);"},
      {.input = "({a = (1, 2)} = b);",
       .readable = "({ a = (1, 2) } = b);\n",
       .minified = "({a=(1,2)}=b);"},
      {.input = "[a = (1, 2)] = b;", .readable = "[a = (1, 2)] = b;\n", .minified = "[a=(1,2)]=b;"},
      // An argument that assigns to a pattern keeps its parentheses, which
      // V8 asks for after an array literal or a compound assignment.
      {.input = "g([0], ([y] = [1]));",
       .readable = "g([\n    0\n], ([y] = [\n    1\n]));\n",
       .minified = "g([0],([y]=[1]));"},
      {.input = "new g(a += 1, ({y} = z), ...([w] = v)); g?.(x, ([y] = z));",
       .readable = "new g(a += 1, ({ y } = z), ...([w] = v));\ng?.(x, ([y] = z));\n",
       .minified = "new g(a+=1,({y}=z),...([w]=v));g?.(x,([y]=z));"},
  };
  run_pass_table(script(), rows, remover);
}

// What follows `extends` has to be at least as tight as a member access or a call. So `a.b` and
// `f()` stand bare, while a sequence, a conditional, an arrow and a sum need a pair. Stray
// semicolons between members vanish. A static block holds ordinary statements, so the sequence in
// it loses its pair.
TEST(FixerTable, ClassesAndDecorators) {
  const PassRow<> rows[] = {
      {.input = "class A { ; a() {} ; ; }",
       .readable = "class A {\n    a() {}\n}\n",
       .minified = "class A{a(){}}"},
      {.input = "class A extends (a, b) {}",
       .readable = "class A extends (a, b) {\n}\n",
       .minified = "class A extends(a,b){}"},
      {.input = "class A extends (a ? b : c) {}",
       .readable = "class A extends (a ? b : c) {\n}\n",
       .minified = "class A extends(a?b:c){}"},
      {.input = "class A extends (() => {}) {}",
       .readable = "class A extends (()=>{}) {\n}\n",
       .minified = "class A extends(()=>{}){}"},
      {.input = "class A extends (a.b) {}",
       .readable = "class A extends a.b {\n}\n",
       .minified = "class A extends a.b{}"},
      {.input = "class A extends (f()) {}",
       .readable = "class A extends f() {\n}\n",
       .minified = "class A extends f(){}"},
      {.input = "x = class extends (a + b) {};",
       .readable = "x = class extends (a + b) {\n};\n",
       .minified = "x=class extends(a+b){};"},
      {.input = "class A { static { (a, b); } }",
       .readable = "class A {\n    static{\n        a, b;\n    }\n}\n",
       .minified = "class A{static{a,b}}"},
  };
  run_pass_table(script(), rows, remover);
  // A class's decorators are fixed as its members' are.
  const PassRow<> decorated[] = {
      {.input = "@(a.b) class A { @(c.d) m() {} }",
       .readable = "@a.b\nclass A {\n    @c.d\n    m() {}\n}\n",
       .minified = "@a.b\nclass A{@c.d\nm(){}}"},
      {.input = "@(a ? b : c) class A { @(a ? b : c) m() {} }",
       .readable = "@(a ? b : c)\nclass A {\n    @(a ? b : c)\n    m() {}\n}\n",
       .minified = "@(a?b:c)\nclass A{@(a?b:c)\nm(){}}"},
      {.input = "@f((a, b)) class A { @f((a, b)) m() {} }",
       .readable = "@f((a, b))\nclass A {\n    @f((a, b))\n    m() {}\n}\n",
       .minified = "@f((a,b))\nclass A{@f((a,b))\nm(){}}"},
  };
  // Decorators have to be switched on in the syntax, so these rows run under a second harness and
  // the table above is parsed with the default one. A decorator may be a dotted name or a call of
  // one without a pair, as in `@a.b` and `@f((a, b))`; other expressions need it, as in `@(a ? b :
  // c)`.
  EsSyntax es;
  es.decorators = true;
  run_pass_table(script(Syntax::make_es(es)), decorated, remover);
}

// The consequent loses its block first, as a pass might have built it.
TEST(FixerTable, DanglingElse) {
  // An `else` belongs to the nearest `if` that can take it. Without the block, `if (a) if (b) c;
  // else d;` would run `d` when `a` holds and `b` does not, instead of when `a` fails. The braces
  // in the expected texts are put there by the fixer, since Unblock has taken the original ones
  // off.
  const PassRow<> rows[] = {
      {.input = "if (a) { if (b) c; } else d;",
       .readable = "if (a) {\n    if (b) c;\n} else d;\n",
       .minified = "if(a){if(b)c}else d;"},
      {.input = "if (a) { l: if (b) c; } else d;",
       .readable = "if (a) {\n    l: if (b) c;\n} else d;\n",
       .minified = "if(a){l:if(b)c}else d;"},
      {.input = "if (a) { while (x) if (b) c; } else d;",
       .readable = "if (a) {\n    while(x)if (b) c;\n} else d;\n",
       .minified = "if(a){while(x)if(b)c}else d;"},
      {.input = "if (a) { for (;;) if (b) c; } else d;",
       .readable = "if (a) {\n    for(;;)if (b) c;\n} else d;\n",
       .minified = "if(a){for(;;)if(b)c}else d;"},
      {.input = "if (a) { for (x in y) if (b) c; } else d;",
       .readable = "if (a) {\n    for(x in y)if (b) c;\n} else d;\n",
       .minified = "if(a){for(x in y)if(b)c}else d;"},
      {.input = "if (a) { for (x of y) if (b) c; } else d;",
       .readable = "if (a) {\n    for (x of y)if (b) c;\n} else d;\n",
       .minified = "if(a){for(x of y)if(b)c}else d;"},
      {.input = "if (a) { with (x) if (b) c; } else d;",
       .readable = "if (a) {\n    with (x)if (b) c;\n} else d;\n",
       .minified = "if(a){with(x)if(b)c}else d;"},
      {.input = "if (a) { if (b) c; else if (e) f; } else d;",
       .readable = "if (a) {\n    if (b) c;\n    else if (e) f;\n} else d;\n",
       .minified = "if(a){if(b)c;else if(e)f}else d;"},
      {.input = "if (a) { if (b) c; else f; } else d;",
       .readable = "if (a) if (b) c;\nelse f;\nelse d;\n",
       .minified = "if(a)if(b)c;else f;else d;"},
      {.input = "if (a) { do if (b) c; while (x) } else d;",
       .readable = "if (a) do if (b) c;\nwhile (x);\nelse d;\n",
       .minified = "if(a)do if(b)c;while(x);else d;"},
      {.input = "if (a) { if (b) c; }",
       .readable = "if (a) {\n    if (b) c;\n}\n",
       .minified = "if(a){if(b)c}"},
  };
  // The open `if` may sit at the end of a label, a loop, a `with` or an `else if` chain, and the
  // block is needed in each case. An inner `if` with its own `else`, or a `do` loop closed by its
  // `while`, cannot take another `else`, so those two rows have no block. The last row gets one
  // although its outer `if` has no `else`.
  run_pass_table(script(), rows, unblock);
}

// `as` binds like `<`. A sum is tighter and needs no pair, as in `a + b as T`, while `(a == b) as
// T` needs one. As an operand the order turns round: `a == b as T` is fine and `a * (b as T)` is
// not. The postfix `!` is as tight as a member access, so `(a!).b` becomes `a!.b`, but `(a + b)!`
// stays.
TEST(FixerTable, TypeScriptWrappers) {
  // `<T>a` is a prefix: without the pair, `<T>a.b` would apply the type to `a.b` and not to `a`.
  // An object at the start of a statement still needs its pair when `as` or `!` follows. The enum
  // initialiser ends at a comma, as the next member begins there.
  const PassRow<> rows[] = {
      {.input = "(a as T).b;", .readable = "(a as T).b;\n", .minified = "(a as T).b;"},
      {.input = "(a as T)();", .readable = "(a as T)();\n", .minified = "(a as T)();"},
      {.input = "(<T>a).b;", .readable = "(<T>a).b;\n", .minified = "(<T>a).b;"},
      {.input = "(a!).b;", .readable = "a!.b;\n", .minified = "a!.b;"},
      {.input = "(a + b)!;", .readable = "(a + b)!;\n", .minified = "(a+b)!;"},
      {.input = "(a, b) as T;", .readable = "(a, b) as T;\n", .minified = "(a,b) as T;"},
      {.input = "(a == b) as T;", .readable = "(a == b) as T;\n", .minified = "(a==b) as T;"},
      {.input = "(a + b) as T;", .readable = "a + b as T;\n", .minified = "a+b as T;"},
      {.input = "a * (b as T);", .readable = "a * (b as T);\n", .minified = "a*(b as T);"},
      {.input = "a == (b as T);", .readable = "a == b as T;\n", .minified = "a==b as T;"},
      {.input = "(a as any) = 1;", .readable = "(a as any) = 1;\n", .minified = "(a as any)=1;"},
      {.input = "({}) as T;", .readable = "({}) as T;\n", .minified = "({}) as T;"},
      {.input = "({})!;", .readable = "({})!;\n", .minified = "({})!;"},
      {.input = "x = (a, b)!;", .readable = "x = (a, b)!;\n", .minified = "x=(a,b)!;"},
      {.input = "enum E { A = (1, 2) }",
       .readable = "enum E {\n    A = (1, 2)\n}\n",
       .minified = "enum E{A=(1,2)}"},
      {.input = "-(a as T);", .readable = "-(a as T);\n", .minified = "-(a as T);"},
      {.input = "x = (() => a) as T;",
       .readable = "x = (()=>a) as T;\n",
       .minified = "x=(()=>a) as T;"},
  };
  // Needs the TypeScript syntax: as plain JavaScript, `a as T` and `a!` do not parse.
  run_pass_table(script(ts_syntax()), rows, remover);
}

// A sequence keeps its pair in an attribute, in a child and in a spread, while the pair around a
// single name goes, as the braces already mark where the expression ends.
TEST(FixerTable, Jsx) {
  const PassRow<> rows[] = {
      {.input = "<a b={(x, y)}>{(x, y)}</a>;",
       .readable = "<a b={(x, y)}>{(x, y)}</a>;\n",
       .minified = "<a b={(x,y)}>{(x,y)}</a>;"},
      {.input = "<a {...(x, y)}/>;",
       .readable = "<a {...(x, y)}/>;\n",
       .minified = "<a {...(x,y)}/>;"},
      {.input = "<a b={(x)}/>;", .readable = "<a b={x}/>;\n", .minified = "<a b={x}/>;"},
  };
  run_pass_table(script(jsx_syntax()), rows, remover);
}

// The print without its final newline and semicolon.
std::string trimmed(std::string out) {
  while (!out.empty() && out.back() == '\n') out.pop_back();
  // The newlines have to go first, since the semicolon stands before them. One semicolon is taken
  // off, and the emptiness checks matter because back() must not be called on an empty string.
  if (!out.empty() && out.back() == ';') out.pop_back();
  return out;
}

// An anonymous function or class stays unwrapped as a default export: the
// print reads back as the declaration, which differs from the expression only
// in that a function declaration is hoisted. The harness would see the other
// tree, so these answers are checked on the print alone.
TEST(FixerTable, AnonymousDefaultExportsStayUnwrapped) {
  // Named ones are different: StatementStart expects `export default (function f() {})` to keep
  // its pair, because a declaration would also bind the name `f` in the module.
  for (const char* input : {"export default (function () {});", "export default (class {});"}) {
    Compilation comp;
    ast::Program p = comp.parse_ok(input);
    run_remover(p);
    run_fixer(p);
    // The expected print is chosen by the text of the input, so another kind of input added to the
    // loop would need its own case here.
    std::string expected = std::string(input).find("class") == std::string::npos
                               ? "export default function(){}"
                               : "export default class{}";
    EXPECT_EQ(trimmed(comp.print(p, true)), expected) << input;
  }
}

// The remover takes every parenthesis out, also those the printed code needs.
TEST(FixerTable, RemoverNeverAddsParentheses) {
  struct RCase {
    const char* input;
    const char* expected;
  };
  // Many of these prints no longer mean what the input did: `(a + b) * c` comes out as `a+b*c`,
  // and `function(){}()` is not even a valid statement. They are therefore compared as text and
  // not parsed again. The row `a,b` shows that constants are dropped from sequences already in the
  // remover, and `0,a.b()` that the `0` of a callee is not.
  for (const RCase& c : std::vector<RCase>{
           {"(a + b) * c;", "a+b*c"},
           {"((a, b));", "a,b"},
           {"f((a, b));", "f(a,b)"},
           {"(function () {})();", "function(){}()"},
           {"(a, 1, 2, b);", "a,b"},
           {"(0, a.b)();", "0,a.b()"},
           {"x = (a);", "x=a"},
           {"class A { ; }", "class A{}"},
           {"@(a.b) class A { @(c.d) m() {} }", "@a.b\nclass A{@c.d\nm(){}}"},
           // The printer itself keeps a lone `async` before `of` in parentheses.
           {"for ((async) of x) {}", "for((async)of x){}"},
       }) {
    Compilation comp;
    // Decorators are switched on for all rows so that the one with `@(a.b)` parses; the others do
    // not use them.
    ast::Program p = comp.parse_ok(c.input, Syntax::make_es({.decorators = true}));
    // run_fixer must not follow here, as it would add the missing parentheses again.
    run_remover(p);
    EXPECT_EQ(trimmed(comp.print(p, true)), c.expected) << c.input;
  }
}

}  // namespace
}  // namespace quarn::transforms::testing
