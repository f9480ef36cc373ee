// The three React utility passes under the pass harness: the resolver before,
// hygiene and the fixer after, both print styles read back.
#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"
#include "quarn/plugins/react_utils.h"

namespace quarn::plugins {
namespace {

using ast::testing::NoOptions;
using ast::testing::PassRow;

ast::testing::Harness jsx() {
  EsSyntax es;
  es.jsx = true;
  return ast::testing::Harness{.syntax = Syntax::make_es(es)};
}

TEST(AutoImportReact, Table) {
  const PassRow<> rows[] = {
      {.input = "<div/>;",
       .readable = "import React from \"react\";\n<div/>;\n",
       .minified = "import React from\"react\";<div/>;"},
      {.input = "import { useState } from 'react'; React.x;",
       .readable = "import React from \"react\";\nimport { useState } from 'react';\nReact.x;\n",
       .minified = "import React from\"react\";import{useState}from\"react\";React.x;"},
      {.input = "import R from 'react'; React;",
       .readable = "import R from 'react';\nReact;\n",
       .minified = "import R from\"react\";React;"},
  };
  ast::testing::run_pass_table(jsx(), rows, [](const NoOptions&) {
    return AutoImportReact(ast::testing::row_context().top_level_mark);
  });
}

TEST(RemoveEffect, Table) {
  const PassRow<> rows[] = {
      {.input = "import React, { useEffect as e } from 'react'; function A() { e(f); "
                "React.useEffect(g); { e(h); } return 1; }",
       .readable = "import React, { useEffect as e } from 'react';\nfunction A() {\n    {}\n    "
                   "return 1;\n}\n",
       .minified = "import React,{useEffect as e}from\"react\";function A(){{}return 1}"},
      {.input = "import { useEffect } from 'react'; useEffect(f); if (x) useEffect(g);",
       .readable = "import { useEffect } from 'react';\nuseEffect(f);\nif (x) useEffect(g);\n",
       .minified = "import{useEffect}from\"react\";useEffect(f);if(x)useEffect(g);"},
  };
  ast::testing::run_pass_table(jsx(), rows, [](const NoOptions&) {
    return RemoveEffect(ast::testing::row_context().top_level_mark);
  });
}

TEST(PropTypesRemover, UnsafeWrapTable) {
  const PassRow<> rows[] = {
      {.input = "class A extends Component { static propTypes = { a: 1 }; render() {} }",
       .readable = "class A extends Component {\n    render() {}\n}\nprocess.env.NODE_ENV !== "
                   "\"production\" ? A.propTypes = {\n    a: 1\n} : void 0;\n",
       .minified = "class A extends Component{render(){}}process.env.NODE_ENV!==\"production\"?"
                   "A.propTypes={a:1}:void 0;"},
      // A component declared inside a function body is not collected.
      {.input = "function B() { if (x) { const C = () => <i/>; C.propTypes = {}; } return <b/>; } "
                "B.propTypes = {};",
       .readable = "function B() {\n    if (x) {\n        const C = ()=><i/>;\n        "
                   "C.propTypes = {};\n    }\n    return <b/>;\n}\nprocess.env.NODE_ENV !== "
                   "\"production\" ? B.propTypes = {} : void 0;\n",
       .minified = "function B(){if(x){const C=()=><i/>;C.propTypes={}}return<b/>}"
                   "process.env.NODE_ENV!==\"production\"?B.propTypes={}:void 0;"},
  };
  auto options = std::make_shared<RemovePropTypesOptions>();
  options->mode = PropTypesMode::UnsafeWrap;
  options->remove_import = false;
  ast::testing::run_pass_table(jsx(), rows, [&](const NoOptions&) {
    return remove_prop_types_new(options, SingleThreadedComments()).value();
  });
}

}  // namespace
}  // namespace quarn::plugins
