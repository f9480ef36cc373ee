// The full optimizer's reduction of an expression whose value nobody reads to
// what must still run for its effects: its shapes and usage-aware drops
// around the shared reducer's answers (`droppable`, `typeof_read_has_effects`).
// Conservative where an operator may call user code (`valueOf`, `toString`,
// getters) or a read may throw.
#include "optimizer.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/minifier/util.h"
#include "quarn/ecma/utils/side_effects.h"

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

// A `var` of this function whose only read is the write being dropped, and
// whose every value is a number or undefined: `++` and arithmetic on those
// run no user code.
bool FullOptimizer::dead_numeric_write(const ast::Ident& id) const {
  if (!options_.unused || ctx_.delete_operand || ctx_.inside_with || ctx_.asm_code ||
      data_->top.has_eval_call || data_->top.has_with_stmt || id.sym == "arguments")
    return false;
  auto init = numeric_vars_.find(ast::to_id(id));
  if (init == numeric_vars_.end()) return false;
  const usage_analyzer::VarUsage* u = data_->find(ast::to_id(id));
  if (!u || !u->declared || !u->function_local || u->use_count != 1 || u->exported ||
      u->is_parameter || u->declaration_count != 1 ||
      u->declaration_kind != usage_analyzer::DeclKind::Var ||
      u->assignment_count != (init->second ? 2u : 1u))
    return false;
  // A top-level `var` of a script is a property of the global object.
  if (id.ctxt == top_level_ctxt_) {
    if (!options_.module_ && !options_.top_level() && options_.top_retain.empty()) return false;
    for (const Atom& name : options_.top_retain)
      if (name == id.sym) return false;
  }
  return true;
}

// `typeof` of the name reads it without throwing: a global, or a binding
// that has no temporal dead zone (the shared reducer asks this of declared
// names, and keeps every read inside `with`).
bool FullOptimizer::typeof_read_inert(const ast::Ident& id) const {
  if (ctx_.inside_with || data_->top.has_with_stmt) return false;
  if (id.ctxt == eval_.unresolved_ctxt) return true;
  const usage_analyzer::VarUsage* u = data_->find(ast::to_id(id));
  // A parameter read from a default before its own turn throws.
  return u && u->declared &&
         (u->declaration_kind == usage_analyzer::DeclKind::Var ||
          (u->is_parameter && !ctx_.param_position) || u->is_function_declaration ||
          u->is_catch_parameter);
}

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
    if (ast::UpdateExpr* u = e.get_update();
        u && u->arg->is_ident() && dead_numeric_write(u->arg->as_ident())) {
      e = invalid();
      changed_ = true;
      return;
    }
    if (ast::AssignExpr* a = e.get_assign();
        a && a->op != ast::AssignOp::Assign && a->op != ast::AssignOp::AndAssign &&
        a->op != ast::AssignOp::OrAssign && a->op != ast::AssignOp::NullishAssign &&
        a->left.is_simple() && a->left.as_simple().is_ident()) {
      // The value joins the old one, a number or undefined: a primitive
      // that is no BigInt or symbol converts without calling code or throwing.
      if (utils::converts_quietly(*a->right) &&
          dead_numeric_write(a->left.as_simple().as_ident().id)) {
        Expr right = std::move(*a->right);
        e = std::move(right);
        changed_ = true;
      }
    }
    if (droppable(e)) {
      e = invalid();
      changed_ = true;
      return;
    }
    // The value given a name: the read this assignment counts goes with it.
    if (ast::AssignExpr* a = e.get_assign(); a && a->op == ast::AssignOp::Assign) {
      if (ast::BindingIdent* bi = a->left.is_simple() ? a->left.as_simple().get_ident() : nullptr)
        record_var_for_inlining(bi->id, a->right, true);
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
        if (u.op == ast::UnaryOp::TypeOf) {
          // `typeof` converts nothing; only its operand's read stays.
          if (u.arg->is_ident() && ask_unused_rules([&](const utils::UnusedRules& rules) {
                return utils::typeof_read_has_effects(u.arg->as_ident(), eval_, rules);
              }))
            return;
          Expr arg = std::move(*u.arg);
          e = std::move(arg);
          changed_ = true;
          if (e.is_ident()) {
            e = invalid();
            return;
          }
          drop_unused_value(e);
          return;
        }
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
      case Expr::Kind::Class:
        if (class_definition_inert(*e.as_class().class_)) {
          e = invalid();
          changed_ = true;
        }
        return;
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
