// Super-property accesses in code the hoister walks: reads, assignments,
// updates and method calls become calls of helpers declared in the method.
#include <gtest/gtest.h>

#include "hoist_arrows.h"
#include "tool_harness.h"

namespace quarn::utils::testing {
namespace {

using ast::testing::PassRow;

// Builds a new HoistArrows for the options it is given. row_unresolved_ctxt() is called when the
// lambda runs, not when this global is initialised. The rows below set no option but keep_super
// and keep_this. So to_function stays false and the arrows in the expected text are still arrows,
// and subclass stays false, so the helpers come from into_stmt() and are inserted as the first
// statement of the method.
auto hoist = [](const HoistOptions& o) { return HoistArrows(row_unresolved_ctxt(), o); };

// The helpers have to be arrows in the method's own body: an arrow takes `super` from the method
// around it, while `super.x` in an ordinary function expression is a syntax error. The inner
// arrows are left with plain calls, so they could become function expressions. The helpers are
// inserted after the walk, which is why their own `super.x` is not rewritten into a call. Static
// methods and object literal methods get the same helpers, because the arrow picks up whichever
// `super` its method has.
TEST(SuperProps, ReadsAndAssignments) {
  // Helpers are declared by kind, not by first use: named getters, the computed getter, named
  // setters, the computed setter. In `super[k] += x` the temporary is set in the first argument of
  // `_superprop_set(tmp = k, _superprop_get(tmp) + x)`, since arguments are evaluated left to
  // right. In `super[k] ||= v` the getter runs first, so `tmp = k` sits there; if it returns 5,
  // the setter is not called and the result is 5. An expression body becomes a block to hold `var
  // tmp`. Writing `?\?=` avoids the trigraph that two question marks and `=` would form.
  const PassRow<HoistOptions> rows[] = {
      // One getter and one setter however often they are used, getters first.
      {.input = "class A extends B { m() { return () => g(super.x, super.x, super.x = 1); } }",
       .readable =
           "class A extends B {\n    m() {\n        var _superprop_get_x = ()=>super.x, "
           "_superprop_set_x = (_value)=>super.x = _value;\n        return "
           "()=>g(_superprop_get_x(), _superprop_get_x(), _superprop_set_x(1));\n    }\n}\n",
       .minified = "class A extends B{m(){var "
                   "_superprop_get_x=()=>super.x,_superprop_set_x=_value=>super.x=_value;return()=>"
                   "g(_superprop_get_x(),_superprop_get_x(),_superprop_set_x(1))}}"},
      // A named and a computed access use different helpers; computed keys
      // share one.
      {.input = "class A extends B { m(a, b) { return () => g(super.x, super['x'], super[a], "
                "super[b]); } }",
       .readable =
           "class A extends B {\n    m(a, b) {\n        var _superprop_get_x = ()=>super.x, "
           "_superprop_get = (_prop)=>super[_prop];\n        return ()=>g(_superprop_get_x(), "
           "_superprop_get('x'), _superprop_get(a), _superprop_get(b));\n    }\n}\n",
       .minified =
           "class A extends B{m(a,b){var "
           "_superprop_get_x=()=>super.x,_superprop_get=_prop=>super[_prop];return()=>g(_superprop_"
           "get_x(),_superprop_get(\"x\"),_superprop_get(a),_superprop_get(b))}}"},
      // The key is rewritten first.
      {.input = "class A extends B { m() { return () => super[this]; } }",
       .readable = "class A extends B {\n    m() {\n        var _this = this, _superprop_get = "
                   "(_prop)=>super[_prop];\n        return ()=>_superprop_get(_this);\n    }\n}\n",
       .minified =
           "class A extends B{m(){var "
           "_this=this,_superprop_get=_prop=>super[_prop];return()=>_superprop_get(_this)}}"},
      {.input = "class A extends B { m(k) { return () => { super[k] = 1; super.x = 2; super.x "
                "**= 2; }; } }",
       .readable = "class A extends B {\n    m(k) {\n        var _superprop_get_x = ()=>super.x, "
                   "_superprop_set_x = (_value)=>super.x = _value, _superprop_set = (_prop, "
                   "_value)=>super[_prop] = _value;\n        return ()=>{\n            "
                   "_superprop_set(k, 1);\n            _superprop_set_x(2);\n            "
                   "_superprop_set_x(_superprop_get_x() ** 2);\n        };\n    }\n}\n",
       .minified = "class A extends B{m(k){var "
                   "_superprop_get_x=()=>super.x,_superprop_set_x=_value=>super.x=_value,_"
                   "superprop_set=(_prop,_value)=>super[_prop]=_value;return()=>{_superprop_set(k,"
                   "1);_superprop_set_x(2);_superprop_set_x(_superprop_get_x()**2)}}}"},
      // The key of a compound assignment is evaluated once, into a temporary
      // of the innermost block or arrow body.
      {.input = "class A extends B { m(k) { return (x) => super[k] += x; } }",
       .readable = "class A extends B {\n    m(k) {\n        var _superprop_get = "
                   "(_prop)=>super[_prop], _superprop_set = (_prop, _value)=>super[_prop] = "
                   "_value;\n        return (x)=>{\n            var tmp;\n            return "
                   "_superprop_set(tmp = k, _superprop_get(tmp) + x);\n        };\n    }\n}\n",
       .minified =
           "class A extends B{m(k){var "
           "_superprop_get=_prop=>super[_prop],_superprop_set=(_prop,_value)=>super[_prop]=_value;"
           "return x=>{var tmp;return _superprop_set(tmp=k,_superprop_get(tmp)+x)}}}"},
      {.input = "class A extends B { m(k, x) { return () => { if (x) { super[k] -= x; } }; } }",
       .readable = "class A extends B {\n    m(k, x) {\n        var _superprop_get = "
                   "(_prop)=>super[_prop], _superprop_set = (_prop, _value)=>super[_prop] = "
                   "_value;\n        return ()=>{\n            if (x) {\n                var "
                   "tmp;\n                _superprop_set(tmp = k, _superprop_get(tmp) - x);\n      "
                   "      }\n        };\n    }\n}\n",
       .minified =
           "class A extends B{m(k,x){var "
           "_superprop_get=_prop=>super[_prop],_superprop_set=(_prop,_value)=>super[_prop]=_value;"
           "return()=>{if(x){var tmp;_superprop_set(tmp=k,_superprop_get(tmp)-x)}}}}"},
      // Logical assignments assign only when they must.
      {.input = "class A extends B { m(k, v) { return () => g(super[k] ||= v, super.x &&= v, "
                "super.y ?\?= v); } }",
       .readable =
           "class A extends B {\n    m(k, v) {\n        var _superprop_get_x = ()=>super.x, "
           "_superprop_get_y = ()=>super.y, _superprop_get = (_prop)=>super[_prop], "
           "_superprop_set_x = (_value)=>super.x = _value, _superprop_set_y = (_value)=>super.y = "
           "_value, _superprop_set = (_prop, _value)=>super[_prop] = _value;\n        return "
           "()=>{\n            var tmp;\n            return g(_superprop_get(tmp = k) || "
           "_superprop_set(tmp, v), _superprop_get_x() && _superprop_set_x(v), _superprop_get_y() "
           "?\? _superprop_set_y(v));\n        };\n    }\n}\n",
       .minified =
           "class A extends B{m(k,v){var "
           "_superprop_get_x=()=>super.x,_superprop_get_y=()=>super.y,_superprop_get=_prop=>super[_"
           "prop],_superprop_set_x=_value=>super.x=_value,_superprop_set_y=_value=>super.y=_value,_"
           "superprop_set=(_prop,_value)=>super[_prop]=_value;return()=>{var tmp;return "
           "g(_superprop_get(tmp=k)||_superprop_set(tmp,v),_superprop_get_x()&&_superprop_set_x(v),"
           "_superprop_get_y()?\?_superprop_set_y(v))}}}"},
      {.input = "class A extends B { static m() { return () => super.x; } }",
       .readable = "class A extends B {\n    static m() {\n        var _superprop_get_x = "
                   "()=>super.x;\n        return ()=>_superprop_get_x();\n    }\n}\n",
       .minified = "class A extends B{static m(){var "
                   "_superprop_get_x=()=>super.x;return()=>_superprop_get_x()}}"},
      {.input = "({ __proto__: p, m() { return () => super.x; } });",
       .readable = "({\n    __proto__: p,\n    m () {\n        var _superprop_get_x = "
                   "()=>super.x;\n        return ()=>_superprop_get_x();\n    }\n});\n",
       .minified =
           "({__proto__:p,m(){var _superprop_get_x=()=>super.x;return()=>_superprop_get_x()}});"},
      {.input = "class A extends B { m() { return () => super.x; } }",
       .options = {.keep_super = true},
       .readable = "class A extends B {\n    m() {\n        return ()=>super.x;\n    }\n}\n",
       .minified = "class A extends B{m(){return()=>super.x}}"},
  };
  // The harness is used as it comes here, unlike in the function wrapper tables, which empty its
  // `before` list. In the last row keep_super leaves `super.x` in the arrow, so there is no helper
  // to declare and the method body stays a single return. A new row needs both texts written out,
  // as the minified one differs in more than spacing: `(_value)=>` loses its parentheses, and the
  // key 'x' is printed in double quotes.
  ast::testing::run_pass_table(tool_harness(), rows, hoist);
}

// `++`, a destructuring pattern and the head of a for-of loop need something that can be assigned
// to, which a call such as `_superprop_get_x()` is not. The update object offers a property `_`
// whose accessors call the getter and the setter. With super.x at 5, `_superprop_update_x._++`
// reads 5 through `get _`, writes 6 through `set _` and yields 5. The object is declared before
// the helpers it names; that works because the accessor bodies run only when `_` is used, after
// the whole `var` statement has finished.
TEST(SuperProps, Targets) {
  // An update object brings both a getter and a setter with it, even where one would do:
  // `(super.x) = 1` only writes and the default `a = super.y` only reads, yet both helpers are
  // declared. The syntax of the use decides the route. `super.x += 1` calls the getter and setter
  // directly, so beside `[super.y] = a` only y gets an object. Parentheses switch an assignment to
  // the object, though a bare `super.x = 1` calls the setter. The default value takes it because
  // HoistArrows hands an arrow's parameters over as patterns.
  const PassRow<HoistOptions> rows[] = {
      // An update or a pattern writes through the update object.
      {.input = "class A extends B { m() { return () => super.x++; } }",
       .readable = "class A extends B {\n    m() {\n        var _superprop_update_x = {\n          "
                   "  get _ () {\n                return _superprop_get_x();\n            },\n     "
                   "       set _ (v){\n                _superprop_set_x(v);\n            }\n       "
                   " }, _superprop_get_x = ()=>super.x, _superprop_set_x = (_value)=>super.x = "
                   "_value;\n        return ()=>_superprop_update_x._++;\n    }\n}\n",
       .minified =
           "class A extends B{m(){var _superprop_update_x={get _(){return _superprop_get_x()},set "
           "_(v){_superprop_set_x(v)}},_superprop_get_x=()=>super.x,_superprop_set_x=_value=>super."
           "x=_value;return()=>_superprop_update_x._++}}"},
      {.input = "class A extends B { m(a) { return () => { super.x += 1; [super.y] = a; }; } }",
       .readable =
           "class A extends B {\n    m(a) {\n        var _superprop_update_y = {\n            get "
           "_ () {\n                return _superprop_get_y();\n            },\n            set _ "
           "(v){\n                _superprop_set_y(v);\n            }\n        }, _superprop_get_x "
           "= ()=>super.x, _superprop_get_y = ()=>super.y, _superprop_set_x = (_value)=>super.x = "
           "_value, _superprop_set_y = (_value)=>super.y = _value;\n        return ()=>{\n         "
           "   _superprop_set_x(_superprop_get_x() + 1);\n            [_superprop_update_y._] = "
           "a;\n        };\n    }\n}\n",
       .minified =
           "class A extends B{m(a){var _superprop_update_y={get _(){return _superprop_get_y()},set "
           "_(v){_superprop_set_y(v)}},_superprop_get_x=()=>super.x,_superprop_get_y=()=>super.y,_"
           "superprop_set_x=_value=>super.x=_value,_superprop_set_y=_value=>super.y=_value;return()"
           "=>{_superprop_set_x(_superprop_get_x()+1);[_superprop_update_y._]=a}}}"},
      {.input = "class A extends B { m(o, list) { return () => { ({ a: super.z } = o); for "
                "(super.w of list); }; } }",
       .readable = "class A extends B {\n    m(o, list) {\n        var _superprop_update_z = {\n   "
                   "         get _ () {\n                return _superprop_get_z();\n            "
                   "},\n            set _ (v){\n                _superprop_set_z(v);\n            "
                   "}\n        }, _superprop_update_w = {\n            get _ () {\n                "
                   "return _superprop_get_w();\n            },\n            set _ (v){\n           "
                   "     _superprop_set_w(v);\n            }\n        }, _superprop_get_z = "
                   "()=>super.z, _superprop_get_w = ()=>super.w, _superprop_set_z = "
                   "(_value)=>super.z = _value, _superprop_set_w = (_value)=>super.w = _value;\n   "
                   "     return ()=>{\n            ({ a: _superprop_update_z._ } = o);\n           "
                   " for (_superprop_update_w._ of list);\n        };\n    }\n}\n",
       .minified =
           "class A extends B{m(o,list){var _superprop_update_z={get _(){return "
           "_superprop_get_z()},set _(v){_superprop_set_z(v)}},_superprop_update_w={get _(){return "
           "_superprop_get_w()},set "
           "_(v){_superprop_set_w(v)}},_superprop_get_z=()=>super.z,_superprop_get_w=()=>super.w,_"
           "superprop_set_z=_value=>super.z=_value,_superprop_set_w=_value=>super.w=_value;return()"
           "=>{({a:_superprop_update_z._}=o);for(_superprop_update_w._ of list);}}}"},
      // A read in a default value inside a pattern goes through it too.
      {.input = "class A extends B { m() { return (a = super.y) => a; } }",
       .readable = "class A extends B {\n    m() {\n        var _superprop_update_y = {\n          "
                   "  get _ () {\n                return _superprop_get_y();\n            },\n     "
                   "       set _ (v){\n                _superprop_set_y(v);\n            }\n       "
                   " }, _superprop_get_y = ()=>super.y, _superprop_set_y = (_value)=>super.y = "
                   "_value;\n        return (a = _superprop_update_y._)=>a;\n    }\n}\n",
       .minified =
           "class A extends B{m(){var _superprop_update_y={get _(){return _superprop_get_y()},set "
           "_(v){_superprop_set_y(v)}},_superprop_get_y=()=>super.y,_superprop_set_y=_value=>super."
           "y=_value;return (a=_superprop_update_y._)=>a}}"},
      {.input = "class A extends B { m() { return () => { (super.x) = 1; --(super.y); }; } }",
       .readable = "class A extends B {\n    m() {\n        var _superprop_update_x = {\n          "
                   "  get _ () {\n                return _superprop_get_x();\n            },\n     "
                   "       set _ (v){\n                _superprop_set_x(v);\n            }\n       "
                   " }, _superprop_update_y = {\n            get _ () {\n                return "
                   "_superprop_get_y();\n            },\n            set _ (v){\n                "
                   "_superprop_set_y(v);\n            }\n        }, _superprop_get_x = "
                   "()=>super.x, _superprop_get_y = ()=>super.y, _superprop_set_x = "
                   "(_value)=>super.x = _value, _superprop_set_y = (_value)=>super.y = _value;\n   "
                   "     return ()=>{\n            _superprop_update_x._ = 1;\n            "
                   "--_superprop_update_y._;\n        };\n    }\n}\n",
       .minified =
           "class A extends B{m(){var _superprop_update_x={get _(){return _superprop_get_x()},set "
           "_(v){_superprop_set_x(v)}},_superprop_update_y={get _(){return _superprop_get_y()},set "
           "_(v){_superprop_set_y(v)}},_superprop_get_x=()=>super.x,_superprop_get_y=()=>super.y,_"
           "superprop_set_x=_value=>super.x=_value,_superprop_set_y=_value=>super.y=_value;return()"
           "=>{_superprop_update_x._=1;--_superprop_update_y._}}}"},
  };
  // The expected text also fixes the order of the declarations: update objects first, then
  // getters, then setters, and within each group the order of first use, as with z before w in the
  // row with the for-of loop. The initialisers are only object literals and arrows, with no side
  // effects, so a different order would run the same but would still fail these rows.
  ast::testing::run_pass_table(tool_harness(), rows, hoist);
}

// `_superprop_get_m()` returns the bare function, so calling that result directly would lose the
// receiver. JavaScript runs `super.m()` with the current `this`, hence `.call(_this, ...)` with
// the written arguments after it: `super.m(a, b)` becomes `_superprop_get_m().call(_this, a, b)`.
// The method therefore declares `_this` even if the arrow never mentions `this`. One declaration
// serves all uses: in `super[k](this, super.n())` it is the outer receiver, the explicit argument
// and the receiver of the inner call.
TEST(SuperProps, MethodCalls) {
  // keep_this does not prevent `_this` here, because the rewritten call needs its receiver either
  // way. For an optional call the `?.` moves in front of `call`: `super.m?.(1)` becomes
  // `_superprop_get_m()?.call(_this, 1)`, which yields undefined if the method is missing.
  // `super.a?.b` calls nothing, so it gets a getter and no receiver. Parentheses around the callee
  // keep the receiver in JavaScript, so `(super.m)()` gives the same text as `super.m()`, whereas
  // a parenthesised assignment target switches to the update object.
  const PassRow<HoistOptions> rows[] = {
      {.input = "class A extends B { m(a, b) { return () => super.m(a, b); } }",
       .readable =
           "class A extends B {\n    m(a, b) {\n        var _this = this, _superprop_get_m = "
           "()=>super.m;\n        return ()=>_superprop_get_m().call(_this, a, b);\n    }\n}\n",
       .minified = "class A extends B{m(a,b){var "
                   "_this=this,_superprop_get_m=()=>super.m;return()=>_superprop_get_m().call(_"
                   "this,a,b)}}"},
      {.input = "class A extends B { m(k) { return () => super[k](this, super.n()); } }",
       .readable =
           "class A extends B {\n    m(k) {\n        var _this = this, _superprop_get_n = "
           "()=>super.n, _superprop_get = (_prop)=>super[_prop];\n        return "
           "()=>_superprop_get(k).call(_this, _this, _superprop_get_n().call(_this));\n    }\n}\n",
       .minified =
           "class A extends B{m(k){var "
           "_this=this,_superprop_get_n=()=>super.n,_superprop_get=_prop=>super[_prop];return()=>_"
           "superprop_get(k).call(_this,_this,_superprop_get_n().call(_this))}}"},
      {.input = "class A extends B { m() { return () => super.m(); } }",
       .options = {.keep_this = true},
       .readable = "class A extends B {\n    m() {\n        var _this = this, _superprop_get_m = "
                   "()=>super.m;\n        return ()=>_superprop_get_m().call(_this);\n    }\n}\n",
       .minified =
           "class A extends B{m(){var "
           "_this=this,_superprop_get_m=()=>super.m;return()=>_superprop_get_m().call(_this)}}"},
      // The receiver is kept for an optional call too.
      {.input = "class A extends B { m() { return () => g(super.m?.(1), super.a?.b); } }",
       .readable = "class A extends B {\n    m() {\n        var _this = this, _superprop_get_m = "
                   "()=>super.m, _superprop_get_a = ()=>super.a;\n        return "
                   "()=>g(_superprop_get_m()?.call(_this, 1), _superprop_get_a()?.b);\n    }\n}\n",
       .minified = "class A extends B{m(){var "
                   "_this=this,_superprop_get_m=()=>super.m,_superprop_get_a=()=>super.a;return()=>"
                   "g(_superprop_get_m()?.call(_this,1),_superprop_get_a()?.b)}}"},
      {.input = "class A extends B { m() { return () => (super.m)(); } }",
       .readable = "class A extends B {\n    m() {\n        var _this = this, _superprop_get_m = "
                   "()=>super.m;\n        return ()=>_superprop_get_m().call(_this);\n    }\n}\n",
       .minified =
           "class A extends B{m(){var "
           "_this=this,_superprop_get_m=()=>super.m;return()=>_superprop_get_m().call(_this)}}"},
  };
  // A call only reads the property, so no row here declares a setter or an update object. In the
  // row with `super[k]` and `super.n()` the helper for n comes first although `super[k]` is
  // written first, as named getters precede the computed one. The order of evaluation is
  // unchanged: `_superprop_get(k)` fetches the outer method before the argument
  // `_superprop_get_n().call(_this)` runs.
  ast::testing::run_pass_table(tool_harness(), rows, hoist);
}

}  // namespace
}  // namespace quarn::utils::testing
