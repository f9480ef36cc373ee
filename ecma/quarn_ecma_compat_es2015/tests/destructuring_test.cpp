// Destructuring in declarations, assignments, parameters, catch clauses and
// loop heads, loose rows included.

#include <gtest/gtest.h>

#include "quarn/ecma/compat/es2015/destructuring.h"
#include "quarn/ecma/testing/harness.h"
#include "support.h"

namespace quarn::compat::es2015 {
namespace {

using ast::testing::Harness;
using ast::testing::PassRow;
using testing::InHelperRecord;

auto make_destructuring(const DestructuringConfig& c) {
  return InHelperRecord<Destructuring>(destructuring(c));
}

// Helpers are imported, so that the rows show the calls only.
Harness imports() {
  Harness h{};
  h.external_helpers = true;
  return h;
}

// Declarators: the literal path, temporaries named after the value, defaults,
// rest and nesting; exported temporaries stay out of the export.
TEST(Destructuring, Declarations) {
  const PassRow<DestructuringConfig> rows[] = {
      {.input = "var [a, b] = x;",
       .readable = "var _x = _sliced_to_array(x, 2), a = _x[0], b = _x[1];\n",
       .minified = "var _x=_sliced_to_array(x,2),a=_x[0],b=_x[1];"},
      {.input = "var [a, b] = x;",
       .options = {.loose = true},
       .readable = "var a = x[0], b = x[1];\n",
       .minified = "var a=x[0],b=x[1];"},
      {.input = "var [a, b] = f();",
       .options = {.loose = true},
       .readable = "var _f = f(), a = _f[0], b = _f[1];\n",
       .minified = "var _f=f(),a=_f[0],b=_f[1];"},
      {.input = "var [a, ...r] = x;",
       .readable = "var _x = _to_array(x), a = _x[0], r = _x.slice(1);\n",
       .minified = "var _x=_to_array(x),a=_x[0],r=_x.slice(1);"},
      {.input = "var [, b] = x;",
       .readable = "var _x = _sliced_to_array(x, 2), b = _x[1];\n",
       .minified = "var _x=_sliced_to_array(x,2),b=_x[1];"},
      {.input = "var [a, [b]] = x;",
       .readable = "var _x = _sliced_to_array(x, 2), a = _x[0], _x_ = _sliced_to_array(_x[1], 1), "
                   "b = _x_[0];\n",
       .minified = "var _x=_sliced_to_array(x,2),a=_x[0],_x_=_sliced_to_array(_x[1],1),b=_x_[0];"},
      {.input = "var [a = 1] = x;",
       .readable = "var _x = _sliced_to_array(x, 1), tmp = _x[0], a = tmp === void 0 ? 1 : tmp;\n",
       .minified = "var _x=_sliced_to_array(x,1),tmp=_x[0],a=tmp===void 0?1:tmp;"},
      {.input = "var [a, b] = [y, f()];",
       .readable = "var _ref = [\n    y,\n    f()\n], a = _ref[0], b = _ref[1];\n",
       .minified = "var _ref=[y,f()],a=_ref[0],b=_ref[1];"},
      {.input = "var [a, , b] = [1, 2, 3];",
       .readable = "var a = 1, b = 3;\n",
       .minified = "var a=1,b=3;"},
      {.input = "var [a, ...r] = [1, 2, 3];",
       .readable = "var a = 1, r = [\n    2,\n    3\n];\n",
       .minified = "var a=1,r=[2,3];"},
      {.input = "var [a = 1] = [2];",
       .readable = "var tmp = 2, a = tmp === void 0 ? 1 : tmp;\n",
       .minified = "var tmp=2,a=tmp===void 0?1:tmp;"},
      {.input = "var {} = x;",
       .readable = "var ref = _object_destructuring_empty(x);\n",
       .minified = "var ref=_object_destructuring_empty(x);"},
      {.input = "var { a } = f();", .readable = "var a = f().a;\n", .minified = "var a=f().a;"},
      {.input = "var { a, b: c } = x;",
       .readable = "var a = x.a, c = x.b;\n",
       .minified = "var a=x.a,c=x.b;"},
      {.input = "var { a, b } = f();",
       .readable = "var _f = f(), a = _f.a, b = _f.b;\n",
       .minified = "var _f=f(),a=_f.a,b=_f.b;"},
      {.input = "var { a = 1, b } = x;",
       .readable = "var _x_a = x.a, a = _x_a === void 0 ? 1 : _x_a, b = x.b;\n",
       .minified = "var _x_a=x.a,a=_x_a===void 0?1:_x_a,b=x.b;"},
      {.input = "var { \"k\": a, [e]: b } = x;",
       .readable = "var a = x[\"k\"], b = x[e];\n",
       .minified = "var a=x[\"k\"],b=x[e];"},
      {.input = "export const [a] = x;",
       .readable = "var _x = _sliced_to_array(x, 1);\nexport const a = _x[0];\n",
       .minified = "var _x=_sliced_to_array(x,1);export const a=_x[0];"},
      {.input = "export const { a = 1, b } = f();",
       .readable =
           "var _f = f(), _f_a = _f.a;\nexport const a = _f_a === void 0 ? 1 : _f_a, b = _f.b;\n",
       .minified = "var _f=f(),_f_a=_f.a;export const a=_f_a===void 0?1:_f_a,b=_f.b;"},
      {.input = "const [a] = [,];",
       .readable = "const a = void 0;\n",
       .minified = "const a=void 0;"},
      {.input = "var [a, [...b]] = x;",
       .readable = "var _x = _to_array(x), a = _x[0], _x_ = _to_array(_x[1]), b = _x_.slice(0);\n",
       .minified = "var _x=_to_array(x),a=_x[0],_x_=_to_array(_x[1]),b=_x_.slice(0);"},
      {.input = "var [, , c] = x;",
       .readable = "var _x = _sliced_to_array(x, 3), c = _x[2];\n",
       .minified = "var _x=_sliced_to_array(x,3),c=_x[2];"},
      {.input = "var g = x => ({ a }) => a;",
       .readable = "var g = (x)=>(ref)=>{\n        let a = ref.a;\n        return a;\n    };\n",
       .minified = "var g=x=>ref=>{let a=ref.a;return a};"},
      {.input = "var o = { k: [a, b] = c };",
       .readable =
           "var ref, ref1;\nvar o = {\n    k: (ref1 = c, ref = _sliced_to_array(ref1, 2), a = "
           "ref[0], b = ref[1], ref1)\n};\n",
       .minified =
           "var ref,ref1;var o={k:(ref1=c,ref=_sliced_to_array(ref1,2),a=ref[0],b=ref[1],ref1)};"},
      {.input = "var o = { set x([a, b]) { s(a, b); } };",
       .readable = "var o = {\n    set x (ref){\n        let _ref = _sliced_to_array(ref, 2), a = "
                   "_ref[0], b = _ref[1];\n        s(a, b);\n    }\n};\n",
       .minified =
           "var o={set x(ref){let _ref=_sliced_to_array(ref,2),a=_ref[0],b=_ref[1];s(a,b)}};"},
      {.input = "var { a: { b: [c, d = 2] } } = x;",
       .readable = "var _x_a = x.a, _x_a_b = _sliced_to_array(_x_a.b, 2), c = _x_a_b[0], tmp = "
                   "_x_a_b[1], d = tmp === void 0 ? 2 : tmp;\n",
       .minified =
           "var _x_a=x.a,_x_a_b=_sliced_to_array(_x_a.b,2),c=_x_a_b[0],tmp=_x_a_b[1],d=tmp===void "
           "0?2:tmp;"},
  };
  ast::testing::run_pass_table(imports(), rows, make_destructuring);
}

// Assignment expressions: literal values without temporaries, the general
// path through `ref` temporaries declared before the statement.
TEST(Destructuring, Assignments) {
  const PassRow<DestructuringConfig> rows[] = {
      {.input = "[a, b] = [1, 2];", .readable = "a = 1, b = 2;\n", .minified = "a=1,b=2;"},
      {.input = "x = [a, b] = [1, 2];",
       .readable = "var ref;\nx = (ref = [\n    1,\n    2\n], a = ref[0], b = ref[1], ref);\n",
       .minified = "var ref;x=(ref=[1,2],a=ref[0],b=ref[1],ref);"},
      {.input = "[a, b] = [b, a];",
       .readable = "var ref;\nref = [\n    b,\n    a\n], a = ref[0], b = ref[1], ref;\n",
       .minified = "var ref;ref=[b,a],a=ref[0],b=ref[1],ref;"},
      {.input = "[, a] = [1, 2]; [a, b] = [1, ,]; [a, ...b] = [1, 2, 3];",
       .readable = "a = 2;\na = 1, b = void 0;\na = 1, b = [\n    2,\n    3\n];\n",
       .minified = "a=2;a=1,b=void 0;a=1,b=[2,3];"},
      {.input = "[a, b] = [1];",
       .readable = "var ref;\nref = [\n    1\n], a = ref[0], b = ref[1], ref;\n",
       .minified = "var ref;ref=[1],a=ref[0],b=ref[1],ref;"},
      {.input = "[a] = [...[1, 2]];",
       .readable =
           "var ref;\nref = [\n    ...[\n        1,\n        2\n    ]\n], a = ref[0], ref;\n",
       .minified = "var ref;ref=[...[1,2]],a=ref[0],ref;"},
      {.input = "[a = 5] = [1];",
       .readable = "var ref;\nref = 1, a = ref === void 0 ? 5 : ref;\n",
       .minified = "var ref;ref=1,a=ref===void 0?5:ref;"},
      {.input = "[a, b] = c;",
       .readable = "var ref;\nref = _sliced_to_array(c, 2), a = ref[0], b = ref[1], ref;\n",
       .minified = "var ref;ref=_sliced_to_array(c,2),a=ref[0],b=ref[1],ref;"},
      {.input = "[a, b] = c;",
       .options = {.loose = true},
       .readable = "var ref;\nref = c, a = ref[0], b = ref[1], ref;\n",
       .minified = "var ref;ref=c,a=ref[0],b=ref[1],ref;"},
      {.input = "[a, ...b] = c;",
       .readable = "var ref;\nref = _to_array(c), a = ref[0], b = ref.slice(1), ref;\n",
       .minified = "var ref;ref=_to_array(c),a=ref[0],b=ref.slice(1),ref;"},
      {.input = "function f() { [a, b] = arguments; }",
       .readable = "function f() {\n    var ref;\n    ref = Array.prototype.slice.call(arguments), "
                   "a = ref[0], b = ref[1], ref;\n}\n",
       .minified =
           "function f(){var ref;ref=Array.prototype.slice.call(arguments),a=ref[0],b=ref[1],ref}"},
      {.input = "[a, [b, c]] = d;",
       .readable = "var ref, ref1;\nref = _sliced_to_array(d, 2), a = ref[0], ref1 = "
                   "_sliced_to_array(ref[1], 2), b = ref1[0], c = ref1[1], ref1, ref;\n",
       .minified = "var "
                   "ref,ref1;ref=_sliced_to_array(d,2),a=ref[0],ref1=_sliced_to_array(ref[1],2),b="
                   "ref1[0],c=ref1[1],ref1,ref;"},
      {.input = "[a = 1] = c;",
       .readable = "var ref, ref1;\nref = _sliced_to_array(c, 1), ref1 = ref[0], a = ref1 === void "
                   "0 ? 1 : ref1, ref;\n",
       .minified =
           "var ref,ref1;ref=_sliced_to_array(c,1),ref1=ref[0],a=ref1===void 0?1:ref1,ref;"},
      {.input = "({ a } = c); y = ({ a } = c);",
       .readable = "a = c.a;\nvar ref;\ny = (ref = c, a = ref.a, ref);\n",
       .minified = "a=c.a;var ref;y=(ref=c,a=ref.a,ref);"},
      {.input = "({ a = 1, b: { c } } = d);",
       .readable = "var ref, ref1;\nref = d, ref1 = ref.a, a = ref1 === void 0 ? 1 : ref1, c = "
                   "ref.b.c, ref;\n",
       .minified = "var ref,ref1;ref=d,ref1=ref.a,a=ref1===void 0?1:ref1,c=ref.b.c,ref;"},
      {.input = "({ \"x-y\": a, [k]: b, 0: c } = d);",
       .readable = "var ref;\nref = d, a = ref[\"x-y\"], b = ref[k], c = ref[0], ref;\n",
       .minified = "var ref;ref=d,a=ref[\"x-y\"],b=ref[k],c=ref[0],ref;"},
      {.input = "({ b: x = 2 } = d);",
       .readable = "var ref, ref1;\nref = d, ref1 = ref.b, x = ref1 === void 0 ? 2 : ref1, ref;\n",
       .minified = "var ref,ref1;ref=d,ref1=ref.b,x=ref1===void 0?2:ref1,ref;"},
      {.input = "({} = c);",
       .readable = "_object_destructuring_empty(c);\n",
       .minified = "_object_destructuring_empty(c);"},
      {.input = "[o.x, o[y]] = z;",
       .readable = "var ref;\nref = _sliced_to_array(z, 2), o.x = ref[0], o[y] = ref[1], ref;\n",
       .minified = "var ref;ref=_sliced_to_array(z,2),o.x=ref[0],o[y]=ref[1],ref;"},
      {.input = "({ k: [a, b] = c });",
       .readable = "var ref, ref1;\n({\n    k: (ref1 = c, ref = _sliced_to_array(ref1, 2), a = "
                   "ref[0], b = ref[1], ref1)\n});\n",
       .minified =
           "var ref,ref1;({k:(ref1=c,ref=_sliced_to_array(ref1,2),a=ref[0],b=ref[1],ref1)});"},
      {.input = "if (t) [a, b] = c;",
       .readable = "var ref;\nif (t) ref = _sliced_to_array(c, 2), a = ref[0], b = ref[1], ref;\n",
       .minified = "var ref;if(t)ref=_sliced_to_array(c,2),a=ref[0],b=ref[1],ref;"},
  };
  ast::testing::run_pass_table(imports(), rows, make_destructuring);
}

// Parameters, catch clauses and loop heads move their patterns into the body;
// a bare loop-head pattern reads a temporary declared by the head; an
// assignment in an object literal outside any function is lowered too.
// A default that is an anonymous function written directly takes the
// binding's name, as it does unlowered.
TEST(Destructuring, NamedDefaults) {
  const PassRow<DestructuringConfig> rows[] = {
      {.input = "var [fn = function () {}, cover = (function () {}), xCover = (0, function () {}), "
                "rec = function () { return rec; }] = x;",
       .readable = "var _x = _sliced_to_array(x, 4), tmp = _x[0], fn = tmp === void 0 ? function "
                   "fn() {} : tmp, tmp1 = _x[1], cover = tmp1 === void 0 ? function cover() {} : "
                   "tmp1, tmp2 = _x[2], xCover = tmp2 === void 0 ? (0, function() {}) : tmp2, tmp3 "
                   "= _x[3], rec = tmp3 === void 0 ? function() {\n    return rec;\n} : tmp3;\n",
       .minified =
           "var _x=_sliced_to_array(x,4),tmp=_x[0],fn=tmp===void 0?function "
           "fn(){}:tmp,tmp1=_x[1],cover=tmp1===void 0?function "
           "cover(){}:tmp1,tmp2=_x[2],xCover=tmp2===void "
           "0?(0,function(){}):tmp2,tmp3=_x[3],rec=tmp3===void 0?function(){return rec}:tmp3;"},
      {.input = "({ a = function () {} } = o);",
       .readable = "var ref, ref1;\nref = o, ref1 = ref.a, a = ref1 === void 0 ? function a() {} : "
                   "ref1, ref;\n",
       .minified = "var ref,ref1;ref=o,ref1=ref.a,a=ref1===void 0?function a(){}:ref1,ref;"},
  };
  ast::testing::run_pass_table(imports(), rows, make_destructuring);
}

TEST(Destructuring, ParametersAndHeads) {
  const PassRow<DestructuringConfig> rows[] = {
      {.input = "function f({ a }) {}",
       .readable = "function f(ref) {\n    let a = ref.a;\n}\n",
       .minified = "function f(ref){let a=ref.a}"},
      {.input = "function f(a = 1) {}",
       .readable = "function f(ref) {\n    let a = ref === void 0 ? 1 : ref;\n}\n",
       .minified = "function f(ref){let a=ref===void 0?1:ref}"},
      {.input = "function f({ a }, [b]) { return a + b; }",
       .readable = "function f(ref, ref1) {\n    let a = ref.a, _ref = _sliced_to_array(ref1, 1), "
                   "b = _ref[0];\n    return a + b;\n}\n",
       .minified =
           "function f(ref,ref1){let a=ref.a,_ref=_sliced_to_array(ref1,1),b=_ref[0];return a+b}"},
      {.input = "try {} catch ({ message }) {}",
       .readable = "try {} catch (ref) {\n    let message = ref.message;\n}\n",
       .minified = "try{}catch(ref){let message=ref.message}"},
      {.input = "try {} catch (e) { var [a] = e; }",
       .readable = "try {} catch (e) {\n    var _e = _sliced_to_array(e, 1), a = _e[0];\n}\n",
       .minified = "try{}catch(e){var _e=_sliced_to_array(e,1),a=_e[0]}"},
      {.input = "for (const [a, b] of xs) f(a, b);",
       .readable = "for (const ref of xs){\n    let _ref = _sliced_to_array(ref, 2), a = _ref[0], "
                   "b = _ref[1];\n    f(a, b);\n}\n",
       .minified =
           "for(const ref of xs){let _ref=_sliced_to_array(ref,2),a=_ref[0],b=_ref[1];f(a,b)}"},
      {.input = "for ([a, b] of xs) f(a, b);",
       .readable = "var ref;\nfor (var ref1 of xs){\n    ref = _sliced_to_array(ref1, 2), a = "
                   "ref[0], b = ref[1], ref;\n    f(a, b);\n}\n",
       .minified = "var ref;for(var ref1 of "
                   "xs){ref=_sliced_to_array(ref1,2),a=ref[0],b=ref[1],ref;f(a,b)}"},
      {.input = "\"use strict\"; for ([a, b] in o) f(a, b);",
       .readable = "\"use strict\";\nvar ref;\nfor(var ref1 in o){\n    ref = "
                   "_sliced_to_array(ref1, 2), a = ref[0], b = ref[1], ref;\n    f(a, b);\n}\n",
       .minified = "\"use strict\";var ref;for(var ref1 in "
                   "o){ref=_sliced_to_array(ref1,2),a=ref[0],b=ref[1],ref;f(a,b)}"},
      {.input = "for (var [a] in o) {} use(a);",
       .readable = "for(var ref in o){\n    var _ref = _sliced_to_array(ref, 1), a = "
                   "_ref[0];\n}\nuse(a);\n",
       .minified = "for(var ref in o){var _ref=_sliced_to_array(ref,1),a=_ref[0]}use(a);"},
      {.input = "for (const { a } of xs) g(a);",
       .readable = "for (const ref of xs){\n    let a = ref.a;\n    g(a);\n}\n",
       .minified = "for(const ref of xs){let a=ref.a;g(a)}"},
      {.input = "for (k of xs) {} for (var k in o) {}",
       .readable = "for (k of xs){}\nfor(var k in o){}\n",
       .minified = "for(k of xs){}for(var k in o){}"},
      {.input = "class A { constructor({ a }) { this.a = a; } }",
       .readable = "class A {\n    constructor(ref){\n        let a = ref.a;\n        this.a = "
                   "a;\n    }\n}\n",
       .minified = "class A{constructor(ref){let a=ref.a;this.a=a}}"},
      {.input = "function f(...[a, b]) {}",
       .readable = "function f(...[a, b]) {}\n",
       .minified = "function f(...[a,b]){}"},
      {.input = "for (let i = 0, [a, b] = c; i < 1; i++) {}",
       .readable =
           "for(let i = 0, _c = _sliced_to_array(c, 2), a = _c[0], b = _c[1]; i < 1; i++){}\n",
       .minified = "for(let i=0,_c=_sliced_to_array(c,2),a=_c[0],b=_c[1];i<1;i++){}"},
  };
  ast::testing::run_pass_table(imports(), rows, make_destructuring);
}

}  // namespace
}  // namespace quarn::compat::es2015
