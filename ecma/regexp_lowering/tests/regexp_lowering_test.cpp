// Which regular-expression literals become RegExp calls under which options.

#include "quarn/ecma/compat/regexp_lowering.h"

#include <gtest/gtest.h>

#include "quarn/ecma/testing/harness.h"

namespace quarn::compat {
namespace {

using ast::testing::Harness;
using ast::testing::PassRow;
using C = RegExpLoweringConfig;

// ES2015 brought the flags y and u. The row that uses this set therefore expects /a/y and /a/u to
// become calls, while the s flag, the named group and the lookbehind stay literals.
constexpr C kEs2015{.sticky_flag = true, .unicode_flag = true};
// With all eight options on, a literal that matches several of them still becomes one call: /a/suy
// gives RegExp("a", "suy"), its flags whole and in their order.
constexpr C kAll{.dot_all_flag = true,
                 .indices_flag = true,
                 .lookbehind = true,
                 .named_groups = true,
                 .sticky_flag = true,
                 .property_escapes = true,
                 .unicode_flag = true,
                 .unicode_sets_flag = true};

// Expected texts carry two layers of escaping: \\\\k in the C++ string is \\k in the printed
// program, which JavaScript reads as the pattern text \k.
TEST(RegExpLowering, Table) {
  // Several rows pin the limits of the text search. /\p/ lacks the brace and /p{L}/ the backslash,
  // so neither counts as a property escape, yet /\(?<a/ is rewritten as a named group although its
  // parenthesis is escaped. The row with f and g reaches literals in a call argument, a template
  // and a parameter default. The empty options leave everything alone, and the last row checks
  // that slashes, a backslash and both kinds of quote survive the move into a string.
  const PassRow<C> rows[] = {
      {.input = "/a.b/s; /a.b/g;",
       .options = {.dot_all_flag = true},
       .readable = "RegExp(\"a.b\", \"s\");\n/a.b/g;\n",
       .minified = "RegExp(\"a.b\",\"s\");/a.b/g;"},
      {.input = "/(?<x>a)\\k<x>/;",
       .options = {.named_groups = true},
       .readable = "RegExp(\"(?<x>a)\\\\k<x>\");\n",
       .minified = "RegExp(\"(?<x>a)\\\\k<x>\");"},
      {.input = "/(?<=a)b/; /(?<!a)b/;",
       .options = {.named_groups = true},
       .readable = "RegExp(\"(?<=a)b\");\nRegExp(\"(?<!a)b\");\n",
       .minified = "RegExp(\"(?<=a)b\");RegExp(\"(?<!a)b\");"},
      {.input = "/(?<=a)b/; /(?<!a)b/; /(?<x>a)/;",
       .options = {.lookbehind = true},
       .readable = "RegExp(\"(?<=a)b\");\nRegExp(\"(?<!a)b\");\n/(?<x>a)/;\n",
       .minified = "RegExp(\"(?<=a)b\");RegExp(\"(?<!a)b\");/(?<x>a)/;"},
      {.input = "/(?<=a)b/; /(?<!a)b/;",
       .options = {.dot_all_flag = true, .sticky_flag = true},
       .readable = "/(?<=a)b/;\n/(?<!a)b/;\n",
       .minified = "/(?<=a)b/;/(?<!a)b/;"},
      {.input = "/\\p{L}/u; /\\P{L}/u; /\\p/; /p{L}/;",
       .options = {.property_escapes = true},
       .readable = "RegExp(\"\\\\p{L}\", \"u\");\nRegExp(\"\\\\P{L}\", \"u\");\n/\\p/;\n/p{L}/;\n",
       .minified = "RegExp(\"\\\\p{L}\",\"u\");RegExp(\"\\\\P{L}\",\"u\");/\\p/;/p{L}/;"},
      {.input = "/a/y; /a/u; /a/s; /(?<x>a)/; /(?<=a)b/;",
       .options = kEs2015,
       .readable = "RegExp(\"a\", \"y\");\nRegExp(\"a\", \"u\");\n/a/s;\n/(?<x>a)/;\n/(?<=a)b/;\n",
       .minified = "RegExp(\"a\",\"y\");RegExp(\"a\",\"u\");/a/s;/(?<x>a)/;/(?<=a)b/;"},
      {.input = "/\\(?<a/;",
       .options = {.named_groups = true},
       .readable = "RegExp(\"\\\\(?<a\");\n",
       .minified = "RegExp(\"\\\\(?<a\");"},
      {.input = "/a/suy;",
       .options = kAll,
       .readable = "RegExp(\"a\", \"suy\");\n",
       .minified = "RegExp(\"a\",\"suy\");"},
      {.input = "f(/a/d, `${/b/v}`); function g(x = /(?<n>.)/) {} /a/dv;",
       .options = kAll,
       .readable = "f(RegExp(\"a\", \"d\"), `${RegExp(\"b\", \"v\")}`);\nfunction g(x = "
                   "RegExp(\"(?<n>.)\")) {}\nRegExp(\"a\", \"dv\");\n",
       .minified = "f(RegExp(\"a\",\"d\"),`${RegExp(\"b\",\"v\")}`);function "
                   "g(x=RegExp(\"(?<n>.)\")){}RegExp(\"a\",\"dv\");"},
      {.input = "/a/suy; /(?<x>a)/;",
       .options = {},
       .readable = "/a/suy;\n/(?<x>a)/;\n",
       .minified = "/a/suy;/(?<x>a)/;"},
      {.input = "/[/]\\/'\"/s;",
       .options = {.dot_all_flag = true},
       .readable = "RegExp(\"[/]\\\\/'\\\"\", \"s\");\n",
       .minified = "RegExp(\"[/]\\\\/'\\\"\",\"s\");"},
  };
  // The options handed to the lambda choose the features, so a row changes the pass without
  // touching the harness.
  ast::testing::run_pass_table(Harness{}, rows, [](const C& c) { return regexp_lowering(c); });
}

}  // namespace
}  // namespace quarn::compat
