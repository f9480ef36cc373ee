// The scope resolver's TypeScript rules: type positions, type parameters,
// type members, and the TypeScript declarations. Types are walked only with
// the TypeScript flag, unless their names are left alone; the value parts of
// TypeScript constructs always.

#include <optional>
#include <string>

#include <absl/container/flat_hash_set.h>

#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/utils/alias.h"
#include "quarn/ecma/visit/visit.h"
#include "resolver/resolver_impl.h"

namespace quarn::transforms::resolver_detail {

using namespace ast;

namespace {

// Whether the TypeScript pass may keep a namespace body as code: anything but
// interfaces, type aliases, bodiless functions and namespaces of those.
bool namespace_may_carry_value(const TsNamespaceBody& body) {
  const TsNamespaceBody* b = &body;
  while (const TsNamespaceDecl* d = b->get_ts_namespace_decl()) b = &*d->body;
  const TsModuleBlock* block = b->get_ts_module_block();
  if (block == nullptr || block->body.empty()) return true;
  for (const ModuleItem& item : block->body) {
    const Decl* d = nullptr;
    if (const Stmt* s = item.get_stmt()) {
      if (s->is_empty()) continue;
      d = s->get_decl();
    } else if (const ExportDecl* e = item.as_module_decl().get_export_decl()) {
      d = &e->decl;
    }
    if (d == nullptr) return true;
    switch (d->kind()) {
      case Decl::Kind::TsInterface:
      case Decl::Kind::TsTypeAlias:
        continue;
      case Decl::Kind::Fn:
        if (d->as_fn().function->body) return true;
        continue;
      case Decl::Kind::TsModule: {
        const TsModuleDecl& m = *d->as_ts_module();
        if (m.body && deep([&] { return namespace_may_carry_value(*m.body); })) return true;
        continue;
      }
      default:
        return true;
    }
  }
  return false;
}

// Whether the name the TypeScript pass derives for a temporary holding `e`
// reads `e` as it stands: TypeScript syntax and parentheses taken out
// first could change it.
bool alias_source_plain(const Expr& e) {
  return deep([&] {
    switch (e.kind()) {
      case Expr::Kind::Ident:
      case Expr::Kind::This:
      case Expr::Kind::Lit:
        return true;
      case Expr::Kind::Member: {
        const MemberExpr& m = e.as_member();
        const ComputedPropName* c = m.prop.get_computed();
        return alias_source_plain(*m.obj) && (c == nullptr || alias_source_plain(*c->expr));
      }
      case Expr::Kind::Call: {
        const Box<Expr>* callee = e.as_call().callee.get_expr();
        return callee == nullptr || alias_source_plain(**callee);
      }
      default:
        return false;
    }
  });
}

// The temporary's name, as the pass makes it.
Atom alias_name(const Expr& e) {
  std::string t = utils::alias_name_for_expr(e).value_or("_key");
  if (std::optional<std::string> fixed = verify_ident_symbol(t)) t = std::move(*fixed);
  if (t.empty() || t[0] != '_') t = "_" + t;
  return Atom(t);
}

// A walk of values only: types are not entered, and deep trees are walked
// on a stack of their own.
class ValueWalk : public Visit {
 public:
  void visit_expr(const Expr& n) override {
    deep([&] { visit_children_with(n, *this); });
  }
  void visit_stmt(const Stmt& n) override {
    deep([&] { visit_children_with(n, *this); });
  }
  void visit_ts_type(const TsType&) override {}
  void visit_ts_type_ann(const TsTypeAnn&) override {}
  void visit_ts_type_param_decl(const TsTypeParamDecl&) override {}
  void visit_ts_type_param_instantiation(const TsTypeParamInstantiation&) override {}
};

// Every name an expression holds, bound or read, outside types.
class NameCollector final : public ValueWalk {
 public:
  explicit NameCollector(std::vector<Atom>& out) : out_(out) {}
  void visit_ident(const Ident& n) override { out_.push_back(n.sym); }

 private:
  std::vector<Atom>& out_;
};

// Lowered, an enum's initialisers move into a function that binds the enum's
// name, where one naming a member may be left bound nowhere. Naming neither,
// each names there what it names here.
bool enum_lowering_meets(const TsEnumDecl& n) {
  std::vector<Atom> names;
  NameCollector collector(names);
  for (const TsEnumMember& m : n.members)
    if (m.init) collector.visit_expr(**m.init);
  if (names.empty()) return false;
  absl::flat_hash_set<Atom> own;
  own.insert(n.id.sym);
  for (const TsEnumMember& m : n.members)
    own.insert(m.id.is_ident() ? m.id.as_ident().sym : m.id.as_str().value);
  for (Atom a : names)
    if (own.contains(a)) return true;
  return false;
}

// The names bound anywhere in what it walks (assignment targets too).
class BindingCollector final : public ValueWalk {
 public:
  void visit_binding_ident(const BindingIdent& n) override { names.insert(n.id.sym); }
  void visit_fn_decl(const FnDecl& n) override {
    names.insert(n.ident.sym);
    visit_children_with(n, *this);
  }
  void visit_class_decl(const ClassDecl& n) override {
    names.insert(n.ident.sym);
    visit_children_with(n, *this);
  }
  void visit_fn_expr(const FnExpr& n) override {
    if (n.ident) names.insert(n.ident->sym);
    visit_children_with(n, *this);
  }
  void visit_class_expr(const ClassExpr& n) override {
    if (n.ident) names.insert(n.ident->sym);
    visit_children_with(n, *this);
  }

  absl::flat_hash_set<Atom> names;
};

}  // namespace

// The pass puts `this.p = p` for each parameter property, then the instance
// fields' initialisers, after each `super()` of the constructor or at its
// start: there a name they hold may meet one the constructor binds. A
// computed key of a moved field is held in a temporary of a new name.
bool Resolver::param_props_meet(const Class& c) {
  std::vector<Atom> moved;
  NameCollector names(moved);
  for (const ClassMember& m : c.body) {
    const Option<Box<Expr>>* value = nullptr;
    if (const ClassProp* p = m.get_class_prop()) {
      if (p->is_static || !p->value) continue;
      if (const ComputedPropName* key = p->key.get_computed()) {
        const Expr& e = *key->expr;
        if (!e.is_lit() || !(e.as_lit().is_str() || e.as_lit().is_num())) {
          if (!alias_source_plain(e)) return true;
          aliases_.push_back(alias_name(e));
        }
      }
      value = &p->value;
    } else if (const PrivateProp* p = m.get_private_prop()) {
      if (p->is_static) continue;
      value = &p->value;
    }
    if (value && *value) names.visit_expr(***value);
  }
  for (const ClassMember& m : c.body) {
    const Constructor* ctor = m.get_constructor();
    if (ctor == nullptr) continue;
    BindingCollector params, body;
    std::vector<Atom> props;
    for (const ParamOrTsParamProp& p : ctor->params) {
      if (const TsParamProp* prop = p.get_ts_param_prop()) {
        const TsParamPropParam& param = prop->param;
        if (const BindingIdent* b = param.get_ident()) {
          props.push_back(b->id.sym);
        } else if (const BindingIdent* left = param.as_assign().left->get_ident()) {
          props.push_back(left->id.sym);
        }
        params.visit_ts_param_prop_param(param);
      } else {
        params.visit_param(p.as_param());
      }
    }
    if (ctor->body) body.visit_block_stmt(*ctor->body);
    for (Atom name : props)
      if (body.names.contains(name)) return true;
    for (Atom name : moved)
      if (params.names.contains(name) || body.names.contains(name)) return true;
  }
  return false;
}

// The temporaries are declared where their classes are, and named once each:
// two of one name, or one named like a name the module binds or reads (every
// such name has a slot by now) or like an import of the JSX runtime, would
// meet.
bool Resolver::aliases_meet() const {
  absl::flat_hash_set<Atom> names;
  for (Atom a : aliases_) {
    std::string_view t = a.str();
    if (!names.insert(a).second || slots_.find(a) != NameTable::kNone || t.starts_with("_jsx") ||
        t.starts_with("_Fragment") || t.starts_with("_createElement"))
      return true;
  }
  return false;
}

// ---- type positions

void Resolver::visit_mut_ts_type_ann(TsTypeAnn& n) {
  if (!walk_types_) return;
  ScopedAssign g(state_);
  state_.role = Role::Reference;
  state_.in_type_position = true;
  visit_mut_ts_type(*n.type_ann);
}

void Resolver::visit_mut_ts_type(TsType& n) {
  if (!walk_types_) return;
  // Nested types: the flags are already set (and every change below is undone
  // where it is made).
  if (state_.in_type_position && state_.role == Role::Reference) {
    resolve_type(n);
    return;
  }
  ScopedAssign g(state_);
  state_.role = Role::Reference;
  state_.in_type_position = true;
  resolve_type(n);
}

// The commonest types without the generic walk: the types they hold are
// visited in its order, with the flags already set.
void Resolver::resolve_type(TsType& n) {
  switch (n.kind()) {
    case TsType::Kind::TsKeywordType:
    case TsType::Kind::TsThisType:
      return;
    case TsType::Kind::TsTypeRef: {
      // Of a qualified name only the leftmost identifier is a reference.
      TsTypeRef& r = n.as_ts_type_ref();
      TsEntityName* name = &r.type_name;
      while (Box<TsQualifiedName>* q = name->get_ts_qualified_name()) name = &(*q)->left;
      resolve_reference(name->as_ident());
      if (r.type_params) deep([&] { visit_mut_ts_type_param_instantiation(**r.type_params); });
      return;
    }
    case TsType::Kind::TsUnionOrIntersectionType: {
      TsUnionOrIntersectionType& u = n.as_ts_union_or_intersection_type();
      Vec<Box<TsType>>& types =
          u.is_ts_union_type() ? u.as_ts_union_type().types : u.as_ts_intersection_type().types;
      deep([&] {
        for (Box<TsType>& t : types) resolve_type(*t);
      });
      return;
    }
    case TsType::Kind::TsArrayType:
      deep([&] { resolve_type(*n.as_ts_array_type().elem_type); });
      return;
    case TsType::Kind::TsParenthesizedType:
      deep([&] { resolve_type(*n.as_ts_parenthesized_type().type_ann); });
      return;
    case TsType::Kind::TsOptionalType:
      deep([&] { resolve_type(*n.as_ts_optional_type().type_ann); });
      return;
    case TsType::Kind::TsRestType:
      deep([&] { resolve_type(*n.as_ts_rest_type().type_ann); });
      return;
    case TsType::Kind::TsTypeOperator:
      deep([&] { resolve_type(*n.as_ts_type_operator().type_ann); });
      return;
    case TsType::Kind::TsIndexedAccessType: {
      TsIndexedAccessType& t = n.as_ts_indexed_access_type();
      deep([&] {
        resolve_type(*t.obj_type);
        resolve_type(*t.index_type);
      });
      return;
    }
    case TsType::Kind::TsConditionalType: {
      TsConditionalType& t = n.as_ts_conditional_type();
      deep([&] {
        resolve_type(*t.check_type);
        resolve_type(*t.extends_type);
        resolve_type(*t.true_type);
        resolve_type(*t.false_type);
      });
      return;
    }
    case TsType::Kind::TsTypeLit:
      deep([&] {
        for (TsTypeElement& m : n.as_ts_type_lit().members) visit_mut_children_with(m, *this);
      });
      return;
    case TsType::Kind::TsFnOrConstructorType: {
      TsFnOrConstructorType& f = n.as_ts_fn_or_constructor_type();
      deep([&] {
        if (f.is_ts_fn_type())
          visit_mut_ts_fn_type(f.as_ts_fn_type());
        else
          visit_mut_ts_constructor_type(f.as_ts_constructor_type());
      });
      return;
    }
    case TsType::Kind::TsTypeQuery: {
      // `typeof a.b`: as a type name, only `a` is a reference.
      TsTypeQuery& q = n.as_ts_type_query();
      if (TsEntityName* e = q.expr_name.get_ts_entity_name()) {
        while (Box<TsQualifiedName>* qn = e->get_ts_qualified_name()) e = &(*qn)->left;
        resolve_reference(e->as_ident());
      } else {
        visit_mut_ts_type_query_expr(q.expr_name);
      }
      if (q.type_args) deep([&] { visit_mut_ts_type_param_instantiation(**q.type_args); });
      return;
    }
    case TsType::Kind::TsTupleType:
      deep([&] {
        for (TsTupleElement& e : n.as_ts_tuple_type().elem_types) resolve_type(*e.ty);
      });
      return;
    case TsType::Kind::TsLitType:
      // Only a template literal type holds types.
      if (!n.as_ts_lit_type().lit.is_tpl()) return;
      break;
    default:
      break;
  }
  visit_mut_children_with(n, *this);
}

void Resolver::visit_mut_ts_type_param_instantiation(TsTypeParamInstantiation& n) {
  if (!walk_types_) return;
  ScopedAssign g(state_);
  state_.role = Role::Reference;
  state_.in_type_position = true;
  for (Box<TsType>& t : n.params) resolve_type(*t);
}

// Every name first, so a constraint can name a later parameter.
void Resolver::visit_mut_ts_type_param_decl(TsTypeParamDecl& n) {
  if (!walk_types_) return;
  ScopedAssign g(state_);
  state_.in_type_position = true;
  state_.role = Role::Binding;
  for (TsTypeParam& p : n.params) resolve_ident(p.name);
  state_.role = Role::Reference;
  for (TsTypeParam& p : n.params) {
    visit_mut_opt_ts_type(p.constraint);
    visit_mut_opt_ts_type(p.default_);
  }
}

void Resolver::visit_mut_ts_expr_with_type_args(TsExprWithTypeArgs& n) {
  if (!walk_types_) return;
  ScopedAssign g(state_);
  state_.in_type_position = true;
  walk_expr(*n.expr);
  visit_mut_opt_ts_type_param_instantiation(n.type_args);
}

namespace {

// A signature's scope: type parameters, the parameters declared after their
// annotations, then the return type.
template <class Sig>
void resolve_signature(Resolver& r, Sig& n, Option<Box<TsTypeAnn>>& return_type) {
  r.visit_mut_opt_ts_type_param_decl(n.type_params);
  r.with_role(Role::Binding, [&] { r.visit_mut_ts_fn_params(n.params); });
  r.visit_mut_opt_ts_type_ann(return_type);
}

}  // namespace

void Resolver::visit_mut_ts_fn_type(TsFnType& n) {
  ScopeGuard scope(*this, ScopeKind::Function);
  state_.in_type_position = true;
  visit_mut_opt_ts_type_param_decl(n.type_params);
  with_role(Role::Binding, [&] { visit_mut_ts_fn_params(n.params); });
  visit_mut_ts_type_ann(*n.type_ann);
}

void Resolver::visit_mut_ts_constructor_type(TsConstructorType& n) {
  ScopeGuard scope(*this, ScopeKind::Function);
  state_.in_type_position = true;
  visit_mut_opt_ts_type_param_decl(n.type_params);
  with_role(Role::Binding, [&] { visit_mut_ts_fn_params(n.params); });
  visit_mut_ts_type_ann(*n.type_ann);
}

// Most parameters are plain names.
void Resolver::visit_mut_ts_fn_params(Vec<TsFnParam>& n) {
  for (TsFnParam& p : n) {
    if (BindingIdent* b = p.get_ident())
      visit_mut_binding_ident(*b);
    else
      visit_mut_ts_fn_param(p);
  }
}

// Element labels are names, not bindings.
void Resolver::visit_mut_ts_tuple_element(TsTupleElement& n) {
  visit_mut_ts_type(*n.ty);
}

// The parameter is declared in the scope that holds the mapped type.
void Resolver::visit_mut_ts_mapped_type(TsMappedType& n) {
  with_role(Role::Binding, [&] { resolve_ident(n.type_param.name); });
  visit_mut_opt_ts_type(n.type_param.constraint);
  visit_mut_opt_ts_type(n.type_param.default_);
  with_role(Role::Reference, [&] {
    visit_mut_opt_ts_type(n.name_type);
    visit_mut_opt_ts_type(n.type_ann);
  });
}

void Resolver::visit_mut_ts_import_type(TsImportType& n) {
  visit_mut_opt_ts_type_param_instantiation(n.type_args);
}

// ---- type members

void Resolver::visit_mut_ts_call_signature_decl(TsCallSignatureDecl& n) {
  ScopeGuard scope(*this, ScopeKind::Function);
  state_.in_type_position = true;
  resolve_signature(*this, n, n.type_ann);
}

void Resolver::visit_mut_ts_construct_signature_decl(TsConstructSignatureDecl& n) {
  ScopeGuard scope(*this, ScopeKind::Function);
  state_.in_type_position = true;
  resolve_signature(*this, n, n.type_ann);
}

namespace {

// Whether resolving `t` may declare a name in the current scope: only a
// mapped type does, when no construct with a scope of its own holds it.
// Anything less common than the plain forms is taken to.
bool may_declare_here(const TsType& t, int budget = 6) {
  if (budget == 0) return true;
  auto any = [&](const Vec<Box<TsType>>& types) {
    for (const Box<TsType>& x : types)
      if (may_declare_here(*x, budget - 1)) return true;
    return false;
  };
  switch (t.kind()) {
    case TsType::Kind::TsKeywordType:
    case TsType::Kind::TsThisType:
    case TsType::Kind::TsFnOrConstructorType:
      return false;
    case TsType::Kind::TsLitType:
      return t.as_ts_lit_type().lit.is_tpl();
    case TsType::Kind::TsTypeRef: {
      const TsTypeRef& r = t.as_ts_type_ref();
      return r.type_params && any((*r.type_params)->params);
    }
    case TsType::Kind::TsUnionOrIntersectionType: {
      const TsUnionOrIntersectionType& u = t.as_ts_union_or_intersection_type();
      return any(u.is_ts_union_type() ? u.as_ts_union_type().types
                                      : u.as_ts_intersection_type().types);
    }
    case TsType::Kind::TsArrayType:
      return may_declare_here(*t.as_ts_array_type().elem_type, budget - 1);
    case TsType::Kind::TsParenthesizedType:
      return may_declare_here(*t.as_ts_parenthesized_type().type_ann, budget - 1);
    case TsType::Kind::TsTypeOperator:
      return may_declare_here(*t.as_ts_type_operator().type_ann, budget - 1);
    case TsType::Kind::TsIndexedAccessType: {
      const TsIndexedAccessType& a = t.as_ts_indexed_access_type();
      return may_declare_here(*a.obj_type, budget - 1) ||
             may_declare_here(*a.index_type, budget - 1);
    }
    case TsType::Kind::TsTypeLit:
      // Signatures with names of their own open scopes; the others, and
      // computed keys, are resolved here.
      for (const TsTypeElement& m : t.as_ts_type_lit().members) {
        if (const TsPropertySignature* p = m.get_ts_property_signature()) {
          if (p->computed) return true;
        } else if (const TsMethodSignature* p = m.get_ts_method_signature()) {
          if (p->computed) return true;
        } else if (!m.is_ts_call_signature_decl() && !m.is_ts_construct_signature_decl()) {
          return true;
        }
      }
      return false;
    default:
      return true;
  }
}

}  // namespace

void Resolver::visit_mut_ts_property_signature(TsPropertySignature& n) {
  if (n.computed) walk_expr(*n.key);
  // A scope that nothing declares in changes nothing: the commonest
  // annotations go without one.
  if (walk_types_ && n.type_ann && !may_declare_here(*(*n.type_ann)->type_ann)) {
    visit_mut_ts_type_ann(**n.type_ann);
    return;
  }
  ScopeGuard scope(*this, ScopeKind::Function);
  state_.in_type_position = true;
  visit_mut_opt_ts_type_ann(n.type_ann);
}

void Resolver::visit_mut_ts_getter_signature(TsGetterSignature& n) {
  if (n.computed) walk_expr(*n.key);
  visit_mut_opt_ts_type_ann(n.type_ann);
}

void Resolver::visit_mut_ts_setter_signature(TsSetterSignature& n) {
  if (n.computed) walk_expr(*n.key);
  visit_mut_ts_fn_param(n.param);
}

void Resolver::visit_mut_ts_method_signature(TsMethodSignature& n) {
  ScopeGuard scope(*this, ScopeKind::Function);
  state_.in_type_position = true;
  visit_mut_opt_ts_type_param_decl(n.type_params);
  if (n.computed) walk_expr(*n.key);
  with_role(Role::Binding, [&] { visit_mut_ts_fn_params(n.params); });
  visit_mut_opt_ts_type_ann(n.type_ann);
}

void Resolver::visit_mut_ts_index_signature(TsIndexSignature& n) {
  if (!walk_types_) return;
  visit_mut_ts_fn_params(n.params);
  visit_mut_opt_ts_type_ann(n.type_ann);
}

// ---- TypeScript in value code: the type first, then the expression

void Resolver::visit_mut_ts_as_expr(TsAsExpr& n) {
  visit_mut_ts_type(*n.type_ann);
  walk_expr(*n.expr);
}

void Resolver::visit_mut_ts_satisfies_expr(TsSatisfiesExpr& n) {
  visit_mut_ts_type(*n.type_ann);
  walk_expr(*n.expr);
}

void Resolver::visit_mut_ts_type_assertion(TsTypeAssertion& n) {
  visit_mut_ts_type(*n.type_ann);
  walk_expr(*n.expr);
}

// ---- declarations

void Resolver::visit_mut_ts_interface_decl(TsInterfaceDecl& n) {
  ScopedAssign g(state_);
  state_.role = Role::Reference;
  state_.in_type_position = true;
  declare_binding(n.id, BindingKind::Type);
  if (!walk_types_) return;
  ScopeGuard scope(*this, ScopeKind::Function);
  visit_mut_opt_ts_type_param_decl(n.type_params);
  visit_mut_ts_expr_with_type_args_vec(n.extends);
  visit_mut_ts_type_elements(n.body.body);
}

void Resolver::visit_mut_ts_type_alias_decl(TsTypeAliasDecl& n) {
  ScopedAssign g(state_);
  state_.in_type_position = true;
  declare_binding(n.id, BindingKind::Type);
  if (!walk_types_) return;
  ScopeGuard scope(*this, ScopeKind::Function);
  visit_mut_opt_ts_type_param_decl(n.type_params);
  visit_mut_ts_type(*n.type_ann);
}

// Member names are values of the enum's scope, so an initialiser that names
// another member finds it; the member identifiers themselves stay as parsed.
void Resolver::visit_mut_ts_enum_decl(TsEnumDecl& n) {
  // Lowered to a function (a namespace's are looked at as the namespace).
  names_meet_ = names_meet_ || (!n.declare && !state_.in_namespace && enum_lowering_meets(n));
  // No lint rule reads the names of enums, their members and namespaces.
  {
    ScopedAssign unread(state_.lint_unread, true);
    declare_binding(n.id, BindingKind::Lexical);
  }
  ScopeGuard scope(*this, ScopeKind::Block);
  {
    ScopedAssign unread(state_.lint_unread, true);
    for (TsEnumMember& m : n.members)
      if (m.id.is_ident()) add_value(m.id.as_ident().sym, BindingKind::Lexical);
  }
  for (TsEnumMember& m : n.members) visit_mut_opt_expr(m.init);
}

void Resolver::visit_mut_ts_module_decl(TsModuleDecl& n) {
  if (n.id.is_ident()) {
    ScopedAssign unread(state_.lint_unread, true);
    declare_binding(n.id.as_ident(), BindingKind::Lexical);
  }
  if (!n.body) return;
  // A namespace kept as code is lowered to a function under new names.
  names_meet_ = names_meet_ || (!n.declare && !n.global && !state_.in_namespace &&
                                namespace_may_carry_value(*n.body));
  ScopeGuard scope(*this, ScopeKind::Block);
  state_.in_namespace = true;
  // A dotted name (A.B.C) is a namespace in a namespace: each part is declared
  // in the scope of the part before and opens its own, so `D.D` names two.
  auto walk = [&](auto& self, TsNamespaceBody& body) -> void {
    if (TsModuleBlock* block = body.get_ts_module_block()) {
      resolve_module_items(block->body);
      return;
    }
    TsNamespaceDecl& inner = body.as_ts_namespace_decl();
    {
      ScopedAssign unread(state_.lint_unread, true);
      declare_binding(inner.id, BindingKind::Lexical);
    }
    deep([&] {
      ScopeGuard inner_scope(*this, ScopeKind::Block);
      self(self, *inner.body);
    });
  };
  walk(walk, *n.body);
}

// Both are lowered to code that names what they name anew.
void Resolver::visit_mut_ts_import_equals_decl(TsImportEqualsDecl& n) {
  names_meet_ = names_meet_ || !state_.in_namespace;
  declare_binding(n.id, BindingKind::Lexical);
  if (!n.module_ref.is_ts_entity_name()) return;
  TsEntityName* name = &n.module_ref.as_ts_entity_name();
  while (name->is_ts_qualified_name()) name = &name->as_ts_qualified_name()->left;
  with_role(Role::Reference, [&] { resolve_ident(name->as_ident()); });
}

void Resolver::visit_mut_ts_export_assignment(TsExportAssignment& n) {
  names_meet_ = names_meet_ || !state_.in_namespace;
  walk_expr(*n.expr);
  if (!typescript_) return;
  Expr* e = &*n.expr;
  while (true) {
    if (e->is_paren())
      e = &*e->as_paren().expr;
    else if (e->is_member())
      e = &*e->as_member().obj;
    else
      break;
  }
  if (e->is_ident()) retry_as_type(e->as_ident());
}

void Resolver::visit_mut_ts_namespace_export_decl(TsNamespaceExportDecl& n) {
  if (typescript_) resolve_ident(n.id);
}

}  // namespace quarn::transforms::resolver_detail
