// The walks that put collected values in place: the collected-value
// replacer applies every table but the use-once one; the use-once replacer
// takes each of its values at most once; the single-use replacer moves one
// value into the one read of one name.
#include "replacers.h"

#include <string>

#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/utils/parallel.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::minifier::full {

namespace b = ast::build;
using ast::Expr;

namespace {

enum class ReplaceSite : uint8_t { Callee, Comparison, Indexed };

// The copy of a value that a call of a recorded function reads.
Expr as_indirect_eval(Expr e) {
  if (!e.is_ident() || e.as_ident().sym != "eval") return e;
  ast::Vec<ast::Box<Expr>> parts;
  parts.push_back(b::boxed(b::expr_lit(b::lit_num(0))));
  parts.push_back(b::boxed(std::move(e)));
  return b::expr_seq({.exprs = std::move(parts)});
}

// The names a copied function binds inside itself.
struct Bindings final : ast::Visit {
  absl::flat_hash_set<ast::Id> ids;
  void visit_binding_ident(const ast::BindingIdent& n) override { ids.insert(ast::to_id(n.id)); }
  void visit_fn_decl(const ast::FnDecl& n) override {
    ids.insert(ast::to_id(n.ident));
    ast::Visit::visit_fn_decl(n);
  }
  void visit_class_decl(const ast::ClassDecl& n) override {
    ids.insert(ast::to_id(n.ident));
    ast::Visit::visit_class_decl(n);
  }
  void visit_fn_expr(const ast::FnExpr& n) override {
    if (n.ident) ids.insert(ast::to_id(*n.ident));
    ast::Visit::visit_fn_expr(n);
  }
  void visit_class_expr(const ast::ClassExpr& n) override {
    if (n.ident) ids.insert(ast::to_id(*n.ident));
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
  if (names.ids.empty()) return;
  Mark mark = Mark::fresh(Mark::root());
  Rebind rebind;
  rebind.bound = &names.ids;
  for (const ast::Id& id : names.ids)
    rebind.mapped.try_emplace(id.ctxt.value, id.ctxt.apply_mark(mark));
  rebind.visit_mut_expr(copy);
}

namespace {

bool is_equality(ast::BinaryOp op) {
  return op == ast::BinaryOp::EqEq || op == ast::BinaryOp::NotEq || op == ast::BinaryOp::EqEqEq ||
         op == ast::BinaryOp::NotEqEq;
}

class CollectedReplacer final : public ast::VisitMut {
 public:
  explicit CollectedReplacer(const CollectedValues& c)
      : c_(&c),
        // Fresh marks made on several threads would number differently from
        // run to run: callee copies keep the walk on one thread.
        threshold_(utils::WORKER_ARENAS.is_set() && c.callee_values.empty()
                       ? utils::parallel_threshold()
                       : SIZE_MAX) {}

  bool changed = false;

  CollectedReplacer worker_copy() const {
    CollectedReplacer copy(*this);
    copy.changed = false;
    return copy;
  }
  void merge_worker(CollectedReplacer&& w) { changed = changed || w.changed; }

  void visit_mut_expr(Expr& e) override {
    if (e.is_ident()) {
      auto it = c_->inline_values.find(ast::to_id(e.as_ident()));
      if (it != c_->inline_values.end()) {
        e = ast::clone(it->second);
        return;
      }
    }
    if (ast::MemberExpr* m = e.get_member(); m && m->obj->is_ident() && !c_->prop_aliases.empty()) {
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
    replace_at(callee, ReplaceSite::Callee);
    visit_args(n.args);
  }

  void visit_mut_bin_expr(ast::BinExpr& n) override {
    visit_mut_expr(*n.left);
    visit_mut_expr(*n.right);
    if (!is_equality(n.op)) return;
    if (n.left->is_lit())
      replace_at(*n.right, ReplaceSite::Comparison);
    else if (n.right->is_lit())
      replace_at(*n.left, ReplaceSite::Comparison);
  }

  void visit_mut_member_expr(ast::MemberExpr& n) override {
    ast::VisitMut::visit_mut_member_expr(n);
    if (n.prop.is_computed()) {
      const Expr& key = *n.prop.as_computed().expr;
      if (key.is_lit() && key.as_lit().is_num()) replace_at(*n.obj, ReplaceSite::Indexed);
    }
  }

  void visit_mut_var_decl(ast::VarDecl& n) override {
    ast::VisitMut::visit_mut_var_decl(n);
    if (c_->dropped_ids.empty() || in_for_head_) return;
    uint32_t w = 0;
    for (uint32_t r = 0; r < n.decls.size(); ++r) {
      ast::VarDeclarator& d = n.decls[r];
      if (!d.init && d.name.is_ident() &&
          c_->dropped_ids.contains(ast::to_id(d.name.as_ident().id))) {
        changed = true;
        continue;
      }
      if (w != r) n.decls[w] = std::move(d);
      ++w;
    }
    n.decls.truncate(w);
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

  void visit_mut_stmt(ast::Stmt& s) override {
    ast::VisitMut::visit_mut_stmt(s);
    if (s.is_decl() && s.as_decl().is_var() && s.as_decl().as_var()->decls.empty())
      s = b::stmt_empty({});
  }

  void visit_mut_stmts(ast::Vec<ast::Stmt>& n) override {
    utils::visit_nodes_maybe_parallel(
        *this, threshold_, n, [](CollectedReplacer& v, ast::Stmt& s) { v.visit_mut_stmt(s); });
  }
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& n) override {
    utils::visit_nodes_maybe_parallel(
        *this, threshold_, n,
        [](CollectedReplacer& v, ast::ModuleItem& i) { v.visit_mut_module_item(i); });
  }
  void visit_mut_prop_or_spreads(ast::Vec<ast::PropOrSpread>& n) override {
    utils::visit_nodes_maybe_parallel(
        *this, threshold_, n,
        [](CollectedReplacer& v, ast::PropOrSpread& p) { v.visit_mut_prop_or_spread(p); });
  }
  void visit_mut_expr_or_spreads(ast::Vec<ast::ExprOrSpread>& n) override { visit_args(n); }

 private:
  void visit_args(ast::Vec<ast::ExprOrSpread>& args) {
    utils::visit_nodes_maybe_parallel(
        *this, threshold_, args,
        [](CollectedReplacer& v, ast::ExprOrSpread& a) { v.visit_mut_expr_or_spread(a); });
  }

  void replace_at(Expr& e, ReplaceSite site) {
    if (!e.is_ident()) return;
    const absl::flat_hash_map<ast::Id, Expr>& table =
        site == ReplaceSite::Callee       ? c_->callee_values
        : site == ReplaceSite::Comparison ? c_->cmp_values
                                          : c_->index_values;
    auto it = table.find(ast::to_id(e.as_ident()));
    if (it == table.end()) return;
    Expr copy = ast::clone(it->second);
    if (site == ReplaceSite::Callee) make_hygienic(copy);
    visit_mut_expr(copy);
    e = as_indirect_eval(std::move(copy));
    changed = true;
  }

  const CollectedValues* c_;
  std::size_t threshold_;
  bool in_for_head_ = false;
};

class UseOnceReplacer final : public ast::VisitMut {
 public:
  explicit UseOnceReplacer(absl::flat_hash_map<ast::Id, Expr>& values) : values_(values) {}

  bool changed = false;

  void visit_mut_expr(Expr& e) override {
    if (values_.empty()) return;
    ast::VisitMut::visit_mut_expr(e);
    if (values_.empty() || !e.is_ident()) return;
    if (std::optional<Expr> v = take(e.as_ident())) e = std::move(*v);
  }

  void visit_mut_params(ast::Vec<ast::Param>& n) override {
    if (!values_.empty()) ast::VisitMut::visit_mut_params(n);
  }

  void visit_mut_prop(ast::Prop& p) override {
    ast::VisitMut::visit_mut_prop(p);
    if (!p.is_shorthand() || values_.empty()) return;
    ast::Ident& id = p.as_shorthand();
    std::optional<Expr> v = take(id);
    if (!v) return;
    p = b::prop_key_value(b::prop_name_ident(id.sym, {.span = id.span}), b::boxed(std::move(*v)));
  }

 private:
  std::optional<Expr> take(const ast::Ident& id) {
    auto it = values_.find(ast::to_id(id));
    if (it == values_.end()) return std::nullopt;
    Expr value = std::move(it->second);
    values_.erase(it);
    visit_mut_expr(value);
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
    CollectedReplacer r(c);
    r.visit_mut_expr(e);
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
    CollectedReplacer r(c);
    r.visit_mut_stmts(*stmts);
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
    CollectedReplacer r(c);
    r.visit_mut_module_items(items);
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
