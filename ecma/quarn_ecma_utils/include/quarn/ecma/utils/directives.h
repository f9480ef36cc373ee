#pragma once
// The "use asm" directive: asm.js code, whose shape the optimizers keep.

#include "quarn/ecma/ast/node_ops.h"

namespace quarn::utils {

// A string statement written exactly "use asm" (or 'use asm'); one built
// without source text counts by its value.
bool is_use_asm_directive(const ast::Stmt& s);

// "use asm" among the leading string statements of a body.
bool has_use_asm_directive(const ast::Vec<ast::Stmt>& body);

}  // namespace quarn::utils
