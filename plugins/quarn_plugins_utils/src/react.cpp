/*
 * Decides from syntax alone whether an expression produces a React element and whether a function
 * or class is a React component. Names are compared by symbol and members by their property, so
 * the answers rest on spelling and not on what a name is bound to. component_kind looks into
 * function bodies through returns_react_element, which asks yields_react_element about each
 * returned value; that one calls back for local function declarations found in the index, with a
 * depth limit to end the recursion. is_react_class walks superclasses through the same index and
 * hands variable initialisers to component_kind.
 */
#include "quarn/plugins/utils/react.h"

#include <vector>

#include "quarn/ecma/utils/js_number.h"

namespace quarn::plugins {
namespace {

// Strips both wrappers in any mix, so (x = (y)) gives y. The result refers into the tree passed
// in.
const ast::Expr& unwrap_paren_assign(const ast::Expr* e) {
  while (true) {
    if (const ast::ParenExpr* p = e->get_paren())
      e = &*p->expr;
    else if (const ast::AssignExpr* a = e->get_assign())
      e = &*a->right;
    else
      return *e;
  }
}

bool ident_named(const ast::Expr& e, std::string_view name) {
  const ast::Ident* i = e.get_ident();
  return i && i->sym == name;
}

bool extends_react_base(const ast::Expr& super) {
  return ident_named(super, "Component") || ident_named(super, "PureComponent") ||
         (super.is_member() && (match_member_path(super, "React.Component") ||
                                match_member_path(super, "React.PureComponent")));
}

}  // namespace

// The object before the last dot is not compared: for React.Component the property Component
// decides, so Foo.Component and React['Component'] match too. A path without a dot asks for a
// plain identifier.
bool match_member_path(const ast::Expr& e, std::string_view path) {
  size_t dot = path.rfind('.');
  if (dot == std::string_view::npos) return ident_named(e, path);
  std::string_view last = path.substr(dot + 1);
  const ast::MemberExpr* m = e.get_member();
  if (!m) return false;
  if (const ast::IdentName* i = m->prop.get_ident()) return i->sym == last;
  if (const ast::PrivateName* p = m->prop.get_private_name()) return p->name == last;
  if (const ast::ComputedPropName* c = m->prop.get_computed()) {
    const ast::Lit* lit = c->expr->get_lit();
    if (!lit) return false;
    if (const ast::Str* s = lit->get_str()) return s->value == last;
    // A numeric key is compared through its JavaScript text, so x[1] matches a path that ends in
    // .1.
    if (const ast::Number* n = lit->get_num()) return utils::js_number_to_string(n->value) == last;
  }
  return false;
}

// One branch of a conditional is enough: the alternative is tested by recursion, the consequent by
// going round the loop. The callee itself is not unwrapped, so (React.createElement)('div')
// answers no.
bool is_create_element_call(const ast::Expr& e0) {
  const ast::Expr* e = &e0;
  while (true) {
    if (const ast::ParenExpr* p = e->get_paren()) {
      e = &*p->expr;
    } else if (const ast::AssignExpr* a = e->get_assign()) {
      e = &*a->right;
    } else if (const ast::CondExpr* c = e->get_cond()) {
      if (is_create_element_call(*c->alt)) return true;
      e = &*c->cons;
    } else {
      break;
    }
  }
  const ast::CallExpr* call = e->get_call();
  if (!call) return false;
  const ast::Box<ast::Expr>* callee = call->callee.get_expr();
  if (!callee) return false;
  const ast::Expr& c = **callee;
  if (ident_named(c, "createElement") || ident_named(c, "cloneElement")) return true;
  return c.is_member() && (match_member_path(c, "React.createElement") ||
                           match_member_path(c, "React.cloneElement"));
}

bool yields_react_element(const ast::Expr& e0, const DeclIndex* index) {
  if (is_create_element_call(e0)) return true;
  // Declarations that lead back to themselves (function f() { return f(); })
  // answer no once the chain is this deep.
  thread_local int depth = 0;
  if (depth > 64) return false;
  // Built after the limit check, so the early return does not lower a count it has not raised;
  // every later return lowers it again.
  struct Depth {
    Depth() { ++depth; }
    ~Depth() { --depth; }
  } guard;
  const ast::Expr& e = unwrap_paren_assign(&e0);
  if (e.is_jsx_element() || e.is_jsx_fragment()) return true;
  if (const ast::ArrayLit* a = e.get_array()) {
    for (const ast::Option<ast::ExprOrSpread>& el : a->elems)
      if (el && yields_react_element(*el->expr, index)) return true;
    return false;
  }
  if (const ast::CondExpr* c = e.get_cond())
    return yields_react_element(*c->cons, index) || yields_react_element(*c->alt, index);
  if (const ast::Ident* i = e.get_ident()) {
    // A variable counts through its initialiser: with const el = <div/> in the index, el is an
    // element.
    const DeclRecord* r = find_decl(index, *i);
    return r && r->kind == DeclRecord::Kind::VarInit && yields_react_element(r->init, index);
  }
  if (const ast::CallExpr* call = e.get_call()) {
    const ast::Box<ast::Expr>* callee = call->callee.get_expr();
    if (!callee) return false;
    // Calls are followed into function declarations; a name bound to an arrow function has kind
    // VarInit and answers no here.
    const ast::Ident* i = unwrap_paren_assign(&**callee).get_ident();
    const DeclRecord* r = i ? find_decl(index, *i) : nullptr;
    return r && r->kind == DeclRecord::Kind::Fn && r->function->body &&
           returns_react_element(r->function->body->stmts, index);
  }
  return false;
}

// Looks at the statements of this list and not inside them, so a return nested in an if is not
// found.
bool returns_react_element(const ast::Vec<ast::Stmt>& stmts, const DeclIndex* index) {
  for (const ast::Stmt& s : stmts) {
    const ast::ReturnStmt* r = s.get_return();
    if (r && r->arg && yields_react_element(**r->arg, index)) return true;
  }
  return false;
}

std::optional<ComponentKind> component_kind(const ast::Expr& e, const DeclIndex* index) {
  bool fn = false;
  if (const ast::ClassExpr* c = e.get_class()) {
    // The direct superclass decides; a longer chain is the business of is_react_class.
    if (c->class_->super_class && extends_react_base(**c->class_->super_class))
      return ComponentKind::ClassComponent;
    return std::nullopt;
  } else if (const ast::ArrowExpr* a = e.get_arrow()) {
    if (const ast::Box<ast::Expr>* body = a->body->get_expr())
      fn = yields_react_element(**body, index);
    else
      fn = returns_react_element(a->body->get_block_stmt()->stmts, index);
  } else if (const ast::FnExpr* f = e.get_fn()) {
    fn = f->function->body && returns_react_element(f->function->body->stmts, index);
  }
  if (fn) return ComponentKind::FnComponent;
  return std::nullopt;
}

bool is_react_class(const ast::Class& c0, const DeclIndex* index) {
  // The chain of superclasses is followed; a cycle answers no.
  std::vector<const ast::Class*> seen;
  const ast::Class* c = &c0;
  while (true) {
    if (!c->super_class) return false;
    const ast::Expr& super = **c->super_class;
    if (super.is_member())
      return match_member_path(super, "React.Component") ||
             match_member_path(super, "React.PureComponent");
    const ast::Ident* i = super.get_ident();
    if (!i) return false;
    if (i->sym == "Component" || i->sym == "PureComponent") return true;
    const DeclRecord* r = find_decl(index, *i);
    // A reassigned name may hold another class at run time, so nothing is concluded from its
    // declaration.
    if (!r || r->reassigned) return false;
    if (r->kind == DeclRecord::Kind::VarInit)
      return component_kind(r->init, index) == ComponentKind::ClassComponent;
    if (r->kind != DeclRecord::Kind::Class) return false;
    for (const ast::Class* s : seen)
      if (s == &*r->class_) return false;
    // Pushing the current class as well as the next one puts the starting class into seen. The
    // comparison is by address, so a cycle ends as soon as the index leads to a class already
    // visited.
    seen.push_back(c);
    c = &*r->class_;
    seen.push_back(c);
  }
}

}  // namespace quarn::plugins
