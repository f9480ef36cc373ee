/*
 * Walks a resolved tree once, filing names under a tree of regions, and judges them only after the
 * walk, because a reference can come before the declaration it binds to. Constructs that open a
 * scope push a region, visit their parts and pop it again, and `cur_` says where a name met in
 * between belongs. The last step first adds the bindings that hoisting creates, then looks up the
 * stored references, then compares contexts across regions. Declarations and references are kept
 * as pointers to identifiers, so the tree must stay in place and unchanged until `run` returns.
 */
#pragma once
// An independent check of a resolved tree. It builds its own model of the
// program's scopes from the language's rules (regions of functions, blocks,
// loops, catch clauses, class and function-expression names), records every
// declaration and reference with the context the resolver gave it, and then
// asserts:
//   - each reference has the context of the nearest visible declaration of
//     its name, or the unresolved context when none is visible;
//   - the declarations of one name in one region share one context;
//   - one context of a name belongs to one region (hoisted block functions
//     and catch parameters aside, which may share their enclosing function's);
//   - every declaration has a context.
// Types are not modelled: TypeScript type positions are skipped, and an
// exported name may also resolve to an interface or a type alias.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/container/inlined_vector.h>

#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::testing {

class BindingCheck : public ast::Visit {
 public:
  // `unresolved` is the context expected on names with no visible declaration. `is_script` matters
  // only for `undefined`, `NaN` and `Infinity` declared at the top of a script, see `check_ref`.
  BindingCheck(SyntaxContext unresolved, bool is_script)
      : unresolved_(unresolved), is_script_(is_script) {}

  // The faults found, at most `limit` of them, one per line.
  std::string run(const ast::Program& program, size_t limit = 20) {
    // Regions, declarations and faults are not cleared here, so use a new object for another
    // program.
    visit_program(program);
    finish();
    std::string out;
    for (size_t i = 0; i < faults_.size() && i < limit; ++i) out += faults_[i] + "\n";
    // With 25 faults and a limit of 20, the text ends in "5 more". An empty string means that no
    // fault was found.
    if (faults_.size() > limit) out += std::to_string(faults_.size() - limit) + " more\n";
    return out;
  }
  // Lets a caller tell a clean result from a walk that met no references at all.
  size_t reference_count() const { return refs_.size(); }

  // ---- programs and functions

  void visit_module(const ast::Module& n) override {
    // Module code is strict, which keeps functions declared in its blocks from hoisting. A
    // Function region is where the search for a `var`'s home ends.
    push(RegionKind::Function, true);
    visit_module_items(n.body);
    pop();
  }
  void visit_script(const ast::Script& n) override {
    push(RegionKind::Function, !n.body.empty() && ast::is_use_strict(n.body[0]));
    visit_stmts(n.body);
    pop();
  }

  void visit_function(const ast::Function& n) override {
    visit_decorators(n.decorators);
    // Strictness is inherited or set by the function's own first statement. It must be read before
    // the push, while `cur_` is still the surrounding region.
    bool strict = regions_[cur_].strict ||
                  (n.body && !n.body->stmts.empty() && ast::is_use_strict(n.body->stmts[0]));
    push(RegionKind::Function, strict);
    for (const ast::Param& p : n.params) {
      visit_decorators(p.decorators);
      bind_pat(p.pat, Kind::Param);
    }
    if (n.body) visit_body(n.body->stmts);
    pop();
  }

  // Parameter defaults do not see the body's declarations: the body is a
  // region of its own, which counts as the parameters' region otherwise.
  void visit_body(const ast::Vec<ast::Stmt>& stmts) {
    // In `function f(b = x) { var x; }` the default's `x` is looked up from the parameters' region
    // and so misses the body's `x`. The body's parent is the parameters' region, so parameters
    // stay visible in the body.
    push(RegionKind::Function, regions_[cur_].strict);
    regions_[cur_].body_of = regions_[cur_].parent;
    visit_stmts(stmts);
    pop();
  }

  void visit_fn_decl(const ast::FnDecl& n) override {
    // This reference is good only until `visit_function`, whose pushes can move the vector's
    // elements.
    const Region& r = regions_[cur_];
    if (r.kind == RegionKind::Function) {
      declare(n.ident, cur_, Kind::Function);
    } else {
      declare(n.ident, cur_, Kind::BlockFunction);
      // Whether the function also binds outside its block depends on declarations that may still
      // follow, so the decision waits for `finish`.
      block_fns_.push_back({cur_, &n.ident});
    }
    visit_function(*n.function);
  }

  void visit_fn_expr(const ast::FnExpr& n) override {
    if (!n.ident) {
      visit_function(*n.function);
      return;
    }
    // The name gets a region between the surroundings and the function: it is visible inside the
    // function but not outside, and a parameter or `var` of the same name shadows it.
    push(RegionKind::Block, regions_[cur_].strict);
    declare(*n.ident, cur_, Kind::Lexical);
    visit_function(*n.function);
    pop();
  }

  void visit_arrow_expr(const ast::ArrowExpr& n) override {
    // An expression body is visited in the parameters' region, as it needs no region for
    // declarations of its own.
    push(RegionKind::Function, regions_[cur_].strict);
    for (const ast::Pat& p : n.params) bind_pat(p, Kind::Param);
    if (n.body->is_block_stmt())
      visit_body(n.body->as_block_stmt().stmts);
    else
      visit_expr(*n.body->as_expr());
    pop();
  }

  // ---- classes and object literals

  void visit_class_decl(const ast::ClassDecl& n) override {
    // The name is declared once, in the surrounding region, so uses inside the class must carry
    // the same context as uses outside it.
    declare(n.ident, cur_, Kind::Lexical);
    visit_decorators(n.class_->decorators);
    visit_class_body(*n.class_, false);
  }
  void visit_class_expr(const ast::ClassExpr& n) override {
    // The super class is resolved outside the name's region.
    if (n.class_->super_class) visit_expr(**n.class_->super_class);
    if (n.ident) {
      push(RegionKind::Block, true);
      declare(*n.ident, cur_, Kind::Lexical);
    }
    visit_decorators(n.class_->decorators);
    // `true` keeps the super class, visited above, from being recorded a second time from inside
    // the name's region.
    visit_class_body(*n.class_, true);
    if (n.ident) pop();
  }
  void visit_class_body(const ast::Class& c, bool super_done) {
    push(RegionKind::Block, true);
    if (c.super_class && !super_done) visit_expr(**c.super_class);
    visit_class_members(c.body);
    pop();
  }
  void visit_constructor(const ast::Constructor& n) override {
    // A computed key is evaluated outside the constructor, so it is visited before the push and
    // cannot see the parameters.
    visit_prop_name(n.key);
    push(RegionKind::Function, true);
    for (const ast::ParamOrTsParamProp& p : n.params) {
      if (p.is_param()) {
        visit_decorators(p.as_param().decorators);
        bind_pat(p.as_param().pat, Kind::Param);
      } else {
        const ast::TsParamProp& prop = p.as_ts_param_prop();
        visit_decorators(prop.decorators);
        if (prop.param.is_ident()) {
          declare(prop.param.as_ident().id, cur_, Kind::Param);
        } else {
          // For `constructor(private x = y)` the left side `x` is bound like a parameter and `y`
          // is a reference.
          bind_pat(*prop.param.as_assign().left, Kind::Param);
          visit_expr(*prop.param.as_assign().right);
        }
      }
    }
    if (n.body) visit_body(n.body->stmts);
    pop();
  }
  void visit_static_block(const ast::StaticBlock& n) override {
    // A Function region keeps a `var` of the static block inside it. There are no parameters, so
    // the statements need no separate body region.
    push(RegionKind::Function, true);
    visit_stmts(n.body.stmts);
    pop();
  }
  void visit_getter_prop(const ast::GetterProp& n) override {
    visit_prop_name(n.key);
    push(RegionKind::Function, regions_[cur_].strict);
    if (n.body) visit_stmts(n.body->stmts);
    pop();
  }
  void visit_setter_prop(const ast::SetterProp& n) override {
    visit_prop_name(n.key);
    push(RegionKind::Function, regions_[cur_].strict);
    if (n.this_param) bind_pat(*n.this_param, Kind::Param);
    bind_pat(*n.param, Kind::Param);
    if (n.body) visit_body(n.body->stmts);
    pop();
  }

  // ---- statements

  void visit_block_stmt(const ast::BlockStmt& n) override {
    push(RegionKind::Block, regions_[cur_].strict);
    visit_stmts(n.stmts);
    pop();
  }
  // Labels are identifiers but not variables. Visiting only the body here, and nothing in `break`
  // and `continue`, keeps them from being recorded as references.
  void visit_labeled_stmt(const ast::LabeledStmt& n) override { visit_stmt(*n.body); }
  void visit_break_stmt(const ast::BreakStmt&) override {}
  void visit_continue_stmt(const ast::ContinueStmt&) override {}

  void visit_for_stmt(const ast::ForStmt& n) override {
    // The head and the body share this region, so a `let` in the head is visible in the test, the
    // update and the body. A block body still pushes a region of its own inside it.
    push(RegionKind::Block, regions_[cur_].strict);
    if (n.init) {
      if (n.init->is_var_decl())
        visit_var_decl(*n.init->as_var_decl());
      else
        visit_expr(*n.init->as_expr());
    }
    if (n.test) visit_expr(**n.test);
    if (n.update) visit_expr(**n.update);
    visit_stmt(*n.body);
    pop();
  }
  template <class Loop>
  void visit_for_head_loop(const Loop& n) {
    // The region opens before the right side is visited: in `for (let x of x)` the second `x`
    // means the loop's own `x`, not an outer one.
    push(RegionKind::Block, regions_[cur_].strict);
    if (n.left.is_var_decl())
      visit_var_decl(*n.left.as_var_decl());
    else if (n.left.is_using_decl())
      visit_using_decl(*n.left.as_using_decl());
    else
      visit_pat(*n.left.as_pat());
    visit_expr(*n.right);
    visit_stmt(*n.body);
    pop();
  }
  void visit_for_in_stmt(const ast::ForInStmt& n) override { visit_for_head_loop(n); }
  void visit_for_of_stmt(const ast::ForOfStmt& n) override { visit_for_head_loop(n); }

  void visit_switch_stmt(const ast::SwitchStmt& n) override {
    // The discriminant cannot see the cases' declarations. The cases share one region, so a `let`
    // in one case is visible in the others.
    visit_expr(*n.discriminant);
    push(RegionKind::Block, regions_[cur_].strict);
    for (const ast::SwitchCase& c : n.cases) {
      if (c.test) visit_expr(**c.test);
      visit_stmts(c.cons);
    }
    pop();
  }

  void visit_catch_clause(const ast::CatchClause& n) override {
    // The parameter is bound before the statements are visited, since `bind_ident` must already
    // know the name when it meets a `var` in the body.
    push(RegionKind::Catch, regions_[cur_].strict);
    if (n.param) bind_pat(*n.param, Kind::CatchParam);
    visit_stmts(n.body.stmts);
    pop();
  }

  void visit_var_decl(const ast::VarDecl& n) override {
    // `let` and `const` stay in the current region, while `var` is moved outwards by `bind_ident`.
    Kind kind = n.kind == ast::VarDeclKind::Var ? Kind::Var : Kind::Lexical;
    for (const ast::VarDeclarator& d : n.decls) {
      bind_pat(d.name, kind);
      if (d.init) visit_expr(**d.init);
    }
  }
  void visit_using_decl(const ast::UsingDecl& n) override {
    for (const ast::VarDeclarator& d : n.decls) {
      bind_pat(d.name, Kind::Lexical);
      if (d.init) visit_expr(**d.init);
    }
  }

  // ---- references

  void visit_ident(const ast::Ident& n) override { reference(n, false); }

  // ---- modules

  void visit_import_decl(const ast::ImportDecl& n) override {
    for (const ast::ImportSpecifier& s : n.specifiers) {
      const ast::Ident& local = s.is_named()     ? s.as_named().local
                                : s.is_default() ? s.as_default().local
                                                 : s.as_namespace().local;
      declare(local, cur_, Kind::Lexical);
    }
  }
  void visit_named_export(const ast::NamedExport& n) override {
    // With a source, as in `export { a } from "m"`, the names belong to the other module and refer
    // to nothing here.
    if (n.src) return;
    for (const ast::ExportSpecifier& s : n.specifiers)
      if (s.is_named() && s.as_named().orig.is_ident())
        reference(s.as_named().orig.as_ident(), true);
  }
  void visit_export_default_decl(const ast::ExportDefaultDecl& n) override {
    if (n.decl.is_class()) {
      const ast::ClassExpr& c = n.decl.as_class();
      // Unlike the name of an ordinary class expression, this name is bound in the surrounding
      // region, where the rest of the module can use it.
      if (c.ident) declare(*c.ident, cur_, Kind::Lexical);
      visit_decorators(c.class_->decorators);
      visit_class_body(*c.class_, false);
    } else if (n.decl.is_fn()) {
      const ast::FnExpr& f = n.decl.as_fn();
      if (f.ident) declare(*f.ident, cur_, Kind::Function);
      visit_function(*f.function);
    } else {
      visit_ts_interface_decl(*n.decl.as_ts_interface_decl());
    }
  }
  void visit_export_default_expr(const ast::ExportDefaultExpr& n) override {
    if (n.expr->is_ident())
      reference(n.expr->as_ident(), true);
    else
      visit_expr(*n.expr);
  }

  // ---- TypeScript: types are skipped; declarations of values are modelled

  void visit_ts_type_ann(const ast::TsTypeAnn&) override {}
  void visit_ts_type(const ast::TsType&) override {}
  void visit_ts_type_param_decl(const ast::TsTypeParamDecl&) override {}
  void visit_ts_type_param_instantiation(const ast::TsTypeParamInstantiation&) override {}
  void visit_ts_expr_with_type_args(const ast::TsExprWithTypeArgs&) override {}
  void visit_ts_index_signature(const ast::TsIndexSignature&) override {}
  void visit_ts_interface_decl(const ast::TsInterfaceDecl& n) override {
    // Stored with its context, so that an exported reference is accepted only when both name and
    // context match the type's.
    type_keys_.insert(ast::to_id(n.id));
  }
  void visit_ts_type_alias_decl(const ast::TsTypeAliasDecl& n) override {
    type_keys_.insert(ast::to_id(n.id));
  }
  void visit_ts_namespace_export_decl(const ast::TsNamespaceExportDecl&) override {}
  void visit_ts_enum_decl(const ast::TsEnumDecl& n) override {
    declare(n.id, cur_, Kind::Lexical);
    push(RegionKind::Block, regions_[cur_].strict);
    // Member names are recorded before any initializer is visited. In `enum E { A = 1, B = A }`
    // the last `A` then finds the member rather than an outer `A`.
    for (const ast::TsEnumMember& m : n.members)
      if (m.id.is_ident()) enum_members_[{cur_, m.id.as_ident().sym}] = true;
    for (const ast::TsEnumMember& m : n.members)
      if (m.init) visit_expr(**m.init);
    pop();
  }
  void visit_ts_module_decl(const ast::TsModuleDecl& n) override {
    if (n.id.is_ident()) declare(n.id.as_ident(), cur_, Kind::Lexical);
    if (!n.body) return;
    push(RegionKind::Function, regions_[cur_].strict);
    const ast::TsNamespaceBody* body = &*n.body;
    // `namespace A.B.C {}` nests its names: `A` is declared outside, while `B` and `C` both go
    // into the one region pushed above.
    while (body->is_ts_namespace_decl()) {
      declare(body->as_ts_namespace_decl().id, cur_, Kind::Lexical);
      body = &*body->as_ts_namespace_decl().body;
    }
    visit_module_items(body->as_ts_module_block().body);
    pop();
  }
  void visit_ts_import_equals_decl(const ast::TsImportEqualsDecl& n) override {
    declare(n.id, cur_, Kind::Lexical);
    if (!n.module_ref.is_ts_entity_name()) return;
    const ast::TsEntityName* name = &n.module_ref.as_ts_entity_name();
    while (name->is_ts_qualified_name()) name = &name->as_ts_qualified_name()->left;
    reference(name->as_ident(), false);
  }
  void visit_ts_export_assignment(const ast::TsExportAssignment& n) override {
    const ast::Expr* e = &*n.expr;
    while (e->is_paren() || e->is_member())
      e = e->is_paren() ? &*e->as_paren().expr : &*e->as_member().obj;
    // Only a bare identifier may name a type. `export = a.b` takes the ordinary walk, so its `a`
    // has to resolve as a value.
    if (e->is_ident() && e == &*n.expr) {
      reference(e->as_ident(), true);
      return;
    }
    visit_expr(*n.expr);
  }

 private:
  // Function regions stop a `var` on its way out. Block regions let it pass, and Catch regions do
  // too unless their parameter has its name.
  enum class RegionKind : uint8_t { Function, Block, Catch };
  // CatchVar is a `var` that landed on a catch parameter. Lexical also covers imports, classes,
  // enums and namespaces.
  enum class Kind : uint8_t { Lexical, Param, Var, Function, BlockFunction, CatchParam, CatchVar };

  // Regions refer to each other by index, as the vector grows during the walk. The outermost
  // region has parent -1.
  struct Region {
    int32_t parent;
    RegionKind kind;
    bool strict;
    int32_t function;      // the nearest function region, this one included
    int32_t body_of = -1;  // for a function body, the parameters' region
  };
  // The context is left out on purpose: lookup goes by name, as in the language, and contexts are
  // what is being checked.
  struct Key {
    int32_t region;
    Atom sym;
    bool operator==(const Key&) const = default;
    template <class H>
    friend H AbslHashValue(H h, const Key& k) {
      return H::combine(std::move(h), k.region, k.sym);
    }
  };
  // More than one context is a fault. Empty `kinds` means that the binding exists only through
  // hoisting, added by `finish`.
  struct Decls {
    absl::InlinedVector<uint32_t, 1> contexts;
    absl::InlinedVector<Kind, 1> kinds;  // of the declarations written here
  };
  struct Ref {
    const ast::Ident* id;
    int32_t region;
    bool exported;
  };
  struct DeclSite {
    int32_t region;
    Kind kind;
    const ast::Ident* id;
  };

  void push(RegionKind kind, bool strict) {
    int32_t id = static_cast<int32_t>(regions_.size());
    // The first region counts as its own function whatever its kind. If region 0 is a Function, a
    // Block in it is region 1 with function 0, and a Function inside that is region 2 with
    // function 2.
    int32_t fn = kind == RegionKind::Function || cur_ < 0 ? id : regions_[cur_].function;
    regions_.push_back(Region{cur_, kind, strict, fn});
    cur_ = id;
  }
  // Regions are left, never removed: `finish` still follows their parents by index.
  void pop() { cur_ = regions_[cur_].parent; }

  void declare(const ast::Ident& id, int32_t region, Kind kind) {
    // A faulty declaration is still recorded, so references to it are compared with it rather than
    // with an outer declaration.
    if (id.ctxt.is_empty() || id.ctxt == unresolved_) fault("declaration without a context", id);
    add_decl({region, id.sym}, id.ctxt);
    decls_[Key{region, id.sym}].kinds.push_back(kind);
    sites_.push_back({region, kind, &id});
  }
  // Leaves `kinds` alone. `lexical_in` and `other_decl_in` rely on this to tell written
  // declarations from hoisted ones.
  void add_decl(Key key, SyntaxContext ctxt) {
    Decls& d = decls_[key];
    for (uint32_t c : d.contexts)
      if (c == ctxt.value) return;
    d.contexts.push_back(ctxt.value);
  }

  // The binding identifiers of a declaration's pattern; defaults and computed
  // keys are references.
  void bind_pat(const ast::Pat& p, Kind kind) {
    ast::deep([&] {
      if (p.is_ident()) {
        bind_ident(p.as_ident().id, kind);
      } else if (p.is_array()) {
        // Holes, as in `[, a]`, are empty elements and bind nothing.
        for (const auto& e : p.as_array().elems)
          if (e) bind_pat(*e, kind);
      } else if (p.is_rest()) {
        bind_pat(*p.as_rest().arg, kind);
      } else if (p.is_object()) {
        for (const ast::ObjectPatProp& prop : p.as_object().props) {
          if (prop.is_key_value()) {
            // In `{ [k]: v }` the key `k` is a reference and `v` is bound; in `{ a = x }` below,
            // `a` is bound and `x` is a reference.
            visit_prop_name(prop.as_key_value().key);
            bind_pat(*prop.as_key_value().value, kind);
          } else if (prop.is_assign()) {
            bind_ident(prop.as_assign().key.id, kind);
            if (prop.as_assign().value) visit_expr(**prop.as_assign().value);
          } else {
            bind_pat(*prop.as_rest().arg, kind);
          }
        }
      } else if (p.is_assign()) {
        bind_pat(*p.as_assign().left, kind);
        visit_expr(*p.as_assign().right);
      } else if (p.is_expr()) {
        visit_expr(*p.as_expr());
      }
    });
  }

  void bind_ident(const ast::Ident& id, Kind kind) {
    if (kind == Kind::Var) {
      // A `var` named like the parameter of an enclosing catch clause of the
      // same function binds to that parameter.
      for (int32_t r = cur_; r >= 0 && regions_[r].kind != RegionKind::Function;
           r = regions_[r].parent) {
        if (regions_[r].kind == RegionKind::Catch && catch_binds(r, id.sym)) {
          declare(id, r, Kind::CatchVar);
          return;
        }
      }
      declare(id, regions_[cur_].function, Kind::Var);
      return;
    }
    if (kind == Kind::CatchParam) catch_names_[{cur_, id.sym}] = true;
    declare(id, cur_, kind);
  }
  bool catch_binds(int32_t region, Atom sym) const {
    return catch_names_.contains(Key{region, sym});
  }

  void reference(const ast::Ident& id, bool exported) { refs_.push_back({&id, cur_, exported}); }

  // A region counts as its own ancestor.
  bool is_ancestor(int32_t a, int32_t r) const {
    for (; r >= 0; r = regions_[r].parent)
      if (r == a) return true;
    return false;
  }

  void finish() {
    // Block functions outside strict code also bind in their function, unless
    // a lexical declaration or parameter on the way there has the name.
    for (auto [block, id] : block_fns_) {
      if (regions_[block].strict) continue;
      int32_t fn = regions_[block].function;
      bool blocked = false;
      // Starts outside the function's own block and includes the enclosing function's region
      // before stopping. In `{ let f; { function f() {} } }` the `let` blocks the hoisting.
      // `params_of` brings in parameters, so `g` in `function h(g) { { function g() {} } }` is
      // blocked too.
      for (int32_t r = regions_[block].parent; r >= 0; r = regions_[r].parent) {
        if (lexical_in(r, id->sym) || lexical_in(params_of(r), id->sym)) blocked = true;
        if (r == fn) break;
      }
      // The hoisted binding takes the block function's context. If the function already declares
      // the name with another context, the test for several contexts below reports it.
      if (!blocked) add_decl({fn, id->sym}, id->ctxt);
    }
    // A catch `var` whose function declares the name nowhere else is also a
    // binding of the function.
    for (const DeclSite& s : sites_) {
      // In `try {} catch (e) { var e; } e;` the last `e` stands outside the catch region and would
      // otherwise find no declaration.
      if (s.kind != Kind::CatchVar) continue;
      int32_t fn = regions_[s.region].function;
      if (!other_decl_in(fn, s.id->sym) && !other_decl_in(params_of(fn), s.id->sym))
        add_decl({fn, s.id->sym}, s.id->ctxt);
    }

    // Must follow both hoisting steps, or references to hoisted names would be reported as
    // undeclared.
    for (const Ref& ref : refs_) check_ref(ref);

    // The hash map's order is not fixed, so the order of these messages can change from run to
    // run.
    for (const auto& [key, d] : decls_)
      if (d.contexts.size() > 1)
        faults_.push_back("several contexts for " + key.sym.to_string() + " in one region");

    // One context of a name, one region.
    absl::flat_hash_map<ast::Id, int32_t> home;
    for (const DeclSite& s : sites_) {
      if (s.kind == Kind::BlockFunction || s.kind == Kind::CatchParam || s.kind == Kind::CatchVar)
        continue;
      // `params_of` makes parameters and body one home, so `function f(a) { var a; }` may use one
      // context for both.
      auto [it, inserted] = home.try_emplace(ast::to_id(*s.id), params_of(s.region));
      if (!inserted && it->second != params_of(s.region))
        fault("one context in two regions", *s.id);
    }
    // A second loop, because the ordinary declaration that sets the home can come after the block
    // function or catch clause. In `{ function f() {} } var f;` a shared context is accepted,
    // since the home encloses the block. A context with no home passes.
    for (const DeclSite& s : sites_) {
      if (s.kind != Kind::BlockFunction && s.kind != Kind::CatchParam && s.kind != Kind::CatchVar)
        continue;
      auto it = home.find(ast::to_id(*s.id));
      if (it != home.end() && !is_ancestor(it->second, s.region))
        fault("a context shared with an unrelated region", *s.id);
    }
  }

  // If parameters are region 3 and the body is region 4, both give 3.
  int32_t params_of(int32_t region) const {
    int32_t p = regions_[region].body_of;
    return p >= 0 ? p : region;
  }

  bool lexical_in(int32_t region, Atom sym) const {
    auto it = decls_.find(Key{region, sym});
    if (it == decls_.end()) return false;
    // A `var` or another function of the name does not stop a block function from hoisting.
    for (Kind k : it->second.kinds)
      if (k == Kind::Lexical || k == Kind::Param || k == Kind::CatchParam) return true;
    return false;
  }
  bool other_decl_in(int32_t region, Atom sym) const {
    auto it = decls_.find(Key{region, sym});
    return it != decls_.end() && !it->second.kinds.empty();
  }

  void check_ref(const Ref& ref) {
    const ast::Ident& id = *ref.id;
    SyntaxContext ctxt = id.ctxt;
    // The innermost region that knows the name decides, and outer ones are not tried after a
    // mismatch.
    for (int32_t r = ref.region; r >= 0; r = regions_[r].parent) {
      if (enum_members_.contains(Key{r, id.sym})) {
        // No context was recorded for enum members, so any real one is accepted.
        if (ctxt.is_empty() || ctxt == unresolved_) fault("enum member unresolved", id);
        return;
      }
      auto it = decls_.find(Key{r, id.sym});
      if (it == decls_.end()) continue;
      bool global_name = id.sym == "undefined" || id.sym == "NaN" || id.sym == "Infinity";
      // A top-level `var undefined` in a script does not make a new variable, so its uses must
      // stay unresolved. In an inner region or a module such a declaration is treated like any
      // other.
      if (is_script_ && regions_[r].parent < 0 && global_name) {
        if (ctxt != unresolved_) fault("global name resolved", id);
        return;
      }
      // Any context recorded for the name will do; if there are several, that is reported once per
      // name and region in `finish`.
      for (uint32_t c : it->second.contexts)
        if (c == ctxt.value) return;
      // A type may share its name with a value that has another context, and an export may mean
      // either.
      if (ref.exported && type_keys_.contains(ast::to_id(id))) return;
      fault("reference to the wrong declaration", id);
      return;
    }
    // From here on no declaration is visible, so the unresolved context is the right answer.
    if (ctxt == unresolved_) return;
    if (ref.exported && type_keys_.contains(ast::to_id(id))) return;
    fault(ctxt.is_empty() ? "reference without a context" : "undeclared name resolved", id);
  }

  void fault(const std::string& what, const ast::Ident& id) {
    // Gives, for example, "undeclared name resolved: a#3 at 17", where 3 is the context's number
    // and 17 the start of the identifier's span.
    faults_.push_back(what + ": " + id.sym.to_string() + "#" + std::to_string(id.ctxt.value) +
                      " at " + std::to_string(id.span.lo.value));
  }

  SyntaxContext unresolved_;
  bool is_script_;
  std::vector<Region> regions_;
  // -1 before the first push and again after the last pop.
  int32_t cur_ = -1;
  absl::flat_hash_map<Key, Decls> decls_;
  std::vector<DeclSite> sites_;
  std::vector<Ref> refs_;
  std::vector<std::pair<int32_t, const ast::Ident*>> block_fns_;
  absl::flat_hash_map<Key, bool> catch_names_;
  // Kept apart from `decls_`, as members are looked up by name without comparing contexts.
  // Presence of the key is what counts, as in `catch_names_`.
  absl::flat_hash_map<Key, bool> enum_members_;
  absl::flat_hash_set<ast::Id> type_keys_;
  std::vector<std::string> faults_;
};

}  // namespace quarn::transforms::testing
