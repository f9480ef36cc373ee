#pragma once
// The full optimizer: one mutating walk over the whole unit per compressor
// pass, children first, then the rewrites of the node in its slot. Every visit
// saves the whole context, adjusts it for the children and restores it before
// the node's own rewrites run, so a flag never outlives the visit that set it.

#include <cstdint>
#include <cstring>
#include <functional>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/minifier/compressor.h"
#include "quarn/ecma/usage_analyzer/analyzer.h"
#include "quarn/ecma/utils/eval.h"
#include "quarn/ecma/utils/side_effects.h"
#include "quarn/ecma/visit/visit.h"
#include "replacers.h"

namespace quarn::minifier::full {

// The syntax contexts of the few names a walk looks for: most identifiers
// it meets are of other scopes, and this test is cheaper than the lookup.
class FewContexts {
 public:
  void add(SyntaxContext c) {
    if (any_) return;
    for (uint32_t i = 0; i < n_; ++i)
      if (values_[i] == c.value) return;
    if (n_ == kMax) {
      any_ = true;
      return;
    }
    values_[n_++] = c.value;
  }
  bool may_hold(SyntaxContext c) const {
    if (any_) return true;
    for (uint32_t i = 0; i < n_; ++i)
      if (values_[i] == c.value) return true;
    return false;
  }

 private:
  static constexpr uint32_t kMax = 4;
  uint32_t values_[kMax] = {};
  uint32_t n_ = 0;
  bool any_ = false;
};

// Where the node being visited stands.
struct VisitContext {
  uint32_t scope = 0;
  // 0 var, 1 let, 2 const, 3 none.
  uint8_t decl_kind = 3;
  bool decl_marked = false;
  bool label_continued = false;
  bool bool_only = false;
  bool asm_code = false;
  bool callee_position = false;
  bool strict_code = false;
  bool inside_try = false;
  bool conditional = false;
  bool delete_operand = false;
  bool update_operand = false;
  bool assign_lhs = false;
  bool assign_target = false;
  bool inside_loop = false;
  bool not_operand = false;
  bool for_in_of_head = false;
  bool seq_tail = false;
  bool exported = false;
  bool at_top_level = false;
  bool inside_function = false;
  bool nested_scope = false;
  bool member_object = false;
  bool template_part = false;
  bool this_sensitive_callee = false;
  bool in_super_class = false;
  bool inside_with = false;
  bool param_position = false;
  // A `var` queued in front of the statement being visited binds in the
  // function the node runs in (not in an arrow's expression body, a class
  // body or the top level).
  bool var_home = false;
};

// Whether a walk changed the tree, and how many changes it has made since
// the start: a fact about a subtree stands while the count stays.
class ChangeFlag {
 public:
  ChangeFlag& operator=(bool v) {
    if (v) ++count_;
    set_ = v;
    return *this;
  }
  ChangeFlag& operator|=(bool v) {
    if (v) *this = true;
    return *this;
  }
  // Puts back what an enclosing walk had set, which is no new change.
  void restore(bool was) { set_ = set_ || was; }
  operator bool() const { return set_; }
  uint64_t count() const { return count_; }

 private:
  bool set_ = false;
  uint64_t count_ = 0;
};

class FullOptimizer final : public ast::VisitMut {
 public:
  FullOptimizer(const PassContext& cx, Mark fake_block);

  bool changed() const { return changed_; }

  // Counts the unit's references for the removal of unused bindings; called
  // before the unit entries.
  void analyze_unit(const ast::Program& unit);

  // The unit entries.
  void optimize_module(ast::Module& m);
  void optimize_script(ast::Script& s);

  // Lists.
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override;
  void optimize_stmt_list(ast::Vec<ast::Stmt>& stmts, bool ends_function);

  // Statements.
  void visit_mut_stmt(ast::Stmt& s) override;
  void visit_mut_block_stmt(ast::BlockStmt& n) override;
  void visit_mut_if_stmt(ast::IfStmt& n) override;
  void visit_mut_while_stmt(ast::WhileStmt& n) override;
  void visit_mut_do_while_stmt(ast::DoWhileStmt& n) override;
  void visit_mut_for_stmt(ast::ForStmt& n) override;
  void visit_mut_for_in_stmt(ast::ForInStmt& n) override;
  void visit_mut_for_of_stmt(ast::ForOfStmt& n) override;
  void visit_mut_with_stmt(ast::WithStmt& n) override;
  void visit_mut_try_stmt(ast::TryStmt& n) override;
  void visit_mut_export_decl(ast::ExportDecl& n) override;
  void visit_mut_export_default_decl(ast::ExportDefaultDecl& n) override;
  void visit_mut_labeled_stmt(ast::LabeledStmt& n) override;
  void visit_mut_switch_stmt(ast::SwitchStmt& n) override;
  void visit_mut_break_stmt(ast::BreakStmt& n) override;
  void visit_mut_continue_stmt(ast::ContinueStmt& n) override;

  // Functions and classes.
  void visit_mut_function(ast::Function& f) override;
  void visit_mut_fn_decl(ast::FnDecl& n) override;
  void visit_mut_arrow_expr(ast::ArrowExpr& n) override;
  void visit_mut_constructor(ast::Constructor& n) override;
  void visit_mut_getter_prop(ast::GetterProp& n) override;
  void visit_mut_setter_prop(ast::SetterProp& n) override;
  void visit_mut_class(ast::Class& n) override;
  void visit_mut_param(ast::Param& n) override;

  // Expressions.
  void visit_mut_expr(ast::Expr& e) override;
  void visit_mut_bin_expr(ast::BinExpr& n) override;
  void visit_mut_assign_expr(ast::AssignExpr& n) override;
  void visit_mut_yield_expr(ast::YieldExpr& n) override;
  void visit_mut_assign_pat_prop(ast::AssignPatProp& n) override;
  void visit_mut_update_expr(ast::UpdateExpr& n) override;
  void visit_mut_unary_expr(ast::UnaryExpr& n) override;
  void visit_mut_member_expr(ast::MemberExpr& n) override;
  void visit_mut_call_expr(ast::CallExpr& n) override;
  void visit_mut_new_expr(ast::NewExpr& n) override;
  void visit_mut_cond_expr(ast::CondExpr& n) override;
  void visit_mut_tpl(ast::Tpl& n) override;
  void visit_mut_var_decl(ast::VarDecl& n) override;
  void visit_mut_var_declarator(ast::VarDeclarator& n) override;
  void visit_mut_fn_expr(ast::FnExpr& n) override;
  void visit_mut_tagged_tpl(ast::TaggedTpl& n) override;

 private:
  void enter_function_body();
  template <class Loop>
  void visit_for_in_of(Loop& n);

  // Restores the whole context on every exit. Kept as raw bytes: copied
  // field by field, saving and restoring cost more than many a visit's work.
  struct ContextScope {
    static_assert(std::is_trivially_copyable_v<VisitContext>);
    FullOptimizer& o;
    unsigned char saved[sizeof(VisitContext)];
    explicit ContextScope(FullOptimizer& opt) : o(opt) {
      std::memcpy(saved, &opt.ctx_, sizeof saved);
    }
    ~ContextScope() { std::memcpy(&o.ctx_, saved, sizeof saved); }
    ContextScope(const ContextScope&) = delete;
    ContextScope& operator=(const ContextScope&) = delete;
  };

  // ---- the list routine over either kind of item
  template <class Item>
  void optimize_item_list(ast::Vec<Item>& items, bool ends_function);

  // ---- statement rewrites
  void simplify_block_stmt(ast::Stmt& s, bool nested);
  void optimize_loop_with_constant_test(ast::Stmt& s);
  void drop_useless_expr_stmt(ast::Stmt& s);
  bool preserve_vars(ast::Stmt& s);
  bool reducible(const ast::Stmt& s) const;
  void if_to_expr(ast::Stmt& s);
  void tidy_switch_cases(ast::Vec<ast::SwitchCase>& cases);
  void fold_constant_switch(ast::Stmt& s);
  void unwrap_small_switch(ast::Stmt& s);
  // Unlabelled breaks the walk has met (nested loops' and functions' too), and
  // the switch just visited when its cases met none: its unwrapping then
  // need not walk the bodies again (nested switches stay linear). No step of
  // this optimizer adds an unlabelled break that could leave a switch.
  uint64_t breaks_met_ = 0;
  const ast::SwitchStmt* breakless_switch_ = nullptr;
  template <class Item>
  void join_ifs_with_equal_bodies(ast::Vec<Item>& items);
  template <class Item>
  void join_statements_into_sequences(ast::Vec<Item>& items);
  template <class Item>
  void split_else_after_terminating_branch(ast::Vec<Item>& items);

  // ---- expression rewrites
  void expr_steps(ast::Expr& e);
  void bin_steps(ast::BinExpr& n);
  void remove_invalid_operands(ast::Expr& e);
  void drop_unused_value(ast::Expr& e);
  void drop_unused_seq_elements(ast::SeqExpr& s);
  void tidy_seq_tail(ast::SeqExpr& s);
  void dot_access_for_string_key(ast::Expr& e);
  void compress_bool_literal(ast::Expr& e);
  void fold_typeof_of_known_kind(ast::Expr& e);
  void fold_literal_equality(ast::Expr& e);
  void shorten_global_constant(ast::Expr& e);
  void evaluate_numeric_expr(ast::Expr& e);
  void drop_double_negation_of_bool(ast::Expr& e);

  // ---- entry points of the inlining, invocation, merging, replacing and
  // unused-binding rewrites.
  // Records the value a name receives (a declarator, an assignment, or one
  // whose value is dropped: `can_drop`, the read at hand may go).
  void record_var_for_inlining(ast::Ident& id, ast::Box<ast::Expr>& init, bool can_drop);
  bool may_remove_ident(const ast::Ident& id) const;
  void move_once_value(const ast::Ident& id, const ast::Expr& v, const usage_analyzer::VarUsage* u,
                       uint32_t refs);
  void merge_usage_into_alias(const ast::Expr& value);
  void substitute_recorded_value(ast::Expr& e);
  // What the recording of a list's declarators needs to know of the list
  // as a whole, found before it is walked; and its callee values.
  template <class Item>
  void survey_list_values(ast::Vec<Item>& items);
  // Names whose reads in other functions all run after their declaration,
  // and the arrays whose elements nothing writes, as the surveys found them.
  absl::flat_hash_set<ast::Id> late_read_ids_;
  absl::flat_hash_set<ast::Id> steady_elements_;
  // Of those, the ones given by an assignment and read only by index.
  absl::flat_hash_set<ast::Id> index_read_only_;
  void invoke_iife(ast::Expr& e);
  bool invoke_iife_without_params(ast::Expr& e);
  // Calls of functions with parameters whose arguments can take their place.
  bool invoke_iife_with_params(ast::Expr& e);
  bool steady_name(const ast::Expr& e) const;
  bool names_arguments_around(const ast::Ident& param) const;
  bool alias_target(const ast::Expr& v, const ast::Ident& id) const;
  void record_typeof_value(const ast::Ident& id, const ast::Expr& v,
                           const usage_analyzer::VarUsage* u);
  void record_index_value(const ast::Ident& id, const ast::Expr& v,
                          const usage_analyzer::VarUsage* u);
  void substitute_indexed_value(ast::Expr& e);
  // Names that reads of their aliases now read too: the analysis of the
  // pass counts fewer reads of them than there are.
  absl::flat_hash_set<ast::Id> alias_targets_;
  // How many reads of each name took its copied value.
  absl::flat_hash_map<ast::Id, uint32_t> copied_reads_;
  template <class Item>
  void drop_copied_declarators(ast::Vec<Item>& items);
  template <class Item>
  void record_callee_values(ast::Vec<Item>& items);
  bool copy_callee_value(ast::Expr& e);
  bool negate_iife_in_condition(ast::Expr& e);
  void negate_iife_ignoring_return(ast::Expr& e);
  struct CalledParams;
  std::optional<CalledParams> called_params(ast::CallExpr& c);
  void drop_unused_iife_args(ast::CallExpr& c);
  bool pending_substitution(const ast::Id& id) const;
  bool iife_decl_movable(const ast::BlockStmt& body, uint32_t i,
                         const std::vector<const ast::Ident*>& params,
                         const ast::Ident* name) const;
  void move_iife_decls(ast::BlockStmt& body);
  void inline_iife_args(ast::CallExpr& c);
  bool compress_similar_branches(ast::Expr& e);
  void merge_if_returns(ast::Vec<ast::Stmt>& stmts, bool can_work);
  template <class Item>
  void inline_single_use_functions(ast::Vec<Item>& items);
  template <class Item>
  void merge_runs_across_statements(ast::Vec<Item>& items, bool ends_function);
  template <class Item>
  void merge_same_name_declarators(ast::Vec<Item>& items);
  bool only_here(const ast::Ident& i) const;
  bool merge_assignment_into(ast::Expr& a, ast::Expr& b);
  bool value_alone_lands(const ast::AssignExpr& a, const usage_analyzer::VarUsage& u,
                         const ast::Ident& x) const;
  void merge_assignments_in_seq(ast::SeqExpr& s);
  template <class Item>
  void merge_assignments_across_statements(ast::Vec<Item>& items);
  bool binding_unused(const ast::Ident& id) const;
  bool names_arguments(const ast::Function& f) const;
  void drop_unused_declarators(ast::Stmt& s);
  bool binding_unread_but_written(const ast::Ident& id) const;
  void drop_unread_initializer(ast::VarDeclarator& d, ast::VarDeclKind kind);
  template <class Item>
  void drop_unused_fn_decls(ast::Vec<Item>& items);
  void drop_unused_params(ast::Function& f);
  void drop_unused_arrow_params(ast::ArrowExpr& n);
  void drop_unused_callee_name(ast::CallExpr& n);
  void rewrite_indexed_arguments(ast::Function& f);
  // Splits local object literals read only by fixed names into one variable
  // per property (hoist_props.cpp); `params` walks the parameters.
  void hoist_object_properties(ast::Function& f);
  void hoist_object_properties(ast::ArrowExpr& n);
  template <class Item>
  bool hoist_object_properties(ast::Vec<Item>& items,
                               const std::function<void(ast::Visit&)>& params);
  template <class Item>
  void hoist_top_level_properties(ast::Vec<Item>& items);
  bool retained(const Atom& name) const;
  // Drops the properties of a local object literal that nothing reads.
  void prune_unread_properties(ast::VarDeclarator& d);
  void drop_needless_fn_expr_name(ast::VarDeclarator& d);
  // Queues a statement in front of the one being visited.
  void push_stmt_before(ast::Stmt s) { stmts_before_.push_back(std::move(s)); }
  // Values substituted by the replacers after the walk (replacers.cpp).
  CollectedValues collected_;
  // The keys `collected_.inline_values` has held this pass.
  IdBits inline_value_ids_;
  void optimize_in_string_context(ast::Expr& e);
  // `levels`: how far below `e` to look (-1: the whole chain).
  void simplify_logical(ast::Expr& e, int levels = -1);
  void rewrite_exit_value(ast::Box<ast::Expr>& value);

  // ---- boolean, comparison, exit-value and string-context rewrites
  // (logical.cpp, string_context.cpp)
  void negate_inside_logical(ast::Expr& e);
  void typeof_undefined_to_void(ast::BinExpr& n);
  void merge_null_undefined_checks(ast::BinExpr& n);
  std::optional<ast::Expr> merge_null_undefined_pair(Span span, ast::BinaryOp op, ast::Expr& left,
                                                     ast::Expr& right);
  bool must_keep_property_read(const ast::Expr& e, bool allow_getter, bool only_ident) const;
  bool dead_after_exit(const ast::Ident& id) const;
  bool drop_assignment_before_exit(ast::Expr& e);
  void concat_operands_in_string_context(ast::BinExpr& n);
  bool class_definition_inert(const ast::Class& c) const;
  bool unused_pattern_leaf(const ast::Pat& p) const;
  bool unused_pattern_name(const ast::Ident& id) const;
  bool drop_unused_pattern_parts(ast::Pat& pat, bool reads_free);
  bool pure_call(const ast::Expr& e) const;
  bool binds_nothing(const ast::Pat& p) const;

  bool pure(const ast::Expr& e) const {
    return !utils::expr_may_have_side_effects(e, eval_, utils::Conversions::Run);
  }
  bool is_undefined_value(const ast::Expr& e) const;
  bool droppable(const ast::Expr& e) const;
  bool is_global_undefined(const ast::Expr& e) const;

  // ---- unused code, literal reads and known calls
  void drop_assignment_to_unused(ast::Expr& e);
  void drop_unused_class_decl(ast::Stmt& s);
  void drop_var_redeclaring_param(ast::Stmt& s);
  void strip_own_labels(ast::LabeledStmt& n);
  void read_literal_object_property(ast::Expr& e);
  void fold_function_name_and_length(ast::Expr& e);
  void evaluate_known_call(ast::Expr& e);
  // The parameters of the function being visited are all plain names: a
  // `var` of one of them then binds nothing new.
  bool simple_params_ = false;
  struct SimpleParamsOff {
    FullOptimizer& o;
    bool saved;
    explicit SimpleParamsOff(FullOptimizer& opt)
        : o(opt), saved(std::exchange(opt.simple_params_, false)) {}
    ~SimpleParamsOff() { o.simple_params_ = saved; }
    SimpleParamsOff(const SimpleParamsOff&) = delete;
    SimpleParamsOff& operator=(const SimpleParamsOff&) = delete;
  };
  // Parameter counts of the function declarations visited, up to the first
  // default or rest.
  absl::flat_hash_map<ast::Id, uint32_t> fn_param_counts_;
  // Function declarations visited whose body is empty and whose parameters
  // are plain names: calling one runs only its arguments.
  absl::flat_hash_set<ast::Id> empty_fns_;
  bool calls_empty_fn(const ast::CallExpr& c) const;
  bool dead_numeric_write(const ast::Ident& id) const;
  bool typeof_read_inert(const ast::Ident& id) const;
  bool builds_nothing(const ast::Expr& e) const;
  // ASK with the shared reducer's rules for a value nobody reads: conversions
  // run, and a declared name's read stays unless the usage data says it has
  // no dead zone (inside `with`, every name stays).
  template <typename Ask>
  bool ask_unused_rules(Ask&& ask) const {
    const std::function<bool(const ast::Ident&)> inert = [this](const ast::Ident& i) {
      return typeof_read_inert(i);
    };
    utils::UnusedRules rules = utils::UnusedRules::standard(utils::Conversions::Run);
    rules.names_stay = ctx_.inside_with || data_->top.has_with_stmt;
    rules.declared_reads = utils::UnusedRules::Reads::Ask;
    rules.read_inert = &inert;
    return ask(rules);
  }
  // Names declared once by a `var` statement without a value or with a
  // number: whether it had one.
  absl::flat_hash_map<ast::Id, bool> numeric_vars_;
  void record_numeric_vars(const ast::Stmt& s);
  // A logical chain an expression statement's clean-up just left as it was,
  // with its negation cost: the statement wrapping it next (`if (a) {...}`
  // folded into `a && ...`) need not walk it again. It lives only until the
  // next statement visit or any step that may change the chain in place.
  struct SettledChain {
    const ast::Expr* left = nullptr;
    const ast::Expr* right = nullptr;
    ast::BinaryOp op{};
    int negation_cost = 0;
    VisitContext ctx;
    std::size_t numeric_vars = 0;
    std::size_t empty_fns = 0;
  };
  std::optional<SettledChain> settled_;
  bool settled_holds(const ast::Expr& e) const;
  // A sequence an expression statement's clean-up just left as it was: its
  // first and last elements and their count. A statement around it that
  // joined it whole into a longer sequence (a nest of blocks, each ending in
  // the one inside) cleans up only the rest. Other statements' visits keep
  // it; steps that rewrite inside a statement holding it, and the end of a
  // function (whose body may move out, its parameters replaced), forget it.
  struct SettledSeq {
    const ast::Expr* first = nullptr;
    const ast::Expr* last = nullptr;
    uint32_t count = 0;
    VisitContext ctx;
    std::size_t numeric_vars = 0;
    std::size_t empty_fns = 0;
    // A value that runs no code, moving to the next read of its name, may
    // pass the whole sequence unless the name is among these.
    bool passes = false;
    absl::flat_hash_set<ast::Id> names;
  };
  std::optional<SettledSeq> settled_seq_;
  bool search_passes(ast::Expr& e, absl::flat_hash_set<ast::Id>& names);
  bool settled_seq_passes(const ast::Stmt& s, const ast::Id& id) const;
  std::optional<uint32_t> settled_run(const ast::Vec<ast::Box<ast::Expr>>& exprs) const;
  void drop_useless_seq(ast::Expr& value);
  void forget_settled_seq_in(const ast::Stmt& s);
  // What `typeof` gives for a name whatever runs: function declarations of
  // a body that nothing writes.
  absl::flat_hash_map<ast::Id, Atom> typeof_values_;
  template <class Item>
  void record_typeof_values(const ast::Vec<Item>& items);
  void swap_if_branches_by_cost(ast::Stmt& s);
  void drop_default_class_name(ast::Vec<ast::ModuleItem>& items);
  bool for_init_insertable(const ast::Vec<ast::Box<ast::Expr>>& buffer,
                           const ast::Expr& first) const;
  void convert_regexp_args(ast::CallExpr& c);
  // The names a module's default export declares.
  absl::flat_hash_set<Atom> default_export_names_;

  const CompressOptions& options_;
  const MinifyMode& mode_;
  utils::EvalContext eval_;
  Mark fake_block_;
  SyntaxContext top_level_ctxt_;
  // The compressor's analysis of the unit for this pass, or one of its own.
  const usage_analyzer::ProgramData* given_usage_;
  // The minifier's marks (`noinline` calls), when the caller has them.
  const usage_analyzer::Marks* marks_;
  bool noinline_call(const ast::CallExpr& c) const {
    return marks_ && c.ctxt.has_mark(marks_->noinline);
  }
  usage_analyzer::ProgramData own_usage_;
  const usage_analyzer::ProgramData* data_ = &own_usage_;
  // The names `var` declares, and those declared lexically (let, const,
  // classes, functions): a `var` meeting a lexical name of an enclosing
  // block is an error the engine reports, so neither side is removed.
  absl::flat_hash_set<Atom> var_names_;
  absl::flat_hash_set<Atom> lexical_names_;
  // Lexical names declared right in a switch case: a later case may read
  // them before their declaration runs (and throw).
  absl::flat_hash_set<ast::Id> case_lexical_names_;
  // Some identifier of the unit is named `eval` (read or bound).
  bool names_eval_ = true;
  // Each function of the unit as the pass found it, and whether its body or
  // parameters name `arguments` (see `names_arguments`).
  absl::flat_hash_map<const ast::Function*, bool> arguments_named_;
  // The function being visited may name `arguments`, which aliases its
  // parameters outside strict code.
  bool parameters_aliased_ = true;
  VisitContext ctx_;
  ast::Vec<ast::Stmt> stmts_before_;
  ast::Vec<ast::Stmt> stmts_after_;
  // The statement being visited is the body of a label.
  bool label_body_ = false;
  // The labels named by the jumps the walk met, each taken out at its
  // labelled statement; an empty name stands for a list left unwalked. A
  // label no jump below names needs no search of its body.
  std::vector<Atom> label_jumps_;
  // The expression being visited is the operand of a unary minus.
  bool minus_operand_ = false;
  // The names of the function expressions around the node.
  std::vector<ast::Id> fn_expr_names_;
  ChangeFlag changed_;
  // The expression an unwrapped function call left, known to name nothing a
  // function binds (`this`, `arguments`, ...), while no change came since:
  // the next call out need not read it again.
  const ast::Expr* unwrapped_ = nullptr;
  uint64_t unwrapped_at_ = 0;
};

// Removes empty statements and variable declarations without declarators,
// keeping the order of the rest.
void remove_empty_stmts_and_var_decls(ast::Vec<ast::Stmt>& stmts);
void remove_empty_stmts_and_var_decls(ast::Vec<ast::ModuleItem>& items);

// The spans of the leading statements that are only a string: the directives.
std::vector<Span> directive_spans(const ast::Vec<ast::Stmt>& stmts);
// Drops the strings that removals in front of them moved into the
// directives; they did nothing where they stood.
bool drop_strings_moved_into_directives(ast::Vec<ast::Stmt>& stmts,
                                        const std::vector<Span>& directives);

}  // namespace quarn::minifier::full
