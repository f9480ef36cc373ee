// The dead-branch remover's `switch` rewrite: a constant discriminant picks
// the cases that run; otherwise cases that never run go, and a switch whose
// only effective case is a trailing `default` becomes a block.

#include <optional>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/transforms/optimization/branch.h"
#include "simplify/branch/util.h"

namespace quarn::transforms::optimization {

namespace b = ast::build;
using ast::Box;
using ast::Expr;
using ast::Option;
using ast::Stmt;
using ast::Vec;
using namespace branch;

namespace {

bool is_str_null_num(const Expr& e) {
  return e.is_lit() && (e.as_lit().is_str() || e.as_lit().is_null() || e.as_lit().is_num());
}

bool is_constant(const Expr& e, const utils::EvalContext& ctx) {
  return is_str_null_num(e) || utils::expr_is_global_ref_to(e, ctx, "NaN") ||
         utils::is_global_undefined(e, ctx);
}

enum class Match { Yes, No, NonConstant };

// A BigInt is of its own type: `===` with a value of another is false, and
// two of them stay uncompared.
bool is_primitive_lit(const Expr& e) {
  return e.is_lit() && (e.as_lit().is_str() || e.as_lit().is_bool() || e.as_lit().is_null() ||
                        e.as_lit().is_num() || e.as_lit().kind() == ast::Lit::Kind::BigInt);
}

Match match_case(const Expr& test, const Expr& disc, const utils::EvalContext& ctx) {
  // `===` of values of two types is false.
  if (is_primitive_lit(test) && is_primitive_lit(disc) &&
      test.as_lit().kind() != disc.as_lit().kind())
    return Match::No;
  if (test.is_lit() && disc.is_lit() && test.as_lit().kind() == disc.as_lit().kind()) {
    const ast::Lit& t = test.as_lit();
    const ast::Lit& d = disc.as_lit();
    switch (t.kind()) {
      case ast::Lit::Kind::Str:
        return t.as_str().value == d.as_str().value ? Match::Yes : Match::No;
      case ast::Lit::Kind::Bool:
        return t.as_bool().value == d.as_bool().value ? Match::Yes : Match::No;
      case ast::Lit::Kind::Null:
        return Match::Yes;
      case ast::Lit::Kind::Num:
        return t.as_num().value == d.as_num().value ? Match::Yes : Match::No;
      default:
        return Match::NonConstant;
    }
  }
  if (utils::expr_is_global_ref_to(test, ctx, "NaN")) return Match::No;
  if (utils::is_global_undefined(test, ctx))
    return utils::is_global_undefined(disc, ctx) ? Match::Yes : Match::No;
  return Match::NonConstant;
}

// A function declared directly in a case is bound in the whole switch block,
// before any case runs: it stays wherever the code that may call it stays.
bool is_case_function(const Stmt& s) {
  return s.is_decl() && s.as_decl().is_fn();
}

// The statements up to the first jump out of the switch; after it only the
// names declared there stay, re-declared without their values, and the
// functions declared directly there.
Vec<Stmt> remove_break(Vec<Stmt> stmts, bool block_functions) {
  Vec<Stmt> out;
  uint32_t i = 0;
  for (; i < stmts.size(); ++i) {
    Stmt& s = stmts[i];
    if (s.is_return() || s.is_throw()) {
      out.push_back(std::move(s));
      ++i;
      break;
    }
    if (s.is_break() && !s.as_break().label) {
      ++i;
      break;
    }
    out.push_back(std::move(s));
  }
  // Names declared anywhere in the rest, not only by its own `var`
  // statements: a `var` nested in an `if` after the cut is still a binding.
  std::vector<ast::Ident> names;
  Vec<Stmt> functions;
  for (; i < stmts.size(); ++i) {
    if (is_case_function(stmts[i]))
      functions.push_back(std::move(stmts[i]));
    else
      hoisted_names_into(stmts[i], names, block_functions);
  }
  if (auto decl = var_redeclaration(names)) out.push_back(std::move(*decl));
  for (Stmt& f : functions) out.push_back(std::move(f));
  return out;
}

bool has_plain_function(const Vec<Stmt>& cons) {
  for (const Stmt& st : cons)
    if (is_case_function(st) && !st.as_decl().as_fn().function->is_async &&
        !st.as_decl().as_fn().function->is_generator)
      return true;
  return false;
}

// Takes a removed case's statements: its functions go to `functions`, the
// names the rest declares to `names`.
void remove_case(Vec<Stmt>& cons, Vec<Stmt>& functions, std::vector<ast::Ident>& names,
                 bool block_functions) {
  for (Stmt& st : cons) {
    if (is_case_function(st))
      functions.push_back(std::move(st));
    else
      hoisted_names_into(st, names, block_functions);
  }
}

Box<Expr> effects_expr(Vec<Box<Expr>> effects) {
  if (effects.size() == 1) return std::move(effects[0]);
  return Box<Expr>(b::expr_seq({.exprs = std::move(effects)}));
}

}  // namespace

// A case's statements are one list of the switch's scope: a cut after a jump
// there keeps a lexical declaration another case reads.
void DeadBranchRemover::visit_mut_switch_stmt(ast::SwitchStmt& s) {
  visit_mut_expr(*s.discriminant);
  for (ast::SwitchCase& c : s.cases) {
    if (c.test) visit_mut_expr(**c.test);
    case_switch = &s;
    visit_mut_stmts(c.cons);
    case_switch = nullptr;
  }
}

Stmt DeadBranchRemover::rewrite_switch(Stmt s) {
  ast::SwitchStmt& sw = s.as_switch();
  const Span span = sw.span;
  Vec<ast::SwitchCase>& cases = sw.cases;
  for (const ast::SwitchCase& c : cases)
    if (c.test && (*c.test)->is_update()) return s;
  if (sw.discriminant->is_update() && cases.size() != 1) return s;
  // A `break` below a case's own statements would lose its switch where the
  // rewrites below take the statements out of it.
  for (const ast::SwitchCase& c : cases)
    for (const Stmt& st : c.cons)
      if (!st.is_break() && has_loop_jump(st, false)) return s;

  if (cases.empty()) {
    if (Option<Box<Expr>> rest = ignore_result(ctx_, std::move(sw.discriminant), true))
      return b::stmt_expr(std::move(*rest), {.span = span});
    return b::stmt_empty({.span = span});
  }

  auto finish_block = [&](Vec<Stmt> stmts) {
    Stmt block = b::stmt_block({.span = span, .stmts = std::move(stmts)});
    visit_mut_stmt(block);
    return block;
  };

  if (cases.size() == 1 && !cases[0].test && !has_conditional_stopper(cases[0].cons)) {
    Vec<Stmt> stmts = remove_break(std::move(cases[0].cons), !strict);
    if (Option<Box<Expr>> rest = ignore_result(ctx_, std::move(sw.discriminant), true))
      prepend_stmt(stmts, b::stmt_expr(std::move(*rest)));
    return finish_block(std::move(stmts));
  }

  // The cases share one scope: a lexical declaration of a case that goes
  // would leave the other cases' reads of its name outside its dead zone. A
  // lone case with a literal test has no other reader.
  bool lone = cases.size() == 1 && (!cases[0].test || (*cases[0].test)->is_lit());
  for (const ast::SwitchCase& c : cases)
    for (const Stmt& st : c.cons)
      if (!lone && st.is_decl() && !st.as_decl().is_fn() &&
          !(st.as_decl().is_var() && st.as_decl().as_var()->kind == ast::VarDeclKind::Var))
        return s;

  const Expr& disc = *sw.discriminant;
  std::optional<uint32_t> matched;
  std::optional<uint32_t> non_constant;
  for (uint32_t i = 0; i < cases.size(); ++i) {
    if (!cases[i].test) continue;
    Match m = match_case(**cases[i].test, disc, ctx_);
    if (m == Match::Yes) {
      matched = i;
      break;
    }
    if (m == Match::NonConstant) {
      non_constant = i;
      break;
    }
  }

  bool all_literal = true;
  for (const ast::SwitchCase& c : cases)
    if (c.test && !(*c.test)->is_lit()) all_literal = false;

  // The matched path: the chosen case and the fall-through after it.
  auto matched_path = [&](uint32_t chosen, bool from_default) -> std::optional<Stmt> {
    if (has_conditional_stopper(cases[chosen].cons)) return std::nullopt;
    uint32_t end = chosen;
    while (end + 1 < cases.size() && !has_unconditional_stopper(cases[end].cons)) ++end;
    for (uint32_t j = 0; j < cases.size(); ++j)
      if (!strict && (j < chosen || j > end) && has_plain_function(cases[j].cons))
        return std::nullopt;
    Vec<Box<Expr>> effects;
    if (!from_default)
      if (Option<Box<Expr>> rest = ignore_result(ctx_, std::move(sw.discriminant), true))
        effects.push_back(std::move(*rest));
    Vec<Stmt> stmts = std::move(cases[chosen].cons);
    uint32_t last = chosen;
    for (uint32_t j = chosen + 1; j < cases.size(); ++j) {
      last = j;
      bool stops = has_unconditional_stopper(cases[j].cons);
      for (Stmt& st : cases[j].cons) stmts.push_back(std::move(st));
      if (stops) break;
    }
    stmts = remove_break(std::move(stmts), !strict);
    std::vector<ast::Ident> names;
    Vec<Stmt> functions;
    for (uint32_t j = 0; j < cases.size(); ++j)
      if (j < chosen || j > last) remove_case(cases[j].cons, functions, names, !strict);
    if (auto decl = var_redeclaration(names)) prepend_stmt(stmts, std::move(*decl));
    for (Stmt& f : functions) stmts.push_back(std::move(f));
    if (!effects.empty()) prepend_stmt(stmts, b::stmt_expr(effects_expr(std::move(effects))));
    return finish_block(std::move(stmts));
  };

  if (matched) {
    if (auto r = matched_path(*matched, false)) return std::move(*r);
  } else if (!non_constant && all_literal && disc.is_lit()) {
    // No case matches: `default` runs, and on into the cases after it.
    for (uint32_t i = 0; i < cases.size(); ++i) {
      if (cases[i].test) continue;
      if (auto r = matched_path(i, true)) return std::move(*r);
      break;
    }
  }

  // The general path.
  std::vector<ast::Ident> removed_names;
  Vec<Stmt> removed_functions;
  const bool constant = is_constant(*sw.discriminant, ctx_);
  if (constant) {
    Vec<ast::SwitchCase> kept;
    bool done = false;
    bool after_default = false;
    for (uint32_t i = 0; i < cases.size(); ++i) {
      ast::SwitchCase& c = cases[i];
      bool keep;
      if (!c.test) after_default = true;
      if (non_constant && i >= *non_constant) {
        keep = true;
      } else if (matched && i >= *matched) {
        keep = !done;
        if (keep) done = has_unconditional_stopper(c.cons);
      } else {
        // A `default` before the case may run on into its body.
        keep = !(c.test && is_str_null_num(**c.test)) || (after_default && !c.cons.empty());
      }
      // In sloppy code a plain function sets the variable of its name only
      // when its case runs: moved where it runs, it would set it anyway.
      if (!keep && !strict && has_plain_function(c.cons)) keep = true;
      if (keep)
        kept.push_back(std::move(c));
      else
        remove_case(c.cons, removed_functions, removed_names, !strict);
    }
    cases = std::move(kept);
  }

  if (!cases.empty()) {
    bool reducible = !cases.back().test && !has_conditional_stopper(cases.back().cons);
    for (const ast::SwitchCase& c : cases) {
      if (!reducible) break;
      if (c.test && !c.cons.empty()) reducible = false;
      if (c.test && !(*c.test)->is_ident() &&
          utils::expr_may_have_side_effects(**c.test, ctx_, utils::Conversions::Run))
        reducible = false;
    }
    if (reducible) {
      Vec<Box<Expr>> effects;
      if (Option<Box<Expr>> rest = ignore_result(ctx_, std::move(sw.discriminant), true))
        effects.push_back(std::move(*rest));
      for (ast::SwitchCase& c : cases)
        if (c.test)
          if (Option<Box<Expr>> rest = ignore_result(ctx_, std::move(*c.test), true))
            effects.push_back(std::move(*rest));
      Vec<Stmt> stmts = remove_break(std::move(cases.back().cons), !strict);
      if (auto decl = var_redeclaration(removed_names)) prepend_stmt(stmts, std::move(*decl));
      for (Stmt& f : removed_functions) stmts.push_back(std::move(f));
      if (!effects.empty()) prepend_stmt(stmts, b::stmt_expr(effects_expr(std::move(effects))));
      return finish_block(std::move(stmts));
    }
  }

  if (constant && !matched) {
    bool all_const_tests = true;
    for (const ast::SwitchCase& c : cases) {
      if (!c.test || !is_str_null_num(**c.test)) all_const_tests = false;
      if (has_conditional_stopper(c.cons)) all_const_tests = false;
    }
    if (all_const_tests) {
      // No case runs: the functions are never called, only their names stay.
      for (const Stmt& f : removed_functions) hoisted_names_into(f, removed_names, !strict);
      for (const ast::SwitchCase& c : cases)
        for (const Stmt& st : c.cons) hoisted_names_into(st, removed_names, !strict);
      if (auto decl = var_redeclaration(removed_names)) return std::move(*decl);
      return b::stmt_empty({.span = span});
    }
  }

  for (Stmt& f : removed_functions) {
    if (cases.empty())
      hoisted_names_into(f, removed_names, !strict);
    else
      cases.back().cons.push_back(std::move(f));
  }
  // The names of removed cases stay declared next to the switch.
  if (auto decl = var_redeclaration(removed_names)) {
    Vec<Stmt> both;
    both.push_back(std::move(*decl));
    both.push_back(std::move(s));
    return b::stmt_block({.stmts = std::move(both)});
  }
  return s;
}

}  // namespace quarn::transforms::optimization
