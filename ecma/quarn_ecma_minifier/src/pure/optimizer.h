#pragma once
// The pure optimizer's state and walk, shared by the files of its rewrite
// families. Internal to the minifier.

#include <atomic>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "helpers.h"
#include "lexical.h"
#include "quarn/common/hygiene.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/minifier/compressor.h"
#include "quarn/ecma/utils/cpu_count.h"
#include "quarn/ecma/utils/eval.h"
#include "quarn/ecma/utils/id_sets.h"
#include "quarn/ecma/utils/parallel.h"
#include "quarn/ecma/utils/side_effects.h"
#include "quarn/ecma/visit/leaves.h"
#include "quarn/ecma/visit/visit.h"
#include "values.h"

namespace quarn::minifier::pure {

namespace b = ast::build;
using ast::BinaryOp;
using ast::Expr;
using ast::UnaryOp;

// Texts with a backslash may hold the escape form of a lone surrogate, which
// would not survive being cut or joined.
inline bool escape_free(std::string_view s) {
  return s.find('\\') == std::string_view::npos;
}

inline Expr bang(Expr x, Span span) {
  return b::expr_unary(UnaryOp::Bang, b::boxed(std::move(x)), {.span = span});
}

inline Expr str_expr(std::string_view s, Span span) {
  return b::expr_lit(b::lit_str(Atom(s), {.span = span}));
}
inline Expr num_expr(double v, Span span) {
  return b::expr_lit(b::lit_num(v, {.span = span}));
}

inline bool is_str_lit(const Expr& e) {
  return e.is_lit() && e.as_lit().is_str();
}
inline bool is_num_lit(const Expr& e) {
  return e.is_lit() && e.as_lit().is_num();
}

// 100 per configured processor: the length from which a search over a whole
// list, or its rebuild, runs on the pool.
inline std::size_t list_threshold() {
  static const std::size_t threshold = 100 * utils::cached_cpu_count();
  return threshold;
}

// Whether `pred` holds for some item. Long lists are searched on the pool;
// `pred` only reads, so the answer is the sequential walk's.
template <class List, class Pred>
bool any_item(List& list, Pred pred) {
  const std::size_t n = list.size();
  if (n < list_threshold() || !GLOBALS.is_set()) {
    for (std::size_t i = 0; i < n; ++i)
      if (pred(list.data()[i])) return true;
    return false;
  }
  std::atomic<bool> found{false};
  utils::detail::run_pieces(n, utils::detail::piece_count(n),
                            [&](std::size_t, std::size_t begin, std::size_t end) {
                              for (std::size_t i = begin; i < end; ++i) {
                                if (found.load(std::memory_order_relaxed)) return;
                                if (pred(list.data()[i])) found.store(true);
                              }
                            });
  return found.load();
}

// The items of `list` rebuilt in order, each item giving its replacements
// through `splice(item, out)`. Long lists are rebuilt in pieces on the pool
// (moving items builds no nodes) and the pieces joined in list order.
template <class Item, class Splice>
ast::Vec<Item> splice_items(ast::Vec<Item>& list, Splice splice) {
  const std::size_t n = list.size();
  ast::Vec<Item> out;
  if (n < list_threshold() || !GLOBALS.is_set()) {
    out.reserve(2 * list.size());
    for (auto& item : list) splice(item, [&](Item&& x) { out.push_back(std::move(x)); });
    return out;
  }
  const std::size_t pieces = utils::detail::piece_count(n);
  std::vector<std::vector<Item>> parts(pieces);
  utils::detail::run_pieces(n, pieces, [&](std::size_t piece, std::size_t begin, std::size_t end) {
    std::vector<Item>& part = parts[piece];
    for (std::size_t i = begin; i < end; ++i)
      splice(list.data()[i], [&](Item&& x) { part.push_back(std::move(x)); });
  });
  std::size_t total = 0;
  for (const auto& part : parts) total += part.size();
  out.reserve(static_cast<uint32_t>(total));
  for (auto& part : parts)
    for (auto& x : part) out.push_back(std::move(x));
  return out;
}

// The method call `recv.name(args)` with a plain name: the receiver, the name
// and the call; null when `e` is no such call.
struct MethodCall {
  ast::CallExpr* call = nullptr;
  Expr* recv = nullptr;
  std::string_view name;
};
inline MethodCall method_call(Expr& e) {
  ast::CallExpr* call = e.get_call();
  if (!call || !call->callee.is_expr()) return {};
  Expr& callee = *call->callee.as_expr();
  ast::MemberExpr* m = callee.get_member();
  if (!m || !m->prop.is_ident()) return {};
  return {call, &*m->obj, m->prop.as_ident().sym.str()};
}

struct PureCtx {
  bool in_delete_arg = false;
  bool in_update_arg = false;
  bool is_callee = false;
  bool is_assign_target = false;
  bool stmt_level = false;
};

// Names and literals hold nothing for the walk: their fields are not visited,
// and no step runs on a name, a literal or `this` (visit_mut_expr).
class PureOptimizer final : public ast::LeafSkippingVisitMut<ast::VisitMut> {
 public:
  PureOptimizer(const CompressOptions& options, SyntaxContext unresolved, bool enable_join_vars,
                bool tpl_to_str_with_newlines, const LexicalIds& lexical, Mark pure_mark = Mark())
      : options_(&options),
        eval_{unresolved, false},
        enable_join_vars_(enable_join_vars),
        tpl_to_str_with_newlines_(tpl_to_str_with_newlines),
        lexical_(&lexical),
        pure_mark_(pure_mark) {}

  bool changed() const { return changed_; }
  void visit_mut_ident(ast::Ident&) override {}

  // Long lists run on the pool, an item per copy of the optimizer; only the
  // change flags come back.
  PureOptimizer worker_copy() const {
    PureOptimizer copy(*this);
    copy.changed_ = false;
    copy.vars_seen_ = 0;
    copy.own_refs_ = 0;
    return copy;
  }
  void merge_worker(PureOptimizer&& w) {
    changed_ = changed_ || w.changed_;
    vars_seen_ += w.vars_seen_;
    own_refs_ += w.own_refs_;
  }

  template <class List, class Op>
  void visit_list(List& list, Op op) {
    // Pool jobs build nodes: only where the compilation gave them arenas.
    const std::size_t threshold =
        utils::WORKER_ARENAS.is_set() ? utils::parallel_threshold() : SIZE_MAX;
    utils::visit_nodes_maybe_parallel(*this, threshold, list, op);
  }
  void visit_args(ast::Vec<ast::ExprOrSpread>& args) {
    visit_list(args, [](PureOptimizer& v, ast::ExprOrSpread& a) { v.visit_mut_expr(*a.expr); });
  }
  // Array elements and object properties of long literals on the pool too.
  void visit_mut_opt_vec_expr_or_spreads(ast::Vec<ast::Option<ast::ExprOrSpread>>& elems) override {
    visit_list(elems, [](PureOptimizer& v, ast::Option<ast::ExprOrSpread>& el) {
      if (el) v.visit_mut_expr_or_spread(*el);
    });
  }
  void visit_mut_prop_or_spreads(ast::Vec<ast::PropOrSpread>& props) override {
    visit_list(props,
               [](PureOptimizer& v, ast::PropOrSpread& p) { v.visit_mut_prop_or_spread(p); });
  }
  void visit_exprs(ast::Vec<ast::Box<Expr>>& exprs) {
    visit_list(exprs, [](PureOptimizer& v, ast::Box<Expr>& x) { v.visit_mut_expr(*x); });
  }

  // Bodies led by "use asm" keep their shapes.
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override {
    if (is_use_asm_body(stmts)) {
      ++own_refs_;  // not walked: it may hold anything
      ++vars_seen_;
      return;
    }
    const uint64_t seen = vars_seen_;
    visit_list(stmts, [](PureOptimizer& v, ast::Stmt& s) { v.visit_mut_stmt(s); });
    list_holds_vars_ = vars_seen_ != seen;
    optimize_list(stmts);
    remove_empty(stmts, [](const ast::Stmt& s) { return s.is_empty(); });
  }

  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override {
    const uint64_t seen = vars_seen_;
    visit_list(items, [](PureOptimizer& v, ast::ModuleItem& i) { v.visit_mut_module_item(i); });
    list_holds_vars_ = vars_seen_ != seen;
    optimize_list(items);
    remove_empty(items,
                 [](const ast::ModuleItem& i) { return i.is_stmt() && i.as_stmt().is_empty(); });
  }

  void visit_mut_stmt(ast::Stmt& s) override {
    PureCtx saved = ctx_;
    ctx_.in_delete_arg = ctx_.in_update_arg = ctx_.is_callee = false;
    ctx_.stmt_level = true;
    ast::VisitMut::visit_mut_stmt(s);
    ctx_ = saved;
    stmt_step(s);
  }

  // `var a, b, a;` declares a once; no change reported.
  void visit_mut_var_decl(ast::VarDecl& n) override {
    ast::VisitMut::visit_mut_var_decl(n);
    if (n.kind == ast::VarDeclKind::Var) ++vars_seen_;
    if (n.kind != ast::VarDeclKind::Var || n.decls.size() < 2) return;
    // Only bare names can repeat; most declarations hold fewer than two, and
    // a few are compared with each other without a set.
    auto bare = [](const ast::VarDeclarator& d) { return !d.init && d.name.is_ident(); };
    uint32_t bare_count = 0;
    for (const auto& d : n.decls) bare_count += bare(d) ? 1 : 0;
    if (bare_count < 2) return;
    if (bare_count <= 16) {
      uint32_t kept = 0;
      remove_empty(n.decls, [&](const ast::VarDeclarator& d) {
        if (!bare(d)) return false;
        const ast::Ident& id = d.name.as_ident().id;
        // The bare names kept so far are the first `kept` of the list.
        for (uint32_t i = 0, seen = 0; seen < kept; ++i) {
          const ast::VarDeclarator& x = n.decls[i];
          if (!bare(x)) continue;
          ++seen;
          const ast::Ident& other = x.name.as_ident().id;
          if (other.sym == id.sym && other.ctxt == id.ctxt) return true;
        }
        ++kept;
        return false;
      });
      return;
    }
    absl::flat_hash_set<ast::Id> seen;
    remove_empty(n.decls, [&](const ast::VarDeclarator& d) {
      if (!bare(d)) return false;
      return !seen.insert(ast::to_id(d.name.as_ident().id)).second;
    });
  }

  void visit_mut_tpl(ast::Tpl& n) override {
    const ast::Tpl* outer = std::exchange(tpl_parent_, all_cooked_tpl(n) ? &n : nullptr);
    visit_exprs(n.exprs);
    tpl_parent_ = outer;
    merge_tpl_substitutions(n);
  }

  void visit_mut_bin_expr(ast::BinExpr& n) override {
    visit_mut_expr(*n.left);
    // Taken as soon as the left operand's step ends: the right operand's
    // visit cannot reach the left one.
    TypeHint left = last_bin_type_;
    visit_mut_expr(*n.right);
    left_type_ = left.expr == &*n.left ? left : TypeHint{};
    right_type_ = last_bin_type_.expr == &*n.right ? last_bin_type_ : TypeHint{};
    loosen_equality(n);
  }

  // The object and a computed key: a plain or private name holds nothing.
  void visit_mut_member_expr(ast::MemberExpr& n) override {
    visit_mut_expr(*n.obj);
    if (n.prop.is_computed()) visit_mut_expr(*n.prop.as_computed().expr);
    computed_member_key(n.prop, &*n.obj);
  }

  // A bound name holds nothing either; only a type annotation is walked.
  void visit_mut_binding_ident(ast::BindingIdent& n) override {
    if (n.type_ann) ast::VisitMut::visit_mut_binding_ident(n);
  }

  void visit_mut_super_prop_expr(ast::SuperPropExpr& n) override {
    ++own_refs_;
    ast::VisitMut::visit_mut_super_prop_expr(n);
    if (!n.prop.is_computed()) return;
    const Expr& key = *n.prop.as_computed().expr;
    auto name = member_key_to_ident(nullptr, key);
    if (!name) name = member_key_to_ident_simple(key);
    if (name) n.prop = ast::SuperProp(std::move(*name));
  }

  void visit_mut_prop(ast::Prop& n) override {
    if (n.is_shorthand() && n.as_shorthand().sym == "arguments") ++own_refs_;
    const uint64_t refs = own_refs_;
    fn_refs_ = false;
    ast::VisitMut::visit_mut_prop(n);
    // A method's own reads are behind its function's walk.
    method_to_arrow(n, n.is_method() ? fn_refs_ : own_refs_ != refs);
    if (n.is_key_value())
      plain_prop_name(n.as_key_value().key);
    else if (n.is_getter())
      plain_prop_name(n.as_getter().key);
    else if (n.is_setter())
      plain_prop_name(n.as_setter().key);
    else if (n.is_method())
      plain_prop_name(n.as_method().key);
  }

  void visit_mut_key_value_pat_prop(ast::KeyValuePatProp& n) override {
    ast::VisitMut::visit_mut_key_value_pat_prop(n);
    plain_prop_name(n.key);
  }

  void visit_mut_with_stmt(ast::WithStmt& n) override {
    visit_mut_expr(*n.obj);
    ++with_depth_;
    visit_mut_stmt(*n.body);
    --with_depth_;
  }

  void visit_mut_expr_stmt(ast::ExprStmt& n) override {
    ast::VisitMut::visit_mut_expr_stmt(n);
    const Expr& x = *n.expr;
    const bool annotated = (x.is_call() && marked_pure(x.as_call().ctxt)) ||
                           (x.is_new() && marked_pure(x.as_new().ctxt)) ||
                           (x.is_tagged_tpl() && marked_pure(x.as_tagged_tpl().ctxt));
    drop_unused_value(*n.expr, {true, true, false});
    // The annotation stays where the call began: a statement still starting
    // there would print it before the arguments kept, marking them pure.
    if (annotated && !n.expr->is_invalid()) n.span = ast::span_of(*n.expr);
  }

  void visit_mut_return_stmt(ast::ReturnStmt& n) override {
    ast::VisitMut::visit_mut_return_stmt(n);
    // An async generator awaits a returned value, which takes a tick.
    if (n.arg && !in_async_generator_ && is_undefined_value(**n.arg)) {
      n.arg = {};
      changed_ = true;
    }
  }

  void visit_mut_cond_expr(ast::CondExpr& n) override {
    ast::VisitMut::visit_mut_cond_expr(n);
    optimize_in_bool_ctx(*n.test, false);
    // !t ? a : b is t ? b : a, shorter; the same tree otherwise, so no
    // change is reported.
    if (negation_cost(eval_, *n.test, true, false) < 0) {
      negate_expr(eval_, *n.test, true, false);
      std::swap(n.cons, n.alt);
    }
  }

  void visit_mut_if_stmt(ast::IfStmt& n) override {
    ast::VisitMut::visit_mut_if_stmt(n);
    optimize_in_bool_ctx(*n.test, false);
    else_if_exit_into_block(n);
  }

  void visit_mut_while_stmt(ast::WhileStmt& n) override {
    ast::VisitMut::visit_mut_while_stmt(n);
    optimize_in_bool_ctx(*n.test, false);
  }

  void visit_mut_for_stmt(ast::ForStmt& n) override {
    ast::VisitMut::visit_mut_for_stmt(n);
    if (options_->side_effects && n.init && n.init->is_expr()) {
      drop_unused_value(*n.init->as_expr(), kDropAll);
      if (n.init->as_expr()->is_invalid()) n.init = {};
    }
    if (n.test) optimize_in_bool_ctx(**n.test, false);
    if (options_->loops) break_into_test(n);
    if (n.body->is_block()) negate_if_terminate(n.body->as_block().stmts, false, true);
    // for (;t;) if (x) break;  is  for (;t && !x;) ;
    ast::Stmt& body = *n.body;
    if (!body.is_if() || body.as_if().alt) return;
    ast::IfStmt& s = body.as_if();
    if (!s.cons->is_break() || s.cons->as_break().label) return;
    Span span = s.span;
    Expr neg = bang(std::move(*s.test), {});
    if (n.test)
      n.test = b::boxed(b::expr_bin(BinaryOp::LogicalAnd, std::move(*n.test),
                                    b::boxed(std::move(neg)), {.span = span}));
    else
      n.test = b::boxed(std::move(neg));
    *n.body = b::stmt_empty({.span = span});
    changed_ = true;
  }

  // The left side of for-in and for-of is assigned to.
  void visit_mut_for_in_stmt(ast::ForInStmt& n) override {
    visit_mut_expr(*n.right);
    PureCtx saved = ctx_;
    ctx_.is_assign_target = true;
    visit_mut_for_head(n.left);
    ctx_ = saved;
    visit_mut_stmt(*n.body);
    if (n.body->is_block()) negate_if_terminate(n.body->as_block().stmts, false, true);
  }

  void visit_mut_for_of_stmt(ast::ForOfStmt& n) override {
    visit_mut_expr(*n.right);
    PureCtx saved = ctx_;
    ctx_.is_assign_target = true;
    visit_mut_for_head(n.left);
    ctx_ = saved;
    visit_mut_stmt(*n.body);
    if (n.body->is_block()) negate_if_terminate(n.body->as_block().stmts, false, true);
  }

  void visit_mut_function(ast::Function& f) override {
    PureCtx saved = ctx_;
    bool saved_async_gen = in_async_generator_;
    in_async_generator_ = f.is_async && f.is_generator;
    const uint64_t refs = own_refs_;
    ast::VisitMut::visit_mut_function(f);
    fn_refs_ = own_refs_ != refs;
    own_refs_ = refs;
    in_async_generator_ = saved_async_gen;
    ctx_ = saved;
    if (f.body) function_body_step(f.body->stmts, f.is_async && f.is_generator);
  }

  void visit_mut_arrow_expr(ast::ArrowExpr& n) override {
    bool saved_async_gen = in_async_generator_;
    in_async_generator_ = false;
    ast::VisitMut::visit_mut_arrow_expr(n);
    in_async_generator_ = saved_async_gen;
    if (n.body->is_block_stmt()) {
      auto& stmts = n.body->as_block_stmt().stmts;
      function_body_step(stmts);
      // () => { return x; } is () => x: the same function, so no change.
      if (stmts.size() == 1 && stmts[0].is_return() && stmts[0].as_return().arg) {
        ast::Box<Expr> x = std::move(*stmts[0].as_return().arg);
        *n.body = b::block_stmt_or_expr_expr(std::move(x));
      }
    }
  }

  void visit_mut_getter_prop(ast::GetterProp& n) override {
    ast::VisitMut::visit_mut_getter_prop(n);
    if (n.body) function_body_step(n.body->stmts);
  }

  void visit_mut_setter_prop(ast::SetterProp& n) override {
    ast::VisitMut::visit_mut_setter_prop(n);
    if (n.body) function_body_step(n.body->stmts);
  }

  void visit_mut_update_expr(ast::UpdateExpr& n) override {
    PureCtx saved = ctx_;
    ctx_.in_update_arg = true;
    ast::VisitMut::visit_mut_update_expr(n);
    ctx_ = saved;
  }

  void visit_mut_unary_expr(ast::UnaryExpr& n) override {
    PureCtx saved = ctx_;
    ctx_.in_delete_arg = n.op == UnaryOp::Delete;
    ast::VisitMut::visit_mut_unary_expr(n);
    ctx_ = saved;
    if (n.op == UnaryOp::Bang) optimize_in_bool_ctx(*n.arg, false);
    // -"5" is -5: the text read as the engine reads it, when finite.
    if ((n.op == UnaryOp::Minus || n.op == UnaryOp::Plus) && is_str_lit(*n.arg)) {
      const ast::Str& str = n.arg->as_lit().as_str();
      auto v = str.value.str().empty() ? utils::Evaluated<double>(0)
                                       : utils::js_string_to_number(str.value.str());
      if (v && std::isfinite(*v)) {
        *n.arg = num_expr(*v, str.span);
        changed_ = true;
      }
    }
  }

  void visit_mut_assign_expr(ast::AssignExpr& n) override {
    PureCtx saved = ctx_;
    ctx_.is_assign_target = true;
    // A name or a member, the common targets, without the generic walk.
    ast::SimpleAssignTarget* target = n.left.is_simple() ? &n.left.as_simple() : nullptr;
    if (target && target->is_ident())
      visit_mut_binding_ident(target->as_ident());
    else if (target && target->is_member())
      visit_mut_member_expr(target->as_member());
    else
      visit_mut_assign_target(n.left);
    ctx_.is_assign_target = false;
    visit_mut_expr(*n.right);
    ctx_ = saved;
  }

  void visit_mut_call_expr(ast::CallExpr& n) override {
    PureCtx saved = ctx_;
    ctx_.is_callee = true;
    if (n.callee.is_expr())
      visit_mut_expr(*n.callee.as_expr());
    else
      visit_mut_callee(n.callee);
    if (n.callee.is_super()) ++own_refs_;
    ctx_.is_callee = false;
    visit_args(n.args);
    ctx_ = saved;
    // import(...) takes no spreads: such a call stays as it is.
    if (n.callee.is_expr()) inline_spread_array_args(n.args);
    // Symbol ignores arguments after the first, and the description goes
    // by the option; one that runs code stays, and no later argument may
    // move into its place.
    if (options_->unsafe_symbols && n.callee.is_expr() && n.callee.as_expr()->is_ident() &&
        n.callee.as_expr()->as_ident().sym == "Symbol" && !n.args.empty()) {
      bool first = true;
      remove_empty(n.args, [&](const ast::ExprOrSpread& a) {
        bool drop = !first && !a.spread && pure(*a.expr);
        first = false;
        return drop;
      });
      if (n.args.size() == 1 && !n.args[0].spread && pure(*n.args[0].expr)) n.args.pop_back();
    }
  }

  void visit_mut_new_expr(ast::NewExpr& n) override {
    PureCtx saved = ctx_;
    ctx_.is_callee = true;
    ++new_callee_depth_;
    visit_mut_expr(*n.callee);
    --new_callee_depth_;
    ctx_.is_callee = false;
    if (n.args) visit_args(*n.args);
    ctx_ = saved;
  }

  void visit_mut_opt_call(ast::OptCall& n) override {
    PureCtx saved = ctx_;
    ctx_.is_callee = true;
    visit_mut_expr(*n.callee);
    ctx_.is_callee = false;
    visit_args(n.args);
    ctx_ = saved;
    inline_spread_array_args(n.args);
  }

  // Spreads of nothing go; they never change what the object holds, so no
  // change is reported.
  void visit_mut_object_lit(ast::ObjectLit& n) override {
    ast::VisitMut::visit_mut_object_lit(n);
    uint32_t out = 0;
    for (uint32_t i = 0; i < n.props.size(); ++i) {
      ast::PropOrSpread& p = n.props[i];
      if (p.is_spread() && spreads_nothing(*p.as_spread().expr)) continue;
      if (out != i) n.props[out] = std::move(p);
      ++out;
    }
    n.props.truncate(out);
  }

  void visit_mut_seq_expr(ast::SeqExpr& n) override {
    visit_exprs(n.exprs);
    flatten_nested(n);
    uint32_t before = n.exprs.size();
    remove_empty(n.exprs, [](const ast::Box<Expr>& x) { return x->is_invalid(); });
    if (n.exprs.size() != before) changed_ = true;
    if (n.exprs.size() >= 2) propagate_literals(n);
    if (options_->sequences != 0) assignments_into_calls(n);
    if (!n.exprs.empty()) {
      const bool last_is_arrow = n.exprs.back()->is_arrow();
      for (uint32_t i = 0; i + 1 < n.exprs.size(); ++i)
        drop_unused_value(*n.exprs[i], {false, last_is_arrow, true});
    }
    const uint32_t kept_before = n.exprs.size();
    remove_empty(n.exprs, [](const ast::Box<Expr>& x) { return x->is_invalid(); });
    // A callee or a delete operand alone would be a reference again:
    // `(0, o.f)()` calls f without `this`, `delete (0, x)` deletes nothing.
    // An anonymous function alone would take the name of its binding.
    if (kept_before >= 2 && n.exprs.size() == 1) {
      const Expr& last = *n.exprs[0];
      const bool reference = last.is_member() || last.is_ident() || last.is_opt_chain() ||
                             last.is_super_prop() || last.is_paren();
      const bool anonymous = last.is_arrow() || (last.is_fn() && !last.as_fn().ident) ||
                             (last.is_class() && !last.as_class().ident);
      if ((reference && (ctx_.is_callee || ctx_.in_delete_arg)) || anonymous) {
        ast::Vec<ast::Box<Expr>> exprs;
        exprs.push_back(b::boxed(num_expr(0, {})));
        exprs.push_back(std::move(n.exprs[0]));
        n.exprs = std::move(exprs);
      }
    }
  }

  // A tag is called like a callee: `this` depends on its form.
  void visit_mut_tagged_tpl(ast::TaggedTpl& n) override {
    PureCtx saved = ctx_;
    ctx_.is_callee = true;
    visit_mut_expr(*n.tag);
    ctx_ = saved;
    for (auto& x : n.tpl->exprs) visit_mut_expr(*x);
  }

  void visit_mut_expr(Expr& e) override {
    // Names, literals and `this` hold nothing to visit and no rewrite looks
    // at them: of their step only the reset of the type hand-over is left.
    if (e.is_ident() || e.is_lit() || e.is_this()) {
      if (e.is_this() || (e.is_ident() && e.as_ident().sym == "arguments")) ++own_refs_;
      left_type_ = right_type_ = last_bin_type_ = type_hint_ = {};
      return;
    }
    if (e.is_meta_prop()) ++own_refs_;
    if (!chain_facts_ && !bool_facts_ && is_logical(e) && long_logical_chain(e))
      return visit_chain_with_facts(e);
    PureCtx saved = ctx_;
    ctx_.stmt_level = false;
    ast::VisitMut::visit_mut_expr(e);
    ctx_ = saved;
    if (!chain_facts_) return expr_step(e);
    // A rewrite may change nodes below it in place, which the kept facts
    // would still describe.
    const bool was = std::exchange(changed_, false);
    expr_step(e);
    if (changed_) chain_facts_->clear();
    changed_ = changed_ || was;
  }

  // Each link of a long `&&`/`||` chain asks about the links below it, which
  // its visit has just left: their facts are kept for the whole visit, so
  // the chain costs one step per link.
  void visit_chain_with_facts(Expr& e) {
    utils::BinFacts facts;
    utils::BinFacts::Use use(facts, eval_);
    chain_facts_ = &facts;
    visit_mut_expr(e);
    chain_facts_ = nullptr;
  }

 private:
  bool is_unresolved(const Expr& e, std::string_view name) const {
    return utils::expr_is_global_ref_to(e, eval_, name);
  }
  bool pure(const Expr& e) const {
    return !utils::expr_may_have_side_effects(e, eval_, utils::Conversions::Run);
  }
  // `null`, the global `undefined`, or `void x` with `x` free of effects.
  bool is_nullish_value(const Expr& e) const {
    if (e.is_lit() && e.as_lit().is_null()) return true;
    if (is_unresolved(e, "undefined")) return true;
    return e.is_unary() && e.as_unary().op == UnaryOp::Void && pure(*e.as_unary().arg);
  }
  bool spreads_nothing(const Expr& e) const { return is_nullish_value(e); }
  // The value type, from the step of a left operand that just ended where
  // it is one: a left-deep chain then costs one look per link.
  utils::Evaluated<utils::JsType> value_type(const Expr& e) const {
    if (type_hint_.expr) {
      if (&e == type_hint_.expr) return type_hint_.type;
      if (const ast::BinExpr* bin = e.get_bin(); bin && &*bin->left == type_hint_.expr) {
        if (bin->op == BinaryOp::LogicalOr || bin->op == BinaryOp::LogicalAnd)
          return utils::value_type_common(type_hint_.type, utils::expr_value_type(*bin->right));
        if (bin->op == BinaryOp::Add) {
          auto rt = utils::expr_value_type(*bin->right);
          auto lt = type_hint_.type;
          using utils::JsType;
          if (rt == JsType::Str || lt == JsType::Str) return JsType::Str;
          if (lt == JsType::Obj || rt == JsType::Obj) return std::nullopt;
          if (!lt || lt == JsType::Symbol || !rt || rt == JsType::Symbol) return std::nullopt;
          return JsType::Num;
        }
      }
    }
    return utils::expr_value_type(e);
  }
  // A conditional has a type only when both arms have it: the arms are read
  // one at a time, the short one first, so a long `?:` chain whose first
  // arm differs costs one look, not one per link.
  bool typed_as(const Expr& e, utils::JsType want) const {
    const Expr* x = &e;
    while (x->is_cond() && x != type_hint_.expr) {
      if (!arms_typed_as(*x->as_cond().cons, want)) return false;
      x = &*x->as_cond().alt;
    }
    auto t = x == &e ? value_type(e) : utils::expr_value_type(*x);
    return t && *t == want;
  }
  // The same for a `cons` arm, which may nest conditionals of its own: the
  // arm that is not one is read first, so `a?a?…1:2:2` fails at once.
  static bool arms_typed_as(const Expr& e, utils::JsType want) {
    return ast::deep([&] {
      if (!e.is_cond()) {
        auto t = utils::expr_value_type(e);
        return t && *t == want;
      }
      const ast::CondExpr& c = e.as_cond();
      const bool cons_first = !c.cons->is_cond();
      return arms_typed_as(cons_first ? *c.cons : *c.alt, want) &&
             arms_typed_as(cons_first ? *c.alt : *c.cons, want);
    });
  }
  bool is_str_typed(const Expr& e) const { return typed_as(e, utils::JsType::Str); }
  bool is_bool_typed(const Expr& e) const { return typed_as(e, utils::JsType::Bool); }
  std::optional<std::string> pure_string(const Expr& e) const {
    auto s = utils::expr_as_pure_string(e, eval_);
    if (!s || !escape_free(s->str())) return std::nullopt;
    return std::string(s->str());
  }
  // The boolean a boolean-typed expression free of effects always has.
  std::optional<bool> known_bool(const Expr& e) const {
    if (!is_bool_typed(e)) return std::nullopt;
    return utils::expr_as_pure_bool(e, eval_);
  }
  bool is_lexical(const ast::Ident& id) const {
    return lexical_->reads_throw.contains(ast::to_id(id));
  }
  // A write throws: a lexical binding (a `const`, or any in its dead zone),
  // an import, a function expression's own name in strict code.
  bool write_may_throw(const ast::Ident& id) const {
    return is_lexical(id) || lexical_->writes_throw.contains(ast::to_id(id));
  }
  // The shared reducer's answer with this optimizer's reads: a lexical name
  // keeps its read (it throws in the dead zone).
  bool runs_something(const Expr& e, utils::Conversions conv) const;
  // `typeof` of the name reads it: the shared answer, every read kept inside
  // `with`.
  bool typeof_runs_something(const ast::Ident& id) const;
  // The shared standard with this optimizer's reads (`inert` says which
  // declared names have no dead zone; it must outlive the rules).
  utils::UnusedRules unused_rules(utils::Conversions conv,
                                  const std::function<bool(const ast::Ident&)>& inert) const;
  bool marked_pure(SyntaxContext c) const {
    return pure_mark_ != Mark::root() && c.has_mark(pure_mark_);
  }
  bool call_evaluation_allowed() const {
    return !ctx_.in_delete_arg && !ctx_.in_update_arg && !ctx_.is_assign_target;
  }

  // Empty statements go from lists; a clean-up, so no change is reported.
  template <class T, class Empty>
  static void remove_empty(ast::Vec<T>& list, Empty empty) {
    uint32_t out = 0;
    for (uint32_t i = 0; i < list.size(); ++i) {
      if (empty(list[i])) continue;
      if (out != i) list[out] = std::move(list[i]);
      ++out;
    }
    list.truncate(out);
  }

  // (a, (b, c)) is (a, b, c); the same tree printed, so no change.
  static void flatten_nested(ast::SeqExpr& n) {
    if (!any_item(n.exprs, [](const ast::Box<Expr>& x) { return x->is_seq(); })) return;
    ast::Vec<ast::Box<Expr>> flat;
    for (auto& x : n.exprs) {
      if (x->is_seq())
        for (auto& y : x->as_seq().exprs) flat.push_back(std::move(y));
      else
        flat.push_back(std::move(x));
    }
    n.exprs = std::move(flat);
  }

  // `name = lit` of a declared binding, with a primitive literal (a new
  // regular expression would be another object).
  const ast::Lit* assigned_literal(const Expr& x, const ast::Ident& name) const {
    const ast::AssignExpr* as = x.get_assign();
    if (!as || as->op != ast::AssignOp::Assign || !as->left.is_simple() ||
        !as->left.as_simple().is_ident() || !as->right->is_lit())
      return nullptr;
    const ast::Ident& target = as->left.as_simple().as_ident().id;
    if (target.sym != name.sym || target.ctxt != name.ctxt) return nullptr;
    const ast::Lit& lit = as->right->as_lit();
    if (!(lit.is_str() || lit.is_num() || lit.is_bool() || lit.is_null() || lit.is_big_int()))
      return nullptr;
    return &lit;
  }

  // (x = 1, x) is (x = 1, 1). Only reads of names and literals may stand
  // between: anything else might assign x.
  // Every element before `cur` but the first is then a name or a literal, so
  // only the first can be the assignment: one look per element.
  void propagate_literals(ast::SeqExpr& n) {
    for (uint32_t i = 1; i < n.exprs.size(); ++i) {
      Expr& cur = *n.exprs[i];
      if (cur.is_lit()) continue;
      if (!cur.is_ident()) return;
      if (cur.as_ident().ctxt == eval_.unresolved_ctxt) continue;
      if (const ast::Lit* lit = assigned_literal(*n.exprs[0], cur.as_ident())) {
        cur = b::expr_lit(ast::clone(*lit));
        changed_ = true;
      }
    }
  }

  // (x = v, x.call(a)) is (x = v).call(a).
  void assignments_into_calls(ast::SeqExpr& n) {
    for (uint32_t i = 1; i < n.exprs.size(); ++i) {
      Expr& prev = *n.exprs[i - 1];
      ast::AssignExpr* as = prev.get_assign();
      if (!as || as->op != ast::AssignOp::Assign || !as->left.is_simple() ||
          !as->left.as_simple().is_ident())
        continue;
      MethodCall mc = method_call(*n.exprs[i]);
      if (!mc.call || (mc.name != "call" && mc.name != "apply") || !mc.recv->is_ident()) continue;
      const ast::Ident& target = as->left.as_simple().as_ident().id;
      const ast::Ident& obj = mc.recv->as_ident();
      if (obj.sym != target.sym || obj.ctxt != target.ctxt) continue;
      *mc.recv = std::move(prev);
      prev = ast::placeholder<Expr>();
      changed_ = true;
    }
  }

  // Whether `l op r` may become `r op' l` so that the simpler operand leads:
  // only where no evaluation the swap reorders can see the other.
  bool can_swap_operands(const Expr& l, const Expr& r, bool for_relational) const {
    if (l.is_member() && for_relational) return false;
    if (r.is_lit()) {
      if (l.is_member() || l.is_call() || l.is_unary() || l.is_tpl()) return true;
      if (l.is_update() || l.is_assign() || l.is_ident()) return !for_relational;
      if (const ast::BinExpr* lb = l.get_bin())
        return lb->op == BinaryOp::LogicalOr || lb->op == BinaryOp::LogicalAnd;
      return false;
    }
    auto is_void_pure = [&](const Expr& x) {
      return x.is_unary() && x.as_unary().op == UnaryOp::Void && pure(*x.as_unary().arg);
    };
    if (r.is_unary() && r.as_unary().op == UnaryOp::Bang) {
      // A getter or a call on the left could change what the right reads.
      const Expr& x = *r.as_unary().arg;
      if (x.is_lit()) return l.is_ident() || l.is_member() || l.is_assign() || l.is_call();
      return l.is_ident() && x.is_ident();
    }
    if (r.is_ident()) {
      if (l.is_assign() || l.is_member() || l.is_call()) return is_unresolved(r, "undefined");
      if (l.is_ident()) {
        if (r.as_ident().sym == "undefined") return true;
        return for_relational && options_->unsafe_comps &&
               l.as_ident().sym.str() < r.as_ident().sym.str();
      }
      return false;
    }
    if (l.is_member() || l.is_assign() || l.is_call() || l.is_ident() || l.is_this())
      return is_void_pure(r);
    return false;
  }

  // An expression whose value only counts for its truthiness. Each link of
  // a chain of `&&` and `||` asks for the truthiness of the rest: in a long
  // chain the answers are kept for the whole step, which rewrites a link only
  // after it asked about the links below it.
  void optimize_in_bool_ctx(Expr& e0, bool value_ignored) {
    if (bool_facts_ || !long_logical_chain(e0)) return bool_ctx_step(e0, value_ignored);
    utils::BinFacts facts;
    utils::BinFacts::Use use(facts, eval_);
    bool_facts_ = true;
    bool_ctx_step(e0, value_ignored);
    bool_facts_ = false;
  }

  static bool is_logical(const Expr& e) {
    return e.is_bin() &&
           (e.as_bin().op == BinaryOp::LogicalOr || e.as_bin().op == BinaryOp::LogicalAnd);
  }

  static bool long_logical_chain(const Expr& e) {
    const Expr* x = &e;
    for (int links = 0; is_logical(*x); ++links) {
      if (links == 8) return true;
      const ast::BinExpr& b = x->as_bin();
      x = is_logical(*b.right) ? &*b.right : &*b.left;
    }
    return false;
  }

  // The shared answer to whether `e` is known truthy or falsy and runs
  // nothing, not asked where the form alone leaves it unknown: a name other
  // than the global `undefined` and `NaN`, a call, a member, a conditional,
  // an assignment (it runs something), a `+` (a known string operand makes
  // it a conversion), a comparison... Asked always while a chain's facts are
  // kept, which the question may fill.
  utils::Evaluated<bool> known_truthiness(const Expr& e) const {
    if (!bool_facts_) {
      using K = Expr::Kind;
      switch (e.kind()) {
        case K::Array:
        case K::Object:
        case K::Fn:
        case K::New:
        case K::Class:
        case K::Seq:
        case K::Lit:
        case K::Paren:
          break;
        case K::Unary: {
          const UnaryOp op = e.as_unary().op;
          if (op == UnaryOp::Minus || op == UnaryOp::Bang || op == UnaryOp::Void) break;
          return std::nullopt;
        }
        case K::Bin:
          switch (e.as_bin().op) {
            case BinaryOp::Sub:
            case BinaryOp::Div:
            case BinaryOp::BitOr:
            case BinaryOp::BitAnd:
            case BinaryOp::LogicalOr:
            case BinaryOp::LogicalAnd:
              break;
            default:
              return std::nullopt;
          }
          break;
        case K::Ident: {
          const Atom& sym = e.as_ident().sym;
          if (sym == "undefined" || sym == "NaN") break;
          return std::nullopt;
        }
        default:
          return std::nullopt;
      }
    }
    return utils::expr_as_pure_bool(e, eval_);
  }

  void bool_ctx_step(Expr& e0, bool value_ignored) {
    Expr* e = &e0;
    while (e->is_bin() &&
           (e->as_bin().op == BinaryOp::LogicalOr || e->as_bin().op == BinaryOp::LogicalAnd)) {
      ast::BinExpr& bin = e->as_bin();
      const bool is_or = bin.op == BinaryOp::LogicalOr;
      const auto rb = known_truthiness(*bin.right);
      if (rb) {
        changed_ = true;
        if (*rb == is_or) {
          ast::Vec<ast::Box<Expr>> exprs;
          exprs.push_back(std::move(bin.left));
          exprs.push_back(std::move(bin.right));
          *e = b::expr_seq({.span = bin.span, .exprs = std::move(exprs)});
        } else {
          Expr l = std::move(*bin.left);
          *e = std::move(l);
        }
        continue;
      }
      if (const auto lb = known_truthiness(*bin.left); lb && *lb != is_or) {
        changed_ = true;
        Expr r = std::move(*bin.right);
        *e = std::move(r);
        continue;
      }
      optimize_in_bool_ctx(*bin.left, value_ignored);
      e = &*bin.right;
    }
    if (e->is_seq() && !e->as_seq().exprs.empty()) {
      optimize_in_bool_ctx(*e->as_seq().exprs.back(), value_ignored);
      return;
    }
    if (!options_->booleans) return;
    Span span = ast::span_of(*e);
    if (ast::UnaryExpr* u = e->get_unary(); u && u->op == UnaryOp::Bang) {
      if (is_num_lit(*u->arg)) {
        double v = u->arg->as_lit().as_num().value;
        *e = num_expr(v == 0 || std::isnan(v) ? 1 : 0, span);
        changed_ = true;
      } else if (u->arg->is_unary() && u->arg->as_unary().op == UnaryOp::Bang) {
        Expr y = std::move(*u->arg->as_unary().arg);
        *e = std::move(y);
        changed_ = true;
      }
      return;
    }
    if (ast::UnaryExpr* u = e->get_unary(); u && u->op == UnaryOp::TypeOf) {
      // `typeof x` throws while a lexical x is uninitialised.
      if (u->arg->is_ident() && typeof_runs_something(u->arg->as_ident())) return;
      if (u->arg->is_ident()) {
        *e = num_expr(1, span);
      } else {
        ast::Vec<ast::Box<Expr>> exprs;
        exprs.push_back(std::move(u->arg));
        exprs.push_back(b::boxed(num_expr(1, {})));
        *e = b::expr_seq({.span = span, .exprs = std::move(exprs)});
      }
      changed_ = true;
      return;
    }
    if (ast::BinExpr* bin = e->get_bin(); bin && bin->op == BinaryOp::NullishCoalescing) {
      if (known_truthiness(*bin->right) == false) {
        Expr l = std::move(*bin->left);
        *e = std::move(l);
        changed_ = true;
      }
      return;
    }
    if (is_str_lit(*e)) {
      if (value_ignored) return;
      *e = num_expr(e->as_lit().as_str().value.str().empty() ? 0 : 1, span);
      changed_ = true;
      return;
    }
    if (is_num_lit(*e)) {
      double v = e->as_lit().as_num().value;
      if (v == 0 || v == 1) return;
      *e = num_expr(std::isnan(v) ? 0 : 1, span);
      changed_ = true;
      return;
    }
    // The walk for code below comes last: most values have no known truthiness.
    const auto known = known_truthiness(*e);
    if (known && !(value_ignored && holds_code(*e)) &&
        !runs_something(*e, utils::Conversions::Free))
      *e = utils::make_bool_expr(span, *known);
  }

  void expr_step(Expr& e);
  void stmt_step(ast::Stmt& s);

  // A rewrite of one expression tells the walk whether the next rewrites
  // for the node's kind (which it may have changed) still run on it.
  enum class Next : uint8_t { Go, Stop };
  // The node kinds a rewrite looks at: one bit per kind.
  using KindSet = uint64_t;
  template <class... K>
  static constexpr KindSet kinds(K... k) {
    return ((KindSet{1} << static_cast<unsigned>(k)) | ...);
  }
  // The operators of a binary or unary node a rewrite looks at: one bit per
  // operator, all of them unless the entry says.
  using OpSet = uint64_t;
  static constexpr OpSet kAnyOp = ~OpSet{0};
  template <class... O>
  static constexpr OpSet ops(O... o) {
    return ((OpSet{1} << static_cast<unsigned>(o)) | ...);
  }
  // What the index is looked up by: the node kind, for a binary or unary
  // node its operator, and apart a call of a member of a literal and a
  // member of a literal (kinds(K::Call) or kinds(K::Member) with
  // `on_literal`: a rewrite that folds only those), so that a node meets
  // only the rewrites for its operator and receiver too.
  static constexpr unsigned kBinKeys = Expr::kVariantCount;
  static constexpr unsigned kUnaryKeys = kBinKeys + ast::kBinaryOpCount;
  static constexpr unsigned kCallOnLiteral = kUnaryKeys + ast::kUnaryOpCount;
  static constexpr unsigned kMemberOnLiteral = kCallOnLiteral + 1;
  static constexpr unsigned kRewriteKeys = kMemberOnLiteral + 1;
  // Receivers the folds of members and methods may know: literals, array
  // and object literals, functions, and sequences (that may end in one).
  static bool literal_receiver(const Expr& obj) {
    return obj.is_lit() || obj.is_array() || obj.is_object() || obj.is_fn() || obj.is_seq();
  }
  // One read of the kind; kRewriteKeys for a kind out of the index.
  static unsigned rewrite_key(const Expr& e) {
    const Expr::Kind kind = e.kind();
    switch (kind) {
      case Expr::Kind::Bin:
        return kBinKeys + static_cast<unsigned>(e.as_bin().op);
      case Expr::Kind::Unary:
        return kUnaryKeys + static_cast<unsigned>(e.as_unary().op);
      case Expr::Kind::Call: {
        const ast::CallExpr& c = e.as_call();
        if (c.callee.is_expr()) {
          const ast::MemberExpr* m = c.callee.as_expr()->get_member();
          if (m && literal_receiver(*m->obj)) return kCallOnLiteral;
        }
        return static_cast<unsigned>(kind);
      }
      case Expr::Kind::Member:
        return literal_receiver(*e.as_member().obj) ? kMemberOnLiteral
                                                    : static_cast<unsigned>(kind);
      default: {
        const auto k = static_cast<unsigned>(kind);
        return k < kBinKeys ? k : kRewriteKeys;
      }
    }
  }
  // For each key and each place in a table of rewrites, the first entry
  // from there on that looks at the key (N when none does).
  template <std::size_t N>
  struct RewriteIndex {
    uint8_t next[kRewriteKeys][N + 1] = {};
  };
  template <class Entry>
  static constexpr bool looks_at(const Entry& entry, unsigned key) {
    const auto has = [&](Expr::Kind kind) {
      return ((entry.kinds >> static_cast<unsigned>(kind)) & 1) != 0;
    };
    if (key == kCallOnLiteral) return has(Expr::Kind::Call);
    if (key == kMemberOnLiteral) return has(Expr::Kind::Member);
    if (key < kBinKeys) {
      const auto kind = static_cast<Expr::Kind>(key);
      const bool receiver_kind = kind == Expr::Kind::Call || kind == Expr::Kind::Member;
      return has(kind) && !(receiver_kind && entry.on_literal);
    }
    const bool bin = key < kUnaryKeys;
    const auto kind = static_cast<unsigned>(bin ? Expr::Kind::Bin : Expr::Kind::Unary);
    const unsigned op = key - (bin ? kBinKeys : kUnaryKeys);
    return ((entry.kinds >> kind) & 1) != 0 && ((entry.ops >> op) & 1) != 0;
  }
  template <class Entry, std::size_t N>
  static constexpr RewriteIndex<N> index_rewrites(const Entry (&table)[N]) {
    static_assert(N < 255);
    static_assert(Expr::kVariantCount <= 64 && ast::kBinaryOpCount <= 64 &&
                  ast::kUnaryOpCount <= 64);
    RewriteIndex<N> index;
    for (unsigned k = 0; k < kRewriteKeys; ++k) {
      index.next[k][N] = N;
      for (std::size_t i = N; i-- > 0;)
        index.next[k][i] = looks_at(table[i], k) ? i : index.next[k][i + 1];
    }
    return index;
  }
  // Runs the rewrites of `table` in its order on `e`, each while `e` is of
  // one of its kinds and operators (which an earlier one may have changed).
  // False when none looks at `e`.
  template <class Entry, std::size_t N, class Call>
  static bool run_rewrites(const Entry (&table)[N], const RewriteIndex<N>& index, Expr& e,
                           Call call) {
    bool ran = false;
    for (std::size_t i = 0;;) {
      const unsigned key = rewrite_key(e);
      if (key == kRewriteKeys) return ran;
      i = index.next[key][i];
      if (i == N) return ran;
      ran = true;
      if (call(table[i].run) == Next::Stop) return true;
      ++i;
    }
  }
  bool expr_rewrites(Expr& e);

  // The rewrites of one expression, in the order they run (expr_rewrites),
  // by family.
  // Sequences (sequences.cpp).
  Next rewrite_seq_of_one(Expr& e);
  Next rewrite_seq_trivial(Expr& e);
  Next rewrite_seq_operand_into_tail(Expr& e);
  Next rewrite_assign_seq_test(Expr& e);
  // Values nobody reads (drop_unused.cpp).
  Next rewrite_void_operand(Expr& e);
  // Strings and templates (strings.cpp).
  Next rewrite_template_parts(Expr& e);
  Next rewrite_concat_right_strings(Expr& e);
  Next rewrite_concat_templates(Expr& e);
  Next rewrite_join(Expr& e);
  Next rewrite_empty_string_operand(Expr& e);
  Next rewrite_concat_left_strings(Expr& e);
  Next rewrite_plain_template(Expr& e);
  // Calls of globals (calls.cpp).
  Next rewrite_drop_console(Expr& e);
  Next rewrite_unsafe_number_call(Expr& e);
  Next rewrite_global_constructor(Expr& e);
  // Shapes (shapes.cpp).
  Next rewrite_function_to_arrow(Expr& e);
  // Members (members.cpp).
  Next rewrite_nullish_chain(Expr& e);
  Next rewrite_arguments_index(Expr& e);
  Next rewrite_literal_chain(Expr& e);
  Next rewrite_member_on_literal(Expr& e);
  // Constant folds of methods of literals (methods.cpp).
  Next rewrite_number_method(Expr& e);
  Next rewrite_literal_methods(Expr& e);
  // Operators (operators.cpp).
  Next rewrite_swap_operands(Expr& e);
  Next rewrite_sign_out(Expr& e);
  Next rewrite_nullish_literal(Expr& e);
  // Booleans and conditionals (booleans.cpp).
  Next rewrite_stmt_level_negation(Expr& e);
  Next rewrite_or_true(Expr& e);
  Next rewrite_delete(Expr& e);
  Next rewrite_bool_identity(Expr& e);
  Next rewrite_cond_known_arm(Expr& e);
  Expr negated(ast::Box<Expr>& test);
  Next rewrite_cond_shared_alt(Expr& e);
  Next rewrite_not_equal(Expr& e);
  Next rewrite_cond_to_bool(Expr& e);

 public:
  // Which values the unused-value rewrite may drop outright.
  struct UnusedFlags {
    bool drop_global_reads;
    bool drop_zero_literal;
    bool drop_string_literal;
  };
  static constexpr UnusedFlags kDropAll{true, true, true};
  // `e`'s value is not used: it shrinks to its side effects, or becomes
  // invalid when it has none.
  void drop_unused_value(Expr& e, UnusedFlags f);

 private:
  std::optional<Expr> combine_side_effects(Span span, ast::Vec<ast::Box<Expr>> list);
  bool drop_returned_values(ast::Vec<ast::Stmt>& list);
  bool drop_tail_return(ast::Stmt& s);
  void drop_return_args(ast::Stmt& s, UnusedFlags f);
  void drop_seq_tail_reread(ast::SeqExpr& s);
  void drop_unused_step(Expr& e, UnusedFlags f);
  // The rewrites of a value nobody reads, in the order they run
  // (drop_unused_step).
  Next unused_seq_of_one(Expr& e, UnusedFlags f);
  Next unused_marked_pure(Expr& e, UnusedFlags f);
  Next unused_known_pure_call(Expr& e, UnusedFlags f);
  Next unused_number(Expr& e, UnusedFlags f);
  Next unused_name(Expr& e, UnusedFlags f);
  Next unused_quiet_unary(Expr& e, UnusedFlags f);
  Next unused_logical_right(Expr& e, UnusedFlags f);
  Next unused_arguments_member(Expr& e, UnusedFlags f);
  Next unused_quiet_template(Expr& e, UnusedFlags f);
  Next unused_quiet_operands(Expr& e, UnusedFlags f);
  Next unused_self_assign(Expr& e, UnusedFlags f);
  Next unused_literal(Expr& e, UnusedFlags f);
  Next unused_iife_returns(Expr& e, UnusedFlags f);
  Next unused_seq(Expr& e, UnusedFlags f);
  Next unused_string(Expr& e, UnusedFlags f);
  Next unused_called_function_returns(Expr& e, UnusedFlags f);
  Next unused_array(Expr& e, UnusedFlags f);
  Next unused_object(Expr& e, UnusedFlags f);
  Next unused_member_of_literal(Expr& e, UnusedFlags f);
  Next unused_global_call(Expr& e, UnusedFlags f);
  Next unused_global_new(Expr& e, UnusedFlags f);
  Next unused_global_member(Expr& e, UnusedFlags f);

  // Statement lists as a whole (statements or module items).
  template <class Item>
  void optimize_list(ast::Vec<Item>& list);
  template <class Item>
  void join_var_declarations(ast::Vec<Item>& list);
  template <class Item>
  void gather_uninitialised_vars(ast::Vec<Item>& list);
  // Removes copies of the list's exit `t` found where control reaches `t`
  // anyway (inside loops and switches they become `break`).
  bool drop_duplicate_terminator(ast::Stmt& s, const ast::Stmt& t, bool need_break);
  // A loop body's final `continue` goes; the loop when its label went too.
  std::optional<ast::Stmt> drop_loop_tail_continue(const ast::Ident* label, ast::Stmt& s);
  // `if (a) return; rest` is `if (!a) { rest }`.
  void negate_if_terminate(ast::Vec<ast::Stmt>& list, bool handle_return, bool handle_continue);
  void function_body_step(ast::Vec<ast::Stmt>& list, bool async_generator = false);
  // if (a) X else if (b) return; else Z  is  if (a) X else { if (b) return; Z }.
  void else_if_exit_into_block(ast::IfStmt& n);
  // for (;t;) { if (x) break; rest }  is  for (;t && !x;) { rest }.
  void break_into_test(ast::ForStmt& n);
  // L: { if (t) break L; rest }  is  L: if (!t) { rest }.
  bool labeled_block_exit(ast::LabeledStmt& l);
  // f(...[a, b]) is f(a, b).
  void inline_spread_array_args(ast::Vec<ast::ExprOrSpread>& args);
  // { f() { return x; } } is { f: () => x }.
  void method_to_arrow(ast::Prop& p, bool may_refer);
  // function () {} is () => {} (unsafe_arrows).
  bool function_to_arrow(Expr& e);

  // A member read on an array, object or string literal: its known value
  // with the literal's effects, or the literal shrunk to them.
  std::optional<Expr> member_on_literal(Expr& obj, const ast::MemberProp& prop);
  std::optional<Expr> member_on_literal_key(Expr& obj, const ast::MemberProp& prop, bool is_num,
                                            double num, const std::string& text);

  // Property names.
  std::optional<ast::IdentName> member_key_to_ident(const Expr* obj, const Expr& key);
  std::optional<ast::IdentName> member_key_to_ident_simple(const Expr& key);
  void computed_member_key(ast::MemberProp& prop, const Expr* obj);
  void plain_prop_name(ast::PropName& key);

  // Strings and templates.
  void merge_tpl_substitutions(ast::Tpl& t);
  bool flatten_nested_templates(Expr& e);
  bool flattened_by_parent(const Expr& e) const;
  static bool all_cooked_tpl(const ast::Tpl& t) {
    for (const auto& q : t.quasis)
      if (!q.cooked) return false;
    return !t.quasis.empty();
  }
  bool concat_templates(Expr& e);
  void loosen_equality(ast::BinExpr& n);
  // The value of `e` is a primitive whose conversions run no code.
  bool converts_quietly(const Expr& e) const {
    auto t = value_type(e);
    return t && *t != utils::JsType::Obj && *t != utils::JsType::Symbol && !utils::may_be_bigint(e);
  }
  bool is_undefined_value(const Expr& e) const {
    return is_unresolved(e, "undefined") ||
           (e.is_unary() && e.as_unary().op == UnaryOp::Void && pure(*e.as_unary().arg));
  }
  bool fold_join(Expr& e);
  std::optional<Expr> join_as_template(Span span, ast::ArrayLit& arr, std::string_view sep);
  bool fold_number_method(Expr& e);
  bool fold_array_method(Expr& e);
  bool fold_function_method(Expr& e);
  bool fold_string_method(Expr& e);
  bool fold_global_constructor(Expr& e);

  const CompressOptions* options_;
  utils::EvalContext eval_;
  [[maybe_unused]] bool enable_join_vars_;
  bool tpl_to_str_with_newlines_;
  PureCtx ctx_;
  bool in_async_generator_ = false;
  const LexicalIds* lexical_;
  // Annotated calls, `new` and tagged templates; root when nothing marks them.
  Mark pure_mark_;
  // Inside a `with` body a name may resolve through the object's getters.
  int with_depth_ = 0;
  // A truthiness step keeps facts of a long chain (see optimize_in_bool_ctx).
  bool bool_facts_ = false;
  // `this`, `arguments`, `super` and `new.target` (or `import.meta`) seen
  // outside nested non-arrow functions, counted as the walk meets them, and
  // whether the last function walked held any: a method that holds none
  // needs no search of its body, which would walk the arrows made of the
  // methods inside it again at every level.
  uint64_t own_refs_ = 0;
  bool fn_refs_ = false;
  utils::BinFacts* chain_facts_ = nullptr;
  // Inside the callee of `new`: a function there may be a constructor.
  int new_callee_depth_ = 0;
  // The value type of the binary expression whose step ended last, that of
  // the left operand of the binary expression whose step comes next, and
  // the one a step reads while it runs (its node's left operand only).
  struct TypeHint {
    const Expr* expr = nullptr;
    utils::Evaluated<utils::JsType> type;
  };
  // The template whose substitutions are being visited, when it is one whose
  // step flattens nested templates (see flattened_by_parent).
  const ast::Tpl* tpl_parent_ = nullptr;
  TypeHint last_bin_type_;
  TypeHint left_type_;
  TypeHint type_hint_;
  // The right operand's, for the type of a right-nested `&&` or `||` chain
  // once its step ends (one look per link there too).
  TypeHint right_type_;
  // The conditional whose arms the known-arm rewrite of this node's
  // rewrites found of no known boolean, and those arms: the rewrite to a
  // negation, which needs both known, then asks no more.
  struct UnknownArms {
    const Expr* node = nullptr;
    const Expr* cons = nullptr;
    const Expr* alt = nullptr;
  };
  UnknownArms unknown_arms_;
  // Nesting of the unused-value rewrite.
  int drop_depth_ = 0;
  bool changed_ = false;
  // `var` declarations (and bodies left unwalked) visited so far, and whether
  // the list being finished holds any: a list without them has nothing to
  // gather. A function's name is never left as a `var` here (a dropped
  // branch or dead code that declares one stays), so functions do not count.
  uint64_t vars_seen_ = 0;
  bool list_holds_vars_ = true;
};

}  // namespace quarn::minifier::pure
