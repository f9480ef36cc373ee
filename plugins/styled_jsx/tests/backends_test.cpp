// The two CSS back ends through the whole pass: the own CSS stack (prefixes
// without targets, nesting flattened, its :global() rules and diagnostic) and
// the CSS toolkit with browser targets, and the post-processor both call.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "../src/css_toolkit.h"
#include "quarn/ecma/testing/harness.h"
#include "quarn/styled_jsx/styled_jsx.h"

namespace quarn::styled_jsx {
namespace {

using ast::testing::Harness;

// Plain JavaScript syntax with JSX switched on, since the inputs in these tests are JSX.
Harness jsx_harness() {
  Harness h;
  EsSyntax es;
  es.jsx = true;
  h.syntax = Syntax::make_es(es);
  return h;
}

struct Output {
  std::string printed;  // minified, hashes named H
  std::string failure;  // the diagnostics, when there were any
};

// Runs the pass on one input. The factory builds a new transformer when called, so no state
// carries over between runs. Class hashes are replaced by H, which lets the expected strings stay
// the same when a hash changes.
Output run(std::string_view input, StyledJsxConfig config, CssPostProcessor post = {}) {
  auto r = ast::testing::run_row(
      jsx_harness(),
      [&] { return ast::BoxedPass(styled_jsx_new(std::string("/a.js"), config, post)); }, input,
      true);
  static const std::regex hash("jsx-[0-9a-f]{6,}");
  return {std::regex_replace(r.printed, hash, "jsx-H"), r.failure};
}

// The argument must bring its own quotes or backticks, because it is pasted between the braces as
// a JavaScript expression.
std::string style(std::string_view css) {
  return "export default () => <div><style jsx>{" + std::string(css) + "}</style></div>;";
}

TEST(StyledJsxOwnStack, PrefixesScopesAndFlattens) {
  const StyledJsxConfig own{};
  const struct {
    std::string_view css, out;
  } rows[] = {
      {R"("a{display:flex}")",
       "a.jsx-H{display:-webkit-box;display:-webkit-flex;display:-moz-box;display:-ms-flexbox;"
       "display:flex}"},
      {"`a { // note\n .b { c: d } }`", "a.jsx-H{}a.jsx-H .b.jsx-H{c:d}"},
      {R"(".a :global(.b){} :global(.b) .a{} .a :global(> .b){} div:global(.x).y{} :global(.a .b):hover{} :GLOBAL(.x){} div:global{} :not(:global(.a)){}")",
       ".a.jsx-H .b{}.b .a.jsx-H{}.a.jsx-H>.b{}.x.y{}.a:hover .b:hover{}.jsx-H:global(.x){}"
       "div.jsx-H:global{}.jsx-H:not(:global(.a)){}"},
      {R"(".x:hover::before{a:b}")", ".x.jsx-H:hover::before{a:b}"},
      // Every prefixed copy of a declaration repeats the expression.
      {"`a { user-select: ${v} }`",
       "{-webkit-user-select:${v};-moz-user-select:${v};user-select:${v}}"},
  };
  // A row that uses `${v}` needs a component with v as a parameter, which makes the template
  // dynamic. The expected text is searched for as a part of the output, so rows can leave out the
  // selector.
  for (const auto& r : rows) {
    std::string code = std::string(r.css).find("${v}") != std::string::npos
                           ? "export default ({ v }) => <div><style jsx>{" + std::string(r.css) +
                                 "}</style></div>;"
                           : style(r.css);
    Output out = run(code, own);
    EXPECT_EQ(out.failure, "") << r.css;
    EXPECT_NE(out.printed.find(r.out), std::string::npos) << r.css << "\n" << out.printed;
  }
  // A :global() the own stack cannot expand is reported, and stays.
  Output bad = run(style(R"(":global() a{}")"), own);
  EXPECT_NE(bad.failure.find("Failed to transform one off global selector"), std::string::npos)
      << bad.failure;
}

TEST(StyledJsxToolkit, BrowserTargets) {
  preset_env_base::BrowserData versions;
  // Returns a reference into `versions`, so assigning to the result sets the target. An unknown
  // browser name aborts the test instead of setting nothing.
  auto at = [&](std::string_view name) -> std::optional<preset_env_base::Version>& {
    for (size_t i = 0; i < preset_env_base::kBrowserNames.size(); ++i)
      if (preset_env_base::kBrowserNames[i] == name) return versions.versions[i];
    std::abort();
  };
  at("chrome") = preset_env_base::Version{109, 0, 0};
  at("safari") = preset_env_base::Version{15, 4, 0};
  at("node") = preset_env_base::Version{18, 0, 0};
  at("and_chr") = preset_env_base::Version{100, 0, 0};
  toolkit::Browsers b = toolkit::browsers_from(versions);
  // Versions are packed with the major number from bit 16 and the minor from bit 8: 109 * 65536 =
  // 7143424, and 15 * 65536 + 4 * 256 = 984064.
  EXPECT_EQ(b.chrome, 7143424u);
  EXPECT_EQ(b.safari, 984064u);
  // The node and and_chr targets set above must not show up under another browser, android in
  // particular.
  EXPECT_FALSE(b.android || b.edge || b.firefox || b.ie || b.ios_saf || b.opera || b.samsung);
  EXPECT_FALSE(toolkit::browsers_from(preset_env_base::BrowserData{}).any());

  // Old targets get the vendor forms they need; none get none.
  StyledJsxConfig old{.use_outside_css_toolkit = true};
  old.browsers.versions[0] = preset_env_base::Version{20, 0, 0};  // chrome
  // With the old target the toolkit adds one prefixed form, fewer than the own stack writes
  // without any targets.
  Output prefixed = run(style(R"("a{display:flex}")"), old);
  EXPECT_NE(prefixed.printed.find("{display:-webkit-box;display:flex}"), std::string::npos)
      << prefixed.printed;
  Output plain = run(style(R"("a{display:flex}")"), {.use_outside_css_toolkit = true});
  EXPECT_NE(plain.printed.find(R"("a.jsx-H{display:flex}")"), std::string::npos) << plain.printed;
}

TEST(StyledJsxBackEnds, PostProcessor) {
  // Both back ends must call the post-processor and treat its result alike, so the same checks run
  // for each.
  for (bool toolkit : {false, true}) {
    const StyledJsxConfig config{.use_outside_css_toolkit = toolkit};
    // The appended comment can only appear in the output if the returned text is what gets
    // printed.
    Output upper = run(style(R"("a{x:y}")"), config, [](std::string_view css) {
      return Result<std::string, std::string>(std::string(css) + "/*seen*/");
    });
    EXPECT_NE(upper.printed.find(R"("a.jsx-H{x:y}/*seen*/")"), std::string::npos) << upper.printed;
    // The error returned here must reach the diagnostics with its text intact. The template has an
    // expression, so this also covers CSS that contains a placeholder.
    Output failed = run(style("`a{color:${c}}`"), config, [](std::string_view) {
      return Result<std::string, std::string>(Err{std::string("boom")});
    });
    EXPECT_NE(failed.failure.find("Error while processing css: boom."), std::string::npos)
        << failed.failure;
  }
}

}  // namespace
}  // namespace quarn::styled_jsx
