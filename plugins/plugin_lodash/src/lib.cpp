// Lodash import rewriting, then the clean-up of the file's own lodash imports.
#include "quarn/common/handler.h"
#include "quarn/plugins/lodash.h"
#include "quarn/template/case.h"

namespace quarn::plugins {
namespace {

using ast::Id;

// Gives each lodash method in use its own default import and then removes the imports it replaces.
// LodashImportPass walks the module once: import_decl and named_export read the declarations,
// visit_mut_expr turns `_.map` into a generated name, and all three obtain their import from
// method_import, which looks up the file in the package index. When the walk has succeeded, the
// new imports and re-exports are added and LodashCleanupPass handles the remains. It needs the
// complete sets of namespace and generated bindings, so it must run last.
ast::Ident ident_of(const Id& id) {
  return ast::Ident(Span(), id.ctxt, id.sym, false);
}

// Removes the file's lodash imports and re-exports; replaces what still
// refers to a namespace binding: inside a call of a generated method (or of
// a call chain) by the method's placeholder, elsewhere by void 0.
class LodashCleanupPass final : public ast::VisitMut {
 public:
  LodashCleanupPass(const ModuleIdTable& ids, const absl::flat_hash_map<Id, Atom>& namespaces,
                    const absl::flat_hash_set<Id>& generated)
      : ids_(ids), namespaces_(namespaces), generated_(generated) {}

  // Filters the body first and visits only what is kept. The same id table decides here and in the
  // import pass, and an import without specifiers is dropped as well.
  void visit_mut_module(ast::Module& n) override {
    ast::Vec<ast::ModuleItem> kept;
    kept.reserve(n.body.size());
    for (ast::ModuleItem& item : n.body) {
      const ast::ModuleDecl* decl = item.get_module_decl();
      if (decl) {
        if (const ast::ImportDecl* i = decl->get_import();
            i && ids_.contains(std::string(i->src->value.str())))
          continue;
        if (const ast::NamedExport* e = decl->get_export_named();
            e && e->src && ids_.contains(std::string(e->src->value.str())))
          continue;
      }
      kept.push_back(std::move(item));
    }
    n.body = std::move(kept);
    for (ast::ModuleItem& item : n.body) visit_mut_module_item(item);
  }

  void visit_mut_call_expr(ast::CallExpr& n) override {
    std::optional<Id> saved = current_;
    if (ast::Box<ast::Expr>* callee = n.callee.get_expr()) {
      // While the callee and arguments of a generated method are visited, current_ names that
      // method, so `map(_, f)` becomes `map(map.placeholder, f)`. The old value comes back
      // afterwards, which makes nested calls use the nearest method.
      if (const ast::Ident* id = (*callee)->get_ident(); id && generated_.contains(ast::to_id(*id)))
        current_ = ast::to_id(*id);
      visit_mut_expr(**callee);
    }
    for (ast::ExprOrSpread& arg : n.args) visit_mut_expr(*arg.expr);
    current_ = saved;
  }

  void visit_mut_expr(ast::Expr& e) override {
    std::optional<Id> saved = current_;
    // Covers the later calls of a chain: in `a(x)(_)` the callee is itself a call, and the `_`
    // becomes a.placeholder.
    if (std::optional<Id> f = curried_callee(e)) current_ = f;
    if (const ast::Ident* id = e.get_ident(); id && namespaces_.contains(ast::to_id(*id))) {
      if (current_) {
        e = ast::Expr(
            ast::MemberExpr(Span(), ast::Box<ast::Expr>::make(ident_of(*current_)),
                            ast::MemberProp(ast::IdentName(Span(), Atom("placeholder")))));
      } else {
        e = ast::Expr(
            ast::UnaryExpr(Span(), ast::UnaryOp::Void,
                           ast::Box<ast::Expr>::make(ast::Lit(ast::Number(Span(), 0, Atom("0"))))));
      }
    }
    ast::VisitMut::visit_mut_expr(e);
    current_ = saved;
  }

 private:
  static std::optional<Id> curried_callee(const ast::Expr& e) {
    const ast::CallExpr* call = e.get_call();
    if (!call) return std::nullopt;
    const ast::Box<ast::Expr>* k = call->callee.get_expr();
    if (!k) return std::nullopt;
    // Goes down to the innermost call first, so `a(x)(y)(z)` also yields `a`. A plain call `a(x)`
    // yields nothing.
    if (std::optional<Id> inner = curried_callee(**k)) return inner;
    if (const ast::CallExpr* kc = (*k)->get_call())
      if (const ast::Box<ast::Expr>* kk = kc->callee.get_expr())
        if (const ast::Ident* id = (*kk)->get_ident()) return ast::to_id(*id);
    return std::nullopt;
  }

  const ModuleIdTable& ids_;
  const absl::flat_hash_map<Id, Atom>& namespaces_;
  const absl::flat_hash_set<Id>& generated_;
  std::optional<Id> current_;
};

}  // namespace

// Keeps the first error only. The text is reported before the error is moved into the member.
void LodashImportPass::fail(Error e) {
  if (failure_) return;
  if (HANDLER.is_set()) HANDLER.get().err(e.to_string());
  failure_ = std::move(e);
}

// Returns the binding that stands for the method, or nothing after recording a failure. `module`
// must be a known id, which the callers have checked, because at() does not accept a missing key.
// Without `imported` the local name is also the method's name.
std::optional<Id> LodashImportPass::method_import(Atom module, Id local,
                                                  std::optional<Atom> imported) {
  Atom method = imported.value_or(local.sym);
  MemoKey key{module, local.sym, method};
  if (!generated_import_memo_.empty())
    if (auto it = generated_import_memo_.find(key); it != generated_import_memo_.end())
      return it->second;
  const ModuleIdInfo& info = tables_.ids->at(std::string(module.str()));
  const std::string* path = nullptr;
  auto package = tables_.index->find(info.package);
  // The index is keyed by lower-cased file stems, so `isEmpty` is looked up as "isempty"; the
  // stored path keeps the real spelling.
  std::string k = templates::unicode_lower(method.str());
  if (package != tables_.index->end()) {
    const auto& subdirs = package->second;
    auto lookup = [&](const std::string& subdir) -> const std::string* {
      auto d = subdirs.find(subdir);
      if (d == subdirs.end()) return nullptr;
      auto f = d->second.find(k);
      return f == d->second.end() ? nullptr : &f->second;
    };
    // An id for the package root tries the main directory first and then the other subdirectories.
    // An id that names a subdirectory is looked up there and nowhere else.
    if (info.subdirectory.empty()) {
      path = lookup(info.main_dir);
      for (auto it = subdirs.begin(); !path && it != subdirs.end(); ++it)
        if (it->first != info.main_dir) path = lookup(it->first);
    } else {
      path = lookup(info.subdirectory);
    }
  }
  if (!path) {
    fail(Error("Cannot find appropriate import path to: " + std::string(method.str()) +
               ", in package: " + std::string(module.str())));
    return std::nullopt;
  }
  Atom source(info.package + "/" + *path);
  // Recorded only once a path is found, so a failed lookup leaves no entry behind.
  generated_import_memo_.emplace(key, local);
  ast::Vec<ast::ImportSpecifier> specifiers;
  specifiers.push_back(ast::ImportDefaultSpecifier(Span(), ident_of(local)));
  generated_imports_.push_back(ast::ModuleItem(ast::ModuleDecl(ast::ImportDecl(
      Span(), std::move(specifiers), ast::Box<ast::Str>::make(Span(), source, ast::None), false,
      ast::None, ast::ImportPhase::Evaluation))));
  // The clean-up recognises calls of lodash methods by this set.
  generated_bindings_.insert(local);
  return local;
}

void LodashImportPass::import_decl(const ast::ImportDecl& n) {
  Atom module = n.src->value;
  if (!tables_.ids->contains(std::string(module.str()))) return;
  for (const ast::ImportSpecifier& s : n.specifiers) {
    if (const ast::ImportNamedSpecifier* named = s.get_named()) {
      const ast::Ident* imported = named->imported ? named->imported->get_ident() : nullptr;
      // `import { default as _ }` binds the same thing as `import _`, so it is treated as a
      // namespace binding.
      if (imported && imported->sym == "default") {
        namespace_bindings_[ast::to_id(named->local)] = module;
        continue;
      }
      // The local name is kept, so its uses need no change: `import { map as m } from 'lodash'`
      // becomes `import m from "lodash/map"`, given that the index has that path.
      method_import(module, ast::to_id(named->local),
                    imported ? std::optional<Atom>(imported->sym) : std::nullopt);
    } else if (const ast::ImportDefaultSpecifier* d = s.get_default()) {
      namespace_bindings_[ast::to_id(d->local)] = module;
    } else {
      namespace_bindings_[ast::to_id(s.as_namespace().local)] = module;
    }
  }
}

void LodashImportPass::named_export(const ast::NamedExport& n) {
  if (!n.src || !tables_.ids->contains(std::string(n.src->value.str()))) return;
  Atom module = n.src->value;
  for (const ast::ExportSpecifier& s : n.specifiers) {
    const ast::ExportNamedSpecifier* named = s.get_named();
    if (!named) continue;
    // The new import is bound to the exported name: `export { map as m }` looks up map, binds it
    // to m, and the module later ends with `export { m }`.
    const ast::ModuleExportName& local = named->exported ? *named->exported : named->orig;
    const ast::Ident* local_id = local.get_ident();
    const ast::Ident* orig = named->orig.get_ident();
    // Both names must be identifiers, as one becomes a binding and the other a method to look up.
    if (!local_id || (named->exported && !orig)) {
      fail(Error("Export name cannot be string literal"));
      return;
    }
    std::optional<Id> key =
        method_import(module, ast::to_id(*local_id),
                      named->exported ? std::optional<Atom>(orig->sym) : std::nullopt);
    if (key) reexports_.push_back(*key);
  }
}

void LodashImportPass::visit_mut_expr(ast::Expr& n) {
  if (!namespace_bindings_.empty() && !failure_) {
    if (const ast::MemberExpr* m = n.get_member()) {
      const ast::Ident* obj = m->obj->get_ident();
      const ast::IdentName* prop = m->prop.get_ident();
      if (obj && prop) {
        auto it = namespace_bindings_.find(ast::to_id(*obj));
        if (it != namespace_bindings_.end()) {
          // The number of imports made so far is part of the name: with two recorded, `_.map`
          // becomes _lodash_map2. The plugin's mark in the syntax context sets it apart from a
          // name the file itself declares.
          Atom name("_lodash_" + std::string(prop->sym.str()) +
                    std::to_string(generated_import_memo_.size()));
          Id local{name, SyntaxContext::empty().apply_mark(plugin_mark_)};
          if (std::optional<Id> key = method_import(it->second, local, prop->sym))
            n = ast::Expr(ident_of(*key));
          // Nothing is left to visit below: the member is now a plain identifier, or the lookup
          // has failed.
          return;
        }
      }
    }
  }
  ast::VisitMut::visit_mut_expr(n);
}

void LodashImportPass::visit_mut_module(ast::Module& n) {
  for (ast::ModuleItem& item : n.body) {
    ast::ModuleDecl* decl = item.get_module_decl();
    // Imports and named exports are only read here. They stay in the body until the clean-up, and
    // nothing inside them is visited.
    if (const ast::ImportDecl* i = decl ? decl->get_import() : nullptr) {
      import_decl(*i);
      continue;
    }
    if (const ast::NamedExport* e = decl ? decl->get_export_named() : nullptr) {
      named_export(*e);
      continue;
    }
    visit_mut_module_item(item);
  }
  // After a failure no import is added or removed.
  if (failure_) return;
  // Each import goes in at the front, so they end up in reverse order of their creation, ahead of
  // the file's own code.
  for (ast::ModuleItem& import : generated_imports_) n.body.insert(0, ast::clone(import));
  // The original re-export will be removed with its source, so each binding is exported again by a
  // declaration of its own at the end.
  for (const Id& id : reexports_) {
    ast::Vec<ast::ExportSpecifier> specifiers;
    specifiers.push_back(
        ast::ExportNamedSpecifier(Span(), ast::ModuleExportName(ident_of(id)), ast::None, false));
    n.body.push_back(ast::ModuleItem(ast::ModuleDecl(
        ast::NamedExport(Span(), std::move(specifiers), ast::None, false, ast::None))));
  }
  LodashCleanupPass cleanup(*tables_.ids, namespace_bindings_, generated_bindings_);
  cleanup.visit_mut_module(n);
}

}  // namespace quarn::plugins
