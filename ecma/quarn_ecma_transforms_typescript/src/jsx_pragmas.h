#pragma once
// The JSX pragma names the TypeScript pass needs before JSX is lowered: the
// root identifier of a pragma text, and the @jsx and @jsxFrag directives of
// a file's leading block comments.

#include <optional>
#include <string>
#include <string_view>

#include "quarn/common/comments.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::transforms::typescript {

// Parses `text` as an expression and returns the key of its root identifier
// (the top-level mark applied), "null" for the null literal, or nothing.
// A text that is not an expression stops the compilation with
// "failed to parse jsx option <name>: '<text>' is not an expression".
std::optional<ast::Id> pragma_root_id(std::string_view name, std::string_view text,
                                      Mark top_level_mark);

struct JsxPragmaDirectives {
  std::optional<std::string> pragma;
  std::optional<std::string> pragma_frag;
};

// The valid @jsx and @jsxFrag values of the block comments, the later one
// winning. Reports an @jsxRuntime value that is neither "classic" nor "automatic".
JsxPragmaDirectives read_jsx_pragma_directives(const CommentList& comments);

}  // namespace quarn::transforms::typescript
