/*
 * Answers questions about JavaScript statements for passes that drop or move them: which
 * function-wide names they bind, whether a jump lies inside, how deeply they nest. The name
 * collectors share one recursive walk that appends to the caller's vector, and the list it fills
 * can go to var_redeclaration, so the bindings outlive the code that declared them. The jump
 * searches are separate walks that stop descending after the first hit. All these walks follow
 * statement bodies and not expressions or declared functions, whose jumps and variables are their
 * own. Only prepend_stmt changes a tree it is given.
 */
#include "simplify/branch/util.h"

#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/utils/pat_ids.h"

#include <functional>

namespace quarn::transforms::optimization::branch {

namespace b = ast::build;
using ast::Stmt;

namespace {

// Skips let and const, which end with their block, and `declare` forms, which bind nothing at run
// time. Patterns are taken apart: `var {a, b: [c]} = x` yields a and c.
void var_names(const ast::VarDecl& d, std::vector<ast::Ident>& out) {
  if (d.kind != ast::VarDeclKind::Var || d.declare) return;
  for (const ast::VarDeclarator& v : d.decls)
    utils::for_each_pat_binding_ident(v.name, [&](const ast::Ident& i) { out.push_back(i); });
}

void list_names(const ast::Vec<Stmt>& stmts, std::vector<ast::Ident>& out, bool block_functions) {
  for (const Stmt& s : stmts) hoisted_names_into(s, out, block_functions);
}

// A for-in or for-of head may also be a plain pattern that assigns to existing names; that
// declares nothing, so it adds nothing.
void head_names(const ast::ForHead& h, std::vector<ast::Ident>& out) {
  if (h.is_var_decl()) var_names(*h.as_var_decl(), out);
}

}  // namespace

// Names are appended in source order and duplicates stay: `var a; if (x) { var a; }` gives a
// twice. Existing entries of `out` are kept, which lets the recursion share one vector.
void hoisted_names_into(const Stmt& s, std::vector<ast::Ident>& out, bool block_functions) {
  ast::deep([&] {
    switch (s.kind()) {
      case Stmt::Kind::Block:
        list_names(s.as_block().stmts, out, block_functions);
        break;
      case Stmt::Kind::With:
        hoisted_names_into(*s.as_with().body, out, block_functions);
        break;
      case Stmt::Kind::Labeled:
        hoisted_names_into(*s.as_labeled().body, out, block_functions);
        break;
      case Stmt::Kind::If:
        hoisted_names_into(*s.as_if().cons, out, block_functions);
        if (s.as_if().alt) hoisted_names_into(**s.as_if().alt, out, block_functions);
        break;
      case Stmt::Kind::Switch:
        for (const ast::SwitchCase& c : s.as_switch().cases)
          list_names(c.cons, out, block_functions);
        break;
      case Stmt::Kind::Try: {
        const ast::TryStmt& t = *s.as_try();
        list_names(t.block.stmts, out, block_functions);
        if (t.handler) list_names(t.handler->body.stmts, out, block_functions);
        if (t.finalizer) list_names(t.finalizer->stmts, out, block_functions);
        break;
      }
      case Stmt::Kind::While:
        hoisted_names_into(*s.as_while().body, out, block_functions);
        break;
      case Stmt::Kind::DoWhile:
        hoisted_names_into(*s.as_do_while().body, out, block_functions);
        break;
      case Stmt::Kind::For: {
        const ast::ForStmt& f = s.as_for();
        // A loop initializer can also be an expression, which cannot declare a var.
        if (f.init && f.init->is_var_decl()) var_names(*f.init->as_var_decl(), out);
        hoisted_names_into(*f.body, out, block_functions);
        break;
      }
      case Stmt::Kind::ForIn:
        head_names(s.as_for_in().left, out);
        hoisted_names_into(*s.as_for_in().body, out, block_functions);
        break;
      case Stmt::Kind::ForOf:
        head_names(s.as_for_of().left, out);
        hoisted_names_into(*s.as_for_of().body, out, block_functions);
        break;
      case Stmt::Kind::Decl: {
        const ast::Decl& d = s.as_decl();
        if (d.is_var()) var_names(*d.as_var(), out);
        // Only plain functions reach out of a block; async ones and
        // generators stay in it.
        if (d.is_fn() && block_functions && !d.as_fn().declare && !d.as_fn().function->is_async &&
            !d.as_fn().function->is_generator)
          out.push_back(d.as_fn().ident);
        break;
      }
      // The remaining kinds hold no nested statements that could bind a var in this function.
      default:
        break;
    }
  });
}

std::vector<ast::Ident> hoisted_names(const Stmt& s, bool block_functions) {
  std::vector<ast::Ident> out;
  hoisted_names_into(s, out, block_functions);
  return out;
}

std::vector<ast::Ident> hoisted_names(const ast::Vec<Stmt>& stmts, bool block_functions) {
  std::vector<ast::Ident> out;
  list_names(stmts, out, block_functions);
  return out;
}

// The declarators get no initializer, and a bare `var a` does not assign, so a value the variable
// already holds survives wherever the result is placed. Repeated names are kept, which is legal
// for var: a, a becomes `var a, a;`. Each declarator keeps the span of the name it came from.
ast::Option<Stmt> var_redeclaration(const std::vector<ast::Ident>& names) {
  if (names.empty()) return ast::None;
  ast::Vec<ast::VarDeclarator> decls;
  decls.reserve(static_cast<uint32_t>(names.size()));
  for (const ast::Ident& i : names)
    decls.push_back(b::var_declarator(ast::Pat(ast::binding_ident_from(i)), {.span = i.span}));
  return Stmt(b::stmt_decl(b::decl_var(
      ast::Box<ast::VarDecl>(b::var_decl(ast::VarDeclKind::Var, {.decls = std::move(decls)})))));
}

namespace {

// The starting value of `in_cond` selects the question. From false, a stopper counts only below an
// if or a switch case; from true, each one reached counts. For example `if (x) return;` is found
// either way, while a bare `return;` is found only from true.
struct StopperFinder {
  bool in_cond;
  bool found = false;

  void list(const ast::Vec<Stmt>& stmts) {
    for (const Stmt& s : stmts) {
      if (found) return;
      stmt(s);
    }
  }
  // The flag is put back afterwards because siblings are not conditional: in `if (x) y(); return;`
  // the return must be judged with the outer value.
  void cond(const Stmt& s) {
    bool saved = in_cond;
    in_cond = true;
    stmt(s);
    in_cond = saved;
  }
  void stmt(const Stmt& s) {
    if (found) return;
    ast::deep([&] {
      switch (s.kind()) {
        case Stmt::Kind::Return:
        case Stmt::Kind::Throw:
          if (in_cond) found = true;
          break;
        case Stmt::Kind::Break:
          // A labelled jump is not counted here, whatever its label names.
          if (in_cond && !s.as_break().label) found = true;
          break;
        case Stmt::Kind::Continue:
          if (in_cond && !s.as_continue().label) found = true;
          break;
        case Stmt::Kind::If:
          cond(*s.as_if().cons);
          if (s.as_if().alt) cond(**s.as_if().alt);
          break;
        case Stmt::Kind::Switch:
          // Every case, default included, counts as conditional, since which one runs depends on
          // the discriminant.
          for (const ast::SwitchCase& c : s.as_switch().cases) {
            bool saved = in_cond;
            in_cond = true;
            list(c.cons);
            in_cond = saved;
          }
          break;
        case Stmt::Kind::Block:
          list(s.as_block().stmts);
          break;
        case Stmt::Kind::Labeled:
          stmt(*s.as_labeled().body);
          break;
        case Stmt::Kind::With:
          stmt(*s.as_with().body);
          break;
        // Loop bodies inherit the flag instead of setting it, as do labels, with and the parts of
        // a try.
        case Stmt::Kind::While:
          stmt(*s.as_while().body);
          break;
        case Stmt::Kind::DoWhile:
          stmt(*s.as_do_while().body);
          break;
        case Stmt::Kind::For:
          stmt(*s.as_for().body);
          break;
        case Stmt::Kind::ForIn:
          stmt(*s.as_for_in().body);
          break;
        case Stmt::Kind::ForOf:
          stmt(*s.as_for_of().body);
          break;
        case Stmt::Kind::Try: {
          const ast::TryStmt& t = *s.as_try();
          list(t.block.stmts);
          if (t.handler) list(t.handler->body.stmts);
          if (t.finalizer) list(t.finalizer->stmts);
          break;
        }
        default:
          // A jump inside an expression sits in a function or an arrow body
          // and leaves only that.
          break;
      }
    });
  }
};

}  // namespace

bool has_loop_jump(const ast::Vec<Stmt>& stmts, bool continues) {
  for (const Stmt& s : stmts)
    if (has_loop_jump(s, continues)) return true;
  return false;
}

// Nested loops and switches are entered as well, so true may come from a `break` that only leaves
// an inner loop. A false result is the firm one: no unlabelled break was found and, with
// `continues`, no continue of either form.
bool has_loop_jump(const Stmt& top, bool continues) {
  bool found = false;
  // A lambda cannot name itself, so the recursion goes through a std::function captured by
  // reference.
  std::function<void(const Stmt&)> walk;
  walk = [&](const Stmt& s) {
    if (found) return;
    ast::deep([&] {
      switch (s.kind()) {
        case Stmt::Kind::Continue:
          if (continues) found = true;
          break;
        case Stmt::Kind::Break:
          // A labelled break names its own target, so removing an unlabelled loop or switch around
          // it does not strand it.
          if (!s.as_break().label) found = true;
          break;
        case Stmt::Kind::Block:
          for (const Stmt& t : s.as_block().stmts) walk(t);
          break;
        case Stmt::Kind::Labeled:
          walk(*s.as_labeled().body);
          break;
        case Stmt::Kind::With:
          walk(*s.as_with().body);
          break;
        case Stmt::Kind::If:
          walk(*s.as_if().cons);
          if (s.as_if().alt) walk(**s.as_if().alt);
          break;
        case Stmt::Kind::Switch:
          for (const ast::SwitchCase& c : s.as_switch().cases)
            for (const Stmt& t : c.cons) walk(t);
          break;
        case Stmt::Kind::Try: {
          const ast::TryStmt& t = *s.as_try();
          for (const Stmt& u : t.block.stmts) walk(u);
          if (t.handler)
            for (const Stmt& u : t.handler->body.stmts) walk(u);
          if (t.finalizer)
            for (const Stmt& u : t.finalizer->stmts) walk(u);
          break;
        }
        case Stmt::Kind::While:
          walk(*s.as_while().body);
          break;
        case Stmt::Kind::DoWhile:
          walk(*s.as_do_while().body);
          break;
        case Stmt::Kind::For:
          walk(*s.as_for().body);
          break;
        case Stmt::Kind::ForIn:
          walk(*s.as_for_in().body);
          break;
        case Stmt::Kind::ForOf:
          walk(*s.as_for_of().body);
          break;
        default:
          break;
      }
    });
  };
  walk(top);
  return found;
}

bool has_conditional_stopper(const ast::Vec<Stmt>& stmts) {
  StopperFinder f{false};
  f.list(stmts);
  return f.found;
}

bool has_conditional_stopper(const Stmt& s) {
  StopperFinder f{false};
  f.stmt(s);
  return f.found;
}

// Starting with the flag already set makes stoppers under an if count too, so this asks whether a
// stopper occurs, not whether it is sure to run.
bool has_unconditional_stopper(const ast::Vec<Stmt>& stmts) {
  StopperFinder f{true};
  f.list(stmts);
  return f.found;
}

// A string statement is a directive only at the head of a body, so inserting at 0 would turn "use
// strict" into a plain expression. With `"use strict"; a();` the index stops at 1 and `s` lands
// between the two.
void prepend_stmt(ast::Vec<Stmt>& stmts, Stmt s) {
  uint32_t i = 0;
  while (i < stmts.size() && stmts[i].is_expr() && stmts[i].as_expr().expr->is_lit() &&
         stmts[i].as_expr().expr->as_lit().is_str())
    ++i;
  stmts.insert(i, std::move(s));
}

// Blocks, labels and switches give 0 without a look inside, so only directly chained bodies add
// up. `if (a) while (b) return;` is 3: return 1, while 2, if 3. With braces around the while, the
// if is just 1.
int stmt_nesting_depth(const Stmt& s) {
  return ast::deep([&]() -> int {
    switch (s.kind()) {
      case Stmt::Kind::Block:
      case Stmt::Kind::Labeled:
      case Stmt::Kind::Switch:
      case Stmt::Kind::Decl:
      case Stmt::Kind::Expr:
        return 0;
      case Stmt::Kind::If: {
        int d = stmt_nesting_depth(*s.as_if().cons);
        // The deeper branch decides, and a missing else adds nothing.
        if (s.as_if().alt) d = std::max(d, stmt_nesting_depth(**s.as_if().alt));
        return 1 + d;
      }
      case Stmt::Kind::With:
        return 1 + stmt_nesting_depth(*s.as_with().body);
      case Stmt::Kind::While:
        return 1 + stmt_nesting_depth(*s.as_while().body);
      case Stmt::Kind::DoWhile:
        return 1 + stmt_nesting_depth(*s.as_do_while().body);
      case Stmt::Kind::For:
        return 1 + stmt_nesting_depth(*s.as_for().body);
      case Stmt::Kind::ForIn:
        return 1 + stmt_nesting_depth(*s.as_for_in().body);
      case Stmt::Kind::ForOf:
        return 1 + stmt_nesting_depth(*s.as_for_of().body);
      default:
        return 1;
    }
  });
}

// Looks at the statement itself only: a block that ends in a return gives false.
bool is_control_stmt(const Stmt& s) {
  return s.is_return() || s.is_throw() || s.is_break() || s.is_continue();
}

}  // namespace quarn::transforms::optimization::branch
