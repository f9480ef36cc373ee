/*
 * Walks a program or a list of its items and gathers the bindings it declares. One collector puts
 * declared names of different kinds into a single set; the other sorts them into var-like names,
 * `let` names with their position and function depth, and names declared more than once. Results
 * are keyed by binding id, but repeated declarations are grouped by spelling, which can only be
 * settled by a last step after the whole walk. Both collectors carry flags down the tree and
 * restore them on the way up, so an override that changes one must put it back.
 */
#include "declared.h"

#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "quarn/ecma/utils/pat_ids.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::transforms::optimization {

namespace {

class DeclaredCollector final : public ast::NoTypesVisit {
 public:
  IdSet ids;
  void visit_binding_ident(const ast::BindingIdent& n) override {
    // Within `[a, b] = c` the flag is set, so `a` and `b` are not taken for declarations.
    if (!in_assign_target_) ids.insert(ast::to_id(n));
  }
  // An assignment's target declares nothing, but a function inside it may.
  void visit_assign_target(const ast::AssignTarget& n) override {
    bool saved = std::exchange(in_assign_target_, true);
    ast::NoTypesVisit::visit_assign_target(n);
    in_assign_target_ = saved;
  }
  void visit_function(const ast::Function& n) override {
    // Parameters and locals of a nested function are real declarations: in `[a = function (b) {}]
    // = c`, `b` is collected and `a` is not. The old value comes back afterwards, since more of
    // the target may follow.
    bool saved = std::exchange(in_assign_target_, false);
    ast::NoTypesVisit::visit_function(n);
    in_assign_target_ = saved;
  }
  void visit_arrow_expr(const ast::ArrowExpr& n) override {
    bool saved = std::exchange(in_assign_target_, false);
    ast::NoTypesVisit::visit_arrow_expr(n);
    in_assign_target_ = saved;
  }
  void visit_fn_decl(const ast::FnDecl& n) override {
    ids.insert(ast::to_id(n.ident));
    ast::NoTypesVisit::visit_fn_decl(n);
  }
  void visit_class_decl(const ast::ClassDecl& n) override {
    ids.insert(ast::to_id(n.ident));
    ast::NoTypesVisit::visit_class_decl(n);
  }
  void visit_fn_expr(const ast::FnExpr& n) override {
    // The name of a function expression is visible only inside it, yet it joins the same set; an
    // anonymous one adds nothing.
    if (n.ident) ids.insert(ast::to_id(*n.ident));
    ast::NoTypesVisit::visit_fn_expr(n);
  }
  void visit_class_expr(const ast::ClassExpr& n) override {
    if (n.ident) ids.insert(ast::to_id(*n.ident));
    ast::NoTypesVisit::visit_class_expr(n);
  }
  void visit_import_named_specifier(const ast::ImportNamedSpecifier& n) override {
    // Only the local name is a binding here: `import { a as b }` adds `b`.
    ids.insert(ast::to_id(n.local));
  }
  void visit_import_default_specifier(const ast::ImportDefaultSpecifier& n) override {
    ids.insert(ast::to_id(n.local));
  }
  void visit_import_star_as_specifier(const ast::ImportStarAsSpecifier& n) override {
    ids.insert(ast::to_id(n.local));
  }

 private:
  bool in_assign_target_ = false;
};

class VarLikeCollector final : public ast::NoTypesVisit {
 public:
  IdSet ids;
  utils::IdMap<uint32_t> let_ends;
  utils::IdMap<uint32_t> let_fn_depths;
  void visit_var_decl(const ast::VarDecl& n) override {
    for (const ast::VarDeclarator& d : n.decls)
      utils::for_each_pat_binding_ident(d.name, [&](const ast::Ident& i) {
        declare(i, n.kind != ast::VarDeclKind::Var);
        if (n.kind == ast::VarDeclKind::Var) {
          // Filled only for `let` bindings with a real position that do not stand right in a
          // switch case. `const` names get neither entry, so a reader must expect an id to be
          // absent.
          ids.insert(ast::to_id(i));
        } else if (n.kind == ast::VarDeclKind::Let && !i.span.is_dummy() && !in_case_) {
          let_ends[ast::to_id(i)] = i.span.hi.value;
          let_fn_depths[ast::to_id(i)] = fn_decl_depth_;
        }
      });
    // The flag covers the declared names, not their initialisers: in `case 1: let f = () => { let
    // y; }`, `f` gets no entry but `y` does.
    bool saved = std::exchange(in_case_, false);
    ast::NoTypesVisit::visit_var_decl(n);
    in_case_ = saved;
  }
  void visit_switch_case(const ast::SwitchCase& n) override {
    if (n.test) visit_expr(**n.test);
    for (const ast::Stmt& s : n.cons) {
      // Set per statement, so it is raised for a declaration in the case list and lowered for its
      // neighbours.
      bool saved = std::exchange(in_case_, s.is_decl());
      visit_stmt(s);
      in_case_ = saved;
    }
  }
  void visit_stmt(const ast::Stmt& s) override {
    bool saved = in_case_;
    // A nested statement such as a block opens its own scope: the `let` in `case 1: { let y; }` is
    // recorded as usual.
    if (!s.is_decl()) in_case_ = false;
    ast::NoTypesVisit::visit_stmt(s);
    in_case_ = saved;
  }
  void visit_fn_decl(const ast::FnDecl& n) override {
    ids.insert(ast::to_id(n.ident));
    declare(n.ident, true);
    // Counts enclosing function declarations only; arrows and function expressions do not raise
    // it. A `let` at the top level has depth 0, one in the body of a declared function 1.
    ++fn_decl_depth_;
    ast::NoTypesVisit::visit_fn_decl(n);
    --fn_decl_depth_;
  }
  void visit_param(const ast::Param& n) override {
    // Parameters are var-like but are not passed to `declare`, so a parameter alone never makes
    // another declaration of its name count as repeated.
    utils::for_each_pat_binding_ident(n.pat,
                                      [&](const ast::Ident& i) { ids.insert(ast::to_id(i)); });
    ast::NoTypesVisit::visit_param(n);
  }
  void visit_arrow_expr(const ast::ArrowExpr& n) override {
    for (const ast::Pat& p : n.params)
      utils::for_each_pat_binding_ident(p, [&](const ast::Ident& i) { ids.insert(ast::to_id(i)); });
    ast::NoTypesVisit::visit_arrow_expr(n);
  }

  void visit_class_decl(const ast::ClassDecl& n) override {
    declare(n.ident, true);
    ast::NoTypesVisit::visit_class_decl(n);
  }
  IdSet redeclared;

 private:
  // A name declared twice in one scope, once lexically, is an early error
  // the engine must still see. Scopes are not told apart here: every
  // declaration of a name given twice anywhere, once by `let`, `const`, a
  // class, a function or an import, stays.
  void declare(const ast::Ident& i, bool lexical) {
    // Keyed by spelling, not id: `let a` in one function and `var a` in another fall into the same
    // group although their ids may differ. The id is appended each time, since the number of
    // declarations matters.
    Names& n = names_[i.sym];
    n.ids.push_back(ast::to_id(i));
    n.lexical = n.lexical || lexical;
  }

 public:
  void visit_import_specifier(const ast::ImportSpecifier& s) override {
    declare(s.is_named()     ? s.as_named().local
            : s.is_default() ? s.as_default().local
                             : s.as_namespace().local,
            true);
  }
  void visit_export_default_decl(const ast::ExportDefaultDecl& n) override {
    // A named default export joins the repeated-name check here; an anonymous one has no name to
    // clash.
    if (n.decl.is_fn() && n.decl.as_fn().ident) declare(*n.decl.as_fn().ident, true);
    if (n.decl.is_class() && n.decl.as_class().ident) declare(*n.decl.as_class().ident, true);
    ast::NoTypesVisit::visit_export_default_decl(n);
  }
  // Must run after the walk, when the groups are complete. `var a; var a;` gives two entries but
  // no lexical one, so nothing is added; with `let a` and `var a` both ids go in.
  void finish() {
    for (const auto& [sym, n] : names_)
      if (n.ids.size() > 1 && n.lexical)
        for (const ast::Id& id : n.ids) redeclared.insert(id);
  }

 private:
  struct Names {
    std::vector<ast::Id> ids;
    bool lexical = false;
  };
  absl::flat_hash_map<Atom, Names> names_;
  uint32_t fn_decl_depth_ = 0;
  // Visiting a declaration that stands right in a switch case.
  bool in_case_ = false;
};

}  // namespace

VarLikeIds collect_var_like_ids(const ast::Program& program) {
  VarLikeCollector c;
  if (program.is_module())
    c.visit_module_items(program.as_module().body);
  else
    c.visit_stmts(program.as_script().body);
  c.finish();
  // The values are given by position, so their order must follow the fields of VarLikeIds.
  return {std::move(c.ids), std::move(c.let_ends), std::move(c.let_fn_depths),
          std::move(c.redeclared)};
}

IdSet collect_declared_ids(const ast::Program& program) {
  return program.is_module() ? collect_declared_ids(program.as_module().body)
                             : collect_declared_ids(program.as_script().body);
}

IdSet collect_declared_ids(const ast::Vec<ast::ModuleItem>& items) {
  DeclaredCollector c;
  c.visit_module_items(items);
  return std::move(c.ids);
}

IdSet collect_declared_ids(const ast::Vec<ast::Stmt>& stmts) {
  DeclaredCollector c;
  c.visit_stmts(stmts);
  return std::move(c.ids);
}

}  // namespace quarn::transforms::optimization
