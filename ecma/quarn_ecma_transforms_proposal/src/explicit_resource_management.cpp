// `using` declarations: one disposal context and one `try` per statement list.

#include "quarn/ecma/transforms/proposal/explicit_resource_management.h"
#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include <utility>
#include <vector>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/utils/pat_ids.h"

namespace quarn::transforms::proposal {

namespace b = ast::build;
using Scope = ExplicitResourceManagement::Scope;

namespace {

using ast::build::boxed;

// The idents are made once per scope and then copied to each place that names them, so the
// declaration, the registering calls and the catch clause agree on one binding. `needs_await`
// starts false and is raised by `await using`.
Scope new_scope() {
  return {ast::ident_new_private("_usingCtx", Span()), ast::ident_new_private("_", Span()), false};
}

// `ctx.<name>`
ast::Expr ctx_member(const Scope& scope, const char* name) {
  return b::expr_member(boxed(ast::Expr(scope.context)), b::member_prop_ident(name));
}

ast::Expr call(ast::Expr callee, ast::Vec<ast::ExprOrSpread> args = {}) {
  return b::expr_call(b::callee_expr(boxed(std::move(callee))), {.args = std::move(args)});
}

// `ctx.u(init)` or `ctx.a(init)`
ast::Box<ast::Expr> register_resource(const Scope& scope, bool is_await, ast::Box<ast::Expr> init) {
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(b::expr_or_spread(std::move(init)));
  // The call replaces the initializer, so the declared name receives whatever `u` or `a` returns.
  return boxed(call(ctx_member(scope, is_await ? "a" : "u"), std::move(args)));
}

ast::Stmt var_stmt(ast::VarDeclKind kind, ast::Vec<ast::VarDeclarator> decls) {
  return b::stmt_decl(
      b::decl_var(ast::Box<ast::VarDecl>(b::var_decl(kind, {.decls = std::move(decls)}))));
}

// Without `init` this gives `var id;`, the form used in front of the try for names that its body
// assigns later.
ast::Stmt var_of(ast::Ident id, ast::Option<ast::Box<ast::Expr>> init = {}) {
  ast::Vec<ast::VarDeclarator> decls;
  decls.push_back(b::var_declarator(b::pat_ident(std::move(id)), {.init = std::move(init)}));
  return var_stmt(ast::VarDeclKind::Var, std::move(decls));
}

// `var _usingCtx = _using_ctx();`
ast::Stmt context_decl(const Scope& scope) {
  // Naming the helper and requesting it are separate steps, and both are needed here.
  helpers::request_helper_using_ctx();
  ast::Expr helper(helpers::helper_ident("using_ctx", Span()));
  return var_of(scope.context, boxed(call(std::move(helper))));
}

ast::Stmt assign_stmt(ast::AssignTarget target, ast::Expr value) {
  return b::stmt_expr(
      boxed(b::expr_assign(ast::AssignOp::Assign, std::move(target), boxed(std::move(value)))));
}

ast::AssignTarget ident_target(ast::Ident id) {
  return b::assign_target_simple(b::simple_assign_target_ident(std::move(id)));
}

// The try statement around `body`: the error goes to the context, which
// disposes of its resources in `finally`.
ast::Stmt try_around(const Scope& scope, ast::Vec<ast::Stmt> body) {
  // Empty statements are dropped, so a stray `;` does not reach the try block.
  ast::Vec<ast::Stmt> kept;
  for (ast::Stmt& s : body)
    if (!s.is_empty()) kept.push_back(std::move(s));
  ast::Vec<ast::Stmt> on_error;
  // Builds `_usingCtx.e = _;`. The catch clause does not rethrow, so what becomes of the error is
  // up to the `d()` call in `finally`.
  on_error.push_back(assign_stmt(b::assign_target_simple(b::simple_assign_target_member(
                                     boxed(ast::Expr(scope.context)), b::member_prop_ident("e"))),
                                 ast::Expr(scope.error)));
  ast::Expr dispose = call(ctx_member(scope, "d"));
  // There is one `d()` call for all resources of the scope, so a single `await using` among
  // several plain `using` declarations makes the whole call awaited. Without the `await`, control
  // would leave the `finally` before asynchronous disposal had finished.
  if (scope.needs_await) dispose = b::expr_await(boxed(std::move(dispose)));
  ast::Vec<ast::Stmt> finally;
  finally.push_back(b::stmt_expr(boxed(std::move(dispose))));
  return b::stmt_try(ast::Box<ast::TryStmt>(
      b::try_stmt(b::block_stmt({.stmts = std::move(kept)}),
                  {.handler = b::catch_clause(b::block_stmt({.stmts = std::move(on_error)}),
                                              {.param = b::pat_ident(scope.error)}),
                   .finalizer = b::block_stmt({.stmts = std::move(finally)})})));
}

// For `{ using x = f(); g(x); }` the block becomes `try { var _usingCtx = _using_ctx(); const x =
// _usingCtx.u(f()); g(x); } catch (_) { _usingCtx.e = _; } finally { _usingCtx.d(); }`. The
// `using` itself has already been replaced by `visit_mut_stmt` when this runs.
ast::Vec<ast::Stmt> wrap_statements_with_try(const Scope& scope, ast::Vec<ast::Stmt> stmts) {
  ast::Vec<ast::Stmt> body;
  // The context is declared with `var` inside the try block, so the catch and finally blocks can
  // see it too; a `const` would end with the try block. It comes first because the registering
  // calls after it use it.
  body.push_back(context_decl(scope));
  for (ast::Stmt& s : stmts) body.push_back(std::move(s));
  ast::Vec<ast::Stmt> out;
  out.push_back(try_around(scope, std::move(body)));
  return out;
}

// `x` gives `_x`. Callers keep the returned ident and use that same one for the declaration, the
// assignment and the export.
ast::Ident underscored(const ast::Ident& name) {
  return ast::ident_new_private(Atom("_" + name.sym.to_string()), Span());
}

ast::ModuleItem export_list(ast::Vec<ast::ExportSpecifier> specifiers) {
  return b::module_item_module_decl(
      b::module_decl_export_named({.specifiers = std::move(specifiers)}));
}

// The exported name is a plain name, not a reference to the binding.
ast::ExportSpecifier export_as(ast::Ident local, const ast::Ident& exported) {
  // With `_x` and `x` this is `_x as x`, so importers still ask for the user's name.
  return b::export_specifier_named(ast::ModuleExportName(std::move(local)),
                                   {.exported = ast::ModuleExportName(b::ident(exported.sym))});
}

ast::Ident default_name() {
  return b::ident("default");
}

// One pattern such as `{ a }` makes the answer false for the whole declaration, which the caller
// then handles name by name through separate variables.
bool binds_names_only(const ast::VarDecl& var) {
  for (const ast::VarDeclarator& v : var.decls)
    if (!v.name.is_ident()) return false;
  return true;
}

// The text alone is not enough: two idents spelled `a` with different contexts are different
// bindings.
bool same_binding(const ast::Ident& a, const ast::Ident& b) {
  return a.sym == b.sym && a.ctxt == b.ctxt;
}

// `export { a }` qualifies, `export { a } from "m"` does not, since its names belong to the other
// module.
bool is_local_export_list(const ast::ModuleItem& item) {
  return item.is_module_decl() && item.as_module_decl().is_export_named() &&
         !item.as_module_decl().as_export_named().src;
}

// The names a statement declares that stay inside the block it moves into:
// functions, classes, `let` and `const` (a `var` still binds in the module).
template <class F>
void for_each_block_scoped_name(const ast::Stmt& s, F&& f) {
  if (!s.is_decl()) return;
  const ast::Decl& d = s.as_decl();
  if (d.is_fn()) {
    f(d.as_fn().ident);
  } else if (d.is_class()) {
    f(d.as_class().ident);
  } else if (d.is_var() && d.as_var()->kind != ast::VarDeclKind::Var) {
    // Patterns are walked down to their names: `const { a, b: [c] } = o` reports `a` and `c`.
    for (const ast::VarDeclarator& v : d.as_var()->decls)
      utils::for_each_pat_binding_ident(v.name, [&](const ast::Ident& id) { f(id); });
  }
}

// Export lists without a source stay in front of the try, but the
// declarations they name move into its block: each such binding leaves it
// through a variable of its own, as the exported declarations do.
struct LocalExports {
  // May hold a name twice, as for `export { a, a as b }`; only membership is tested, so this does
  // no harm.
  std::vector<ast::Ident> named;                         // by the lists
  // Also filled directly by `wrap_module_items_with_try` for exported declarations, so that
  // `export class A {}` and a separate `export { A as B }` both go through `_A`.
  std::vector<std::pair<ast::Ident, ast::Ident>> outer;  // binding, its variable

  explicit LocalExports(const ast::Vec<ast::ModuleItem>& items) {
    for (const ast::ModuleItem& item : items) {
      if (!is_local_export_list(item)) continue;
      for (const ast::ExportSpecifier& s : item.as_module_decl().as_export_named().specifiers)
        if (s.is_named() && s.as_named().orig.is_ident())
          named.push_back(s.as_named().orig.as_ident());
    }
  }
  // After `stmt` in the try body: the assignments of the names it declares.
  void declared(const ast::Stmt& stmt, ast::Vec<ast::ModuleItem>& front,
                ast::Vec<ast::Stmt>& after) {
    if (named.empty()) return;
    for_each_block_scoped_name(stmt, [&](const ast::Ident& id) {
      bool wanted = false;
      for (const ast::Ident& n : named) wanted = wanted || same_binding(n, id);
      // Names that no list exports need no variable, and a binding that has one already gets no
      // second.
      if (!wanted || find(id)) return;
      // `const a = 1; export { a };` yields `var _a;` in front, `_a = a;` right after the
      // declaration in the try, and later, through `rewrite`, `export { _a as a };`.
      ast::Ident var = underscored(id);
      outer.emplace_back(id, var);
      front.push_back(b::module_item_stmt(var_of(var)));
      after.push_back(assign_stmt(ident_target(var), ast::Expr(id)));
    });
  }
  // The pointer leads into `outer` and is invalid once another pair is added, so use it at once.
  const ast::Ident* find(const ast::Ident& id) const {
    for (const auto& [binding, var] : outer)
      if (same_binding(binding, id)) return &var;
    return nullptr;
  }
  // Names without a variable, such as imports or a `var`, are still visible at module level, and
  // their specifiers stay as they are.
  void rewrite(ast::Vec<ast::ModuleItem>& front) const {
    if (outer.empty()) return;
    for (ast::ModuleItem& item : front) {
      if (!is_local_export_list(item)) continue;
      for (ast::ExportSpecifier& s : item.as_module_decl().as_export_named().specifiers) {
        if (!s.is_named() || !s.as_named().orig.is_ident()) continue;
        ast::ExportNamedSpecifier& named_spec = s.as_named();
        const ast::Ident* var = find(named_spec.orig.as_ident());
        if (!var) continue;
        // `export { a }` carries no separate exported name. It must be filled in from `orig`
        // before `orig` is replaced, or the module would export `_a`; `export { a as b }` already
        // has `b` and keeps it.
        if (!named_spec.exported)
          named_spec.exported = ast::ModuleExportName(b::ident(named_spec.orig.as_ident().sym));
        named_spec.orig = ast::ModuleExportName(*var);
      }
    }
  }
};

// Imports and exports are legal only at the top level of a module, so the items are split three
// ways: `front` holds what must stay outside or be declared early, `body` goes into the try, and
// `back` holds the export lists for moved declarations. The result is `front`, the try, then
// `back`. Statements keep their relative order within `body`.
void wrap_module_items_with_try(const Scope& scope, ast::Vec<ast::ModuleItem>& items) {
  ast::Vec<ast::ModuleItem> front;
  ast::Vec<ast::Stmt> body;
  ast::Vec<ast::ModuleItem> back;
  // Must see the whole list before the loop moves items out of it, because an export list may
  // stand after the declaration it names.
  LocalExports local_exports(items);
  body.push_back(context_decl(scope));
  for (ast::ModuleItem& item : items) {
    if (item.is_stmt()) {
      ast::Vec<ast::Stmt> after;
      // Reads the declared names from the statement, so it has to run before the statement is
      // moved into `body`.
      local_exports.declared(item.as_stmt(), front, after);
      body.push_back(std::move(item.as_stmt()));
      for (ast::Stmt& s : after) body.push_back(std::move(s));
      continue;
    }
    ast::ModuleDecl& decl = item.as_module_decl();
    if (decl.is_export_decl() &&
        (decl.as_export_decl().decl.is_class() || decl.as_export_decl().decl.is_fn())) {
      ast::Decl& d = decl.as_export_decl().decl;
      // Copied, since the declaration is moved away below while its name is still needed.
      ast::Ident name = d.is_class() ? d.as_class().ident : d.as_fn().ident;
      ast::Ident outer = underscored(name);
      local_exports.outer.emplace_back(name, outer);
      // `export class A {}` becomes `var _A;` in front, `class A {}` and `_A = A;` in the try, and
      // `export { _A as A };` behind it.
      front.push_back(b::module_item_stmt(var_of(outer)));
      body.push_back(b::stmt_decl(std::move(d)));
      body.push_back(assign_stmt(ident_target(outer), ast::Expr(name)));
      ast::Vec<ast::ExportSpecifier> specs;
      specs.push_back(export_as(outer, name));
      back.push_back(export_list(std::move(specs)));
    } else if (decl.is_export_decl() && decl.as_export_decl().decl.is_var() &&
               decl.as_export_decl().decl.as_var()->kind != ast::VarDeclKind::Const &&
               binds_names_only(*decl.as_export_decl().decl.as_var())) {
      // An exported `let` or `var` may change after it is exported: it stays
      // declared (and exported) in front, the try assigns its values, and
      // importers keep seeing the binding itself.
      ast::VarDecl& var = *decl.as_export_decl().decl.as_var();
      // `export let n = 1, m;` becomes `export let n, m;` in front and `n = 1;` in the try. A
      // declarator without an initializer adds no assignment, and if none has one the try gets
      // nothing.
      ast::Vec<ast::VarDeclarator> names;
      ast::Vec<ast::Box<ast::Expr>> assigns;
      for (ast::VarDeclarator& v : var.decls) {
        const ast::Ident& name = v.name.as_ident().id;
        if (v.init)
          assigns.push_back(
              boxed(b::expr_assign(ast::AssignOp::Assign, ident_target(name), std::move(*v.init))));
        names.push_back(b::var_declarator(b::pat_ident(name)));
      }
      front.push_back(
          b::module_item_module_decl(b::module_decl_export_decl(b::decl_var(ast::Box<ast::VarDecl>(
              b::var_decl(var.kind, {.span = var.span, .decls = std::move(names)}))))));
      // Two or more assignments share one sequence in source order, `a = 1, b = 2`; a single one
      // stands alone.
      if (!assigns.empty())
        body.push_back(b::stmt_expr(assigns.size() == 1
                                        ? std::move(assigns[0])
                                        : boxed(b::expr_seq({.exprs = std::move(assigns)}))));
    } else if (decl.is_export_decl() && decl.as_export_decl().decl.is_var()) {
      ast::Decl& d = decl.as_export_decl().decl;
      // Reached by `const` and by declarations with a pattern. `export const { a, b } = o;`
      // becomes `var _a, _b;` in front, the `const` followed by `_a = a, _b = b;` in the try, and
      // `export { _a as a, _b as b };` behind it.
      ast::Vec<ast::VarDeclarator> outers;
      ast::Vec<ast::Box<ast::Expr>> assigns;
      ast::Vec<ast::ExportSpecifier> specs;
      for (const ast::VarDeclarator& v : d.as_var()->decls) {
        utils::for_each_pat_binding_ident(v.name, [&](const ast::Ident& name) {
          ast::Ident outer = underscored(name);
          local_exports.outer.emplace_back(name, outer);
          outers.push_back(b::var_declarator(b::pat_ident(outer)));
          assigns.push_back(boxed(
              b::expr_assign(ast::AssignOp::Assign, ident_target(outer), boxed(ast::Expr(name)))));
          specs.push_back(export_as(outer, name));
        });
      }
      // The loop above reads the names out of the declaration, so the move has to wait until it is
      // done.
      body.push_back(b::stmt_decl(std::move(d)));
      // A declaration that binds no name exports nothing.
      if (!outers.empty()) {
        front.push_back(b::module_item_stmt(var_stmt(ast::VarDeclKind::Var, std::move(outers))));
        body.push_back(b::stmt_expr(assigns.size() == 1
                                        ? std::move(assigns[0])
                                        : boxed(b::expr_seq({.exprs = std::move(assigns)}))));
        back.push_back(export_list(std::move(specs)));
      }
    } else if (decl.is_export_default_expr()) {
      // `export default e;` becomes `export { _default as default };` in front and `var _default =
      // e;` in the try. The list can name the variable from outside because `var` is not confined
      // to the block.
      ast::Ident local = ast::ident_new_private("_default", Span());
      ast::Vec<ast::ExportSpecifier> specs;
      specs.push_back(export_as(local, default_name()));
      front.push_back(export_list(std::move(specs)));
      body.push_back(var_of(local, std::move(decl.as_export_default_expr().expr)));
    } else if (decl.is_export_default_decl() &&
               !decl.as_export_default_decl().decl.is_ts_interface_decl()) {
      ast::DefaultDecl& d = decl.as_export_default_decl().decl;
      ast::Option<ast::Ident>& own = d.is_class() ? d.as_class().ident : d.as_fn().ident;
      // A named class or function keeps its own name as the variable, so `export default class A
      // {}` becomes `var A = class A {}` and the rest of the module can still refer to `A`. The
      // name is copied here because `own` points into the node that is moved next.
      ast::Ident local = own ? *own : ast::ident_new_private("_default", Span());
      ast::Expr value =
          d.is_class() ? ast::Expr(std::move(d.as_class())) : ast::Expr(std::move(d.as_fn()));
      ast::Vec<ast::ExportSpecifier> specs;
      specs.push_back(export_as(local, default_name()));
      front.push_back(export_list(std::move(specs)));
      body.push_back(var_of(local, boxed(std::move(value))));
    } else {
      // Imports, export lists, export-all, TypeScript declarations and
      // exports, and a default-exported interface: in front, unchanged.
      front.push_back(std::move(item));
    }
  }
  // Waits until the loop has ended, when `outer` is complete, since a list may precede the
  // declaration it names. The lists in `back` were built with the outer variables and need no
  // rewriting.
  local_exports.rewrite(front);
  front.push_back(b::module_item_stmt(try_around(scope, std::move(body))));
  for (ast::ModuleItem& item : back) front.push_back(std::move(item));
  items = std::move(front);
}

}  // namespace

ExplicitResourceManagement explicit_resource_management() {
  return ExplicitResourceManagement();
}

void ExplicitResourceManagement::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  // Each statement list starts with no scope, and a `using` met directly in it creates one. The
  // enclosing list's scope is put back before wrapping, so its later declarations register with
  // its own context. `in_block_` is not set here, unlike in the visitors below, which is why a
  // module-level `using` can become a `var`.
  std::optional<Scope> saved = std::exchange(scope_, std::nullopt);
  for (ast::ModuleItem& item : items) visit_mut_module_item(item);
  std::optional<Scope> scope = std::exchange(scope_, std::move(saved));
  if (scope) wrap_module_items_with_try(*scope, items);
}

void ExplicitResourceManagement::visit_mut_script(ast::Script& s) {
  ScopedAssign guard(in_block_);
  // A script has no exports to serve, so its top-level `using` declarations become `const` like
  // those in a block.
  in_block_ = true;
  visit_mut_stmts(s.body);
}

void ExplicitResourceManagement::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  std::optional<Scope> saved = std::exchange(scope_, std::nullopt);
  // Visiting a statement may fill `scope_`; if it is still empty after the loop, the list holds no
  // `using` of its own and is left unwrapped.
  for (ast::Stmt& s : stmts) visit_mut_stmt(s);
  std::optional<Scope> scope = std::exchange(scope_, std::move(saved));
  if (scope) stmts = wrap_statements_with_try(*scope, std::move(stmts));
}

void ExplicitResourceManagement::visit_mut_block_stmt(ast::BlockStmt& block) {
  ScopedAssign guard(in_block_);
  in_block_ = true;
  visit_mut_stmts(block.stmts);
}

void ExplicitResourceManagement::visit_mut_switch_case(ast::SwitchCase& c) {
  // The test is not part of the case's statement list and is visited before the flag is set;
  // `default:` has none.
  if (c.test) visit_mut_expr(**c.test);
  ScopedAssign guard(in_block_);
  in_block_ = true;
  visit_mut_stmts(c.cons);
}

void ExplicitResourceManagement::visit_mut_stmt(ast::Stmt& s) {
  // Children go first: blocks and function bodies inside the statement save and restore `scope_`,
  // so their resources do not end up in this list's context.
  ast::NoTypesVisitMut::visit_mut_stmt(s);
  if (!s.is_decl() || !s.as_decl().is_using()) return;
  ast::UsingDecl& using_decl = *s.as_decl().as_using();
  // The first `using` of a list creates the context and later ones share it. A value in `scope_`
  // is also what tells the list visitor to wrap.
  if (!scope_) scope_ = new_scope();
  scope_->needs_await = scope_->needs_await || using_decl.is_await;
  for (ast::VarDeclarator& v : using_decl.decls)
    if (v.init) v.init = register_resource(*scope_, using_decl.is_await, std::move(*v.init));
  // `using a = f(), b = g();` in a block becomes `const a = _usingCtx.u(f()), b =
  // _usingCtx.u(g());`. At module level it becomes a `var`, because the statement moves into the
  // try block while export lists outside still have to reach the name.
  s = b::stmt_decl(b::decl_var(ast::Box<ast::VarDecl>(
      b::var_decl(in_block_ ? ast::VarDeclKind::Const : ast::VarDeclKind::Var,
                  {.span = using_decl.span, .decls = std::move(using_decl.decls)}))));
}

// The loop's value is bound to a private name in the head and registered,
// under the user's name, with a context of the iteration's own: each value is
// disposed of at the end of its iteration, awaited for `await using`.
void ExplicitResourceManagement::visit_mut_for_of_stmt(ast::ForOfStmt& f) {
  ast::NoTypesVisitMut::visit_mut_for_of_stmt(f);
  if (!f.left.is_using_decl()) return;
  ast::UsingDecl& head = *f.left.as_using_decl();
  // Kept local instead of stored in `scope_`, so a `using` in a loop head does not make the
  // enclosing statement list wrap itself.
  Scope scope = new_scope();
  scope.needs_await = head.is_await;
  ast::Vec<ast::VarDeclarator> loop_decls;
  ast::Vec<ast::VarDeclarator> inner_decls;
  for (ast::VarDeclarator& v : head.decls) {
    if (!v.name.is_ident()) {
      loop_decls.push_back(std::move(v));
      continue;
    }
    ast::Ident name = v.name.as_ident().id;
    ast::Ident value = underscored(name);
    // `for (using x of xs) g(x);` gets the head `const _x of xs`, and its try block holds `const x
    // = _usingCtx.u(_x);` followed by `g(x);`.
    loop_decls.push_back(b::var_declarator(b::pat_ident(value), {.span = v.span}));
    inner_decls.push_back(b::var_declarator(
        b::pat_ident(name),
        {.init = register_resource(scope, head.is_await, boxed(ast::Expr(value)))}));
  }
  f.left = b::for_head_var_decl(ast::Box<ast::VarDecl>(
      b::var_decl(ast::VarDeclKind::Const, {.span = head.span, .decls = std::move(loop_decls)})));
  ast::Vec<ast::Stmt> stmts;
  if (!inner_decls.empty())
    stmts.push_back(var_stmt(ast::VarDeclKind::Const, std::move(inner_decls)));
  // The body stays one nested statement, so a block that declares its own `x` shadows the loop's
  // name instead of clashing with it.
  stmts.push_back(std::move(*f.body));
  ast::Vec<ast::Stmt> wrapped = wrap_statements_with_try(scope, std::move(stmts));
  f.body = ast::Box<ast::Stmt>(b::stmt_block({.stmts = std::move(wrapped)}));
}

}  // namespace quarn::transforms::proposal
