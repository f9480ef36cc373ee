#pragma once
// Estimated length of the minified print of a node, without printing it:
// exact for the common small forms, 10000 (or more) for what it does not
// measure. Identifiers of the unresolved context keep their names; every
// other identifier counts 1, the length of a mangled name.

#include <cstddef>

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/nodes.h"

namespace quarn::minifier {

// What the estimator gives every form it does not measure.
inline constexpr std::size_t kUnmeasuredSize = 10000;

std::size_t estimate_size(const ast::Expr& e, SyntaxContext unresolved);
std::size_t estimate_size(const ast::Pat& p, SyntaxContext unresolved);
std::size_t estimate_size(const ast::Prop& p, SyntaxContext unresolved);
std::size_t estimate_size(const ast::PropName& n, SyntaxContext unresolved);
std::size_t estimate_size(const ast::Lit& l, SyntaxContext unresolved);
std::size_t estimate_size(const ast::SimpleAssignTarget& t, SyntaxContext unresolved);
std::size_t estimate_size(const ast::AssignTarget& t, SyntaxContext unresolved);

}  // namespace quarn::minifier
