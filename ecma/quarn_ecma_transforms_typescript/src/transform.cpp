/*
 * Turns the TypeScript constructs with a runtime meaning into plain JavaScript: enums, value
 * namespaces, parameter properties, `import x = ...` and `export =`. A module's import and export
 * assignments are rewritten first; then one TsLowering walk visits a list's children before
 * replacing the list's own enums and namespaces by a merge declaration and a function call. Levels
 * talk through fields saved and restored around nested scopes: the hoisted declarators, the
 * enclosing namespace and the record of its block. Namespace blocks must be lowered in source
 * order, because a later block reads the names earlier ones exported. Enum values gathered on the
 * way feed a last inlining pass.
 */
#include "transform.h"

#include <string>
#include <string_view>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "build.h"
#include "class_utils.h"
#include "lowering.h"
#include "quarn/common/handler.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/utils/alias.h"
#include "quarn/ecma/visit/leaves.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::typescript {

using namespace ast;

namespace {

using IdSet = absl::flat_hash_set<Id>;

void report(Span span, std::string_view message) {
  HANDLER.get().struct_span_err(span, message).emit();
}

Ident ident_of(const Id& id) {
  return mk::name(id.sym, id.ctxt);
}

// Null for declarations that do not merge with an enum or namespace, such as variables, and for a
// module with a quoted name. The list walks store the result in `declared`, so that `class C {}
// namespace C {}` gets no second declaration of C.
const Ident* declared_ident_of(const Decl& d) {
  switch (d.kind()) {
    case Decl::Kind::Class:
      return &d.as_class().ident;
    case Decl::Kind::Fn:
      return &d.as_fn().ident;
    case Decl::Kind::TsEnum:
      return &d.as_ts_enum()->id;
    case Decl::Kind::TsModule:
      return d.as_ts_module()->id.get_ident();
    default:
      return nullptr;
  }
}

const Ident* declared_ident_of(const Stmt& s) {
  const Decl* d = s.get_decl();
  return d ? declared_ident_of(*d) : nullptr;
}

const Ident* declared_ident_of(const ModuleItem& item) {
  if (const Stmt* s = item.get_stmt()) return declared_ident_of(*s);
  const ModuleDecl& md = item.as_module_decl();
  if (const ExportDecl* e = md.get_export_decl()) return declared_ident_of(e->decl);
  // A default export also binds its name in the module, if it has one; `export default class {}`
  // gives null.
  if (const ExportDefaultDecl* e = md.get_export_default_decl()) {
    if (const ClassExpr* c = e->decl.get_class()) return c->ident.get();
    if (const FnExpr* f = e->decl.get_fn()) return f->ident.get();
  }
  return nullptr;
}

bool is_enum_or_namespace(const Decl& d) {
  return d.is_ts_enum() || d.is_ts_module();
}

const Decl* lowerable_decl(const Stmt& s) {
  const Decl* d = s.get_decl();
  return d && is_enum_or_namespace(*d) ? d : nullptr;
}

// Sees through `export`, so `enum E {}` and `export enum E {}` both yield the enum. The pointer
// leads into the item and ends with it.
const Decl* lowerable_decl(const ModuleItem& item) {
  if (const Stmt* s = item.get_stmt()) return lowerable_decl(*s);
  const ExportDecl* e = item.as_module_decl().get_export_decl();
  return e && is_enum_or_namespace(e->decl) ? &e->decl : nullptr;
}

// The name a merge declaration is made for: enums, and namespaces named by an identifier.
const Ident* merge_name(const Decl& d) {
  if (const Box<TsEnumDecl>* e = d.get_ts_enum()) return &(*e)->id;
  return d.as_ts_module()->id.get_ident();
}

Box<Expr> this_expr() {
  return Box<Expr>(Expr(ThisExpr(Span())));
}

// this.<key>, the member property made from a property name.
MemberExpr this_member(PropName key) {
  return MemberExpr(Span(), this_expr(), member_prop_from_prop_name(std::move(key)));
}

bool is_directive(const ModuleItem& item) {
  const Stmt* s = item.get_stmt();
  if (!s) return false;
  const ExprStmt* e = s->get_expr();
  if (!e) return false;
  const Lit* lit = e->expr->get_lit();
  return lit && lit->is_str();
}

// ---- namespaces: exported names become members of the namespace object

using NameSet = absl::flat_hash_set<std::string>;

// Every name a list of statements binds, at any depth; assignment targets
// bind nothing.
class BindingCollector final : public Visit {
 public:
  IdSet ids;
  void visit_binding_ident(const BindingIdent& b) override { ids.insert(to_id(b.id)); }
  // Assignment patterns hold the same BindingIdent nodes as declarations, so the left side is not
  // entered: `[x] = y` must not make x a local of the block.
  void visit_assign_expr(const AssignExpr& a) override { visit_expr(*a.right); }
  void visit_for_in_stmt(const ForInStmt& f) override {
    // A bare pattern, `for (x of xs)`, assigns to an existing name, whereas `for (const x of xs)`
    // binds a new one.
    if (!f.left.is_pat()) visit_for_head(f.left);
    visit_expr(*f.right);
    visit_stmt(*f.body);
  }
  void visit_for_of_stmt(const ForOfStmt& f) override {
    if (!f.left.is_pat()) visit_for_head(f.left);
    visit_expr(*f.right);
    visit_stmt(*f.body);
  }
  void visit_fn_decl(const FnDecl& f) override {
    // Function and class names are plain identifiers that visit_binding_ident does not see, hence
    // the insertion by hand before the parameters and body are walked.
    ids.insert(to_id(f.ident));
    visit_children_with(f, *this);
  }
  void visit_fn_expr(const FnExpr& f) override {
    if (f.ident) ids.insert(to_id(*f.ident));
    visit_children_with(f, *this);
  }
  void visit_class_decl(const ClassDecl& c) override {
    ids.insert(to_id(c.ident));
    visit_children_with(c, *this);
  }
  void visit_class_expr(const ClassExpr& c) override {
    if (c.ident) ids.insert(to_id(*c.ident));
    visit_children_with(c, *this);
  }
};

// Turns the uses of exported names into members of the namespace object. It runs over the finished
// statements of a block, once `names` is complete, since a use may stand before the export that
// makes the name a member.
class NamespaceExportRewriter final : public VisitMut {
 public:
  // `names`: the members this block exports. `earlier`: the members earlier
  // blocks of the same namespace export, read wherever the block itself does
  // not bind the name (`local`).
  // `skip`: the arguments of the block's own enum and namespace functions,
  // `X = NS.X || (NS.X = {})`, whose `NS` is the block's parameter even
  // where a user's `NS` means a member.
  NamespaceExportRewriter(const Ident& ns, const IdSet& names, const NameSet* earlier = nullptr,
                          const IdSet* local = nullptr,
                          const absl::flat_hash_set<const Expr*>* skip = nullptr)
      : ns_(ns), names_(names), earlier_(earlier), local_(local), skip_(skip) {}

  bool is_member(const Ident& id) const {
    // The block's own exports match by full id, so a shadowing `x` in an inner function is left
    // alone. Names of earlier blocks match by text, because their identifiers belong to another
    // scope; `local` then keeps out what this block binds. `local` must therefore be given
    // whenever `earlier` is.
    Id key = to_id(id);
    if (names_.contains(key)) return true;
    return earlier_ && earlier_->contains(std::string(id.sym.str())) && !local_->contains(key);
  }

  void visit_mut_expr(Expr& e) override {
    // Matched by the address of the node, and its children are not entered either.
    if (skip_ && skip_->contains(&e)) return;
    if (const Ident* id = e.get_ident(); id && is_member(*id)) {
      Atom sym = id->sym;
      e = Expr(member(sym));
      // The new member is not walked: its object is the namespace's own name, which could match an
      // exported name and be rewritten again.
      return;
    }
    visit_mut_children_with(e, *this);
  }
  void visit_mut_simple_assign_target(SimpleAssignTarget& t) override {
    // The left side of `x = 1` or `x++` is not an Expr, so visit_mut_expr would miss it; here it
    // becomes `NS.x`.
    if (const BindingIdent* b = t.get_ident(); b && is_member(b->id)) {
      Atom sym = b->id.sym;
      t = SimpleAssignTarget(member(sym));
      return;
    }
    visit_mut_children_with(t, *this);
  }
  void visit_mut_pat(Pat& p) override {
    // Handles the leaves of destructuring assignments: `[x] = y` becomes `[NS.x] = y`.
    if (const BindingIdent* b = p.get_ident(); b && is_member(b->id)) {
      Atom sym = b->id.sym;
      p = Pat(Box<Expr>(Expr(member(sym))));
      return;
    }
    visit_mut_children_with(p, *this);
  }
  void visit_mut_prop(Prop& p) override {
    // The property keeps its key while the value changes: `{ x }` becomes `{ x: NS.x }`.
    if (const Ident* id = p.get_shorthand(); id && is_member(*id)) {
      Atom sym = id->sym;
      p = Prop(KeyValueProp(PropName(IdentName(Span(), sym)), Box<Expr>(Expr(member(sym)))));
      return;
    }
    visit_mut_children_with(p, *this);
  }
  void visit_mut_object_pat_prop(ObjectPatProp& p) override {
    AssignPatProp* a = p.get_assign();
    if (!a || !is_member(a->key.id)) {
      visit_mut_children_with(p, *this);
      return;
    }
    // The shorthand has to be spelled out, as a member cannot stand in it: `({ x = 1 } = o)`
    // becomes `({ x: NS.x = 1 } = o)`.
    Atom sym = a->key.id.sym;
    Pat target(Box<Expr>(Expr(member(sym))));
    Box<Pat> value;
    if (a->value) {
      Box<Expr> def = std::move(*a->value);
      // The default is walked by hand because the rebuilt property is not visited again.
      visit_mut_expr(*def);
      value = Box<Pat>(Pat(AssignPat(Span(), Box<Pat>(std::move(target)), std::move(def))));
    } else {
      value = Box<Pat>(std::move(target));
    }
    p = ObjectPatProp(KeyValuePatProp(PropName(IdentName(Span(), sym)), std::move(value)));
  }
  void visit_mut_jsx_element_name(JSXElementName& n) override {
    if (const Ident* id = n.get_ident(); id && is_member(*id)) {
      // `<X />` becomes `<NS.X />`, built from JSX's own member form rather than from a
      // MemberExpr.
      Atom sym = id->sym;
      n = JSXElementName(
          JSXMemberExpr(Span(), JSXObject(ns_ident()), IdentName(Span(), std::move(sym))));
      return;
    }
    visit_mut_children_with(n, *this);
  }
  // A declarator's own name is a binding, never a member.
  void visit_mut_var_declarator(VarDeclarator& d) override {
    if (d.init) visit_mut_expr(**d.init);
  }

 private:
  Ident ns_ident() const { return mk::name(ns_.sym, ns_.ctxt); }
  MemberExpr member(Atom sym) const { return mk::member(mk::ident(ns_ident()), std::move(sym)); }
  // The rewriter borrows its sets and the namespace name, so they must outlive it and stay as they
  // are during the walk.
  const Ident& ns_;
  const IdSet& names_;
  const NameSet* earlier_;
  const IdSet* local_;
  const absl::flat_hash_set<const Expr*>* skip_;
};

// What lowering a namespace block's own items left for the block itself: the
// enums and namespaces it exports (members only once the block is lowered, so
// that neither it nor an earlier block reads them as an earlier block's), and
// the arguments of their functions.
struct BlockRecord {
  std::vector<Atom> members;
  // These are addresses of boxed expressions: moving the statement that owns the box leaves them
  // valid, replacing the expression itself does not.
  absl::flat_hash_set<const Expr*> args;
};

// The assignment target of an exported declarator's pattern, every binding
// identifier turned into NS.name.
Pat to_member_pat(Pat p, const Ident& ns, IdSet& names) {
  auto member_pat = [&](const Ident& id) {
    // Recording the id while the member is made is what lets NamespaceExportRewriter find the
    // other uses of the name later.
    names.insert(to_id(id));
    return Pat(mk::member_expr(mk::ident(mk::name(ns.sym, ns.ctxt)), id.sym));
  };
  switch (p.kind()) {
    case Pat::Kind::Ident:
      return member_pat(p.as_ident().id);
    case Pat::Kind::Array:
      // A hole, as in `[, b]`, is an empty element and stays one.
      for (Option<Pat>& e : p.as_array().elems)
        if (e) *e = deep([&] { return to_member_pat(take(*e), ns, names); });
      return p;
    case Pat::Kind::Object:
      // For `{ a, b: [c], ...r }` the result is `{ a: NS.a, b: [NS.c], ...NS.r }`, and a, c and r
      // enter `names`; the key b binds nothing and does not.
      for (ObjectPatProp& prop : p.as_object().props) {
        if (KeyValuePatProp* kv = prop.get_key_value()) {
          *kv->value = deep([&] { return to_member_pat(take(*kv->value), ns, names); });
        } else if (AssignPatProp* a = prop.get_assign()) {
          Atom sym = a->key.id.sym;
          Pat target = member_pat(a->key.id);
          Box<Pat> value;
          // A default moves to the value side, `{ a = 1 }` giving `{ a: NS.a = 1 }`. The default
          // expression itself is not rewritten here; the rewriter reaches it once the assignment
          // is a statement of the block.
          if (a->value)
            value =
                Box<Pat>(Pat(AssignPat(Span(), Box<Pat>(std::move(target)), std::move(*a->value))));
          else
            value = Box<Pat>(std::move(target));
          prop = ObjectPatProp(KeyValuePatProp(PropName(IdentName(Span(), sym)), std::move(value)));
        } else {
          RestPat& r = prop.as_rest();
          *r.arg = deep([&] { return to_member_pat(take(*r.arg), ns, names); });
        }
      }
      return p;
    case Pat::Kind::Rest: {
      RestPat& r = p.as_rest();
      *r.arg = deep([&] { return to_member_pat(take(*r.arg), ns, names); });
      return p;
    }
    case Pat::Kind::Assign: {
      AssignPat& a = p.as_assign();
      *a.left = deep([&] { return to_member_pat(take(*a.left), ns, names); });
      return p;
    }
    default:
      return p;
  }
}

AssignTarget member_pat_to_target(Pat p) {
  // A plain exported name has become an expression by now and needs a simple target, `NS.a = 1`;
  // arrays and objects stay patterns and take the other route.
  if (Box<Expr>* e = p.get_expr()) {
    auto t = simple_assign_target_from_expr(std::move(*e));
    QUARN_ASSERT_MSG(t.is_ok(), "a namespace member is an assignment target");
    return AssignTarget(std::move(t).value());
  }
  auto t = assign_target_from_pat(std::move(p));
  QUARN_ASSERT_MSG(t.is_ok(), "a destructuring pattern is an assignment target");
  return std::move(t).value();
}

// ---- the lowering

template <class Trace>
class TsLowering final : public LeafSkippingVisitMut<VisitMut> {
 public:
  // The two contexts are built from the empty one plus a single mark, so they equal those of
  // identifiers that carry just that mark. The unresolved one names globals such as `require`; the
  // top-level one decides between `var` and `let` in make_merge_decl.
  TsLowering(const TsPassConfig& config, Mark unresolved_mark, Mark top_level_mark,
             Trace trace = {})
      : trace_(trace),
        unresolved_mark_(unresolved_mark),
        unresolved_ctxt_(SyntaxContext::empty().apply_mark(unresolved_mark)),
        top_level_ctxt_(SyntaxContext::empty().apply_mark(top_level_mark)),
        mutable_enums_(config.mutable_enums),
        verbatim_imports_(config.verbatim_imports),
        define_class_fields_(config.define_class_fields) {}

  SyntaxContext unresolved_ctxt() const { return unresolved_ctxt_; }
  // Moves the record out, so it belongs after the walk.
  EnumRecord take_enum_values() { return std::move(enum_values_); }

  // Names are left as they are; their walks end at once.
  void visit_mut_ident(Ident&) override {}
  void visit_mut_binding_ident(BindingIdent&) override {}

  // With parameter properties the only thing to lower, nothing is left to do
  // once `count` constructors holding them are lowered: the walk stops there.
  void stop_after_ctors(uint32_t count) { ctors_left_ = count; }
  // Stays false in a walk without a limit, because visit_mut_constructor leaves kAll alone instead
  // of counting it down.
  bool done() const { return ctors_left_ == 0; }
  void visit_mut_module_item(ModuleItem& n) override {
    if (!done()) VisitMut::visit_mut_module_item(n);
  }
  void visit_mut_stmt(Stmt& n) override {
    if (!done()) VisitMut::visit_mut_stmt(n);
  }

  void visit_mut_module_items(Vec<ModuleItem>& items) override { lower_items(items, nullptr); }

  // With `at` (ascending indices), only the items there are walked: the
  // others hold nothing to lower.
  void lower_items(Vec<ModuleItem>& items, const std::vector<uint32_t>* at) {
    // Works in two rounds. The first walks the items, so that nested blocks are lowered before the
    // call around them is built, and gathers hoisted declarators and block records. The second
    // builds a new list, replacing the enums and namespaces of this list itself.
    bool lowerable = false;
    Records records;
    std::vector<std::pair<uint32_t, Stmt>> lets;
    size_t next = 0;
    for (uint32_t i = 0; i < items.size(); ++i) {
      // A single cursor serves `at`, which is why it must ascend: with {1, 4} it waits at 1, moves
      // on at item 1 and then waits for item 4.
      bool walk = !at || (next < at->size() && (*at)[next] == i);
      if (walk && at) ++next;
      if (walk) {
        // The declarators pending from an outer statement are set aside; otherwise this item's
        // `let` would take them into the inner list.
        std::vector<VarDeclarator> saved = std::move(hoisted_decls_);
        hoisted_decls_.clear();
        visit_mut_module_item(items[i]);
        if (!hoisted_decls_.empty()) lets.emplace_back(i, hoisted_let());
        hoisted_decls_ = std::move(saved);
      }
      if (const Decl* d = lowerable_decl(items[i])) {
        lowerable = true;
        // Must follow the item's walk at once, since the next namespace walked overwrites
        // `visited_block_`.
        if (walk) keep_record(*d, records);
      }
    }
    // With nothing to insert or replace, the list is left as it is and no new one is built.
    if (lets.empty() && !lowerable) return;
    Vec<ModuleItem> visited = with_lets(items, std::move(lets));
    if (!lowerable) {
      items = std::move(visited);
      return;
    }
    // Local names exported apart from their declaration, through `export { E }` or `export default
    // E`. Enums pass this on to lower_enum. `export { E } from "m"` names nothing of this module,
    // and inside a namespace such lists are errors, so neither is gathered.
    IdSet exported_by_list;
    if (!namespace_id_) {
      for (const ModuleItem& item : visited) {
        const ModuleDecl* md = item.get_module_decl();
        if (!md) continue;
        if (const NamedExport* e = md->get_export_named(); e && !e->src) {
          for (const ExportSpecifier& s : e->specifiers)
            if (const ExportNamedSpecifier* n = s.get_named())
              if (const Ident* orig = n->orig.get_ident()) exported_by_list.insert(to_id(*orig));
        } else if (const ExportDefaultExpr* d = md->get_export_default_expr()) {
          if (const Ident* id = d->expr->get_ident()) exported_by_list.insert(to_id(*id));
        }
      }
    }
    // The names this list has declared so far. `enum A { x } enum A { y }` yields one `var A;`
    // followed by two calls that fill the same object.
    IdSet declared;
    Vec<ModuleItem> out;
    out.reserve(visited.size() + 4);
    for (ModuleItem& item : visited) {
      if (const Decl* d = lowerable_decl(item)) {
        if (const Ident* name = merge_name(*d)) {
          if (Option<Box<VarDecl>> merge = make_merge_decl(*name, declared)) {
            // Inside a namespace the merge declaration is a plain one even for an exported item:
            // the block becomes a function body, where `export` cannot stand, and the call's
            // argument ties the name to the namespace object.
            if (namespace_id_ || item.is_stmt())
              out.push_back(ModuleItem(mk::decl_stmt(std::move(*merge))));
            else
              out.push_back(ModuleItem(ModuleDecl(ExportDecl(Span(), Decl(std::move(*merge))))));
          }
        }
      }
      // The key is copied out first, because lowering replaces the item that the identifier lives
      // in.
      const Ident* declared_id = declared_ident_of(item);
      std::optional<Id> key;
      if (declared_id) key = to_id(*declared_id);
      bool exported = key && exported_by_list.contains(*key);
      if (ExportDecl* e = item.is_module_decl() ? item.as_module_decl().get_export_decl() : nullptr;
          e && is_enum_or_namespace(e->decl)) {
        // At module level the flag has no effect on a namespace's call; `export` is carried by the
        // merge declaration, so `export namespace A {...}` becomes `export var A;` and then the
        // call.
        item = ModuleItem(lower_decl(e->decl, true, records));
      } else if (Stmt* s = item.get_stmt()) {
        lower_decl_stmt(*s, exported, records);
      }
      // Added after the item's own merge declaration has been decided, otherwise the first enum of
      // a name would find itself declared and get no variable.
      if (key) declared.insert(*key);
      // A namespace with a quoted name or no body lowers to an empty statement, which is dropped
      // here.
      if (const Stmt* s = item.get_stmt(); s && s->is_empty()) continue;
      out.push_back(std::move(item));
    }
    items = std::move(out);
  }

  // The walk of a list without enums and namespaces, limited to the items
  // at `at`: the others hold nothing to lower.
  void visit_module_items_at(Vec<ModuleItem>& items, const std::vector<uint32_t>& at) {
    // Indexes the list directly, so `at` must be in range, and ascending for with_lets. Insertion
    // waits until the walk is over, as it would shift the later indices.
    std::vector<std::pair<uint32_t, Stmt>> lets;
    for (uint32_t i : at) {
      visit_mut_module_item(items[i]);
      if (!hoisted_decls_.empty()) lets.emplace_back(i, hoisted_let());
    }
    if (!lets.empty()) items = with_lets(items, std::move(lets));
  }

  void visit_mut_stmts(Vec<Stmt>& stmts) override {
    // The counterpart of lower_items for function bodies, blocks and scripts. No export forms
    // occur here, so the merge declaration is a plain statement and the export flag passed below
    // is false.
    bool lowerable = false;
    Records records;
    std::vector<std::pair<uint32_t, Stmt>> lets;
    for (uint32_t i = 0; i < stmts.size(); ++i) {
      std::vector<VarDeclarator> saved = std::move(hoisted_decls_);
      hoisted_decls_.clear();
      visit_mut_stmt(stmts[i]);
      if (!hoisted_decls_.empty()) lets.emplace_back(i, hoisted_let());
      hoisted_decls_ = std::move(saved);
      if (const Decl* d = lowerable_decl(stmts[i])) {
        lowerable = true;
        keep_record(*d, records);
      }
    }
    if (lets.empty() && !lowerable) return;
    Vec<Stmt> visited = with_lets(stmts, std::move(lets));
    if (!lowerable) {
      stmts = std::move(visited);
      return;
    }
    IdSet declared;
    Vec<Stmt> out;
    out.reserve(visited.size() + 4);
    for (Stmt& s : visited) {
      if (const Decl* d = lowerable_decl(s))
        if (const Ident* name = merge_name(*d))
          if (Option<Box<VarDecl>> merge = make_merge_decl(*name, declared))
            out.push_back(mk::decl_stmt(std::move(*merge)));
      std::optional<Id> key;
      if (const Ident* id = declared_ident_of(s)) key = to_id(*id);
      lower_decl_stmt(s, false, records);
      if (key) declared.insert(*key);
      if (s.is_empty()) continue;
      out.push_back(std::move(s));
    }
    stmts = std::move(out);
  }

  void visit_mut_ts_module_decl(TsModuleDecl& m) override {
    const Ident* id = m.id.get_ident();
    if (!id) {
      report(m.span, "Only ambient modules can use quoted names.");
      // Without its body the declaration lowers to an empty statement, and the fresh record keeps
      // the list from attaching another namespace's leftovers to it.
      m.body.reset();
      visited_block_ = BlockRecord();
      return;
    }
    // The enclosing state is kept as a whole, because a dotted name moves `namespace_id_` and
    // `ns_path_` further inward while its body is visited.
    std::optional<Id> saved = namespace_id_;
    uint32_t saved_path = ns_path_;
    BlockRecord record;
    BlockRecord* saved_record = block_record_;
    namespace_id_ = to_id(*id);
    // The path is derived from the enclosing one, which `ns_path_` still holds at this point.
    ns_path_ = namespace_path(*id);
    block_record_ = &record;
    if (m.body) visit_namespace_body(*m.body);
    namespace_id_ = saved;
    ns_path_ = saved_path;
    block_record_ = saved_record;
    // Left for keep_record, which the surrounding list calls right after this declaration's walk.
    visited_block_ = std::move(record);
  }

  void visit_mut_constructor(Constructor& c) override {
    // `constructor(private x = 1) {}` becomes `constructor(x = 1) {}`, with `this.x = x` queued
    // for visit_mut_class_members to place. The parameters are converted first and walked
    // afterwards, so that their defaults and decorators are lowered too.
    visit_mut_prop_name(c.key);
    bool has_prop = false;
    for (ParamOrTsParamProp& p : c.params) {
      TsParamProp* prop = p.get_ts_param_prop();
      if (!prop) continue;
      has_prop = true;
      Pat pat;
      const Ident* binding = nullptr;
      if (BindingIdent* b = prop->param.get_ident()) {
        pat = Pat(std::move(*b));
        binding = &pat.as_ident().id;
      } else {
        pat = Pat(std::move(prop->param.as_assign()));
        if (const BindingIdent* left = pat.as_assign().left->get_ident()) binding = &left->id;
      }
      // `binding` points into `pat`, so the id and the assignment must be queued before `pat` is
      // moved into the new parameter.
      if (binding) {
        class_prop_ids_.push_back(to_id(*binding));
        class_prop_inits_.push_back(mk::assign(
            mk::target_member(mk::member(this_expr(), binding->sym)), mk::ident(*binding)));
      } else {
        report(prop->span, "A parameter property may not be declared using a binding pattern.");
      }
      Span span = prop->span;
      Vec<Decorator> decorators = std::move(prop->decorators);
      p = ParamOrTsParamProp(Param(span, std::move(decorators), std::move(pat)));
    }
    // Counted before the parameters and body are walked: at zero those walks end at once, while a
    // nested class with parameter properties of its own still has its share in the count and keeps
    // them going.
    if (has_prop && ctors_left_ != kAll) --ctors_left_;
    // The loop above has replaced the parameter properties, those reported as errors included, so
    // as_param holds for the whole list.
    for (ParamOrTsParamProp& p : c.params) visit_mut_param(p.as_param());
    if (c.body) visit_mut_stmts(c.body->stmts);
  }

  void visit_mut_class_members(Vec<ClassMember>& members) override {
    // A class nested in a member must not add its parameter properties to this class, so the
    // pending lists start empty and the outer ones come back afterwards.
    std::vector<Id> saved_ids = std::move(class_prop_ids_);
    std::vector<Box<Expr>> saved_inits = std::move(class_prop_inits_);
    class_prop_ids_.clear();
    class_prop_inits_.clear();
    for (ClassMember& m : members) visit_mut_class_member(m);
    std::vector<Id> ids = std::move(class_prop_ids_);
    std::vector<Box<Expr>> inits = std::move(class_prop_inits_);
    class_prop_ids_ = std::move(saved_ids);
    class_prop_inits_ = std::move(saved_inits);
    // Without parameter properties the fields stay where they are. With them, `y = this.x` would
    // run before the constructor body sets x, which is why the initialisers have to move.
    if (ids.empty()) return;
    move_field_initialisers(members, ids, std::move(inits));
  }

  void visit_mut_expr(Expr& e) override {
    trace_(e);
    if (done()) return;
    if (!e.is_class()) {
      // The walk goes through every expression of the items it enters: the commonest kinds are
      // walked here, their children in the generic walk's order, without its calls for the spans
      // and the names.
      deep([&] { walk_children(e); });
      return;
    }
    // A class expression's computed keys must be evaluated where the expression stands, not ahead
    // of the whole statement. `f(class { [k()] = 1; ... })` becomes `f((_key = k(), class
    // {...}))`, with a bare `let _key;` before the statement.
    std::vector<VarDeclarator> saved = std::move(hoisted_decls_);
    hoisted_decls_.clear();
    visit_mut_children_with(e, *this);
    std::vector<VarDeclarator> fresh = std::move(hoisted_decls_);
    hoisted_decls_ = std::move(saved);
    if (fresh.empty()) return;
    Vec<Box<Expr>> parts;
    parts.reserve(static_cast<uint32_t>(fresh.size()) + 1);
    for (VarDeclarator& d : fresh) {
      // A declarator without a value comes from a class expression nested in this one, which has
      // already placed its assignment; it is just passed outward.
      if (!d.init) continue;
      Box<Expr> init = std::move(*d.init);
      d.init.reset();
      parts.push_back(mk::assign(mk::target_ident(d.name.as_ident().id), std::move(init)));
    }
    // The class goes last, so that the sequence has it as its value.
    parts.push_back(Box<Expr>(take(e)));
    e = std::move(*mk::paren(mk::seq(std::move(parts))));
    // Now without values, the declarators travel on to the enclosing list, whose `let` merely
    // declares the names.
    for (VarDeclarator& d : fresh) hoisted_decls_.push_back(std::move(d));
  }

 private:
  void walk_children(Expr& e) {
    // Both routes have to reach the same expressions in the same order, so a kind added to the
    // switch must visit its child expressions completely.
    if (!trace_.own_walk()) return visit_mut_children_with(e, *this);
    switch (e.kind()) {
      case Expr::Kind::Ident:
      case Expr::Kind::Lit:
      case Expr::Kind::This:
        return;
      case Expr::Kind::Member: {
        MemberExpr& m = e.as_member();
        visit_mut_expr(*m.obj);
        // A plain or private name after the dot holds no expression to walk.
        if (ComputedPropName* c = m.prop.get_computed()) visit_mut_expr(*c->expr);
        return;
      }
      case Expr::Kind::Call: {
        CallExpr& c = e.as_call();
        // Type arguments are left to the generic walk below. A callee that is no expression, as in
        // `super(...)`, is passed over and the arguments are still walked.
        if (c.type_args) break;
        if (Box<Expr>* callee = c.callee.get_expr()) visit_mut_expr(**callee);
        for (ExprOrSpread& a : c.args) visit_mut_expr(*a.expr);
        return;
      }
      case Expr::Kind::Bin:
        visit_mut_expr(*e.as_bin().left);
        visit_mut_expr(*e.as_bin().right);
        return;
      case Expr::Kind::Cond: {
        CondExpr& c = e.as_cond();
        visit_mut_expr(*c.test);
        visit_mut_expr(*c.cons);
        visit_mut_expr(*c.alt);
        return;
      }
      case Expr::Kind::Paren:
        return visit_mut_expr(*e.as_paren().expr);
      case Expr::Kind::Unary:
        return visit_mut_expr(*e.as_unary().arg);
      case Expr::Kind::Await:
        return visit_mut_expr(*e.as_await().arg);
      case Expr::Kind::Seq:
        for (Box<Expr>& x : e.as_seq().exprs) visit_mut_expr(*x);
        return;
      case Expr::Kind::Tpl:
        for (Box<Expr>& x : e.as_tpl().exprs) visit_mut_expr(*x);
        return;
      case Expr::Kind::Array:
        for (Option<ExprOrSpread>& x : e.as_array().elems)
          if (x) visit_mut_expr(*x->expr);
        return;
      default:
        break;
    }
    visit_mut_children_with(e, *this);
  }

  // The list with each `let` of hoisted declarators before the item it belongs to.
  template <class T>
  static Vec<T> with_lets(Vec<T>& list, std::vector<std::pair<uint32_t, Stmt>> lets) {
    // Expects ascending indices with at most one `let` for an index: the list a, b, c with a `let`
    // at 2 becomes a, b, let, c. An index past the end would never be met and its statement would
    // be lost.
    Vec<T> out;
    out.reserve(list.size() + static_cast<uint32_t>(lets.size()));
    size_t next = 0;
    for (uint32_t i = 0; i < list.size(); ++i) {
      if (next < lets.size() && lets[next].first == i)
        out.push_back(T(std::move(lets[next++].second)));
      out.push_back(std::move(list[i]));
    }
    list = Vec<T>();
    return out;
  }

  Stmt hoisted_let() {
    Vec<VarDeclarator> decls;
    decls.reserve(static_cast<uint32_t>(hoisted_decls_.size()));
    for (VarDeclarator& d : hoisted_decls_) decls.push_back(std::move(d));
    // The emptied list tells the caller that the next item starts with nothing pending.
    hoisted_decls_.clear();
    return mk::decl_stmt(mk::var_decl(VarDeclKind::Let, std::move(decls)));
  }

  Option<Box<VarDecl>> make_merge_decl(const Ident& id, const IdSet& declared) const {
    if (declared.contains(to_id(id))) return None;
    // An enum in the top-level scope gets `var E;`, one in a function body gets `let E;`. There is
    // no initial value: the call's `E || (E = {})` creates the object.
    VarDeclKind kind = id.ctxt == top_level_ctxt_ ? VarDeclKind::Var : VarDeclKind::Let;
    return mk::var_decl(kind, mk::vec_of(mk::declarator(mk::binding(id), None)));
  }

  void visit_namespace_body(TsNamespaceBody& body) {
    if (TsModuleBlock* block = body.get_ts_module_block()) {
      visit_mut_module_items(block->body);
      return;
    }
    TsNamespaceDecl& inner = body.as_ts_namespace_decl();
    // Steps inward for `A.B` without restoring anything; visit_mut_ts_module_decl puts the outer
    // state back.
    namespace_id_ = to_id(inner.id);
    ns_path_ = child_path(ns_path_, inner.id);
    deep([&] { visit_namespace_body(*inner.body); });
  }

  // The namespaces merged by name share one path: the outermost name with its
  // scope, then the names within, numbered from 1 (0: outside any namespace).
  uint32_t child_path(uint32_t parent, const Ident& id) {
    std::string key(id.sym.str());
    // The context keeps apart namespaces of the same name in different functions. Within a parent
    // the name alone must do, since merged blocks have separate scopes: `namespace A.B {}` and
    // `namespace A { namespace B {} }` both reach path 2 by way of A, path 1, when they come
    // first.
    if (parent == 0) key += '#' + std::to_string(id.ctxt.value);
    auto [it, fresh] = ns_paths_.try_emplace({parent, std::move(key)}, 0);
    // The new entry is already counted in the size, so numbering starts at 1 and 0 stays free for
    // the outside.
    if (fresh) it->second = static_cast<uint32_t>(ns_paths_.size());
    return it->second;
  }
  uint32_t namespace_path(const Ident& id) { return child_path(ns_path_, id); }
  void add_member(uint32_t path, Atom sym) { ns_members_[path].insert(std::string(sym.str())); }

  // Per namespace declaration of a list, what the walk of its block left.
  using Records = absl::flat_hash_map<const TsModuleDecl*, BlockRecord>;

  void keep_record(const Decl& d, Records& records) {
    // Keyed by the address of the boxed declaration, which stays the same when with_lets moves the
    // items to a new list.
    if (const Box<TsModuleDecl>* m = d.get_ts_module()) records[&**m] = std::move(visited_block_);
    visited_block_ = BlockRecord();
  }

  void lower_decl_stmt(Stmt& s, bool is_export, Records& records) {
    Decl* d = s.get_decl();
    if (!d || !is_enum_or_namespace(*d)) return;
    // Being listed in an `export { ... }` matters to enums alone; a namespace is passed as not
    // exported here.
    s = lower_decl(*d, d->is_ts_enum() && is_export, records);
  }

  Stmt lower_decl(Decl& d, bool is_export, Records& records) {
    // Within a block being lowered, an exported name becomes a member once
    // the block itself is.
    bool in_block = namespace_id_ && block_record_;
    if (const Ident* name = declared_ident_of(d); name && is_export && in_block)
      block_record_->members.push_back(name->sym);
    Stmt s;
    if (Box<TsEnumDecl>* e = d.get_ts_enum()) {
      EnumSettings settings{namespace_id_, verbatim_imports_, mutable_enums_, unresolved_mark_};
      s = lower_enum(**e, is_export, enum_values_, settings);
    } else {
      BlockRecord record;
      // A namespace that was not walked has no entry and gets an empty record.
      if (auto it = records.find(&*d.as_ts_module()); it != records.end())
        record = std::move(it->second);
      s = lower_namespace_decl(*d.as_ts_module(), is_export, std::move(record));
    }
    if (in_block)
      if (const ExprStmt* es = s.get_expr())
        if (const CallExpr* c = es->expr->get_call(); c && c->args.size() == 1)
          block_record_->args.insert(&*c->args[0].expr);
    return s;
  }

  Stmt lower_namespace_decl(TsModuleDecl& m, bool is_export, BlockRecord record) {
    const Ident* id = m.id.get_ident();
    if (!id || !m.body) return mk::empty_stmt();
    // Copied, because the body is moved out of the declaration while the name is still needed.
    Ident ns = *id;
    // By now `ns_path_` is back at the enclosing block, so namespace_path finds the same number
    // that the visit of this declaration used.
    Vec<Stmt> body = lower_namespace_body(ns, take(*m.body), namespace_path(ns), std::move(record));
    return mk::expr_stmt(build_iife(namespace_id_, ns, std::move(body), is_export), m.span);
  }

  Vec<Stmt> lower_namespace_body(const Ident& ns, TsNamespaceBody body, uint32_t path,
                                 BlockRecord record) {
    if (TsModuleBlock* block = body.get_ts_module_block())
      return lower_namespace_block(ns, mk::take_list(block->body), path, std::move(record));
    TsNamespaceDecl& inner = body.as_ts_namespace_decl();
    Ident b = inner.id;
    // `namespace A.B {}` exports B from A.
    add_member(path, b.sym);
    uint32_t inner_path = child_path(path, b);
    Vec<Stmt> inner_body = deep(
        [&] { return lower_namespace_body(b, take(*inner.body), inner_path, std::move(record)); });
    // `namespace A.B { export const x = 1 }` gives A's function the single statement `(function
    // (B) { B.x = 1; })(A.B || (A.B = {}))`. The record is passed down unchanged, as it belongs to
    // the innermost block.
    Box<Expr> call = build_iife(to_id(ns), b, std::move(inner_body), true);
    // The inner namespace is not a binding of the outer one: drop the `B =`.
    CallExpr& c = call->as_call();
    Box<Expr> arg = std::move(c.args[0].expr);
    if (AssignExpr* a = arg->get_assign()) arg = std::move(a->right);
    c.args[0].expr = std::move(arg);
    return mk::vec_of(mk::expr_stmt(std::move(call)));
  }

  Vec<Stmt> lower_namespace_block(const Ident& ns, Vec<ModuleItem> items, uint32_t path,
                                  const BlockRecord& record) {
    // What earlier blocks of this namespace export, before this one adds its own.
    NameSet earlier;
    // A copy, because add_member inserts into the same set below and the block's own names must
    // not count as an earlier block's.
    if (auto it = ns_members_.find(path); it != ns_members_.end()) earlier = it->second;
    for (const Atom& sym : record.members) add_member(path, sym);
    Vec<Stmt> out;
    out.reserve(items.size() * 2);
    IdSet exported_names;
    auto ns_member = [&](Atom sym) { return mk::member(mk::ident(ns), std::move(sym)); };
    for (ModuleItem& item : items) {
      // Plain statements pass through. Enums and namespaces of this block arrive here too,
      // exported or not, since the walk of the block has already turned them into statements.
      if (Stmt* s = item.get_stmt()) {
        out.push_back(std::move(*s));
        continue;
      }
      ModuleDecl& md = item.as_module_decl();
      if (ExportDecl* e = md.get_export_decl()) {
        Decl& d = e->decl;
        if (Box<VarDecl>* v = d.get_var()) {
          Vec<Box<Expr>> assigns;
          for (VarDeclarator& decl : (*v)->decls) {
            // An exported variable has no local binding, just the member. In `export let a = 1,
            // b;` a becomes `NS.a = 1`; b yields no assignment, but its name is recorded so that
            // later uses read `NS.b`.
            Pat target = to_member_pat(std::move(decl.name), ns, exported_names);
            if (!decl.init) continue;
            assigns.push_back(
                mk::assign(member_pat_to_target(std::move(target)), std::move(*decl.init)));
          }
          if (assigns.empty()) continue;
          // A statement may not start with an object pattern.
          bool starts_with_object = assigns[0]->as_assign().left.is_pat() &&
                                    assigns[0]->as_assign().left.as_pat().is_object();
          // Several declarators become one sequence: `export const { a } = o, b = 2` gives `({ a:
          // NS.a } = o, NS.b = 2)`.
          Box<Expr> e = assigns.size() == 1 ? std::move(assigns[0]) : mk::seq(std::move(assigns));
          if (starts_with_object) e = mk::paren(std::move(e));
          out.push_back(mk::expr_stmt(std::move(e)));
          continue;
        }
        const Ident* name = declared_ident_of(d);
        std::optional<Ident> copy;
        // Functions and classes keep their local binding and are copied to the object, `function
        // f() {}` followed by `NS.f = f`. Uses in this block go on reading the local, so the name
        // is left out of `exported_names` and added for later blocks alone.
        if (name && (d.is_class() || d.is_fn())) copy = *name;
        if (copy) add_member(path, copy->sym);
        out.push_back(Stmt(std::move(d)));
        if (copy)
          out.push_back(
              mk::expr_stmt(mk::assign(mk::target_member(ns_member(copy->sym)), mk::ident(*copy))));
        continue;
      }
      if (Box<TsImportEqualsDecl>* ie = md.get_ts_import_equals()) {
        TsImportEqualsDecl& d = **ie;
        if (const TsEntityName* entity = d.module_ref.get_ts_entity_name()) {
          // `export import a = X.Y` becomes `NS.a = X.Y`, and its uses turn into members; without
          // `export` it becomes `const a = X.Y`.
          Box<Expr> value = entity_name_to_expr(*entity);
          if (d.is_export) {
            exported_names.insert(to_id(d.id));
            out.push_back(mk::expr_stmt(
                mk::assign(mk::target_member(ns_member(d.id.sym)), std::move(value)), d.span));
          } else {
            out.push_back(mk::decl_stmt(mk::var_decl(
                VarDeclKind::Const,
                mk::vec_of(mk::declarator(mk::binding(d.id), Option<Box<Expr>>(std::move(value)))),
                d.span)));
          }
        } else {
          report(d.span, "Import declarations in a namespace cannot reference a module.");
        }
        continue;
      }
      report(span_of(md), "ESM-style module declarations are not permitted in a namespace.");
    }
    // Recorded for later blocks; `earlier` was copied before and does not change.
    for (const Id& id : exported_names) add_member(path, id.sym);
    if (!earlier.empty()) {
      // A name an earlier block exports is that member here, unless this block
      // binds it itself (TypeScript resolves it so).
      BindingCollector local;
      // Collected from the finished statements and before they are rewritten, so that local
      // functions, classes and aliases are found.
      for (const Stmt& s : out) local.visit_stmt(s);
      // After `namespace N { export const a = 1 }`, a second block's `f(a)` becomes `f(N.a)`; if
      // that block has its own `const a`, the use stays as written.
      NamespaceExportRewriter rewriter(ns, exported_names, &earlier, &local.ids, &record.args);
      for (Stmt& s : out) rewriter.visit_mut_stmt(s);
    } else if (!exported_names.empty()) {
      NamespaceExportRewriter rewriter(ns, exported_names, nullptr, nullptr, &record.args);
      for (Stmt& s : out) rewriter.visit_mut_stmt(s);
    }
    return out;
  }

  void move_field_initialisers(Vec<ClassMember>& members, const std::vector<Id>& ids,
                               std::vector<Box<Expr>> inits) {
    // `inits` arrives with the parameter properties' assignments and the fields' are appended in
    // source order. `class C { y = this.x; constructor(public x) {} }` becomes `class C { x; y;
    // constructor(x) { this.x = x; this.y = this.x; } }`.
    std::optional<Constructor> ctor;
    uint32_t ctor_index = 0;
    Span ctor_span;
    for (uint32_t i = 0; i < members.size(); ++i) {
      ClassMember& m = members[i];
      if (Constructor* c = m.get_constructor()) {
        if (ctor) continue;
        ctor_span = c->span;
        ctor_index = i;
        ctor.emplace(std::move(*c));
        // The empty member holds the constructor's place while the loop goes on collecting
        // initialisers from the fields after it.
        m = ClassMember(EmptyStmt(ctor_span));
        continue;
      }
      if (ClassProp* p = m.get_class_prop()) {
        // A static value belongs to the class rather than to an instance, and with
        // `define_class_fields_` the instance values stay on their fields as well.
        if (p->is_static || !p->value || define_class_fields_) continue;
        Box<Expr> value = std::move(*p->value);
        p->value.reset();
        MemberExpr target;
        if (ComputedPropName* key = p->key.get_computed(); key && !is_literal_expr(*key->expr)) {
          // The key has to be evaluated once, when the class is defined, but is now needed twice.
          // `[k()] = 1` becomes `let _key = k();` before the class, the field `[_key];` and
          // `this[_key] = 1` in the constructor.
          Ident alias = utils::alias_ident_for_expr(*key->expr, "_key");
          hoisted_decls_.push_back(
              mk::declarator(mk::binding(alias), Option<Box<Expr>>(std::move(key->expr))));
          key->expr = mk::ident(alias);
          target = mk::computed(this_expr(), mk::ident(alias));
        } else {
          // Cloned, because the key also stays on the field, which remains as a declaration
          // without a value.
          target = this_member(clone(p->key));
        }
        inits.push_back(mk::assign(mk::target_member(std::move(target)), std::move(value)));
        continue;
      }
      if (PrivateProp* p = m.get_private_prop()) {
        if (p->is_static || !p->value || define_class_fields_) continue;
        Box<Expr> value = std::move(*p->value);
        p->value.reset();
        MemberExpr target(Span(), this_expr(), MemberProp(p->key));
        inits.push_back(mk::assign(mk::target_member(std::move(target)), std::move(value)));
      }
    }
    if (ctor) {
      // In a derived class `this` cannot be used before `super(...)` has returned, so the
      // assignments go after that call.
      if (ctor->body) inject_after_super_call(*ctor, std::move(inits));
      const EmptyStmt* slot =
          ctor_index < members.size() ? members[ctor_index].get_empty() : nullptr;
      if (slot && slot->span == ctor_span)
        members[ctor_index] = ClassMember(std::move(*ctor));
      else
        members.push_back(ClassMember(std::move(*ctor)));
    }
    Vec<ClassMember> out;
    out.reserve(members.size() + static_cast<uint32_t>(ids.size()));
    // The parameter properties are declared as bare fields ahead of the other members, in
    // parameter order.
    for (const Id& id : ids) out.push_back(mk::field_decl(id.sym));
    for (ClassMember& m : members) out.push_back(std::move(m));
    members = std::move(out);
  }

  static constexpr uint32_t kAll = UINT32_MAX;
  uint32_t ctors_left_ = kAll;  // constructors with parameter properties to go
  // This and `class_prop_inits_` are filled together, one entry per parameter property of the
  // class being walked.
  std::vector<Id> class_prop_ids_;
  std::vector<Box<Expr>> class_prop_inits_;
  // Computed keys waiting for the nearest enclosing list, which puts them in a `let` before the
  // statement they came from.
  std::vector<VarDeclarator> hoisted_decls_;
  EnumRecord enum_values_;
  // The namespace whose block is being walked, also within functions inside it; empty outside
  // namespaces.
  std::optional<Id> namespace_id_;
  uint32_t ns_path_ = 0;
  absl::flat_hash_map<std::pair<uint32_t, std::string>, uint32_t> ns_paths_;
  // Per namespace path, the names its blocks so far export.
  absl::flat_hash_map<uint32_t, NameSet> ns_members_;
  // The record of the block whose items are being lowered, and that of the
  // namespace declaration walked last.
  BlockRecord* block_record_ = nullptr;
  BlockRecord visited_block_;
  [[no_unique_address]] Trace trace_;
  Mark unresolved_mark_;
  SyntaxContext unresolved_ctxt_;
  SyntaxContext top_level_ctxt_;
  bool mutable_enums_;
  bool verbatim_imports_;
  bool define_class_fields_;
};

}  // namespace

Box<Expr> build_iife(const std::optional<Id>& namespace_id, const Ident& x, Vec<Stmt> body,
                     bool is_export) {
  auto x_ref = [&] { return mk::ident(x); };
  Box<Expr> arg;
  // Gives `(function (X) {...})(X || (X = {}))`, where the `||` lets a later block add to the
  // object an earlier one made. `is_export` without an enclosing namespace changes nothing.
  if (!is_export || !namespace_id) {
    arg = mk::bin(BinaryOp::LogicalOr, x_ref(),
                  mk::paren(mk::assign(mk::target_ident(x), mk::empty_object())));
  } else {
    Ident ns = ident_of(*namespace_id);
    auto ns_x = [&] { return mk::member(mk::ident(ns), x.sym); };
    Box<Expr> either =
        mk::bin(BinaryOp::LogicalOr, Box<Expr>(Expr(ns_x())),
                mk::paren(mk::assign(mk::target_member(ns_x()), mk::empty_object())));
    // For an X exported from NS the argument is `X = NS.X || (NS.X = {})`, so the local variable
    // and the member hold the same object.
    arg = mk::assign(mk::target_ident(x), std::move(either));
  }
  Box<Expr> callee = mk::paren(mk::fn_expr(mk::binding(x), std::move(body)));
  return mk::call(std::move(callee), mk::vec_of(mk::arg(std::move(arg))));
}

Box<Expr> entity_name_to_expr(const TsEntityName& name) {
  // `A.B.C` nests to the left, so the recursion builds `A.B` first and then takes C from it.
  if (const Ident* id = name.get_ident()) return mk::ident(*id);
  const TsQualifiedName& q = *name.as_ts_qualified_name();
  Box<Expr> left = deep([&] { return entity_name_to_expr(q.left); });
  return mk::member_expr(std::move(left), q.right.sym);
}

bool lower_import_export_assignments(SyntaxContext unresolved_ctxt, AssignmentLowering lowering,
                                     Vec<ModuleItem>& items) {
  // The scan leaves a list without such items untouched. The result tells the caller whether the
  // list was rebuilt, in which case indices into it no longer hold.
  bool any = false;
  for (const ModuleItem& item : items) {
    const ModuleDecl* md = item.get_module_decl();
    if (md && (md->is_ts_import_equals() || md->is_ts_export_assignment())) any = true;
  }
  if (!any) return false;
  Vec<ModuleItem> old = mk::take_list(items);
  Vec<ModuleItem> out;
  out.reserve(old.size() + 3);
  bool needs_create_require = false;
  std::optional<Ident> require_fn;
  Box<Expr> export_value;
  Span export_span;
  // Carries the unresolved context, so that the name means the global `require`, `exports` or
  // `module` and not a binding of the same name in the program.
  auto global = [&](Atom sym) { return mk::name(std::move(sym), unresolved_ctxt); };
  auto const_decl = [](const Ident& id, Box<Expr> init, Span span) {
    return mk::var_decl(
        VarDeclKind::Const,
        mk::vec_of(mk::declarator(mk::binding(id), Option<Box<Expr>>(std::move(init)))), span);
  };
  for (ModuleItem& item : old) {
    ModuleDecl* md = item.get_module_decl();
    if (md && md->is_ts_export_assignment()) {
      TsExportAssignment& e = md->as_ts_export_assignment();
      // The first `export =` wins and later ones are dropped. Its value is held back until the
      // other items are out, so that the assignment comes last in the module.
      if (export_value.is_null()) {
        export_value = std::move(e.expr);
        export_span = e.span;
      }
      continue;
    }
    // A type-only import assignment passes through unchanged.
    if (!md || !md->is_ts_import_equals() || md->as_ts_import_equals()->is_type_only) {
      out.push_back(std::move(item));
      continue;
    }
    TsImportEqualsDecl& d = *md->as_ts_import_equals();
    if (const TsEntityName* entity = d.module_ref.get_ts_entity_name()) {
      Box<Expr> value = entity_name_to_expr(*entity);
      // `import a = X.Y` becomes `const a = X.Y`, with `export` kept in front if it was there.
      if (d.is_export)
        out.push_back(ModuleItem(
            ModuleDecl(ExportDecl(d.span, Decl(const_decl(d.id, std::move(value), Span()))))));
      else
        out.push_back(ModuleItem(mk::decl_stmt(const_decl(d.id, std::move(value), d.span))));
      continue;
    }
    // The string is moved out of the declaration and moved on again by `call_with_src`, so that
    // lambda may run once per item at most.
    Str src = std::move(d.module_ref.as_ts_external_module_ref().expr);
    auto call_with_src = [&](Ident callee) {
      return mk::call(mk::ident(std::move(callee)),
                      mk::vec_of(mk::arg(Box<Expr>(Expr(Lit(std::move(src)))))));
    };
    switch (lowering) {
      case AssignmentLowering::CommonJs: {
        // `export import a = require("m")` becomes `const a = exports.a = require("m")`.
        Box<Expr> init = call_with_src(global("require"));
        if (d.is_export)
          init = mk::assign(mk::target_member(mk::member(mk::ident(global("exports")), d.id.sym)),
                            std::move(init));
        out.push_back(ModuleItem(mk::decl_stmt(const_decl(d.id, std::move(init), d.span))));
        break;
      }
      case AssignmentLowering::Keep:
        // Puts the string that was moved out above back into the declaration.
        d.module_ref = TsModuleRef(TsExternalModuleRef(Span(), std::move(src)));
        out.push_back(std::move(item));
        break;
      case AssignmentLowering::CreateRequire: {
        // Made at the first use and shared by the remaining imports of the module.
        if (!require_fn) require_fn = ident_new_private(Atom("__require"), Span());
        Box<Expr> init = call_with_src(*require_fn);
        if (d.is_export)
          out.push_back(ModuleItem(
              ModuleDecl(ExportDecl(d.span, Decl(const_decl(d.id, std::move(init), Span()))))));
        else
          out.push_back(ModuleItem(mk::decl_stmt(const_decl(d.id, std::move(init), d.span))));
        needs_create_require = true;
        break;
      }
      case AssignmentLowering::Reject:
        report(d.span,
               "Import assignment cannot be used when targeting ECMAScript modules. Consider "
               "using `import * as ns from \"mod\"`, `import {a} from \"mod\"`, `import d from "
               "\"mod\"`, or another module format instead.");
        break;
    }
  }
  if (needs_create_require) {
    // The module gains `import { createRequire as _createRequire } from "module"` and `const
    // __require = _createRequire(import.meta.url)`.
    Ident create_require = ident_new_private(Atom("_createRequire"), Span());
    Vec<ImportSpecifier> specs = mk::vec_of(ImportSpecifier(ImportNamedSpecifier(
        Span(), create_require,
        Option<ModuleExportName>(ModuleExportName(mk::name("createRequire"))), false)));
    ModuleItem import_item(
        ModuleDecl(ImportDecl(Span(), std::move(specs), Box<Str>(Str(Span(), Atom("module"), None)),
                              false, None, ImportPhase::Evaluation)));
    Box<Expr> meta_url =
        mk::member_expr(Box<Expr>(Expr(MetaPropExpr(Span(), MetaPropKind::ImportMeta))), "url");
    Box<Expr> init = mk::call(mk::ident(create_require), mk::vec_of(mk::arg(std::move(meta_url))));
    ModuleItem require_item(mk::decl_stmt(const_decl(*require_fn, std::move(init), Span())));
    // Directives such as "use strict" count just at the very start, so the new items go after
    // them.
    uint32_t k = 0;
    while (k < out.size() && is_directive(out[k])) ++k;
    // Both go in at the same index, the later insertion pushing the earlier one down: the import
    // ends up before the constant that calls it.
    out.insert(k, std::move(require_item));
    out.insert(k, std::move(import_item));
  }
  if (!export_value.is_null()) {
    switch (lowering) {
      case AssignmentLowering::CommonJs:
        out.push_back(ModuleItem(mk::expr_stmt(
            mk::assign(mk::target_member(mk::member(mk::ident(global("module")), "exports")),
                       std::move(export_value)),
            export_span)));
        break;
      case AssignmentLowering::Keep:
        out.push_back(
            ModuleItem(ModuleDecl(TsExportAssignment(export_span, std::move(export_value)))));
        break;
      // An ES module has no `module.exports` to assign to, so the value is reported and left out
      // even where imports can be lowered.
      case AssignmentLowering::CreateRequire:
      case AssignmentLowering::Reject:
        report(export_span,
               "Export assignment cannot be used when targeting ECMAScript modules. Consider using "
               "`export default` or another module format instead.");
        break;
    }
  }
  items = std::move(out);
  return true;
}

namespace {

template <class Trace>
EnumRecord lower_traced(Program& program, const TsPassConfig& config, Mark unresolved_mark,
                        Mark top_level_mark, LoweringWalk walk, Trace trace) {
  TsLowering<Trace> lowering(config, unresolved_mark, top_level_mark, trace);
  if (Module* m = program.get_module()) {
    // Runs before the walk, so that expressions in the new declarations and in the `export =`
    // value are walked like the others.
    bool moved = lower_import_export_assignments(lowering.unresolved_ctxt(),
                                                 config.assignment_lowering, m->body);
    // The limit is for modules where parameter properties are the one thing left; with enums or
    // namespaces about, stopping after the last constructor could skip some of them.
    if (!walk.all) lowering.stop_after_ctors(walk.ctors);
    // The indices were taken from the list before the assignments were lowered. A rebuilt list may
    // have shifted its items, so it is walked in full.
    const std::vector<uint32_t>* at = moved ? nullptr : walk.items;
    if (walk.all)
      lowering.lower_items(m->body, at);
    else if (walk.ctors > 0 && at)
      lowering.visit_module_items_at(m->body, *at);
    else if (walk.ctors > 0)
      lowering.visit_mut_module_items(m->body);
  } else {
    // A script is walked without limits: `walk` and the assignment lowering apply to modules.
    lowering.visit_mut_stmts(program.as_script().body);
  }
  return lowering.take_enum_values();
}

}  // namespace

void lower_typescript(Program& program, const TsPassConfig& config, Mark unresolved_mark,
                      Mark top_level_mark, LoweringWalk walk) {
  EnumRecord values =
      lower_traced(program, config, unresolved_mark, top_level_mark, walk, NoTrace());
  // Waits for the whole walk, because a use can come before the enum that defines its value; with
  // no values recorded the second pass is skipped.
  if (!values.empty()) inline_enum_values(program, std::move(values));
}

namespace testing {

WalksEntered lower_typescript_entered(Program& program, const TsPassConfig& config,
                                      Mark unresolved_mark, Mark top_level_mark, bool own_walk) {
  WalksEntered out;
  // Runs the same steps as lower_typescript, with a trace that fills `out.lowering`; `own_walk`
  // chooses between the switch in walk_children and the generic walk. The inlining runs even on an
  // empty record.
  EnumRecord values = lower_traced(program, config, unresolved_mark, top_level_mark, {},
                                   Trace{own_walk, &out.lowering});
  out.inlining = inline_enum_values_entered(program, std::move(values), own_walk);
  return out;
}

}  // namespace testing

}  // namespace quarn::transforms::typescript
