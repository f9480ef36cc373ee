// The global definitions replacer.
#include "quarn/ecma/minifier/global_defs.h"

#include "quarn/common/hygiene.h"
#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::minifier {
namespace {

bool same(const ast::Expr& a, const ast::Expr& b) {
  return IGNORE_CTXT_EQ_FLAG.set(kIgnoreCtxtEq, [&] { return ast::eq_ignore_span(a, b); });
}

// The member access of `e`, looking through an optional chain.
const ast::MemberExpr* member_of(const ast::Expr& e) {
  if (e.is_member()) return &e.as_member();
  if (e.is_opt_chain() && e.as_opt_chain().base->is_member())
    return &e.as_opt_chain().base->as_member();
  return nullptr;
}

class Replacer final : public ast::VisitMut {
 public:
  Replacer(const CompressOptions& o, SyntaxContext unresolved, SyntaxContext top_level)
      : options_(o), unresolved_(unresolved), top_level_(top_level) {}

  void visit_mut_expr(ast::Expr& e) override {
    if (in_assign_target_) return;
    if (is_local(e)) return;
    // A chain read from a local binding is not the global's, however long.
    const ast::Expr* root = &e;
    while (const ast::MemberExpr* m = member_of(*root)) root = &*m->obj;
    if (is_local(*root)) return ast::VisitMut::visit_mut_expr(e);
    for (const auto& [key, value] : options_.global_defs) {
      if (global_def_matches(*key, e)) {
        e = ast::clone(*value);
        return;
      }
    }
    ast::VisitMut::visit_mut_expr(e);
  }

  void visit_mut_assign_expr(ast::AssignExpr& n) override {
    {
      ScopedAssign in_target(in_assign_target_, true);
      visit_mut_assign_target(n.left);
    }
    ScopedAssign out_of_target(in_assign_target_, false);
    visit_mut_expr(*n.right);
  }

  void visit_mut_update_expr(ast::UpdateExpr& n) override {
    const ast::Expr& arg = *n.arg;
    if (arg.is_ident() || (arg.is_member() && !arg.as_member().prop.is_computed())) return;
    ast::VisitMut::visit_mut_update_expr(n);
  }

 private:
  bool is_local(const ast::Expr& e) const {
    return e.is_ident() && e.as_ident().ctxt != unresolved_ && e.as_ident().ctxt != top_level_;
  }

  const CompressOptions& options_;
  SyntaxContext unresolved_;
  SyntaxContext top_level_;
  bool in_assign_target_ = false;
};

}  // namespace

bool global_def_matches(const ast::Expr& key, const ast::Expr& e) {
  if (same(key, e)) return true;
  const ast::Expr* x = &e;
  const ast::Expr* l = &key;
  for (;;) {
    const ast::MemberExpr* xm = member_of(*x);
    if (xm == nullptr || !l->is_member()) return false;
    const ast::MemberExpr& lm = l->as_member();
    if (!lm.prop.is_ident() || !xm->prop.is_ident()) return false;
    if (lm.prop.as_ident().sym != xm->prop.as_ident().sym) return false;
    l = &*lm.obj;
    x = &*xm->obj;
    if (same(*l, *x)) return true;
  }
}

void replace_global_defs(ast::Program& program, const CompressOptions& options,
                         SyntaxContext unresolved, SyntaxContext top_level) {
  Replacer(options, unresolved, top_level).visit_mut_program(program);
}

}  // namespace quarn::minifier
