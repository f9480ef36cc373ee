#pragma once
// What the dead-branch remover's statement and switch rewrites share: the
// names removed code declared, their re-declaration, and the jump searches.

#include <vector>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::transforms::optimization::branch {

inline constexpr std::string_view kTarget = "quarn_ecma_transforms_optimization::simplify::branch";

// Names bound by `var` (loop heads included) at any depth of statements,
// without entering functions or classes, and with `block_functions` the
// function declarations nested in blocks: sloppy code also binds those in the
// enclosing function, strict code does not.
void hoisted_names_into(const ast::Stmt& s, std::vector<ast::Ident>& out, bool block_functions);
std::vector<ast::Ident> hoisted_names(const ast::Stmt& s, bool block_functions);
std::vector<ast::Ident> hoisted_names(const ast::Vec<ast::Stmt>& stmts, bool block_functions);

// `var a, b;` for the names; none for an empty list.
ast::Option<ast::Stmt> var_redeclaration(const std::vector<ast::Ident>& names);

// A return or throw, or an unlabelled break or continue, that runs only under
// a condition (`conditional`) or at all (`unconditional`).
bool has_conditional_stopper(const ast::Vec<ast::Stmt>& stmts);
bool has_conditional_stopper(const ast::Stmt& s);
bool has_unconditional_stopper(const ast::Vec<ast::Stmt>& stmts);

// A `break` without label (and with `continues`, any `continue`) anywhere in
// the statements, functions aside: what would lose its target if the loop or
// switch went.
bool has_loop_jump(const ast::Vec<ast::Stmt>& stmts, bool continues = true);
bool has_loop_jump(const ast::Stmt& s, bool continues);

// Inserts after the leading directives.
void prepend_stmt(ast::Vec<ast::Stmt>& stmts, ast::Stmt s);

int stmt_nesting_depth(const ast::Stmt& s);

// return / throw / break / continue, labelled or not.
bool is_control_stmt(const ast::Stmt& s);

}  // namespace quarn::transforms::optimization::branch
