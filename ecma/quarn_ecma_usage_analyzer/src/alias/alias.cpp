// Alias collection: the variables a value may reference.
#include "quarn/ecma/usage_analyzer/alias.h"
#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::usage_analyzer {
namespace {

// Walks a function or expression once and gathers two sets: names that may flow out as its value
// or be called, and names it binds itself. Two flags steer the walk downwards: `tracking_` says
// whether a bare name met now is recorded, `in_callee_` whether it is recorded as a call or a
// reference. The overrides set them for their operands, and ScopedAssign puts them back.
// `take_result` moves the result out, so it is for one call after the walk.
class AliasCollector final : public ast::Visit {
 public:
  explicit AliasCollector(const AliasConfig& config) : config_(config) {
    // Without marks `unresolved_` stays empty, and `add` then keeps global names such as `Math`
    // too.
    if (config.marks) unresolved_ = SyntaxContext::empty().apply_mark(config.marks->unresolved);
  }

  // What the node binds is known only at the end of the one walk, so the
  // names it binds are dropped from the result then.
  AliasSet take_result() {
    if (!bound_.empty())
      absl::erase_if(result_, [&](const AliasAccess& a) { return bound_.contains(a.id); });
    return std::move(result_);
  }

  // Binding names (pattern names, function and class names) wherever they
  // stand; assignment targets bind nothing.
  void visit_binding_ident(const ast::BindingIdent& n) override {
    if (!in_assign_target_) bound_.insert(ast::to_id(n.id));
    ast::Visit::visit_binding_ident(n);
  }
  void visit_fn_decl(const ast::FnDecl& n) override {
    if (!in_assign_target_) bound_.insert(ast::to_id(n.ident));
    ast::Visit::visit_fn_decl(n);
  }
  void visit_class_decl(const ast::ClassDecl& n) override {
    if (!in_assign_target_) bound_.insert(ast::to_id(n.ident));
    ast::Visit::visit_class_decl(n);
  }
  void visit_fn_expr(const ast::FnExpr& n) override {
    if (n.ident && !in_assign_target_) bound_.insert(ast::to_id(*n.ident));
    ast::Visit::visit_fn_expr(n);
  }
  void visit_class_expr(const ast::ClassExpr& n) override {
    if (n.ident && !in_assign_target_) bound_.insert(ast::to_id(*n.ident));
    ast::Visit::visit_class_expr(n);
  }
  void visit_assign_target(const ast::AssignTarget& n) override {
    // Destructuring targets share their nodes with declarations. Without the flag `[a] = b` would
    // put `a` among the bound names and lose it from the result.
    ScopedAssign target(in_assign_target_, true);
    ast::Visit::visit_assign_target(n);
  }

  void visit_ident(const ast::Ident& id) override { add(id); }

  void visit_expr(const ast::Expr& e) override {
    switch (e.kind()) {
      case ast::Expr::Kind::Ident:
        if (tracking_) add(e.as_ident());
        return;
      // These set the flags of their operands themselves.
      case ast::Expr::Kind::Bin:
      case ast::Expr::Kind::Cond:
      case ast::Expr::Kind::Unary:
      case ast::Expr::Kind::Update:
      case ast::Expr::Kind::Member:
      case ast::Expr::Kind::SuperProp:
      case ast::Expr::Kind::Call:
      case ast::Expr::Kind::OptChain:
        ast::Visit::visit_expr(e);
        return;
      default: {
        // Other expressions start afresh: in `[a] + b` the sum turns tracking off, but the array
        // turns it on again, so `a` is recorded and `b` is not.
        ScopedAssign tracking(tracking_, true);
        ast::Visit::visit_expr(e);
      }
    }
  }

  void visit_bin_expr(const ast::BinExpr& n) override {
    const bool passes = n.op == ast::BinaryOp::LogicalOr || n.op == ast::BinaryOp::LogicalAnd ||
                        n.op == ast::BinaryOp::Exp || n.op == ast::BinaryOp::NullishCoalescing;
    ScopedAssign tracking(tracking_, passes);
    // What `(a || b)()` calls is the operator's result, so both names are recorded as references,
    // not calls.
    ScopedAssign callee(in_callee_, false);
    visit_expr(*n.left);
    visit_expr(*n.right);
  }

  void visit_cond_expr(const ast::CondExpr& n) override {
    {
      // The test only picks a branch: `(t ? f : g)()` records `f` and `g` as calls and leaves `t`
      // out.
      ScopedAssign tracking(tracking_, false);
      ScopedAssign callee(in_callee_, false);
      visit_expr(*n.test);
    }
    ScopedAssign tracking(tracking_, true);
    visit_expr(*n.cons);
    visit_expr(*n.alt);
  }

  void visit_unary_expr(const ast::UnaryExpr& n) override {
    ScopedAssign tracking(tracking_, n.op == ast::UnaryOp::Delete);
    ScopedAssign callee(in_callee_, false);
    visit_expr(*n.arg);
  }

  void visit_update_expr(const ast::UpdateExpr& n) override {
    ScopedAssign tracking(tracking_, false);
    ScopedAssign callee(in_callee_, false);
    visit_expr(*n.arg);
  }

  void visit_member_expr(const ast::MemberExpr& n) override {
    // With `track_member_objects` off, neither name of `a[b]` is recorded; with it on both are,
    // the key as a reference even in a callee.
    ScopedAssign tracking(tracking_, config_.track_member_objects);
    visit_expr(*n.obj);
    if (n.prop.is_computed()) {
      ScopedAssign callee(in_callee_, false);
      visit_expr(*n.prop.as_computed().expr);
    }
  }

  void visit_super_prop_expr(const ast::SuperPropExpr& n) override {
    if (!n.prop.is_computed()) return;
    ScopedAssign callee(in_callee_, false);
    visit_expr(*n.prop.as_computed().expr);
  }

  void visit_call_expr(const ast::CallExpr& n) override {
    {
      // The flag covers the callee alone: a plain `f(a)` gives `f` as a call and `a` as a
      // reference.
      ScopedAssign callee(in_callee_, true);
      visit_callee(n.callee);
    }
    visit_expr_or_spreads(n.args);
  }

  void visit_computed_prop_name(const ast::ComputedPropName& n) override {
    ScopedAssign callee(in_callee_, false);
    ast::Visit::visit_computed_prop_name(n);
  }

  // Labels name no variable.
  void visit_labeled_stmt(const ast::LabeledStmt& n) override { visit_stmt(*n.body); }
  void visit_break_stmt(const ast::BreakStmt&) override {}
  void visit_continue_stmt(const ast::ContinueStmt&) override {}

 private:
  void add(const ast::Ident& id) {
    // The context test keeps a local variable named `Math` in the result.
    if (unresolved_ && id.ctxt == *unresolved_ && is_pure_member_global(id.sym.str())) return;
    result_.insert({ast::to_id(id), in_callee_ ? AliasKind::Call : AliasKind::Reference});
  }

  // Held by reference, so the caller's config must outlive the collector.
  const AliasConfig& config_;
  AliasSet result_;
  absl::flat_hash_set<ast::Id> bound_;
  bool in_assign_target_ = false;
  std::optional<SyntaxContext> unresolved_;
  bool tracking_ = true;
  bool in_callee_ = false;
};

}  // namespace

AliasSet collect_alias_accesses(const ast::Function& fn, const AliasConfig& config) {
  AliasCollector c(config);
  c.visit_function(fn);
  return c.take_result();
}

AliasSet collect_alias_accesses_of_expr(const ast::Expr& e, const AliasConfig& config) {
  // Only a function or arrow at the root is cut short; one nested deeper in the expression is
  // still walked.
  if (config.skip_fn_exprs && (e.is_fn() || e.is_arrow())) return {};
  AliasCollector c(config);
  c.visit_expr(e);
  return c.take_result();
}

}  // namespace quarn::usage_analyzer
