// The pure optimizer's expression and statement steps, the table of its
// expression rewrites (one family per file), and the entry. The walk
// (optimizer.h) visits children first, then runs the step on the node
// itself; its context flags tell the rewrites where the node stands (an operand of `delete` or
// `++`, a callee, an assignment target, an expression a statement holds directly).
#include "pure_optimizer.h"

#include <algorithm>
#include <cctype>

#include "optimizer.h"

namespace quarn::minifier::pure {

// The branches run in order on the same s, and a later one sees what an earlier one left: a while
// turned into a for just above still gets its trailing continue dropped further down.
void PureOptimizer::stmt_step(ast::Stmt& s) {
  // Only these forms have a step: most statements leave at once.
  using K = ast::Stmt::Kind;
  switch (s.kind()) {
    case K::Expr:
    case K::Debugger:
    case K::While:
    case K::DoWhile:
    case K::For:
    case K::ForIn:
    case K::ForOf:
    case K::Labeled:
      break;
    default:
      return;
  }
  // A value the expression rewrites dropped leaves an invalid node behind. The statement becomes
  // empty, and optimize_list later takes empty statements out of their list.
  if (s.is_expr() && s.as_expr().expr->is_invalid()) {
    s = b::stmt_empty({.span = s.as_expr().span});
    return;
  }
  if (s.is_debugger() && options_->drop_debugger) {
    s = b::stmt_empty({.span = s.as_debugger().span});
    changed_ = true;
    return;
  }
  if (options_->loops && s.is_while()) {
    // w points into s, so the body and the test are moved into the new node before s is
    // overwritten.
    ast::WhileStmt& w = s.as_while();
    s = b::stmt_for(std::move(w.body), {.span = w.span, .test = std::move(w.test)});
    changed_ = true;
  } else if (options_->loops && s.is_do_while()) {
    ast::DoWhileStmt& d = s.as_do_while();
    // A for loop tests before its first round and a do-while does not, so the two agree only when
    // the test is known to be true and has no effects. do f(); while (1) becomes for (; 1;) f();
    // while do f(); while (0) must stay, or f would never run.
    auto t = utils::expr_known_bool(*d.test, eval_);
    if (t.pure && t.value == true) {
      s = b::stmt_for(std::move(d.body), {.span = d.span, .test = std::move(d.test)});
      changed_ = true;
    }
  }
  // The label itself stays here and only its body changes, so s is still a labeled statement for
  // the tests below.
  if (s.is_labeled() && options_->dead_code && labeled_block_exit(s.as_labeled())) changed_ = true;
  if (s.is_labeled()) {
    ast::LabeledStmt& l = s.as_labeled();
    // A value comes back only when nothing in the loop names the label any more. The loop has then
    // been moved out of the label's body, and it takes the place of the whole labeled statement.
    if (auto loop = drop_loop_tail_continue(&l.label, *l.body)) {
      s = std::move(*loop);
      return;
    }
  } else {
    // Without a label the result is always empty; the call is made for the continue it removes in
    // place.
    drop_loop_tail_continue(nullptr, s);
  }
  // L: break L;  does nothing.
  if (s.is_labeled() && s.as_labeled().body->is_break()) {
    const ast::BreakStmt& brk = s.as_labeled().body->as_break();
    if (brk.label && brk.label->sym == s.as_labeled().label.sym) {
      s = b::stmt_empty({.span = s.as_labeled().span});
      changed_ = true;
    }
  }
}

// A type hint pairs an expression's address with the type found for it, so that a chain of binary
// operators need not work out the same operand's type at each level. A hint counts only while its
// address is still that of the operand, since a rewrite may have put another node there.
void PureOptimizer::expr_step(Expr& e) {
  if (!e.is_bin()) {
    // Only a binary node's own step reads the operands' types.
    left_type_ = right_type_ = last_bin_type_ = type_hint_ = {};
    // A rewrite can turn another kind of node into a binary one, and then its type is recorded for
    // the parent. When expr_rewrites returns false the hint stays empty.
    if (expr_rewrites(e)) last_bin_type_ = e.is_bin() ? TypeHint{&e, value_type(e)} : TypeHint{};
    return;
  }
  // Both hints are copied and cleared before the rewrites run, so that none of them outlives this
  // node's step.
  TypeHint left = left_type_;
  TypeHint right = right_type_;
  left_type_ = right_type_ = {};
  type_hint_ = e.is_bin() && left.expr == &*e.as_bin().left ? left : TypeHint{};
  const bool right_known = e.is_bin() && right.expr == &*e.as_bin().right;
  expr_rewrites(e);
  // Cleared first, so that a node the rewrites made non-binary leaves no stale type behind.
  last_bin_type_ = TypeHint{};
  if (ast::BinExpr* bin = e.get_bin()) {
    const bool logical = bin->op == BinaryOp::LogicalAnd || bin->op == BinaryOp::LogicalOr;
    // The right operand's address is compared again because the rewrites may have swapped or
    // replaced it. For a && b the result is one of the two operands, so its type is known only
    // when both have the same one; if b's type is unknown, a is not looked at.
    if (logical && right_known && &*bin->right == right.expr) {
      // Unknown on one side is unknown: the right one, known, first.
      utils::Evaluated<utils::JsType> t;
      if (right.type) t = utils::value_type_common(value_type(*bin->left), right.type);
      last_bin_type_ = TypeHint{&e, t};
    } else {
      last_bin_type_ = TypeHint{&e, value_type(e)};
    }
  }
  type_hint_ = {};
}

// Each rewrite works on e in place, so one that changes the node's kind also decides which later
// rows can still apply. The row order is part of the behaviour: moving a row changes what its
// method may find.
bool PureOptimizer::expr_rewrites(Expr& e) {
  using K = Expr::Kind;
  using B = BinaryOp;
  using U = UnaryOp;
  // A row names the node kinds, the method and, for unary and binary nodes, the operators it is
  // meant for. The methods rely on this: rewrite_seq_operand_into_tail uses get_bin() without a
  // null test.
  struct Rewrite {
    KindSet kinds;
    Next (PureOptimizer::*run)(Expr&);
    OpSet ops = kAnyOp;
    bool on_literal = false;
  };
  // In this order: a rewrite sees what the ones before it left, and a
  // literal or an invalid node (a dropped value) is left as it is.
  static constexpr Rewrite kRewrites[] = {
      {kinds(K::Seq), &PureOptimizer::rewrite_seq_of_one},
      {kinds(K::Unary), &PureOptimizer::rewrite_void_operand, ops(U::Void)},
      {kinds(K::Tpl), &PureOptimizer::rewrite_template_parts},
      {kinds(K::Bin), &PureOptimizer::rewrite_concat_right_strings, ops(B::Add)},
      {kinds(K::Bin), &PureOptimizer::rewrite_concat_templates, ops(B::Add)},
      {kinds(K::Call), &PureOptimizer::rewrite_drop_console},
      {kinds(K::Seq), &PureOptimizer::rewrite_seq_trivial},
      {kinds(K::Call), &PureOptimizer::rewrite_join, kAnyOp, true},
      {kinds(K::Fn), &PureOptimizer::rewrite_function_to_arrow},
      {kinds(K::OptChain), &PureOptimizer::rewrite_nullish_chain},
      {kinds(K::Call), &PureOptimizer::rewrite_unsafe_number_call},
      {kinds(K::Member), &PureOptimizer::rewrite_arguments_index},
      {kinds(K::Call), &PureOptimizer::rewrite_number_method, kAnyOp, true},
      {kinds(K::Bin), &PureOptimizer::rewrite_swap_operands,
       ops(B::Lt, B::LtEq, B::EqEq, B::NotEq, B::EqEqEq, B::NotEqEq, B::Mul, B::BitOr, B::BitXor,
           B::BitAnd)},
      {kinds(K::Bin), &PureOptimizer::rewrite_sign_out, ops(B::Mul, B::Div)},
      {kinds(K::Bin), &PureOptimizer::rewrite_empty_string_operand, ops(B::Add)},
      {kinds(K::Unary), &PureOptimizer::rewrite_stmt_level_negation, ops(U::Bang)},
      {kinds(K::Bin), &PureOptimizer::rewrite_or_true, ops(B::LogicalOr)},
      {kinds(K::Unary), &PureOptimizer::rewrite_delete, ops(U::Delete)},
      {kinds(K::Bin), &PureOptimizer::rewrite_bool_identity, ops(B::LogicalOr, B::LogicalAnd)},
      {kinds(K::Bin), &PureOptimizer::rewrite_concat_left_strings, ops(B::Add)},
      {kinds(K::Call), &PureOptimizer::rewrite_literal_methods, kAnyOp, true},
      {kinds(K::Cond), &PureOptimizer::rewrite_cond_known_arm},
      {kinds(K::Cond), &PureOptimizer::rewrite_cond_shared_alt},
      {kinds(K::Bin), &PureOptimizer::rewrite_seq_operand_into_tail},
      {kinds(K::Assign), &PureOptimizer::rewrite_assign_seq_test},
      {kinds(K::Bin), &PureOptimizer::rewrite_nullish_literal, ops(B::NullishCoalescing)},
      {kinds(K::Unary), &PureOptimizer::rewrite_not_equal, ops(U::Bang)},
      {kinds(K::Cond), &PureOptimizer::rewrite_cond_to_bool},
      {kinds(K::Call, K::New), &PureOptimizer::rewrite_global_constructor},
      {kinds(K::OptChain), &PureOptimizer::rewrite_literal_chain},
      {kinds(K::Member), &PureOptimizer::rewrite_member_on_literal, kAnyOp, true},
      {kinds(K::Tpl), &PureOptimizer::rewrite_plain_template},
  };
  // Built from the table at compile time, so adding or moving a row needs no other edit here.
  static constexpr RewriteIndex kIndex = index_rewrites(kRewrites);
  // Reset for each node, so that what was noted for one expression is not taken for the next.
  unknown_arms_ = {};
  return run_rewrites(kRewrites, kIndex, e,
                      [&](Next (PureOptimizer::*run)(Expr&)) { return (this->*run)(e); });
}

bool optimize(ast::Program& unit, const CompressOptions& options, Mark unresolved_mark,
              bool enable_join_vars, bool tpl_to_str_with_newlines, Mark pure_mark) {
  // Gathered over the whole unit before the first rewrite, while the declarations are still as
  // they came in.
  LexicalIds lexical = collect_lexical_ids(unit);
  PureOptimizer opt(options, SyntaxContext::empty().apply_mark(unresolved_mark), enable_join_vars,
                    tpl_to_str_with_newlines, lexical, pure_mark);
  if (ast::Module* m = unit.get_module()) {
    opt.visit_mut_module_items(m->body);
  } else {
    ast::Vec<ast::Stmt>& body = unit.as_script().body;
    // A script that opts into asm.js must keep its exact form to be accepted as such, so it is
    // returned before anything is visited. function_body_step makes the same test for each
    // function body.
    if (is_use_asm_body(body)) return false;
    opt.visit_mut_stmts(body);
  }
  return opt.changed();
}

}  // namespace quarn::minifier::pure
