#pragma once
// One optional chain lowered to conditionals, for the optional-chaining pass
// and for the class lowering (chains that reach private members, `o?.#x`,
// `o.#m?.()`): every link written with `?.` tests its object or callee, and
// the whole chain short-circuits to `void 0` (`true` under `delete`).

#include <optional>

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/ast.h"

namespace quarn::compat::es2020 {

struct OptionalChainSettings {
  // One loose `== null` test instead of `=== null || === void 0`.
  bool no_document_all = false;
  // The callee and receiver of an optional call are read again instead of
  // kept in a temporary when they are simple (`this.m?.()`).
  bool pure_getters = false;
  // Identifiers of other contexts are local bindings, read again freely;
  // without it none is.
  std::optional<SyntaxContext> unresolved_ctxt;
};

// Whether the links of the chain (not its arguments or computed keys) read
// or call a private member.
bool chain_reaches_private(const ast::Expr& e);

// Lowers the optional chain `e` (or `delete` of one) in place; the
// temporaries it makes are appended to `temps`, for the caller to declare.
void lower_optional_chain(ast::Expr& e, const OptionalChainSettings& settings,
                          ast::Vec<ast::VarDeclarator>& temps);

// A call whose callee is a chain that ends in a member, through parentheses
// (`(o?.f)()`, `(o?.a.f)()`): the member is called as a method.
bool is_call_of_chain_member(const ast::Expr& e);

// Lowers the callee of such a call and passes the member's object as `this`
// (`(...).call(o)`); temporaries are appended to `temps`.
void lower_optional_callee(ast::CallExpr& call, const OptionalChainSettings& settings,
                           ast::Vec<ast::VarDeclarator>& temps);

// A tagged template whose tag is such a chain (`(o?.f)\`\``), and its lowering:
// the member bound to its object (`(...).bind(o)\`\``).
bool is_tag_of_chain_member(const ast::Expr& e);
void lower_optional_tag(ast::TaggedTpl& tpl, const OptionalChainSettings& settings,
                        ast::Vec<ast::VarDeclarator>& temps);

}  // namespace quarn::compat::es2020
