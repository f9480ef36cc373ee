// The walks that put collected values in place: the collected-value
// replacer applies every table but the use-once one; the use-once replacer
// takes each of its values at most once; the single-use replacer moves one
// value into the one read of one name.
#include "replacers.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "quarn/common/hygiene.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/trace.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/minifier/util.h"
#include "quarn/ecma/utils/parallel.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::minifier::full {

namespace b = ast::build;
using ast::Expr;

namespace {

enum class ReplaceSite : uint8_t { Callee, Comparison, Indexed };

void trace_replaced(Atom name, bool shorthand) {
  if (!trace_enabled(TraceLevel::Trace)) return;
  std::string message =
      "multi-replacer: Replaced `" + std::string(name.str()) + (shorthand ? "` as shorthand" : "`");
  trace_event(TraceLevel::Trace, "quarn_ecma_minifier::multi_replacer", {}, message);
}

// The copy of a value that a call of a recorded function reads.
Expr as_indirect_eval(Expr e) {
  if (!e.is_ident() || e.as_ident().sym != "eval") return e;
  ast::Vec<ast::Box<Expr>> parts;
  parts.push_back(b::boxed(b::expr_lit(b::lit_num(0))));
  parts.push_back(b::boxed(std::move(e)));
  return b::expr_seq({.exprs = std::move(parts)});
}

// The names a copied function binds inside itself, and their contexts in the
// order a walk meets them (an order that does not hang on their numbers).
struct BoundNames {
  absl::flat_hash_set<ast::Id> ids;
  std::vector<SyntaxContext> ctxts;
};

struct Bindings final : ast::Visit {
  BoundNames out;
  void add(const ast::Ident& i) {
    if (!out.ids.insert(ast::to_id(i)).second) return;
    if (std::find(out.ctxts.begin(), out.ctxts.end(), i.ctxt) == out.ctxts.end())
      out.ctxts.push_back(i.ctxt);
  }
  void visit_binding_ident(const ast::BindingIdent& n) override { add(n.id); }
  void visit_fn_decl(const ast::FnDecl& n) override {
    add(n.ident);
    ast::Visit::visit_fn_decl(n);
  }
  void visit_class_decl(const ast::ClassDecl& n) override {
    add(n.ident);
    ast::Visit::visit_class_decl(n);
  }
  void visit_fn_expr(const ast::FnExpr& n) override {
    if (n.ident) add(*n.ident);
    ast::Visit::visit_fn_expr(n);
  }
  void visit_class_expr(const ast::ClassExpr& n) override {
    if (n.ident) add(*n.ident);
    ast::Visit::visit_class_expr(n);
  }
};

// Two copies of one function never share their locals.
struct Rebind final : ast::VisitMut {
  const absl::flat_hash_set<ast::Id>* bound = nullptr;
  absl::flat_hash_map<uint32_t, SyntaxContext> mapped;
  void visit_mut_ident(ast::Ident& i) override {
    if (!bound->contains(ast::to_id(i))) return;
    auto it = mapped.find(i.ctxt.value);
    if (it != mapped.end()) i.ctxt = it->second;
  }
};

}  // namespace

void make_hygienic(Expr& copy) {
  Bindings names;
  names.visit_expr(copy);
  if (names.out.ids.empty()) return;
  Mark mark = Mark::fresh(Mark::root());
  Rebind rebind;
  rebind.bound = &names.out.ids;
  for (SyntaxContext c : names.out.ctxts) rebind.mapped.try_emplace(c.value, c.apply_mark(mark));
  rebind.visit_mut_expr(copy);
}

namespace {

bool is_equality(ast::BinaryOp op) {
  return op == ast::BinaryOp::EqEq || op == ast::BinaryOp::NotEq || op == ast::BinaryOp::EqEqEq ||
         op == ast::BinaryOp::NotEqEq;
}

// While a walk runs, the bindings of a callee copy hold contexts from this
// range; when it ends they get real ones, made in walk order. Fresh marks made
// on pool threads would be numbered in the order the threads ran, and the
// output must not depend on how many there are.
constexpr uint32_t kPendingContext = uint32_t{1} << 31;

bool is_pending(SyntaxContext c) {
  return c.value >= kPendingContext;
}

// What every worker copy of one walk reads.
struct ReplacerShared {
  explicit ReplacerShared(const CollectedValues& values)
      : c(values),
        // Pool jobs need arenas of their own for the copies they make.
        threshold(utils::WORKER_ARENAS.is_set() ? utils::parallel_threshold() : SIZE_MAX) {
    auto add = [&](SyntaxContext ctxt) {
      if (ctxt.value >= key_ctxts.size()) key_ctxts.resize(ctxt.value + 1, 0);
      key_ctxts[ctxt.value] = 1;
    };
    for (const auto& [id, v] : c.inline_values) {
      add(id.ctxt);
      inline_ids.add(id);
    }
    for (const auto& [key, v] : c.prop_aliases) add(key.first.ctxt);
    for (const auto& [id, v] : c.cmp_values) add(id.ctxt);
    for (const auto& [id, v] : c.index_values) add(id.ctxt);
    for (const auto& [id, v] : c.callee_values) add(id.ctxt);
    for (const ast::Id& id : c.dropped_ids) add(id.ctxt);
    if (c.callee_values.empty()) return;
    if (GLOBALS.get().context_count() >= kPendingContext)
      internal_error("too many syntax contexts in one compilation");
    for (const auto& [id, value] : c.callee_values) {
      Bindings b;
      b.visit_expr(value);
      callee_bindings.emplace(id, std::move(b.out));
    }
  }

  // Whether a key of some table has the context: most names met are of
  // other scopes, and the test is cheaper than the lookups.
  bool may_hold(SyntaxContext ctxt) const {
    return ctxt.value < key_ctxts.size() && key_ctxts[ctxt.value] != 0;
  }

  const CollectedValues& c;
  std::size_t threshold;
  std::vector<uint8_t> key_ctxts;
  IdBits inline_ids;
  // Collected once: every copy of a value binds the same names.
  absl::flat_hash_map<ast::Id, BoundNames> callee_bindings;
  std::atomic<uint32_t> next_pending{kPendingContext};
};

// One callee copy: its pending contexts start at `first`, one per entry of
// `ctxts`, the contexts they stand for with the copy's fresh mark applied.
struct PendingCopy {
  uint32_t first;
  const std::vector<SyntaxContext>* ctxts;
};

struct SettlePending final : ast::VisitMut {
  const std::vector<SyntaxContext>* real = nullptr;
  void visit_mut_ident(ast::Ident& i) override {
    if (is_pending(i.ctxt)) i.ctxt = (*real)[i.ctxt.value - kPendingContext];
  }
};

class CollectedReplacer;
void visit_stmts_par_clearing_empty_vars(CollectedReplacer& r, std::size_t threshold,
                                         ast::Vec<ast::Stmt>& stmts);
void replace_collected_exprs_par(CollectedReplacer& r, std::size_t threshold,
                                 ast::Vec<ast::ExprOrSpread>& args);
void replace_collected_props_par(CollectedReplacer& r, std::size_t threshold,
                                 ast::Vec<ast::PropOrSpread>& props);

class CollectedReplacer final : public ast::VisitMut {
 public:
  explicit CollectedReplacer(ReplacerShared& shared) : s_(&shared), c_(&shared.c) {}

  bool changed = false;

  CollectedReplacer worker_copy() const {
    CollectedReplacer copy(*s_);
    copy.in_for_head_ = in_for_head_;
    copy.at_root_ = at_root_;
    copy.copying_ = copying_;
    copy.stmt_ = stmt_;
    return copy;
  }
  // In list order, so the pending copies stay in walk order.
  void merge_worker(CollectedReplacer&& w) {
    changed = changed || w.changed;
    pending_.insert(pending_.end(), w.pending_.begin(), w.pending_.end());
    copied_into_.insert(copied_into_.end(), w.copied_into_.begin(), w.copied_into_.end());
    unplaced_ += w.unplaced_;
    touched_stmts_.insert(touched_stmts_.end(), w.touched_stmts_.begin(), w.touched_stmts_.end());
    touched_items_.insert(touched_items_.end(), w.touched_items_.begin(), w.touched_items_.end());
  }

  // The walks a caller starts; each ends with every copy's bindings settled.
  void run(Expr& e) {
    visit_mut_expr(e);
    settle([&](SettlePending& s) { s.visit_mut_expr(e); });
  }
  void run(ast::Vec<ast::Stmt>& stmts) {
    at_root_ = true;
    visit_mut_stmts(stmts);
    at_root_ = false;
    settle([&](SettlePending& s) {
      for (ast::Stmt* st : copied_into_) s.visit_mut_stmt(*st);
      for (ast::Stmt* st : touched_stmts_) s.visit_mut_stmt(*st);
    });
  }
  void run(ast::Vec<ast::ModuleItem>& items) {
    at_root_ = true;
    visit_mut_module_items(items);
    at_root_ = false;
    settle([&](SettlePending& s) {
      for (ast::Stmt* st : copied_into_) s.visit_mut_stmt(*st);
      for (ast::ModuleItem* i : touched_items_) s.visit_mut_module_item(*i);
    });
  }

  // The statement visit of the list walks; an item of the caller's own list
  // that got a callee copy outside every statement is noted for the settling.
  void visit_list_stmt(ast::Stmt& s) {
    bool root = std::exchange(at_root_, false);
    std::size_t before = unplaced_;
    visit_mut_stmt(s);
    if (root && unplaced_ != before) touched_stmts_.push_back(&s);
    at_root_ = root;
  }
  void visit_list_item(ast::ModuleItem& i) {
    bool root = std::exchange(at_root_, false);
    std::size_t before = unplaced_;
    visit_mut_module_item(i);
    if (root && unplaced_ != before) touched_items_.push_back(&i);
    at_root_ = root;
  }

  void visit_mut_expr(Expr& e) override { replace_collected_exprs(e); }

  // The expression step: a name with a value everywhere, a fixed-name read
  // of a split object, else the children with the site hooks.
  void replace_collected_exprs(Expr& e) {
    if (e.is_ident() && s_->may_hold(e.as_ident().ctxt) && s_->inline_ids.may_hold(e.as_ident())) {
      auto it = c_->inline_values.find(ast::to_id(e.as_ident()));
      if (it != c_->inline_values.end()) {
        e = ast::clone(it->second);
        return;
      }
    }
    if (ast::MemberExpr* m = e.get_member(); m && m->obj->is_ident() && !c_->prop_aliases.empty() &&
                                             s_->may_hold(m->obj->as_ident().ctxt)) {
      if (std::optional<Atom> name = fixed_name(m->prop)) {
        auto it = c_->prop_aliases.find(std::make_pair(ast::to_id(m->obj->as_ident()), *name));
        if (it != c_->prop_aliases.end()) {
          ast::Ident alias = it->second;
          alias.span = m->span;
          e = Expr(std::move(alias));
          changed = true;
          return;
        }
      }
    }
    ast::VisitMut::visit_mut_expr(e);
  }

  // `delete a` answers false for a binding; `delete 1` true.
  void visit_mut_unary_expr(ast::UnaryExpr& n) override {
    if (n.op == ast::UnaryOp::Delete && n.arg->is_ident()) return;
    ast::VisitMut::visit_mut_unary_expr(n);
  }

  void visit_mut_call_expr(ast::CallExpr& n) override {
    if (!n.callee.is_expr()) {
      ast::VisitMut::visit_mut_call_expr(n);
      return;
    }
    Expr& callee = *n.callee.as_expr();
    visit_mut_expr(callee);
    multi_replacer_visit_mut_expr(callee, ReplaceSite::Callee);
    replace_collected_exprs_par(*this, s_->threshold, n.args);
  }

  void visit_mut_bin_expr(ast::BinExpr& n) override {
    visit_mut_expr(*n.left);
    visit_mut_expr(*n.right);
    if (!is_equality(n.op)) return;
    if (n.left->is_lit())
      multi_replacer_visit_mut_expr(*n.right, ReplaceSite::Comparison);
    else if (n.right->is_lit())
      multi_replacer_visit_mut_expr(*n.left, ReplaceSite::Comparison);
  }

  void visit_mut_member_expr(ast::MemberExpr& n) override {
    ast::VisitMut::visit_mut_member_expr(n);
    if (n.prop.is_computed()) {
      const Expr& key = *n.prop.as_computed().expr;
      if (key.is_lit() && key.as_lit().is_num())
        multi_replacer_visit_mut_expr(*n.obj, ReplaceSite::Indexed);
    }
  }

  void visit_mut_var_declarator(ast::VarDeclarator& d) override {
    collected_replacer_visit_var_declarator(d);
  }

  void visit_mut_var_decl(ast::VarDecl& n) override {
    ast::VisitMut::visit_mut_var_decl(n);
    if (!c_->dropped_ids.empty() && !in_for_head_) remove_invalid_declarators(n.decls);
  }

  // `for (var x in o)` binds x without a value: the head stays.
  void visit_mut_for_head(ast::ForHead& n) override {
    bool saved = std::exchange(in_for_head_, true);
    ast::VisitMut::visit_mut_for_head(n);
    in_for_head_ = saved;
  }

  void visit_mut_for_stmt(ast::ForStmt& n) override {
    ast::VisitMut::visit_mut_for_stmt(n);
    if (n.init && n.init->is_var_decl() && n.init->as_var_decl()->decls.empty()) n.init = {};
  }

  // Also where a statement stands alone (`if (a) var x;`), which must not
  // print as a declaration without declarators.
  void visit_mut_stmt(ast::Stmt& s) override {
    ast::Stmt* outer = std::exchange(stmt_, &s);
    ast::VisitMut::visit_mut_stmt(s);
    stmt_ = outer;
    if (s.is_decl() && s.as_decl().is_var() && s.as_decl().as_var()->decls.empty())
      s = b::stmt_empty({});
  }

  void visit_mut_stmts(ast::Vec<ast::Stmt>& n) override {
    visit_stmts_par_clearing_empty_vars(*this, s_->threshold, n);
  }
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& n) override {
    utils::visit_nodes_maybe_parallel(
        *this, s_->threshold, n,
        [](CollectedReplacer& v, ast::ModuleItem& i) { v.visit_list_item(i); });
  }
  void visit_mut_prop_or_spreads(ast::Vec<ast::PropOrSpread>& n) override {
    replace_collected_props_par(*this, s_->threshold, n);
  }
  void visit_mut_expr_or_spreads(ast::Vec<ast::ExprOrSpread>& n) override {
    replace_collected_exprs_par(*this, s_->threshold, n);
  }

 private:
  // The declarator step: a dropped name without a value is invalidated, and
  // its declaration removes it.
  void collected_replacer_visit_var_declarator(ast::VarDeclarator& d) {
    ast::VisitMut::visit_mut_var_declarator(d);
    if (in_for_head_ || d.init || !d.name.is_ident() || !s_->may_hold(d.name.as_ident().id.ctxt) ||
        !c_->dropped_ids.contains(ast::to_id(d.name.as_ident().id)))
      return;
    d.name = b::pat_invalid({});
    changed = true;
  }

  void multi_replacer_visit_mut_expr(Expr& e, ReplaceSite site) {
    if (!e.is_ident() || !s_->may_hold(e.as_ident().ctxt)) return;
    const absl::flat_hash_map<ast::Id, Expr>& table =
        site == ReplaceSite::Callee       ? c_->callee_values
        : site == ReplaceSite::Comparison ? c_->cmp_values
                                          : c_->index_values;
    ast::Id name = ast::to_id(e.as_ident());
    auto it = table.find(name);
    if (it == table.end()) return;
    Expr copy = ast::clone(it->second);
    if (site == ReplaceSite::Callee) {
      // A call met again inside copies of itself (`f` calls `g`, `g` calls
      // `f`) stays a call: the copies would never end.
      if (std::find(copying_.begin(), copying_.end(), name) != copying_.end()) return;
      give_pending_contexts(copy, name);
      copying_.push_back(name);
      visit_mut_expr(copy);
      copying_.pop_back();
    } else {
      visit_mut_expr(copy);
    }
    trace_replaced(name.sym, false);
    e = as_indirect_eval(std::move(copy));
    changed = true;
  }

  // The callee copy's own bindings, as `make_hygienic` gives them, but with
  // contexts that stand in for the real ones until the walk ends.
  void give_pending_contexts(Expr& copy, const ast::Id& name) {
    const BoundNames& bound = s_->callee_bindings.find(name)->second;
    if (bound.ids.empty()) return;
    auto n = static_cast<uint32_t>(bound.ctxts.size());
    uint32_t first = s_->next_pending.fetch_add(n, std::memory_order_relaxed);
    if (first > UINT32_MAX - n) internal_error("too many copies of called functions in one walk");
    Rebind rebind;
    rebind.bound = &bound.ids;
    for (uint32_t i = 0; i < n; ++i)
      rebind.mapped.try_emplace(bound.ctxts[i].value, SyntaxContext(first + i));
    rebind.visit_mut_expr(copy);
    pending_.push_back({first, &bound.ctxts});
    // The settling walks the innermost statement around the call (where the
    // copy stays: the walk only clears statements that hold no value), once
    // for a run of copies in it.
    if (!stmt_)
      ++unplaced_;
    else if (copied_into_.empty() || copied_into_.back() != stmt_)
      copied_into_.push_back(stmt_);
  }

  // One fresh mark per copy, in walk order: the numbers come out the same
  // whether the lists ran on one thread or many.
  template <class Walk>
  void settle(Walk&& walk) {
    if (pending_.empty()) return;
    std::vector<SyntaxContext> real(s_->next_pending.load() - kPendingContext);
    for (const PendingCopy& p : pending_) {
      Mark mark = Mark::fresh(Mark::root());
      for (std::size_t i = 0; i < p.ctxts->size(); ++i)
        real[p.first - kPendingContext + i] = (*p.ctxts)[i].apply_mark(mark);
    }
    SettlePending s;
    s.real = &real;
    walk(s);
    pending_.clear();
  }

  ReplacerShared* s_;
  const CollectedValues* c_;
  bool in_for_head_ = false;
  // Whether the list being walked is the one the caller gave.
  bool at_root_ = false;
  // The callees whose copies are being walked, innermost last.
  std::vector<ast::Id> copying_;
  std::vector<PendingCopy> pending_;
  // The innermost statement being walked, and those that got copies.
  ast::Stmt* stmt_ = nullptr;
  std::vector<ast::Stmt*> copied_into_;
  // Copies made outside every statement (a module declaration's value).
  std::size_t unplaced_ = 0;
  std::vector<ast::Stmt*> touched_stmts_;
  std::vector<ast::ModuleItem*> touched_items_;
};

// The statements of a list, each by the replacer's statement visit, which
// also turns a declaration left without declarators into an empty statement.
void visit_stmts_par_clearing_empty_vars(CollectedReplacer& r, std::size_t threshold,
                                         ast::Vec<ast::Stmt>& stmts) {
  utils::visit_nodes_maybe_parallel(
      r, threshold, stmts, [](CollectedReplacer& v, ast::Stmt& s) { v.visit_list_stmt(s); });
}

void replace_collected_exprs_par(CollectedReplacer& r, std::size_t threshold,
                                 ast::Vec<ast::ExprOrSpread>& args) {
  utils::visit_nodes_maybe_parallel(
      r, threshold, args,
      [](CollectedReplacer& v, ast::ExprOrSpread& a) { v.visit_mut_expr_or_spread(a); });
}

// Keys, values and spreads through the expression step; a shorthand `{x}`
// stays; getter, setter and method bodies through the statement lists above.
void replace_collected_props_par(CollectedReplacer& r, std::size_t threshold,
                                 ast::Vec<ast::PropOrSpread>& props) {
  utils::visit_nodes_maybe_parallel(
      r, threshold, props,
      [](CollectedReplacer& v, ast::PropOrSpread& p) { v.visit_mut_prop_or_spread(p); });
}

class UseOnceReplacer final : public ast::VisitMut {
 public:
  explicit UseOnceReplacer(absl::flat_hash_map<ast::Id, Expr>& values) : values_(values) {}

  bool changed = false;

  void visit_mut_expr(Expr& e) override { replace_once_visit_mut_expr(e); }

  void replace_once_visit_mut_expr(Expr& e) {
    if (values_.empty()) return;
    ast::VisitMut::visit_mut_expr(e);
    if (values_.empty() || !e.is_ident()) return;
    if (std::optional<Expr> v = replace_once_take(e.as_ident(), false)) e = std::move(*v);
  }

  void visit_mut_params(ast::Vec<ast::Param>& n) override {
    if (!values_.empty()) ast::VisitMut::visit_mut_params(n);
  }

  void visit_mut_prop(ast::Prop& p) override { replace_once_visit_prop(p); }

  void replace_once_visit_prop(ast::Prop& p) {
    ast::VisitMut::visit_mut_prop(p);
    if (!p.is_shorthand() || values_.empty()) return;
    ast::Ident& id = p.as_shorthand();
    std::optional<Expr> v = replace_once_take(id, true);
    if (!v) return;
    p = b::prop_key_value(b::prop_name_ident(id.sym, {.span = id.span}), b::boxed(std::move(*v)));
  }

 private:
  std::optional<Expr> replace_once_take(const ast::Ident& id, bool shorthand) {
    auto it = values_.find(ast::to_id(id));
    if (it == values_.end()) return std::nullopt;
    Expr value = std::move(it->second);
    values_.erase(it);
    visit_mut_expr(value);
    trace_replaced(id.sym, shorthand);
    changed = true;
    return as_indirect_eval(std::move(value));
  }

  absl::flat_hash_map<ast::Id, Expr>& values_;
};

class SingleUseReplacer final : public ast::VisitMut {
 public:
  SingleUseReplacer(const ast::Id& target, ast::Box<Expr> v)
      : value(std::move(v)), target_(target) {}

  // Present until taken.
  std::optional<ast::Box<Expr>> value;

  void visit_mut_expr(Expr& e) override {
    if (e.is_ident() && ast::to_id(e.as_ident()) == target_) {
      e = as_indirect_eval(std::move(*take()));
      return;
    }
    ast::VisitMut::visit_mut_expr(e);
  }

  void visit_mut_prop(ast::Prop& p) override {
    if (p.is_shorthand() && ast::to_id(p.as_shorthand()) == target_) {
      const ast::Ident& id = p.as_shorthand();
      Atom sym = id.sym;
      Span span = id.span;
      ast::Box<Expr> v = take();
      p = b::prop_key_value(b::prop_name_ident(sym, {.span = span}), std::move(v));
      return;
    }
    ast::VisitMut::visit_mut_prop(p);
  }

 private:
  ast::Box<Expr> take() {
    if (!value)
      internal_error("internal error: entered unreachable code: `" +
                     std::string(target_.sym.str()) + "` is already taken");
    ast::Box<Expr> v = std::move(*value);
    value.reset();
    return v;
  }

  ast::Id target_;
};

}  // namespace

bool apply_collected_to_expr(CollectedValues& c, Expr& e) {
  bool changed = false;
  if (c.has_collected()) {
    ReplacerShared shared(c);
    CollectedReplacer r(shared);
    r.run(e);
    changed |= r.changed;
  }
  if (!c.use_once_values.empty()) {
    UseOnceReplacer r(c.use_once_values);
    r.visit_mut_expr(e);
    changed |= r.changed;
  }
  return changed;
}

bool apply_collected_to_body(CollectedValues& c, ast::Vec<ast::Stmt>* stmts) {
  if (!stmts) return false;
  bool changed = false;
  if (c.has_collected()) {
    ReplacerShared shared(c);
    CollectedReplacer r(shared);
    r.run(*stmts);
    changed |= r.changed;
  }
  if (!c.use_once_values.empty()) {
    UseOnceReplacer r(c.use_once_values);
    for (ast::Stmt& s : *stmts) r.visit_mut_stmt(s);
    changed |= r.changed;
  }
  return changed;
}

bool apply_collected_to_items(CollectedValues& c, ast::Vec<ast::ModuleItem>& items) {
  bool changed = false;
  if (c.has_collected()) {
    ReplacerShared shared(c);
    CollectedReplacer r(shared);
    r.run(items);
    changed |= r.changed;
  }
  if (!c.use_once_values.empty()) {
    UseOnceReplacer r(c.use_once_values);
    for (ast::ModuleItem& i : items) r.visit_mut_module_item(i);
    changed |= r.changed;
  }
  return changed;
}

template <class Item>
bool apply_use_once(CollectedValues& c, ast::Vec<Item>& items) {
  if (c.use_once_values.empty()) return false;
  UseOnceReplacer r(c.use_once_values);
  for (Item& i : items) {
    if (c.use_once_values.empty()) break;
    if constexpr (std::is_same_v<Item, ast::Stmt>)
      r.visit_mut_stmt(i);
    else
      r.visit_mut_module_item(i);
  }
  return r.changed;
}

void place_use_once(CollectedValues& c, const ast::Id& id, Expr& at) {
  auto it = c.use_once_values.find(id);
  Expr value = std::move(it->second);
  c.use_once_values.erase(it);
  trace_replaced(id.sym, false);
  at = as_indirect_eval(std::move(value));
}

template bool apply_use_once(CollectedValues&, ast::Vec<ast::Stmt>&);
template bool apply_use_once(CollectedValues&, ast::Vec<ast::ModuleItem>&);

std::optional<ast::Box<Expr>> replace_single_use(Expr& e, const ast::Id& target,
                                                 ast::Box<Expr> value) {
  SingleUseReplacer r(target, std::move(value));
  r.visit_mut_expr(e);
  return std::move(r.value);
}

std::optional<Atom> fixed_name(const ast::MemberProp& p) {
  if (p.is_ident()) return p.as_ident().sym;
  if (p.is_computed()) {
    const ast::Expr& k = *p.as_computed().expr;
    if (k.is_lit() && k.as_lit().is_str()) return k.as_lit().as_str().value;
  }
  return std::nullopt;
}

}  // namespace quarn::minifier::full
