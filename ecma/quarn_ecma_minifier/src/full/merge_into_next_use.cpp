// The full optimizer's moving of a value into its only read when that read
// is the next thing of interest to run: `var a = f(); return g(a)` becomes
// `return g(f())` when `g` is a local name; declarations and expressions
// that only read such names may stand between.
//
// What runs between the declaration and the read must neither see nor be
// seen by the value: only reads of local names that no other function and
// no assignment of the value can change, literals, and operators that run
// no user code before the read. Branches, member reads and calls stop the
// search, as does anything the value assigns, unless the value itself runs
// no code and reads only such names.
#include "optimizer.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/minifier/util.h"
#include "quarn/ecma/utils/assign_op.h"
#include "quarn/ecma/utils/ident_visitors.h"

namespace quarn::minifier::full {

using ast::Expr;
using ast::Stmt;

namespace {

enum class Walk : uint8_t { Go, Found, Stop };

// Whether an expression writes a name (outside nested functions, whose
// writes make the names they write unsafe to read past anyway).
struct Writes final : ast::Visit {
  bool found = false;
  void visit_assign_expr(const ast::AssignExpr&) override { found = true; }
  void visit_update_expr(const ast::UpdateExpr&) override { found = true; }
  void visit_function(const ast::Function&) override {}
  void visit_arrow_expr(const ast::ArrowExpr&) override {}
  void visit_class(const ast::Class&) override {}
};

// Whether an expression runs no code of the program's: no call, no
// property read, no conversion of a value that may be an object (whose
// `valueOf` a call between could change).
bool runs_no_code(const Expr& e) {
  switch (e.kind()) {
    case Expr::Kind::Lit:
    case Expr::Kind::Ident:
    case Expr::Kind::This:
      return true;
    case Expr::Kind::Paren:
      return runs_no_code(*e.as_paren().expr);
    case Expr::Kind::Unary: {
      const ast::UnaryExpr& u = e.as_unary();
      if (u.op == ast::UnaryOp::Bang || u.op == ast::UnaryOp::TypeOf || u.op == ast::UnaryOp::Void)
        return runs_no_code(*u.arg);
      return u.op != ast::UnaryOp::Delete && u.arg->is_lit();
    }
    case Expr::Kind::Bin: {
      const ast::BinExpr& b = e.as_bin();
      bool plain = b.op == ast::BinaryOp::EqEqEq || b.op == ast::BinaryOp::NotEqEq ||
                   b.op == ast::BinaryOp::LogicalAnd || b.op == ast::BinaryOp::LogicalOr ||
                   b.op == ast::BinaryOp::NullishCoalescing;
      if (plain) return runs_no_code(*b.left) && runs_no_code(*b.right);
      return b.left->is_lit() && b.right->is_lit() && b.op != ast::BinaryOp::In &&
             b.op != ast::BinaryOp::InstanceOf;
    }
    case Expr::Kind::Cond: {
      const ast::CondExpr& c = e.as_cond();
      return runs_no_code(*c.test) && runs_no_code(*c.cons) && runs_no_code(*c.alt);
    }
    case Expr::Kind::Seq:
      for (const auto& x : e.as_seq().exprs)
        if (!runs_no_code(*x)) return false;
      return true;
    case Expr::Kind::Array:
      for (const auto& elem : e.as_array().elems)
        if (elem && (elem->spread || !runs_no_code(*elem->expr))) return false;
      return true;
    case Expr::Kind::Object:
      for (const ast::PropOrSpread& p : e.as_object().props) {
        if (!p.is_prop()) return false;
        const ast::Prop& prop = *p.as_prop();
        if (prop.is_shorthand()) continue;
        if (!prop.is_key_value() || prop.as_key_value().key.is_computed() ||
            !runs_no_code(*prop.as_key_value().value))
          return false;
      }
      return true;
    default:
      return false;
  }
}

struct Count final : ast::Visit {
  ast::Id id;
  uint32_t n = 0;
  void visit_ident(const ast::Ident& i) override { n += i.sym == id.sym && i.ctxt == id.ctxt; }
};

class NextUse {
 public:
  NextUse(const usage_analyzer::ProgramData& data, const absl::flat_hash_set<ast::Id>& in_cases,
          ast::Id id, SyntaxContext unresolved, bool parameters_aliased)
      : data_(data),
        in_cases_(in_cases),
        id_(std::move(id)),
        unresolved_(unresolved),
        parameters_aliased_(parameters_aliased) {}

  Expr* slot = nullptr;
  bool callee = false;
  // The read found is the operand of `typeof`, which reads an undeclared
  // name without throwing.
  bool typeof_operand = false;
  // The value runs no code, changes nothing and reads only names that
  // nothing between can write (assignments still stop the search, and no
  // other function writes them): running it later or not at all shows the
  // same, so it may pass member reads, calls and branches.
  bool insensitive = false;

  // The names the value reads.
  absl::flat_hash_set<ast::Id> value_names;

  bool value_insensitive(const Expr& v) {
    struct Names final : ast::Visit {
      NextUse* use;
      bool ok = true;
      void visit_ident(const ast::Ident& i) override {
        ok &= use->safe_name(i);
        use->value_names.insert(ast::to_id(i));
      }
      void visit_function(const ast::Function&) override { ok = false; }
      void visit_arrow_expr(const ast::ArrowExpr&) override { ok = false; }
      void visit_class(const ast::Class&) override { ok = false; }
    } names;
    names.use = this;
    names.visit_expr(v);
    return names.ok;
  }

  Walk pass(Expr& e) { return expr(e); }

  Walk stmt(Stmt& s) {
    if (ast::ExprStmt* e = s.get_expr()) return expr(*e->expr);
    if (ast::ReturnStmt* r = s.get_return()) return r->arg ? expr(**r->arg) : Walk::Stop;
    if (ast::ThrowStmt* t = s.get_throw()) return expr(*t->arg);
    if (ast::IfStmt* i = s.get_if()) return stop_unless_found(expr(*i->test));
    if (ast::SwitchStmt* w = s.get_switch()) return stop_unless_found(expr(*w->discriminant));
    if (s.is_decl() && s.as_decl().is_var()) {
      for (ast::VarDeclarator& d : s.as_decl().as_var()->decls) {
        if (d.init) {
          Walk w = expr(**d.init);
          if (w != Walk::Go) return w;
        }
        if (!d.name.is_ident()) return Walk::Stop;
        // A name declared again is written here.
        if (d.init && value_names.contains(ast::to_id(d.name.as_ident().id))) return Walk::Stop;
        // The value would run after this binding is written: one it may
        // read (it comes first) stops the search.
        const usage_analyzer::VarUsage* u = data_.find(ast::to_id(d.name.as_ident().id));
        if (!u || u->used_before_declaration) return Walk::Stop;
      }
      return Walk::Go;
    }
    return Walk::Stop;
  }

 private:
  static Walk stop_unless_found(Walk w) { return w == Walk::Found ? w : Walk::Stop; }

  bool safe_name(const ast::Ident& i) const {
    if (i.ctxt == unresolved_ || in_cases_.contains(ast::to_id(i))) return false;
    const usage_analyzer::VarUsage* u = data_.find(ast::to_id(i));
    return u && u->declared && !u->used_in_other_function && !u->recursive_use &&
           !u->used_before_declaration && !(u->is_parameter && parameters_aliased_);
  }

  Walk expr(Expr& e) {
    switch (e.kind()) {
      case Expr::Kind::Ident: {
        const ast::Ident& i = e.as_ident();
        if (i.sym == id_.sym && i.ctxt == id_.ctxt) {
          slot = &e;
          return Walk::Found;
        }
        return insensitive || safe_name(i) ? Walk::Go : Walk::Stop;
      }
      case Expr::Kind::Lit:
      case Expr::Kind::This:
        return Walk::Go;
      // Making a function runs none of it, and the name is read in no
      // other function.
      case Expr::Kind::Fn:
      case Expr::Kind::Arrow:
        return Walk::Go;
      case Expr::Kind::Paren:
        return expr(*e.as_paren().expr);
      case Expr::Kind::Unary: {
        ast::UnaryExpr& u = e.as_unary();
        if (u.op == ast::UnaryOp::Delete) return Walk::Stop;
        Walk w = expr(*u.arg);
        if (w == Walk::Found && slot == &*u.arg && u.op == ast::UnaryOp::TypeOf)
          typeof_operand = true;
        if (w != Walk::Go) return w;
        // The conversions of the others may run user code.
        bool plain = insensitive || u.op == ast::UnaryOp::Bang || u.op == ast::UnaryOp::TypeOf ||
                     u.op == ast::UnaryOp::Void;
        return plain ? Walk::Go : Walk::Stop;
      }
      case Expr::Kind::Bin: {
        ast::BinExpr& b = e.as_bin();
        Walk w = expr(*b.left);
        if (w != Walk::Go) return w;
        if (!insensitive &&
            (b.op == ast::BinaryOp::LogicalAnd || b.op == ast::BinaryOp::LogicalOr ||
             b.op == ast::BinaryOp::NullishCoalescing))
          return Walk::Stop;
        w = expr(*b.right);
        if (w != Walk::Go) return w;
        return insensitive || b.op == ast::BinaryOp::EqEqEq || b.op == ast::BinaryOp::NotEqEq
                   ? Walk::Go
                   : Walk::Stop;
      }
      case Expr::Kind::Assign: {
        ast::AssignExpr& a = e.as_assign();
        if (!a.left.is_simple()) return Walk::Stop;
        ast::SimpleAssignTarget& t = a.left.as_simple();
        // `x += v` reads x, then v, then runs the operator; the logical
        // forms may not run v at all.
        if (a.op == ast::AssignOp::AndAssign || a.op == ast::AssignOp::OrAssign ||
            a.op == ast::AssignOp::NullishAssign)
          return Walk::Stop;
        if (a.op != ast::AssignOp::Assign && !t.is_ident()) return Walk::Stop;
        if (t.is_ident()) {
          if (!safe_name(t.as_ident().id)) return Walk::Stop;
        } else if (t.is_member()) {
          ast::MemberExpr& m = t.as_member();
          if (!m.obj->is_ident() || !safe_name(m.obj->as_ident()) || m.prop.is_computed())
            return Walk::Stop;
        } else {
          return Walk::Stop;
        }
        return stop_unless_found(expr(*a.right));
      }
      case Expr::Kind::Member: {
        ast::MemberExpr& m = e.as_member();
        Walk w = expr(*m.obj);
        if (w != Walk::Go || !insensitive) return stop_unless_found(w);
        if (m.prop.is_computed()) return expr(*m.prop.as_computed().expr);
        return Walk::Go;
      }
      case Expr::Kind::Call: {
        ast::CallExpr& c = e.as_call();
        if (!c.callee.is_expr()) return Walk::Stop;
        Expr& callee_expr = *c.callee.as_expr();
        Walk w = expr(callee_expr);
        if (w == Walk::Found && slot == &callee_expr) callee = true;
        if (w != Walk::Go || !(callee_expr.is_ident() || insensitive)) return stop_unless_found(w);
        w = args(c.args);
        return insensitive ? w : stop_unless_found(w);
      }
      case Expr::Kind::New: {
        ast::NewExpr& n = e.as_new();
        Walk w = expr(*n.callee);
        if (w != Walk::Go || !(n.callee->is_ident() || insensitive) || !n.args)
          return stop_unless_found(w);
        w = args(*n.args);
        return insensitive ? w : stop_unless_found(w);
      }
      case Expr::Kind::Array: {
        for (auto& elem : e.as_array().elems) {
          if (!elem) continue;
          if (elem->spread) return Walk::Stop;
          Walk w = expr(*elem->expr);
          if (w != Walk::Go) return w;
        }
        return Walk::Go;
      }
      case Expr::Kind::Object: {
        // Values in order; a computed key converts, a spread reads
        // properties, which may run user code.
        for (ast::PropOrSpread& p : e.as_object().props) {
          if (!p.is_prop()) return Walk::Stop;
          ast::Prop& prop = *p.as_prop();
          if (prop.is_shorthand()) {
            ast::Ident& i = prop.as_shorthand();
            if (i.sym == id_.sym && i.ctxt == id_.ctxt) {
              // `{a}` is `{a: a}`, whose value takes the read.
              Atom key = i.sym;
              Span span = i.span;
              ast::Box<Expr> read = ast::build::boxed(Expr(std::move(i)));
              prop = ast::build::prop_key_value(ast::build::prop_name_ident(key, {.span = span}),
                                                std::move(read));
              slot = &*prop.as_key_value().value;
              return Walk::Found;
            }
            if (!safe_name(i)) return Walk::Stop;
            continue;
          }
          if (!prop.is_key_value() || prop.as_key_value().key.is_computed()) return Walk::Stop;
          Walk w = expr(*prop.as_key_value().value);
          if (w != Walk::Go) return w;
        }
        return Walk::Go;
      }
      case Expr::Kind::Tpl: {
        // Each part converts to a string before the next runs.
        ast::Tpl& t = e.as_tpl();
        return t.exprs.empty() ? Walk::Go : stop_unless_found(expr(*t.exprs[0]));
      }
      case Expr::Kind::Cond: {
        ast::CondExpr& c = e.as_cond();
        Walk w = expr(*c.test);
        if (w != Walk::Go || !insensitive) return stop_unless_found(w);
        w = expr(*c.cons);
        return w == Walk::Go ? expr(*c.alt) : w;
      }
      case Expr::Kind::Seq: {
        for (auto& x : e.as_seq().exprs) {
          Walk w = expr(*x);
          if (w != Walk::Go) return w;
        }
        return Walk::Go;
      }
      case Expr::Kind::Await:
        return stop_unless_found(expr(*e.as_await().arg));
      default:
        return Walk::Stop;
    }
  }

  Walk args(ast::Vec<ast::ExprOrSpread>& list) {
    for (ast::ExprOrSpread& a : list) {
      if (a.spread) return Walk::Stop;
      Walk w = expr(*a.expr);
      if (w != Walk::Go) return w;
    }
    return Walk::Go;
  }

  const usage_analyzer::ProgramData& data_;
  const absl::flat_hash_set<ast::Id>& in_cases_;
  ast::Id id_;
  SyntaxContext unresolved_;
  bool parameters_aliased_;
};

}  // namespace

// `var a = 1; var a = 2;` declares `a` once and gives it 2 last: the first
// value only runs, first, in the second declarator (`var a = (1, 2)`), and
// `var a = f(); var a;` is `var a = f()`. Between the two, declarators of
// other names may stand when they do not read `a` and nothing runs out of
// order: the moved value and theirs run no code.
template <class Item>
void FullOptimizer::merge_same_name_declarators(ast::Vec<Item>& items) {
  if (!options_.unused || options_.sequences == 0 || ctx_.asm_code) return;
  std::vector<ast::VarDeclarator*> run;
  // In a long run, the declarators of each name still ahead: a name declared
  // once more nowhere is not scanned for (long lists stay linear).
  absl::flat_hash_map<ast::Id, uint32_t> ahead;
  auto merge_run = [&] {
    const bool counted = run.size() > 16;
    if (counted) {
      ahead.clear();
      for (const ast::VarDeclarator* d : run)
        if (d->name.is_ident()) ++ahead[ast::to_id(d->name.as_ident().id)];
    }
    for (uint32_t i = 0; i + 1 < run.size(); ++i) {
      ast::VarDeclarator& a = *run[i];
      if (!a.name.is_ident()) continue;
      const ast::Id id = ast::to_id(a.name.as_ident().id);
      if (counted && --ahead[id] == 0) continue;
      if (id.sym == "arguments") continue;
      const bool a_moves =
          !a.init || (!ctx_.inside_try && runs_no_code(**a.init) && pure(**a.init));
      for (uint32_t j = i + 1; j < run.size(); ++j) {
        ast::VarDeclarator& d = *run[j];
        if (d.name.is_invalid()) continue;
        if (d.name.is_ident() && ast::to_id(d.name.as_ident().id) == id) {
          if (d.init && utils::ident_is_used(**d.init, id)) break;
          if (a.init) {
            if (d.init) {
              ast::Vec<ast::Box<Expr>> exprs;
              exprs.push_back(std::move(*a.init));
              if (ast::SeqExpr* seq = (*d.init)->get_seq()) {
                for (ast::Box<Expr>& x : seq->exprs) exprs.push_back(std::move(x));
                seq->exprs = std::move(exprs);
              } else {
                exprs.push_back(std::move(*d.init));
                d.init = ast::build::boxed(ast::build::expr_seq({.exprs = std::move(exprs)}));
              }
            } else {
              d.init = std::move(a.init);
            }
            a.init = {};
          }
          a.name = ast::build::pat_invalid({});
          changed_ = true;
          break;
        }
        // A declarator without a value runs nothing.
        if (!d.init) continue;
        if (!a_moves || !d.name.is_ident() || utils::ident_is_used(**d.init, id) ||
            !runs_no_code(**d.init) || !pure(**d.init))
          break;
      }
    }
    run.clear();
  };
  for (Item& item : items) {
    Stmt* s = stmt_of(item);
    if (s && s->is_decl() && s->as_decl().is_var() &&
        s->as_decl().as_var()->kind == ast::VarDeclKind::Var) {
      for (ast::VarDeclarator& d : s->as_decl().as_var()->decls) run.push_back(&d);
      continue;
    }
    merge_run();
  }
  merge_run();
  for (Item& item : items) {
    Stmt* s = stmt_of(item);
    if (!s || !s->is_decl() || !s->as_decl().is_var()) continue;
    ast::VarDecl& decl = *s->as_decl().as_var();
    uint32_t w = 0;
    for (uint32_t r = 0; r < decl.decls.size(); ++r) {
      if (decl.decls[r].name.is_invalid()) continue;
      if (w != r) decl.decls[w] = std::move(decl.decls[r]);
      ++w;
    }
    if (w == decl.decls.size()) continue;
    decl.decls.truncate(w);
    if (w == 0) *s = ast::build::stmt_empty({.span = decl.span});
  }
}

template <class Item>
void FullOptimizer::merge_runs_across_statements(ast::Vec<Item>& items, bool) {
  drop_copied_declarators(items);
  merge_same_name_declarators(items);
  merge_assignments_across_statements(items);
  if (!options_.collapse_vars || ctx_.asm_code) return;
  if (data_->top.has_eval_call || data_->top.has_with_stmt) return;
  for (uint32_t i = 0; i + 1 < items.size(); ++i) {
    Stmt* s = stmt_of(items[i]);
    Stmt* next = stmt_of(items[i + 1]);
    if (!s || !next || !s->is_decl() || !s->as_decl().is_var()) continue;
    ast::VarDecl& decl = *s->as_decl().as_var();
    if (decl.decls.empty()) continue;
    ast::VarDeclarator& d = decl.decls.back();
    if (!d.name.is_ident() || !d.init) continue;
    const ast::Ident& id = d.name.as_ident().id;
    const usage_analyzer::VarUsage* u = data_->find(ast::to_id(id));
    if (!u || u->declaration_count != 1 || u->assignment_count != 1 || u->reference_count != 1 ||
        u->reassigned || u->used_in_other_function || u->recursive_use ||
        u->used_before_declaration || u->is_parameter || u->is_catch_parameter ||
        u->is_for_head_declaration || u->exported)
      continue;
    if (id.sym == "arguments" || alias_targets_.contains(ast::to_id(id))) continue;
    if (id.ctxt == top_level_ctxt_) {
      if (!options_.module_ && !options_.top_level() && options_.top_retain.empty()) continue;
      bool retained = false;
      for (const Atom& name : options_.top_retain) retained |= name == id.sym;
      if (retained) continue;
    }
    Expr& value = **d.init;
    // A function or class takes its name from the binding.
    if (value.is_fn() || value.is_arrow() || value.is_class()) continue;
    Writes writes;
    writes.visit_expr(value);
    if (writes.found) continue;
    // Past declarations and expressions that only read safe names, to the
    // statement holding the read.
    NextUse use(*data_, case_lexical_names_, ast::to_id(id), eval_.unresolved_ctxt,
                parameters_aliased_);
    bool names_safe = use.value_insensitive(value);
    use.insensitive = names_safe && runs_no_code(value) && pure(value);
    Walk walk = Walk::Go;
    for (uint32_t j = i + 1; j < items.size() && walk == Walk::Go; ++j) {
      next = stmt_of(items[j]);
      if (!next) break;
      if (!use.insensitive || !settled_seq_passes(*next, ast::to_id(id))) walk = use.stmt(*next);
    }
    if (walk != Walk::Found) continue;
    Count count;
    count.id = ast::to_id(id);
    count.visit_stmt(*next);
    if (count.n != 1) continue;
    // A method read keeps its `this` only where it is called.
    if (use.callee && !(value.is_ident() || value.is_call() || value.is_lit() || value.is_cond() ||
                        value.is_seq() || value.is_bin() || value.is_unary()))
      continue;
    // `var c = x; typeof c` throws for an undeclared `x`; `typeof x` does not.
    if (use.typeof_operand && value.is_ident() && value.as_ident().ctxt == eval_.unresolved_ctxt)
      continue;
    // `var c = eval; c(x)` stays an indirect eval.
    forget_settled_seq_in(*next);
    replace_single_use(*use.slot, ast::to_id(id), ast::build::boxed(std::move(value)));
    decl.decls.pop_back();
    changed_ = true;
    // The declarator before it is last now, and may move too.
    if (!decl.decls.empty()) {
      --i;
      continue;
    }
    *s = ast::build::stmt_empty({.span = decl.span});
  }
}

// Whether the search above, for a value that runs no code, goes past `e`
// whatever name it looks for but those of `names`, which takes the names
// `e` reads (a shorthand property's read depends on the name).
bool FullOptimizer::search_passes(Expr& e, absl::flat_hash_set<ast::Id>& names) {
  struct Names final : ast::Visit {
    absl::flat_hash_set<ast::Id>* names;
    bool shorthand = false;
    void visit_ident(const ast::Ident& i) override { names->insert(ast::to_id(i)); }
    void visit_prop(const ast::Prop& p) override {
      shorthand |= p.is_shorthand();
      ast::Visit::visit_prop(p);
    }
    void visit_function(const ast::Function&) override {}
    void visit_arrow_expr(const ast::ArrowExpr&) override {}
  } found;
  found.names = &names;
  found.visit_expr(e);
  if (found.shorthand) return false;
  NextUse use(*data_, case_lexical_names_, ast::Id{}, eval_.unresolved_ctxt, parameters_aliased_);
  use.insensitive = true;
  return use.pass(e) == Walk::Go;
}

// Whether `s` is the settled sequence's statement and the search passes it.
bool FullOptimizer::settled_seq_passes(const Stmt& s, const ast::Id& id) const {
  if (!settled_seq_ || !settled_seq_->passes || !s.is_expr() || !s.as_expr().expr->is_seq())
    return false;
  const ast::Vec<ast::Box<Expr>>& exprs = s.as_expr().expr->as_seq().exprs;
  return exprs.size() == settled_seq_->count && &*exprs[0] == settled_seq_->first &&
         &*exprs.back() == settled_seq_->last && !settled_seq_->names.contains(id);
}

template void FullOptimizer::merge_runs_across_statements(ast::Vec<Stmt>&, bool);
template void FullOptimizer::merge_runs_across_statements(ast::Vec<ast::ModuleItem>&, bool);

// ---- assignments and updates merged into what runs next

namespace {

// The only read of a name in an expression, when it always runs and all
// that runs before it in the expression only reads names nobody else can
// see, literals, or makes functions: moving a value to that read then
// changes nothing anyone could see.
class FirstRead {
 public:
  FirstRead(ast::Id id, std::function<bool(const ast::Ident&)> inert)
      : id_(std::move(id)), inert_(std::move(inert)) {}
  Expr* slot = nullptr;

  Walk expr(Expr& e) {
    switch (e.kind()) {
      case Expr::Kind::Ident: {
        const ast::Ident& i = e.as_ident();
        if (i.sym == id_.sym && i.ctxt == id_.ctxt) {
          slot = &e;
          return Walk::Found;
        }
        return inert_(i) ? Walk::Go : Walk::Stop;
      }
      case Expr::Kind::Lit:
      case Expr::Kind::This:
        return Walk::Go;
      case Expr::Kind::Fn:
      case Expr::Kind::Arrow: {
        Count c;
        c.id = id_;
        c.visit_expr(e);
        return c.n == 0 ? Walk::Go : Walk::Stop;
      }
      case Expr::Kind::Paren:
        return expr(*e.as_paren().expr);
      case Expr::Kind::Unary: {
        ast::UnaryExpr& u = e.as_unary();
        if (u.op == ast::UnaryOp::Delete) return Walk::Stop;
        Walk w = expr(*u.arg);
        if (w != Walk::Go) return w;
        // The numeric conversions may call user code.
        bool plain = u.op == ast::UnaryOp::Bang || u.op == ast::UnaryOp::TypeOf ||
                     u.op == ast::UnaryOp::Void || u.arg->is_lit();
        return plain ? Walk::Go : Walk::Stop;
      }
      case Expr::Kind::Bin: {
        ast::BinExpr& b = e.as_bin();
        Walk w = expr(*b.left);
        if (w != Walk::Go) return w;
        if (b.op == ast::BinaryOp::LogicalAnd || b.op == ast::BinaryOp::LogicalOr ||
            b.op == ast::BinaryOp::NullishCoalescing)
          return Walk::Stop;
        w = expr(*b.right);
        if (w != Walk::Go) return w;
        return b.op == ast::BinaryOp::EqEqEq || b.op == ast::BinaryOp::NotEqEq ? Walk::Go
                                                                               : Walk::Stop;
      }
      case Expr::Kind::Assign: {
        // Only as the value of a plain name's assignment: a write before
        // the read could change what the moved value reads.
        ast::AssignExpr& a = e.as_assign();
        if (a.op != ast::AssignOp::Assign || !a.left.is_simple() || !a.left.as_simple().is_ident())
          return Walk::Stop;
        const ast::Ident& t = a.left.as_simple().as_ident().id;
        if (t.sym == id_.sym && t.ctxt == id_.ctxt) return Walk::Stop;
        return expr(*a.right) == Walk::Found ? Walk::Found : Walk::Stop;
      }
      case Expr::Kind::Member: {
        ast::MemberExpr& m = e.as_member();
        Walk w = expr(*m.obj);
        if (w == Walk::Go && m.prop.is_computed()) w = expr(*m.prop.as_computed().expr);
        // The property read may run a getter.
        return w == Walk::Found ? w : Walk::Stop;
      }
      case Expr::Kind::Call: {
        ast::CallExpr& c = e.as_call();
        if (!c.callee.is_expr()) return Walk::Stop;
        Walk w = expr(*c.callee.as_expr());
        if (w != Walk::Go) return w;
        return args(c.args) == Walk::Found ? Walk::Found : Walk::Stop;
      }
      case Expr::Kind::New: {
        ast::NewExpr& n = e.as_new();
        Walk w = expr(*n.callee);
        if (w != Walk::Go || !n.args) return w == Walk::Found ? w : Walk::Stop;
        return args(*n.args) == Walk::Found ? Walk::Found : Walk::Stop;
      }
      case Expr::Kind::Array: {
        for (auto& el : e.as_array().elems) {
          if (!el) continue;
          if (el->spread) return Walk::Stop;
          Walk w = expr(*el->expr);
          if (w != Walk::Go) return w;
        }
        return Walk::Go;
      }
      case Expr::Kind::Object: {
        for (ast::PropOrSpread& p : e.as_object().props) {
          if (!p.is_prop()) return Walk::Stop;
          ast::Prop& prop = *p.as_prop();
          if (prop.is_shorthand()) {
            ast::Ident& i = prop.as_shorthand();
            if (i.sym == id_.sym && i.ctxt == id_.ctxt) {
              // `{x}` is `{x: x}`, whose value takes the read.
              Atom key = i.sym;
              Span span = i.span;
              ast::Box<Expr> read = ast::build::boxed(Expr(std::move(i)));
              prop = ast::build::prop_key_value(ast::build::prop_name_ident(key, {.span = span}),
                                                std::move(read));
              slot = &*prop.as_key_value().value;
              return Walk::Found;
            }
            if (!inert_(i)) return Walk::Stop;
            continue;
          }
          if (!prop.is_key_value() || prop.as_key_value().key.is_computed()) return Walk::Stop;
          Walk w = expr(*prop.as_key_value().value);
          if (w != Walk::Go) return w;
        }
        return Walk::Go;
      }
      case Expr::Kind::Cond: {
        Walk w = expr(*e.as_cond().test);
        return w == Walk::Found ? w : Walk::Stop;
      }
      case Expr::Kind::Seq: {
        for (auto& x : e.as_seq().exprs) {
          Walk w = expr(*x);
          if (w != Walk::Go) return w;
        }
        return Walk::Go;
      }
      default:
        return Walk::Stop;
    }
  }

 private:
  Walk args(ast::Vec<ast::ExprOrSpread>& list) {
    for (ast::ExprOrSpread& a : list) {
      if (a.spread) return Walk::Stop;
      Walk w = expr(*a.expr);
      if (w != Walk::Go) return w;
    }
    return Walk::Go;
  }

  ast::Id id_;
  std::function<bool(const ast::Ident&)> inert_;
};

}  // namespace

// A local the code of this function alone reads and writes, so that no
// call can see or change it while a moved value waits.
bool FullOptimizer::only_here(const ast::Ident& i) const {
  if (i.ctxt == eval_.unresolved_ctxt || case_lexical_names_.contains(ast::to_id(i))) return false;
  const usage_analyzer::VarUsage* u = data_->find(ast::to_id(i));
  return u && u->declared && !u->used_in_other_function && !u->recursive_use &&
         !u->used_before_declaration && !u->exported && !(u->is_parameter && parameters_aliased_);
}

// `x = v` or `x++` followed by `b`: the value or update moves into b's only
// read of x (`f(x = v)`, `f(++x)`), into an assignment of x that comes next
// (`x = 1; x += 2` is `x = 1 + 2`, `x = g(); x = 2` is `x = (g(), 2)`).
// True when `a` went into `b` (`a` is then the invalid expression).
bool FullOptimizer::merge_assignment_into(Expr& a, Expr& b) {
  namespace bd = ast::build;
  if (!options_.collapse_vars || ctx_.asm_code || ctx_.inside_with) return false;
  if (data_->top.has_eval_call || data_->top.has_with_stmt) return false;
  const ast::Ident* x = nullptr;
  ast::AssignExpr* assign = a.get_assign();
  ast::UpdateExpr* update = a.get_update();
  if (assign && assign->left.is_simple() && assign->left.as_simple().is_ident())
    x = &assign->left.as_simple().as_ident().id;
  else if (update && update->arg->is_ident())
    x = &update->arg->as_ident();
  else
    return false;
  if (x->sym == "arguments" || x->ctxt == eval_.unresolved_ctxt) return false;
  const usage_analyzer::VarUsage* u = data_->find(ast::to_id(*x));
  if (!u || !u->declared || u->exported || u->is_function_expression_name ||
      u->declaration_kind == usage_analyzer::DeclKind::Const)
    return false;
  if (assign && assign->op != ast::AssignOp::Assign &&
      (assign->op == ast::AssignOp::AndAssign || assign->op == ast::AssignOp::OrAssign ||
       assign->op == ast::AssignOp::NullishAssign))
    return false;
  // A value that writes could change what is read before it lands.
  if (assign) {
    Writes w;
    w.visit_expr(*assign->right);
    if (w.found) return false;
  }
  const ast::Id id = ast::to_id(*x);
  Count in_b;
  in_b.id = id;
  in_b.visit_expr(b);

  // b assigns x itself and does not read it.
  if (ast::AssignExpr* next = b.get_assign();
      next && assign && assign->op == ast::AssignOp::Assign && next->left.is_simple() &&
      next->left.as_simple().is_ident() && in_b.n == 1 &&
      ast::to_id(next->left.as_simple().as_ident().id) == id && only_here(*x)) {
    ast::Box<Expr> v = std::move(assign->right);
    if (next->op == ast::AssignOp::Assign) {
      // What a gives x is never read: only its effects stay.
      drop_unused_value(*v);
      if (!v->is_invalid()) {
        ast::Vec<ast::Box<Expr>> exprs;
        exprs.push_back(std::move(v));
        exprs.push_back(std::move(next->right));
        next->right = bd::boxed(bd::expr_seq({.exprs = std::move(exprs)}));
      }
    } else {
      std::optional<ast::BinaryOp> op = utils::binary_op_of(next->op);
      if (!op) {
        assign->right = std::move(v);
        return false;
      }
      next->right = bd::boxed(bd::expr_bin(*op, std::move(v), std::move(next->right)));
      next->op = ast::AssignOp::Assign;
    }
    a = bd::expr_invalid({});
    changed_ = true;
    return true;
  }
  // `x += "a"; x += "b"` is `x += "a" + "b"`: strings join whatever x holds
  // (numbers would not: "s" + 1 + 2 is not "s" + 3).
  if (ast::AssignExpr* next = b.get_assign();
      next && assign && assign->op == ast::AssignOp::AddAssign &&
      next->op == ast::AssignOp::AddAssign && next->left.is_simple() &&
      next->left.as_simple().is_ident() && ast::to_id(next->left.as_simple().as_ident().id) == id) {
    if (assign->right->is_lit() && assign->right->as_lit().is_str() && next->right->is_lit() &&
        !next->right->as_lit().is_regex() && only_here(*x)) {
      next->right = bd::boxed(
          bd::expr_bin(ast::BinaryOp::Add, std::move(assign->right), std::move(next->right)));
      a = bd::expr_invalid({});
      changed_ = true;
      return true;
    }
    return false;
  }

  // The only read of x in b.
  if (in_b.n != 1) return false;
  // Names read before the use: ones nobody else sees, or that hold one value
  // all along (a function declared once, which holds it from the start
  // whatever code reads it earlier in the text).
  FirstRead read(id, [this](const ast::Ident& i) {
    if (only_here(i)) return true;
    if (i.ctxt == eval_.unresolved_ctxt || case_lexical_names_.contains(ast::to_id(i)))
      return false;
    const usage_analyzer::VarUsage* v = data_->find(ast::to_id(i));
    return v && v->declared && !v->reassigned && v->declaration_count == 1 &&
           v->assignment_count <= 1 &&
           (!v->used_before_declaration || v->is_function_declaration) &&
           !(v->is_parameter && parameters_aliased_);
  });
  if (read.expr(b) != Walk::Found) return false;
  if (update) {
    ast::UpdateOp op = update->op;
    Span span = update->span;
    ast::Box<Expr> arg = std::move(update->arg);
    *read.slot = bd::expr_update(op, std::move(arg), {.span = span, .prefix = true});
  } else if (value_alone_lands(*assign, *u, *x)) {
    Expr value = std::move(*assign->right);
    *read.slot = std::move(value);
  } else {
    *read.slot = std::move(a);
  }
  a = bd::expr_invalid({});
  changed_ = true;
  return true;
}

// Whether `x = v` moved into the only read of x may leave just `v` there:
// nothing else reads x, nothing else writes it, and `v` reads the same
// without the assignment around it (a called member would get a `this`,
// a function would lose its name).
bool FullOptimizer::value_alone_lands(const ast::AssignExpr& a, const usage_analyzer::VarUsage& u,
                                      const ast::Ident& x) const {
  if (a.op != ast::AssignOp::Assign || !options_.unused) return false;
  if (u.reassigned || u.use_count != 1 || u.recursive_use || !only_here(x)) return false;
  // Reads of an alias of x read x now: more than the analysis counted.
  if (alias_targets_.contains(ast::to_id(x))) return false;
  const Expr& v = *a.right;
  const bool takes_name =
      v.is_arrow() || (v.is_fn() && !v.as_fn().ident) || (v.is_class() && !v.as_class().ident);
  // A global may be undeclared (`typeof` reads it without throwing), and
  // `eval` called by its own name is a direct eval.
  if (v.is_ident()) return v.as_ident().ctxt != eval_.unresolved_ctxt && v.as_ident().sym != "eval";
  return !(v.is_member() || v.is_super_prop() || v.is_opt_chain() || takes_name);
}

// Adjacent elements of a sequence.
void FullOptimizer::merge_assignments_in_seq(ast::SeqExpr& s) {
  if (!options_.collapse_vars || s.exprs.size() < 2) return;
  bool any = false;
  for (uint32_t i = 0; i + 1 < s.exprs.size(); ++i)
    any |= merge_assignment_into(*s.exprs[i], *s.exprs[i + 1]);
  if (!any) return;
  uint32_t w = 0;
  for (uint32_t r = 0; r < s.exprs.size(); ++r) {
    if (s.exprs[r]->is_invalid()) continue;
    if (w != r) s.exprs[w] = std::move(s.exprs[r]);
    ++w;
  }
  s.exprs.truncate(w);
}

// An expression statement and the expression the next statement runs first.
template <class Item>
void FullOptimizer::merge_assignments_across_statements(ast::Vec<Item>& items) {
  if (!options_.collapse_vars) return;
  for (uint32_t i = 0; i + 1 < items.size(); ++i) {
    Stmt* s = stmt_of(items[i]);
    Stmt* next = stmt_of(items[i + 1]);
    if (!s || !next || !s->is_expr()) continue;
    Expr* b = nullptr;
    if (ast::ExprStmt* x = next->get_expr())
      b = &*x->expr;
    else if (ast::ReturnStmt* r = next->get_return(); r && r->arg)
      b = &**r->arg;
    else if (ast::ThrowStmt* t = next->get_throw())
      b = &*t->arg;
    else if (ast::IfStmt* f = next->get_if())
      b = &*f->test;
    if (!b) continue;
    Expr& a = *s->as_expr().expr;
    // The last element of a sequence runs right before the next statement.
    Expr* last = a.is_seq() && !a.as_seq().exprs.empty() ? &*a.as_seq().exprs.back() : &a;
    if (!merge_assignment_into(*last, *b)) continue;
    forget_settled_seq_in(*s);
    forget_settled_seq_in(*next);
    if (last == &a) {
      *s = ast::build::stmt_empty({.span = s->as_expr().span});
    } else {
      a.as_seq().exprs.pop_back();
      if (a.as_seq().exprs.size() == 1) {
        Expr only = std::move(*a.as_seq().exprs[0]);
        a = std::move(only);
      }
    }
  }
}

template void FullOptimizer::merge_assignments_across_statements(ast::Vec<Stmt>&);
template void FullOptimizer::merge_assignments_across_statements(ast::Vec<ast::ModuleItem>&);

}  // namespace quarn::minifier::full
