// JSON.parse for large literals through the pass-test harness.
#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"
#include "quarn/ecma/transforms/optimization/json_parse.h"

namespace quarn::transforms::optimization {
namespace {

using ast::testing::Harness;
using ast::testing::PassRow;

// Checks which array and object literals turn into a `JSON.parse` call, and the exact string each
// call receives. Each row carries its own minimum cost, which `run_pass_table` hands to the lambda
// that builds the pass. A literal is converted when its cost reaches that minimum and JSON can
// express all of its content; otherwise it stays and the literals inside it are tried on their
// own.
struct MinCost {
  std::size_t min_cost = 0;
};

TEST(JsonParse, Table) {
  // A hole, a spread, `-1`, a name or a regular expression keeps the outer literal, yet the `[1]`
  // beside them is still converted. A repeated key keeps its first place and its last value: `a:
  // 1, b: 2, a: 3` gives a 3, then b 2. Backslashes are escaped twice, once for JSON and once for
  // the printed string.
  const PassRow<MinCost> rows[] = {
      // Cost 5: converted at 5, not at 6.
      {.input = "x = [1, 2, 3];",
       .options = {5},
       .readable = "x = JSON.parse(\"[1,2,3]\");\n",
       .minified = "x=JSON.parse(\"[1,2,3]\");"},
      {.input = "x = [1, 2, 3];",
       .options = {6},
       .readable = "x = [\n    1,\n    2,\n    3\n];\n",
       .minified = "x=[1,2,3];"},
      // Cost 12.
      {.input = "x = { a: 1, bb: [true] };",
       .options = {12},
       .readable = "x = JSON.parse('{\"a\":1,\"bb\":[true]}');\n",
       .minified = "x=JSON.parse('{\"a\":1,\"bb\":[true]}');"},
      {.input = "x = [];",
       .options = {0},
       .readable = "x = JSON.parse(\"[]\");\n",
       .minified = "x=JSON.parse(\"[]\");"},
      {.input = "x = [1.5, 1e21, null, 'a\"b\\\\c\\nd', `t`];",
       .options = {0},
       .readable = "x = JSON.parse('[1.5,1e+21,null,\"a\\\\\"b\\\\\\\\c\\\\nd\",\"t\"]');\n",
       .minified = "x=JSON.parse('[1.5,1e+21,null,\"a\\\\\"b\\\\\\\\c\\\\nd\",\"t\"]');"},
      {.input = "x = [[1], , -1, y, /r/];",
       .options = {0},
       .readable = "x = [\n    JSON.parse(\"[1]\"),\n    ,\n    -1,\n    y,\n    /r/\n];\n",
       .minified = "x=[JSON.parse(\"[1]\"),,-1,y,/r/];"},
      {.input = "x = [...[1], 2];",
       .options = {0},
       .readable = "x = [\n    ...JSON.parse(\"[1]\"),\n    2\n];\n",
       .minified = "x=[...JSON.parse(\"[1]\"),2];"},
      {.input = "x = [{ ...a }, { get g() { return 1; } }, { m() {} }, { s }, { [k]: 1 }];",
       .options = {0},
       .readable = "x = [\n    {\n        ...a\n    },\n    {\n        get g () {\n            "
                   "return 1;\n        }\n    },\n    {\n        m () {}\n    },\n    {\n        "
                   "s\n    },\n    {\n        [k]: 1\n    }\n];\n",
       .minified = "x=[{...a},{get g(){return 1}},{m(){}},{s},{[k]:1}];"},
      {.input = "x = { a: 1, b: 2, a: 3, 1: 4, 1.5: 5 };",
       .options = {0},
       .readable = "x = JSON.parse('{\"a\":3,\"b\":2,\"1\":4,\"1.5\":5}');\n",
       .minified = "x=JSON.parse('{\"a\":3,\"b\":2,\"1\":4,\"1.5\":5}');"},
      {.input = "x = [1, 2, 3];",
       .options = {SIZE_MAX},
       .readable = "x = [\n    1,\n    2,\n    3\n];\n",
       .minified = "x=[1,2,3];"},
  };
  // The minimum is compared inclusively: the same `[1, 2, 3]` of cost 5 changes at 5 and stays at
  // 6.
  ast::testing::run_pass_table(Harness{}, rows,
                               [](const MinCost& o) { return json_parse(o.min_cost); });
}

}  // namespace
}  // namespace quarn::transforms::optimization
