// Statements of a generator body: control flow with `yield` is taken apart
// into labels, conditional breaks and blocks; the rest is recorded whole
// after the statement visitor has rewritten what it holds.

#include "lowering.h"
#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/utils/pat_ids.h"

namespace quarn::compat::es2015::generator_impl {

namespace b = ast::build;

namespace {

using ast::build::boxed;

ast::Stmt expr_stmt(ast::Expr e, Span span = {}) {
  return b::stmt_expr(boxed(std::move(e)), {.span = span});
}

// Moves the expressions out of the vector. One comes back as it is, several as a comma expression;
// callers check for an empty vector first, which would give a sequence without members.
ast::Expr seq_of(std::vector<ast::Expr>& exprs) {
  if (exprs.size() == 1) return std::move(exprs[0]);
  ast::Vec<ast::Box<ast::Expr>> list;
  for (ast::Expr& e : exprs) list.push_back(boxed(std::move(e)));
  return b::expr_seq({.exprs = std::move(list)});
}

}  // namespace

// ---- the statement visitor

void GeneratorLowering::visit_mut_function(ast::Function& f) {
  // The body is left alone: its `return`, `var` and `break` belong to the nested function, and
  // rewriting them would turn them into steps of the generator. The overrides below leave out
  // bodies and property values for the same reason, but visit keys and decorators, which are
  // evaluated in the enclosing function.
  visit_mut_params(f.params);
  visit_mut_decorators(f.decorators);
}

void GeneratorLowering::visit_mut_arrow_expr(ast::ArrowExpr& a) {
  visit_mut_pats(a.params);
}

void GeneratorLowering::visit_mut_getter_prop(ast::GetterProp& p) {
  visit_mut_prop_name(p.key);
}

void GeneratorLowering::visit_mut_setter_prop(ast::SetterProp& p) {
  visit_mut_prop_name(p.key);
  visit_mut_pat(*p.param);
}

void GeneratorLowering::visit_mut_constructor(ast::Constructor& c) {
  visit_mut_prop_name(c.key);
}

void GeneratorLowering::visit_mut_class_prop(ast::ClassProp& p) {
  visit_mut_prop_name(p.key);
  visit_mut_decorators(p.decorators);
}

void GeneratorLowering::visit_mut_private_prop(ast::PrivateProp& p) {
  visit_mut_decorators(p.decorators);
}

// Turns a `var` pattern into something that can be assigned to. The names are hoisted while the
// pattern is intact, before the conversion consumes it; a pattern that has no assignment form
// stops the pass with an internal error.
ast::AssignTarget GeneratorLowering::hoisted_target(ast::Pat p) {
  utils::for_each_pat_binding_ident(p, [&](ast::Ident& id) { hoist_var(id); });
  visit_mut_pat(p);
  auto converted = ast::assign_target_from_pat(std::move(p));
  if (!converted) quarn::internal_error("called `Result::unwrap()` on an `Err` value");
  return std::move(converted).value();
}

ast::Expr GeneratorLowering::assign_to_pat(ast::Pat p, ast::Expr value, Span span) {
  return b::expr_assign(ast::AssignOp::Assign, hoisted_target(std::move(p)),
                        boxed(std::move(value)), {.span = span});
}

// Returns the assignment that replaces one declarator, or nothing when there is no initializer. No
// `= undefined` is produced, so `var x;` inside a loop leaves the value of the previous pass in
// place, as `var` does.
std::optional<ast::Expr> GeneratorLowering::lower_initialized_var(ast::VarDeclarator& d) {
  if (!d.init) {
    // The name is still hoisted.
    utils::for_each_pat_binding_ident(d.name, [&](ast::Ident& id) { hoist_var(id); });
    return std::nullopt;
  }
  visit_mut_expr(**d.init);
  ast::Expr init = ast::take(**d.init);
  return assign_to_pat(ast::take(d.name), std::move(init), d.span);
}

// `var a = 1, b, c = 2;` becomes `a = 1, c = 2;`, and `var a, b;` becomes an empty statement that
// the replay drops. The span is copied first because `decl` lives inside the statement that gets
// replaced.
void GeneratorLowering::lower_plain_var_decl(ast::Stmt& s) {
  ast::VarDecl& decl = *s.as_decl().as_var();
  Span span = decl.span;
  std::vector<ast::Expr> assigns;
  for (ast::VarDeclarator& d : decl.decls) {
    std::optional<ast::Expr> a = lower_initialized_var(d);
    if (a) assigns.push_back(std::move(*a));
  }
  if (assigns.empty()) {
    s = b::stmt_empty({.span = span});
    return;
  }
  s = expr_stmt(seq_of(assigns), span);
}

void GeneratorLowering::visit_mut_stmt(ast::Stmt& s) {
  ast::deep([&] {
    switch (s.kind()) {
      case ast::Stmt::Kind::Break: {
        // With the flag off, no enclosing statement holds a `yield`, so none has been taken apart
        // and the native `break` still has its target. With it on, a result of 0 leaves the
        // `break` as it is, and a label turns it into a returned jump.
        if (!in_yielding_statement) return;
        ast::BreakStmt& br = s.as_break();
        Label l = find_break_label(br.label);
        if (l > 0) s = inline_break_stmt(l, br.span);
        return;
      }
      case ast::Stmt::Kind::Continue: {
        if (!in_yielding_statement) return;
        ast::ContinueStmt& c = s.as_continue();
        Label l = find_continue_label(c.label);
        if (l > 0) s = inline_break_stmt(l, c.span);
        return;
      }
      case ast::Stmt::Kind::Return: {
        ast::ReturnStmt& r = s.as_return();
        std::optional<ast::Expr> arg;
        if (r.arg) {
          visit_mut_expr(**r.arg);
          arg = ast::take(**r.arg);
        }
        // Unlike `break`, this does not depend on `in_yielding_statement`: the helper expects an
        // instruction from a return, also in statements without any `yield`.
        s = inline_return_stmt(std::move(arg), r.span);
        return;
      }
      case ast::Stmt::Kind::Decl: {
        ast::Decl& d = s.as_decl();
        if (d.is_fn()) {
          Span span = d.as_fn().function->span;
          hoisted_fns.push_back(std::move(s));
          s = b::stmt_empty({.span = span});
          return;
        }
        if (d.is_var()) {
          ast::VarDecl& decl = *d.as_var();
          bool yields = false;
          for (const ast::VarDeclarator& v : decl.decls)
            if (contains_yield(v.name) || (v.init && contains_yield(**v.init))) yields = true;
          if (yields) {
            lower_var_decl_list(decl);
            s = b::stmt_empty({.span = decl.span});
            return;
          }
          lower_plain_var_decl(s);
          return;
        }
        ast::VisitMut::visit_mut_stmt(s);
        return;
      }
      case ast::Stmt::Kind::While:
      case ast::Stmt::Kind::DoWhile: {
        bool script = in_yielding_statement;
        // A kept loop is opened as a block so that a `break` or `continue` of its own is matched
        // to it and stays native, instead of being taken for one of an outer loop that was split.
        // Without an enclosing `yield` no lookup happens, so no block is opened.
        if (script) open_script_block(BlockKind::Loop);
        ast::VisitMut::visit_mut_stmt(s);
        if (script) close_loop_block();
        return;
      }
      case ast::Stmt::Kind::For: {
        ast::ForStmt& f = s.as_for();
        bool script = in_yielding_statement;
        if (script) open_script_block(BlockKind::Loop);
        if (f.init) {
          if (f.init->is_var_decl()) {
            ast::VarDecl& decl = *f.init->as_var_decl();
            std::vector<ast::Expr> assigns;
            for (ast::VarDeclarator& d : decl.decls) {
              std::optional<ast::Expr> a = lower_initialized_var(d);
              if (a) assigns.push_back(std::move(*a));
            }
            // `for (var i = 0, n = 3; ...)` becomes `for (i = 0, n = 3; ...)`; a head of bare
            // names such as `var i` leaves nothing to run, so the initializer goes away.
            if (assigns.empty())
              f.init = ast::None;
            else
              f.init = b::var_decl_or_expr_expr(boxed(seq_of(assigns)));
          } else {
            visit_mut_expr(*f.init->as_expr());
          }
        }
        if (f.test) visit_mut_expr(**f.test);
        if (f.update) visit_mut_expr(**f.update);
        visit_mut_stmt(*f.body);
        if (script) close_loop_block();
        return;
      }
      case ast::Stmt::Kind::ForIn:
      case ast::Stmt::Kind::ForOf: {
        // A for-of that reaches this pass is kept; its head is hoisted like a
        // for-in head, and a break inside it is its own.
        bool is_in = s.is_for_in();
        ast::ForHead& left = is_in ? s.as_for_in().left : s.as_for_of().left;
        ast::Box<ast::Expr>& right = is_in ? s.as_for_in().right : s.as_for_of().right;
        ast::Box<ast::Stmt>& body = is_in ? s.as_for_in().body : s.as_for_of().body;
        bool script = in_yielding_statement;
        if (script) open_script_block(BlockKind::Loop);
        if (left.is_var_decl()) {
          ast::VarDecl& decl = *left.as_var_decl();
          ast::Pat head = ast::take(decl.decls[0].name);
          utils::for_each_pat_binding_ident(head, [&](ast::Ident& id) { hoist_var(id); });
          visit_mut_pat(head);
          left = b::for_head_pat(ast::Box<ast::Pat>(std::move(head)));
        } else if (left.is_using_decl()) {
          quarn::internal_error(
              "internal error: entered unreachable code: using declaration must be removed by "
              "previous pass");
        } else {
          visit_mut_for_head(left);
        }
        visit_mut_expr(*right);
        visit_mut_stmt(*body);
        if (script) close_loop_block();
        return;
      }
      case ast::Stmt::Kind::Switch: {
        bool script = in_yielding_statement;
        // A switch catches `break` but not `continue`, hence a kind of its own: a `continue` in it
        // must still reach the loop outside.
        if (script) open_script_block(BlockKind::Switch);
        ast::VisitMut::visit_mut_stmt(s);
        if (script) close_switch_block();
        return;
      }
      case ast::Stmt::Kind::Labeled: {
        bool script = in_yielding_statement;
        ast::LabeledStmt& l = s.as_labeled();
        if (script) open_script_block(BlockKind::Labeled, l.label.sym);
        visit_mut_stmt(*l.body);
        if (script) close_labeled_block();
        return;
      }
      default:
        ast::VisitMut::visit_mut_stmt(s);
        return;
    }
  });
}

// ---- lowering statements

void GeneratorLowering::lower_statements(ast::Vec<ast::Stmt> stmts) {
  for (ast::Stmt& s : stmts) lower_statement(std::move(s));
}

void GeneratorLowering::lower_embedded_statement(ast::Stmt s) {
  if (s.is_block()) return lower_statements(std::move(s.as_block().stmts));
  lower_statement(std::move(s));
}

void GeneratorLowering::lower_statement(ast::Stmt s) {
  ast::deep([&] {
    ScopedAssign restore(in_yielding_statement);
    // On the way down the flag is only raised. A statement without a `yield` inside one that has
    // it must keep it set, because its `break` may target a loop that has been taken apart; the
    // scoped restore resets it for the next sibling.
    if (!in_yielding_statement) in_yielding_statement = contains_yield(s);
    lower_statement_inner(s);
  });
}

void GeneratorLowering::lower_statement_inner(ast::Stmt& s) {
  bool yields = in_yielding_statement && contains_yield(s);
  auto whole = [&] {
    visit_mut_stmt(s);
    record_stmt(std::move(s));
  };
  switch (s.kind()) {
    case ast::Stmt::Kind::Block:
      if (yields) return lower_statements(std::move(s.as_block().stmts));
      return whole();
    case ast::Stmt::Kind::Expr: {
      ast::ExprStmt& es = s.as_expr();
      visit_mut_expr(*es.expr);
      return record_stmt(std::move(s));
    }
    case ast::Stmt::Kind::If: {
      ast::IfStmt& i = s.as_if();
      // Only the branches matter. A `yield` in the test alone runs once, before the choice, so
      // visiting the test is enough and the `if` can stay whole; a loop test runs on each pass,
      // which is why loops are split for a `yield` in their test too.
      if (contains_yield(*i.cons) || (i.alt && contains_yield(**i.alt))) return lower_if(i);
      return whole();
    }
    case ast::Stmt::Kind::DoWhile:
      if (yields) return lower_do_while(s.as_do_while());
      return whole();
    case ast::Stmt::Kind::While:
      if (yields) return lower_while(s.as_while());
      return whole();
    case ast::Stmt::Kind::For:
      if (yields) return lower_for(s.as_for());
      return whole();
    case ast::Stmt::Kind::ForIn:
      if (yields) return lower_for_in(s.as_for_in());
      return whole();
    case ast::Stmt::Kind::Continue: {
      ast::ContinueStmt& c = s.as_continue();
      Label l = find_continue_label(c.label);
      // A recorded break lets the replay drop what follows up to the next label. Label 0 keeps the
      // native statement.
      if (l > 0) return record_break(l, c.span);
      return record_stmt(std::move(s));
    }
    case ast::Stmt::Kind::Break: {
      ast::BreakStmt& br = s.as_break();
      Label l = find_break_label(br.label);
      if (l > 0) return record_break(l, br.span);
      return record_stmt(std::move(s));
    }
    case ast::Stmt::Kind::Return: {
      ast::ReturnStmt& r = s.as_return();
      std::optional<ast::Expr> arg;
      if (r.arg) {
        visit_mut_expr(**r.arg);
        arg = ast::take(**r.arg);
      }
      return record_return(std::move(arg), r.span);
    }
    case ast::Stmt::Kind::With:
      if (yields) return lower_with(s.as_with());
      return whole();
    case ast::Stmt::Kind::Switch: {
      ast::SwitchStmt& sw = s.as_switch();
      // The discriminant is evaluated once, before any case, so a `yield` there alone does not
      // split the switch.
      bool cases_yield = false;
      for (const ast::SwitchCase& c : sw.cases) {
        if (c.test && contains_yield(**c.test)) cases_yield = true;
        for (const ast::Stmt& st : c.cons)
          if (!cases_yield && contains_yield(st)) cases_yield = true;
        if (cases_yield) break;
      }
      if (cases_yield) return lower_switch(sw);
      return whole();
    }
    case ast::Stmt::Kind::Labeled: {
      ast::LabeledStmt& l = s.as_labeled();
      if (!contains_yield(*l.body)) return whole();
      open_labeled_block(l.label.sym);
      lower_embedded_statement(ast::take(*l.body));
      close_labeled_block();
      return;
    }
    case ast::Stmt::Kind::Throw: {
      ast::ThrowStmt& t = s.as_throw();
      visit_mut_expr(*t.arg);
      return record_throw(ast::take(*t.arg), t.span);
    }
    case ast::Stmt::Kind::Try:
      return lower_try(s);
    default:
      return whole();
  }
}

// With an else, the recorded order is: jump to `else_label` when the test fails, then branch, jump
// to `end`, `else_label`, else branch, `end`. Without the jump in the middle the then branch would
// run on into the else branch. Without an else, a failed test goes straight to `end`.
void GeneratorLowering::lower_if(ast::IfStmt& s) {
  Label end = new_label();
  Label else_label = s.alt ? new_label() : 0;
  visit_mut_expr(*s.test);
  Span test_span = ast::span_of(*s.test);
  record_break_when_false(s.alt ? else_label : end, ast::take(*s.test), test_span);
  lower_embedded_statement(ast::take(*s.cons));
  if (s.alt) {
    record_break(end);
    mark_label(else_label);
    lower_embedded_statement(ast::take(**s.alt));
  }
  mark_label(end);
}

// `continue` goes to `condition`, not to `loop`, so the test still runs after it. The end label
// that open_loop_block returns is not needed here: a failed test simply runs past the jump.
void GeneratorLowering::lower_do_while(ast::DoWhileStmt& s) {
  Label condition = new_label();
  Label loop = new_label();
  open_loop_block(condition);
  mark_label(loop);
  lower_embedded_statement(ast::take(*s.body));
  mark_label(condition);
  visit_mut_expr(*s.test);
  Span test_span = ast::span_of(*s.test);
  record_break_when_true(loop, ast::take(*s.test), test_span);
  close_loop_block();
}

void GeneratorLowering::lower_while(ast::WhileStmt& s) {
  Label loop = new_label();
  Label end = open_loop_block(loop);
  // The label is placed before the test is visited, so that a `yield` in the test is repeated on
  // each pass. `loop` is also the target of `continue`. Nothing here marks `end`; that is left to
  // close_loop_block.
  mark_label(loop);
  visit_mut_expr(*s.test);
  record_break_when_false(end, ast::take(*s.test));
  lower_embedded_statement(ast::take(*s.body));
  record_break(loop);
  close_loop_block();
}

// The recorded order is init, `condition`, test, body, `increment`, update, jump to `condition`.
// `continue` goes to `increment`, so the update is not skipped. Without a test there is no exit
// jump, and the loop is left only from within its body.
void GeneratorLowering::lower_for(ast::ForStmt& s) {
  Label condition = new_label();
  Label increment = new_label();
  Label end = open_loop_block(increment);
  if (s.init) {
    if (s.init->is_var_decl()) {
      lower_var_decl_list(*s.init->as_var_decl());
    } else {
      ast::Expr& init = *s.init->as_expr();
      visit_mut_expr(init);
      Span span = ast::span_of(init);
      record_stmt(expr_stmt(ast::take(init), span));
    }
  }
  mark_label(condition);
  if (s.test) {
    visit_mut_expr(**s.test);
    record_break_when_false(end, ast::take(**s.test));
  }
  lower_embedded_statement(ast::take(*s.body));
  mark_label(increment);
  if (s.update) {
    visit_mut_expr(**s.update);
    Span span = ast::span_of(**s.update);
    record_stmt(expr_stmt(ast::take(**s.update), span));
  }
  record_break(condition);
  close_loop_block();
}

void GeneratorLowering::lower_for_in(ast::ForInStmt& s) {
  // The keys are collected once, before the loop, as the loop would visit
  // them.
  ast::Ident keys = new_temp_var("_tmp");
  ast::Ident key = new_temp_var("_tmp");
  ast::Ident index = new_temp_var("_i");
  // For `for (k in {a: 1, b: 2})` the steps are: `keys` starts as `[]`, a native loop fills it
  // with "a" and "b", `index` starts at 0, and a counted loop sets `k` to `keys[0]`, then
  // `keys[1]`. Only the counted loop runs the body, so the native one can be recorded whole.
  record_assign(keys, b::expr_array());
  visit_mut_expr(*s.right);
  ast::Vec<ast::ExprOrSpread> push_args;
  push_args.push_back(b::expr_or_spread(boxed(ast::Expr(key))));
  ast::Expr push = b::expr_call(
      b::callee_expr(boxed(b::expr_member(boxed(ast::Expr(keys)), b::member_prop_ident("push")))),
      {.args = std::move(push_args)});
  record_stmt(b::stmt_for_in(b::for_head_pat(ast::Box<ast::Pat>(b::pat_ident(key))),
                             ast::take(s.right), ast::Box<ast::Stmt>(expr_stmt(std::move(push)))));
  record_assign(index, b::expr_lit(b::lit_num(0.0)));
  Label condition = new_label();
  Label increment = new_label();
  Label end = open_loop_block(increment);
  mark_label(condition);
  record_break_when_false(
      end,
      b::expr_bin(ast::BinaryOp::Lt, boxed(ast::Expr(index)),
                  boxed(b::expr_member(boxed(ast::Expr(keys)), b::member_prop_ident("length")))));
  // The target is prepared after the `condition` label, so operations recorded while visiting it
  // run again on each pass.
  ast::AssignTarget target;
  if (s.left.is_var_decl()) {
    ast::VarDecl& decl = *s.left.as_var_decl();
    for (size_t i = 1; i < decl.decls.size(); ++i)
      utils::for_each_pat_binding_ident(decl.decls[i].name, [&](ast::Ident& id) { hoist_var(id); });
    target = hoisted_target(ast::take(decl.decls[0].name));
  } else if (s.left.is_using_decl()) {
    quarn::internal_error(
        "internal error: entered unreachable code: using declaration must be removed by previous "
        "pass");
  } else {
    ast::Pat& p = *s.left.as_pat();
    visit_mut_pat(p);
    auto converted = ast::assign_target_from_pat(ast::take(p));
    if (!converted) quarn::internal_error("called `Result::unwrap()` on an `Err` value");
    target = std::move(converted).value();
  }
  record_assign(
      std::move(target),
      b::expr_member(boxed(ast::Expr(keys)), b::member_prop_computed(boxed(ast::Expr(index)))));
  lower_embedded_statement(ast::take(*s.body));
  mark_label(increment);
  // Stands behind `increment`, where `continue` arrives; otherwise a `continue` would meet the
  // same key again.
  record_stmt(expr_stmt(b::expr_update(ast::UpdateOp::PlusPlus, boxed(ast::Expr(index)))));
  record_break(condition);
  close_loop_block();
}

void GeneratorLowering::lower_with(ast::WithStmt& s) {
  visit_mut_expr(*s.obj);
  // The object goes into a temporary because append_case writes a `with` around each case of the
  // body; repeating the original expression there would evaluate it again after a `yield`.
  ast::Ident id = cache_expression(ast::take(*s.obj));
  open_with_block(std::move(id));
  lower_embedded_statement(ast::take(*s.body));
  close_with_block();
}

void GeneratorLowering::lower_switch(ast::SwitchStmt& s) {
  Label end = open_switch_block();
  visit_mut_expr(*s.discriminant);
  ast::Ident d = cache_expression(ast::take(*s.discriminant));
  size_t count = s.cases.size();
  std::vector<Label> clause_labels(count);
  std::optional<size_t> default_index;
  for (size_t i = 0; i < count; ++i) {
    clause_labels[i] = new_label();
    if (!s.cases[i].test && !default_index) default_index = i;
  }
  // Each run of tests up to the next one with a yield becomes one dispatch
  // switch; a test with a yield runs only after the earlier ones missed.
  size_t written = 0;
  while (written < count) {
    ast::Vec<ast::SwitchCase> pending;
    size_t skipped = 0;
    for (size_t i = written; i < count; ++i) {
      ast::SwitchCase& c = s.cases[i];
      if (!c.test) {
        ++skipped;
        continue;
      }
      // Visiting a test with a `yield` records the `yield` at once, so the tests gathered so far
      // must be recorded ahead of it; else it would run even when an earlier test matches. With
      // nothing pending it starts a new run, which keeps the outer loop moving.
      if (contains_yield(**c.test) && !pending.empty()) break;
      visit_mut_expr(**c.test);
      Span span = ast::span_of(**c.test);
      ast::Vec<ast::Stmt> cons;
      cons.push_back(inline_break_stmt(clause_labels[i], span));
      pending.push_back(b::switch_case({.test = ast::take(c.test), .cons = std::move(cons)}));
    }
    size_t n = pending.size();
    if (n > 0) record_stmt(b::stmt_switch(boxed(ast::Expr(d)), {.cases = std::move(pending)}));
    // `n + skipped` is the number of clauses walked in this round. For `case 1`, `default`, `case
    // (yield)`, `case 3`, the first round stops at the third clause with 1 + 1 = 2, and the second
    // takes the other two.
    written += n + skipped;
  }
  record_break(default_index ? clause_labels[*default_index] : end);
  // No jump is recorded between the bodies, so a body without `break` runs on into the next one,
  // as in the source. The default clause keeps its place in that order, although the dispatch
  // tries it last.
  for (size_t i = 0; i < count; ++i) {
    mark_label(clause_labels[i]);
    for (ast::Stmt& st : s.cases[i].cons) lower_statement(std::move(st));
  }
  close_switch_block();
}

void GeneratorLowering::lower_var_decl_list(ast::VarDecl& decl) {
  for (ast::VarDeclarator& d : decl.decls)
    utils::for_each_pat_binding_ident(d.name, [&](ast::Ident& id) { hoist_var(id); });
  size_t count = decl.decls.size();
  size_t i = 0;
  while (i < count) {
    // Assignments are gathered into one comma expression until a declarator with a `yield` comes
    // up. `var a = 1, b = yield, c = 2` gives two statements: `a = 1`, then, behind the yield, the
    // assignments to `b` and `c`.
    std::vector<ast::Expr> pending;
    for (; i < count; ++i) {
      ast::VarDeclarator& d = decl.decls[i];
      if (!d.init) continue;
      bool yields = contains_yield(**d.init) || contains_yield(d.name);
      // `i` is not advanced here, so the declarator is taken up again with an empty `pending`.
      // Visiting it now would record its `yield` ahead of the assignments still waiting.
      if (!pending.empty() && yields) break;
      visit_mut_expr(**d.init);
      ast::Expr init = ast::take(**d.init);
      visit_mut_pat(d.name);
      auto converted = ast::assign_target_from_pat(ast::take(d.name));
      if (!converted) quarn::internal_error("called `Result::unwrap()` on an `Err` value");
      pending.push_back(b::expr_assign(ast::AssignOp::Assign, std::move(converted).value(),
                                       boxed(std::move(init)), {.span = d.span}));
    }
    if (!pending.empty()) record_stmt(expr_stmt(seq_of(pending)));
  }
}

void GeneratorLowering::lower_try(ast::Stmt& s) {
  ast::TryStmt& t = *s.as_try();
  // One `yield` in the block, the catch clause or the finally block is enough to split the whole
  // statement, since a native `try` cannot be spread over several switch cases.
  bool apart = false;
  for (const ast::Stmt& s : t.block.stmts)
    if (!apart && contains_yield(s)) apart = true;
  if (!apart && t.handler) {
    if (t.handler->param && contains_yield(*t.handler->param)) apart = true;
    for (const ast::Stmt& s : t.handler->body.stmts)
      if (!apart && contains_yield(s)) apart = true;
  }
  if (!apart && t.finalizer)
    for (const ast::Stmt& s : t.finalizer->stmts)
      if (!apart && contains_yield(s)) apart = true;
  if (!apart) {
    visit_mut_stmts(t.block.stmts);
    if (t.handler) {
      if (t.handler->param) {
        // The catch binding stays a binding of the catch clause.
        visit_mut_pat(*t.handler->param);
      }
      visit_mut_stmts(t.handler->body.stmts);
    }
    if (t.finalizer) visit_mut_stmts(t.finalizer->stmts);
    record_stmt(std::move(s));
    return;
  }
  // The parts are opened in source order, and each part's statements are recorded right after its
  // block is opened, so the position reached at that moment separates one part from the next.
  open_exception_block();
  lower_statements(std::move(t.block.stmts));
  if (t.handler) {
    // The catch parameter is handed over to the block, as no catch clause remains to bind it.
    open_catch_block(ast::take(t.handler->param));
    lower_statements(std::move(t.handler->body.stmts));
  }
  if (t.finalizer) {
    open_finally_block();
    lower_statements(std::move(t.finalizer->stmts));
  }
  close_exception_block();
}

}  // namespace quarn::compat::es2015::generator_impl
