// The full optimizer's statement lists and statements: each item visited,
// the statements its visit queued spliced around it, then the list rewrites
// (equal if bodies joined, expression statements joined into sequences,
// `else` after a branch that always ends split off).
#include <utility>
#include "optimizer.h"
#include "quarn/common/hygiene.h"
#include "quarn/ecma/minifier/util.h"

#include "../pure/helpers.h"
#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/utils/directives.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "quarn/ecma/utils/side_effects.h"
#include "quarn/ecma/utils/terminates.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::minifier::full {

namespace b = ast::build;
using ast::Expr;
using ast::Stmt;

namespace {

// Whether code of `buffer` names a binding of a `let`, `const` or `using`
// loop head: the right side runs where those names are the loop's own, in
// their dead zone, so such code cannot move there.
bool names_head_binding(const ast::ForHead& left, const ast::Vec<ast::Box<Expr>>& buffer) {
  std::vector<Atom> names;
  auto add = [&](const ast::Vec<ast::VarDeclarator>& decls) {
    for (const ast::VarDeclarator& d : decls)
      utils::for_each_pat_binding_ident(d.name,
                                        [&](const ast::Ident& id) { names.push_back(id.sym); });
  };
  if (const ast::Box<ast::VarDecl>* v = left.get_var_decl()) {
    if ((*v)->kind == ast::VarDeclKind::Var) return false;
    add((*v)->decls);
  } else if (const ast::Box<ast::UsingDecl>* u = left.get_using_decl()) {
    add((*u)->decls);
  } else {
    return false;
  }
  class Finder final : public ast::NoTypesVisit {
   public:
    explicit Finder(const std::vector<Atom>& names) : names_(names) {}
    bool found = false;
    void visit_ident(const ast::Ident& n) override {
      for (const Atom& a : names_)
        if (a == n.sym) found = true;
    }

   private:
    const std::vector<Atom>& names_;
  };
  Finder f(names);
  for (const ast::Box<Expr>& e : buffer) {
    ast::visit_with(*e, f);
    if (f.found) return true;
  }
  return false;
}

const ast::Str* directive_str(const Stmt& s) {
  if (!s.is_expr()) return nullptr;
  const Expr& e = *s.as_expr().expr;
  if (!e.is_lit() || !e.as_lit().is_str()) return nullptr;
  return &e.as_lit().as_str();
}

bool raw_is(const ast::Str& s, std::string_view word) {
  if (!s.raw) return false;
  std::string_view raw = s.raw->str();
  return raw.size() == word.size() + 2 && (raw.front() == '"' || raw.front() == '\'') &&
         raw.back() == raw.front() && raw.substr(1, word.size()) == word;
}

bool is_var_decl_without_decls(const Stmt& s) {
  if (!s.is_decl() || !s.as_decl().is_var()) return false;
  return s.as_decl().as_var()->decls.empty();
}

bool has_use_asm(const ast::Vec<Stmt>& stmts) {
  for (const Stmt& s : stmts)
    if (utils::is_use_asm_directive(s)) return true;
  return false;
}

// A statement that declares a binding at the top of its block.
bool is_declaration(const Stmt& s) {
  return s.is_decl() && (s.as_decl().is_var() || s.as_decl().is_fn() || s.as_decl().is_class() ||
                         s.as_decl().is_using());
}

// The names `var` declarations bind, outside nested functions.
struct VarNames final : ast::Visit {
  std::vector<ast::Ident> ids;
  bool functions = false;
  void visit_var_decl(const ast::VarDecl& n) override {
    if (n.kind == ast::VarDeclKind::Var)
      for (const ast::VarDeclarator& d : n.decls)
        utils::for_each_pat_binding_ident(d.name, [&](const ast::Ident& id) { ids.push_back(id); });
    ast::Visit::visit_var_decl(n);
  }
  void visit_fn_decl(const ast::FnDecl&) override { functions = true; }
  void visit_function(const ast::Function&) override {}
  void visit_arrow_expr(const ast::ArrowExpr&) override {}
  void visit_class(const ast::Class&) override {}
};

}  // namespace

void remove_empty_stmts_and_var_decls(ast::Vec<Stmt>& stmts) {
  uint32_t w = 0;
  for (uint32_t r = 0; r < stmts.size(); ++r) {
    if (stmts[r].is_empty() || is_var_decl_without_decls(stmts[r])) continue;
    if (w != r) stmts[w] = std::move(stmts[r]);
    ++w;
  }
  stmts.truncate(w);
}

void remove_empty_stmts_and_var_decls(ast::Vec<ast::ModuleItem>& items) {
  uint32_t w = 0;
  for (uint32_t r = 0; r < items.size(); ++r) {
    if (const Stmt* s = items[r].get_stmt(); s && (s->is_empty() || is_var_decl_without_decls(*s)))
      continue;
    if (w != r) items[w] = std::move(items[r]);
    ++w;
  }
  items.truncate(w);
}

// ---- lists

void FullOptimizer::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  ContextScope scope(*this);
  ctx_.at_top_level = true;
  optimize_item_list(items, true);
}

void FullOptimizer::visit_mut_stmts(ast::Vec<Stmt>& stmts) {
  optimize_stmt_list(stmts, false);
}

void FullOptimizer::optimize_stmt_list(ast::Vec<Stmt>& stmts, bool ends_function) {
  // Bodies holding "use asm" keep their shapes, nested code included.
  if (has_use_asm(stmts)) {
    label_jumps_.emplace_back();
    return;
  }
  std::vector<Span> directives = directive_spans(stmts);
  optimize_item_list(stmts, ends_function);
  remove_empty_stmts_and_var_decls(stmts);
  changed_ |= drop_strings_moved_into_directives(stmts, directives);
  // A function's own "use strict" makes it strict, which shows (its `caller`
  // throws, its parameters are checked): only other lists lose it.
  if (stmts.size() == 1 && !ends_function) {
    const ast::Str* d = directive_str(stmts[0]);
    if (d && d->value == "use strict") stmts.clear();
  }
}

// A function declaration of a function's body or of a module holds its
// function from the body's start (a class would be in its dead zone).
template <class Item>
void FullOptimizer::record_typeof_values(const ast::Vec<Item>& items) {
  if (!options_.typeofs || data_->top.has_eval_call || data_->top.has_with_stmt) return;
  for (const Item& item : items) {
    const Stmt* s = stmt_of(item);
    if (!s || !s->is_decl() || !s->as_decl().is_fn() || s->as_decl().as_fn().declare) continue;
    const ast::Ident& id = s->as_decl().as_fn().ident;
    const usage_analyzer::VarUsage* u = data_->find(ast::to_id(id));
    if (!u || !u->declared || u->reassigned || u->declaration_count != 1 || u->is_parameter ||
        !u->is_function_declaration || id.sym == "arguments")
      continue;
    typeof_values_.emplace(ast::to_id(id), Atom("function"));
  }
}

template <class Item>
void FullOptimizer::optimize_item_list(ast::Vec<Item>& items, bool ends_function) {
  if (ends_function) record_typeof_values(items);
  ContextScope scope(*this);
  ast::Vec<Stmt> saved_before = ast::take(stmts_before_);
  ast::Vec<Stmt> saved_after = ast::take(stmts_after_);

  uint32_t directives = 0;
  VisitContext child = ctx_;
  if (!items.empty()) {
    if (const Stmt* s = stmt_of(items[0])) {
      if (const ast::Str* d = directive_str(*s)) {
        directives = 1;
        if (raw_is(*d, "use strict")) child.strict_code = true;
        if (utils::is_use_asm_directive(*s)) child.asm_code = ctx_.asm_code = true;
      }
    }
  }

  ast::Vec<Item> out;
  out.reserve(items.size() + items.size() / 10);
  for (uint32_t i = 0; i < items.size(); ++i) {
    Item item = std::move(items[i]);
    {
      VisitContext outer = ctx_;
      if (i >= directives) ctx_ = child;
      if constexpr (std::is_same_v<Item, Stmt>)
        visit_mut_stmt(item);
      else
        visit_mut_module_item(item);
      ctx_ = outer;
    }
    for (Stmt& q : stmts_before_) out.push_back(Item(std::move(q)));
    stmts_before_.clear();
    Stmt* s = stmt_of(item);
    if (s && s->is_block() && s->as_block().ctxt.has_mark(fake_block_)) {
      for (Stmt& inner : s->as_block().stmts) out.push_back(Item(std::move(inner)));
    } else {
      out.push_back(std::move(item));
    }
    for (Stmt& q : stmts_after_) out.push_back(Item(std::move(q)));
    stmts_after_.clear();
  }
  items = std::move(out);
  // What follows may rewrite inside a statement of a longer list.
  if (items.size() != 1) settled_.reset();

  if constexpr (std::is_same_v<Item, ast::ModuleItem>) drop_default_class_name(items);
  merge_runs_across_statements(items, ends_function);
  if (options_.conditionals && items.size() >= 2) join_ifs_with_equal_bodies(items);
  if (options_.sequences != 0 && !ctx_.asm_code && items.size() >= 2)
    join_statements_into_sequences(items);
  split_else_after_terminating_branch(items);
  remove_empty_stmts_and_var_decls(items);

  if (!stmts_before_.empty() || !stmts_after_.empty())
    internal_error("We should not drop synthesized stmts");
  stmts_before_ = std::move(saved_before);
  stmts_after_ = std::move(saved_after);
}

// ---- one statement

void FullOptimizer::record_numeric_vars(const Stmt& s) {
  if (!options_.unused || !s.is_decl() || !s.as_decl().is_var()) return;
  const ast::VarDecl& v = *s.as_decl().as_var();
  if (v.kind != ast::VarDeclKind::Var) return;
  for (const ast::VarDeclarator& d : v.decls) {
    if (!d.name.is_ident()) continue;
    if (d.init) {
      utils::Evaluated<utils::JsType> t = utils::expr_value_type(**d.init);
      if (!t || *t != utils::JsType::Num || !utils::expr_as_pure_number(**d.init, eval_)) continue;
    }
    numeric_vars_.emplace(ast::to_id(d.name.as_ident().id), d.init.has_value());
  }
}

// if (a < b) x(); else y();  is  if (a >= b) y(); else x(); when the negated
// test prints shorter. Not when the new consequent could end with an `if`
// that would take the else, nor away from a consequent that only leaves.
void FullOptimizer::swap_if_branches_by_cost(Stmt& s) {
  ast::IfStmt& n = s.as_if();
  if (!n.alt || n.cons->is_return() || (n.cons->is_continue() && !n.cons->as_continue().label))
    return;
  const Stmt& alt = **n.alt;
  if (!(alt.is_expr() || alt.is_block() || alt.is_return() || alt.is_throw() || alt.is_break() ||
        alt.is_continue() || alt.is_empty()))
    return;
  if (pure::negation_cost(eval_, *n.test, true, false) >= 0) return;
  pure::negate_expr(eval_, *n.test, true, false);
  std::swap(n.cons, *n.alt);
}

// export default class A {}  is  export default class {} when nothing reads
// A: the declaration binds the name only for the module's own code.
void FullOptimizer::drop_default_class_name(ast::Vec<ast::ModuleItem>& items) {
  if (options_.keep_classnames || !options_.unused || data_->top.has_eval_call ||
      data_->top.has_with_stmt)
    return;
  for (ast::ModuleItem& item : items) {
    ast::ModuleDecl* m = item.get_module_decl();
    if (!m || !m->is_export_default_decl()) continue;
    ast::DefaultDecl& d = m->as_export_default_decl().decl;
    if (!d.is_class() || !d.as_class().ident) continue;
    const ast::Ident& id = *d.as_class().ident;
    const usage_analyzer::VarUsage* u = data_->find(ast::to_id(id));
    if (u && !binding_unused(id)) continue;
    if (u && u->declaration_count > 1) continue;
    d.as_class().ident = {};
    changed_ = true;
  }
}

void FullOptimizer::visit_mut_stmt(Stmt& s) {
  settled_.reset();
  // Only these kinds' own steps after the visit move a chain without
  // changing it inside.
  const bool keeps_settled = s.is_if() || s.is_block();
  bool label_body = std::exchange(label_body_, false);
  ast::Vec<Stmt> saved_before = ast::take(stmts_before_);
  ast::Vec<Stmt> saved_after = ast::take(stmts_after_);
  auto restore_queues = [&] {
    if (!stmts_before_.empty() || !stmts_after_.empty())
      internal_error("We should not drop synthesized stmts");
    stmts_before_ = std::move(saved_before);
    stmts_after_ = std::move(saved_after);
  };
  {
    ContextScope scope(*this);
    ctx_.callee_position = ctx_.delete_operand = ctx_.update_operand = false;
    ctx_.assign_lhs = ctx_.not_operand = ctx_.exported = ctx_.member_object = false;
    ast::VisitMut::visit_mut_stmt(s);
    if (!keeps_settled) settled_.reset();
    record_numeric_vars(s);
    drop_var_redeclaring_param(s);
    if (options_.unused) drop_unused_class_decl(s);
    drop_unused_declarators(s);
    if (ast::ReturnStmt* r = s.get_return(); r && r->arg) rewrite_exit_value(*r->arg);
    if (ast::ThrowStmt* t = s.get_throw()) rewrite_exit_value(t->arg);
  }
  bool queued = !stmts_before_.empty() || !stmts_after_.empty();

  if (!queued && !s.is_labeled()) {
    if (is_var_decl_without_decls(s) || (s.is_expr() && s.as_expr().expr->is_invalid())) {
      s = b::stmt_empty({.span = ast::span_of(s)});
      restore_queues();
      return;
    }
  }
  if (s.is_labeled() && s.as_labeled().label.sym.str().empty()) {
    Stmt body = std::move(*s.as_labeled().body);
    s = std::move(body);
  }
  if (is_var_decl_without_decls(s)) {
    s = b::stmt_empty({.span = ast::span_of(s)});
    if (!queued) {
      restore_queues();
      return;
    }
  }

  label_body_ = label_body;
  simplify_block_stmt(s, false);
  if (options_.loops) optimize_loop_with_constant_test(s);
  simplify_block_stmt(s, false);
  label_body_ = false;

  if (!stmts_before_.empty() || !stmts_after_.empty()) {
    ast::Vec<Stmt> stmts;
    for (Stmt& q : stmts_before_) stmts.push_back(std::move(q));
    stmts_before_.clear();
    Span span = ast::span_of(s);
    stmts.push_back(std::move(s));
    for (Stmt& q : stmts_after_) stmts.push_back(std::move(q));
    stmts_after_.clear();
    remove_empty_stmts_and_var_decls(stmts);
    s = b::stmt_block({.span = span,
                       .ctxt = SyntaxContext::empty().apply_mark(fake_block_),
                       .stmts = std::move(stmts)});
  }
  restore_queues();

  if (s.is_expr()) {
    drop_useless_expr_stmt(s);
    if (s.is_expr()) negate_iife_ignoring_return(*s.as_expr().expr);
    return;
  }
  if (is_var_decl_without_decls(s)) {
    s = b::stmt_empty({.span = ast::span_of(s)});
    return;
  }
  if (s.is_if()) {
    swap_if_branches_by_cost(s);
    if_to_expr(s);
  }
  if (s.is_switch() && options_.switches && options_.dead_code) fold_constant_switch(s);
  if (s.is_switch() && options_.switches && options_.dead_code) unwrap_small_switch(s);
}

// Evaluating the expression for nothing has no effect at all: the shared
// reducer's answer with only operators over literals counted as free. Names
// stay (a read before `let` runs throws, and so does `this` before
// `super()`), and so do functions, classes and regular expressions, whose
// early errors the engine reports; objects, members and calls stay too.
bool FullOptimizer::droppable(const Expr& e) const {
  static const utils::UnusedRules rules = utils::UnusedRules::operators_only();
  return !utils::expr_may_have_side_effects(e, eval_, rules);
}

bool FullOptimizer::settled_holds(const Expr& e) const {
  // Nodes live as long as the tree, so the operands' addresses name them;
  // the node itself may have been moved to a new cell.
  if (!settled_) return false;
  const ast::BinExpr* n = e.get_bin();
  return n && n->op == settled_->op && &*n->left == settled_->left &&
         &*n->right == settled_->right &&
         // The parts of the context the clean-up of a value reads.
         ctx_.delete_operand == settled_->ctx.delete_operand &&
         ctx_.inside_with == settled_->ctx.inside_with && ctx_.asm_code == settled_->ctx.asm_code &&
         ctx_.param_position == settled_->ctx.param_position &&
         numeric_vars_.size() == settled_->numeric_vars && empty_fns_.size() == settled_->empty_fns;
}

void FullOptimizer::drop_useless_expr_stmt(Stmt& s) {
  Span span = s.as_expr().span;
  {
    Expr& value = *s.as_expr().expr;
    ast::BinExpr* n = value.get_bin();
    auto logical = [](const ast::BinExpr* x) {
      return x && (x->op == ast::BinaryOp::LogicalAnd || x->op == ast::BinaryOp::LogicalOr);
    };
    const bool chain = logical(n);
    // The chain settled a moment ago may lie down the right side, below the
    // links folded in since (an if joined with the if inside it adds two):
    // its cost is known, its clean-up changes nothing and it cannot be
    // dropped, so neither can a link above it, whose left side the clean-up
    // of a chain leaves alone. Looking for it costs no more than the walk it saves.
    const ast::BinExpr* above = nullptr;
    if (chain && options_.side_effects && settled_) {
      for (const ast::BinExpr* x = n; logical(x); x = x->right->get_bin()) {
        if (settled_holds(*x->right)) {
          above = x;
          break;
        }
      }
    }
    const bool reuse = above != nullptr;
    const int below_cost = reuse ? settled_->negation_cost : 0;
    settled_.reset();
    bool directive = value.is_lit() && value.as_lit().is_str();
    if (options_.side_effects && !directive && !value.is_ident()) {
      int cost = 0;
      if (reuse) {
        cost = below_cost;
        for (const ast::BinExpr* x = n;; x = &x->right->as_bin()) {
          cost += pure::negation_cost(eval_, *x->left, true, false);
          if (x == above) break;
        }
      } else if (chain) {
        cost = pure::negation_cost(eval_, value, true, true);
      }
      if (chain && cost >= 0) {
        const bool was_changed = std::exchange(changed_, false);
        if (!reuse) drop_unused_value(value);
        const bool touched = changed_;
        changed_.restore(was_changed);
        if (!touched) {
          settled_ = SettledChain{
              &*n->left, &*n->right, n->op, cost, ctx_, numeric_vars_.size(), empty_fns_.size()};
          if (reuse) return;
        }
      } else if (value.is_seq()) {
        drop_useless_seq(value);
      } else {
        negate_inside_logical(value);
        drop_unused_value(value);
      }
      if (value.is_invalid()) {
        s = b::stmt_empty({.span = span});
        return;
      }
    }
  }
  const Expr& e = *s.as_expr().expr;
  if ((e.is_unary() && e.as_unary().op == ast::UnaryOp::Void && droppable(*e.as_unary().arg)) ||
      is_global_undefined(e)) {
    s = b::stmt_empty({.span = span});
    return;
  }
  if (e.is_lit() && e.as_lit().is_str()) {
    if (options_.directives && ctx_.strict_code && e.as_lit().as_str().value == "use strict")
      s = b::stmt_empty({.span = span});
    return;
  }
  if (options_.unused && !e.is_ident() && droppable(e)) {
    s = b::stmt_empty({.span = span});
    changed_ = true;
  }
}

// Where in `exprs` the settled sequence's elements start, when they are all
// there: first, or after the few a long sequence takes in front, or last.
std::optional<uint32_t> FullOptimizer::settled_run(const ast::Vec<ast::Box<Expr>>& exprs) const {
  if (!settled_seq_) return std::nullopt;
  const SettledSeq& r = *settled_seq_;
  // The parts of the context the clean-up of a value reads.
  if (r.count == 0 || exprs.size() < r.count || ctx_.delete_operand != r.ctx.delete_operand ||
      ctx_.inside_with != r.ctx.inside_with || ctx_.asm_code != r.ctx.asm_code ||
      ctx_.param_position != r.ctx.param_position || numeric_vars_.size() != r.numeric_vars ||
      empty_fns_.size() != r.empty_fns)
    return std::nullopt;
  const uint32_t room = exprs.size() - r.count;
  auto at = [&](uint32_t begin) {
    return &*exprs[begin] == r.first && &*exprs[begin + r.count - 1] == r.last;
  };
  for (uint32_t begin = 0; begin <= std::min<uint32_t>(room, 4); ++begin)
    if (at(begin)) return begin;
  if (at(room)) return room;
  return std::nullopt;
}

// The clean-up of a sequence statement's elements (each negated inside,
// then reduced), except those of the sequence settled last, which it would
// leave as they are: each is kept, none can be dropped, and so the whole
// cannot either.
void FullOptimizer::drop_useless_seq(Expr& value) {
  const bool was_changed = std::exchange(changed_, false);
  std::optional<uint32_t> run = settled_run(value.as_seq().exprs);
  uint32_t run_end = 0;
  bool passes = true;
  absl::flat_hash_set<ast::Id> names;
  if (run) {
    run_end = *run + settled_seq_->count;
    passes = settled_seq_->passes;
    names = std::move(settled_seq_->names);
  }
  settled_seq_.reset();
  ast::Vec<ast::Box<Expr>>* exprs = &value.as_seq().exprs;
  if (!run) {
    negate_inside_logical(value);
    drop_unused_value(value);
  } else {
    ast::SeqExpr& seq = value.as_seq();
    const uint32_t before = exprs->size();
    for (uint32_t i = 0; i < *run; ++i) negate_inside_logical(*(*exprs)[i]);
    for (uint32_t i = run_end; i < before; ++i) negate_inside_logical(*(*exprs)[i]);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < before;) {
      // The run stays where it is unless something before it went.
      if (i == *run && kept == i) {
        kept = i = run_end;
        continue;
      }
      if (i < *run || i >= run_end) {
        drop_unused_value(*(*exprs)[i]);
        if ((*exprs)[i]->is_invalid()) {
          ++i;
          continue;
        }
      }
      if (kept != i) (*exprs)[kept] = std::move((*exprs)[i]);
      ++kept;
      ++i;
    }
    exprs->truncate(kept);
    if (kept != before) {
      changed_ = true;
      if (kept == 1) {
        Expr only = std::move(*(*exprs)[0]);
        value = std::move(only);
      } else {
        value = b::expr_seq({.span = seq.span, .exprs = std::move(*exprs)});
      }
    }
  }
  const bool touched = changed_;
  changed_.restore(was_changed);
  if (touched || !value.is_seq()) return;
  exprs = &value.as_seq().exprs;
  // What a search for the next read of a name finds in the new elements.
  // Nothing went, so the run kept its place.
  const uint32_t skip_from = run ? *run : 0;
  for (uint32_t i = 0; i < skip_from && passes; ++i) passes = search_passes(*(*exprs)[i], names);
  for (uint32_t i = run_end; i < exprs->size() && passes; ++i)
    passes = search_passes(*(*exprs)[i], names);
  settled_seq_ =
      SettledSeq{&*(*exprs)[0],        &*exprs->back(),   exprs->size(), ctx_,
                 numeric_vars_.size(), empty_fns_.size(), passes,        std::move(names)};
}

// A step about to rewrite inside `s`, which may hold the settled sequence.
void FullOptimizer::forget_settled_seq_in(const Stmt& s) {
  if (settled_seq_ && !(s.is_expr() && !s.as_expr().expr->is_seq())) settled_seq_.reset();
}

void FullOptimizer::if_to_expr(Stmt& s) {
  ast::IfStmt& n = s.as_if();
  Span span = n.span;
  // if (a) b();  is  a && b();
  if (options_.conditionals && !n.alt && n.cons->is_expr()) {
    Expr e = b::expr_bin(ast::BinaryOp::LogicalAnd, std::move(n.test),
                         std::move(n.cons->as_expr().expr));
    s = b::stmt_expr(b::boxed(std::move(e)), {.span = span});
    changed_ = true;
    return;
  }
  // The other forms rewrite what they join.
  settled_.reset();
  if (n.cons->is_empty() && !n.alt) {
    if (options_.conditionals || options_.unused) {
      s = b::stmt_expr(std::move(n.test), {.span = span});
      changed_ = true;
    }
    return;
  }
  if (n.cons->is_empty() && n.alt && (*n.alt)->is_expr()) {
    ast::Box<Expr> alt = std::move((*n.alt)->as_expr().expr);
    Expr e;
    if (n.test->is_unary() && n.test->as_unary().op == ast::UnaryOp::Bang)
      e = b::expr_bin(ast::BinaryOp::LogicalAnd, std::move(n.test->as_unary().arg), std::move(alt));
    else
      e = b::expr_bin(ast::BinaryOp::LogicalOr, std::move(n.test), std::move(alt));
    simplify_logical(e);
    s = b::stmt_expr(b::boxed(std::move(e)), {.span = span});
    changed_ = true;
    return;
  }
  if (n.alt && n.cons->is_expr() && (*n.alt)->is_expr()) {
    if (!options_.conditionals && !options_.booleans) return;
    Expr e = b::expr_cond(std::move(n.test), std::move(n.cons->as_expr().expr),
                          std::move((*n.alt)->as_expr().expr));
    compress_similar_branches(e);
    s = b::stmt_expr(b::boxed(std::move(e)), {.span = span});
    changed_ = true;
    return;
  }
  if (options_.booleans && !n.alt && n.cons->is_expr()) {
    Span test_span = ast::span_of(*n.test);
    Expr e = b::expr_bin(ast::BinaryOp::LogicalAnd, std::move(n.test),
                         std::move(n.cons->as_expr().expr), {.span = test_span});
    s = b::stmt_expr(b::boxed(std::move(e)), {.span = span});
    changed_ = true;
  }
}

// ---- loops whose test is known

void FullOptimizer::optimize_loop_with_constant_test(Stmt& s) {
  if (ast::WhileStmt* w = s.get_while()) {
    utils::PureValue<bool> t = utils::expr_known_bool(*w->test, eval_);
    if (t.value && !*t.value) {
      // The whole loop goes when its test is free of effects, else only the body.
      if (t.pure && droppable(*w->test) && reducible(s)) {
        if (preserve_vars(s)) changed_ = true;
      } else if (reducible(*w->body) && preserve_vars(*w->body)) {
        changed_ = true;
      }
    }
    return;
  }
  ast::ForStmt* f = s.get_for();
  if (!f) return;
  if (f->test) {
    utils::PureValue<bool> t = utils::expr_known_bool(**f->test, eval_);
    if (t.value && !*t.value && reducible(*f->body)) {
      if (preserve_vars(*f->body) || f->init || f->update) changed_ = true;
      if (f->init) {
        ast::VarDeclOrExpr& init = *f->init;
        if (init.is_var_decl())
          stmts_before_.push_back(b::stmt_decl(ast::Decl(std::move(init.as_var_decl()))));
        else
          stmts_before_.push_back(b::stmt_expr(std::move(init.as_expr())));
      }
      stmts_before_.push_back(b::stmt_expr(std::move(*f->test)));
      Stmt body = std::move(*f->body);
      s = std::move(body);
      return;
    }
    if (t.value && *t.value && t.pure && droppable(**f->test)) {
      f->test = {};
      changed_ = true;
    }
  }
  if (f->body->is_break() && !f->body->as_break().label) {
    changed_ = true;
    if (f->init) {
      ast::VarDeclOrExpr& init = *f->init;
      if (init.is_var_decl())
        stmts_before_.push_back(b::stmt_decl(ast::Decl(std::move(init.as_var_decl()))));
      else
        stmts_before_.push_back(b::stmt_expr(std::move(init.as_expr())));
    }
    if (f->test) stmts_before_.push_back(b::stmt_expr(std::move(*f->test)));
    s = b::stmt_empty({.span = f->span});
  }
}

// Whether the names a statement declares can all be kept as `var`s: a
// function declared in a block is a `var` only outside strict code.
bool FullOptimizer::reducible(const Stmt& s) const {
  VarNames names;
  names.visit_stmt(s);
  return !names.functions;
}

// A statement that never runs keeps only the `var` names it declares.
bool FullOptimizer::preserve_vars(Stmt& s) {
  if (s.is_empty()) return false;
  if (s.is_decl() && s.as_decl().is_var() && s.as_decl().as_var()->kind == ast::VarDeclKind::Var) {
    bool removed = false;
    for (ast::VarDeclarator& d : s.as_decl().as_var()->decls) {
      if (d.init) {
        d.init = {};
        removed = true;
      }
    }
    // A pattern binding without an initialiser is not valid: keep the names.
    bool patterns = false;
    for (const ast::VarDeclarator& d : s.as_decl().as_var()->decls) patterns |= !d.name.is_ident();
    if (!patterns) return removed;
  }
  VarNames names;
  names.visit_stmt(s);
  if (names.functions) return false;
  ast::Vec<ast::VarDeclarator> decls;
  for (const ast::Ident& id : names.ids)
    decls.push_back(ast::VarDeclarator(id.span, ast::Pat(ast::binding_ident_from(id)), {}, false));
  Span span = ast::span_of(s);
  if (decls.empty())
    s = b::stmt_empty({.span = span});
  else
    s = b::var_stmt(ast::VarDeclKind::Var, std::move(decls));
  return true;
}

// ---- blocks

void FullOptimizer::simplify_block_stmt(Stmt& s, bool nested) {
  if (ast::BlockStmt* blk = s.get_block()) {
    ast::Vec<Stmt>& stmts = blk->stmts;
    if (stmts.empty()) {
      s = b::stmt_empty({});
      changed_ = true;
      return;
    }
    if (stmts.size() == 1 && blk->ctxt.has_mark(fake_block_)) {
      Stmt only = std::move(stmts[0]);
      s = std::move(only);
      return;
    }
    if (stmts.size() == 1 && stmts[0].is_block()) {
      bool declares = false;
      for (const Stmt& inner : stmts[0].as_block().stmts) declares |= is_declaration(inner);
      if (!declares) {
        ast::Vec<Stmt> inner = std::move(stmts[0].as_block().stmts);
        stmts = std::move(inner);
        changed_ = true;
      }
    }
    if (stmts.size() == 1 && stmts[0].is_decl() && stmts[0].as_decl().is_var() &&
        stmts[0].as_decl().as_var()->kind == ast::VarDeclKind::Var) {
      Stmt only = std::move(stmts[0]);
      s = std::move(only);
      changed_ = true;
      return;
    }
    for (Stmt& inner : stmts) {
      if (inner.is_block() && inner.as_block().stmts.empty()) {
        inner = b::stmt_empty({});
        changed_ = true;
        return;
      }
    }
    if (stmts.size() == 1 && nested) {
      // A function declaration stays in its block: as the body of an `if` it
      // is a syntax error in strict code, and modules are strict.
      Stmt& only = stmts[0];
      if (only.is_if() || only.is_expr()) {
        Stmt moved = std::move(only);
        s = std::move(moved);
        changed_ = true;
        return;
      }
    }
  } else if (nested && (s.is_if() || s.is_for() || s.is_for_in() || s.is_for_of())) {
    // Its own visit has done its body: going down again at every level of a
    // nest of loops is quadratic.
    return;
  } else if (ast::IfStmt* n = s.get_if()) {
    simplify_block_stmt(*n->cons, true);
    const Stmt& c = *n->cons;
    bool cons_ok =
        c.is_if() || c.is_expr() ||
        (c.is_block() && c.as_block().stmts.size() == 1 && c.as_block().stmts[0].is_for());
    if (cons_ok && n->alt) simplify_block_stmt(**n->alt, true);
    return;
  } else if (ast::ForStmt* f = s.get_for()) {
    simplify_block_stmt(*f->body, true);
    return;
  } else if (ast::ForInStmt* f = s.get_for_in()) {
    simplify_block_stmt(*f->body, true);
    return;
  } else if (ast::ForOfStmt* f = s.get_for_of()) {
    simplify_block_stmt(*f->body, true);
    return;
  } else {
    return;
  }

  // Still a block.
  if (!options_.conditionals && options_.sequences == 0 && !options_.join_vars && !options_.unused)
    return;
  ast::BlockStmt& blk = s.as_block();
  if (blk.stmts.size() == 1) {
    const Stmt& only = blk.stmts[0];
    bool scoped = false;
    if (only.is_decl()) {
      // Function declarations stay too: in strict code the block scopes them,
      // and outside it they are not bound before the block runs.
      const ast::Decl& d = only.as_decl();
      scoped = (d.is_var() && d.as_var()->kind != ast::VarDeclKind::Var) || d.is_class() ||
               d.is_using() || d.is_fn();
    }
    // A label on the block would become a loop label, which `continue` may name.
    if (label_body_ && (only.is_for() || only.is_for_in() || only.is_for_of() || only.is_while() ||
                        only.is_do_while()))
      scoped = true;
    if (!scoped) {
      Stmt moved = std::move(blk.stmts[0]);
      s = std::move(moved);
    }
  } else if (blk.stmts.empty()) {
    s = b::stmt_empty({.span = blk.span});
  }
}

// ---- list rewrites

template <class Item>
void FullOptimizer::join_ifs_with_equal_bodies(ast::Vec<Item>& items) {
  auto plain_if = [](const Item& item) -> const ast::IfStmt* {
    const Stmt* s = stmt_of(item);
    return s && s->is_if() && !s->as_if().alt ? &s->as_if() : nullptr;
  };
  auto same_body = [](const ast::IfStmt& a, const ast::IfStmt& c) {
    return IGNORE_CTXT_EQ_FLAG.set(kIgnoreCtxtEq,
                                   [&] { return ast::eq_ignore_span(*a.cons, *c.cons); });
  };
  bool any = false;
  for (uint32_t i = 0; i + 1 < items.size() && !any; ++i) {
    const ast::IfStmt* a = plain_if(items[i]);
    const ast::IfStmt* c = plain_if(items[i + 1]);
    any = a && c && same_body(*a, *c);
  }
  if (!any) return;
  changed_ = true;
  ast::Vec<Item> out;
  out.reserve(items.size());
  // The index in `out` of the `if` later equal ones join.
  int64_t pending = -1;
  for (Item& item : items) {
    if (plain_if(item)) {
      if (pending >= 0 && same_body(stmt_of(out[pending])->as_if(), stmt_of(item)->as_if())) {
        ast::IfStmt& p = stmt_of(out[pending])->as_if();
        p.test = b::boxed(b::expr_bin(ast::BinaryOp::LogicalOr, std::move(p.test),
                                      std::move(stmt_of(item)->as_if().test)));
        continue;
      }
      pending = out.size();
      out.push_back(std::move(item));
      continue;
    }
    pending = -1;
    out.push_back(std::move(item));
  }
  items = std::move(out);
}

namespace {

bool directive_like(const Stmt& s) {
  const ast::Str* d = directive_str(s);
  if (!d) return false;
  std::string_view v = d->value.str();
  return v.size() > 3 && v.substr(0, 4) == "use ";
}

bool var_without_inits(const Stmt& s) {
  if (!s.is_decl() || !s.as_decl().is_var()) return false;
  const ast::VarDecl& v = *s.as_decl().as_var();
  if (v.kind != ast::VarDeclKind::Var) return false;
  for (const ast::VarDeclarator& d : v.decls)
    if (d.init) return false;
  return true;
}

// `e` preceded by the buffered expressions.
void prepend_to_sequence(ast::Box<Expr>& e, ast::Vec<ast::Box<Expr>>& buffer) {
  if (buffer.empty()) return;
  if (e->is_seq()) {
    ast::Vec<ast::Box<Expr>> exprs = std::move(buffer);
    exprs.append(std::move(e->as_seq().exprs));
    e->as_seq().exprs = std::move(exprs);
  } else {
    Span span = ast::span_of(*e);
    ast::Vec<ast::Box<Expr>> exprs = std::move(buffer);
    exprs.push_back(std::move(e));
    e = b::boxed(b::expr_seq({.span = span, .exprs = std::move(exprs)}));
  }
  buffer = {};
}

ast::Box<Expr> sequence_of(ast::Vec<ast::Box<Expr>>& buffer) {
  if (buffer.size() == 1) {
    ast::Box<Expr> only = std::move(buffer[0]);
    buffer = {};
    return only;
  }
  ast::Box<Expr> seq = b::boxed(b::expr_seq({.exprs = std::move(buffer)}));
  buffer = {};
  return seq;
}

// The names an expression reads or writes, outside the functions in it.
struct NamesUsed final : ast::Visit {
  absl::flat_hash_set<ast::Id> ids;
  void visit_ident(const ast::Ident& id) override { ids.insert(ast::to_id(id)); }
  void visit_function(const ast::Function&) override {}
  void visit_arrow_expr(const ast::ArrowExpr&) override {}
  void visit_class(const ast::Class&) override {}
  void visit_getter_prop(const ast::GetterProp&) override {}
  void visit_setter_prop(const ast::SetterProp&) override {}
};

// The first expression of a sequence, through nested sequences.
Expr& first_of(Expr& e) {
  Expr* p = &e;
  while (p->is_seq()) {
    if (p->as_seq().exprs.empty())
      internal_error("Sequence expressions should have at least one element");
    p = &*p->as_seq().exprs[0];
  }
  return *p;
}

const ast::Ident* assigned_name(const Expr& e) {
  const ast::AssignExpr* a = e.get_assign();
  if (!a || a->op != ast::AssignOp::Assign || !a->left.is_simple() ||
      !a->left.as_simple().is_ident())
    return nullptr;
  return &a->left.as_simple().as_ident().id;
}

}  // namespace

// x = 1; for (i = 0; ...)  may run as for (i = 0, x = 1; ...) when neither
// write can see the other: plain `var`s or parameters (no setter, no dead
// zone), values that run nothing, and no name in common.
bool FullOptimizer::for_init_insertable(const ast::Vec<ast::Box<Expr>>& buffer,
                                        const Expr& first) const {
  if (ctx_.inside_with || data_->top.has_with_stmt || data_->top.has_eval_call) return false;
  auto plain_var = [&](const ast::Ident& id) {
    if (id.ctxt == eval_.unresolved_ctxt) return false;
    const usage_analyzer::VarUsage* u = data_->find(ast::to_id(id));
    return u && u->declared &&
           (u->declaration_kind == usage_analyzer::DeclKind::Var || u->is_parameter);
  };
  const ast::Ident* target = assigned_name(first);
  if (!target || !plain_var(*target)) return false;
  const Expr& lit = *first.as_assign().right;
  if (!lit.is_lit() || lit.as_lit().is_regex()) return false;
  NamesUsed before;
  for (const ast::Box<Expr>& x : buffer) {
    const ast::Ident* name = assigned_name(*x);
    if (!name || !plain_var(*name) || !pure(*x->as_assign().right)) return false;
    before.visit_expr(*x);
  }
  NamesUsed after;
  after.visit_expr(first);
  for (const ast::Id& id : after.ids)
    if (before.ids.contains(id)) return false;
  return true;
}

template <class Item>
void FullOptimizer::join_statements_into_sequences(ast::Vec<Item>& items) {
  auto qualifies = [](const Stmt* l, const Stmt* r) {
    if (!l || !r || !l->is_expr() || directive_like(*l)) return false;
    if (r->is_expr()) return !directive_like(*r);
    if (r->is_if() || r->is_switch() || r->is_with() || r->is_throw() || r->is_for_in() ||
        r->is_for_of())
      return true;
    if (r->is_return()) return r->as_return().arg.has_value();
    if (r->is_for()) return !r->as_for().init || r->as_for().init->is_expr();
    if (r->is_decl() && r->as_decl().is_fn()) return true;
    return var_without_inits(*r);
  };
  bool any = false;
  for (uint32_t i = 0; i + 1 < items.size() && !any; ++i)
    any = qualifies(stmt_of(items[i]), stmt_of(items[i + 1]));
  if (!any) return;
  if (items.size() == 2) {
    const Stmt* r = stmt_of(items[1]);
    if ((r->is_decl() && r->as_decl().is_fn()) || var_without_inits(*r)) return;
  }
  changed_ = true;
  ast::Vec<Item> out;
  out.reserve(items.size());
  ast::Vec<ast::Box<Expr>> buffer;
  auto flush = [&] {
    if (buffer.empty()) return;
    out.push_back(Item(b::stmt_expr(sequence_of(buffer))));
  };
  for (Item& item : items) {
    Stmt* s = stmt_of(item);
    if (!s) {
      flush();
      out.push_back(std::move(item));
      continue;
    }
    if (s->is_expr()) {
      if (directive_like(*s)) {
        // Moved in front, it could become a directive of the body.
        flush();
        out.push_back(std::move(item));
      } else {
        ast::Box<Expr>& x = s->as_expr().expr;
        // A sequence joins flat: one nested per statement would make every
        // later walk go down once per level.
        if (!x->is_seq()) {
          buffer.push_back(std::move(x));
        } else if (ast::Vec<ast::Box<Expr>>& inner = x->as_seq().exprs;
                   buffer.size() <= 4 && inner.size() > 4 * buffer.size()) {
          // A long sequence stays where it is and takes the few before it in
          // front: copying it at each level of a nest is a square in time
          // and in arena memory.
          for (uint32_t k = buffer.size(); k-- > 0;) inner.insert(0, std::move(buffer[k]));
          buffer = std::move(inner);
        } else {
          buffer.append(std::move(inner));
        }
      }
      continue;
    }
    if (ast::IfStmt* n = s->get_if()) {
      prepend_to_sequence(n->test, buffer);
    } else if (ast::SwitchStmt* n = s->get_switch()) {
      prepend_to_sequence(n->discriminant, buffer);
    } else if (ast::WithStmt* n = s->get_with()) {
      prepend_to_sequence(n->obj, buffer);
    } else if (ast::ThrowStmt* n = s->get_throw()) {
      prepend_to_sequence(n->arg, buffer);
    } else if (ast::ForInStmt* n = s->get_for_in()) {
      if (names_head_binding(n->left, buffer)) flush();
      prepend_to_sequence(n->right, buffer);
    } else if (ast::ForOfStmt* n = s->get_for_of()) {
      if (names_head_binding(n->left, buffer)) flush();
      prepend_to_sequence(n->right, buffer);
    } else if (ast::ReturnStmt* n = s->get_return(); n && n->arg) {
      prepend_to_sequence(*n->arg, buffer);
    } else if (ast::ForStmt* n = s->get_for(); n && !n->init) {
      if (!buffer.empty()) n->init = ast::VarDeclOrExpr(sequence_of(buffer));
    } else if (ast::ForStmt* n = s->get_for(); n && n->init->is_expr()) {
      ast::Box<Expr>& init = n->init->as_expr();
      Expr& first = first_of(*init);
      const Expr* head = init->is_seq() ? &*init->as_seq().exprs[0] : &*init;
      if (!buffer.empty() && &first == head && for_init_insertable(buffer, first)) {
        // The buffered writes go right after the first one.
        if (!init->is_seq()) {
          Span span = ast::span_of(*init);
          ast::Vec<ast::Box<Expr>> one;
          one.push_back(std::move(init));
          init = b::boxed(b::expr_seq({.span = span, .exprs = std::move(one)}));
        }
        ast::Vec<ast::Box<Expr>>& exprs = init->as_seq().exprs;
        ast::Vec<ast::Box<Expr>> joined;
        joined.push_back(std::move(exprs[0]));
        joined.append(std::move(buffer));
        for (uint32_t k = 1; k < exprs.size(); ++k) joined.push_back(std::move(exprs[k]));
        exprs = std::move(joined);
        buffer = {};
      } else {
        prepend_to_sequence(init, buffer);
      }
    } else if ((s->is_decl() && s->as_decl().is_fn()) || var_without_inits(*s)) {
      // Declarations are hoisted: the buffered expressions run after them.
    } else {
      flush();
    }
    out.push_back(std::move(item));
  }
  flush();
  items = std::move(out);
}

template <class Item>
void FullOptimizer::split_else_after_terminating_branch(ast::Vec<Item>& items) {
  bool any = false;
  for (const Item& item : items) {
    const Stmt* s = stmt_of(item);
    // A declaration in the else branch would change scope once it stands alone.
    if (s && s->is_if() && s->as_if().alt && !(*s->as_if().alt)->is_decl() &&
        utils::stmt_always_terminates(*s->as_if().cons)) {
      any = true;
      break;
    }
  }
  if (!any) return;
  changed_ = true;
  ast::Vec<Item> out;
  out.reserve(items.size() + 4);
  for (Item& item : items) {
    Stmt* s = stmt_of(item);
    if (s && s->is_if() && s->as_if().alt && !(*s->as_if().alt)->is_decl() &&
        utils::stmt_always_terminates(*s->as_if().cons)) {
      Stmt alt = std::move(**s->as_if().alt);
      s->as_if().alt = {};
      out.push_back(std::move(item));
      out.push_back(Item(std::move(alt)));
      continue;
    }
    out.push_back(std::move(item));
  }
  items = std::move(out);
}

template void FullOptimizer::optimize_item_list(ast::Vec<Stmt>&, bool);
template void FullOptimizer::optimize_item_list(ast::Vec<ast::ModuleItem>&, bool);

}  // namespace quarn::minifier::full
