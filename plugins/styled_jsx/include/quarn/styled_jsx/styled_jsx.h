#pragma once
// The styled-jsx transform: `<style jsx>` elements among a JSX element's
// children scope their CSS to the element's subtree. Every element of the
// subtree gets the style's "jsx-<hash>" class, the CSS is scoped to it,
// prefixed and minified, and the style element becomes a `_JSXStyle` element
// (default export of "styled-jsx/style", imported once per module).
//
//   auto pass = styled_jsx_new("src/Card.jsx");
//   program = pass->fold_program(std::move(program));

#include <memory>
#include <optional>
#include <string>

#include "quarn/ecma/visit/visit.h"

namespace quarn::styled_jsx {

// file_name: the compiled file's path, when it is one.
std::unique_ptr<ast::Fold> styled_jsx_new(std::optional<std::string> file_name);

}  // namespace quarn::styled_jsx
