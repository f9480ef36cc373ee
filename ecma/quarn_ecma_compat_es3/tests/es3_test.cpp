// Property literals, member-expression literals and ES3 reserved words.

#include <gtest/gtest.h>

#include <string>

#include "quarn/ecma/compat/es3/member_expr_lits.h"
#include "quarn/ecma/compat/es3/prop_lits.h"
#include "quarn/ecma/compat/es3/reserved_word.h"
#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/visit/traversal.h"

namespace quarn::compat::es3 {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;

// Both members in one walk print what their walks in turn print.
TEST(Es3Hooks, OneWalkPrintsWhatTheWalksInTurnPrint) {
  // The reference result: the key pass finishes the whole module before the member pass starts.
  // The fields stand in the order the shared chain names its members.
  struct InTurn : ast::VisitMut {
    void visit_mut_module(ast::Module& m) override {
      props.visit_mut_module(m);
      members.visit_mut_module(m);
    }
    PropLits props;
    MemberExprLits members;
  };
  // Keys and member expressions are nested in one another here, as in `[a.for]: 1`, so that a
  // rewrite by one member happens inside a node the other also visits.
  const char* inputs[] = {
      "x = { class: a.class, 'b': a['b'], c: { if: a.if.default } }; y.int = { int: 1 };",
      "x = { [a.for]: 1, get class() { return this.class; }, 'in': { 'x-y': a.in } };",
      "class A { class() { return super.class; } 'b'() {} static if = a.if; }",
  };
  Harness h;
  for (const char* input : inputs) {
    // Runs one pass over the current input and returns the printed text; a failed run is reported
    // with the input that caused it.
    auto print = [&](auto pass) {
      ast::testing::RowRun run = ast::testing::run_row(
          h, [&] { return ast::BoxedPass::make(pass); }, input, false);
      EXPECT_EQ(run.failure, "") << input;
      return run.printed;
    };
    std::string shared =
        print(ast::TraversalVisitMut<ast::HookChain<PropLitsHooks, MemberExprLitsHooks>>());
    EXPECT_EQ(shared, print(InTurn())) << input;
    // Keeps the comparison above from passing emptily: if neither pass changed anything, both
    // prints would still be equal, so each input must differ from its untouched print.
    EXPECT_NE(shared, print(ast::NoopPass())) << input;
  }
}

// Reserved words renamed in the keys' and members' walk print what the three
// walks in turn print: a shorthand or pattern property that takes a quoted
// key keeps it, and exports renamed in the walk are exported again at the end.
TEST(Es3AndReservedWordHooks, OneWalkPrintsWhatTheWalksInTurnPrint) {
  // The renaming comes last here, after the keys and members are done. In the shared walk the key
  // hook can instead meet a key such as `"int"` that the renaming has just made, and must leave
  // its quotes on.
  struct InTurn : ast::VisitMut {
    void visit_mut_module(ast::Module& m) override {
      props.visit_mut_module(m);
      members.visit_mut_module(m);
      words.visit_mut_module(m);
    }
    PropLits props;
    MemberExprLits members;
    // The flag has to match the one given to the chain below, or the two sides would run with
    // different rules.
    Es3ReservedWords words = reserved_words_pass(true);
  };
  using Chain = ast::HookChain<PropLitsHooks, MemberExprLitsHooks, Es3ReservedWordsHooks>;
  // The rows mix what the three members touch. In `'goto': goto.byte` the key stays quoted, the
  // object becomes `_goto` and the property becomes `["byte"]`. The others cover patterns with
  // defaults, parameters, split exports, names from other modules, JSX tags and labels.
  const char* inputs[] = {
      "var int = { int, char: a.char, 'goto': goto.byte }; x = { long() { return long; } };",
      "var { int, char = int.long, 'b': [float] } = o; function f({ byte = 1 }, short) {}",
      "export var int = 1, b = int; export function goto() {} export class char {} export { "
      "long };",
      "export { byte } from 'm'; export { a as final } from 'n'; import { int as x, short } "
      "from 'o';",
      "export default function native() { return <int a={int}><Native /></int>; } var long;",
      "label: for (var double in o) { if (double) continue label; } x = o.volatile(throws);",
  };
  Harness h;
  // Needed for the row with `<int a={int}>`, where the lowercase tag stays but the identifier in
  // its attribute is renamed.
  h.syntax.es.jsx = true;
  ast::testing::expect_same_print(
      h,
      [] {
        // The chain is built from explicit members because the renaming hooks have no default
        // constructor: the flag must be passed.
        return ast::BoxedPass::make(ast::TraversalVisitMut<Chain>(
            Chain(PropLitsHooks(), MemberExprLitsHooks(), Es3ReservedWordsHooks(true))));
      },
      [] { return ast::BoxedPass::make(InTurn()); }, inputs);
}

// Covers words from each list along with `eval` and `arguments`, which are quoted because they are
// not valid binding names, while `foo` keeps its dot. The nested row shows that `a.b.catch`
// changes just its last property, and the class row that `this.#x` is left alone.
TEST(MemberExprLits, Table) {
  const PassRow<> rows[] = {
      {.input = "obj.class; obj.default; obj.await; obj.yield; obj.int; obj.eval; "
                "obj.arguments; obj.foo;",
       .readable = "obj[\"class\"];\nobj[\"default\"];\nobj[\"await\"];\nobj[\"yield\"];\nobj["
                   "\"int\"];\nobj[\"eval\"];\nobj[\"arguments\"];\nobj.foo;\n",
       .minified = "obj[\"class\"];obj[\"default\"];obj[\"await\"];obj[\"yield\"];obj[\"int\"];obj["
                   "\"eval\"];obj[\"arguments\"];obj.foo;"},
      {.input = "a.b.catch; a[b.if];",
       .readable = "a.b[\"catch\"];\na[b[\"if\"]];\n",
       .minified = "a.b[\"catch\"];a[b[\"if\"]];"},
      {.input = "class A { #x; m() { return this.#x; } }",
       .readable = "class A {\n    #x;\n    m() {\n        return this.#x;\n    }\n}\n",
       .minified = "class A{#x;m(){return this.#x}}"},
  };
  ast::testing::run_pass_table(Harness{}, rows,
                               [](const NoOptions&) { return member_expr_lits(); });
}

// Quoting and unquoting are not mirror images: a bare `let` stays bare and a quoted `'let'` stays
// quoted, since it needs no quotes here but is no valid binding name either. In the readable
// output, single quotes mark a key left as written and double quotes one the pass built. Method
// names and keys inside computed keys are covered as well.
TEST(PropLits, Table) {
  const PassRow<> rows[] = {
      {.input = "({ class: 1, foo: 2, int: 3, let: 4, public: 5 });",
       .readable = "({\n    \"class\": 1,\n    foo: 2,\n    \"int\": 3,\n    let: 4,\n    "
                   "\"public\": 5\n});\n",
       .minified = "({\"class\":1,foo:2,\"int\":3,let:4,\"public\":5});"},
      {.input = "({ 'foo': 1, 'class': 2, 'await': 3, 'let': 4, 'eval': 5, 'a-b': 6, '': 7, "
                "'int': 8 });",
       .readable = "({\n    foo: 1,\n    'class': 2,\n    'await': 3,\n    'let': 4,\n    'eval': "
                   "5,\n    'a-b': 6,\n    '': 7,\n    'int': 8\n});\n",
       .minified =
           "({foo:1,\"class\":2,\"await\":3,\"let\":4,\"eval\":5,\"a-b\":6,\"\":7,\"int\":8});"},
      {.input = "({ 1: x, [k]: y, [{ 'z': 1 }.z]: w });",
       .readable = "({\n    1: x,\n    [k]: y,\n    [({\n        z: 1\n    }).z]: w\n});\n",
       .minified = "({1:x,[k]:y,[({z:1}).z]:w});"},
      {.input = "({ class() {} }); class C { 'm'() {} }",
       .readable = "({\n    \"class\" () {}\n});\nclass C {\n    m() {}\n}\n",
       .minified = "({\"class\"(){}});class C{m(){}}"},
  };
  ast::testing::run_pass_table(Harness{}, rows, [](const NoOptions&) { return prop_lits(); });
}

// This pass alone leaves `obj.int` and `{ int: 1 }` as they are; quoting them is the work of the
// two literal passes. Matching is by whole word and case, so `Int` and `int2` stay. A
// default-exported function is renamed without a second export, because other modules know it as
// `default`, and a reserved name inside an exported function's body does not split the export.
TEST(Es3ReservedWords, Table) {
  const PassRow<bool> rows[] = {
      {.input = "var int = 1; int++;",
       .readable = "var _int = 1;\n_int++;\n",
       .minified = "var _int=1;_int++;"},
      {.input = "var goto = 0; goto: for (;;) { break goto; }",
       .readable = "var _goto = 0;\n_goto: for(;;){\n    break _goto;\n}\n",
       .minified = "var _goto=0;_goto:for(;;){break _goto}"},
      {.input = "alert(int);", .readable = "alert(_int);\n", .minified = "alert(_int);"},
      {.input = "var Int, INT, integer, int2, _int;",
       .readable = "var Int, INT, integer, int2, _int;\n",
       .minified = "var Int,INT,integer,int2,_int;"},
      {.input = "obj.int; ({ int: 1 }); class A { int() {} }",
       .readable = "obj.int;\n({\n    int: 1\n});\nclass A {\n    int() {}\n}\n",
       .minified = "obj.int;({int:1});class A{int(){}}"},
      {.input = "export default function int() {}",
       .readable = "export default function _int() {}\n",
       .minified = "export default function _int(){}"},
      {.input = "export { int } from 'm'; export * as int from 'm';",
       .readable = "export { int } from 'm';\nexport * as int from 'm';\n",
       .minified = "export{int}from\"m\";export*as int from\"m\";"},
      {.input = "import int from 'm'; import * as char from 'n'; import { byte, a as long, short "
                "as b } from 'o'; f(int, char, byte, long, b);",
       .readable = "import _int from 'm';\nimport * as _char from 'n';\nimport { byte as _byte, a "
                   "as _long, short as b } from 'o';\nf(_int, _char, _byte, _long, b);\n",
       .minified = "import _int from\"m\";import*as _char from\"n\";import{byte as _byte,a as "
                   "_long,short as b}from\"o\";f(_int,_char,_byte,_long,b);"},
      {.input = "export function f() { var int; }",
       .readable = "export function f() {\n    var _int;\n}\n",
       .minified = "export function f(){var _int}"},
      {.input = "export function int() {} export var char = 1; export class float {}",
       .readable = "function _int() {}\nvar _char = 1;\nclass _float {\n}\nexport { _int as int, "
                   "_char as char, _float as float };\n",
       .minified = "function _int(){}var _char=1;class _float{}export{_int as int,_char as "
                   "char,_float as float};"},
      {.input = "var int = 1, x; export { int, x as char, int as y };",
       .readable = "var _int = 1, x;\nexport { _int as int, x as char, _int as y };\n",
       .minified = "var _int=1,x;export{_int as int,x as char,_int as y};"},
      // Mixed and destructured exports keep every exported name.
      {.input = "export var int = 1, a = 2; export var { char, b } = o;",
       .readable = "var _int = 1, a = 2;\nvar { \"char\": _char, b } = o;\nexport { _int as int, "
                   "a, _char as char, b };\n",
       .minified = "var _int=1,a=2;var{\"char\":_char,b}=o;export{_int as int,a,_char as char,b};"},
      // Shorthand properties keep their keys; computed keys follow the binding.
      {.input = "var int = 1; var o = { int, [int]: 2 }; var { int: x, long } = o; ({ short = 1 } "
                "= o);",
       .readable = "var _int = 1;\nvar o = {\n    \"int\": _int,\n    [_int]: 2\n};\nvar { int: x, "
                   "\"long\": _long } = o;\n({ \"short\": _short = 1 } = o);\n",
       .minified =
           "var _int=1;var "
           "o={\"int\":_int,[_int]:2};var{int:x,\"long\":_long}=o;({\"short\":_short=1}=o);"},
      {.input = "var import_ = 1; import('x');",
       .options = true,
       .readable = "var import_ = 1;\nimport('x');\n",
       .minified = "var import_=1;import(\"x\");"},
  };
  // The row's option is passed on as the `keep_import_ident` flag; the last row sets it and
  // expects `import('x')` to print unchanged.
  ast::testing::run_pass_table(Harness{}, rows,
                               [](bool keep) { return reserved_words_pass(keep); });
}

}  // namespace
}  // namespace quarn::compat::es3
