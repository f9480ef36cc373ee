// The exact forms of CommonJS, AMD and UMD output, one row per option, read
// back by the harness. The Node tests run the same forms.
#include <cstdio>
#include <cstdlib>

#include <gtest/gtest.h>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/module/module.h"

namespace quarn::transforms::module {
namespace {

using ast::testing::Harness;
using ast::testing::PassRow;

// Pins the text the module pass prints for CommonJS, AMD and UMD, readable and minified. A row
// holds an input, an Opts and both expected texts; make() turns the Opts into a configured pass,
// harness() sets the syntax and the passes that follow, and run() joins the two for one table.
// Each TEST hands one table to run(). Rows set options with designated initializers, which C++
// accepts only in declaration order, so a new field may go anywhere here, but moving an existing
// one can stop rows from compiling.
struct Opts {
  // The CommonJS rows lean on this default and leave the kind out, as do several rows of kMore.
  // AMD and UMD rows must name theirs, or they are compared with CommonJS output.
  ModuleKind kind = ModuleKind::CommonJs;
  // Read only when interop_given is true. A row that sets `.interop = I::None` alone still runs
  // with whatever ModulePassConfig holds by default, so the two fields have to be set together.
  ImportInterop interop = ImportInterop::Quarn;
  // Keeps "the option was not given" apart from "the option was given with the default value".
  // make() leaves import_interop untouched in the first case, which lets the rows without it cover
  // the pass's own choice.
  bool interop_given = false;
  // A switch of its own beside interop. For `import a, { b } from 'a'` it gives the same text as
  // an explicit I::None: no __esModule marker, no helper, and `_a.default` read straight from the
  // result of require.
  bool no_interop = false;
  // Delays a require until the binding is first used. In the lazy row 'lib' becomes a function
  // _lib() that loads the module, replaces itself with a function returning the loaded data, and
  // is called at the use as `_lib().v`; the relative './rel' in the same row is still required at
  // once.
  bool lazy = false;
  // Adds "use strict" after the directives already in the source, so 'use client' stays first.
  // With false nothing is added, but a 'use strict' written in the input is kept, as the third row
  // of kCommonJs shows.
  bool strict_mode = true;
  // With false, a `this` that belongs to the module itself is printed as `void 0`. That includes
  // one inside an arrow function or in a computed key, as in `get [(void 0).k]`, because neither
  // has its own `this`; bodies of functions, methods and accessors keep theirs.
  bool allow_top_level_this = false;
  // Asks for the `0 && (module.exports = {...})` line, which never runs and only lists the export
  // names as text. The row with the names b and x-y prints it, along with `0 &&
  // __export(require("s"))` for the star export, while the row with the single name x does not.
  // The Node interop row prints such lines with this left false.
  bool annotation = false;
  // One switch for two settings of the config, block_scoping and arrows. With false the code the
  // pass generates uses `var` and `function`, but declarations from the input are not lowered:
  // `export const x = a` still prints `const x`.
  bool es2015 = true;
  // Null means no id is configured, and then a `/// <amd-module name='...' />` comment in the
  // input can supply one. When both are present the option wins: the row with the comment name 'c'
  // and the id "option" prints define("option", ...).
  const char* module_id = nullptr;
  // Leaves import() as written and, in the rows that set it, drops the wildcard helper along with
  // it. It does not touch import.meta, so `import.meta.url` in the same input is still rewritten
  // unless preserve_import_meta is set too.
  bool ignore_dynamic = false;
  // With false, CommonJS turns `import.meta.url` into a file URL made from __filename, and AMD
  // builds it from module.uri. Other properties such as `import.meta.other` stay as they are, and
  // the UMD row keeps import.meta.url without this option.
  bool preserve_import_meta = false;
  // Selects the parser's syntax and is read by harness(), not by make(), so it never reaches the
  // pass config. The rows with `import x = require('x')` and `export =` need it, since these forms
  // exist only in TypeScript.
  bool typescript = false;
  // Compared as a whole with a dependency's source, as "jquery" is, or with the file stem, as
  // "my-lib" is. The first case changes what the browser branch passes to the factory, the second
  // where the exports are stored. Null adds no entry.
  const char* global_key = nullptr;  // one UMD `globals` entry
  // A plain name or a dotted path such as `app.lib`. It has to be set whenever global_key is,
  // because make() passes it to global_expr as a string_view, and building one from a null pointer
  // is undefined.
  const char* global_value = nullptr;
};

// The expression a dotted `globals` value parses to (`app.lib`).
ast::Box<ast::Expr> global_expr(std::string_view text) {
  namespace b = ast::build;
  // For a plain name such as `jQuery` this is npos, and the loop below never runs.
  std::size_t dot = text.find('.');
  // The leftmost name becomes the innermost object of the member chain. substr clamps its length,
  // so with dot at npos it takes the whole text, and no separate case is needed for a value
  // without dots.
  ast::Box<ast::Expr> e(b::expr_ident(Atom(text.substr(0, dot))));
  // On entry to each round, text starts at the segment already used and dot is the position of the
  // dot that ends it, so at least one more segment follows.
  while (dot != std::string_view::npos) {
    // Drops the used segment together with its dot. This comes before the next find because
    // positions count from the start of the shortened text.
    text.remove_prefix(dot + 1);
    // Finds the end of the new segment, or npos for the last one. That value does double duty: it
    // bounds the substr below and ends the loop.
    dot = text.find('.');
    // Wraps what has been built so far as the object of a new member, so the chain nests to the
    // left: `a.b.c` becomes `(a.b).c`. The old e is moved into the new node before the result is
    // assigned back to e, so no part of the chain is duplicated.
    e = ast::Box<ast::Expr>(
        b::expr_member(std::move(e), b::member_prop_ident(Atom(text.substr(0, dot)))));
  }
  // For `app.lib`: e starts as `app` with dot at 3, the text shrinks to `lib`, dot becomes npos,
  // and e ends as the member `app.lib`. name_path in the UMD code reads such a chain back as the
  // names `app` and `lib`.
  return e;
}

// Builds a new pass from the options of one row. It also reads the mark and the comments of the
// row being run from row_context(), which is why run() gives the harness a callable and not a
// finished pass: a pass built ahead of time would hold the context of some other moment.
ast::BoxedPass make(const Opts& o) {
  const ast::testing::RowContext& row = ast::testing::row_context();
  // Starts from the config's own defaults. The guarded lines below write a field only when the row
  // asks for it, so a row without those options also checks the defaults.
  ModulePassConfig config;
  config.kind = o.kind;
  // Skipped unless the row states an interop, since writing Opts' default here would turn "not
  // given" into an explicit choice.
  if (o.interop_given) config.common.import_interop = o.interop;
  config.common.no_interop = o.no_interop;
  // Only the flag of the lazy setting is set; the rest of that setting keeps its default. Which
  // sources the flag covers is left to the pass, and the row with 'lib' and './rel' pins both
  // outcomes.
  config.common.lazy.flag = o.lazy;
  config.common.strict_mode = o.strict_mode;
  config.common.allow_top_level_this = o.allow_top_level_this;
  // Only true is passed on. Writing false would overwrite the config's default with an explicit
  // value, and the Node interop row expects the annotation lines without asking for them here.
  if (o.annotation) config.common.export_interop_annotation = true;
  // Tests the pointer, not the text, so an empty literal would still count as a given id.
  if (o.module_id) config.amd_module_id = o.module_id;
  config.common.ignore_dynamic = o.ignore_dynamic;
  config.common.preserve_import_meta = o.preserve_import_meta;
  // At most one entry per row. The UMD code looks the key up twice over, once for each dependency
  // and once for the file stem, so the same mechanism serves the "jquery" row and the "my-lib"
  // row. Other kinds carry the entry without any row relying on it.
  if (o.global_key) config.umd_globals.emplace_back(o.global_key, global_expr(o.global_value));
  // The UMD output names the global that holds the exports after this stem. umd_global_name drops
  // the dash and raises the letter after it, so `my-lib` gives `global.myLib`. It must not be
  // empty: a UMD module with exports and no configured path for them stops with an internal error
  // when there is no stem.
  config.file_stem = "my-lib";
  // This has to be the mark of the row being run, because the pass uses it for names that refer to
  // no binding in the module. The UMD code, for example, creates its `require` and `exports`
  // identifiers with it, and a configured global expression gets it on names that have no context
  // yet.
  config.unresolved_mark = row.unresolved_mark;
  // Chooses between `const` and `var` for the bindings the pass adds, such as `const _a =
  // require("a")`. It is set together with arrows, so the tables cover both on and both off but no
  // mix of the two.
  config.block_scoping = o.es2015;
  // Chooses between `()=>...` and a function with a return statement in generated callbacks, as in
  // the two forms of `Promise.resolve().then(...)` that the rows for `import('a')` expect.
  config.arrows = o.es2015;
  // Stays empty when the row has no comments, and the pass is then built without them. The AMD
  // rows that take the module name from a `/// <amd-module ... />` comment depend on its being
  // filled.
  std::optional<SingleThreadedComments> comments;
  // The row context is const, so this assigns from it and leaves it as it was; the move below
  // empties only the local object.
  if (row.comments) comments = *row.comments;
  // Both locals are moved into the pass, so nothing may read config or comments after this point.
  // The pass owns its settings, including the parsed global expression, and does not depend on the
  // row's Opts once it is built.
  return ast::BoxedPass(module_pass(std::move(config), std::move(comments)));
}

// Takes just the one option that concerns parsing, as the rest go to make(). It returns a new
// Harness by value, so a setting made for one row cannot carry over to the next.
Harness harness(bool typescript) {
  Harness h;
  // Without this the harness keeps its default syntax, which is what the rows in plain JavaScript
  // use.
  if (typescript) h.syntax = Syntax::make_ts(TsSyntax{});
  // Runs the passes that follow the module pass's slot, so the expected texts show the module
  // pass's result after them and not its bare output. A change in one of those passes can
  // therefore alter rows here.
  h.after = ast::testing::standard_passes_after(driver::Slot::module_pass);
  // Helpers as imports, which the pass turns into requires and dependencies
  // (the Node tests run the inline copies).
  h.external_helpers = true;
  // The caller passes this straight on, to run_row when printing and to run_pass_table when
  // checking, so both modes work under the same settings.
  return h;
}

// Has two modes: by default it checks the rows against their expected texts, and with
// QUARN_PRINT_ROWS set it prints what the pass gives now, for use when rows are written or
// updated. Taking a span lets one function serve four tables of different lengths.
void run(std::span<const PassRow<Opts>> rows) {
  // getenv returns null only when the variable is not set, so an empty value switches printing on
  // as well.
  if (std::getenv("QUARN_PRINT_ROWS")) {
    for (const PassRow<Opts>& row : rows) {
      // Captures the row by reference, which is fine because the callable is used only within this
      // round of the loop. Both prints below share it, and each call makes a new pass, so no state
      // passes from the readable run to the minified one.
      auto factory = [&] { return make(row.options); };
      // The readable form comes first and the minified form second, the same order as the fields
      // of a row, which makes the output easy to carry over.
      for (bool minified : {false, true}) {
        // Runs one form of one row without comparing it with the expected text stored there. The
        // harness is built anew for each form.
        ast::testing::RowRun r =
            ast::testing::run_row(harness(row.options.typescript), factory, row.input, minified);
        // Any failure or mismatch text is joined to the printed code, so a row that does not run
        // still shows why under its ROW heading. The joined string is a temporary that lives until
        // printf returns, so c_str() stays valid. `%s` needs a terminated string, which
        // row.input.data() gives because the inputs are string literals.
        std::printf("ROW %s\n%s\n%s\n", minified ? "min" : "read", row.input.data(),
                    (r.printed + r.failure + r.mismatch).c_str());
      }
    }
    // Leaves before the checks, so a run with the variable set only prints: a test that passes in
    // this mode says nothing about whether the rows match.
    return;
  }
  // The table goes through one row at a time because run_pass_table takes a single harness for all
  // the rows it is given, while the syntax may differ from row to row. The span of length 1 points
  // into the table itself and copies nothing. The lambda captures nothing and gets its options
  // from the row.
  for (const PassRow<Opts>& row : rows)
    ast::testing::run_pass_table(harness(row.options.typescript), std::span(&row, 1),
                                 [](const Opts& o) { return make(o); });
}

using K = ModuleKind;
using I = ImportInterop;

// Exports are getters set up before the requires and the body, so a reader sees later changes such
// as `n++`. One name gives a direct defineProperty; two or more go through _export, sorted by name
// and not by source order (K, b, c, e). Uses of an import become member reads, and a call is
// printed as `(0, _b.b)()` so that the module object is not passed as `this`. Assigning to an
// import, as in `b = 1`, leaves the name alone.
const PassRow<Opts>
    kCommonJs
        [] =
            {
                // A module without module declarations: no marker, still strict.
                {.input = "foo();",
                 .readable = R"("use strict";
foo();
)",
                 .minified = R"("use strict";foo();)"},
                {.input = "'use client'; foo();",
                 .readable = R"('use client';
"use strict";
foo();
)",
                 .minified = R"("use client";"use strict";foo();)"},
                {.input = "'use strict'; foo();",
                 .options = {.strict_mode = false},
                 .readable = R"('use strict';
foo();
)",
                 .minified = R"("use strict";foo();)"},
                {.input = "foo();",
                 .options = {.strict_mode = false},
                 .readable = R"(foo();
)",
                 .minified = R"(foo();)"},
                {.input = "export {};",
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});)"},
                {.input = "import 'side'; import './b';",
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
require("side");
require("./b");
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});require("side");require("./b");)"},
                {.input = "import a from 'a'; a();",
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
const _interop_require_default = require("@quarn/helpers/_/_interop_require_default");
const _a = /*#__PURE__*/ _interop_require_default._(require("a"));
(0, _a.default)();
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});const _interop_require_default=require("@quarn/helpers/_/_interop_require_default");const _a=/*#__PURE__*/_interop_require_default._(require("a"));(0,_a.default)();)"},
                {.input = "import { b, c as d } from 'b'; b(); d`t`; new d(); d.e(); b = 1; x = { "
                          "b, d };",
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
const _b = require("b");
(0, _b.b)();
(0, _b.c)`t`;
new _b.c();
_b.c.e();
b = 1;
x = {
    b: _b.b,
    d: _b.c
};
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});const _b=require("b");(0,_b.b)();(0,_b.c)`t`;new _b.c;_b.c.e();b=1;x={b:_b.b,d:_b.c};)"},
                {.input = "import * as ns from 'ns'; import def from 'ns'; ns.f(); def();",
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
const _interop_require_wildcard = require("@quarn/helpers/_/_interop_require_wildcard");
const _ns = /*#__PURE__*/ _interop_require_wildcard._(require("ns"));
_ns.f();
(0, _ns.default)();
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});const _interop_require_wildcard=require("@quarn/helpers/_/_interop_require_wildcard");const _ns=/*#__PURE__*/_interop_require_wildcard._(require("ns"));_ns.f();(0,_ns.default)();)"},
                {.input = "import a, { b } from 'a'; a(b);",
                 .options = {.interop = I::Node, .interop_given = true},
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
const _interop_require_wildcard = require("@quarn/helpers/_/_interop_require_wildcard");
const _a = /*#__PURE__*/ _interop_require_wildcard._(require("a"), true);
(0, _a.default)(_a.b);
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});const _interop_require_wildcard=require("@quarn/helpers/_/_interop_require_wildcard");const _a=/*#__PURE__*/_interop_require_wildcard._(require("a"),true);(0,_a.default)(_a.b);)"},
                {.input = "import a from 'a'; import * as n from 'n'; a(n);",
                 .options = {.interop = I::Node, .interop_given = true},
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
const _interop_require_wildcard = require("@quarn/helpers/_/_interop_require_wildcard");
const _a = require("a");
const _n = /*#__PURE__*/ _interop_require_wildcard._(require("n"), true);
_a(_n);
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});const _interop_require_wildcard=require("@quarn/helpers/_/_interop_require_wildcard");const _a=require("a");const _n=/*#__PURE__*/_interop_require_wildcard._(require("n"),true);_a(_n);)"},
                {.input = "import a, { b } from 'a'; a(b);",
                 .options = {.no_interop = true},
                 .readable = R"("use strict";
const _a = require("a");
(0, _a.default)(_a.b);
)",
                 .minified = R"("use strict";const _a=require("a");(0,_a.default)(_a.b);)"},
                {.input = "import a, { b } from 'a'; a(b);",
                 .options = {.interop = I::None, .interop_given = true},
                 .readable = R"("use strict";
const _a = require("a");
(0, _a.default)(_a.b);
)",
                 .minified = R"("use strict";const _a=require("a");(0,_a.default)(_a.b);)"},
                {.input = "export let n = 1; export function inc() { n++; }",
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
function _export(target, all) {
    for(var name in all)Object.defineProperty(target, name, {
        enumerable: true,
        get: all[name]
    });
}
_export(exports, {
    inc: function() {
        return inc;
    },
    n: function() {
        return n;
    }
});
let n = 1;
function inc() {
    n++;
}
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});function _export(target,all){for(var name in all)Object.defineProperty(target,name,{enumerable:true,get:all[name]})}_export(exports,{inc:function(){return inc},n:function(){return n}});let n=1;function inc(){n++})"},
                {.input = "export const b = 1, { c, d: [e] } = o; export class K {}",
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
function _export(target, all) {
    for(var name in all)Object.defineProperty(target, name, {
        enumerable: true,
        get: all[name]
    });
}
_export(exports, {
    K: function() {
        return K;
    },
    b: function() {
        return b;
    },
    c: function() {
        return c;
    },
    e: function() {
        return e;
    }
});
const b = 1, { c, d: [e] } = o;
class K {
}
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});function _export(target,all){for(var name in all)Object.defineProperty(target,name,{enumerable:true,get:all[name]})}_export(exports,{K:function(){return K},b:function(){return b},c:function(){return c},e:function(){return e}});const b=1,{c,d:[e]}=o;class K{})"},
                {.input = "const x = 1; export { x as y, x as 'not ident' };",
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
function _export(target, all) {
    for(var name in all)Object.defineProperty(target, name, {
        enumerable: true,
        get: all[name]
    });
}
_export(exports, {
    "not ident": function() {
        return x;
    },
    y: function() {
        return x;
    }
});
const x = 1;
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});function _export(target,all){for(var name in all)Object.defineProperty(target,name,{enumerable:true,get:all[name]})}_export(exports,{"not ident":function(){return x},y:function(){return x}});const x=1;)"},
                {.input = "export default function () {}",
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
Object.defineProperty(exports, "default", {
    enumerable: true,
    get: function() {
        return _default;
    }
});
function _default() {}
Object.defineProperty(_default, "name", {
    value: "default"
});
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});Object.defineProperty(exports,"default",{enumerable:true,get:function(){return _default}});function _default(){}Object.defineProperty(_default,"name",{value:"default"});)"},
                {.input = "export default function named() {} named();",
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
Object.defineProperty(exports, "default", {
    enumerable: true,
    get: function() {
        return named;
    }
});
function named() {}
named();
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});Object.defineProperty(exports,"default",{enumerable:true,get:function(){return named}});function named(){}named();)"},
                {.input = "export default class {}",
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
Object.defineProperty(exports, "default", {
    enumerable: true,
    get: function() {
        return _default;
    }
});
const _default = {
    "default": class {
    }
}["default"];
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});Object.defineProperty(exports,"default",{enumerable:true,get:function(){return _default}});const _default={"default":class{}}["default"];)"},
                {.input = "export default 1 + 2;",
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
Object.defineProperty(exports, "default", {
    enumerable: true,
    get: function() {
        return _default;
    }
});
const _default = 1 + 2;
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});Object.defineProperty(exports,"default",{enumerable:true,get:function(){return _default}});const _default=1+2;)"},
                {.input = "export * from 'star';",
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
const _export_star = require("@quarn/helpers/_/_export_star");
_export_star._(require("star"), exports);
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});const _export_star=require("@quarn/helpers/_/_export_star");_export_star._(require("star"),exports);)"},
                {.input = "export * from 'star'; import s from 'star'; s();",
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
const _export_star = require("@quarn/helpers/_/_export_star");
const _interop_require_default = require("@quarn/helpers/_/_interop_require_default");
const _star = /*#__PURE__*/ _interop_require_default._(_export_star._(require("star"), exports));
(0, _star.default)();
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});const _export_star=require("@quarn/helpers/_/_export_star");const _interop_require_default=require("@quarn/helpers/_/_interop_require_default");const _star=/*#__PURE__*/_interop_require_default._(_export_star._(require("star"),exports));(0,_star.default)();)"},
                {.input = "export * as ns from 'ns'; export { a, default as b } from 'a';",
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
function _export(target, all) {
    for(var name in all)Object.defineProperty(target, name, {
        enumerable: true,
        get: all[name]
    });
}
_export(exports, {
    a: function() {
        return _a.a;
    },
    b: function() {
        return _a.default;
    },
    ns: function() {
        return _ns;
    }
});
const _interop_require_wildcard = require("@quarn/helpers/_/_interop_require_wildcard");
const _ns = /*#__PURE__*/ _interop_require_wildcard._(require("ns"));
const _a = /*#__PURE__*/ _interop_require_wildcard._(require("a"));
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});function _export(target,all){for(var name in all)Object.defineProperty(target,name,{enumerable:true,get:all[name]})}_export(exports,{a:function(){return _a.a},b:function(){return _a.default},ns:function(){return _ns}});const _interop_require_wildcard=require("@quarn/helpers/_/_interop_require_wildcard");const _ns=/*#__PURE__*/_interop_require_wildcard._(require("ns"));const _a=/*#__PURE__*/_interop_require_wildcard._(require("a"));)"},
                {.input = "import { a } from 'a'; export { a };",
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
Object.defineProperty(exports, "a", {
    enumerable: true,
    get: function() {
        return _a.a;
    }
});
const _a = require("a");
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});Object.defineProperty(exports,"a",{enumerable:true,get:function(){return _a.a}});const _a=require("a");)"},
                {.input = "import { v } from 'lib'; import { w } from './rel'; v(w);",
                 .options = {.lazy = true},
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
function _lib() {
    var data = require("lib");
    _lib = function() {
        return data;
    };
    return data;
}
const _rel = require("./rel");
(0, _lib().v)(_rel.w);
)",
                 .minified = R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});function _lib(){var data=require("lib");_lib=function(){return data};return data}const _rel=require("./rel");(0,_lib().v)(_rel.w);)"},
                {.input =
                     "export const t = this; function f() { return this; } const g = () => this;",
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
Object.defineProperty(exports, "t", {
    enumerable: true,
    get: function() {
        return t;
    }
});
const t = void 0;
function f() {
    return this;
}
const g = ()=>void 0;
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});Object.defineProperty(exports,"t",{enumerable:true,get:function(){return t}});const t=void 0;function f(){return this}const g=()=>void 0;)"},
                {.input = "export const t = this;",
                 .options = {.allow_top_level_this = true},
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
Object.defineProperty(exports, "t", {
    enumerable: true,
    get: function() {
        return t;
    }
});
const t = this;
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});Object.defineProperty(exports,"t",{enumerable:true,get:function(){return t}});const t=this;)"},
                {.input = "import('a'); import(p); import.meta.url; import.meta.other;",
                 .readable = R"("use strict";
const _interop_require_wildcard = require("@quarn/helpers/_/_interop_require_wildcard");
/*#__PURE__*/ Promise.resolve().then(()=>_interop_require_wildcard._(require("a")));
/*#__PURE__*/ Promise.resolve(p).then((p)=>_interop_require_wildcard._(require(p)));
require("url").pathToFileURL(__filename).toString();
import.meta.other;
)",
                 .minified =
                     R"("use strict";const _interop_require_wildcard=require("@quarn/helpers/_/_interop_require_wildcard");/*#__PURE__*/Promise.resolve().then(()=>_interop_require_wildcard._(require("a")));/*#__PURE__*/Promise.resolve(p).then(p=>_interop_require_wildcard._(require(p)));require("url").pathToFileURL(__filename).toString();import.meta.other;)"},
                // The options argument is passed on, so it is evaluated.
                {.input = "import('a', g()); import(p, h());",
                 .readable = R"("use strict";
const _interop_require_wildcard = require("@quarn/helpers/_/_interop_require_wildcard");
/*#__PURE__*/ Promise.resolve().then(()=>_interop_require_wildcard._(require("a", g())));
/*#__PURE__*/ Promise.resolve(p, h()).then((p)=>_interop_require_wildcard._(require(p)));
)",
                 .minified =
                     R"("use strict";const _interop_require_wildcard=require("@quarn/helpers/_/_interop_require_wildcard");/*#__PURE__*/Promise.resolve().then(()=>_interop_require_wildcard._(require("a",g())));/*#__PURE__*/Promise.resolve(p,h()).then(p=>_interop_require_wildcard._(require(p)));)"},
                // A binding exported as __esModule takes the marker's place.
                {.input = "export const __esModule = 1;",
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    enumerable: true,
    get: function() {
        return __esModule;
    }
});
const __esModule = 1;
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{enumerable:true,get:function(){return __esModule}});const __esModule=1;)"},
                {.input = "import('a');",
                 .options = {.es2015 = false},
                 .readable = R"("use strict";
var _interop_require_wildcard = require("@quarn/helpers/_/_interop_require_wildcard");
/*#__PURE__*/ Promise.resolve().then(function() {
    return _interop_require_wildcard._(require("a"));
});
)",
                 .minified =
                     R"("use strict";var _interop_require_wildcard=require("@quarn/helpers/_/_interop_require_wildcard");/*#__PURE__*/Promise.resolve().then(function(){return _interop_require_wildcard._(require("a"))});)"},
                {.input = "export * from 'a'; export const x = 1, y = 2;",
                 .options = {.interop = I::Node, .interop_given = true},
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
0 && (module.exports = {
    x: null,
    y: null
});
function _export(target, all) {
    for(var name in all)Object.defineProperty(target, name, {
        enumerable: true,
        get: all[name]
    });
}
_export(exports, {
    x: function() {
        return x;
    },
    y: function() {
        return y;
    }
});
0 && __export(require("a"));
const _export_star = require("@quarn/helpers/_/_export_star");
_export_star._(require("a"), exports);
const x = 1, y = 2;
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});0&&(module.exports={x:null,y:null});function _export(target,all){for(var name in all)Object.defineProperty(target,name,{enumerable:true,get:all[name]})}_export(exports,{x:function(){return x},y:function(){return y}});0&&__export(require("a"));const _export_star=require("@quarn/helpers/_/_export_star");_export_star._(require("a"),exports);const x=1,y=2;)"},
                {.input = "export const x = 1;",
                 .options = {.annotation = true},
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
Object.defineProperty(exports, "x", {
    enumerable: true,
    get: function() {
        return x;
    }
});
const x = 1;
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});Object.defineProperty(exports,"x",{enumerable:true,get:function(){return x}});const x=1;)"},
                {.input = "export { a as 'x-y', b } from 'm'; export * from 's';",
                 .options = {.annotation = true},
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
0 && (module.exports = {
    b: null,
    "x-y": null
});
function _export(target, all) {
    for(var name in all)Object.defineProperty(target, name, {
        enumerable: true,
        get: all[name]
    });
}
_export(exports, {
    b: function() {
        return _m.b;
    },
    "x-y": function() {
        return _m.a;
    }
});
0 && __export(require("s"));
const _export_star = require("@quarn/helpers/_/_export_star");
const _m = require("m");
_export_star._(require("s"), exports);
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});0&&(module.exports={b:null,"x-y":null});function _export(target,all){for(var name in all)Object.defineProperty(target,name,{enumerable:true,get:all[name]})}_export(exports,{b:function(){return _m.b},"x-y":function(){return _m.a}});0&&__export(require("s"));const _export_star=require("@quarn/helpers/_/_export_star");const _m=require("m");_export_star._(require("s"),exports);)"},
                {.input = "import a from 'a'; export const x = a;",
                 .options = {.es2015 = false},
                 .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
Object.defineProperty(exports, "x", {
    enumerable: true,
    get: function() {
        return x;
    }
});
var _interop_require_default = require("@quarn/helpers/_/_interop_require_default");
var _a = /*#__PURE__*/ _interop_require_default._(require("a"));
const x = _a.default;
)",
                 .minified =
                     R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});Object.defineProperty(exports,"x",{enumerable:true,get:function(){return x}});var _interop_require_default=require("@quarn/helpers/_/_interop_require_default");var _a=/*#__PURE__*/_interop_require_default._(require("a"));const x=_a.default;)"},
};

// In these rows `require` is the first dependency, `exports` follows when the module has a marker
// or exports, and `module` appears for import.meta.url. The dependency list and the function's
// parameters must match one to one, so even `import 's'` gets a parameter, _s. As the parameters
// already bind the names, interop assigns to them, `_a = helper._(_a)`, where CommonJS declares a
// const. The directives move inside the function.
const PassRow<Opts> kAmd[] = {
    {.input = "foo();",
     .options = {.kind = K::Amd},
     .readable = R"(define([
    "require"
], function(require) {
    "use strict";
    foo();
});
)",
     .minified = R"(define(["require"],function(require){"use strict";foo()});)"},
    {.input =
         "import a, { b } from 'a'; import * as n from 'n'; import 's'; export const x = a(b, n);",
     .options = {.kind = K::Amd},
     .readable = R"(define([
    "require",
    "exports",
    "@quarn/helpers/_/_interop_require_wildcard",
    "a",
    "n",
    "s"
], function(require, exports, _interop_require_wildcard, _a, _n, _s) {
    "use strict";
    Object.defineProperty(exports, "__esModule", {
        value: true
    });
    Object.defineProperty(exports, "x", {
        enumerable: true,
        get: function() {
            return x;
        }
    });
    _a = /*#__PURE__*/ _interop_require_wildcard._(_a);
    _n = /*#__PURE__*/ _interop_require_wildcard._(_n);
    const x = (0, _a.default)(_a.b, _n);
});
)",
     .minified =
         R"(define(["require","exports","@quarn/helpers/_/_interop_require_wildcard","a","n","s"],function(require,exports,_interop_require_wildcard,_a,_n,_s){"use strict";Object.defineProperty(exports,"__esModule",{value:true});Object.defineProperty(exports,"x",{enumerable:true,get:function(){return x}});_a=/*#__PURE__*/_interop_require_wildcard._(_a);_n=/*#__PURE__*/_interop_require_wildcard._(_n);const x=(0,_a.default)(_a.b,_n)});)"},
    {.input = "export * from 'star'; import d from 'star'; d();",
     .options = {.kind = K::Amd},
     .readable = R"(define([
    "require",
    "exports",
    "@quarn/helpers/_/_export_star",
    "@quarn/helpers/_/_interop_require_default",
    "star"
], function(require, exports, _export_star, _interop_require_default, _star) {
    "use strict";
    Object.defineProperty(exports, "__esModule", {
        value: true
    });
    _star = /*#__PURE__*/ _interop_require_default._(_export_star._(_star, exports));
    (0, _star.default)();
});
)",
     .minified =
         R"(define(["require","exports","@quarn/helpers/_/_export_star","@quarn/helpers/_/_interop_require_default","star"],function(require,exports,_export_star,_interop_require_default,_star){"use strict";Object.defineProperty(exports,"__esModule",{value:true});_star=/*#__PURE__*/_interop_require_default._(_export_star._(_star,exports));(0,_star.default)()});)"},
    {.input = "import a from 'a'; a();",
     .options = {.kind = K::Amd, .interop = I::Node, .interop_given = true},
     .readable = R"(define([
    "require",
    "exports",
    "a"
], function(require, exports, _a) {
    "use strict";
    Object.defineProperty(exports, "__esModule", {
        value: true
    });
    _a = _a;
    _a();
});
)",
     .minified =
         R"(define(["require","exports","a"],function(require,exports,_a){"use strict";Object.defineProperty(exports,"__esModule",{value:true});_a=_a;_a()});)"},
    {.input = "import a from 'a'; a();",
     .options = {.kind = K::Amd, .no_interop = true},
     .readable = R"(define([
    "require",
    "a"
], function(require, _a) {
    "use strict";
    (0, _a.default)();
});
)",
     .minified = R"(define(["require","a"],function(require,_a){"use strict";(0,_a.default)()});)"},
    {.input = "export default 1;",
     .options = {.kind = K::Amd, .module_id = "named"},
     .readable = R"(define("named", [
    "require",
    "exports"
], function(require, exports) {
    "use strict";
    Object.defineProperty(exports, "__esModule", {
        value: true
    });
    Object.defineProperty(exports, "default", {
        enumerable: true,
        get: function() {
            return _default;
        }
    });
    const _default = 1;
});
)",
     .minified =
         R"(define("named",["require","exports"],function(require,exports){"use strict";Object.defineProperty(exports,"__esModule",{value:true});Object.defineProperty(exports,"default",{enumerable:true,get:function(){return _default}});const _default=1});)"},
    {.input = "import('a'); import.meta.url;",
     .options = {.kind = K::Amd},
     .readable = R"(define([
    "require",
    "module",
    "@quarn/helpers/_/_interop_require_wildcard"
], function(require, module, _interop_require_wildcard) {
    "use strict";
    new Promise((resolve, reject)=>require([
            "a"
        ], (m)=>resolve(/*#__PURE__*/ _interop_require_wildcard._(m)), reject));
    new URL(module.uri, document.baseURI).href;
});
)",
     .minified =
         R"(define(["require","module","@quarn/helpers/_/_interop_require_wildcard"],function(require,module,_interop_require_wildcard){"use strict";new Promise((resolve,reject)=>require(["a"],m=>resolve(/*#__PURE__*/_interop_require_wildcard._(m)),reject));new URL(module.uri,document.baseURI).href});)"},
    {.input = "import('a');",
     .options = {.kind = K::Amd, .es2015 = false},
     .readable = R"(define([
    "require",
    "@quarn/helpers/_/_interop_require_wildcard"
], function(require, _interop_require_wildcard) {
    "use strict";
    new Promise(function(resolve, reject) {
        require([
            "a"
        ], function(m) {
            resolve(/*#__PURE__*/ _interop_require_wildcard._(m));
        }, reject);
    });
});
)",
     .minified =
         R"(define(["require","@quarn/helpers/_/_interop_require_wildcard"],function(require,_interop_require_wildcard){"use strict";new Promise(function(resolve,reject){require(["a"],function(m){resolve(/*#__PURE__*/_interop_require_wildcard._(m))},reject)})});)"},
    {.input = "'use client'; export {};",
     .options = {.kind = K::Amd},
     .readable = R"(define([
    "require",
    "exports"
], function(require, exports) {
    'use client';
    "use strict";
    Object.defineProperty(exports, "__esModule", {
        value: true
    });
});
)",
     .minified =
         R"(define(["require","exports"],function(require,exports){"use client";"use strict";Object.defineProperty(exports,"__esModule",{value:true})});)"},
};

// The factory receives only `exports` and the dependencies, in the same order in all three
// branches. Browser names come from the last path segment: './helpers/string-utils' gives
// stringUtils, and _interop_require_default gives interopRequireDefault, since a separator before
// the first kept character raises nothing. '1st' is no identifier, so it is read as global["1st"].
// The last `if` both picks the global object and tests it. Dynamic import and import.meta.url stay
// as written here.
const PassRow<Opts> kUmd[] = {
    {.input = "foo();",
     .options = {.kind = K::Umd},
     .readable = R"((function(global, factory) {
    if (typeof module === "object" && typeof module.exports === "object") factory();
    else if (typeof define === "function" && define.amd) define([], factory);
    else if (global = typeof globalThis !== "undefined" ? globalThis : global || self) factory();
})(this, function() {
    "use strict";
    foo();
});
)",
     .minified =
         R"((function(global,factory){if(typeof module==="object"&&typeof module.exports==="object")factory();else if(typeof define==="function"&&define.amd)define([],factory);else if(global=typeof globalThis!=="undefined"?globalThis:global||self)factory()})(this,function(){"use strict";foo()});)"},
    {.input = "import a from './helpers/string-utils'; export const x = a;",
     .options = {.kind = K::Umd},
     .readable = R"((function(global, factory) {
    if (typeof module === "object" && typeof module.exports === "object") factory(exports, require("@quarn/helpers/_/_interop_require_default"), require("./helpers/string-utils"));
    else if (typeof define === "function" && define.amd) define([
        "exports",
        "@quarn/helpers/_/_interop_require_default",
        "./helpers/string-utils"
    ], factory);
    else if (global = typeof globalThis !== "undefined" ? globalThis : global || self) factory(global.myLib = {}, global.interopRequireDefault, global.stringUtils);
})(this, function(exports, _interop_require_default, _stringUtils) {
    "use strict";
    Object.defineProperty(exports, "__esModule", {
        value: true
    });
    Object.defineProperty(exports, "x", {
        enumerable: true,
        get: function() {
            return x;
        }
    });
    _stringUtils = /*#__PURE__*/ _interop_require_default._(_stringUtils);
    const x = _stringUtils.default;
});
)",
     .minified =
         R"((function(global,factory){if(typeof module==="object"&&typeof module.exports==="object")factory(exports,require("@quarn/helpers/_/_interop_require_default"),require("./helpers/string-utils"));else if(typeof define==="function"&&define.amd)define(["exports","@quarn/helpers/_/_interop_require_default","./helpers/string-utils"],factory);else if(global=typeof globalThis!=="undefined"?globalThis:global||self)factory(global.myLib={},global.interopRequireDefault,global.stringUtils)})(this,function(exports,_interop_require_default,_stringUtils){"use strict";Object.defineProperty(exports,"__esModule",{value:true});Object.defineProperty(exports,"x",{enumerable:true,get:function(){return x}});_stringUtils=/*#__PURE__*/_interop_require_default._(_stringUtils);const x=_stringUtils.default});)"},
    {.input = "import d from 'react-dom'; import v from '1st'; d(v);",
     .options = {.kind = K::Umd},
     .readable = R"((function(global, factory) {
    if (typeof module === "object" && typeof module.exports === "object") factory(exports, require("@quarn/helpers/_/_interop_require_default"), require("react-dom"), require("1st"));
    else if (typeof define === "function" && define.amd) define([
        "exports",
        "@quarn/helpers/_/_interop_require_default",
        "react-dom",
        "1st"
    ], factory);
    else if (global = typeof globalThis !== "undefined" ? globalThis : global || self) factory(global.myLib = {}, global.interopRequireDefault, global.reactDom, global["1st"]);
})(this, function(exports, _interop_require_default, _reactDom, _1st) {
    "use strict";
    Object.defineProperty(exports, "__esModule", {
        value: true
    });
    _reactDom = /*#__PURE__*/ _interop_require_default._(_reactDom);
    _1st = /*#__PURE__*/ _interop_require_default._(_1st);
    (0, _reactDom.default)(_1st.default);
});
)",
     .minified =
         R"((function(global,factory){if(typeof module==="object"&&typeof module.exports==="object")factory(exports,require("@quarn/helpers/_/_interop_require_default"),require("react-dom"),require("1st"));else if(typeof define==="function"&&define.amd)define(["exports","@quarn/helpers/_/_interop_require_default","react-dom","1st"],factory);else if(global=typeof globalThis!=="undefined"?globalThis:global||self)factory(global.myLib={},global.interopRequireDefault,global.reactDom,global["1st"])})(this,function(exports,_interop_require_default,_reactDom,_1st){"use strict";Object.defineProperty(exports,"__esModule",{value:true});_reactDom=/*#__PURE__*/_interop_require_default._(_reactDom);_1st=/*#__PURE__*/_interop_require_default._(_1st);(0,_reactDom.default)(_1st.default)});)"},
    {.input = "import('a'); import.meta.url;",
     .options = {.kind = K::Umd},
     .readable = R"((function(global, factory) {
    if (typeof module === "object" && typeof module.exports === "object") factory();
    else if (typeof define === "function" && define.amd) define([], factory);
    else if (global = typeof globalThis !== "undefined" ? globalThis : global || self) factory();
})(this, function() {
    "use strict";
    import('a');
    import.meta.url;
});
)",
     .minified =
         R"((function(global,factory){if(typeof module==="object"&&typeof module.exports==="object")factory();else if(typeof define==="function"&&define.amd)define([],factory);else if(global=typeof globalThis!=="undefined"?globalThis:global||self)factory()})(this,function(){"use strict";import("a");import.meta.url});)"},
};

// Rows for single options and for TypeScript forms across all three kinds. The AMD name comment
// needs three slashes but matches in either case: `<AMD-MODULE` names the module, the two-slash
// one does not. With `export =` no marker is printed; CommonJS assigns module.exports, while AMD
// and UMD return the value from the factory. In the last row `export =` also takes the place of
// the named export, so n remains a plain const.
const PassRow<Opts> kMore[] =
    {
        {.input = "export const o = { get [this.k]() { return this; }, set s(v) { this.v = v; }, "
                  "m() { return this; } };",
         .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
Object.defineProperty(exports, "o", {
    enumerable: true,
    get: function() {
        return o;
    }
});
const o = {
    get [(void 0).k] () {
        return this;
    },
    set s (v){
        this.v = v;
    },
    m () {
        return this;
    }
};
)",
         .minified =
             R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});Object.defineProperty(exports,"o",{enumerable:true,get:function(){return o}});const o={get[(void 0).k](){return this},set s(v){this.v=v},m(){return this}};)"},
        {.input = "import('a'); import.meta.url;",
         .options = {.ignore_dynamic = true},
         .readable = R"("use strict";
import('a');
require("url").pathToFileURL(__filename).toString();
)",
         .minified =
             R"("use strict";import("a");require("url").pathToFileURL(__filename).toString();)"},
        {.input = "import('a'); import.meta.url;",
         .options = {.preserve_import_meta = true},
         .readable = R"("use strict";
const _interop_require_wildcard = require("@quarn/helpers/_/_interop_require_wildcard");
/*#__PURE__*/ Promise.resolve().then(()=>_interop_require_wildcard._(require("a")));
import.meta.url;
)",
         .minified =
             R"("use strict";const _interop_require_wildcard=require("@quarn/helpers/_/_interop_require_wildcard");/*#__PURE__*/Promise.resolve().then(()=>_interop_require_wildcard._(require("a")));import.meta.url;)"},
        {.input = "import('a'); import.meta.url;",
         .options = {.ignore_dynamic = true, .preserve_import_meta = true},
         .readable = R"("use strict";
import('a');
import.meta.url;
)",
         .minified = R"("use strict";import("a");import.meta.url;)"},
        {.input = "import('a'); import.meta.url;",
         .options = {.kind = K::Amd, .ignore_dynamic = true, .preserve_import_meta = true},
         .readable = R"(define([
    "require"
], function(require) {
    "use strict";
    import('a');
    import.meta.url;
});
)",
         .minified =
             R"(define(["require"],function(require){"use strict";import("a");import.meta.url});)"},
        {.input = "/// <AMD-MODULE name='from-comment' />\nexport {};",
         .options = {.kind = K::Amd},
         .readable = R"(/// <AMD-MODULE name='from-comment' />
define("from-comment", [
    "require",
    "exports"
], function(require, exports) {
    "use strict";
    Object.defineProperty(exports, "__esModule", {
        value: true
    });
});
)",
         .minified = R"(/// <AMD-MODULE name='from-comment' />
define("from-comment",["require","exports"],function(require,exports){"use strict";Object.defineProperty(exports,"__esModule",{value:true})});)"},
        {.input = "// <amd-module name='two-slashes' />\nexport {};",
         .options = {.kind = K::Amd},
         .readable = R"(// <amd-module name='two-slashes' />
define([
    "require",
    "exports"
], function(require, exports) {
    "use strict";
    Object.defineProperty(exports, "__esModule", {
        value: true
    });
});
)",
         .minified = R"(// <amd-module name='two-slashes' />
define(["require","exports"],function(require,exports){"use strict";Object.defineProperty(exports,"__esModule",{value:true})});)"},
        {.input = "/// <amd-module name='c' />\nexport {};",
         .options = {.kind = K::Amd, .module_id = "option"},
         .readable = R"(/// <amd-module name='c' />
define("option", [
    "require",
    "exports"
], function(require, exports) {
    "use strict";
    Object.defineProperty(exports, "__esModule", {
        value: true
    });
});
)",
         .minified = R"(/// <amd-module name='c' />
define("option",["require","exports"],function(require,exports){"use strict";Object.defineProperty(exports,"__esModule",{value:true})});)"},
        {.input = "import $ from 'jquery'; export default $;",
         .options = {.kind = K::Umd, .global_key = "jquery", .global_value = "jQuery"},
         .readable = R"((function(global, factory) {
    if (typeof module === "object" && typeof module.exports === "object") factory(exports, require("@quarn/helpers/_/_interop_require_default"), require("jquery"));
    else if (typeof define === "function" && define.amd) define([
        "exports",
        "@quarn/helpers/_/_interop_require_default",
        "jquery"
    ], factory);
    else if (global = typeof globalThis !== "undefined" ? globalThis : global || self) factory(global.myLib = {}, global.interopRequireDefault, global.jQuery);
})(this, function(exports, _interop_require_default, _jquery) {
    "use strict";
    Object.defineProperty(exports, "__esModule", {
        value: true
    });
    Object.defineProperty(exports, "default", {
        enumerable: true,
        get: function() {
            return _default;
        }
    });
    _jquery = /*#__PURE__*/ _interop_require_default._(_jquery);
    const _default = _jquery.default;
});
)",
         .minified =
             R"((function(global,factory){if(typeof module==="object"&&typeof module.exports==="object")factory(exports,require("@quarn/helpers/_/_interop_require_default"),require("jquery"));else if(typeof define==="function"&&define.amd)define(["exports","@quarn/helpers/_/_interop_require_default","jquery"],factory);else if(global=typeof globalThis!=="undefined"?globalThis:global||self)factory(global.myLib={},global.interopRequireDefault,global.jQuery)})(this,function(exports,_interop_require_default,_jquery){"use strict";Object.defineProperty(exports,"__esModule",{value:true});Object.defineProperty(exports,"default",{enumerable:true,get:function(){return _default}});_jquery=/*#__PURE__*/_interop_require_default._(_jquery);const _default=_jquery.default});)"},
        {.input = "export const a = 1;",
         .options = {.kind = K::Umd, .global_key = "my-lib", .global_value = "app.lib"},
         .readable = R"((function(global, factory) {
    if (typeof module === "object" && typeof module.exports === "object") factory(exports);
    else if (typeof define === "function" && define.amd) define([
        "exports"
    ], factory);
    else if (global = typeof globalThis !== "undefined" ? globalThis : global || self) factory(global.app.lib = {});
})(this, function(exports) {
    "use strict";
    Object.defineProperty(exports, "__esModule", {
        value: true
    });
    Object.defineProperty(exports, "a", {
        enumerable: true,
        get: function() {
            return a;
        }
    });
    const a = 1;
});
)",
         .minified = R"((function(global,factory){if(typeof module==="object"&&typeof module.exports==="object")factory(exports);else if(typeof define==="function"&&define.amd)define(["exports"],factory);else if(global=typeof globalThis!=="undefined"?globalThis:global||self)factory(global.app.lib={})})(this,function(exports){"use strict";Object.defineProperty(exports,"__esModule",{value:true});Object.defineProperty(exports,"a",{enumerable:true,get:function(){return a}});const a=1});)"},
        {.input = "import x = require('x'); export import y = require('y'); x(y);",
         .options = {.typescript = true},
         .readable = R"("use strict";
Object.defineProperty(exports, "__esModule", {
    value: true
});
const x = require("x");
exports.y = require("y");
x(exports.y);
)",
         .minified =
             R"("use strict";Object.defineProperty(exports,"__esModule",{value:true});const x=require("x");exports.y=require("y");x(exports.y);)"},
        {.input = "import x = require('x'); export = x;",
         .options = {.typescript = true},
         .readable = R"("use strict";
const x = require("x");
module.exports = x;
)",
         .minified = R"("use strict";const x=require("x");module.exports=x;)"},
        {.input = "import x = require('x'); export = x;",
         .options = {.kind = K::Amd, .typescript = true},
         .readable = R"(define([
    "require",
    "x"
], function(require, _x) {
    "use strict";
    return _x;
});
)",
         .minified = R"(define(["require","x"],function(require,_x){"use strict";return _x});)"},
        {.input = "import x = require('x'); export = x;",
         .options = {.kind = K::Umd, .typescript = true},
         .readable = R"((function(global, factory) {
    if (typeof module === "object" && typeof module.exports === "object") module.exports = factory(require("x"));
    else if (typeof define === "function" && define.amd) define([
        "x"
    ], factory);
    else if (global = typeof globalThis !== "undefined" ? globalThis : global || self) global.myLib = factory(global.x);
})(this, function(_x) {
    "use strict";
    return _x;
});
)",
         .minified =
             R"((function(global,factory){if(typeof module==="object"&&typeof module.exports==="object")module.exports=factory(require("x"));else if(typeof define==="function"&&define.amd)define(["x"],factory);else if(global=typeof globalThis!=="undefined"?globalThis:global||self)global.myLib=factory(global.x)})(this,function(_x){"use strict";return _x});)"},
        {.input = "export const n = 1; export = {};",
         .options = {.typescript = true},
         .readable = R"("use strict";
const n = 1;
module.exports = {};
)",
         .minified = R"("use strict";const n=1;module.exports={};)"},
};

// Also pins the interop choices: a default import alone uses _interop_require_default, and one
// joined by a named or namespace import of the same source uses the wildcard helper. Under Node
// interop a lone default import is the bare result of require, called as `_a(_n)`, and the
// wildcard helper gets `true` as a second argument.
TEST(CommonJs, Table) {
  // The array converts to a span that takes its length from the type, so a row added to the table
  // is run with no count to update.
  run(kCommonJs);
}
// Besides the static imports this covers import(), which becomes a Promise around the asynchronous
// form of `require`, with reject passed as the error callback so that a failed load rejects the
// promise.
TEST(Amd, Table) {
  // Each of these rows has to carry `.kind = K::Amd` itself; the table's name has no effect on how
  // a row is run.
  run(kAmd);
}
// Checks the wrapper built by umd_module as well as the factory's body. A change to the wrapper's
// template text there touches every row of this table and the UMD rows of kMore.
TEST(Umd, Table) {
  // These rows rely on the file stem set in make(): the ones with an __esModule marker expect
  // `global.myLib = {}` as the first browser argument, and the ones without exports expect a bare
  // `factory()`.
  run(kUmd);
}
// Covers the two uses of a `globals` entry: "jquery" mapped to jQuery changes a dependency's
// argument to global.jQuery, and "my-lib" mapped to app.lib changes the export target to
// `global.app.lib = {}`. In the second case only the last member is created, so `global.app` has
// to exist when the script runs.
TEST(ModuleOptions, Table) {
  // The only table that mixes kinds and syntaxes, and so the one that needs run() to build a
  // harness for each row: its last five rows are parsed as TypeScript, the others with the default
  // syntax.
  run(kMore);
}

}  // namespace
}  // namespace quarn::transforms::module
