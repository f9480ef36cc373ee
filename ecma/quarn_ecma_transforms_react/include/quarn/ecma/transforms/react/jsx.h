#pragma once
// What the JSX pass takes from its options and from comment directives: the
// runtime names, pragma texts parsed into expressions, and the `@jsxRuntime`, `@jsxImportSource`,
// `@jsx` and `@jsxFrag` directives of block comments.

#include <optional>
#include <string>
#include <string_view>

#include "quarn/common/comments.h"
#include "quarn/common/source_map.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/transforms/react/react.h"

namespace quarn::transforms::react {

// "automatic" and "classic" exactly; nothing for any other text.
std::optional<JsxRuntime> jsx_runtime_from_name(std::string_view name);

// Parses `text` as one expression (a new internal file of `cm`), clears its
// spans and gives the root identifier of a member chain the top-level mark.
// A text that is not an expression emits the parser's diagnostic (when a
// handler is installed) and stops the compilation with "failed to parse jsx
// option <name>: '<text>' is not an expression". Nodes go to the current arena.
ast::Box<ast::Expr> parse_jsx_pragma_expr(SourceMap& cm, std::string_view name,
                                          std::string_view text, Mark top_level_mark);

struct JsxCommentDirectives {
  std::optional<JsxRuntime> runtime;
  std::optional<Atom> import_source;
  ast::Option<ast::Box<ast::Expr>> pragma;
  ast::Option<ast::Box<ast::Expr>> pragma_frag;
};

// Reads the directives of block comments, later ones winning. An unknown
// `@jsxRuntime` value is reported on the current handler; `span` is unused.
JsxCommentDirectives jsx_parse_directives(SourceMap& cm, Span span, const CommentList& comments,
                                          Mark top_level_mark);

}  // namespace quarn::transforms::react
