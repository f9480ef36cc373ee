#include "quarn/ecma/utils/assign_op.h"

namespace quarn::utils {

std::optional<ast::BinaryOp> binary_op_of(ast::AssignOp op) {
  using A = ast::AssignOp;
  using B = ast::BinaryOp;
  switch (op) {
    case A::AddAssign:
      return B::Add;
    case A::SubAssign:
      return B::Sub;
    case A::MulAssign:
      return B::Mul;
    case A::DivAssign:
      return B::Div;
    case A::ModAssign:
      return B::Mod;
    case A::LShiftAssign:
      return B::LShift;
    case A::RShiftAssign:
      return B::RShift;
    case A::ZeroFillRShiftAssign:
      return B::ZeroFillRShift;
    case A::BitOrAssign:
      return B::BitOr;
    case A::BitXorAssign:
      return B::BitXor;
    case A::BitAndAssign:
      return B::BitAnd;
    case A::ExpAssign:
      return B::Exp;
    case A::AndAssign:
      return B::LogicalAnd;
    case A::OrAssign:
      return B::LogicalOr;
    case A::NullishAssign:
      return B::NullishCoalescing;
    case A::Assign:
      break;
  }
  return std::nullopt;
}

}  // namespace quarn::utils
