// The 2018-09 decorators: a decorated class becomes a `_decorate` call that
// receives the class decorators, a factory declaring a bare copy of the class
// (only its constructor, which calls `_initialize`) and the superclass; the
// factory returns the class with one descriptor per method, accessor and
// field, which carry the member decorators, keys and implementations.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "nodes.h"
#include "passes.h"
#include "quarn/common/internal_error.h"
#include "quarn/ecma/compat/es2022/auto_accessors.h"
#include "quarn/ecma/transforms/classes/super_field.h"
#include "quarn/ecma/transforms/proposal/decorators.h"
#include "quarn/ecma/utils/alias.h"
#include "quarn/ecma/utils/constructor.h"

namespace quarn::transforms::proposal::dec {

namespace {

// Rewrites decorated classes bottom-up: the visitors walk a node's children first, then hand the
// class to `decorate_class`, which takes it apart and builds the call. `member_descriptor` turns
// each member other than the constructor into an object, built with `key_value` and `object`. The
// module-item visitor also splits named default exports in two and sets `in_strict_`, which
// `decorate_class` reads when it builds the factory. Nodes are moved rather than copied, so names
// and spans have to be taken before their old owner is overwritten.
ast::PropOrSpread key_value(std::string_view key, ast::Expr value) {
  return b::prop_or_spread_prop(ast::Box<ast::Prop>(
      b::prop_key_value(b::prop_name_ident(Atom(key)), boxed(std::move(value)))));
}

ast::Expr object(ast::Vec<ast::PropOrSpread> props, Span span = Span()) {
  return b::expr_object({.span = span, .props = std::move(props)});
}

// The kind of a member this form has no descriptor for, and its name where it
// has one, so the message says which member it is.
std::string member_rendering(const ast::ClassMember& m) {
  switch (m.kind()) {
    case ast::ClassMember::Kind::PrivateProp:
      return "PrivateProp #" + m.as_private_prop().key.name.to_string();
    case ast::ClassMember::Kind::Empty:
      return "Empty";
    case ast::ClassMember::Kind::StaticBlock:
      return "StaticBlock";
    case ast::ClassMember::Kind::AutoAccessor:
      return "AutoAccessor " + compat::es2022::auto_accessor_name(m.as_auto_accessor());
    default:
      return "Unknown";
  }
}

class Decorators2018 : public ast::VisitMut {
 public:
  // The walk comes first, so decorated classes nested in this one are already calls when its
  // members are moved into descriptors.
  void visit_mut_decl(ast::Decl& d) override {
    ast::VisitMut::visit_mut_decl(d);
    ast::ClassDecl* c = d.get_class();
    // A `declare` class has no value at run time, so there is nothing to decorate.
    if (!c || c->declare || !contains_decorator(*c->class_)) return;
    // The new declaration is complete before the assignment destroys the old one, so the reference
    // to `c->ident` holds throughout the call.
    d = let_decl(c->ident, std::move(c->class_));
  }

  void visit_mut_expr(ast::Expr& e) override {
    ast::VisitMut::visit_mut_expr(e);
    ast::ClassExpr* c = e.get_class();
    if (!c || !contains_decorator(*c->class_)) return;
    // An anonymous class still needs a name, because the factory declares it and then returns it
    // under `F`.
    ast::Ident name = c->ident ? *c->ident : b::ident("_class");
    e = decorate_class(name, std::move(c->class_));
  }

  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override {
    bool any = false;
    for (const ast::ModuleItem& item : items) any = any || contains_decorator(item);
    // Returning before `in_strict_` is changed leaves nothing to restore, and a module without
    // decorators is not walked at all.
    if (!any) return;
    // Module code is strict by definition, so factories built during this loop need no directive
    // of their own.
    bool saved = std::exchange(in_strict_, true);
    ast::Vec<ast::ModuleItem> out;
    for (ast::ModuleItem& item : items) {
      if (!contains_decorator(item)) {
        out.push_back(std::move(item));
        continue;
      }
      if (ast::ModuleDecl* decl = item.get_module_decl()) {
        if (ast::ExportDefaultDecl* ed = decl->get_export_default_decl()) {
          // A named default class also binds its name in the module, which an exported expression
          // would not do. It therefore becomes two items, `let C = ...` and `export { C as default
          // }`.
          if (ast::ClassExpr* c = ed->decl.get_class(); c && c->ident) {
            ast::Ident name = *c->ident;
            // Only the contents are walked here, since `let_decl` below converts the class itself.
            ast::VisitMut::visit_mut_class(*c->class_);
            out.push_back(b::module_item_stmt(b::stmt_decl(let_decl(name, std::move(c->class_)))));
            out.push_back(export_as_default(name));
            continue;
          }
        }
        if (ast::ExportDefaultExpr* ee = decl->get_export_default_expr()) {
          if (ast::ClassExpr* c = ee->expr->get_class(); c && c->ident) {
            ast::Ident name = *c->ident;
            // Walking the expression through `visit_mut_expr` would turn the class into a call
            // before its name could be bound in the module.
            ast::VisitMut::visit_mut_class(*c->class_);
            out.push_back(b::module_item_stmt(b::stmt_decl(let_decl(name, std::move(c->class_)))));
            out.push_back(export_as_default(name));
            continue;
          }
        }
        // Takes the remaining forms: `export class C` is converted by `visit_mut_decl` during the
        // walk, and an unnamed default class by the code after that walk.
        visit_mut_module_decl(*decl);
        out.push_back(std::move(item));
        continue;
      }
      visit_mut_stmt(item.as_stmt());
      out.push_back(std::move(item));
    }
    items = std::move(out);
    in_strict_ = saved;
  }

  void visit_mut_module_decl(ast::ModuleDecl& d) override {
    ast::VisitMut::visit_mut_module_decl(d);
    ast::ExportDefaultDecl* ed = d.get_export_default_decl();
    if (!ed) return;
    ast::ClassExpr* c = ed->decl.get_class();
    if (!c) return;
    ast::Ident name = c->ident ? *c->ident : b::ident("_class");
    // `ed` points into `d`, so the span is copied before `d` is replaced.
    Span span = ed->span;
    d = b::module_decl_export_default_expr(boxed(decorate_class(name, std::move(c->class_))),
                                           {.span = span});
  }

  void visit_mut_ts_type(ast::TsType&) override {}

 private:
  // `let` keeps the block scope of the class declaration it replaces, and likewise forbids use of
  // the name before the declaration has run.
  ast::Decl let_decl(const ast::Ident& name, ast::Box<ast::Class> c) {
    ast::Ident binding = name;
    ast::Vec<ast::VarDeclarator> decls;
    decls.push_back(b::var_declarator(b::pat_ident(binding),
                                      {.init = boxed(decorate_class(name, std::move(c)))}));
    return b::decl_var(
        ast::Box<ast::VarDecl>(b::var_decl(ast::VarDeclKind::Let, {.decls = std::move(decls)})));
  }

  static ast::ModuleItem export_as_default(const ast::Ident& name) {
    ast::Vec<ast::ExportSpecifier> specs;
    specs.push_back(b::export_specifier_named(
        ast::ModuleExportName(name), {.exported = ast::ModuleExportName(b::ident("default"))}));
    return b::module_item_module_decl(
        b::module_decl_export_named({.specifiers = std::move(specs)}));
  }

  // Consumes the class and returns the whole call. For example, `@dec class C extends B { m() {}
  // }` becomes `_decorate([dec], function (_initialize, _super) { class C extends _super { ... }
  // return { F: C, d: [...] }; }, B)`, where the inner class holds just a constructor and `d`
  // holds the descriptor of `m`.
  ast::Expr decorate_class(const ast::Ident& name, ast::Box<ast::Class> c) {
    ast::Ident initialize = private_ident("_initialize");
    std::optional<ast::Ident> alias;
    std::optional<ast::Expr> super_expr;
    if (c->super_class) {
      // The alias is derived from the superclass expression, so this has to come before the
      // expression is moved out. The expression then appears once, as an argument of the call, and
      // the inner class extends the alias.
      alias = utils::alias_ident_for_expr(**c->super_class, "_super");
      super_expr = std::move(**c->super_class);
      c->super_class = boxed(ast::Expr(*alias));
    }
    ast::Expr init_call = call(ast::Expr(initialize), exprs(b::expr_this()));
    std::optional<ast::Constructor> ctor;
    ast::Vec<ast::ClassMember> rest;
    for (ast::ClassMember& m : c->body) {
      ast::Constructor* k = m.get_constructor();
      if (k && k->body && !ctor) {
        ctor = std::move(*k);
        continue;
      }
      rest.push_back(std::move(m));
    }
    if (ctor) {
      ast::Vec<ast::Box<ast::Expr>> calls;
      calls.push_back(boxed(std::move(init_call)));
      // In a derived class `this` does not exist until `super()` has returned, so
      // `_initialize(this)` has to follow it.
      utils::inject_after_super_call(*ctor, std::move(calls));
    } else {
      // The flag asks for the derived form of the constructor, and appending the call at the end
      // puts it behind everything that form already does.
      ctor = utils::make_default_constructor(alias.has_value());
      ctor->body->stmts.push_back(expr_stmt(std::move(init_call)));
    }
    std::vector<ast::Expr> descs;
    for (ast::ClassMember& m : rest)
      if (std::optional<ast::Expr> d = member_descriptor(name, m)) descs.push_back(std::move(*d));

    std::vector<ast::Expr> class_decs;
    for (ast::Decorator& d : c->decorators) class_decs.push_back(std::move(*d.expr));
    // Decorators and members have been moved out by now; emptying both lists leaves a class with
    // its name, its superclass and the one constructor added next.
    c->decorators = {};
    c->body = {};
    c->body.push_back(ast::ClassMember(std::move(*ctor)));

    std::vector<ast::Stmt> body;
    // Class bodies are strict, but the member functions now sit in plain objects outside the
    // class. The directive keeps them strict when the surrounding code is not known to be.
    if (!in_strict_) body.push_back(expr_stmt(str("use strict")));
    body.push_back(b::stmt_decl(b::decl_class(name, std::move(c))));
    ast::Vec<ast::PropOrSpread> result;
    result.push_back(key_value("F", ast::Expr(name)));
    result.push_back(key_value("d", array(std::move(descs))));
    body.push_back(b::stmt_return({.arg = boxed(object(std::move(result)))}));
    ast::Vec<ast::Param> params;
    params.push_back(b::param(b::pat_ident(initialize)));
    // This parameter and the third argument added at the end depend on the same condition, so the
    // two lists stay in step.
    if (alias) params.push_back(b::param(b::pat_ident(*alias)));
    ast::Vec<ast::Stmt> stmts;
    for (ast::Stmt& s : body) stmts.push_back(std::move(s));
    ast::Expr factory = b::expr_fn(ast::Box<ast::Function>(b::function(
        {.params = std::move(params), .body = b::block_stmt({.stmts = std::move(stmts)})})));

    // Asks for the runtime helper that the call built below refers to.
    helpers::request_helper_decorate();
    std::vector<ast::Expr> args = exprs(array(std::move(class_decs)), std::move(factory));
    if (super_expr) args.push_back(std::move(*super_expr));
    return call(helper("decorate"), std::move(args));
  }

  // Takes the member's parts and builds its descriptor. An empty result means the member leaves no
  // trace in the output, while a kind with no descriptor stops with an internal error.
  std::optional<ast::Expr> member_descriptor(const ast::Ident& class_name, ast::ClassMember& m) {
    switch (m.kind()) {
      case ast::ClassMember::Kind::Method: {
        ast::ClassMethod& method = m.as_method();
        // A function gets a name only if its key is an identifier or a string that could be one:
        // `m` and `'m'` do, `'a-b'` and computed keys do not. A function expression binds its own
        // name inside its body, so a plain identifier could hide an outer variable that the body
        // uses.
        std::optional<ast::Ident> fn_name;
        if (const ast::IdentName* id = method.key.get_ident())
          fn_name = private_ident(id->sym.str(), id->span);
        else if (const ast::Str* s = method.key.get_str();
                 s && utils::is_valid_ident_str(s->value.str()))
          fn_name = private_ident(s->value.str(), s->span);
        ast::Expr key;
        if (const ast::IdentName* id = method.key.get_ident())
          key = str(id->sym.str(), id->span);
        else
          key = utils::prop_name_to_value_expr(ast::clone(method.key));
        // `super` is not allowed in an ordinary function expression, so its uses have to be
        // rewritten before the method body leaves the class.
        rewrite_super(class_name, method.is_static, key, *method.function);
        return function_descriptor(method.kind, method.is_static, std::move(key), fn_name,
                                   method.function);
      }
      case ast::ClassMember::Kind::PrivateMethod: {
        ast::PrivateMethod& method = m.as_private_method();
        std::string name = method.key.name.to_string();
        // For `#p` the function is named `_p` and the key is the string "p", as the hash is not
        // part of the stored name.
        std::optional<ast::Ident> fn_name = private_ident("_" + name, method.key.span);
        ast::Expr key = str(name, method.key.span);
        classes::SuperAccessRewriter r;
        r.class_name = class_name;
        r.is_static = method.is_static;
        ast::visit_mut_with(*method.function, r);
        return function_descriptor(method.kind, method.is_static, std::move(key), fn_name,
                                   method.function);
      }
      case ast::ClassMember::Kind::ClassProp: {
        ast::ClassProp& p = m.as_class_prop();
        ast::Expr key;
        if (const ast::IdentName* id = p.key.get_ident())
          key = str(id->sym.str(), id->span);
        else
          key = utils::prop_name_to_expr(std::move(p.key));
        // The initializer is wrapped in a method so that it runs when the field is set up, not
        // when the descriptor is created. `x = 1` gives `value() { return 1; }`, while a bare `x`
        // gives `value: void 0`.
        ast::PropOrSpread value = [&] {
          if (!p.value) return key_value("value", void_zero());
          ast::Vec<ast::Stmt> ret;
          ret.push_back(b::stmt_return({.arg = std::move(p.value)}));
          return b::prop_or_spread_prop(ast::Box<ast::Prop>(b::prop_method(
              b::prop_name_ident("value"),
              ast::Box<ast::Function>(
                  b::function({.body = b::block_stmt({.stmts = std::move(ret)})})))));
        }();
        ast::Vec<ast::PropOrSpread> props;
        props.push_back(key_value("kind", str("field")));
        // Optional entries are left out instead of being written as false or as an empty list;
        // methods and accessors follow the same rule.
        if (p.is_static)
          props.push_back(key_value("static", b::expr_lit(b::lit_bool({.value = true}))));
        if (!p.decorators.empty())
          props.push_back(key_value("decorators", decorator_list(p.decorators)));
        props.push_back(key_value("key", std::move(key)));
        props.push_back(std::move(value));
        return object(std::move(props), p.span);
      }
      // An index signature exists only for the type checker and has no counterpart at run time.
      case ast::ClassMember::Kind::TsIndexSignature:
        return std::nullopt;
      case ast::ClassMember::Kind::Constructor:
        internal_error("internal error: entered unreachable code: multiple constructor?");
      default:
        internal_error("not implemented: ClassMember::" + member_rendering(m));
    }
  }

  static void rewrite_super(const ast::Ident& class_name, bool is_static, ast::Expr& key,
                            ast::Function& f) {
    classes::SuperAccessRewriter r;
    r.class_name = class_name;
    // In a static member `super` means the superclass itself, in an instance member its prototype,
    // so the rewriter has to know which one it is in.
    r.is_static = is_static;
    ast::visit_mut_with(key, r);
    ast::visit_mut_with(f, r);
  }

  // Moves the expressions out and clears the list, so the function or field carries no decorators
  // afterwards.
  static ast::Expr decorator_list(ast::Vec<ast::Decorator>& decorators) {
    std::vector<ast::Expr> list;
    for (ast::Decorator& d : decorators) list.push_back(std::move(*d.expr));
    decorators = {};
    return array(std::move(list));
  }

  static ast::Expr function_descriptor(ast::MethodKind kind, bool is_static, ast::Expr key,
                                       const std::optional<ast::Ident>& fn_name,
                                       ast::Box<ast::Function>& function) {
    const char* kind_name = kind == ast::MethodKind::Method   ? "method"
                            : kind == ast::MethodKind::Getter ? "get"
                                                              : "set";
    ast::Vec<ast::PropOrSpread> props;
    props.push_back(key_value("kind", str(kind_name)));
    if (is_static) props.push_back(key_value("static", b::expr_lit(b::lit_bool({.value = true}))));
    // This must run before the function is moved into the `value` entry below, because the
    // decorators are stored on the function.
    ast::Expr decorators = decorator_list(function->decorators);
    if (!decorators.as_array().elems.empty())
      props.push_back(key_value("decorators", std::move(decorators)));
    props.push_back(key_value("key", std::move(key)));
    ast::Option<ast::Ident> ident;
    if (fn_name) ident = *fn_name;
    props.push_back(
        key_value("value", b::expr_fn(std::move(function), {.ident = std::move(ident)})));
    return object(std::move(props));
  }

  // True while the items of a module are walked and restored afterwards. It stays false for a
  // script, whose factories therefore begin with their own "use strict".
  bool in_strict_ = false;
};

}  // namespace

std::unique_ptr<ast::VisitMut> make_2018_09() {
  return std::make_unique<Decorators2018>();
}

}  // namespace quarn::transforms::proposal::dec
