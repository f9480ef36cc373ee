#pragma once
// Temporaries named after the expression they hold (a.b gives _a_b), the
// conversions of property keys, and tests of texts as identifiers.

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quarn/ecma/ast/node_ops.h"

namespace quarn::utils {

// The name an expression reads like: identifiers, this, string values,
// member chains joined by "_", callees of calls; absent for other shapes.
std::optional<std::string> alias_name_for_expr(const ast::Expr& e);

// A private identifier (fresh mark, so it never captures a user binding)
// named "_" + the derived name or `default_name`, repaired into an
// identifier, at the expression's span. Needs GLOBALS.
ast::Ident alias_ident_for_expr(const ast::Expr& e, std::string_view default_name);
ast::Ident alias_ident_for_simple_assign_target(const ast::SimpleAssignTarget& t,
                                                std::string_view default_name);
// An identifier is used as it is (flag false); anything else gets an alias
// (flag true) that the caller declares and assigns.
std::pair<ast::Ident, bool> ident_or_alias_for_expr(const ast::Expr& e,
                                                    std::string_view default_name);

// Identifier syntax (ID_Start, then ID_Continue); reserved words pass.
bool is_valid_ident_str(std::string_view s);
// Identifier syntax and no reserved word, arguments, eval or await.
bool is_valid_binding_name(Atom name);
// One of the sixteen words ES3 reserved and later editions gave back
// (`int`, `char`, `goto` ...).
bool is_es3_reserved_word(std::string_view s);

// foo -> a read of foo; 'a', 1, 1n as literals; [e] -> e.
ast::Expr prop_name_to_expr(ast::PropName key);
// As prop_name_to_expr, but foo -> the string 'foo'.
ast::Expr prop_name_to_value_expr(ast::PropName key);
ast::MemberProp prop_name_to_member_prop(ast::PropName key);
// The key names the property `s` (numbers as plain decimals, a computed key
// only when it is a string literal).
bool prop_name_eq_str(const ast::PropName& key, std::string_view s);

// The call argument ...arguments.
bool is_named_arguments(const ast::ExprOrSpread& arg);
// this, identifiers, literals, ! and void of those, and with pure getters
// member reads of those.
bool is_plain_pure_expr(const ast::Expr& e, bool pure_getters);

}  // namespace quarn::utils
