#pragma once
// The syntax tree in one include: the generated node types with their
// capabilities (nodes.h) and the hand-written operations on them (node_ops.h).

#include "quarn/ecma/ast/node_ops.h"  // IWYU pragma: export
#include "quarn/ecma/ast/nodes.h"     // IWYU pragma: export
