// Pinning of core-js and runtime-helper paths in imports, dynamic imports and
// require calls.
#include <gtest/gtest.h>

#include "quarn/plugins/lock_corejs_version.h"
#include "quarn/plugins/testing/support.h"

namespace quarn::plugins {
namespace {

// Checks locked_path directly and then the whole pass on small sources, comparing the printed
// code. Both tables use these options, whose two different directories show which replacement was
// applied.
const LockCorejsVersion kOptions{"/opt/tool/node_modules/core-js", "/opt/tool/helpers"};

// Each call builds a new pass. EXPECT_EQ does not stop the test, so the printed code is returned
// and compared even after a reported failure.
std::string run(std::string_view code, testing::Input input = testing::Input::Module) {
  testing::Compiled c = testing::run_plugin(
      code,
      [](const testing::Marks&) -> std::unique_ptr<ast::VisitMut> {
        return std::make_unique<LockCorejsVersionPass>(kOptions);
      },
      input);
  EXPECT_EQ(c.failure, "") << code;
  return c.code;
}

// The second row holds core-js twice, and both are replaced: the pinned directory therefore
// appears again in the middle of the result.
TEST(LockCorejsVersion, Paths) {
  const std::pair<const char*, const char*> rows[] = {
      {"core-js/modules/es.promise.js", "/opt/tool/node_modules/core-js/modules/es.promise.js"},
      {"core-js/modules/core-js.x.js",
       "/opt/tool/node_modules/core-js/modules//opt/tool/node_modules/core-js.x.js"},
      {"@quarn/helpers/_/_interop_require_default", "/opt/tool/helpers/_/_interop_require_default"},
  };
  for (auto [in, out] : rows) EXPECT_EQ(locked_path(kOptions, in), out) << in;
  // None of these may change: the bare names lack the slash, two others only resemble a prefix,
  // and the last has core-js further in.
  for (const char* same :
       {"core-js", "corejs/x", "@quarn/helpers", "@quarn/helpers-x/y", "x/core-js/y"})
    EXPECT_EQ(locked_path(kOptions, same), std::nullopt) << same;
}

// The rows also fix what stays as it is: template literals, `x.require`, optional calls,
// re-exports and plain strings. A require or import() inside the callee or arguments of another
// call is not reached, so `f(require('core-js/a'))` keeps its path, while the same call under
// `new` or in an array is pinned. A local parameter named require is treated like the global one.
TEST(LockCorejsVersion, Table) {
  const std::pair<const char*, const char*> rows[] = {
      {"import 'core-js/modules/es.map.js';",
       "import\"/opt/tool/node_modules/core-js/modules/es.map.js\";"},
      {"import _a from '@quarn/helpers/_/_a';", "import _a from\"/opt/tool/helpers/_/_a\";"},
      {"const p = require('core-js/a'); function g(require) { require('core-js/b'); }",
       "const p=require(\"/opt/tool/node_modules/core-js/a\");function "
       "g(require){require(\"/opt/tool/node_modules/core-js/b\")}"},
      {"require(); require(`core-js/a`); x.require('core-js/a');",
       "require();require(`core-js/a`);x.require(\"core-js/a\");"},
      {"import('core-js/a').then(f); await import('core-js/b');",
       "import(\"core-js/a\").then(f);await import(\"/opt/tool/node_modules/core-js/b\");"},
      {"f(require('core-js/a')); new F(require('core-js/a')); x = [require('core-js/a')];",
       "f(require(\"core-js/a\"));new "
       "F(require(\"/opt/tool/node_modules/core-js/a\"));x=[require(\"/opt/tool/node_modules/"
       "core-js/a\")];"},
      {"export * from 'core-js/a'; export { x } from 'core-js/a'; y = 'core-js/a';",
       "export*from\"core-js/a\";export{x}from\"core-js/a\";y=\"core-js/a\";"},
      {"require?.('core-js/a');", "require?.(\"core-js/a\");"},
  };
  for (auto [in, out] : rows) EXPECT_EQ(run(in), out) << in;
  // The same pass must work on a script, where the tree has another root than a module.
  EXPECT_EQ(run("require('@quarn/helpers/_/x');", testing::Input::Script),
            "require(\"/opt/tool/helpers/_/x\");");
}

}  // namespace
}  // namespace quarn::plugins
