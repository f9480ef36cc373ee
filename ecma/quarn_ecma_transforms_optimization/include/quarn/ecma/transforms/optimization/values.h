#pragma once
// Expressions from option texts, parsed once per process and kept in an arena
// of their own with every position reset, so that a copy in one file's output
// never points into another file. Copies are deep and take the names of the
// compilation they go to.

#include <string>
#include <string_view>

#include "quarn/common/handler.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::transforms::optimization {

// A parsed value: read-only, lives for the process.
struct SharedExpr {
  ast::Expr expr;
};

// Parses `text` as one expression (default syntax, no JSX, no TypeScript) into
// the process's value arena, its spans reset. The text is registered in `cm`
// under `file_name` first, so parse errors point into it; recovered errors go
// to `handler` when given. Null when the text is not an expression (the fatal
// error has gone to `handler` too).
const SharedExpr* parse_shared_expr(SourceMap& cm, Handler* handler, std::string_view text,
                                    FileName file_name);

// A string literal of the text, built in the value arena.
const SharedExpr* shared_str(std::string_view text);

// A deep copy in the current arena, its names the current compilation's.
ast::Box<ast::Expr> copy_shared(const SharedExpr& value);

}  // namespace quarn::transforms::optimization
