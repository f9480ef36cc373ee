// Known answers: source text -> parenthesis remover -> fixer -> minified
// print. Every parenthesis of the input is gone after the remover, so each
// one in the output was put back by the fixer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixer/fixer_test_util.h"

namespace quarn::transforms::testing {
namespace {

struct Case {
  const char* input;
  const char* expected;
};

// The print without its final newline and semicolon.
std::string trimmed(std::string out) {
  while (!out.empty() && out.back() == '\n') out.pop_back();
  if (!out.empty() && out.back() == ';') out.pop_back();
  return out;
}

std::string fixed(const char* input, Syntax syntax = Syntax()) {
  Compilation c;
  ast::Program p = c.parse_ok(input, syntax);
  run_remover(p);
  run_fixer(p);
  std::string out = c.print(p, true);
  return trimmed(out);
}

void check(const std::vector<Case>& cases, Syntax syntax = Syntax()) {
  for (const Case& c : cases) EXPECT_EQ(fixed(c.input, syntax), c.expected) << c.input;
}

TEST(FixerTable, SequencesKeepParenthesesWhereACommaWouldSplit) {
  check({
      {"(a, b);", "a,b"},
      {"f((a, b));", "f((a,b))"},
      {"[(a, b)];", "[(a,b)]"},
      {"var x = (a, b);", "var x=(a,b)"},
      {"x = (a, b);", "x=(a,b)"},
      {"({a: (b, c)});", "({a:(b,c)})"},
      {"({[(a, b)]: c});", "({[(a,b)]:c})"},
      {"class A { [(a, b)]() {} }", "class A{[(a,b)](){}}"},
      {"(a, b) ? (c, d) : (e, f);", "(a,b)?(c,d):(e,f)"},
      {"for (x of (a, b)) {}", "for(x of(a,b)){}"},
      {"for (x in (a, b)) {}", "for(x in a,b){}"},
      {"function f(a = (b, c)) {}", "function f(a=(b,c)){}"},
      {"var {a = (b, c)} = d;", "var{a=(b,c)}=d"},
      {"x = a ? b : (c, d);", "x=a?b:(c,d)"},
      {"f(...(a, b));", "f(...(a,b))"},
      {"async function f() { await (a, b); }", "async function f(){await (a,b)}"},
      {"function* g() { yield (a, b); }", "function*g(){yield(a,b)}"},
      {"a[(b, c)];", "a[b,c]"},
      {"`${(a, b)}`;", "`${a,b}`"},
      {"x = () => (a, b);", "x=()=>(a,b)"},
      {"(a, b).c;", "(a,b).c"},
      {"(a, b)();", "(a,b)()"},
      {"a + (b, c);", "a+(b,c)"},
      {"class A { x = (a, b); }", "class A{x=(a,b)}"},
  });
}

TEST(FixerTable, SequenceNormalisation) {
  check({
      {"(a, 1, 2, b);", "a,b"},
      {"(0, a.b)();", "(0,a.b)()"},
      {"(1, 2, a.b)();", "(1,a.b)()"},
      {"(0, eval)('x');", "(0,eval)(\"x\")"},
      {"(void 0, a.b)();", "(0,a.b)()"},
      {"x = (a, (b, c), d);", "x=(a,b,c,d)"},
      {"x = (a, (1, 2), d);", "x=(a,d)"},
      {"x = (a, function () {}, () => 1, b);", "x=(a,b)"},
      {"(void f(), g());", "f(),g()"},
      {"x = (a, (b, c));", "x=(a,b,c)"},
      {"(void function () {}(), b);", "(function(){})(),b"},
  });
}

TEST(FixerTable, StatementStart) {
  check({
      {"({});", "({})"},
      {"(function () {});", "(function(){})"},
      {"(class {});", "(class{})"},
      {"({a} = b);", "({a}=b)"},
      {"[a] = b;", "[a]=b"},
      {"({}).a;", "({}).a"},
      {"({}).a = 1;", "({}).a=1"},
      {"({}) + 1;", "({})+1"},
      {"({}) ? a : b;", "({})?a:b"},
      {"({})();", "({})()"},
      {"({})``;", "({})``"},
      {"(class {})();", "(class{})()"},
      {"(class {}).a;", "(class{}).a"},
      {"(function () {})();", "(function(){})()"},
      {"(function () {}).call(this);", "(function(){}).call(this)"},
      {"((function () {})() + 1);", "(function(){})()+1"},
      {"({}), a;", "({}),a"},
      {"(function () {})(), a;", "(function(){})(),a"},
      {"x = function () {}();", "x=function(){}()"},
      {"f(function () {}());", "f(function(){}())"},
      {"(async function () {})();", "(async function(){})()"},
      {"(() => {})();", "(()=>{})()"},
      {"export default (function f() {});", "export default(function f(){})"},
      {"export default (class A {});", "export default(class A{})"},
      {"export default (function () {});", "export default function(){}"},
      {"export default (a, b);", "export default(a,b)"},
      {"export default ({});", "export default{}"},
      {"export default (function () {})();", "export default(function(){})()"},
      {"x = () => ({});", "x=()=>({})"},
      {"x = () => ({}).a;", "x=()=>({}).a"},
      {"x = () => ({a} = b);", "x=()=>({a}=b)"},
      {"x = () => (function () {});", "x=()=>function(){}"},
  });
}

TEST(FixerTable, MembersCallsAndNew) {
  check({
      {"new (a())();", "new(a())"},
      {"new (a().b)();", "new(a()).b"},
      {"new (a.b().c)();", "new(a.b()).c"},
      {"new (a.b)();", "new a.b"},
      {"new (a ? b : c)();", "new(a?b:c)"},
      {"new (function () {}())();", "new(function(){}())"},
      {"(new a).b;", "(new a).b"},
      {"(new a)();", "(new a)()"},
      {"new (new a)();", "new(new a)"},
      {"(new a())();", "new a()()"},
      {"(a()).b;", "a().b"},
      {"(-1).x;", "(-1).x"},
      {"(a = b).c;", "(a=b).c"},
      {"(a = b)();", "(a=b)()"},
      {"(a ? b : c)();", "(a?b:c)()"},
      {"(a + b)();", "(a+b)()"},
      {"(a + b).c;", "(a+b).c"},
      {"(typeof a)();", "(typeof a)()"},
      {"(a++).b;", "(a++).b"},
      {"(a?.b).c;", "(a?.b).c"},
      {"(a?.b)();", "(a?.b)()"},
      {"(a?.b.c).d;", "(a?.b.c).d"},
      {"a?.b.c;", "a?.b.c"},
      {"(x?.y).z?.w;", "(x?.y).z?.w"},
      {"(x?.y).z?.();", "(x?.y).z?.()"},
      {"(a?.b)()?.c;", "(a?.b)()?.c"},
      {"a?.[(b?.c).d];", "a?.[(b?.c).d]"},
      {"(a?.b)?.c;", "a?.b?.c"},
      {"(a.b)();", "a.b()"},
      {"(null)();", "(null)()"},
      {"(/a/)();", "(/a/)()"},
      {"('a')();", "\"a\"()"},
      {"(() => a).b;", "(()=>a).b"},
      {"(a, b)``;", "(a,b)``"},
      {"(a ? b : c)``;", "(a?b:c)``"},
      {"(new a)``;", "(new a)``"},
      {"new (a()``)();", "new(a())``"},
      {"new (() => {})();", "new(()=>{})"},
      {"new (a?.b)();", "new(a?.b)"},
      {"function* g() { f((yield)); [(yield)]; new f((yield)); }",
       "function*g(){f((yield));[(yield)];new f((yield))}"},
      {"async function f() { (await a)(); (await a).b; (await a)``; }",
       "async function f(){(await a)();(await a).b;(await a)``}"},
  });
}

TEST(FixerTable, BinaryPrecedence) {
  check({
      {"(a ** b) ** c;", "(a**b)**c"},
      {"a ** (b ** c);", "a**b**c"},
      {"(-a) ** b;", "(-a)**b"},
      {"(typeof a) ** b;", "(typeof a)**b"},
      {"async function f() { (await a) ** b; }", "async function f(){(await a)**b}"},
      {"(a || b) ?? c;", "(a||b)??c"},
      {"(a && b) ?? c;", "(a&&b)??c"},
      {"a ?? (b && c);", "a?\?(b&&c)"},
      {"a ?? (b || c);", "a?\?(b||c)"},
      {"(a ?? b) || c;", "(a??b)||c"},
      {"a || (b ?? c);", "a||(b??c)"},
      {"(a ?? b) ?? c;", "a??b??c"},
      {"a ?? (b ?? c);", "a??b??c"},
      {"a - (b - c);", "a-(b-c)"},
      {"a + (b + c);", "a+(b+c)"},
      {"a * (b * c);", "a*(b*c)"},
      {"(a - b) - c;", "a-b-c"},
      {"a || (b || c);", "a||b||c"},
      {"a && (b && c);", "a&&b&&c"},
      {"(a + b) * c;", "(a+b)*c"},
      {"a * (b + c);", "a*(b+c)"},
      {"a + (b * c);", "a+b*c"},
      {"a == (b != c);", "a==(b!=c)"},
      {"a < (b in c);", "a<(b in c)"},
      {"(a || b) && c;", "(a||b)&&c"},
      {"a || (b && c);", "a||b&&c"},
      {"(a = b) || c;", "(a=b)||c"},
      {"a || (b = c);", "a||(b=c)"},
      {"a++ || (b = c);", "a++||(b=c)"},
      {"a + (b ? c : d);", "a+(b?c:d)"},
      {"(a ? b : c) + d;", "(a?b:c)+d"},
      {"a + (() => b);", "a+(()=>b)"},
      {"(() => a) + b;", "(()=>a)+b"},
      {"-(1 / 0);", "-1/0"},
      {"-(2 * 3);", "-2*3"},
      {"-(a / 0);", "-(a/0)"},
      {"-(a + b);", "-(a+b)"},
      {"!(a = b);", "!(a=b)"},
      {"typeof (() => a);", "typeof(()=>a)"},
      {"(void 0) + 1;", "(void 0)+1"},
      {"(void 0) == a;", "void 0==a"},
      {"(delete a.b) == c;", "(delete a.b)==c"},
      {"({}) instanceof a;", "({})instanceof a"},
      {"x = {} == a;", "x=({})==a"},
      {"a < b;", "a<b"},
      {"1 < a++;", "1<a++"},
  });
}

TEST(FixerTable, ForHeadsAndTheInOperator) {
  check({
      {"for (var x = ('a' in b);;) {}", "for(var x=(\"a\"in b);;){}"},
      {"for (x = ('a' in b);;) {}", "for(x=(\"a\"in b);;){}"},
      {"for (('a' in b);;) {}", "for((\"a\"in b);;){}"},
      {"for (var x = (a in b) || c;;) {}", "for(var x=(a in b)||c;;){}"},
      {"for (var f = function () { return a in b; };;) {}",
       "for(var f=function(){return a in b};;){}"},
      {"for (var f = () => (a in b);;) {}", "for(var f=()=>(a in b);;){}"},
      {"for (var x = [a in b];;) {}", "for(var x=[a in b];;){}"},
      {"for (;a in b;) {}", "for(;a in b;){}"},
      {"x = a in b;", "x=a in b"},
      {"for ((async) of x) {}", "for((async)of x){}"},
      {"async function f() { for await (async of x) {} }",
       "async function f(){for await(async of x){}}"},
      {"for (x of (await y)) {}", "for(x of(await y)){}"},
  });
}

TEST(FixerTable, AssignmentsAndPatterns) {
  check({
      {"(a) = 1;", "a=1"},
      {"((a.b)) = 1;", "a.b=1"},
      {"[(a)] = b;", "[a]=b"},
      {"({x: (y)} = z);", "({x:y}=z)"},
      {"a = (b = c);", "a=b=c"},
      {"a = b = (c, d);", "a=b=(c,d)"},
      {"x = () => ([a] = b);", "x=()=>([a]=b)"},
      {"({a = (1, 2)} = b);", "({a=(1,2)}=b)"},
      {"[a = (1, 2)] = b;", "[a=(1,2)]=b"},
  });
}

TEST(FixerTable, ClassesAndDecorators) {
  check({
      {"class A { ; a() {} ; ; }", "class A{a(){}}"},
      {"class A extends (a, b) {}", "class A extends(a,b){}"},
      {"class A extends (a ? b : c) {}", "class A extends(a?b:c){}"},
      {"class A extends (() => {}) {}", "class A extends(()=>{}){}"},
      {"class A extends (a.b) {}", "class A extends a.b{}"},
      {"class A extends (f()) {}", "class A extends f(){}"},
      {"x = class extends (a + b) {};", "x=class extends(a+b){}"},
      {"class A { static { (a, b); } }", "class A{static{a,b}}"},
  });
}

TEST(FixerTable, DanglingElse) {
  // The consequent loses its block first, as a pass might have built it.
  struct Unblock : ast::VisitMut {
    void visit_mut_if_stmt(ast::IfStmt& n) override {
      visit_mut_children_with(n, *this);
      if (n.cons->is_block() && n.cons->as_block().stmts.size() == 1) {
        ast::Stmt only = std::move(n.cons->as_block().stmts[0]);
        *n.cons = std::move(only);
      }
    }
  };
  struct DCase {
    const char* input;
    const char* expected;
  };
  for (const DCase& c : std::vector<DCase>{
           {"if (a) { if (b) c; } else d;", "if(a){if(b)c}else d"},
           {"if (a) { l: if (b) c; } else d;", "if(a){l:if(b)c}else d"},
           {"if (a) { while (x) if (b) c; } else d;", "if(a){while(x)if(b)c}else d"},
           {"if (a) { for (;;) if (b) c; } else d;", "if(a){for(;;)if(b)c}else d"},
           {"if (a) { for (x in y) if (b) c; } else d;", "if(a){for(x in y)if(b)c}else d"},
           {"if (a) { for (x of y) if (b) c; } else d;", "if(a){for(x of y)if(b)c}else d"},
           {"if (a) { with (x) if (b) c; } else d;", "if(a){with(x)if(b)c}else d"},
           {"if (a) { if (b) c; else if (e) f; } else d;", "if(a){if(b)c;else if(e)f}else d"},
           {"if (a) { if (b) c; else f; } else d;", "if(a)if(b)c;else f;else d"},
           {"if (a) { do if (b) c; while (x) } else d;", "if(a)do if(b)c;while(x)else d"},
           {"if (a) { if (b) c; }", "if(a){if(b)c}"},
       }) {
    Compilation comp;
    ast::Program p = comp.parse_ok(c.input);
    Unblock unblock;
    unblock.visit_mut_program(p);
    run_fixer(p);
    EXPECT_EQ(trimmed(comp.print(p, true)), c.expected) << c.input;
  }
}

TEST(FixerTable, TypeScriptWrappers) {
  check(
      {
          {"(a as T).b;", "(a as T).b"},
          {"(a as T)();", "(a as T)()"},
          {"(<T>a).b;", "(<T>a).b"},
          {"(a!).b;", "a!.b"},
          {"(a + b)!;", "(a+b)!"},
          {"(a, b) as T;", "(a,b) as T"},
          {"(a == b) as T;", "(a==b) as T"},
          {"(a + b) as T;", "a+b as T"},
          {"a * (b as T);", "a*(b as T)"},
          {"a == (b as T);", "a==b as T"},
          {"(a as any) = 1;", "(a as any)=1"},
          {"({}) as T;", "({}) as T"},
          {"({})!;", "({})!"},
          {"x = (a, b)!;", "x=(a,b)!"},
          {"enum E { A = (1, 2) }", "enum E{A=(1,2)}"},
          {"-(a as T);", "-(a as T)"},
          {"x = (() => a) as T;", "x=(()=>a) as T"},
      },
      ts_syntax());
}

TEST(FixerTable, Jsx) {
  check(
      {
          {"<a b={(x, y)}>{(x, y)}</a>;", "<a b={(x,y)}>{(x,y)}</a>"},
          {"<a {...(x, y)}/>;", "<a {...(x,y)}/>"},
          {"<a b={(x)}/>;", "<a b={x}/>"},
      },
      jsx_syntax());
}

// The remover takes every parenthesis out, also those the printed code needs.
TEST(FixerTable, RemoverNeverAddsParentheses) {
  struct RCase {
    const char* input;
    const char* expected;
  };
  for (const RCase& c : std::vector<RCase>{
           {"(a + b) * c;", "a+b*c"},
           {"((a, b));", "a,b"},
           {"f((a, b));", "f(a,b)"},
           {"(function () {})();", "function(){}()"},
           {"(a, 1, 2, b);", "a,b"},
           {"(0, a.b)();", "0,a.b()"},
           {"x = (a);", "x=a"},
           {"class A { ; }", "class A{}"},
           {"for ((async) of x) {}", "for(async of x){}"},
       }) {
    Compilation comp;
    ast::Program p = comp.parse_ok(c.input);
    run_remover(p);
    EXPECT_EQ(trimmed(comp.print(p, true)), c.expected) << c.input;
  }
}

}  // namespace
}  // namespace quarn::transforms::testing
