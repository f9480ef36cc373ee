// typeof, instanceof, repeated keys and sticky regular expressions.

#include <gtest/gtest.h>

#include <string>

#include "quarn/ecma/compat/es2015/arrow.h"
#include "quarn/ecma/compat/es2015/computed_props.h"
#include "quarn/ecma/compat/es2015/duplicate_keys.h"
#include "quarn/ecma/compat/es2015/instanceof.h"
#include "quarn/ecma/compat/es2015/spread.h"
#include "quarn/ecma/compat/es2015/sticky_regex.h"
#include "quarn/ecma/compat/es2015/typeof_symbol.h"
#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/visit/traversal.h"
#include "support.h"

namespace quarn::compat::es2015 {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;
using testing::InHelperRecord;

// Checks lowering passes by printed output, in two ways. The table tests give a source string and
// its expected readable and minified prints, and run one pass on it inside a helper record. The
// comparison tests run the same input through a visitor template twice: once with `Shared` true,
// where one traversal carries a chain of hooks, and once with it false, where the separate passes
// walk in turn. Both prints must be equal, so the order of the separate walks sets the result that
// the chained walk has to reproduce.
TEST(TypeOfSymbol, Table) {
  // A comparison with "string" or "function", on either side, keeps the native operator, while
  // "object", "symbol", an unknown value or no comparison goes through `_type_of`. A bare name
  // first gets a native "undefined" test, because passing an undeclared `x` to a function would
  // throw where `typeof x` does not; `o.b` and `f()` need no such guard. The last two rows hold
  // the helper itself, known by its function name or its directive: rewriting the `typeof` inside
  // would make it call itself without end.
  const PassRow<> rows[] = {
      {.input = "a = typeof x === \"string\"; b = \"function\" == typeof f;",
       .readable = "a = typeof x === \"string\";\nb = \"function\" == typeof f;\n",
       .minified = "a=typeof x===\"string\";b=\"function\"==typeof f;"},
      {.input = "a = typeof x === \"object\"; b = typeof x === \"symbol\";",
       .readable =
           "a = (typeof x === \"undefined\" ? \"undefined\" : _type_of(x)) === \"object\";\nb = "
           "(typeof x === \"undefined\" ? \"undefined\" : _type_of(x)) === \"symbol\";\n",
       .minified = "a=(typeof x===\"undefined\"?\"undefined\":_type_of(x))===\"object\";b=(typeof "
                   "x===\"undefined\"?\"undefined\":_type_of(x))===\"symbol\";"},
      {.input = "a = typeof o.b === \"object\"; b = typeof f(); c = typeof x;",
       .readable = "a = _type_of(o.b) === \"object\";\nb = _type_of(f());\nc = typeof x === "
                   "\"undefined\" ? \"undefined\" : _type_of(x);\n",
       .minified = "a=_type_of(o.b)===\"object\";b=_type_of(f());c=typeof "
                   "x===\"undefined\"?\"undefined\":_type_of(x);"},
      {.input = "a = typeof typeof x === \"string\"; b = typeof x === y;",
       .readable = "a = typeof typeof x === \"string\";\nb = (typeof x === \"undefined\" ? "
                   "\"undefined\" : _type_of(x)) === y;\n",
       .minified = "a=typeof typeof x===\"string\";b=(typeof "
                   "x===\"undefined\"?\"undefined\":_type_of(x))===y;"},
      {.input = "function _type_of(o) { return typeof o; }",
       .readable = "function _type_of(o) {\n    return typeof o;\n}\n",
       .minified = "function _type_of(o){return typeof o}"},
      {.input = "var t = function (o) { \"@quarn/helpers - typeof\"; return typeof o; };",
       .readable =
           "var t = function(o) {\n    \"@quarn/helpers - typeof\";\n    return typeof o;\n};\n",
       .minified = "var t=function(o){\"@quarn/helpers - typeof\";return typeof o};"},
  };
  // The table has no options, so the factory ignores its argument. The `true` makes the wrapper
  // call the pass on each top-level item instead of on the whole list, which is enough for a pass
  // that replaces single expressions and declares nothing.
  ast::testing::run_pass_table(Harness{}, rows, [](const NoOptions&) {
    return InHelperRecord<TypeOfSymbolPass, true>(typeof_symbol());
  });
}

TEST(InstanceOf, Table) {
  // `instanceof` groups to the left, so `x instanceof B instanceof C` tests the result of the
  // first check against `C`, and the inner call becomes the first argument of the outer one. The
  // parentheses after `!` go away because a call binds tighter than the negation.
  const PassRow<> rows[] = {
      {.input = "a = x instanceof B; b = !(x instanceof B);",
       .readable = "a = _instanceof(x, B);\nb = !_instanceof(x, B);\n",
       .minified = "a=_instanceof(x,B);b=!_instanceof(x,B);"},
      {.input = "a = x instanceof B instanceof C;",
       .readable = "a = _instanceof(_instanceof(x, B), C);\n",
       .minified = "a=_instanceof(_instanceof(x,B),C);"},
  };
  ast::testing::run_pass_table(Harness{}, rows, [](const NoOptions&) {
    return InHelperRecord<InstanceOfPass, true>(instance_of());
  });
}

TEST(DuplicateKeys, Table) {
  // The first use of a name stays and each later one becomes a computed string key, since ES5
  // strict mode rejects repeated plain names. A getter and a setter of one name are a pair, but a
  // second getter, or a value beside an accessor, is a repeat. Names compare as strings, so `1`
  // and "1" clash, and `["a"]` counts as `a` while `[k]` counts as nothing. A spread between two
  // keys does not reset the names seen, and a nested object starts its own set.
  const PassRow<> rows[] = {
      {.input = "x = { a: 1, a: 2, 'b': 1, \"b\": 2 };",
       .readable = "x = {\n    a: 1,\n    [\"a\"]: 2,\n    'b': 1,\n    [\"b\"]: 2\n};\n",
       .minified = "x={a:1,[\"a\"]:2,\"b\":1,[\"b\"]:2};"},
      {.input = "x = { get a() {}, set a(v) {}, get b() {}, get b() {} };",
       .readable = "x = {\n    get a () {},\n    set a (v){},\n    get b () {},\n    get [\"b\"] "
                   "() {}\n};\n",
       .minified = "x={get a(){},set a(v){},get b(){},get[\"b\"](){}};"},
      {.input = "x = { a: 1, get a() {} }; y = { set a(v) {}, a: 1 };",
       .readable = "x = {\n    a: 1,\n    get [\"a\"] () {}\n};\ny = {\n    set a (v){},\n    "
                   "[\"a\"]: 1\n};\n",
       .minified = "x={a:1,get[\"a\"](){}};y={set a(v){},[\"a\"]:1};"},
      {.input = "x = { a, a }; y = { a: 1, a };",
       .readable = "x = {\n    a,\n    [\"a\"]: a\n};\ny = {\n    a: 1,\n    [\"a\"]: a\n};\n",
       .minified = "x={a,[\"a\"]:a};y={a:1,[\"a\"]:a};"},
      {.input = "x = { [\"a\"]: 1, a: 2 }; y = { [k]: 1, k: 2 };",
       .readable = "x = {\n    [\"a\"]: 1,\n    [\"a\"]: 2\n};\ny = {\n    [k]: 1,\n    k: 2\n};\n",
       .minified = "x={[\"a\"]:1,[\"a\"]:2};y={[k]:1,k:2};"},
      {.input =
           "x = { 1: a, 1: b, \"1\": c }; y = { a: 1, ...o, a: 2 }; z = { a: 1, b: { a: 2 } };",
       .readable =
           "x = {\n    1: a,\n    [\"1\"]: b,\n    [\"1\"]: c\n};\ny = {\n    a: 1,\n    "
           "...o,\n    [\"a\"]: 2\n};\nz = {\n    a: 1,\n    b: {\n        a: 2\n    }\n};\n",
       .minified = "x={1:a,[\"1\"]:b,[\"1\"]:c};y={a:1,...o,[\"a\"]:2};z={a:1,b:{a:2}};"},
  };
  ast::testing::run_pass_table(Harness{}, rows, [](const NoOptions&) {
    return InHelperRecord<DuplicateKeysPass, true>(duplicate_keys());
  });
}

TEST(StickyRegex, Table) {
  // Only a `y` among the flags matters: `/y/g` has it in the pattern and stays a literal. The
  // pattern moves into a string, so its backslash must be escaped again, and `/\d+/y` becomes a
  // string with `\\d+` in the printed source. Other flags are kept, as `gy` shows.
  const PassRow<> rows[] = {
      {.input = "a = /a+/y; b = /a+/gy; c = /\\d+/y;",
       .readable = "a = new RegExp(\"a+\", \"y\");\nb = new RegExp(\"a+\", \"gy\");\nc = new "
                   "RegExp(\"\\\\d+\", \"y\");\n",
       .minified = "a=new RegExp(\"a+\",\"y\");b=new RegExp(\"a+\",\"gy\");c=new "
                   "RegExp(\"\\\\d+\",\"y\");"},
      {.input = "a = /a+/g; b = /y/g; f(/x/y, [/z/y]);",
       .readable = "a = /a+/g;\nb = /y/g;\nf(new RegExp(\"x\", \"y\"), [\n    new RegExp(\"z\", "
                   "\"y\")\n]);\n",
       .minified = "a=/a+/g;b=/y/g;f(new RegExp(\"x\",\"y\"),[new RegExp(\"z\",\"y\")]);"},
  };
  ast::testing::run_pass_table(Harness{}, rows, [](const NoOptions&) {
    return InHelperRecord<StickyRegexPass, true>(sticky_regex());
  });
}

// The four members in one walk print what their four walks in turn print,
// where one member rewrites what another wraps or reads.
template <bool Shared>
class Operators : public ast::VisitMut {
 public:
  void visit_mut_program(ast::Program& p) override {
    // A new record for each program keeps the helpers asked for in one run from reaching the next.
    // It is a local that outlives the `set` call, inside which the passes run.
    helpers::Helpers record = helpers::new_helpers(false);
    helpers::HELPERS.set(record, [&] {
      if constexpr (Shared) {
        // The chain names its hooks in the same order as the separate walks below: keys, sticky
        // expressions, `instanceof`, `typeof`. Keep the two lists in step when adding a member.
        each(p, shared_);
      } else {
        each(p, keys_);
        each(p, sticky_);
        each(p, instance_);
        // `typeof` comes last, so it meets finished operands: in `typeof (a instanceof B)` the
        // operand is already an `_instanceof` call, and in `typeof /a/y` it is already a `new
        // RegExp` expression.
        each(p, type_);
      }
    });
  }

 private:
  template <class P>
  static void each(ast::Program& p, P& pass) {
    // The program is taken as a module without a test, so this visitor must not be given a script.
    for (ast::ModuleItem& item : p.as_module().body) pass.visit_mut_module_item(item);
  }
  ast::TraversalVisitMut<
      ast::HookChain<DuplicateKeysHooks, StickyRegexHooks, InstanceOfHooks, TypeOfSymbolHooks>>
      shared_;
  DuplicateKeysPass keys_;
  StickyRegexPass sticky_;
  InstanceOfPass instance_;
  TypeOfSymbolPass type_;
};

TEST(OperatorHooks, OneWalkPrintsWhatTheWalksInTurnPrint) {
  // Each input makes members meet on one node or on a parent and its child. In the first, the
  // repeated `a` needs a computed key while its value is a sticky expression. In the fourth,
  // `typeof a instanceof B` groups as `(typeof a) instanceof B`, so a `typeof` sits inside an
  // `instanceof` operand. Two inputs place other operators inside a `typeof` helper, where only
  // the native `typeof` has to stay.
  const char* inputs[] = {
      "x = { a: 1, a: /b/y, c: d instanceof E, e: typeof f, e: 2 };",
      "x = typeof (a instanceof B); y = typeof /a/y === \"object\"; z = /a/y instanceof RegExp;",
      "x = { [typeof a]: 1, a: 2, a: 3, [\"a\"]: 4 }; y = typeof { a, a } === \"string\";",
      "x = typeof a instanceof B; y = (a instanceof B) instanceof C; z = typeof typeof a;",
      "function _type_of(o) { return typeof o + (o instanceof B) + { a, a }.a + /x/y; }",
      "var t = function (o) { \"@quarn/helpers - typeof\"; return typeof o + (o instanceof A); };",
      "x = typeof (o instanceof B) === \"boolean\"; y = \"number\" != typeof /a/gy;",
  };
  Harness h;
  for (const char* input : inputs) {
    auto print = [&](auto pass) {
      ast::testing::RowRun run = ast::testing::run_row(
          h, [&] { return ast::BoxedPass::make(pass); }, input, false);
      EXPECT_EQ(run.failure, "") << input;
      return run.printed;
    };
    std::string shared = print(Operators<true>());
    EXPECT_EQ(shared, print(Operators<false>())) << input;
    // Two walks that both did nothing would also agree, so the print must differ from that of a
    // pass that changes nothing.
    EXPECT_NE(shared, print(ast::NoopPass())) << input;
  }
}

// Arrows and the four single-node members in one walk print what the five
// walks in turn print: the others meet what arrows became (`typeof this` in
// an arrow is `typeof _this` to them), constructors and accessors take their
// scope at the body, and the top level declares what its arrows took.
template <bool Shared>
class ArrowsThenOperators : public ast::VisitMut {
 public:
  void visit_mut_program(ast::Program& p) override {
    // Read during the visit and not in a constructor, so the mark is the one the row context holds
    // while this program is processed.
    Mark mark = ast::testing::row_context().unresolved_mark;
    helpers::Helpers record = helpers::new_helpers(false);
    helpers::HELPERS.set(record, [&] {
      if constexpr (Shared) {
        using Chain = ast::HookChain<ArrowHooks, DuplicateKeysHooks, StickyRegexHooks,
                                     InstanceOfHooks, TypeOfSymbolHooks>;
        // The chain is built by hand because the arrow hooks need the mark; the other members have
        // no arguments.
        ast::TraversalVisitMut<Chain> walk{Chain(ArrowHooks(mark), DuplicateKeysHooks(),
                                                 StickyRegexHooks(), InstanceOfHooks(),
                                                 TypeOfSymbolHooks())};
        each(p, walk);
        // `member<0>()` is the arrow hooks, by their place at the head of `Chain`, so moving them
        // means changing this index. The call has to follow the walk, because what the top-level
        // arrows need is known only after every item has been visited.
        walk.hooks().member<0>().finish(p);
      } else {
        // The arrow pass takes the whole program, so its top-level declarations are in place when
        // it returns and no closing call is needed. It must run before the others, or they would
        // see `this` and `arguments` where the chained walk shows them the replaced names.
        arrow_pass(mark).visit_mut_program(p);
        DuplicateKeysPass keys;
        StickyRegexPass sticky;
        InstanceOfPass instance;
        TypeOfSymbolPass type;
        each(p, keys);
        each(p, sticky);
        each(p, instance);
        each(p, type);
      }
    });
  }

 private:
  template <class P>
  static void each(ast::Program& p, P& pass) {
    // Scripts hold statements and modules hold module items, so each kind has its own list and its
    // own entry into the pass.
    if (p.is_module()) {
      for (ast::ModuleItem& item : p.as_module().body) pass.visit_mut_module_item(item);
    } else {
      for (ast::Stmt& s : p.as_script().body) pass.visit_mut_stmt(s);
    }
  }
};

TEST(ArrowAndOperatorHooks, OneWalkPrintsWhatTheWalksInTurnPrint) {
  // The inputs put arrows wherever the names they borrow are hard to place: parameter defaults, a
  // computed accessor key, a constructor whose default value is evaluated before `super()`, and a
  // static field. They borrow `this`, `arguments`, `new.target` and `super` members, the last also
  // as an assignment target. Operators sit on those borrowed names, as in `typeof super.c`.
  const char* inputs[] = {
      "function f() { return () => typeof this + typeof arguments + typeof new.target; }",
      "\"use strict\"; x = () => ({ a: this, a: arguments, b: /c/y, d: e instanceof this });",
      "f = () => typeof (() => this) === \"function\" && typeof this === \"object\";",
      "o = { get [(() => this)()]() { return () => this; }, set a(v = () => this) { g(() => v); } "
      "};",
      "class A extends B { constructor(a = () => this) { super(); h = () => [this, typeof this]; } "
      "}",
      "class C { m() { return () => () => ({ k: this, k: typeof arguments }); } static n = () => "
      "1; }",
      "function _type_of(o) { return () => typeof o + typeof this; } v = () => { 'x'; return this; "
      "};",
      "a = () => { function g() { return () => arguments; } return { [typeof this]: g, x, x }; };",
      "o = { m() { return () => [super.a, () => super.b, super.a, typeof super.c]; } };",
      "o = { m() { return (p = () => super[k]) => () => { super.x = typeof this; }; } };",
      "f = () => { 'use strict'; return () => typeof this; }; g = (a) => { \"@quarn/helpers - "
      "typeof\"; return typeof a; };",
      "function h() { f = (a = () => arguments, { b = () => new.target }) => () => [this, typeof "
      "arguments]; }",
  };
  // The first factory builds the chained form and the second the separate walks.
  ast::testing::expect_same_print(
      Harness{}, [] { return ast::BoxedPass::make(ArrowsThenOperators<true>()); },
      [] { return ast::BoxedPass::make(ArrowsThenOperators<false>()); }, inputs);
}

// Computed keys after arrows and the four single-node members, in one walk
// from the program's list, print what the six walks in turn print: the keys
// repeated keys made computed are lowered in the same walk, an arrow's
// expression body that became a function's return takes the temporaries
// before it, and a default value keeps its own.
template <bool Shared, bool Loose>
class ArrowsOperatorsThenKeys : public ast::VisitMut {
 public:
  void visit_mut_program(ast::Program& p) override {
    Mark mark = ast::testing::row_context().unresolved_mark;
    helpers::Helpers record = helpers::new_helpers(false);
    helpers::HELPERS.set(record, [&] {
      if constexpr (Shared) {
        using Chain = ast::HookChain<ArrowHooks, DuplicateKeysHooks, StickyRegexHooks,
                                     InstanceOfHooks, TypeOfSymbolHooks, ComputedPropsHooks>;
        ast::TraversalVisitMut<Chain> walk{
            Chain(ArrowHooks(mark), DuplicateKeysHooks(), StickyRegexHooks(), InstanceOfHooks(),
                  TypeOfSymbolHooks(), ComputedPropsHooks({.loose = Loose}))};
        // Enters through the list, not item by item as the visitor above does, so that hooks
        // acting on a whole list also run for the top level. The separate form gives the
        // computed-key pass the whole program for its part.
        walk.visit_mut_module_items(p.as_module().body);
        walk.hooks().member<0>().finish(p);
      } else {
        arrow_pass(mark).visit_mut_program(p);
        DuplicateKeysPass keys;
        StickyRegexPass sticky;
        InstanceOfPass instance;
        TypeOfSymbolPass type;
        for (ast::ModuleItem& item : p.as_module().body) keys.visit_mut_module_item(item);
        for (ast::ModuleItem& item : p.as_module().body) sticky.visit_mut_module_item(item);
        for (ast::ModuleItem& item : p.as_module().body) instance.visit_mut_module_item(item);
        for (ast::ModuleItem& item : p.as_module().body) type.visit_mut_module_item(item);
        // Runs last because the walk for repeated keys creates computed keys: `{ a: x, a: typeof x
        // }` first gets `["a"]` for its second property, and that key would stay in the output if
        // this pass had already gone by.
        computed_props({.loose = Loose}).visit_mut_program(p);
      }
    });
  }
};

TEST(ArrowOperatorsAndComputedKeysHooks, OneWalkPrintsWhatTheWalksInTurnPrint) {
  // Some inputs write no computed key and get one only from a repeated name, such as `{ b: 1, b: 2
  // }`. Others put objects where a temporary is hard to place: parameter defaults, an `if` branch
  // without braces, a `case` body, an exported declaration. The rest mix computed keys with
  // spreads, accessors, `__proto__` and nested objects.
  const char* inputs[] = {
      "f = () => ({ [k]: this, a: 1 }); g = (x) => ({ a: x, a: typeof x, b: /y/y });",
      "function h(a = { [k]: 1 }, { b = { [j]: () => j } }) { return () => ({ [a]: this }); }",
      "f = (a = { [k]: arguments }) => ({ get [g()]() { return this; }, set [g()](v) {} });",
      "x = { a: { b: 1, b: 2 }, c: o[k], [k]: { d: { [e]: 1 }, f: super_ } };",
      "x = { m() { return { [this.k]: () => ({ [typeof this]: 1 }) }; }, m: 2, [p]: q };",
      "x = { a: function () { var { [k]: v } = o; }, b: 1 }; y = { c: class { [d]() {} } };",
      "if (c) x = { [k]: 1 }; else { y = () => { switch (z) { case 1: return { [k]: 2 }; } }; }",
      "export const o = { [k]: 1, __proto__: p, [j]: 2 }, f = () => ({ [k]: { [j]: 3 } });",
      "x = { [k]: 1, ...s }; y = { a: { [k]: 1, ...s }, b: 2 }; z = { a: 1, a: 2, ...s };",
      "\"use strict\"; f = () => [() => ({ [k]: this }), () => ({ [j]: arguments })];",
  };
  Harness h;
  ast::testing::expect_same_print(
      h, [] { return ast::BoxedPass::make(ArrowsOperatorsThenKeys<true, false>()); },
      [] { return ast::BoxedPass::make(ArrowsOperatorsThenKeys<false, false>()); }, inputs);
  // The same inputs run again in loose mode. Each call compares the two forms within one mode;
  // strict and loose prints are never compared with each other.
  ast::testing::expect_same_print(
      h, [] { return ast::BoxedPass::make(ArrowsOperatorsThenKeys<true, true>()); },
      [] { return ast::BoxedPass::make(ArrowsOperatorsThenKeys<false, true>()); }, inputs);
}

// Options of one table row. A row that names none gets strict lowering; only the last row asks for
// loose.
struct SpreadOptions {
  bool loose = false;
};

// Neighbouring plain elements are gathered into one array literal, so `[p, ...x, q]` becomes `[p]`
// followed by `concat` with the converted `x` and `[q]`. A string literal uses `Array.from` and
// `arguments` uses `slice`, without the helper. Holes survive in strict mode: `[, ...x]` starts
// with `[,]`. Loose mode starts from an empty array and hands `x` to `concat` unconverted.
TEST(Spread, Table) {
  // A plain call becomes `apply` with `void 0` as receiver. A lone `...arguments` is passed on as
  // it is, because `apply` accepts array-like values, but beside `p` it must be sliced, since
  // `concat` would add it as one element. A method call needs its object twice, as owner and as
  // receiver, so `o` is stored in `_o` and evaluated once; `this` and `super` need no temporary.
  // Arguments are lowered before their call, which puts `_c` before `_a` in the `var`.
  const PassRow<SpreadOptions> rows[] = {
      {.input = "a = [...x]; b = [...x, ...y]; c = [p, ...x, q];",
       .readable = "a = _to_consumable_array(x);\nb = "
                   "_to_consumable_array(x).concat(_to_consumable_array(y));\nc = [\n    "
                   "p\n].concat(_to_consumable_array(x), [\n    q\n]);\n",
       .minified = "a=_to_consumable_array(x);b=_to_consumable_array(x).concat(_to_consumable_"
                   "array(y));c=[p].concat(_to_consumable_array(x),[q]);"},
      {.input = "a = [...\"ab\"]; b = [...arguments]; c = [, ...x]; d = [...x, ,];",
       .readable = "a = Array.from(\"ab\");\nb = Array.prototype.slice.call(arguments);\nc = [\n   "
                   " , \n].concat(_to_consumable_array(x));\nd = "
                   "_to_consumable_array(x).concat([\n    , \n]);\n",
       .minified = "a=Array.from(\"ab\");b=Array.prototype.slice.call(arguments);c=[,].concat(_to_"
                   "consumable_array(x));d=_to_consumable_array(x).concat([,]);"},
      {.input = "f(...x); f(p, ...[q, , r]); function g() { f(...arguments); f(p, ...arguments); }",
       .readable =
           "f.apply(void 0, _to_consumable_array(x));\nf.apply(void 0, [\n    p,\n    q,\n    ,\n  "
           "  r\n]);\nfunction g() {\n    f.apply(void 0, arguments);\n    f.apply(void 0, [\n     "
           "   p\n    ].concat(Array.prototype.slice.call(arguments)));\n}\n",
       .minified = "f.apply(void 0,_to_consumable_array(x));f.apply(void 0,[p,q,,r]);function "
                   "g(){f.apply(void 0,arguments);f.apply(void "
                   "0,[p].concat(Array.prototype.slice.call(arguments)))}"},
      {.input = "this.m(...x); new P(...x); new P(...arguments); new P; [p]; f(p);",
       .readable = "this.m.apply(this, _to_consumable_array(x));\n_construct(P, "
                   "_to_consumable_array(x));\n_construct(P, "
                   "Array.prototype.slice.call(arguments));\nnew P;\n[\n    p\n];\nf(p);\n",
       .minified = "this.m.apply(this,_to_consumable_array(x));_construct(P,_to_consumable_array(x)"
                   ");_construct(P,Array.prototype.slice.call(arguments));new P;[p];f(p);"},
      {.input = "function g() { \"use strict\"; o.m(...x); a.b(...c.d(...e)); }",
       .readable = "function g() {\n    \"use strict\";\n    var _o, _c, _a;\n    (_o = "
                   "o).m.apply(_o, _to_consumable_array(x));\n    (_a = a).b.apply(_a, "
                   "_to_consumable_array((_c = c).d.apply(_c, _to_consumable_array(e))));\n}\n",
       .minified = "function g(){\"use strict\";var "
                   "_o,_c,_a;(_o=o).m.apply(_o,_to_consumable_array(x));(_a=a).b.apply(_a,_to_"
                   "consumable_array((_c=c).d.apply(_c,_to_consumable_array(e))))}"},
      {.input = "f(...[p, ...x], q);",
       .readable = "f.apply(void 0, _to_consumable_array([\n    "
                   "p\n].concat(_to_consumable_array(x))).concat([\n    q\n]));\n",
       .minified = "f.apply(void "
                   "0,_to_consumable_array([p].concat(_to_consumable_array(x))).concat([q]));"},
      {.input = "class A extends B { m() { super.m(...x); } }",
       .readable = "class A extends B {\n    m() {\n        super.m.apply(this, "
                   "_to_consumable_array(x));\n    }\n}\n",
       .minified = "class A extends B{m(){super.m.apply(this,_to_consumable_array(x))}}"},
      {.input = "a = [p, , ...x]; f(p, ...x); b = [p, ...x, , q];",
       .options = {.loose = true},
       .readable = "a = [].concat([\n    p\n], x);\nf.apply(void 0, [].concat([\n    p\n], x));\nb "
                   "= [].concat([\n    p\n], x, [\n    q\n]);\n",
       .minified = "a=[].concat([p],x);f.apply(void 0,[].concat([p],x));b=[].concat([p],x,[q]);"},
  };
  ast::testing::run_pass_table(Harness{}, rows, [](const SpreadOptions& o) {
    // Without the `true` used above, the wrapper enters through the statement list. Spread may add
    // declarations such as `var _o`, and these need a list to go into.
    return InHelperRecord<SpreadPass>(spread({.loose = o.loose}));
  });
}

}  // namespace
}  // namespace quarn::compat::es2015
