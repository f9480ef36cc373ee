// Recording the body: labels, operations, blocks and the targets of break
// and continue.

#include "lowering.h"
#include "quarn/ecma/ast/build_shorthands.h"

namespace quarn::compat::es2015::generator_impl {

namespace b = ast::build;

ast::Expr void_0() {
  return b::void_zero();
}

// The fresh mark keeps this `_state` apart from a user variable of that name and from the
// parameter of any other lowered generator.
GeneratorLowering::GeneratorLowering()
    : state_ident(b::ident("_state", {.ctxt = SyntaxContext::empty().apply_mark(Mark::make())})) {}

// The offset stays -1 until mark_label gives the label a position. Labels index label_offsets_
// directly and slot 0 goes unused: the first call returns 1 and grows the list to two entries.
Label GeneratorLowering::new_label() {
  Label l = next_label_++;
  if (label_offsets_.size() <= static_cast<size_t>(l)) label_offsets_.resize(l + 1, 0);
  label_offsets_[l] = -1;
  return l;
}

// Binds the label to the next operation to be recorded, so it is called before recording the code
// the label stands for. Several labels may share one position.
void GeneratorLowering::mark_label(Label l) {
  if (label_offsets_.size() <= static_cast<size_t>(l)) label_offsets_.resize(l + 1, 0);
  label_offsets_[l] = static_cast<int32_t>(operations_.size());
}

// The literal is a placeholder: its address is registered under the label so that the case number
// can be written into it later. That node has to end up in the output itself, since a clone is not
// registered and would keep -1. For 0 and -1 there is no position to refer to, and nothing is
// registered.
ast::Expr GeneratorLowering::label_ref_expr(Label l) {
  ast::Expr e = b::expr_lit(b::lit_num(-1.0));
  if (l <= 0) return e;
  if (label_refs_.size() <= static_cast<size_t>(l)) label_refs_.resize(l + 1);
  label_refs_[l].push_back(&e.as_lit().as_num());
  return e;
}

void GeneratorLowering::record_op(Operation op) {
  // The entry label, unless the body opens with a labelled position.
  if (label_offsets_.empty()) mark_label(new_label());
  // The operation's index is the list size before this push, the same number mark_label and the
  // block events store.
  operations_.push_back(std::move(op));
}

void GeneratorLowering::record_nop() {
  record_op({.kind = OpKind::Nop});
}

void GeneratorLowering::record_stmt(ast::Stmt s) {
  // A nop still takes up an index, so labels marked before and after an empty statement stay
  // distinct.
  if (s.is_empty()) return record_nop();
  record_op({.kind = OpKind::Statement, .stmt = std::move(s)});
}

void GeneratorLowering::record_assign(ast::AssignTarget target, ast::Expr value, Span span) {
  record_op({.kind = OpKind::Assign,
             .span = span,
             .has_expr = true,
             .expr = std::move(value),
             .target = std::move(target)});
}

void GeneratorLowering::record_assign(const ast::Ident& target, ast::Expr value, Span span) {
  record_assign(b::assign_target_simple(b::simple_assign_target_ident(target)), std::move(value),
                span);
}

// The label may still be unmarked: a jump forward, such as the one from a try to its end, is
// recorded before its target has a position.
void GeneratorLowering::record_break(Label l, Span span) {
  record_op({.kind = OpKind::Break, .span = span, .label = l});
}

void GeneratorLowering::record_break_when_true(Label l, ast::Expr cond, Span span) {
  record_op({.kind = OpKind::BreakWhenTrue,
             .span = span,
             .label = l,
             .has_expr = true,
             .expr = std::move(cond)});
}

void GeneratorLowering::record_break_when_false(Label l, ast::Expr cond, Span span) {
  record_op({.kind = OpKind::BreakWhenFalse,
             .span = span,
             .label = l,
             .has_expr = true,
             .expr = std::move(cond)});
}

void GeneratorLowering::record_yield(std::optional<ast::Expr> value, Span span) {
  // `expr` exists in every operation, so has_expr alone tells a bare `yield` from one with a
  // value.
  Operation op{.kind = OpKind::Yield, .span = span};
  if (value) {
    op.has_expr = true;
    op.expr = std::move(*value);
  }
  record_op(std::move(op));
}

void GeneratorLowering::record_yield_star(ast::Expr value, Span span) {
  record_op({.kind = OpKind::YieldStar, .span = span, .has_expr = true, .expr = std::move(value)});
}

void GeneratorLowering::record_return(std::optional<ast::Expr> value, Span span) {
  Operation op{.kind = OpKind::Return, .span = span};
  if (value) {
    op.has_expr = true;
    op.expr = std::move(*value);
  }
  record_op(std::move(op));
}

void GeneratorLowering::record_throw(ast::Expr value, Span span) {
  record_op({.kind = OpKind::Throw, .span = span, .has_expr = true, .expr = std::move(value)});
}

void GeneratorLowering::record_end_finally() {
  record_op({.kind = OpKind::EndFinally});
}

// Temporaries share the text `_` by default; the fresh mark is what tells them apart.
ast::Ident GeneratorLowering::new_temp_var(const char* text) {
  ast::Ident id = b::ident(text, {.ctxt = SyntaxContext::empty().apply_mark(Mark::make())});
  hoist_var(id);
  return id;
}

// The pass declares these names ahead of the state machine's function, so their values outlive
// each call of it. Duplicates are not filtered, as a `var` may declare a name twice.
void GeneratorLowering::hoist_var(const ast::Ident& id) {
  hoisted_vars.push_back(b::var_declarator(b::pat_ident(id)));
}

ast::Ident GeneratorLowering::cache_expression(ast::Expr e) {
  if (e.is_ident()) return e.as_ident();
  // The span is read first because the expression is moved away below. The assignment is recorded
  // at the current position, so the value is computed before whatever is recorded next, a yield
  // for instance.
  Span span = ast::span_of(e);
  ast::Ident t = new_temp_var();
  record_assign(t, std::move(e), span);
  return t;
}

// Builds `return [3, n]`, the helper's instruction to go on at case n; n reads -1 until the label
// is patched. Nothing is recorded here: the caller places the statement.
ast::Stmt GeneratorLowering::inline_break_stmt(Label l, Span span) {
  ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
  elems.push_back(b::expr_or_spread(ast::Box<ast::Expr>(b::expr_lit(b::lit_num(3.0)))));
  elems.push_back(b::expr_or_spread(ast::Box<ast::Expr>(label_ref_expr(l))));
  return b::stmt_return(
      {.span = span, .arg = ast::Box<ast::Expr>(b::expr_array({.elems = std::move(elems)}))});
}

// Builds the helper's return instruction: `[2, value]`, or just `[2]` when there is no value.
ast::Stmt GeneratorLowering::inline_return_stmt(std::optional<ast::Expr> value, Span span) {
  ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
  elems.push_back(b::expr_or_spread(ast::Box<ast::Expr>(b::expr_lit(b::lit_num(2.0)))));
  if (value) elems.push_back(b::expr_or_spread(ast::Box<ast::Expr>(std::move(*value))));
  return b::stmt_return(
      {.span = span, .arg = ast::Box<ast::Expr>(b::expr_array({.elems = std::move(elems)}))});
}

ast::Expr GeneratorLowering::state_member(const char* name) {
  return b::expr_member(ast::Box<ast::Expr>(ast::Expr(state_ident)), b::member_prop_ident(name));
}

// Builds `_state.sent()`, which yields what the helper delivered last: the argument of next()
// after a yield, or the exception at the start of a catch case.
ast::Expr GeneratorLowering::state_sent(Span span) {
  return b::expr_call(b::callee_expr(ast::Box<ast::Expr>(state_member("sent"))), {.span = span});
}

// ---- blocks

BlockPtr GeneratorLowering::open_block(BlockPtr blk) {
  // blocks_, block_opens_ and block_offsets_ run in parallel, one entry for each opening or
  // closing. A block opened after 3 operations and closed 5 later leaves an opening at 3 and a
  // closing at 8. Both entries share one object, so a catch or finally label set in between is
  // visible from the opening too.
  blocks_.push_back(blk);
  block_opens_.push_back(true);
  block_offsets_.push_back(static_cast<uint32_t>(operations_.size()));
  block_stack_.push_back(blk);
  return blk;
}

BlockPtr GeneratorLowering::close_block() {
  QUARN_ASSERT_MSG(!block_stack_.empty(), "beginBlock was never called.");
  BlockPtr blk = block_stack_.back();
  block_stack_.pop_back();
  blocks_.push_back(blk);
  block_opens_.push_back(false);
  block_offsets_.push_back(static_cast<uint32_t>(operations_.size()));
  return blk;
}

// The break label is made here and marked by close_loop_block; the continue label is the caller's
// to create and mark.
Label GeneratorLowering::open_loop_block(Label continue_label) {
  Label brk = new_label();
  open_block(std::make_shared<ControlBlock>(
      ControlBlock{.kind = BlockKind::Loop, .break_label = brk, .continue_label = continue_label}));
  return brk;
}

// A statement kept whole is still pushed, so that a jump inside it finds it before any lowered
// loop around it. With a lowered loop whose break label is 2 outside, an unlabelled break in a
// kept inner loop resolves to -1, not 2.
void GeneratorLowering::open_script_block(BlockKind kind, Atom text) {
  open_block(std::make_shared<ControlBlock>(ControlBlock{.kind = kind,
                                                         .is_script = true,
                                                         .break_label = -1,
                                                         .continue_label = -1,
                                                         .label_text = text}));
}

namespace {
// Blocks close in reverse order of opening; another kind on top means an open and a close call are
// not paired.
void expect_kind(const BlockPtr& blk, BlockKind kind) {
  if (blk->kind != kind) QUARN_UNREACHABLE();
}
}  // namespace

void GeneratorLowering::close_loop_block() {
  BlockPtr blk = close_block();
  expect_kind(blk, BlockKind::Loop);
  // The -1 of a script block is no index into label_offsets_ and must not be marked. Otherwise the
  // break label lands on the first operation after the loop.
  if (!blk->is_script) mark_label(blk->break_label);
}

// No continue label is set, because find_continue_label passes over a switch to the loop around
// it.
Label GeneratorLowering::open_switch_block() {
  Label brk = new_label();
  open_block(
      std::make_shared<ControlBlock>(ControlBlock{.kind = BlockKind::Switch, .break_label = brk}));
  return brk;
}

void GeneratorLowering::close_switch_block() {
  BlockPtr blk = close_block();
  expect_kind(blk, BlockKind::Switch);
  if (!blk->is_script) mark_label(blk->break_label);
}

Label GeneratorLowering::open_labeled_block(Atom text) {
  Label brk = new_label();
  open_block(std::make_shared<ControlBlock>(
      ControlBlock{.kind = BlockKind::Labeled, .break_label = brk, .label_text = text}));
  return brk;
}

void GeneratorLowering::close_labeled_block() {
  BlockPtr blk = close_block();
  expect_kind(blk, BlockKind::Labeled);
  if (!blk->is_script) mark_label(blk->break_label);
}

// The start label is marked at the count the opening event records, and close_with_block does the
// same for the end label, so labels and events agree on the extent.
void GeneratorLowering::open_with_block(ast::Ident id) {
  Label s = new_label();
  Label e = new_label();
  mark_label(s);
  open_block(std::make_shared<ControlBlock>(ControlBlock{
      .kind = BlockKind::With, .start_label = s, .end_label = e, .expression = std::move(id)}));
}

void GeneratorLowering::close_with_block() {
  BlockPtr blk = close_block();
  expect_kind(blk, BlockKind::With);
  mark_label(blk->end_label);
}

// Calls go in the order open, optional catch, optional finally, close, on one block that stays on
// the stack throughout. `try { a } catch (e) { b }` at the start of a body records nop, a, break,
// assignment of e, nop, b, break, nop: start is at 0, catch at 3, end at 7.
Label GeneratorLowering::open_exception_block() {
  Label s = new_label();
  Label e = new_label();
  mark_label(s);
  open_block(std::make_shared<ControlBlock>(
      ControlBlock{.kind = BlockKind::Exception, .start_label = s, .end_label = e}));
  record_nop();
  return e;
}

void GeneratorLowering::open_catch_block(ast::Option<ast::Pat> param) {
  QUARN_ASSERT_MSG(!block_stack_.empty(), "called `Option::unwrap()` on a `None` value");
  BlockPtr blk = block_stack_.back();
  expect_kind(blk, BlockKind::Exception);
  // Ends the try part: without this jump, normal completion would run on into the handler.
  record_break(blk->end_label);
  Label c = new_label();
  mark_label(c);
  blk->phase = ExceptionPhase::Catch;
  blk->catch_label = c;
  // The exception is read in the catch case, before any code of its own.
  // Without a binding nothing needs it; a pattern is bound from a
  // temporary in source order.
  if (param) {
    if (param->is_ident()) {
      ast::Ident id = param->as_ident().id;
      hoist_var(id);
      record_assign(id, state_sent());
    } else {
      ast::Ident t = new_temp_var();
      record_assign(t, state_sent());
      ast::Expr assign = assign_to_pat(std::move(*param), ast::Expr(t), Span());
      record_stmt(b::stmt_expr(ast::Box<ast::Expr>(std::move(assign))));
    }
  }
  record_nop();
}

void GeneratorLowering::open_finally_block() {
  QUARN_ASSERT_MSG(!block_stack_.empty(), "called `Option::unwrap()` on a `None` value");
  BlockPtr blk = block_stack_.back();
  expect_kind(blk, BlockKind::Exception);
  // Ends the try or catch part. The end label lies beyond the finally code, so the helper runs
  // that code first and completes the jump at the end-finally operation.
  record_break(blk->end_label);
  Label f = new_label();
  mark_label(f);
  blk->phase = ExceptionPhase::Finally;
  blk->finally_label = f;
}

void GeneratorLowering::close_exception_block() {
  BlockPtr blk = close_block();
  expect_kind(blk, BlockKind::Exception);
  // Relies on the declared order of the phases: a block that reached its finally ends by resuming
  // the pending completion, any other by jumping past the handler.
  if (blk->phase > ExceptionPhase::Catch)
    record_end_finally();
  else
    record_break(blk->end_label);
  mark_label(blk->end_label);
  // Gives the end label an operation to stand on even when the try is the last statement of the
  // body.
  record_nop();
  blk->phase = ExceptionPhase::Done;
}

namespace {
// Climbs from i through adjacent labels only. For `a: b: while`, the loop sits at 2 and the search
// starts at 1: b differs, a at 0 matches. Any other kind of block in between ends the search, as
// does i = -1.
bool labeled_block_directly_encloses(const std::vector<BlockPtr>& stack, Atom text, int64_t i) {
  for (; i >= 0; --i) {
    const ControlBlock& blk = *stack[i];
    if (blk.kind != BlockKind::Labeled) return false;
    if (blk.label_text == text) return true;
  }
  return false;
}
}  // namespace

// Searches from the innermost block outwards. The result is a label to jump to, -1 when the target
// is kept whole, or 0 when there is none.
Label GeneratorLowering::find_break_label(const ast::Option<ast::Ident>& label) {
  for (int64_t i = static_cast<int64_t>(block_stack_.size()) - 1; i >= 0; --i) {
    const ControlBlock& blk = *block_stack_[i];
    if (label) {
      if (blk.kind == BlockKind::Labeled && blk.label_text == label->sym) return blk.break_label;
      // The loop or switch is reached before its own label, so `break a` out of `a: while` uses
      // the loop's break label; the labelled block's own serves other labelled statements.
      if ((blk.kind == BlockKind::Switch || blk.kind == BlockKind::Loop) &&
          labeled_block_directly_encloses(block_stack_, label->sym, i - 1))
        return blk.break_label;
    } else if (blk.kind == BlockKind::Switch || blk.kind == BlockKind::Loop) {
      return blk.break_label;
    }
  }
  return 0;
}

Label GeneratorLowering::find_continue_label(const ast::Option<ast::Ident>& label) {
  for (int64_t i = static_cast<int64_t>(block_stack_.size()) - 1; i >= 0; --i) {
    const ControlBlock& blk = *block_stack_[i];
    if (blk.kind != BlockKind::Loop) continue;
    // A labelled continue skips inner loops until it meets the one that carries the label.
    if (!label || labeled_block_directly_encloses(block_stack_, label->sym, i - 1))
      return blk.continue_label;
  }
  return 0;
}

}  // namespace quarn::compat::es2015::generator_impl
