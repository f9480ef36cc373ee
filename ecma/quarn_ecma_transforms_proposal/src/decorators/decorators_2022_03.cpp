// The 2022-03 decorators: every decorated element becomes a descriptor of
// one `_apply_decs_2203_r` call in a static block at the head of its class;
// fields, accessors and private methods get initialiser variables from it.
// Auto-accessors become a private storage field with a getter and a setter.
// A decorated class declaration is renamed to a new binding that receives the
// decorated class; with static members it is nested in an anonymous class
// over `_identity`, whose instance is the decorated class.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nodes.h"
#include "passes.h"
#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/utils/alias.h"
#include "quarn/ecma/utils/constructor.h"
#include "quarn/ecma/utils/ident_visitors.h"

namespace quarn::transforms::proposal::dec {

namespace {

// One decorated element: its descriptor and the variables that receive its
// initialiser (and a private accessor's getter and setter).
struct Element {
  // Static and instance elements go into separate groups of the descriptor array, static first, so
  // emit_decorator_application reads this flag when it orders the descriptors.
  bool is_static;
  // True for plain public and private fields, which are applied after methods. An auto-accessor
  // leaves it false and is ordered with the methods, although it also has an initialiser.
  bool is_field;
  ast::Expr desc;
  // Filled by array destructuring, so the order is fixed: a private accessor lists its
  // initialiser, then its getter, then its setter. A public method leaves this empty.
  std::vector<ast::Ident> targets;
};

// What has been collected for the class being rewritten. Members add to it as they are visited,
// and emit_decorator_application turns it into the helper call. A nested class or statement list
// swaps in an empty state through ScopedAssign, so its elements cannot end up in the outer class's
// call.
struct ClassState {
  std::vector<Element> elements;
  // Set once a decorated instance method or accessor is seen. It stays set after the helper call
  // is built, and visit_mut_class resets it at its end.
  std::optional<ast::Ident> init_proto;
  // The static counterpart, set by a decorated static method or accessor. Its call follows the
  // helper call in the same static block, so it runs before the static fields.
  std::optional<ast::Ident> init_static;
  std::vector<ast::Stmt> class_static_stmts;
  // The two variables that receive the class result, in this order: the binding for the decorated
  // class, then the function that runs the class initialisers. Empty when the class itself has no
  // decorators.
  std::vector<ast::Ident> class_targets;
  std::vector<ast::Expr> class_decorator_args;
  // Holds the evaluated superclass when the class itself is decorated, so that the helper can
  // receive it without evaluating the `extends` expression twice.
  std::optional<ast::Ident> super_alias;
  // Goes up by one for each auto-accessor of the class and ends its storage name, so two accessors
  // whose names give the same stem still get different private fields.
  uint32_t private_storage_counter = 0;
};

ast::Expr this_expr() {
  return b::expr_this();
}

ast::Expr this_private(Atom name) {
  return b::expr_member(boxed(this_expr()), b::member_prop_private_name(name));
}

ast::BlockStmt block(std::vector<ast::Stmt> stmts) {
  ast::Vec<ast::Stmt> list;
  for (ast::Stmt& s : stmts) list.push_back(std::move(s));
  return b::block_stmt({.stmts = std::move(list)});
}

ast::Stmt return_stmt(ast::Expr e) {
  return b::stmt_return({.arg = boxed(std::move(e))});
}

ast::Box<ast::Function> function(std::vector<ast::Pat> params, std::vector<ast::Stmt> body) {
  ast::Vec<ast::Param> list;
  for (ast::Pat& p : params) list.push_back(b::param(std::move(p)));
  return ast::Box<ast::Function>(
      b::function({.params = std::move(list), .body = block(std::move(body))}));
}

ast::Expr fn_expr(ast::Box<ast::Function> f) {
  return b::expr_fn(std::move(f));
}

// The "_init_x" / "_call_x" form of an element's name.
std::string prefixed(std::string_view prefix, std::string_view name) {
  return "_" + std::string(prefix) + "_" + std::string(name);
}

// Chooses the output form of a decorated class declaration: true leads to identity_form. A static
// block counts even if it is empty, while constructors and empty members do not count.
bool has_static_member(const ast::Vec<ast::ClassMember>& body) {
  for (const ast::ClassMember& m : body) {
    switch (m.kind()) {
      case ast::ClassMember::Kind::Method:
        if (m.as_method().is_static) return true;
        break;
      case ast::ClassMember::Kind::PrivateMethod:
        if (m.as_private_method().is_static) return true;
        break;
      case ast::ClassMember::Kind::ClassProp:
        if (m.as_class_prop().is_static) return true;
        break;
      case ast::ClassMember::Kind::PrivateProp:
        if (m.as_private_prop().is_static) return true;
        break;
      case ast::ClassMember::Kind::AutoAccessor:
        if (m.as_auto_accessor().is_static) return true;
        break;
      case ast::ClassMember::Kind::StaticBlock:
        return true;
      default:
        break;
    }
  }
  return false;
}

template <class Node>
void replace_ident(Node& n, const ast::Ident& from, const ast::Ident& to) {
  utils::IdentReplacer r(ast::to_id(from), to);
  ast::visit_mut_with(n, r);
}

// Moves the declarators out and clears the caller's list, so the next flush starts empty instead
// of emitting moved-from declarators again.
ast::Stmt let_or_var(ast::VarDeclKind kind, std::vector<ast::VarDeclarator>& decls) {
  ast::Vec<ast::VarDeclarator> list;
  for (ast::VarDeclarator& d : decls) list.push_back(std::move(d));
  decls.clear();
  return var_stmt(kind, std::move(list));
}

// Counts the leading string literal statements, such as "use strict". Hoisted variables go after
// them, because a directive that follows another statement is an ordinary expression. For `"use
// strict"; f();` the result is 1, and for an empty list it is 0.
template <class Item>
std::size_t directive_count(const ast::Vec<Item>& items) {
  std::size_t n = 0;
  for (const Item& item : items) {
    const ast::Stmt* s = nullptr;
    if constexpr (std::is_same_v<Item, ast::Stmt>)
      s = &item;
    else
      s = item.get_stmt();
    if (!s || !s->is_expr()) break;
    const ast::Expr& e = *s->as_expr().expr;
    if (!e.is_lit() || !e.as_lit().is_str()) break;
    ++n;
  }
  return n;
}

// Walks the tree and rewrites classes as it meets them. Work that must happen outside a class is
// parked in the hoisting lists, and the nearest enclosing statement or module item list places it.
// Inside a class, members are visited first and fill state_, then visit_mut_class builds the
// helper call from it. References to renamed classes are fixed in one pass at the very end.
class Decorators2203 : public ast::VisitMut {
 public:
  void visit_mut_program(ast::Program& p) override {
    if (p.is_module()) {
      visit_mut_module_items(p.as_module().body);
      return;
    }
    ast::Vec<ast::Stmt>& body = p.as_script().body;
    visit_mut_stmts(body);
    // Scripts have no module item list at the end of which the renames of
    // decorated classes apply: they apply at the end of the script.
    if (!class_renames_.empty()) {
      utils::IdRenamer renamer(class_renames_);
      for (ast::Stmt& s : body) ast::visit_mut_with(s, renamer);
    }
  }

  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override {
    // The lists are swapped for empty ones and restored on exit, so what is hoisted here lands in
    // this item list.
    ScopedAssign vars(hoisted_vars_, {});
    ScopedAssign lets(hoisted_lets_, {});
    ScopedAssign pre(pre_class_exprs_, {});
    ScopedAssign exports(added_exports_, {});
    // Slot i holds what must stand before item i, and the extra last slot what follows the final
    // item. Filling slots instead of inserting at once keeps the indices valid during the loop.
    std::vector<std::vector<ast::ModuleItem>> queued(items.size() + 1);
    for (std::size_t i = 0; i < items.size(); ++i) {
      visit_mut_module_item(items[i]);
      // The item has just been visited, so the decorator and key expressions it hoisted land
      // directly before it and run just ahead of the class.
      queue_before(queued[i], [](ast::Stmt s) { return b::module_item_stmt(std::move(s)); });
    }
    if (!hoisted_vars_.empty()) {
      std::size_t at = directive_count(items);
      auto& q = queued[at];
      // Put at the front of the slot, ahead of a `let` or assignment already queued there, since
      // those assignments write to these variables.
      q.insert(q.begin(), b::module_item_stmt(let_or_var(ast::VarDeclKind::Var, hoisted_vars_)));
    }
    if (!added_exports_.empty()) {
      ast::Vec<ast::ExportSpecifier> specs;
      for (ast::ExportSpecifier& s : added_exports_) specs.push_back(std::move(s));
      added_exports_.clear();
      queued.back().push_back(b::module_item_module_decl(
          b::module_decl_export_named({.specifiers = std::move(specs)})));
    }
    ast::Vec<ast::ModuleItem> out;
    for (std::size_t i = 0; i <= items.size(); ++i) {
      for (ast::ModuleItem& q : queued[i]) out.push_back(std::move(q));
      if (i < items.size()) out.push_back(std::move(items[i]));
    }
    items = std::move(out);
    if (!class_renames_.empty()) {
      // Runs after the whole list is rebuilt, so that references before the class, inside other
      // functions and in the added export list are covered too.
      utils::IdRenamer renamer(class_renames_);
      for (ast::ModuleItem& item : items) ast::visit_mut_with(item, renamer);
    }
  }

  // An exported decorated class cannot stay inside its export, because its rewrite may be an
  // expression statement and needs a separate binding. It becomes a plain statement, and the name
  // is exported from a list at the end of the module. Both branches return early since the rewrite
  // has already visited the class.
  void visit_mut_module_item(ast::ModuleItem& item) override {
    if (ast::ModuleDecl* decl = item.get_module_decl()) {
      if (ast::ExportDecl* e = decl->get_export_decl()) {
        if (ast::ClassDecl* c = e->decl.get_class(); c && !c->class_->decorators.empty()) {
          // Copied before the rewrite, which can change the declaration's identifier to the
          // preserved name. The export has to keep the original one so that the final rename
          // reaches it.
          ast::Ident name = c->ident;
          item = b::module_item_stmt(rewrite_decorated_class_decl(*c));
          added_exports_.push_back(
              b::export_specifier_named(ast::ModuleExportName(std::move(name))));
          return;
        }
      }
      if (ast::ExportDefaultDecl* e = decl->get_export_default_decl()) {
        if (ast::ClassExpr* c = e->decl.get_class(); c && !c->class_->decorators.empty()) {
          // The rewrite needs a name for its binding, so an anonymous default class gets one here.
          // The export below still publishes it as `default`.
          if (!c->ident) c->ident = private_ident("_default");
          ast::ClassDecl d = b::class_decl(*c->ident, std::move(c->class_));
          ast::Ident name = d.ident;
          item = b::module_item_stmt(rewrite_decorated_class_decl(d));
          added_exports_.push_back(
              b::export_specifier_named(ast::ModuleExportName(std::move(name)),
                                        {.exported = ast::ModuleExportName(b::ident("default"))}));
          return;
        }
      }
    }
    ast::VisitMut::visit_mut_module_item(item);
  }

  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override {
    // A function body inside a class member is visited while that class is still collecting, so
    // its statements get an empty state.
    ScopedAssign state(state_, {});
    // Temporaries are declared in the nearest statement list. A decorated class inside a function
    // therefore gets new ones on each call of that function.
    ScopedAssign vars(hoisted_vars_, {});
    ScopedAssign lets(hoisted_lets_, {});
    ScopedAssign pre(pre_class_exprs_, {});
    std::vector<std::vector<ast::Stmt>> queued(stmts.size() + 1);
    for (std::size_t i = 0; i < stmts.size(); ++i) {
      visit_mut_stmt(stmts[i]);
      queue_before(queued[i], [](ast::Stmt s) { return s; });
    }
    if (!hoisted_vars_.empty()) {
      // The same placement as for module items: after the directives, before everything else
      // queued in that slot.
      auto& q = queued[directive_count(stmts)];
      q.insert(q.begin(), let_or_var(ast::VarDeclKind::Var, hoisted_vars_));
    }
    ast::Vec<ast::Stmt> out;
    for (std::size_t i = 0; i <= stmts.size(); ++i) {
      for (ast::Stmt& q : queued[i]) out.push_back(std::move(q));
      if (i < stmts.size()) out.push_back(std::move(stmts[i]));
    }
    stmts = std::move(out);
  }

  void visit_mut_stmt(ast::Stmt& s) override {
    if (ast::Decl* d = s.get_decl()) {
      if (ast::ClassDecl* c = d->get_class(); c && !c->class_->decorators.empty()) {
        s = rewrite_decorated_class_decl(*c);
        return;
      }
    }
    ast::VisitMut::visit_mut_stmt(s);
  }

  // An anonymous decorated class bound to a name is named by it (what its
  // decorators' context reports), as `const A = class {}` names the class;
  // an assignment to a name does the same (visit_mut_expr).
  void visit_mut_var_declarator(ast::VarDeclarator& d) override {
    // The name has to be set before the default visit below, which reaches the class through
    // visit_mut_expr and rewrites it there. For `const A = @dec class {}` the rewrite then sees a
    // class named A and uses `_A` as its binding.
    if (d.name.is_ident() && d.init)
      if (ast::ClassExpr* c = (*d.init)->get_class();
          c && !c->ident && !c->class_->decorators.empty())
        c->ident = private_ident(d.name.as_ident().id.sym.str());
    ast::VisitMut::visit_mut_var_declarator(d);
  }

  void visit_mut_expr(ast::Expr& e) override {
    if (e.is_assign() && e.as_assign().op == ast::AssignOp::Assign &&
        e.as_assign().left.is_simple() && e.as_assign().left.as_simple().is_ident())
      if (ast::ClassExpr* c = e.as_assign().right->get_class();
          c && !c->ident && !c->class_->decorators.empty())
        c->ident = private_ident(e.as_assign().left.as_simple().as_ident().id.sym.str());
    // The rewrite visits the members and superclass itself, so the default visit is skipped. It
    // also empties the decorator list, so the class is not taken as decorated a second time.
    if (ast::ClassExpr* c = e.get_class(); c && !c->class_->decorators.empty()) {
      rewrite_decorated_class_expr(e);
      return;
    }
    ast::VisitMut::visit_mut_expr(e);
  }

  // A class without decorators of its own may stand inside a member of a
  // class being rewritten: it collects into a state of its own.
  void visit_mut_class_decl(ast::ClassDecl& n) override {
    ScopedAssign state(state_, {});
    ast::VisitMut::visit_mut_class_decl(n);
  }
  void visit_mut_class_expr(ast::ClassExpr& n) override {
    ScopedAssign state(state_, {});
    ast::VisitMut::visit_mut_class_expr(n);
  }

  // The class step shared by the declaration and expression forms. Members are visited first
  // because they fill state_. Then the prototype initialiser call is placed, and last the helper
  // call goes into a static block at index 0, ahead of static fields that need its results.
  void visit_mut_class(ast::Class& c) override {
    // Taken and cleared at once, so that a class nested in a constructor or in a member does not
    // place its own call in the outer class's fields.
    ast::Vec<ast::ClassMember>* pending = std::exchange(pending_members_, nullptr);
    ScopedAssign statics(state_.class_static_stmts, {});
    for (ast::Decorator& d : c.decorators) visit_mut_expr(*d.expr);
    visit_mut_class_members(c.body);
    if (c.super_class) visit_mut_expr(**c.super_class);
    // The call goes into the first instance field if there is one. Otherwise it goes into the
    // constructor, after `super()` in a derived class, because `this` cannot be used before that.
    if (state_.init_proto && !init_proto_in_first_field(c, pending)) {
      ast::Constructor& ctor = constructor_of(c);
      ast::Vec<ast::Box<ast::Expr>> calls;
      calls.push_back(boxed(call(ast::Expr(*state_.init_proto), exprs(this_expr()))));
      utils::inject_after_super_call(ctor, std::move(calls));
    }
    emit_decorator_application();
    if (!state_.class_static_stmts.empty()) {
      c.body.insert(0, b::class_member_static_block(block(std::move(state_.class_static_stmts))));
      state_.class_static_stmts.clear();
    }
    state_.init_proto.reset();
  }

  // Works in two passes after the hoisting. Methods and auto-accessors come first, and each
  // accessor is replaced in place by its storage field, getter and setter. Fields, constructors
  // and static blocks come second, over the resulting list. Source order inside the class stays as
  // it was.
  void visit_mut_class_members(ast::Vec<ast::ClassMember>& members) override {
    prepare_class_members(members);
    ast::Vec<ast::ClassMember> out;
    for (ast::ClassMember& m : members) {
      if (m.is_method() || m.is_private_method()) {
        visit_mut_class_member(m);
        out.push_back(std::move(m));
      } else if (m.is_auto_accessor()) {
        lower_auto_accessor(m.as_auto_accessor(), out);
      } else {
        out.push_back(std::move(m));
      }
    }
    for (ast::ClassMember& m : out) {
      if (m.is_method() || m.is_private_method() || m.is_auto_accessor()) continue;
      // A member without a position was built by this pass, such as an accessor's storage field.
      // The accessor's value was visited before it was moved there, so it must not be visited
      // again.
      if (ast::span_of(m).is_dummy()) continue;
      visit_mut_class_member(m);
    }
    members = std::move(out);
  }

  // The inner visit comes first, so the function copied into the descriptor by
  // decorate_private_method has its own nested classes rewritten already.
  void visit_mut_class_member(ast::ClassMember& m) override {
    ast::VisitMut::visit_mut_class_member(m);
    if (ast::PrivateMethod* pm = m.get_private_method(); pm && !pm->function->decorators.empty())
      decorate_private_method(*pm);
  }

  // For `@dec x = 1` the descriptor is `[dec, 0, "x"]` and the field becomes `x = _init_x(this,
  // 1)`. A static field uses 5 instead of 0. A `declare` field has no runtime form and is left
  // alone.
  void visit_mut_class_prop(ast::ClassProp& p) override {
    if (p.declare) return;
    ast::VisitMut::visit_mut_class_prop(p);
    if (p.decorators.empty()) return;
    ast::Expr dec = merged_decorators(p.decorators);
    auto [name, init] = element_name_and_init(p.key, "init");
    hoisted_vars_.push_back(declarator(init));
    wrap_initialiser(p.value, init);
    push_element(p.is_static,
                 array(exprs(std::move(dec), num(p.is_static ? 5 : 0), std::move(name))), {init},
                 true);
  }

  // Like a public field, with two more descriptor entries. Code outside the class body cannot name
  // `#x`, so the helper gets one function that reads it and one that writes it, each working on
  // its own `this`.
  void visit_mut_private_prop(ast::PrivateProp& p) override {
    ast::VisitMut::visit_mut_private_prop(p);
    if (p.decorators.empty()) return;
    ast::Expr dec = merged_decorators(p.decorators);
    ast::Ident init = private_ident(prefixed("init", p.key.name.str()));
    hoisted_vars_.push_back(declarator(init));
    wrap_initialiser(p.value, init);
    ast::Ident value = private_ident("value");
    std::vector<ast::Stmt> getter;
    getter.push_back(return_stmt(this_private(p.key.name)));
    std::vector<ast::Stmt> setter;
    setter.push_back(expr_stmt(assign_private(p.key.name, ast::Expr(value))));
    std::vector<ast::Pat> params;
    params.push_back(b::pat_ident(value));
    push_element(p.is_static,
                 array(exprs(std::move(dec), num(p.is_static ? 5 : 0), str(p.key.name.str()),
                             fn_expr(function({}, std::move(getter))),
                             fn_expr(function(std::move(params), std::move(setter))))),
                 {init}, true);
  }

  void visit_mut_class_method(ast::ClassMethod& m) override {
    // A method without a body is an overload signature or an abstract method and gives no element.
    if (!m.function->body) return;
    ast::VisitMut::visit_mut_class_method(m);
    if (m.function->decorators.empty()) return;
    ast::Expr dec = merged_decorators(m.function->decorators);
    // Just the name half of the pair is used, because a public method has no variable of its own
    // to receive a result. Its extra initialisers run through the shared `_initProto` or
    // `_initStatic`.
    ast::Expr name = element_name_and_init(m.key, "call").first;
    ensure_init(m.is_static);
    push_element(
        m.is_static,
        array(exprs(std::move(dec), num(kind_number(m.kind, m.is_static)), std::move(name))), {});
  }

  void visit_mut_ts_type(ast::TsType&) override {}

 private:
  // Flushes what the statement just visited has hoisted. The `let` goes first and the assignments
  // follow as one comma expression, in the order they were collected, which keeps the evaluation
  // order of decorators and computed keys.
  template <class Item, class Wrap>
  void queue_before(std::vector<Item>& q, Wrap wrap) {
    if (!hoisted_lets_.empty()) q.push_back(wrap(let_or_var(ast::VarDeclKind::Let, hoisted_lets_)));
    if (!pre_class_exprs_.empty()) {
      ast::Expr e = pre_class_exprs_.size() == 1 ? std::move(pre_class_exprs_[0])
                                                 : seq(std::move(pre_class_exprs_));
      pre_class_exprs_.clear();
      q.push_back(wrap(expr_stmt(std::move(e))));
    }
  }

  // Gives 2 for a method, 3 for a getter and 4 for a setter, plus 5 when static, so a static
  // getter is 8. Fields (0 or 5) and auto-accessors (1 or 6) follow the same step of 5 where their
  // descriptors are built.
  static double kind_number(ast::MethodKind k, bool is_static) {
    int n = k == ast::MethodKind::Method ? 2 : k == ast::MethodKind::Getter ? 3 : 4;
    return is_static ? n + 5 : n;
  }

  ast::Expr assign_private(Atom name, ast::Expr value) {
    return b::expr_assign(ast::AssignOp::Assign,
                          b::assign_target_simple(b::simple_assign_target_member(
                              boxed(this_expr()), b::member_prop_private_name(name))),
                          boxed(std::move(value)));
  }

  // Makes a decorator expression run once, before the class: `@dec(1)` leaves `_dec = dec(1)` in
  // front and returns `_dec`. Identifiers, arrows and function expressions are returned as they
  // are. A second call on a hoisted decorator therefore changes nothing, which the callers rely
  // on, since member decorators pass through here twice.
  ast::Expr hoist_decorator_expr(ast::Expr e) {
    if (e.is_ident() || e.is_arrow() || e.is_fn()) return e;
    ast::Ident dec = private_ident("_dec");
    hoisted_vars_.push_back(declarator(dec));
    pre_class_exprs_.push_back(assign(dec, std::move(e)));
    return ast::Expr(dec);
  }

  std::vector<ast::Expr> hoist_decorator_list(ast::Vec<ast::Decorator>& decorators) {
    std::vector<ast::Expr> out;
    for (ast::Decorator& d : decorators) out.push_back(hoist_decorator_expr(std::move(*d.expr)));
    // An emptied list is how later steps know that the decorators have been taken. It also keeps
    // them out of function copies made afterwards.
    decorators = {};
    return out;
  }

  // A single decorator stands bare in the descriptor and several become an array, so `@a @b x`
  // gives `[a, b]`. Callers check first that the list is not empty.
  ast::Expr merged_decorators(ast::Vec<ast::Decorator>& decorators) {
    std::vector<ast::Expr> list = hoist_decorator_list(decorators);
    if (list.size() == 1) return std::move(list[0]);
    return array(std::move(list));
  }

  // Turns `extends B` into an assignment to the alias inside the `extends` clause. The clause is
  // evaluated before static blocks run, so the alias is set when the helper call reads it.
  void alias_super_class(ast::Class& c) {
    if (!c.super_class) return;
    ast::Ident alias = utils::alias_ident_for_expr(**c.super_class, "_super");
    hoisted_vars_.push_back(declarator(alias));
    ast::Expr super_class = std::move(**c.super_class);
    **c.super_class = assign(alias, std::move(super_class));
    state_.super_alias = alias;
  }

  // Leaves plain names and computed identifiers alone. Other keys, such as `[f()]` or a string,
  // are evaluated once into a temporary before the class, and the key becomes `[_computedKey]`. A
  // second call finds an identifier and does nothing.
  void hoist_member_key(ast::PropName& key) {
    if (key.is_ident()) return;
    if (const ast::ComputedPropName* c = key.get_computed(); c && c->expr->is_ident()) return;
    ast::Ident temp = private_ident("_computedKey");
    hoisted_vars_.push_back(declarator(temp));
    pre_class_exprs_.push_back(assign(temp, utils::prop_name_to_value_expr(std::move(key))));
    key = b::prop_name_computed(boxed(ast::Expr(temp)));
  }

  // Hoists decorators and keys in one walk over the members, before the two visiting passes, so
  // their expressions are queued in source order. Method and field keys are hoisted even without
  // decorators, to keep their order relative to the hoisted ones. Running it twice is harmless, as
  // identity_form does, because the second run finds identifiers.
  void prepare_class_members(ast::Vec<ast::ClassMember>& members) {
    auto hoist = [&](ast::Vec<ast::Decorator>& decs) {
      for (ast::Decorator& d : decs) *d.expr = hoist_decorator_expr(std::move(*d.expr));
    };
    for (ast::ClassMember& m : members) {
      switch (m.kind()) {
        case ast::ClassMember::Kind::Method: {
          ast::ClassMethod& method = m.as_method();
          if (!method.function->body) break;
          hoist(method.function->decorators);
          hoist_member_key(method.key);
          break;
        }
        case ast::ClassMember::Kind::PrivateMethod:
          if (m.as_private_method().function->body)
            hoist(m.as_private_method().function->decorators);
          break;
        case ast::ClassMember::Kind::ClassProp:
          if (m.as_class_prop().declare) break;
          hoist(m.as_class_prop().decorators);
          hoist_member_key(m.as_class_prop().key);
          break;
        case ast::ClassMember::Kind::PrivateProp:
          hoist(m.as_private_prop().decorators);
          break;
        case ast::ClassMember::Kind::AutoAccessor:
          hoist(m.as_auto_accessor().decorators);
          break;
        default:
          break;
      }
    }
  }

  // Returns the name for the descriptor and a variable named after it. With the prefix "init", the
  // key `x` gives the string "x" and `_init_x`, while `[foo]` gives the expression `foo` and
  // `_init_foo`. Another key is hoisted first, so that the class and the descriptor share one
  // evaluated value.
  std::pair<ast::Expr, ast::Ident> element_name_and_init(ast::PropName& key, std::string_view p) {
    if (const ast::IdentName* id = key.get_ident())
      return {str(id->sym.str(), id->span), private_ident(prefixed(p, id->sym.str()), id->span)};
    if (const ast::ComputedPropName* c = key.get_computed(); c && c->expr->is_ident()) {
      const ast::Ident& id = c->expr->as_ident();
      return {ast::Expr(id), private_ident(prefixed(p, id.sym.str()))};
    }
    hoist_member_key(key);
    const ast::Ident& temp = key.as_computed().expr->as_ident();
    return {ast::Expr(temp), private_ident(prefixed(p, "computedKey"))};
  }

  // Created at most once per class and kind, however many elements ask for it. The variable is
  // declared later, when the helper call is built.
  void ensure_init(bool is_static) {
    std::optional<ast::Ident>& slot = is_static ? state_.init_static : state_.init_proto;
    if (!slot) slot = private_ident(is_static ? "_initStatic" : "_initProto");
  }

  void push_element(bool is_static, ast::Expr desc, std::vector<ast::Ident> targets,
                    bool is_field = false) {
    state_.elements.push_back({is_static, is_field, std::move(desc), std::move(targets)});
  }

  // A field without a value still gets the call, as `_init_x(this)`, since decorators can supply a
  // value where the source has none.
  static void wrap_initialiser(ast::Option<ast::Box<ast::Expr>>& value, const ast::Ident& init) {
    std::vector<ast::Expr> args = exprs(this_expr());
    if (value) args.push_back(std::move(**value));
    value = boxed(call(ast::Expr(init), std::move(args)));
  }

  // The original function moves into the descriptor as a copy, and the member becomes a small
  // forwarder. The copy and the kind number must both be taken before the member is changed below,
  // or the helper would receive the forwarder and the wrong kind.
  void decorate_private_method(ast::PrivateMethod& m) {
    ast::Expr dec = merged_decorators(m.function->decorators);
    ast::Ident target = private_ident(prefixed("call", m.key.name.str()));
    hoisted_vars_.push_back(declarator(target));
    ensure_init(m.is_static);
    ast::Expr copy = fn_expr(ast::clone(m.function));
    push_element(m.is_static,
                 array(exprs(std::move(dec), num(kind_number(m.kind, m.is_static)),
                             str(m.key.name.str()), std::move(copy))),
                 {target});
    ast::Function& f = *m.function;
    std::vector<ast::Stmt> body;
    switch (m.kind) {
      case ast::MethodKind::Method:
        // A private method cannot be reassigned, so `#m() {}` becomes `get #m() { return _call_m;
        // }`. A call `this.#m(1)` then reads the decorated function and still passes `this`. A
        // getter can be neither async nor a generator, so both flags are cleared.
        m.kind = ast::MethodKind::Getter;
        f.params = {};
        f.is_async = false;
        f.is_generator = false;
        body.push_back(return_stmt(ast::Expr(target)));
        break;
      case ast::MethodKind::Getter:
        body.push_back(return_stmt(call(ast::Expr(target), exprs(this_expr()))));
        break;
      case ast::MethodKind::Setter: {
        // The decorated function (the copy above) takes the parameter apart;
        // this forwarder passes the value on, whatever the pattern.
        ast::Ident value = private_ident("_v");
        ast::Vec<ast::Param> params;
        params.push_back(b::param(b::pat_ident(value)));
        f.params = std::move(params);
        body.push_back(return_stmt(call(ast::Expr(target), exprs(this_expr(), ast::Expr(value)))));
        break;
      }
    }
    f.body = block(std::move(body));
  }

  // Replaces one accessor by a private storage field, a getter and a setter, added to the output
  // in that order. Without decorators that is the whole result. With them, the stored value goes
  // through the initialiser, and a private accessor also routes its getter and setter through
  // variables.
  void lower_auto_accessor(ast::AutoAccessor& a, ast::Vec<ast::ClassMember>& out) {
    // Visited here because the value moves into the storage field, which the second pass over the
    // members skips.
    if (a.value) visit_mut_expr(**a.value);
    const ast::PrivateName* private_key = a.key.get_private();
    ast::Expr name;
    ast::Ident init;
    std::string stem;
    if (private_key) {
      name = str(private_key->name.str());
      init = private_ident(prefixed("init", private_key->name.str()));
      stem = "__" + private_key->name.to_string();
    } else {
      auto named = element_name_and_init(a.key.as_public(), "init");
      name = std::move(named.first);
      init = named.second;
      std::string text = init.sym.to_string();
      // The variable starts with `_init_`, so the first match is the prefix even for an accessor
      // named `init`. For `accessor x`, `_init_x` becomes `_private_x`, and the storage field of
      // the first accessor is `#___private_x_1`. For `accessor #x` it is `#__x_1`.
      if (auto at = text.find("init"); at != std::string::npos) text.replace(at, 4, "private");
      stem = "__" + text;
    }
    Atom storage(stem + "_" + std::to_string(++state_.private_storage_counter));
    ast::Option<ast::Box<ast::Expr>> value = std::move(a.value);
    ast::Ident v = private_ident("_v");
    std::vector<ast::Stmt> getter_body;
    getter_body.push_back(return_stmt(this_private(storage)));
    std::vector<ast::Stmt> setter_body;
    setter_body.push_back(expr_stmt(assign_private(storage, ast::Expr(v))));
    auto setter_params = [&] {
      std::vector<ast::Pat> p;
      p.push_back(b::pat_ident(v));
      return p;
    };
    ast::Box<ast::Function> getter = function({}, std::move(getter_body));
    ast::Box<ast::Function> setter = function(setter_params(), std::move(setter_body));
    if (!a.decorators.empty()) {
      // The prototype initialisers run before the first instance field in
      // class order, which may stand before this accessor: the class's end
      // places that call.
      std::vector<ast::Expr> args = exprs(this_expr());
      if (value) args.push_back(std::move(**value));
      value = boxed(call(ast::Expr(init), std::move(args)));
      ast::Expr dec = merged_decorators(a.decorators);
      hoisted_vars_.push_back(declarator(init));
      double kind = a.is_static ? 6 : 1;
      if (private_key) {
        // The helper receives copies of the functions that use the storage field, and the members
        // then call what it returns: `get #x() { return _get___x(this); }`. A public accessor does
        // not need this, because its property can be redefined on the class or prototype.
        ast::Ident get_var = private_ident("_get_" + stem);
        ast::Ident set_var = private_ident("_set_" + stem);
        hoisted_vars_.push_back(declarator(get_var));
        hoisted_vars_.push_back(declarator(set_var));
        push_element(a.is_static,
                     array(exprs(std::move(dec), num(kind), std::move(name),
                                 fn_expr(ast::clone(getter)), fn_expr(ast::clone(setter)))),
                     {init, get_var, set_var});
        std::vector<ast::Stmt> g;
        g.push_back(return_stmt(call(ast::Expr(get_var), exprs(this_expr()))));
        getter = function({}, std::move(g));
        std::vector<ast::Stmt> s;
        s.push_back(expr_stmt(call(ast::Expr(set_var), exprs(this_expr(), ast::Expr(v)))));
        setter = function(setter_params(), std::move(s));
      } else {
        push_element(a.is_static, array(exprs(std::move(dec), num(kind), std::move(name))), {init});
      }
      ensure_init(a.is_static);
    }
    // Stands where the accessor stood, so its initialiser keeps its place among the other fields.
    out.push_back(b::class_member_private_prop(
        b::private_name(storage), {.value = std::move(value), .is_static = a.is_static}));
    if (private_key) {
      out.push_back(b::class_member_private_method(
          *private_key, std::move(getter), ast::MethodKind::Getter, {.is_static = a.is_static}));
      out.push_back(b::class_member_private_method(
          *private_key, std::move(setter), ast::MethodKind::Setter, {.is_static = a.is_static}));
    } else {
      // Both members need the key. A computed one has been reduced to an identifier by now, so
      // using it twice does not evaluate the source expression twice.
      ast::PropName key = std::move(a.key.as_public());
      ast::PropName key_copy = ast::clone(key);
      out.push_back(b::class_member_method(std::move(key), std::move(getter),
                                           ast::MethodKind::Getter, {.is_static = a.is_static}));
      out.push_back(b::class_member_method(std::move(key_copy), std::move(setter),
                                           ast::MethodKind::Setter, {.is_static = a.is_static}));
    }
  }

  // The initialisers of methods run before any instance field is
  // initialised: with instance fields the call goes into the first one
  // (which also runs right after super() in a derived class).
  bool init_proto_in_first_field(ast::Class& c, ast::Vec<ast::ClassMember>* pending) {
    auto place = [&](ast::Vec<ast::ClassMember>& members) {
      for (ast::ClassMember& m : members) {
        ast::Option<ast::Box<ast::Expr>>* value = nullptr;
        if (ast::ClassProp* p = m.get_class_prop(); p && !p->is_static && !p->declare)
          value = &p->value;
        if (ast::PrivateProp* p = m.get_private_prop(); p && !p->is_static) value = &p->value;
        if (!value) continue;
        ast::Expr old = *value ? std::move(***value) : void_zero();
        *value = boxed(
            seq(exprs(call(ast::Expr(*state_.init_proto), exprs(this_expr())), std::move(old))));
        return true;
      }
      return false;
    };
    if (place(c.body)) return true;
    return pending && place(*pending);
  }

  // The first constructor with a body, made right after the last
  // constructor when there is none.
  ast::Constructor& constructor_of(ast::Class& c) {
    std::size_t insert_at = 0;
    for (std::size_t i = 0; i < c.body.size(); ++i) {
      if (ast::Constructor* ctor = c.body[i].get_constructor()) {
        if (ctor->body) return *ctor;
        insert_at = i + 1;
      }
    }
    ast::Constructor made = utils::make_default_constructor(c.super_class.has_value());
    c.body.insert(insert_at, ast::ClassMember(std::move(made)));
    return c.body[insert_at].as_constructor();
  }

  // Builds `({ e: [...], c: [...] } = _apply_decs_2203_r(this, [...], [...]))` and queues it for
  // the leading static block, where `this` is the class. A class with nothing decorated leaves at
  // once and gets no helper call.
  void emit_decorator_application() {
    ClassState& s = state_;
    if (s.elements.empty() && !s.init_proto && !s.init_static && s.class_decorator_args.empty())
      return;
    // Methods and accessors are decorated before fields, static ones first in
    // each group, as the proposal orders them; the initialisers come back in
    // the same order.
    std::vector<ast::Ident> e_targets;
    std::vector<ast::Expr> descs;
    // Descriptors and targets are gathered in the same walk, so their orders agree. With a
    // decorated field `x` followed by a static method `m`, the descriptors are `m`, `x` and the
    // targets are `_init_x`, `_initStatic`.
    for (bool fields : {false, true}) {
      for (bool statics : {true, false}) {
        for (Element& el : s.elements) {
          if (el.is_field != fields || el.is_static != statics) continue;
          descs.push_back(std::move(el.desc));
          for (ast::Ident& t : el.targets) e_targets.push_back(std::move(t));
        }
      }
    }
    s.elements.clear();
    // The shared initialisers follow the element targets, prototype before static. Since the
    // result is destructured by position, changing this order would put functions into the wrong
    // variables.
    if (s.init_proto) {
      hoisted_vars_.push_back(declarator(*s.init_proto));
      e_targets.push_back(*s.init_proto);
    }
    if (s.init_static) {
      hoisted_vars_.push_back(declarator(*s.init_static));
      e_targets.push_back(*s.init_static);
    }
    std::vector<ast::Expr> args =
        exprs(this_expr(), array(std::move(descs)), array(std::move(s.class_decorator_args)));
    s.class_decorator_args.clear();
    // Passed just for a class that has decorators itself, as those paths are the ones that create
    // the alias.
    if (s.super_alias) args.push_back(ast::Expr(*s.super_alias));
    auto array_pat = [](std::vector<ast::Ident>& ids) {
      ast::Vec<ast::Option<ast::Pat>> elems;
      for (ast::Ident& id : ids) elems.push_back(b::pat_ident(std::move(id)));
      ids.clear();
      return ast::Box<ast::Pat>(b::pat_array({.elems = std::move(elems)}));
    };
    ast::Vec<ast::ObjectPatProp> props;
    if (!e_targets.empty())
      props.push_back(b::object_pat_prop_key_value(b::prop_name_ident("e"), array_pat(e_targets)));
    if (!s.class_targets.empty())
      props.push_back(
          b::object_pat_prop_key_value(b::prop_name_ident("c"), array_pat(s.class_targets)));
    helpers::request_helper_apply_decs_2203_r();
    ast::Expr applied = call(helper("apply_decs_2203_r"), std::move(args));
    s.class_static_stmts.push_back(expr_stmt(b::expr_assign(
        ast::AssignOp::Assign,
        b::assign_target_pat(b::assign_target_pat_object({.props = std::move(props)})),
        boxed(std::move(applied)))));
    // Runs right after the assignment that fills the variable and before the static fields, which
    // come later in the class body.
    if (s.init_static) {
      ast::Ident init = std::move(*s.init_static);
      s.init_static.reset();
      s.class_static_stmts.push_back(expr_stmt(call(ast::Expr(init), exprs(this_expr()))));
    }
  }

  // Produces `(class A { ... }, _A)`. Evaluating the class runs its static block, which assigns
  // the decorated class to `_A`, and the comma expression then yields that value rather than the
  // undecorated class.
  void rewrite_decorated_class_expr(ast::Expr& e) {
    ast::ClassExpr& c = e.as_class();
    // A class expression can stand inside a member of another class being
    // rewritten: it collects into a state of its own.
    ScopedAssign state(state_, {});
    ast::Ident init_class = private_ident("_initClass");
    hoisted_vars_.push_back(declarator(init_class));
    ast::Ident binding =
        c.ident ? private_ident("_" + c.ident->sym.to_string()) : private_ident("_class");
    // Inside its own body the class name would mean the undecorated class, so references there are
    // moved to the variable that receives the decorated one.
    if (c.ident) replace_ident(c.class_->body, *c.ident, binding);
    state_.class_targets.push_back(binding);
    state_.class_targets.push_back(init_class);
    hoisted_vars_.push_back(declarator(binding));
    for (ast::Expr& d : hoist_decorator_list(c.class_->decorators))
      state_.class_decorator_args.push_back(std::move(d));
    alias_super_class(*c.class_);
    std::vector<ast::Stmt> init;
    init.push_back(expr_stmt(call(ast::Expr(init_class))));
    // Added as the last member, so the class initialisers run after the static fields and blocks.
    c.class_->body.push_back(b::class_member_static_block(block(std::move(init))));
    visit_mut_class(*c.class_);
    ast::Expr class_expr = std::move(e);
    e = seq(exprs(std::move(class_expr), ast::Expr(binding)));
  }

  // Sets up the binding, the rename and the class targets, then picks one of two forms. Without
  // static members the class stays a declaration, with its decoration in a leading static block
  // and `_initClass()` in a trailing one. With static members identity_form takes over.
  ast::Stmt rewrite_decorated_class_decl(ast::ClassDecl& decl) {
    ScopedAssign saved(state_, {});
    ast::Class& c = *decl.class_;
    std::vector<ast::Expr> decorators = hoist_decorator_list(c.decorators);
    ast::Ident init_class = private_ident("_initClass");
    hoisted_vars_.push_back(declarator(init_class));
    ast::Ident preserved = private_ident(decl.ident.sym.str(), decl.ident.span);
    ast::Ident binding = private_ident("_" + decl.ident.sym.to_string(), decl.ident.span);
    hoisted_lets_.push_back(declarator(binding));
    // Recorded now and applied at the end of the program, so references to the class in the source
    // lead to the decorated one. The declaration itself takes the preserved identifier, which this
    // rename must not match.
    class_renames_[ast::to_id(decl.ident)] = ast::to_id(binding);
    state_.class_targets.push_back(binding);
    state_.class_targets.push_back(init_class);
    for (ast::Expr& d : decorators) state_.class_decorator_args.push_back(std::move(d));
    alias_super_class(c);
    ast::Vec<ast::ClassMember> body = std::move(c.body);
    c.body = {};
    if (!has_static_member(body)) {
      // The constructors go back into the class alone, and the other members are visited
      // separately. Their elements collect in state_, which visit_mut_class then turns into the
      // helper call. An empty member fills each gap.
      for (ast::ClassMember& m : body) {
        if (m.is_constructor()) {
          c.body.push_back(std::move(m));
          m = b::class_member_empty();
        }
      }
      visit_mut_class_members(body);
      // Lets visit_mut_class find an instance field for the `_initProto` call although the fields
      // are not in the class yet. It clears the pointer on entry, so the pointer does not outlive
      // this local list.
      pending_members_ = &body;
      visit_mut_class(c);
      decl.ident = preserved;
      for (ast::ClassMember& m : body) c.body.push_back(std::move(m));
      std::vector<ast::Stmt> init;
      init.push_back(expr_stmt(call(ast::Expr(init_class))));
      c.body.push_back(b::class_member_static_block(block(std::move(init))));
      return b::stmt_decl(b::decl_class(decl.ident, std::move(decl.class_)));
    }
    return identity_form(decl, std::move(body), preserved, binding, init_class);
  }

  // Builds `new (class extends _identity { static { class A { ... } } constructor() { super(A),
  // ..., _initClass(); } })();`. The inner class is defined and decorated first. The instance made
  // by `new` is then the decorated class itself, so instance members of the outer class act as its
  // static private members.
  ast::Stmt identity_form(ast::ClassDecl& decl, ast::Vec<ast::ClassMember> body,
                          const ast::Ident& preserved, const ast::Ident& binding,
                          const ast::Ident& init_class) {
    ast::Class& outer = *decl.class_;
    prepare_class_members(body);
    // Static blocks run with the static fields in order: their statements
    // move into the next static field that has an initialiser (instance
    // fields run per instance, so they never receive them); what no field
    // receives runs in the outer constructor.
    std::vector<ast::Stmt> pending;
    for (ast::ClassMember& m : body) {
      if (ast::StaticBlock* sb = m.get_static_block()) {
        for (ast::Stmt& s : sb->body.stmts) pending.push_back(std::move(s));
        continue;
      }
      ast::Option<ast::Box<ast::Expr>>* value = nullptr;
      if (ast::ClassProp* p = m.get_class_prop(); p && p->is_static) value = &p->value;
      if (ast::PrivateProp* p = m.get_private_prop(); p && p->is_static) value = &p->value;
      // For `static { f(); } static x = 1;` the field becomes `static x = ((() => { f(); })(),
      // 1)`, so `f` still runs before `x` is set. A static field without an initialiser is passed
      // over, and the statements wait for the next one.
      if (!value || !*value || pending.empty()) continue;
      ast::Expr iife = run_now(std::move(pending));
      pending.clear();
      ast::Expr old = std::move(***value);
      *value = boxed(seq(exprs(std::move(iife), std::move(old))));
    }
    ast::Vec<ast::ClassMember> kept;
    for (ast::ClassMember& m : body)
      if (!m.is_static_block() && !m.is_empty()) kept.push_back(std::move(m));
    for (ast::ClassMember& m : kept) {
      if (m.is_class_prop() || m.is_private_prop() || m.is_auto_accessor())
        replace_ident(m, decl.ident, binding);
    }
    ast::Box<ast::Class> inner_class(
        b::class_({.body = std::move(kept), .super_class = std::move(outer.super_class)}));
    outer.super_class = {};
    // Applies the decorators inside the inner class, with the elements and class targets collected
    // in the state the caller set up.
    visit_mut_class(*inner_class);
    ast::Vec<ast::ClassMember> outer_body;
    for (ast::ClassMember& m : inner_class->body) {
      bool moved = false;
      if (ast::PrivateMethod* pm = m.get_private_method(); pm && pm->is_static) {
        // Dropping the static flag is what moves the member: as an instance member of the outer
        // class it is installed on the object `super` returns, which is the decorated class.
        pm->is_static = false;
        moved = true;
      } else if (ast::PrivateProp* pp = m.get_private_prop(); pp && pp->is_static) {
        pp->is_static = false;
        moved = true;
      }
      if (moved) {
        outer_body.push_back(std::move(m));
        m = b::class_member_empty();
      }
    }
    // Only the inner declaration takes the preserved name: every other
    // reference names the decorated class, which is also where the static
    // private members end up (read through the inner class they would fail
    // whenever a class decorator replaces the class).
    std::vector<ast::Stmt> holder;
    holder.push_back(b::stmt_decl(b::decl_class(preserved, std::move(inner_class))));
    outer_body.insert(0, b::class_member_static_block(block(std::move(holder))));
    outer.body = std::move(outer_body);
    // Must come before the outer class gets its superclass below. The constructor is then made for
    // a base class and has no `super` call of its own; otherwise it would call `super` twice.
    ast::Constructor& ctor = constructor_of(outer);
    // Its super call passes the decorated class, not the constructor's own
    // arguments: the class lowering takes a constructor without a position
    // for a default one and would forward `arguments` instead.
    if (ctor.span.is_dummy()) ctor.span = outer.span;
    std::vector<ast::Expr> first;
    first.push_back(b::expr_call(b::callee_super(), {.args = [&] {
                                   ast::Vec<ast::ExprOrSpread> a;
                                   a.push_back(b::expr_or_spread(boxed(ast::Expr(decl.ident))));
                                   return a;
                                 }()}));
    if (!pending.empty()) first.push_back(run_now(std::move(pending)));
    first.push_back(call(ast::Expr(init_class)));
    // The order matters. `super` returns the decorated class, which installs the moved private
    // members on it. Then the leftover static block statements run, and `_initClass` comes last.
    ctor.body->stmts.insert(0, expr_stmt(seq(std::move(first))));
    helpers::request_helper_identity();
    outer.super_class = boxed(helper("identity"));
    return expr_stmt(b::expr_new(boxed(b::expr_class(std::move(decl.class_))),
                                 {.args = ast::Vec<ast::ExprOrSpread>()}));
  }

  // Wraps statements so that they can stand inside an expression. An arrow is used because it
  // keeps the surrounding `this`: the class in a static field, the decorated class in the outer
  // constructor.
  static ast::Expr run_now(std::vector<ast::Stmt> stmts) {
    ast::Expr arrow = b::expr_arrow(
        ast::Box<ast::BlockStmtOrExpr>(b::block_stmt_or_expr_block_stmt({.stmts = [&] {
          ast::Vec<ast::Stmt> l;
          for (ast::Stmt& s : stmts) l.push_back(std::move(s));
          return l;
        }()})));
    return call(std::move(arrow));
  }

  // Declared at the head of the nearest statement list, after its directives. These are
  // temporaries that the assignments before a class and the helper call write to.
  std::vector<ast::VarDeclarator> hoisted_vars_;
  // Bindings of decorated class declarations. They are flushed before the statement that holds the
  // class, so using one earlier throws, just as using a class before its declaration does.
  std::vector<ast::VarDeclarator> hoisted_lets_;
  ClassState state_;
  // Assignments that must run before the class being visited, in evaluation order.
  std::vector<ast::Expr> pre_class_exprs_;
  std::vector<ast::ExportSpecifier> added_exports_;
  // Collected at every depth and applied once, at the end of the module or script. It is not
  // cleared afterwards, so use a new instance for each program.
  utils::IdMap<ast::Id> class_renames_;
  // The members of a class declaration while its constructors alone go
  // through the class step.
  ast::Vec<ast::ClassMember>* pending_members_ = nullptr;
};

}  // namespace

std::unique_ptr<ast::VisitMut> make_2022_03() {
  return std::make_unique<Decorators2203>();
}

}  // namespace quarn::transforms::proposal::dec
