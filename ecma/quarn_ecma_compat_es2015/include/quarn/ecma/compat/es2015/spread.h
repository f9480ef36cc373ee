#pragma once
// Spread in array literals, calls and `new` in ES5 terms: `concat` chains,
// `apply` calls and the helpers `_to_consumable_array` and `_construct`.
//
//   f(x, ...a)       f.apply(void 0, [x].concat(_to_consumable_array(a)))
//   new P(...a)      _construct(P, _to_consumable_array(a))
//
// With `loose` the spread values are concatenated as they are (arrays only).

#include <vector>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/compat/es2015/temp_frames.h"
#include "quarn/ecma/utils/subtree_census.h"
#include "quarn/ecma/visit/no_types.h"
#include "quarn/ecma/visit/traversal.h"

namespace quarn::compat::es2015 {

struct SpreadConfig {
  bool loose = false;
};

class SpreadPass : public ast::NoTypesVisitMut {
 public:
  explicit SpreadPass(SpreadConfig config) : config_(config) {}

  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_arrow_expr(ast::ArrowExpr& a) override;
  void visit_mut_param(ast::Param& p) override;
  void visit_mut_assign_pat(ast::AssignPat& p) override;
  void visit_mut_assign_pat_prop(ast::AssignPatProp& p) override;

  using Elems = std::vector<ast::Option<ast::ExprOrSpread>>;
  // The expression that builds the array of `elems`.
  ast::Expr concat_args(Span span, Elems elems, bool need_array);

 private:
  friend class SpreadHooks;
  // Lowers `e` itself, its children already lowered.
  void lower(ast::Expr& e);
  ast::Expr lower_call(ast::CallExpr& call);
  template <class N>
  bool has_spread(const N& n);
  SpreadConfig config_;
  // What the spread finder read, while the outermost list is lowered.
  utils::SubtreeCensus* census_ = nullptr;
  // Aliases of call receivers, declared at the top of the list being walked.
  std::vector<ast::Ident> vars_;
  // Walking a parameter list, whose defaults need temporaries of their own.
  bool in_params_ = false;
};

SpreadPass spread(SpreadConfig config);

// The member in a shared walk: spreads are lowered at the exit of their
// array, call or `new`, and the receivers' aliases are declared where the
// member's own walk declares them: at the head of the innermost statement
// list, in an arrow's expression body, or in an arrow called in place around
// a parameter's default value.
class SpreadHooks : public TempFrames<SpreadHooks> {
 public:
  explicit SpreadHooks(SpreadConfig config = {}) : pass_(config) {}

  void enter_expr(ast::Expr& e) { enter_value(e); }
  void exit_expr(ast::Expr& e) { pass_.lower(e); }

 private:
  friend class TempFrames<SpreadHooks>;
  void open();
  std::vector<ast::Ident> close();
  void declare(ast::Vec<ast::ModuleItem>& items);
  void declare(ast::Vec<ast::Stmt>& stmts);
  void declare(ast::ArrowExpr& a);
  void close_default(ast::Box<ast::Expr>& value, DefaultValue);

  SpreadPass pass_;
  // The aliases of the enclosing scopes; the innermost is the pass's own.
  std::vector<std::vector<ast::Ident>> saved_;
};

}  // namespace quarn::compat::es2015
