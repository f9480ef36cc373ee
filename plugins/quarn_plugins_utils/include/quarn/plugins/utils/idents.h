#pragma once
// Identifier questions answered by identifier key (symbol and context): usage
// counts, "does this expression mention that binding", and rebinding every
// identifier of one name to one context.

#include <cstdint>

#include <absl/container/flat_hash_map.h>

#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::plugins {

using UsageCounts = absl::flat_hash_map<ast::Id, uint64_t>;

void count_ident_usage(UsageCounts& counts, const ast::Ident& i);

// Counts every identifier node the walk reaches, bindings and uses alike.
class UsageCounter final : public ast::Visit {
 public:
  UsageCounts counts;
  void visit_ident(const ast::Ident& i) override { count_ident_usage(counts, i); }
};

bool expr_uses_ident(const ast::Id& target, const ast::Expr& e);

// Gives every identifier named `sym` the context `ctxt`, without any scope analysis.
class CtxtRebinder final : public ast::VisitMut {
 public:
  explicit CtxtRebinder(ast::Id id) : id_(std::move(id)) {}
  void visit_mut_ident(ast::Ident& i) override {
    if (i.sym == id_.sym) i.ctxt = id_.ctxt;
  }

 private:
  ast::Id id_;
};

// Deletes the expression statements whose expression is the placeholder a
// taken expression leaves, from the module body and from every block.
class InvalidStmtRemover final : public ast::VisitMut {
 public:
  void visit_mut_module(ast::Module& n) override;
  void visit_mut_block_stmt(ast::BlockStmt& n) override;
};

inline void remove_invalid_module_items(ast::Module& m) {
  InvalidStmtRemover r;
  r.visit_mut_module(m);
}

}  // namespace quarn::plugins
