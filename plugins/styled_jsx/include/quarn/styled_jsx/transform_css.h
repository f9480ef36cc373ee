#pragma once
// The own-stack CSS back end of the styled-jsx transform: one inline style's
// CSS prefixed, scoped to its class, flattened and printed minified, as the
// expression that carries it (a template literal when the style has
// run-time values).

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarn/common/result.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/styled_jsx/utils.h"

namespace quarn::styled_jsx {

// "//" comments removed (not inside strings, parentheses, or after a colon)
// and the lines joined with nothing between them.
std::string strip_line_comments(std::string_view text);

// After "--styled-jsx-placeholder-": (skip, index); drop skip + 2 bytes. Fails
// for text that only imitates a placeholder.
std::optional<std::pair<size_t, size_t>> read_placeholder_number(
    std::string_view rest, const std::vector<bool>& declaration_slots);

// Fails with "Failed to parse css" (after reporting it) or when the printed
// CSS holds an imitated placeholder.
Result<ast::Expr, std::string> styled_jsx_transform_css(
    const InlineStyle& style, bool is_global, std::optional<std::string_view> static_class_name);

}  // namespace quarn::styled_jsx
