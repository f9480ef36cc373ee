// Object rest elements split out of patterns: the pattern without its rest
// element, and the rest target bound to a copy of the source without the
// keys the pattern named.

#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/compat/es2018/object_rest_spread.h"
#include "quarn/ecma/transforms/base/helpers/helper_expr.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/utils/alias.h"
#include "quarn/ecma/utils/call_temporaries.h"
#include "quarn/ecma/utils/js_number.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "quarn/ecma/utils/stmt_list.h"

namespace quarn::compat::es2018 {

namespace b = ast::build;
using helpers::HelperId;

namespace {

using ast::build::boxed;

ast::Expr call(ast::Expr callee, ast::Vec<ast::ExprOrSpread> args) {
  return b::expr_call(b::callee_expr(boxed(std::move(callee))), {.args = std::move(args)});
}

ast::Vec<ast::ExprOrSpread> args_of(ast::Expr a) {
  ast::Vec<ast::ExprOrSpread> out;
  out.push_back(b::expr_or_spread(boxed(std::move(a))));
  return out;
}

ast::Vec<ast::ExprOrSpread> args_of(ast::Expr a, ast::Expr c) {
  ast::Vec<ast::ExprOrSpread> out = args_of(std::move(a));
  out.push_back(b::expr_or_spread(boxed(std::move(c))));
  return out;
}

// A fresh mark per call gives the name a syntax context of its own, so two `_ref` temporaries stay
// separate bindings although their text is the same, and neither is taken for a user variable
// called `_ref`.
ast::Ident private_ident(std::string_view name, Span span = {}) {
  return b::ident(Atom(name),
                  {.span = span, .ctxt = SyntaxContext::empty().apply_mark(Mark::make())});
}

ast::Pat pat_of(const ast::Ident& i) {
  return b::pat_ident(i);
}

// Without `init` the declarator has no initializer, as in `var _tmp;`, which is the form the
// temporaries in mutable_vars_ take.
ast::VarDeclarator declarator(ast::Pat name, std::optional<ast::Expr> init = {}, Span span = {},
                              bool definite = false) {
  b::VarDeclaratorOpts o{.span = span, .definite = definite};
  if (init) o.init = boxed(std::move(*init));
  return b::var_declarator(std::move(name), std::move(o));
}

ast::Stmt var_stmt(ast::VarDeclKind kind, ast::Vec<ast::VarDeclarator> decls) {
  return b::stmt_decl(
      b::decl_var(ast::Box<ast::VarDecl>(b::var_decl(kind, {.decls = std::move(decls)}))));
}

ast::Expr str_expr(std::string_view s, Span span = {}) {
  return b::expr_lit(b::lit_str(Atom(s), {.span = span}));
}

// The property key a number names, as the engine converts it.
std::string number_key(double v) {
  // Keys written differently can name one property: `0x10` and `16` both become "16", so the
  // exclusion list and the member reads use the same string.
  return utils::js_number_to_string(v);
}

// With a census, each function and class is read once per run.
class RestFinder : public ast::NoTypesVisit {
 public:
  explicit RestFinder(utils::SubtreeCensus* census) : census_(census) {}
  bool found = false;
  // A rest counts just inside an object pattern: `[a, ...b]` and a parameter `...args` are other
  // node kinds and leave `found` false. Once it is true, the walk stops going deeper into object
  // properties.
  void visit_object_pat_prop(const ast::ObjectPatProp& p) override {
    if (p.is_rest()) found = true;
    if (!found) ast::Visit::visit_object_pat_prop(p);
  }
  void visit_function(const ast::Function& f) override {
    read(&f, [&] { ast::Visit::visit_function(f); });
  }
  void visit_arrow_expr(const ast::ArrowExpr& a) override {
    read(&a, [&] { ast::Visit::visit_arrow_expr(a); });
  }
  void visit_class(const ast::Class& c) override {
    read(&c, [&] { ast::Visit::visit_class(c); });
  }

 private:
  template <class Read>
  void read(const void* node, Read&& r) {
    // Functions, arrows and classes share this path: the node's address identifies it, and the
    // walk is passed as a callback together with `found`, which carries the result.
    utils::SubtreeCensus::read(census_, node, found, r);
  }
  utils::SubtreeCensus* census_;
};

template <class N>
bool contains_rest(const N& n, utils::SubtreeCensus* census) {
  RestFinder f(census);
  ast::visit_with(n, f);
  return f.found;
}
bool contains_rest_stmts(const ast::Vec<ast::Stmt>& n, utils::SubtreeCensus* census) {
  RestFinder f(census);
  f.visit_stmts(n);
  return f.found;
}
bool contains_rest_items(const ast::Vec<ast::ModuleItem>& n, utils::SubtreeCensus* census) {
  RestFinder f(census);
  f.visit_module_items(n);
  return f.found;
}
bool contains_rest_params(const ast::Vec<ast::Param>& n, utils::SubtreeCensus* census) {
  RestFinder f(census);
  for (const ast::Param& p : n) f.visit_param(p);
  return f.found;
}

// `k: {}` binds nothing and only checks that the value is an object, which
// the rest call of the inner pattern already does.
class PatSimplifier : public ast::NoTypesVisitMut {
 public:
  // Children go first, so emptiness moves outwards: in `{a: {b: {}}}` the inner pattern loses `b`
  // and is then empty itself, which lets the outer one drop `a`. A value with a default, as in `a:
  // {} = d`, is an assignment pattern and does not match.
  void visit_mut_pat(ast::Pat& p) override {
    ast::VisitMut::visit_mut_pat(p);
    ast::ObjectPat* o = p.get_object();
    if (!o) return;
    ast::Vec<ast::ObjectPatProp> kept;
    bool changed = false;
    for (ast::ObjectPatProp& prop : o->props) {
      if (ast::KeyValuePatProp* kv = prop.get_key_value()) {
        if (ast::ObjectPat* inner = kv->value->get_object(); inner && inner->props.empty()) {
          changed = true;
          continue;
        }
      }
      kept.push_back(std::move(prop));
    }
    if (changed) o->props = std::move(kept);
  }
};

// Looks through the whole pattern, so `[]`, `{a: {}}` and `[{}]` all qualify, while
// is_empty_object_pat accepts just a bare `{}`.
bool binds_nothing(const ast::Pat& p) {
  bool any = false;
  utils::for_each_pat_binding_ident(p, [&](const ast::Ident&) { any = true; });
  return !any;
}

bool is_empty_object_pat(const ast::Pat& p) {
  return p.is_object() && p.as_object().props.empty();
}

// Recognises `x = x`, which is what remains when a plain name was folded against itself. The
// contexts must match too, because temporaries from private_ident share their text.
bool same_ident(const ast::VarDeclarator& d) {
  if (!d.name.is_ident() || !d.init || !(*d.init)->is_ident()) return false;
  const ast::Ident& a = d.name.as_ident().id;
  const ast::Ident& c = (*d.init)->as_ident();
  return a.sym == c.sym && ast::ctxt_eq(a.ctxt, c.ctxt);
}

// Literals that can be repeated as keys without an alias and need no key conversion at run time. A
// regex literal is left out because it creates an object, which has to be turned into a key.
bool is_literal_key(const ast::Expr& e) {
  return e.is_lit() && !e.as_lit().is_regex() && !e.as_lit().is_jsx_text();
}

// With no keys to leave out, the result is a plain copy, `_extends({},
// _object_destructuring_empty(source))`, and `loose` has no effect. Otherwise `source` and a key
// array go to the helper that `loose` selects. `keys` is consumed either way.
ast::Expr object_without_properties(ast::Expr source, ast::Vec<ast::Expr> keys, bool loose) {
  if (keys.empty()) {
    ast::Expr empty =
        call(helpers::helper_expr(HelperId::ObjectDestructuringEmpty), args_of(std::move(source)));
    return call(helpers::helper_expr(HelperId::Extends),
                args_of(b::expr_object(), std::move(empty)));
  }
  bool all_literal = true;
  ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
  for (ast::Expr& k : keys) {
    // Property names are strings, so a number in the list would not match one. Plain numeric keys
    // arrive here converted already; this catches computed ones such as `[1]`, which becomes "1".
    // It runs before the literal test below, so such a key does not force the run-time mapping.
    if (k.is_lit() && k.as_lit().is_num()) {
      const ast::Number& n = k.as_lit().as_num();
      k = str_expr(number_key(n.value), n.span);
    }
    all_literal &= is_literal_key(k);
    elems.push_back(ast::Option<ast::ExprOrSpread>(b::expr_or_spread(boxed(std::move(k)))));
  }
  ast::Expr callee = helpers::helper_expr(loose ? HelperId::ObjectWithoutPropertiesLoose
                                                : HelperId::ObjectWithoutProperties);
  ast::Expr list = b::expr_array({.elems = std::move(elems)});
  // One key that is not a literal sends the whole list through the conversion: "a" and `k` give
  // `["a", k].map(_to_property_key)`. A list of literals stays a plain array.
  if (!all_literal) {
    ast::Expr map = b::expr_member(boxed(std::move(list)), b::member_prop_ident(Atom("map")));
    list = call(std::move(map), args_of(helpers::helper_expr(HelperId::ToPropertyKey)));
  }
  return call(std::move(callee), args_of(std::move(source), std::move(list)));
}

// Keys come out in source order. Run this after fold_rest has been through the properties: by then
// a computed key with effects is an alias, so cloning its expression repeats a variable read and
// not the call behind it.
ast::Vec<ast::Expr> excluded_props(const ast::Vec<ast::ObjectPatProp>& props) {
  ast::Vec<ast::Expr> keys;
  for (const ast::ObjectPatProp& p : props) {
    if (const ast::KeyValuePatProp* kv = p.get_key_value()) {
      const ast::PropName& k = kv->key;
      if (const ast::IdentName* i = k.get_ident())
        keys.push_back(str_expr(i->sym.str(), i->span));
      else if (const ast::Str* s = k.get_str())
        keys.push_back(b::expr_lit(ast::Lit(ast::clone(*s))));
      else if (const ast::Number* n = k.get_num())
        keys.push_back(str_expr(number_key(n->value), n->span));
      else if (const ast::BigInt* bi = k.get_big_int())
        keys.push_back(str_expr(bi->value->to_string(), bi->span));
      else
        keys.push_back(ast::clone(*k.as_computed().expr));
    } else if (const ast::AssignPatProp* a = p.get_assign()) {
      // Shorthand, with or without a default: `{a}` and `{a = 1}` both exclude "a".
      keys.push_back(str_expr(a->key.id.sym.str(), a->key.id.span));
    }
  }
  return keys;
}

// The source is cloned because one pattern can read it several times: for member reads, for the
// rest call and for the remaining pattern.
ast::Expr member_of(const ast::Expr& source, ast::MemberProp prop) {
  return b::expr_member(boxed(ast::clone(source)), std::move(prop));
}

ast::MemberProp computed(ast::Expr e, Span span = {}) {
  return b::member_prop_computed(boxed(std::move(e)), {.span = span});
}

// The leading directives of a body.
size_t directive_count(const ast::Vec<ast::Stmt>& stmts) {
  // Counting stops at the first statement that is not a bare string literal, so a string statement
  // further down is not taken for a directive. `"use strict"; f(); "x";` gives 1.
  size_t n = 0;
  for (const ast::Stmt& s : stmts) {
    const ast::ExprStmt* e = s.get_expr();
    if (!e || !e->expr->is_lit() || !e->expr->as_lit().is_str()) break;
    ++n;
  }
  return n;
}

// An index at or past the end appends, which also covers an empty body. The other statements keep
// their order.
void insert_at(ast::Vec<ast::Stmt>& stmts, size_t index, ast::Stmt s) {
  ast::Vec<ast::Stmt> out;
  out.reserve(stmts.size() + 1);
  for (size_t i = 0; i < stmts.size(); ++i) {
    if (i == index) out.push_back(std::move(s));
    out.push_back(std::move(stmts[i]));
  }
  if (index >= stmts.size()) out.push_back(std::move(s));
  stmts = std::move(out);
}

}  // namespace

ObjectRest object_rest(ObjectRestSpreadConfig config) {
  return ObjectRest(config);
}

// Inserts before the element now at `index`, or appends if there is none. Declarators that would
// declare nothing are dropped, so the list does not necessarily grow, and a caller that tracks
// positions has to know its declarator is kept.
void ObjectRest::insert_var(size_t index, ast::VarDeclarator d) {
  if (same_ident(d)) return;
  if ((d.name.is_array() || d.name.is_object()) && binds_nothing(d.name)) return;
  ast::Vec<ast::VarDeclarator> out;
  out.reserve(vars_.size() + 1);
  for (size_t i = 0; i < vars_.size(); ++i) {
    if (i == index) out.push_back(std::move(d));
    out.push_back(std::move(vars_[i]));
  }
  if (index >= vars_.size()) out.push_back(std::move(d));
  vars_ = std::move(out);
}

// Drops less than insert_var does: besides `x = x`, a bare `{}` goes, but a name such as `[]` or
// `{a: {}}` stays.
void ObjectRest::push_var(ast::VarDeclarator d) {
  if (same_ident(d)) return;
  if (is_empty_object_pat(d.name)) return;
  vars_.push_back(std::move(d));
}

// Returns the pattern without its rest and leaves placing it to the caller. For `let {a, [f()]: b,
// ...r} = s` with `index` 0, the key alias `k = f()` goes in at 0 and `index` becomes 1, then `r =
// _object_without_properties(s, ["a", k].map(_to_property_key))` is appended. The caller inserts
// `{a, [k]: b} = s` at 1, so the order is alias, named properties, rest.
ast::Pat ObjectRest::fold_rest(size_t& index, ast::Pat pat, const ast::Expr& source,
                               bool as_assign) {
  if (ast::ObjectPat* o = pat.get_object()) {
    for (ast::ObjectPatProp& prop : o->props) {
      if (ast::KeyValuePatProp* kv = prop.get_key_value()) {
        ast::MemberProp m;
        ast::PropName& key = kv->key;
        if (ast::IdentName* i = key.get_ident()) {
          // `m` is the read of this property from the source, in the same form as the key: `s.a`
          // for a name, `s["a-b"]` for a string, `s["1"]` for the number 1.
          m = b::member_prop_ident(i->sym, {.span = i->span});
        } else if (ast::Str* s = key.get_str()) {
          m = computed(str_expr(s->value.str()));
        } else if (ast::Number* n = key.get_num()) {
          m = computed(str_expr(number_key(n->value)));
        } else if (ast::BigInt* bi = key.get_big_int()) {
          m = computed(str_expr(bi->value->to_string()));
        } else {
          ast::ComputedPropName& c = key.as_computed();
          // The key is used in the remaining pattern and again in the exclusion list, so an
          // expression such as `f()` would run twice without an alias. Literals and plain
          // identifiers are repeated as they are.
          if (!is_literal_key(*c.expr) && !c.expr->is_ident()) {
            // Evaluated once, before the pattern that reads it.
            auto [alias, fresh] = utils::ident_or_alias_for_expr(*c.expr, "key");
            (void)fresh;
            // An assignment is an expression and cannot declare anything in place, so the alias is
            // declared through mutable_vars_ and filled by an entry in exprs_. That entry runs
            // before the pattern, which visit_mut_expr appends after this call returns.
            if (as_assign) {
              mutable_vars_.push_back(declarator(pat_of(alias)));
              exprs_.push_back(boxed(
                  b::expr_assign(ast::AssignOp::Assign,
                                 b::assign_target_simple(b::simple_assign_target_ident(alias)),
                                 ast::take(c.expr))));
            } else {
              insert_var(index, declarator(pat_of(alias), std::move(*c.expr)));
              // Adding one is right because insert_var keeps this declarator: its name is a plain
              // identifier and its initializer is not one.
              ++index;
            }
            c.expr = boxed(ast::Expr(alias));
          }
          m = computed(ast::clone(*c.expr), c.span);
        }
        // A nested object pattern with a rest reads the property once, into
        // a temporary that its own split reads after the outer pattern.
        ast::Pat* nested = &*kv->value;
        // With a default, just the left side is swapped for the temporary: `{a: {...r} = d}`
        // becomes `{a: _ref = d}`. The outer pattern applies the default, so the inner split reads
        // the final value.
        if (ast::AssignPat* d = nested->get_assign()) nested = &*d->left;
        if (nested->is_object() && contains_rest(*nested, census_)) {
          ast::Ident alias = private_ident("_ref");
          ast::Pat inner_pat = std::move(*nested);
          *nested = pat_of(alias);
          ast::Expr alias_expr(alias);
          if (as_assign) {
            mutable_vars_.push_back(declarator(pat_of(alias)));
            // The position is taken before the recursion because the inner call appends its own
            // rests, and the inner pattern has to run ahead of them. `({a: {b, ...c}, ...d} = s)`
            // leaves `{b} = _ref`, then the copies for `c` and `d`, in rests_, all after `{a:
            // _ref}` has been assigned.
            size_t at = rests_.size();
            // A copy, because the recursion takes the index by reference. Assignment mode inserts
            // nothing into vars_, so the value stays the same.
            size_t keys = index;
            ast::Pat rem = fold_rest(keys, std::move(inner_pat), alias_expr, true);
            if (!is_empty_object_pat(rem)) {
              auto back = ast::assign_target_from_pat(std::move(rem));
              if (back.is_ok())
                rests_.insert(static_cast<uint32_t>(at),
                              boxed(b::expr_assign(ast::AssignOp::Assign, std::move(back).value(),
                                                   boxed(ast::Expr(alias)))));
            }
          } else {
            // The inner split works at the end of vars_, while the outer pattern is inserted later
            // at the smaller `index`. `let {a: {b, ...c}, ...d} = s` thus yields `{a: _ref} = s,
            // {b} = _ref, c = ..., d = ...`, and `_ref` is set before it is read. If just the rest
            // was inside, the leftover `{}` is dropped by insert_var.
            size_t at = vars_.size();
            ast::Pat rem = fold_rest(at, std::move(inner_pat), alias_expr, false);
            insert_var(at, declarator(std::move(rem), ast::Expr(alias)));
          }
          continue;
        }
        // Extends the access path for what lies below: in `{a: [{...r}]}` the array pattern is
        // folded against `s.a`.
        ast::Expr inner = member_of(source, std::move(m));
        *kv->value = fold_rest(index, std::move(*kv->value), inner, as_assign);
      } else if (ast::RestPat* r = prop.get_rest()) {
        *r->arg = fold_rest(index, std::move(*r->arg), source, as_assign);
      }
    }
    // JavaScript allows a rest just as the last property, so looking at that one is enough. A
    // pattern without one goes back with its properties in place.
    if (o->props.empty() || !o->props[o->props.size() - 1].is_rest()) return pat;
    ast::Vec<ast::ObjectPatProp> props = ast::take(o->props);
    ast::RestPat& rest = props[props.size() - 1].as_rest();
    ast::Box<ast::Pat> target = ast::take(rest.arg);
    ast::Vec<ast::ObjectPatProp> remaining;
    for (size_t i = 0; i + 1 < props.size(); ++i) remaining.push_back(std::move(props[i]));
    // Built after the loop over the properties, since excluded_props needs the computed keys
    // replaced by their aliases.
    ast::Expr rest_call =
        object_without_properties(ast::clone(source), excluded_props(remaining), config_.no_symbol);
    if (as_assign) {
      auto t = ast::assign_target_from_boxed_pat(std::move(target));
      if (t.is_ok())
        rests_.push_back(boxed(b::expr_assign(ast::AssignOp::Assign, std::move(t).value(),
                                              boxed(std::move(rest_call)))));
    } else {
      push_var(declarator(std::move(*target), std::move(rest_call)));
    }
    // What is returned can be an empty `{}`, for example from `{...r}`; callers test for that or
    // rely on insert_var to drop it.
    o->props = std::move(remaining);
    return pat;
  }
  if (ast::ArrayPat* a = pat.get_array()) {
    for (size_t i = 0; i < a->elems.size(); ++i) {
      // A hole is skipped but still counts, so in `[, {...r}]` the object pattern is folded
      // against index 1.
      if (!a->elems[i]) continue;
      ast::Expr at = member_of(source, computed(b::expr_lit(b::lit_num(static_cast<double>(i)))));
      *a->elems[i] = fold_rest(index, std::move(*a->elems[i]), at, as_assign);
    }
    return pat;
  }
  if (ast::AssignPat* d = pat.get_assign()) {
    *d->left = fold_rest(index, std::move(*d->left), source, as_assign);
    return pat;
  }
  return pat;
}

template <class T>
void ObjectRest::visit_stmt_like(ast::Vec<T>& list) {
  // The outermost list owns the census and nested lists borrow it. `own` is declared before the
  // scoped assignment, so census_ gets its old value back before the object it pointed to is
  // destroyed.
  std::optional<utils::SubtreeCensus> own;
  if (!census_) own.emplace();
  ScopedAssign census(census_, census_ ? census_ : &*own);
  constexpr bool kModule = std::is_same_v<T, ast::ModuleItem>;
  if constexpr (kModule) {
    if (!contains_rest_items(list, census_)) return;
  } else {
    if (!contains_rest_stmts(list, census_)) return;
  }
  utils::RewriteRecord::note();
  utils::visit_list_with_inserts(list, [&](T& item, utils::StmtInserts& inserts) {
    // A new visitor per item keeps the temporaries of one statement apart from the next and lets
    // them be declared right before it. It also starts with in_params_ false, so a function body
    // inside a parameter default is treated as ordinary code. The census must be handed on by
    // hand.
    ObjectRest fresh(config_);
    fresh.census_ = census_;
    utils::visit_item(fresh, item);
    if (!fresh.mutable_vars_.empty())
      inserts.before.push_back(var_stmt(ast::VarDeclKind::Var, std::move(fresh.mutable_vars_)));
    // visit_mut_var_declarators puts vars_ back when it ends, so what is left here are the
    // declarators lower_export moved out of an `export`.
    if (!fresh.vars_.empty())
      inserts.before.push_back(var_stmt(ast::VarDeclKind::Var, std::move(fresh.vars_)));
    for (ast::Box<ast::Expr>& e : fresh.exprs_) inserts.after.push_back(b::stmt_expr(std::move(e)));
  });
}

void ObjectRest::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  visit_stmt_like(items);
}

void ObjectRest::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  visit_stmt_like(stmts);
}

void ObjectRest::visit_mut_stmt(ast::Stmt& s) {
  if (!contains_rest(s, census_)) return;
  ast::VisitMut::visit_mut_stmt(s);
}

void ObjectRest::visit_mut_module_item(ast::ModuleItem& item) {
  if (!contains_rest(item, census_)) return;
  // Tried before the general walk, because lower_export replaces the whole item and has lowered
  // its declarators itself.
  if (lower_export(item)) return;
  ast::VisitMut::visit_mut_module_item(item);
}

void ObjectRest::visit_mut_pat(ast::Pat& p) {
  if (!contains_rest(p, census_)) return;
  ast::VisitMut::visit_mut_pat(p);
}

bool ObjectRest::lower_export(ast::ModuleItem& item) {
  ast::ModuleDecl* md = item.get_module_decl();
  if (!md) return false;
  ast::ExportDecl* ed = md->get_export_decl();
  if (!ed || !ed->decl.is_var()) return false;
  ast::VarDecl& vd = *ed->decl.as_var();
  // One object pattern at the top of a declarator is enough to move the whole declaration: `export
  // const {a, ...r} = s` becomes `var {a} = s, r = ...; export { a, r };`.
  bool object_top = false;
  for (const ast::VarDeclarator& d : vd.decls) object_top |= d.name.is_object();
  if (!object_top) return false;
  // The names are collected before lowering. Afterwards the declarators also contain temporaries,
  // which must not be exported.
  ast::Vec<ast::ExportSpecifier> specifiers;
  for (const ast::VarDeclarator& d : vd.decls)
    utils::for_each_pat_binding_ident(d.name, [&](const ast::Ident& i) {
      specifiers.push_back(b::export_specifier_named(
          b::module_export_name_ident(i.sym, {.span = i.span, .ctxt = i.ctxt})));
    });
  visit_mut_var_declarators(vd.decls);
  for (ast::VarDeclarator& d : vd.decls) vars_.push_back(std::move(d));
  // `ed` and `vd` point into `item`, so the span is read before the assignment below replaces it.
  Span span = ed->span;
  item = b::module_item_module_decl(
      b::module_decl_export_named({.span = span, .specifiers = std::move(specifiers)}));
  return true;
}

void ObjectRest::visit_mut_var_declarators(ast::Vec<ast::VarDeclarator>& decls) {
  bool any = false;
  for (const ast::VarDeclarator& d : decls) any |= contains_rest(d, census_);
  if (!any) return;
  // vars_ serves as the output list for this declaration, and the enclosing content is set aside
  // until the end. Declarators without a rest pass through it too, which keeps the source order.
  ast::Vec<ast::VarDeclarator> saved = ast::take(vars_);
  ast::Vec<ast::VarDeclarator> old = ast::take(decls);
  for (ast::VarDeclarator& d : old) {
    if (!contains_rest(d, census_)) {
      vars_.push_back(std::move(d));
      continue;
    }
    // Rests nested in defaults, computed keys and the initializer are lowered first, so the split
    // below moves finished expressions.
    visit_mut_pat(d.name);
    if (d.init) visit_mut_expr(**d.init);
    bool had_init = static_cast<bool>(d.init);
    ast::Ident source;
    if (d.name.is_ident()) {
      // A plain name gets here when the rest sits in its initializer, as in `x = ({...r}) => r`.
      // The name is its own source: `x = ...` is pushed below, fold_rest returns `x`, and the
      // resulting `x = x` is dropped by insert_var.
      source = d.name.as_ident().id;
    } else if (d.init) {
      source = utils::ident_or_alias_for_expr(**d.init, "ref").first;
    } else {
      source = private_ident("_ref");
    }
    if (d.init) {
      // A lone rest reads the source once and needs no temporary: `let {...r} = f()` becomes `r =
      // _extends({}, _object_destructuring_empty(f()))`.
      if (ast::ObjectPat* o = d.name.get_object();
          o && o->props.size() == 1 && o->props[0].is_rest()) {
        ast::Pat target = std::move(*o->props[0].as_rest().arg);
        push_var(declarator(std::move(target),
                            object_without_properties(std::move(**d.init), {}, false)));
        continue;
      }
      // An identifier can be read repeatedly and is used directly; another initializer is first
      // stored in `source`, so it is evaluated once.
      if ((*d.init)->is_ident())
        d.init = ast::Option<ast::Box<ast::Expr>>();
      else
        push_var(declarator(pat_of(source), std::move(**d.init)));
    }
    // Taken after the source was pushed, so key aliases and the remaining pattern land behind the
    // variable they read.
    size_t index = vars_.size();
    ast::Expr source_expr(source);
    ast::Pat p = fold_rest(index, std::move(d.name), source_expr, false);
    if (is_empty_object_pat(p)) continue;
    PatSimplifier simplify;
    simplify.visit_mut_pat(p);
    std::optional<ast::Expr> init;
    if (had_init) init = ast::Expr(source);
    insert_var(index, declarator(std::move(p), std::move(init), d.span, d.definite));
  }
  decls = ast::take(vars_);
  vars_ = std::move(saved);
}

// Children first, then a plain `=` with a pattern on the left becomes a sequence: `({a, ...r} =
// f())` turns into `(_tmp = f(), {a} = _tmp, r = ..., _tmp)`. A pattern assignment whose rest was
// just in its right side takes the same route.
void ObjectRest::visit_mut_expr(ast::Expr& e) {
  if (!contains_rest(e, census_)) return;
  ast::VisitMut::visit_mut_expr(e);
  ast::AssignExpr* a = e.get_assign();
  if (!a || a->op != ast::AssignOp::Assign || !a->left.is_pat()) return;
  ast::Ident t = utils::alias_ident_for_expr(*a->right, "_tmp");
  // The extra mark keeps the temporaries of separate assignments apart even if
  // alias_ident_for_expr gives them the same name.
  t.ctxt = t.ctxt.apply_mark(Mark::make());
  mutable_vars_.push_back(declarator(pat_of(t)));
  ast::Vec<ast::Box<ast::Expr>> saved = ast::take(exprs_);
  ScopedAssign saved_rests(rests_, {});
  Span span = a->span;
  exprs_.push_back(boxed(b::expr_assign(ast::AssignOp::Assign,
                                        b::assign_target_simple(b::simple_assign_target_ident(t)),
                                        ast::take(a->right))));
  size_t index = 0;
  ast::Expr source(t);
  ast::Box<ast::Pat> target = ast::pat_from_assign_target_pat(std::move(a->left.as_pat()));
  ast::Pat p = fold_rest(index, std::move(*target), source, true);
  if (!is_empty_object_pat(p)) {
    auto back = ast::assign_target_from_pat(std::move(p));
    if (back.is_ok())
      exprs_.push_back(boxed(b::expr_assign(ast::AssignOp::Assign, std::move(back).value(),
                                            boxed(ast::Expr(t)), {.span = span})));
  }
  // fold_rest has already put key aliases into exprs_, so the order is source, keys, named
  // properties, rests.
  for (ast::Box<ast::Expr>& r : rests_) exprs_.push_back(std::move(r));
  // An assignment expression evaluates to its right side, so the sequence has to end with that
  // value and not with the last rest copy.
  exprs_.push_back(boxed(ast::Expr(t)));
  e = b::expr_seq({.exprs = ast::take(exprs_)});
  exprs_ = std::move(saved);
}

void ObjectRest::for_head(ast::ForHead& left, ast::Box<ast::Expr>& right,
                          ast::Box<ast::Stmt>& body) {
  if (left.is_using_decl()) return;  // lowered by an earlier pass
  // A head without a rest stays: its bindings keep their kind and scope.
  if (!contains_rest(left, census_)) {
    if (contains_rest(*right, census_)) visit_mut_expr(*right);
    if (contains_rest(*body, census_)) visit_mut_stmt(*body);
    return;
  }
  // The head binds one temporary and the pattern moves into the body: `for (const {a, ...r} of xs)
  // f(a);` becomes `for (const _ref of xs) { let {a, ...r} = _ref; f(a); }`. The moved statement
  // still has its rest, which the visit of the body at the end lowers.
  std::optional<ast::Stmt> first;
  ast::Ident ref = private_ident("_ref");
  if (left.is_var_decl()) {
    ast::VarDecl& vd = *left.as_var_decl();
    ast::Vec<ast::VarDeclarator> decls = ast::take(vd.decls);
    for (ast::VarDeclarator& d : decls) d.init = boxed(ast::Expr(ref));
    // A `var` head's bindings belong to the function, also after the loop.
    first =
        var_stmt(vd.kind == ast::VarDeclKind::Var ? ast::VarDeclKind::Var : ast::VarDeclKind::Let,
                 std::move(decls));
    // The head keeps its own declaration kind; just its declarators are replaced.
    vd.decls.push_back(declarator(pat_of(ref)));
  } else {
    ast::Pat& p = *left.as_pat();
    if (!is_empty_object_pat(p)) {
      auto target = ast::assign_target_from_pat(std::move(p));
      if (target.is_ok())
        first = b::stmt_expr(boxed(b::expr_assign(ast::AssignOp::Assign, std::move(target).value(),
                                                  boxed(ast::Expr(ref)))));
    }
    ast::Vec<ast::VarDeclarator> one;
    one.push_back(declarator(pat_of(ref)));
    // `p` refers into `left`, so the head is replaced after the pattern has been moved out.
    left = b::for_head_var_decl(
        ast::Box<ast::VarDecl>(b::var_decl(ast::VarDeclKind::Var, {.decls = std::move(one)})));
  }
  visit_mut_expr(*right);
  if (first) {
    if (ast::BlockStmt* blk = body->get_block()) {
      insert_at(blk->stmts, 0, std::move(*first));
    } else {
      ast::Vec<ast::Stmt> stmts;
      stmts.push_back(std::move(*first));
      stmts.push_back(std::move(*body));
      *body = b::stmt_block({.stmts = std::move(stmts)});
    }
  }
  // Must come after the insertion above; visited earlier, the body would keep the inserted pattern
  // with its rest.
  visit_mut_stmt(*body);
}

void ObjectRest::visit_mut_for_in_stmt(ast::ForInStmt& s) {
  for_head(s.left, s.right, s.body);
}

void ObjectRest::visit_mut_for_of_stmt(ast::ForOfStmt& s) {
  for_head(s.left, s.right, s.body);
}

// Moves patterns from the parameters into the body: `function f({a, ...r} = d) {}` becomes
// `function f(_param = d) { var {a} = _param, r = ...; }`. Callers walk the function first, so
// nested rests are already lowered. One rest is enough to move the other object and array patterns
// as well, which keeps their bindings in left-to-right order.
void ObjectRest::fn_like(ast::Vec<ast::Param>& params, ast::BlockStmt& body) {
  if (!contains_rest_params(params, census_)) return;
  // The pending lists of the enclosing code are set aside, so that what is declared in this body
  // is just what its own parameters need.
  ast::Vec<ast::VarDeclarator> saved_vars = ast::take(vars_);
  ast::Vec<ast::VarDeclarator> saved_mutable = ast::take(mutable_vars_);
  ast::Vec<ast::Box<ast::Expr>> saved_exprs = ast::take(exprs_);
  for (ast::Param& param : params) {
    ast::Ident p = private_ident("_param", param.span);
    ast::Expr source(p);
    size_t index = vars_.size();
    ast::Pat folded = fold_rest(index, std::move(param.pat), source, false);
    // `x`, `x = 1` and `...args` stay in the parameter list, and the `_param` name made for them
    // goes unused.
    bool keep = folded.is_ident() || folded.is_rest() ||
                (folded.is_assign() &&
                 (folded.as_assign().left->is_ident() || folded.as_assign().left->is_rest()));
    if (keep) {
      param.pat = std::move(folded);
      continue;
    }
    // The default stays on the parameter, so `_param` already holds the final value when the body
    // destructures it.
    if (ast::AssignPat* d = folded.get_assign()) {
      insert_var(index, declarator(std::move(*d->left), ast::Expr(p), d->span));
      param = b::param(b::pat_assign(ast::Box<ast::Pat>(pat_of(p)), ast::take(d->right)));
      continue;
    }
    insert_var(index, declarator(std::move(folded), ast::Expr(p)));
    // The parameter is replaced even if nothing of its pattern remains, so the positions of later
    // arguments do not shift.
    param = b::param(pat_of(p));
  }
  // The params' bindings and their rest copies may also need the temporaries
  // of expressions inside defaults.
  ast::Vec<ast::Stmt> lead;
  if (!mutable_vars_.empty())
    lead.push_back(var_stmt(ast::VarDeclKind::Var, ast::take(mutable_vars_)));
  // `var` cannot clash with the function's own `let` or `const` here, because JavaScript rejects a
  // body that redeclares a parameter name that way.
  if (!vars_.empty()) lead.push_back(var_stmt(ast::VarDeclKind::Var, ast::take(vars_)));
  for (ast::Box<ast::Expr>& e : exprs_) lead.push_back(b::stmt_expr(std::move(e)));
  // After the directives: a declaration in front of "use strict" would
  // end the prologue and leave the function sloppy.
  size_t at = directive_count(body.stmts);
  // Adding `i` keeps the lead statements in order; a fixed index would reverse them.
  for (size_t i = 0; i < lead.size(); ++i) insert_at(body.stmts, at + i, std::move(lead[i]));
  vars_ = std::move(saved_vars);
  mutable_vars_ = std::move(saved_mutable);
  exprs_ = std::move(saved_exprs);
}

void ObjectRest::visit_mut_function(ast::Function& f) {
  if (!f.body) return;
  if (!contains_rest(f, census_)) return;
  // The body is walked before fn_like adds to it. The added declarations have had their rests
  // split out and need no second walk.
  ast::VisitMut::visit_mut_function(f);
  fn_like(f.params, *f.body);
}

void ObjectRest::visit_mut_arrow_expr(ast::ArrowExpr& a) {
  if (!contains_rest(a, census_)) return;
  {
    // Arrow parameters are patterns without a Param node, so visit_mut_param does not run for them
    // and the flag is set here.
    ScopedAssign params(in_params_, true);
    for (ast::Pat& p : a.params) visit_mut_pat(p);
  }
  {
    // An expression body gets its own temporaries, a block body declares
    // them itself.
    ScopedAssign body(in_params_, false);
    ScopedAssign taken(mutable_vars_, {});
    visit_mut_block_stmt_or_expr(*a.body);
    utils::declare_in_arrow_body(a, ast::take(mutable_vars_));
  }
  bool rest_in_params = false;
  for (const ast::Pat& p : a.params) rest_in_params |= contains_rest(p, census_);
  if (!rest_in_params) return;
  ast::Vec<ast::Param> params;
  for (ast::Pat& p : a.params) params.push_back(b::param(std::move(p)));
  bool was_expr = a.body->is_expr();
  // fn_like inserts statements and needs a block, so an expression body `x` is wrapped as `{
  // return x; }` for the call.
  if (was_expr) {
    ast::Vec<ast::Stmt> stmts;
    stmts.push_back(b::stmt_return({.arg = ast::take(a.body->as_expr())}));
    *a.body = b::block_stmt_or_expr_block_stmt({.stmts = std::move(stmts)});
  }
  fn_like(params, a.body->as_block_stmt());
  a.params = ast::Vec<ast::Pat>();
  for (ast::Param& p : params) a.params.push_back(std::move(p.pat));
  ast::BlockStmt& blk = a.body->as_block_stmt();
  // If nothing was inserted before the return, the arrow gets its expression body back.
  if (was_expr && blk.stmts.size() == 1 && blk.stmts[0].is_return() &&
      blk.stmts[0].as_return().arg) {
    ast::Box<ast::Expr> value = ast::take(*blk.stmts[0].as_return().arg);
    *a.body = b::block_stmt_or_expr_expr(std::move(value));
  }
}

void ObjectRest::visit_mut_param(ast::Param& p) {
  ScopedAssign params(in_params_, true);
  ast::VisitMut::visit_mut_param(p);
}

void ObjectRest::visit_mut_assign_pat(ast::AssignPat& p) {
  if (!in_params_) return ast::VisitMut::visit_mut_assign_pat(p);
  visit_mut_pat(*p.left);
  // A default runs before the body and cannot see variables declared there. The temporaries of `x
  // = ({a, ...r} = g())` are therefore collected apart and attached to the default expression
  // itself; the outer list returns when the scope ends.
  ScopedAssign taken(mutable_vars_, {});
  visit_mut_expr(*p.right);
  p.right = utils::call_with_own_vars(ast::take(p.right), ast::take(mutable_vars_));
}

void ObjectRest::visit_mut_assign_pat_prop(ast::AssignPatProp& p) {
  // The same for a shorthand default such as `{a = expr}`. Plain `{a}` has no value to wrap.
  if (!in_params_ || !p.value) return ast::VisitMut::visit_mut_assign_pat_prop(p);
  ScopedAssign taken(mutable_vars_, {});
  visit_mut_expr(**p.value);
  *p.value = utils::call_with_own_vars(ast::take(*p.value), ast::take(mutable_vars_));
}

void ObjectRest::visit_mut_getter_prop(ast::GetterProp& p) {
  if (!p.body || !contains_rest(p, census_)) return;
  // A getter has no parameters, so walking its body is enough.
  ast::VisitMut::visit_mut_getter_prop(p);
}

void ObjectRest::visit_mut_setter_prop(ast::SetterProp& p) {
  if (!p.body || !contains_rest(p, census_)) return;
  ast::VisitMut::visit_mut_setter_prop(p);
  ast::Vec<ast::Param> params;
  params.push_back(b::param(std::move(*p.param)));
  fn_like(params, *p.body);
  *p.param = std::move(params[0].pat);
}

void ObjectRest::visit_mut_constructor(ast::Constructor& c) {
  if (!c.body || !contains_rest(c, census_)) return;
  // Checked before anything is changed, because the loop below treats each entry as a plain
  // parameter.
  for (const ast::ParamOrTsParamProp& p : c.params)
    if (p.is_ts_param_prop()) return;  // removed by TypeScript stripping
  ast::VisitMut::visit_mut_constructor(c);
  ast::Vec<ast::Param> params;
  for (ast::ParamOrTsParamProp& p : c.params) params.push_back(std::move(p.as_param()));
  fn_like(params, *c.body);
  c.params = ast::Vec<ast::ParamOrTsParamProp>();
  // Span and decorators are carried over, since fn_like hands back Param nodes and the
  // constructor's list wants its own wrapper type.
  for (ast::Param& p : params)
    c.params.push_back(b::param_or_ts_param_prop_param(
        std::move(p.pat), {.span = p.span, .decorators = std::move(p.decorators)}));
}

void ObjectRest::visit_mut_catch_clause(ast::CatchClause& c) {
  if (!contains_rest(c, census_)) return;
  ast::VisitMut::visit_mut_catch_clause(c);
  // `catch {}` without a binding has no pattern to move; its body has been walked by now.
  if (!c.param) return;
  ast::Vec<ast::Param> params;
  // The binding is treated like a single parameter: `catch ({message, ...r}) {}` becomes `catch
  // (_param)` with the destructuring at the start of the block.
  params.push_back(b::param(std::move(*c.param)));
  fn_like(params, c.body);
  *c.param = std::move(params[0].pat);
}

}  // namespace quarn::compat::es2018
