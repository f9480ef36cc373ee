#pragma once
// List edits shared by the React passes.

#include "quarn/ecma/ast/ast.h"

namespace quarn::transforms::react {

// How many items at the start are directives (expression statements of a string literal).
uint32_t directive_count(const ast::Vec<ast::ModuleItem>& body);
// Inserts before the first item that is not a directive (an expression
// statement of a string literal), or at the end.
void insert_after_directives(ast::Vec<ast::ModuleItem>& body, ast::ModuleItem item);
void insert_after_directives(ast::Vec<ast::Stmt>& body, ast::Stmt stmt);

}  // namespace quarn::transforms::react
