#pragma once
// The styled-jsx transform: `<style jsx>` elements among a JSX element's
// children scope their CSS to the element's subtree. Every element of the
// subtree gets the style's "jsx-<hash>" class, the CSS is scoped to it,
// prefixed and minified, and the style element becomes a `_JSXStyle` element
// (default export of "styled-jsx/style", imported once per module).
//
//   auto pass = styled_jsx_new("src/Card.jsx", {.use_outside_css_toolkit = true});
//   program = pass->fold_program(std::move(program));

#include <memory>
#include <optional>
#include <string>

#include "quarn/ecma/visit/visit.h"
#include "quarn/preset_env_base/targets.h"
#include "quarn/styled_jsx/transform_css.h"

namespace quarn::styled_jsx {

struct StyledJsxConfig {
  // Targets of the CSS toolkit's vendor prefixes; the own stack adds every
  // vendor form whatever they say.
  preset_env_base::BrowserData browsers{};
  // The CSS toolkit back end, else the own CSS stack.
  bool use_outside_css_toolkit = false;
};

// file_name: the compiled file's path, when it is one. The post-processor,
// when given, sees every style's printed CSS.
std::unique_ptr<ast::Fold> styled_jsx_new(std::optional<std::string> file_name,
                                          StyledJsxConfig config,
                                          CssPostProcessor css_post_processor = {});

}  // namespace quarn::styled_jsx
