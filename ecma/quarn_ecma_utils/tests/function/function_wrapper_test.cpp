#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
// The function wrapper: the IIFE and lazy-declaration shapes, when wrapping
// may be skipped, the forward parameters, and the conversions' identifiers.
#include <gtest/gtest.h>

#include "quarn/common/internal_error.h"
#include "snippet.h"
#include "tool_harness.h"
#include "wrap_async.h"

namespace quarn::utils::testing {
namespace {

using ast::testing::PassRow;

// Builds a new WrapAsync for the options it is given, so no pass object is shared through this
// global.
auto wrap = [](const WrapOptions& o) { return WrapAsync(o); };

// The forward function repeats the wrapped function's parameters, and takes
// the outer name, as the same bindings; the harness's binding check (which
// needs the resolver before the pass) would read each such pair as two
// bindings printed alike, so these tables run without it.
ast::testing::Harness wrapper_harness() {
  ast::testing::Harness h = tool_harness();
  // Only this local copy is emptied; tables that call tool_harness() themselves keep the full
  // list.
  h.before.clear();
  return h;
}

TEST(FunctionWrapper, Shapes) {
  // The forward function keeps `length`, which counts the parameters before the first default:
  // `(a, b = 1)` has length 1, so the forward function lists `a` alone, while `arguments` still
  // passes on both values. An expression needs the IIFE to hold `_ref` or `_foo`. A declaration
  // uses a second function declaration instead, which JavaScript hoists, so `foo` can be called
  // above its own statement. The first call of `_foo` overwrites `_foo` with the async function
  // and applies it; later calls of `foo` reach that function directly.
  const PassRow<WrapOptions> rows[] = {
      // Anonymous: the forward function takes the variable's name.
      {.input = "var f = async function (a, b) { return a + b; };",
       .readable = "var f = function() {\n    var _ref = async function(a, b) {\n        return a "
                   "+ b;\n    };\n    return function f(a, b) {\n        return _ref.apply(this, "
                   "arguments);\n    };\n}();\n",
       .minified = "var f=function(){var _ref=async function(a,b){return a+b};return function "
                   "f(a,b){return _ref.apply(this,arguments)}}();"},
      {.input = "var f = async (a, b = 1) => a + b;",
       .readable = "var f = function() {\n    var _ref = async function(a, b = 1) {\n        "
                   "return a + b;\n    };\n    return function f(a) {\n        return "
                   "_ref.apply(this, arguments);\n    };\n}();\n",
       .minified = "var f=function(){var _ref=async function(a,b=1){return a+b};return function "
                   "f(a){return _ref.apply(this,arguments)}}();"},
      // A name of its own is declared inside the IIFE.
      {.input = "var f = async function foo(a) { return foo; };",
       .readable = "var f = function() {\n    var _foo = async function(a) {\n        return "
                   "foo;\n    };\n    function foo(a) {\n        return _foo.apply(this, "
                   "arguments);\n    }\n    return foo;\n}();\n",
       .minified = "var f=function(){var _foo=async function(a){return foo};function foo(a){return "
                   "_foo.apply(this,arguments)}return foo}();"},
      // Declarations: the forward declaration and the lazy one.
      {.input = "async function foo(a, b) { return a + b; }",
       .readable = "function foo(a, b) {\n    return _foo.apply(this, arguments);\n}\nfunction "
                   "_foo() {\n    _foo = async function(a, b) {\n        return a + b;\n    };\n   "
                   " return _foo.apply(this, arguments);\n}\n",
       .minified = "function foo(a,b){return _foo.apply(this,arguments)}function _foo(){_foo=async "
                   "function(a,b){return a+b};return _foo.apply(this,arguments)}"},
      {.input = "export async function foo() {}",
       .readable =
           "export function foo() {\n    return _foo.apply(this, arguments);\n}\nfunction _foo() "
           "{\n    _foo = async function() {};\n    return _foo.apply(this, arguments);\n}\n",
       .minified = "export function foo(){return _foo.apply(this,arguments)}function "
                   "_foo(){_foo=async function(){};return _foo.apply(this,arguments)}"},
      // A default-exported function: the forward expression and the lazy
      // declaration.
      {.input = "export default async function (a) {}",
       .readable = "export default function(a) {\n    return _ref.apply(this, "
                   "arguments);\n}\nfunction _ref() {\n    _ref = async function(a) {};\n    "
                   "return _ref.apply(this, arguments);\n}\n",
       .minified = "export default function(a){return _ref.apply(this,arguments)}function "
                   "_ref(){_ref=async function(a){};return _ref.apply(this,arguments)}"},
      {.input = "export default async function foo(a) {}",
       .readable = "export default function foo(a) {\n    return _foo.apply(this, "
                   "arguments);\n}\nfunction _foo() {\n    _foo = async function(a) {};\n    "
                   "return _foo.apply(this, arguments);\n}\n",
       .minified = "export default function foo(a){return _foo.apply(this,arguments)}function "
                   "_foo(){_foo=async function(a){};return _foo.apply(this,arguments)}"},
  };
  ast::testing::run_pass_table(wrapper_harness(), rows, wrap);
}

TEST(FunctionWrapper, WhenNothingNeedsKeeping) {
  // Three things can force a wrapper: a name of the function's own, a name taken from the
  // variable, and a `length` above 0. may_lose_name gives up the variable's name and
  // may_lose_length the parameter count, so `var f = async function (a) {}` sets both flags to
  // stay as it is. Neither flag covers a name of its own: `foo` is wrapped with both set, even
  // though its empty body never mentions it.
  const PassRow<WrapOptions> rows[] = {
      // No name, no parameter, no outer name: the function itself.
      {.input = "g(async function () {});",
       .readable = "g(async function() {});\n",
       .minified = "g(async function(){});"},
      {.input = "var f = async function () {};",
       .options = {.may_lose_name = true},
       .readable = "var f = async function() {};\n",
       .minified = "var f=async function(){};"},
      {.input = "var f = async function (a) {};",
       .options = {.may_lose_name = true, .may_lose_length = true},
       .readable = "var f = async function(a) {};\n",
       .minified = "var f=async function(a){};"},
      // A rest parameter first: `length` is 0 anyway.
      {.input = "g(async function (...rest) {});",
       .readable = "g(async function(...rest) {});\n",
       .minified = "g(async function(...rest){});"},
      // An outer name forces wrapping even without parameters.
      {.input = "var f = async function () {};",
       .readable = "var f = function() {\n    var _ref = async function() {};\n    return function "
                   "f() {\n        return _ref.apply(this, arguments);\n    };\n}();\n",
       .minified = "var f=function(){var _ref=async function(){};return function f(){return "
                   "_ref.apply(this,arguments)}}();"},
      // A name of its own always does.
      {.input = "g(async function foo() {});",
       .options = {.may_lose_name = true, .may_lose_length = true},
       .readable = "g(function() {\n    var _foo = async function() {};\n    function foo() {\n    "
                   "    return _foo.apply(this, arguments);\n    }\n    return foo;\n}());\n",
       .minified = "g(function(){var _foo=async function(){};function foo(){return "
                   "_foo.apply(this,arguments)}return foo}());"},
  };
  ast::testing::run_pass_table(wrapper_harness(), rows, wrap);
}

class WrapperTest : public ::testing::Test {
 protected:
  // The first statement's function declaration of a parsed snippet.
  static ast::FnDecl take_fn_decl(Snippet& s) { return std::move(s.stmt(0).as_decl().as_fn()); }
};

TEST_F(WrapperTest, ForwardParameters) {
  Snippet s("function f(a, {b}, [c], d = 1, e) {} function g(...r) {}");
  ASSERT_TRUE(s.parsed());
  const ast::Vec<ast::Param>& params = s.stmt(0).as_decl().as_fn().function->params;
  ast::Vec<ast::Param> forward = length_preserving_params(params);
  // Counting stops at `d = 1`, so a, {b} and [c] remain. `e` is dropped although it has no
  // default, since parameters after a default do not count towards `length`.
  ASSERT_EQ(forward.size(), 3u);
  EXPECT_TRUE(ast::eq_ignore_span(forward[0], params[0]));
  const ast::Ident& p1 = forward[1].pat.as_ident().id;
  const ast::Ident& p2 = forward[2].pat.as_ident().id;
  EXPECT_EQ(p1.sym, "_");
  EXPECT_EQ(p2.sym, "_");
  EXPECT_FALSE(p1.ctxt == p2.ctxt);
  EXPECT_EQ(forward[1].span, params[1].span);
  // A rest parameter does not count towards `length`, so `g(...r)` needs no forward parameters.
  EXPECT_TRUE(length_preserving_params(s.stmt(1).as_decl().as_fn().function->params).empty());
}

TEST_F(WrapperTest, IdentifierParametersKeepTypesAndDecorators) {
  Snippet s("class C { m(@d a: number, @e {b}: T) {} }", /*ts=*/true);
  ASSERT_TRUE(s.parsed());
  const ast::ClassDecl& c = s.stmt(0).as_decl().as_class();
  const ast::Vec<ast::Param>& params = c.class_->body[0].as_method().function->params;
  ast::Vec<ast::Param> forward = length_preserving_params(params);
  ASSERT_EQ(forward.size(), 2u);
  EXPECT_TRUE(ast::eq_ignore_span(forward[0], params[0]));
  EXPECT_TRUE(forward[0].pat.as_ident().type_ann.has_value());
  EXPECT_EQ(forward[1].decorators.size(), 1u);
  // `T` described the pattern {b}, so it goes when the pattern is replaced, while the decorator
  // belongs to the parameter and stays. Parameter `a` is an identifier already and is copied
  // whole, type included.
  EXPECT_FALSE(forward[1].pat.as_ident().type_ann.has_value());
}

TEST_F(WrapperTest, ArrowBodiesReturnTheirExpression) {
  Snippet s("var f = (a) => a + 1;");
  ASSERT_TRUE(s.parsed());
  // The first dereference opens the optional initializer, the second the box around the
  // expression.
  ast::Expr& init = **s.stmt(0).as_decl().as_var()->decls[0].init;
  // Has to be read before the next line, which moves the arrow out of `init`.
  Span body_span = ast::span_of(*init.as_arrow().body->as_expr());
  FunctionWrapper w = FunctionWrapper::from_arrow_expr(std::move(init.as_arrow()));
  const ast::Function& f = *w.function->as_fn().function;
  ASSERT_EQ(f.body->stmts.size(), 1u);
  // The new return statement takes the span of the expression `a + 1`, not that of the whole
  // arrow.
  EXPECT_EQ(f.body->stmts[0].as_return().span, body_span);
  EXPECT_EQ(w.forward_params.size(), 1u);
  EXPECT_FALSE(w.own_name.has_value());
}

TEST_F(WrapperTest, LazyFunctionsTakeNoParameters) {
  Snippet s("function foo(a, b) {} function bar(c) {}");
  ASSERT_TRUE(s.parsed());
  // Moves the declaration out of statement 0 only; statement 1 is left whole for the second half
  // of the test.
  auto [forward, lazy] = FunctionWrapper::from_fn_decl(take_fn_decl(s)).into_fn_decls();
  EXPECT_EQ(forward.ident.sym, "foo");
  EXPECT_EQ(forward.function->params.size(), 2u);
  EXPECT_EQ(lazy.ident.sym, "_foo");
  // The parameters belong to the function assigned inside `_foo`; `_foo` itself passes on
  // `arguments`.
  EXPECT_TRUE(lazy.function->params.empty());
  // Only the function of `bar` is taken, not its identifier, which makes the expression anonymous.
  // That is why the lazy function is called `_ref` below and not `_bar`.
  ast::FnExpr bar = ast::build::fn_expr(std::move(s.stmt(1).as_decl().as_fn().function));
  auto [fwd_expr, lazy2] = FunctionWrapper::from_fn_expr(std::move(bar)).into_fn_expr_and_decl();
  EXPECT_EQ(fwd_expr.function->params.size(), 1u);
  EXPECT_TRUE(lazy2.function->params.empty());
  EXPECT_EQ(lazy2.ident.sym, "_ref");
}

TEST_F(WrapperTest, EachConversionMakesItsOwnReference) {
  Snippet s("g(function (a) {}, function (b) {});");
  ASSERT_TRUE(s.parsed());
  ast::Vec<ast::ExprOrSpread>& args = s.last_expr().as_call().args;
  SyntaxContext ctxt[2];
  for (int i = 0; i < 2; ++i) {
    FunctionWrapper w = FunctionWrapper::from_fn_expr(std::move(args[i].expr->as_fn()));
    auto [fwd, lazy] = std::move(w).into_fn_expr_and_decl();
    EXPECT_EQ(lazy.ident.sym, "_ref");
    ctxt[i] = lazy.ident.ctxt;
  }
  // Both references are spelled `_ref`, so equal contexts would make them one binding, and the
  // second lazy function would clash with the first.
  EXPECT_FALSE(ctxt[0] == ctxt[1]);
}

TEST_F(WrapperTest, DeclarationsNeedAName) {
  Snippet s("g(function () {});");
  ASSERT_TRUE(s.parsed());
  // Built outside the try block, so an internal error raised by the conversion itself would not be
  // taken for the expected one.
  FunctionWrapper w =
      FunctionWrapper::from_fn_expr(std::move(s.last_expr().as_call().args[0].expr->as_fn()));
  try {
    (void)std::move(w).into_fn_decls();
    // Reached only if nothing was thrown; FAIL() records the failure and returns from the test.
    FAIL() << "no internal error";
  } catch (const InternalError& e) {
    // The whole message is compared, so a change to its wording has to be made here too.
    EXPECT_EQ(e.message(), "`FunctionWrapper` converted from `FnDecl` definitely has `Ident`");
  }
}

}  // namespace
}  // namespace quarn::utils::testing
