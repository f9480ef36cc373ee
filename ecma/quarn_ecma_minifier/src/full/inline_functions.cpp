// The full optimizer's moving of a function read once into that read:
// `function f() {...} g(f)` becomes `g(function () {...})`, and
// `var f = () => x; f()` becomes `(() => x)()`; and its copying of small
// functions into calls where the copy unwraps.
//
// Creating a function runs nothing and reads nothing, so only where and how
// often it is created can change: the read must be in the same function as
// the binding (so `this`, `arguments` and the names around stay the same,
// hygiene keeping apart the names that only print alike) and outside loops
// (each run would make a new function where there was one). Reads before a
// `var`, `let` or `const` declaration see no function, so those keep theirs.
#include <cstdint>
#include <vector>

#include "optimizer.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/minifier/size.h"
#include "quarn/ecma/minifier/util.h"

namespace quarn::minifier::full {

using ast::Expr;
using ast::Stmt;

namespace {

bool has_use_strict(const ast::Function& f) {
  if (!f.body) return false;
  for (const Stmt& s : f.body->stmts) {
    const ast::ExprStmt* e = s.get_expr();
    if (!e || !e->expr->is_lit() || !e->expr->as_lit().is_str()) return false;
    if (e->expr->as_lit().as_str().value == "use strict") return true;
  }
  return false;
}

// The reads of the candidate bindings, in one walk over the list: the item
// holding a read as an expression, and every other place the name stands. A read in a loop, or in a
// nested function other than a plain call out of code as strict as the binding's, counts as one of
// the others.
struct Read {
  const ast::Ident* decl = nullptr;
  // Calls from nested functions may take the function.
  bool nested_calls = false;
  uint32_t item = 0;
  uint32_t reads = 0;
  uint32_t others = 0;
  bool deleted = false;
  // The read counted in `reads`, and whether it lies in the value of the
  // candidate its item declares.
  Expr* at = nullptr;
  bool in_value = false;
};

// A value that goes straight to its one read.
struct MovedValue {
  ast::Id id;
  const Read* read;
};

struct FindReads final : ast::VisitMut {
  absl::flat_hash_map<ast::Id, Read> reads;
  // The binding's code is strict already.
  bool strict = false;
  uint32_t item = 0;

  uint32_t functions = 0;
  uint32_t loops = 0;
  uint32_t stricter = 0;
  const Expr* callee = nullptr;
  // The value of the candidate the item declares: the whole item for a
  // function declaration, else the last declarator's value.
  bool item_is_value = false;
  const Expr* value_root = nullptr;
  uint32_t in_value = 0;

  FewContexts ctxts;
  IdBits ids;
  // No candidate is read inside a nested function: their bodies hold
  // nothing the walk counts.
  bool skip_bodies = false;

  Read* find(const ast::Ident& i) {
    if (!ctxts.may_hold(i.ctxt) || !ids.may_hold(i)) return nullptr;
    auto it = reads.find(ast::to_id(i));
    return it == reads.end() ? nullptr : &it->second;
  }
  void visit_mut_expr(Expr& e) override {
    if (e.is_ident()) {
      if (Read* r = find(e.as_ident())) {
        bool here = loops == 0 && (functions == 0 ||
                                   (r->nested_calls && (strict || stricter == 0) && &e == callee));
        if (here) {
          r->item = item;
          ++r->reads;
          r->at = &e;
          r->in_value = item_is_value || in_value > 0;
        } else {
          ++r->others;
        }
        return;
      }
    }
    if (&e == value_root) {
      ++in_value;
      ast::VisitMut::visit_mut_expr(e);
      --in_value;
      return;
    }
    ast::VisitMut::visit_mut_expr(e);
  }
  void visit_mut_call_expr(ast::CallExpr& n) override {
    if (n.callee.is_expr()) callee = &*n.callee.as_expr();
    ast::VisitMut::visit_mut_call_expr(n);
  }
  void visit_mut_unary_expr(ast::UnaryExpr& n) override {
    // `delete f` answers whether a binding can go.
    if (n.op == ast::UnaryOp::Delete && n.arg->is_ident())
      if (Read* r = find(n.arg->as_ident())) r->deleted = true;
    ast::VisitMut::visit_mut_unary_expr(n);
  }
  void visit_mut_ident(ast::Ident& i) override {
    if (Read* r = find(i); r && r->decl != &i) ++r->others;
  }

  template <class Walk>
  void in(uint32_t& depth, Walk walk) {
    ++depth;
    walk();
    --depth;
  }
  void visit_mut_function(ast::Function& n) override {
    bool strict = has_use_strict(n);
    stricter += strict;
    in(functions, [&] {
      if (!skip_bodies) return VisitMut::visit_mut_function(n);
      visit_mut_params(n.params);
      visit_mut_decorators(n.decorators);
    });
    stricter -= strict;
  }
  void visit_mut_arrow_expr(ast::ArrowExpr& n) override {
    in(functions, [&] {
      if (!skip_bodies) return VisitMut::visit_mut_arrow_expr(n);
      visit_mut_pats(n.params);
    });
  }
  void visit_mut_class(ast::Class& n) override {
    // Class bodies are strict code.
    ++stricter;
    in(functions, [&] { VisitMut::visit_mut_class(n); });
    --stricter;
  }
  void visit_mut_getter_prop(ast::GetterProp& n) override {
    in(functions, [&] { VisitMut::visit_mut_getter_prop(n); });
  }
  void visit_mut_setter_prop(ast::SetterProp& n) override {
    in(functions, [&] { VisitMut::visit_mut_setter_prop(n); });
  }
  void visit_mut_for_stmt(ast::ForStmt& n) override {
    in(loops, [&] { VisitMut::visit_mut_for_stmt(n); });
  }
  void visit_mut_for_in_stmt(ast::ForInStmt& n) override {
    in(loops, [&] { VisitMut::visit_mut_for_in_stmt(n); });
  }
  void visit_mut_for_of_stmt(ast::ForOfStmt& n) override {
    in(loops, [&] { VisitMut::visit_mut_for_of_stmt(n); });
  }
  void visit_mut_while_stmt(ast::WhileStmt& n) override {
    in(loops, [&] { VisitMut::visit_mut_while_stmt(n); });
  }
  void visit_mut_do_while_stmt(ast::DoWhileStmt& n) override {
    in(loops, [&] { VisitMut::visit_mut_do_while_stmt(n); });
  }
};

}  // namespace

template <class Item>
void FullOptimizer::inline_single_use_functions(ast::Vec<Item>& items) {
  if (!options_.reduce_funcs || !options_.reduce_vars || !options_.unused) return;
  if (options_.keep_fnames || ctx_.asm_code) return;
  if (data_->top.has_eval_call || data_->top.has_with_stmt) return;
  // The candidates: functions declared, or given to a `var`, `let` or
  // `const`, that the analysis counts one read of.
  struct Candidate {
    uint32_t item;
    ast::VarDeclarator* declarator;
  };
  std::vector<Candidate> candidates;
  FindReads find;
  find.strict = ctx_.strict_code || options_.module_;
  find.skip_bodies = true;
  for (uint32_t i = 0; i < items.size(); ++i) {
    Stmt* s = stmt_of(items[i]);
    if (!s || !s->is_decl()) continue;
    ast::Decl& decl = s->as_decl();
    const ast::Ident* id = nullptr;
    ast::VarDeclarator* declarator = nullptr;
    if (decl.is_fn()) {
      if (decl.as_fn().declare || !decl.as_fn().function->body) continue;
      id = &decl.as_fn().ident;
    } else if (decl.is_var() && decl.as_var()->decls.size() >= 1) {
      declarator = &decl.as_var()->decls.back();
      if (!declarator->name.is_ident() || !declarator->init) continue;
      const Expr& v = **declarator->init;
      if (!v.is_fn() && !v.is_arrow()) continue;
      id = &declarator->name.as_ident().id;
    } else {
      continue;
    }
    // The analysis counts reads across functions; where they stand is
    // checked by the walk.
    const usage_analyzer::VarUsage* u = data_->find(ast::to_id(*id));
    if (!u || !u->declared || u->declaration_count != 1 || u->reference_count != 1 ||
        u->reassigned || u->recursive_use || u->exported || u->is_parameter ||
        u->is_catch_parameter || u->is_for_head_declaration || u->inline_blocked ||
        (declarator && u->used_before_declaration))
      continue;
    if (declarator && u->assignment_count != 1) continue;
    if (id->sym == "arguments") continue;
    if (id->ctxt == top_level_ctxt_) {
      // A script's top-level names are the global object's, which other
      // scripts may read.
      if (!options_.module_ && !options_.top_level()) continue;
      bool retained = false;
      for (const Atom& name : options_.top_retain) retained |= name == id->sym;
      if (retained) continue;
    }
    Read r;
    r.decl = id;
    // A declared function is there before any code runs, has a `this` and
    // `arguments` of its own, and only called shows no identity: a nested
    // function may make it at its call, in code as strict.
    r.nested_calls = !declarator;
    // The analysis saw every read in a nested function, and an alias's
    // reads become this name's during the visit.
    if (u->used_in_other_function || alias_targets_.contains(ast::to_id(*id)))
      find.skip_bodies = false;
    find.reads.insert_or_assign(ast::to_id(*id), r);
    find.ctxts.add(id->ctxt);
    find.ids.add(ast::to_id(*id));
    candidates.push_back({i, declarator});
  }
  if (candidates.empty()) return;
  std::size_t next = 0;
  for (uint32_t j = 0; j < items.size(); ++j) {
    find.item = j;
    const Candidate* here =
        next < candidates.size() && candidates[next].item == j ? &candidates[next++] : nullptr;
    find.item_is_value = here != nullptr && here->declarator == nullptr;
    find.value_root =
        here != nullptr && here->declarator != nullptr ? &**here->declarator->init : nullptr;
    if constexpr (std::is_same_v<Item, Stmt>)
      find.visit_mut_stmt(items[j]);
    else
      find.visit_mut_module_item(items[j]);
  }

  std::vector<Span> directives;
  if constexpr (std::is_same_v<Item, Stmt>) directives = directive_spans(items);
  bool removed = false;
  // Every moved name was found once: in the list, or in another moved
  // value. When the table holds this list's values alone, each goes straight
  // to its read; those reached only through values that stay in the table
  // (functions reading only each other) stay there, as a walk leaves them.
  const bool own_table = collected_.use_once_values.empty();
  std::vector<MovedValue> moved;
  std::vector<int32_t> moved_at(own_table ? items.size() : 0, -1);
  for (const Candidate& c : candidates) {
    Stmt* s = stmt_of(items[c.item]);
    ast::Decl& decl = s->as_decl();
    const ast::Ident& id = c.declarator ? c.declarator->name.as_ident().id : decl.as_fn().ident;
    const Read& r = find.reads.at(ast::to_id(id));
    if (r.reads != 1 || r.others != 0 || r.deleted || r.item == c.item) continue;
    // Before a declarator the binding holds no function yet.
    if (c.declarator && r.item < c.item) continue;
    const ast::Id key = ast::to_id(id);
    // The value waits in the table for its one read.
    if (c.declarator) {
      collected_.use_once_values.insert_or_assign(ast::to_id(id), std::move(**c.declarator->init));
      decl.as_var()->decls.pop_back();
      if (decl.as_var()->decls.empty()) *s = ast::build::stmt_empty({.span = decl.as_var()->span});
    } else {
      ast::FnDecl& f = decl.as_fn();
      collected_.use_once_values.insert_or_assign(ast::to_id(f.ident),
                                                  ast::build::expr_fn(std::move(f.function)));
      *s = ast::build::stmt_empty({});
    }
    removed = true;
    changed_ = true;
    if (own_table) {
      moved_at[c.item] = static_cast<int32_t>(moved.size());
      moved.push_back({key, &r});
    }
  }
  if (!removed) return;
  if (own_table) {
    // Followed up the values holding each read (a chain may be long): 0
    // unknown, 1 on the path being followed, 2 reached, 3 not reached.
    std::vector<uint8_t> state(moved.size(), 0);
    std::vector<std::size_t> path;
    for (std::size_t m = 0; m < moved.size(); ++m) {
      path.clear();
      std::size_t x = m;
      uint8_t result;
      for (;;) {
        if (state[x] != 0) {
          result = state[x] == 1 ? 3 : state[x];
          break;
        }
        state[x] = 1;
        path.push_back(x);
        const Read& r = *moved[x].read;
        int32_t holder = r.in_value ? moved_at[r.item] : -1;
        if (holder < 0) {
          result = 2;
          break;
        }
        x = static_cast<std::size_t>(holder);
      }
      for (std::size_t p : path) state[p] = result;
    }
    for (std::size_t m = 0; m < moved.size(); ++m)
      if (state[m] == 2) place_use_once(collected_, moved[m].id, *moved[m].read->at);
  } else {
    apply_use_once(collected_, items);
  }
  remove_empty_stmts_and_var_decls(items);
  if constexpr (std::is_same_v<Item, Stmt>) drop_strings_moved_into_directives(items, directives);
}

template void FullOptimizer::inline_single_use_functions(ast::Vec<Stmt>&);
template void FullOptimizer::inline_single_use_functions(ast::Vec<ast::ModuleItem>&);

// ---- small functions copied into their calls

namespace {

// About how long the expression prints once names are mangled; a large
// number for what a copy may not hold (code that binds, writes or depends
// on the function it is in).
constexpr size_t kNoCopy = 1000;

size_t copy_size(const Expr& e, SyntaxContext unresolved) {
  constexpr size_t kNo = kNoCopy;
  switch (e.kind()) {
    case Expr::Kind::Ident: {
      const ast::Ident& i = e.as_ident();
      if (i.sym == "arguments" || i.sym == "eval") return kNo;
      return i.ctxt == unresolved ? i.sym.str().size() : 1;
    }
    case Expr::Kind::Lit: {
      const ast::Lit& l = e.as_lit();
      if (l.is_str()) return l.as_str().value.str().size() + 2;
      if (l.is_num()) return 2;
      if (l.is_bool()) return 2;
      if (l.is_null()) return 4;
      return kNo;
    }
    case Expr::Kind::Paren:
      return copy_size(*e.as_paren().expr, unresolved);
    case Expr::Kind::Unary: {
      const ast::UnaryExpr& u = e.as_unary();
      if (u.op == ast::UnaryOp::Delete) return kNo;
      size_t op = u.op == ast::UnaryOp::TypeOf ? 7 : u.op == ast::UnaryOp::Void ? 5 : 1;
      return op + copy_size(*u.arg, unresolved);
    }
    case Expr::Kind::Bin: {
      const ast::BinExpr& b = e.as_bin();
      return 2 + copy_size(*b.left, unresolved) + copy_size(*b.right, unresolved);
    }
    case Expr::Kind::Cond: {
      const ast::CondExpr& c = e.as_cond();
      return 2 + copy_size(*c.test, unresolved) + copy_size(*c.cons, unresolved) +
             copy_size(*c.alt, unresolved);
    }
    case Expr::Kind::Member: {
      const ast::MemberExpr& m = e.as_member();
      size_t obj = copy_size(*m.obj, unresolved);
      if (m.prop.is_computed()) return obj + 2 + copy_size(*m.prop.as_computed().expr, unresolved);
      if (m.prop.is_ident()) return obj + 1 + m.prop.as_ident().sym.str().size();
      return kNo;
    }
    case Expr::Kind::Call: {
      const ast::CallExpr& c = e.as_call();
      if (!c.callee.is_expr()) return kNo;
      size_t n = 2 + copy_size(*c.callee.as_expr(), unresolved);
      for (const ast::ExprOrSpread& a : c.args) {
        if (a.spread) return kNo;
        n += 1 + copy_size(*a.expr, unresolved);
      }
      return n;
    }
    default:
      return kNo;
  }
}

}  // namespace

// `function f(a, b) { return a | b; }` with calls `f(x, 1)`: a call whose
// arguments can stand for the parameters (see the unwrapping of called
// functions) reads `x | 1`. Only a body that is one short `return` of
// plain operations is copied, and only where the copy unwraps.
template <class Item>
void FullOptimizer::record_callee_values(ast::Vec<Item>& items) {
  if (options_.inline_ < 2 || !options_.reduce_vars || options_.keep_fnames) return;
  for (Item& item : items) {
    Stmt* s = stmt_of(item);
    if (!s || !s->is_decl() || !s->as_decl().is_fn()) continue;
    const ast::FnDecl& d = s->as_decl().as_fn();
    const ast::Function& f = *d.function;
    if (d.declare || !f.body || f.is_async || f.is_generator || !f.decorators.empty()) continue;
    if (f.body->stmts.size() != 1) continue;
    const Stmt& only = f.body->stmts[0];
    const Expr* value = only.is_return() ? only.as_return().arg ? &**only.as_return().arg : nullptr
                        : only.is_expr() ? &*only.as_expr().expr
                                         : nullptr;
    if (!value && !only.is_return()) continue;
    bool plain = true;
    for (const ast::Param& p : f.params) plain &= p.decorators.empty() && p.pat.is_ident();
    if (!plain) continue;
    const usage_analyzer::VarUsage* u = data_->find(ast::to_id(d.ident));
    if (!u || u->declaration_count != 1 || u->reassigned || u->exported || u->recursive_use ||
        u->inline_blocked || u->callee_count < 2)
      continue;
    if (d.ident.ctxt == top_level_ctxt_ && !options_.module_ && !options_.top_level()) continue;
    // Every call reading a copy pays for the declaration going: the fewer
    // the uses, the larger the body may be.
    size_t bonus =
        u->reference_count == u->callee_count ? 14 / std::max<uint32_t>(u->use_count, 1) : 0;
    size_t limit = 2 * f.params.size() + bonus + 3;
    if (value ? copy_size(*value, eval_.unresolved_ctxt) >= kNoCopy ||
                    estimate_size(*value, eval_.unresolved_ctxt) >= limit
              : limit <= 6)
      continue;
    collected_.callee_values.insert_or_assign(ast::to_id(d.ident),
                                              ast::build::expr_fn(ast::clone(d.function)));
  }
}

template void FullOptimizer::record_callee_values(ast::Vec<Stmt>&);
template void FullOptimizer::record_callee_values(ast::Vec<ast::ModuleItem>&);

bool FullOptimizer::copy_callee_value(Expr& e) {
  const absl::flat_hash_map<ast::Id, Expr>& values = collected_.callee_values;
  if (values.empty()) return false;
  ast::CallExpr& c = e.as_call();
  if (!c.callee.is_expr() || !c.callee.as_expr()->is_ident()) return false;
  auto it = values.find(ast::to_id(c.callee.as_expr()->as_ident()));
  if (it == values.end()) return false;
  Expr copy = ast::clone(it->second);
  make_hygienic(copy);
  ast::Box<Expr> name = std::move(c.callee.as_expr());
  c.callee.as_expr() = ast::build::boxed(std::move(copy));
  if (invoke_iife_with_params(e) || invoke_iife_without_params(e)) return true;
  c.callee.as_expr() = std::move(name);
  return false;
}

}  // namespace quarn::minifier::full
