#pragma once
// The few nodes the injection builds, made in one place. Every span is the
// dummy span.

#include <string_view>

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/ast.h"

namespace quarn::helpers::nodes {

// import { _ as <ident> } from "<path>";
ast::ModuleItem import_underscore(std::string_view ident, SyntaxContext helper_ctxt,
                                  std::string_view path);

// var <ident> = require("<path>");
ast::Stmt require_var(std::string_view ident, SyntaxContext helper_ctxt, SyntaxContext require_ctxt,
                      std::string_view path);

// <ident>._, spanning `span`.
ast::Expr underscore_member(const ast::Ident& ident, Span span);

}  // namespace quarn::helpers::nodes
