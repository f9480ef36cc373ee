// Per-member import rewriting: the default layout, styles, templates, name
// functions, the use test and the order of the generated imports.
#include <gtest/gtest.h>

#include "quarn/plugins/plugin_import.h"
#include "quarn/plugins/testing/support.h"
#include "quarn/template/case.h"

namespace quarn::plugins {
namespace {

using testing::Input;

// Only the library name is set, so the defaults apply: the lib directory, kebab-case file names,
// default imports and no styles. Tests change single options on top of this.
PluginImportItem ui() {
  PluginImportItem item;
  item.library_name = "ui";
  return item;
}

// Returns the printed code, or the first diagnostic behind "error: ", so failing and succeeding
// inputs can be compared in the same way. A template that does not compile must not be passed in,
// because value() follows the check directly.
std::string run(std::string_view code, std::vector<PluginImportItem> items,
                Input input = Input::Module) {
  testing::Compiled c = testing::run_plugin(
      code,
      [&](const testing::Marks&) -> std::unique_ptr<ast::VisitMut> {
        // Hands make a copy of the list, since make takes its items by value and keeps them.
        auto pass = PluginImport::make(items);
        EXPECT_TRUE(pass.is_ok());
        return std::make_unique<PluginImport>(std::move(pass).value());
      },
      input);
  EXPECT_EQ(c.failure, "") << code;
  if (!c.errors.empty()) return "error: " + c.errors[0];
  return c.code;
}

struct Row {
  const char* in;
  const char* out;
};

void check(std::initializer_list<Row> rows, const std::vector<PluginImportItem>& items,
           Input input = Input::Module) {
  // The input is added to the failure message, as the rows of a table share this one line.
  for (const Row& r : rows) EXPECT_EQ(run(r.in, items, input), r.out) << r.in;
}

// Generated imports come out in reverse order of the members, also across declarations: A and B
// from two imports give B first. The rows without a call to use() show which mentions count as
// uses: a JSX tag, an export and a computed key do, while a property name does not.
TEST(PluginImport, DefaultLayoutAndUseTest) {
  check(
      {
          {"import { Button, Input as I } from 'ui'; use(Button, I);",
           "import I from\"ui/lib/input\";import Button from\"ui/lib/button\";use(Button,I);"},
          {"import { Button } from 'ui';", ""},
          {"import 'ui';", ""},
          {"import UI, { Button } from 'ui'; use(UI, Button);",
           "import Button from\"ui/lib/button\";import UI from\"ui\";use(UI,Button);"},
          {"import * as UI from 'ui'; use(UI);", "import*as UI from\"ui\";use(UI);"},
          {"import { Button } from 'ui'; <Button />;",
           "import Button from\"ui/lib/button\";<Button/>;"},
          {"import { Button } from 'ui'; export { Button };",
           "import Button from\"ui/lib/button\";export{Button};"},
          {"import { A } from 'ui'; import { B } from 'ui'; use(A, B);",
           "import B from\"ui/lib/b\";import A from\"ui/lib/a\";use(A,B);"},
          {"import { Button } from 'ui/es'; use(Button);",
           "import{Button}from\"ui/es\";use(Button);"},
          {"'use client'; import { Button } from 'ui'; use(Button);",
           "import Button from\"ui/lib/button\";\"use client\";use(Button);"},
          {"import { DatePicker, 'a-b' as x } from 'ui'; use(DatePicker, x);",
           "import x from\"ui/lib/a-b\";import DatePicker "
           "from\"ui/lib/date-picker\";use(DatePicker,"
           "x);"},
          // A local binding of the same name elsewhere is not a use.
          {"import { Button } from 'ui'; function f(Button) { return Button; }",
           "function f(Button){return Button}"},
          {"import { Button } from 'ui'; x = { Button: 1 }.Button;", "x=({Button:1}).Button;"},
          {"import { Button } from 'ui'; x = { [Button]: 1 };",
           "import Button from\"ui/lib/button\";x={[Button]:1};"},
      },
      {ui()});
}

// A name used only as a type keeps its original import, whether it stands alone or heads a
// qualified name. `typeof Button` counts as a value use and is rewritten. An import inside a
// namespace stays as it is, because the rewrite looks only at the top-level items of the module.
TEST(PluginImport, TypeUses) {
  check(
      {
          {"import { Button } from 'ui'; let b: Button;", "import{Button}from\"ui\";let b:Button;"},
          {"import { Button } from 'ui'; let b: Button.Props;",
           "import{Button}from\"ui\";let b:Button.Props;"},
          {"import { Button } from 'ui'; let b: List<Button>;", "let b:List<Button>;"},
          {"import { Button } from 'ui'; let b: typeof Button;",
           "import Button from\"ui/lib/button\";let b:typeof Button;"},
          {"import { Button } from 'ui'; namespace N { import { X } from 'ui'; use(Button); }",
           "import Button from\"ui/lib/button\";namespace N{import{X}from\"ui\";use(Button);}"},
      },
      {ui()}, Input::TypeScript);
}

TEST(PluginImport, LayoutOptions) {
  // Shared by the cases below, so differences in their output come from the options alone. The
  // second member is renamed to show that paths follow Input while the binding stays I.
  const char* in = "import { Button, Input as I } from 'ui'; use(Button, I);";
  struct Case {
    std::function<void(PluginImportItem&)> set;
    const char* out;
  } cases[] = {
      {[](PluginImportItem& i) {
         i.style.kind = PluginImportStyle::Kind::Bool;
         i.style.flag = true;
       },
       "import\"ui/lib/input/style\";import\"ui/lib/button/style\";import I from\"ui/lib/input\";"
       "import Button from\"ui/lib/button\";use(Button,I);"},
      {[](PluginImportItem& i) {
         i.style.kind = PluginImportStyle::Kind::Bool;
         // A false flag gives the same output as having no style at all.
         i.style.flag = false;
       },
       "import I from\"ui/lib/input\";import Button from\"ui/lib/button\";use(Button,I);"},
      {[](PluginImportItem& i) { i.style.kind = PluginImportStyle::Kind::Css; },
       "import\"ui/lib/input/style/css\";import\"ui/lib/button/style/css\";import I from\"ui/lib/"
       "input\";import Button from\"ui/lib/button\";use(Button,I);"},
      {[](PluginImportItem& i) { i.transform_to_default_import = false; },
       "import{Input as I}from\"ui/lib/input\";import{Button}from\"ui/lib/button\";use(Button,I);"},
      {[](PluginImportItem& i) { i.library_directory = "es"; },
       "import I from\"ui/es/input\";import Button from\"ui/es/button\";use(Button,I);"},
      {[](PluginImportItem& i) {
         i.style.kind = PluginImportStyle::Kind::Directory;
         // The text follows the library name directly, so it has to carry the lib part itself: ui
         // + lib/theme + input.
         i.style.text = "lib/theme";
       },
       "import\"ui/lib/theme/input\";import\"ui/lib/theme/button\";import I from\"ui/lib/input\";"
       "import Button from\"ui/lib/button\";use(Button,I);"},
      {[](PluginImportItem& i) { i.ignore_es_component = {"Button"}; },
       "import I from\"ui/lib/input\";import{Button}from\"ui\";use(Button,I);"},
      {[](PluginImportItem& i) {
         // Only the style import of Button disappears; its module import is still split off.
         i.ignore_style_component = {"Button"};
         i.style.kind = PluginImportStyle::Kind::Css;
       },
       "import\"ui/lib/input/style/css\";import I from\"ui/lib/input\";import Button from\"ui/lib/"
       "button\";use(Button,I);"},
      {[](PluginImportItem& i) {
         i.custom_name = NameSource{"ui/es/{{kebabCase member}}", {}};
         i.style.kind = PluginImportStyle::Kind::Template;
         // In a style template, member holds the resolved path rather than the name. The custom
         // name turns Button into ui/es/button, and this template then gives
         // ui/es/button/index.css.
         i.style.text = "{{member}}/index.css";
       },
       "import\"ui/es/input/index.css\";import\"ui/es/button/index.css\";import I from\"ui/es/"
       "input\";import Button from\"ui/es/button\";use(Button,I);"},
      {[](PluginImportItem& i) {
         i.custom_name = NameSource{"x/{{upperCase member}}", {}};
         // The custom style name works from the member name and takes precedence over the style
         // kind: Button gives s/button, not x/BUTTON/style/css.
         i.custom_style_name = NameSource{"s/{{lowerCase member}}", {}};
         i.style.kind = PluginImportStyle::Kind::Css;
       },
       "import\"s/input\";import\"s/button\";import I from\"x/INPUT\";import Button "
       "from\"x/BUTTON\";use(Button,I);"},
  };
  for (const Case& c : cases) {
    // A fresh item for each case keeps the options of one from carrying over into the next.
    PluginImportItem item = ui();
    c.set(item);
    EXPECT_EQ(run(in, {item}), c.out);
  }
  PluginImportItem keep = ui();
  keep.camel_to_dash_component_name = false;
  EXPECT_EQ(run("import { DatePicker } from 'ui'; use(DatePicker);", {keep}),
            "import DatePicker from\"ui/lib/DatePicker\";use(DatePicker);");
  PluginImportItem ignored_unused = ui();
  // The ignore list is consulted only for members that are used, so an unused Button is removed
  // together with its declaration.
  ignored_unused.ignore_es_component = {"Button"};
  EXPECT_EQ(run("import { Button } from 'ui';", {ignored_unused}), "");
}

TEST(PluginImport, NameFunctions) {
  // Declared before the item because the name functions hold a reference to it and append to it
  // during the run.
  std::vector<std::string> calls;
  PluginImportItem item = ui();
  item.custom_name =
      NameSource{std::nullopt, [&](std::string_view m) {
                   calls.push_back("name " + std::string(m));
                   // An empty answer leaves Button in its original import, so the output still has
                   // `{Button}` from ui next to the new Input import.
                   if (m == "Button")
                     return Result<std::optional<std::string>, Error>(std::optional<std::string>());
                   return Result<std::optional<std::string>, Error>(
                       std::optional<std::string>("x/" + std::string(m)));
                 }};
  item.custom_style_name =
      NameSource{std::nullopt, [&](std::string_view m) {
                   calls.push_back("style " + std::string(m));
                   // An empty style answer suppresses the style import without affecting the
                   // module import of Input.
                   return Result<std::optional<std::string>, Error>(std::optional<std::string>());
                 }};
  EXPECT_EQ(run("import { Button, Input } from 'ui'; use(Button, Input);", {item}),
            "import Input from\"x/Input\";import{Button}from\"ui\";use(Button,Input);");
  // Members are resolved in source order, each name before its style, although the printed imports
  // are reversed. There is no "style Button", since a member without a path is never asked for a
  // style.
  EXPECT_EQ(calls, (std::vector<std::string>{"name Button", "name Input", "style Input"}));

  PluginImportItem css = ui();
  css.custom_name = NameSource{
      std::nullopt, [](std::string_view) {
        return Result<std::optional<std::string>, Error>(std::optional<std::string>("x/y"));
      }};
  // The css suffix is added to whatever path the name function answered: x/y becomes
  // x/y/style/css.
  css.style.kind = PluginImportStyle::Kind::Css;
  EXPECT_EQ(run("import { A } from 'ui'; use(A);", {css}),
            "import\"x/y/style/css\";import A from\"x/y\";use(A);");

  PluginImportItem failing = ui();
  failing.custom_name =
      NameSource{std::nullopt, [](std::string_view) {
                   // An error from a name function ends the rewrite and reaches the handler with
                   // its message, which run returns as "error: boom".
                   return Result<std::optional<std::string>, Error>(Err{Error("boom")});
                 }};
  EXPECT_EQ(run("import { A } from 'ui'; use(A);", {failing}), "error: boom");
}

TEST(PluginImport, TemplatesOfTwoItemsWithOneName) {
  // Both items build their template key from the same library name, so the later registration is
  // the one rendered. The import matches the first item, yet the path is second/A. The directory
  // has no part in it, because a template replaces the fixed layout.
  PluginImportItem first = ui(), second = ui();
  first.custom_name = NameSource{"first/{{member}}", {}};
  second.custom_name = NameSource{"second/{{member}}", {}};
  second.library_directory = "ignored";
  EXPECT_EQ(run("import { A } from 'ui'; use(A);", {first, second}),
            "import A from\"second/A\";use(A);");
  PluginImportItem bad = ui();
  // The block is never closed, so registering the template fails inside make, before there is any
  // code to visit.
  bad.custom_name = NameSource{"{{#if member}}x", {}};
  EXPECT_FALSE(PluginImport::make({bad}).is_ok());
}

// The pass overrides the script visit with an empty body, so require calls and member accesses
// stay as they are.
TEST(PluginImport, ScriptsAreLeftAlone) {
  EXPECT_EQ(run("var ui = require('ui'); use(ui.Button);", {ui()}, Input::Script),
            "var ui=require(\"ui\");use(ui.Button);");
}

// In a run of capitals, the last one starts the next word when a small letter follows:
// HTMLInputElement gives html-input-element. Digits stay with the word before them, so Button3D
// splits after the 3. Other characters only separate words and never leave a hyphen at the start,
// as $Modal shows.
TEST(KebabCase, Table) {
  const std::pair<const char*, const char*> rows[] = {
      {"DatePicker", "date-picker"},
      {"ABCInput", "abc-input"},
      {"HTMLInputElement", "html-input-element"},
      {"Input2Box", "input2-box"},
      {"Button3D", "button3-d"},
      {"iOS", "i-os"},
      {"Button", "button"},
      {"my_Button", "my-button"},
      {"$Modal", "modal"},
      {"Dat\xC3\xA9Picker", "dat-picker"},
      {"", ""},
      {"a.b-c", "a-b-c"},
  };
  for (auto [in, out] : rows) EXPECT_EQ(templates::kebab_case(in), out) << in;
}

}  // namespace
}  // namespace quarn::plugins
