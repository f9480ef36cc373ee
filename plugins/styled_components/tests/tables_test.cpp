// Tables of the styled-components chain under the shared pass-test harness:
// import analysis, display names and ids, minification, template literals and
// the css prop. The content hash is fixed (its folded form is 1234); each row
// names the options and the file it is compiled as.
#include "support.h"

namespace quarn::styled_components::testing {
namespace {

// Compares what the styled-components chain prints with expected text, once in readable and once
// in minified form. Each constant holds plugin options as JSON and, where it matters, a file path;
// each row pairs a source text with one of them, and each test passes its table to run_rows, where
// make_chain turns the options into a pass. Switches that the JSON omits keep their defaults, so a
// constant mostly turns off what its rows are not about. Changing a constant changes the
// expectation of every row that names it. Here only display names stay on.
const Opts kNames{.config = "{\"ssr\":false,\"transpileTemplateLiterals\":false,\"minify\":false}"};
// The listed path takes the place of the built-in library name rather than adding to it. In the
// row that uses this, `s` comes from "styled-components" and `s.div` prints unchanged, while `t`
// comes from the listed path and `t.div` gets displayName "Header__B". Apart from the list, the
// switches are those of kNames, so a display name is again the sign that a component was
// recognised.
const Opts kNamesTopLevel{.config =
                              "{\"ssr\":false,\"transpileTemplateLiterals\":false,\"minify\":false,"
                              "\"topLevelImportPaths\":[\"@acme/styled\"]}"};
// Display names and component ids both stay on, and templates print as templates. With the default
// file src/Header.js, `const Title = styled.div` gets displayName "Header__Title" and componentId
// "sc-1234-0". A default export has no binding to name it, so it gets "Header" alone, and as the
// second component in the file it has the id "sc-1234-1".
const Opts kNoTranspile{.config = "{\"transpileTemplateLiterals\":false,\"minify\":false}"};
// The file name index says nothing about the component, so the directory supplies the block name,
// Button. The component in the row is called Button too, and then the name is not doubled: the
// expected displayName is "Button", not "Button__Button". Only the path differs from kNoTranspile;
// the id "sc-1234-0" does not depend on it, because make_chain passes a fixed hash.
const Opts kButtonIndex{.config = "{\"transpileTemplateLiterals\":false,\"minify\":false}",
                        .file = "src/Button/index.js"};
// The block name comes from 1col.js. A CSS class selector cannot start with a bare digit, and the
// expected names start with "sc-" instead: the default export is "sc-1col", and Row is
// "sc-1col__Row". The prefix belongs to the block, so it appears once, ahead of the double
// underscore. The ids have an "sc-" of their own and are numbered as usual.
const Opts kOneCol{.config = "{\"transpileTemplateLiterals\":false,\"minify\":false}",
                   .file = "lib/1col.js"};
// Without the file name a component is known by its binding alone: `const Abc = styled.p` gives
// displayName "Abc", where the default file would have made it "Header__Abc". Ids are off as well,
// so the expected withConfig object has a single key and the row shows nothing but the handling of
// short names.
const Opts kNoFileName{
    .config =
        "{\"transpileTemplateLiterals\":false,\"minify\":false,\"fileName\":false,\"ssr\":false}"};
// The empty path makes make_chain build an anonymous file name instead of a real one, so there is
// no block to put in front: Title is expected as "Title". The switches are the same as in
// kNoTranspile. Ids are still produced, since the hash is passed in separately from the name, and
// the component gets "sc-1234-0".
const Opts kAnon{.config = "{\"transpileTemplateLiterals\":false,\"minify\":false}", .file = ""};
// Sets the same three switches as kNames. It serves the id table as the counterpart of
// kNoTranspile: with ssr off the componentId key disappears from the withConfig object, while
// displayName "Header__A" stays. The two keys are thus shown to be controlled independently,
// together with kNamespace, where the id remains and the name goes.
const Opts kNoSsr{.config = "{\"transpileTemplateLiterals\":false,\"minify\":false,\"ssr\":false}"};
// With no name and no id to write there is nothing to put into a configuration object. The row
// expects `styled.div` to stay a bare tag, so an empty withConfig({}) would make it fail.
// Templates are neither minified nor converted here, which makes the readable output equal to the
// input apart from layout.
const Opts kNeither{.config =
                        "{\"transpileTemplateLiterals\":false,\"minify\":false,\"ssr\":false,"
                        "\"displayName\":false}"};
// The namespace goes in front of the whole id, joined by two underscores: "my-app__sc-1234-0" for
// the first component and "my-app__sc-1234-1" for the second. The hash and the counter are the
// same as without a namespace. Display names are off, so the id is the only key in the expected
// objects and nothing else can hide a change in its form.
const Opts kNamespace{.config =
                          "{\"transpileTemplateLiterals\":false,\"minify\":false,\"namespace\":"
                          "\"my-app\",\"displayName\":false}"};
// Header is listed as meaningless, so the search for a block name goes from the file Header.js to
// its directory, and A is named "src__A" instead of "Header__A". The path equals the default of
// Opts, but it is written out because the expected result depends on both of its parts. The id is
// untouched by the list and stays "sc-1234-0".
const Opts kMeaningless{.config =
                            "{\"transpileTemplateLiterals\":false,\"minify\":false,"
                            "\"meaninglessFileNames\":[\"index\",\"Header\"]}",
                        .file = "src/Header.js"};
// Minification is the one switch of the four left at its default, which is on. Template conversion
// is off so that the shortened CSS can be read directly in a tagged template, and without names
// and ids no withConfig call comes between the tag and its text. A difference in these rows
// therefore points to the CSS text handling.
const Opts kMinify{.config =
                       "{\"displayName\":false,\"ssr\":false,\"transpileTemplateLiterals\":false}"};
// Leaves only the conversion of templates on. With minification off, the text inside the arrays
// must equal the source text exactly: `color: red;` keeps its space after the colon. With names
// and ids off, the callee is the tag as it was written, for example styled.div([...]).
const Opts kTranspile{.config = "{\"displayName\":false,\"ssr\":false,\"minify\":false}"};
// Adds names and ids to the conversion, to show how the two steps combine. The tag is first
// extended by withConfig, and the result of that call is then called with the array:
// styled.div.withConfig({...})([...]). Turning the order round would leave the configuration on
// the wrong side of the template call.
const Opts kTranspileIds{.config = "{\"minify\":false}"};
// All four switches are off, yet the css attribute is still rewritten. The rows therefore show the
// generated declarations before any later step touches them: _StyledDiv prints as styled("div")
// followed by a tagged template, without withConfig, with its white space intact. It is the
// setting of all css prop rows but the last.
const Opts kPlain{.config =
                      "{\"displayName\":false,\"ssr\":false,\"transpileTemplateLiterals\":false,"
                      "\"minify\":false}"};
// An empty object takes every default. The row that uses it shows that display names, ids,
// minification and template conversion are then all on: the generated _StyledDiv gets
// "Header___StyledDiv" and "sc-1234-0", its text shrinks to `color:red;`, and it ends up as a call
// with an array. A changed default shows up here first.
const Opts kDefaults{.config = "{}"};

const Row kAnalysisRows[] = {
    // A sub-path of the library counts; another name that starts the same does not.
    {.input = "import styled from \"styled-components/native\"; const A = styled.div``; import s2 "
              "from \"styled-components-x\"; const B = s2.div``;",
     .options = kNames,
     .readable = "import styled from \"styled-components/native\";\nconst A = "
                 "styled.div.withConfig({\n    displayName: \"Header__A\"\n})``;\nimport s2 from "
                 "\"styled-components-x\";\nconst B = s2.div``;\n",
     .minified = "import styled from\"styled-components/native\";const "
                 "A=styled.div.withConfig({displayName:\"Header__A\"})``;import s2 "
                 "from\"styled-components-x\";const B=s2.div``;"},
    {.input = "import s from \"styled-components\"; import t from \"@acme/styled\"; const A = "
              "s.div``; const B = t.div``;",
     .options = kNamesTopLevel,
     .readable = "import s from \"styled-components\";\nimport t from \"@acme/styled\";\nconst A = "
                 "s.div``;\nconst B = t.div.withConfig({\n    displayName: \"Header__B\"\n})``;\n",
     .minified = "import s from\"styled-components\";import t from\"@acme/styled\";const "
                 "A=s.div``;const B=t.div.withConfig({displayName:\"Header__B\"})``;"},
    // Fallbacks of the default binding: a named default, a named styled.
    {.input = "import { default as s } from \"styled-components\"; const A = s(Button)``;",
     .options = kNames,
     .readable = "import { default as s } from \"styled-components\";\nconst A = "
                 "s(Button).withConfig({\n    displayName: \"Header__A\"\n})``;\n",
     .minified = "import{default as s}from\"styled-components\";const "
                 "A=s(Button).withConfig({displayName:\"Header__A\"})``;"},
    {.input = "import { styled as s } from \"styled-components\"; const A = s(Button)``;",
     .options = kNames,
     .readable = "import { styled as s } from \"styled-components\";\nconst A = "
                 "s(Button).withConfig({\n    displayName: \"Header__A\"\n})``;\n",
     .minified = "import{styled as s}from\"styled-components\";const "
                 "A=s(Button).withConfig({displayName:\"Header__A\"})``;"},
    // A require: R.default is the factory; a free styled in the context of require stands for it
    // too.
    {.input = "const sc = require(\"styled-components\"); const A = sc.default.div``; const B = "
              "sc.default(Button)``; const C = styled.p``;",
     .options = kNames,
     .readable = "const sc = require(\"styled-components\");\nconst A = "
                 "sc.default.div.withConfig({\n    displayName: \"Header__A\"\n})``;\nconst B = "
                 "sc.default(Button).withConfig({\n    displayName: \"Header__B\"\n})``;\nconst C "
                 "= styled.p.withConfig({\n    displayName: \"Header__C\"\n})``;\n",
     .minified = "const sc=require(\"styled-components\");const "
                 "A=sc.default.div.withConfig({displayName:\"Header__A\"})``;const "
                 "B=sc.default(Button).withConfig({displayName:\"Header__B\"})``;const "
                 "C=styled.p.withConfig({displayName:\"Header__C\"})``;"},
    {.input = "const sc = require(name); const a = require(\"styled-components\", 1); const A = "
              "sc.default.div``; const B = styled.p``;",
     .options = kNames,
     .readable = "const sc = require(name);\nconst a = require(\"styled-components\", 1);\nconst A "
                 "= sc.default.div``;\nconst B = styled.p``;\n",
     .minified = "const sc=require(name);const a=require(\"styled-components\",1);const "
                 "A=sc.default.div``;const B=styled.p``;"},
    // A namespace import: ns.div and ns(C) are styled, ns.css a helper.
    {.input = "import * as sc from \"styled-components\"; const A = sc.div``; const B = sc.css``; "
              "const C = sc(Button)``;",
     .options = kNames,
     .readable = "import * as sc from \"styled-components\";\nconst A = sc.div.withConfig({\n    "
                 "displayName: \"Header__A\"\n})``;\nconst B = sc.css``;\nconst C = "
                 "sc(Button).withConfig({\n    displayName: \"Header__C\"\n})``;\n",
     .minified = "import*as sc from\"styled-components\";const "
                 "A=sc.div.withConfig({displayName:\"Header__A\"})``;const B=sc.css``;const "
                 "C=sc(Button).withConfig({displayName:\"Header__C\"})``;"},
    // ns.default(C) is styled through the factory, not wrapped itself.
    {.input = "import * as sc from \"styled-components\"; const A = sc.default.div``; export "
              "default sc.default(A)``;",
     .options = kNames,
     .readable = "import * as sc from \"styled-components\";\nconst A = "
                 "sc.default.div.withConfig({\n    displayName: \"Header__A\"\n})``;\nexport "
                 "default sc.default(A).withConfig({\n    displayName: \"Header\"\n})``;\n",
     .minified = "import*as sc from\"styled-components\";const "
                 "A=sc.default.div.withConfig({displayName:\"Header__A\"})``;export default "
                 "sc.default(A).withConfig({displayName:\"Header\"})``;"},
    // Chained calls.
    {.input = "import styled from \"styled-components\";\nconst A = styled.div.attrs({ a: 1 })``; "
              "const B = styled(Button).withConfig({ shouldForwardProp: f })``; const C = "
              "x.default(Button)``;",
     .options = kNames,
     .readable = "import styled from \"styled-components\";\nconst A = styled.div.attrs({\n    a: "
                 "1\n}).withConfig({\n    displayName: \"Header__A\"\n})``;\nconst B = "
                 "styled(Button).withConfig({\n    shouldForwardProp: f\n}).withConfig({\n    "
                 "displayName: \"Header__B\"\n})``;\nconst C = x.default(Button)``;\n",
     .minified = "import styled from\"styled-components\";const "
                 "A=styled.div.attrs({a:1}).withConfig({displayName:\"Header__A\"})``;const "
                 "B=styled(Button).withConfig({shouldForwardProp:f}).withConfig({displayName:"
                 "\"Header__B\"})``;const C=x.default(Button)``;"},
    // A local styled shadows the import.
    {.input =
         "import styled from \"styled-components\";\nfunction f(styled) { return styled.div``; }",
     .options = kNames,
     .readable = "import styled from \"styled-components\";\nfunction f(styled) {\n    return "
                 "styled.div``;\n}\n",
     .minified = "import styled from\"styled-components\";function f(styled){return styled.div``}"},
};
// run_rows takes the table as a span, so a new row needs no count to be updated. For a row's
// options make_chain parses the JSON and reports the configuration text if it does not parse, so a
// typing error in a constant shows up as a failed expectation that names the text at fault.
TEST(StyledComponents, Analysis) {
  run_rows(kAnalysisRows);
}

// Ids count up from 0 within one source text, in the order in which components are finished. In
// `styled.div` with `styled.span` inside, the inner one has id 0 and the outer one id 1, though
// both are named "Header__Outer" after the one declarator around them. The name comes from the
// nearest binding that has an identifier: `k: styled.q` gives "Header__k", while the quoted key
// "s" gives no name and leaves "Header" alone. Inserting a component into an input shifts the ids
// of those after it.
const Row kDisplayNameAndIdRows[] = {
    // The block of src/Button/index.js is Button, which is the component name.
    {.input = "import styled from \"styled-components\";\nconst Button = styled.div``;",
     .options = kButtonIndex,
     .readable =
         "import styled from \"styled-components\";\nconst Button = styled.div.withConfig({\n    "
         "displayName: \"Button\",\n    componentId: \"sc-1234-0\"\n})``;\n",
     .minified =
         "import styled from\"styled-components\";const "
         "Button=styled.div.withConfig({displayName:\"Button\",componentId:\"sc-1234-0\"})``;"},
    {.input = "import styled from \"styled-components\";\nconst Title = styled.div``; export "
              "default styled.h1``;",
     .options = kNoTranspile,
     .readable = "import styled from \"styled-components\";\nconst Title = "
                 "styled.div.withConfig({\n    displayName: \"Header__Title\",\n    componentId: "
                 "\"sc-1234-0\"\n})``;\nexport default styled.h1.withConfig({\n    displayName: "
                 "\"Header\",\n    componentId: \"sc-1234-1\"\n})``;\n",
     .minified = "import styled from\"styled-components\";const "
                 "Title=styled.div.withConfig({displayName:\"Header__Title\",componentId:\"sc-1234-"
                 "0\"})``;export default "
                 "styled.h1.withConfig({displayName:\"Header\",componentId:\"sc-1234-1\"})``;"},
    // A block that starts with a digit is prefixed.
    {.input = "import styled from \"styled-components\";\nexport default styled.div``; const Row = "
              "styled.div``;",
     .options = kOneCol,
     .readable = "import styled from \"styled-components\";\nexport default "
                 "styled.div.withConfig({\n    displayName: \"sc-1col\",\n    componentId: "
                 "\"sc-1234-0\"\n})``;\nconst Row = styled.div.withConfig({\n    displayName: "
                 "\"sc-1col__Row\",\n    componentId: \"sc-1234-1\"\n})``;\n",
     .minified =
         "import styled from\"styled-components\";export default "
         "styled.div.withConfig({displayName:\"sc-1col\",componentId:\"sc-1234-0\"})``;const "
         "Row=styled.div.withConfig({displayName:\"sc-1col__Row\",componentId:\"sc-1234-1\"})``;"},
    // Names of exactly two characters become empty.
    {.input = "import styled from \"styled-components\";\nconst Ab = styled.a``; const x1 = "
              "styled.b``; const A = styled.i``; const Abc = styled.p``;",
     .options = kNoFileName,
     .readable =
         "import styled from \"styled-components\";\nconst Ab = styled.a.withConfig({\n    "
         "displayName: \"\"\n})``;\nconst x1 = styled.b.withConfig({\n    displayName: "
         "\"\"\n})``;\nconst A = styled.i.withConfig({\n    displayName: \"A\"\n})``;\nconst Abc = "
         "styled.p.withConfig({\n    displayName: \"Abc\"\n})``;\n",
     .minified = "import styled from\"styled-components\";const "
                 "Ab=styled.a.withConfig({displayName:\"\"})``;const "
                 "x1=styled.b.withConfig({displayName:\"\"})``;const "
                 "A=styled.i.withConfig({displayName:\"A\"})``;const "
                 "Abc=styled.p.withConfig({displayName:\"Abc\"})``;"},
    // An anonymous file names components by their binding alone.
    {.input = "import styled from \"styled-components\";\nconst Title = styled.div``;",
     .options = kAnon,
     .readable =
         "import styled from \"styled-components\";\nconst Title = styled.div.withConfig({\n    "
         "displayName: \"Title\",\n    componentId: \"sc-1234-0\"\n})``;\n",
     .minified =
         "import styled from\"styled-components\";const "
         "Title=styled.div.withConfig({displayName:\"Title\",componentId:\"sc-1234-0\"})``;"},
    // A written withConfig is wrapped again on a tagged template.
    {.input = "import styled from \"styled-components\";\nconst A = styled.div.withConfig({ "
              "shouldForwardProp: f })``;",
     .options = kNoTranspile,
     .readable = "import styled from \"styled-components\";\nconst A = styled.div.withConfig({\n   "
                 " shouldForwardProp: f\n}).withConfig({\n    displayName: \"Header__A\",\n    "
                 "componentId: \"sc-1234-0\"\n})``;\n",
     .minified = "import styled from\"styled-components\";const "
                 "A=styled.div.withConfig({shouldForwardProp:f}).withConfig({displayName:\"Header__"
                 "A\",componentId:\"sc-1234-0\"})``;"},
    // Calls: appended to the object of a withConfig without config keys, else wrapped.
    {.input = "import styled from \"styled-components\";\nconst A = styled(Button).withConfig({ "
              "shouldForwardProp: f })({ color: \"red\" }); const B = styled(Button).withConfig({ "
              "displayName: \"X\" })({});",
     .options = kNoTranspile,
     .readable =
         "import styled from \"styled-components\";\nconst A = styled(Button).withConfig({\n    "
         "shouldForwardProp: f,\n    displayName: \"Header__A\",\n    componentId: "
         "\"sc-1234-0\"\n})({\n    color: \"red\"\n});\nconst B = styled(Button).withConfig({\n    "
         "displayName: \"X\"\n})({});\n",
     .minified = "import styled from\"styled-components\";const "
                 "A=styled(Button).withConfig({shouldForwardProp:f,displayName:\"Header__A\","
                 "componentId:\"sc-1234-0\"})({color:\"red\"});const "
                 "B=styled(Button).withConfig({displayName:\"X\"})({});"},
    {.input =
         "import styled from \"styled-components\";\nconst A = styled.div.withConfig({ a: 1 "
         "}).attrs(p)({}); const B = styled.div.withConfig({ componentId: \"c\" }).attrs(p)({});",
     .options = kNoTranspile,
     .readable = "import styled from \"styled-components\";\nconst A = styled.div.withConfig({\n   "
                 " a: 1,\n    displayName: \"Header__A\",\n    componentId: "
                 "\"sc-1234-0\"\n}).attrs(p)({});\nconst B = styled.div.withConfig({\n    "
                 "componentId: \"c\"\n}).attrs(p).withConfig({\n    displayName: \"Header__B\",\n  "
                 "  componentId: \"sc-1234-1\"\n})({});\n",
     .minified = "import styled from\"styled-components\";const "
                 "A=styled.div.withConfig({a:1,displayName:\"Header__A\",componentId:\"sc-1234-0\"}"
                 ").attrs(p)({});const "
                 "B=styled.div.withConfig({componentId:\"c\"}).attrs(p).withConfig({displayName:"
                 "\"Header__B\",componentId:\"sc-1234-1\"})({});"},
    {.input = "import styled from \"styled-components\";\nconst A = styled.div({ color: \"red\" "
              "}); const B = styled(Button)({}); const C = styled.withConfig({ a: 1 });",
     .options = kNoTranspile,
     .readable =
         "import styled from \"styled-components\";\nconst A = styled.div.withConfig({\n    "
         "displayName: \"Header__A\",\n    componentId: \"sc-1234-0\"\n})({\n    color: "
         "\"red\"\n});\nconst B = styled(Button).withConfig({\n    displayName: \"Header__B\",\n   "
         " componentId: \"sc-1234-1\"\n})({});\nconst C = styled.withConfig({\n    a: 1,\n    "
         "displayName: \"Header__C\",\n    componentId: \"sc-1234-2\"\n});\n",
     .minified =
         "import styled from\"styled-components\";const "
         "A=styled.div.withConfig({displayName:\"Header__A\",componentId:\"sc-1234-0\"})({color:"
         "\"red\"});const "
         "B=styled(Button).withConfig({displayName:\"Header__B\",componentId:\"sc-1234-1\"})({});"
         "const C=styled.withConfig({a:1,displayName:\"Header__C\",componentId:\"sc-1234-2\"});"},
    // Nested definitions are numbered inner first; names follow declarators, keys and assignments.
    {.input = "import styled from \"styled-components\";\nconst Outer = "
              "styled.div`${styled.span``}`; const o = { \"s\": styled.p``, k: styled.q`` }; A = "
              "styled.b``; class K { static Item = styled.li``; }",
     .options = kNoTranspile,
     .readable =
         "import styled from \"styled-components\";\nconst Outer = styled.div.withConfig({\n    "
         "displayName: \"Header__Outer\",\n    componentId: "
         "\"sc-1234-1\"\n})`${styled.span.withConfig({\n    displayName: \"Header__Outer\",\n    "
         "componentId: \"sc-1234-0\"\n})``}`;\nconst o = {\n    \"s\": styled.p.withConfig({\n     "
         "   displayName: \"Header\",\n        componentId: \"sc-1234-2\"\n    })``,\n    k: "
         "styled.q.withConfig({\n        displayName: \"Header__k\",\n        componentId: "
         "\"sc-1234-3\"\n    })``\n};\nA = styled.b.withConfig({\n    displayName: "
         "\"Header__A\",\n    componentId: \"sc-1234-4\"\n})``;\nclass K {\n    static Item = "
         "styled.li.withConfig({\n        displayName: \"Header__Item\",\n        componentId: "
         "\"sc-1234-5\"\n    })``;\n}\n",
     .minified =
         "import styled from\"styled-components\";const "
         "Outer=styled.div.withConfig({displayName:\"Header__Outer\",componentId:\"sc-1234-1\"})`${"
         "styled.span.withConfig({displayName:\"Header__Outer\",componentId:\"sc-1234-0\"})``}`;"
         "const "
         "o={\"s\":styled.p.withConfig({displayName:\"Header\",componentId:\"sc-1234-2\"})``,k:"
         "styled.q.withConfig({displayName:\"Header__k\",componentId:\"sc-1234-3\"})``};A=styled.b."
         "withConfig({displayName:\"Header__A\",componentId:\"sc-1234-4\"})``;class K{static "
         "Item=styled.li.withConfig({displayName:\"Header__Item\",componentId:\"sc-1234-5\"})``}"},
    // ssr off: a display name only.
    {.input = "import styled from \"styled-components\";\nconst A = styled.div``;",
     .options = kNoSsr,
     .readable = "import styled from \"styled-components\";\nconst A = styled.div.withConfig({\n   "
                 " displayName: \"Header__A\"\n})``;\n",
     .minified = "import styled from\"styled-components\";const "
                 "A=styled.div.withConfig({displayName:\"Header__A\"})``;"},
    // Both off: unchanged.
    {.input = "import styled from \"styled-components\";\nconst A = styled.div``;",
     .options = kNeither,
     .readable = "import styled from \"styled-components\";\nconst A = styled.div``;\n",
     .minified = "import styled from\"styled-components\";const A=styled.div``;"},
    // A namespace prefixes the ids.
    {.input =
         "import styled from \"styled-components\";\nconst A = styled.div``; const B = styled.p``;",
     .options = kNamespace,
     .readable = "import styled from \"styled-components\";\nconst A = styled.div.withConfig({\n   "
                 " componentId: \"my-app__sc-1234-0\"\n})``;\nconst B = styled.p.withConfig({\n    "
                 "componentId: \"my-app__sc-1234-1\"\n})``;\n",
     .minified = "import styled from\"styled-components\";const "
                 "A=styled.div.withConfig({componentId:\"my-app__sc-1234-0\"})``;const "
                 "B=styled.p.withConfig({componentId:\"my-app__sc-1234-1\"})``;"},
    // Meaningless names are skipped up the path.
    {.input = "import styled from \"styled-components\";\nconst A = styled.div``;",
     .options = kMeaningless,
     .readable = "import styled from \"styled-components\";\nconst A = styled.div.withConfig({\n   "
                 " displayName: \"src__A\",\n    componentId: \"sc-1234-0\"\n})``;\n",
     .minified = "import styled from\"styled-components\";const "
                 "A=styled.div.withConfig({displayName:\"src__A\",componentId:\"sc-1234-0\"})``;"},
};
// Every row with ids expects its numbers to begin at 0, so a row must run with a counter of its
// own; state carried over from the row before would show as a wrong suffix. For the same reason
// rows can be added, removed or reordered without touching the others. The part "1234" comes from
// the hash that make_chain passes in, not from the input text, so editing an input does not change
// it.
TEST(StyledComponents, DisplayNameAndId) {
  run_rows(kDisplayNameAndIdRows);
}

// Two kinds of minifying meet here. The CSS text is shortened by the pass, so it is short in the
// readable output too; the printer's minified form only affects the JavaScript around it. The row
// with other`...` shows the difference: its line breaks survive in both outputs. When comments are
// dropped, the text parts and expressions must still match: `color: ${a}`, two comments with ${b}
// and ${c}, then `margin: ${d}` goes from five text parts to three, with a and d left. The side
// effects of b and c go with them.
const Row kMinifyRows[] = {
    // Declarations on indented lines join without white space.
    {.input = "import styled from \"styled-components\";\nx = styled.div`\n  color: red;\n  "
              "background: blue;\n`;",
     .options = kMinify,
     .readable =
         "import styled from \"styled-components\";\nx = styled.div`color:red;background:blue;`;\n",
     .minified =
         "import styled from\"styled-components\";x=styled.div`color:red;background:blue;`;"},
    // Block comments go unless they begin /*!.
    {.input = "import styled from \"styled-components\";\nx = styled.div`\n  color: red; /* gone "
              "*/\n  /*! kept */\n  margin: 0;\n`;",
     .options = kMinify,
     .readable = "import styled from \"styled-components\";\nx = styled.div`color:red;/*! kept */ "
                 "margin:0;`;\n",
     .minified =
         "import styled from\"styled-components\";x=styled.div`color:red;/*! kept */ margin:0;`;"},
    // Line comments: a whole line, the end of a declaration; not after a URL scheme.
    {.input = "import styled from \"styled-components\";\nx = styled.div`\n  // a line\n  color: "
              "red; // trailing\n  background: url(http://a.b/c.png);\n`;",
     .options = kMinify,
     .readable = "import styled from \"styled-components\";\nx = "
                 "styled.div`color:red;background:url(http://a.b/c.png);`;\n",
     .minified =
         "import styled "
         "from\"styled-components\";x=styled.div`color:red;background:url(http://a.b/c.png);`;"},
    // A space before a pseudo-class colon stays; one after a declaration colon goes.
    {.input = "import styled from \"styled-components\";\nx = styled.div`\n  a :hover { color : "
              "red; }\n`;",
     .options = kMinify,
     .readable =
         "import styled from \"styled-components\";\nx = styled.div`a :hover{color :red;}`;\n",
     .minified = "import styled from\"styled-components\";x=styled.div`a :hover{color :red;}`;"},
    // Inside quotes the white space stays.
    {.input = "import styled from \"styled-components\";\nx = styled.div`\n  content: \"a ; b\";\n "
              " font-family: 'x , y';\n`;",
     .options = kMinify,
     .readable = "import styled from \"styled-components\";\nx = styled.div`content:\"a ; "
                 "b\";font-family:'x , y';`;\n",
     .minified = "import styled from\"styled-components\";x=styled.div`content:\"a ; "
                 "b\";font-family:'x , y';`;"},
    // An interpolation inside a removed comment goes with it.
    {.input = "import styled from \"styled-components\";\nx = styled.div`\n  color: ${a};\n  /* "
              "${b} */\n  // ${c}\n  margin: ${d};\n`;",
     .options = kMinify,
     .readable =
         "import styled from \"styled-components\";\nx = styled.div`color:${a};margin:${d};`;\n",
     .minified = "import styled from\"styled-components\";x=styled.div`color:${a};margin:${d};`;"},
    // The two characters \n in the raw text break a line.
    {.input =
         "import styled from \"styled-components\";\nx = styled.div`color: red;\\n  margin: 0;`;",
     .options = kMinify,
     .readable =
         "import styled from \"styled-components\";\nx = styled.div`color:red;margin:0;`;\n",
     .minified = "import styled from\"styled-components\";x=styled.div`color:red;margin:0;`;"},
    // Helpers are minified, other tags and plain templates are not.
    {.input = "import { css, keyframes, createGlobalStyle } from \"styled-components\";\nx = "
              "css`\n  a: b;\n`; y = keyframes`\n  from { a: b; }\n`; z = createGlobalStyle`\n  a "
              "{ b: c; }\n`; w = other`\n  a: b;\n`; v = `\n  a: b;\n`;",
     .options = kMinify,
     .readable = "import { css, keyframes, createGlobalStyle } from \"styled-components\";\nx = "
                 "css`a:b;`;\ny = keyframes`from{a:b;}`;\nz = createGlobalStyle`a{b:c;}`;\nw = "
                 "other`\n  a: b;\n`;\nv = `\n  a: b;\n`;\n",
     .minified =
         "import{css,keyframes,createGlobalStyle}from\"styled-components\";x=css`a:b;`;y=keyframes`"
         "from{a:b;}`;z=createGlobalStyle`a{b:c;}`;w=other`\n  a: b;\n`;v=`\n  a: b;\n`;"},
    // Empty templates and templates without expressions give one quasi.
    {.input = "import styled from \"styled-components\";\nx = styled.div``; y = styled.p`  `;",
     .options = kMinify,
     .readable =
         "import styled from \"styled-components\";\nx = styled.div``;\ny = styled.p`  `;\n",
     .minified = "import styled from\"styled-components\";x=styled.div``;y=styled.p`  `;"},
    // Placeholder text of the user's own that names no expression in order leaves the template as
    // written.
    {.input = "import styled from \"styled-components\";\nx = styled.div`\n  a: "
              "__PLACEHOLDER_7__;\n  b: ${c};\n`;",
     .options = kMinify,
     .readable = "import styled from \"styled-components\";\nx = styled.div`\n  a: "
                 "__PLACEHOLDER_7__;\n  b: ${c};\n`;\n",
     .minified = "import styled from\"styled-components\";x=styled.div`\n  a: __PLACEHOLDER_7__;\n "
                 " b: ${c};\n`;"},
};
// The same options apply to both prints of a row, so the template text has to come out equal in
// the readable and the minified expectation. When the two differ inside the backticks, the cause
// lies in the printer; when both are off in the same way, it lies in the pass. Keeping this in
// mind shortens the search when a row fails.
TEST(StyledComponents, Minify) {
  run_rows(kMinifyRows);
}

const Row kTemplateLiteralsRows[] = {
    // A template without expressions: one array of one template.
    {.input = "import styled from \"styled-components\";\nx = styled.div`color: red;`;",
     .options = kTranspile,
     .readable =
         "import styled from \"styled-components\";\nx = styled.div([\n    `color: red;`\n]);\n",
     .minified = "import styled from\"styled-components\";x=styled.div([`color: red;`]);"},
    // Helpers bound to the library are converted; other tags are not.
    {.input =
         "import { css, keyframes, createGlobalStyle, injectGlobal, withTheme, useTheme } from "
         "\"styled-components\";\na = css`a${b}c`; d = keyframes`e`; f = createGlobalStyle`g`; h = "
         "injectGlobal`i`; j = withTheme`k`; l = useTheme`m`; n = other`o`;",
     .options = kTranspile,
     .readable =
         "import { css, keyframes, createGlobalStyle, injectGlobal, withTheme, useTheme } from "
         "\"styled-components\";\na = css([\n    `a`,\n    `c`\n], b);\nd = keyframes([\n    "
         "`e`\n]);\nf = createGlobalStyle([\n    `g`\n]);\nh = injectGlobal([\n    `i`\n]);\nj = "
         "withTheme([\n    `k`\n]);\nl = useTheme([\n    `m`\n]);\nn = other`o`;\n",
     .minified =
         "import{css,keyframes,createGlobalStyle,injectGlobal,withTheme,useTheme}from\"styled-"
         "components\";a=css([`a`,`c`],b);d=keyframes([`e`]);f=createGlobalStyle([`g`]);h="
         "injectGlobal([`i`]);j=withTheme([`k`]);l=useTheme([`m`]);n=other`o`;"},
    // The withConfig tag becomes the callee; nested templates go first.
    {.input =
         "import styled from \"styled-components\";\nconst A = styled.div`a: ${styled.p`b`};`;",
     .options = kTranspileIds,
     .readable = "import styled from \"styled-components\";\nconst A = styled.div.withConfig({\n   "
                 " displayName: \"Header__A\",\n    componentId: \"sc-1234-1\"\n})([\n    `a: `,\n "
                 "   `;`\n], styled.p.withConfig({\n    displayName: \"Header__A\",\n    "
                 "componentId: \"sc-1234-0\"\n})([\n    `b`\n]));\n",
     .minified =
         "import styled from\"styled-components\";const "
         "A=styled.div.withConfig({displayName:\"Header__A\",componentId:\"sc-1234-1\"})([`a: "
         "`,`;`],styled.p.withConfig({displayName:\"Header__A\",componentId:\"sc-1234-0\"})([`b`]))"
         ";"},
    // Raw text and escapes stay as written.
    {.input =
         "import styled from \"styled-components\";\nx = styled.div`content: \"\\u00e9\\n\";`;",
     .options = kTranspile,
     .readable = "import styled from \"styled-components\";\nx = styled.div([\n    `content: "
                 "\"\\u00e9\\n\";`\n]);\n",
     .minified =
         "import styled from\"styled-components\";x=styled.div([`content: \"\\u00e9\n\";`]);"},
};
// Converted calls print on several lines in readable form, each text part on a line of its own,
// and that layout is part of the expectation. A change in how the printer breaks arrays would
// therefore fail these rows although the pass still does the same; the minified column then tells
// the two cases apart.
TEST(StyledComponents, TemplateLiterals) {
  run_rows(kTemplateLiteralsRows);
}

// Each expectation fixes three things at once: the name of the component, where its declaration
// stands, and which values became attributes. Names are counted before the attribute's value is
// looked at. Position depends on the element name: a component from a plain variable statement is
// followed directly by its declarations, other top-level components come after all items sorted by
// name, and DOM tags and member names come last in order of creation. So in the row with Alpha,
// Beta, Box and BoxItem the <p> stands first in the source, yet _StyledP is declared last. Moved
// values are numbered across elements, not per element.
const Row kCssPropRows[] = {
    // A DOM tag without an import of the library: the import and the declaration are added.
    {.input = "import React from \"react\";\nconst X = <div css=\"color: red;\">a</div>;",
     .options = kPlain,
     .readable =
         "import _styled from \"styled-components\";\nimport React from \"react\";\nconst X = "
         "<_StyledDiv>a</_StyledDiv>;\nvar _StyledDiv = _styled(\"div\")`color: red;`;\n",
     .minified = "import _styled from\"styled-components\";import React from\"react\";const "
                 "X=<_StyledDiv>a</_StyledDiv>;var _StyledDiv=_styled(\"div\")`color: red;`;"},
    // With the import, its binding is the callee.
    {.input = "import styled from \"styled-components\";\nconst X = <div css=\"color: red;\" />;",
     .options = kPlain,
     .readable = "import styled from \"styled-components\";\nconst X = <_StyledDiv/>;\nvar "
                 "_StyledDiv = styled(\"div\")`color: red;`;\n",
     .minified = "import styled from\"styled-components\";const X=<_StyledDiv/>;var "
                 "_StyledDiv=styled(\"div\")`color: red;`;"},
    // A string value keeps its text: backslashes, backticks and ${ are escaped in the template.
    {.input = "import styled from \"styled-components\";\nconst X = <div css=\"content: '\\2014'; "
              "a: `b`; c: ${d};\" />;",
     .options = kPlain,
     .readable = "import styled from \"styled-components\";\nconst X = <_StyledDiv/>;\nvar "
                 "_StyledDiv = styled(\"div\")`content: '\\\\2014'; a: \\`b\\`; c: \\${d};`;\n",
     .minified = "import styled from\"styled-components\";const X=<_StyledDiv/>;var "
                 "_StyledDiv=styled(\"div\")`content: '\\\\2014'; a: \\`b\\`; c: \\${d};`;"},
    // Numbering per class-case name; a css attribute without a value still takes a number.
    {.input =
         "import styled from \"styled-components\";\nconst X = <><div css=\"a: b;\" /><div "
         "css=\"c: d;\" /><h1 css=\"e: f;\" /><h2 css=\"g: h;\" /><div css /><span css={1} /></>;",
     .options = kPlain,
     .readable =
         "import styled from \"styled-components\";\nconst X = "
         "<><_StyledDiv/><_StyledDiv2/><_StyledH/><_StyledH2/><div css/><_StyledSpan/></>;\nvar "
         "_StyledDiv = styled(\"div\")`a: b;`;\nvar _StyledDiv2 = styled(\"div\")`c: d;`;\nvar "
         "_StyledH = styled(\"h1\")`e: f;`;\nvar _StyledH2 = styled(\"h2\")`g: h;`;\nvar "
         "_StyledSpan = styled(\"span\")`${1}`;\n",
     .minified = "import styled from\"styled-components\";const "
                 "X=<><_StyledDiv/><_StyledDiv2/><_StyledH/><_StyledH2/><div "
                 "css/><_StyledSpan/></>;var _StyledDiv=styled(\"div\")`a: b;`;var "
                 "_StyledDiv2=styled(\"div\")`c: d;`;var _StyledH=styled(\"h1\")`e: f;`;var "
                 "_StyledH2=styled(\"h2\")`g: h;`;var _StyledSpan=styled(\"span\")`${1}`;"},
    // A top-level component: right after its declaration, the latest first.
    {.input = "import styled from \"styled-components\";\nconst Button = styled.button``;\nconst X "
              "= <><Button css=\"a: b;\" /><Button css=\"c: d;\" /></>;",
     .options = kPlain,
     .readable = "import styled from \"styled-components\";\nconst Button = styled.button``;\nvar "
                 "_StyledButton2 = styled(Button)`c: d;`;\nvar _StyledButton = styled(Button)`a: "
                 "b;`;\nconst X = <><_StyledButton/><_StyledButton2/></>;\n",
     .minified = "import styled from\"styled-components\";const Button=styled.button``;var "
                 "_StyledButton2=styled(Button)`c: d;`;var _StyledButton=styled(Button)`a: "
                 "b;`;const X=<><_StyledButton/><_StyledButton2/></>;"},
    // Several declarators: in their order.
    {.input = "import styled from \"styled-components\";\nconst A = f(), B = g();\nconst X = <><B "
              "css=\"a: b;\" /><A css=\"c: d;\" /></>;",
     .options = kPlain,
     .readable = "import styled from \"styled-components\";\nconst A = f(), B = g();\nvar _StyledA "
                 "= styled(A)`c: d;`;\nvar _StyledB = styled(B)`a: b;`;\nconst X = "
                 "<><_StyledB/><_StyledA/></>;\n",
     .minified =
         "import styled from\"styled-components\";const A=f(),B=g();var _StyledA=styled(A)`c: "
         "d;`;var _StyledB=styled(B)`a: b;`;const X=<><_StyledB/><_StyledA/></>;"},
    // Imported, exported or declared components: after the items, by name, before DOM tags.
    {.input = "import styled from \"styled-components\";\nimport Beta from \"./beta\";\nexport "
              "const Box = f();\nfunction Alpha() {}\nclass BoxItem {}\nconst X = <><p css=\"x: "
              "y;\" /><BoxItem css=\"a: b;\" /><Beta css=\"c: d;\" /><Box css=\"e: f;\" /><Alpha "
              "css=\"g: h;\" /></>;",
     .options = kPlain,
     .readable = "import styled from \"styled-components\";\nimport Beta from \"./beta\";\nexport "
                 "const Box = f();\nfunction Alpha() {}\nclass BoxItem {\n}\nconst X = "
                 "<><_StyledP/><_StyledBoxItem/><_StyledBeta/><_StyledBox/><_StyledAlpha/></"
                 ">;\nvar _StyledAlpha = styled(Alpha)`g: h;`;\nvar _StyledBeta = styled(Beta)`c: "
                 "d;`;\nvar _StyledBox = styled(Box)`e: f;`;\nvar _StyledBoxItem = "
                 "styled(BoxItem)`a: b;`;\nvar _StyledP = styled(\"p\")`x: y;`;\n",
     .minified = "import styled from\"styled-components\";import Beta from\"./beta\";export const "
                 "Box=f();function Alpha(){}class BoxItem{}const "
                 "X=<><_StyledP/><_StyledBoxItem/><_StyledBeta/><_StyledBox/><_StyledAlpha/></"
                 ">;var _StyledAlpha=styled(Alpha)`g: h;`;var _StyledBeta=styled(Beta)`c: d;`;var "
                 "_StyledBox=styled(Box)`e: f;`;var _StyledBoxItem=styled(BoxItem)`a: b;`;var "
                 "_StyledP=styled(\"p\")`x: y;`;"},
    // A component bound in a function stays as written: a declaration at module level could not see
    // it.
    {.input =
         "import styled from \"styled-components\";\nfunction App({ motion }) { const Inner = f(); "
         "return <><Inner css=\"a: b;\" /><motion.div css=\"c: d;\" /><div css=\"e: f;\" /></>; }",
     .options = kPlain,
     .readable = "import styled from \"styled-components\";\nfunction App({ motion }) {\n    const "
                 "Inner = f();\n    return <><Inner css=\"a: b;\"/><motion.div css=\"c: "
                 "d;\"/><_StyledDiv/></>;\n}\nvar _StyledDiv = styled(\"div\")`e: f;`;\n",
     .minified = "import styled from\"styled-components\";function App({motion}){const "
                 "Inner=f();return<><Inner css=\"a: b;\"/><motion.div css=\"c: "
                 "d;\"/><_StyledDiv/></>}var _StyledDiv=styled(\"div\")`e: f;`;"},
    // Member names.
    {.input = "import styled from \"styled-components\";\nconst X = <motion.div css=\"a: b;\" />;",
     .options = kPlain,
     .readable = "import styled from \"styled-components\";\nconst X = <_StyledMotionDiv/>;\nvar "
                 "_StyledMotionDiv = styled(motion.div)`a: b;`;\n",
     .minified = "import styled from\"styled-components\";const X=<_StyledMotionDiv/>;var "
                 "_StyledMotionDiv=styled(motion.div)`a: b;`;"},
    // Template values: locals move, functions, literals and top-level chains stay.
    {.input = "import styled from \"styled-components\";\nimport theme from \"./theme\";\nfunction "
              "App({ color, key }) { return <div css={`a: ${color}; b: ${(q) => q.x}; c: ${1}; d: "
              "${theme.colors.primary}; e: ${theme[key]}; f: ${theme.fn(color)};`} />; }",
     .options = kPlain,
     .readable = "import styled from \"styled-components\";\nimport theme from "
                 "\"./theme\";\nfunction App({ color, key }) {\n    return <_StyledDiv "
                 "$_css={color} $_css2={theme[key]} $_css3={theme.fn(color)}/>;\n}\nvar _StyledDiv "
                 "= styled(\"div\")`a: ${(p)=>p.$_css}; b: ${(q)=>q.x}; c: ${1}; d: "
                 "${theme.colors.primary}; e: ${(p)=>p.$_css2}; f: ${(p)=>p.$_css3};`;\n",
     .minified =
         "import styled from\"styled-components\";import theme from\"./theme\";function "
         "App({color,key}){return<_StyledDiv $_css={color} $_css2={theme[key]} "
         "$_css3={theme.fn(color)}/>}var _StyledDiv=styled(\"div\")`a: ${p=>p.$_css}; b: "
         "${q=>q.x}; c: ${1}; d: ${theme.colors.primary}; e: ${p=>p.$_css2}; f: ${p=>p.$_css3};`;"},
    // Object values: locals, spreads and computed keys move; nested objects are rewritten in place.
    {.input = "import styled from \"styled-components\";\nfunction App({ c, rest, k, theme }) { "
              "return <div css={{ color: c, ...rest, [k]: 1, a: { b: c }, d: theme.primary, e: "
              "\"x\", c }} />; }",
     .options = kPlain,
     .readable =
         "import styled from \"styled-components\";\nfunction App({ c, rest, k, theme }) {\n    "
         "return <_StyledDiv $_css={c} $_css2={rest} $_css3={k} $_css4={c} $_css5={theme.primary} "
         "$_css6={c}/>;\n}\nvar _StyledDiv = styled(\"div\")((p)=>({\n        color: p.$_css,\n    "
         "    ...p.$_css2,\n        [p.$_css3]: 1,\n        a: {\n            b: p.$_css4\n        "
         "},\n        d: p.$_css5,\n        e: \"x\",\n        c: p.$_css6\n    }));\n",
     .minified =
         "import styled from\"styled-components\";function App({c,rest,k,theme}){return<_StyledDiv "
         "$_css={c} $_css2={rest} $_css3={k} $_css4={c} $_css5={theme.primary} $_css6={c}/>}var "
         "_StyledDiv=styled(\"div\")(p=>({color:p.$_css,...p.$_css2,[p.$_css3]:1,a:{b:p.$_css4},d:"
         "p.$_css5,e:\"x\",c:p.$_css6}));"},
    // An object with nothing to move stays an object.
    {.input = "import styled from \"styled-components\";\nconst X = <div css={{ color: \"red\", "
              "...{ margin: 0 } }} />;",
     .options = kPlain,
     .readable =
         "import styled from \"styled-components\";\nconst X = <_StyledDiv/>;\nvar _StyledDiv = "
         "styled(\"div\")({\n    color: \"red\",\n    ...{\n        margin: 0\n    }\n});\n",
     .minified = "import styled from\"styled-components\";const X=<_StyledDiv/>;var "
                 "_StyledDiv=styled(\"div\")({color:\"red\",...{margin:0}});"},
    // A css tagged template gives its template; any other expression is interpolated.
    {.input = "import styled, { css } from \"styled-components\";\nconst styles = css`a: "
              "b;`;\nfunction App({ local }) { return <><div css={css`c: ${local};`} /><p "
              "css={styles} /><i css={local} /></>; }",
     .options = kPlain,
     .readable =
         "import styled, { css } from \"styled-components\";\nconst styles = css`a: b;`;\nfunction "
         "App({ local }) {\n    return <><_StyledDiv $_css={local}/><_StyledP/><_StyledI "
         "$_css2={local}/></>;\n}\nvar _StyledDiv = styled(\"div\")`c: ${(p)=>p.$_css};`;\nvar "
         "_StyledP = styled(\"p\")`${styles}`;\nvar _StyledI = styled(\"i\")`${(p)=>p.$_css2}`;\n",
     .minified = "import styled,{css}from\"styled-components\";const styles=css`a: b;`;function "
                 "App({local}){return<><_StyledDiv $_css={local}/><_StyledP/><_StyledI "
                 "$_css2={local}/></>}var _StyledDiv=styled(\"div\")`c: ${p=>p.$_css};`;var "
                 "_StyledP=styled(\"p\")`${styles}`;var _StyledI=styled(\"i\")`${p=>p.$_css2}`;"},
    // Inner elements go first.
    {.input = "import styled from \"styled-components\";\nconst X = <div css=\"a: b;\"><span "
              "css=\"c: d;\" /></div>;",
     .options = kPlain,
     .readable = "import styled from \"styled-components\";\nconst X = "
                 "<_StyledDiv><_StyledSpan/></_StyledDiv>;\nvar _StyledSpan = styled(\"span\")`c: "
                 "d;`;\nvar _StyledDiv = styled(\"div\")`a: b;`;\n",
     .minified = "import styled from\"styled-components\";const "
                 "X=<_StyledDiv><_StyledSpan/></_StyledDiv>;var _StyledSpan=styled(\"span\")`c: "
                 "d;`;var _StyledDiv=styled(\"div\")`a: b;`;"},
    // Directives stay first.
    {.input = "\"use client\";\nconst X = <div css=\"a: b;\" />;\nexport default X;",
     .options = kPlain,
     .readable = "\"use client\";\nimport _styled from \"styled-components\";\nconst X = "
                 "<_StyledDiv/>;\nexport default X;\nvar _StyledDiv = _styled(\"div\")`a: b;`;\n",
     .minified = "\"use client\";import _styled from\"styled-components\";const "
                 "X=<_StyledDiv/>;export default X;var _StyledDiv=_styled(\"div\")`a: b;`;"},
    // Without a css attribute nothing changes.
    {.input = "import styled from \"styled-components\";\nconst X = <div className=\"a\" />;",
     .options = kPlain,
     .readable = "import styled from \"styled-components\";\nconst X = <div className=\"a\"/>;\n",
     .minified = "import styled from\"styled-components\";const X=<div className=\"a\"/>;"},
    // With the whole chain the generated components are minified, named and transpiled.
    {.input = "const X = <div css=\"\n  color: red;\n\" />;\nexport default X;",
     .options = kDefaults,
     .readable =
         "import _styled from \"styled-components\";\nconst X = <_StyledDiv/>;\nexport default "
         "X;\nvar _StyledDiv = _styled(\"div\").withConfig({\n    displayName: "
         "\"Header___StyledDiv\",\n    componentId: \"sc-1234-0\"\n})([\n    `color:red;`\n]);\n",
     .minified =
         "import _styled from\"styled-components\";const X=<_StyledDiv/>;export default X;var "
         "_StyledDiv=_styled(\"div\").withConfig({displayName:\"Header___StyledDiv\",componentId:"
         "\"sc-1234-0\"})([`color:red;`]);"},
};
// These inputs contain JSX, which parses only because jsx_harness switches it on in the syntax
// options. The rows also run the steps that follow the css prop, even where the options turn them
// off, so the last row can check the hand-over: the import added for _styled has to be known to
// the later steps, or the generated component would get no name, no id and no converted template.
TEST(StyledComponents, CssProp) {
  run_rows(kCssPropRows);
}

}  // namespace
}  // namespace quarn::styled_components::testing
