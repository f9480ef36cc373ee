// Design-type metadata: `_ts_metadata("design:type" | "design:paramtypes" |
// "design:returntype", T)` decorators that describe TypeScript annotations
// by the run-time value of the type (String, Number, a guarded class
// reference, ...).

#include <optional>
#include <utility>

#include "legacy.h"
#include "nodes.h"

namespace quarn::transforms::proposal::dec {

namespace {

using K = ast::TsKeywordTypeKind;

// Builds a bare identifier for a run-time global such as `Object` or `Number`. `is_named` and the
// comparison in `list` recognise exactly this shape.
ast::Expr named(std::string_view name) {
  return plain_ident(name);
}

// Matches a bare identifier only, so a guarded reference, which is a conditional expression, is
// never taken for `Object`.
bool is_named(const ast::Expr& e, std::string_view name) {
  const ast::Ident* id = e.get_ident();
  return id && id->sym.str() == name;
}

// typeof E === "undefined", with every prefix of a member chain tested first.
ast::Expr undefined_guard(const ast::Expr& e) {
  ast::Expr test = b::expr_bin(ast::BinaryOp::EqEqEq,
                               boxed(b::expr_unary(ast::UnaryOp::TypeOf, boxed(ast::clone(e)))),
                               boxed(str("undefined")));
  // The shorter prefix goes on the left, so `||` stops before a property is read from an undefined
  // value. `a.b.c` tests `a`, then `a.b`, then `a.b.c`.
  if (const ast::MemberExpr* m = e.get_member())
    return b::expr_bin(ast::BinaryOp::LogicalOr, boxed(undefined_guard(*m->obj)),
                       boxed(std::move(test)));
  return test;
}

// Rebuilds a dotted type name as a value: `ns.Foo` becomes the member expression `ns.Foo`, with
// the leftmost identifier's position cleared.
ast::Expr entity_expr(const ast::TsEntityName& n) {
  if (const ast::Ident* id = n.get_ident()) {
    ast::Ident copy = *id;
    set_span(copy, Span());
    return ast::Expr(copy);
  }
  const ast::TsQualifiedName& q = *n.as_ts_qualified_name();
  return member(entity_expr(q.left), q.right.sym.str());
}

// Yields `typeof X === "undefined" ? Object : X`. An annotation may name an interface, which has
// no run-time value, and `typeof` on an undeclared name does not throw. The test is built first
// because `x` is moved into the last branch.
ast::Expr guarded(ast::Expr x) {
  ast::Expr test = undefined_guard(x);
  return b::expr_cond(boxed(std::move(test)), boxed(named("Object")), boxed(std::move(x)));
}

bool is_string_type(const ast::TsType& t) {
  if (const ast::TsLitType* lit = t.get_ts_lit_type())
    return lit->lit.is_str() || lit->lit.is_tpl();
  if (const ast::TsKeywordType* k = t.get_ts_keyword_type()) return k->kind == K::TsStringKeyword;
  // A union counts only when every member does, nested unions included: `"a" | "b"` passes,
  // `string | number` does not. Intersections fall through to false.
  if (const ast::TsUnionOrIntersectionType* u = t.get_ts_union_or_intersection_type()) {
    if (const ast::TsUnionType* un = u->get_ts_union_type()) {
      for (const ast::Box<ast::TsType>& m : un->types)
        if (!is_string_type(*m)) return false;
      return true;
    }
  }
  return false;
}

// Maps a type annotation to the expression that stands for it at run time. It holds the name of
// the class being described so that `reference` can treat that class specially.
class Serializer {
 public:
  explicit Serializer(Atom class_name) : class_name_(class_name) {}

  ast::Expr annotation(const ast::Option<ast::Box<ast::TsTypeAnn>>& ann) const {
    // A missing annotation gives `void 0`, which differs from a type that is present but has no
    // better description, given as `Object`.
    if (!ann) return void_zero();
    return type(*(*ann)->type_ann);
  }

  ast::Expr type(const ast::TsType& t) const {
    switch (t.kind()) {
      case ast::TsType::Kind::TsKeywordType: {
        const ast::TsKeywordType& k = t.as_ts_keyword_type();
        switch (k.kind) {
          case K::TsAnyKeyword:
          case K::TsUnknownKeyword:
          case K::TsObjectKeyword:
          case K::TsIntrinsicKeyword:
            return named("Object");
          case K::TsNumberKeyword:
            return named("Number");
          case K::TsBooleanKeyword:
            return named("Boolean");
          case K::TsStringKeyword:
            return named("String");
          case K::TsSymbolKeyword:
            return named("Symbol");
          case K::TsBigIntKeyword:
            // `BigInt` is the one keyword type that gets a guard, as older engines lack that
            // global.
            return guarded(named("BigInt"));
          case K::TsVoidKeyword:
          case K::TsUndefinedKeyword:
          case K::TsNullKeyword:
          case K::TsNeverKeyword: {
            ast::Expr v = void_zero();
            // The generated `void 0` keeps the position of the keyword it replaces.
            set_span(v, k.span);
            return v;
          }
        }
        return named("Object");
      }
      case ast::TsType::Kind::TsFnOrConstructorType:
        return named("Function");
      case ast::TsType::Kind::TsArrayType:
      case ast::TsType::Kind::TsTupleType:
        return named("Array");
      case ast::TsType::Kind::TsUnionOrIntersectionType: {
        const ast::TsUnionOrIntersectionType& u = t.as_ts_union_or_intersection_type();
        if (const ast::TsUnionType* un = u.get_ts_union_type()) {
          if (is_string_type(t)) return named("String");
          return list(un->types);
        }
        return list(u.as_ts_intersection_type().types);
      }
      // The condition is ignored and both outcomes are merged like a union, so `T extends U ?
      // string : "x"` gives `String` and differing branches give `Object`. The branches are cloned
      // because `list` takes a vector of boxed types.
      case ast::TsType::Kind::TsConditionalType: {
        const ast::TsConditionalType& c = t.as_ts_conditional_type();
        ast::Vec<ast::Box<ast::TsType>> branches;
        branches.push_back(ast::clone(c.true_type));
        branches.push_back(ast::clone(c.false_type));
        return list(branches);
      }
      case ast::TsType::Kind::TsParenthesizedType:
        return type(*t.as_ts_parenthesized_type().type_ann);
      case ast::TsType::Kind::TsLitType: {
        const ast::TsLit& lit = t.as_ts_lit_type().lit;
        if (lit.is_number()) return named("Number");
        if (lit.is_str() || lit.is_tpl()) return named("String");
        if (lit.is_bool()) return named("Boolean");
        return named("Object");
      }
      case ast::TsType::Kind::TsTypePredicate:
        return named("Boolean");
      case ast::TsType::Kind::TsTypeRef:
        return reference(t.as_ts_type_ref());
      default:
        // this, typeof, type literals, keyof/readonly/unique, indexed access,
        // mapped types; and the forms without a value (optional, rest, infer,
        // import types, bigint literals), which describe as Object too.
        return named("Object");
    }
  }

 private:
  // Merges several types into one value, or `Object` when they disagree. `number | 1` gives
  // `Number` twice and stays `Number`; `string | number` gives `Object`.
  ast::Expr list(const ast::Vec<ast::Box<ast::TsType>>& types) const {
    std::optional<ast::Expr> result;
    for (const ast::Box<ast::TsType>& boxed_type : types) {
      const ast::TsType* t = &*boxed_type;
      if (const ast::TsParenthesizedType* p = t->get_ts_parenthesized_type()) t = &*p->type_ann;
      if (const ast::TsKeywordType* k = t->get_ts_keyword_type()) {
        // `never` adds nothing to a union, so it is skipped, while `null` or `undefined` settles
        // the result at once: `string | null` is `Object`.
        if (k->kind == K::TsNeverKeyword) continue;
        if (k->kind == K::TsUndefinedKeyword || k->kind == K::TsNullKeyword) return named("Object");
      }
      ast::Expr item = type(*t);
      if (is_named(item, "Object")) return item;
      if (!result) {
        result = std::move(item);
        continue;
      }
      // Only bare identifiers can be found equal. A single guarded reference survives, as in `Foo
      // | never`, but a second item next to it always ends in `Object`.
      const ast::Ident* a = result->get_ident();
      const ast::Ident* c = item.get_ident();
      if (a && c && a->sym == c->sym) continue;
      return named("Object");
    }
    // Nothing is left when the list is empty or holds only `never`.
    return result ? std::move(*result) : named("Object");
  }

  // A class that mentions itself, such as `next: Node` inside `Node`, is described as `Object`.
  // The comparison covers unqualified names only; `ns.Node` gets the usual guard.
  ast::Expr reference(const ast::TsTypeRef& r) const {
    if (const ast::Ident* id = r.type_name.get_ident(); id && id->sym == class_name_)
      return named("Object");
    return guarded(entity_expr(r.type_name));
  }

  Atom class_name_;
};

// Returns nothing when the annotation is not directly the name of a known enum, which sends the
// caller to the serializer. `Color` is looked up here, but `Color[]` and `ns.Color` are not. With
// `enum Color { Red = "r" }` the answer is `String`; a mixed enum gives `Object`.
std::optional<ast::Expr> enum_type_name(const EnumKinds& enums,
                                        const ast::Option<ast::Box<ast::TsTypeAnn>>& ann) {
  if (!ann || enums.empty()) return std::nullopt;
  const ast::TsTypeRef* r = (*ann)->type_ann->get_ts_type_ref();
  if (!r) return std::nullopt;
  const ast::Ident* id = r->type_name.get_ident();
  if (!id) return std::nullopt;
  auto it = enums.find(id->sym);
  if (it == enums.end()) return std::nullopt;
  switch (it->second) {
    case EnumKind::Strings:
      return named("String");
    case EnumKind::Numbers:
      return named("Number");
    case EnumKind::Mixed:
      break;
  }
  return named("Object");
}

// Points into the pattern, so the result is valid only as long as the pattern is. A null pointer
// means this kind of pattern is not one that is searched for an annotation, while an empty option
// means that none was written.
const ast::Option<ast::Box<ast::TsTypeAnn>>* pat_annotation(const ast::Pat& p) {
  switch (p.kind()) {
    case ast::Pat::Kind::Ident:
      return &p.as_ident().type_ann;
    case ast::Pat::Kind::Array:
      return &p.as_array().type_ann;
    case ast::Pat::Kind::Object:
      return &p.as_object().type_ann;
    case ast::Pat::Kind::Rest:
      return &p.as_rest().type_ann;
    case ast::Pat::Kind::Assign:
      // With a default value, as in `x: number = 1`, the annotation sits on the left side.
      return pat_annotation(*p.as_assign().left);
    default:
      return nullptr;
  }
}

ast::Expr param_type(const Serializer& s, const ast::Pat& p) {
  const ast::Option<ast::Box<ast::TsTypeAnn>>* ann = pat_annotation(p);
  return ann ? s.annotation(*ann) : void_zero();
}

// Also covers constructor parameters that declare a property, such as `private x: T` or `private
// x: T = v`.
ast::Expr param_type(const Serializer& s, const ast::ParamOrTsParamProp& p) {
  if (const ast::Param* plain = p.get_param()) return param_type(s, plain->pat);
  const ast::TsParamPropParam& param = p.as_ts_param_prop().param;
  if (const ast::BindingIdent* id = param.get_ident()) return s.annotation(id->type_ann);
  return param_type(s, *param.as_assign().left);
}

ast::Decorator ts_metadata(std::string_view key, ast::Expr value) {
  helpers::request_helper_ts_metadata();
  return b::decorator(boxed(call(helper("ts_metadata"), exprs(str(key), std::move(value)))));
}

// Appends the metadata behind the decorators already present. Legacy decorators apply from last to
// first, so the metadata is in place by the time the user's own decorators run and can read it.
class MetadataStep {
 public:
  MetadataStep(const EnumKinds& enums, Atom class_name) : enums_(enums), s_(class_name) {}

  // Only the class's own members: a class inside this one gets its metadata
  // when the legacy pass reaches it, under its own name (walking it here too
  // would describe its members twice).
  void run(ast::Class& c) {
    for (ast::ClassMember& m : c.body) {
      if (ast::ClassMethod* method = m.get_method()) visit_mut_class_method(*method);
      if (ast::ClassProp* prop = m.get_class_prop()) visit_mut_class_prop(*prop);
    }
    // Constructor types are recorded only for a decorated class. A decorator on a constructor
    // parameter is enough, since `move_param_decorators` has already put it on the class. A
    // decorated class without a constructor gets no metadata.
    if (c.decorators.empty()) return;
    for (ast::ClassMember& m : c.body) {
      const ast::Constructor* ctor = m.get_constructor();
      if (!ctor) continue;
      std::vector<ast::Expr> types;
      for (const ast::ParamOrTsParamProp& p : ctor->params) types.push_back(param_type(s_, p));
      c.decorators.push_back(ts_metadata("design:type", named("Function")));
      c.decorators.push_back(ts_metadata("design:paramtypes", array(std::move(types))));
      break;
    }
  }

  // For a decorated `m(this: T, a: number): string` this adds type `Function`, paramtypes
  // `[Number]` and returntype `String`. Undecorated methods are left alone, so metadata by itself
  // never causes a decorate call.
  void visit_mut_class_method(ast::ClassMethod& m) {
    ast::Function& f = *m.function;
    if (f.decorators.empty()) return;
    std::vector<ast::Expr> params;
    // A `this` parameter only types `this`: the function has no such argument.
    size_t first = 0;
    if (!f.params.empty())
      if (const ast::BindingIdent* id = f.params[0].pat.get_ident(); id && id->id.sym == "this")
        first = 1;
    for (size_t i = first; i < f.params.size(); ++i)
      params.push_back(param_type(s_, f.params[i].pat));
    switch (m.kind) {
      case ast::MethodKind::Method: {
        // An async method is `Promise` whatever its annotation says, even if it has none.
        ast::Expr ret = f.is_async ? named("Promise") : enum_or_type(f.return_type);
        f.decorators.push_back(ts_metadata("design:type", named("Function")));
        f.decorators.push_back(ts_metadata("design:paramtypes", array(std::move(params))));
        f.decorators.push_back(ts_metadata("design:returntype", std::move(ret)));
        break;
      }
      case ast::MethodKind::Getter:
        // An accessor is described by the type of its value and not as a `Function`: a getter by
        // its return type, a setter by its parameter. Neither gets a return type entry.
        f.decorators.push_back(ts_metadata("design:type", enum_or_type(f.return_type)));
        f.decorators.push_back(ts_metadata("design:paramtypes", array(std::move(params))));
        break;
      case ast::MethodKind::Setter: {
        // A setter without a parameter describes nothing.
        ast::Expr t = f.params.size() <= first ? void_zero() : param_type(s_, f.params[first].pat);
        f.decorators.push_back(ts_metadata("design:type", std::move(t)));
        f.decorators.push_back(ts_metadata("design:paramtypes", array(std::move(params))));
        break;
      }
    }
  }

  void visit_mut_class_prop(ast::ClassProp& p) {
    // A property without an annotation gets no entry at all, unlike a method's missing return
    // type, which is recorded as `void 0`.
    if (p.decorators.empty() || !p.type_ann) return;
    p.decorators.push_back(ts_metadata("design:type", enum_or_type(p.type_ann)));
  }

 private:
  // The enum lookup must come first: the serializer knows nothing of enums and would emit a
  // guarded reference to the enum object instead of `String` or `Number`.
  ast::Expr enum_or_type(const ast::Option<ast::Box<ast::TsTypeAnn>>& ann) const {
    if (std::optional<ast::Expr> e = enum_type_name(enums_, ann)) return std::move(*e);
    return s_.annotation(ann);
  }

  // Borrowed from the caller, so the map has to outlive this step.
  const EnumKinds& enums_;
  Serializer s_;
};

}  // namespace

// Call this once per class, after `move_param_decorators` and before the members are visited. It
// does not look for metadata already present, so a second call would append the same entries
// again.
void add_design_metadata(ast::Class& c, const EnumKinds& enums, Atom class_name) {
  MetadataStep(enums, class_name).run(c);
}

}  // namespace quarn::transforms::proposal::dec
