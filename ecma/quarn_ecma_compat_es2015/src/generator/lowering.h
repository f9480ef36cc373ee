#pragma once
// The lowering of one generator function. The body is first recorded as a
// flat list of operations with symbolic labels and block events
// (statements.cpp, expressions.cpp, operations.cpp), then replayed once into
// the cases of `switch (_state.label)` (state_machine.cpp).

#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "absl/container/flat_hash_map.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2015::generator_impl {

// A position in the operation list; handed out from 1. 0: no target found;
// -1: the target is a statement kept whole (a script block).
using Label = int32_t;

enum class OpKind : uint8_t {
  Nop,
  Statement,
  Assign,
  Break,
  BreakWhenTrue,
  BreakWhenFalse,
  Yield,
  YieldStar,
  Return,
  Throw,
  EndFinally,
};

struct Operation {
  OpKind kind = OpKind::Nop;
  Span span{};
  Label label = 0;
  bool has_expr = false;
  ast::Expr expr{};            // value or condition
  ast::Stmt stmt{};            // Statement
  ast::AssignTarget target{};  // Assign
};

enum class BlockKind : uint8_t { Exception, Labeled, Switch, Loop, With };
enum class ExceptionPhase : uint8_t { Try, Catch, Finally, Done };

struct ControlBlock {
  BlockKind kind;
  bool is_script = false;
  Label break_label = 0;
  Label continue_label = 0;
  Atom label_text{};
  // Exception and with blocks.
  Label start_label = 0;
  Label end_label = 0;
  Label catch_label = 0;  // 0: none
  Label finally_label = 0;
  ExceptionPhase phase = ExceptionPhase::Try;
  ast::Ident expression{};  // the object of a with block
};
using BlockPtr = std::shared_ptr<ControlBlock>;

class GeneratorLowering : public ast::NoTypesVisitMut {
 public:
  GeneratorLowering();

  // ---- the statement visitor (yield-free statements and parts)
  void visit_mut_stmt(ast::Stmt& s) override;
  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_call_expr(ast::CallExpr& c) override;
  void visit_mut_new_expr(ast::NewExpr& n) override;
  // Nested functions were lowered before; only what runs outside them.
  void visit_mut_function(ast::Function& f) override;
  void visit_mut_arrow_expr(ast::ArrowExpr& a) override;
  void visit_mut_getter_prop(ast::GetterProp& p) override;
  void visit_mut_setter_prop(ast::SetterProp& p) override;
  void visit_mut_constructor(ast::Constructor& c) override;
  void visit_mut_static_block(ast::StaticBlock&) override {}
  void visit_mut_class_prop(ast::ClassProp& p) override;
  void visit_mut_private_prop(ast::PrivateProp& p) override;

  // ---- statements (statements.cpp)
  void lower_statement(ast::Stmt s);
  void lower_statements(ast::Vec<ast::Stmt> stmts);
  void lower_embedded_statement(ast::Stmt s);
  void lower_var_decl_list(ast::VarDecl& decl);
  std::optional<ast::Expr> lower_initialized_var(ast::VarDeclarator& d);
  void lower_try(ast::Stmt& s);

  // ---- expressions (expressions.cpp)
  bool contains_yield(const ast::Expr& e);
  bool contains_yield(const ast::Stmt& s);
  bool contains_yield(const ast::Pat& p);
  bool contains_yield(const ast::Prop& p);
  bool contains_yield(const ast::PropName& p);
  bool contains_yield(const ast::ExprOrSpread& e);
  ast::Expr visit_elements(ast::Vec<ast::Option<ast::ExprOrSpread>> elems,
                           std::optional<ast::Expr> leading);

  // ---- labels, operations and blocks (operations.cpp)
  Label new_label();
  void mark_label(Label l);
  // An expression for the case number the label starts at; patched when the
  // body is built.
  ast::Expr label_ref_expr(Label l);
  void record_op(Operation op);
  void record_nop();
  void record_stmt(ast::Stmt s);
  void record_assign(ast::AssignTarget target, ast::Expr value, Span span = {});
  void record_assign(const ast::Ident& target, ast::Expr value, Span span = {});
  void record_break(Label l, Span span = {});
  void record_break_when_true(Label l, ast::Expr cond, Span span = {});
  void record_break_when_false(Label l, ast::Expr cond, Span span = {});
  void record_yield(std::optional<ast::Expr> value, Span span = {});
  void record_yield_star(ast::Expr value, Span span = {});
  void record_return(std::optional<ast::Expr> value, Span span = {});
  void record_throw(ast::Expr value, Span span = {});
  void record_end_finally();
  ast::Ident cache_expression(ast::Expr e);
  ast::Ident new_temp_var(const char* text = "_");
  void hoist_var(const ast::Ident& id);
  ast::Stmt inline_break_stmt(Label l, Span span = {});
  ast::Stmt inline_return_stmt(std::optional<ast::Expr> value, Span span = {});
  ast::Expr state_sent(Span span = {});
  ast::Expr state_member(const char* name);

  BlockPtr open_block(BlockPtr b);
  BlockPtr close_block();
  Label open_loop_block(Label continue_label);
  void open_script_block(BlockKind kind, Atom text = Atom());
  void close_loop_block();
  Label open_switch_block();
  void close_switch_block();
  Label open_labeled_block(Atom text);
  void close_labeled_block();
  void open_with_block(ast::Ident id);
  void close_with_block();
  Label open_exception_block();
  void open_catch_block(ast::Option<ast::Pat> param);
  void open_finally_block();
  void close_exception_block();
  Label find_break_label(const ast::Option<ast::Ident>& label);
  Label find_continue_label(const ast::Option<ast::Ident>& label);

  // ---- the body (state_machine.cpp)
  std::vector<ast::Stmt> build_body();

  std::vector<ast::VarDeclarator> hoisted_vars;
  std::vector<ast::Stmt> hoisted_fns;
  ast::Ident state_ident;
  bool in_yielding_statement = false;

 private:
  void lower_expr(ast::Expr& e);
  void lower_yield(ast::Expr& e);
  void lower_cond(ast::Expr& e);
  void lower_bin(ast::Expr& e);
  void lower_seq(ast::Expr& e);
  void lower_assign(ast::Expr& e);
  void lower_object(ast::Expr& e);
  void lower_plain_var_decl(ast::Stmt& s);
  void lower_if(ast::IfStmt& s);
  void lower_do_while(ast::DoWhileStmt& s);
  void lower_while(ast::WhileStmt& s);
  void lower_for(ast::ForStmt& s);
  void lower_for_in(ast::ForInStmt& s);
  void lower_switch(ast::SwitchStmt& s);
  void lower_with(ast::WithStmt& s);
  void lower_statement_inner(ast::Stmt& s);
  // A binding pattern (or identifier) as an assignment target; its names
  // are hoisted.
  ast::AssignTarget hoisted_target(ast::Pat p);
  ast::Expr assign_to_pat(ast::Pat p, ast::Expr value, Span span);
  Label find_break_target(const ast::Option<ast::Ident>& label);

  // Writing (state_machine.cpp).
  void write_operation(size_t i);
  void try_enter_label(size_t i);
  void try_enter_or_leave_block(size_t i);
  void flush_label();
  void flush_final_label(size_t count);
  bool final_label_reachable(size_t count) const;
  void append_case(bool mark_end);
  void update_label_refs();
  void write_stmt(ast::Stmt s);
  void write_return(std::optional<ast::Expr> value, Span span);

  std::vector<Operation> operations_;
  std::vector<int32_t> label_offsets_;
  Label next_label_ = 1;
  // The number literals standing for each label, patched with its case.
  std::vector<std::vector<ast::Number*>> label_refs_;

  std::vector<BlockPtr> blocks_;
  std::vector<bool> block_opens_;
  std::vector<uint32_t> block_offsets_;
  std::vector<BlockPtr> block_stack_;

  // Writing state.
  uint32_t case_number_ = 0;
  std::vector<std::vector<Label>> case_labels_;
  bool has_clauses_ = false;
  std::vector<ast::SwitchCase> clauses_;
  bool has_current_ = false;
  std::vector<ast::Stmt> current_statements_;
  size_t block_cursor_ = 0;
  std::vector<BlockPtr> exception_stack_;
  BlockPtr current_exception_;
  std::vector<BlockPtr> with_stack_;
  bool last_op_abrupt_ = false;
  bool last_op_completion_ = false;
  std::vector<std::pair<int32_t, Label>> labels_by_offset_;
  size_t label_cursor_ = 0;
  bool labels_by_offset_ready_ = false;

  absl::flat_hash_map<const void*, bool> yield_cache_;
  friend class YieldFinder;
};

ast::Expr void_0();

}  // namespace quarn::compat::es2015::generator_impl
