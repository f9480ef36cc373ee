#pragma once
// Shape tests for React components and elements. They never change the tree;
// with a declaration index identifiers are followed to their declarations,
// without one they resolve to nothing.

#include <optional>
#include <string_view>

#include "quarn/ecma/ast/ast.h"
#include "quarn/plugins/utils/decl_index.h"

namespace quarn::plugins {

enum class ComponentKind : uint8_t { FnComponent, ClassComponent };

// "a.b.c": only the last segment is compared against the member's property.
bool match_member_path(const ast::Expr& e, std::string_view path);
bool is_create_element_call(const ast::Expr& e);
bool yields_react_element(const ast::Expr& e, const DeclIndex* index);
bool returns_react_element(const ast::Vec<ast::Stmt>& stmts, const DeclIndex* index);
std::optional<ComponentKind> component_kind(const ast::Expr& e, const DeclIndex* index);
bool is_react_class(const ast::Class& c, const DeclIndex* index);

}  // namespace quarn::plugins
