#pragma once
// List edits shared by the React passes.

#include "quarn/ecma/ast/ast.h"

namespace quarn::transforms::react {

// Inserts before the first item that is not a directive (an expression
// statement of a string literal), or at the end.
void insert_after_directives(ast::Vec<ast::ModuleItem>& body, ast::ModuleItem item);
void insert_after_directives(ast::Vec<ast::Stmt>& body, ast::Stmt stmt);

}  // namespace quarn::transforms::react
