// let/const to var: renaming, loop closures, exits and copy-back.

#include <gtest/gtest.h>

#include "quarn/ecma/compat/es2015/block_scoping.h"
#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"

namespace quarn::compat::es2015 {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;

// The whole-program pass inside a helper record, as the pipeline runs it.
class InRecord : public ast::VisitMut {
 public:
  void visit_mut_program(ast::Program& p) override {
    helpers::Helpers record = helpers::new_helpers(false);
    helpers::HELPERS.set(record, [&] {
      block_scoping(ast::testing::row_context().unresolved_mark).visit_mut_program(p);
    });
  }
};

TEST(BlockScoping, Table) {
  const PassRow<> rows[] = {
      {.input = "for (let i = 0; i < 3; i++) list.push(() => i);",
       .readable = "var _loop = function(i) {\n    list.push(()=>i);\n};\nfor(var i = 0; i < 3; "
                   "i++)_loop(i);\n",
       .minified = "var _loop=function(i){list.push(()=>i)};for(var i=0;i<3;i++)_loop(i);"},
      {.input = "for (let i = 0; i < 3; i++) { let x; f(i, x); }",
       .readable = "for(var i = 0; i < 3; i++){\n    var x = void 0;\n    f(i, x);\n}\n",
       .minified = "for(var i=0;i<3;i++){var x=void 0;f(i,x)}"},
      {.input = "while (c) { let a = f(); list.push(() => a); }",
       .readable = "var _loop = function() {\n    var a = f();\n    "
                   "list.push(()=>a);\n};\nwhile(c)_loop();\n",
       .minified = "var _loop=function(){var a=f();list.push(()=>a)};while(c)_loop();"},
      {.input = "function h() { for (let i = 0; i < n; i++) { list.push(() => i); if (f(i)) break; "
                "if (g(i)) return i; if (i) return; } }",
       .readable =
           "function h() {\n    var _loop = function(i) {\n        list.push(()=>i);\n        if "
           "(f(i)) return \"break\";\n        if (g(i)) return {\n            v: i\n        };\n   "
           "     if (i) return {\n            v: void void 0\n        };\n    };\n    for(var i = "
           "0; i < n; i++){\n        var _ret = _loop(i);\n        if (_type_of(_ret) === "
           "\"object\") return _ret.v;\n        if (_ret === \"break\") break;\n    }\n}\n",
       .minified = "function h(){var "
                   "_loop=function(i){list.push(()=>i);if(f(i))return\"break\";if(g(i))return{v:i};"
                   "if(i)return{v:void void 0}};for(var i=0;i<n;i++){var "
                   "_ret=_loop(i);if(_type_of(_ret)===\"object\")return "
                   "_ret.v;if(_ret===\"break\")break}}"},
      {.input = "outer: for (const a of xs) { for (let j = 0; j < 2; j++) { list.push(() => j); "
                "continue outer; } }",
       .readable =
           "outer: for (var a of xs){\n    var _loop = function(j) {\n        list.push(()=>j);\n  "
           "      return \"continue|outer\";\n    };\n    for(var j = 0; j < 2; j++){\n        var "
           "_ret = _loop(j);\n        switch(_ret){\n            case \"continue|outer\":\n        "
           "        continue outer;\n        }\n    }\n}\n",
       .minified =
           "outer:for(var a of xs){var "
           "_loop=function(j){list.push(()=>j);return\"continue|outer\"};for(var j=0;j<2;j++){var "
           "_ret=_loop(j);switch(_ret){case\"continue|outer\":continue outer}}}"},
      {.input = "for (let i = 0; i < n; i++) { list.push(() => i); switch (k) { case 1: break; "
                "case 2: continue; } }",
       .readable = "var _loop = function(i) {\n    list.push(()=>i);\n    switch(k){\n        case "
                   "1:\n            break;\n        case 2:\n            return \"continue\";\n    "
                   "}\n};\nfor(var i = 0; i < n; i++)_loop(i);\n",
       .minified = "var _loop=function(i){list.push(()=>i);switch(k){case 1:break;case "
                   "2:return\"continue\"}};for(var i=0;i<n;i++)_loop(i);"},
      {.input = "for (let i = 0, k = 0; i < n; i++) { list.push(() => i + k); i += 2; k++; }",
       .readable =
           "var _loop = function(i1, k1) {\n    list.push(()=>i1 + k1);\n    i1 += 2;\n    k1++;\n "
           "   i = i1, k = k1, void 0;\n};\nfor(var i = 0, k = 0; i < n; i++)_loop(i, k);\n",
       .minified = "var _loop=function(i1,k1){list.push(()=>i1+k1);i1+=2;k1++;i=i1,k=k1,void "
                   "0};for(var i=0,k=0;i<n;i++)_loop(i,k);"},
      {.input =
           "function f() { for (let i = 0; i < 2; i++) list.push(() => this.x + arguments[i]); }",
       .readable = "function f() {\n    var _this, _arguments, _loop = function(i) {\n        "
                   "list.push(()=>_this.x + _arguments[i]);\n    };\n    for(var i = 0; i < 2; "
                   "i++)_this = this, _arguments = arguments, _loop(i);\n}\n",
       .minified = "function f(){var "
                   "_this,_arguments,_loop=function(i){list.push(()=>_this.x+_arguments[i])};for("
                   "var i=0;i<2;i++)_this=this,_arguments=arguments,_loop(i)}"},
      {.input = "async function f() { for (const x of xs) { await g(); list.push(() => x); } }",
       .readable =
           "async function f() {\n    var _loop = async function(x) {\n        await g();\n        "
           "list.push(()=>x);\n    };\n    for (var x of xs)await _loop(x);\n}\n",
       .minified = "async function f(){var _loop=async function(x){await "
                   "g();list.push(()=>x)};for(var x of xs)await _loop(x)}"},
      {.input = "for (let i = 0; i < 2; i++) { list.push(function (a = i) { return a; }); }",
       .readable = "for(var i = 0; i < 2; i++){\n    list.push(function(a = i) {\n        return "
                   "a;\n    });\n}\n",
       .minified = "for(var i=0;i<2;i++){list.push(function(a=i){return a})}"},
      {.input = "function f() { { let a = 1; } return a; }",
       .readable = "function f() {\n    {\n        var _$a = 1;\n    }\n    return a;\n}\n",
       .minified = "function f(){{var _$a=1}return a}"},
      {.input = "function f(a) { { let a = 2; g(a); } return a; }",
       .readable = "function f(a) {\n    {\n        var _$a = 2;\n        g(_$a);\n    }\n    "
                   "return a;\n}\n",
       .minified = "function f(a){{var _$a=2;g(_$a)}return a}"},
      {.input = "{ let x = 1; } { let x = 2; } { var v = 1; } use(v);",
       .readable = "{\n    var x = 1;\n}{\n    var x1 = 2;\n}{\n    var v = 1;\n}use(v);\n",
       .minified = "{var x=1}{var x1=2}{var v=1}use(v);"},
      {.input = "var b; { let a = 1; o = { a }; } use(a);",
       .readable = "var b;\n{\n    var _$a = 1;\n    o = {\n        a: _$a\n    };\n}use(a);\n",
       .minified = "var b;{var _$a=1;o={a:_$a}}use(a);"},
      // Every place a renamed binding stands: shorthands (also inside a
      // default), assignment-pattern keys with and without a default, binding
      // patterns and inner functions.
      {.input =
           "function f() { { let a = 1; ({ a = { a } } = o); ({ a } = o); var { a: b = a } = o; "
           "g(() => a, function () { return { a }; }); } return a; }",
       .readable =
           "function f() {\n    {\n        var _$a = 1;\n        ({ a: _$a = {\n    "
           "        a: _$a\n        } } = o);\n        ({ a: _$a } = o);\n        var { a: b "
           "= _$a } = o;\n        g(()=>_$a, function() {\n            return {\n          "
           "      a: _$a\n            };\n        });\n    }\n    return a;\n}\n",
       .minified = "function f(){{var _$a=1;({a:_$a={a:_$a}}=o);({a:_$a}=o);var{a:b=_$a}=o;g(()=>_$"
                   "a,function(){return{a:_$a}})}return a}"},
      // The body's vars stay declared around `_loop`, also from an inner loop.
      {.input = "for (let i = 0; i < 2; i++) { var o = i, u; var { a, b: [c] } = g(); "
                "for (var k in o) f(() => i); while (c) { let j; var w = j; f(() => j); } }",
       .readable = "var w, o, u, a, c, k, _loop = function(i) {\n    var _loop = function() {\n  "
                   "      var j = void 0;\n        w = j;\n        f(()=>j);\n    };\n    o = i;\n "
                   "   ({ a, b: [c] } = g());\n    for(k in o)f(()=>i);\n    while(c)_loop();\n};\n"
                   "for(var i = 0; i < 2; i++)_loop(i);\n",
       .minified = "var w,o,u,a,c,k,_loop=function(i){var _loop=function(){var j=void "
                   "0;w=j;f(()=>j)};o=i;({a,b:[c]}=g());for(k in o)f(()=>i);while(c)_loop()};for("
                   "var i=0;i<2;i++)_loop(i);"},
  };
  // `_loop`'s parameters keep the context of the bindings they shadow.
  Harness h;
  h.check_bindings = false;
  ast::testing::run_pass_table(h, rows, [](const NoOptions&) { return InRecord(); });
}

}  // namespace
}  // namespace quarn::compat::es2015
