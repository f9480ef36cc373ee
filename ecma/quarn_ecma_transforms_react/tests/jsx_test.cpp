// JSX lowering in the classic and automatic runtimes, the runtime imports and
// requires, comment directives and the options' pragmas. Outputs are printed
// minified; inputs do not start with JSX, so that the pure annotation of the
// first call is not taken for a comment at the start of the module.
#include "quarn/ecma/transforms/react/jsx.h"

#include "support.h"

namespace quarn::transforms::react::testing {
namespace {

// Option records as JSON text. The empty object leaves each option at its default, which means the
// classic runtime with `React.createElement` and `React.Fragment`.
const char kClassic[] = "{}";
const char kAuto[] = R"({"runtime":"automatic"})";
const char kAutoDev[] = R"({"runtime":"automatic","development":true})";

// The printed code without the comments it was given (pure annotations stay).
std::string without_comments(std::string code) {
  for (size_t at; (at = code.find("/* ")) != std::string::npos ||
                  (at = code.find("/**")) != std::string::npos;)
    code.erase(at, code.find("*/", at) + 2 - at);
  // The line feed goes with the comment, so the following code joins up as in the minified text. A
  // `//` inside a string literal would be cut as well, so tables that use this helper must not
  // have one.
  for (size_t at; (at = code.find("//")) != std::string::npos;)
    code.erase(at, code.find('\n', at) + 1 - at);
  return code;
}

struct Row {
  const char* in;
  const char* out;
};

// Compiles each row with one shared option text. `kind` decides whether the source is read as a
// module or a script, and with that whether the automatic runtime is brought in by `import` or by
// `require`.
void check_rows(const std::vector<Row>& rows, const char* options, Kind kind = Kind::Module) {
  for (const Row& r : rows) EXPECT_EQ(compile_ok(r.in, options, kind), r.out) << r.in;
}

// A tag that starts with an ASCII lower-case letter, such as `div` or `my-element`, becomes a
// string. `Foo`, `_a` and a name starting with `é` stay identifiers, and `this` and dotted names
// stay expressions. Children follow the props as separate arguments, so a spread child is simply
// spread into the call.
TEST(JsxClassic, Elements) {
  // No attributes give `null`, and a lone spread passes its value itself: `{...p}` gives `p`, with
  // no new object around it. A spread object literal is merged into the props, so `{...{a: 1}} b`
  // gives `{a:1,b:true}`. In text, line breaks and the indentation next to them go, while a space
  // before a brace on the same line stays: "hello " keeps its last one. A container with only a
  // comment adds no child.
  check_rows(
      {
          {"x=<div/>", "x=/*#__PURE__*/React.createElement(\"div\",null);"},
          {"x=<Foo a b=\"x\" c={1} aria-label=\"y\" {...p}/>",
           "x=/*#__PURE__*/"
           "React.createElement(Foo,{a:true,b:\"x\",c:1,\"aria-label\":\"y\",...p});"},
          {"x=<Foo {...p}/>", "x=/*#__PURE__*/React.createElement(Foo,p);"},
          {"x=<Foo {...{a: 1}} b/>", "x=/*#__PURE__*/React.createElement(Foo,{a:1,b:true});"},
          {"x=<a.b.c/>", "x=/*#__PURE__*/React.createElement(a.b.c,null);"},
          {"x=<this.x/>", "x=/*#__PURE__*/React.createElement(this.x,null);"},
          {"x=<this/>", "x=/*#__PURE__*/React.createElement(this,null);"},
          {"x=<my-element/>", "x=/*#__PURE__*/React.createElement(\"my-element\",null);"},
          {"x=<_a/>", "x=/*#__PURE__*/React.createElement(_a,null);"},
          {"x=<\xC3\xA9t\xC3\xA9/>", "x=/*#__PURE__*/React.createElement(\xC3\xA9t\xC3\xA9,null);"},
          {"x=<a xlink:href=\"u\"/>",
           "x=/*#__PURE__*/React.createElement(\"a\",{\"xlink:href\":\"u\"});"},
          {"x=<a b={<c/>} d={<></>}/>",
           "x=/*#__PURE__*/React.createElement(\"a\",{b:/*#__PURE__*/React.createElement(\"c\","
           "null),d:/*#__PURE__*/React.createElement(React.Fragment,null)});"},
          {"x=<a>\n  hello {name}!\n  <b>{...c}</b>\n</a>",
           "x=/*#__PURE__*/React.createElement(\"a\",null,\"hello \",name,\"!\",/*#__PURE__*/"
           "React.createElement(\"b\",null,...c));"},
          {"x=<a>{/* nothing */}</a>",
           "x=/*#__PURE__*/React.createElement(\"a\",null/* nothing */);"},
          {"x=<a>&amp; &lt;b&gt;</a>", "x=/*#__PURE__*/React.createElement(\"a\",null,\"& <b>\");"},
          // A sequence child stays one argument.
          {"x=<div>{a, b}</div>", "x=/*#__PURE__*/React.createElement(\"div\",null,(a,b));"},
          {"x=<a title=\"one\n     two\"/>",
           "x=/*#__PURE__*/React.createElement(\"a\",{title:\"one two\"});"},
          // Tabs on one line, in a text and in a value, read as spaces.
          {"x=<a t=\"p\t  q\" u=\"v w\">a\tb c</a>",
           "x=/*#__PURE__*/React.createElement(\"a\",{t:\"p q\",u:\"v w\"},\"a b c\");"},
          {"x=<>a{b}</>", "x=/*#__PURE__*/React.createElement(React.Fragment,null,\"a\",b);"},
          {"x=((<a/>))", "x=/*#__PURE__*/React.createElement(\"a\",null);"},
          {"x=<a>{<b/>}</a>",
           "x=/*#__PURE__*/React.createElement(\"a\",null,/*#__PURE__*/React.createElement(\"b\","
           "null));"},
          // Names used by the lowering that the file declares: no import is added.
          {"import React from 'react';x=<a key=\"k\"/>",
           "import React from\"react\";x=/*#__PURE__*/React.createElement(\"a\",{key:\"k\"});"},
      },
      kClassic);
}

// Assignments and updates are walked by hand: each part of their targets is reached.
TEST(JsxClassic, ElementsInAssignmentsAndUpdates) {
  // Default values inside array and object patterns are parts of the target too, as is a target in
  // parentheses. `x=y=<b/>` checks that an assignment on the right-hand side is itself walked.
  check_rows(
      {
          {"a[<b/>]=<c/>",
           "a[/*#__PURE__*/React.createElement(\"b\",null)]=/*#__PURE__*/React.createElement("
           "\"c\",null);"},
          {"f(<b/>).c+=1", "f(/*#__PURE__*/React.createElement(\"b\",null)).c+=1;"},
          {"x=y=<b/>", "x=y=/*#__PURE__*/React.createElement(\"b\",null);"},
          {"[a=<b/>]=c", "[a=/*#__PURE__*/React.createElement(\"b\",null)]=c;"},
          {"({a=<b/>}=c)", "({a=/*#__PURE__*/React.createElement(\"b\",null)}=c);"},
          {"(a[<b/>])=1", "a[/*#__PURE__*/React.createElement(\"b\",null)]=1;"},
          {"a[<b/>]++", "a[/*#__PURE__*/React.createElement(\"b\",null)]++;"},
          {"--f(<b/>).c", "--f(/*#__PURE__*/React.createElement(\"b\",null)).c;"},
      },
      kClassic);
}

TEST(JsxClassic, PragmaOptions) {
  EXPECT_EQ(compile_ok("x=<><a/></>", R"({"pragma":"h","pragmaFrag":"Frag"})"),
            "x=/*#__PURE__*/h(Frag,null,/*#__PURE__*/h(\"a\",null));");
  EXPECT_EQ(compile_ok("x=<a/>", R"({"pragma":"preact.h.call"})"),
            "x=/*#__PURE__*/preact.h.call(\"a\",null);");
  // The import source has a use only where the lowering adds imports, so the classic runtime
  // accepts it and the output does not change.
  EXPECT_EQ(compile_ok("x=<a/>", R"({"runtime":"classic","importSource":"preact"})"),
            "x=/*#__PURE__*/React.createElement(\"a\",null);");
}

// `jsx` takes no child or a single one, and `jsxs` a static list of them: `{a}` gives
// `children:a`, `{a}{b}` gives `children:[a,b]`, and no child leaves `children` out. Only the
// helpers that are used get imported, so a file without JSX gets no import. The import goes after
// the directives, since a string statement placed behind it would no longer be a directive.
TEST(JsxAutomatic, Production) {
  // A key leaves the props and becomes the third argument; with two keys the later one wins, so
  // `key="1" key={2}` passes 2. Unlike in the classic runtime, a lone spread is copied into a new
  // object, `{...p}`. Outside development `__source` and `__self` are ordinary props.
  check_rows(
      {
          {"x=<div/>",
           "import{jsx as _jsx}from\"react/jsx-runtime\";x=/*#__PURE__*/_jsx(\"div\",{});"},
          // A call at the file's start keeps its annotation, after the import.
          {"<div/>;<a/>",
           "import{jsx as "
           "_jsx}from\"react/jsx-runtime\";/*#__PURE__*/_jsx(\"div\",{});/*#__PURE__*/"
           "_jsx(\"a\",{});"},
          {"/* c */<div/>",
           "/* c */import{jsx as _jsx}from\"react/jsx-runtime\";/*#__PURE__*/_jsx(\"div\",{});"},
          {"x=<div>{a}</div>",
           "import{jsx as "
           "_jsx}from\"react/jsx-runtime\";x=/*#__PURE__*/_jsx(\"div\",{children:a});"},
          // A sequence child stays one value; a `_jsx` of the file's own is renamed.
          {"x=<div>{a, b}</div>",
           "import{jsx as "
           "_jsx}from\"react/jsx-runtime\";x=/*#__PURE__*/_jsx(\"div\",{children:(a,b)});"},
          {"const _jsx=1;x=<div x={_jsx}/>",
           "import{jsx as _jsx}from\"react/jsx-runtime\";const "
           "_jsx1=1;x=/*#__PURE__*/_jsx(\"div\",{x:_jsx1});"},
          {"x=<div>{a}{b}</div>",
           "import{jsxs as _jsxs}from\"react/jsx-runtime\";x=/*#__PURE__*/_jsxs(\"div\",{children:"
           "[a,b]});"},
          {"x=<div>{...a}</div>",
           "import{jsxs as _jsxs}from\"react/jsx-runtime\";x=/*#__PURE__*/_jsxs(\"div\",{children:"
           "[...a]});"},
          // Spaces without a line feed count as a child.
          {"x=<div> {...a}</div>",
           "import{jsxs as _jsxs}from\"react/jsx-runtime\";x=/*#__PURE__*/_jsxs(\"div\",{children:"
           "[\" \",...a]});"},
          // One counted child, but the first child as written is text: not static.
          {"x=<div>\n  {...a}</div>",
           "import{jsx as _jsx}from\"react/jsx-runtime\";x=/*#__PURE__*/_jsx(\"div\",{children:"
           "[...a]});"},
          {"x=<div>\n  \n</div>",
           "import{jsx as _jsx}from\"react/jsx-runtime\";x=/*#__PURE__*/_jsx(\"div\",{});"},
          {"x=<a b c=\"d\" data-e={f} {...g} {...{h}}/>",
           "import{jsx as _jsx}from\"react/jsx-runtime\";x=/*#__PURE__*/_jsx(\"a\",{b:true,c:\"d\","
           "\"data-e\":f,...g,h});"},
          {"x=<a key=\"k\" {...p}/>",
           "import{jsx as _jsx}from\"react/jsx-runtime\";x=/*#__PURE__*/_jsx(\"a\",{...p},\"k\");"},
          {"x=<a key=\"1\" key={2}/>",
           "import{jsx as _jsx}from\"react/jsx-runtime\";x=/*#__PURE__*/_jsx(\"a\",{},2);"},
          {"x=<a render={<b/>}/>",
           "import{jsx as _jsx}from\"react/jsx-runtime\";x=/*#__PURE__*/_jsx(\"a\",{render:/*"
           "#__PURE__*/_jsx(\"b\",{})});"},
          {"x=<a __source={s} __self={t}/>",
           "import{jsx as _jsx}from\"react/jsx-runtime\";x=/*#__PURE__*/_jsx(\"a\",{__source:s,"
           "__self:t});"},
          {"x=<>a</>",
           "import{jsx as _jsx,Fragment as _Fragment}from\"react/jsx-runtime\";x=/*#__PURE__*/_jsx("
           "_Fragment,{children:\"a\"});"},
          {"x=<>{a}{b}</>",
           "import{jsxs as _jsxs,Fragment as _Fragment}from\"react/jsx-runtime\";x=/*#__PURE__*/"
           "_jsxs(_Fragment,{children:[a,b]});"},
          {"x=<></>",
           "import{jsx as _jsx,Fragment as _Fragment}from\"react/jsx-runtime\";x=/*#__PURE__*/_jsx("
           "_Fragment,{});"},
          {"x=<a><b/><c/></a>",
           "import{jsx as _jsx,jsxs as _jsxs}from\"react/jsx-runtime\";x=/*#__PURE__*/_jsxs(\"a\",{"
           "children:[/*#__PURE__*/_jsx(\"b\",{}),/*#__PURE__*/_jsx(\"c\",{})]});"},
          {"'use strict';'x';y=<a/>",
           "\"use strict\";\"x\";import{jsx as _jsx}from\"react/jsx-runtime\";y=/*#__PURE__*/_jsx("
           "\"a\",{});"},
          {"let a = 1", "let a=1;"},
      },
      kAuto);
}

// A key written after a spread makes the element use `createElement`, with the key kept among the
// props in its written order. A key before the spread does not: `<a key="k" {...p}/>` in the table
// above still becomes a `_jsx` call.
TEST(JsxAutomatic, CreateElementFallback) {
  // One child is passed as the third argument, but two or more go into the props as a `children`
  // array; compare `x` with `x{y}`. In the last row both kinds of call occur, and the runtime
  // import comes before the one for `createElement`.
  check_rows(
      {
          {"x=<a {...p} key=\"k\">x</a>",
           "import{createElement as "
           "_createElement}from\"react\";x=/*#__PURE__*/_createElement(\"a\","
           "{...p,key:\"k\"},\"x\");"},
          {"x=<a {...p} key=\"k\">x{y}</a>",
           "import{createElement as "
           "_createElement}from\"react\";x=/*#__PURE__*/_createElement(\"a\","
           "{...p,key:\"k\",children:[\"x\",y]});"},
          {"x=[<a {...p} key=\"k\"/>,<b/>]",
           "import{jsx as _jsx}from\"react/jsx-runtime\";import{createElement as _createElement}"
           "from\"react\";x=[/*#__PURE__*/_createElement(\"a\",{...p,key:\"k\"}),/*#__PURE__*/_jsx("
           "\"b\",{})];"},
      },
      kAuto);
  // `createElement` is imported from the import source itself, not from its `/jsx-runtime` path.
  EXPECT_EQ(
      compile_ok("x=<a {...p} key=\"k\"/>", R"({"runtime":"automatic","importSource":"preact"})"),
      "import{createElement as _createElement}from\"preact\";x=/*#__PURE__*/_createElement("
      "\"a\",{...p,key:\"k\"});");
}

// The arguments are type, props, key, whether the children are a static list, source position and
// `this`. Without a key `void 0` holds the third place, so the later ones keep their positions.
// For `<div key={k}>{a}{b}</div>` the third and fourth are `k` and `true`. Columns count from 1,
// so the element after `x=` is at 3. Fragments end after the fourth argument, and the
// `createElement` fallback leaves `__source` and `__self` in the props.
TEST(JsxAutomatic, Development) {
  // The development passes add __source and __self; the lowering moves them
  // into the fifth and sixth arguments.
  check_rows(
      {
          {"x=<div/>",
           "import{jsxDEV as "
           "_jsxDEV}from\"react/jsx-dev-runtime\";x=/*#__PURE__*/_jsxDEV(\"div\",{},"
           "void 0,false,{fileName:\"input.jsx\",lineNumber:1,columnNumber:3},this);"},
          {"x=<div key={k}>{a}{b}</div>",
           "import{jsxDEV as _jsxDEV}from\"react/jsx-dev-runtime\";x=/*#__PURE__*/_jsxDEV(\"div\",{"
           "children:[a,b]},k,true,{fileName:\"input.jsx\",lineNumber:1,columnNumber:3},this);"},
          {"x=<>\n{a}</>",
           "import{jsxDEV as _jsxDEV,Fragment as _Fragment}from\"react/jsx-dev-runtime\";x=/*"
           "#__PURE__*/_jsxDEV(_Fragment,{children:a},void 0,false);"},
          {"x=<>{a}{b}</>",
           "import{jsxDEV as _jsxDEV,Fragment as _Fragment}from\"react/jsx-dev-runtime\";x=/*"
           "#__PURE__*/_jsxDEV(_Fragment,{children:[a,b]},void 0,true);"},
          {"x=<a {...p} key=\"k\"/>",
           "import{createElement as "
           "_createElement}from\"react\";x=/*#__PURE__*/_createElement(\"a\","
           "{...p,key:\"k\",__source:{fileName:\"input.jsx\",lineNumber:1,columnNumber:3},__self:"
           "this});"},
      },
      kAutoDev);
}

// A script cannot hold import declarations, so one destructured `require` takes their place, also
// after the directives. The names come in the order `jsx`, `jsxs`, `Fragment`, even though this
// source needs `jsxs` first.
TEST(JsxAutomatic, ScriptsRequireTheRuntime) {
  check_rows(
      {
          {"x=<a>{b}{c}</a>;y=<></>",
           "const{jsx:_jsx,jsxs:_jsxs,Fragment:_Fragment}=require(\"react/jsx-runtime\");x=/*"
           "#__PURE__*/_jsxs(\"a\",{children:[b,c]});y=/*#__PURE__*/_jsx(_Fragment,{});"},
          {"'use strict';x=<a {...p} key={1}/>",
           "\"use strict\";const{createElement:_createElement}=require(\"react\");x=/*#__PURE__*/"
           "_createElement(\"a\",{...p,key:1});"},
      },
      kAuto, Kind::Script);
}

// Statements longer than the walk reads through: those that hold no JSX and no call the group
// changes are passed over when the parser's JSX starts are known (`compile` checks that the
// output is the same as walking all).
TEST(JsxWalk, PassesOverWhatHoldsNothing) {
  // Bodies with nothing to change stand next to ones that must be changed, as `size` beside
  // `render` in one class, so passing over too much shows up as a missing change. Some calls are
  // hard to find by text alone: a comment splits `React` from `.forwardRef`, `memo` is imported as
  // `m`, and the last source writes the name `R` as a Unicode escape.
  const char* sources[] = {
      "import * as React from 'react';\n"
      "export function plain(a, b) { const sum = a + b; if (sum > 10) { return sum * 2; } return "
      "sum; }\n"
      "export function nested(items) { const list = items.map(function (item) { const label = "
      "item.name; return <li key={item.id}>{label}</li>; }); return list; }\n"
      "export const Memo = React.memo(function Inner(props) { return props.children.length + "
      "props.count * 2; });\n"
      "export const Ref = React /* a note */ . forwardRef(function Inner(props, ref) { return "
      "props.value; });\n"
      "export class Box { size() { const w = this.width, h = this.height; return w * h + 1000; "
      "}\n render() { return <div className=\"box\">{this.size()}</div>; } }\n",
      "import { memo as m } from 'react';\n"
      "function f(a) { const inner = () => { const big = a * 1000000 + 12345678; return big; }; "
      "return m(inner); }\n"
      "const Created = createReactClass({ render: function () { return 12345678 + 87654321 + "
      "1; } });\n"
      "var Old = React.createClass({ render: function () { return 12345678 + 87654321 + 1; } "
      "});\n",
      "import * as R from 'react';\n"
      "function g() { const big = 1234567890 + 987654321; return \\u0052.memo(function Inner() "
      "{ return big; }); }\n",
  };
  const char* configs[] = {
      "{}",
      R"({"runtime": "automatic"})",
      R"({"runtime": "automatic", "development": true})",
      R"({"pragma": "h", "pragmaFrag": "F"})",
  };
  for (const char* config : configs)
    for (const char* source : sources) {
      Compiled c = compile(source, config);
      EXPECT_EQ(c.failure, "") << source;
      // The sources use no less-than operator, so a `<` in the output can only be JSX that was not
      // lowered.
      EXPECT_EQ(c.code.find("<"), std::string::npos) << c.code;
    }
  std::string code = compile_ok(sources[0], R"({"runtime": "automatic"})");
  // The searches below check that the calls outside JSX were also reached; a walk that skipped
  // their statements would leave the annotation or the name out.
  EXPECT_NE(code.find("/*#__PURE__*/React.memo("), std::string::npos) << code;
  EXPECT_NE(code.find("/*#__PURE__*/React/* a note */.forwardRef("), std::string::npos) << code;
  code = compile_ok(sources[1]);
  // The call is recognised through the import, since `m` on its own says nothing about `memo`.
  EXPECT_NE(code.find("/*#__PURE__*/m(inner)"), std::string::npos) << code;
  EXPECT_NE(code.find("displayName:\"Created\""), std::string::npos) << code;
  EXPECT_NE(code.find("displayName:\"Old\""), std::string::npos) << code;
  code = compile_ok(sources[2]);
  // Only one call in this source can get the annotation, so finding it anywhere is enough, however
  // the escaped name is printed.
  EXPECT_NE(code.find("/*#__PURE__*/"), std::string::npos) << code;
  // The import is on the first line and a script cannot hold it, so the source is taken from just
  // after the first line feed.
  Compiled script =
      compile(sources[1] + std::string_view(sources[1]).find('\n') + 1, "{}", Kind::Script);
  // This output is not minified, as `compile` was called without its last argument, hence the
  // space after the colon that the searches above do not have.
  EXPECT_NE(script.code.find("displayName: \"Created\""), std::string::npos) << script.code;
}

// Only block comments are read, and a directive must stand first in its pair: `see @jsx h` pairs
// as (see, @jsx), (h, -) and sets nothing. A directive without a value, or with one like `1h` that
// cannot be a name, is ignored without a message. Within the comments of one item the later
// directive wins, so `h` followed by `g` gives `g`. Comments inside a function body do not count.
TEST(JsxDirectives, Table) {
  struct Case {
    const char* in;
    const char* out;
    // Empty for rows that must not report anything. Otherwise it is the message, then ` @ `, then
    // the source text it points to.
    const char* diagnostic = "";
  } cases[] = {
      {"/**\n * @jsx h\n */\nx=<a/>", "x=/*#__PURE__*/h(\"a\",null);"},
      {"// @jsx h\nx=<a/>", "x=/*#__PURE__*/React.createElement(\"a\",null);"},
      {"/* @jsxRuntime classic @jsx h */\nx=<a/>", "x=/*#__PURE__*/h(\"a\",null);"},
      {"/* @jsxImportSource preact */\nx=<a/>",
       "import{jsx as _jsx}from\"preact/jsx-runtime\";x=/*#__PURE__*/_jsx(\"a\",{});"},
      {"/* @jsxRuntime automatic */\nx=<a/>",
       "import{jsx as _jsx}from\"react/jsx-runtime\";x=/*#__PURE__*/_jsx(\"a\",{});"},
      // Words pair as (@jsx, h), (extra, @jsxFrag), (F, -).
      {"/* @jsx h extra @jsxFrag F */\nx=<></>", "x=/*#__PURE__*/h(React.Fragment,null);"},
      {"/* @jsxFrag F */\nx=<></>", "x=/*#__PURE__*/React.createElement(F,null);"},
      {"/* @jsx h.x */\nx=<a/>", "x=/*#__PURE__*/h.x(\"a\",null);"},
      {"/* @jsx 1h */\nx=<a/>", "x=/*#__PURE__*/React.createElement(\"a\",null);"},
      {"/* see @jsx h */\nx=<a/>", "x=/*#__PURE__*/React.createElement(\"a\",null);"},
      {"/** * @jsx h */\nx=<a/>", "x=/*#__PURE__*/React.createElement(\"a\",null);"},
      {"/* @jsxs h */\nx=<a/>", "x=/*#__PURE__*/React.createElement(\"a\",null);"},
      {"/* @jsx h */ /* @jsx g */\nx=<a/>", "x=/*#__PURE__*/g(\"a\",null);"},
      {"/* @jsxRuntime */\nx=<a/>", "x=/*#__PURE__*/React.createElement(\"a\",null);"},
      // Only the first item with a directive counts.
      {"a();\n/* @jsx h */\nx=<a/>", "a();x=/*#__PURE__*/h(\"a\",null);"},
      {"/* @jsx h */\na();\n/* @jsx g */\nx=<a/>", "a();x=/*#__PURE__*/h(\"a\",null);"},
      // Comments before it that hold no directive, with "@jsx" in a line one or none.
      {"/** doc */\nimport a from \"a\";\n/** see @jsx */\na();\n// @jsx f\nb();\n/* x\n * @jsx h "
       "*/\nx=<a/>",
       "import a from\"a\";a();b();x=/*#__PURE__*/h(\"a\",null);"},
      {"a();\nfunction f() {\n/* @jsx h */\nreturn <a/>;}",
       "a();function f(){return /*#__PURE__*/React.createElement(\"a\",null)}"},
      {"/* @jsxRuntime Classic */\nx=<a/>", "x=/*#__PURE__*/React.createElement(\"a\",null);",
       "Runtime must be either `classic` or `automatic`. @ /* @jsxRuntime Classic */"},
      {"/* @jsx h */ /* @jsxRuntime automatic */\nx=<a/>",
       "import{jsx as _jsx}from\"react/jsx-runtime\";x=/*#__PURE__*/_jsx(\"a\",{});",
       "pragma cannot be set when runtime is automatic @ /* @jsx h */"},
      {"/* @jsxRuntime automatic */ /* @jsxFrag F */\nx=<a/>",
       "import{jsx as _jsx}from\"react/jsx-runtime\";x=/*#__PURE__*/_jsx(\"a\",{});",
       "pragmaFrag cannot be set when runtime is automatic @ /* @jsxFrag F */"},
  };
  for (const Case& c : cases) {
    Compiled r = compile(c.in, kClassic, Kind::Module, "input.jsx", true);
    // A misplaced or misspelt directive is reported, but compilation goes on: `Classic` with a
    // capital falls back to the configured runtime.
    EXPECT_EQ(r.failure, "") << c.in;
    // The directive comments are still in the printed code, so they are removed here and not
    // repeated in each expected text.
    EXPECT_EQ(without_comments(r.code), c.out) << c.in;
    // Joining the messages makes an unexpected second one fail the comparison too.
    std::string diagnostics;
    for (const std::string& d : r.diagnostics) diagnostics += d;
    EXPECT_EQ(diagnostics, c.diagnostic) << c.in;
  }
}

TEST(JsxDirectives, PragmaThatIsNoExpressionStops) {
  Compiled r = compile("/* @jsx a..b */\nx=<a/>");
  EXPECT_EQ(r.failure, "failed to parse jsx option module-jsx-pragma: 'a..b' is not an expression");
  // Fatal, because the next check reads the first diagnostic.
  ASSERT_EQ(r.diagnostics.size(), 1u);
  EXPECT_NE(r.diagnostics[0].find("| Failed to parse jsx pragma"), std::string::npos)
      << r.diagnostics[0];

  r = compile("x=<a/>", R"({"pragmaFrag":"("})");
  EXPECT_EQ(r.failure, "failed to parse jsx option pragmaFrag: '(' is not an expression");
  r = compile("x=<a/>", R"({"pragma":"a..b"})");
  EXPECT_EQ(r.failure, "failed to parse jsx option pragma: 'a..b' is not an expression");
}

// The automatic runtime builds its pragmas only when a directive turns to the classic one.
TEST(JsxDirectives, ClassicUnderAutomaticTakesThePragmaOptions) {
  struct Case {
    const char* options;
    const char* in;
    const char* out;
  } cases[] = {
      {R"({"runtime":"automatic","pragma":"h.x","pragmaFrag":"F"})",
       "/* @jsxRuntime classic */\nx=<><a/></>",
       "x=/*#__PURE__*/h.x(F,null,/*#__PURE__*/h.x(\"a\",null));"},
      {R"({"runtime":"automatic","pragma":"h.x","pragmaFrag":"F"})",
       "/* @jsxRuntime classic @jsx g */\nx=<><a/></>",
       "x=/*#__PURE__*/g(F,null,/*#__PURE__*/g(\"a\",null));"},
      {R"({"runtime":"automatic","pragma":"h.x","pragmaFrag":"F"})",
       "/* @jsxRuntime classic @jsxFrag G */\nx=<></>", "x=/*#__PURE__*/h.x(G,null);"},
      {R"({"runtime":"automatic","pragma":"this.h"})", "/* @jsxRuntime classic */\nx=<></>",
       "x=/*#__PURE__*/this.h(React.Fragment,null);"},
      {kAuto, "/* @jsxRuntime classic */\nx=<a/>",
       "x=/*#__PURE__*/React.createElement(\"a\",null);"},
  };
  for (const Case& c : cases) {
    Compiled r = compile(c.in, c.options, Kind::Module, "input.jsx", true);
    EXPECT_EQ(r.failure, "") << c.in;
    EXPECT_TRUE(r.diagnostics.empty()) << c.in;
    EXPECT_EQ(without_comments(r.code), c.out) << c.options << " " << c.in;
  }
  // A bad text stops the compilation even where no element calls it.
  Compiled r = compile("x=1", R"({"runtime":"automatic","pragmaFrag":"a..b"})");
  EXPECT_EQ(r.failure, "failed to parse jsx option pragmaFrag: 'a..b' is not an expression");
}

// These mistakes are reported while code is still produced. A namespaced name is lowered to a
// string in either case, and `throwIfNamespace` only decides on the message. A `key` without a
// value is left out of the call.
TEST(JsxErrors, Table) {
  struct Case {
    const char* in;
    const char* options;
    const char* out;
    // For a namespaced tag the message points to the tag name, for a namespaced attribute to the
    // whole element.
    const char* diagnostic;
  } cases[] = {
      {"x=<svg:rect/>", kClassic, "x=/*#__PURE__*/React.createElement(\"svg:rect\",null);",
       "JSX Namespace is disabled by default because react does not support it yet. You can "
       "specify jsc.transform.react.throwIfNamespace to false to override default behavior @ "
       "svg:rect"},
      {"x=<svg:rect/>", R"({"throwIfNamespace":false})",
       "x=/*#__PURE__*/React.createElement(\"svg:rect\",null);", ""},
      {"x=<a xlink:href=\"u\"/>", kAuto,
       "import{jsx as _jsx}from\"react/jsx-runtime\";x=/*#__PURE__*/_jsx(\"a\",{\"xlink:href\":"
       "\"u\"});",
       "JSX Namespace is disabled by default because react does not support it yet. You can "
       "specify jsc.transform.react.throwIfNamespace to false to override default behavior @ "
       "<a xlink:href=\"u\"/>"},
      {"x=<a key/>", kAuto,
       "import{jsx as _jsx}from\"react/jsx-runtime\";x=/*#__PURE__*/_jsx(\"a\",{});",
       "The value of property 'key' should not be empty @ key"},
  };
  for (const Case& c : cases) {
    Compiled r = compile(c.in, c.options, Kind::Module, "input.jsx", true);
    EXPECT_EQ(r.failure, "") << c.in;
    EXPECT_EQ(r.code, c.out) << c.in;
    std::string diagnostics;
    for (const std::string& d : r.diagnostics) diagnostics += d;
    EXPECT_EQ(diagnostics, c.diagnostic) << c.in;
  }
}

// The development passes add `__source` and `__self` to elements themselves, so one written by
// hand is a duplicate in `jsxDEV` mode. That stops the compilation with a failure and not just a
// diagnostic.
TEST(JsxErrors, DevelopmentAttributesWrittenByHand) {
  EXPECT_EQ(compile("x=<a __source={s}/>", kAutoDev).failure, "Duplicate __source is found");
  EXPECT_EQ(compile("x=<a __self={s}/>", kAutoDev).failure, "Duplicate __self is found");
  EXPECT_EQ(compile("x=<a __source/>", kAutoDev).failure,
            "value of property '__source' should not be empty");
  // In createElement mode they stay properties.
  EXPECT_EQ(compile("x=<a {...p} key=\"1\" __self={s}/>", kAutoDev).failure, "");
}

// The tables that pass `{}` rely on these defaults, so changing one changes their expected output.
TEST(JsxOptions, Defaults) {
  ReactConfig config;
  EXPECT_EQ(config.runtime, JsxRuntime::Classic);
  EXPECT_EQ(config.import_source, "react");
  EXPECT_EQ(config.pragma, "React.createElement");
  EXPECT_EQ(config.pragma_frag, "React.Fragment");
  EXPECT_TRUE(config.throw_if_namespace);
  EXPECT_FALSE(config.development);
  EXPECT_FALSE(config.refresh);
  EXPECT_EQ(jsx_runtime_from_name("automatic"), JsxRuntime::Automatic);
  EXPECT_EQ(jsx_runtime_from_name("classic"), JsxRuntime::Classic);
  // Names are matched by case, which is why the directive `@jsxRuntime Classic` is reported as
  // wrong.
  EXPECT_EQ(jsx_runtime_from_name("Classic"), std::nullopt);
}

// The compiler's React record as the driver hands it to the group.
TEST(JsxOptions, DriverMapsTheRecord) {
  // Takes the same two steps for each text: JSON to the option record, then the record to the
  // config the passes use.
  auto config_of = [](std::string_view json) {
    auto record = options::from_text<options::ReactOptions>(json);
    EXPECT_TRUE(record.is_ok()) << json;
    return driver::react_config(record.value());
  };
  EXPECT_EQ(config_of("{}"), ReactConfig{});
  // `"refresh": false` means the same as leaving it out, and `useBuiltIns` and `useSpread` are
  // accepted but leave no trace in the config.
  EXPECT_EQ(config_of(R"({"refresh": false, "useBuiltIns": true, "useSpread": true})"),
            ReactConfig{});
  // Each field differs from its default, so one that the mapping dropped would make the comparison
  // fail.
  ReactConfig all = config_of(R"({"runtime": "automatic", "importSource": "preact",
      "pragma": "h", "pragmaFrag": "F", "throwIfNamespace": false, "development": true,
      "refresh": {"refreshReg": "reg", "refreshSig": "sig", "emitFullSignatures": true}})");
  EXPECT_EQ(all, (ReactConfig{.runtime = JsxRuntime::Automatic,
                              .import_source = "preact",
                              .pragma = "h",
                              .pragma_frag = "F",
                              .throw_if_namespace = false,
                              .development = true,
                              .refresh = RefreshConfig{"reg", "sig", true}}));
  // `true` turns refresh on with its default names, which is not the same as an empty `refresh`.
  EXPECT_EQ(config_of(R"({"runtime": "classic", "refresh": true})").refresh, RefreshConfig{});
}

TEST(JsxOptions, PragmaRootGetsTheTopLevelMark) {
  Globals globals;
  auto g = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  SourceMap cm;
  Mark top = Mark::make();
  ast::Box<ast::Expr> e = parse_jsx_pragma_expr(cm, "pragma", "React.createElement", top);
  const ast::MemberExpr& m = e->as_member();
  EXPECT_TRUE(m.span.is_dummy());
  // Only the root identifier is marked; the mark ties `React` to the name at the file's top level,
  // not to a local one.
  EXPECT_EQ(m.obj->as_ident().ctxt, SyntaxContext::empty().apply_mark(top));
  EXPECT_TRUE(m.obj->as_ident().span.is_dummy());
  ast::Box<ast::Expr> call = parse_jsx_pragma_expr(cm, "pragma", "f()", top);
  // `f()` is neither a plain name nor a member chain, so its identifier stays without a mark.
  EXPECT_TRUE(call->as_call().callee.as_expr()->as_ident().ctxt.is_empty());
  ASSERT_EQ(cm.files().size(), 2u);
  EXPECT_EQ(cm.files()[0]->name()->payload(), "jsx-config-pragma.js");
}

// Plain dotted names are built without the parser; they must come out as it would build them.
TEST(JsxOptions, DottedPragmasReadAsTheParserReadsThem) {
  Globals globals;
  auto g = GLOBALS.enter(globals);
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  SourceMap cm;
  Mark top = Mark::make();
  // Covers roots and properties with a special meaning elsewhere: `default` is valid after a dot,
  // `await` must come out as an identifier, and `this` is no identifier at all.
  struct Case {
    std::string_view text;
    std::string_view root;  // "" when the root is not an identifier
    std::vector<std::string_view> props;
  };
  const Case cases[] = {
      {"h", "h", {}},
      {"React.createElement", "React", {"createElement"}},
      {"a.b.c.d", "a", {"b", "c", "d"}},
      {"x.default", "x", {"default"}},
      {"_$1.$", "_$1", {"$"}},
      {"this.h", "", {"h"}},
      {"await", "await", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ast::Box<ast::Expr> e = parse_jsx_pragma_expr(cm, "pragma", c.text, top);
    std::vector<std::string_view> props;
    const ast::Expr* root = &*e;
    // Member chains nest to the left: `a.b.c.d` is ((a.b).c).d, so the walk meets `d` first.
    // Inserting at the front restores the written order b, c, d, and the loop ends with `root` at
    // the leftmost expression.
    while (const ast::MemberExpr* m = root->get_member()) {
      EXPECT_TRUE(m->span.is_dummy());
      props.insert(props.begin(), m->prop.as_ident().sym.str());
      root = &*m->obj;
    }
    EXPECT_EQ(props, c.props);
    // `this` has no name or syntax context, so the identifier checks below do not apply to it.
    if (c.root.empty()) {
      EXPECT_TRUE(root->is_this());
      continue;
    }
    ASSERT_TRUE(root->is_ident());
    EXPECT_EQ(root->as_ident().sym, c.root);
    EXPECT_EQ(root->as_ident().ctxt, SyntaxContext::empty().apply_mark(top));
    EXPECT_TRUE(root->as_ident().span.is_dummy());
  }
  EXPECT_EQ(cm.files().size(), std::size(cases));
}

}  // namespace
}  // namespace quarn::transforms::react::testing
