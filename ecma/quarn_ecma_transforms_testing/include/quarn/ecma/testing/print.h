#pragma once
// Printing trees in tests.

#include <string>

#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/codegen/codegen.h"

namespace quarn::ast::testing {

// The module printed with `cfg` (minified output through the semicolon-omitting writer).
std::string print(const Module& m, codegen::CodegenConfig cfg = {}, Comments* comments = nullptr,
                  const SourceMapAccess* cm = nullptr);
std::string print(const Program& p, codegen::CodegenConfig cfg = {}, Comments* comments = nullptr,
                  const SourceMapAccess* cm = nullptr);
codegen::CodegenConfig minified();

}  // namespace quarn::ast::testing
