// The shapes of the async lowering: every form of async function, await and
// delegating yield in bodies, hoisted environments and for-await loops.
// Behaviour is checked by running compiled programs (tests/run) and test262;
// these rows fix the exact forms.

#include "quarn/ecma/compat/es2017/async_to_generator.h"

#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"

namespace quarn::compat::es2017 {
namespace {

using ast::testing::Harness;
using ast::testing::PassRow;

// Runs the pass over the statement lists inside a helper record, as the
// compatibility chain does.
class InHelperRecord : public ast::VisitMut {
 public:
  // Takes the pass by value and moves it in, so the wrapper owns it and make can return the
  // wrapper without depending on an object that lives elsewhere. Being explicit, the constructor
  // keeps a bare pass from being converted to a wrapper silently.
  explicit InHelperRecord(AsyncToGenerator pass) : pass_(std::move(pass)) {}
  // Calls the pass on the top statement list directly, so the work starts at the list and not at
  // the program node. The list matters because the pass adds statements beside the one it
  // converts: a capture such as var _this = this goes in front, and the second function of a
  // converted declaration goes behind. Nothing here adds the helpers themselves, which is why the
  // expected texts call _async_to_generator, _wrap_async_generator and the others without a
  // definition or an import.
  void visit_mut_program(ast::Program& p) override {
    // A new record is made for the program being visited, so two programs do not share one. It is
    // a local variable, so it must not be used after this method returns; the whole visit
    // therefore has to be finished inside the call to set below.
    helpers::Helpers record = helpers::new_helpers(false);
    // The lowering asks helper_expr for the names of runtime helpers while it walks the tree, so
    // the visit has to happen inside this callback and not after it. The callback captures by
    // reference, which relies on it being run before set returns: p and record are gone or out of
    // reach once this method has ended. A new kind of visit added to this wrapper belongs inside
    // the callback for the same reason.
    helpers::HELPERS.set(record, [&] {
      // A module body is a list of module items, which can hold import and export declarations,
      // while a script body is a list of plain statements, so the two need different entry points
      // of the pass. The rows in Forms with export default async function, export async function
      // and export default async () => 1 are valid as modules but not as scripts, so they need the
      // first branch.
      if (p.is_module())
        pass_.visit_mut_module_items(p.as_module().body);
      else
        pass_.visit_mut_stmts(p.as_script().body);
    });
  }

 private:
  // Held by value, so whatever the pass keeps between statements lives as long as this wrapper.
  // make builds a new wrapper around a new pass at each call, so two calls do not share that
  // state; using one wrapper for several programs would give that up.
  AsyncToGenerator pass_;
};

// The forward function takes the name of the binding it is assigned to, on
// purpose: inside it the name means the function itself.
const Harness kHarness{.check_bindings = false};

// Factory handed to the table runner in the four tests: it turns the options of a row into the
// visitor to run. Taking the options as an argument lets rows with different settings stand in one
// table, as in Forms, where const f = async () => 1 appears twice and gives a named wrapper with
// the default options and a bare _async_to_generator call with ignore_function_name. The lambda
// captures nothing, so it carries no state from one row to the next.
auto make = [](const AsyncToGeneratorConfig& config) {
  // The mark is read when the factory is called, not when this namespace-scope lambda is
  // initialised. It comes from the row context, so reading it once up front and keeping it would
  // fix a value taken before a test had started. For the same reason, make should be called while
  // the context of the row it serves is in place.
  return InHelperRecord(
      async_to_generator(config, std::nullopt, ast::testing::row_context().unresolved_mark));
};

// A converted declaration becomes two functions so that it stays hoisted and can be called above
// its own line. The first forwards to the second, and the second replaces its own name with the
// wrapped generator when it first runs. For async function h, the first call of h enters _h, which
// assigns _h = _async_to_generator(...) and applies it; the next call of h finds the wrapped
// function in _h directly, so the wrapping is done once. Both hops pass this and arguments on
// through apply.
TEST(AsyncToGenerator, Forms) {
  // An arrow bound to a name becomes an immediately called function that returns a forwarding
  // function f, because the result of a call is not named after its binding. With
  // ignore_function_name and no parameters that wrapper is dropped. Forwarding also keeps the
  // length: h(a, [b], c = 1, ...d) has length 2, as counting stops at the first default, so the
  // outer function is h(a, _), with _ in place of the pattern. The real parameter list moves to
  // the generator. The row with (a, b) sets both options to get the short form.
  const PassRow<AsyncToGeneratorConfig> rows[] = {
      {.input = "function f() { return 1; } const g = () => this;",
       .readable = "function f() {\n    return 1;\n}\nconst g = ()=>this;\n",
       .minified = "function f(){return 1}const g=()=>this;"},
      {.input = "const f = async () => 1;",
       .readable = "const f = function() {\n    var _ref = _async_to_generator(function*() {\n     "
                   "   return 1;\n    });\n    return function f() {\n        return "
                   "_ref.apply(this, arguments);\n    };\n}();\n",
       .minified = "const f=function(){var _ref=_async_to_generator(function*(){return 1});return "
                   "function f(){return _ref.apply(this,arguments)}}();"},
      {.input = "const f = async () => 1;",
       .options = {.ignore_function_name = true},
       .readable = "const f = _async_to_generator(function*() {\n    return 1;\n});\n",
       .minified = "const f=_async_to_generator(function*(){return 1});"},
      {.input = "const f = async function g(a) {};",
       .readable = "const f = function() {\n    var _g = _async_to_generator(function*(a) {});\n   "
                   " function g(a) {\n        return _g.apply(this, arguments);\n    }\n    return "
                   "g;\n}();\n",
       .minified = "const f=function(){var _g=_async_to_generator(function*(a){});function "
                   "g(a){return _g.apply(this,arguments)}return g}();"},
      {.input = "async function h(a, [b], c = 1, ...d) {}",
       .readable = "function h(a, _) {\n    return _h.apply(this, arguments);\n}\nfunction _h() "
                   "{\n    _h = _async_to_generator(function*(a, [b], c = 1, ...d) {});\n    "
                   "return _h.apply(this, arguments);\n}\n",
       .minified = "function h(a,_){return _h.apply(this,arguments)}function "
                   "_h(){_h=_async_to_generator(function*(a,[b],c=1,...d){});return "
                   "_h.apply(this,arguments)}"},
      {.input = "export default async function () {}",
       .readable = "export default function() {\n    return _ref.apply(this, "
                   "arguments);\n}\nfunction _ref() {\n    _ref = _async_to_generator(function*() "
                   "{});\n    return _ref.apply(this, arguments);\n}\n",
       .minified =
           "export default function(){return _ref.apply(this,arguments)}function "
           "_ref(){_ref=_async_to_generator(function*(){});return _ref.apply(this,arguments)}"},
      {.input = "export default async function named(a) { await a; }",
       .readable =
           "export default function named(a) {\n    return _named.apply(this, "
           "arguments);\n}\nfunction _named() {\n    _named = _async_to_generator(function*(a) {\n "
           "       yield a;\n    });\n    return _named.apply(this, arguments);\n}\n",
       .minified = "export default function named(a){return _named.apply(this,arguments)}function "
                   "_named(){_named=_async_to_generator(function*(a){yield a});return "
                   "_named.apply(this,arguments)}"},
      {.input = "export async function e() {} export default async () => 1;",
       .readable =
           "export function e() {\n    return _e.apply(this, arguments);\n}\nfunction _e() {\n    "
           "_e = _async_to_generator(function*() {});\n    return _e.apply(this, "
           "arguments);\n}\nexport default _async_to_generator(function*() {\n    return 1;\n});\n",
       .minified =
           "export function e(){return _e.apply(this,arguments)}function "
           "_e(){_e=_async_to_generator(function*(){});return _e.apply(this,arguments)}export "
           "default _async_to_generator(function*(){return 1});"},
      {.input = "function f() { return async () => arguments[0]; }",
       .readable = "function f() {\n    var _arguments = arguments;\n    return "
                   "_async_to_generator(function*() {\n        return _arguments[0];\n    });\n}\n",
       .minified = "function f(){var _arguments=arguments;return "
                   "_async_to_generator(function*(){return _arguments[0]})}"},
      {.input = "const f = async (a, b) => a;",
       .options = {.ignore_function_name = true, .ignore_function_length = true},
       .readable = "const f = _async_to_generator(function*(a, b) {\n    return a;\n});\n",
       .minified = "const f=_async_to_generator(function*(a,b){return a});"},
      {.input = "async function h(a) {}",
       .options = {.ignore_function_name = true, .ignore_function_length = true},
       .readable =
           "function h(a) {\n    return _h.apply(this, arguments);\n}\nfunction _h() {\n    _h = "
           "_async_to_generator(function*(a) {});\n    return _h.apply(this, arguments);\n}\n",
       .minified = "function h(a){return _h.apply(this,arguments)}function "
                   "_h(){_h=_async_to_generator(function*(a){});return _h.apply(this,arguments)}"},
      {.input = "(async () => {})(); (async function () {})();",
       .readable =
           "_async_to_generator(function*() {})();\n_async_to_generator(function*() {})();\n",
       .minified = "_async_to_generator(function*(){})();_async_to_generator(function*(){})();"},
      {.input = "class A { m() {} async n(a) { return this.x; } async *g() { yield 1; } get p() { "
                "return 1; } }",
       .readable =
           "class A {\n    m() {}\n    n(a) {\n        var _this = this;\n        return "
           "_async_to_generator(function*() {\n            return _this.x;\n        })();\n    }\n "
           "   g() {\n        return _wrap_async_generator(function*() {\n            yield 1;\n   "
           "     })();\n    }\n    get p() {\n        return 1;\n    }\n}\n",
       .minified = "class A{m(){}n(a){var _this=this;return _async_to_generator(function*(){return "
                   "_this.x})()}g(){return _wrap_async_generator(function*(){yield 1})()}get "
                   "p(){return 1}}"},
      {.input = "class A { async m(a = this.x, { b }) { return arguments.length; } }",
       .readable = "class A {\n    m() {\n        var _this = this, _arguments = arguments;\n      "
                   "  return _async_to_generator(function*(a = _this.x, { b }) {\n            "
                   "return _arguments.length;\n        }).apply(this, arguments);\n    }\n}\n",
       .minified = "class A{m(){var _this=this,_arguments=arguments;return "
                   "_async_to_generator(function*(a=_this.x,{b}){return "
                   "_arguments.length}).apply(this,arguments)}}"},
      {.input = "class A extends B { async m() { return super.m(); } }",
       .readable = "class A extends B {\n    m() {\n        var _this = this, _superprop_get_m = "
                   "()=>super.m;\n        return _async_to_generator(function*() {\n            "
                   "return _superprop_get_m().call(_this);\n        })();\n    }\n}\n",
       .minified = "class A extends B{m(){var _this=this,_superprop_get_m=()=>super.m;return "
                   "_async_to_generator(function*(){return _superprop_get_m().call(_this)})()}}"},
      {.input = "const o = { async m(a) { return this.x; } };",
       .readable = "const o = {\n    m (a) {\n        return _async_to_generator(function*() {\n   "
                   "         return this.x;\n        }).apply(this);\n    }\n};\n",
       .minified =
           "const o={m(a){return _async_to_generator(function*(){return this.x}).apply(this)}};"},
      {.input = "const o = { async m() { return function () { return this; }; } };",
       .readable = "const o = {\n    m () {\n        return _async_to_generator(function*() {\n    "
                   "        return function() {\n                return this;\n            };\n    "
                   "    })();\n    }\n};\n",
       .minified = "const o={m(){return _async_to_generator(function*(){return function(){return "
                   "this}})()}};"},
      {.input = "const o = { async m(a) { return arguments[0]; } };",
       .readable = "const o = {\n    m (a) {\n        return _async_to_generator(function*() {\n   "
                   "         return arguments[0];\n        }).apply(this, arguments);\n    }\n};\n",
       .minified = "const o={m(a){return _async_to_generator(function*(){return "
                   "arguments[0]}).apply(this,arguments)}};"},
      {.input = "const o = { async m() { return super.x; } };",
       .readable = "const o = {\n    m () {\n        var _superprop_get_x = ()=>super.x;\n        "
                   "return _async_to_generator(function*() {\n            return "
                   "_superprop_get_x();\n        })();\n    }\n};\n",
       .minified = "const o={m(){var _superprop_get_x=()=>super.x;return "
                   "_async_to_generator(function*(){return _superprop_get_x()})()}};"},
  };
  // Class methods in the rows above capture this in _this, while object methods keep it and pass
  // it on with apply(this). A this inside a nested ordinary function does not count, as it belongs
  // to that function, so that row ends in a plain call. Simple parameters stay on the method; in
  // m(a = this.x, { b }) they move to the generator, and the method's length is 0 either way,
  // because a default comes first. super is not allowed in the generator, so an arrow reads it in
  // the method, and call(_this) keeps the receiver.
  ast::testing::run_pass_table(kHarness, rows, make);
}

// A generator function has its own this, arguments and new.target, so what an arrow takes from its
// surroundings is saved in a variable outside the generator. The rows fix where that variable is
// declared: usually directly before the statement that holds the arrow, in the same list. With
// foo(); const g = async () => this.x the capture stands between the two statements, and for an
// arrow in a nested block it stands inside that block. Two top-level statements that need this get
// two variables, _this and _this1, and do not share one.
TEST(AsyncToGenerator, Environments) {
  // A parameter default has no statement list of its own, so the arrow in g = async () => this is
  // wrapped in an immediately called arrow that holds the capture. It has to be an arrow, because
  // that leaves this as the one of f. A variable in the body of f would not be visible to the
  // default. The body is left as it was, so "ngInject" remains its first statement; a string
  // statement counts as a directive only at the start of a body, and a declaration put before it
  // would end that.
  const PassRow<AsyncToGeneratorConfig> rows[] = {
      {.input = "function f() { foo(); const g = async () => this.x; }",
       .readable = "function f() {\n    foo();\n    var _this = this;\n    const g = function() "
                   "{\n        var _ref = _async_to_generator(function*() {\n            return "
                   "_this.x;\n        });\n        return function g() {\n            return "
                   "_ref.apply(this, arguments);\n        };\n    }();\n}\n",
       .minified = "function f(){foo();var _this=this;const g=function(){var "
                   "_ref=_async_to_generator(function*(){return _this.x});return function "
                   "g(){return _ref.apply(this,arguments)}}()}"},
      {.input = "const a = async () => this; const b = async () => this;",
       .readable = "var _this = this;\nconst a = function() {\n    var _ref = "
                   "_async_to_generator(function*() {\n        return _this;\n    });\n    return "
                   "function a() {\n        return _ref.apply(this, arguments);\n    };\n}();\nvar "
                   "_this1 = this;\nconst b = function() {\n    var _ref = "
                   "_async_to_generator(function*() {\n        return _this1;\n    });\n    return "
                   "function b() {\n        return _ref.apply(this, arguments);\n    };\n}();\n",
       .minified =
           "var _this=this;const a=function(){var _ref=_async_to_generator(function*(){return "
           "_this});return function a(){return _ref.apply(this,arguments)}}();var "
           "_this1=this;const b=function(){var _ref=_async_to_generator(function*(){return "
           "_this1});return function b(){return _ref.apply(this,arguments)}}();"},
      {.input = "function f(g = async () => this) { \"ngInject\"; }",
       .readable = "function f(g = (()=>{\n    var _this = this;\n    return "
                   "_async_to_generator(function*() {\n        return _this;\n    });\n})()) {\n   "
                   " \"ngInject\";\n}\n",
       .minified = "function f(g=(()=>{var _this=this;return "
                   "_async_to_generator(function*(){return _this})})()){\"ngInject\"}"},
      {.input = "class A extends B { constructor() { super(); this.f = async () => this; } }",
       .readable = "class A extends B {\n    constructor(){\n        var _this;\n        super(), "
                   "_this = this;\n        this.f = _async_to_generator(function*() {\n            "
                   "return _this;\n        });\n    }\n}\n",
       .minified =
           "class A extends B{constructor(){var "
           "_this;super(),_this=this;this.f=_async_to_generator(function*(){return _this})}}"},
      {.input = "class A { constructor() { this.f = async () => this; } }",
       .readable =
           "class A {\n    constructor(){\n        var _this = this;\n        this.f = "
           "_async_to_generator(function*() {\n            return _this;\n        });\n    }\n}\n",
       .minified = "class A{constructor(){var "
                   "_this=this;this.f=_async_to_generator(function*(){return _this})}}"},
      {.input =
           "class A extends B { constructor() { super(); async function inner() { return 1; } } }",
       .readable = "class A extends B {\n    constructor(){\n        super();\n        function "
                   "inner() {\n            return _inner.apply(this, arguments);\n        }\n      "
                   "  function _inner() {\n            _inner = _async_to_generator(function*() "
                   "{\n                return 1;\n            });\n            return "
                   "_inner.apply(this, arguments);\n        }\n    }\n}\n",
       .minified = "class A extends B{constructor(){super();function inner(){return "
                   "_inner.apply(this,arguments)}function "
                   "_inner(){_inner=_async_to_generator(function*(){return 1});return "
                   "_inner.apply(this,arguments)}}}"},
      {.input = "async function f() { { const g = async () => this; } }",
       .readable =
           "function f() {\n    return _f.apply(this, arguments);\n}\nfunction _f() {\n    _f = "
           "_async_to_generator(function*() {\n        {\n            var _this = this;\n          "
           "  const g = function() {\n                var _ref = _async_to_generator(function*() "
           "{\n                    return _this;\n                });\n                return "
           "function g() {\n                    return _ref.apply(this, arguments);\n              "
           "  };\n            }();\n        }\n    });\n    return _f.apply(this, arguments);\n}\n",
       .minified = "function f(){return _f.apply(this,arguments)}function "
                   "_f(){_f=_async_to_generator(function*(){{var _this=this;const g=function(){var "
                   "_ref=_async_to_generator(function*(){return _this});return function g(){return "
                   "_ref.apply(this,arguments)}}()}});return _f.apply(this,arguments)}"},
      {.input = "function F() { const g = async () => new.target; }",
       .readable = "function F() {\n    var _newtarget = new.target;\n    const g = function() {\n "
                   "       var _ref = _async_to_generator(function*() {\n            return "
                   "_newtarget;\n        });\n        return function g() {\n            return "
                   "_ref.apply(this, arguments);\n        };\n    }();\n}\n",
       .minified = "function F(){var _newtarget=new.target;const g=function(){var "
                   "_ref=_async_to_generator(function*(){return _newtarget});return function "
                   "g(){return _ref.apply(this,arguments)}}()}"},
  };
  // In the constructor of a class with extends, this cannot be read before super() has returned.
  // The capture is therefore split: var _this is declared first, and the call becomes super(),
  // _this = this. In a class without extends one var _this = this is enough. If nothing needs
  // this, as with async function inner, no variable appears even though the class extends B.
  // new.target is saved as _newtarget, because in the generator it would be undefined. The
  // assignments to this.f give the bare helper call, since a function assigned to a property gets
  // no name from it.
  ast::testing::run_pass_table(kHarness, rows, make);
}

// Fixes what happens inside a converted body. In an async function await becomes yield, and the
// code behind _async_to_generator resumes the generator with the settled value, so return await
// g() can turn into return yield g(). In an async generator yield already has a meaning for the
// consumer, so await a becomes yield _await_async_generator(a) while yield b stays as written; the
// wrapper is what lets the two be told apart. Without it the awaited value would be handed to the
// consumer.
TEST(AsyncToGenerator, Bodies) {
  // yield* c needs more than a new operand name: c may be an async iterable, which yield* in a
  // plain generator cannot walk. It is first turned into an async iterator by _async_iterator and
  // then adapted by _async_generator_delegate, which gets _await_async_generator as its second
  // argument so that its waits can be marked like those of the body. The yield* itself stays. When
  // editing the expected texts, note that adjacent literals are joined without a space, so a break
  // may fall in the middle of an indentation.
  const PassRow<AsyncToGeneratorConfig> rows[] = {
      {.input = "async function f() { return await g(); }",
       .readable = "function f() {\n    return _f.apply(this, arguments);\n}\nfunction _f() {\n    "
                   "_f = _async_to_generator(function*() {\n        return yield g();\n    });\n   "
                   " return _f.apply(this, arguments);\n}\n",
       .minified = "function f(){return _f.apply(this,arguments)}function "
                   "_f(){_f=_async_to_generator(function*(){return yield g()});return "
                   "_f.apply(this,arguments)}"},
      {.input = "async function* f() { await a; yield b; yield* c; }",
       .readable =
           "function f() {\n    return _f.apply(this, arguments);\n}\nfunction _f() {\n    _f = "
           "_wrap_async_generator(function*() {\n        yield _await_async_generator(a);\n        "
           "yield b;\n        yield* _async_generator_delegate(_async_iterator(c), "
           "_await_async_generator);\n    });\n    return _f.apply(this, arguments);\n}\n",
       .minified =
           "function f(){return _f.apply(this,arguments)}function "
           "_f(){_f=_wrap_async_generator(function*(){yield _await_async_generator(a);yield "
           "b;yield*_async_generator_delegate(_async_iterator(c),_await_async_generator)});return "
           "_f.apply(this,arguments)}"},
      {.input = "async function f() { await (await a); const g = function () {}; }",
       .readable = "function f() {\n    return _f.apply(this, arguments);\n}\nfunction _f() {\n    "
                   "_f = _async_to_generator(function*() {\n        yield yield a;\n        const "
                   "g = function() {};\n    });\n    return _f.apply(this, arguments);\n}\n",
       .minified = "function f(){return _f.apply(this,arguments)}function "
                   "_f(){_f=_async_to_generator(function*(){yield yield a;const "
                   "g=function(){}});return _f.apply(this,arguments)}"},
      {.input = "async function f() { return { m() { return 1; } }; }",
       .readable = "function f() {\n    return _f.apply(this, arguments);\n}\nfunction _f() {\n    "
                   "_f = _async_to_generator(function*() {\n        return {\n            m () {\n "
                   "               return 1;\n            }\n        };\n    });\n    return "
                   "_f.apply(this, arguments);\n}\n",
       .minified = "function f(){return _f.apply(this,arguments)}function "
                   "_f(){_f=_async_to_generator(function*(){return{m(){return 1}}});return "
                   "_f.apply(this,arguments)}"},
  };
  // await (await a) prints as yield yield a: yield takes a whole assignment expression as its
  // operand, so no parentheses are needed. In other places they would be, because yield binds more
  // weakly than await; await a + 1, for example, has to become (yield a) + 1 to keep its meaning.
  // The nested function expression g and the object method m come out as they went in: neither is
  // async, so there is no await of the outer body inside them, and their own return statements
  // must not be touched.
  ast::testing::run_pass_table(kHarness, rows, make);
}

// for-await: the loop shape in async functions and generators, the binding
// keyword kept from the loop, labels on the loop, nested loops.
TEST(AsyncToGenerator, ForAwait) {
  // The rows vary one part of the loop around a fixed frame. Without a declaration in the head, x
  // = _value is a plain assignment; with const or let the same keyword declares x, and x++ on a
  // let changes x and not _value. The body { let x = 1; } keeps its own braces: its x hides the
  // loop's x, and both in one block would be a duplicate declaration, which is a syntax error. In
  // the generator row next() and return() are both wrapped in _await_async_generator.
  const PassRow<AsyncToGeneratorConfig> rows[] = {
      {.input = "async function f() { for await (x of xs) g(x); }",
       .readable =
           "function f() {\n    return _f.apply(this, arguments);\n}\nfunction _f() {\n    _f = "
           "_async_to_generator(function*() {\n        {\n            var "
           "_iteratorAbruptCompletion = false, _didIteratorError = false, _iteratorError;\n        "
           "    try {\n                for(var _iterator = _async_iterator(xs), _step; "
           "_iteratorAbruptCompletion = !(_step = yield _iterator.next()).done; "
           "_iteratorAbruptCompletion = false){\n                    let _value = _step.value;\n   "
           "                 x = _value;\n                    g(x);\n                }\n           "
           " } catch (err) {\n                _didIteratorError = true;\n                "
           "_iteratorError = err;\n            } finally{\n                try {\n                 "
           "   if (_iteratorAbruptCompletion && _iterator.return != null) {\n                      "
           "  yield _iterator.return();\n                    }\n                } finally{\n       "
           "             if (_didIteratorError) {\n                        throw _iteratorError;\n "
           "                   }\n                }\n            }\n        }\n    });\n    return "
           "_f.apply(this, arguments);\n}\n",
       .minified =
           "function f(){return _f.apply(this,arguments)}function "
           "_f(){_f=_async_to_generator(function*(){{var "
           "_iteratorAbruptCompletion=false,_didIteratorError=false,_iteratorError;try{for(var "
           "_iterator=_async_iterator(xs),_step;_iteratorAbruptCompletion=!(_step=yield "
           "_iterator.next()).done;_iteratorAbruptCompletion=false){let "
           "_value=_step.value;x=_value;g(x)}}catch(err){_didIteratorError=true;_iteratorError=err}"
           "finally{try{if(_iteratorAbruptCompletion&&_iterator.return!=null){yield "
           "_iterator.return()}}finally{if(_didIteratorError){throw _iteratorError}}}}});return "
           "_f.apply(this,arguments)}"},
      {.input = "async function* f() { for await (const x of xs) {} }",
       .readable =
           "function f() {\n    return _f.apply(this, arguments);\n}\nfunction _f() {\n    _f = "
           "_wrap_async_generator(function*() {\n        {\n            var "
           "_iteratorAbruptCompletion = false, _didIteratorError = false, _iteratorError;\n        "
           "    try {\n                for(var _iterator = _async_iterator(xs), _step; "
           "_iteratorAbruptCompletion = !(_step = yield "
           "_await_async_generator(_iterator.next())).done; _iteratorAbruptCompletion = false){\n  "
           "                  let _value = _step.value;\n                    const x = _value;\n   "
           "             }\n            } catch (err) {\n                _didIteratorError = "
           "true;\n                _iteratorError = err;\n            } finally{\n                "
           "try {\n                    if (_iteratorAbruptCompletion && _iterator.return != null) "
           "{\n                        yield _await_async_generator(_iterator.return());\n         "
           "           }\n                } finally{\n                    if (_didIteratorError) "
           "{\n                        throw _iteratorError;\n                    }\n              "
           "  }\n            }\n        }\n    });\n    return _f.apply(this, arguments);\n}\n",
       .minified =
           "function f(){return _f.apply(this,arguments)}function "
           "_f(){_f=_wrap_async_generator(function*(){{var "
           "_iteratorAbruptCompletion=false,_didIteratorError=false,_iteratorError;try{for(var "
           "_iterator=_async_iterator(xs),_step;_iteratorAbruptCompletion=!(_step=yield "
           "_await_async_generator(_iterator.next())).done;_iteratorAbruptCompletion=false){let "
           "_value=_step.value;const "
           "x=_value}}catch(err){_didIteratorError=true;_iteratorError=err}finally{try{if(_"
           "iteratorAbruptCompletion&&_iterator.return!=null){yield "
           "_await_async_generator(_iterator.return())}}finally{if(_didIteratorError){throw "
           "_iteratorError}}}}});return _f.apply(this,arguments)}"},
      {.input = "async function f() { for await (let x of xs) { x++; } }",
       .readable =
           "function f() {\n    return _f.apply(this, arguments);\n}\nfunction _f() {\n    _f = "
           "_async_to_generator(function*() {\n        {\n            var "
           "_iteratorAbruptCompletion = false, _didIteratorError = false, _iteratorError;\n        "
           "    try {\n                for(var _iterator = _async_iterator(xs), _step; "
           "_iteratorAbruptCompletion = !(_step = yield _iterator.next()).done; "
           "_iteratorAbruptCompletion = false){\n                    let _value = _step.value;\n   "
           "                 let x = _value;\n                    x++;\n                }\n        "
           "    } catch (err) {\n                _didIteratorError = true;\n                "
           "_iteratorError = err;\n            } finally{\n                try {\n                 "
           "   if (_iteratorAbruptCompletion && _iterator.return != null) {\n                      "
           "  yield _iterator.return();\n                    }\n                } finally{\n       "
           "             if (_didIteratorError) {\n                        throw _iteratorError;\n "
           "                   }\n                }\n            }\n        }\n    });\n    return "
           "_f.apply(this, arguments);\n}\n",
       .minified =
           "function f(){return _f.apply(this,arguments)}function "
           "_f(){_f=_async_to_generator(function*(){{var "
           "_iteratorAbruptCompletion=false,_didIteratorError=false,_iteratorError;try{for(var "
           "_iterator=_async_iterator(xs),_step;_iteratorAbruptCompletion=!(_step=yield "
           "_iterator.next()).done;_iteratorAbruptCompletion=false){let _value=_step.value;let "
           "x=_value;x++}}catch(err){_didIteratorError=true;_iteratorError=err}finally{try{if(_"
           "iteratorAbruptCompletion&&_iterator.return!=null){yield "
           "_iterator.return()}}finally{if(_didIteratorError){throw _iteratorError}}}}});return "
           "_f.apply(this,arguments)}"},
      {.input = "async function f() { for await (const x of xs) { let x = 1; } }",
       .readable =
           "function f() {\n    return _f.apply(this, arguments);\n}\nfunction _f() {\n    _f = "
           "_async_to_generator(function*() {\n        {\n            var "
           "_iteratorAbruptCompletion = false, _didIteratorError = false, _iteratorError;\n        "
           "    try {\n                for(var _iterator = _async_iterator(xs), _step; "
           "_iteratorAbruptCompletion = !(_step = yield _iterator.next()).done; "
           "_iteratorAbruptCompletion = false){\n                    let _value = _step.value;\n   "
           "                 const x = _value;\n                    {\n                        let "
           "x = 1;\n                    }\n                }\n            } catch (err) {\n        "
           "        _didIteratorError = true;\n                _iteratorError = err;\n            "
           "} finally{\n                try {\n                    if (_iteratorAbruptCompletion "
           "&& _iterator.return != null) {\n                        yield _iterator.return();\n    "
           "                }\n                } finally{\n                    if "
           "(_didIteratorError) {\n                        throw _iteratorError;\n                 "
           "   }\n                }\n            }\n        }\n    });\n    return _f.apply(this, "
           "arguments);\n}\n",
       .minified =
           "function f(){return _f.apply(this,arguments)}function "
           "_f(){_f=_async_to_generator(function*(){{var "
           "_iteratorAbruptCompletion=false,_didIteratorError=false,_iteratorError;try{for(var "
           "_iterator=_async_iterator(xs),_step;_iteratorAbruptCompletion=!(_step=yield "
           "_iterator.next()).done;_iteratorAbruptCompletion=false){let _value=_step.value;const "
           "x=_value;{let "
           "x=1}}}catch(err){_didIteratorError=true;_iteratorError=err}finally{try{if(_"
           "iteratorAbruptCompletion&&_iterator.return!=null){yield "
           "_iterator.return()}}finally{if(_didIteratorError){throw _iteratorError}}}}});return "
           "_f.apply(this,arguments)}"},
      {.input = "async function f() { l: for await (const x of xs) { continue l; } }",
       .readable =
           "function f() {\n    return _f.apply(this, arguments);\n}\nfunction _f() {\n    _f = "
           "_async_to_generator(function*() {\n        {\n            var "
           "_iteratorAbruptCompletion = false, _didIteratorError = false, _iteratorError;\n        "
           "    try {\n                l: for(var _iterator = _async_iterator(xs), _step; "
           "_iteratorAbruptCompletion = !(_step = yield _iterator.next()).done; "
           "_iteratorAbruptCompletion = false){\n                    let _value = _step.value;\n   "
           "                 const x = _value;\n                    continue l;\n                "
           "}\n            } catch (err) {\n                _didIteratorError = true;\n            "
           "    _iteratorError = err;\n            } finally{\n                try {\n             "
           "       if (_iteratorAbruptCompletion && _iterator.return != null) {\n                  "
           "      yield _iterator.return();\n                    }\n                } finally{\n   "
           "                 if (_didIteratorError) {\n                        throw "
           "_iteratorError;\n                    }\n                }\n            }\n        }\n  "
           "  });\n    return _f.apply(this, arguments);\n}\n",
       .minified =
           "function f(){return _f.apply(this,arguments)}function "
           "_f(){_f=_async_to_generator(function*(){{var "
           "_iteratorAbruptCompletion=false,_didIteratorError=false,_iteratorError;try{l:for(var "
           "_iterator=_async_iterator(xs),_step;_iteratorAbruptCompletion=!(_step=yield "
           "_iterator.next()).done;_iteratorAbruptCompletion=false){let _value=_step.value;const "
           "x=_value;continue "
           "l}}catch(err){_didIteratorError=true;_iteratorError=err}finally{try{if(_"
           "iteratorAbruptCompletion&&_iterator.return!=null){yield "
           "_iterator.return()}}finally{if(_didIteratorError){throw _iteratorError}}}}});return "
           "_f.apply(this,arguments)}"},
      {.input = "async function f() { for await (const a of as) for await (const b of a) g(b); }",
       .readable =
           "function f() {\n    return _f.apply(this, arguments);\n}\nfunction _f() {\n    _f = "
           "_async_to_generator(function*() {\n        {\n            var "
           "_iteratorAbruptCompletion = false, _didIteratorError = false, _iteratorError;\n        "
           "    try {\n                for(var _iterator = _async_iterator(as), _step; "
           "_iteratorAbruptCompletion = !(_step = yield _iterator.next()).done; "
           "_iteratorAbruptCompletion = false){\n                    let _value = _step.value;\n   "
           "                 const a = _value;\n                    var _iteratorAbruptCompletion1 "
           "= false, _didIteratorError1 = false, _iteratorError1;\n                    try {\n     "
           "                   for(var _iterator1 = _async_iterator(a), _step1; "
           "_iteratorAbruptCompletion1 = !(_step1 = yield _iterator1.next()).done; "
           "_iteratorAbruptCompletion1 = false){\n                            let _value = "
           "_step1.value;\n                            const b = _value;\n                         "
           "   g(b);\n                        }\n                    } catch (err) {\n             "
           "           _didIteratorError1 = true;\n                        _iteratorError1 = "
           "err;\n                    } finally{\n                        try {\n                  "
           "          if (_iteratorAbruptCompletion1 && _iterator1.return != null) {\n             "
           "                   yield _iterator1.return();\n                            }\n         "
           "               } finally{\n                            if (_didIteratorError1) {\n     "
           "                           throw _iteratorError1;\n                            }\n     "
           "                   }\n                    }\n                }\n            } catch "
           "(err) {\n                _didIteratorError = true;\n                _iteratorError = "
           "err;\n            } finally{\n                try {\n                    if "
           "(_iteratorAbruptCompletion && _iterator.return != null) {\n                        "
           "yield _iterator.return();\n                    }\n                } finally{\n         "
           "           if (_didIteratorError) {\n                        throw _iteratorError;\n   "
           "                 }\n                }\n            }\n        }\n    });\n    return "
           "_f.apply(this, arguments);\n}\n",
       .minified =
           "function f(){return _f.apply(this,arguments)}function "
           "_f(){_f=_async_to_generator(function*(){{var "
           "_iteratorAbruptCompletion=false,_didIteratorError=false,_iteratorError;try{for(var "
           "_iterator=_async_iterator(as),_step;_iteratorAbruptCompletion=!(_step=yield "
           "_iterator.next()).done;_iteratorAbruptCompletion=false){let _value=_step.value;const "
           "a=_value;var "
           "_iteratorAbruptCompletion1=false,_didIteratorError1=false,_iteratorError1;try{for(var "
           "_iterator1=_async_iterator(a),_step1;_iteratorAbruptCompletion1=!(_step1=yield "
           "_iterator1.next()).done;_iteratorAbruptCompletion1=false){let "
           "_value=_step1.value;const "
           "b=_value;g(b)}}catch(err){_didIteratorError1=true;_iteratorError1=err}finally{try{if(_"
           "iteratorAbruptCompletion1&&_iterator1.return!=null){yield "
           "_iterator1.return()}}finally{if(_didIteratorError1){throw "
           "_iteratorError1}}}}}catch(err){_didIteratorError=true;_iteratorError=err}finally{try{"
           "if(_iteratorAbruptCompletion&&_iterator.return!=null){yield "
           "_iterator.return()}}finally{if(_didIteratorError){throw _iteratorError}}}}});return "
           "_f.apply(this,arguments)}"},
      {.input = "async function f() { for (const x of xs) await x; }",
       .readable = "function f() {\n    return _f.apply(this, arguments);\n}\nfunction _f() {\n    "
                   "_f = _async_to_generator(function*() {\n        for (const x of xs)yield x;\n  "
                   "  });\n    return _f.apply(this, arguments);\n}\n",
       .minified = "function f(){return _f.apply(this,arguments)}function "
                   "_f(){_f=_async_to_generator(function*(){for(const x of xs)yield x});return "
                   "_f.apply(this,arguments)}"},
  };
  // In the nested row the inner loop is already lowered when the outer one is built, and its block
  // of var and try is merged into the outer body, so no extra braces appear. The flags, _iterator
  // and _step are var and share one function scope, so the inner ones end in 1; _value is a let in
  // its own loop body and can repeat. The labelled row has l: on the for and not on the block, so
  // continue l still runs the update. The last row has no await in its head, so just its body
  // changes.
  ast::testing::run_pass_table(kHarness, rows, make);
}

}  // namespace
}  // namespace quarn::compat::es2017
