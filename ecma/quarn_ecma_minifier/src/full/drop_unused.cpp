// The full optimizer's reduction of an expression whose value nobody reads to
// what must still run for its effects. Conservative where an operator may
// call user code (`valueOf`, `toString`, getters) or a read may throw.
#include "optimizer.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/minifier/util.h"

namespace quarn::minifier::full {

namespace b = ast::build;
using ast::BinaryOp;
using ast::Expr;

namespace {

Expr invalid() {
  return b::expr_invalid({});
}

// The parts left, in order, as one expression (invalid when none is left).
Expr join(ast::Vec<ast::Box<Expr>> parts, Span span) {
  if (parts.empty()) return invalid();
  if (parts.size() == 1) {
    Expr only = std::move(*parts[0]);
    return only;
  }
  return b::expr_seq({.span = span, .exprs = std::move(parts)});
}

// A computed key whose conversion to a property key runs nothing.
bool plain_lit_key(const Expr& e) {
  return e.is_lit() && (e.as_lit().is_str() || e.as_lit().is_num());
}

bool is_empty_iife(const ast::CallExpr& c) {
  if (!c.args.empty() || !c.callee.is_expr()) return false;
  const Expr& callee = *c.callee.as_expr();
  if (const ast::FnExpr* f = callee.get_fn())
    return f->function->body && f->function->body->stmts.empty() && !f->function->is_generator &&
           !f->function->is_async && f->function->params.empty();
  if (const ast::ArrowExpr* a = callee.get_arrow())
    return a->body->is_block_stmt() && a->body->as_block_stmt().stmts.empty() && !a->is_async &&
           a->params.empty();
  return false;
}

}  // namespace

bool FullOptimizer::calls_empty_fn(const ast::CallExpr& c) const {
  if (!options_.reduce_vars || !options_.side_effects || !c.callee.is_expr()) return false;
  const Expr& callee = *c.callee.as_expr();
  if (!callee.is_ident() || !empty_fns_.contains(ast::to_id(callee.as_ident()))) return false;
  for (const ast::ExprOrSpread& a : c.args)
    if (a.spread) return false;
  const usage_analyzer::VarUsage* u = data_->find(ast::to_id(callee.as_ident()));
  return u && u->is_function_declaration && !u->reassigned && u->declaration_count == 1 &&
         !ctx_.inside_with && !data_->top.has_eval_call && !data_->top.has_with_stmt;
}

void FullOptimizer::drop_unused_value(Expr& e) {
  ast::deep([&] {
    // test ? a : b with one branch free of effects.
    if (ast::CondExpr* c = e.get_cond()) {
      if (droppable(*c->cons)) {
        Span span = c->span;
        e = b::expr_bin(BinaryOp::LogicalOr, std::move(c->test), std::move(c->alt), {.span = span});
        changed_ = true;
      } else if (droppable(*c->alt)) {
        Span span = c->span;
        e = b::expr_bin(BinaryOp::LogicalAnd, std::move(c->test), std::move(c->cons),
                        {.span = span});
        changed_ = true;
      }
    }
    if (droppable(e)) {
      e = invalid();
      changed_ = true;
      return;
    }
    switch (e.kind()) {
      case Expr::Kind::Seq: {
        ast::SeqExpr& s = e.as_seq();
        const std::size_t before = s.exprs.size();
        ast::Vec<ast::Box<Expr>> kept =
            drop_unused_exprs(std::move(s.exprs), [&](Expr& x) { drop_unused_value(x); });
        if (kept.size() != before) changed_ = true;
        e = join(std::move(kept), s.span);
        return;
      }
      case Expr::Kind::Array: {
        ast::ArrayLit& a = e.as_array();
        for (const auto& elem : a.elems)
          if (elem && elem->spread) return;
        ast::Vec<ast::Box<Expr>> kept;
        for (auto& elem : a.elems) {
          if (!elem) continue;
          drop_unused_value(*elem->expr);
          if (!elem->expr->is_invalid()) kept.push_back(std::move(elem->expr));
        }
        changed_ = true;
        e = join(std::move(kept), a.span);
        return;
      }
      case Expr::Kind::Unary: {
        ast::UnaryExpr& u = e.as_unary();
        // `!` and `void` only turn the value; a `!` before a called function
        // keeps the statement from starting with `function`.
        bool iife = u.arg->is_call() && u.arg->as_call().callee.is_expr() &&
                    u.arg->as_call().callee.as_expr()->is_fn();
        if ((u.op == ast::UnaryOp::Bang && !iife) ||
            (u.op == ast::UnaryOp::Void && options_.unused)) {
          Expr arg = std::move(*u.arg);
          e = std::move(arg);
          changed_ = true;
          drop_unused_value(e);
        }
        return;
      }
      case Expr::Kind::Bin: {
        ast::BinExpr& n = e.as_bin();
        if (n.op == BinaryOp::LogicalAnd || n.op == BinaryOp::LogicalOr ||
            n.op == BinaryOp::NullishCoalescing) {
          drop_unused_value(*n.right);
          if (n.right->is_invalid()) {
            Expr left = std::move(*n.left);
            e = std::move(left);
            changed_ = true;
            drop_unused_value(e);
          }
          return;
        }
        // Strict equality converts nothing: only the operands' effects stay.
        if (n.op == BinaryOp::EqEqEq || n.op == BinaryOp::NotEqEq) {
          ast::Vec<ast::Box<Expr>> kept;
          drop_unused_value(*n.left);
          drop_unused_value(*n.right);
          if (!n.left->is_invalid()) kept.push_back(std::move(n.left));
          if (!n.right->is_invalid()) kept.push_back(std::move(n.right));
          changed_ = true;
          e = join(std::move(kept), n.span);
        }
        return;
      }
      case Expr::Kind::Object: {
        // ({a: f(), b}) runs f() and reads b. Objects with accessors or
        // methods, spreads and computed keys other than literals stay whole.
        ast::ObjectLit& o = e.as_object();
        for (const ast::PropOrSpread& p : o.props) {
          if (p.is_spread()) return;
          const ast::Prop& prop = *p.as_prop();
          if (prop.is_shorthand()) continue;
          if (!prop.is_key_value()) return;
          const ast::PropName& key = prop.as_key_value().key;
          if (key.is_computed() && !plain_lit_key(*key.as_computed().expr)) return;
        }
        ast::Vec<ast::Box<Expr>> kept;
        for (ast::PropOrSpread& p : o.props) {
          ast::Prop& prop = *p.as_prop();
          if (prop.is_shorthand()) {
            kept.push_back(b::boxed(Expr(std::move(prop.as_shorthand()))));
          } else if (prop.is_key_value()) {
            ast::Box<Expr>& v = prop.as_key_value().value;
            // A function, class or regular expression stays as it is.
            drop_unused_value(*v);
            if (!v->is_invalid()) kept.push_back(std::move(v));
          }
        }
        changed_ = true;
        e = join(std::move(kept), o.span);
        return;
      }
      case Expr::Kind::Tpl:
        if (e.as_tpl().exprs.empty()) {
          e = invalid();
          changed_ = true;
        }
        return;
      case Expr::Kind::Cond: {
        // Both branches do something: each keeps only that.
        ast::CondExpr& c = e.as_cond();
        for (ast::Box<Expr>* branch : {&c.cons, &c.alt}) {
          Span span = ast::span_of(**branch);
          drop_unused_value(**branch);
          if ((*branch)->is_invalid()) {
            Expr v = b::void_zero();
            v.as_unary().span = span;
            **branch = std::move(v);
          }
        }
        return;
      }
      case Expr::Kind::Call: {
        if (is_empty_iife(e.as_call())) {
          e = invalid();
          changed_ = true;
          return;
        }
        // noop(a(), b)  is  a(), b: only the arguments run.
        ast::CallExpr& c = e.as_call();
        if (!calls_empty_fn(c)) return;
        ast::Vec<ast::Box<Expr>> kept;
        for (ast::ExprOrSpread& a : c.args) {
          drop_unused_value(*a.expr);
          if (!a.expr->is_invalid()) kept.push_back(std::move(a.expr));
        }
        changed_ = true;
        e = join(std::move(kept), c.span);
        return;
      }
      default:
        return;
    }
  });
}

}  // namespace quarn::minifier::full
