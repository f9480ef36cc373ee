// The full optimizer's switch rewrites: equal bodies merged, trailing breaks
// and empty trailing cases dropped, cases that only lead into `default`
// folded into it, switches on a constant reduced to what runs, and switches
// of one or two cases turned into ifs.
#include <algorithm>
#include <optional>
#include <utility>

#include "optimizer.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "quarn/ecma/utils/terminates.h"

namespace quarn::minifier::full {

namespace b = ast::build;
using ast::Expr;
using ast::Stmt;

namespace {

// Whether an unlabelled `break` in the statements would leave the switch
// (not one of a nested loop or switch, nor of a nested function).
struct SwitchBreakFinder final : ast::Visit {
  bool found = false;
  void visit_break_stmt(const ast::BreakStmt& n) override { found |= !n.label; }
  void visit_for_stmt(const ast::ForStmt&) override {}
  void visit_for_in_stmt(const ast::ForInStmt&) override {}
  void visit_for_of_stmt(const ast::ForOfStmt&) override {}
  void visit_while_stmt(const ast::WhileStmt&) override {}
  void visit_do_while_stmt(const ast::DoWhileStmt&) override {}
  void visit_switch_stmt(const ast::SwitchStmt&) override {}
  void visit_function(const ast::Function&) override {}
  void visit_arrow_expr(const ast::ArrowExpr&) override {}
  void visit_class(const ast::Class&) override {}
};

using utils::is_plain_break;

// Removes the unlabelled `break` that ends the body; whether there was one.
bool strip_trailing_break(ast::Vec<Stmt>& body) {
  if (body.empty()) return false;
  Stmt& last = body.back();
  if (is_plain_break(last)) {
    body.pop_back();
    return true;
  }
  if (last.is_block()) return strip_trailing_break(last.as_block().stmts);
  return false;
}

// Whether a break would still leave the switch once the trailing one is gone.
bool breaks_out_after_strip(const ast::Vec<Stmt>& body) {
  SwitchBreakFinder f;
  for (uint32_t i = 0; i < body.size(); ++i) {
    const Stmt& s = body[i];
    if (i + 1 == body.size()) {
      if (is_plain_break(s)) break;
      if (s.is_block()) return f.found || breaks_out_after_strip(s.as_block().stmts);
    }
    f.visit_stmt(s);
  }
  return f.found;
}

// Case bodies share the switch's scope: a lexical declaration at the top of
// one is seen by the others and by the tests.
bool declares_lexically(const ast::Vec<ast::SwitchCase>& cases) {
  for (const ast::SwitchCase& c : cases)
    for (const Stmt& s : c.cons) {
      if (!s.is_decl()) continue;
      const ast::Decl& d = s.as_decl();
      if (!(d.is_var() && d.as_var()->kind == ast::VarDeclKind::Var)) return true;
    }
  return false;
}

Stmt block_of(ast::Vec<Stmt> stmts, Span span = {}) {
  return b::stmt_block({.span = span, .stmts = std::move(stmts)});
}

// A value `===` decides exactly from its spelling.
struct KnownValue {
  enum class Kind : uint8_t { Num, Str, Bool, Null, Undefined } kind;
  double num = 0;
  Atom str{};
  bool flag = false;
  bool operator==(const KnownValue& o) const {
    if (kind != o.kind) return false;
    switch (kind) {
      case Kind::Num:
        return num == o.num;
      case Kind::Str:
        return str == o.str;
      case Kind::Bool:
        return flag == o.flag;
      default:
        return true;
    }
  }
};

// The names `var` declares in the statements, not those of nested functions.
struct VarNameCollector final : ast::Visit {
  std::vector<ast::Ident> ids;
  void visit_var_decl(const ast::VarDecl& n) override {
    if (n.kind != ast::VarDeclKind::Var || n.declare) return;
    for (const ast::VarDeclarator& d : n.decls)
      utils::for_each_pat_binding_ident(d.name, [&](const ast::Ident& id) { ids.push_back(id); });
  }
  void visit_fn_decl(const ast::FnDecl&) override { has_fn_decl = true; }
  void visit_function(const ast::Function&) override {}
  void visit_arrow_expr(const ast::ArrowExpr&) override {}
  void visit_class(const ast::Class&) override {}
  // A function declared in a nested block binds outside it in sloppy code
  // and not in strict code: neither removing it nor declaring it is sound.
  bool has_fn_decl = false;
};

// Cases a body is compared with or moved past, from where it stands; bounds
// the work on switches with thousands of cases.
constexpr uint32_t kMergeScanLimit = 64;

template <class IsUndefined>
std::optional<KnownValue> known_value(const Expr& e, IsUndefined&& is_undefined) {
  using K = KnownValue::Kind;
  if (is_undefined(e)) return KnownValue{.kind = K::Undefined};
  if (!e.is_lit()) return std::nullopt;
  const ast::Lit& l = e.as_lit();
  if (l.is_num()) return KnownValue{.kind = K::Num, .num = l.as_num().value};
  if (l.is_str()) return KnownValue{.kind = K::Str, .str = l.as_str().value};
  if (l.is_bool()) return KnownValue{.kind = K::Bool, .flag = l.as_bool().value};
  if (l.is_null()) return KnownValue{.kind = K::Null};
  return std::nullopt;
}

// Whether two bodies do the same; a last case may lack the `break` of the
// other, as it leaves the switch anyway.
bool same_body(const ast::Vec<Stmt>& a, const ast::Vec<Stmt>& b, bool b_is_last) {
  uint32_t n = a.size();
  if (b_is_last && n == b.size() + 1 && is_plain_break(a.back())) --n;
  if (n != b.size()) return false;
  for (uint32_t k = 0; k < n; ++k)
    if (!ast::eq_ignore_span(a[k], b[k])) return false;
  return true;
}

}  // namespace

void FullOptimizer::visit_mut_switch_stmt(ast::SwitchStmt& n) {
  visit_mut_expr(*n.discriminant);
  const uint64_t breaks_before = breaks_met_;
  for (ast::SwitchCase& c : n.cases) {
    if (c.test) visit_mut_expr(**c.test);
    visit_mut_stmts(c.cons);
  }
  if (options_.switches && options_.dead_code) tidy_switch_cases(n.cases);
  breakless_switch_ = breaks_met_ == breaks_before ? &n : nullptr;
}

void FullOptimizer::visit_mut_break_stmt(ast::BreakStmt& n) {
  if (!n.label)
    ++breaks_met_;
  else
    label_jumps_.push_back(n.label->sym);
}

void FullOptimizer::visit_mut_continue_stmt(ast::ContinueStmt& n) {
  if (n.label) label_jumps_.push_back(n.label->sym);
}

void FullOptimizer::tidy_switch_cases(ast::Vec<ast::SwitchCase>& cases) {
  if (cases.empty()) return;
  auto known = [&](const ast::SwitchCase& c) {
    return known_value(**c.test, [&](const Expr& e) { return is_undefined_value(e); });
  };
  // case 1: a(); break; case 2: b(); break; case 3: a(); break;  is
  // case 2: b(); break; case 1: case 3: a(); break;
  // A body that always ends takes the place of a later equal one; that case
  // and the empty ones before it move up behind it. Their tests are then
  // tried before those they pass, so those must be plain values, other than
  // theirs, and no body passed may run on into the next.
  for (uint32_t i = 0; i < cases.size(); ++i) {
    if (cases[i].cons.empty() || !utils::stmts_always_terminate(cases[i].cons)) continue;
    bool barrier = false;
    bool met_body = false;
    uint32_t scanned = 0;
    for (uint32_t j = i + 1; j < cases.size() && scanned++ < kMergeScanLimit; ++j) {
      const ast::SwitchCase& c = cases[j];
      bool is_last = j + 1 == cases.size();
      if ((c.test && !known(c)) ||
          (!c.cons.empty() && !is_last && !utils::stmts_always_terminate(c.cons)))
        barrier = true;
      if (c.cons.empty()) continue;
      if (barrier && met_body) break;
      if (!same_body(cases[i].cons, c.cons, is_last)) {
        met_body = true;
        continue;
      }
      uint32_t run = j;
      while (run > i + 1 && cases[run - 1].cons.empty()) --run;
      bool clash = false;
      for (uint32_t k = run; k <= j && !clash; ++k) {
        if (!cases[k].test) continue;
        std::optional<KnownValue> moved = known(cases[k]);
        for (uint32_t m = i + 1; m < run && !clash; ++m)
          if (cases[m].test) {
            std::optional<KnownValue> passed = known(cases[m]);
            clash = !moved || !passed || *moved == *passed;
          }
      }
      if (clash) break;
      cases[j].cons = std::move(cases[i].cons);
      cases[i].cons = {};
      std::rotate(cases.begin() + i + 1, cases.begin() + run, cases.begin() + j + 1);
      i += j - run + 1;
      met_body = true;
      changed_ = true;
    }
  }
  // Breaks that end the last bodies leave the switch where it ends anyway.
  uint32_t last = 0;
  for (uint32_t i = cases.size(); i-- > 0;) {
    if (strip_trailing_break(cases[i].cons)) changed_ = true;
    if (!cases[i].cons.empty()) {
      last = i + 1;
      break;
    }
  }
  // Empty cases at the end do nothing, unless their test does something or a
  // `default` before them would take their values otherwise.
  for (uint32_t i = cases.size(); i-- > last;) {
    if (cases[i].test && !droppable(**cases[i].test)) {
      last = i + 1;
      break;
    }
  }
  int64_t default_at = -1;
  for (uint32_t i = 0; i < cases.size(); ++i)
    if (!cases[i].test) default_at = i;
  if (last < cases.size() && (default_at < 0 || default_at >= static_cast<int64_t>(last))) {
    cases.truncate(last);
    changed_ = true;
  }
  if (default_at < 0 || default_at >= static_cast<int64_t>(cases.size())) return;
  // case 1: default: case 2: f();  is  default: f();  the cases that only
  // lead into the body `default` reaches go with their tests.
  uint32_t dflt = static_cast<uint32_t>(default_at);
  uint32_t end = dflt;
  while (end < cases.size() && cases[end].cons.empty()) ++end;
  if (end == cases.size()) end = dflt;
  if (end + 1 != cases.size()) return;
  uint32_t start = 0;
  for (uint32_t k = cases.size(); k-- > 0;) {
    if ((cases[k].test && !droppable(**cases[k].test)) || (!cases[k].cons.empty() && k != end)) {
      start = k + 1;
      break;
    }
  }
  if (start <= dflt && start < end) {
    cases[start].cons = std::move(cases[end].cons);
    cases[start].test = {};
    cases.truncate(start + 1);
  } else if (start > dflt && start < end) {
    cases[start].cons = std::move(cases[end].cons);
    cases.truncate(start + 1);
  }
}

// switch (1) { case 0: a(); case 1: b(); break; case 2: c(); }  is  { 1; b(); }
// With every test a plain value, the case that runs is known: its body, and
// those it runs on into, are all that is left. The `var`s of the bodies that
// go are declared again, as they bind in the whole function.
void FullOptimizer::fold_constant_switch(Stmt& s) {
  ast::SwitchStmt& n = s.as_switch();
  ast::Vec<ast::SwitchCase>& cases = n.cases;
  const Expr* tail = n.discriminant.get();
  if (tail->is_seq()) {
    if (tail->as_seq().exprs.empty()) return;
    tail = tail->as_seq().exprs.back().get();
  }
  auto is_undefined = [&](const Expr& e) { return is_undefined_value(e); };
  std::optional<KnownValue> value = known_value(*tail, is_undefined);
  if (!value || cases.empty() || declares_lexically(cases)) return;
  VarNameCollector fns;
  for (const ast::SwitchCase& c : cases)
    for (const Stmt& st : c.cons) fns.visit_stmt(st);
  if (fns.has_fn_decl) return;
  // A test that is no plain value (or one whose sequence does something) may
  // match, or may need to run: the switch stays.
  int64_t exact = -1;
  int64_t dflt = -1;
  for (uint32_t i = 0; i < cases.size(); ++i) {
    if (!cases[i].test) {
      dflt = i;
      continue;
    }
    std::optional<KnownValue> test = known_value(**cases[i].test, is_undefined);
    if (!test) return;
    if (*test == *value) {
      exact = i;
      break;
    }
  }
  int64_t target = exact >= 0 ? exact : dflt;
  if (cases.size() == 1 && target == 0) return;
  // The bodies the chosen case runs on into join it.
  uint32_t through = target < 0 ? 0 : static_cast<uint32_t>(target);
  ast::Vec<Stmt> body;
  if (target >= 0) {
    body = std::move(cases[through].cons);
    while (through + 1 < cases.size() && !utils::stmts_always_terminate(body))
      body.append(std::move(cases[++through].cons));
  }
  VarNameCollector names;
  for (uint32_t i = 0; i < cases.size(); ++i)
    if (target < 0 || i < static_cast<uint32_t>(target) || i > through)
      for (const Stmt& st : cases[i].cons) names.visit_stmt(st);
  changed_ = true;
  ast::Vec<Stmt> out;
  if (!names.ids.empty()) {
    ast::Vec<ast::VarDeclarator> decls;
    for (const ast::Ident& id : names.ids)
      decls.push_back(b::var_declarator(b::pat_ident(ast::Ident(id))));
    out.push_back(b::var_stmt(ast::VarDeclKind::Var, std::move(decls)));
  }
  ast::Option<ast::Box<Expr>> test;
  if (exact >= 0) test = std::move(cases[exact].test);
  // A bare string at the head of a block would read as a directive if the
  // block were ever dissolved into a function body.
  auto push_value = [&](ast::Box<Expr> e) {
    if (e->is_lit() && e->as_lit().is_str()) return;
    out.push_back(b::stmt_expr(std::move(e)));
  };
  if (target >= 0 && breakless_switch_ != &n && breaks_out_after_strip(body)) {
    cases.clear();
    cases.push_back(b::switch_case({.test = std::move(test), .cons = std::move(body)}));
    if (out.empty()) return;
    out.push_back(std::move(s));
    s = block_of(std::move(out));
    return;
  }
  push_value(std::move(n.discriminant));
  if (test) push_value(std::move(*test));
  strip_trailing_break(body);
  out.append(std::move(body));
  s = block_of(std::move(out));
}

void FullOptimizer::unwrap_small_switch(Stmt& s) {
  ast::SwitchStmt& n = s.as_switch();
  Span span = n.span;
  ast::Vec<ast::SwitchCase>& cases = n.cases;
  // The visit of the cases just met no break: none can leave the switch.
  const bool may_break = std::exchange(breakless_switch_, nullptr) != &n;
  auto breaks_out = [&](const ast::Vec<Stmt>& body) {
    return may_break && breaks_out_after_strip(body);
  };
  if (cases.size() > 2 || declares_lexically(cases)) return;
  auto strict_eq = [&](ast::BinaryOp op, ast::Box<Expr> test) {
    return b::boxed(b::expr_bin(op, std::move(n.discriminant), std::move(test)));
  };
  if (cases.empty()) {
    s = b::stmt_expr(std::move(n.discriminant), {.span = span});
    changed_ = true;
    return;
  }
  if (cases.size() == 1) {
    ast::SwitchCase& c = cases[0];
    if (breaks_out(c.cons)) return;
    strip_trailing_break(c.cons);
    changed_ = true;
    if (c.test) {
      ast::Box<Expr> test = std::move(*c.test);
      s = b::stmt_if(strict_eq(ast::BinaryOp::EqEqEq, std::move(test)),
                     ast::Box<Stmt>(block_of(std::move(c.cons))), {.span = span});
    } else {
      ast::Vec<Stmt> stmts;
      stmts.push_back(b::stmt_expr(std::move(n.discriminant)));
      stmts.append(std::move(c.cons));
      s = block_of(std::move(stmts), span);
    }
    return;
  }
  ast::SwitchCase& first = cases[0];
  ast::SwitchCase& second = cases[1];
  if (first.test && second.test) return;
  if (utils::stmts_always_terminate(first.cons)) {
    // A break left inside a body keeps the switch.
    if (breaks_out(first.cons) || breaks_out(second.cons)) return;
    strip_trailing_break(first.cons);
    strip_trailing_break(second.cons);
    changed_ = true;
    ast::SwitchCase& tested = first.test ? first : second;
    ast::SwitchCase& other = first.test ? second : first;
    ast::Box<Expr> test = std::move(*tested.test);
    Stmt cons = block_of(std::move(tested.cons));
    Stmt alt = block_of(std::move(other.cons));
    s = b::stmt_if(strict_eq(ast::BinaryOp::EqEqEq, std::move(test)),
                   ast::Box<Stmt>(std::move(cons)),
                   {.span = span, .alt = ast::Box<Stmt>(std::move(alt))});
    return;
  }
  // The first body runs on into the second: it must not break at all.
  SwitchBreakFinder first_breaks;
  if (may_break)
    for (const Stmt& st : first.cons) first_breaks.visit_stmt(st);
  if (first_breaks.found || breaks_out(second.cons)) return;
  strip_trailing_break(second.cons);
  changed_ = true;
  ast::Box<Expr> cond = first.test ? strict_eq(ast::BinaryOp::EqEqEq, std::move(*first.test))
                                   : strict_eq(ast::BinaryOp::NotEqEq, std::move(*second.test));
  ast::Vec<Stmt> stmts;
  stmts.push_back(b::stmt_if(std::move(cond), ast::Box<Stmt>(block_of(std::move(first.cons)))));
  stmts.append(std::move(second.cons));
  s = block_of(std::move(stmts), span);
}

}  // namespace quarn::minifier::full
