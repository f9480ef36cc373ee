/*
 * Compares and counts identifiers by symbol and context together, so that shadowing names stay
 * apart, and removes marked statements. The removal runs `clean` on the module body; its walk
 * enters the kept statements and comes back through visit_mut_block_stmt for each nested block.
 */
#include "quarn/plugins/utils/idents.h"

namespace quarn::plugins {
namespace {

class IdentFinder final : public ast::Visit {
 public:
  explicit IdentFinder(const ast::Id& target) : target_(target) {}
  bool found = false;
  void visit_ident(const ast::Ident& i) override {
    // The walk itself is not stopped; after a match the remaining identifiers are just passed
    // over.
    if (found) return;
    if (i.sym == target_.sym && i.ctxt == target_.ctxt) found = true;
  }

 private:
  const ast::Id& target_;
};

bool is_marked(const ast::Stmt& s) {
  const ast::ExprStmt* e = s.get_expr();
  return e && e->expr->is_invalid();
}

// Marked elements are dropped; the others are walked first, so nested blocks
// are cleaned before their list.
template <class T, class Marked, class Walk>
void clean(ast::Vec<T>& list, Marked marked, Walk walk) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < list.size(); ++i) {
    if (marked(list[i])) continue;
    walk(list[i]);
    // Kept elements move down over dropped ones. Until something is dropped both indexes are
    // equal, and a move onto itself is avoided.
    if (kept != i) list[kept] = std::move(list[i]);
    ++kept;
  }
  list.truncate(kept);
}

}  // namespace

void count_ident_usage(UsageCounts& counts, const ast::Ident& i) {
  ++counts[ast::to_id(i)];
}

bool expr_uses_ident(const ast::Id& target, const ast::Expr& e) {
  IdentFinder finder(target);
  finder.visit_expr(e);
  return finder.found;
}

void InvalidStmtRemover::visit_mut_module(ast::Module& n) {
  clean(
      n.body,
      [](const ast::ModuleItem& item) {
        const ast::Stmt* s = item.get_stmt();
        return s && is_marked(*s);
      },
      [this](ast::ModuleItem& item) { visit_mut_module_item(item); });
}

void InvalidStmtRemover::visit_mut_block_stmt(ast::BlockStmt& n) {
  clean(n.stmts, is_marked, [this](ast::Stmt& s) { visit_mut_stmt(s); });
}

}  // namespace quarn::plugins
