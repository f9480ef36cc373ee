#include "nodes.h"
#include "passes.h"

namespace quarn::transforms::react {

namespace {

using ast::Box;
using ast::Expr;

bool names_display_name(const ast::PropName& key) {
  if (const ast::IdentName* id = key.get_ident()) return id->sym == "displayName";
  if (const ast::Str* s = key.get_str()) return s->value == "displayName";
  return false;
}

bool has_display_name_key(const ast::Prop& p) {
  switch (p.kind()) {
    case ast::Prop::Kind::Shorthand:
      return p.as_shorthand().sym == "displayName";
    case ast::Prop::Kind::KeyValue:
      return names_display_name(p.as_key_value().key);
    case ast::Prop::Kind::Getter:
      return names_display_name(p.as_getter().key);
    case ast::Prop::Kind::Setter:
      return names_display_name(p.as_setter().key);
    case ast::Prop::Kind::Method:
      return names_display_name(p.as_method().key);
    case ast::Prop::Kind::Assign:
      internal_error("internal error: entered unreachable code: invalid syntax");
  }
  QUARN_UNREACHABLE();
}

void append_display_name(ast::Vec<ast::ExprOrSpread>& args, Box<Expr> name) {
  if (args.empty()) return;
  ast::ObjectLit* obj = args[0].expr->get_object();
  if (!obj) return;
  for (const ast::PropOrSpread& p : obj->props)
    if (p.is_prop() && has_display_name_key(*p.as_prop())) return;
  obj->props.push_back(nodes::key_value(nodes::ident_key("displayName"), std::move(name)));
}

// Gives the name to the first class-factory call met in post-order; does not
// enter array or object literals.
class ClassNameSearch final : public ast::VisitMut {
 public:
  explicit ClassNameSearch(Box<Expr> name) : name_(std::move(name)) {}
  void visit_mut_call_expr(ast::CallExpr& n) override {
    ast::visit_mut_children_with(n, *this);
    if (name_.is_null() || !is_class_factory_call(n)) return;
    append_display_name(n.args, std::move(name_));
  }
  void visit_mut_array_lit(ast::ArrayLit&) override {}
  void visit_mut_object_lit(ast::ObjectLit&) override {}

 private:
  Box<Expr> name_;
};

void search(Expr& e, Box<Expr> name) {
  ClassNameSearch s(std::move(name));
  s.visit_mut_expr(e);
}

Box<Expr> name_of(Atom sym, Span span) {
  return nodes::boxed(nodes::str_expr(sym, span));
}

}  // namespace

namespace {

// Made once for the process; equal atoms are one, so the tests compare handles.
const Atom kCreateReactClass("createReactClass");
const Atom kCreateClass("createClass");
const Atom kReact("React");

}  // namespace

bool is_class_factory_call(const ast::CallExpr& call) {
  const Box<Expr>* callee = call.callee.get_expr();
  if (!callee) return false;
  // The JSX walk asks this of every call: the cheap tests first.
  if (const ast::Ident* id = (*callee)->get_ident()) return id->sym == kCreateReactClass;
  const ast::MemberExpr* m = (*callee)->get_member();
  if (!m) return false;
  const ast::IdentName* prop = m->prop.get_ident();
  const ast::Ident* obj = m->obj->get_ident();
  return prop && obj && prop->sym == kCreateClass && obj->sym == kReact;
}

void DisplayName::visit_mut_var_declarator(ast::VarDeclarator& n) {
  if (!n.name.is_ident() || !n.init) return;
  const ast::Ident& id = n.name.as_ident().id;
  search(**n.init, name_of(id.sym, id.span));
}

void DisplayName::visit_mut_assign_expr(ast::AssignExpr& n) {
  ast::visit_mut_children_with(n, *this);
  if (n.op != ast::AssignOp::Assign) return;
  const ast::SimpleAssignTarget* t = n.left.get_simple();
  if (!t) return;
  Box<Expr> name;
  if (const ast::BindingIdent* id = t->get_ident()) {
    name = name_of(id->id.sym, id->id.span);
  } else if (const ast::MemberExpr* m = t->get_member()) {
    const ast::IdentName* prop = m->prop.get_ident();
    if (!prop) return;
    name = name_of(prop->sym, prop->span);
  } else if (const ast::SuperPropExpr* s = t->get_super_prop()) {
    const ast::IdentName* prop = s->prop.get_ident();
    if (!prop) return;
    name = name_of(prop->sym, prop->span);
  } else {
    return;
  }
  search(*n.right, std::move(name));
}

void DisplayName::visit_mut_prop(ast::Prop& n) {
  ast::visit_mut_children_with(n, *this);
  ast::KeyValueProp* kv = n.get_key_value();
  if (!kv) return;
  Box<Expr> name;
  switch (kv->key.kind()) {
    case ast::PropName::Kind::Ident:
      name = name_of(kv->key.as_ident().sym, kv->key.as_ident().span);
      break;
    case ast::PropName::Kind::Str:
      name = nodes::boxed(Expr(ast::Lit(ast::clone(kv->key.as_str()))));
      break;
    case ast::PropName::Kind::Num:
      name = nodes::boxed(Expr(ast::Lit(ast::clone(kv->key.as_num()))));
      break;
    case ast::PropName::Kind::BigInt:
      name = nodes::boxed(Expr(ast::Lit(ast::clone(kv->key.as_big_int()))));
      break;
    case ast::PropName::Kind::Computed:
      name = ast::clone(kv->key.as_computed().expr);
      break;
  }
  search(*kv->value, std::move(name));
}

void DisplayName::visit_mut_module_decl(ast::ModuleDecl& n) {
  ast::visit_mut_children_with(n, *this);
  if (ast::ExportDefaultExpr* e = n.get_export_default_expr())
    search(*e->expr, name_of(Atom("input"), Span()));
}

}  // namespace quarn::transforms::react
