// The full optimizer's frame: construction, the context kept around every
// visit, the statement queues, and the visits of functions, classes and the
// statements that only adjust the context for their children.
#include "optimizer.h"
#include "../pure/helpers.h"
#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/utils/directives.h"

namespace quarn::minifier::full {

namespace b = ast::build;

FullOptimizer::FullOptimizer(const PassContext& cx, Mark fake_block)
    : options_(cx.options),
      mode_(cx.mode),
      eval_{SyntaxContext::empty().apply_mark(cx.unresolved_mark), false},
      fake_block_(fake_block),
      top_level_ctxt_(SyntaxContext::empty().apply_mark(cx.top_level_mark)),
      given_usage_(cx.usage),
      marks_(cx.marks) {
  for (const Atom& name : options_.top_retain)
    if (name.str().empty()) internal_error("top_retain should not contain empty string");
  ctx_.strict_code = options_.module_;
}

bool FullOptimizer::is_global_undefined(const ast::Expr& e) const {
  return e.is_ident() && e.as_ident().sym == "undefined" &&
         e.as_ident().ctxt == eval_.unresolved_ctxt;
}

bool FullOptimizer::is_undefined_value(const ast::Expr& e) const {
  if (is_global_undefined(e)) return true;
  return e.is_unary() && e.as_unary().op == ast::UnaryOp::Void && pure(*e.as_unary().arg);
}

void FullOptimizer::optimize_module(ast::Module& m) {
  ContextScope scope(*this);
  for (const ast::ModuleItem& item : m.body) {
    const ast::ModuleDecl* d = item.get_module_decl();
    if (!d || !d->is_export_default_decl()) continue;
    const ast::DefaultDecl& dd = d->as_export_default_decl().decl;
    if (dd.is_fn() && dd.as_fn().ident) default_export_names_.insert(dd.as_fn().ident->sym);
    if (dd.is_class() && dd.as_class().ident)
      default_export_names_.insert(dd.as_class().ident->sym);
  }
  ctx_.at_top_level = true;
  survey_list_values(m.body);
  visit_mut_module_items(m.body);
  hoist_top_level_properties(m.body);
  if (collected_.has_collected() || !collected_.use_once_values.empty()) {
    changed_ |= apply_collected_to_items(collected_, m.body);
    remove_empty_stmts_and_var_decls(m.body);
  }
  inline_single_use_functions(m.body);
  drop_unused_fn_decls(m.body);
}

void FullOptimizer::optimize_script(ast::Script& s) {
  ContextScope scope(*this);
  ctx_.at_top_level = true;
  survey_list_values(s.body);
  visit_mut_stmts(s.body);
  hoist_top_level_properties(s.body);
  if (collected_.has_collected() || !collected_.use_once_values.empty()) {
    changed_ |= apply_collected_to_body(collected_, &s.body);
    remove_empty_stmts_and_var_decls(s.body);
  }
  inline_single_use_functions(s.body);
  drop_unused_fn_decls(s.body);
}

// ---- scopes

void FullOptimizer::visit_mut_block_stmt(ast::BlockStmt& n) {
  ContextScope scope(*this);
  ctx_.scope = n.ctxt.value;
  ctx_.at_top_level = false;
  ctx_.nested_scope = true;
  ctx_.param_position = false;
  visit_mut_stmts(n.stmts);
}

// What a function body resets of the context around it.
void FullOptimizer::enter_function_body() {
  // What an exported function binds inside is its own.
  ctx_.exported = false;
  ctx_.at_top_level = false;
  ctx_.inside_function = true;
  ctx_.var_home = true;
  ctx_.inside_loop = false;
  ctx_.inside_try = false;
  ctx_.conditional = false;
}

namespace {
// An asm.js body is validated as written: nothing in it or its parameters
// changes.
bool asm_body(const ast::Vec<ast::Stmt>& stmts) {
  for (const ast::Stmt& s : stmts)
    if (utils::is_use_asm_directive(s)) return true;
  return false;
}

// No defaults, rest or patterns: a `var` of a parameter's name in the body
// then binds the parameter itself.
template <class Params, class PatOf>
bool all_plain_names(const Params& params, PatOf pat_of) {
  for (const auto& p : params)
    if (!pat_of(p).is_ident()) return false;
  return true;
}
}  // namespace

void FullOptimizer::visit_mut_function(ast::Function& f) {
  if (f.body && asm_body(f.body->stmts)) return;
  ContextScope scope(*this);
  bool aliased = std::exchange(parameters_aliased_, names_arguments(f));
  bool simple = std::exchange(
      simple_params_,
      all_plain_names(f.params, [](const ast::Param& p) -> const ast::Pat& { return p.pat; }));
  ctx_.scope = f.ctxt.value;
  enter_function_body();
  drop_unused_params(f);
  visit_mut_decorators(f.decorators);
  {
    ContextScope params(*this);
    ctx_.param_position = true;
    ctx_.decl_kind = 3;
    visit_mut_params(f.params);
  }
  if (f.body) {
    ctx_.param_position = false;
    survey_list_values(f.body->stmts);
    optimize_stmt_list(f.body->stmts, true);
    inline_single_use_functions(f.body->stmts);
    drop_unused_fn_decls(f.body->stmts);
    merge_if_returns(f.body->stmts, false);
    hoist_object_properties(f);
  }
  rewrite_indexed_arguments(f);
  parameters_aliased_ = aliased;
  simple_params_ = simple;
  settled_seq_.reset();
}

// f.length reads the parameters before the first default or rest.
void FullOptimizer::visit_mut_fn_decl(ast::FnDecl& n) {
  uint32_t count = 0;
  for (const ast::Param& p : n.function->params) {
    if (!(p.pat.is_ident() || p.pat.is_array() || p.pat.is_object())) break;
    ++count;
  }
  fn_param_counts_.try_emplace(ast::to_id(n.ident), count);
  const ast::Function& f = *n.function;
  if (f.body && f.body->stmts.empty() && f.decorators.empty() && !n.declare &&
      all_plain_names(f.params, [](const ast::Param& p) -> const ast::Pat& { return p.pat; })) {
    bool decorated = false;
    for (const ast::Param& p : f.params) decorated |= !p.decorators.empty();
    if (!decorated) empty_fns_.insert(ast::to_id(n.ident));
  }
  ast::VisitMut::visit_mut_fn_decl(n);
}

void FullOptimizer::visit_mut_param(ast::Param& n) {
  ContextScope scope(*this);
  ctx_.param_position = true;
  ast::VisitMut::visit_mut_param(n);
}

void FullOptimizer::visit_mut_arrow_expr(ast::ArrowExpr& n) {
  if (n.body->is_block_stmt() && asm_body(n.body->as_block_stmt().stmts)) return;
  ContextScope scope(*this);
  bool simple = std::exchange(
      simple_params_,
      all_plain_names(n.params, [](const ast::Pat& p) -> const ast::Pat& { return p; }));
  ast::Vec<ast::Stmt> saved_before = ast::take(stmts_before_);
  ctx_.scope = n.ctxt.value;
  enter_function_body();
  drop_unused_arrow_params(n);
  {
    ContextScope params(*this);
    ctx_.param_position = true;
    ctx_.decl_kind = 3;
    for (ast::Pat& p : n.params) visit_mut_pat(p);
  }
  ast::BlockStmtOrExpr& body = *n.body;
  if (body.is_expr()) {
    ctx_.var_home = false;
    visit_mut_expr(*body.as_expr());
  } else {
    ast::BlockStmt& block = body.as_block_stmt();
    ContextScope inner(*this);
    ctx_.scope = block.ctxt.value;
    ctx_.nested_scope = true;
    survey_list_values(block.stmts);
    visit_mut_stmts(block.stmts);
    inline_single_use_functions(block.stmts);
    drop_unused_fn_decls(block.stmts);
    merge_if_returns(block.stmts, false);
    hoist_object_properties(n);
  }
  if (!stmts_before_.empty()) internal_error("We should not drop synthesized stmts");
  stmts_before_ = std::move(saved_before);
  simple_params_ = simple;
  settled_seq_.reset();
}

void FullOptimizer::visit_mut_constructor(ast::Constructor& n) {
  ContextScope scope(*this);
  SimpleParamsOff simple(*this);
  bool aliased = std::exchange(parameters_aliased_, true);
  ctx_.scope = n.ctxt.value;
  enter_function_body();
  visit_mut_prop_name(n.key);
  {
    ContextScope params(*this);
    ctx_.param_position = true;
    visit_mut_param_or_ts_param_props(n.params);
  }
  if (n.body) optimize_stmt_list(n.body->stmts, true);
  parameters_aliased_ = aliased;
}

void FullOptimizer::visit_mut_getter_prop(ast::GetterProp& n) {
  ContextScope scope(*this);
  SimpleParamsOff simple(*this);
  visit_mut_prop_name(n.key);
  enter_function_body();
  if (n.body) {
    ctx_.scope = n.body->ctxt.value;
    ctx_.nested_scope = true;
    optimize_stmt_list(n.body->stmts, true);
  }
}

void FullOptimizer::visit_mut_setter_prop(ast::SetterProp& n) {
  ContextScope scope(*this);
  SimpleParamsOff simple(*this);
  bool aliased = std::exchange(parameters_aliased_, true);
  visit_mut_prop_name(n.key);
  enter_function_body();
  {
    ContextScope params(*this);
    ctx_.param_position = true;
    if (n.this_param) visit_mut_pat(*n.this_param);
    visit_mut_pat(*n.param);
  }
  if (n.body) {
    ctx_.scope = n.body->ctxt.value;
    ctx_.nested_scope = true;
    optimize_stmt_list(n.body->stmts, true);
  }
  parameters_aliased_ = aliased;
}

void FullOptimizer::visit_mut_class(ast::Class& n) {
  ContextScope scope(*this);
  SimpleParamsOff simple(*this);
  visit_mut_decorators(n.decorators);
  if (n.super_class) {
    ContextScope super(*this);
    ctx_.in_super_class = true;
    visit_mut_expr(**n.super_class);
  }
  // Class bodies are strict code.
  ctx_.strict_code = true;
  ctx_.var_home = false;
  ctx_.at_top_level = false;
  visit_mut_class_members(n.body);
}

// ---- statements that only set the context of their children

void FullOptimizer::visit_mut_if_stmt(ast::IfStmt& n) {
  visit_mut_expr(*n.test);
  {
    ContextScope scope(*this);
    ctx_.conditional = true;
    visit_mut_stmt(*n.cons);
    if (n.alt) visit_mut_stmt(**n.alt);
  }
  if (n.alt && (*n.alt)->is_empty()) n.alt = {};
  // if (!a) b; else c;  is  if (a) c; else b;
  // Not when the new consequent could end with an `if` that would take the else.
  auto closed = [](const ast::Stmt& st) {
    return st.is_expr() || st.is_block() || st.is_return() || st.is_throw() || st.is_break() ||
           st.is_continue() || st.is_decl() || st.is_empty();
  };
  // if (a) b; else return;  is  if (!a) return; else b; (the else then goes).
  // The test is negated the short way: if (a !== b) x; else return; gives
  // if (a === b) return; x;
  auto exits = [](const ast::Stmt& st) {
    return st.is_return() || (st.is_continue() && !st.as_continue().label);
  };
  if (n.alt && !exits(*n.cons) && closed(**n.alt)) {
    if (pure::negation_cost(eval_, *n.test, true, false) < 0) {
      pure::negate_expr(eval_, *n.test, true, false);
      std::swap(n.cons, *n.alt);
    } else if (exits(**n.alt)) {
      pure::negate_expr(eval_, *n.test, true, false);
      std::swap(n.cons, *n.alt);
      changed_ = true;
    }
  }
  // if (a) if (b) s;  is  if (a && b) s;
  if (!n.alt && (options_.conditionals || options_.booleans) && n.cons->is_if() &&
      !n.cons->as_if().alt) {
    Span span = ast::span_of(*n.test);
    ast::IfStmt& inner = n.cons->as_if();
    ast::Box<ast::Expr> test = b::boxed(b::expr_bin(ast::BinaryOp::LogicalAnd, std::move(n.test),
                                                    std::move(inner.test), {.span = span}));
    ast::Box<ast::Stmt> body = std::move(inner.cons);
    n.test = std::move(test);
    n.cons = std::move(body);
    changed_ = true;
  }
}

void FullOptimizer::visit_mut_while_stmt(ast::WhileStmt& n) {
  ContextScope scope(*this);
  ctx_.inside_loop = true;
  visit_mut_expr(*n.test);
  visit_mut_stmt(*n.body);
}

void FullOptimizer::visit_mut_do_while_stmt(ast::DoWhileStmt& n) {
  ContextScope scope(*this);
  ctx_.inside_loop = true;
  visit_mut_stmt(*n.body);
  visit_mut_expr(*n.test);
}

void FullOptimizer::visit_mut_for_stmt(ast::ForStmt& n) {
  if (n.init) visit_mut_var_decl_or_expr(*n.init);
  {
    ContextScope scope(*this);
    ctx_.inside_loop = true;
    if (n.test) visit_mut_expr(**n.test);
    if (n.update) visit_mut_expr(**n.update);
    visit_mut_stmt(*n.body);
  }
  // The initialiser's value is not read.
  if (options_.side_effects && n.init && n.init->is_expr()) {
    ast::Expr& init = *n.init->as_expr();
    drop_unused_value(init);
    if (init.is_invalid()) {
      n.init = {};
      changed_ = true;
    }
  }
}

namespace {
// Statements that visits inside a loop head make go in front of the loop.
template <class Visit>
void with_statement_queues_isolated(ast::Vec<ast::Stmt>& before, ast::Vec<ast::Stmt>& after,
                                    Visit visit) {
  ast::Vec<ast::Stmt> saved_before = ast::take(before);
  ast::Vec<ast::Stmt> saved_after = ast::take(after);
  visit();
  ast::Vec<ast::Stmt> head_before = ast::take(before);
  ast::Vec<ast::Stmt> head_after = ast::take(after);
  saved_before.append(std::move(head_before));
  saved_before.append(std::move(head_after));
  before = std::move(saved_before);
  after = std::move(saved_after);
}
}  // namespace

template <class Loop>
void FullOptimizer::visit_for_in_of(Loop& n) {
  visit_mut_expr(*n.right);
  with_statement_queues_isolated(stmts_before_, stmts_after_, [&] {
    ContextScope scope(*this);
    ctx_.for_in_of_head = true;
    ctx_.assign_target = n.left.is_pat();
    visit_mut_for_head(n.left);
  });
  ContextScope scope(*this);
  ctx_.inside_loop = true;
  visit_mut_stmt(*n.body);
}

void FullOptimizer::visit_mut_for_in_stmt(ast::ForInStmt& n) {
  visit_for_in_of(n);
}

void FullOptimizer::visit_mut_for_of_stmt(ast::ForOfStmt& n) {
  visit_for_in_of(n);
}

void FullOptimizer::visit_mut_with_stmt(ast::WithStmt& n) {
  visit_mut_expr(*n.obj);
  ContextScope scope(*this);
  ctx_.inside_with = true;
  visit_mut_stmt(*n.body);
}

void FullOptimizer::visit_mut_try_stmt(ast::TryStmt& n) {
  {
    ContextScope scope(*this);
    ctx_.inside_try = true;
    visit_mut_block_stmt(n.block);
  }
  if (n.handler) {
    // A `finally` still runs after the handler leaves.
    ContextScope scope(*this);
    ctx_.inside_try = ctx_.inside_try || n.finalizer.has_value();
    if (n.handler->param) visit_mut_pat(*n.handler->param);
    visit_mut_block_stmt(n.handler->body);
  }
  if (n.finalizer) visit_mut_block_stmt(*n.finalizer);
}

namespace {
// Whether a `break` or `continue` names the label (labels do not reach into
// nested functions).
struct LabelUse final : ast::Visit {
  Atom label;
  bool used = false;
  void visit_break_stmt(const ast::BreakStmt& n) override {
    used |= n.label && n.label->sym == label;
  }
  void visit_continue_stmt(const ast::ContinueStmt& n) override {
    used |= n.label && n.label->sym == label;
  }
  void visit_function(const ast::Function&) override {}
  void visit_arrow_expr(const ast::ArrowExpr&) override {}
  void visit_class(const ast::Class&) override {}
};
}  // namespace

namespace {
// Takes the label off the jumps to it that mean the same without it: a
// `continue` outside nested loops, a `break` outside nested loops and
// switches when the labelled statement is itself a loop or a switch.
struct OwnLabelJumps final : ast::VisitMut {
  Atom label;
  bool breakable = false;
  // The labelled loop or switch itself is not nested in itself.
  bool at_body = true;
  uint32_t loops = 0;
  uint32_t switches = 0;
  bool changed = false;
  void visit_mut_break_stmt(ast::BreakStmt& n) override {
    if (n.label && n.label->sym == label && breakable && loops == 0 && switches == 0) {
      n.label = {};
      changed = true;
    }
  }
  void visit_mut_continue_stmt(ast::ContinueStmt& n) override {
    if (n.label && n.label->sym == label && loops == 0) {
      n.label = {};
      changed = true;
    }
  }
  template <class Walk>
  void nested(uint32_t& depth, Walk walk) {
    bool own = std::exchange(at_body, false);
    if (!own) ++depth;
    walk();
    if (!own) --depth;
  }
  void visit_mut_for_stmt(ast::ForStmt& n) override {
    nested(loops, [&] { ast::VisitMut::visit_mut_for_stmt(n); });
  }
  void visit_mut_for_in_stmt(ast::ForInStmt& n) override {
    nested(loops, [&] { ast::VisitMut::visit_mut_for_in_stmt(n); });
  }
  void visit_mut_for_of_stmt(ast::ForOfStmt& n) override {
    nested(loops, [&] { ast::VisitMut::visit_mut_for_of_stmt(n); });
  }
  void visit_mut_while_stmt(ast::WhileStmt& n) override {
    nested(loops, [&] { ast::VisitMut::visit_mut_while_stmt(n); });
  }
  void visit_mut_do_while_stmt(ast::DoWhileStmt& n) override {
    nested(loops, [&] { ast::VisitMut::visit_mut_do_while_stmt(n); });
  }
  void visit_mut_switch_stmt(ast::SwitchStmt& n) override {
    nested(switches, [&] { ast::VisitMut::visit_mut_switch_stmt(n); });
  }
  void visit_mut_stmt(ast::Stmt& s) override {
    // Only a loop or a switch standing right as the body is the body.
    if (!(s.is_for() || s.is_for_in() || s.is_for_of() || s.is_while() || s.is_do_while() ||
          s.is_switch()))
      at_body = false;
    ast::VisitMut::visit_mut_stmt(s);
  }
  void visit_mut_function(ast::Function&) override {}
  void visit_mut_arrow_expr(ast::ArrowExpr&) override {}
  void visit_mut_class(ast::Class&) override {}
};
}  // namespace

void FullOptimizer::strip_own_labels(ast::LabeledStmt& n) {
  const ast::Stmt& body = *n.body;
  OwnLabelJumps jumps;
  jumps.label = n.label.sym;
  jumps.breakable = body.is_for() || body.is_for_in() || body.is_for_of() || body.is_while() ||
                    body.is_do_while() || body.is_switch();
  jumps.visit_mut_stmt(*n.body);
  changed_ |= jumps.changed;
}

void FullOptimizer::visit_mut_labeled_stmt(ast::LabeledStmt& n) {
  const std::size_t from = label_jumps_.size();
  label_body_ = true;
  visit_mut_stmt(*n.body);
  label_body_ = false;
  // Jumps to this label mean nothing to the labels around it.
  bool named = false;
  std::size_t kept = from;
  for (std::size_t i = from; i < label_jumps_.size(); ++i) {
    const Atom& name = label_jumps_[i];
    if (name == n.label.sym) {
      named = true;
      continue;
    }
    if (name.str().empty()) named = true;
    label_jumps_[kept++] = name;
  }
  label_jumps_.resize(kept);
  if (!options_.dead_code) return;
  if (named) strip_own_labels(n);
  // A labelled declaration keeps its label: where the engine rejects one, it
  // must still see it.
  const ast::Stmt* body = &*n.body;
  while (body->is_labeled()) body = &*body->as_labeled().body;
  if (body->is_decl()) return;
  LabelUse use;
  use.label = n.label.sym;
  if (named) use.visit_stmt(*n.body);
  // A label nothing names goes (the statement visit then keeps the body).
  if (!use.used) {
    n.label.sym = Atom("");
    changed_ = true;
  }
}

void FullOptimizer::visit_mut_var_decl(ast::VarDecl& n) {
  {
    ContextScope scope(*this);
    ctx_.decl_kind = static_cast<uint8_t>(n.kind);
    ctx_.update_operand = false;
    ast::VisitMut::visit_mut_var_decl(n);
  }
  // let a = void 0  is  let a.
  if (n.kind != ast::VarDeclKind::Let) return;
  for (ast::VarDeclarator& d : n.decls) {
    // A pattern keeps it: destructuring undefined throws.
    if (d.init && d.name.is_ident() && is_undefined_value(**d.init)) {
      d.init = {};
      changed_ = true;
    }
  }
}

// The value a plain name receives is recorded once its own reads are
// visited; `for (var x = v in o)` gives x other values as it runs.
void FullOptimizer::visit_mut_var_declarator(ast::VarDeclarator& n) {
  ast::VisitMut::visit_mut_var_declarator(n);
  if (!n.name.is_ident() || !n.init || n.definite || ctx_.for_in_of_head) return;
  record_var_for_inlining(n.name.as_ident().id, *n.init, false);
}

void FullOptimizer::visit_mut_fn_expr(ast::FnExpr& n) {
  // Its own name is a binding that assignments leave alone (outside strict code).
  if (n.ident) fn_expr_names_.push_back(ast::to_id(*n.ident));
  visit_mut_function(*n.function);
  if (n.ident) fn_expr_names_.pop_back();
}

void FullOptimizer::visit_mut_export_decl(ast::ExportDecl& n) {
  ContextScope scope(*this);
  ctx_.exported = true;
  ast::VisitMut::visit_mut_export_decl(n);
}

// The default export's name stays: it is its binding in the module.
void FullOptimizer::visit_mut_export_default_decl(ast::ExportDefaultDecl& n) {
  ContextScope scope(*this);
  ctx_.exported = true;
  ast::VisitMut::visit_mut_export_default_decl(n);
}

}  // namespace quarn::minifier::full
