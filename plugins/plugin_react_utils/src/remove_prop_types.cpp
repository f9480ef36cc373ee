/*
 * Removes the prop types of React components or puts them behind a NODE_ENV check, depending on
 * the mode. On a module, a collector first gathers component names and prop-types bindings; a scan
 * of the top level then treats classes and `X.propTypes = ...` statements, and a walk treats
 * blocks, variable initialisers and marked assignments. Removed expressions stay behind as invalid
 * placeholders, so the clean-up must follow: unused imports go, then invalid items, and the rest
 * is deleted or becomes `void 0`. Statements to add are queued until the walk is over. A script
 * gets only the walk and its own clean-up.
 */
#include <algorithm>

#include "quarn/common/handler.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/plugins/react_utils.h"
#include "quarn/plugins/utils/idents.h"
#include "quarn/plugins/utils/react.h"

namespace quarn::plugins {
namespace {

namespace b = ast::build;

// process.env.NODE_ENV !== 'production' ? e : alt
ast::Expr guarded(ast::Expr e, ast::Expr alt) {
  ast::Expr env = b::expr_member(
      b::expr_member(b::expr_ident(Atom("process")), b::member_prop_ident(Atom("env"))),
      b::member_prop_ident(Atom("NODE_ENV")));
  ast::Expr test =
      b::expr_bin(ast::BinaryOp::NotEqEq, std::move(env),
                  b::expr_lit(b::lit_str(Atom("production"), {.raw = Atom("\"production\"")})));
  return b::expr_cond(std::move(test), std::move(e), std::move(alt));
}

ast::Expr void_0() {
  return b::expr_unary(ast::UnaryOp::Void, b::expr_lit(b::lit_num(0, {.raw = Atom("0")})));
}

ast::Expr empty_object() {
  return b::expr_object();
}

bool is_prop_types_key(const ast::PropName& key) {
  const ast::IdentName* i = key.get_ident();
  return i && i->sym == "propTypes";
}

bool is_trimmed_marker(std::string_view text) {
  // Unicode White_Space in UTF-8: ASCII blanks, NEL, NBSP and the U+1680..U+3000 set.
  auto strip = [](std::string_view& t, bool front) {
    static const char* const kWide[] = {
        "\xc2\x85",     "\xc2\xa0",     "\xe1\x9a\x80", "\xe2\x80\x80", "\xe2\x80\x81",
        "\xe2\x80\x82", "\xe2\x80\x83", "\xe2\x80\x84", "\xe2\x80\x85", "\xe2\x80\x86",
        "\xe2\x80\x87", "\xe2\x80\x88", "\xe2\x80\x89", "\xe2\x80\x8a", "\xe2\x80\xa8",
        "\xe2\x80\xa9", "\xe2\x80\xaf", "\xe2\x81\x9f", "\xe3\x80\x80"};
    while (!t.empty()) {
      char c = front ? t.front() : t.back();
      if (c == ' ' || (c >= '\t' && c <= '\r')) {
        t = front ? t.substr(1) : t.substr(0, t.size() - 1);
        continue;
      }
      bool cut = false;
      for (std::string_view w : kWide) {
        // Each entry starts with a UTF-8 lead byte, so a match at either end covers whole
        // characters and the cut does not split one.
        if (front ? t.starts_with(w) : t.ends_with(w)) {
          t = front ? t.substr(w.size()) : t.substr(0, t.size() - w.size());
          cut = true;
          break;
        }
      }
      if (!cut) return;
    }
  };
  strip(text, true);
  strip(text, false);
  return text == "remove-proptypes";
}

// Finds the React components and the whole-module prop-types imports.
class ComponentCollector final : public ast::Visit {
 public:
  ComponentCollector(const RemovePropTypesOptions& options, const DeclIndex& index)
      : options_(options), index_(index) {}
  IdSet component_names;
  IdSet prop_types_bindings;

  // Named imports such as `{ string }` are not recorded, so an initialiser that uses only those is
  // not touched by the variable rule.
  void visit_import_decl(const ast::ImportDecl& n) override {
    if (!is_prop_types_source(options_, n.src->value.str())) return;
    for (const ast::ImportSpecifier& s : n.specifiers) {
      if (const ast::ImportDefaultSpecifier* d = s.get_default())
        prop_types_bindings.insert(ast::to_id(d->local));
      else if (const ast::ImportStarAsSpecifier* ns = s.get_namespace())
        prop_types_bindings.insert(ast::to_id(ns->local));
    }
  }
  void visit_export_default_decl(const ast::ExportDefaultDecl& n) override {
    if (const ast::ClassExpr* c = n.decl.get_class()) {
      if (c->ident) class_rule(*c->ident, *c->class_);
    } else if (const ast::FnExpr* f = n.decl.get_fn()) {
      if (f->ident) fn_rule(*f->ident, *f->function);
    }
  }
  // Named re-exports and the like contribute nothing.
  void visit_named_export(const ast::NamedExport&) override {}
  // These overrides do not call the base visit, so components nested in a declared class or
  // function are not collected.
  void visit_class_decl(const ast::ClassDecl& n) override { class_rule(n.ident, *n.class_); }
  void visit_class_expr(const ast::ClassExpr& n) override {
    if (n.ident) class_rule(*n.ident, *n.class_);
  }
  void visit_fn_decl(const ast::FnDecl& n) override { fn_rule(n.ident, *n.function); }
  void visit_var_decl(const ast::VarDecl& n) override {
    for (const ast::VarDeclarator& d : n.decls) {
      const ast::BindingIdent* name = d.name.get_ident();
      if (name && d.init && component_kind(**d.init, &index_))
        component_names.insert(ast::to_id(*name));
    }
  }
  void visit_assign_expr(const ast::AssignExpr& n) override {
    const ast::SimpleAssignTarget* s = n.left.get_simple();
    const ast::BindingIdent* name = s ? s->get_ident() : nullptr;
    if (name && component_kind(*n.right, &index_)) component_names.insert(ast::to_id(*name));
  }

 private:
  // A class that `is_react_class` does not accept still counts when the plain name it extends
  // matches a `class_name_matchers` pattern; `extends Lib.Base` has no such name. A name added
  // this way serves the assignment rule only, since `handle_class_prop_types` tests
  // `is_react_class` itself.
  void class_rule(const ast::Ident& name, const ast::Class& c) {
    if (is_react_class(c, &index_)) {
      component_names.insert(ast::to_id(name));
      return;
    }
    const ast::Ident* super = c.super_class ? (*c.super_class)->get_ident() : nullptr;
    if (!super) return;
    for (const auto& matcher : options_.class_name_matchers) {
      if (matcher->is_match(super->sym.str())) {
        component_names.insert(ast::to_id(name));
        return;
      }
    }
  }
  void fn_rule(const ast::Ident& name, const ast::Function& f) {
    if (f.body && returns_react_element(f.body->stmts, &index_))
      component_names.insert(ast::to_id(name));
  }

  const RemovePropTypesOptions& options_;
  const DeclIndex& index_;
};

// Placeholders the clean-up could not delete would print as no valid code. A
// declarator whose initialiser was removed goes when nothing else names its
// binding; every other placeholder (inside larger expressions, in `switch`
// cases, a declarator still in use) becomes `void 0`.
class PlaceholderFiller final : public ast::VisitMut {
 public:
  explicit PlaceholderFiller(const UsageCounts* counts) : counts_(counts) {}

  void visit_mut_expr(ast::Expr& e) override {
    if (e.is_invalid()) {
      e = void_0();
      return;
    }
    ast::VisitMut::visit_mut_expr(e);
  }
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override {
    // Dropping has to come before the walk: `unused` looks for the invalid initialiser, which the
    // walk overwrites with `void 0`.
    drop(items, [](ast::ModuleItem& i) { return i.get_stmt(); });
    ast::VisitMut::visit_mut_module_items(items);
  }
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override {
    drop(stmts, [](ast::Stmt& s) { return &s; });
    ast::VisitMut::visit_mut_stmts(stmts);
  }

 private:
  // A count of 1 is the declaration itself. With the initialiser of `const t = PropTypes.string`
  // turned invalid, `t` goes if nothing else names it; with `use(t)` the count is 2 and `const t =
  // void 0` stays.
  bool unused(const ast::VarDeclarator& d) const {
    const ast::BindingIdent* name = d.name.get_ident();
    if (!counts_ || !name || !d.init || !(*d.init)->is_invalid()) return false;
    auto it = counts_->find(ast::to_id(*name));
    return it != counts_->end() && it->second == 1;
  }
  // Drops the unused declarators of plain declarations, and the declarations
  // left without any.
  template <class T, class AsStmt>
  void drop(ast::Vec<T>& list, AsStmt as_stmt) {
    if (!counts_) return;
    uint32_t kept = 0;
    for (uint32_t i = 0; i < list.size(); ++i) {
      // `as_stmt` gives null for imports and exports, so the declarators of an `export const` are
      // kept: other modules may import them.
      ast::Stmt* s = as_stmt(list[i]);
      ast::Decl* d = s ? s->get_decl() : nullptr;
      ast::Box<ast::VarDecl>* v = d ? d->get_var() : nullptr;
      if (v) {
        ast::Vec<ast::VarDeclarator>& decls = (*v)->decls;
        uint32_t live = 0;
        for (uint32_t j = 0; j < decls.size(); ++j) {
          if (unused(decls[j])) continue;
          if (live != j) decls[live] = std::move(decls[j]);
          ++live;
        }
        decls.truncate(live);
        if (live == 0) continue;
      }
      if (kept != i) list[kept] = std::move(list[i]);
      ++kept;
    }
    list.truncate(kept);
  }

  const UsageCounts* counts_;
};

// Inserts from the highest index down, so the positions still to come do not shift: for 0 and 2,
// first at 3, then at 1. Sorting is needed since the module's two scans append to the same list
// one after the other.
template <class T>
void insert_pending(ast::Vec<T>& list, std::vector<PropTypesRemover::Pending>& pending,
                    T (*wrap)(ast::Stmt)) {
  std::stable_sort(pending.begin(), pending.end(),
                   [](const auto& a, const auto& b) { return a.after > b.after; });
  for (auto& p : pending) list.insert(p.after + 1, wrap(std::move(p.stmt)));
  pending.clear();
}

ast::Stmt as_stmt(ast::Stmt s) {
  return s;
}
ast::ModuleItem as_item(ast::Stmt s) {
  return b::module_item_stmt(std::move(s));
}

}  // namespace

bool is_prop_types_source(const RemovePropTypesOptions& options, std::string_view source) {
  if (source == "prop-types") return true;
  for (const auto& re : options.additional_libraries)
    if (re->is_match(source)) return true;
  return false;
}

Result<PropTypesRemover, Error> remove_prop_types_new(
    std::shared_ptr<const RemovePropTypesOptions> options, SingleThreadedComments comments) {
  if (options->remove_import && options->mode != PropTypesMode::Remove)
    return Err{Error(
        "react-remove-prop-type: removeImport = true and mode != \"remove\" can not be used at "
        "the same time.")};
  return PropTypesRemover(std::move(options), std::move(comments));
}

// Removal leaves a placeholder for the clean-up. Given `A.propTypes = x`, wrapping keeps the
// assignment and guards its right side with `{}` as the other branch; unsafe wrapping guards the
// whole assignment, so nothing is assigned in production. Any other expression, such as a
// variable's initialiser, is guarded with `{}` in both modes, as its place needs a value.
void PropTypesRemover::apply_prop_types_mode(ast::Expr& e) {
  switch (options_->mode) {
    case PropTypesMode::Remove:
      e = b::expr_invalid();
      return;
    case PropTypesMode::Wrap:
      if (ast::AssignExpr* a = e.get_assign()) {
        *a->right = guarded(ast::take(*a->right), empty_object());
        return;
      }
      e = guarded(ast::take(e), empty_object());
      return;
    case PropTypesMode::UnsafeWrap:
      if (e.is_assign()) {
        e = guarded(ast::take(e), void_0());
        return;
      }
      e = guarded(ast::take(e), empty_object());
      return;
  }
}

void PropTypesRemover::handle_class_prop_types(const ast::Ident* name, ast::Class& c, uint32_t at,
                                               std::vector<Pending>& pending) {
  if (c.body.empty() || !is_react_class(c, &decl_index_)) return;
  uint32_t i = c.body.size();
  ast::Option<ast::Box<ast::Expr>>* value = nullptr;
  // The search runs from the end, so of repeated static `propTypes` the last one, which wins at
  // run time, is treated.
  while (i-- > 0) {
    ast::ClassMember& m = c.body[i];
    if (ast::ClassProp* p = m.get_class_prop(); p && p->is_static && is_prop_types_key(p->key)) {
      value = &p->value;
      break;
    }
    if (ast::PrivateProp* p = m.get_private_prop();
        p && p->is_static && p->key.name == "propTypes") {
      value = &p->value;
      break;
    }
  }
  // Without a match `i` has wrapped round to the largest uint32_t, so this return must precede any
  // use of it as an index.
  if (!value) return;
  // Cloned because `value` points into the member about to be replaced or removed. A bare `static
  // propTypes;` counts as `{}`.
  ast::Expr v = *value ? ast::clone(***value) : empty_object();
  auto replace = [&](ast::Expr alt) {
    c.body[i] = b::class_member_class_prop(
        b::prop_name_ident(Atom("propTypes")),
        {.value = guarded(std::move(v), std::move(alt)), .is_static = true});
  };
  switch (options_->mode) {
    case PropTypesMode::Remove:
      c.body.remove(i);
      return;
    case PropTypesMode::Wrap:
      replace(empty_object());
      return;
    case PropTypesMode::UnsafeWrap:
      if (!name) {
        replace(void_0());
        return;
      }
      c.body.remove(i);
      // The name keeps the class's own context, so hygiene treats both as one binding. The result
      // is `class A {}` followed by `... ? A.propTypes = v : void 0`; it is queued, as this method
      // sees the class and not the list that holds it.
      ast::Expr assign = b::expr_assign(ast::AssignOp::Assign,
                                        b::assign_target_simple(b::simple_assign_target_member(
                                            b::expr_ident(name->sym, {.ctxt = name->ctxt}),
                                            b::member_prop_ident(Atom("propTypes")))),
                                        std::move(v));
      pending.push_back({at, b::stmt_expr(guarded(std::move(assign), void_0()))});
      return;
  }
}

// Handles class declarations and assignments of the exact form `Name.propTypes = ...` with a
// collected component name; `a.b.propTypes` and `Name["propTypes"]` are left.
void PropTypesRemover::scan_stmt(ast::Stmt& s, uint32_t at, std::vector<Pending>& pending) {
  if (ast::Decl* d = s.get_decl()) {
    if (ast::ClassDecl* c = d->get_class())
      handle_class_prop_types(&c->ident, *c->class_, at, pending);
    return;
  }
  ast::ExprStmt* e = s.get_expr();
  ast::AssignExpr* a = e ? e->expr->get_assign() : nullptr;
  if (!a || component_names_.empty()) return;
  ast::SimpleAssignTarget* target = a->left.get_simple();
  ast::MemberExpr* m = target ? target->get_member() : nullptr;
  const ast::IdentName* prop = m ? m->prop.get_ident() : nullptr;
  const ast::Ident* obj = m ? m->obj->get_ident() : nullptr;
  if (prop && prop->sym == "propTypes" && obj && component_names_.contains(ast::to_id(*obj)))
    apply_prop_types_mode(*e->expr);
}

void PropTypesRemover::scan_prop_types_stmts(ast::Vec<ast::Stmt>& stmts,
                                             std::vector<Pending>& pending) {
  for (uint32_t i = stmts.size(); i-- > 0;) scan_stmt(stmts[i], i, pending);
}

void PropTypesRemover::visit_mut_block_stmt(ast::BlockStmt& n) {
  std::vector<Pending> pending;
  scan_prop_types_stmts(n.stmts, pending);
  // The walk comes before the insertion: the indices in `pending` still hold, and the added
  // statements are not treated a second time.
  for (ast::Stmt& s : n.stmts) visit_mut_stmt(s);
  insert_pending(n.stmts, pending, as_stmt);
}

// An initialiser that mentions a prop-types binding anywhere is treated whole: `{ a:
// PropTypes.string }` goes or is guarded as one. Initialisers are not walked further, as the base
// visit is not called.
void PropTypesRemover::visit_mut_var_decl(ast::VarDecl& n) {
  if (prop_types_bindings_.empty()) return;
  for (ast::VarDeclarator& d : n.decls) {
    if (!d.init) continue;
    for (const ast::Id& id : prop_types_bindings_) {
      if (expr_uses_ident(id, **d.init)) {
        apply_prop_types_mode(**d.init);
        // One application is enough; a second matching binding would wrap the guarded value again.
        break;
      }
    }
  }
}

void PropTypesRemover::visit_mut_expr(ast::Expr& e) {
  if (ast::AssignExpr* a = e.get_assign()) {
    std::optional<CommentList> trailing = comments_.get_trailing_comments(ast::span_of(a->left).hi);
    bool marked = trailing && std::all_of(trailing->begin(), trailing->end(), [](const Comment& c) {
                    return is_trimmed_marker(c.text.str());
                  });
    if (marked) {
      apply_prop_types_mode(e);
      // Only unsafe wrapping makes a conditional here. Its middle branch is the same assignment
      // with the same comment position, so sending it through this method would wrap it again
      // without end.
      if (ast::CondExpr* c = e.get_cond()) {
        // Unsafe-wrapped: the moved assignment is walked without the marker rule.
        visit_mut_expr(*c->test);
        ast::VisitMut::visit_mut_expr(*c->cons);
        visit_mut_expr(*c->alt);
        return;
      }
    }
  }
  ast::VisitMut::visit_mut_expr(e);
}

void PropTypesRemover::remove_imports(ast::Module& n) {
  // Counted after the prop types are gone, so a binding used only by them is down to 1, its import
  // specifier.
  UsageCounter counter;
  counter.visit_module_items(n.body);
  for (ast::ModuleItem& item : n.body) {
    ast::ModuleDecl* m = item.get_module_decl();
    ast::ImportDecl* d = m ? m->get_import() : nullptr;
    if (!d || !is_prop_types_source(*options_, d->src->value.str())) continue;
    auto unused = [&](const ast::ImportSpecifier& s) {
      const ast::Ident* local = nullptr;
      if (const ast::ImportNamedSpecifier* x = s.get_named()) local = &x->local;
      if (const ast::ImportDefaultSpecifier* x = s.get_default()) local = &x->local;
      if (const ast::ImportStarAsSpecifier* x = s.get_namespace()) local = &x->local;
      auto it = counter.counts.find(ast::to_id(*local));
      return it != counter.counts.end() && it->second == 1;
    };
    uint32_t kept = 0;
    for (uint32_t i = 0; i < d->specifiers.size(); ++i) {
      if (unused(d->specifiers[i])) continue;
      if (kept != i) d->specifiers[kept] = std::move(d->specifiers[i]);
      ++kept;
    }
    // Also met by `import "prop-types"` without specifiers. The item is replaced, not erased,
    // because the loop is iterating over `n.body`.
    if (kept == 0) {
      item = b::module_item_stmt(b::stmt_empty());
    } else {
      d->specifiers.truncate(kept);
    }
  }
}

void PropTypesRemover::visit_mut_module(ast::Module& n) {
  Result<DeclIndex, Error> index = collect_decl_index(n.body);
  // When the index cannot be built, the error goes to the handler if one is set and the module
  // stays unchanged.
  if (!index) {
    if (HANDLER.is_set()) HANDLER.get().err(index.error().message);
    return;
  }
  decl_index_ = std::move(index).value();
  {
    // The sets are complete before the first change, so a component may be declared after its
    // `propTypes` assignment.
    ComponentCollector collector(*options_, decl_index_);
    for (const ast::ModuleItem& item : n.body) collector.visit_module_item(item);
    component_names_ = std::move(collector.component_names);
    prop_types_bindings_ = std::move(collector.prop_types_bindings);
  }
  std::vector<Pending> pending;
  for (uint32_t i = n.body.size(); i-- > 0;)
    if (ast::Stmt* s = n.body[i].get_stmt()) scan_stmt(*s, i, pending);
  // Exported classes are module declarations, not statements, and need their own scan. Their index
  // is that of the export, so an unsafe-wrapped assignment lands right after it.
  for (uint32_t i = n.body.size(); i-- > 0;) {
    ast::ModuleDecl* m = n.body[i].get_module_decl();
    if (!m) continue;
    if (ast::ExportDecl* e = m->get_export_decl()) {
      if (ast::ClassDecl* c = e->decl.get_class())
        handle_class_prop_types(&c->ident, *c->class_, i, pending);
    } else if (ast::ExportDefaultDecl* d = m->get_export_default_decl()) {
      if (ast::ClassExpr* c = d->decl.get_class())
        handle_class_prop_types(c->ident ? &*c->ident : nullptr, *c->class_, i, pending);
    } else if (ast::ExportDefaultExpr* d = m->get_export_default_expr()) {
      if (ast::ClassExpr* c = d->expr->get_class())
        handle_class_prop_types(c->ident ? &*c->ident : nullptr, *c->class_, i, pending);
    }
  }
  for (ast::ModuleItem& item : n.body) visit_mut_module_item(item);
  insert_pending(n.body, pending, as_item);
  if (options_->remove_import) remove_imports(n);
  remove_invalid_module_items(n);
  UsageCounter counter;
  // A fresh count, since the removals above took uses away and a declarator may have become
  // unused. The wrap modes pass null instead, which switches the dropping of declarators off.
  if (options_->mode == PropTypesMode::Remove) counter.visit_module_items(n.body);
  PlaceholderFiller filler(options_->mode == PropTypesMode::Remove ? &counter.counts : nullptr);
  filler.visit_mut_module_items(n.body);
}

void PropTypesRemover::visit_mut_script(ast::Script& n) {
  for (ast::Stmt& s : n.body) visit_mut_stmt(s);
  // What the walk removed from blocks goes; what stands elsewhere is filled.
  InvalidStmtRemover remover;
  // `InvalidStmtRemover` is applied to a block, so the top-level statements are lent to a
  // temporary one and moved back.
  ast::BlockStmt top = b::block_stmt({.stmts = std::move(n.body)});
  remover.visit_mut_block_stmt(top);
  n.body = std::move(top.stmts);
  // Without counts no declarator is dropped; top-level names of a script can be used by other
  // scripts.
  PlaceholderFiller filler(nullptr);
  filler.visit_mut_stmts(n.body);
}

}  // namespace quarn::plugins
