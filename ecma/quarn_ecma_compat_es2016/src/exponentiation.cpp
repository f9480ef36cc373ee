// `**` and `**=` as Math.pow calls.

#include "quarn/ecma/compat/es2016/exponentiation.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/utils/call_temporaries.h"
#include "quarn/ecma/utils/stmt_list.h"

namespace quarn::compat::es2016 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

// Rewrites `**` and `**=` bottom-up into `Math.pow` calls. Where an assignment target needs
// temporaries, the expression visitor queues their declarators in `vars_` and puts the storing
// steps before the assignment in a sequence. The nearest enclosing scope then empties that queue:
// a statement list inserts a `var` before the current item, an arrow declares them in its body,
// and a parameter default gets a scope of its own. Each of these saves and restores the queue, so
// nested functions do not mix their temporaries with those of the statement around them.
ast::Expr mk_call(Span span, ast::Box<ast::Expr> base, ast::Box<ast::Expr> exponent) {
  ast::Expr callee = b::expr_member(boxed(b::expr_ident(Atom("Math"), {.span = span})),
                                    b::member_prop_ident(Atom("pow"), {.span = span}));
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(b::expr_or_spread(std::move(base)));
  args.push_back(b::expr_or_spread(std::move(exponent)));
  return b::expr_call(b::callee_expr(boxed(std::move(callee))),
                      {.span = span, .args = std::move(args)});
}

// Literal keys and `this` read the same wherever they are evaluated again.
bool stable(const ast::Expr& e) {
  // A plain name does not count, so `o.x **= 2` stores `o` first: `ref = o, ref.x =
  // Math.pow(ref.x, 2)`.
  return e.is_lit() || e.is_this();
}

ast::Expr assign_to(const ast::Ident& id, ast::Box<ast::Expr> value) {
  return b::expr_assign(ast::AssignOp::Assign,
                        b::assign_target_simple(b::simple_assign_target_ident(id)),
                        std::move(value));
}

// Math.pow refuses BigInt values; every engine with BigInt literals has the
// operator, so an operation on a literal one stays as written.
bool is_big_int_literal(const ast::Expr& e) {
  const ast::Expr& inner = ast::unwrap_parens(e);
  if (inner.is_lit()) return inner.as_lit().is_big_int();
  // Recurses under the minus, so `-2n` and `-(2n)` are both recognised.
  if (const ast::UnaryExpr* u = inner.get_unary(); u && u->op == ast::UnaryOp::Minus)
    return is_big_int_literal(*u->arg);
  return false;
}

}  // namespace

Exponentiation exponentiation() {
  return Exponentiation();
}

void Exponentiation::visit_mut_expr(ast::Expr& e) {
  // Children go first, so in `a ** b ** c` the right operand is already a call when the outer one
  // is built: `Math.pow(a, Math.pow(b, c))`.
  ast::VisitMut::visit_mut_expr(e);
  if (ast::BinExpr* bin = e.get_bin(); bin && bin->op == ast::BinaryOp::Exp) {
    if (is_big_int_literal(*bin->left) || is_big_int_literal(*bin->right)) return;
    // Copied out first, because `bin` points into `e`, which the next line overwrites.
    Span span = bin->span;
    e = mk_call(span, ast::take(bin->left), ast::take(bin->right));
    return;
  }
  ast::AssignExpr* a = e.get_assign();
  if (!a || a->op != ast::AssignOp::ExpAssign || is_big_int_literal(*a->right)) return;
  a->op = ast::AssignOp::Assign;
  if (!a->left.is_simple()) return;  // a pattern: a syntax error upstream

  // A temporary that holds a part of the target from the moment the
  // assignment runs; declared before the statement.
  ast::Vec<ast::Box<ast::Expr>> steps;
  auto temp = [&](ast::Box<ast::Expr>& part, Span span) {
    // The fresh mark keeps this `ref` apart from a user variable of the same name and from other
    // temporaries.
    ast::Ident t = b::ident(
        Atom("ref"), {.span = span, .ctxt = SyntaxContext::empty().apply_mark(Mark::make())});
    vars_.push_back(b::var_declarator(b::pat_ident(t)));
    steps.push_back(boxed(assign_to(t, ast::take(part))));
    part = boxed(ast::Expr(t));
  };

  ast::SimpleAssignTarget& target = a->left.as_simple();
  // Parentheses and type wrappers around a target change nothing it refers to.
  for (;;) {
    // Each turn removes one layer, so `((a.b)) **= 2` takes two turns to reach the member.
    ast::Box<ast::Expr> inner;
    if (ast::ParenExpr* p = target.get_paren())
      inner = ast::take(p->expr);
    else if (ast::TsAsExpr* t = target.get_ts_as())
      inner = ast::take(t->expr);
    else if (ast::TsNonNullExpr* t = target.get_ts_non_null())
      inner = ast::take(t->expr);
    else if (ast::TsSatisfiesExpr* t = target.get_ts_satisfies())
      inner = ast::take(t->expr);
    else if (ast::TsTypeAssertion* t = target.get_ts_type_assertion())
      inner = ast::take(t->expr);
    else
      break;
    auto converted = ast::simple_assign_target_from_expr(std::move(inner));
    if (!converted.is_ok()) {
      // Not a reference after all: keep the shape, the engine reports it.
      a->right = boxed(mk_call(a->span, std::move(converted).error(), ast::take(a->right)));
      return;
    }
    target = std::move(converted).value();
  }

  ast::Box<ast::Expr> read;
  if (target.is_ident()) {
    read = boxed(ast::Expr(target.as_ident().id));
  } else if (ast::MemberExpr* m = target.get_member()) {
    // Object before key, the order in which the language evaluates them: `o[k()] **= 2` stores
    // `o`, then `k()`.
    if (!stable(*m->obj)) temp(m->obj, ast::span_of(m->obj));
    if (ast::ComputedPropName* c = m->prop.get_computed(); c && !stable(*c->expr))
      temp(c->expr, c->span);
    // Cloned only after the parts were replaced, so the read uses the temporaries; an earlier
    // clone would evaluate the object and key a second time.
    read = boxed(ast::Expr(ast::clone(*m)));
  } else if (ast::SuperPropExpr* s = target.get_super_prop()) {
    if (ast::ComputedPropName* c = s->prop.get_computed(); c && !stable(*c->expr))
      temp(c->expr, c->span);
    read = boxed(ast::Expr(ast::clone(*s)));
  } else {
    read = ast::expr_from_simple_assign_target(ast::clone(target));
  }
  a->right = boxed(mk_call(a->span, std::move(read), ast::take(a->right)));
  if (steps.empty()) return;
  // The assignment comes last because a sequence yields its last value, which keeps the result of
  // the whole expression. `a` and `target` point into `e` and must not be used after this move.
  steps.push_back(boxed(std::move(e)));
  e = b::expr_seq({.exprs = std::move(steps)});
}

void Exponentiation::visit_mut_arrow_expr(ast::ArrowExpr& a) {
  // The parameters' own temporaries stay outside: the body's declarations
  // are not visible to the parameter list.
  {
    ScopedAssign params(in_params_, true);
    for (ast::Pat& p : a.params) visit_mut_pat(p);
  }
  ScopedAssign body(in_params_, false);
  // Starts an empty queue for the body and restores the outer one on return. A block body has
  // already declared its temporaries through its statement list, so only an expression body leaves
  // some here.
  ScopedAssign taken(vars_, {});
  visit_mut_block_stmt_or_expr(*a.body);
  utils::declare_in_arrow_body(a, ast::take(vars_));
}

void Exponentiation::visit_mut_param(ast::Param& p) {
  ScopedAssign params(in_params_, true);
  ast::VisitMut::visit_mut_param(p);
}

void Exponentiation::visit_mut_assign_pat(ast::AssignPat& p) {
  // Outside parameters, as in `var { a: b = o.x **= 2 } = p`, the enclosing statement can hold the
  // temporaries.
  if (!in_params_) return ast::VisitMut::visit_mut_assign_pat(p);
  // Visited before the queue is swapped, so only the temporaries of the default value end up in
  // its own scope.
  visit_mut_pat(*p.left);
  ScopedAssign taken(vars_, {});
  visit_mut_expr(*p.right);
  p.right = utils::call_with_own_vars(ast::take(p.right), ast::take(vars_));
}

void Exponentiation::visit_mut_assign_pat_prop(ast::AssignPatProp& p) {
  // A shorthand property such as `{ a }` has no default, so `value` may be null.
  if (!in_params_ || !p.value) return ast::VisitMut::visit_mut_assign_pat_prop(p);
  ScopedAssign taken(vars_, {});
  visit_mut_expr(**p.value);
  *p.value = utils::call_with_own_vars(ast::take(*p.value), ast::take(vars_));
}

template <class T>
void Exponentiation::visit_list(ast::Vec<T>& list) {
  utils::visit_list_with_inserts(list, [&](T& item, utils::StmtInserts& inserts) {
    // Set aside so that a list nested in an expression, such as a function body, does not declare
    // the temporaries of the outer statement.
    ast::Vec<ast::VarDeclarator> saved = ast::take(vars_);
    utils::visit_item(*this, item);
    if (!vars_.empty())
      inserts.before.push_back(b::stmt_decl(b::decl_var(ast::Box<ast::VarDecl>(
          b::var_decl(ast::VarDeclKind::Var, {.decls = ast::take(vars_)})))));
    vars_ = std::move(saved);
  });
}

void Exponentiation::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  // A function body inside a parameter default is a statement list again, so its patterns can use
  // the ordinary `var`.
  ScopedAssign body(in_params_, false);
  visit_list(stmts);
}

void Exponentiation::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  visit_list(items);
}

}  // namespace quarn::compat::es2016
