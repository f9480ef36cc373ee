#pragma once
// Test passes that stand for what transforms do to names before hygiene.
//
// FreshMarker: `a$$3` becomes `a` with the empty context and mark 3 applied
// (marks made on first use, children of the root), the way a pass inserts a
// name of its own; run it before the resolver, which leaves such names alone.
//
// SharedText: every bound identifier becomes the one text `v`, each binding
// with a context of its own, so that only hygiene keeps them apart. Shorthands
// and unnamed import and export specifiers get explicit names first, and
// bindings of exported declarations keep theirs (the public names).

#include <map>
#include <string>
#include <string_view>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "quarn/common/hygiene.h"
#include "quarn/ecma/ast/ast.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::testing {

class FreshMarker : public ast::VisitMut {
 public:
  void visit_mut_ident(ast::Ident& n) override {
    std::string_view s = n.sym.str();
    size_t at = s.find("$$");
    if (at == std::string_view::npos || at == 0 || at + 2 == s.size()) return;
    int number = std::stoi(std::string(s.substr(at + 2)));
    auto [it, inserted] = marks_.try_emplace(number);
    if (inserted) it->second = Mark::make();
    n.sym = Atom(s.substr(0, at));
    n.ctxt = SyntaxContext::empty().apply_mark(it->second);
  }

 private:
  std::map<int, Mark> marks_;
};

// Every key bound by an exported declaration keeps its name: the module's
// public names must not change.
class ExportedBindings : public ast::Visit {
 public:
  absl::flat_hash_set<ast::Id> ids;
  void visit_export_decl(const ast::ExportDecl& n) override {
    const ast::Decl& d = n.decl;
    if (d.is_fn()) ids.insert(ast::to_id(d.as_fn().ident));
    if (d.is_class()) ids.insert(ast::to_id(d.as_class().ident));
    if (d.is_var())
      for (const ast::VarDeclarator& v : d.as_var()->decls)
        for (const ast::Id& id : utils::collect_pat_binding_ids(v.name)) ids.insert(id);
  }
};

class SharedText : public ast::VisitMut {
 public:
  SharedText(SyntaxContext unresolved, Mark top_level, const absl::flat_hash_set<ast::Id>& keep)
      : unresolved_(unresolved), top_level_(top_level), keep_(keep), text_("v") {}

  bool renames(const ast::Ident& id) const {
    return !id.ctxt.is_empty() && id.ctxt != unresolved_ && !keep_.contains(ast::to_id(id));
  }

  void visit_mut_ident(ast::Ident& n) override {
    if (!renames(n)) return;
    auto [it, inserted] = contexts_.try_emplace(ast::to_id(n));
    if (inserted) it->second = n.ctxt.apply_mark(Mark::fresh(top_level_));
    n.sym = text_;
    n.ctxt = it->second;
  }

  // Shorthands become key-value forms first, so that keys keep their names.
  void visit_mut_prop(ast::Prop& n) override {
    if (n.is_shorthand() && renames(n.as_shorthand())) {
      ast::Ident id = n.as_shorthand();
      n = ast::Prop(ast::KeyValueProp(ast::PropName(ast::IdentName(id.span, id.sym)),
                                      ast::Box<ast::Expr>(ast::Expr(id))));
    }
    ast::visit_mut_children_with(n, *this);
  }
  void visit_mut_object_pat_prop(ast::ObjectPatProp& n) override {
    if (n.is_assign() && renames(n.as_assign().key.id)) {
      ast::AssignPatProp& p = n.as_assign();
      ast::Ident key = p.key.id;
      ast::Pat value(std::move(p.key));
      if (p.value)
        value = ast::Pat(
            ast::AssignPat(p.span, ast::Box<ast::Pat>(std::move(value)), std::move(*p.value)));
      n = ast::ObjectPatProp(ast::KeyValuePatProp(ast::PropName(ast::IdentName(key.span, key.sym)),
                                                  ast::Box<ast::Pat>(std::move(value))));
    }
    ast::visit_mut_children_with(n, *this);
  }
  void visit_mut_import_named_specifier(ast::ImportNamedSpecifier& n) override {
    if (!n.imported && renames(n.local)) n.imported = ast::ModuleExportName(n.local);
    visit_mut_ident(n.local);
  }
  void visit_mut_export_named_specifier(ast::ExportNamedSpecifier& n) override {
    if (!n.exported && n.orig.is_ident() && renames(n.orig.as_ident())) {
      ast::Ident name = n.orig.as_ident();
      name.ctxt = SyntaxContext::empty();
      n.exported = ast::ModuleExportName(name);
    }
    if (n.orig.is_ident()) visit_mut_ident(n.orig.as_ident());
  }
  void visit_mut_named_export(ast::NamedExport& n) override {
    if (!n.src) ast::visit_mut_children_with(n, *this);
  }
  void visit_mut_member_expr(ast::MemberExpr& n) override {
    visit_mut_expr(*n.obj);
    if (n.prop.is_computed()) visit_mut_expr(*n.prop.as_computed().expr);
  }

 private:
  SyntaxContext unresolved_;
  Mark top_level_;
  const absl::flat_hash_set<ast::Id>& keep_;
  Atom text_;
  absl::flat_hash_map<ast::Id, SyntaxContext> contexts_;
};

inline void share_text(ast::Program& program, SyntaxContext unresolved, Mark top_level) {
  ExportedBindings exported;
  exported.visit_program(program);
  SharedText pass(unresolved, top_level, exported.ids);
  pass.visit_mut_program(program);
}

}  // namespace quarn::transforms::testing
