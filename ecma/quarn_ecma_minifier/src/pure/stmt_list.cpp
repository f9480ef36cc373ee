// Statement lists as a whole: dead `if` branches, code after a statement
// that always leaves, plain blocks spliced into their list, neighbouring
// declarations joined; and the early-exit rewrites of function and loop
// bodies.
#include <vector>

#include "helpers.h"
#include "optimizer.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/minifier/util.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "quarn/ecma/utils/terminates.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::minifier::pure {

namespace {

// Whether `s` always leaves, looking at most `depth` blocks deep: a deeper
// nest counts as running on (its dead tail stays), so that each list of a
// nest of blocks asks a bounded question, not one as deep as the nest.
bool leaves_within(const ast::Stmt& s, int depth) {
  // Answering no is the cautious side, as the code after such a statement is then kept.
  if (depth <= 0) return false;
  return utils::terminates_by(
      s, [depth](const ast::Stmt& inner) { return leaves_within(inner, depth - 1); });
}
constexpr int kLeaveDepth = 64;

// The names `var` declarations and function declarations bind, without
// entering functions; whether a function declaration was met.
class VarNames final : public ast::NoTypesVisit {
 public:
  // A name declared twice appears twice, which is harmless: var a, a; is legal.
  std::vector<ast::Ident> names;
  bool has_fn = false;
  // let and const names end with the block that is dropped, so only var names have to outlive it.
  void visit_var_decl(const ast::VarDecl& n) override {
    if (n.kind != ast::VarDeclKind::Var) return;
    for (const auto& d : n.decls)
      utils::for_each_pat_binding_ident(d.name, [&](const ast::Ident& id) { names.push_back(id); });
  }
  // The body is not entered, since its var names belong to that function and not to the list being
  // cleaned.
  void visit_fn_decl(const ast::FnDecl& n) override {
    names.push_back(n.ident);
    has_fn = true;
  }
  // An expression can hold a var only inside a function of its own, so the walk stops here.
  void visit_expr(const ast::Expr&) override {}
  void visit_class_decl(const ast::ClassDecl&) override {}
};

VarNames var_names(const ast::Stmt& s) {
  VarNames v;
  v.visit_stmt(s);
  return v;
}

// The declarators get no initialisers: dropping { var x = 1; } leaves var x; so x still exists in
// its function and is undefined, as it would be if the branch had not run.
ast::Stmt bare_var_decl(const std::vector<ast::Ident>& names) {
  ast::Vec<ast::VarDeclarator> decls;
  for (const ast::Ident& id : names)
    decls.push_back(b::var_declarator(b::pat_ident(ast::Ident(id))));
  return b::var_stmt(ast::VarDeclKind::Var, std::move(decls));
}

// Any `var`, `let` or `const` declaration.
bool is_var_decl(const ast::Stmt& s) {
  return s.is_decl() && s.as_decl().is_var();
}
bool is_plain_var(const ast::Stmt& s) {
  return is_var_decl(s) && s.as_decl().as_var()->kind == ast::VarDeclKind::Var;
}
// Function declarations are not counted here; callers that must treat them apart ask is_fn_decl.
bool is_lexical_decl(const ast::Stmt& s) {
  if (!s.is_decl()) return false;
  const ast::Decl& d = s.as_decl();
  return (d.is_var() && d.as_var()->kind != ast::VarDeclKind::Var) || d.is_class() || d.is_using();
}
bool is_fn_decl(const ast::Stmt& s) {
  return s.is_decl() && s.as_decl().is_fn();
}
// Takes any statement that is just a string, wherever it stands, because moving it to the head of
// a body could give it a meaning.
bool is_directive(const ast::Stmt& s) {
  return s.is_expr() && is_str_lit(*s.as_expr().expr);
}

// A block whose statements may stand in the enclosing list: no lexical
// declarations, no functions (they are scoped to the block in strict code
// and initialised when the block runs otherwise), no strings that could
// become directives.
bool block_is_flattenable(ast::BlockStmt& block) {
  return !any_item(block.stmts, [](const ast::Stmt& s) {
    return (s.is_decl() && !is_plain_var(s)) || is_directive(s);
  });
}

// Looks at break and continue, the only statements that can name a label.
class LabelUse final : public ast::NoTypesVisit {
 public:
  explicit LabelUse(Atom label) : label_(label) {}
  bool found = false;
  void visit_break_stmt(const ast::BreakStmt& n) override {
    if (n.label && n.label->sym == label_) found = true;
  }
  void visit_continue_stmt(const ast::ContinueStmt& n) override {
    if (n.label && n.label->sym == label_) found = true;
  }

 private:
  Atom label_;
};

}  // namespace

template <class Item>
void PureOptimizer::optimize_list(ast::Vec<Item>& list) {
  // Dead `if` branches: the test stays for its effects, the names the
  // dropped branch declares stay declared.
  if (options_->unused) {
    // Only the test's value has to be known; it may still have effects, because the test is kept
    // as a statement of its own.
    auto known_if = [&](Item& item) -> ast::IfStmt* {
      ast::Stmt* s = stmt_of(item);
      if (!s || !s->is_if()) return nullptr;
      ast::IfStmt& i = s->as_if();
      if (!utils::expr_bool_value(*i.test, eval_)) return nullptr;
      return &i;
    };
    // Checked before anything is moved, so a list without such an if is not rebuilt.
    if (any_item(list, known_if)) {
      ast::Vec<Item> out;
      for (auto& item : list) {
        ast::IfStmt* i = known_if(item);
        if (!i) {
          out.push_back(std::move(item));
          continue;
        }
        bool truthy = *utils::expr_bool_value(*i->test, eval_);
        // For if (0) { var x = 1; } else f(); the dropped branch is the first and the kept one the
        // else, and the list gets 0; var x; f(); in that order. Either pointer is null when the if
        // has no else.
        ast::Stmt* dropped = truthy ? (i->alt ? &**i->alt : nullptr) : &*i->cons;
        ast::Stmt* kept = truthy ? &*i->cons : (i->alt ? &**i->alt : nullptr);
        VarNames names;
        if (dropped) names = var_names(*dropped);
        // Functions declared in a branch have block scoping rules of their
        // own; such an `if` stays.
        if (names.has_fn || (kept && is_fn_decl(*kept))) {
          out.push_back(std::move(item));
          continue;
        }
        changed_ = true;
        // The test goes in first, so its effects still come before the kept branch.
        out.push_back(b::stmt_expr(std::move(i->test)));
        if (!names.names.empty()) out.push_back(bare_var_decl(names.names));
        if (kept) out.push_back(std::move(*kept));
      }
      list = std::move(out);
    }
  }

  // Code after a statement that always leaves never runs; its `var` names
  // and function declarations stay.
  if ((options_->dead_code || options_->if_return) && !list.empty()) {
    // Finds the first item that always leaves, which may be a compound statement such as an if
    // whose branches both return. Items that are no statements, such as imports, are passed over.
    uint32_t t = 0;
    for (; t < list.size(); ++t) {
      ast::Stmt* s = stmt_of(list[t]);
      if (s && leaves_within(*s, kLeaveDepth)) break;
    }
    if (t < list.size()) {
      ast::Stmt& term = *stmt_of(list[t]);
      // The statement before a plain exit may end in the same exit: in if (a) { f(); return; }
      // return; the inner one can go, as control then falls to the outer one.
      if (t > 0 && (term.is_return() || term.is_break() || term.is_continue() || term.is_throw())) {
        ast::Stmt* prev = stmt_of(list[t - 1]);
        if (prev && drop_duplicate_terminator(*prev, term, false)) changed_ = true;
      }
      // When nothing but functions follows there is nothing to remove. Without this flag the same
      // list would be rebuilt and reported as changed on each run.
      bool only_fns = true;
      bool movable = true;
      for (uint32_t i = t + 1; i < list.size(); ++i) {
        ast::Stmt* s = stmt_of(list[i]);
        // Module declarations and lexical declarations keep their place:
        // moving them would run them, dropping them would change scopes.
        if (!s || is_lexical_decl(*s)) {
          movable = false;
          break;
        }
        if (!is_fn_decl(*s)) {
          only_fns = false;
          // A function nested in a dropped statement may also be visible outside its block, so its
          // removal could change what a name means; the whole tail stays.
          if (var_names(*s).has_fn) movable = false;
        }
      }
      // For f(); return; var x = 1; g(); function h() {} the list becomes f(); var x; return;
      // function h() {}. Functions may stay behind the exit, since they are set up before the list
      // runs.
      if (t + 1 < list.size() && !only_fns && movable) {
        changed_ = true;
        std::vector<ast::Ident> names;
        ast::Vec<Item> fns;
        for (uint32_t i = t + 1; i < list.size(); ++i) {
          ast::Stmt& s = *stmt_of(list[i]);
          if (is_fn_decl(s)) {
            fns.push_back(std::move(list[i]));
            continue;
          }
          VarNames v = var_names(s);
          names.insert(names.end(), v.names.begin(), v.names.end());
        }
        ast::Vec<Item> out;
        for (uint32_t i = 0; i < t; ++i) out.push_back(std::move(list[i]));
        // Right before the exit, so a directive prologue stays first.
        if (!names.empty()) out.push_back(bare_var_decl(names));
        out.push_back(std::move(list[t]));
        for (auto& f : fns) out.push_back(std::move(f));
        list = std::move(out);
      }
    }
  }

  // Plain blocks are spliced into the list.
  {
    // One level is opened here. A block with a declaration other than var, or with a string
    // statement, stays closed as a whole.
    auto flattenable = [](Item& item) {
      ast::Stmt* s = stmt_of(item);
      return s && s->is_block() && block_is_flattenable(s->as_block());
    };
    if (any_item(list, flattenable)) {
      changed_ = true;
      list = splice_items(list, [&](Item& item, auto emit) {
        if (!flattenable(item)) return emit(std::move(item));
        // Each inner statement is wrapped as an Item, so the same code serves a script's
        // statements and a module's items.
        for (auto& inner : stmt_of(item)->as_block().stmts) emit(Item(std::move(inner)));
      });
    }
  }

  // This and the joining below come after the splicing, so that declarations which stood in plain
  // blocks are now neighbours and can be taken together.
  gather_uninitialised_vars(list);

  if (enable_join_vars_ && options_->join_vars && list.size() >= 2) join_var_declarations(list);

  // Last, so that it also clears the empty statements put in place of duplicate exits above.
  remove_empty(list, [](const Item& item) {
    // stmt_of wants a mutable item; the cast is only for the call, and the statement is just read.
    const ast::Stmt* s = stmt_of(const_cast<Item&>(item));
    return s && s->is_empty();
  });
}

template <class Item>
void PureOptimizer::join_var_declarations(ast::Vec<Item>& list) {
  auto var_of = [](Item& item) -> ast::VarDecl* {
    ast::Stmt* s = stmt_of(item);
    if (!s || !is_var_decl(*s)) return nullptr;
    return &*s->as_decl().as_var();
  };
  auto for_head = [](Item& item) -> ast::ForStmt* {
    ast::Stmt* s = stmt_of(item);
    return s && s->is_for() ? &s->as_for() : nullptr;
  };
  // This first pass asks the same questions as the second, so that changed_ is set only when
  // something will be joined.
  bool any = false;
  for (uint32_t i = 0; i + 1 < list.size() && !any; ++i) {
    ast::VarDecl* a = var_of(list[i]);
    if (!a) continue;
    // The kinds must match: let a; const b = 1; stay two declarations.
    if (ast::VarDecl* c = var_of(list[i + 1]); c && c->kind == a->kind) any = true;
    if (ast::ForStmt* f = for_head(list[i + 1]); f && a->kind == ast::VarDeclKind::Var) {
      if (!f->init) any = true;
      if (f->init && f->init->is_var_decl() &&
          f->init->as_var_decl()->kind == ast::VarDeclKind::Var)
        any = true;
    }
  }
  if (!any) return;
  changed_ = true;
  ast::Vec<Item> out;
  // The declaration being gathered is held back here until an item comes that cannot join it. It
  // must be flushed before any such item goes out, or the order of effects would change.
  std::optional<Item> pending;
  auto pending_var = [&]() -> ast::VarDecl* { return pending ? var_of(*pending) : nullptr; };
  auto flush = [&] {
    if (pending) {
      // A declaration left without declarators is discarded, not written out.
      if (!pending_var()->decls.empty()) out.push_back(std::move(*pending));
      pending.reset();
    }
  };
  for (auto& item : list) {
    if (ast::VarDecl* v = var_of(item)) {
      ast::VarDecl* p = pending_var();
      if (p && p->kind == v->kind) {
        // Appended at the end, so initialisers run in source order: var a = 1; var b = a; becomes
        // var a = 1, b = a;.
        for (auto& d : v->decls) p->decls.push_back(std::move(d));
        continue;
      }
      flush();
      pending.emplace(std::move(item));
      continue;
    }
    if (ast::ForStmt* f = for_head(item)) {
      ast::VarDecl* p = pending_var();
      // A let or const moved into the loop's head would no longer be visible after the loop, so
      // only var goes in.
      if (p && p->kind != ast::VarDeclKind::Var) {
        flush();
        p = nullptr;
      }
      if (p && !f->init) {
        // var i = 0; for (; i < 3;) becomes for (var i = 0; i < 3;). The var is still visible
        // after the loop, because its scope is the function.
        f->init = b::var_decl_or_expr_var_decl(std::move(stmt_of(*pending)->as_decl().as_var()));
        pending.reset();
      } else if (p && f->init->is_var_decl() &&
                 f->init->as_var_decl()->kind == ast::VarDeclKind::Var) {
        ast::VarDecl& head = *f->init->as_var_decl();
        // The held declarators go before the head's own, which may read them: var a = 1; for (var
        // b = a;;) becomes for (var a = 1, b = a;;).
        ast::Vec<ast::VarDeclarator> decls = std::move(p->decls);
        for (auto& d : head.decls) decls.push_back(std::move(d));
        head.decls = std::move(decls);
        pending.reset();
      } else {
        // A head that starts with an expression or with a let or const cannot take var
        // declarators, so the declaration stays in front.
        flush();
      }
      out.push_back(std::move(item));
      continue;
    }
    flush();
    out.push_back(std::move(item));
  }
  // A declaration at the end of the list is still held back and would be lost without this.
  flush();
  list = std::move(out);
}

// The template's body is in this file, so both kinds of list are instantiated here for callers
// elsewhere. join_var_declarations is instantiated through them.
template void PureOptimizer::optimize_list(ast::Vec<ast::Stmt>&);
template void PureOptimizer::optimize_list(ast::Vec<ast::ModuleItem>&);

// t is the exit that runs right after s, so an equal exit in a place of s from which control would
// reach t anyway is redundant. need_break tells that the place is inside a loop or switch: falling
// through would then run the next round or case, so the exit becomes a break instead of an empty
// statement.
bool PureOptimizer::drop_duplicate_terminator(ast::Stmt& s, const ast::Stmt& t, bool need_break) {
  return ast::deep([&]() -> bool {
    if (ast::eq_ignore_span(s, t)) {
      Span span = ast::span_of(s);
      s = need_break ? b::stmt_break({.span = span}) : b::stmt_empty({.span = span});
      return true;
    }
    if (s.is_block()) {
      auto& stmts = s.as_block().stmts;
      // Only the last statement falls out of the block; an equal exit earlier on would run into
      // what follows it.
      return !stmts.empty() && drop_duplicate_terminator(stmts[stmts.size() - 1], t, need_break);
    }
    if (s.is_if()) {
      ast::IfStmt& i = s.as_if();
      // Both branches are handled before the results are combined; writing the calls directly
      // around || would skip the else once the first had changed.
      bool a = drop_duplicate_terminator(*i.cons, t, need_break);
      bool c = i.alt && drop_duplicate_terminator(**i.alt, t, need_break);
      return a || c;
    }
    if (s.is_switch()) {
      // In switch (x) { case 1: f(); return; } return; the inner return becomes break. With
      // need_break set, a new break would leave only this switch and not the loop or switch around
      // it; and a break that equals t means the switch itself when it stands in a case.
      if (need_break || t.is_break()) return false;
      bool any = false;
      // A break leaves the switch from anywhere in a case, so each statement is tried and not just
      // the last.
      for (auto& c : s.as_switch().cases)
        for (auto& x : c.cons) any |= drop_duplicate_terminator(x, t, true);
      return any;
    }
    if (s.is_try()) {
      // A finally block's own exit overrides the try block's and stops
      // throws: nothing in a try with a finally block is touched.
      ast::TryStmt& tr = *s.as_try();
      if (tr.finalizer) return false;
      bool any = false;
      // The handler catches what the try block throws. A throw, or a return whose value might
      // throw, cannot be left to the copy outside, where the handler would no longer see it. The
      // handler's own body has no such guard, so it is tried with any exit.
      bool pure_exit = t.is_break() || t.is_continue() ||
                       (t.is_return() && (!t.as_return().arg || pure(**t.as_return().arg)));
      if (pure_exit && !tr.block.stmts.empty())
        any |= drop_duplicate_terminator(tr.block.stmts[tr.block.stmts.size() - 1], t, need_break);
      if (tr.handler && !tr.handler->body.stmts.empty()) {
        auto& stmts = tr.handler->body.stmts;
        any |= drop_duplicate_terminator(stmts[stmts.size() - 1], t, need_break);
      }
      return any;
    }
    bool loop = s.is_while() || s.is_do_while() || s.is_for() || s.is_for_in() || s.is_for_of();
    // while (a) { if (b) return; } return; gets a break for the inner return. A break or continue
    // is not matched, because inside this loop it would refer to the loop itself.
    if (loop && (t.is_return() || t.is_throw()) && !need_break) {
      ast::Stmt* body = s.is_while()      ? &*s.as_while().body
                        : s.is_do_while() ? &*s.as_do_while().body
                        : s.is_for()      ? &*s.as_for().body
                        : s.is_for_in()   ? &*s.as_for_in().body
                                          : &*s.as_for_of().body;
      if (body->is_block()) {
        bool any = false;
        for (auto& x : body->as_block().stmts) any |= drop_duplicate_terminator(x, t, true);
        return any;
      }
      return drop_duplicate_terminator(*body, t, true);
    }
    return false;
  });
}

// A continue at the very end of a loop's body does nothing, so it is removed in place. The loop
// itself is returned only when a label was given and is not used any more; s is then left empty
// and the caller puts the loop where the labeled statement stood. A do-while is not handled.
std::optional<ast::Stmt> PureOptimizer::drop_loop_tail_continue(const ast::Ident* label,
                                                                ast::Stmt& s) {
  ast::Stmt* body = s.is_while()    ? &*s.as_while().body
                    : s.is_for()    ? &*s.as_for().body
                    : s.is_for_in() ? &*s.as_for_in().body
                    : s.is_for_of() ? &*s.as_for_of().body
                                    : nullptr;
  if (!body || !body->is_block() || body->as_block().stmts.empty()) return std::nullopt;
  auto& stmts = body->as_block().stmts;
  const ast::Stmt& last = stmts[stmts.size() - 1];
  if (!last.is_continue()) return std::nullopt;
  const auto& l = last.as_continue().label;
  // A labeled continue qualifies only if it names this very loop; any other label goes on with an
  // outer loop.
  if (l && !(label && l->sym == label->sym && l->ctxt == label->ctxt)) return std::nullopt;
  // Removed before the label is searched for, or the dropped continue itself would count as a use.
  stmts.pop_back();
  changed_ = true;
  if (!label) return std::nullopt;
  LabelUse use(label->sym);
  use.visit_stmt(*body);
  if (use.found) return std::nullopt;
  ast::Stmt loop = std::move(s);
  s = b::stmt_empty();
  return loop;
}

// Turns f(); if (a) return; g(); h(); into f(); if (!a) { g(); h(); }, for a bare return in a
// function body or a plain continue in a loop body. It needs the end of the list to be where such
// an exit leads anyway.
void PureOptimizer::negate_if_terminate(ast::Vec<ast::Stmt>& list, bool handle_return,
                                        bool handle_continue) {
  if (handle_return) {
    if (!options_->if_return || !options_->booleans) return;
    // When the body is a single if, the end of its block is also the end of the function, so the
    // same change holds inside it.
    if (list.size() == 1 && list[0].is_if() && list[0].as_if().cons->is_block())
      negate_if_terminate(list[0].as_if().cons->as_block().stmts, true, false);
  }
  // A return with a value is no match, since running off the end would give undefined instead. An
  // if with an else is left alone too.
  auto is_exit = [&](const ast::Stmt& s) {
    if (!s.is_if() || s.as_if().alt) return false;
    const ast::Stmt& c = *s.as_if().cons;
    if (handle_return && c.is_return() && !c.as_return().arg) return true;
    return handle_continue && c.is_continue() && !c.as_continue().label;
  };
  if (list.size() < 2) return;
  // The search starts at the second to last item, as an exit in last place has nothing after it to
  // guard: with three items j tries 1 and then 0. The last exit found is the one used.
  uint32_t j = list.size() - 1;
  bool found = false;
  while (j-- > 0) {
    if (is_exit(list[j])) {
      found = true;
      break;
    }
  }
  if (!found) return;
  // Wrapping the tail in a block would narrow the scope of a let, const or class declared there,
  // so any of them stops the change.
  for (uint32_t i = j; i < list.size(); ++i)
    if (is_lexical_decl(list[i])) return;
  changed_ = true;
  ast::Vec<ast::Stmt> rest;
  ast::Vec<ast::Stmt> fns;
  // Functions are kept out of the new block, where they would be scoped to it; they go back into
  // the list after the if.
  for (uint32_t i = j + 1; i < list.size(); ++i) {
    if (is_fn_decl(list[i]))
      fns.push_back(std::move(list[i]));
    else
      rest.push_back(std::move(list[i]));
  }
  ast::IfStmt& i = list[j].as_if();
  negate_expr(eval_, *i.test, false, false);
  // A single statement needs no braces unless it is a declaration other than var, which may not
  // stand alone as a branch.
  if (rest.size() == 1 && (!rest[0].is_decl() || is_plain_var(rest[0])))
    *i.cons = std::move(rest[0]);
  else
    *i.cons = b::stmt_block({.stmts = std::move(rest)});
  // The slots after the if have been moved from and are cut off before the functions are added.
  list.truncate(j + 1);
  for (auto& f : fns) list.push_back(std::move(f));
}

// The steps rely on the list being a whole function body, where reaching the end means returning
// undefined. A final bare return goes first, so that negate_if_terminate sees the last statement
// that does something.
void PureOptimizer::function_body_step(ast::Vec<ast::Stmt>& list, bool async_generator) {
  if (is_use_asm_body(list)) return;
  if (options_->dead_code && !list.empty() && list[list.size() - 1].is_return() &&
      !list[list.size() - 1].as_return().arg) {
    list.pop_back();
    changed_ = true;
  }
  negate_if_terminate(list, true, false);
  // An async generator awaits a returned value, which takes a tick.
  if (!async_generator && !list.empty() && list[list.size() - 1].is_return()) {
    // return void f(); becomes f();, as both evaluate the operand and give undefined.
    ast::ReturnStmt& r = list[list.size() - 1].as_return();
    if (r.arg && (*r.arg)->is_unary() && (*r.arg)->as_unary().op == UnaryOp::Void) {
      ast::UnaryExpr& u = (*r.arg)->as_unary();
      Span span = u.span;
      // Built before the assignment, because the operand still belongs to the return statement
      // that is overwritten.
      ast::Stmt s = b::stmt_expr(std::move(u.arg), {.span = span});
      list[list.size() - 1] = std::move(s);
      changed_ = true;
    }
  }
}

}  // namespace quarn::minifier::pure
