// The exact forms of SystemJS output, one row per rule, readable and minified.
// The Node tests run the same forms under the systemjs loader.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/module/system_js.h"

namespace quarn::transforms::module {
namespace {

using ast::testing::Harness;
using ast::testing::PassRow;

// Per-row switches, carried in the `options` member of each `PassRow<Opts>`. The two fields go to
// different places: `make` forwards `allow_top_level_this` to the pass and so changes the output,
// while `harness` reads `class_names` and changes only how the result is checked. A row that
// leaves out `.options` gets both as false, which is the case for most of the table. A new field
// has no effect until one of those two functions reads it.
struct Opts {
  // Decides what `this` becomes outside any function that binds its own. With false, `export const
  // t = this;` ends as `t = void 0`, and arrows follow suit, so `() => this` becomes `()=>void 0`.
  // A class's `extends` clause and computed keys are replaced as well, since they are evaluated in
  // the surrounding scope, whereas method bodies, field values and static blocks keep their
  // `this`. With true, the same export row keeps `t = this`.
  bool allow_top_level_this = false;
  // `N = class N {}` keeps one name for the outer binding and the class's
  // own, which a re-read gives two scopes.
  bool class_names = false;
};

// Builds a fresh pass for one row. It depends on the harness's row context, which it reads at the
// moment of the call, so callers wrap it in a lambda and let the harness invoke it instead of
// building the pass up front. `class_names` is left out here on purpose: it describes a limit of
// the check, and the pass has no matching option.
ast::BoxedPass make(const Opts& o) {
  // The context is held by reference and only for the length of this call; what is taken from it
  // is the mark passed on below. A mark kept from an earlier row would tie this pass to that row's
  // context, so nothing is cached between calls.
  const ast::testing::RowContext& row = ast::testing::row_context();
  // Only `allow_top_level_this` varies between rows; the other settings are fixed for the whole
  // table. With an empty `source_resolver` and `resolve_fully` off, the specifiers in the expected
  // text are those written in the input: `'m'` comes out as `"m"` in the dependency list.
  // Designated initializers have to follow the declaration order of the options struct, so a new
  // setting must be slotted in at its own position.
  return ast::BoxedPass(system_js_pass({.unresolved_mark = row.unresolved_mark,
                                        .allow_top_level_this = o.allow_top_level_this,
                                        .resolve_fully = false,
                                        .source_resolver = {}}));
}

// Sets up the checking side for one row, to match the pass that `make` builds from the same
// options. It returns a new `Harness` by value on each call, so a setting relaxed for one row
// cannot carry over to the next. Both the printing and the comparing branch of `run` go through
// it, which keeps the two modes on identical settings.
Harness harness(const Opts& o) {
  Harness h;
  // The binding check stays on unless a row opts out. `class D {}` turns into `D = class D {}`:
  // the left-hand `D` is the `var` of the wrapper, the other is the class expression's own inner
  // name. They were one binding before the pass and are two when the printed text is read again,
  // so the comparison cannot hold for such rows. Set `class_names` only on rows whose input
  // declares a named class at the top level; elsewhere it would just drop a useful check.
  h.check_bindings = !o.class_names;
  // The passes that normally follow the module slot are taken from the driver's standard order
  // instead of being listed here. The expected strings therefore depend on that list as well as on
  // the SystemJS pass, and a change to a later pass can alter rows in this table.
  h.after = ast::testing::standard_passes_after(driver::Slot::module_pass);
  return h;
}

// Runs a table in one of two modes. Normally each row is compared with its expected text; when the
// environment variable is set, the actual output is printed instead, which helps when writing a
// new row or updating many after an intended change in form. Rows are taken one at a time in both
// modes, because the harness settings depend on the row's options.
void run(std::span<const PassRow<Opts>> rows) {
  // Only the presence of the variable counts, not its value: `getenv` returns a null pointer when
  // it is unset and a non-null one otherwise, so `QUARN_PRINT_ROWS=0` turns printing on too. Unset
  // it to get the comparisons back.
  if (std::getenv("QUARN_PRINT_ROWS")) {
    for (const PassRow<Opts>& row : rows) {
      // Captures `row` by reference, which is fine because the lambda is used only within this
      // iteration. Being a callable, it delays `make` until `run_row` asks for the pass; calling
      // `make` here would read the row context before `run_row` had been entered.
      auto factory = [&] { return make(row.options); };
      // Readable first, then minified, the same order as the two expected fields of a row, so the
      // printed blocks can be matched to the table from top to bottom.
      for (bool minified : {false, true}) {
        // Each mode is a separate run with its own harness, starting again from the input text, so
        // the minified result does not build on the readable one.
        ast::testing::RowRun r =
            ast::testing::run_row(harness(row.options), factory, row.input, minified);
        // One block per run: a `ROW min` or `ROW read` header, the input, then the result. Output,
        // failure and mismatch are joined, so a row that goes wrong still shows whatever was
        // produced along with the reason. The joined temporary lives until the end of the full
        // `printf` call, which keeps its `c_str()` valid. `%s` reads up to a terminating NUL, so
        // `input` must be NUL-terminated; the string literals in the table are.
        std::printf("ROW %s\n%s\n%s\n", minified ? "min" : "read", row.input.data(),
                    (r.printed + r.failure + r.mismatch).c_str());
      }
    }
    // Leaves before the comparison loop, so in print mode outdated expected strings do not get in
    // the way of seeing the new output.
    return;
  }
  // `run_pass_table` takes one harness for a whole span, but `check_bindings` can differ from row
  // to row. Each row is therefore passed as a span of length one with a harness built from its own
  // options. Handing over the full table at once would force a single setting on all rows: either
  // the class rows would be checked for bindings they cannot keep, or the others would lose the
  // check. The lambda captures nothing and receives the options as its argument.
  for (const PassRow<Opts>& row : rows)
    ast::testing::run_pass_table(harness(row.options), std::span(&row, 1),
                                 [](const Opts& o) { return make(o); });
}

// Readable text ends with a newline before the closing delimiter and minified text does not; both
// are part of the expected value. A row whose JavaScript contains a closing parenthesis directly
// followed by a double quote needs a custom raw-string delimiter, or the literal ends early.
// Top-level variables and classes become `var` in the outer function, shared by setters and
// `execute`, while their values are assigned in `execute`: `let x = 1; var y;` gives `var x, y`
// and later `x = 1`. Function declarations move out whole. A `var` inside an `if` block and a
// `let` in a loop head stay put.
const PassRow<Opts> kWrapper[] = {
    {.input = R"()",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    return {
        setters: [],
        execute: function() {}
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";return{setters:[],execute:function(){}}});)"},
    {.input = R"(let x = 1; var y;)",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    var x, y;
    return {
        setters: [],
        execute: function() {
            x = 1;
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";var x,y;return{setters:[],execute:function(){x=1}}});)"},
    {.input = R"(export let a = 1, b;)",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    var a, b;
    _export("b", void 0);
    return {
        setters: [],
        execute: function() {
            _export("a", a = 1);
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";var a,b;_export("b",void 0);return{setters:[],execute:function(){_export("a",a=1)}}});)"},
    {.input = R"(let a = 1; export { a as b, a as c }; a = 2;)",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    var a;
    return {
        setters: [],
        execute: function() {
            _export("c", _export("b", a = 1));
            _export("c", _export("b", a = 2));
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";var a;return{setters:[],execute:function(){_export("c",_export("b",a=1));_export("c",_export("b",a=2))}}});)"},
    {.input = R"(export let a, b; [a, b] = arr;)",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    var a, b;
    _export({
        a: void 0,
        b: void 0
    });
    return {
        setters: [],
        execute: function() {
            [a, b] = arr, _export("a", a), _export("b", b);
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";var a,b;_export({a:void 0,b:void 0});return{setters:[],execute:function(){[a,b]=arr,_export("a",a),_export("b",b)}}});)"},
    {.input = R"(export let count = 0; count++; count--; ++count;)",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    var count;
    return {
        setters: [],
        execute: function() {
            _export("count", count = 0);
            _export("count", +count + 1), count++;
            _export("count", +count - 1), count--;
            _export("count", ++count);
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";var count;return{setters:[],execute:function(){_export("count",count=0);_export("count",+count+1),count++;_export("count",+count-1),count--;_export("count",++count)}}});)"},
    {.input =
         R"(for (var i = 0; i < 2; i++); for (let j = 0; j < 2; j++); for (var x of xs); export var y; for (var y in o);)",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    var i, x, y, y;
    _export({
        y: void 0,
        y: void 0
    });
    return {
        setters: [],
        execute: function() {
            for(i = 0; i < 2; i++);
            for(let j = 0; j < 2; j++);
            for (x of xs);
            for(y in o);
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";var i,x,y,y;_export({y:void 0,y:void 0});return{setters:[],execute:function(){for(i=0;i<2;i++);for(let j=0;j<2;j++);for(x of xs);for(y in o);}}});)"},
    {.input = R"(if (a) { var nested = 1; } function f() { var inner = 2; })",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    function f() {
        var inner = 2;
    }
    return {
        setters: [],
        execute: function() {
            if (a) {
                var nested = 1;
            }
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";function f(){var inner=2}return{setters:[],execute:function(){if(a){var nested=1}}}});)"},
    {.input = R"(import.meta.url; import(src); function F() { new.target; })",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    function F() {
        new.target;
    }
    return {
        setters: [],
        execute: function() {
            _context.meta.url;
            _context.import(src);
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";function F(){new.target}return{setters:[],execute:function(){_context.meta.url;_context.import(src)}}});)"},
    {.input = R"(__moduleName; ({ __moduleName }); { let __moduleName = 1; ({ __moduleName }); })",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    return {
        setters: [],
        execute: function() {
            _context.id;
            ({
                __moduleName: _context.id
            });
            {
                let __moduleName = 1;
                ({
                    __moduleName: __moduleName
                });
            }
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";return{setters:[],execute:function(){_context.id;({__moduleName:_context.id});{let __moduleName=1;({__moduleName:__moduleName})}}}});)"},
    {.input = R"(await 1;)",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    return {
        setters: [],
        execute: async function() {
            await 1;
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";return{setters:[],execute:async function(){await 1}}});)"},
    {.input = R"(async function f() { await 1; })",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    async function f() {
        await 1;
    }
    return {
        setters: [],
        execute: function() {}
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";async function f(){await 1}return{setters:[],execute:function(){}}});)"},
    {.input = R"(const g = async () => { await 1; };)",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    var g;
    return {
        setters: [],
        execute: async function() {
            g = async ()=>{
                await 1;
            };
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";var g;return{setters:[],execute:async function(){g=async()=>{await 1}}}});)"},
    {.input = R"(export const obj = {}; obj.x = 1;)",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    var obj;
    return {
        setters: [],
        execute: function() {
            _export("obj", obj = {});
            obj.x = 1;
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";var obj;return{setters:[],execute:function(){_export("obj",obj={});obj.x=1}}});)"},
    {.input =
         R"(import a from 'm'; import { b, c as d, 'e-f' as g } from 'm'; export { x } from 'm';)",
     .readable = R"(System.register([
    "m"
], function(_export, _context) {
    "use strict";
    var a, b, d, g;
    return {
        setters: [
            function(_m) {
                a = _m.default;
                b = _m.b;
                d = _m.c;
                g = _m["e-f"];
                _export("x", _m.x);
            }
        ],
        execute: function() {}
    };
});
)",
     .minified =
         R"(System.register(["m"],function(_export,_context){"use strict";var a,b,d,g;return{setters:[function(_m){a=_m.default;b=_m.b;d=_m.c;g=_m["e-f"];_export("x",_m.x)}],execute:function(){}}});)"},
    {.input = R"(import 'side';)",
     .readable = R"(System.register([
    "side"
], function(_export, _context) {
    "use strict";
    return {
        setters: [
            function(_side) {}
        ],
        execute: function() {}
    };
});
)",
     .minified =
         R"(System.register(["side"],function(_export,_context){"use strict";return{setters:[function(_side){}],execute:function(){}}});)"},
    {.input = R"(export default 42;)",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    return {
        setters: [],
        execute: function() {
            _export("default", 42);
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";return{setters:[],execute:function(){_export("default",42)}}});)"},
    {.input = R"(export default function () { return 1; })",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    _export("default", {
        "default": function() {
            return 1;
        }
    }["default"]);
    return {
        setters: [],
        execute: function() {}
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";_export("default",{"default":function(){return 1}}["default"]);return{setters:[],execute:function(){}}});)"},
    {.input = R"(export default class {})",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    _export("default", {
        "default": class {
        }
    }["default"]);
    return {
        setters: [],
        execute: function() {}
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";_export("default",{"default":class{}}["default"]);return{setters:[],execute:function(){}}});)"},
    {.input = R"(export default function named() {} named = 1;)",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    function named() {}
    _export("default", named);
    return {
        setters: [],
        execute: function() {
            _export("default", named = 1);
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";function named(){}_export("default",named);return{setters:[],execute:function(){_export("default",named=1)}}});)"},
    {.input = R"(export class C {} export function f() {} class D {} function g() {})",
     .options = {.class_names = true},
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    var C, D;
    function f() {}
    function g() {}
    _export({
        C: void 0,
        f: f
    });
    return {
        setters: [],
        execute: function() {
            _export("C", C = class C {
            });
            D = class D {
            };
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";var C,D;function f(){}function g(){}_export({C:void 0,f:f});return{setters:[],execute:function(){_export("C",C=class C{});D=class D{}}}});)"},
    {.input = R"(function f() {} export { f as g };)",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    function f() {}
    _export("g", f);
    return {
        setters: [],
        execute: function() {}
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";function f(){}_export("g",f);return{setters:[],execute:function(){}}});)"},
    {.input = R"(export function f() {} export { f as g };)",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    function f() {}
    _export({
        f: f,
        g: f
    });
    return {
        setters: [],
        execute: function() {}
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";function f(){}_export({f:f,g:f});return{setters:[],execute:function(){}}});)"},
    {.input = R"(const a = 1, b = 2; export { a, b as default, a as await };)",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    var a, b;
    return {
        setters: [],
        execute: function() {
            _export("await", _export("a", a = 1)), _export("default", b = 2);
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";var a,b;return{setters:[],execute:function(){_export("await",_export("a",a=1)),_export("default",b=2)}}});)"},
    {.input = R"(export * from 'm'; export { a as b } from 'm';)",
     .readable = R"(System.register([
    "m"
], function(_export, _context) {
    "use strict";
    return {
        setters: [
            function(_m) {
                var exportObj = {};
                for(var key in _m){
                    if (key !== "default" && key !== "__esModule") {
                        exportObj[key] = _m[key];
                    }
                }
                exportObj.b = _m.a;
                _export(exportObj);
            }
        ],
        execute: function() {}
    };
});
)",
     .minified =
         R"(System.register(["m"],function(_export,_context){"use strict";return{setters:[function(_m){var exportObj={};for(var key in _m){if(key!=="default"&&key!=="__esModule"){exportObj[key]=_m[key]}}exportObj.b=_m.a;_export(exportObj)}],execute:function(){}}});)"},
    {.input = R"(import * as ns from 'm'; import def from 'n'; export { ns, def };)",
     .readable = R"(System.register([
    "m",
    "n"
], function(_export, _context) {
    "use strict";
    var ns, def;
    return {
        setters: [
            function(_m) {
                _export("ns", ns = _m);
            },
            function(_n) {
                _export("def", def = _n.default);
            }
        ],
        execute: function() {}
    };
});
)",
     .minified =
         R"(System.register(["m","n"],function(_export,_context){"use strict";var ns,def;return{setters:[function(_m){_export("ns",ns=_m)},function(_n){_export("def",def=_n.default)}],execute:function(){}}});)"},
    {.input = R"(export * as ns from 'm'; export { default as d } from 'n';)",
     .readable = R"(System.register([
    "m",
    "n"
], function(_export, _context) {
    "use strict";
    return {
        setters: [
            function(_m) {
                _export("ns", _m);
            },
            function(_n) {
                _export("d", _n.default);
            }
        ],
        execute: function() {}
    };
});
)",
     .minified =
         R"(System.register(["m","n"],function(_export,_context){"use strict";return{setters:[function(_m){_export("ns",_m)},function(_n){_export("d",_n.default)}],execute:function(){}}});)"},
    {.input = R"(export const t = this; function f() { return this; } const a = () => this;)",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    var t, a;
    function f() {
        return this;
    }
    return {
        setters: [],
        execute: function() {
            _export("t", t = void 0);
            a = ()=>void 0;
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";var t,a;function f(){return this}return{setters:[],execute:function(){_export("t",t=void 0);a=()=>void 0}}});)"},
    {.input = R"(export const t = this;)",
     .options = {.allow_top_level_this = true},
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    var t;
    return {
        setters: [],
        execute: function() {
            _export("t", t = this);
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";var t;return{setters:[],execute:function(){_export("t",t=this)}}});)"},
    {.input =
         R"(class A extends (this.B) { [this.k]() { return this; } [this.p] = this; static { this; } #x = this; })",
     .options = {.class_names = true},
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    var A;
    return {
        setters: [],
        execute: function() {
            A = class A extends (void 0).B {
                [(void 0).k]() {
                    return this;
                }
                [(void 0).p] = this;
                static{
                    this;
                }
                #x = this;
            };
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";var A;return{setters:[],execute:function(){A=class A extends(void 0).B{[(void 0).k](){return this}[(void 0).p]=this;static{this}#x=this}}}});)"},
    {.input =
         R"(const o = { get [this.a]() { return this; }, [this.b]: this, m() { return this; } }; o.this;)",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    var o;
    return {
        setters: [],
        execute: function() {
            o = {
                get [(void 0).a] () {
                    return this;
                },
                [(void 0).b]: void 0,
                m () {
                    return this;
                }
            };
            o.this;
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";var o;return{setters:[],execute:function(){o={get[(void 0).a](){return this},[(void 0).b]:void 0,m(){return this}};o.this}}});)"},
    {.input = R"(export default (() => (x = this) => this)();)",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    return {
        setters: [],
        execute: function() {
            _export("default", (()=>(x = void 0)=>void 0)());
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";return{setters:[],execute:function(){_export("default",(()=>(x=void 0)=>void 0)())}}});)"},
    {.input = R"(export default function () { return this; })",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    _export("default", {
        "default": function() {
            return this;
        }
    }["default"]);
    return {
        setters: [],
        execute: function() {}
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";_export("default",{"default":function(){return this}}["default"]);return{setters:[],execute:function(){}}});)"},
    {.input =
         R"(import _m from "m"; import { key, exportObj } from "n"; export * from "n"; f(_m, key, exportObj);)",
     .readable = R"(System.register([
    "m",
    "n"
], function(_export, _context) {
    "use strict";
    var _m, key, exportObj;
    return {
        setters: [
            function(_m1) {
                _m = _m1.default;
            },
            function(_n) {
                key = _n.key;
                exportObj = _n.exportObj;
                var exportObj1 = {};
                for(var key1 in _n){
                    if (key1 !== "default" && key1 !== "__esModule") {
                        exportObj1[key1] = _n[key1];
                    }
                }
                _export(exportObj1);
            }
        ],
        execute: function() {
            f(_m, key, exportObj);
        }
    };
});
)",
     .minified =
         R"(System.register(["m","n"],function(_export,_context){"use strict";var _m,key,exportObj;return{setters:[function(_m1){_m=_m1.default},function(_n){key=_n.key;exportObj=_n.exportObj;var exportObj1={};for(var key1 in _n){if(key1!=="default"&&key1!=="__esModule"){exportObj1[key1]=_n[key1]}}_export(exportObj1)}],execute:function(){f(_m,key,exportObj)}}});)"},
    {.input = R"(for await (const x of xs) f(x);)",
     .readable = R"(System.register([], function(_export, _context) {
    "use strict";
    return {
        setters: [],
        execute: async function() {
            for await (const x of xs)f(x);
        }
    };
});
)",
     .minified =
         R"(System.register([],function(_export,_context){"use strict";return{setters:[],execute:async function(){for await(const x of xs)f(x)}}});)"},
};

// Exports are live, so a write to an exported binding must also call `_export`. That function
// returns the value it is given, which is why `a` exported as `b` and `c` can nest: `_export("c",
// _export("b", a = 2))`. A postfix update has to yield the old value: with `count` at 0, `count++`
// exports `+count + 1`, which is 1, and then the real `count++` yields 0 and leaves 1. The unary
// plus keeps a string operand from being concatenated. Prefix `++count` already yields the new
// value and is wrapped directly. A destructuring assignment exports its names afterwards.
TEST(SystemJs, Wrapper) {
  // Several rows cover the setters. Imports and re-exports of one module share a single setter,
  // and `export *` copies keys into `exportObj`, skipping `default` and `__esModule`, adds named
  // re-exports and publishes them in one `_export` call. Helper names give way to names in the
  // input: an imported `_m` makes the setter parameter `_m1`, and an imported `key` makes the loop
  // variable `key1`. An anonymous default function is read back out of `{"default": function()
  // {}}` because a property value takes its key as its name, so the function's `name` is
  // `default`. Top-level `await` and `for await` make `execute` async.
  run(kWrapper);
}

}  // namespace
}  // namespace quarn::transforms::module
