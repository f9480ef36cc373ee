#pragma once
// The CSS syntax tree: node types, tokens, arena and handles.

#include "quarn/css/ast/arena.h"
#include "quarn/css/ast/handles.h"
#include "quarn/css/ast/nodes.h"
#include "quarn/css/ast/token.h"
