// Bare `var` declarators gathered into one declaration: `var a = 1; f();
// var b;` is `var b, a = 1; f();`. They run nothing, and var bindings belong
// to the function wherever they are written, so any place in the function
// declares them. `let` ones stay: moving one earlier ends its dead zone.
#include <functional>

#include "optimizer.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/minifier/util.h"

namespace quarn::minifier::pure {

namespace {

bool is_var(const ast::VarDecl& d) {
  return d.kind == ast::VarDeclKind::Var;
}

// Every `var` declaration in `s` outside nested functions, in source order,
// as `f(decl, in_for_head)`; for-in and for-of heads are not looked at.
template <class VarFn>
void walk_vars(ast::Stmt& s, const VarFn& f) {
  // Each level of the recursion runs inside ast::deep, as in the other tree walks here. `f`
  // receives the declaration itself and may rewrite its declarators, but it must not add or remove
  // statements, because the loops below are iterating over those lists.
  ast::deep([&] {
    switch (s.kind()) {
      // Function and class declarations also arrive as Decl and fail the is_var() test, and
      // expressions are not entered at all. That is what keeps a `var` of a nested function out of
      // reach.
      case ast::Stmt::Kind::Decl:
        if (s.as_decl().is_var() && is_var(*s.as_decl().as_var())) f(*s.as_decl().as_var(), false);
        break;
      case ast::Stmt::Kind::If:
        walk_vars(*s.as_if().cons, f);
        if (s.as_if().alt) walk_vars(**s.as_if().alt, f);
        break;
      case ast::Stmt::Kind::Labeled:
        walk_vars(*s.as_labeled().body, f);
        break;
      case ast::Stmt::Kind::While:
        walk_vars(*s.as_while().body, f);
        break;
      case ast::Stmt::Kind::DoWhile:
        walk_vars(*s.as_do_while().body, f);
        break;
      // Body only: the name in `for (var k in o)` has no initialiser, so a callback that collects
      // bare names would take it and leave the loop without a target.
      case ast::Stmt::Kind::ForIn:
        walk_vars(*s.as_for_in().body, f);
        break;
      case ast::Stmt::Kind::ForOf:
        walk_vars(*s.as_for_of().body, f);
        break;
      case ast::Stmt::Kind::For: {
        // The head comes before the body to keep source order. With `for (let i;;)` the head is
        // passed over, but the body is still walked.
        ast::ForStmt& n = s.as_for();
        if (n.init && n.init->is_var_decl() && is_var(*n.init->as_var_decl()))
          f(*n.init->as_var_decl(), true);
        walk_vars(*n.body, f);
        break;
      }
      case ast::Stmt::Kind::Switch:
        for (auto& c : s.as_switch().cases)
          for (auto& x : c.cons) walk_vars(x, f);
        break;
      case ast::Stmt::Kind::Block:
        for (auto& x : s.as_block().stmts) walk_vars(x, f);
        break;
      case ast::Stmt::Kind::Try: {
        ast::TryStmt& t = *s.as_try();
        for (auto& x : t.block.stmts) walk_vars(x, f);
        if (t.handler)
          for (auto& x : t.handler->body.stmts) walk_vars(x, f);
        if (t.finalizer)
          for (auto& x : t.finalizer->stmts) walk_vars(x, f);
        break;
      }
      default:
        break;
    }
  });
}

// Decides whether a rewrite would change anything, so that a list already in gathered form is left
// alone. `var b, a = 1; f();` gives false, while `f(); var b;` gives true. The first loop looks
// only at the list's own statements and can answer early; the second also looks at declarations
// nested in them.
template <class Item>
bool needs_gathering(ast::Vec<Item>& list, bool join_vars) {
  bool other = false;
  bool bare = false;
  for (auto& item : list) {
    ast::Stmt* s = stmt_of(item);
    // Leading directives such as `"use strict"` must stay in front of any gathered declaration, so
    // they don't count as code that a bare `var` comes after.
    if (s && s->is_expr() && is_str_lit(*s->as_expr().expr)) continue;
    if (s && s->is_decl() && s->as_decl().is_var() && is_var(*s->as_decl().as_var())) {
      const ast::VarDecl& d = *s->as_decl().as_var();
      bool any_init = false;
      for (const auto& x : d.decls) any_init = any_init || x.init;
      // `other` means that something besides a bare `var` has gone by, `bare` that a bare `var`
      // has. While at most one of them is set, a bare declaration after other code settles the
      // answer, and an initialising one with no bare one before it just counts as other code.
      if (!(other && bare)) {
        if (!any_init) {
          if (other) return true;
          bare = true;
          continue;
        }
        if (!bare) {
          other = true;
          continue;
        }
      }
      // Reached when a bare `var` came earlier, as in `var a; var b = 1;`. Folding the two
      // together is joining declarations, so this loop asks for it only under join_vars.
      if (join_vars) return true;
      other = true;
      continue;
    }
    other = true;
  }
  // Declarations are now judged in source order at every depth. One lone bare `var` inside a
  // block, with no other `var` before it, is not worth moving and leaves `need` false.
  bool need = false;
  bool seen_with = false;
  bool seen_without = false;
  for (auto& item : list) {
    ast::Stmt* s = stmt_of(item);
    if (!s) continue;
    walk_vars(*s, [&](ast::VarDecl& d, bool) {
      bool with = false;
      // True for `var a = 1, b`, false for `var b, a = 1`. The second is the order the gathering
      // itself produces, so its own output doesn't trigger another round.
      bool bare_after_init = false;
      for (const auto& x : d.decls) {
        if (x.init)
          with = true;
        else if (with)
          bare_after_init = true;
      }
      if (bare_after_init) {
        need = true;
      } else if (with) {
        seen_with = true;
      } else {
        // A wholly bare declaration has somewhere to go once any earlier `var` was seen, with or
        // without initialisers: `var a = 1; if (x) { var b; }` qualifies at `b`.
        if (seen_with || seen_without) need = true;
        seen_without = true;
      }
    });
  }
  return need;
}

// Matches the shells left once all declarators of a statement have been moved out.
bool is_empty_var_decl(const ast::Stmt& s) {
  return s.is_decl() && s.as_decl().is_var() && s.as_decl().as_var()->decls.empty();
}

}  // namespace

// Works in strict stages: move the bare names out, clear away the declarations this emptied, then
// find the names a new home. The home is the first `var` that initialises something, at any depth;
// failing that, a `var` that opens the list; failing that, a new statement after the leading
// string literals. Items for which stmt_of() gives null are left as they are.
template <class Item>
void PureOptimizer::gather_uninitialised_vars(ast::Vec<Item>& list) {
  if (!options_->collapse_vars || !list_holds_vars_ || !needs_gathering(list, options_->join_vars))
    return;
  ast::Vec<ast::VarDeclarator> gathered;
  for (auto& item : list) {
    ast::Stmt* s = stmt_of(item);
    if (!s) continue;
    walk_vars(*s, [&](ast::VarDecl& d, bool) {
      // Bare names only: a pattern always has an initialiser here.
      ast::Vec<ast::VarDeclarator> kept;
      // Both halves keep their order: `var a = 1, b, c = 2` keeps `a = 1, c = 2` and gives up `b`.
      // Initialisers therefore still run in the same sequence. A name declared twice is gathered
      // twice, which `var` allows.
      for (auto& x : d.decls) {
        if (x.init || !x.name.is_ident())
          kept.push_back(std::move(x));
        else
          gathered.push_back(std::move(x));
      }
      d.decls = std::move(kept);
    });
  }
  // Emptied heads and statements.
  for (auto& item : list) {
    ast::Stmt* s = stmt_of(item);
    if (!s) continue;
    // A std::function because the lambda has to call itself for nested statements.
    std::function<void(ast::Stmt&)> clean = [&](ast::Stmt& x) {
      ast::deep([&] {
        if (is_empty_var_decl(x)) {
          // Replaced and not erased, because the slot may be the whole body of an `if` or a loop:
          // `if (x) var a;` becomes `if (x) ;`. It also keeps the surrounding lists at their size
          // while they are being iterated.
          x = b::stmt_empty();
        } else if (x.is_for() && x.as_for().init && x.as_for().init->is_var_decl() &&
                   x.as_for().init->as_var_decl()->decls.empty()) {
          // `for (var i;;)` becomes `for (;;)`. This test has to come before the plain is_for()
          // one further down, which cleans the body but leaves the head as it is.
          x.as_for().init = {};
          clean(*x.as_for().body);
        } else if (x.is_if()) {
          clean(*x.as_if().cons);
          if (x.as_if().alt) clean(**x.as_if().alt);
        } else if (x.is_labeled()) {
          clean(*x.as_labeled().body);
        } else if (x.is_while()) {
          clean(*x.as_while().body);
        } else if (x.is_do_while()) {
          clean(*x.as_do_while().body);
        } else if (x.is_for()) {
          clean(*x.as_for().body);
        } else if (x.is_for_in()) {
          clean(*x.as_for_in().body);
        } else if (x.is_for_of()) {
          clean(*x.as_for_of().body);
        } else if (x.is_switch()) {
          for (auto& c : x.as_switch().cases)
            for (auto& y : c.cons) clean(y);
        } else if (x.is_block()) {
          for (auto& y : x.as_block().stmts) clean(y);
        } else if (x.is_try()) {
          ast::TryStmt& t = *x.as_try();
          for (auto& y : t.block.stmts) clean(y);
          if (t.handler)
            for (auto& y : t.handler->body.stmts) clean(y);
          if (t.finalizer)
            for (auto& y : t.finalizer->stmts) clean(y);
        }
      });
    };
    clean(*s);
  }
  if (gathered.empty()) return;
  // Into the first declaration that initialises something.
  for (auto& item : list) {
    if (gathered.empty()) break;
    ast::Stmt* s = stmt_of(item);
    if (!s) continue;
    walk_vars(*s, [&](ast::VarDecl& d, bool) {
      // The walk can't be stopped from inside the callback, so once the names are placed the
      // remaining declarations are simply passed over.
      if (gathered.empty() || d.decls.empty()) return;
      for (auto& x : d.decls) {
        if (x.init) {
          // Gathered names go in front and the declaration's own follow, so `b` joining `a = 1`
          // gives `var b, a = 1`.
          for (auto& y : d.decls) gathered.push_back(std::move(y));
          d.decls = std::move(gathered);
          gathered = {};
          // Has to leave at once, since the vector this loop runs over has just been replaced.
          return;
        }
      }
    });
  }
  if (gathered.empty()) return;
  ast::Stmt* first = list.empty() ? nullptr : stmt_of(list[0]);
  if (first && first->is_decl() && first->as_decl().is_var() &&
      is_var(*first->as_decl().as_var())) {
    ast::VarDecl& d = *first->as_decl().as_var();
    for (auto& y : d.decls) gathered.push_back(std::move(y));
    d.decls = std::move(gathered);
    return;
  }
  // A string literal is a directive only while nothing else precedes it. Putting the new `var`
  // before `"use strict"` would turn strict mode off.
  uint32_t at = 0;
  while (at < list.size()) {
    ast::Stmt* s = stmt_of(list[at]);
    if (!s || !s->is_expr() || !is_str_lit(*s->as_expr().expr)) break;
    ++at;
  }
  ast::Vec<Item> out;
  for (uint32_t i = 0; i < list.size(); ++i) {
    // This push and the one after the loop exclude each other, as `at` is either a valid index or
    // the list's size. `gathered` is thus moved from only once.
    if (i == at) out.push_back(b::var_stmt(ast::VarDeclKind::Var, std::move(gathered)));
    out.push_back(std::move(list[i]));
  }
  if (at == list.size()) out.push_back(b::var_stmt(ast::VarDeclKind::Var, std::move(gathered)));
  list = std::move(out);
}

// The template's body lives in this source file, so other files can link only against the
// instantiations named here. A further list type needs its own line.
template void PureOptimizer::gather_uninitialised_vars(ast::Vec<ast::Stmt>&);
template void PureOptimizer::gather_uninitialised_vars(ast::Vec<ast::ModuleItem>&);

}  // namespace quarn::minifier::pure
