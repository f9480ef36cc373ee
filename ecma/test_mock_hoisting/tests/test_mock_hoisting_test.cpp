// Mock registrations move to the top of their statement list.

#include "quarn/ecma/transforms/test_mock_hoisting.h"

#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"

namespace quarn::transforms {
namespace {

using ast::testing::Harness;
using ast::testing::NoOptions;
using ast::testing::PassRow;

// Each row gives the source and its two expected prints, so order is checked in readable and
// minified form alike.
TEST(TestMockHoisting, ModuleTable) {
  // The third row mixes all five methods with other statements and expects both groups in source
  // order. In the async function, calls under const, await or an if without braces stay, because
  // they are not expression statements of a list; the call inside the braces rises to the top of
  // that block only. Of the imports, the renamed mock is followed to m, while jest as j, the
  // default and the namespace are not. The last row pins the chain rule: jest.fn().mock() moves,
  // but obj.jest.mock() and jest['mock']('a') stay.
  const PassRow<> rows[] = {
      {.input = "import a from 'react'; jest.mock('react');",
       .readable = "jest.mock('react');\nimport a from 'react';\n",
       .minified = "jest.mock(\"react\");import a from\"react\";"},
      {.input = "'use strict'; import a from 'a'; jest.mock('a');",
       .readable = "'use strict';\njest.mock('a');\nimport a from 'a';\n",
       .minified = "\"use strict\";jest.mock(\"a\");import a from\"a\";"},
      {.input =
           "import a from 'a'; f(); jest.mock('a'); g(); jest.unmock('b'); jest.enableAutomock(); "
           "jest.disableAutomock(); jest.deepUnmock('c');",
       .readable = "jest.mock('a');\njest.unmock('b');\njest.enableAutomock();\njest."
                   "disableAutomock();\njest.deepUnmock('c');\nimport a from 'a';\nf();\ng();\n",
       .minified = "jest.mock(\"a\");jest.unmock(\"b\");jest.enableAutomock();jest.disableAutomock("
                   ");jest.deepUnmock(\"c\");import a from\"a\";f();g();"},
      {.input = "function t() { f(); jest.unmock('x'); }",
       .readable = "function t() {\n    jest.unmock('x');\n    f();\n}\n",
       .minified = "function t(){jest.unmock(\"x\");f()}"},
      {.input = "async function t() { const m = jest.mock('a'); await jest.mock('a'); if (c) "
                "jest.mock('a'); if (d) { f(); jest.mock('b'); } (jest.mock('c')); }",
       .readable = "async function t() {\n    const m = jest.mock('a');\n    await "
                   "jest.mock('a');\n    if (c) jest.mock('a');\n    if (d) {\n        "
                   "jest.mock('b');\n        f();\n    }\n    jest.mock('c');\n}\n",
       .minified =
           "async function t(){const m=jest.mock(\"a\");await "
           "jest.mock(\"a\");if(c)jest.mock(\"a\");if(d){jest.mock(\"b\");f()}jest.mock(\"c\")}"},
      {.input = "import { mock as m } from '@jest/globals'; x(); m('a');",
       .readable = "m('a');\nimport { mock as m } from '@jest/globals';\nx();\n",
       .minified = "m(\"a\");import{mock as m}from\"@jest/globals\";x();"},
      {.input = "import { jest as j } from '@jest/globals'; x(); j.mock('a');",
       .readable = "import { jest as j } from '@jest/globals';\nx();\nj.mock('a');\n",
       .minified = "import{jest as j}from\"@jest/globals\";x();j.mock(\"a\");"},
      {.input = "import g, * as ns from '@jest/globals'; x(); g('a'); mock('b');",
       .readable = "import g, * as ns from '@jest/globals';\nx();\ng('a');\nmock('b');\n",
       .minified = "import g,*as ns from\"@jest/globals\";x();g(\"a\");mock(\"b\");"},
      {.input = "x(); jest.mock('a').mock('b'); jest.fn().mock(); jest.fn(); obj.jest.mock(); "
                "jest['mock']('a');",
       .readable = "jest.mock('a').mock('b');\njest.fn().mock();\nx();\njest.fn();\nobj.jest.mock()"
                   ";\njest['mock']('a');\n",
       .minified = "jest.mock(\"a\").mock(\"b\");jest.fn().mock();x();jest.fn();obj.jest.mock();"
                   "jest[\"mock\"](\"a\");"},
  };
  // Calling the factory inside the lambda matters: a pass remembers imported names, and a new one
  // starts with none, so the m of one row cannot make a call in another row match.
  ast::testing::run_pass_table(Harness{}, rows,
                               [](const NoOptions&) { return test_mock_hoisting(); });
}

// Scripts have no imports, so the registration has to pass a require instead, and the list is
// reached through visit_mut_stmts rather than visit_mut_module_items.
TEST(TestMockHoisting, ScriptTable) {
  // The bare mock('b') stays in place, since no import from @jest/globals has recorded that name.
  const PassRow<> rows[] = {
      {.input = "var a = require('a'); jest.mock('a'); mock('b');",
       .readable = "jest.mock('a');\nvar a = require('a');\nmock('b');\n",
       .minified = "jest.mock(\"a\");var a=require(\"a\");mock(\"b\");"},
  };
  Harness h;
  // Set before the table runs, so that the input is handled as a script.
  h.module = false;
  ast::testing::run_pass_table(h, rows, [](const NoOptions&) { return test_mock_hoisting(); });
}

}  // namespace
}  // namespace quarn::transforms
