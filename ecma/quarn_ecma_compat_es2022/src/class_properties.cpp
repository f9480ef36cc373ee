// Lowers class fields, private members and static blocks out of classes.

#include "quarn/ecma/compat/es2022/class_properties.h"
#include "quarn/ecma/compat/es2022/auto_accessors.h"

#include <algorithm>
#include <unordered_set>

#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/compat/es2020/optional_chain.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/transforms/classes/super_field.h"
#include "quarn/ecma/utils/alias.h"
#include "quarn/ecma/utils/constructor.h"
#include "quarn/ecma/utils/default_class_name.h"
#include "quarn/ecma/utils/literal.h"

namespace quarn::compat::es2022 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

ast::ExprOrSpread arg(ast::Expr e) {
  return b::expr_or_spread(boxed(std::move(e)));
}

ast::Expr id_expr(const ast::Ident& i) {
  return ast::Expr(i);
}

ast::Expr helper_call(std::string_view name, ast::Vec<ast::ExprOrSpread> args, Span span = {}) {
  // `name` has to be one that `find_helper` knows, since the result is dereferenced at once. The
  // request is made here so that no caller can build a helper call without it.
  helpers::HelperId id = *helpers::find_helper(name);
  helpers::detail::request_helper(id);
  return b::expr_call(b::callee_expr(boxed(id_expr(helpers::helper_ident(id, Span())))),
                      {.span = span, .args = std::move(args)});
}

ast::Expr member(ast::Expr obj, Atom name) {
  return b::expr_member(boxed(std::move(obj)), b::member_prop_ident(name));
}

ast::Expr call(ast::Expr callee, ast::Vec<ast::ExprOrSpread> args, Span span = {}) {
  return b::expr_call(b::callee_expr(boxed(std::move(callee))),
                      {.span = span, .args = std::move(args)});
}

ast::Expr void0(Span span = {}) {
  return b::expr_unary(ast::UnaryOp::Void, boxed(b::expr_lit(b::lit_num(0))), {.span = span});
}

ast::Expr str(std::string_view s) {
  return b::expr_lit(b::lit_str(Atom(s)));
}

ast::Expr assign(const ast::Ident& left, ast::Expr right) {
  return b::expr_assign(ast::AssignOp::Assign,
                        b::assign_target_simple(b::simple_assign_target_ident(left)),
                        boxed(std::move(right)));
}

ast::Expr seq(ast::Vec<ast::Box<ast::Expr>> exprs) {
  // A single expression comes back bare. Two or more become `(a, b)`, evaluated in order with the
  // value of the last, which is how side effects are put before a result below.
  if (exprs.size() == 1) return std::move(*exprs[0]);
  return b::expr_seq({.exprs = std::move(exprs)});
}

ast::Expr new_of(std::string_view ctor) {
  return b::expr_new(boxed(b::expr_ident(Atom(ctor))), {.args = ast::Vec<ast::ExprOrSpread>()});
}

ast::Prop kv(std::string_view key, ast::Expr value) {
  return b::prop_key_value(b::prop_name_ident(Atom(key)), boxed(std::move(value)));
}

ast::Expr object(ast::Vec<ast::Prop> props) {
  ast::Vec<ast::PropOrSpread> out;
  for (ast::Prop& p : props)
    out.push_back(b::prop_or_spread_prop(ast::Box<ast::Prop>(std::move(p))));
  return b::expr_object({.props = std::move(out)});
}

ast::VarDeclarator declarator(const ast::Ident& name, std::optional<ast::Expr> init = {}) {
  b::VarDeclaratorOpts o;
  if (init) o.init = boxed(std::move(*init));
  return b::var_declarator(b::pat_ident(name), std::move(o));
}

ast::Stmt var_stmt(ast::VarDeclKind kind, ast::Vec<ast::VarDeclarator> decls) {
  return b::stmt_decl(
      b::decl_var(ast::Box<ast::VarDecl>(b::var_decl(kind, {.decls = std::move(decls)}))));
}

ast::Ident marked(std::string name, Mark mark, Span span = {}) {
  // The mark is part of the identifier: two names with the same text and mark are one binding,
  // while the same text under another mark is a different one. So the `_x` made for `#x` in one
  // class stays apart from the `_x` of the next.
  return b::ident(Atom(name), {.span = span, .ctxt = SyntaxContext::empty().apply_mark(mark)});
}

// `arguments` outside nested non-arrow functions.
class ArgumentsFinder : public ast::NoTypesVisit {
 public:
  bool found = false;
  void visit_ident(const ast::Ident& i) override {
    if (i.sym == "arguments") found = true;
  }
  // An ordinary function has its own `arguments`, so the search stops there. Arrow functions are
  // still walked, because `() => arguments` reads the surrounding one.
  void visit_function(const ast::Function&) override {}
  void visit_class(const ast::Class&) override {}
};

bool reads_arguments(const ast::Expr& e) {
  ArgumentsFinder f;
  f.visit_expr(e);
  return f.found;
}

// Forms this pass leaves to the engine: the whole class stays.
class Unsupported : public ast::NoTypesVisit {
 public:
  bool found = false;
  void visit_decorator(const ast::Decorator&) override { found = true; }
  void visit_auto_accessor(const ast::AutoAccessor& a) override {
    // An accessor that `expands` is no obstacle: `lower_class` turns it into a private field and a
    // getter and setter before it collects the private names.
    if (!expands(a)) found = true;
    ast::NoTypesVisit::visit_auto_accessor(a);
  }
  // An early error the engine reports on the class as written.
  void visit_unary_expr(const ast::UnaryExpr& n) override {
    // `delete this.#x` and `delete (this.#x)` both count, since the parentheses are unwrapped
    // first. A `delete` of an optional chain is not a member expression and passes;
    // `PrivateAccess` lowers that form.
    const ast::Expr& arg = ast::unwrap_parens(*n.arg);
    if (n.op == ast::UnaryOp::Delete && arg.is_member() && arg.as_member().prop.is_private_name())
      found = true;
    ast::NoTypesVisit::visit_unary_expr(n);
  }
  void visit_class_prop(const ast::ClassProp& n) override {
    // Once moved into a constructor, such an initialiser would silently read the constructor's
    // `arguments` instead of being rejected.
    if (n.value && reads_arguments(**n.value)) found = true;
    ast::NoTypesVisit::visit_class_prop(n);
  }
  void visit_private_prop(const ast::PrivateProp& n) override {
    if (n.value && reads_arguments(**n.value)) found = true;
    ast::NoTypesVisit::visit_private_prop(n);
  }
};

bool has_use_strict(const ast::Vec<ast::Stmt>& stmts) {
  // Looks only at the leading string statements. `"a"; "use strict"; f();` gives true, while `f();
  // "use strict";` gives false, because the first statement that is not a string ends the
  // directives.
  for (const ast::Stmt& st : stmts) {
    const ast::ExprStmt* e = st.get_expr();
    if (!e || !e->expr->is_lit() || !e->expr->as_lit().is_str()) return false;
    if (ast::is_use_strict(st)) return true;
  }
  return false;
}

ast::Stmt use_strict() {
  return b::stmt_expr(
      boxed(b::expr_lit(b::lit_str("use strict", {.raw = Atom("\"use strict\"")}))));
}

// Code that means something else outside strict code: writes, deletes, a
// direct eval and functions (whose own `this` and writes are at stake).
class SloppySensitive : public ast::NoTypesVisit {
 public:
  // The probe errs towards true: any function or arrow sets it without a look inside. A false
  // answer means the value can stand outside the class without a strict wrapper.
  bool found = false;
  void visit_assign_expr(const ast::AssignExpr&) override { found = true; }
  void visit_update_expr(const ast::UpdateExpr&) override { found = true; }
  void visit_function(const ast::Function&) override { found = true; }
  void visit_arrow_expr(const ast::ArrowExpr&) override { found = true; }
  void visit_getter_prop(const ast::GetterProp&) override { found = true; }
  void visit_setter_prop(const ast::SetterProp&) override { found = true; }
  void visit_unary_expr(const ast::UnaryExpr& n) override {
    if (n.op == ast::UnaryOp::Delete) found = true;
    ast::NoTypesVisit::visit_unary_expr(n);
  }
  void visit_ident(const ast::Ident& i) override {
    if (i.sym == "eval") found = true;
  }
};

// A static initialiser taken out of a class in sloppy code still runs as
// class code, strict: `(function () { "use strict"; return value; })()`.
ast::Expr strict_value(ast::Expr value) {
  // `static a = 1 + 2` keeps its bare value, while `static a = (g = 1)` is wrapped, because an
  // assignment to an undeclared `g` throws in strict code alone. `this` and `super` must have been
  // rewritten before this call, since the wrapper is an ordinary function with a `this` of its
  // own.
  SloppySensitive probe;
  probe.visit_expr(value);
  if (!probe.found) return value;
  ast::Vec<ast::Stmt> stmts;
  stmts.push_back(use_strict());
  stmts.push_back(b::stmt_return({.arg = boxed(std::move(value))}));
  ast::Box<ast::Function> fn(b::function({.body = b::block_stmt({.stmts = std::move(stmts)})}));
  return call(b::expr_fn(std::move(fn)), {});
}

// JavaScript rejects a "use strict" directive in a function whose parameters include a default, a
// rest element or a destructuring pattern. The caller adds the directive only when this returns
// true.
bool simple_params(const ast::Function& f) {
  for (const ast::Param& p : f.params)
    if (!p.pat.is_ident()) return false;
  return true;
}

// Class members that the pass takes out of the class.
bool has_lowered_members(const ast::Class& c) {
  // Tests the class's own members and not those of classes nested in it. The callers of
  // `lower_class` ask this first, and `ClassMemberProbe` applies the same test to whole subtrees,
  // so a new kind of lowered member has to be added here.
  for (const ast::ClassMember& m : c.body)
    if (m.is_class_prop() || m.is_private_prop() || m.is_private_method() || m.is_static_block() ||
        m.is_auto_accessor())
      return true;
  return false;
}

// Whether a subtree holds a class this pass takes members out of; code
// without one is not walked.
// With a census, each function and class is read once per run.
class ClassMemberProbe : public ast::NoTypesVisit {
 public:
  explicit ClassMemberProbe(utils::SubtreeCensus* census) : census_(census) {}
  bool found = false;
  void visit_class(const ast::Class& c) override {
    utils::SubtreeCensus::read(census_, &c, found, [&] {
      if (has_lowered_members(c)) {
        found = true;
        return;
      }
      ast::NoTypesVisit::visit_class(c);
    });
  }
  void visit_function(const ast::Function& f) override {
    utils::SubtreeCensus::read(census_, &f, found, [&] { ast::NoTypesVisit::visit_function(f); });
  }
  void visit_arrow_expr(const ast::ArrowExpr& a) override {
    utils::SubtreeCensus::read(census_, &a, found, [&] { ast::NoTypesVisit::visit_arrow_expr(a); });
  }

 private:
  utils::SubtreeCensus* census_;
};

template <class Item>
bool holds_class_members(const ast::Vec<Item>& items, utils::SubtreeCensus* census) {
  // Stops at the first item that holds such a class. A false answer lets the caller return before
  // it rebuilds the list.
  ClassMemberProbe p(census);
  for (const Item& item : items) {
    if constexpr (std::is_same_v<Item, ast::Stmt>)
      p.visit_stmt(item);
    else
      p.visit_module_item(item);
    if (p.found) return true;
  }
  return false;
}

// `this` of static initialisers and static blocks becomes the class; the
// receivers of nested functions stay theirs.
class StaticThisRewriter : public ast::NoTypesVisitMut {
 public:
  explicit StaticThisRewriter(ast::Ident c) : class_ident_(std::move(c)) {}
  // Arrow functions are not overridden, so their bodies are walked: in class `A`, `static f = ()
  // => this` becomes `() => A`. Ordinary functions are skipped, because their `this` depends on
  // the call.
  void visit_mut_expr(ast::Expr& e) override {
    ast::NoTypesVisitMut::visit_mut_expr(e);
    if (e.is_this()) e = id_expr(class_ident_);
  }
  void visit_mut_function(ast::Function&) override {}
  void visit_mut_constructor(ast::Constructor&) override {}
  // An object literal's getter or setter has its own `this` in the body, but a computed key is
  // evaluated with the surrounding one, so the key alone is visited.
  void visit_mut_getter_prop(ast::GetterProp& p) override { visit_mut_prop_name(p.key); }
  void visit_mut_setter_prop(ast::SetterProp& p) override { visit_mut_prop_name(p.key); }
  // A nested class's members have their own `this`; its decorators,
  // heritage and computed keys are evaluated where it stands.
  void visit_mut_class(ast::Class& c) override {
    visit_mut_decorators(c.decorators);
    for (ast::ClassMember& m : c.body) {
      if (m.is_method() && m.as_method().key.is_computed())
        visit_mut_expr(*m.as_method().key.as_computed().expr);
      else if (m.is_class_prop() && m.as_class_prop().key.is_computed())
        visit_mut_expr(*m.as_class_prop().key.as_computed().expr);
    }
    if (c.super_class) visit_mut_expr(**c.super_class);
  }

 private:
  ast::Ident class_ident_;
};

// new.target of a field initialiser is undefined.
class NewTargetInField : public ast::NoTypesVisitMut {
 public:
  // Without this, a moved instance initialiser would see the constructor's `new.target`, and a
  // static one could end up where `new.target` is a syntax error.
  void visit_mut_expr(ast::Expr& e) override {
    ast::NoTypesVisitMut::visit_mut_expr(e);
    if (e.is_meta_prop() && e.as_meta_prop().kind == ast::MetaPropKind::NewTarget)
      e = void0(e.as_meta_prop().span);
  }
  void visit_mut_function(ast::Function&) override {}
  void visit_mut_constructor(ast::Constructor&) override {}
  // A nested class's fields have their own; its heritage and computed keys
  // are evaluated here.
  void visit_mut_class(ast::Class& c) override {
    for (ast::ClassMember& m : c.body) {
      if (m.is_method() && m.as_method().key.is_computed())
        visit_mut_expr(*m.as_method().key.as_computed().expr);
      else if (m.is_class_prop() && m.as_class_prop().key.is_computed())
        visit_mut_expr(*m.as_class_prop().key.as_computed().expr);
    }
    if (c.super_class) visit_mut_expr(**c.super_class);
  }
};

// The class name read in a computed key is still in its dead zone.
class ClassNameTdz : public ast::NoTypesVisitMut {
 public:
  explicit ClassNameTdz(const ast::Ident& name) : name_(name.sym), ctxt_(name.ctxt) {}
  void visit_mut_expr(ast::Expr& e) override {
    // In `class A { [A.k] = 1 }` the key becomes `(_class_name_tdz_error("A"), A).k`. The new
    // sequence is not walked again, since the `A` inside it would match and be wrapped once more.
    // Name and context are both compared, so another binding spelled `A` is left alone.
    if (e.is_ident() && e.as_ident().sym == name_ && e.as_ident().ctxt == ctxt_) {
      ast::Expr orig = std::move(e);
      e = seq(b::list<ast::Box<ast::Expr>>(
          boxed(helper_call("class_name_tdz_error",
                            b::list<ast::ExprOrSpread>(arg(str(name_.str()))))),
          boxed(std::move(orig))));
      return;
    }
    ast::NoTypesVisitMut::visit_mut_expr(e);
  }

 private:
  Atom name_;
  SyntaxContext ctxt_;
};

// The inner name of a class expression, read by code moved out of the
// class, where that name is not in scope: the temporary holding the class.
class InnerNameToTemp : public ast::NoTypesVisitMut {
 public:
  // Keeps references, so the identifiers passed in must outlive the visitor.
  InnerNameToTemp(const ast::Ident& name, const ast::Ident& temp) : name_(name), temp_(temp) {}
  void visit_mut_expr(ast::Expr& e) override {
    if (e.is_ident() && e.as_ident().sym == name_.sym && e.as_ident().ctxt == name_.ctxt) {
      // The replacement takes over the position of the name it replaces, so source positions still
      // point at the original read.
      Span span = e.as_ident().span;
      e = id_expr(temp_);
      e.as_ident().span = span;
      return;
    }
    ast::NoTypesVisitMut::visit_mut_expr(e);
  }

 private:
  const ast::Ident& name_;
  const ast::Ident& temp_;
};

// Whether an identifier of this spelling appears anywhere in a class.
class MentionsName : public ast::NoTypesVisit {
 public:
  explicit MentionsName(Atom name) : name_(name) {}
  bool found = false;
  void visit_ident(const ast::Ident& i) override {
    // Compares the spelling and ignores the context. A match on an unrelated binding is harmless:
    // the caller then names the class through a property key instead.
    if (i.sym == name_) found = true;
  }

 private:
  Atom name_;
};

// obj.#x and #x in obj of the classes being lowered.
class PrivateAccess : public ast::NoTypesVisitMut {
 public:
  // Holds references to the caller's stack, temporaries and settings. Temporaries made during the
  // rewrite are added to `temps`, and the caller has to declare them where the rewritten code can
  // reach them.
  PrivateAccess(const std::vector<ClassPrivateNames>& stack, ast::Vec<ast::VarDeclarator>& temps,
                const ClassPropertiesConfig& config,
                const std::unordered_set<const ast::Class*>& lowered)
      : stack_(stack), temps_(temps), config_(config), lowered_(lowered) {}

  // A class lowered inside the one being lowered had its body rewritten
  // with every name in scope: only its decorators and heritage are left.
  void visit_mut_class(ast::Class& c) override {
    if (!lowered_.contains(&c)) {
      ast::NoTypesVisitMut::visit_mut_class(c);
      return;
    }
    // `lowered_` is filled at the end of `lower_class` with the address of each finished inner
    // class, which is how such a class is recognised here.
    visit_mut_decorators(c.decorators);
    if (c.super_class) visit_mut_expr(**c.super_class);
  }

  void visit_mut_expr(ast::Expr& e) override {
    // A chain reaching a private member is lowered whole (so that it still
    // short-circuits), then its private accesses as plain ones.
    if ((e.is_opt_chain() || (e.is_unary() && e.as_unary().op == ast::UnaryOp::Delete &&
                              e.as_unary().arg->is_opt_chain())) &&
        es2020::chain_reaches_private(e)) {
      es2020::lower_optional_chain(e, chain_settings(), temps_);
      // The lowered form holds plain `.#x` members, which this second visit sends to the branches
      // below. It cannot come back to this branch for the same chain, because that chain is gone.
      visit_mut_expr(e);
      return;
    }
    // `(o?.#m)()`: the member is called with its object as `this`.
    if (es2020::is_call_of_chain_member(e) &&
        es2020::chain_reaches_private(ast::unwrap_parens(*e.as_call().callee.as_expr()))) {
      es2020::lower_optional_callee(e.as_call(), chain_settings(), temps_);
      visit_mut_expr(e);
      return;
    }
    // `(o?.#m)` as a tag: the member bound to its object.
    if (es2020::is_tag_of_chain_member(e) &&
        es2020::chain_reaches_private(ast::unwrap_parens(*e.as_tagged_tpl().tag))) {
      es2020::lower_optional_tag(e.as_tagged_tpl(), chain_settings(), temps_);
      visit_mut_expr(e);
      return;
    }
    // The optional chains are dealt with above because both storage forms need them lowered. What
    // follows this branch is for the WeakMap and WeakSet form.
    if (config_.private_fields_as_properties) {
      visit_mut_expr_as_properties(e);
      return;
    }
    if (e.is_tagged_tpl() && e.as_tagged_tpl().tag->is_member() &&
        e.as_tagged_tpl().tag->as_member().prop.is_private_name()) {
      ast::TaggedTpl& t = e.as_tagged_tpl();
      ast::MemberExpr& m = t.tag->as_member();
      auto found = lookup(m.prop.as_private_name());
      if (found) {
        // A tag has to be called with its object as `this`, which a value returned from a helper
        // has lost. So the tag `o.#m` becomes `_class_private_method_get(o, _m, m).bind(o)`.
        visit_mut_expr(*m.obj);
        visit_mut_tpl(*t.tpl);
        auto [obj, receiver] = with_receiver(std::move(*m.obj));
        *t.tag = call(member(read(*found, std::move(obj), m.span), "bind"),
                      b::list<ast::ExprOrSpread>(arg(std::move(receiver))));
        return;
      }
    }
    if (e.is_member() && e.as_member().prop.is_private_name()) {
      auto found = lookup(e.as_member().prop.as_private_name());
      if (found) {
        ast::MemberExpr& m = e.as_member();
        // The object is rewritten before it is wrapped, so nested accesses work from the inside
        // out: with two fields, `a.#x.#y` becomes
        // `_class_private_field_get(_class_private_field_get(a, _x), _y)`.
        visit_mut_expr(*m.obj);
        e = read(*found, std::move(*m.obj), m.span);
        return;
      }
    }
    if (e.is_assign()) {
      ast::AssignExpr& a = e.as_assign();
      if (a.left.is_simple() && a.left.as_simple().is_member() &&
          a.left.as_simple().as_member().prop.is_private_name()) {
        ast::MemberExpr& m = a.left.as_simple().as_member();
        auto found = lookup(m.prop.as_private_name());
        if (found) {
          visit_mut_expr(*m.obj);
          visit_mut_expr(*a.right);
          // For a field, `a.b.#x ||= v` becomes `_class_private_field_get(_ref = a.b, _x) ||
          // _class_private_field_set(_ref, _x, v)`. The object is evaluated once, and `v` is not
          // evaluated when the left side already decides the result.
          if (auto logical = logical_op(a.op)) {
            // Short-circuits: the write happens only when the operator asks for it.
            ast::Expr obj = std::move(*m.obj);
            // This default covers the `this` case, whose branch below is empty. A plain name is
            // simply read again, and any other object goes through a temporary.
            ast::Expr again = b::expr_this();
            if (obj.is_this()) {
            } else if (obj.is_ident()) {
              again = ast::clone(obj);
            } else {
              ast::Ident tmp = marked("_ref", Mark::make());
              temps_.push_back(declarator(tmp));
              obj = assign(tmp, std::move(obj));
              again = id_expr(tmp);
            }
            ast::Expr left = read(*found, std::move(obj), m.span);
            ast::Expr right = write(*found, std::move(again), std::move(*a.right), a.span);
            e = b::expr_bin(*logical, boxed(std::move(left)), boxed(std::move(right)),
                            {.span = a.span});
          } else if (a.op == ast::AssignOp::Assign) {
            e = write(*found, std::move(*m.obj), std::move(*a.right), a.span);
          } else {
            // A compound assignment needs one target that can be both read and written: `o.#x +=
            // 2` becomes `_class_private_field_update(o, _x).value += 2`, with `o` evaluated once
            // and the operator kept.
            ast::Expr target = update_target(*found, std::move(*m.obj), "update");
            e = b::expr_assign(a.op, b::assign_target_simple(as_target(std::move(target))),
                               std::move(a.right), {.span = a.span});
          }
          return;
        }
      }
    }
    if (e.is_update() && e.as_update().arg->is_member() &&
        e.as_update().arg->as_member().prop.is_private_name()) {
      ast::UpdateExpr& u = e.as_update();
      ast::MemberExpr& m = u.arg->as_member();
      auto found = lookup(m.prop.as_private_name());
      if (found) {
        // Only the operand is replaced. `o.#x++` becomes `_class_private_field_update(o,
        // _x).value++`, so the prefix or postfix form, and with it the result, stays as written.
        visit_mut_expr(*m.obj);
        *u.arg = update_target(*found, std::move(*m.obj), "update");
        return;
      }
    }
    if (e.is_call() && e.as_call().callee.is_expr() && e.as_call().callee.as_expr()->is_member() &&
        e.as_call().callee.as_expr()->as_member().prop.is_private_name()) {
      ast::CallExpr& c = e.as_call();
      ast::MemberExpr& m = c.callee.as_expr()->as_member();
      auto found = lookup(m.prop.as_private_name());
      if (found) {
        visit_mut_expr(*m.obj);
        for (ast::ExprOrSpread& a : c.args) visit_mut_expr(*a.expr);
        // `a.b.#m(1)` becomes `_class_private_method_get(_ref = a.b, _m, m).call(_ref, 1)`. The
        // temporary is assigned while the callee is evaluated, before `.call` reads it as its
        // first argument.
        auto [obj, receiver] = with_receiver(std::move(*m.obj));
        ast::Vec<ast::ExprOrSpread> args;
        args.push_back(arg(std::move(receiver)));
        for (ast::ExprOrSpread& a : c.args) args.push_back(std::move(a));
        e = call(member(read(*found, std::move(obj), m.span), "call"), std::move(args), c.span);
        return;
      }
    }
    if (e.is_bin() && e.as_bin().op == ast::BinaryOp::In && e.as_bin().left->is_private_name()) {
      ast::BinExpr& bin = e.as_bin();
      auto found = lookup(bin.left->as_private_name());
      if (found) {
        visit_mut_expr(*bin.right);
        ast::Expr obj = std::move(*bin.right);
        // A static private name exists on the class alone, so `#x in o` is an identity test, `o
        // === A`. For an instance name the WeakMap or WeakSet is the record of which objects have
        // it, hence `_x.has(o)`.
        if (found->first->is_static) {
          e = b::expr_bin(ast::BinaryOp::EqEqEq, boxed(std::move(obj)),
                          boxed(id_expr(found->second->class_ident)), {.span = bin.span});
        } else {
          e = call(member(id_expr(found->first->storage), "has"),
                   b::list<ast::ExprOrSpread>(arg(std::move(obj))), bin.span);
        }
        return;
      }
    }
    ast::NoTypesVisitMut::visit_mut_expr(e);
  }

  void visit_mut_pat(ast::Pat& p) override {
    // Handles a pattern that is itself a member: in `[o.#x] = list` the element becomes
    // `_class_private_field_destructure(o, _x).value`. With properties as storage, the ordinary
    // walk already turns the member into one that can be assigned.
    if (!config_.private_fields_as_properties && p.is_expr() && p.as_expr()->is_member() &&
        p.as_expr()->as_member().prop.is_private_name()) {
      ast::MemberExpr& m = p.as_expr()->as_member();
      auto found = lookup(m.prop.as_private_name());
      if (found) {
        visit_mut_expr(*m.obj);
        *p.as_expr() = update_target(*found, std::move(*m.obj), "destructure");
        return;
      }
    }
    ast::NoTypesVisitMut::visit_mut_pat(p);
  }

  void visit_mut_simple_assign_target(ast::SimpleAssignTarget& t) override {
    if (t.is_member() && t.as_member().prop.is_private_name()) {
      ast::MemberExpr& m = t.as_member();
      auto found = lookup(m.prop.as_private_name());
      if (found) {
        visit_mut_expr(*m.obj);
        // With properties as storage, plain assignments reach this point too, because that mode
        // has no assignment branch of its own: `o.#x = 1` becomes
        // `_class_private_field_loose_base(o, _x)[_x] = 1`.
        if (config_.private_fields_as_properties) {
          t = as_target(loose(*found, std::move(*m.obj), m.span));
          return;
        }
        // A for-in/of head or a destructuring element.
        t = as_target(update_target(*found, std::move(*m.obj), "destructure"));
        return;
      }
    }
    ast::NoTypesVisitMut::visit_mut_simple_assign_target(t);
  }

 private:
  es2020::OptionalChainSettings chain_settings() const {
    es2020::OptionalChainSettings settings{config_.no_document_all, config_.pure_getters, {}};
    // A default mark means no mark was configured. The context is then left unset, rather than
    // made from a mark that stands for nothing.
    if (config_.unresolved_mark != Mark())
      settings.unresolved_ctxt = SyntaxContext::empty().apply_mark(config_.unresolved_mark);
    return settings;
  }
  using Found = std::pair<const PrivateEntry*, const ClassPrivateNames*>;
  std::optional<Found> lookup(const ast::PrivateName& n) const {
    std::string key = n.name.to_string();
    // Searches from the innermost class outwards, so an inner `#x` hides an outer one. A name that
    // is not found belongs to no class being lowered, and its access stays as written. The result
    // points into the stack, so it is valid only while no class is pushed or popped.
    for (auto it = stack_.rbegin(); it != stack_.rend(); ++it) {
      auto f = it->names.find(key);
      if (f != it->names.end()) return Found{&f->second, &*it};
    }
    return std::nullopt;
  }

  // Private members as properties: every access reads the property under
  // the generated key, after checking that the object has it.
  void visit_mut_expr_as_properties(ast::Expr& e) {
    if (e.is_member() && e.as_member().prop.is_private_name()) {
      ast::MemberExpr& m = e.as_member();
      if (auto found = lookup(m.prop.as_private_name())) {
        visit_mut_expr(*m.obj);
        // The result is still a member expression, so calls, updates, tags and assignments around
        // it need no case of their own: `o.#m(1)` becomes `_class_private_field_loose_base(o,
        // _m)[_m](1)`.
        e = loose(*found, std::move(*m.obj), m.span);
        return;
      }
    }
    if (e.is_bin() && e.as_bin().op == ast::BinaryOp::In && e.as_bin().left->is_private_name()) {
      ast::BinExpr& bin = e.as_bin();
      if (auto found = lookup(bin.left->as_private_name())) {
        visit_mut_expr(*bin.right);
        // The brand is the key's own property.
        ast::Expr has_own = member(
            member(member(b::expr_ident(Atom("Object")), "prototype"), "hasOwnProperty"), "call");
        e = call(std::move(has_own),
                 b::list<ast::ExprOrSpread>(arg(std::move(*bin.right)),
                                            arg(id_expr(found->first->storage))),
                 bin.span);
        return;
      }
    }
    ast::NoTypesVisitMut::visit_mut_expr(e);
  }

  ast::Expr loose(const Found& h, ast::Expr obj, Span span) {
    const ast::Ident& key = h.first->storage;
    ast::Expr base =
        helper_call("class_private_field_loose_base",
                    b::list<ast::ExprOrSpread>(arg(std::move(obj)), arg(id_expr(key))));
    return b::expr_member(boxed(std::move(base)), b::member_prop_computed(boxed(id_expr(key))),
                          {.span = span});
  }

  // The object of a method call and the receiver to call it with; an object
  // other than `this` or a name is kept in a temporary.
  std::pair<ast::Expr, ast::Expr> with_receiver(ast::Expr obj) {
    // The first expression has to be evaluated before the second. For `a.b` the pair is `_ref =
    // a.b` and `_ref`, so the receiver is wrong if it is read earlier.
    if (obj.is_this()) return {std::move(obj), b::expr_this()};
    if (obj.is_ident()) {
      ast::Expr receiver = ast::clone(obj);
      return {std::move(obj), std::move(receiver)};
    }
    ast::Ident tmp = marked("_ref", Mark::make());
    temps_.push_back(declarator(tmp));
    return {assign(tmp, std::move(obj)), id_expr(tmp)};
  }

  // Empty for `=` and for compound operators such as `+=`, which evaluate their right side
  // unconditionally and are handled by the other branches of the assignment case.
  static std::optional<ast::BinaryOp> logical_op(ast::AssignOp op) {
    if (op == ast::AssignOp::AndAssign) return ast::BinaryOp::LogicalAnd;
    if (op == ast::AssignOp::OrAssign) return ast::BinaryOp::LogicalOr;
    if (op == ast::AssignOp::NullishAssign) return ast::BinaryOp::NullishCoalescing;
    return std::nullopt;
  }

  static ast::SimpleAssignTarget as_target(ast::Expr e) {
    // `e` has to be a member expression. The callers pass the `.value` of a helper call or a
    // property under its generated key.
    ast::MemberExpr& m = e.as_member();
    return b::simple_assign_target_member(std::move(m.obj), std::move(m.prop), {.span = m.span});
  }

  // With class `A`, an instance field reads as `_class_private_field_get(o, _x)` and a static one
  // as `_class_static_private_field_spec_get(o, A, _x)`. An instance method reads as
  // `_class_private_method_get(o, _m, m)`, and a static one passes `A` in place of `_m`. Accessors
  // take the field forms, because their storage holds a descriptor.
  ast::Expr read(const Found& h, ast::Expr obj, Span span) {
    const PrivateEntry& p = *h.first;
    const ast::Ident& cls = h.second->class_ident;
    // An accessor with only a setter cannot be read.
    if (p.is_accessor && !p.getter) {
      // The storage name is the private name behind one underscore, so `_x` without its first
      // character gives `#x` for the message. A change to how `lower_class` builds storage names
      // has to be made here and in the two methods below as well.
      std::string name = "#" + p.storage.sym.to_string().substr(1);
      return seq(b::list<ast::Box<ast::Expr>>(
          boxed(std::move(obj)),
          boxed(
              helper_call("write_only_error", b::list<ast::ExprOrSpread>(arg(str(name))), span))));
    }
    if (p.is_method && p.is_static)
      return helper_call("class_static_private_method_get",
                         b::list<ast::ExprOrSpread>(arg(std::move(obj)), arg(id_expr(cls)),
                                                    arg(id_expr(*p.function))),
                         span);
    if (p.is_method)
      return helper_call("class_private_method_get",
                         b::list<ast::ExprOrSpread>(arg(std::move(obj)), arg(id_expr(p.storage)),
                                                    arg(id_expr(*p.function))),
                         span);
    if (p.is_static)
      return helper_call("class_static_private_field_spec_get",
                         b::list<ast::ExprOrSpread>(arg(std::move(obj)), arg(id_expr(cls)),
                                                    arg(id_expr(p.storage))),
                         span);
    return helper_call("class_private_field_get",
                       b::list<ast::ExprOrSpread>(arg(std::move(obj)), arg(id_expr(p.storage))),
                       span);
  }

  ast::Expr write(const Found& h, ast::Expr obj, ast::Expr value, Span span) {
    const PrivateEntry& p = *h.first;
    const ast::Ident& cls = h.second->class_ident;
    // A private method cannot be written. `o.#m = v` becomes `(o, v, _read_only_error("#m"))`, so
    // the object and the value are still evaluated, in that order, before the error.
    if (p.is_method) {
      std::string name = "#" + p.storage.sym.to_string().substr(1);
      return seq(b::list<ast::Box<ast::Expr>>(
          boxed(std::move(obj)), boxed(std::move(value)),
          boxed(helper_call("read_only_error", b::list<ast::ExprOrSpread>(arg(str(name)))))));
    }
    if (p.is_static)
      return helper_call("class_static_private_field_spec_set",
                         b::list<ast::ExprOrSpread>(arg(std::move(obj)), arg(id_expr(cls)),
                                                    arg(id_expr(p.storage)), arg(std::move(value))),
                         span);
    return helper_call("class_private_field_set",
                       b::list<ast::ExprOrSpread>(arg(std::move(obj)), arg(id_expr(p.storage)),
                                                  arg(std::move(value))),
                       span);
  }

  // <helper>(obj, _x).value: the target of updates and destructuring.
  ast::Expr update_target(const Found& h, ast::Expr obj, std::string_view kind) {
    const PrivateEntry& p = *h.first;
    const ast::Ident& cls = h.second->class_ident;
    if (p.is_method) {
      std::string name = "#" + p.storage.sym.to_string().substr(1);
      // Reading the method is fine; any write throws.
      ast::Expr setter_call =
          helper_call("read_only_error", b::list<ast::ExprOrSpread>(arg(str(name))));
      // The `.value` is there so that the result is a member expression, which `as_target` and the
      // update operators need.
      return member(
          seq(b::list<ast::Box<ast::Expr>>(boxed(std::move(obj)), boxed(std::move(setter_call)))),
          "value");
    }
    // `kind` chooses the helper: "update" is for operators that read and then write, and any other
    // text selects the destructuring helper, whose target is only written.
    ast::Expr c =
        p.is_static
            ? helper_call(kind == "update" ? "class_static_private_field_update"
                                           : "class_static_private_field_destructure",
                          b::list<ast::ExprOrSpread>(arg(std::move(obj)), arg(id_expr(cls)),
                                                     arg(id_expr(p.storage))))
            : helper_call(kind == "update" ? "class_private_field_update"
                                           : "class_private_field_destructure",
                          b::list<ast::ExprOrSpread>(arg(std::move(obj)), arg(id_expr(p.storage))));
    return member(std::move(c), "value");
  }

  const std::vector<ClassPrivateNames>& stack_;
  ast::Vec<ast::VarDeclarator>& temps_;
  const ClassPropertiesConfig& config_;
  const std::unordered_set<const ast::Class*>& lowered_;
};

// The generated key of a private name held as a property.
ast::Expr loose_key(const ast::Ident& storage) {
  return helper_call("class_private_field_loose_key",
                     b::list<ast::ExprOrSpread>(arg(str(storage.sym.str()))));
}

// Object.defineProperty(target, key, { ... }): a non-enumerable property.
ast::Expr define_own(ast::Expr target, const ast::Ident& key, ast::Vec<ast::Prop> desc, Span span) {
  // `enumerable` and `configurable` are left out of the descriptors passed here, and
  // `Object.defineProperty` takes a missing one as false for a new property.
  return call(member(b::expr_ident(Atom("Object")), "defineProperty"),
              b::list<ast::ExprOrSpread>(arg(std::move(target)), arg(id_expr(key)),
                                         arg(object(std::move(desc)))),
              span);
}

bool is_reserved(std::string_view n) {
  // Asked for private methods, whose name becomes the name of a plain function: `#delete` is
  // legal, but `function delete` is not, so that function is called `__delete`. Getters and
  // setters get a prefix instead and do not need the test.
  return ast::is_reserved_word(n) || ast::is_strict_reserved_word(n) ||
         ast::is_eval_or_arguments(n) || utils::is_es3_reserved_word(n);
}

}  // namespace

ClassProperties class_properties(ClassPropertiesConfig config) {
  return ClassProperties(config);
}

// Collects the private names, lowers the inner classes, sorts the members into kept ones and moved
// ones, and then puts the instance initialisers into the constructor. On false, neither `c` nor
// `out` has been changed, and the caller still has to walk the class. On true, the caller has to
// place the contents of `out` around the class.
bool ClassProperties::lower_class(const ast::Ident& class_ident, ast::Class& c, SideOutput& out) {
  if (!checked_) {
    Unsupported u;
    u.visit_class(c);
    if (u.found) {
      // Nested classes are left too: a private name of this class may be
      // read inside them.
      return false;
    }
  }
  // This comes before the names are collected, so that the storage field and the getter and setter
  // it adds get entries like any other private member.
  expand_auto_accessors(c);
  // Parts placed outside the class are made strict again.
  const bool sloppy = !strict_;
  // `sloppy` has to be read before this line, since it describes the code around the class, while
  // the classes nested in it already stand in strict code.
  ScopedAssign strict(strict_, true);
  // 1. Private names.
  Mark mark = Mark::make();
  // One mark serves the whole class, so a storage name made here and its later uses are the same
  // binding.
  ClassPrivateNames names{class_ident, {}};
  for (const ast::ClassMember& m : c.body) {
    if (m.is_private_prop()) {
      const ast::PrivateProp& p = m.as_private_prop();
      PrivateEntry e{marked("_" + p.key.name.to_string(), mark, p.key.span),
                     {},
                     {},
                     {},
                     p.is_static,
                     false,
                     false};
      names.names.emplace(p.key.name.to_string(), std::move(e));
    } else if (m.is_private_method()) {
      const ast::PrivateMethod& p = m.as_private_method();
      std::string n = p.key.name.to_string();
      // A getter and a setter of the same name share one entry, whichever comes first. `get #x()
      // {} set #x(v) {}` gives storage `_x`, getter `get_x` and setter `set_x`. Both halves have
      // to be known before an access is rewritten, because `read` treats an accessor without a
      // getter as write-only.
      auto it = names.names.find(n);
      if (it == names.names.end()) {
        PrivateEntry e{marked("_" + n, mark, p.key.span),
                       {},
                       {},
                       {},
                       p.is_static,
                       p.kind == ast::MethodKind::Method,
                       p.kind != ast::MethodKind::Method};
        it = names.names.emplace(n, std::move(e)).first;
      }
      if (p.kind == ast::MethodKind::Method)
        it->second.function = marked(is_reserved(n) ? "__" + n : n, mark, p.span);
      else if (p.kind == ast::MethodKind::Getter)
        it->second.getter = marked("get_" + n, mark, p.span);
      else
        it->second.setter = marked("set_" + n, mark, p.span);
    }
  }
  // Counted up here and down again at the end under the same condition. A mismatch would make
  // later classes skip the private rewrite or run it for nothing.
  if (!names.names.empty()) ++with_private_names_;
  // Pushed before the inner code is walked, so that a nested class finds the names of the classes
  // around it.
  private_names_.push_back(std::move(names));

  // Code moved out of the class cannot use `super` and needs a name for the parent class. If the
  // heritage is not a name that can be reused, as in `extends f()`, `alias_made` is true and the
  // value is stored in a temporary further down.
  std::optional<ast::Ident> super_alias;
  bool alias_made = false;
  if (c.super_class)
    std::tie(super_alias, alias_made) = utils::ident_or_alias_for_expr(**c.super_class, "_ref");
  // Used for static initialisers, which leave the class. Instance initialisers move into the
  // constructor, where `super.x` is still legal, and are not rewritten.
  auto static_super = [&](auto& node, bool is_static) {
    transforms::classes::SuperAccessRewriter sr;
    sr.class_name = class_ident;
    sr.super_class = super_alias;
    sr.is_static = is_static;
    sr.constant_super = config_.constant_super;
    sr.visit_mut_expr(node);
  };
  // `this` and `super` of the static initialisers, as written: the classes
  // nested in them are lowered next, and their output is not walked again.
  auto static_this_super = [&](ast::Expr& value) {
    static_super(value, true);
    StaticThisRewriter st(class_ident);
    st.visit_mut_expr(value);
  };
  // new.target of the initialisers, before the classes nested in them are
  // lowered (their output is not walked again).
  for (ast::ClassMember& m : c.body) {
    // Instance and static initialisers are both treated. Static blocks are not visited here.
    NewTargetInField nt;
    if (m.is_class_prop() && m.as_class_prop().value) nt.visit_mut_expr(**m.as_class_prop().value);
    if (m.is_private_prop() && m.as_private_prop().value)
      nt.visit_mut_expr(**m.as_private_prop().value);
  }
  for (ast::ClassMember& m : c.body) {
    if (m.is_class_prop() && m.as_class_prop().is_static && m.as_class_prop().value) {
      static_this_super(**m.as_class_prop().value);
    } else if (m.is_private_prop() && m.as_private_prop().is_static && m.as_private_prop().value) {
      static_this_super(**m.as_private_prop().value);
    } else if (m.is_static_block()) {
      ast::BlockStmt& block = m.as_static_block().body;
      // The rewriters take an expression, so the block's statements are put into an arrow function
      // for the walk and taken out again. The arrow is thrown away; the function that finally runs
      // the block is built further down.
      ast::Expr body = b::expr_arrow(ast::Box<ast::BlockStmtOrExpr>(
          b::block_stmt_or_expr_block_stmt({.span = block.span, .stmts = std::move(block.stmts)})));
      static_this_super(body);
      block.stmts = std::move(body.as_arrow().body->as_block_stmt().stmts);
    }
  }

  // 2. Inner code first.
  {
    ScopedAssign guard(checked_, true);
    // Inner classes are lowered while this class's members are still in place and its names are on
    // the stack. Their own rewrite thereby also handles accesses to this class's private names.
    for (ast::ClassMember& m : c.body) visit_mut_class_member(m);
    if (c.super_class) visit_mut_expr(**c.super_class);
  }

  // Taken after the inner walk, because lowering a nested class pushes onto the same vector and
  // may move its elements. No class is pushed between here and the pop at the end.
  const ClassPrivateNames& self = private_names_.back();
  // Without a private name in scope there is nothing to rewrite: the nested
  // classes' own accesses were rewritten when they were lowered.
  const bool any_private = with_private_names_ > 0;
  auto rewrite = [&](auto& node) {
    if (!any_private) return;
    // A temporary made in the rewrite becomes a `var` in front of the class, the same list that
    // receives the storage declarations.
    PrivateAccess r(private_names_, out.var_declarators, config_, lowered_);
    r.visit_mut_expr(node);
  };

  if (alias_made) {
    // `class A extends f() {}` becomes `var _ref; class A extends (_ref = f()) {}`, so the parent
    // is evaluated once, where the class evaluates it.
    out.var_declarators.push_back(declarator(*super_alias));
    ast::Expr heritage = std::move(**c.super_class);
    **c.super_class = assign(*super_alias, std::move(heritage));
  }

  // Methods and initialisers are gathered apart, because methods must be installed first: in `x =
  // this.#m(); #m() {}` the field already calls a method that is declared after it.
  ast::Vec<ast::Box<ast::Expr>> instance_methods, instance_fields;
  ast::Vec<ast::Box<ast::Expr>> static_methods, static_inits;
  const bool as_properties = config_.private_fields_as_properties;
  std::optional<ast::Constructor> ctor;
  ast::Vec<ast::ClassMember> kept;
  // Records the accessor names whose descriptor is built. The second half of a pair still emits
  // its function but must not create the storage again.
  std::unordered_map<std::string, bool> accessor_done;

  auto field_key = [&](ast::PropName key) -> ast::PropName {
    if (!key.is_computed()) return key;
    ast::Expr& k = *key.as_computed().expr;
    ClassNameTdz tdz(class_ident);
    // Runs before the literal test and the private rewrite, while the key is still in its original
    // form.
    tdz.visit_mut_expr(k);
    // A literal key can be repeated without effect and needs no temporary. Any other one becomes a
    // `let` in front of the class, holding `_to_property_key(k())`, and the member uses
    // `[temporary]` as its key.
    if (utils::node_is_literal(k)) return key;
    rewrite(k);
    ast::Ident alias = utils::alias_ident_for_expr(k, "_ref");
    // The key is converted where the class is evaluated, not when a field
    // is first defined: a throwing toString must throw there.
    ast::Vec<ast::ExprOrSpread> args;
    args.push_back(b::expr_or_spread(std::move(k)));
    out.let_declarators.push_back(
        declarator(alias, helper_call("to_property_key", std::move(args))));
    return b::prop_name_computed(boxed(id_expr(alias)));
  };

  for (ast::ClassMember& m : c.body) {
    if (m.is_constructor()) {
      ctor = std::move(m.as_constructor());
    } else if (m.is_method()) {
      ast::ClassMethod& cm = m.as_method();
      // Method keys are pulled out along with field keys to keep their order. In `[a()]() {} [b()]
      // = 1`, moving `b()` alone in front of the class would run it before `a()`.
      if (cm.key.is_computed()) cm.key = field_key(std::move(cm.key));
      kept.push_back(std::move(m));
    } else if (m.is_class_prop()) {
      ast::ClassProp& p = m.as_class_prop();
      ast::PropName key = field_key(std::move(p.key));
      // A field without an initialiser still creates its property: `x;` is treated as `x = void
      // 0`.
      ast::Expr value = p.value ? std::move(**p.value) : void0(p.span);
      rewrite(value);
      if (p.is_static && sloppy) value = strict_value(std::move(value));
      ast::Expr target = p.is_static ? id_expr(class_ident) : b::expr_this();
      ast::Expr init;
      // The two forms differ when the parent has a setter for the name: `this.x = 1` calls that
      // setter, while `_define_property(this, "x", 1)` creates an own property and leaves the
      // setter alone.
      if (config_.set_public_class_fields) {
        init = b::expr_assign(
            ast::AssignOp::Assign,
            b::assign_target_simple(b::simple_assign_target_member(
                boxed(std::move(target)), utils::prop_name_to_member_prop(std::move(key)))),
            boxed(std::move(value)), {.span = p.span});
      } else {
        init = helper_call(
            "define_property",
            b::list<ast::ExprOrSpread>(arg(std::move(target)),
                                       arg(utils::prop_name_to_value_expr(std::move(key))),
                                       arg(std::move(value))),
            p.span);
      }
      (p.is_static ? static_inits : instance_fields).push_back(boxed(std::move(init)));
    } else if (m.is_private_prop()) {
      ast::PrivateProp& p = m.as_private_prop();
      // The lookup cannot fail, because the first loop made an entry for each private member of
      // this body.
      const PrivateEntry& e = self.names.at(p.key.name.to_string());
      ast::Expr value = p.value ? std::move(**p.value) : void0(p.span);
      rewrite(value);
      if (p.is_static && sloppy) value = strict_value(std::move(value));
      if (as_properties) {
        // `#x = 1` becomes `var _x = _class_private_field_loose_key("_x")` in front of the class
        // and, in the constructor, `Object.defineProperty(this, _x, { writable: true, value: 1
        // })`.
        out.var_declarators.push_back(declarator(e.storage, loose_key(e.storage)));
        (p.is_static ? static_inits : instance_fields)
            .push_back(boxed(define_own(
                p.is_static ? id_expr(class_ident) : b::expr_this(), e.storage,
                b::list<ast::Prop>(kv("writable", b::expr_lit(b::lit_bool({.value = true}))),
                                   kv("value", std::move(value))),
                p.span)));
      } else if (p.is_static) {
        // The declarator carries no value. The assignment next to it goes among the static
        // initialisers, so the value is computed in its turn: for `static a = f(); static #x =
        // g();`, `f` runs before `g`.
        out.static_storage.push_back(declarator(e.storage));
        static_inits.push_back(boxed(assign(
            e.storage,
            object(b::list<ast::Prop>(kv("writable", b::expr_lit(b::lit_bool({.value = true}))),
                                      kv("value", std::move(value)))))));
      } else {
        // The map is created in front of the class, and each constructor run adds its object with
        // a descriptor: `_class_private_field_init(this, _x, { writable: true, value: 1 })`.
        out.var_declarators.push_back(declarator(e.storage, new_of("WeakMap")));
        instance_fields.push_back(
            boxed(helper_call("class_private_field_init",
                              b::list<ast::ExprOrSpread>(
                                  arg(b::expr_this()), arg(id_expr(e.storage)),
                                  arg(object(b::list<ast::Prop>(
                                      kv("writable", b::expr_lit(b::lit_bool({.value = true}))),
                                      kv("value", std::move(value)))))),
                              p.span)));
      }
    } else if (m.is_private_method()) {
      ast::PrivateMethod& pm = m.as_private_method();
      std::string n = pm.key.name.to_string();
      const PrivateEntry& e = self.names.at(n);
      const ast::Ident& fn_ident = pm.kind == ast::MethodKind::Method   ? *e.function
                                   : pm.kind == ast::MethodKind::Getter ? *e.getter
                                                                        : *e.setter;
      // With properties as storage, a method gets its own definition here, and an accessor gets
      // one for the pair at its first half. The empty branch after this one catches the second
      // half, which would otherwise fall into the WeakMap and WeakSet cases.
      if (as_properties && (pm.kind == ast::MethodKind::Method || !accessor_done[n])) {
        accessor_done[n] = true;
        out.var_declarators.push_back(declarator(e.storage, loose_key(e.storage)));
        ast::Vec<ast::Prop> desc;
        if (pm.kind == ast::MethodKind::Method) {
          desc.push_back(kv("value", id_expr(fn_ident)));
        } else {
          // The entry already names both halves if both exist, so the descriptor is complete even
          // though the other half has not been reached yet. A missing half is written as `void 0`.
          desc.push_back(kv("get", e.getter ? id_expr(*e.getter) : void0()));
          desc.push_back(kv("set", e.setter ? id_expr(*e.setter) : void0()));
        }
        (pm.is_static ? static_methods : instance_methods)
            .push_back(boxed(define_own(pm.is_static ? id_expr(class_ident) : b::expr_this(),
                                        e.storage, std::move(desc), pm.span)));
      } else if (as_properties) {
      } else if (pm.kind == ast::MethodKind::Method && !pm.is_static) {
        // The set only records which objects have the method; the function is one shared
        // declaration. A static method matches none of these branches, since its access helper
        // compares the object with the class and needs no storage.
        out.var_declarators.push_back(declarator(e.storage, new_of("WeakSet")));
        instance_methods.push_back(boxed(helper_call(
            "class_private_method_init",
            b::list<ast::ExprOrSpread>(arg(b::expr_this()), arg(id_expr(e.storage))), pm.span)));
      } else if (pm.kind != ast::MethodKind::Method && !accessor_done[n]) {
        accessor_done[n] = true;
        ast::Expr desc =
            object(b::list<ast::Prop>(kv("get", e.getter ? id_expr(*e.getter) : void0()),
                                      kv("set", e.setter ? id_expr(*e.setter) : void0())));
        if (pm.is_static) {
          out.static_storage.push_back(declarator(e.storage));
          // Put in front of the initialisers collected so far, so that `static y = A.#x` can use a
          // static getter `#x` that is declared after it.
          static_inits.insert(0, boxed(assign(e.storage, std::move(desc))));
        } else {
          // An instance accessor is stored like a field, in a WeakMap, with a `{ get, set }`
          // descriptor in place of `{ writable, value }`. That lets the field helpers serve both.
          out.var_declarators.push_back(declarator(e.storage, new_of("WeakMap")));
          instance_methods.push_back(boxed(
              helper_call("class_private_field_init",
                          b::list<ast::ExprOrSpread>(arg(b::expr_this()), arg(id_expr(e.storage)),
                                                     arg(std::move(desc))),
                          pm.span)));
        }
      }
      // The body is about to become a plain function, where `super` is a syntax error, so it is
      // rewritten in terms of the class and its parent while `is_static` is still at hand.
      transforms::classes::SuperAccessRewriter sr;
      sr.class_name = class_ident;
      sr.super_class = super_alias;
      sr.is_static = pm.is_static;
      sr.constant_super = config_.constant_super;
      sr.visit_mut_function(*pm.function);
      // A function that already begins with the directive does not get a second one.
      if (sloppy && pm.function->body && simple_params(*pm.function) &&
          !has_use_strict(pm.function->body->stmts))
        pm.function->body->stmts.insert(0, use_strict());
      // For class declarations this becomes a function declaration after the class. It is hoisted,
      // so static initialisers that stand before it can call it.
      out.functions.push_back(b::fn_decl(fn_ident, std::move(pm.function)));
    } else if (m.is_static_block()) {
      ast::StaticBlock& sb = m.as_static_block();
      ast::Expr body;
      // `this` in the block already names the class, so an ordinary function can replace the arrow
      // here. It is needed as a place for the directive.
      if (sloppy) {
        sb.body.stmts.insert(0, use_strict());
        body = b::expr_fn(ast::Box<ast::Function>(b::function(
            {.span = sb.body.span,
             .body = b::block_stmt({.span = sb.body.span, .stmts = std::move(sb.body.stmts)})})));
      } else {
        body = b::expr_arrow(ast::Box<ast::BlockStmtOrExpr>(b::block_stmt_or_expr_block_stmt(
                                 {.span = sb.body.span, .stmts = std::move(sb.body.stmts)})),
                             {});
      }
      rewrite(body);
      // The call joins the static fields in source order, so a block sees the fields above it as
      // set and those below it as not yet set.
      static_inits.push_back(boxed(call(std::move(body), {})));
    } else {
      kept.push_back(std::move(m));
    }
  }

  // 7. Constructor.
  ast::Vec<ast::Box<ast::Expr>> inits = std::move(instance_methods);
  for (auto& f : instance_fields) inits.push_back(std::move(f));
  // A class without a constructor gets one only if there is something to run in it. The argument
  // tells whether there is a parent class, whose constructor must then be called.
  if (!ctor && !inits.empty()) ctor = utils::make_default_constructor(c.super_class.has_value());
  if (ctor) {
    // In a derived class `this` does not exist until `super()` has returned, so the initialisers
    // have to follow that call.
    if (!inits.empty()) utils::inject_after_super_call(*ctor, std::move(inits));
    kept.push_back(ast::ClassMember(std::move(*ctor)));
  }
  // 8. Private access in what stays.
  if (any_private) {
    // Covers the moved functions, the methods that stay and the constructor with its own code. The
    // initialisers placed in it were rewritten before, and this pass finds no access left in them.
    PrivateAccess r(private_names_, out.var_declarators, config_, lowered_);
    for (ast::FnDecl& f : out.functions) r.visit_mut_function(*f.function);
    for (ast::ClassMember& m : kept) r.visit_mut_class_member(m);
  }
  // Static private methods and accessors are there before any static
  // initialiser runs.
  for (auto& init : static_inits) static_methods.push_back(std::move(init));
  // Installed in this order, static methods come ahead of the initialisers that may call them.
  out.trailing = std::move(static_methods);
  c.body = std::move(kept);
  if (!private_names_.back().names.empty()) --with_private_names_;
  private_names_.pop_back();
  // Kept for the classes around this one only.
  if (private_names_.empty())
    lowered_.clear();
  else
    lowered_.insert(&c);
  return true;
}

namespace {

template <class Item>
Item item_of(ast::Stmt s) {
  if constexpr (std::is_same_v<Item, ast::Stmt>)
    return s;
  else
    return b::module_item_stmt(std::move(s));
}

}  // namespace

template <class Item>
void ClassProperties::visit_mut_stmt_like(ast::Vec<Item>& items) {
  // The outermost list owns the census and nested lists share it, so what the probe has learned
  // about a function or class is reused further in. It ends with the outermost call.
  std::optional<utils::SubtreeCensus> own;
  if (!census_) own.emplace();
  ScopedAssign census(census_, census_ ? census_ : &*own);
  // Leaves before any state is changed, so a list without such a class keeps its items untouched.
  if (!holds_class_members(items, census_)) return;
  utils::RewriteRecord::note();
  // Declarators from the surrounding statement wait in `pending_` while an inner function body is
  // processed. They are put aside, or the inner list would declare them inside that body.
  ast::Vec<ast::VarDeclarator> outer_pending = std::move(pending_);
  pending_ = {};
  ast::Vec<Item> out;
  // Emits one lowered class. `class A { #x = 1; static y = 2; }` in a module becomes `var _x = new
  // WeakMap();`, then the class with a constructor that initialises `_x`, then
  // `_define_property(A, "y", 2);`. Functions made from private methods follow last.
  auto place = [&](SideOutput& side, Item class_item) {
    // A key computed here may assign a temporary that the following `var` declares. That works
    // because `var` is hoisted and such a declarator has no value to overwrite it with.
    if (!side.let_declarators.empty())
      out.push_back(
          item_of<Item>(var_stmt(ast::VarDeclKind::Let, std::move(side.let_declarators))));
    if (!side.var_declarators.empty())
      out.push_back(
          item_of<Item>(var_stmt(ast::VarDeclKind::Var, std::move(side.var_declarators))));
    out.push_back(std::move(class_item));
    // A static private member's descriptor is declared where it is made.
    auto is_storage = [&](const ast::Expr& e) {
      if (!e.is_assign() || !e.as_assign().left.is_simple() ||
          !e.as_assign().left.as_simple().is_ident())
        return false;
      const ast::Ident& id = e.as_assign().left.as_simple().as_ident().id;
      // `static_storage` itself is not printed here. Each entry has a matching assignment among
      // the trailing expressions, and `_x = { ... }` is turned into `var _x = { ... }` at that
      // point. Name and context are both compared.
      for (const ast::VarDeclarator& d : side.static_storage) {
        const ast::Ident& s = d.name.as_ident().id;
        if (s.sym == id.sym && s.ctxt == id.ctxt) return true;
      }
      return false;
    };
    for (auto& e : side.trailing) {
      if (is_storage(*e)) {
        ast::AssignExpr& a = e->as_assign();
        ast::Ident id = a.left.as_simple().as_ident().id;
        out.push_back(item_of<Item>(
            var_stmt(ast::VarDeclKind::Var,
                     b::list<ast::VarDeclarator>(declarator(id, std::move(*a.right))))));
        continue;
      }
      out.push_back(item_of<Item>(b::stmt_expr(std::move(e))));
    }
    for (ast::FnDecl& f : side.functions)
      out.push_back(item_of<Item>(b::stmt_decl(ast::Decl(std::move(f)))));
  };
  auto flush_pending = [&](size_t at) {
    // Inserts the variables of class expressions ahead of all that the current item produced. `at`
    // is therefore taken before anything is added to `out` for that item.
    if (pending_.empty()) return;
    out.insert(static_cast<uint32_t>(at),
               item_of<Item>(var_stmt(ast::VarDeclKind::Var, std::move(pending_))));
    pending_ = {};
  };
  for (Item& item : items) {
    size_t at = out.size();
    ast::Stmt* stmt = nullptr;
    if constexpr (std::is_same_v<Item, ast::Stmt>) {
      stmt = &item;
    } else {
      if (item.is_stmt()) stmt = &item.as_stmt();
    }
    if (stmt && stmt->is_decl() && stmt->as_decl().is_class() &&
        has_lowered_members(*stmt->as_decl().as_class().class_)) {
      ast::ClassDecl& cd = stmt->as_decl().as_class();
      SideOutput side;
      // If the class is refused, the item falls through to the ordinary walk at the end of the
      // loop, which still visits its contents.
      if (lower_class(cd.ident, *cd.class_, side)) {
        place(side, std::move(item));
        flush_pending(at);
        continue;
      }
    }
    if constexpr (!std::is_same_v<Item, ast::Stmt>) {
      if (item.is_module_decl() && item.as_module_decl().is_export_decl() &&
          item.as_module_decl().as_export_decl().decl.is_class() &&
          has_lowered_members(*item.as_module_decl().as_export_decl().decl.as_class().class_)) {
        ast::ClassDecl& cd = item.as_module_decl().as_export_decl().decl.as_class();
        SideOutput side;
        if (lower_class(cd.ident, *cd.class_, side)) {
          // The export stays attached to the class, while the storage, initialisers and functions
          // become separate statements around it.
          place(side, std::move(item));
          flush_pending(at);
          continue;
        }
      }
      if (item.is_module_decl() && item.as_module_decl().is_export_default_decl() &&
          item.as_module_decl().as_export_default_decl().decl.is_class() &&
          has_lowered_members(
              *item.as_module_decl().as_export_default_decl().decl.as_class().class_)) {
        ast::ClassExpr& ce = item.as_module_decl().as_export_default_decl().decl.as_class();
        // The code after the class needs a name for it. `export default class { static x = 1 }`
        // becomes `class _class {}`, then `_define_property(_class, "x", 1);` and `export { _class
        // as default };`.
        ast::Ident ident = ce.ident ? *ce.ident : marked("_class", Mark::make());
        // Decided before the lowering, which takes static fields out of the class; a static field
        // called `name` could no longer be seen afterwards.
        bool rename = !ce.ident && !utils::defines_static_name(*ce.class_);
        SideOutput side;
        if (lower_class(ident, *ce.class_, side)) {
          // Put first, so that static initialisers reading the class's `name` do not see the
          // generated one.
          if (rename) side.trailing.insert(0, boxed(utils::name_class_default(ident)));
          place(side, item_of<Item>(b::stmt_decl(b::decl_class(ident, std::move(ce.class_)))));
          ast::ModuleExportName local = ast::ModuleExportName(ident);
          ast::ModuleExportName exported = ast::ModuleExportName(marked("default", Mark::make()));
          out.push_back(b::module_item_module_decl(b::module_decl_export_named(
              {.specifiers = b::list<ast::ExportSpecifier>(b::export_specifier_named(
                   std::move(local), {.exported = std::move(exported)}))})));
          flush_pending(at);
          continue;
        }
      }
    }
    if constexpr (std::is_same_v<Item, ast::Stmt>)
      visit_mut_stmt(item);
    else
      visit_mut_module_item(item);
    out.push_back(std::move(item));
    flush_pending(at);
  }
  items = std::move(out);
  pending_ = std::move(outer_pending);
}

void ClassProperties::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  // Module code is strict from the start. `started_` limits this decision to the list that is
  // entered first; nested lists keep the value set by the functions and classes around them.
  if (!started_) strict_ = true;
  started_ = true;
  visit_mut_stmt_like(items);
}
void ClassProperties::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  if (!started_) strict_ = has_use_strict(stmts);
  started_ = true;
  visit_mut_stmt_like(stmts);
}

void ClassProperties::visit_mut_function(ast::Function& f) {
  // Strictness is inherited: a directive can turn it on for this function, and the previous value
  // returns on leaving it.
  ScopedAssign strict(strict_, strict_ || (f.body && has_use_strict(f.body->stmts)));
  ast::NoTypesVisitMut::visit_mut_function(f);
}

// A class left as it is is strict code all the same, for the classes in it.
void ClassProperties::visit_mut_class(ast::Class& c) {
  ScopedAssign strict(strict_, true);
  ast::NoTypesVisitMut::visit_mut_class(c);
}

void ClassProperties::visit_mut_arrow_expr(ast::ArrowExpr& a) {
  // An arrow with an expression body has no place for a directive and keeps the surrounding mode.
  ScopedAssign strict(strict_, strict_ || (a.body->is_block_stmt() &&
                                           has_use_strict(a.body->as_block_stmt().stmts)));
  ast::NoTypesVisitMut::visit_mut_arrow_expr(a);
}

namespace {

bool is_anonymous_class(const ast::Expr& e) {
  return e.is_class() && !e.as_class().ident;
}

}  // namespace

void ClassProperties::visit_mut_var_declarator(ast::VarDeclarator& d) {
  // The pattern is visited before the name is set, because the next expression visited takes the
  // name, and that has to be the class itself.
  visit_mut_pat(d.name);
  if (!d.init) return;
  if (d.name.is_ident() && is_anonymous_class(**d.init)) inferred_name_ = d.name.as_ident().id.sym;
  visit_mut_expr(**d.init);
}

void ClassProperties::visit_mut_assign_expr(ast::AssignExpr& a) {
  visit_mut_assign_target(a.left);
  // Only these four operators give an anonymous class the name of the variable. With `+=` and the
  // like the class is an ordinary operand.
  if (a.left.is_simple() && a.left.as_simple().is_ident() && is_anonymous_class(*a.right) &&
      (a.op == ast::AssignOp::Assign || a.op == ast::AssignOp::AndAssign ||
       a.op == ast::AssignOp::OrAssign || a.op == ast::AssignOp::NullishAssign))
    inferred_name_ = a.left.as_simple().as_ident().id.sym;
  visit_mut_expr(*a.right);
}

void ClassProperties::visit_mut_key_value_prop(ast::KeyValueProp& p) {
  visit_mut_prop_name(p.key);
  if (is_anonymous_class(*p.value)) {
    // A computed or numeric key passes on no name.
    if (p.key.is_ident())
      inferred_name_ = p.key.as_ident().sym;
    else if (p.key.is_str())
      inferred_name_ = p.key.as_str().value;
  }
  visit_mut_expr(*p.value);
}

void ClassProperties::visit_mut_assign_pat(ast::AssignPat& p) {
  visit_mut_pat(*p.left);
  // Covers defaults such as `function f(a = class {}) {}`, where the class takes the name `a`.
  if (p.left->is_ident() && is_anonymous_class(*p.right))
    inferred_name_ = p.left->as_ident().id.sym;
  visit_mut_expr(*p.right);
}

void ClassProperties::visit_mut_expr(ast::Expr& e) {
  // Taken and cleared in one step, so that a class nested inside this expression cannot pick up a
  // name meant for the outer one.
  std::optional<Atom> inferred = std::exchange(inferred_name_, std::nullopt);
  if (!e.is_class() || !has_lowered_members(*e.as_class().class_)) {
    ast::NoTypesVisitMut::visit_mut_expr(e);
    return;
  }
  ast::ClassExpr& ce = e.as_class();
  ast::Ident tmp = marked("_class", Mark::make());
  // Held in a temporary, the class would take the temporary's name: it is
  // named as it would be where it stands, unless that name is read inside.
  // Else it takes the name as a property's value: `{ D: class {} }.D`.
  std::optional<Atom> name_by_key;
  // `var D = class { static x = 1 }` gets the inner name `D`. If `D` is read inside the class,
  // such a name would hide the outer variable, so the property form is used. That form also serves
  // names like `a-b` and reserved words. A class with its own static `name` is left unnamed.
  if (!ce.ident && inferred && !utils::defines_static_name(*ce.class_)) {
    const bool ident = utils::is_valid_ident_str(inferred->str());
    MentionsName probe(*inferred);
    probe.visit_class(*ce.class_);
    if (ident && !probe.found && !ast::is_reserved_word(inferred->str()) &&
        !ast::is_strict_reserved_word(inferred->str()) && *inferred != "eval" &&
        *inferred != "arguments" && *inferred != "await" && *inferred != "yield")
      ce.ident = marked(inferred->to_string(), Mark::make());
    else
      name_by_key = inferred;
  }
  SideOutput side;
  // The temporary is passed as the class's name, so moved initialisers refer to `_class` and not
  // to a name the surrounding code may lack.
  if (!lower_class(tmp, *ce.class_, side)) {
    ast::NoTypesVisitMut::visit_mut_expr(e);
    return;
  }
  if (ce.ident) {
    // Has to run before the functions and the trailing code are moved into the sequence below.
    InnerNameToTemp to_temp(*ce.ident, tmp);
    for (auto& t : side.trailing) to_temp.visit_mut_expr(*t);
    for (ast::FnDecl& f : side.functions) to_temp.visit_mut_function(*f.function);
  }
  // Storage made afresh on every evaluation of the class.
  ast::Vec<ast::Box<ast::Expr>> parts;
  // There is no room for statements inside an expression, so each variable is declared without a
  // value in `pending_` and its value becomes an assignment in the sequence.
  auto hoist = [&](ast::Vec<ast::VarDeclarator>& decls) {
    for (ast::VarDeclarator& d : decls) {
      ast::Ident name = d.name.as_ident().id;
      if (d.init) parts.push_back(boxed(assign(name, std::move(**d.init))));
      pending_.push_back(declarator(name));
    }
  };
  hoist(side.let_declarators);
  hoist(side.var_declarators);
  // These declarators have no value, so only the variable is added; the assignment runs later with
  // the trailing code, in its source order.
  hoist(side.static_storage);
  for (ast::FnDecl& f : side.functions) {
    pending_.push_back(declarator(f.ident));
    // Assigned functions are not hoisted, unlike the declarations used for class statements, so
    // they have to be set before the class and its static initialisers run.
    parts.push_back(boxed(assign(f.ident, b::expr_fn(std::move(f.function)))));
  }
  pending_.push_back(declarator(tmp));
  if (name_by_key) {
    const bool ident = utils::is_valid_ident_str(name_by_key->str());
    ast::Vec<ast::PropOrSpread> props;
    props.push_back(b::prop_or_spread_prop(ast::Box<ast::Prop>(
        b::prop_key_value(ident ? b::prop_name_ident(*name_by_key) : b::prop_name_str(*name_by_key),
                          boxed(std::move(e))))));
    ast::Expr holder = b::expr_object({.props = std::move(props)});
    // The class is read straight back out of the object literal: `{ D: class {} }.D`, or `{ "a-b":
    // class {} }["a-b"]` when the name is not an identifier.
    e = ident ? member(std::move(holder), *name_by_key)
              : b::expr_member(boxed(std::move(holder)),
                               b::member_prop_computed(boxed(str(name_by_key->str()))));
  }
  parts.push_back(boxed(assign(tmp, std::move(e))));
  for (auto& t : side.trailing) parts.push_back(std::move(t));
  // The sequence ends with the temporary, so the whole expression still yields the class: `(_x =
  // new WeakMap(), _class = class { ... }, _define_property(_class, "y", 2), _class)`.
  parts.push_back(boxed(id_expr(tmp)));
  e = b::expr_paren(boxed(seq(std::move(parts))));
}

void ClassProperties::visit_mut_block_stmt_or_expr(ast::BlockStmtOrExpr& body) {
  if (!body.is_expr()) {
    ast::NoTypesVisitMut::visit_mut_block_stmt_or_expr(body);
    return;
  }
  // An expression body has no statement list to take the declarators. They are collected
  // separately, because in the outer function's list the calls of this arrow would share one set
  // of variables.
  ast::Vec<ast::VarDeclarator> outer = std::move(pending_);
  pending_ = {};
  visit_mut_expr(*body.as_expr());
  // `() => class { static x = 1 }` becomes `() => { var _class; return (_class = class {},
  // _define_property(_class, "x", 1), _class); }`. A body that needs no variables stays an
  // expression.
  if (!pending_.empty()) {
    ast::Box<ast::Expr> value = std::move(body.as_expr());
    ast::Vec<ast::Stmt> stmts;
    stmts.push_back(var_stmt(ast::VarDeclKind::Var, std::move(pending_)));
    stmts.push_back(b::stmt_return({.arg = std::move(value)}));
    body = b::block_stmt_or_expr_block_stmt({.stmts = std::move(stmts)});
  }
  pending_ = std::move(outer);
}

}  // namespace quarn::compat::es2022
