#pragma once
// The binary operator a compound assignment applies: `a op= b` stores
// `a op b`.

#include <optional>

#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::utils {

// None for a plain `=`.
std::optional<ast::BinaryOp> binary_op_of(ast::AssignOp op);

// For an assignment known to be compound.
inline ast::BinaryOp compound_binary_op(ast::AssignOp op) {
  std::optional<ast::BinaryOp> b = binary_op_of(op);
  if (!b) QUARN_UNREACHABLE();
  return *b;
}

}  // namespace quarn::utils
