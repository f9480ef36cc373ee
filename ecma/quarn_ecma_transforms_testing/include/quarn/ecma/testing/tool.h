#pragma once
// What the command-line tools that the Node.js tests drive share: reading the
// input, a main that reports what escapes, and the parse, resolve and print
// around a rewrite of a script.

#include <functional>
#include <optional>
#include <string>

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/nodes.h"

namespace quarn::ast::testing {

// The whole file; none, with "TOOL: cannot read PATH" on stderr, when it
// cannot be read.
std::optional<std::string> read_tool_input(const char* tool, const char* path);

// `run(argc, argv)`, or 3 with "TOOL: what" on stderr when it throws.
int tool_main(const char* tool, int (*run)(int, char**), int argc, char** argv);

// Reads PATH as a script, resolves it, lets `rewrite` change it (given the
// unresolved context) and prints it to stdout. 2 when the file cannot be read,
// 1 with "TOOL: syntax error" or "TOOL: print error" on stderr.
int rewrite_script(const char* tool, const char* path,
                   const std::function<void(Program&, SyntaxContext unresolved)>& rewrite);

}  // namespace quarn::ast::testing
