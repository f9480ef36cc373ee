// The emotion transform through the pass-test harness (shapes, labels,
// targets, the import map), and its text helpers on their own.
#include <gtest/gtest.h>

#include "quarn/common/base64.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/compiler_base/records.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/testing/harness.h"
#include "quarn/emotion/emotion.h"
#include "quarn/sourcemap/sourcemap.h"

namespace quarn::emotion {
namespace {

using ast::testing::Harness;
using ast::testing::PassRow;

// One row's settings for make_pass. A row that names no options runs with these defaults.
struct Opts {
  bool auto_label = false;
  const char* format = nullptr;
  const char* path = "src/components/Card.jsx";
  // Written in base 36 inside each target, between "e" and the running count: 35 gives "ez0" and
  // "ez1", 36 gives "e100" and "e101".
  uint32_t hash = 35;
  // JSON text of a whole options object with an "importMap" key; null sets no import map.
  const char* import_map = nullptr;  // {package, export, canonical package, canonical export}
};

// Sets just the options the row asks for, so the others keep their defaults. The checks are EXPECT
// because ASSERT returns without a value, which a function with a result cannot do.
EmotionPass make_pass(const Opts& o) {
  EmotionOptions options;
  if (o.auto_label) options.auto_label = true;
  if (o.format) options.label_format = o.format;
  if (o.import_map) {
    auto read = options::read_emotion_options(o.import_map);
    EXPECT_TRUE(read.is_ok()) << o.import_map;
    if (read) options.import_map = read.value().import_map;
  }
  auto pass = EmotionPass::make(options, o.path, o.hash, nullptr, std::nullopt);
  EXPECT_TRUE(pass.is_ok());
  return std::move(*pass.value());
}

Harness jsx_harness() {
  Harness h;
  EsSyntax es;
  es.jsx = true;
  h.syntax = Syntax::make_es(es);
  return h;
}

// A css or keyframes label is an extra last argument; a styled label sits in the options object
// beside the target. When the last piece of CSS does not end in a semicolon the label brings one:
// "color:red" is followed by ";label:a;", but ";" by "label:title;".
TEST(EmotionPass, CallShapes) {
  const Opts label{.auto_label = true};
  const PassRow<Opts> rows[] = {
      // T1: the template becomes a call of minified pieces and its expressions.
      {.input = "import { css } from '@emotion/react'; const a = css`\n  color: red;\n`;",
       .readable = "import { css } from '@emotion/react';\nconst a = css(\"color:red;\");\n",
       .minified = "import{css}from\"@emotion/react\";const a=css(\"color:red;\");"},
      {.input = "import { css } from '@emotion/react'; const title = css`color: ${c};`;",
       .options = label,
       .readable = "import { css } from '@emotion/react';\n"
                   "const title = css(\"color:\", c, \";\", \"label:title;\");\n",
       .minified = "import{css}from\"@emotion/react\";const title=css(\"color:\",c,\";\","
                   "\"label:title;\");"},
      // CSS that ends without a semicolon does not run into the label.
      {.input = "import { css } from '@emotion/react'; const a = css`color: red`;",
       .options = label,
       .readable = "import { css } from '@emotion/react';\n"
                   "const a = css(\"color:red\", \";label:a;\");\n",
       .minified = "import{css}from\"@emotion/react\";const a=css(\"color:red\",\";label:a;\");"},
      // C1: the call keeps its arguments and gets the prefixed label.
      {.input = "import { css } from '@emotion/react'; const title = css({ color: 'red' });",
       .options = label,
       .readable = "import { css } from '@emotion/react';\n"
                   "const title = css({\n    color: 'red'\n}, \"label:title;\");\n",
       .minified = "import{css}from\"@emotion/react\";const title=css({color:\"red\"},"
                   "\"label:title;\");"},
      // A default import of @emotion/css is a css function too.
      {.input = "import css from '@emotion/css'; const a = css`a:b`;",
       .readable = "import css from '@emotion/css';\nconst a = css(\"a:b\");\n",
       .minified = "import css from\"@emotion/css\";const a=css(\"a:b\");"},
      // T3 and C2: styled.div, targets counted per file.
      {.input = "import styled from '@emotion/styled'; const Box = styled.div`color: red;`; "
                "const Row = styled.span({ a: 1 });",
       .options = label,
       .readable = "import styled from '@emotion/styled';\n"
                   "const Box = styled(\"div\", {\n    target: \"ez0\",\n    label: \"Box\"\n"
                   "})(\"color:red;\");\n"
                   "const Row = styled(\"span\", {\n    target: \"ez1\",\n    label: \"Row\"\n"
                   "})({\n    a: 1\n});\n",
       .minified = "import styled from\"@emotion/styled\";const Box=styled(\"div\",{target:\"ez0\","
                   "label:\"Box\"})(\"color:red;\");const Row=styled(\"span\",{target:\"ez1\","
                   "label:\"Row\"})({a:1});"},
      // T2 and the options rule: an object, a variable, a call.
      {.input = "import styled from '@emotion/styled'; const A = styled(B, { s })`x:y`; "
                "const C = styled(B, opts)`x:y`; const D = styled(B, make())`x:y`;",
       .options = {.hash = 36},
       .readable = "import styled from '@emotion/styled';\n"
                   "const A = styled(B, {\n    s,\n    target: \"e100\"\n})(\"x:y\");\n"
                   "const C = styled(B, opts, {\n    target: \"e101\"\n})(\"x:y\");\n"
                   "const D = styled(B, {\n    target: \"e102\",\n    ...make()\n})(\"x:y\");\n",
       .minified = "import styled from\"@emotion/styled\";const A=styled(B,{s,target:\"e100\"})("
                   "\"x:y\");const C=styled(B,opts,{target:\"e101\"})(\"x:y\");const D=styled(B,"
                   "{target:\"e102\",...make()})(\"x:y\");"},
      // C3: styled(Component)(...).
      {.input = "import styled from '@emotion/styled'; const A = styled(B)({ a: 1 });",
       .options = label,
       .readable = "import styled from '@emotion/styled';\n"
                   "const A = styled(B, {\n    target: \"ez0\",\n    label: \"A\"\n})({\n"
                   "    a: 1\n});\n",
       .minified = "import styled from\"@emotion/styled\";const A=styled(B,{target:\"ez0\","
                   "label:\"A\"})({a:1});"},
      // T4 and C2n: the namespace's css and keyframes, prefixed labels.
      {.input = "import * as E from '@emotion/react'; const k = E.keyframes`from{a:b}`; "
                "const c = E.css({});",
       .options = label,
       .readable = "import * as E from '@emotion/react';\n"
                   "const k = E.keyframes(\"from{a:b}\", \";label:k;\");\n"
                   "const c = E.css({}, \"label:c;\");\n",
       .minified = "import*as E from\"@emotion/react\";const k=E.keyframes(\"from{a:b}\","
                   "\";label:k;\");const c=E.css({},\"label:c;\");"},
  };
  // Targets start again at 0 in each row (two of the labelled rows begin with "ez0"), so the count
  // must not outlive one run of the pass.
  ast::testing::run_pass_table(Harness{}, rows, make_pass);
}

// A template that was not reached is expected back as css`...`, while one that was reached becomes
// a css(...) call, so the printed text tells the two apart.
TEST(EmotionPass, WhatIsVisited) {
  // In the first row `a` takes no target, so `b` is counted as "ez0" and `c` as "ez1". In the last
  // row nothing is tracked yet when the template is met, and it stays as it is.
  const PassRow<Opts> rows[] = {
      // Interpolations of css and styled.div templates are not visited; those
      // of styled(Component) templates are.
      {.input =
           "import { css } from '@emotion/react'; import styled from '@emotion/styled';"
           "a = css`x:${css`y:z`}`; b = styled.p`x:${css`y:z`}`; c = styled(B)`x:${css`y:z`}`;",
       .readable = "import { css } from '@emotion/react';\nimport styled from '@emotion/styled';\n"
                   "a = css(\"x:\", css`y:z`);\n"
                   "b = styled(\"p\", {\n    target: \"ez0\"\n})(\"x:\", css`y:z`);\n"
                   "c = styled(B, {\n    target: \"ez1\"\n})(\"x:\", css(\"y:z\"));\n",
       .minified = "import{css}from\"@emotion/react\";import styled from\"@emotion/styled\";"
                   "a=css(\"x:\",css`y:z`);b=styled(\"p\",{target:\"ez0\"})(\"x:\",css`y:z`);"
                   "c=styled(B,{target:\"ez1\"})(\"x:\",css(\"y:z\"));"},
      // An untracked member callee is not visited; an untracked function is.
      {.input = "import { css } from '@emotion/react'; o.f(css`a:b`); f(css`a:b`);",
       .readable = "import { css } from '@emotion/react';\no.f(css`a:b`);\nf(css(\"a:b\"));\n",
       .minified = "import{css}from\"@emotion/react\";o.f(css`a:b`);f(css(\"a:b\"));"},
      // Without tracked imports no call is entered.
      {.input = "f(css`a:b`);", .readable = "f(css`a:b`);\n", .minified = "f(css`a:b`);"},
      // A shadowing local, a type-only import, a use before the import.
      {.input = "import { css } from '@emotion/react'; function g(css) { return css`a:b`; }",
       .readable = "import { css } from '@emotion/react';\nfunction g(css) {\n"
                   "    return css`a:b`;\n}\n",
       .minified = "import{css}from\"@emotion/react\";function g(css){return css`a:b`}"},
      {.input = "const a = css`a:b`; import { css } from '@emotion/react';",
       .readable = "const a = css`a:b`;\nimport { css } from '@emotion/react';\n",
       .minified = "const a=css`a:b`;import{css}from\"@emotion/react\";"},
  };
  ast::testing::run_pass_table(Harness{}, rows, make_pass);
  // A type-only import binds nothing at run time.
  const PassRow<Opts> typed[] = {
      {.input = "import type { css } from '@emotion/react'; const a = css`a:b`;",
       .readable = "import type { css } from '@emotion/react';\nconst a = css`a:b`;\n",
       .minified = "import type{css}from\"@emotion/react\";const a=css`a:b`;"},
  };
  // `import type` is TypeScript syntax, so these rows need a harness of their own.
  Harness ts;
  ts.syntax = Syntax::make_ts(TsSyntax{});
  ast::testing::run_pass_table(ts, typed, make_pass);
}

// The nearest name wins: css inside `const a = function b()` is labelled b, not a. A method gives
// the name of its class, so m() in class K yields K, while a class property gives its own. A
// computed key or a bare statement has no name, and the call then gets an empty string as its
// label argument.
TEST(EmotionPass, LabelContexts) {
  const Opts label{.auto_label = true};
  // In the second row the file's stem is the byte 0xff, which is not valid UTF-8, so [filename]
  // stays in the label. Its brackets survive because cleaning applies to the parts put in, as with
  // "my key.name", and not to the finished label. A call without a name gets "" there too, despite
  // the fixed text in the format.
  const PassRow<Opts> rows[] = {
      {.input =
           "import { css } from '@emotion/react'; const a = function b() { return css({}); };"
           "class K { m() { return css({}); } p = css({}); } const o = { 'my key.name': css({}),"
           " [k]: css({}) }; css({});",
       .options = label,
       .readable = "import { css } from '@emotion/react';\n"
                   "const a = function b() {\n    return css({}, \"label:b;\");\n};\n"
                   "class K {\n    m() {\n        return css({}, \"label:K;\");\n    }\n"
                   "    p = css({}, \"label:p;\");\n}\n"
                   "const o = {\n    'my key.name': css({}, \"label:my-key-name;\"),\n"
                   "    [k]: css({}, \"\")\n};\ncss({}, \"\");\n",
       .minified = "import{css}from\"@emotion/react\";const a=function b(){return css({},"
                   "\"label:b;\")};class K{m(){return css({},\"label:K;\")}p=css({},\"label:p;\")}"
                   "const o={\"my key.name\":css({},\"label:my-key-name;\"),[k]:css({},\"\")};"
                   "css({},\"\");"},
      // A stem that is not text keeps its placeholder; no context, no label.
      {.input = "import { css } from '@emotion/react'; css({}); const t = css({});",
       .options = {.auto_label = true, .format = "[filename]-fixed-[local]", .path = "a/\xff.js"},
       .readable = "import { css } from '@emotion/react';\ncss({}, \"\");\n"
                   "const t = css({}, \"label:[filename]-fixed-t;\");\n",
       .minified = "import{css}from\"@emotion/react\";css({},\"\");const t=css({},"
                   "\"label:[filename]-fixed-t;\");"},
      {.input = "import { css } from '@emotion/react'; const title = css({});",
       .options = {.auto_label = true, .format = "[dirname]-[filename]-[local]"},
       .readable = "import { css } from '@emotion/react';\n"
                   "const title = css({}, \"label:components-Card-title;\");\n",
       .minified = "import{css}from\"@emotion/react\";const title=css({},"
                   "\"label:components-Card-title;\");"},
  };
  ast::testing::run_pass_table(Harness{}, rows, make_pass);
}

// The styles value of a Global element becomes an array: an expression or a string is wrapped as
// its single item, and a value that is already an array, as in `z`, is not wrapped twice.
TEST(EmotionPass, GlobalStyles) {
  // Labels are switched on, yet css inside styles gets no label argument here, not even the empty
  // one that E.css gets in the next table.
  const PassRow<Opts> rows[] = {
      {.input = "import { Global, css } from '@emotion/react';"
                "x = <Global styles={css`a:b`} />; y = <Global styles=\"a{b:c}\" />;"
                "z = <Global styles={[s]} />;",
       .options = {.auto_label = true},
       .readable = "import { Global, css } from '@emotion/react';\n"
                   "x = <Global styles={[\n    css(\"a:b\")\n]}/>;\n"
                   "y = <Global styles={[\n    \"a{b:c}\"\n]}/>;\n"
                   "z = <Global styles={[\n    s\n]}/>;\n",
       .minified = "import{Global,css}from\"@emotion/react\";x=<Global styles={[css(\"a:b\")]}/>;"
                   "y=<Global styles={[\"a{b:c}\"]}/>;z=<Global styles={[s]}/>;"},
  };
  const PassRow<Opts> more[] = {
      // T4 ignores global styles; the label context of an assignment is none.
      {.input = "import * as E from '@emotion/react'; x = <E.Global styles={E.css`a:b`} />;",
       .options = {.auto_label = true},
       .readable = "import * as E from '@emotion/react';\n"
                   "x = <E.Global styles={[\n    E.css(\"a:b\", \"\")\n]}/>;\n",
       .minified = "import*as E from\"@emotion/react\";x=<E.Global styles={[E.css(\"a:b\","
                   "\"\")]}/>;"},
      // Only the first styles attribute with a value counts; an element value stops it.
      {.input = "import { Global } from '@emotion/react'; x = <Global styles styles=<a/> />;",
       .readable = "import { Global } from '@emotion/react';\nx = <Global styles styles=<a/>/>;\n",
       .minified = "import{Global}from\"@emotion/react\";x=<Global styles styles=<a/>/>;"},
  };
  ast::testing::run_pass_table(jsx_harness(), rows, make_pass);
  ast::testing::run_pass_table(jsx_harness(), more, make_pass);
}

// Each map entry gives a package and one of its exports, then the canonical package and export
// whose handling it borrows.
TEST(EmotionPass, ImportMap) {
  // The first row maps one named export, so the default import `d` stays a plain template. In the
  // second the canonical package is @emotion/css, which makes the default import a css function as
  // well, although the key is "c". The third maps the default export itself; its empty template
  // adds no argument, which leaves the final `()` bare.
  const PassRow<Opts> rows[] = {
      {.input = "import { myCss } from 'my-lib'; import d from 'my-lib'; a = myCss`a:b`; b = d`a`;",
       .options =
           {.import_map =
                R"({"importMap":{"my-lib":{"myCss":{"canonicalImport":["@emotion/react","css"]}}}})"},
       .readable = "import { myCss } from 'my-lib';\nimport d from 'my-lib';\n"
                   "a = myCss(\"a:b\");\nb = d`a`;\n",
       .minified = "import{myCss}from\"my-lib\";import d from\"my-lib\";a=myCss(\"a:b\");b=d`a`;"},
      {.input = "import c from 'ui'; const a = c`a:b`;",
       .options = {.import_map =
                       R"({"importMap":{"ui":{"c":{"canonicalImport":["@emotion/css","css"]}}}})"},
       .readable = "import c from 'ui';\nconst a = c(\"a:b\");\n",
       .minified = "import c from\"ui\";const a=c(\"a:b\");"},
      {.input = "import s from 'ui'; const A = s.div``;",
       .options =
           {.import_map =
                R"({"importMap":{"ui":{"default":{"canonicalImport":["@emotion/styled","default"]}}}})"},
       .readable = "import s from 'ui';\nconst A = s(\"div\", {\n    target: \"ez0\"\n})();\n",
       .minified = "import s from\"ui\";const A=s(\"div\",{target:\"ez0\"})();"},
  };
  ast::testing::run_pass_table(Harness{}, rows, make_pass);
}

TEST(EmotionImportMap, ExpansionAndItsErrors) {
  // Returns the expansion's own result, so callers can check success and failure alike. JSON that
  // cannot be read fails the test here, apart from the expansion errors.
  auto expand = [](const char* json) {
    auto read = options::read_emotion_options(json);
    EXPECT_TRUE(read.is_ok()) << json;
    return emotion_expand_import_map(read.value().import_map, builtin_packages());
  };
  EXPECT_EQ(builtin_packages().size(), 5u);
  auto none = expand("{}");
  ASSERT_TRUE(none.is_ok());
  EXPECT_EQ(none.value().size(), 5u);

  auto css = expand(R"({"importMap":{"l":{"c":{"canonicalImport":["@emotion/css","css"]},)"
                    R"("j":{"canonicalImport":["@emotion/react","jsx"]}}}})");
  ASSERT_TRUE(css.is_ok());
  // Two mapped exports of one package make a single new entry after the built-in ones: 5 + 1 = 6.
  ASSERT_EQ(css.value().size(), 6u);
  const PackageEntry& added = css.value().back();
  EXPECT_EQ(added.package, "l");
  // `j` is dropped without an error: jsx is accepted as an export of @emotion/react but gets no
  // style kind. The ASSERT stops the test before exports[0] is read from an empty list.
  ASSERT_EQ(added.exports.size(), 1u);
  EXPECT_EQ(added.exports[0].name, "c");
  EXPECT_EQ(added.exports[0].kind, StyleKind::Css);
  EXPECT_EQ(added.default_kind, StyleKind::Css);

  auto react = expand(R"({"importMap":{"l":{"c":{"canonicalImport":["@emotion/react","css"]}}}})");
  ASSERT_TRUE(react.is_ok());
  EXPECT_FALSE(react.value().back().default_kind.has_value());

  // Three ways to fail: a default export that @emotion/react lacks, a named export it lacks, and a
  // package that is not built in. The messages name the canonical package and export, not `l` and
  // `c`.
  struct Failure {
    const char* json;
    const char* message;
  } failures[] = {
      {R"({"importMap":{"l":{"c":{"canonicalImport":["@emotion/react","default"]}}}})",
       "failed to find export 'default' from package '@emotion/react'"},
      {R"({"importMap":{"l":{"c":{"canonicalImport":["@emotion/react","nope"]}}}})",
       "failed to find export 'nope' from package '@emotion/react'"},
      {R"({"importMap":{"l":{"c":{"canonicalImport":["other","css"]}}}})",
       "There is no transformer for the export 'css' in 'other'"},
  };
  for (const Failure& f : failures) {
    auto r = expand(f.json);
    ASSERT_FALSE(r.is_ok()) << f.json;
    EXPECT_EQ(r.error(), f.message);
  }
}

TEST(EmotionText, TemplatePieces) {
  // `first` and `last` tell whether the piece opens or closes the template. Those outer edges are
  // trimmed, but beside an expression a space may separate two values, so " solid " keeps both of
  // its spaces.
  struct Case {
    const char* raw;
    bool first, last;
    const char* out;
  } cases[] = {
      {"\n  color: red;\n", true, true, "color:red;"},
      {" solid ", false, false, " solid "},
      {"a: b; // note\nc: d;", true, true, "a:b;c:d;"},
      {"background: url(http://x/y.png);", true, true, "background:url(http://x/y.png);"},
      {"content: \"//\";", true, true, "content:\"//\";"},
      {"  a , b  {  c : d  }  ", true, true, "a,b{c:d}"},
      {"\n  x\n", false, false, "  x"},
  };
  // "//" starts a comment in "a: b; // note" but not inside url(...) or quotes. In the last case
  // the line breaks go while the indent stays, as neither edge is an outer one.
  for (const Case& c : cases) EXPECT_EQ(minify_quasi_text(c.raw, c.first, c.last), c.out) << c.raw;
}

// Pieces and expressions become call arguments in turn, with empty pieces left out.
TEST(EmotionText, TemplateArguments) {
  ast::Arena arena;
  ast::ArenaScope scope(arena);
  namespace b = ast::build;
  // Builds a template from raw pieces and a number of expressions named e0, e1 and so on. A
  // template has one more piece than expressions, and callers must keep to this: three pieces go
  // with 2, one with 0.
  auto tpl_of = [](std::vector<const char*> raws, int exprs) {
    ast::Tpl t = b::tpl();
    for (size_t i = 0; i < raws.size(); ++i)
      t.quasis.push_back(b::tpl_element(Atom(raws[i]), {.tail = i + 1 == raws.size()}));
    for (int i = 0; i < exprs; ++i)
      t.exprs.push_back(ast::Box<ast::Expr>::make(b::expr_ident(Atom("e" + std::to_string(i)))));
    return t;
  };
  // Flattens arguments to strings that can be compared: an identifier becomes "$" and its name,
  // and anything else must be a string literal. The "$" keeps the expression e0 apart from a
  // literal with the text "e0".
  auto texts = [](ast::Vec<ast::ExprOrSpread> args) {
    std::vector<std::string> out;
    for (const ast::ExprOrSpread& a : args) {
      if (const ast::Ident* id = a.expr->get_ident())
        out.push_back("$" + id->sym.to_string());
      else
        out.push_back(a.expr->as_lit().as_str().value.to_string());
    }
    return out;
  };
  using V = std::vector<std::string>;
  ast::Tpl a = tpl_of({"", " solid ", ""}, 2);
  EXPECT_EQ(texts(create_args_from_tagged_tpl(a)), (V{"$e0", " solid ", "$e1"}));
  // A piece of nothing but spaces shrinks to one space instead of vanishing; without it the values
  // of e0 and e1 would run together.
  ast::Tpl c = tpl_of({"", "  ", ""}, 2);
  EXPECT_EQ(texts(create_args_from_tagged_tpl(c)), (V{"$e0", " ", "$e1"}));
  ast::Tpl d = tpl_of({""}, 0);
  EXPECT_EQ(texts(create_args_from_tagged_tpl(d)), V{});
  // The piece is raw template text, so its escapes are still to be resolved: \` becomes ` and \$
  // becomes $. The block comment goes although it spans a line break, and the space on each side
  // of it stays, which gives the two spaces before b. The escaped line feed at the end is trimmed
  // away.
  ast::Tpl e = tpl_of({"a: \\`\\$x\\\\n /* gone\n */ b: c;\\n"}, 0);
  // An escaped backslash before n leaves a backslash and a line feed.
  EXPECT_EQ(texts(create_args_from_tagged_tpl(e)), V{"a:`$x\\\n  b:c;"});
}

TEST(EmotionText, LabelsAndPaths) {
  EXPECT_EQ(sanitize_label_part("my key.name"), "my-key-name");
  // A run of spaces counts as one: three become a single dash.
  EXPECT_EQ(sanitize_label_part("a   b"), "a-b");
  // Other characters are replaced one by one, so "!!" gives two dashes, while underscore, dash and
  // backslash are kept.
  EXPECT_EQ(sanitize_label_part("a!!b_c-d\\e"), "a--b_c-d\\e");
  EXPECT_EQ(sanitize_label_part("[x]{y}"), "-x--y-");
  EXPECT_EQ(label_file_name("components/Card/index.tsx"), "index");
  EXPECT_EQ(label_dir_name("components/Card/index.tsx"), "Card");
  EXPECT_EQ(label_file_name("a.b.js"), "a.b");
  // A leading dot starts a name and not an extension, so nothing is cut.
  EXPECT_EQ(label_file_name(".eslintrc"), ".eslintrc");
  EXPECT_EQ(label_file_name("dir\\win.js"), "win");
  // No directory, the root and a parent step have no usable name, and each gives no value rather
  // than an empty string.
  EXPECT_EQ(label_dir_name("index.js"), std::nullopt);
  EXPECT_EQ(label_dir_name("/index.js"), std::nullopt);
  EXPECT_EQ(label_dir_name("../index.js"), std::nullopt);
  EXPECT_EQ(label_file_name(""), std::nullopt);
}

// The comment carries a source map as base64 of JSON, pointing at one place in the source. The
// test unwraps it and looks at the JSON.
TEST(EmotionText, SourceMapComment) {
  Globals globals;
  // Held in a variable because a discarded result would be destroyed at once.
  auto in_globals = GLOBALS.enter(globals);
  SourceMap cm;
  std::string text = "a\nb\n0123456789x";
  SourceFilePtr fm =
      cm.new_source_file(std::make_shared<const FileName>(FileName::real("f.js")), text);
  const std::string prefix = "/*# sourceMappingURL=data:application/json;charset=utf-8;base64,";
  auto decode = [&](BytePos pos) {
    std::optional<std::string> c = css_source_map_comment(cm, pos, "src/f.js");
    EXPECT_TRUE(c.has_value());
    if (!c) return std::string();
    EXPECT_EQ(c->substr(0, prefix.size()), prefix);
    EXPECT_EQ(c->substr(c->size() - 3), " */");
    return base64_decode(c->substr(prefix.size(), c->size() - prefix.size() - 3)).value_or("");
  };
  // The path passed in is used for "file" and "sources", not the name "f.js" the file was added
  // under. "AAAA" is four zeros: generated column, source, line and column.
  EXPECT_EQ(
      decode(fm->start_pos()),
      R"({"version":3,"file":"src/f.js","sources":["src/f.js"],"sourcesContent":["a\nb\n0123456789x"],"names":[],"mappings":"AAAA"})");
  std::string at = decode(BytePos(fm->start_pos().value + 14));
  EXPECT_NE(at.find(R"("mappings":"AAEU")"), std::string::npos) << at;
  EXPECT_EQ(css_source_map_comment(cm, BytePos(0), "f.js"), std::nullopt);
  std::string bad = decode(fm->start_pos());
  // A path that is not valid UTF-8 still gets a comment: "file" is left out, and the source is an
  // empty string, so the list keeps its one entry.
  std::optional<std::string> odd = css_source_map_comment(cm, fm->start_pos(), "\xff.js");
  ASSERT_TRUE(odd.has_value());
  std::string json =
      base64_decode(odd->substr(prefix.size(), odd->size() - prefix.size() - 3)).value_or("");
  EXPECT_EQ(json.find("\"file\""), std::string::npos);
  EXPECT_NE(json.find(R"("sources":[""])"), std::string::npos);
}

}  // namespace
}  // namespace quarn::emotion
