/*
 * Turns a module's syntax tree into declaration form in place. Reducer walks module items,
 * namespace bodies and class members, removes bodies and initialisers and fills in missing types.
 * DeclarationEmitter reads those types off expressions and holds what both share: the issue list,
 * the counter for generated names and the top-level flag. Inference consumes the expression it is
 * given and answers with a null type when nothing can be read, so each caller decides what a null
 * type means for it. A run sets the flag, walks the module and moves the issues out to the caller.
 */
#include "quarn/isolated_declarations/fast_dts.h"

#include <string>

#include "quarn/common/stack_guard.h"
#include "quarn/ecma/ast/builder.h"

namespace quarn::isolated_declarations {

namespace b = ast::build;
using ast::Box;
using ast::Expr;
using ast::Option;
using ast::TsType;
using ast::Vec;

// The switch has no default, so a compiler can warn when a new kind lacks a text; the last return
// is reached only by a value outside the enum. The views point at string literals and stay valid
// for the whole run.
std::string_view dts_issue_message(DeclarationIssueKind kind) {
  switch (kind) {
    case DeclarationIssueKind::NotInferred:
      return "unable to infer type from expression or declaration";
    case DeclarationIssueKind::AnyFallback:
      return "unable to infer type, falling back to any type";
    case DeclarationIssueKind::PropertySkipped:
      return "unable to infer type from object property, skipping";
    case DeclarationIssueKind::SpreadSkipped:
      return "unable to infer type from spread, skipping";
    case DeclarationIssueKind::UsingSkipped:
      return "cannot infer type from using, skipping";
  }
  return "";
}

namespace {

TsType keyword(ast::TsKeywordTypeKind kind) {
  return b::ts_type_ts_keyword_type(kind);
}

Box<ast::TsTypeAnn> annotation(TsType type) {
  return Box<ast::TsTypeAnn>(b::ts_type_ann(Box<TsType>(std::move(type))));
}

Box<ast::TsTypeAnn> any_type_annotation() {
  return annotation(keyword(ast::TsKeywordTypeKind::TsAnyKeyword));
}

TsType readonly_type(TsType type) {
  return b::ts_type_ts_type_operator(ast::TsTypeOperatorOp::ReadOnly, Box<TsType>(std::move(type)));
}

TsType regexp_type() {
  return b::ts_type_ts_type_ref(b::ts_entity_name_ident(Atom("RegExp")));
}

// Keeps the value in the type: `1` gives the type `1`. Null and regular expressions have no
// literal type of their own, so they give the same result as in keyword_type_of. A literal of
// another kind gives a null type.
TsType literal_type_of(const ast::Lit& lit) {
  if (const ast::Str* s = lit.get_str()) return b::ts_type_ts_lit_type(ast::TsLit(ast::clone(*s)));
  if (const ast::Bool* v = lit.get_bool()) return b::ts_type_ts_lit_type(ast::TsLit(*v));
  if (lit.is_null()) return keyword(ast::TsKeywordTypeKind::TsNullKeyword);
  if (const ast::Number* n = lit.get_num())
    return b::ts_type_ts_lit_type(ast::TsLit(ast::clone(*n)));
  if (const ast::BigInt* n = lit.get_big_int())
    return b::ts_type_ts_lit_type(ast::TsLit(ast::clone(*n)));
  if (lit.is_regex()) return regexp_type();
  return TsType();
}

// The widened counterpart of literal_type_of: `1` gives `number` and `'a'` gives `string`.
TsType keyword_type_of(const ast::Lit& lit) {
  using K = ast::TsKeywordTypeKind;
  if (lit.is_str()) return keyword(K::TsStringKeyword);
  if (lit.is_bool()) return keyword(K::TsBooleanKeyword);
  if (lit.is_null()) return keyword(K::TsNullKeyword);
  if (lit.is_num()) return keyword(K::TsNumberKeyword);
  if (lit.is_big_int()) return keyword(K::TsBigIntKeyword);
  if (lit.is_regex()) return regexp_type();
  return TsType();
}

// Judges by syntax alone: an identifier passes without being looked up, and a binary expression,
// template or member access passes if its operands do. So `1 + X` and `'a'.length` are valid,
// while a call such as `f()` falls to the default and is not.
bool is_valid_enum_initializer(const Expr& e) {
  switch (e.kind()) {
    case Expr::Kind::Bin:
      return is_valid_enum_initializer(*e.as_bin().left) &&
             is_valid_enum_initializer(*e.as_bin().right);
    case Expr::Kind::Member:
      return is_valid_enum_initializer(*e.as_member().obj);
    case Expr::Kind::OptChain: {
      const ast::OptChainBase& base = *e.as_opt_chain().base;
      const ast::MemberExpr* m = base.get_member();
      // Only a member access passes; for any other chain, such as an optional call, `m` is null.
      return m && is_valid_enum_initializer(*m->obj);
    }
    case Expr::Kind::Ident:
      return true;
    case Expr::Kind::Lit:
      return e.as_lit().is_str() || e.as_lit().is_num();
    case Expr::Kind::Tpl:
      for (const Box<Expr>& x : e.as_tpl().exprs)
        if (!is_valid_enum_initializer(*x)) return false;
      return true;
    case Expr::Kind::Paren:
      return is_valid_enum_initializer(*e.as_paren().expr);
    case Expr::Kind::TsTypeAssertion:
      // Only the asserted type counts, and it must be a number literal: `<1>x` passes whatever `x`
      // is, `<'a'>x` does not. The `as` form below follows the same rule.
      return e.as_ts_type_assertion().type_ann->is_ts_lit_type() &&
             e.as_ts_type_assertion().type_ann->as_ts_lit_type().lit.is_number();
    case Expr::Kind::TsAs:
      return e.as_ts_as().type_ann->is_ts_lit_type() &&
             e.as_ts_as().type_ann->as_ts_lit_type().lit.is_number();
    default:
      return false;
  }
}

// The key of a property signature made from an object-literal key.
Box<Expr> signature_key(ast::PropName key, bool& computed) {
  computed = false;
  if (ast::IdentName* id = key.get_ident()) return b::expr_ident(id->sym, {.span = id->span});
  if (ast::Str* s = key.get_str()) return Box<Expr>(Expr(ast::Lit(std::move(*s))));
  // Identifier and string keys have returned by now; what is left is marked computed, so `{ [k]: 1
  // }` gives a signature with the computed key `k`.
  computed = true;
  if (ast::Number* n = key.get_num()) return Box<Expr>(Expr(ast::Lit(std::move(*n))));
  if (ast::ComputedPropName* c = key.get_computed()) return ast::take(c->expr);
  return Box<Expr>(Expr(ast::Lit(ast::take(key.as_big_int()))));
}

// A declaration has no body, so it cannot be async or a generator either.
void drop_body(ast::Function& f) {
  f.body.reset();
  f.is_async = false;
  f.is_generator = false;
}

// A declaration keeps a parameter's binding pattern but none of the default
// values inside it: `{ a = 1 }` becomes `{ a }`.
void strip_pattern_defaults(ast::Pat& p) {
  ensure_sufficient_stack([&] {
    if (ast::AssignPat* a = p.get_assign()) {
      // `a` lives inside `p`, so the left side is moved to a local before `p` is overwritten;
      // assigning it directly would destroy the node being read. The new `p` may itself be a
      // pattern with defaults, hence the second pass.
      ast::Pat left = ast::take(*a->left);
      p = std::move(left);
      strip_pattern_defaults(p);
    } else if (ast::ArrayPat* arr = p.get_array()) {
      for (Option<ast::Pat>& e : arr->elems)
        if (e) strip_pattern_defaults(*e);
    } else if (ast::ObjectPat* obj = p.get_object()) {
      for (ast::ObjectPatProp& prop : obj->props) {
        if (ast::AssignPatProp* ap = prop.get_assign())
          ap->value.reset();
        else if (ast::KeyValuePatProp* kv = prop.get_key_value())
          strip_pattern_defaults(*kv->value);
        else
          strip_pattern_defaults(*prop.as_rest().arg);
      }
    } else if (ast::RestPat* r = p.get_rest()) {
      strip_pattern_defaults(*r->arg);
    }
  });
}

// Kinds that cannot take an annotation here count as having one. That matches set_type_ann, which
// ignores them, and keeps callers from inferring a type that has nowhere to go.
bool has_type_ann(const ast::Pat& p) {
  if (const ast::BindingIdent* id = p.get_ident()) return id->type_ann.has_value();
  if (const ast::ArrayPat* a = p.get_array()) return a->type_ann.has_value();
  if (const ast::ObjectPat* o = p.get_object()) return o->type_ann.has_value();
  return true;
}

void set_type_ann(ast::Pat& p, Box<ast::TsTypeAnn> t) {
  if (ast::BindingIdent* id = p.get_ident())
    id->type_ann = std::move(t);
  else if (ast::ArrayPat* a = p.get_array())
    a->type_ann = std::move(t);
  else if (ast::ObjectPat* o = p.get_object())
    o->type_ann = std::move(t);
}

}  // namespace

// Counts up before use, so the first name is `_dts_1`. The counter is not reset between runs, and
// default exports and function-type parameters share it, so one emitter does not hand out the same
// name twice.
Atom DeclarationEmitter::next_name() {
  ++name_counter_;
  return Atom("_dts_" + std::to_string(name_counter_));
}

// Nested literals recurse once per level: deep ones continue on a fresh stack.
TsType DeclarationEmitter::infer_expr_type(Expr expr, bool const_context, bool readonly_context) {
  return ensure_sufficient_stack(
      [&] { return infer_expr_type_inner(std::move(expr), const_context, readonly_context); });
}

TsType DeclarationEmitter::infer_expr_type_inner(Expr expr, bool const_context,
                                                 bool readonly_context) {
  switch (expr.kind()) {
    case Expr::Kind::Array: {
      ast::ArrayLit& array = expr.as_array();
      Vec<ast::TsTupleElement> elems;
      for (Option<ast::ExprOrSpread>& slot : array.elems) {
        // A hole still takes up a position, so it becomes an `any` element and later elements keep
        // their index.
        if (!slot) {
          elems.push_back(
              b::ts_tuple_element(Box<TsType>(keyword(ast::TsKeywordTypeKind::TsAnyKeyword))));
          continue;
        }
        // Read before the expression is moved out of the slot; the issue below needs it.
        Span span = ast::span_of(*slot);
        TsType t =
            infer_expr_type(std::move(*ast::take(slot->expr)), const_context, readonly_context);
        if (t.is_null()) {
          record(DeclarationIssueKind::NotInferred, span);
          continue;
        }
        elems.push_back(b::ts_tuple_element(Box<TsType>(std::move(t))));
      }
      TsType tuple = b::ts_type_ts_tuple_type({.span = array.span, .elem_types = std::move(elems)});
      // The operator wraps this tuple only; nested ones get their own because the context is
      // passed down. `[1, [2]]` gives `readonly [number, readonly [number]]`.
      if (readonly_context) return readonly_type(std::move(tuple));
      return tuple;
    }
    case Expr::Kind::Object: {
      ast::ObjectLit& object = expr.as_object();
      Vec<ast::TsTypeElement> members;
      for (ast::PropOrSpread& p : object.props) {
        if (ast::SpreadElement* s = p.get_spread()) {
          record(DeclarationIssueKind::SpreadSkipped, ast::span_of(*s));
          continue;
        }
        ast::Prop& prop = *p.as_prop();
        ast::KeyValueProp* kv = prop.get_key_value();
        // Only `key: value` pairs are typed. Other forms, such as shorthand properties and
        // methods, are left out of the type with an issue.
        if (!kv) {
          record(DeclarationIssueKind::PropertySkipped, ast::span_of(prop));
          continue;
        }
        bool computed = false;
        Box<Expr> key = signature_key(ast::take(kv->key), computed);
        TsType t =
            infer_expr_type(std::move(*ast::take(kv->value)), const_context, readonly_context);
        Option<Box<ast::TsTypeAnn>> ann;
        // With a null type the member still goes in, without an annotation, so the key is not lost
        // from the type.
        if (!t.is_null()) ann = annotation(std::move(t));
        members.push_back(b::ts_type_element_ts_property_signature(
            std::move(key),
            {.readonly = readonly_context, .computed = computed, .type_ann = std::move(ann)}));
      }
      return b::ts_type_ts_type_lit({.span = object.span, .members = std::move(members)});
    }
    case Expr::Kind::Fn:
    case Expr::Kind::Arrow: {
      Span span;
      Option<Box<ast::TsTypeParamDecl>> type_params;
      Option<Box<ast::TsTypeAnn>> return_type;
      Vec<ast::Pat> pats;
      if (expr.is_fn()) {
        ast::Function& f = *expr.as_fn().function;
        span = f.span;
        type_params = ast::take(f.type_params);
        return_type = ast::take(f.return_type);
        for (ast::Param& p : f.params) pats.push_back(ast::take(p.pat));
      } else {
        ast::ArrowExpr& a = expr.as_arrow();
        span = a.span;
        type_params = ast::take(a.type_params);
        return_type = ast::take(a.return_type);
        pats = ast::take(a.params);
      }
      Vec<ast::TsFnParam> params;
      for (ast::Pat& p : pats) {
        Option<ast::TsFnParam> fp = param_to_fn_type_param(ast::take(p));
        if (fp) params.push_back(std::move(*fp));
      }
      // The body is not examined: the return type is the written one or `any`. `(x: string) => 1`
      // gives `(x: string) => any`.
      Box<ast::TsTypeAnn> ret = return_type ? std::move(*return_type) : any_type_annotation();
      return b::ts_type_ts_fn_or_constructor_type(b::ts_fn_or_constructor_type_ts_fn_type(
          std::move(ret),
          {.span = span, .params = std::move(params), .type_params = std::move(type_params)}));
    }
    case Expr::Kind::Lit:
      // `'a'` gives `string` in an ordinary position and the type `'a'` under a const assertion.
      return const_context ? literal_type_of(expr.as_lit()) : keyword_type_of(expr.as_lit());
    case Expr::Kind::TsConstAssertion:
      // Both contexts are switched on for everything nested inside, whatever the caller passed:
      // `[1, 'a'] as const` gives `readonly [1, 'a']`, and object members become readonly.
      return infer_expr_type(std::move(*ast::take(expr.as_ts_const_assertion().expr)), true, true);
    case Expr::Kind::TsAs:
      // The written type wins, so the operand is not looked at and the contexts have no effect.
      return std::move(*ast::take(expr.as_ts_as().type_ann));
    case Expr::Kind::TsSatisfies:
      return infer_expr_type(std::move(*ast::take(expr.as_ts_satisfies().expr)), const_context,
                             readonly_context);
    default:
      // Identifiers, templates and other expressions would need more than their own syntax to be
      // typed here. The null type is a normal result that callers must test before building an
      // annotation.
      return TsType();
  }
}

// For places that must end up with a type. The span is read first because inference consumes the
// expression. Neither context is set, so `[1]` gives a plain `[number]` and not a readonly tuple.
Box<ast::TsTypeAnn> DeclarationEmitter::infer_or_any(Expr expr) {
  Span span = ast::span_of(expr);
  TsType t = infer_expr_type(std::move(expr), false, false);
  if (!t.is_null()) return annotation(std::move(t));
  record(DeclarationIssueKind::AnyFallback, span);
  return any_type_annotation();
}

Option<ast::TsFnParam> DeclarationEmitter::param_to_fn_type_param(ast::Pat pat) {
  switch (pat.kind()) {
    case ast::Pat::Kind::Ident:
      return ast::TsFnParam(std::move(pat.as_ident()));
    case ast::Pat::Kind::Array:
    case ast::Pat::Kind::Rest:
    case ast::Pat::Kind::Object:
      // Stripping changes only what is nested in these three kinds, not the outer kind, so the
      // tests below still find the pattern they were chosen by.
      strip_pattern_defaults(pat);
      if (pat.is_array()) return ast::TsFnParam(std::move(pat.as_array()));
      if (pat.is_rest()) return ast::TsFnParam(std::move(pat.as_rest()));
      return ast::TsFnParam(std::move(pat.as_object()));
    case ast::Pat::Kind::Assign: {
      ast::AssignPat& a = pat.as_assign();
      TsType t = infer_expr_type(std::move(*ast::take(a.right)), false, false);
      if (t.is_null()) return ast::None;
      // A destructuring pattern has no single name to carry over, so a generated one is used:
      // `([a] = [1]) => a` gets a parameter like `_dts_1: [number]`, with the number taken from
      // the counter.
      Atom name = a.left->is_ident() ? a.left->as_ident().id.sym : next_name();
      return b::ts_fn_param_ident(b::ident(name, {.span = a.span}),
                                  {.type_ann = annotation(std::move(t))});
    }
    case ast::Pat::Kind::Expr:
      record(DeclarationIssueKind::NotInferred, ast::span_of(*pat.as_expr()));
      return ast::None;
    default:
      return ast::None;
  }
}

// The walk over items, declarations and class members.
class Reducer {
 public:
  explicit Reducer(DeclarationEmitter& e) : e_(e) {}

  // Builds a new list in source order instead of editing the old one, because an item may yield
  // nothing, itself, or two items, as a default-exported expression does. Namespace blocks come
  // through here as well.
  void reduce_module_items(Vec<ast::ModuleItem>& list) {
    Vec<ast::ModuleItem> items = ast::take(list);
    Vec<ast::ModuleItem> out;
    out.reserve(items.size());
    bool after_overload = false;
    for (ast::ModuleItem& item : items) {
      // Asked before the item is reduced. drop_body removes the body of a function, and after that
      // an implementation could no longer be told from an overload signature.
      bool own = is_overload_signature(item);
      if (ast::ModuleDecl* md = item.get_module_decl()) {
        if (ast::ExportDecl* ed = md->get_export_decl()) {
          if (!(after_overload && !own)) {
            if (reduce_declaration(ed->decl))
              out.push_back(std::move(item));
            else
              e_.record(DeclarationIssueKind::NotInferred, ed->span);
          }
        } else if (ast::ExportDefaultDecl* dd = md->get_export_default_decl()) {
          if (ast::FnExpr* f = dd->decl.get_fn()) drop_body(*f->function);
          if (ast::ClassExpr* c = dd->decl.get_class()) reduce_class_members(c->class_->body);
          if (!(after_overload && !own)) out.push_back(std::move(item));
        } else if (ast::ExportDefaultExpr* de = md->get_export_default_expr()) {
          if (!after_overload) reduce_default_expr(*de, item, out);
        } else {
          // Module declarations with no branch above go out as written.
          out.push_back(std::move(item));
        }
      } else {
        ast::Stmt& stmt = item.as_stmt();
        // Statements that are not declarations only matter at run time, so they are left out
        // without an issue.
        if (ast::Decl* d = stmt.get_decl()) {
          if (d->is_ts_interface() || d->is_ts_type_alias() || d->is_using()) {
            out.push_back(std::move(item));
          } else if (reduce_declaration(*d)) {
            out.push_back(std::move(item));
          } else {
            e_.record(DeclarationIssueKind::NotInferred, ast::span_of(*d));
          }
        }
      }
      after_overload = own;
    }
    list = std::move(out);
  }

 private:
  // True for a function with no body whose implementation is still to come. A `declare function`
  // also lacks a body, but no implementation follows it, so it does not count.
  static bool is_overload_signature(const ast::ModuleItem& item) {
    const ast::Decl* d = nullptr;
    if (const ast::Stmt* s = item.get_stmt()) {
      d = s->get_decl();
    } else if (const ast::ExportDecl* ed = item.as_module_decl().get_export_decl()) {
      d = &ed->decl;
    } else if (const ast::ExportDefaultDecl* dd = item.as_module_decl().get_export_default_decl()) {
      const ast::FnExpr* f = dd->decl.get_fn();
      return f && !f->function->body;
    }
    const ast::FnDecl* f = d ? d->get_fn() : nullptr;
    return f && !f->declare && !f->function->body;
  }

  // A default export cannot carry a type annotation, so the type moves to a constant: `export
  // default 5` becomes `declare const _dts_1: number` followed by `export default _dts_1`. The
  // name is drawn before inference, so the counter advances even if no type is found.
  void reduce_default_expr(ast::ExportDefaultExpr& de, ast::ModuleItem& item,
                           Vec<ast::ModuleItem>& out) {
    Atom name = e_.next_name();
    // Inference consumes its input, so it works on a clone; with a null type the original item can
    // then go out whole.
    TsType t = e_.infer_expr_type(ast::clone(*de.expr), false, true);
    if (t.is_null()) {
      out.push_back(std::move(item));
      return;
    }
    Vec<ast::VarDeclarator> decls;
    decls.push_back(
        b::var_declarator(b::pat_ident(b::ident(name), {.type_ann = annotation(std::move(t))})));
    Box<ast::VarDecl> var(
        b::var_decl(ast::VarDeclKind::Const, {.declare = true, .decls = std::move(decls)}));
    out.push_back(b::module_item_stmt(b::stmt_decl(b::decl_var(std::move(var)))));
    out.push_back(b::module_item_module_decl(
        b::module_decl_export_default_expr(b::expr_ident(name), {.span = de.span})));
  }

  // False: the declaration cannot stand in a declaration file.
  bool reduce_declaration(ast::Decl& d) {
    switch (d.kind()) {
      case ast::Decl::Kind::Class: {
        ast::ClassDecl& c = d.as_class();
        // TypeScript wants `declare` on a top-level declaration but rejects it inside a namespace
        // that is already ambient. The flag therefore both sets and clears the modifier, here and
        // in the cases below.
        c.declare = e_.at_top_level_;
        reduce_class_members(c.class_->body);
        return true;
      }
      case ast::Decl::Kind::Fn: {
        ast::FnDecl& f = d.as_fn();
        drop_body(*f.function);
        f.declare = e_.at_top_level_;
        for (ast::Param& p : f.function->params) reduce_param(p.pat);
        return true;
      }
      case ast::Decl::Kind::Var: {
        ast::VarDecl& v = *d.as_var();
        v.declare = e_.at_top_level_;
        for (ast::VarDeclarator& decl : v.decls) reduce_declarator(decl);
        return true;
      }
      case ast::Decl::Kind::Using:
        e_.record(DeclarationIssueKind::UsingSkipped, d.as_using()->span);
        return false;
      case ast::Decl::Kind::TsEnum: {
        ast::TsEnumDecl& en = *d.as_ts_enum();
        en.declare = e_.at_top_level_;
        // A member whose initialiser is not constant by syntax keeps its name and loses the value:
        // `A = f()` becomes `A`, while `B = 1 << 2` stays.
        for (ast::TsEnumMember& m : en.members)
          if (m.init && !is_valid_enum_initializer(**m.init)) m.init.reset();
        return true;
      }
      case ast::Decl::Kind::TsModule: {
        ast::TsModuleDecl& m = *d.as_ts_module();
        m.declare = e_.at_top_level_;
        if (m.body) reduce_namespace_body(*m.body);
        return true;
      }
      default:
        return true;
    }
  }

  // Used for function declarations, where a bare identifier gets `any` and an issue. Methods and
  // constructors call reduce_default directly, which leaves such an identifier without a type.
  void reduce_param(ast::Pat& pat) {
    if (ast::BindingIdent* id = pat.get_ident()) {
      if (!id->type_ann) {
        e_.record(DeclarationIssueKind::AnyFallback, ast::span_of(*id));
        id->type_ann = any_type_annotation();
      }
      return;
    }
    reduce_default(pat);
  }

  // `p = v` becomes `p?: T`, typed from `v` when `p` has no annotation.
  void reduce_default(ast::Pat& pat) {
    ast::AssignPat* a = pat.get_assign();
    if (!a) {
      strip_pattern_defaults(pat);
      return;
    }
    ast::Pat& left = *a->left;
    if (!left.is_ident() && !left.is_array() && !left.is_object()) return;
    // The default value and the left side both live inside `pat`, so they are moved out before
    // `pat` is assigned at the end. `a` and `left` must not be used after that assignment.
    Box<Expr> right = ast::take(a->right);
    ast::Pat replaced = ast::take(left);
    strip_pattern_defaults(replaced);
    if (ast::BindingIdent* id = replaced.get_ident()) id->id.optional = true;
    if (ast::ArrayPat* ap = replaced.get_array()) ap->optional = true;
    if (ast::ObjectPat* op = replaced.get_object()) op->optional = true;
    // A written annotation wins and the default value is then discarded unread. Otherwise `p = 1`
    // becomes `p?: number`, and `p = f()` becomes `p?: any` with an issue.
    if (!has_type_ann(replaced)) set_type_ann(replaced, e_.infer_or_any(std::move(*right)));
    pat = std::move(replaced);
  }

  void reduce_declarator(ast::VarDeclarator& decl) {
    ast::BindingIdent* id = decl.name.get_ident();
    if (!id) {
      e_.record(DeclarationIssueKind::NotInferred, decl.span);
    } else if (!id->type_ann) {
      TsType t;
      // Inferred in a readonly context without literal types: `const p = [1, 'a']` gets `readonly
      // [number, string]`, and `const o = { a: 1 }` gets `{ readonly a: number }`. Without an
      // initialiser the type stays null and the fallback below applies.
      if (decl.init) t = e_.infer_expr_type(std::move(**ast::take(decl.init)), false, true);
      if (!t.is_null()) {
        id->type_ann = annotation(std::move(t));
      } else {
        e_.record(DeclarationIssueKind::AnyFallback, ast::span_of(*id));
        id->type_ann = any_type_annotation();
      }
    }
    decl.init.reset();
  }

  // Clears the flag for everything inside and restores it afterwards, so that the siblings after
  // the namespace get `declare` again. For a dotted name such as `A.B` the body is another
  // namespace, and the call recurses until it reaches the block.
  void reduce_namespace_body(ast::TsNamespaceBody& body) {
    bool saved = e_.at_top_level_;
    e_.at_top_level_ = false;
    ensure_sufficient_stack([&] {
      if (ast::TsModuleBlock* block = body.get_ts_module_block())
        reduce_module_items(block->body);
      else
        reduce_namespace_body(*body.as_ts_namespace_decl().body);
    });
    e_.at_top_level_ = saved;
  }

  // A declaration file holds neither parameter properties nor default values:
  // each parameter property becomes a plain parameter and a property declared
  // at the start of the class body.
  void reduce_constructor_params(ast::Constructor& c, Vec<ast::ClassMember>& out) {
    for (ast::ParamOrTsParamProp& pp : c.params) {
      ast::TsParamProp* prop = pp.get_ts_param_prop();
      if (!prop) {
        reduce_default(pp.as_param().pat);
        continue;
      }
      // A property with a default value always holds one: optional only as written.
      bool optional = prop->param.is_ident() && prop->param.as_ident().id.optional;
      ast::Pat pat = prop->param.is_ident() ? ast::Pat(std::move(prop->param.as_ident()))
                                            : ast::Pat(std::move(prop->param.as_assign()));
      // Runs before the property is built, so both see the final type: `constructor(private x =
      // 1)` gives the property `private x: number` and the parameter `x?: number`.
      reduce_default(pat);
      if (const ast::BindingIdent* id = pat.get_ident()) {
        Option<Box<ast::TsTypeAnn>> type;
        // Cloned because the same annotation stays on the parameter, which is moved into place
        // below.
        if (id->type_ann) type = ast::clone(*id->type_ann);
        out.push_back(b::class_member_class_prop(b::prop_name_ident(id->id.sym),
                                                 {.type_ann = std::move(type),
                                                  .accessibility = prop->accessibility,
                                                  .is_optional = optional,
                                                  .is_override = prop->is_override,
                                                  .readonly = prop->readonly}));
      }
      pp = ast::ParamOrTsParamProp(b::param(std::move(pat)));
    }
  }

  // Rebuilds the list in order and collects the properties made from constructor parameters
  // separately. Members of a kind without a branch here are left out with no issue.
  void reduce_class_members(Vec<ast::ClassMember>& list) {
    Vec<ast::ClassMember> members = ast::take(list);
    Vec<ast::ClassMember> out, param_props;
    bool after_overload = false;
    for (ast::ClassMember& m : members) {
      bool own = false;
      if (ast::Constructor* c = m.get_constructor()) {
        // Read before the body is reset below; afterwards an implementation would look like a
        // signature.
        own = !c->body;
        if (!(after_overload && c->body)) {
          c->body.reset();
          reduce_constructor_params(*c, param_props);
          out.push_back(std::move(m));
        }
      } else if (ast::ClassMethod* cm = m.get_method()) {
        ast::Function& f = *cm->function;
        own = !f.body;
        if (!(after_overload && f.body)) {
          drop_body(f);
          for (ast::Param& p : f.params) reduce_default(p.pat);
          // TypeScript does not allow a return type on a setter.
          if (cm->kind == ast::MethodKind::Setter) f.return_type.reset();
          out.push_back(std::move(m));
        }
      } else if (ast::ClassProp* p = m.get_class_prop()) {
        // A written type is kept as it is. Otherwise the value supplies one: `x = 1` becomes `x:
        // number`, and a value that cannot be typed gives `any`. A property with neither stays
        // without a type.
        if (!p->type_ann && p->value) {
          TsType t = e_.infer_expr_type(std::move(**ast::take(p->value)), false, false);
          p->type_ann = t.is_null() ? any_type_annotation() : annotation(std::move(t));
        }
        p->value.reset();
        // The class is ambient as a whole, where TypeScript accepts neither a `declare` modifier
        // nor a `!` on a property.
        p->declare = false;
        p->definite = false;
        out.push_back(std::move(m));
      } else if (m.is_ts_index_signature()) {
        out.push_back(std::move(m));
      }
      after_overload = own;
    }
    if (!param_props.empty()) {
      // Appending the ordinary members to the collected properties puts the properties first and
      // keeps the order within both groups.
      for (ast::ClassMember& m : out) param_props.push_back(std::move(m));
      out = std::move(param_props);
    }
    list = std::move(out);
  }

  DeclarationEmitter& e_;
};

// The walk starts at the top level, so the flag is set on each run. The issues are moved out, so a
// caller must use the returned list and not expect to find them through issues() afterwards.
std::vector<DeclarationIssue> DeclarationEmitter::emit_isolated_declarations(ast::Module& module) {
  at_top_level_ = true;
  Reducer(*this).reduce_module_items(module.body);
  return std::move(issues_);
}

std::vector<DeclarationIssue> fast_dts_transform(DeclarationEmitter& emitter, ast::Module& module) {
  return emitter.emit_isolated_declarations(module);
}

}  // namespace quarn::isolated_declarations
