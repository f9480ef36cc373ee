// The declaration hoister: function declarations to the front of their list,
// `var` declarations gathered into one near the front.
#include <optional>
#include <vector>

#include <absl/container/flat_hash_set.h>

#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/minifier/compressor.h"
#include "quarn/ecma/minifier/util.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::minifier {
namespace {

namespace b = ast::build;
using usage_analyzer::ProgramData;

ast::Stmt take_stmt(ast::Stmt& s) {
  return std::move(s);
}
ast::Stmt take_stmt(ast::ModuleItem& i) {
  return std::move(i.as_stmt());
}
// The second parameter is never read. Its type alone picks the overload, so that hoist can build
// items for statement lists and module item lists with the same code.
ast::Stmt wrap(ast::Stmt s, const ast::Stmt*) {
  return s;
}
ast::ModuleItem wrap(ast::Stmt s, const ast::ModuleItem*) {
  return b::module_item_stmt(std::move(s));
}

// Despite the name, this also returns let and const declarations; callers that want var alone
// check the kind themselves.
const ast::VarDecl* var_decl_of(const ast::Stmt* s) {
  if (s == nullptr || !s->is_decl() || !s->as_decl().is_var()) return nullptr;
  return &*s->as_decl().as_var();
}
// A string statement at the front of a list: a directive of a body, which
// only counts while nothing stands before it.
bool is_directive(const ast::Stmt* s) {
  return s != nullptr && s->is_expr() && s->as_expr().expr->is_lit() &&
         s->as_expr().expr->as_lit().is_str();
}
bool is_import(const ast::Stmt&) {
  return false;
}
bool is_import(const ast::ModuleItem& i) {
  return i.is_module_decl() && i.as_module_decl().is_import();
}

// True for var a, b; and false as soon as one declarator has an initializer.
bool is_plain_var(const ast::Stmt* s) {
  const ast::VarDecl* v = var_decl_of(s);
  if (v == nullptr || v->kind != ast::VarDeclKind::Var) return false;
  for (const ast::VarDeclarator& d : v->decls)
    if (d.init) return false;
  return true;
}

class Hoister final : public ast::VisitMut {
 public:
  Hoister(const ProgramData& data, bool hoist_fns, bool hoist_vars)
      : data_(data), hoist_fns_(hoist_fns), hoist_vars_(hoist_vars) {}
  bool changed = false;

  // Children come first, so the lists nested inside these statements are already in order when
  // this one is hoisted.
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override {
    ast::VisitMut::visit_mut_stmts(stmts);
    hoist(stmts);
  }
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override {
    ast::VisitMut::visit_mut_module_items(items);
    hoist(items);
  }

 private:
  // Ranks a statement by where it belongs: 1 for functions, 2 for vars, 3 for the rest. hoist
  // rewrites a list only if these ranks fall somewhere, so a list already in order is left alone
  // and reports no change.
  int order_key(const ast::Stmt* s) const {
    if (s == nullptr) return 3;
    if (s->is_decl() && s->as_decl().is_fn()) return hoist_fns_ ? 1 : 3;
    const ast::VarDecl* v = var_decl_of(s);
    if (v == nullptr || !hoist_vars_) return 3;
    // One name that is not used before its declaration is enough for rank 2. A declaration whose
    // names are all used earlier, or have no usage entry, ranks 3 and so does not by itself ask to
    // be moved ahead of a 3.
    for (const ast::VarDeclarator& d : v->decls) {
      bool found = false;
      utils::for_each_pat_binding_ident(d.name, [&](const ast::Ident& id) {
        if (found) return;
        const usage_analyzer::VarUsage* u = data_.find(ast::to_id(id));
        if (u != nullptr && !u->used_before_declaration) found = true;
      });
      if (found) return 2;
    }
    return 3;
  }

  // A name without a usage entry counts as no parameter.
  bool is_parameter(const ast::Ident& id) const {
    const usage_analyzer::VarUsage* u = data_.find(ast::to_id(id));
    return u != nullptr && u->is_parameter;
  }

  template <class T>
  void hoist(ast::Vec<T>& list) {
    // Leading directives are left out of the ranking and copied first below, because a string
    // statement placed after something else would no longer be a directive.
    uint32_t directives = 0;
    while (directives < list.size() && is_directive(stmt_of(list[directives]))) ++directives;
    bool rewrite = false;
    int previous = 0;
    for (uint32_t i = directives; i < list.size(); ++i) {
      int key = order_key(stmt_of(list[i]));
      // Comparing neighbours is enough, as any disorder shows as a fall somewhere. A call followed
      // by a function gives 3, 1 and triggers the rewrite; function, var, call gives 1, 2, 3 and
      // does not.
      if (key < previous) rewrite = true;
      previous = key;
    }
    if (!rewrite && hoist_vars_)
      for (uint32_t i = directives + 1; i < list.size() && !rewrite; ++i)
        rewrite = is_plain_var(stmt_of(list[i - 1])) && is_plain_var(stmt_of(list[i]));
    if (!rewrite) return;
    changed = true;

    // Stays null and is never dereferenced; it only carries the type T to wrap.
    const T* tag = nullptr;
    std::vector<T> lead;
    std::vector<T> front;
    std::vector<T> rest;
    // Declarators waiting to be gathered into a single var, which lands after front and before
    // rest.
    ast::Vec<ast::VarDeclarator> pending;
    // Names that already have a declarator in pending or need none, so that a repeated var does
    // not declare them again.
    absl::flat_hash_set<ast::Id> done;
    // Turns true at the first item that stays in place and may run code or hold a value. Until
    // then var initializers can move to the front as they are; afterwards only the names may move,
    // and the initializers stay behind as assignments.
    bool found_non_var_decl = false;
    // Closes the current gathering as its own var. When pending is empty this makes a declaration
    // without declarators, which keep drops later.
    auto flush = [&] {
      front.push_back(wrap(b::var_stmt(ast::VarDeclKind::Var, std::move(pending)), tag));
      pending = {};
    };
    for (T& item : list) {
      const ast::Stmt* s = stmt_of(item);
      if (lead.size() < directives) {
        lead.push_back(std::move(item));
        continue;
      }
      if (s == nullptr) {
        // An export runs in its place; an import before anything.
        if (!is_import(item)) found_non_var_decl = true;
        rest.push_back(std::move(item));
        continue;
      }
      if (s->is_throw()) {
        flush();
        rest.push_back(std::move(item));
        found_non_var_decl = true;
        continue;
      }
      if (s->is_decl() && s->as_decl().is_fn()) {
        if (hoist_fns_) {
          // A hoisted function leaves found_non_var_decl alone: its declaration runs nothing, so
          // vars behind it can still move whole.
          front.push_back(std::move(item));
        } else {
          rest.push_back(std::move(item));
          found_non_var_decl = true;
        }
        continue;
      }
      const ast::VarDecl* v = var_decl_of(s);
      if (v != nullptr && v->kind != ast::VarDeclKind::Var) {
        // A later initializer may read it, and runs after its own.
        rest.push_back(std::move(item));
        found_non_var_decl = true;
        continue;
      }
      if (v == nullptr) {
        rest.push_back(std::move(item));
        found_non_var_decl = true;
        continue;
      }
      // The pointers s and v look into item, so all checks through them come before this move.
      ast::Stmt stmt = take_stmt(item);
      ast::VarDecl& decl = *stmt.as_decl().as_var();
      if (!found_non_var_decl) {
        for (ast::VarDeclarator& d : decl.decls) {
          // A destructuring pattern keeps its initializer and moves as one piece.
          if (!d.name.is_ident()) {
            pending.push_back(std::move(d));
            continue;
          }
          const ast::Ident& id = d.name.as_ident().id;
          if (!d.init) {
            // Redeclaring a parameter without a value has no effect, since the name keeps the
            // argument passed, so the declarator is dropped.
            if (is_parameter(id)) continue;
            // In var a = 1; var a; the second declarator does nothing and goes. One with an
            // initializer is kept even when repeated, because its write counts.
            if (!done.insert(ast::to_id(id)).second) continue;
            pending.push_back(std::move(d));
            continue;
          }
          done.insert(ast::to_id(id));
          pending.push_back(std::move(d));
        }
        continue;
      }
      // Splits the declaration in two. From f(); var a = 1, b; the names a and b go to pending and
      // a = 1 stays in place, giving var a, b; f(); a = 1;.
      ast::Vec<ast::Box<ast::Expr>> assigns;
      for (ast::VarDeclarator& d : decl.decls) {
        // Walks every name a pattern binds, so var {x, y} = o after a call declares x and y up
        // front and leaves the destructuring assignment behind.
        utils::for_each_pat_binding_ident(d.name, [&](const ast::Ident& id) {
          if (!done.insert(ast::to_id(id)).second) return;
          if (!d.init && is_parameter(id)) return;
          pending.push_back(b::var_declarator(b::pat_ident(ast::clone(id))));
        });
        if (d.init) {
          // Must follow the walk above, as it moves the pattern out of the declarator.
          auto target = ast::assign_target_from_pat(std::move(d.name));
          if (!target) internal_error("a declarator's pattern is no assignment target");
          assigns.push_back(b::expr_assign(ast::AssignOp::Assign, std::move(target).value(),
                                           std::move(*d.init), {.span = d.span}));
        }
      }
      // With no initializers nothing has to run here, and the statement disappears.
      if (assigns.empty()) continue;
      // Several initializers become one sequence in source order, so later ones still see what
      // earlier ones wrote.
      ast::Box<ast::Expr> e =
          assigns.size() == 1 ? std::move(assigns[0]) : b::expr_seq({.exprs = std::move(assigns)});
      rest.push_back(wrap(b::stmt_expr(std::move(e), {.span = decl.span}), tag));
    }
    ast::Vec<T> out;
    // Drops the empty statements and the vars without declarators that gathering can leave. Module
    // declarations have no statement and pass through.
    auto keep = [&](T& item) {
      const ast::Stmt* s = stmt_of(item);
      if (s != nullptr && s->is_empty()) return;
      const ast::VarDecl* v = var_decl_of(s);
      if (v != nullptr && v->decls.empty()) return;
      out.push_back(std::move(item));
    };
    for (T& item : lead) out.push_back(std::move(item));
    for (T& item : front) keep(item);
    // Built only after the loop, since any statement up to the last may add names to pending.
    T gathered = wrap(b::var_stmt(ast::VarDeclKind::Var, std::move(pending)), tag);
    keep(gathered);
    for (T& item : rest) keep(item);
    list = std::move(out);
  }

  // Held by reference: the analysis must outlive the hoister, as it does in hoist_decls.
  const ProgramData& data_;
  bool hoist_fns_;
  bool hoist_vars_;
};

}  // namespace

// Edits the unit in place and reports whether at least one list was rewritten.
bool hoist_decls(ast::Program& unit, const usage_analyzer::ProgramData& data, bool hoist_fns,
                 bool hoist_vars) {
  Hoister h(data, hoist_fns, hoist_vars);
  h.visit_mut_program(unit);
  return h.changed;
}

}  // namespace quarn::minifier
