/*
 * Strips a TypeScript tree in place down to what has a value at run time. A group of predicates
 * decides which declarations, module items and class members carry a value; the walk drops the
 * rest, then clears annotations, modifiers and assertion wrappers from what stays. Given a usage
 * collector, the same walk also reports the names that values use, so a node must be reported
 * before it is changed or dropped. Enums, namespaces, parameter properties and `import x =` /
 * `export =` are kept for a later lowering and noted in `met`. The value tests of namespace blocks
 * share a thread-local cache that the two stripping entry points install for the length of one
 * run.
 */
#include "strip_type.h"

#include <utility>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/internal_error.h"
#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/visit/jsx_walk.h"
#include "quarn/ecma/visit/leaves.h"
#include "quarn/ecma/visit/visit.h"
#include "strip_import_export.h"
#include "usage_collector.h"

namespace quarn::transforms::typescript {

using namespace ast;

namespace {

// While one stripping runs, the value test of each namespace block is worked
// out once: nested namespaces would otherwise be tested again at every level.
using ValueCache = absl::flat_hash_map<const TsModuleBlock*, bool>;
// Null outside a run; the value tests then work the same but remember nothing. An entry is keyed
// by block address and is never refreshed, so a block must have reached its pruned form before it
// is first tested under a cache.
thread_local ValueCache* value_cache = nullptr;

// A dotted name is a chain of declarations with the block at its end: for `namespace A.B.C { }`
// the body of `A` leads to `B`, then to `C`, and the loop takes two steps to reach the block.
const TsModuleBlock* innermost_block(const TsNamespaceBody& body) {
  const TsNamespaceBody* b = &body;
  while (const TsNamespaceDecl* d = b->get_ts_namespace_decl()) b = &*d->body;
  return b->get_ts_module_block();
}

// Without a body there is nothing to run, so the answer is false. With one, the test recurses
// through namespace_body_carries_value and namespace_item_carries_value, which come back here for
// a nested namespace.
bool module_decl_namespace_carries_value(const TsModuleDecl& m) {
  return m.body && deep([&] { return namespace_body_carries_value(*m.body); });
}

// The test for statements and for exported declarations in a list being stripped; here `declare`
// rules a declaration out. `declare const x: number` and the overload `function f(): void;` are
// false, `function f() {}` is true.
bool decl_carries_value(const Decl& d) {
  switch (d.kind()) {
    case Decl::Kind::Class:
      return !d.as_class().declare;
    case Decl::Kind::Fn:
      return !d.as_fn().declare && d.as_fn().function->body.has_value();
    case Decl::Kind::Var:
      return !d.as_var()->declare;
    case Decl::Kind::Using:
      return true;
    case Decl::Kind::TsInterface:
    case Decl::Kind::TsTypeAlias:
      return false;
    case Decl::Kind::TsEnum:
      return !d.as_ts_enum()->declare;
    case Decl::Kind::TsModule: {
      const TsModuleDecl& m = *d.as_ts_module();
      // A namespace that holds only types is dropped whole: `namespace N { interface I {} }` gives
      // false although it has no `declare`.
      return !m.declare && !m.global && module_decl_namespace_carries_value(m);
    }
  }
  return true;
}

// Inside a namespace body `declare` is not looked at.
bool namespace_item_carries_value(const ModuleItem& item) {
  // Exports inside a namespace take the module-level test, which does not look at `declare` on the
  // exported declaration either.
  if (const ModuleDecl* md = item.get_module_decl()) return module_decl_carries_value(*md);
  const Stmt& s = item.as_stmt();
  if (s.is_empty()) return false;
  const Decl* d = s.get_decl();
  // A statement that is no declaration, such as a call or a loop, runs and so has a value.
  if (!d) return true;
  switch (d->kind()) {
    case Decl::Kind::Class:
    case Decl::Kind::Var:
    case Decl::Kind::Using:
    case Decl::Kind::TsEnum:
      // This is looser than decl_carries_value. `namespace N { declare const x: number }` counts
      // as carrying a value, so `N` stays, while the later strip of its body uses the stricter
      // test and removes `x`, leaving the block empty.
      return true;
    case Decl::Kind::Fn:
      return d->as_fn().function->body.has_value();
    case Decl::Kind::TsModule:
      return module_decl_namespace_carries_value(*d->as_ts_module());
    case Decl::Kind::TsInterface:
    case Decl::Kind::TsTypeAlias:
      return false;
  }
  return true;
}

// Matches on the name alone. A leading `this` parameter only types the receiver, as in `function
// f(this: Foo, a)`, and callers pass no argument for it.
bool is_this_param(const Param& p) {
  const BindingIdent* b = p.pat.get_ident();
  return b && b->id.sym == "this";
}

// Decides what survives in a class body. Overload signatures have no body, and abstract or
// `declare` members have no run-time counterpart, so they go; a plain field without a value, `x:
// number;`, stays because it still defines a property.
bool keep_class_member(const ClassMember& m) {
  switch (m.kind()) {
    case ClassMember::Kind::Constructor:
      return m.as_constructor().body.has_value();
    case ClassMember::Kind::Method:
      return !m.as_method().is_abstract && m.as_method().function->body.has_value();
    case ClassMember::Kind::PrivateMethod:
      return !m.as_private_method().is_abstract && m.as_private_method().function->body.has_value();
    case ClassMember::Kind::ClassProp:
      return !m.as_class_prop().declare && !m.as_class_prop().is_abstract;
    case ClassMember::Kind::AutoAccessor:
      return !m.as_auto_accessor().is_abstract;
    case ClassMember::Kind::TsIndexSignature:
      return false;
    case ClassMember::Kind::PrivateProp:
    case ClassMember::Kind::Empty:
    case ClassMember::Kind::StaticBlock:
      return true;
  }
  return true;
}

// What the stripping drops is handed to the usage collector; most of it is
// types and signatures, where the collector would find no name. Those are
// told apart here without its walk.
bool signature_holds_no_use(const Function& f) {
  // False is the cautious answer: it only costs a walk by the collector, while a wrong true would
  // hide a used name from import elision. Bodies and decorators hold expressions, so either one
  // rules the shortcut out.
  if (f.body || !f.decorators.empty()) return false;
  for (const Param& p : f.params) {
    if (!p.decorators.empty()) return false;
    const Pat* pat = &p.pat;
    if (const RestPat* r = pat->get_rest()) pat = &*r->arg;
    // A plain name, or a rest around one, declares without using anything: `f(a, ...rest)`
    // qualifies. A destructuring pattern may hold defaults or computed keys, as in `f({ a = b })`,
    // where `b` is an expression the collector has to see.
    if (!pat->is_ident()) return false;
  }
  return true;
}

// Other dropped declarations, such as a `declare class` or `declare enum`, may contain expressions
// and are left to the collector.
bool decl_holds_no_use(const Decl& d) {
  switch (d.kind()) {
    case Decl::Kind::TsInterface:
    case Decl::Kind::TsTypeAlias:
      return true;
    case Decl::Kind::Fn:
      return signature_holds_no_use(*d.as_fn().function);
    default:
      return false;
  }
}

bool item_holds_no_use(const ModuleItem& item) {
  if (const Stmt* s = item.get_stmt()) {
    if (s->is_empty()) return true;
    const Decl* d = s->get_decl();
    // A statement that is no declaration has a null `d` and yields false, so it would be handed
    // over.
    return d && decl_holds_no_use(*d);
  }
  const ModuleDecl& md = item.as_module_decl();
  switch (md.kind()) {
    case ModuleDecl::Kind::Import:  // the collector reads no import
      return true;
    case ModuleDecl::Kind::ExportNamed: {
      const NamedExport& e = md.as_export_named();
      // With a source, the listed names are exports of the other module: in `export { a } from
      // "m"` the `a` refers to no binding of this file.
      return e.type_only || e.src;
    }
    case ModuleDecl::Kind::ExportDecl:
      return decl_holds_no_use(md.as_export_decl().decl);
    default:
      return false;
  }
}

// Asked only about members that keep_class_member turned down. A computed key such as `[k]` is an
// expression even on a signature without a body, so it sends the member to the collector; so do
// decorators on a dropped field.
bool member_holds_no_use(const ClassMember& m) {
  switch (m.kind()) {
    case ClassMember::Kind::Method:
      return !m.as_method().key.is_computed() && signature_holds_no_use(*m.as_method().function);
    case ClassMember::Kind::PrivateMethod:
      return signature_holds_no_use(*m.as_private_method().function);
    case ClassMember::Kind::ClassProp: {
      const ClassProp& p = m.as_class_prop();
      return !p.key.is_computed() && !p.value && p.decorators.empty();
    }
    case ClassMember::Kind::TsIndexSignature:
      return true;
    default:
      return false;
  }
}

bool is_type_assertion(const SimpleAssignTarget& t) {
  switch (t.kind()) {
    case SimpleAssignTarget::Kind::TsAs:
    case SimpleAssignTarget::Kind::TsSatisfies:
    case SimpleAssignTarget::Kind::TsNonNull:
    case SimpleAssignTarget::Kind::TsTypeAssertion:
    case SimpleAssignTarget::Kind::TsInstantiation:
      return true;
    default:
      return false;
  }
}

// Compacts in place: `kept` is the next write position and never passes `i`, so no unread entry is
// overwritten. For `{ type A, b, type C, d }`, `b` moves from 1 to 0, `d` from 3 to 1, and the
// list is cut to 2. The `kept != i` test avoids moving an element onto itself. Specifiers that are
// not named ones stay. The other filtering loops here work the same way.
template <class S>
void drop_type_only_specifiers(Vec<S>& specs) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < specs.size(); ++i) {
    bool type_only = specs[i].is_named() && specs[i].as_named().is_type_only;
    if (type_only) continue;
    if (kept != i) specs[kept] = std::move(specs[i]);
    ++kept;
  }
  specs.truncate(kept);
}

// Two rules hold throughout when names are collected. A node goes to the collector before it is
// changed, as stripping removes parts the collector should see. And once a node was handed over
// whole, it is walked with `usage_` set to null, so that only the collector's verdict on its names
// counts and `note` adds none of its own.
class TypeStripper final : public LeafSkippingVisitMut<VisitMut> {
 public:
  // Filled while walking and returned by strip_module_items, to tell the caller which constructs
  // remain to be lowered; strip_stmt lets it go unread.
  LoweredContent met;

  // When set, the walk also records the names the values use for import
  // elision, as the collector's own walk of the unstripped items would: what
  // the stripping drops or reshapes is handed to the collector first.
  explicit TypeStripper(UsageCollector* usage = nullptr) : usage_(usage) {}

  // ---- lists and statements

  void visit_mut_module_items(Vec<ModuleItem>& items) override { strip_items(items); }

  // The statements that held no value are dropped in the same pass.
  void visit_mut_stmts(Vec<Stmt>& stmts) override {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < stmts.size(); ++i) {
      Stmt& s = stmts[i];
      visit_mut_stmt(s);
      const EmptyStmt* e = s.get_empty();
      // Two kinds of empty statement meet here. A `;` from the source has a real span and stays;
      // the replacement made by visit_mut_stmt has a default span and is dropped. The test must
      // follow the visit, since the visit is what makes the replacement.
      if (e && e->span.is_dummy()) continue;
      if (kept != i) stmts[kept] = std::move(s);
      ++kept;
    }
    stmts.truncate(kept);
  }

  // Every statement slot: one that holds no value becomes an empty statement.
  void visit_mut_stmt(Stmt& s) override {
    if (s.is_empty()) return;
    // Only a declaration can be a type alone.
    if (!s.is_decl()) return strip_value_stmt(s);
    // A single slot, such as the branch of an `if`, cannot be left vacant, so the declaration is
    // replaced instead of removed. The default span marks the replacement as generated, which the
    // list filters rely on.
    if (!decl_carries_value(s.as_decl())) {
      if (collecting()) usage_->collect([&](UsageCollector& c) { c.visit_stmt(s); });
      s = Stmt(EmptyStmt(Span()));
      return;
    }
    strip_value_stmt(s);
  }

  // A statement that carries a value. The commonest kinds without the
  // generic walk, their parts in its order.
  void strip_value_stmt(Stmt& s) {
    // Callers must already have ruled out statements without a value: an interface or type alias
    // arriving here would run into the assertion in visit_mut_decl.
    switch (s.kind()) {
      case Stmt::Kind::Expr:
        strip_operand(*s.as_expr().expr);
        return;
      case Stmt::Kind::Return:
        if (s.as_return().arg) strip_operand(**s.as_return().arg);
        return;
      case Stmt::Kind::Decl:
        deep([&] { visit_mut_decl(s.as_decl()); });
        return;
      case Stmt::Kind::If: {
        IfStmt& i = s.as_if();
        deep([&] {
          strip_operand(*i.test);
          // Branches go through visit_mut_stmt and not straight back here, because a branch has
          // not been tested for a value yet.
          visit_mut_stmt(*i.cons);
          if (i.alt) visit_mut_stmt(**i.alt);
        });
        return;
      }
      case Stmt::Kind::Block:
        deep([&] { visit_mut_stmts(s.as_block().stmts); });
        return;
      case Stmt::Kind::Throw:
        strip_operand(*s.as_throw().arg);
        return;
      default:
        visit_mut_children_with(s, *this);
        return;
    }
  }

  void visit_mut_labeled_stmt(LabeledStmt& n) override {
    // Labels are identifiers in the tree and are reported like other names, here and at the jumps
    // that refer to them.
    note(n.label);
    n.label.optional = false;
    visit_mut_stmt(*n.body);
  }
  void visit_mut_break_stmt(BreakStmt& n) override {
    if (!n.label) return;
    note(*n.label);
    n.label->optional = false;
  }
  void visit_mut_continue_stmt(ContinueStmt& n) override {
    if (!n.label) return;
    note(*n.label);
    n.label->optional = false;
  }

  void visit_mut_decl(Decl& d) override {
    // visit_mut_stmt and strip_items filter these two kinds out first, so meeting one means that a
    // caller skipped the value test.
    QUARN_ASSERT_MSG(!d.is_ts_interface() && !d.is_ts_type_alias(),
                     "a type declaration reached type stripping");
    switch (d.kind()) {
      case Decl::Kind::Var:
        for (VarDeclarator& x : d.as_var()->decls) visit_mut_var_declarator(x);
        return;
      case Decl::Kind::Fn:
        visit_mut_fn_decl(d.as_fn());
        return;
      case Decl::Kind::Class:
        visit_mut_class_decl(d.as_class());
        return;
      // Enums, namespaces and `using` declarations take the generic walk, which leads back to the
      // overrides of this class.
      default:
        visit_mut_children_with(d, *this);
        return;
    }
  }

  void visit_mut_ts_module_decl(TsModuleDecl& n) override {
    // Reports an exported namespace. For a namespace statement with a body, strip_items has
    // already done so before pruning it, and strip_item has set `usage_` to null, so nothing is
    // reported here.
    if (collecting()) usage_->collect([&](UsageCollector& c) { c.visit_ts_module_decl(n); });
    ScopedAssign quiet(usage_, nullptr);
    met.enum_or_namespace = true;
    // Counted even when there is no body, and before the early return, so that strip_items sees
    // the change and records the enclosing item.
    ++enums_and_namespaces_;
    if (Ident* id = n.id.get_ident()) id->optional = false;
    if (!n.body) return;
    TsNamespaceBody* b = &*n.body;
    while (TsNamespaceDecl* d = b->get_ts_namespace_decl()) {
      d->id.optional = false;
      b = &*d->body;
    }
    // With `usage_` null this nested call neither prunes aliases nor collects. It records no
    // positions either, since the module-level call took the record pointer away before it began
    // to strip items.
    strip_items(b->as_ts_module_block().body);
  }

  // The collector sees the enum whole, so the initializers below are stripped with collecting off.
  // The members stay as they are apart from assertions and other type syntax inside their
  // initializers.
  void visit_mut_ts_enum_decl(TsEnumDecl& n) override {
    if (collecting()) usage_->collect([&](UsageCollector& c) { c.visit_ts_enum_decl(n); });
    ScopedAssign quiet(usage_, nullptr);
    met.enum_or_namespace = true;
    ++enums_and_namespaces_;
    n.id.optional = false;
    for (TsEnumMember& m : n.members) {
      if (Ident* id = m.id.get_ident()) id->optional = false;
      if (m.init) strip_operand(**m.init);
    }
  }

  // Lowered later; the names stay as they are.
  void visit_mut_ts_import_equals_decl(TsImportEqualsDecl& n) override {
    if (collecting()) usage_->collect([&](UsageCollector& c) { c.visit_ts_import_equals_decl(n); });
  }

  // ---- types are never walked into

  void visit_mut_opt_ts_type(Option<Box<TsType>>&) override {}
  // These overrides are empty on purpose: a name inside a type would otherwise reach
  // visit_mut_ident and be marked as used, and `let x: T` would be enough to keep the import of
  // `T`.
  void visit_mut_opt_ts_type_ann(Option<Box<TsTypeAnn>>&) override {}
  void visit_mut_opt_ts_type_param_decl(Option<Box<TsTypeParamDecl>>&) override {}
  void visit_mut_opt_ts_type_param_instantiation(Option<Box<TsTypeParamInstantiation>>&) override {}
  void visit_mut_ts_type(TsType&) override {}
  void visit_mut_ts_type_ann(TsTypeAnn&) override {}
  void visit_mut_ts_type_param_decl(TsTypeParamDecl&) override {}
  void visit_mut_ts_type_param_instantiation(TsTypeParamInstantiation&) override {}
  void visit_mut_ts_expr_with_type_args(TsExprWithTypeArgs&) override {}

  // ---- classes

  void visit_mut_class_decl(ClassDecl& n) override {
    n.ident.optional = false;
    visit_mut_class(*n.class_);
  }
  void visit_mut_class_expr(ClassExpr& n) override {
    if (n.ident) n.ident->optional = false;
    visit_mut_class(*n.class_);
  }

  // Members without a value are removed first, then the remaining ones are stripped, so no work
  // goes into what is dropped. The `implements` list and the type parameters are only types and go
  // without being reported; the superclass is an expression that runs, so it is walked and its
  // names count.
  void visit_mut_class(Class& n) override {
    n.is_abstract = false;
    n.implements.clear();
    for (Decorator& d : n.decorators) strip_operand(*d.expr);
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n.body.size(); ++i) {
      if (!keep_class_member(n.body[i])) {
        const ClassMember& m = n.body[i];
        // The member has to be reported while it is still in place: a later survivor may be moved
        // into its slot, and the final truncation destroys what is left over.
        if (collecting() && !member_holds_no_use(m))
          usage_->collect([&](UsageCollector& c) { c.visit_class_member(m); });
        continue;
      }
      if (kept != i) n.body[kept] = std::move(n.body[i]);
      ++kept;
    }
    n.body.truncate(kept);
    deep([&] {
      for (ClassMember& m : n.body) strip_class_member(m);
    });
    if (n.super_class) strip_operand(**n.super_class);
    n.type_params.reset();
    n.super_type_params.reset();
  }

  // The members left after the pruning, without the generic dispatch.
  void strip_class_member(ClassMember& m) {
    switch (m.kind()) {
      case ClassMember::Kind::Constructor:
        visit_mut_constructor(m.as_constructor());
        return;
      case ClassMember::Kind::Method:
        visit_mut_class_method(m.as_method());
        return;
      case ClassMember::Kind::PrivateMethod:
        visit_mut_private_method(m.as_private_method());
        return;
      case ClassMember::Kind::ClassProp:
        visit_mut_class_prop(m.as_class_prop());
        return;
      case ClassMember::Kind::PrivateProp:
        visit_mut_private_prop(m.as_private_prop());
        return;
      case ClassMember::Kind::AutoAccessor:
        visit_mut_auto_accessor(m.as_auto_accessor());
        return;
      case ClassMember::Kind::StaticBlock:
        visit_mut_stmts(m.as_static_block().body.stmts);
        return;
      // Index signatures were pruned before this point, and an empty member has nothing to strip.
      case ClassMember::Kind::TsIndexSignature:
      case ClassMember::Kind::Empty:
        return;
    }
  }

  // Only a computed name holds an expression; the commonest, a plain name,
  // without the generic walk.
  void visit_mut_prop_name(PropName& n) override {
    if (ComputedPropName* c = n.get_computed()) strip_operand(*c->expr);
  }
  void visit_mut_class_method(ClassMethod& n) override {
    n.accessibility.reset();
    // These modifiers exist only for the type checker: `protected override m?() {}` comes out as
    // `m() {}`.
    n.is_abstract = n.is_optional = n.is_override = false;
    visit_mut_prop_name(n.key);
    visit_mut_function(*n.function);
  }
  void visit_mut_private_method(PrivateMethod& n) override {
    n.accessibility.reset();
    n.is_abstract = n.is_optional = n.is_override = false;
    visit_mut_function(*n.function);
  }
  void visit_mut_var_declarator(VarDeclarator& n) override {
    // Clears the `!` of `let x!: T`. The annotation itself belongs to the pattern and goes when
    // the name is visited.
    n.definite = false;
    visit_mut_pat(n.name);
    if (n.init) strip_operand(**n.init);
  }
  void visit_mut_class_prop(ClassProp& n) override {
    // With the flags and the annotation cleared, `private readonly x: T = v` becomes `x = v`, and
    // a field without a value, `x: T;`, becomes `x;`.
    n.declare = n.is_abstract = n.is_optional = n.is_override = n.readonly = n.definite = false;
    n.accessibility.reset();
    n.type_ann.reset();
    visit_mut_prop_name(n.key);
    if (n.value) strip_operand(**n.value);
    visit_mut_decorators(n.decorators);
  }
  void visit_mut_private_prop(PrivateProp& n) override {
    n.is_optional = n.is_override = n.readonly = n.definite = false;
    n.accessibility.reset();
    n.type_ann.reset();
    if (n.value) strip_operand(**n.value);
    visit_mut_decorators(n.decorators);
  }
  void visit_mut_auto_accessor(AutoAccessor& n) override {
    n.type_ann.reset();
    n.is_abstract = n.is_override = n.definite = false;
    n.accessibility.reset();
    // The key of an accessor may also be a private name, hence the more general visit than for a
    // method or field.
    visit_mut_key(n.key);
    if (n.value) strip_operand(**n.value);
    visit_mut_decorators(n.decorators);
  }
  void visit_mut_constructor(Constructor& n) override {
    n.accessibility.reset();
    n.is_optional = false;
    visit_mut_prop_name(n.key);
    bool has_prop = false;
    for (ParamOrTsParamProp& p : n.params) {
      if (Param* plain = p.get_param()) {
        visit_mut_decorators(plain->decorators);
        visit_mut_pat(plain->pat);
        continue;
      }
      // The modifiers stay for the parameter-property lowering.
      TsParamProp& prop = p.as_ts_param_prop();
      has_prop = true;
      visit_mut_decorators(prop.decorators);
      if (BindingIdent* b = prop.param.get_ident()) {
        visit_mut_binding_ident(*b);
      } else {
        // The target of a parameter property is either a plain name or a name with a default,
        // `constructor(private a = b)`, so what is not an identifier is taken as an assignment
        // pattern.
        AssignPat& a = prop.param.as_assign();
        visit_mut_pat(*a.left);
        strip_operand(*a.right);
      }
    }
    // Counts constructors, not properties: `constructor(private a, public b)` adds 1. strip_items
    // compares this count before and after an item to learn whether that item needs lowering.
    if (has_prop) ++met.param_prop_ctors;
    if (n.body) visit_mut_stmts(n.body->stmts);
  }

  // ---- functions

  void visit_mut_function(Function& n) override {
    if (!n.params.empty() && is_this_param(n.params[0])) {
      const Param& p = n.params[0];
      // `p` refers into the parameter list, so the collector has to be done with it before
      // remove(0) shifts the rest down. `function f(this: Foo, a)` becomes `function f(a)`.
      if (collecting()) usage_->collect([&](UsageCollector& c) { c.visit_param(p); });
      n.params.remove(0);
    }
    for (Param& p : n.params) {
      visit_mut_decorators(p.decorators);
      visit_mut_pat(p.pat);
    }
    visit_mut_decorators(n.decorators);
    if (n.body) visit_mut_stmts(n.body->stmts);
    // Dropped unreported: type parameters and the return type hold only types.
    n.type_params.reset();
    n.return_type.reset();
  }
  void visit_mut_fn_decl(FnDecl& n) override {
    n.ident.optional = false;
    visit_mut_function(*n.function);
  }
  void visit_mut_fn_expr(FnExpr& n) override {
    if (n.ident) n.ident->optional = false;
    visit_mut_function(*n.function);
  }
  void visit_mut_arrow_expr(ArrowExpr& n) override {
    for (Pat& p : n.params) visit_mut_pat(p);
    if (BlockStmt* b = n.body->get_block_stmt())
      visit_mut_stmts(b->stmts);
    else
      strip_operand(*n.body->as_expr());
    n.type_params.reset();
    n.return_type.reset();
  }
  void visit_mut_getter_prop(GetterProp& n) override {
    n.type_ann.reset();
    visit_mut_prop_name(n.key);
    if (n.body) visit_mut_stmts(n.body->stmts);
  }
  void visit_mut_setter_prop(SetterProp& n) override {
    if (n.this_param && collecting()) {
      // Like the `this` parameter of a function, it is reported first and then dropped, leaving
      // the one parameter a setter takes at run time.
      const Pat& p = *n.this_param;
      usage_->collect([&](UsageCollector& c) { c.visit_pat(p); });
    }
    n.this_param.reset();
    visit_mut_prop_name(n.key);
    visit_mut_pat(*n.param);
    if (n.body) visit_mut_stmts(n.body->stmts);
  }

  // ---- expressions

  // Mostly empty: without a call each.
  void visit_mut_decorators(Vec<Decorator>& n) override {
    for (Decorator& d : n) strip_operand(*d.expr);
  }
  void visit_mut_opt_expr(Option<Box<Expr>>& n) override {
    if (n) strip_operand(**n);
  }

  // Names and literals, the commonest operands, are taken here: the call and
  // the dispatch of the full walk cost more than their work.
  [[gnu::always_inline]] void strip_operand(Expr& e) {
    // Literals and `this` contain neither types nor names. An expression inside an assertion falls
    // to the default case, where visit_mut_expr unwraps it and then dispatches on what it finds.
    switch (e.kind()) {
      case Expr::Kind::Ident:
        visit_mut_ident(e.as_ident());
        return;
      case Expr::Kind::Lit:
      case Expr::Kind::This:
        return;
      default:
        visit_mut_expr(e);
        return;
    }
  }

  // Type assertions around an expression, removed before it is stripped.
  static bool is_type_wrapper(const Expr& e) {
    switch (e.kind()) {
      case Expr::Kind::TsTypeAssertion:
      case Expr::Kind::TsConstAssertion:
      case Expr::Kind::TsNonNull:
      case Expr::Kind::TsAs:
      case Expr::Kind::TsInstantiation:
      case Expr::Kind::TsSatisfies:
        return true;
      default:
        return false;
    }
  }
  [[gnu::noinline]] static void unwrap_type_wrappers(Expr& e) {
    // Peels one wrapper per round until none is left: `x! as T` goes from the `as` to the `!` to
    // `x`. Parentheses are no wrapper, so `(x as T)` keeps them and its inside is unwrapped when
    // the operand is stripped.
    while (true) {
      Box<Expr>* inner = nullptr;
      switch (e.kind()) {
        case Expr::Kind::TsTypeAssertion:
          inner = &e.as_ts_type_assertion().expr;
          break;
        case Expr::Kind::TsConstAssertion:
          inner = &e.as_ts_const_assertion().expr;
          break;
        case Expr::Kind::TsNonNull:
          inner = &e.as_ts_non_null().expr;
          break;
        case Expr::Kind::TsAs:
          inner = &e.as_ts_as().expr;
          break;
        case Expr::Kind::TsInstantiation:
          inner = &e.as_ts_instantiation().expr;
          break;
        case Expr::Kind::TsSatisfies:
          inner = &e.as_ts_satisfies().expr;
          break;
        default:
          break;
      }
      if (!inner) break;
      // The inner expression is owned by the node that `e` holds, and assigning to `e` destroys
      // that node. Moving it into a local first keeps it alive across the assignment.
      Expr unwrapped = take(**inner);
      e = std::move(unwrapped);
    }
  }

  void visit_mut_expr(Expr& e) override {
    if (is_type_wrapper(e)) [[unlikely]]
      unwrap_type_wrappers(e);
    // The commonest expressions without the generic walk, their parts in its
    // order: none of them holds a type but calls and `new`, and the
    // functions and patterns they hold go through the overrides. Each kind
    // is stripped out of line, so this dispatch saves and restores little.
    switch (e.kind()) {
      // Reached for names in spite of the shortcut in strip_operand, for instance when unwrapping
      // turned `x as T` into `x`.
      case Expr::Kind::Ident:
        visit_mut_ident(e.as_ident());
        return;
      case Expr::Kind::Lit:
      case Expr::Kind::This:
        return;
      case Expr::Kind::Member:
        return strip_member_expr(e.as_member());
      case Expr::Kind::Call:
        return strip_call_expr(e.as_call());
      case Expr::Kind::New:
        return strip_new_expr(e.as_new());
      case Expr::Kind::Paren:
        return strip_operand_of(*e.as_paren().expr);
      case Expr::Kind::Unary:
        return strip_operand_of(*e.as_unary().arg);
      case Expr::Kind::Await:
        return strip_operand_of(*e.as_await().arg);
      case Expr::Kind::Update:
        return strip_operand_of(*e.as_update().arg);
      case Expr::Kind::Bin:
        return strip_bin(e.as_bin());
      case Expr::Kind::Cond:
        return strip_cond(e.as_cond());
      case Expr::Kind::Tpl:
        return strip_operands(e.as_tpl().exprs);
      case Expr::Kind::Seq:
        return strip_operands(e.as_seq().exprs);
      case Expr::Kind::Array:
        return strip_array(e.as_array());
      case Expr::Kind::Arrow:
        return strip_arrow(e.as_arrow());
      case Expr::Kind::Object:
        return strip_object(e.as_object());
      case Expr::Kind::Assign:
        return strip_assign(e.as_assign());
      case Expr::Kind::JSXElement:
        return strip_jsx_element_expr(*e.as_jsx_element());
      case Expr::Kind::JSXFragment:
        return strip_jsx_fragment(e.as_jsx_fragment());
      // Kinds that are not listed, such as class and function expressions or tagged templates,
      // reach their overrides through the generic walk.
      default:
        return visit_mut_children_with(e, *this);
    }
  }

  [[gnu::noinline]] void strip_member_expr(MemberExpr& n) {
    deep([&] { strip_member(n); });
  }
  [[gnu::noinline]] void strip_call_expr(CallExpr& n) {
    deep([&] { strip_call(n); });
  }
  [[gnu::noinline]] void strip_new_expr(NewExpr& n) {
    deep([&] { strip_new(n); });
  }
  [[gnu::noinline]] void strip_operand_of(Expr& arg) {
    deep([&] { strip_operand(arg); });
  }
  [[gnu::noinline]] void strip_bin(BinExpr& b) {
    deep([&] {
      strip_operand(*b.left);
      strip_operand(*b.right);
    });
  }
  [[gnu::noinline]] void strip_cond(CondExpr& c) {
    deep([&] {
      strip_operand(*c.test);
      strip_operand(*c.cons);
      strip_operand(*c.alt);
    });
  }
  [[gnu::noinline]] void strip_operands(Vec<Box<Expr>>& exprs) {
    deep([&] {
      for (Box<Expr>& x : exprs) strip_operand(*x);
    });
  }
  [[gnu::noinline]] void strip_array(ArrayLit& a) {
    deep([&] {
      // An elision such as the middle of `[a, , b]` is an empty option and is skipped.
      for (Option<ExprOrSpread>& x : a.elems)
        if (x) strip_operand(*x->expr);
    });
  }
  [[gnu::noinline]] void strip_arrow(ArrowExpr& n) {
    deep([&] { visit_mut_arrow_expr(n); });
  }
  [[gnu::noinline]] void strip_object(ObjectLit& o) {
    deep([&] {
      for (PropOrSpread& p : o.props) {
        if (p.is_spread()) {
          strip_operand(*p.as_spread().expr);
          continue;
        }
        Prop& prop = *p.as_prop();
        if (KeyValueProp* kv = prop.get_key_value()) {
          // Only a computed key holds an expression.
          if (kv->key.is_computed()) strip_operand(*kv->key.as_computed().expr);
          strip_operand(*kv->value);
        } else if (Ident* id = prop.get_shorthand()) {
          // In `{ a }` the name is key and value at once, so it counts as a use, whereas the plain
          // key in `{ a: 1 }` does not.
          visit_mut_ident(*id);
        } else {
          // Methods, getters, setters and the remaining kinds of property go through the generic
          // walk to their overrides.
          visit_mut_prop(prop);
        }
      }
    });
  }
  [[gnu::noinline]] void strip_assign(AssignExpr& a) {
    deep([&] {
      visit_mut_assign_target(a.left);
      strip_operand(*a.right);
    });
  }
  [[gnu::noinline]] void strip_jsx_element_expr(JSXElement& n) {
    deep([&] { strip_jsx_element(n); });
  }
  [[gnu::noinline]] void strip_jsx_fragment(JSXFragment& n) {
    deep([&] { strip_jsx_children(n.children); });
  }

  // What the generic walk would visit of JSX, in its order; type arguments
  // are dropped unvisited.
  auto jsx_walk() {
    return JsxWalk{[this](JSXElementName& n) { visit_mut_jsx_element_name(n); },
                   [](Option<Box<TsTypeParamInstantiation>>& t) { t.reset(); },
                   [this](Expr& e) { strip_operand(e); }};
  }
  void strip_jsx_element(JSXElement& n) { jsx_walk().element(n); }
  void strip_jsx_children(Vec<JSXElementChild>& children) { jsx_walk().children(children); }

  void visit_mut_ident(Ident& n) override {
    // The point where names in expressions become uses. Names being declared go through
    // visit_mut_binding_ident, which does not report them.
    note(n);
    n.optional = false;
  }

  void visit_mut_call_expr(CallExpr& n) override { strip_call(n); }
  void visit_mut_new_expr(NewExpr& n) override { strip_new(n); }
  // `super` and `import` callees hold nothing.
  void strip_call(CallExpr& n) {
    // Type arguments are dropped without a visit, so in `f<T>(x)` only `f` and `x` are noted.
    n.type_args.reset();
    if (Box<Expr>* callee = n.callee.get_expr()) {
      if (MemberExpr* m = (*callee)->get_member())
        strip_member(*m);
      else
        strip_operand(**callee);
    }
    for (ExprOrSpread& a : n.args) strip_operand(*a.expr);
  }
  // A member chain from its last link to its root, without a call per link
  // (what each link holds is independent of the others).
  void strip_member(MemberExpr& n) {
    MemberExpr* link = &n;
    while (true) {
      // For `a.b[c].d` the walk passes `.d`, strips `c`, passes `.b` and ends at the root `a`.
      // Plain property names are never noted, so `b` and `d` keep no import alive.
      if (link->prop.is_computed()) strip_operand(*link->prop.as_computed().expr);
      Expr& obj = *link->obj;
      // An assertion in the middle ends the loop: in `a.b!.c` the object of `.c` is not a member
      // expression yet, so strip_operand unwraps it and the walk starts again on `a.b`.
      if (!obj.is_member()) return strip_operand(obj);
      link = &obj.as_member();
    }
  }
  void strip_new(NewExpr& n) {
    n.type_args.reset();
    strip_operand(*n.callee);
    if (n.args)
      for (ExprOrSpread& a : *n.args) strip_operand(*a.expr);
  }
  void visit_mut_opt_call(OptCall& n) override {
    n.type_args.reset();
    visit_mut_children_with(n, *this);
  }
  void visit_mut_tagged_tpl(TaggedTpl& n) override {
    n.type_params.reset();
    visit_mut_children_with(n, *this);
  }
  // JSX names count as the collector sees them (an intrinsic element is no use).
  void visit_mut_jsx_element_name(JSXElementName& n) override {
    if (collecting()) usage_->collect([&](UsageCollector& c) { c.visit_jsx_element_name(n); });
    if (Ident* id = n.get_ident()) {
      id->optional = false;
      // A simple tag name is left here without `note`, because the collector has just decided
      // whether it is a use.
      return;
    }
    // The identifiers in a compound name would reach `note` through the generic walk; with
    // collecting off, what the collector picked out above stays the whole answer.
    ScopedAssign quiet(usage_, nullptr);
    visit_mut_children_with(n, *this);
  }
  void visit_mut_jsx_member_expr(JSXMemberExpr& n) override {
    if (collecting()) usage_->collect([&](UsageCollector& c) { c.visit_jsx_member_expr(n); });
    ScopedAssign quiet(usage_, nullptr);
    visit_mut_children_with(n, *this);
  }
  void visit_mut_jsx_opening_element(JSXOpeningElement& n) override {
    n.type_args.reset();
    visit_mut_children_with(n, *this);
  }

  void visit_mut_simple_assign_target(SimpleAssignTarget& t) override {
    // A name under an assertion is an expression to the collector.
    ScopedAssign quiet(usage_);
    // A plain target is only written to and is not noted: `x = 1` reports no use of `x`. Under an
    // assertion, as in `(x as any) = 1`, the target goes to the collector whole, and this has to
    // happen before the loop below removes the wrapper that makes the difference.
    if (collecting() && is_type_assertion(t)) {
      usage_->collect([&](UsageCollector& c) { c.visit_simple_assign_target(t); });
      usage_ = nullptr;
    }
    while (true) {
      Box<Expr>* inner = nullptr;
      switch (t.kind()) {
        case SimpleAssignTarget::Kind::TsAs:
          inner = &t.as_ts_as().expr;
          break;
        case SimpleAssignTarget::Kind::TsSatisfies:
          inner = &t.as_ts_satisfies().expr;
          break;
        case SimpleAssignTarget::Kind::TsNonNull:
          inner = &t.as_ts_non_null().expr;
          break;
        case SimpleAssignTarget::Kind::TsTypeAssertion:
          inner = &t.as_ts_type_assertion().expr;
          break;
        case SimpleAssignTarget::Kind::TsInstantiation:
          inner = &t.as_ts_instantiation().expr;
          break;
        default:
          break;
      }
      if (!inner) break;
      // Moved to a local first, since `t` owns the wrapper and is overwritten below. The converted
      // target can be another wrapper, as in `(x as any)!`, so the loop tests it again.
      Box<Expr> inner_expr = std::move(*inner);
      auto converted = simple_assign_target_from_expr(std::move(inner_expr));
      QUARN_ASSERT_MSG(converted.is_ok(),
                       "the inner expression of a type assertion is not an assignment target");
      t = std::move(converted).value();
    }
    if (BindingIdent* b = t.get_ident()) {
      b->id.optional = false;
      b->type_ann.reset();
      return;
    }
    // Targets such as `a.b` or a parenthesized expression hold expressions, whose names are noted
    // unless the target was collected above.
    visit_mut_children_with(t, *this);
  }

  // ---- patterns

  void visit_mut_pat(Pat& p) override {
    if (BindingIdent* b = p.get_ident())
      visit_mut_binding_ident(*b);
    else
      visit_mut_children_with(p, *this);
  }

  void visit_mut_binding_ident(BindingIdent& n) override {
    // A binding declares its name instead of using it, so there is no `note`: `const x: T = y`
    // reports only `y`.
    n.id.optional = false;
    n.type_ann.reset();
  }
  void visit_mut_array_pat(ArrayPat& n) override {
    // Holes, as in `[, b]`, are empty options.
    for (auto& e : n.elems)
      if (e) visit_mut_pat(*e);
    n.type_ann.reset();
    n.optional = false;
  }
  // Its properties without the generic walk, their parts in its order.
  void visit_mut_object_pat(ObjectPat& n) override {
    for (ObjectPatProp& p : n.props) {
      if (AssignPatProp* a = p.get_assign()) {
        // In `{ a = b }` the name `a` is bound, while the default `b` is an expression and counts
        // as a use.
        visit_mut_binding_ident(a->key);
        if (a->value) strip_operand(**a->value);
      } else if (KeyValuePatProp* kv = p.get_key_value()) {
        if (kv->key.is_computed()) strip_operand(*kv->key.as_computed().expr);
        visit_mut_pat(*kv->value);
      } else {
        visit_mut_rest_pat(p.as_rest());
      }
    }
    n.type_ann.reset();
    n.optional = false;
  }
  void visit_mut_rest_pat(RestPat& n) override {
    visit_mut_pat(*n.arg);
    n.type_ann.reset();
  }

  // ---- module items

  void strip_items(Vec<ModuleItem>& items) {
    // Works in three passes: report and prune namespaces, drop items without a value, strip what
    // stays. Pruning has to come before the value test, since a namespace whose only content was
    // an unused alias may have nothing left and is then dropped.
    if (usage_) {
      // A namespace's uses count before its aliases are pruned, and what it
      // carries is judged after.
      for (ModuleItem& item : items) {
        Stmt* s = item.get_stmt();
        TsModuleDecl* ns = s ? namespace_with_body(*s) : nullptr;
        if (!ns) continue;
        // Reported before pruning, so names used by aliases that are about to go still count.
        // Exported namespaces are not picked up by this loop; visit_mut_ts_module_decl reports
        // those.
        if (collecting()) usage_->collect([&](UsageCollector& c) { c.visit_module_item(item); });
        prune_namespace_aliases(*ns);
      }
    }
    uint32_t kept = 0;
    for (uint32_t i = 0; i < items.size(); ++i) {
      if (!item_kept(items[i])) {
        const ModuleItem& item = items[i];
        Stmt* s = items[i].get_stmt();
        // A namespace with a body was reported in the first pass, in its unpruned form, and must
        // not be handed over again.
        bool seen = s && namespace_with_body(*s);
        if (!seen && collecting() && !item_holds_no_use(item))
          usage_->collect([&](UsageCollector& c) { c.visit_module_item(item); });
        continue;
      }
      if (kept != i) items[kept] = std::move(items[i]);
      ++kept;
    }
    items.truncate(kept);
    // Only the module's own list is recorded: a namespace is lowered whole.
    std::vector<uint32_t>* record = std::exchange(record_items_, nullptr);
    // Runs after the compaction, so the recorded positions are ascending and match the list as the
    // caller gets it. For a type-only import, an enum, a constant and a class with a parameter
    // property, the import goes and positions 0 and 2 are recorded.
    for (uint32_t i = 0; i < items.size(); ++i) {
      // Counters are compared because the flag in `met` stays true after the first hit and could
      // not tell which later item holds another one. A class nested deep inside an expression is
      // noticed the same way.
      uint32_t ctors = met.param_prop_ctors, lowerable = enums_and_namespaces_;
      strip_item(items[i]);
      if (record && (met.param_prop_ctors != ctors || enums_and_namespaces_ != lowerable))
        record->push_back(i);
    }
  }

  // To be called before strip_items. The pointer leads into this object's own `met`, so the
  // stripper must stay where it is during the run.
  void record_lowered_items() { record_items_ = &met.lowered_items; }

  static bool item_kept(const ModuleItem& item) {
    if (const Stmt* s = item.get_stmt()) return stmt_carries_value(*s);
    const ModuleDecl& md = item.as_module_decl();
    // Exported declarations bypass module_decl_carries_value, because at this point `declare`
    // matters: `export declare const x: number` is dropped.
    if (const ExportDecl* e = md.get_export_decl()) return decl_carries_value(e->decl);
    return module_decl_carries_value(md);
  }

  void strip_item(ModuleItem& item) {
    if (Stmt* s = item.get_stmt()) {
      // A namespace statement was collected before its pruning.
      ScopedAssign quiet(usage_);
      // Uses the same test as the first pass of strip_items, so a namespace left out there is
      // still collected on the way down, and one collected there is not collected again.
      if (namespace_with_body(*s)) usage_ = nullptr;
      strip_value_stmt(*s);
      return;
    }
    ModuleDecl& md = item.as_module_decl();
    // The kinds listed first need no report as a whole: the walk notes their names as it goes, or,
    // for an import, there is nothing to note. The rest are reported here, since below their
    // specifiers are dropped or their parts are visited with `usage_` null.
    switch (md.kind()) {
      case ModuleDecl::Kind::Import:  // the collector reads no import
      case ModuleDecl::Kind::ExportDecl:
      case ModuleDecl::Kind::ExportDefaultDecl:
      case ModuleDecl::Kind::ExportDefaultExpr:
      case ModuleDecl::Kind::TsExportAssignment:
        break;
      default:
        if (collecting()) usage_->collect([&](UsageCollector& c) { c.visit_module_item(item); });
        break;
    }
    ScopedAssign quiet(usage_);
    switch (md.kind()) {
      case ModuleDecl::Kind::Import: {
        ImportDecl& d = md.as_import();
        // With elision to follow, the specifiers are its to drop.
        if (!usage_) drop_type_only_specifiers(d.specifiers);
        // Import attributes are stripped like any object literal, but their keys and values are
        // not uses of names in this file.
        usage_ = nullptr;
        if (d.with) visit_mut_object_lit(**d.with);
        return;
      }
      case ModuleDecl::Kind::ExportDecl:
        visit_mut_decl(md.as_export_decl().decl);
        return;
      case ModuleDecl::Kind::ExportNamed: {
        NamedExport& e = md.as_export_named();
        // When names are collected, the full list was reported above, so dropping specifiers here
        // loses nothing: `export { type A, b }` becomes `export { b }`.
        drop_type_only_specifiers(e.specifiers);
        usage_ = nullptr;
        if (e.with) visit_mut_object_lit(**e.with);
        return;
      }
      case ModuleDecl::Kind::ExportDefaultDecl: {
        DefaultDecl& d = md.as_export_default_decl().decl;
        // A default-exported interface, or a function without a body, was removed by the value
        // test, so a class or a function with a body is left.
        if (ClassExpr* c = d.get_class()) visit_mut_class_expr(*c);
        if (FnExpr* f = d.get_fn()) visit_mut_fn_expr(*f);
        return;
      }
      case ModuleDecl::Kind::ExportDefaultExpr:
        strip_operand(*md.as_export_default_expr().expr);
        return;
      case ModuleDecl::Kind::ExportAll: {
        ExportAll& e = md.as_export_all();
        usage_ = nullptr;
        if (e.with) visit_mut_object_lit(**e.with);
        return;
      }
      case ModuleDecl::Kind::TsExportAssignment:
        met.assignments = true;
        strip_operand(*md.as_ts_export_assignment().expr);
        return;
      case ModuleDecl::Kind::TsImportEquals:
        // Nothing is stripped from the alias itself; the flag tells the caller that one is present
        // and has to be lowered.
        met.assignments = true;
        return;
      case ModuleDecl::Kind::TsNamespaceExport:
        return;
    }
  }

 private:
  // Null when no elision follows, and also for as long as a node that was already reported is
  // being walked. Changes are made through ScopedAssign, which restores the pointer on leaving the
  // scope.
  UsageCollector* usage_;
  std::vector<uint32_t>* record_items_ = nullptr;
  uint32_t enums_and_namespaces_ = 0;  // met so far, at any depth

  // Once the collector has found all it was asked about, reporting stops to save work. `usage_`
  // stays set in that case, so code that asks whether elision will follow, like the pruning or the
  // import case, tests the pointer and not this.
  bool collecting() const { return usage_ && !usage_->all_found(); }
  void note(const Ident& n) {
    if (collecting()) usage_->mark(to_id(n));
  }

  // strip_items and strip_item share this test to agree on which namespaces were reported ahead of
  // the walk. A bodiless `module "m";` gives null and is treated like any other statement.
  static TsModuleDecl* namespace_with_body(Stmt& s) {
    Decl* d = s.get_decl();
    if (!d || !d->is_ts_module()) return nullptr;
    TsModuleDecl& m = *d->as_ts_module();
    return m.body ? &m : nullptr;
  }
};

}  // namespace

// An empty statement has no value even when it stood in the source, so a stray `;` goes from a
// module or namespace list, although visit_mut_stmts keeps one inside a function body.
bool stmt_carries_value(const Stmt& s) {
  if (s.is_empty()) return false;
  const Decl* d = s.get_decl();
  return !d || decl_carries_value(*d);
}

// Does not look at `declare` on exported declarations, which suits the namespace test that calls
// it; item_kept handles exported declarations itself before coming here.
bool module_decl_carries_value(const ModuleDecl& md) {
  switch (md.kind()) {
    case ModuleDecl::Kind::Import:
      // Only the flag on the whole import counts. `import { type A } from "m"` is true here, and
      // its specifiers are dealt with separately.
      return !md.as_import().type_only;
    case ModuleDecl::Kind::ExportDecl: {
      const Decl& d = md.as_export_decl().decl;
      switch (d.kind()) {
        case Decl::Kind::Class:
        case Decl::Kind::Var:
        case Decl::Kind::Using:
        case Decl::Kind::TsEnum:
          return true;
        case Decl::Kind::Fn:
          return d.as_fn().function->body.has_value();
        case Decl::Kind::TsInterface:
        case Decl::Kind::TsTypeAlias:
          return false;
        case Decl::Kind::TsModule:
          return module_decl_namespace_carries_value(*d.as_ts_module());
      }
      return true;
    }
    case ModuleDecl::Kind::ExportNamed:
      return !md.as_export_named().type_only;
    case ModuleDecl::Kind::ExportDefaultDecl: {
      const DefaultDecl& d = md.as_export_default_decl().decl;
      if (d.is_class()) return true;
      // An overload signature such as `export default function f(): void;` has no body and is no
      // value; a default-exported interface falls through to false.
      if (const FnExpr* f = d.get_fn()) return f->function->body.has_value();
      return false;
    }
    case ModuleDecl::Kind::ExportDefaultExpr:
      return true;
    case ModuleDecl::Kind::ExportAll:
      return !md.as_export_all().type_only;
    case ModuleDecl::Kind::TsImportEquals:
      return !md.as_ts_import_equals()->is_type_only;
    case ModuleDecl::Kind::TsExportAssignment:
      return true;
    case ModuleDecl::Kind::TsNamespaceExport:
      // `export as namespace X` only declares a global name for type checking.
      return false;
  }
  return true;
}

bool namespace_body_carries_value(const TsNamespaceBody& body) {
  const TsModuleBlock* block = innermost_block(body);
  if (!block) return false;
  if (value_cache)
    if (auto it = value_cache->find(block); it != value_cache->end()) return it->second;
  // The first item with a value settles the answer, so an empty block or one with only types is
  // scanned to its end and gives false.
  bool carries = false;
  for (const ModuleItem& item : block->body) {
    if (namespace_item_carries_value(item)) {
      carries = true;
      break;
    }
  }
  // Looked up afresh instead of reusing the earlier iterator: testing the items may have inserted
  // nested blocks, and an insertion into a flat_hash_map can rehash and invalidate iterators.
  if (value_cache) value_cache->emplace(block, carries);
  return carries;
}

LoweredContent strip_module_items(Vec<ModuleItem>& items, UsageCollector* usage) {
  ValueCache cache;
  // Declared after the cache and so destroyed before it: the thread-local pointer is back at its
  // former value by the time the map goes away, and a nested run cannot leave it dangling.
  ScopedAssign scope(value_cache, &cache);
  TypeStripper s(usage);
  s.record_lowered_items();
  s.strip_items(items);
  return s.met;
}

void strip_stmt(Stmt& stmt) {
  ValueCache cache;
  ScopedAssign scope(value_cache, &cache);
  TypeStripper s;
  // Only the children are visited, so the statement itself is never replaced by an empty one. The
  // caller has to pass a statement that carries a value; types nested inside it are handled by the
  // walk. No names are collected.
  visit_mut_children_with(stmt, s);
}

// Applies the filter of visit_mut_stmts to one list without descending: from a source `;`, a
// generated empty statement and `x();`, the first and the last remain.
void drop_generated_empty_stmts(Vec<Stmt>& stmts) {
  uint32_t kept = 0;
  for (uint32_t i = 0; i < stmts.size(); ++i) {
    const EmptyStmt* e = stmts[i].get_empty();
    if (e && e->span.is_dummy()) continue;
    if (kept != i) stmts[kept] = std::move(stmts[i]);
    ++kept;
  }
  stmts.truncate(kept);
}

}  // namespace quarn::transforms::typescript
