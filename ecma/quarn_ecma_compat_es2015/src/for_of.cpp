// for-of loops as counting loops, helper loops or iterator-protocol loops.

#include "quarn/ecma/compat/es2015/for_of.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include <type_traits>
#include <utility>

#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/utils/alias.h"
#include "quarn/ecma/utils/stmt_list.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;

namespace {

using ast::build::boxed;
ast::Box<ast::Stmt> boxed_stmt(ast::Stmt s) {
  return ast::Box<ast::Stmt>(std::move(s));
}
// The identifier is copied, so one temporary can appear at several places in the output, each with
// its own node.
ast::Expr id_expr(const ast::Ident& i) {
  return ast::Expr(i);
}
ast::Expr member(ast::Expr obj, std::string_view prop) {
  return b::expr_member(boxed(std::move(obj)), b::member_prop_ident(Atom(prop)));
}
ast::Expr call0(ast::Expr callee) {
  return b::expr_call(b::callee_expr(boxed(std::move(callee))));
}
ast::Expr assign(const ast::Ident& id, ast::Expr value) {
  return b::expr_assign(ast::AssignOp::Assign,
                        b::assign_target_simple(b::simple_assign_target_ident(id)),
                        boxed(std::move(value)));
}
ast::Expr not_(ast::Expr e) {
  return b::expr_unary(ast::UnaryOp::Bang, boxed(std::move(e)));
}
ast::Expr bool_lit(bool v) {
  return b::expr_lit(b::lit_bool({.value = v}));
}
ast::Stmt expr_stmt(ast::Expr e) {
  return b::stmt_expr(boxed(std::move(e)));
}
ast::BlockStmt block_of(ast::Stmt s) {
  ast::Vec<ast::Stmt> stmts;
  stmts.push_back(std::move(s));
  return b::block_stmt({.stmts = std::move(stmts)});
}
ast::Stmt if_then(ast::Expr test, ast::Stmt then) {
  return b::stmt_if(boxed(std::move(test)), boxed_stmt(ast::Stmt(block_of(std::move(then)))));
}
ast::Box<ast::VarDecl> var_decl(ast::VarDeclKind kind, ast::Vec<ast::VarDeclarator> decls,
                                Span span = {}) {
  return ast::Box<ast::VarDecl>(b::var_decl(kind, {.span = span, .decls = std::move(decls)}));
}
bool is_directive(const ast::Stmt& s) {
  return s.is_expr() && s.as_expr().expr->is_lit() && s.as_expr().expr->as_lit().is_str();
}
void insert_after_directives(ast::Vec<ast::Stmt>& stmts, ast::Stmt s) {
  uint32_t i = 0;
  while (i < stmts.size() && is_directive(stmts[i])) ++i;
  // The new statement follows the leading string-literal statements: in `{ "a"; f(); }` it lands
  // before `f()`. Without any, it goes first.
  stmts.insert(i, std::move(s));
}

ast::BlockStmt body_block(ast::Box<ast::Stmt>& body) {
  // The body is moved out, so the caller must not read it again. A bare statement such as `f(x);`
  // gets a block, which gives the binding a place in front of it.
  if (body->is_block()) return std::move(body->as_block());
  return block_of(std::move(*body));
}

// `KIND PAT = value;` or `TARGET = value;` from the loop's left side.
ast::Stmt binding_stmt(ast::ForHead& left, ast::Expr value, bool keep_spans) {
  if (left.is_using_decl())
    internal_error(
        "internal error: entered unreachable code: using declaration must be "
        "removed by previous pass");
  if (left.is_var_decl()) {
    ast::VarDecl& d = *left.as_var_decl();
    // A for-of head declares exactly one binding, so any other count stops with an internal error.
    if (d.decls.empty()) internal_error("called `Option::unwrap()` on a `None` value");
    if (d.decls.size() != 1)
      internal_error("Variable declarator of for of loop cannot contain multiple entries");
    ast::VarDeclarator& one = d.decls[0];
    ast::Vec<ast::VarDeclarator> decls;
    // With `keep_spans` the original declarator is reused with its source positions; otherwise a
    // new one is built from the name alone. The declaration kind survives either way, so `const
    // [k, v]` becomes `const [k, v] = value;`.
    if (keep_spans) {
      one.init = boxed(std::move(value));
      decls.push_back(std::move(one));
    } else {
      decls.push_back(b::var_declarator(std::move(one.name), {.init = boxed(std::move(value))}));
    }
    return b::stmt_decl(
        b::decl_var(var_decl(d.kind, std::move(decls), keep_spans ? d.span : Span())));
  }
  // This empties `left`, so anything needed from the pattern, such as its span, must be read
  // before. A pattern that cannot be an assignment target ends in an internal error.
  auto target = ast::assign_target_from_boxed_pat(ast::take(left.as_pat()));
  if (!target.is_ok()) internal_error("called `Result::unwrap()` on an `Err` value");
  return expr_stmt(
      b::expr_assign(ast::AssignOp::Assign, std::move(target).value(), boxed(std::move(value))));
}

// `labels` outermost first, as they stood around the loop.
ast::Stmt labelled(std::vector<ast::Ident>& labels, ast::Stmt loop, Span span) {
  // Wrapping runs from the last label to the first, so labels `a`, `b` give `a: b: loop`. With no
  // labels the loop is returned unwrapped.
  for (size_t i = labels.size(); i-- > 0;)
    loop = b::stmt_labeled(std::move(labels[i]), boxed_stmt(std::move(loop)), {.span = span});
  return loop;
}

// The loop at the end of a chain of labels from `s` (a labelled statement),
// with the labels added to `labels`; null when the chain ends elsewhere.
ast::ForOfStmt* labelled_for_of(ast::Stmt& s, std::vector<ast::Ident>* labels) {
  ast::Stmt* at = &s;
  while (at->is_labeled()) {
    // Labels are collected even if the chain then turns out not to end in a sync for-of, so on a
    // null result the caller has to discard them.
    if (labels) labels->push_back(at->as_labeled().label);
    at = &*at->as_labeled().body;
  }
  return at->is_for_of() && !at->as_for_of().is_await ? &at->as_for_of() : nullptr;
}

// An async iteration is not a sync one: it waits for the async lowering.
bool sync_for_of(const ast::Stmt& st) {
  return st.is_for_of() && !st.as_for_of().is_await;
}

// The loop in ES5 terms; the protocol form's flags go to `vars`, declared
// before the statement holding the loop.
ast::Stmt fold_for_of(const ForOfConfig& config_, std::vector<ast::Ident> label,
                      ast::ForOfStmt loop, ast::Vec<ast::VarDeclarator>& top_level_vars_) {
  Span span = loop.span;
  bool array_lit = loop.right->is_array();
  // An array literal takes the counting form in every mode, loose included. For other expressions,
  // `assume_array` has an effect only when `loose` is off, since loose mode goes to the helper
  // form below.
  if (array_lit || (config_.assume_array && !config_.loose)) {
    auto [arr, aliased] = utils::ident_or_alias_for_expr(*loop.right, "_iter");
    ast::Ident i = ast::ident_new_private(Atom("_i"), Span());
    ast::Vec<ast::VarDeclarator> decls;
    decls.push_back(
        b::var_declarator(b::pat_ident(i), {.init = boxed(b::expr_lit(b::lit_num(0.0)))}));
    // When `arr` is an alias, the iterated expression moves into its declarator and is evaluated
    // once, before the first test. Otherwise `arr` already names the array and needs no
    // declaration.
    if (aliased)
      decls.push_back(b::var_declarator(b::pat_ident(arr), {.init = std::move(loop.right)}));
    ast::BlockStmt block = body_block(loop.body);
    ast::Expr value =
        b::expr_member(boxed(id_expr(arr)), b::member_prop_computed(boxed(id_expr(i))));
    insert_after_directives(block.stmts, binding_stmt(loop.left, std::move(value), false));
    // `for (const x of [7, 8]) f(x);` becomes a loop that starts `_i` at 0, tests `_i <
    // _iter.length`, and opens its body with `const x = _iter[_i];`. The length is read again at
    // each test, so elements pushed during the loop are visited. As `_i++` is the update clause,
    // `continue` still advances the index.
    ast::Stmt out = b::stmt_for(
        boxed_stmt(ast::Stmt(std::move(block))),
        {.span = span,
         .init = b::var_decl_or_expr_var_decl(var_decl(ast::VarDeclKind::Let, std::move(decls))),
         .test = boxed(b::expr_bin(ast::BinaryOp::Lt, boxed(id_expr(i)),
                                   boxed(member(id_expr(arr), "length")))),
         .update = boxed(b::expr_update(ast::UpdateOp::PlusPlus, boxed(id_expr(i))))});
    return labelled(label, std::move(out), span);
  }
  if (config_.loose) {
    ast::Ident iterator = ast::ident_new_private(Atom("_iterator"), Span());
    ast::Ident step = ast::ident_new_private(Atom("_step"), Span());
    // The call built below refers to this helper by name, so the request has to go with it.
    helpers::request_helper_create_for_of_iterator_helper_loose();
    ast::Vec<ast::ExprOrSpread> args;
    args.push_back(b::expr_or_spread(std::move(loop.right)));
    ast::Expr helper = b::expr_call(b::callee_expr(boxed(id_expr(helpers::helper_ident(
                                        "create_for_of_iterator_helper_loose", Span())))),
                                    {.args = std::move(args)});
    ast::Vec<ast::VarDeclarator> decls;
    decls.push_back(b::var_declarator(b::pat_ident(iterator), {.init = boxed(std::move(helper))}));
    decls.push_back(b::var_declarator(b::pat_ident(step)));
    ast::BlockStmt block = body_block(loop.body);
    insert_after_directives(block.stmts,
                            binding_stmt(loop.left, member(id_expr(step), "value"), false));
    // Here `_iterator` is a function called once per test, as in `!(_step = _iterator()).done`, so
    // there is no update clause. This form adds nothing to `top_level_vars_` and has no try
    // statement around it: leaving the loop early does not call the iterator's `return`.
    ast::Stmt out = b::stmt_for(
        boxed_stmt(ast::Stmt(std::move(block))),
        {.span = span,
         .init = b::var_decl_or_expr_var_decl(var_decl(ast::VarDeclKind::Var, std::move(decls))),
         .test = boxed(not_(member(assign(step, call0(id_expr(iterator))), "done")))});
    return labelled(label, std::move(out), span);
  }

  // The span is read now because `binding_stmt` later takes the pattern out of `loop.left`.
  Span left_span = loop.left.is_var_decl()     ? loop.left.as_var_decl()->span
                   : loop.left.is_using_decl() ? loop.left.as_using_decl()->span
                                               : ast::span_of(*loop.left.as_pat());
  // One fresh mark is shared by the five temporaries of this loop. Another loop's `_step` is
  // spelled the same but carries a different context, which keeps nested loops apart.
  SyntaxContext ctxt = SyntaxContext::empty().apply_mark(Mark::make());
  auto temp = [&](std::string_view name) {
    return b::ident(Atom(name), {.span = left_span, .ctxt = ctxt});
  };
  ast::Ident step = temp("_step");
  ast::Ident iterator = temp("_iterator");
  ast::Ident normal = temp("_iteratorNormalCompletion");
  ast::Ident did_err = temp("_didIteratorError");
  ast::Ident err_var = temp("_iteratorError");

  ast::BlockStmt block = body_block(loop.body);
  block.stmts.insert(0, binding_stmt(loop.left, member(id_expr(step), "value"), true));

  // These flags are read in the catch and finally blocks, so they are declared ahead of the whole
  // try statement. Completion starts as true: if obtaining the iterator or the first `next()`
  // throws, there is nothing to close.
  top_level_vars_.push_back(
      b::var_declarator(b::pat_ident(normal), {.init = boxed(bool_lit(true))}));
  top_level_vars_.push_back(
      b::var_declarator(b::pat_ident(did_err), {.init = boxed(bool_lit(false))}));
  top_level_vars_.push_back(
      b::var_declarator(b::pat_ident(err_var), {.init = boxed(b::expr_ident(Atom("undefined")))}));

  // The iterator method is called as a member of the iterated expression, so it receives that
  // value as `this`, and the expression is evaluated only once.
  ast::Expr get_iter = call0(b::expr_member(
      std::move(loop.right),
      b::member_prop_computed(boxed(member(b::expr_ident(Atom("Symbol")), "iterator")))));
  // The declaration below must be `var`: `_iterator` is read again in the finally block, outside
  // the loop's own scope.
  ast::Vec<ast::VarDeclarator> decls;
  decls.push_back(b::var_declarator(b::pat_ident(iterator), {.init = boxed(std::move(get_iter))}));
  decls.push_back(b::var_declarator(b::pat_ident(step)));
  // The test stores `done` in the completion flag. While an element is being processed the flag is
  // false, so a `break`, `return` or throw in the body leaves it false; running out of elements
  // leaves it true. The update clause sets it back to true before the next test, so an error
  // thrown by `next()` itself does not lead to a call of `return`.
  ast::Expr test =
      not_(assign(normal, member(assign(step, call0(member(id_expr(iterator), "next"))), "done")));
  ast::Stmt for_stmt = b::stmt_for(
      boxed_stmt(ast::Stmt(std::move(block))),
      {.span = span,
       .init = b::var_decl_or_expr_var_decl(var_decl(ast::VarDeclKind::Var, std::move(decls))),
       .test = boxed(std::move(test)),
       .update = boxed(assign(normal, bool_lit(true)))});
  // The labels go on the loop inside the try block, not on the try statement, because `continue
  // label` is valid only when the label belongs to a loop.
  for_stmt = labelled(label, std::move(for_stmt), span);

  ast::Ident err = b::ident(Atom("err"));
  ast::Vec<ast::Stmt> handler;
  // The error is stored rather than rethrown here, so that the finally block can close the
  // iterator first.
  handler.push_back(expr_stmt(assign(did_err, bool_lit(true))));
  handler.push_back(expr_stmt(assign(err_var, id_expr(err))));
  ast::Expr ret = member(id_expr(iterator), "return");
  // The completion flag is tested first: if `_iterator` was never assigned, the flag is still true
  // and the member access is skipped. The loose `!=` against null also rules out undefined, so an
  // iterator without a `return` method is left alone.
  ast::Expr close_test = b::expr_bin(ast::BinaryOp::LogicalAnd, boxed(not_(id_expr(normal))),
                                     boxed(b::expr_bin(ast::BinaryOp::NotEq, boxed(ast::clone(ret)),
                                                       boxed(b::expr_lit(b::lit_null())))));
  ast::Stmt close = if_then(std::move(close_test), expr_stmt(call0(std::move(ret))));
  ast::Stmt rethrow = if_then(id_expr(did_err), b::stmt_throw(boxed(id_expr(err_var))));
  // The rethrow sits in the finalizer of the closing call. If the body threw and `return()` throws
  // as well, the throw in the finalizer replaces the second error and the body's error is the one
  // that escapes.
  ast::Stmt inner_try = b::stmt_try(ast::Box<ast::TryStmt>(
      b::try_stmt(block_of(std::move(close)), {.finalizer = block_of(std::move(rethrow))})));
  return b::stmt_try(ast::Box<ast::TryStmt>(
      b::try_stmt(block_of(std::move(for_stmt)),
                  {.handler = b::catch_clause(b::block_stmt({.stmts = std::move(handler)}),
                                              {.param = b::pat_ident(err)}),
                   .finalizer = block_of(std::move(inner_try))})));
}

}  // namespace

ForOf for_of(ForOfConfig config) {
  return ForOf(config);
}

template <class T>
void ForOf::visit_list(ast::Vec<T>& list) {
  utils::visit_list_with_inserts(list, [&](T& item, utils::StmtInserts& inserts) {
    // A separate visitor per item keeps the flags of its loops apart from those of its neighbours,
    // so they can be declared directly before that item. `inserts` collects the new statements
    // while the list is being walked.
    ForOf inner(config_);
    if constexpr (std::is_same_v<T, ast::ModuleItem>) {
      if (item.is_stmt())
        inner.visit_mut_stmt(item.as_stmt());
      else
        inner.visit_mut_module_item(item);
    } else {
      inner.visit_mut_stmt(item);
    }
    if (!inner.top_level_vars_.empty())
      inserts.before.push_back(b::stmt_decl(
          b::decl_var(var_decl(ast::VarDeclKind::Var, std::move(inner.top_level_vars_)))));
  });
}

ast::Stmt ForOf::fold_for_stmt(std::vector<ast::Ident> label, ast::ForOfStmt loop) {
  return fold_for_of(config_, std::move(label), std::move(loop), top_level_vars_);
}

void ForOf::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  visit_list(stmts);
}

void ForOf::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  visit_list(items);
}

void ForOf::visit_mut_stmt(ast::Stmt& s) {
  auto fold = [&](ast::ForOfStmt& loop, std::vector<ast::Ident> labels) {
    // Children are visited before the loop is rewritten. A for-of that is itself the body, without
    // a block, is folded by this same visitor, so its flags join this loop's in `top_level_vars_`.
    visit_mut_for_head(loop.left);
    visit_mut_expr(*loop.right);
    visit_mut_stmt(*loop.body);
    // The loop lives inside `s`, which the caller overwrites with the result, so its contents are
    // moved out and an empty loop is left behind.
    ast::ForOfStmt taken = std::exchange(loop, ast::empty_for_of_stmt());
    return fold_for_stmt(std::move(labels), std::move(taken));
  };
  if (s.is_labeled()) {
    // Every label of the loop stays on it: a `continue` may name any.
    std::vector<ast::Ident> labels;
    if (ast::ForOfStmt* loop = labelled_for_of(s, &labels))
      s = fold(*loop, std::move(labels));
    else
      visit_mut_stmt(*s.as_labeled().body);
  } else if (sync_for_of(s)) {
    s = fold(s.as_for_of(), {});
  } else {
    // A `for await` loop also comes this way: it stays as it is, while its children are still
    // visited.
    ast::VisitMut::visit_mut_stmt(s);
  }
}

void ForOfHooks::leave() {
  Frame& f = frames_.back();
  // Only the outermost statement of a frame places the declaration. In `if (c) for (x of y) f(x);`
  // leaving the loop lowers the depth from 2 to 1 and keeps the flags; leaving the `if` reaches 0
  // and puts them before it. Taking `vars` empties it for the next statement.
  if (--f.depth != 0 || f.vars.empty()) return;
  insert_before(b::stmt_decl(b::decl_var(var_decl(ast::VarDeclKind::Var, ast::take(f.vars)))));
}

// A loop under labels is taken with all of them, at the outermost label's
// exit: a `continue` may name any of them.
void ForOfHooks::enter_stmt(ast::Stmt& s) {
  // This is paired with the decrement in `leave`, which `exit_stmt` runs for every statement,
  // whether or not it was folded.
  ++frames_.back().depth;
  if (!s.is_labeled()) return;
  ast::ForOfStmt* loop = labelled_for_of(s, nullptr);
  if (!loop) return;
  const ast::Stmt* at = &s;
  while (at->is_labeled()) at = &*at->as_labeled().body;
  // An inner label of a chain met already.
  if (!labelled_.empty() && labelled_.back().second == at) return;
  // The entry pairs the outermost label's body with the loop at the chain's end. For `a: b: for
  // (...)` these are the statement `b: ...` and the loop; entering `b` finds the same loop on top
  // and adds nothing.
  labelled_.push_back({s.as_labeled().body.get(), at});
}

void ForOfHooks::exit_stmt(ast::Stmt& s) {
  // For `a: b: for (...)`, the exits of the loop and of `b` fold nothing; only at `a` does the
  // body match the recorded one. Entries for labelled loops nested in the body are popped at their
  // own exits, so the top entry is the right one here.
  if (s.is_labeled() && !labelled_.empty() && labelled_.back().first == s.as_labeled().body.get()) {
    labelled_.pop_back();
    std::vector<ast::Ident> labels;
    ast::ForOfStmt* at = labelled_for_of(s, &labels);
    // The chain is walked again because other changes may have been made since the entry; if no
    // sync for-of is left at its end, this stops with an internal error.
    if (!at) internal_error("a labelled for-of loop changed before its label's exit");
    ast::ForOfStmt loop = std::exchange(*at, ast::empty_for_of_stmt());
    s = fold_for_of(config_, std::move(labels), std::move(loop), frames_.back().vars);
  } else if (sync_for_of(s) && (labelled_.empty() || labelled_.back().second != &s)) {
    ast::ForOfStmt loop = std::exchange(s.as_for_of(), ast::empty_for_of_stmt());
    s = fold_for_of(config_, {}, std::move(loop), frames_.back().vars);
  }
  // This has to come after the fold, which may have just added flags to the frame: at depth 0 they
  // are declared now.
  leave();
}

}  // namespace quarn::compat::es2015
