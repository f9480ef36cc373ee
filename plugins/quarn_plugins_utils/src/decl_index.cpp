/*
 * Builds the declaration index in several passes over the module items. The first walk records
 * copies of class, function and variable declarations. A loop over the exports then adds named
 * default exports, which are expressions and so have no declaration for that walk to record. The
 * last walk sets `reassigned` on the records that exist by then; it has to come last, since
 * storing a record replaces the old one and clears the flag.
 */
#include "quarn/plugins/utils/decl_index.h"

#include "quarn/ecma/visit/visit.h"

namespace quarn::plugins {
namespace {

void insert_class_decl(DeclIndex& index, const ast::Ident& name, const ast::Class& c) {
  DeclRecord r;
  r.kind = DeclRecord::Kind::Class;
  r.class_ = ast::Box<ast::Class>::make(ast::clone(c));
  index[ast::to_id(name)] = std::move(r);
}

void insert_fn_decl(DeclIndex& index, const ast::Ident& name, const ast::Function& f) {
  DeclRecord r;
  r.kind = DeclRecord::Kind::Fn;
  r.function = ast::Box<ast::Function>::make(ast::clone(f));
  index[ast::to_id(name)] = std::move(r);
}

// False on a default-value pattern as a declarator's name.
bool insert_var_decl(DeclIndex& index, const ast::VarDecl& d) {
  for (const ast::VarDeclarator& v : d.decls) {
    if (v.name.is_assign()) return false;
    const ast::BindingIdent* b = v.name.get_ident();
    // A destructuring pattern has no single name to file the initializer under.
    if (!b) continue;
    DeclRecord r;
    if (v.init) {
      r.kind = DeclRecord::Kind::VarInit;
      r.init = ast::clone(**v.init);
    }
    // A later declaration with the same key wins: `var a = 1; var a;` leaves VarNoInit.
    index[ast::to_id(*b)] = std::move(r);
  }
  return true;
}

// Names without a record, such as parameters, are ignored rather than added.
void mark_reassigned(DeclIndex& index, const ast::Ident& i) {
  auto it = index.find(ast::to_id(i));
  if (it != index.end()) it->second.reassigned = true;
}

// The overrides do not walk on into the children, so what a recorded function, class or
// initializer contains gets no record of its own. Blocks and other statements are still entered.
class DeclCollector final : public ast::Visit {
 public:
  explicit DeclCollector(DeclIndex& index) : index_(index) {}
  bool failed = false;

  void visit_class_decl(const ast::ClassDecl& n) override {
    insert_class_decl(index_, n.ident, *n.class_);
  }
  void visit_fn_decl(const ast::FnDecl& n) override {
    insert_fn_decl(index_, n.ident, *n.function);
  }
  void visit_var_decl(const ast::VarDecl& n) override {
    if (!insert_var_decl(index_, n)) failed = true;
  }

 private:
  DeclIndex& index_;
};

class ReassignMarker final : public ast::Visit {
 public:
  explicit ReassignMarker(DeclIndex& index) : index_(index) {}

  void visit_assign_expr(const ast::AssignExpr& n) override {
    if (const ast::SimpleAssignTarget* s = n.left.get_simple()) {
      if (const ast::BindingIdent* b = s->get_ident()) mark_reassigned(index_, b->id);
      return;
    }
    const ast::AssignTargetPat* p = n.left.get_pat();
    const ast::ArrayPat* array = p ? p->get_array() : nullptr;
    if (!array) return;
    // Looks at the elements of the outer array pattern: `[a, , b] = f()` marks a and b, and the
    // hole is an empty element.
    for (const ast::Option<ast::Pat>& elem : array->elems) {
      if (!elem) continue;
      if (const ast::BindingIdent* b = elem->get_ident()) {
        mark_reassigned(index_, b->id);
      } else if (const ast::Box<ast::Expr>* e = elem->get_expr()) {
        if (const ast::Ident* i = (*e)->get_ident()) mark_reassigned(index_, *i);
      }
    }
  }

 private:
  DeclIndex& index_;
};

}  // namespace

Result<DeclIndex, Error> collect_decl_index(const ast::Vec<ast::ModuleItem>& items) {
  DeclIndex index;
  DeclCollector collector(index);
  for (const ast::ModuleItem& item : items) collector.visit_module_item(item);
  if (collector.failed) return Err{Error("not yet implemented")};
  for (const ast::ModuleItem& item : items) {
    const ast::ModuleDecl* m = item.get_module_decl();
    if (!m) continue;
    if (const ast::ExportDecl* e = m->get_export_decl()) {
      if (const ast::ClassDecl* c = e->decl.get_class())
        insert_class_decl(index, c->ident, *c->class_);
      if (const ast::FnDecl* f = e->decl.get_fn()) insert_fn_decl(index, f->ident, *f->function);
      if (const ast::Box<ast::VarDecl>* v = e->decl.get_var()) insert_var_decl(index, **v);
    } else if (const ast::ExportDefaultDecl* d = m->get_export_default_decl()) {
      if (const ast::ClassExpr* c = d->decl.get_class()) {
        if (c->ident) insert_class_decl(index, *c->ident, *c->class_);
      } else if (const ast::FnExpr* f = d->decl.get_fn()) {
        if (f->ident) insert_fn_decl(index, *f->ident, *f->function);
      }
    }
  }
  ReassignMarker marker(index);
  for (const ast::ModuleItem& item : items) marker.visit_module_item(item);
  return index;
}

}  // namespace quarn::plugins
