#pragma once
// The four rules' makers, and what their debug texts share.

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quarn/common/pos.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/lints/rule.h"
#include "quarn/ecma/visit/leaves.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::lints {

std::unique_ptr<LintRule> const_assign_rule();
std::unique_ptr<LintRule> duplicate_bindings_rule();
std::unique_ptr<LintRule> duplicate_exports_rule(SyntaxContext unresolved);
std::unique_ptr<LintRule> no_dupe_args_rule();

// The rules' walks: no types, no literals, and none of the leaves the rules
// never read (each rule reads the identifiers it needs where they stand).
class RuleWalk : public ast::LeafSkippingVisit<ast::NoTypesVisit> {
 public:
  void visit_ident(const ast::Ident&) override {}
  void visit_binding_ident(const ast::BindingIdent&) override {}
  void visit_span(const Span&) override {}
  void visit_syntax_context(const SyntaxContext&) override {}
  void visit_atom(const Atom&) override {}
  void visit_var_decl_kind(const ast::VarDeclKind&) override {}
  void visit_binary_op(const ast::BinaryOp&) override {}
  void visit_assign_op(const ast::AssignOp&) override {}
  void visit_update_op(const ast::UpdateOp&) override {}
  void visit_unary_op(const ast::UnaryOp&) override {}
  void visit_method_kind(const ast::MethodKind&) override {}
  void visit_opt_accessibility(const ast::Option<ast::Accessibility>&) override {}
};

// Whether a statement list opens with a "use strict" directive.
inline bool has_use_strict(const ast::Vec<ast::Stmt>& stmts) {
  for (const ast::Stmt& s : stmts) {
    const ast::ExprStmt* e = s.get_expr();
    if (e == nullptr || !e->expr->is_lit() || !e->expr->as_lit().is_str()) return false;
    if (ast::is_use_strict(s)) return true;
  }
  return false;
}

namespace testing {

// The expressions the shared walk of the const, bindings and parameter rules hands to the
// rules' own steps, in order: through its own walk of the commonest expressions or, without
// `own_walk`, through the generic walk alone.
std::vector<const ast::Expr*> shared_walk_entered(const ast::Program& program, bool own_walk);

}  // namespace testing

namespace debug {

inline std::string id(const ast::Id& i) {
  return "(" + i.sym.to_string() + ", " + std::to_string(i.ctxt.value) + ")";
}

inline std::string flag(bool b) {
  return b ? "true" : "false";
}

inline std::string kind(const std::optional<ast::VarDeclKind>& k) {
  if (!k) return "None";
  switch (*k) {
    case ast::VarDeclKind::Var:
      return "Some(Var)";
    case ast::VarDeclKind::Let:
      return "Some(Let)";
    case ast::VarDeclKind::Const:
      return "Some(Const)";
  }
  return "None";
}

// A map's entries as "{key: value, ...}", sorted by key text so that the
// text does not depend on the hash seed.
template <class Map, class Key, class Value>
std::string map(const Map& m, Key&& key, Value&& value) {
  std::vector<std::string> items;
  for (const auto& [k, v] : m) items.push_back(key(k) + ": " + value(v));
  std::sort(items.begin(), items.end());
  std::string out = "{";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
  return out + "}";
}

template <class Set, class Key>
std::string set(const Set& s, Key&& key) {
  std::vector<std::string> items;
  for (const auto& k : s) items.push_back(key(k));
  std::sort(items.begin(), items.end());
  std::string out = "{";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
  return out + "}";
}

}  // namespace debug

}  // namespace quarn::lints
