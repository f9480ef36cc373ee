// Legacy decorators: every decorator leaves the class and comes back as a
// `_ts_decorate` call after the class statement (members in body order, then
// the class), so the class is fully defined when the decorators run.

#include "legacy.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/compat/es2022/auto_accessors.h"
#include "quarn/ecma/transforms/proposal/decorators.h"

#include "nodes.h"
#include "quarn/ecma/utils/alias.h"

namespace quarn::transforms::proposal::dec {

namespace {

ast::Expr ts_decorate(std::vector<ast::Expr> args) {
  helpers::request_helper_ts_decorate();
  return call(helper("ts_decorate"), std::move(args));
}

// Moves each decorator expression out in source order and leaves the list empty, so the decorators
// no longer print on the class or member. The emptied list also tells later checks that this node
// is done.
ast::Expr decorator_array(ast::Vec<ast::Decorator>& decorators) {
  std::vector<ast::Expr> elems;
  for (ast::Decorator& d : decorators) {
    ast::Expr e = std::move(*d.expr);
    clear_decorator_spans(e);
    elems.push_back(std::move(e));
  }
  decorators = {};
  return array(std::move(elems));
}

ast::Decorator ts_param_decorator(std::size_t index, ast::Expr e) {
  clear_decorator_spans(e);
  helpers::request_helper_ts_param();
  return b::decorator(boxed(call(helper("ts_param"), exprs(num(double(index)), std::move(e)))));
}

// Turns parameter decorators into ordinary method or class decorators, so the rest of the pass
// handles just those two places. Every parameter list it reads is emptied, so a nested class
// walked once from its outer class and again from its own visit gains no duplicates.
class ParamDecoratorMover : public ast::VisitMut {
 public:
  void visit_mut_class_method(ast::ClassMethod& m) override {
    ast::VisitMut::visit_mut_class_method(m);
    ast::Function& f = *m.function;
    // A `this` parameter is no argument: the indexes count from the one after
    // it, and decorators written on it have nothing to describe.
    std::size_t first = 0;
    if (!f.params.empty())
      if (const ast::BindingIdent* id = f.params[0].pat.get_ident(); id && id->id.sym == "this")
        first = 1;
    // For `m(this: T, @A x, @B y)`, `first` is 1, so A gets index 0 and B index 1. The new entries
    // go behind the decorators already written on the method.
    for (std::size_t i = 0; i < f.params.size(); ++i) {
      if (i >= first)
        for (ast::Decorator& d : f.params[i].decorators)
          f.decorators.push_back(ts_param_decorator(i - first, std::move(*d.expr)));
      f.params[i].decorators = {};
    }
  }
  void visit_mut_class(ast::Class& c) override {
    ast::VisitMut::visit_mut_class(c);
    // A constructor has no decorator list to use here, so its parameter decorators join the
    // class's. Indexes count from 0 with no `this` adjustment.
    for (ast::ClassMember& member : c.body) {
      ast::Constructor* ctor = member.get_constructor();
      if (!ctor) continue;
      for (std::size_t i = 0; i < ctor->params.size(); ++i) {
        ast::ParamOrTsParamProp& p = ctor->params[i];
        ast::Vec<ast::Decorator>& list =
            p.is_param() ? p.as_param().decorators : p.as_ts_param_prop().decorators;
        for (ast::Decorator& d : list)
          c.decorators.push_back(ts_param_decorator(i, std::move(*d.expr)));
        list = {};
      }
    }
  }
  void visit_mut_ts_type(ast::TsType&) override {}
};

class EnumKindCollector : public ast::Visit {
 public:
  explicit EnumKindCollector(EnumKinds& out) : out_(out) {}
  // Folds the members into one kind. `{ A, B = 2 }` stays Numbers, while `{ A, B = "x" }` goes
  // from Numbers to Mixed and cannot leave it. An initializer that is not a plain literal, such as
  // `1 << 2`, counts as Mixed. An empty enum records nothing, so the dereference at the end always
  // has a value.
  void visit_ts_enum_decl(const ast::TsEnumDecl& n) override {
    ast::Visit::visit_ts_enum_decl(n);
    if (n.members.empty()) return;
    std::optional<EnumKind> running;
    for (const ast::TsEnumMember& m : n.members) {
      EnumKind own = EnumKind::Mixed;
      if (!m.init) {
        own = EnumKind::Numbers;
      } else if (const ast::Lit* lit = (*m.init)->get_lit()) {
        own = lit->is_str()   ? EnumKind::Strings
              : lit->is_num() ? EnumKind::Numbers
                              : EnumKind::Mixed;
      }
      running = !running ? own : *running == own ? own : EnumKind::Mixed;
    }
    out_[n.id.sym] = *running;
  }

 private:
  EnumKinds& out_;
};

}  // namespace

// Adds to `out` without clearing it; entries already there stay unless an enum of the same name
// replaces them.
void collect_enum_kinds(const ast::Program& program, EnumKinds& out) {
  EnumKindCollector c(out);
  ast::visit_with(program, c);
}

void move_param_decorators(ast::Class& c) {
  ParamDecoratorMover mover;
  mover.visit_mut_class(c);
}

void clear_decorator_spans(ast::Expr& e) {
  ast::Expr* cur = &e;
  // Walks down a member chain in a loop and recurses only for calls. For `@a.b(c)` the call is
  // cleared first, then `a.b` and `a` through the callee, then the argument `c`.
  while (ast::MemberExpr* m = cur->get_member()) {
    m->span = Span();
    cur = &*m->obj;
  }
  if (ast::CallExpr* c = cur->get_call()) {
    c->span = Span();
    if (c->callee.is_expr()) clear_decorator_spans(*c->callee.as_expr());
    for (ast::ExprOrSpread& a : c->args) clear_decorator_spans(*a.expr);
    return;
  }
  ast::set_span(*cur, Span());
}

void LegacyDecorators::visit_mut_program(ast::Program& p) {
  // Enum kinds are gathered before any class is visited, so a class can refer to an enum declared
  // further down.
  collect_enum_kinds(p, enum_kinds_);
  if (p.is_module())
    visit_mut_module_items(p.as_module().body);
  else
    visit_mut_stmts(p.as_script().body);
}

// Puts the pending declarations and statements around one visited item.
void LegacyDecorators::take_pending(utils::StmtInserts& inserts) {
  // All temporaries share one `var` statement, placed ahead of the key assignments that fill them.
  // Those assignments must run before the class reads its keys, and the decorate calls after the
  // class exists. Each list is cleared so that nothing is emitted again around the next item.
  if (!lists_.vars.empty()) {
    ast::Vec<ast::VarDeclarator> decls;
    for (ast::VarDeclarator& d : lists_.vars) decls.push_back(std::move(d));
    lists_.vars.clear();
    inserts.before.push_back(var_stmt(ast::VarDeclKind::Var, std::move(decls)));
  }
  for (ast::Expr& e : lists_.prepended) inserts.before.push_back(expr_stmt(std::move(e)));
  lists_.prepended.clear();
  for (ast::Expr& e : lists_.appended) inserts.after.push_back(expr_stmt(std::move(e)));
  lists_.appended.clear();
}

template <class Item>
void LegacyDecorators::visit_list(ast::Vec<Item>& list) {
  // Each statement list works on its own empty lists, and the outer ones come back on return.
  // Otherwise a function body inside a class member would drain what the enclosing class has
  // collected so far and emit it in the wrong scope.
  ScopedAssign saved(lists_, {});
  utils::visit_list_with_inserts(list, [&](Item& item, utils::StmtInserts& inserts) {
    utils::visit_item(*this, item);
    take_pending(inserts);
  });
}

void LegacyDecorators::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  visit_list(items);
}

void LegacyDecorators::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  visit_list(stmts);
}

// A default-exported class keeps its place; its calls follow the export.
void LegacyDecorators::visit_mut_export_default_decl(ast::ExportDefaultDecl& n) {
  ast::VisitMut::visit_mut_export_default_decl(n);
  // This class is not replaced by a sequence expression, so the name left by the class visit must
  // be dropped here. If it stayed, the next expression visited would be wrapped as though it were
  // the class.
  class_expr_name_.reset();
}

// Turns a decorated class expression into a sequence, because statements cannot follow it in
// place. `f(@d class {})` becomes `f((_class = class _class {}, _class = _ts_decorate([d],
// _class), _class))`, with `var _class` before the statement. The last part yields the class as
// the decorators left it.
void LegacyDecorators::visit_mut_expr(ast::Expr& e) {
  std::vector<ast::Expr> taken;
  {
    // Calls collected inside this expression are kept apart from those of the surrounding class,
    // since they belong in this sequence and not after the statement.
    ScopedAssign saved(lists_.appended, {});
    ast::VisitMut::visit_mut_expr(e);
    taken = std::move(lists_.appended);
  }
  std::optional<ast::Ident> name = std::exchange(class_expr_name_, std::nullopt);
  if (!name) return;
  lists_.vars.push_back(declarator(*name));
  std::vector<ast::Expr> parts;
  parts.push_back(assign(*name, std::move(e)));
  for (ast::Expr& t : taken) parts.push_back(std::move(t));
  parts.push_back(ast::Expr(*name));
  e = seq(std::move(parts));
}

void LegacyDecorators::visit_mut_class_decl(ast::ClassDecl& n) {
  // The enclosing class's name is put back afterwards, so its remaining members are still
  // decorated against the right class.
  std::optional<ast::Ident> saved = std::exchange(class_name_, n.ident);
  visit_mut_class(*n.class_);
  class_name_ = std::move(saved);
}

void LegacyDecorators::visit_mut_class_expr(ast::ClassExpr& n) {
  if (!contains_decorator(*n.class_)) return;
  // The calls need a name to refer to, so an anonymous class receives a private one.
  if (!n.ident) n.ident = private_ident("_class");
  std::optional<ast::Ident> saved = std::exchange(class_name_, *n.ident);
  visit_mut_class(*n.class_);
  class_name_ = std::move(saved);
  // Set only after the body has been visited: every expression visited inside would otherwise take
  // the name. The enclosing `visit_mut_expr` consumes it next.
  class_expr_name_ = *n.ident;
}

// The order matters. Parameter decorators move first, so a method decorated only on its parameters
// also gets metadata. Metadata comes before the member visit, because that visit empties the
// decorator lists it looks at. The class's own call is appended last, behind those of its members.
void LegacyDecorators::visit_mut_class(ast::Class& c) {
  move_param_decorators(c);
  if (emit_metadata_)
    add_design_metadata(c, enum_kinds_, class_name_ ? class_name_->sym : Atom(""));
  for (ast::Decorator& d : c.decorators) visit_mut_expr(*d.expr);
  visit_members(c);
  if (c.super_class) visit_mut_expr(**c.super_class);
  if (class_name_ && !c.decorators.empty()) {
    ast::Ident name = *class_name_;
    set_span(name, Span());
    ast::Expr decorated = ts_decorate(exprs(decorator_array(c.decorators), ast::Expr(name)));
    // Assigns the result back to the class name, since a class decorator may return a replacement.
    lists_.appended.push_back(assign(name, std::move(decorated)));
  }
}

// Gives the key for the decorate call and may rewrite the one in the class. `[foo()]` becomes
// `[_key]` with `_key = foo()` ahead of the statement, so `foo` runs once and both places see the
// same value. Names and literals can simply be repeated.
ast::Expr LegacyDecorators::member_key_expr(ast::PropName& key) {
  if (const ast::IdentName* id = key.get_ident()) return str(id->sym.str());
  if (ast::ComputedPropName* computed = key.get_computed()) {
    if (computed->expr->is_lit()) return ast::clone(*computed->expr);
    ast::Ident temp = private_ident("_key", computed->span);
    lists_.vars.push_back(declarator(temp));
    lists_.prepended.push_back(assign(temp, std::move(*computed->expr)));
    computed->expr = boxed(ast::Expr(temp));
    return ast::Expr(temp);
  }
  return utils::prop_name_to_value_expr(ast::clone(key));
}

void LegacyDecorators::decorate_member(ast::Vec<ast::Decorator>& decorators, ast::PropName& key,
                                       bool is_static, ast::Expr descriptor) {
  decorate_member_at(decorators, member_key_expr(key), is_static, std::move(descriptor));
}

// Requires `class_name_` to be set; the callers check it. Static members are decorated on `C`,
// instance members on `C.prototype`, giving for example `_ts_decorate([d], C.prototype, "m",
// null)`.
void LegacyDecorators::decorate_member_at(ast::Vec<ast::Decorator>& decorators, ast::Expr key_expr,
                                          bool is_static, ast::Expr descriptor) {
  ast::Ident name = *class_name_;
  set_span(name, Span());
  ast::Expr target = is_static ? ast::Expr(name) : member(ast::Expr(name), "prototype");
  ast::Expr decs = decorator_array(decorators);
  lists_.appended.push_back(ts_decorate(
      exprs(std::move(decs), std::move(target), std::move(key_expr), std::move(descriptor))));
}

// A decorated public auto-accessor becomes its storage and its accessor pair
// here, and its decorators apply to the pair as to a getter's (descriptor
// `null`); an abstract one has no pair, and is described as a field.
void LegacyDecorators::visit_members(ast::Class& c) {
  auto lowered_here = [&](const ast::ClassMember& m) {
    const ast::AutoAccessor* a = m.get_auto_accessor();
    return a && class_name_ && !a->decorators.empty() && a->key.is_public();
  };
  // Without a decorated public accessor the body is visited in place and not rebuilt.
  if (std::ranges::none_of(c.body, lowered_here)) {
    visit_mut_class_members(c.body);
    return;
  }
  compat::es2022::AccessorExpansion expansion(c);
  ast::Vec<ast::ClassMember> out;
  for (ast::ClassMember& m : c.body) {
    if (!lowered_here(m)) {
      visit_mut_class_member(m);
      out.push_back(std::move(m));
      continue;
    }
    ast::AutoAccessor& a = m.as_auto_accessor();
    visit_mut_auto_accessor(a);
    if (a.is_abstract) {
      decorate_member(a.decorators, a.key.as_public(), a.is_static, void_zero());
      out.push_back(std::move(m));
      continue;
    }
    // The decorators and the static flag are taken before `expand` rewrites the accessor, so the
    // generated members do not carry the decorators along.
    ast::Vec<ast::Decorator> decorators = std::move(a.decorators);
    a.decorators = {};
    // The class converts the key once, in the getter's place; the call
    // after the class reads the temporary.
    std::optional<ast::Ident> temp;
    ast::Expr key;
    if (compat::es2022::needs_key_temp(a)) {
      temp = private_ident("_key", a.key.as_public().as_computed().span);
      lists_.vars.push_back(declarator(*temp));
      key = ast::Expr(*temp);
    } else {
      key = member_key_expr(a.key.as_public());
    }
    bool is_static = a.is_static;
    expansion.expand(a, out, temp ? &*temp : nullptr);
    decorate_member_at(decorators, std::move(key), is_static, b::expr_lit(b::lit_null()));
  }
  c.body = std::move(out);
}

void LegacyDecorators::visit_mut_class_method(ast::ClassMethod& m) {
  ast::VisitMut::visit_mut_class_method(m);
  // In TypeScript's decorate helper, `null` asks for the member's existing descriptor to be looked
  // up. Fields pass `void 0`, as they have none on the prototype.
  if (class_name_ && !m.function->decorators.empty())
    decorate_member(m.function->decorators, m.key, m.is_static, b::expr_lit(b::lit_null()));
}

void LegacyDecorators::visit_mut_class_prop(ast::ClassProp& p) {
  ast::VisitMut::visit_mut_class_prop(p);
  if (class_name_ && !p.decorators.empty())
    decorate_member(p.decorators, p.key, p.is_static, void_zero());
}

}  // namespace quarn::transforms::proposal::dec
