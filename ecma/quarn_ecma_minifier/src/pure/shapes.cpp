// Shorter shapes of loops, labeled blocks, call arguments and methods.
#include <absl/container/flat_hash_set.h>

#include "helpers.h"
#include "optimizer.h"
#include "quarn/ecma/utils/finders.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "quarn/ecma/utils/terminates.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::minifier::pure {

namespace {

using utils::is_plain_break;

// `super` or `new.target`: both mean something else inside an arrow.
class SuperOrNewTarget final : public ast::NoTypesVisit {
 public:
  // Set once and never cleared, so one visitor can be run over a body and then over each
  // parameter, with a single test at the end.
  bool found = false;
  void visit_expr(const Expr& e) override {
    if (e.is_super_prop() ||
        (e.is_meta_prop() && e.as_meta_prop().kind == ast::MetaPropKind::NewTarget)) {
      found = true;
      return;
    }
    // The callee of super(...) is not an ordinary expression, so the test above would not meet it.
    if (e.is_call() && e.as_call().callee.is_super()) {
      found = true;
      return;
    }
    ast::NoTypesVisit::visit_expr(e);
  }
  // A nested function has its own new.target and cannot reach the outer super, so it is not
  // entered. Nested arrows are, because they share both with the code around them.
  void visit_function(const ast::Function&) override {}
};

// Whether the test reads a name the statements declare for their block
// alone (`let`, `const`, `using`, classes, functions): moved out of the block
// it would read another binding, or one not made yet.
class BlockNameReader final : public ast::NoTypesVisit {
 public:
  // Only the list's own statements are looked at: names declared in deeper blocks are out of reach
  // for a test that stands directly in this list.
  explicit BlockNameReader(const ast::Vec<ast::Stmt>& stmts) {
    auto add = [&](const ast::Ident& id) { names_.insert(ast::to_id(id)); };
    for (const ast::Stmt& s : stmts) {
      if (!s.is_decl()) continue;
      const ast::Decl& d = s.as_decl();
      if (d.is_fn()) {
        add(d.as_fn().ident);
      } else if (d.is_class()) {
        add(d.as_class().ident);
      } else if (d.is_var() && d.as_var()->kind != ast::VarDeclKind::Var) {
        for (const ast::VarDeclarator& v : d.as_var()->decls)
          utils::for_each_pat_binding_ident(v.name, add);
      } else if (d.is_using()) {
        for (const ast::VarDeclarator& v : d.as_using()->decls)
          utils::for_each_pat_binding_ident(v.name, add);
      }
    }
  }
  // found_ is not reset, so an instance answers for one test only. With no names to look for the
  // walk is skipped.
  bool reads(const Expr& e) {
    if (names_.empty()) return false;
    visit_expr(e);
    return found_;
  }
  void visit_ident(const ast::Ident& id) override {
    if (names_.contains(ast::to_id(id))) found_ = true;
  }

 private:
  absl::flat_hash_set<ast::Id> names_;
  bool found_ = false;
};

}  // namespace

// Turns if (a) x(); else if (b) return; else { y(); } into if (a) x(); else { if (b) return; y();
// }. This holds because the inner branch always leaves: whatever follows it in the block runs only
// when b was false, just as the else did.
void PureOptimizer::else_if_exit_into_block(ast::IfStmt& n) {
  if (!n.alt || !(*n.alt)->is_if()) return;
  ast::IfStmt& inner = (*n.alt)->as_if();
  const ast::Stmt& exit = *inner.cons;
  // A labeled continue is left alone, and so is any branch that could run on into the statements
  // placed after it.
  if (!((exit.is_continue() && !exit.as_continue().label) || exit.is_return())) return;
  if (!inner.alt || !((*inner.alt)->is_block() || (*inner.alt)->is_expr())) return;
  ast::Stmt& z = **inner.alt;
  // Inside the block the exit would see the block's own lexical names.
  if (z.is_block())
    for (const ast::Stmt& st : z.as_block().stmts)
      if (st.is_decl() &&
          !(st.as_decl().is_var() && st.as_decl().as_var()->kind == ast::VarDeclKind::Var))
        return;
  // z lives inside n.alt, so its statements are taken out before n.alt is replaced. A lone
  // expression statement becomes a list of one.
  ast::Vec<ast::Stmt> stmts;
  Span span = ast::span_of(z);
  SyntaxContext ctxt;
  if (z.is_block()) {
    ctxt = z.as_block().ctxt;
    stmts = std::move(z.as_block().stmts);
  } else {
    stmts.push_back(std::move(z));
  }
  // Leading string statements keep their place at the head of the block, and the exit goes in
  // after them: with "a"; f(); the index is 1. They have no effects, so running them before the
  // test changes nothing.
  uint32_t at = 0;
  while (at < stmts.size() && stmts[at].is_expr() && is_str_lit(*stmts[at].as_expr().expr)) ++at;
  stmts.insert(at, b::stmt_if(std::move(inner.test), std::move(inner.cons), {.span = inner.span}));
  *n.alt =
      ast::Box<ast::Stmt>(b::stmt_block({.span = span, .ctxt = ctxt, .stmts = std::move(stmts)}));
  changed_ = true;
}

// Folds a leading break into the loop's test: for (; a;) { if (b) break; f(); } becomes for (; a
// && !b;) { f(); }, and if (b) g(); else break; gives the test b with g() left as the first
// statement. Only the first statement qualifies, because nothing in the round may run before the
// test. A break skips the update expression, and so does a failing test.
void PureOptimizer::break_into_test(ast::ForStmt& n) {
  if (!n.body->is_block() || n.body->as_block().stmts.empty()) return;
  ast::Stmt& s1 = n.body->as_block().stmts[0];
  if (!s1.is_if()) return;
  ast::IfStmt& i = s1.as_if();
  // Either the if has no else and its branch breaks, or its else breaks. The second form has a
  // branch that must survive in the body.
  bool breaks = !i.alt && is_plain_break(*i.cons);
  if (!breaks && !(i.alt && is_plain_break(**i.alt))) return;
  if (BlockNameReader(n.body->as_block().stmts).reads(*i.test)) return;
  Span span = i.span;
  ast::Box<Expr> cond;
  // Held by value, since the if that owns this branch is s1 itself, which is overwritten at the
  // end.
  std::optional<ast::Stmt> keep;
  if (breaks) {
    // The loop goes on while the break's condition is false, so the test is negated in place
    // before it is moved.
    negate_expr(eval_, *i.test, false, false);
    cond = std::move(i.test);
  } else {
    cond = std::move(i.test);
    keep = std::move(*i.cons);
  }
  // The old test stays on the left: the moved condition is evaluated only after it held, as when
  // it stood in the body.
  if (n.test)
    n.test = b::boxed(
        b::expr_bin(BinaryOp::LogicalAnd, std::move(*n.test), std::move(cond), {.span = span}));
  else
    n.test = std::move(cond);
  s1 = keep ? std::move(*keep) : b::stmt_empty({.span = span});
}

// Turns L: { if (a) break L; f(); } into L: if (!a) { f(); }, and L: { if (a) g(); else break L;
// f(); } into L: if (a) { g(); f(); }. The label is kept because the remaining statements may
// still break to it. The caller sets changed_ from the result.
bool PureOptimizer::labeled_block_exit(ast::LabeledStmt& l) {
  if (!l.body->is_block() || l.body->as_block().stmts.empty()) return false;
  auto& stmts = l.body->as_block().stmts;
  if (!stmts[0].is_if()) return false;
  ast::IfStmt& i = stmts[0].as_if();
  // A break without a label would leave an enclosing loop or switch instead of this block, so it
  // does not count.
  auto breaks_label = [&](const ast::Stmt& s) {
    return s.is_break() && s.as_break().label && s.as_break().label->sym == l.label.sym;
  };
  if (!(!i.alt && breaks_label(*i.cons)) && !(i.alt && breaks_label(**i.alt))) return false;
  if (BlockNameReader(stmts).reads(*i.test)) return false;
  ast::Vec<ast::Stmt> rest;
  Span span = i.span;
  ast::Box<Expr> test;
  if (!i.alt && breaks_label(*i.cons)) {
    negate_expr(eval_, *i.test, true, false);
    test = std::move(i.test);
  } else if (i.alt && breaks_label(**i.alt)) {
    test = std::move(i.test);
    // The kept branch goes in first, so it still runs before the statements that followed the if.
    rest.push_back(std::move(*i.cons));
  } else {
    return false;
  }
  // Starts at 1, as statement 0 is the if that was just taken apart. The statements are moved out
  // before l.body, which owns them, is replaced.
  for (uint32_t k = 1; k < stmts.size(); ++k) rest.push_back(std::move(stmts[k]));
  *l.body =
      b::stmt_if(std::move(test), ast::Box<ast::Stmt>(b::stmt_block({.stmts = std::move(rest)})),
                 {.span = span});
  return true;
}

// f(...[a, , b]) becomes f(a, void 0, b): spreading an array literal yields undefined for a hole.
// An element that is itself a spread keeps its mark, so one level is opened per call.
void PureOptimizer::inline_spread_array_args(ast::Vec<ast::ExprOrSpread>& args) {
  bool any = false;
  // Looked for first, so that a list without such an argument is neither rebuilt nor reported as
  // changed.
  for (const auto& a : args) any = any || (a.spread && a.expr->is_array());
  if (!any) return;
  ast::Vec<ast::ExprOrSpread> out;
  for (auto& a : args) {
    if (!(a.spread && a.expr->is_array())) {
      out.push_back(std::move(a));
      continue;
    }
    for (auto& el : a.expr->as_array().elems) {
      if (el)
        out.push_back(std::move(*el));
      else
        out.push_back(b::arg(b::boxed(b::void_zero())));
    }
  }
  args = std::move(out);
  changed_ = true;
}

// Works in both directions: a property holding an arrow with a block body becomes a method, and a
// method that only returns a value becomes an arrow with that expression as its body. The second
// result has no block body, so the first rule does not turn it back. When may_refer is false the
// searches for this, arguments, super and new.target are skipped, so a caller may pass it only if
// there are none.
void PureOptimizer::method_to_arrow(ast::Prop& p, bool may_refer) {
  if (!options_->unsafe_methods && !options_->arrows) return;
  // f: () => { ... } as f() { ... }: a method has its own this, arguments,
  // super and new.target, so only an arrow that reads none of them.
  if (options_->unsafe_methods && p.is_key_value() && p.as_key_value().value->is_arrow()) {
    ast::ArrowExpr& a = p.as_key_value().value->as_arrow();
    if (!a.body->is_block_stmt()) return;
    if (may_refer) {
      if (utils::contains_this_expr(*a.body) || utils::contains_arguments(*a.body)) return;
      SuperOrNewTarget sup;
      sup.visit_block_stmt(a.body->as_block_stmt());
      // Default values are evaluated in the function's own scope too: (x = this.y) => {} reads the
      // outer this and must stay an arrow. What the visitor finds in the last pattern is seen by
      // the test after the loop.
      for (const auto& pat : a.params) {
        if (sup.found || utils::contains_this_expr(pat) || utils::contains_arguments(pat)) return;
        sup.visit_pat(pat);
      }
      if (sup.found) return;
    }
    ast::Vec<ast::Param> params;
    for (auto& pat : a.params) params.push_back(b::param(std::move(pat)));
    ast::Function f = b::function({.params = std::move(params),
                                   .span = a.span,
                                   .ctxt = a.ctxt,
                                   .body = std::move(a.body->as_block_stmt()),
                                   .is_generator = a.is_generator,
                                   .is_async = a.is_async});
    ast::PropName key = std::move(p.as_key_value().key);
    p = b::prop_method(std::move(key), ast::Box<ast::Function>(std::move(f)));
    return;
  }
  if (!p.is_method()) return;
  ast::Function& f = *p.as_method().function;
  // An arrow cannot be a generator, and only a body of one statement can become a single
  // expression.
  if (f.is_generator || !f.body || f.body->stmts.size() != 1) return;
  const ast::Stmt& ret = f.body->stmts[0];
  if (!ret.is_return() || !ret.as_return().arg) return;
  if (may_refer) {
    if (utils::contains_arguments(*f.body) || utils::contains_this_expr(ret)) return;
    SuperOrNewTarget sup;
    sup.visit_block_stmt(*f.body);
    for (const auto& param : f.params) {
      if (sup.found || utils::contains_this_expr(param) || utils::contains_arguments(param)) return;
      sup.visit_param(param);
    }
    if (sup.found) return;
  }
  // f is part of p, so the parameters, the body and the key are all moved out before p is
  // assigned.
  ast::Vec<ast::Pat> params;
  for (auto& param : f.params) params.push_back(std::move(param.pat));
  Span span = f.span;
  bool is_async = f.is_async;
  ast::Box<Expr> body = std::move(*f.body->stmts[0].as_return().arg);
  ast::PropName key = std::move(p.as_method().key);
  Expr arrow =
      b::expr_arrow(ast::Box<ast::BlockStmtOrExpr>(b::block_stmt_or_expr_expr(std::move(body))),
                    {.span = span, .params = std::move(params), .is_async = is_async});
  p = b::prop_key_value(std::move(key), b::boxed(std::move(arrow)));
  changed_ = true;
}

bool PureOptimizer::function_to_arrow(Expr& e) {
  // Arrows came with ES2015 and cannot be called with new, so a function within the callee of a
  // new expression is left alone.
  if (!options_->unsafe_arrows || options_->ecma < EsVersion::Es2015 || new_callee_depth_ > 0)
    return false;
  ast::FnExpr* fn = e.get_fn();
  // A named function expression can refer to itself by its name, which an arrow has no place for.
  if (!fn || fn->ident || fn->function->is_generator || !fn->function->body) return false;
  ast::Function& f = *fn->function;
  // An arrow sees the enclosing function's this, arguments, super and
  // new.target.
  if (utils::contains_this_expr(*f.body) || utils::contains_arguments(*f.body)) return false;
  SuperOrNewTarget sup;
  sup.visit_block_stmt(*f.body);
  // Parameters are held to the same rule as the body. Decorators rule the change out as well,
  // because only the patterns are carried over to the arrow.
  for (const auto& param : f.params) {
    if (utils::contains_this_expr(param) || utils::contains_arguments(param) ||
        !param.decorators.empty())
      return false;
    sup.visit_param(param);
  }
  if (sup.found) return false;
  ast::Vec<ast::Pat> params;
  for (auto& param : f.params) params.push_back(std::move(param.pat));
  Span span = f.span;
  bool is_async = f.is_async;
  ast::BlockStmt body = std::move(*f.body);
  e = b::expr_arrow(ast::Box<ast::BlockStmtOrExpr>(ast::BlockStmtOrExpr(std::move(body))),
                    {.span = span, .params = std::move(params), .is_async = is_async});
  changed_ = true;
  return true;
}

PureOptimizer::Next PureOptimizer::rewrite_function_to_arrow(Expr& e) {
  // The result is not needed: function_to_arrow has set changed_ itself, and the later rewrites go
  // on with whatever e is now.
  function_to_arrow(e);
  return Next::Go;
}

}  // namespace quarn::minifier::pure
