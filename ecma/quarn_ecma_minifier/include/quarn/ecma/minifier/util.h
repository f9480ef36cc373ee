#pragma once
// Small routines the minifier's passes share from inside their list walks:
// text tests, numeric folds, element-list tests, the optimizers' element
// steps and in-place list tidying. None keeps state.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/eval.h"

namespace quarn::minifier {

// ---- list items: the statement an item of a statement or module list holds
inline ast::Stmt* stmt_of(ast::Stmt& s) {
  return &s;
}
inline ast::Stmt* stmt_of(ast::ModuleItem& i) {
  return i.get_stmt();
}
inline const ast::Stmt* stmt_of(const ast::Stmt& s) {
  return &s;
}
inline const ast::Stmt* stmt_of(const ast::ModuleItem& i) {
  return i.get_stmt();
}

// ---- text tests (UTF-8, characters decoded)
bool starts_with_ascii_letter(std::string_view s);
// Some character is not an ASCII letter, digit or "$".
bool contains_char_outside_alnum_dollar(std::string_view s);
// Some character is one of 1 to 9.
bool contains_nonzero_digit(std::string_view s);

// ---- numeric folds, as `Math.max` and `Math.min` order signed zeros
std::optional<double> max_of_numbers(const std::vector<double>& values);
std::optional<double> min_of_numbers(const std::vector<double>& values);

// ---- element lists (holes skipped)
bool any_element_spread_or_impure(const ast::Vec<ast::Option<ast::ExprOrSpread>>& elems,
                                  const utils::EvalContext& ctx);
// Side effects among the elements after the first `skip`.
bool any_later_element_impure(const ast::Vec<ast::Option<ast::ExprOrSpread>>& elems,
                              std::size_t skip, const utils::EvalContext& ctx);
// The first position (within the shorter list) where the arguments differ:
// exactly one is spread, or the expressions differ ignoring spans.
std::optional<std::size_t> first_differing_arg(const ast::Vec<ast::ExprOrSpread>& a,
                                               const ast::Vec<ast::ExprOrSpread>& b);

// ---- sets and maps
bool any_ident_outside_mark(const absl::flat_hash_set<ast::Id>& ids, Mark mark);
bool any_nonzero_count(const absl::flat_hash_map<ast::Id, uint32_t>& counts);

// Replaces `target` with a copy of `source`.
void replace_with_clone(ast::Expr& target, const ast::Expr& source);

// ---- element steps of the optimizers' list rewrites: `drop` is an
// optimizer's unused-value reduction, which leaves the invalid expression
// where nothing remains
// Each expression reduced; those that remain, in order, in the same list (a
// new one for every reduction of a long sequence adds up in the arena).
template <class Drop>
ast::Vec<ast::Box<ast::Expr>> drop_unused_exprs(ast::Vec<ast::Box<ast::Expr>> exprs, Drop&& drop) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < exprs.size(); ++i) {
    drop(*exprs[i]);
    if (exprs[i]->is_invalid()) continue;
    if (kept != i) exprs[kept] = std::move(exprs[i]);
    ++kept;
  }
  exprs.truncate(kept);
  return exprs;
}
// Spreads stay as they are (they iterate); plain elements are reduced and
// go when nothing remains; holes go.
template <class Drop>
void drop_unused_elements(ast::Vec<ast::Option<ast::ExprOrSpread>>& elems, Drop&& drop) {
  ast::Vec<ast::Option<ast::ExprOrSpread>> kept;
  for (ast::Option<ast::ExprOrSpread>& el : elems) {
    if (!el) continue;
    if (!el->spread) {
      drop(*el->expr);
      if (el->expr->is_invalid()) continue;
    }
    kept.push_back(std::move(el));
  }
  elems = std::move(kept);
}
// Appends the side effects of `first`, of the present elements of `elems`
// from `begin` up to `end`, and of `last`, in that order. What it reads is
// consumed; either end may be null.
void extract_side_effects_of_chain(const utils::EvalContext& ctx,
                                   ast::Vec<ast::Box<ast::Expr>>& out, ast::Box<ast::Expr>* first,
                                   ast::Vec<ast::Option<ast::ExprOrSpread>>& elems,
                                   std::size_t begin, std::size_t end, ast::Box<ast::Expr>* last);

// ---- in-place removals, keeping the order of the rest
void remove_empty_stmts(ast::Vec<ast::Stmt>& stmts);
// Empty statements, and variable declarations (exported ones too) left
// without declarators.
void remove_empty_module_items(ast::Vec<ast::ModuleItem>& items);
// Declarators whose name is the invalid pattern (a dropped variable).
void remove_invalid_declarators(ast::Vec<ast::VarDeclarator>& decls);
void remove_invalid_exprs(ast::Vec<ast::Box<ast::Expr>>& exprs);
void remove_empty_class_members(ast::Vec<ast::ClassMember>& members);
// Drops every `default` case; what their statements declare is appended to
// `declared` so the caller can declare it again.
void remove_testless_cases(ast::Vec<ast::SwitchCase>& cases, std::vector<ast::Ident>& declared);

// ---- helpers of single rewrites
// Every character that cannot continue an identifier becomes one "$".
std::string sanitize_identifier(std::string_view s);
// The property's key (not "toString") is read (`reads`, a variable's property
// reads) or listed in `names`.
bool is_retained_property_name(const ast::Prop& p, const absl::flat_hash_map<Atom, uint32_t>& reads,
                               const absl::flat_hash_set<Atom>& names);
// Patterns as parameters without decorators.
ast::Vec<ast::Param> params_from_patterns(ast::Vec<ast::Pat> pats);

}  // namespace quarn::minifier
