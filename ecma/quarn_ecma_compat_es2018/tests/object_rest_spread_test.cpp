// The shapes of the object rest and spread lowering. Behaviour is checked
// by running compiled programs (tests/run) and test262; these rows fix the
// exact forms.

#include <gtest/gtest.h>

#include "quarn/ecma/compat/es2018/object_rest_spread.h"
#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"

namespace quarn::compat::es2018 {
namespace {

using ast::testing::Harness;
using ast::testing::PassRow;

// Runs a pass over the statement lists inside a helper record, as the
// compatibility chain does.
template <class P>
class InHelperRecord : public ast::VisitMut {
 public:
  // The pass comes in by value and is moved on, so a temporary from object_rest or object_spread
  // can be handed over directly.
  explicit InHelperRecord(P pass) : pass_(std::move(pass)) {}
  // The walk starts at the body's list and not at the program node, so the program hook of the
  // pass itself is not called. Modules hold items and scripts hold statements, hence the two entry
  // points. Nothing here adds imports or definitions for the helpers, which is why the expected
  // texts call `_object_spread` and its like without declaring them.
  void visit_mut_program(ast::Program& p) override {
    // The record is made anew for each program, so the helper use of one row cannot show up in the
    // next. It is a local that has to outlive the call to set below, and a pass must not hold on
    // to it afterwards.
    helpers::Helpers record = helpers::new_helpers(false);
    // The walk has to happen inside this callback, because a pass asks helpers::helper_expr for
    // its callees while it rewrites, and the record is put in place for that time. Moving the walk
    // behind the call would leave those requests without this record.
    helpers::HELPERS.set(record, [&] {
      if (p.is_module())
        pass_.visit_mut_module_items(p.as_module().body);
      else
        pass_.visit_mut_stmts(p.as_script().body);
    });
  }

 private:
  // Held by value, so the wrapper that a row's callback returns owns its pass and refers to
  // nothing that ends with the callback.
  P pass_;
};

// Declarations, nested patterns, computed and literal keys, parameters,
// arrows, catch clauses, assignments, loop heads and exports.
TEST(ObjectRest, Shapes) {
  // An initialiser that is a plain name is repeated (`obj`), while a call is first stored, so
  // `f()` runs once through `_f`. Excluded keys are listed as the strings JavaScript uses for
  // property names: `1.50` gives "1.5", `0x10` gives "16" and `1e21` gives "1e+21". A computed key
  // whose value is unknown goes through `_to_property_key`, but `["a"]` and `[2]` are listed
  // directly. In `{ a: { b, ...c }, ...d }` the inner pattern is replaced by `_ref` and taken
  // apart next, and d still excludes only "a". A rest without sibling keys has nothing to exclude
  // and becomes an `_extends` copy.
  const PassRow<ObjectRestSpreadConfig> rows[] = {
      {.input = "const { a, ...rest } = obj;",
       .readable = "const { a } = obj, rest = _object_without_properties(obj, [\n    \"a\"\n]);\n",
       .minified = "const{a}=obj,rest=_object_without_properties(obj,[\"a\"]);"},
      {.input = "const { a, ...rest } = f();",
       .readable =
           "const _f = f(), { a } = _f, rest = _object_without_properties(_f, [\n    \"a\"\n]);\n",
       .minified = "const _f=f(),{a}=_f,rest=_object_without_properties(_f,[\"a\"]);"},
      {.input = "var { a: { b, ...c }, ...d } = o;",
       .readable = "var { a: _ref } = o, { b } = _ref, c = _object_without_properties(_ref, [\n    "
                   "\"b\"\n]), d = _object_without_properties(o, [\n    \"a\"\n]);\n",
       .minified = "var{a:_ref}=o,{b}=_ref,c=_object_without_properties(_ref,[\"b\"]),d=_object_"
                   "without_properties(o,[\"a\"]);"},
      {.input = "var { ...r } = e();",
       .readable = "var r = _extends({}, _object_destructuring_empty(e()));\n",
       .minified = "var r=_extends({},_object_destructuring_empty(e()));"},
      {.input = "let { ...r } = obj;",
       .readable = "let r = _extends({}, _object_destructuring_empty(obj));\n",
       .minified = "let r=_extends({},_object_destructuring_empty(obj));"},
      {.input = "var { a } = b; var { c, ...d } = e;",
       .readable =
           "var { a } = b;\nvar { c } = e, d = _object_without_properties(e, [\n    \"c\"\n]);\n",
       .minified = "var{a}=b;var{c}=e,d=_object_without_properties(e,[\"c\"]);"},
      {.input = "var {} = x, { a, ...b } = y;",
       .readable = "var {} = x, { a } = y, b = _object_without_properties(y, [\n    \"a\"\n]);\n",
       .minified = "var{}=x,{a}=y,b=_object_without_properties(y,[\"a\"]);"},
      {.input = "var { a, 1: e, \"s-t\": f, 1.50: g, ...r } = T;",
       .readable = "var { a, 1: e, \"s-t\": f, 1.50: g } = T, r = _object_without_properties(T, "
                   "[\n    \"a\",\n    \"1\",\n    \"s-t\",\n    \"1.5\"\n]);\n",
       .minified = "var{a,1:e,\"s-t\":f,1.5:g}=T,r=_object_without_properties(T,[\"a\",\"1\",\"s-"
                   "t\",\"1.5\"]);"},
      {.input = "var { 1e21: a, 0x10: b, ...r } = T;",
       .readable = "var { 1e21: a, 0x10: b } = T, r = _object_without_properties(T, [\n    "
                   "\"1e+21\",\n    \"16\"\n]);\n",
       .minified = "var{1e21:a,16:b}=T,r=_object_without_properties(T,[\"1e+21\",\"16\"]);"},
      {.input = "var { [k]: v, ...r } = T;",
       .readable = "var { [k]: v } = T, r = _object_without_properties(T, [\n    "
                   "k\n].map(_to_property_key));\n",
       .minified = "var{[k]:v}=T,r=_object_without_properties(T,[k].map(_to_property_key));"},
      {.input = "var { [f()]: v, ...r } = T;",
       .readable = "var _f = f(), { [_f]: v } = T, r = _object_without_properties(T, [\n    "
                   "_f\n].map(_to_property_key));\n",
       .minified =
           "var _f=f(),{[_f]:v}=T,r=_object_without_properties(T,[_f].map(_to_property_key));"},
      {.input = "var { [\"a\"]: v, [2]: w, ...r } = T;",
       .readable = "var { [\"a\"]: v, [2]: w } = T, r = _object_without_properties(T, [\n    "
                   "\"a\",\n    \"2\"\n]);\n",
       .minified = "var{[\"a\"]:v,[2]:w}=T,r=_object_without_properties(T,[\"a\",\"2\"]);"},
      {.input = "var { a: { b, ...c } = {}, ...d } = T;",
       .readable = "var { a: _ref = {} } = T, { b } = _ref, c = _object_without_properties(_ref, "
                   "[\n    \"b\"\n]), d = _object_without_properties(T, [\n    \"a\"\n]);\n",
       .minified = "var{a:_ref={}}=T,{b}=_ref,c=_object_without_properties(_ref,[\"b\"]),d=_object_"
                   "without_properties(T,[\"a\"]);"},
      {.input = "var [, { ...y }] = T;",
       .readable = "var y = _extends({}, _object_destructuring_empty(T[1]));\n",
       .minified = "var y=_extends({},_object_destructuring_empty(T[1]));"},
      {.input = "function f({ a, ...b }, c) {}",
       .readable = "function f(_param, c) {\n    var { a } = _param, b = "
                   "_object_without_properties(_param, [\n        \"a\"\n    ]);\n}\n",
       .minified =
           "function f(_param,c){var{a}=_param,b=_object_without_properties(_param,[\"a\"])}"},
      {.input = "function f({ a, ...b } = {}) {}",
       .readable = "function f(_param = {}) {\n    var { a } = _param, b = "
                   "_object_without_properties(_param, [\n        \"a\"\n    ]);\n}\n",
       .minified =
           "function f(_param={}){var{a}=_param,b=_object_without_properties(_param,[\"a\"])}"},
      {.input = "function f([x, { ...y }]) {}",
       .readable = "function f(_param) {\n    var [x, {}] = _param, y = _extends({}, "
                   "_object_destructuring_empty(_param[1]));\n}\n",
       .minified =
           "function "
           "f(_param){var[x,{}]=_param,y=_extends({},_object_destructuring_empty(_param[1]))}"},
      {.input = "function f({ a, ...b }) { \"ngInject\"; return b; }",
       .readable =
           "function f(_param) {\n    \"ngInject\";\n    var { a } = _param, b = "
           "_object_without_properties(_param, [\n        \"a\"\n    ]);\n    return b;\n}\n",
       .minified = "function "
                   "f(_param){\"ngInject\";var{a}=_param,b=_object_without_properties(_param,["
                   "\"a\"]);return b}"},
      {.input = "const g = ({ a, ...b }) => b;",
       .readable =
           "const g = (_param)=>{\n    var { a } = _param, b = _object_without_properties(_param, "
           "[\n        \"a\"\n    ]);\n    return b;\n};\n",
       .minified =
           "const g=_param=>{var{a}=_param,b=_object_without_properties(_param,[\"a\"]);return "
           "b};"},
      {.input = "const g = (x) => ({ a, ...b } = x);",
       .readable = "const g = (x)=>{\n    var _x;\n    return _x = x, { a } = _x, b = "
                   "_object_without_properties(_x, [\n        \"a\"\n    ]), _x;\n};\n",
       .minified =
           "const g=x=>{var _x;return _x=x,{a}=_x,b=_object_without_properties(_x,[\"a\"]),_x};"},
      {.input = "try {} catch ({ a, ...b }) {}",
       .readable = "try {} catch (_param) {\n    var { a } = _param, b = "
                   "_object_without_properties(_param, [\n        \"a\"\n    ]);\n}\n",
       .minified =
           "try{}catch(_param){var{a}=_param,b=_object_without_properties(_param,[\"a\"])}"},
      {.input = "({ a, ...rest } = obj);",
       .readable = "var _obj;\n_obj = obj, ({ a } = _obj), rest = _object_without_properties(_obj, "
                   "[\n    \"a\"\n]), _obj;\n",
       .minified =
           "var _obj;_obj=obj,({a}=_obj),rest=_object_without_properties(_obj,[\"a\"]),_obj;"},
      {.input = "var x = ({ a, ...rest } = obj);",
       .readable = "var _obj;\nvar x = (_obj = obj, { a } = _obj, rest = "
                   "_object_without_properties(_obj, [\n    \"a\"\n]), _obj);\n",
       .minified = "var _obj;var "
                   "x=(_obj=obj,{a}=_obj,rest=_object_without_properties(_obj,[\"a\"]),_obj);"},
      {.input = "for (const { a, ...b } of list) f(a, b);",
       .readable = "for (const _ref of list){\n    let { a } = _ref, b = "
                   "_object_without_properties(_ref, [\n        \"a\"\n    ]);\n    f(a, b);\n}\n",
       .minified = "for(const _ref of "
                   "list){let{a}=_ref,b=_object_without_properties(_ref,[\"a\"]);f(a,b)}"},
      {.input = "for ({ a, ...b } of list) {}",
       .readable =
           "for (var _ref of list){\n    var _ref1;\n    _ref1 = _ref, ({ a } = _ref1), b = "
           "_object_without_properties(_ref1, [\n        \"a\"\n    ]), _ref1;\n}\n",
       .minified =
           "for(var _ref of list){var "
           "_ref1;_ref1=_ref,({a}=_ref1),b=_object_without_properties(_ref1,[\"a\"]),_ref1}"},
      // A head without a rest stays as it is.
      {.input = "for (x of list) { const { a, ...b } = x; }",
       .readable = "for (x of list){\n    const { a } = x, b = "
                   "_object_without_properties(x, [\n        \"a\"\n    ]);\n}\n",
       .minified = "for(x of list){const{a}=x,b=_object_without_properties(x,[\"a\"])}"},
      {.input = "export const { a, ...b } = o;",
       .readable =
           "var { a } = o, b = _object_without_properties(o, [\n    \"a\"\n]);\nexport { a, b };\n",
       .minified = "var{a}=o,b=_object_without_properties(o,[\"a\"]);export{a,b};"},
      {.input = "export const [{ a, ...b }] = arr;",
       .readable =
           "export const [{ a }] = arr, b = _object_without_properties(arr[0], [\n    \"a\"\n]);\n",
       .minified = "export const[{a}]=arr,b=_object_without_properties(arr[0],[\"a\"]);"},
      {.input = "class A { constructor({ a, ...b }) {} set s({ c, ...d }) {} }",
       .readable =
           "class A {\n    constructor(_param){\n        var { a } = _param, b = "
           "_object_without_properties(_param, [\n            \"a\"\n        ]);\n    }\n    set "
           "s(_param) {\n        var { c } = _param, d = _object_without_properties(_param, [\n    "
           "        \"c\"\n        ]);\n    }\n}\n",
       .minified = "class "
                   "A{constructor(_param){var{a}=_param,b=_object_without_properties(_param,[\"a\"]"
                   ")}set s(_param){var{c}=_param,d=_object_without_properties(_param,[\"c\"])}}"},
      {.input = "var { a, ...r } = o;",
       .options = {.no_symbol = true},
       .readable = "var { a } = o, r = _object_without_properties_loose(o, [\n    \"a\"\n]);\n",
       .minified = "var{a}=o,r=_object_without_properties_loose(o,[\"a\"]);"},
      {.input = "f(function () { var { a } = b; });",
       .readable = "f(function() {\n    var { a } = b;\n});\n",
       .minified = "f(function(){var{a}=b});"},
  };
  // Where a pattern cannot be split in place, the rows expect a temporary and statements in the
  // body. A parameter becomes `_param`, and its declaration goes after the directive "ngInject",
  // which has to stay first to remain a directive. An arrow with an expression body gains a block
  // and a `return`. An assignment used as an expression becomes a sequence that ends in the
  // temporary, because its value is the right-hand side and not the pattern: `x = ({ a, ...rest }
  // = obj)` ends in `_obj`. A loop head keeps a simple variable, and the pattern is taken apart at
  // the start of each turn, before the original body.
  ast::testing::run_pass_table(Harness{}, rows, [](const ObjectRestSpreadConfig& c) {
    // Each call builds a new pass from the options it is given, so no state passes from one row to
    // another. The constructor of the wrapper is explicit, so the wrapper type is named here
    // instead of returning the bare pass. The one row that sets no_symbol expects
    // `_object_without_properties_loose`, with the same list of keys.
    return InHelperRecord<ObjectRest>(object_rest(c));
  });
}

// Groups of plain properties between spread elements, nesting, and the two
// loose settings.
TEST(ObjectSpread, Shapes) {
  // The row `{ a, ...x, b, ...y, c }` is read from the inside out. `_object_spread({a}, x)` is the
  // first run, `_object_spread_props` adds `{b}` to it, a second `_object_spread` adds y, and a
  // last `_object_spread_props` adds `{c}`: four calls, which keep the written order of properties
  // and spreads. A literal that starts with a spread has `{}` in front. Neighbouring spreads share
  // one call, as in `_object_spread({}, x, y)`. A literal without a spread of its own stays a
  // literal even when a value inside it is rewritten, as `{ a: { ...x } }` shows.
  const PassRow<ObjectRestSpreadConfig> rows[] = {
      {.input = "({ ...x });",
       .readable = "_object_spread({}, x);\n",
       .minified = "_object_spread({},x);"},
      {.input = "({ a: 1, ...x });",
       .readable = "_object_spread({\n    a: 1\n}, x);\n",
       .minified = "_object_spread({a:1},x);"},
      {.input = "({ ...x, ...y });",
       .readable = "_object_spread({}, x, y);\n",
       .minified = "_object_spread({},x,y);"},
      {.input = "({ ...x, a: 1 });",
       .readable = "_object_spread_props(_object_spread({}, x), {\n    a: 1\n});\n",
       .minified = "_object_spread_props(_object_spread({},x),{a:1});"},
      {.input = "({ a, ...x, b, ...y, c });",
       .readable = "_object_spread_props(_object_spread(_object_spread_props(_object_spread({\n    "
                   "a\n}, x), {\n    b\n}), y), {\n    c\n});\n",
       .minified = "_object_spread_props(_object_spread(_object_spread_props(_object_spread({a},x),"
                   "{b}),y),{c});"},
      {.input = "({ a: { ...x } });",
       .readable = "({\n    a: _object_spread({}, x)\n});\n",
       .minified = "({a:_object_spread({},x)});"},
      {.input = "({ ...{ ...x } });",
       .readable = "_object_spread({}, _object_spread({}, x));\n",
       .minified = "_object_spread({},_object_spread({},x));"},
      {.input = "({ ...x, [k]: 1, m() {}, get g() { return 1; } });",
       .readable = "_object_spread_props(_object_spread({}, x), {\n    [k]: 1,\n    m () {},\n    "
                   "get g () {\n        return 1;\n    }\n});\n",
       .minified = "_object_spread_props(_object_spread({},x),{[k]:1,m(){},get g(){return 1}});"},
      {.input = "({ a: 1, b });",
       .readable = "({\n    a: 1,\n    b\n});\n",
       .minified = "({a:1,b});"},
      {.input = "({ ...x, a: 1 });",
       .options = {.pure_getters = true},
       .readable = "_object_spread({}, x, {\n    a: 1\n});\n",
       .minified = "_object_spread({},x,{a:1});"},
      {.input = "({ a, ...x, b, ...y, c });",
       .options = {.pure_getters = true},
       .readable = "_object_spread({\n    a\n}, x, {\n    b\n}, y, {\n    c\n});\n",
       .minified = "_object_spread({a},x,{b},y,{c});"},
      {.input = "({ ...x, a });",
       .options = {.set_property = true},
       .readable = "_object_spread_props(_extends({}, x), {\n    a\n});\n",
       .minified = "_object_spread_props(_extends({},x),{a});"},
      {.input = "({ ...x, a });",
       .options = {.set_property = true, .pure_getters = true},
       .readable = "_extends({}, x, {\n    a\n});\n",
       .minified = "_extends({},x,{a});"},
  };
  // The last four rows repeat inputs under other options, so the expected text depends on the
  // options as much as on the input. With pure_getters the nesting goes away and `{ a, ...x, b,
  // ...y, c }` is one call with five arguments. With set_property only `_object_spread` changes,
  // to `_extends`, while `_object_spread_props` stays for the groups after a spread. With both
  // set, one `_extends` call takes everything. A change of shape has to be made in both the
  // readable and the minified text of a row.
  ast::testing::run_pass_table(Harness{}, rows, [](const ObjectRestSpreadConfig& c) {
    // object_spread takes its configuration by value, so the pass is built from a copy of the
    // row's options. The wrapper is needed even for inputs with one spread, since that is enough
    // to make the pass ask for a helper callee.
    return InHelperRecord<ObjectSpread>(object_spread(c));
  });
}

}  // namespace
}  // namespace quarn::compat::es2018
