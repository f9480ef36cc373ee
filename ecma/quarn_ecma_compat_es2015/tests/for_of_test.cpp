// for-of as an index loop, a loop over the loose helper, or the iterator
// protocol.

#include <gtest/gtest.h>

#include "quarn/ecma/compat/es2015/for_of.h"
#include "quarn/ecma/compat/es2015/function_name.h"
#include "quarn/ecma/compat/es2015/shorthand_property.h"
#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/visit/traversal.h"
#include "support.h"

namespace quarn::compat::es2015 {
namespace {

using ast::testing::Harness;
using ast::testing::PassRow;
using testing::InHelperRecord;

// A loop over an array literal becomes an index loop, other iterables take the iterator protocol,
// and `assume_array` and `loose` pick the index and helper forms for their rows. In the protocol
// form the flags become a `var` in the enclosing statement list, so for `if (c) for ...` they land
// before the `if` and the `try` alone takes the loop's place. Labels move inside the `try` with
// the `for`, because `continue outer` may only name a loop.
TEST(ForOf, Table) {
  // The protocol rows pin when `return()` runs. Take a `xs` of two items whose body breaks on the
  // first: the test stores `done`, which is false, in `_iteratorNormalCompletion`, the break skips
  // the update that would set it to true, and the `finally` calls `_iterator.return()`. When the
  // items run out, `done` is true and `return()` is skipped. A caught error is thrown again from
  // the inner `finally`, so it wins even if `return()` throws. With `assume_array`, a plain `xs`
  // is indexed directly, while `obj.list` is first stored in `_obj_list`, so the property is read
  // once.
  const PassRow<ForOfConfig> rows[] = {
      {.input = "for (const x of [1, 2, 3]) f(x);",
       .readable = "for(let _i = 0, _iter = [\n    1,\n    2,\n    3\n]; _i < _iter.length; "
                   "_i++){\n    const x = _iter[_i];\n    f(x);\n}\n",
       .minified = "for(let _i=0,_iter=[1,2,3];_i<_iter.length;_i++){const x=_iter[_i];f(x)}"},
      {.input = "function h() { for (const x of f()) g(x); }",
       .readable = "function h() {\n    var _iteratorNormalCompletion = true, _didIteratorError = "
                   "false, _iteratorError = undefined;\n    try {\n        for(var _iterator = "
                   "f()[Symbol.iterator](), _step; !(_iteratorNormalCompletion = (_step = "
                   "_iterator.next()).done); _iteratorNormalCompletion = true){\n            const "
                   "x = _step.value;\n            g(x);\n        }\n    } catch (err) {\n        "
                   "_didIteratorError = true;\n        _iteratorError = err;\n    } finally{\n     "
                   "   try {\n            if (!_iteratorNormalCompletion && _iterator.return != "
                   "null) {\n                _iterator.return();\n            }\n        } "
                   "finally{\n            if (_didIteratorError) {\n                throw "
                   "_iteratorError;\n            }\n        }\n    }\n}\n",
       .minified = "function h(){var "
                   "_iteratorNormalCompletion=true,_didIteratorError=false,_iteratorError="
                   "undefined;try{for(var "
                   "_iterator=f()[Symbol.iterator](),_step;!(_iteratorNormalCompletion=(_step=_"
                   "iterator.next()).done);_iteratorNormalCompletion=true){const "
                   "x=_step.value;g(x)}}catch(err){_didIteratorError=true;_iteratorError=err}"
                   "finally{try{if(!_iteratorNormalCompletion&&_iterator.return!=null){_iterator."
                   "return()}}finally{if(_didIteratorError){throw _iteratorError}}}}"},
      {.input = "outer: for (const x of xs) { continue outer; }",
       .readable =
           "var _iteratorNormalCompletion = true, _didIteratorError = false, _iteratorError = "
           "undefined;\ntry {\n    outer: for(var _iterator = xs[Symbol.iterator](), _step; "
           "!(_iteratorNormalCompletion = (_step = _iterator.next()).done); "
           "_iteratorNormalCompletion = true){\n        const x = _step.value;\n        continue "
           "outer;\n    }\n} catch (err) {\n    _didIteratorError = true;\n    _iteratorError = "
           "err;\n} finally{\n    try {\n        if (!_iteratorNormalCompletion && "
           "_iterator.return != null) {\n            _iterator.return();\n        }\n    } "
           "finally{\n        if (_didIteratorError) {\n            throw _iteratorError;\n        "
           "}\n    }\n}\n",
       .minified =
           "var "
           "_iteratorNormalCompletion=true,_didIteratorError=false,_iteratorError=undefined;try{"
           "outer:for(var "
           "_iterator=xs[Symbol.iterator](),_step;!(_iteratorNormalCompletion=(_step=_iterator."
           "next()).done);_iteratorNormalCompletion=true){const x=_step.value;continue "
           "outer}}catch(err){_didIteratorError=true;_iteratorError=err}finally{try{if(!_"
           "iteratorNormalCompletion&&_iterator.return!=null){_iterator.return()}}finally{if(_"
           "didIteratorError){throw _iteratorError}}}"},
      // Every label of a loop stays on it: a `continue` may name the outer one.
      {.input = "outer: inner: for (const x of xs) { continue outer; }",
       .readable =
           "var _iteratorNormalCompletion = true, _didIteratorError = false, _iteratorError = "
           "undefined;\ntry {\n    outer: inner: for(var _iterator = xs[Symbol.iterator](), _step; "
           "!(_iteratorNormalCompletion = (_step = _iterator.next()).done); "
           "_iteratorNormalCompletion = true){\n        const x = _step.value;\n        continue "
           "outer;\n    }\n} catch (err) {\n    _didIteratorError = true;\n    _iteratorError = "
           "err;\n} finally{\n    try {\n        if (!_iteratorNormalCompletion && "
           "_iterator.return != null) {\n            _iterator.return();\n        }\n    } "
           "finally{\n        if (_didIteratorError) {\n            throw _iteratorError;\n        "
           "}\n    }\n}\n",
       .minified =
           "var "
           "_iteratorNormalCompletion=true,_didIteratorError=false,_iteratorError=undefined;try{"
           "outer:inner:for(var "
           "_iterator=xs[Symbol.iterator](),_step;!(_iteratorNormalCompletion=(_step=_iterator."
           "next()).done);_iteratorNormalCompletion=true){const x=_step.value;continue "
           "outer}}catch(err){_didIteratorError=true;_iteratorError=err}finally{try{if(!_"
           "iteratorNormalCompletion&&_iterator.return!=null){_iterator.return()}}finally{if(_"
           "didIteratorError){throw _iteratorError}}}"},
      {.input = "if (c) for (const x of xs) {}",
       .readable =
           "var _iteratorNormalCompletion = true, _didIteratorError = false, _iteratorError = "
           "undefined;\nif (c) try {\n    for(var _iterator = xs[Symbol.iterator](), _step; "
           "!(_iteratorNormalCompletion = (_step = _iterator.next()).done); "
           "_iteratorNormalCompletion = true){\n        const x = _step.value;\n    }\n} catch "
           "(err) {\n    _didIteratorError = true;\n    _iteratorError = err;\n} finally{\n    try "
           "{\n        if (!_iteratorNormalCompletion && _iterator.return != null) {\n            "
           "_iterator.return();\n        }\n    } finally{\n        if (_didIteratorError) {\n     "
           "       throw _iteratorError;\n        }\n    }\n}\n",
       .minified = "var "
                   "_iteratorNormalCompletion=true,_didIteratorError=false,_iteratorError="
                   "undefined;if(c)try{for(var "
                   "_iterator=xs[Symbol.iterator](),_step;!(_iteratorNormalCompletion=(_step=_"
                   "iterator.next()).done);_iteratorNormalCompletion=true){const "
                   "x=_step.value}}catch(err){_didIteratorError=true;_iteratorError=err}finally{"
                   "try{if(!_iteratorNormalCompletion&&_iterator.return!=null){_iterator.return()}}"
                   "finally{if(_didIteratorError){throw _iteratorError}}}"},
      {.input = "for (const x of [a]) { \"s\"; f(); }",
       .readable = "for(let _i = 0, _iter = [\n    a\n]; _i < _iter.length; _i++){\n    \"s\";\n   "
                   " const x = _iter[_i];\n    f();\n}\n",
       .minified = "for(let _i=0,_iter=[a];_i<_iter.length;_i++){\"s\";const x=_iter[_i];f()}"},
      {.input = "for (const [a, b] of pairs) f(a, b);",
       .readable =
           "var _iteratorNormalCompletion = true, _didIteratorError = false, _iteratorError = "
           "undefined;\ntry {\n    for(var _iterator = pairs[Symbol.iterator](), _step; "
           "!(_iteratorNormalCompletion = (_step = _iterator.next()).done); "
           "_iteratorNormalCompletion = true){\n        const [a, b] = _step.value;\n        f(a, "
           "b);\n    }\n} catch (err) {\n    _didIteratorError = true;\n    _iteratorError = "
           "err;\n} finally{\n    try {\n        if (!_iteratorNormalCompletion && "
           "_iterator.return != null) {\n            _iterator.return();\n        }\n    } "
           "finally{\n        if (_didIteratorError) {\n            throw _iteratorError;\n        "
           "}\n    }\n}\n",
       .minified = "var "
                   "_iteratorNormalCompletion=true,_didIteratorError=false,_iteratorError="
                   "undefined;try{for(var "
                   "_iterator=pairs[Symbol.iterator](),_step;!(_iteratorNormalCompletion=(_step=_"
                   "iterator.next()).done);_iteratorNormalCompletion=true){const[a,b]=_step.value;"
                   "f(a,b)}}catch(err){_didIteratorError=true;_iteratorError=err}finally{try{if(!_"
                   "iteratorNormalCompletion&&_iterator.return!=null){_iterator.return()}}finally{"
                   "if(_didIteratorError){throw _iteratorError}}}"},
      {.input = "for (x of xs) for (y of x) g(y);",
       .readable =
           "var _iteratorNormalCompletion = true, _didIteratorError = false, _iteratorError = "
           "undefined, _iteratorNormalCompletion1 = true, _didIteratorError1 = false, "
           "_iteratorError1 = undefined;\ntry {\n    for(var _iterator = xs[Symbol.iterator](), "
           "_step; !(_iteratorNormalCompletion1 = (_step = _iterator.next()).done); "
           "_iteratorNormalCompletion1 = true){\n        x = _step.value;\n        try {\n         "
           "   for(var _iterator1 = x[Symbol.iterator](), _step1; !(_iteratorNormalCompletion = "
           "(_step1 = _iterator1.next()).done); _iteratorNormalCompletion = true){\n               "
           " y = _step1.value;\n                g(y);\n            }\n        } catch (err) {\n    "
           "        _didIteratorError = true;\n            _iteratorError = err;\n        } "
           "finally{\n            try {\n                if (!_iteratorNormalCompletion && "
           "_iterator1.return != null) {\n                    _iterator1.return();\n               "
           " }\n            } finally{\n                if (_didIteratorError) {\n                 "
           "   throw _iteratorError;\n                }\n            }\n        }\n    }\n} catch "
           "(err) {\n    _didIteratorError1 = true;\n    _iteratorError1 = err;\n} finally{\n    "
           "try {\n        if (!_iteratorNormalCompletion1 && _iterator.return != null) {\n        "
           "    _iterator.return();\n        }\n    } finally{\n        if (_didIteratorError1) "
           "{\n            throw _iteratorError1;\n        }\n    }\n}\n",
       .minified =
           "var "
           "_iteratorNormalCompletion=true,_didIteratorError=false,_iteratorError=undefined,_"
           "iteratorNormalCompletion1=true,_didIteratorError1=false,_iteratorError1=undefined;try{"
           "for(var "
           "_iterator=xs[Symbol.iterator](),_step;!(_iteratorNormalCompletion1=(_step=_iterator."
           "next()).done);_iteratorNormalCompletion1=true){x=_step.value;try{for(var "
           "_iterator1=x[Symbol.iterator](),_step1;!(_iteratorNormalCompletion=(_step1=_iterator1."
           "next()).done);_iteratorNormalCompletion=true){y=_step1.value;g(y)}}catch(err){_"
           "didIteratorError=true;_iteratorError=err}finally{try{if(!_iteratorNormalCompletion&&_"
           "iterator1.return!=null){_iterator1.return()}}finally{if(_didIteratorError){throw "
           "_iteratorError}}}}}catch(err){_didIteratorError1=true;_iteratorError1=err}finally{try{"
           "if(!_iteratorNormalCompletion1&&_iterator.return!=null){_iterator.return()}}finally{if("
           "_didIteratorError1){throw _iteratorError1}}}"},
      {.input = "for (x of f()) g(x);",
       .options = {.loose = true},
       .readable = "for(var _iterator = _create_for_of_iterator_helper_loose(f()), _step; !(_step "
                   "= _iterator()).done;){\n    x = _step.value;\n    g(x);\n}\n",
       .minified = "for(var "
                   "_iterator=_create_for_of_iterator_helper_loose(f()),_step;!(_step=_iterator())."
                   "done;){x=_step.value;g(x)}"},
      {.input = "for (const x of xs) {} for (const y of obj.list) {}",
       .options = {.assume_array = true},
       .readable =
           "for(let _i = 0; _i < xs.length; _i++){\n    const x = xs[_i];\n}\nfor(let _i = 0, "
           "_obj_list = obj.list; _i < _obj_list.length; _i++){\n    const y = _obj_list[_i];\n}\n",
       .minified = "for(let _i=0;_i<xs.length;_i++){const x=xs[_i]}for(let "
                   "_i=0,_obj_list=obj.list;_i<_obj_list.length;_i++){const y=_obj_list[_i]}"},
  };
  // Every protocol loop catches into a plain `err` of its own clause.
  Harness h;
  // The nested row prints two `catch (err)` clauses, one inside the other's `try`, so one name is
  // bound twice in a single output. The setting covers the whole table, since all its rows run on
  // this harness.
  h.check_bindings = false;
  // The lambda builds the pass from the options of the row at hand, so strict, `assume_array` and
  // `loose` rows can share one table. The loose row expects only the call of
  // `_create_for_of_iterator_helper_loose`; no definition or import of the helper is part of the
  // printed text.
  ast::testing::run_pass_table(
      h, rows, [](const ForOfConfig& c) { return InHelperRecord<ForOf>(for_of(c)); });
}

// Shorthand properties, function names and for-of loops in one walk print
// what their three walks in turn print: the flags of loops in nested lists,
// under labels and in module declarations, loops over literals the first
// member rewrites, functions named inside loop bodies.
template <bool Shared>
class NamesThenLoops : public ast::VisitMut {
 public:
  explicit NamesThenLoops(ForOfConfig config) : config_(config) {}
  // Both variants start from the module's item list, so the program passed in has to be a module.
  void visit_mut_program(ast::Program& p) override {
    // The record is made anew for each program, so nothing noted while one input is walked carries
    // over to the next. It is declared outside the lambda and so outlives the walks that run
    // inside it.
    helpers::Helpers record = helpers::new_helpers(false);
    // All walks of one program run inside this single call, whether there is one or three of them,
    // so both variants work under the same conditions and a difference in print can only come from
    // how the walks are combined.
    helpers::HELPERS.set(record, [&] {
      // The choice is made at compile time, which gives two distinct pass types that share the
      // record and the config and differ only in this branch.
      if constexpr (Shared) {
        using Chain = ast::HookChain<ShorthandPropertyHooks, FunctionNameHooks, ForOfHooks>;
        // The order of the chain has to match the order of the three walks in the other branch.
        // Shorthand comes before names because `{ m() {} }` must first become `m: function() {}`
        // for the name hooks to have a function to name. If one branch is reordered or gains a
        // member, the other needs the same change, or the test compares different transforms.
        ast::TraversalVisitMut<Chain> walk{
            Chain(ShorthandPropertyHooks(), FunctionNameHooks(), ForOfHooks(config_))};
        // The walk enters through the whole list, not item by item, because a top-level protocol
        // loop needs a `var` for its flags placed before the statement it stands in, which takes
        // access to the list.
        walk.visit_mut_module_items(p.as_module().body);
      } else {
        ShorthandPropertyPass shorthand;
        FunctionNamePass names;
        // With items A and B the order is shorthand A, shorthand B, names A, names B, and only
        // then the loops. Each pass has thus finished the whole module before the next one starts,
        // which is the result the single walk has to reproduce.
        for (ast::ModuleItem& item : p.as_module().body) shorthand.visit_mut_module_item(item);
        for (ast::ModuleItem& item : p.as_module().body) names.visit_mut_module_item(item);
        // For-of runs last and gets the list itself, since it may add statements beside the loop.
        // By now literals such as `[{ a }]` in a loop head already have their shorthand written
        // out.
        for_of(config_).visit_mut_module_items(p.as_module().body);
      }
    });
  }

 private:
  // Only for-of reads this; the other two passes and their hooks are built without options.
  ForOfConfig config_;
};

// The two prints are compared with each other and not with fixed text; the exact output is pinned
// by the tables. The inputs put work for several members in one place, as in `for (const x of [{ a
// }, { m() {} }])`, where the literal that for-of moves into its own variable also holds a
// shorthand property and a method, and the body holds a function to name.
TEST(NamesAndForOfHooks, OneWalkPrintsWhatTheWalksInTurnPrint) {
  // One loop of the iterator protocol each: its flags, in the list the loop
  // stands in.
  const char* one_loop[] = {
      "for (const x of [{ a }, { m() {} }]) { var f = function () {}; g(x, f); }",
      "if (c) { h(); for (const x of y) h(x); } else g = function () {};",
      "A: for (const x of y) { B: while (x) { if (x.a) continue A; break B; } }",
      "C: D: for (const x of y) continue C;",
      "export function f(o) { for (const [k, v] of o) { o = { k, v }; } return o; }",
      "export default function () { for (const x of a) var g = function () {}; }",
      "async function h() { for await (const x of y) ; for (const z of w) await z; }",
      "const k = () => { for (const x of { a }.a) ; };",
      "for (let { a = function () {} } of b) ;",
  };
  // Loops in loops and beside each other, in the forms without a catch.
  const char* loops[] = {
      "if (c) for (const x of y) { for (const z of x) h(z); } else { for (w of v) ; }",
      "A: for (const x of y) { B: for (const z of x) { if (z) continue A; break B; } }",
      "C: D: for (const x of y) continue C; E: { for (const k of l) break E; }",
      "for (const x of [{ a }]) for (const { a } of [x]) var f = function () { return a; };",
  };
  // One entry for each lowering form: the defaults give the iterator protocol, `assume_array` the
  // index loop and `loose` the helper call.
  const ForOfConfig settings[] = {{}, {.assume_array = true}, {.loose = true}};
  for (const ForOfConfig& c : settings) {
    // These are factories, so a pass is built when the comparison asks for one. They hold `c` by
    // reference, which is fine as long as they are used only within this round of the loop.
    auto shared = [&] { return ast::BoxedPass::make(NamesThenLoops<true>(c)); };
    auto in_turn = [&] { return ast::BoxedPass::make(NamesThenLoops<false>(c)); };
    ast::testing::expect_same_print(Harness{}, shared, in_turn, one_loop);
    // Under the default settings, an input such as `for (const x of y) { for (const z of x) h(z);
    // }` would print one `catch (err)` per loop, the repeated binding for which the table above
    // turns `check_bindings` off. The harness here keeps its defaults, so inputs with several
    // loops run only where the output has no catch.
    if (c.assume_array || c.loose)
      ast::testing::expect_same_print(Harness{}, shared, in_turn, loops);
  }
}

}  // namespace
}  // namespace quarn::compat::es2015
