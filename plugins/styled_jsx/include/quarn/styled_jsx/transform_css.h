#pragma once
// The CSS back ends of the styled-jsx transform: one inline style's CSS
// scoped to its class and printed minified, as the expression that carries it
// (a template literal when the style has run-time values).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarn/common/result.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/preset_env_base/targets.h"
#include "quarn/styled_jsx/utils.h"

namespace quarn::styled_jsx {

// "//" comments removed (not inside strings, parentheses, or after a colon)
// and the lines joined with nothing between them.
std::string strip_line_comments(std::string_view text);

// After "--styled-jsx-placeholder-": (skip, index); drop skip + 2 bytes. Fails
// for text that only imitates a placeholder.
std::optional<std::pair<size_t, size_t>> read_placeholder_number(
    std::string_view rest, const std::vector<bool>& declaration_slots);

// The printed CSS with each placeholder replaced by a copy of its expression;
// fails for text that only imitates a placeholder.
Result<ast::Expr, std::string> restore_placeholders(std::string_view css, const InlineStyle& style);

// Takes the printed CSS of one style; gives new CSS or the text of an error.
using CssPostProcessor = std::function<Result<std::string, std::string>(std::string_view)>;

// The post-processor's CSS; on its error a diagnostic at `span` and the text
// unchanged.
std::string post_process_css(const CssPostProcessor* post_processor, std::string text, Span span);

// The own CSS stack: prefixed without targets, scoped, nesting flattened.
// Fails with "Failed to parse css" (after reporting it) or when the printed
// CSS holds an imitated placeholder.
Result<ast::Expr, std::string> styled_jsx_transform_css(
    const InlineStyle& style, bool is_global, std::optional<std::string_view> static_class_name,
    const CssPostProcessor* post_processor = nullptr);

// The CSS toolkit: scoped, minified with the vendor prefixes the browsers
// need, nested rules kept. Fails like the own stack, and with "failed to
// print css".
Result<ast::Expr, std::string> transform_css_with_toolkit(
    const InlineStyle& style, bool is_global, std::optional<std::string_view> class_name,
    const preset_env_base::BrowserData& browsers, const CssPostProcessor* post_processor = nullptr);

}  // namespace quarn::styled_jsx
