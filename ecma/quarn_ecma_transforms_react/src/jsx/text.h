#pragma once
// Layout of JSX text children and attribute strings: what becomes of them in
// the lowered calls.

#include <string>
#include <string_view>

#include "quarn/ecma/ast/ast.h"

namespace quarn::transforms::react {

// Drops the indentation and line breaks around text children; the empty text
// yields no argument.
std::string normalize_jsx_text(std::string_view text);
// Line breaks and tabs become one space (with the spaces after them dropped);
// a few control characters become escapes.
std::string normalize_attr_string(std::string_view text);
// Whether `normalize_jsx_text(text)` is empty.
bool is_blank_jsx_text(std::string_view text);
// How many children yield an argument of the lowered call.
size_t count_rendered_children(const ast::Vec<ast::JSXElementChild>& children);

}  // namespace quarn::transforms::react
