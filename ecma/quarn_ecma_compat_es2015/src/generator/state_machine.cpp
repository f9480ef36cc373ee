// Replaying the recorded operations into `switch (_state.label) { case N:
// ... }`: one case per reachable label position, every jump, yield and
// return an instruction array for the runtime helper.

#include <algorithm>

#include "lowering.h"
#include "quarn/ecma/ast/build_shorthands.h"

namespace quarn::compat::es2015::generator_impl {

namespace b = ast::build;

namespace {

using ast::build::boxed;

// Builds the array that is returned to the runtime helper: `[op]` without a value, `[op, value]`
// with one. A bare `return;` therefore becomes `return [2]` and `return x;` becomes `return [2,
// x]`.
ast::Expr instruction(double op, std::optional<ast::Expr> value) {
  ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
  elems.push_back(b::expr_or_spread(boxed(b::expr_lit(b::lit_num(op)))));
  if (value) elems.push_back(b::expr_or_spread(boxed(std::move(*value))));
  return b::expr_array({.elems = std::move(elems)});
}

ast::Stmt return_of(ast::Expr e, Span span) {
  return b::stmt_return({.span = span, .arg = boxed(std::move(e))});
}

}  // namespace

// Replays the operations, closes the last case, then wraps up the result. The `switch` appears
// only if some case was closed on the way; a body that met no label with statements in front of it
// comes out as a flat statement list.
std::vector<ast::Stmt> GeneratorLowering::build_body() {
  size_t count = operations_.size();
  for (size_t i = 0; i < count; ++i) write_operation(i);
  flush_final_label(count);
  std::vector<ast::Stmt> out;
  if (has_clauses_) {
    ast::Vec<ast::SwitchCase> cases;
    cases.reserve(static_cast<uint32_t>(clauses_.size()));
    for (ast::SwitchCase& c : clauses_) cases.push_back(std::move(c));
    out.push_back(b::stmt_switch(boxed(state_member("label")), {.cases = std::move(cases)}));
  } else if (has_current_) {
    out = std::move(current_statements_);
  }
  return out;
}

void GeneratorLowering::write_stmt(ast::Stmt s) {
  // An empty statement must not set `has_current_`, or the next label would close a case with
  // nothing in it.
  if (s.is_empty()) return;
  has_current_ = true;
  current_statements_.push_back(std::move(s));
}

void GeneratorLowering::write_return(std::optional<ast::Expr> value, Span span) {
  last_op_abrupt_ = true;
  last_op_completion_ = true;
  write_stmt(return_of(instruction(2, std::move(value)), span));
}

void GeneratorLowering::write_operation(size_t i) {
  // The label comes first, so that the case it closes still gets the wrappers and the region that
  // applied before this operation. Blocks are entered and left even when the operation is then
  // skipped as unreachable; otherwise the stacks would no longer match the positions that follow.
  try_enter_label(i);
  try_enter_or_leave_block(i);
  if (last_op_abrupt_) return;  // unreachable after a jump, yield or return
  last_op_abrupt_ = false;
  last_op_completion_ = false;
  Operation& op = operations_[i];
  std::optional<ast::Expr> value;
  if (op.has_expr) value = std::move(op.expr);
  switch (op.kind) {
    case OpKind::Nop:
      return;
    case OpKind::EndFinally:
      last_op_abrupt_ = true;
      write_stmt(return_of(instruction(7, std::nullopt), Span()));
      return;
    case OpKind::Statement:
      write_stmt(std::move(op.stmt));
      return;
    case OpKind::Assign:
      write_stmt(b::stmt_expr(boxed(b::expr_assign(ast::AssignOp::Assign, std::move(op.target),
                                                   boxed(std::move(*value)))),
                              {.span = op.span}));
      return;
    case OpKind::Break:
      last_op_abrupt_ = true;
      write_stmt(inline_break_stmt(op.label, op.span));
      return;
    case OpKind::BreakWhenTrue:
    case OpKind::BreakWhenFalse: {
      ast::Expr test = std::move(*value);
      if (op.kind == OpKind::BreakWhenFalse)
        test = b::expr_unary(ast::UnaryOp::Bang, boxed(std::move(test)));
      // `last_op_abrupt_` stays false: when the jump is not taken, control goes on to the next
      // statement of the same case.
      write_stmt(b::stmt_if(boxed(std::move(test)),
                            ast::Box<ast::Stmt>(inline_break_stmt(op.label, op.span))));
      return;
    }
    case OpKind::Yield:
      last_op_abrupt_ = true;
      write_stmt(return_of(instruction(4, std::move(value)), op.span));
      return;
    case OpKind::YieldStar:
      last_op_abrupt_ = true;
      write_stmt(return_of(instruction(5, std::move(value)), op.span));
      return;
    case OpKind::Return:
      write_return(std::move(value), op.span);
      return;
    case OpKind::Throw:
      last_op_abrupt_ = true;
      last_op_completion_ = true;
      write_stmt(b::stmt_throw(boxed(std::move(*value)), {.span = op.span}));
      return;
  }
}

void GeneratorLowering::flush_label() {
  if (!has_current_) return;
  // A case that ends in a jump, yield or return gets no label update; one that falls through does.
  // Clearing the flag afterwards makes the operations behind the label reachable again.
  append_case(!last_op_abrupt_);
  last_op_abrupt_ = false;
  last_op_completion_ = false;
  ++case_number_;
}

void GeneratorLowering::try_enter_label(size_t i) {
  // Labels by position, in increasing order of label at one position; made
  // once, so that the replay stays linear in the operations.
  if (!labels_by_offset_ready_) {
    labels_by_offset_ready_ = true;
    // Label 0 stands for no label, and a negative offset belongs to a label without a position;
    // neither opens a case.
    for (size_t l = 1; l < label_offsets_.size(); ++l)
      if (label_offsets_[l] >= 0)
        labels_by_offset_.push_back({label_offsets_[l], static_cast<Label>(l)});
    std::stable_sort(labels_by_offset_.begin(), labels_by_offset_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  while (label_cursor_ < labels_by_offset_.size() &&
         labels_by_offset_[label_cursor_].first < static_cast<int32_t>(i))
    ++label_cursor_;
  while (label_cursor_ < labels_by_offset_.size() &&
         labels_by_offset_[label_cursor_].first == static_cast<int32_t>(i)) {
    // Only the first label at a position finds statements to flush, so several can share a case:
    // with labels 2 and 5 both at position 7, label 2 closes case 0 and both are filed under case
    // 1.
    flush_label();
    if (case_labels_.size() <= case_number_) case_labels_.resize(case_number_ + 1);
    case_labels_[case_number_].push_back(labels_by_offset_[label_cursor_].second);
    ++label_cursor_;
  }
}

void GeneratorLowering::try_enter_or_leave_block(size_t i) {
  while (block_cursor_ < blocks_.size() && block_offsets_[block_cursor_] <= i) {
    BlockPtr blk = blocks_[block_cursor_];
    bool open = block_opens_[block_cursor_];
    if (blk->kind == BlockKind::Exception) {
      if (open) {
        if (current_exception_) exception_stack_.push_back(current_exception_);
        // The next label position closes a case that carries the region.
        has_current_ = true;
        // append_case clears this once it has written the region's entry, so later cases of the
        // same region do not repeat it.
        current_exception_ = blk;
      } else {
        if (exception_stack_.empty()) {
          current_exception_.reset();
        } else {
          current_exception_ = exception_stack_.back();
          exception_stack_.pop_back();
        }
      }
    } else if (blk->kind == BlockKind::With) {
      if (open)
        with_stack_.push_back(blk);
      else
        with_stack_.pop_back();
    }
    ++block_cursor_;
  }
}

// Builds the case from the inside out: `with` wrappers, then the `trys` entry in front, then the
// label update at the end. The last two sit outside the wrappers, so `_state` cannot resolve to a
// property of a `with` object.
void GeneratorLowering::append_case(bool mark_end) {
  std::vector<ast::Stmt> stmts;
  bool taken = has_current_;
  if (taken) {
    stmts = std::move(current_statements_);
    current_statements_.clear();
    has_current_ = false;
    // Innermost with first, so that the outermost ends up outside.
    for (auto it = with_stack_.rbegin(); it != with_stack_.rend(); ++it) {
      ast::Vec<ast::Stmt> inner;
      for (ast::Stmt& s : stmts) inner.push_back(std::move(s));
      stmts.clear();
      stmts.push_back(
          b::stmt_with(boxed(ast::Expr((*it)->expression)),
                       ast::Box<ast::Stmt>(b::stmt_block({.stmts = std::move(inner)}))));
    }
    if (current_exception_) {
      BlockPtr region = std::move(current_exception_);
      current_exception_.reset();
      if (region->kind != BlockKind::Exception) QUARN_UNREACHABLE();
      ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
      auto slot = [&](Label l) {
        if (l > 0)
          elems.push_back(b::expr_or_spread(boxed(label_ref_expr(l))));
        else
          elems.push_back(ast::None);  // an empty slot
      };
      // The order is start, catch, finally, end. A try without a finally whose labels land in
      // cases 1, 3 and 4 gives `[1, 3, , 4]`.
      slot(region->start_label);
      slot(region->catch_label);
      slot(region->finally_label);
      slot(region->end_label);
      ast::Vec<ast::ExprOrSpread> args;
      args.push_back(b::expr_or_spread(boxed(b::expr_array({.elems = std::move(elems)}))));
      ast::Expr push = b::expr_call(
          b::callee_expr(
              boxed(b::expr_member(boxed(state_member("trys")), b::member_prop_ident("push")))),
          {.args = std::move(args)});
      stmts.insert(stmts.begin(), b::stmt_expr(boxed(std::move(push))));
    }
    if (mark_end) {
      // Falling from case 2 into case 3 writes `_state.label = 3`, which keeps the state in step
      // with the case that runs next.
      stmts.push_back(b::stmt_expr(boxed(
          b::expr_assign(ast::AssignOp::Assign,
                         b::assign_target_simple(b::simple_assign_target_member(
                             boxed(ast::Expr(state_ident)), b::member_prop_ident("label"))),
                         boxed(b::expr_lit(b::lit_num(static_cast<double>(case_number_ + 1))))))));
    }
  }
  ast::Vec<ast::Stmt> cons;
  cons.reserve(static_cast<uint32_t>(stmts.size()));
  for (ast::Stmt& s : stmts) cons.push_back(std::move(s));
  has_clauses_ = true;
  clauses_.push_back(
      b::switch_case({.test = boxed(b::expr_lit(b::lit_num(static_cast<double>(case_number_)))),
                      .cons = std::move(cons)}));
}

// The closing return can be left out only if the last operation was a return or throw and no label
// sits behind it. A body ending in `if (a) { yield 1; } else { return 2; }` ends in a return, yet
// the end label of the `if` stands after it.
bool GeneratorLowering::final_label_reachable(size_t count) const {
  if (!last_op_completion_) return true;
  if (label_offsets_.empty() || label_refs_.empty()) return false;
  for (size_t l = 1; l < label_offsets_.size(); ++l)
    if (label_offsets_[l] == static_cast<int32_t>(count) && l < label_refs_.size()) return true;
  return false;
}

void GeneratorLowering::flush_final_label(size_t count) {
  if (final_label_reachable(count)) {
    // Entered before `with_stack_` is cleared, since the case this may close still needs its
    // wrappers.
    try_enter_label(count);
    with_stack_.clear();  // the final return is written outside any with
    write_return(std::nullopt, Span());
  }
  // If no case was closed, the statements stay in `current_statements_`, where build_body picks
  // them up.
  if (has_current_ && has_clauses_) append_case(false);
  update_label_refs();
}

// Case numbers are known only when the replay is over, so the number nodes that `label_refs_`
// points at are filled in here. By then they have been moved along with their statements; the
// pointers must survive such moves.
void GeneratorLowering::update_label_refs() {
  for (size_t n = 0; n < case_labels_.size(); ++n)
    for (Label l : case_labels_[n])
      if (static_cast<size_t>(l) < label_refs_.size())
        for (ast::Number* num : label_refs_[l]) num->value = static_cast<double>(n);
}

}  // namespace quarn::compat::es2015::generator_impl
