#include "quarn/ecma/utils/function/fn_env_hoister.h"
#include "quarn/common/scoped_assign.h"

#include "build.h"

namespace quarn::utils {

namespace b = ast::build;

namespace {

ast::Ident private_ident(Atom sym, Span span = {}) {
  return ast::ident_new_private(sym, span);
}

bool is_super_prop_through_parens(const ast::Expr& e) {
  return ast::unwrap_parens(e).is_super_prop();
}

// `var` declaration of the temporaries, in creation order.
ast::Stmt temps_decl(std::vector<ast::Ident> temps) {
  ast::VecBuilder<ast::VarDeclarator> decls;
  for (const ast::Ident& t : temps) decls.push_back(build::declarator(t, ast::None));
  return build::var_stmt(decls.finish());
}

ast::Ident helper(SuperHelperSet& set, Atom prop, Span span, std::string_view prefix) {
  if (const ast::Ident* found = set.find(prop)) return *found;
  std::string text(prefix);
  text += prop.str();
  ast::Ident id = private_ident(Atom(text), span);
  set.index.emplace(prop, static_cast<uint32_t>(set.named.size()));
  set.named.emplace_back(prop, id);
  return id;
}

ast::Ident computed_helper(SuperHelperSet& set, Span span, std::string_view text) {
  if (!set.computed) set.computed = private_ident(Atom(text), span);
  return *set.computed;
}

}  // namespace

const ast::Ident* SuperHelperSet::find(Atom name) const {
  auto it = index.find(name);
  return it == index.end() ? nullptr : &named[it->second].second;
}

FnEnvHoister::FnEnvHoister(SyntaxContext unresolved_ctxt) : unresolved_ctxt(unresolved_ctxt) {}

FnEnvHoister FnEnvHoister::take() {
  FnEnvHoister out = std::move(*this);
  *this = FnEnvHoister(out.unresolved_ctxt);
  walked_arrows = out.walked_arrows;
  return out;
}

bool FnEnvHoister::walked(const ast::ArrowExpr& a) const {
  if (!walked_arrows) return false;
  auto it = walked_arrows->find(&a);
  return it != walked_arrows->end() && it->second == a.span;
}

ast::Ident FnEnvHoister::this_ident() {
  if (!this_var) this_var = private_ident("_this");
  return *this_var;
}

ast::Ident FnEnvHoister::arguments_ident() {
  if (!arguments_var) arguments_var = private_ident("_arguments");
  return *arguments_var;
}

ast::Ident FnEnvHoister::new_target_ident() {
  if (!new_target_var) new_target_var = private_ident("_newtarget");
  return *new_target_var;
}

ast::Ident FnEnvHoister::super_get(Atom prop, Span span) {
  return helper(getter_helpers, prop, span, "_superprop_get_");
}
ast::Ident FnEnvHoister::super_get_computed(Span span) {
  return computed_helper(getter_helpers, span, "_superprop_get");
}
ast::Ident FnEnvHoister::super_set(Atom prop, Span span) {
  return helper(setter_helpers, prop, span, "_superprop_set_");
}
ast::Ident FnEnvHoister::super_set_computed(Span span) {
  return computed_helper(setter_helpers, span, "_superprop_set");
}
ast::Ident FnEnvHoister::super_update(Atom prop, Span span) {
  super_get(prop, span);
  super_set(prop, span);
  return helper(update_helpers, prop, span, "_superprop_update_");
}
ast::Ident FnEnvHoister::super_update_computed(Span span) {
  super_get_computed(span);
  super_set_computed(span);
  return computed_helper(update_helpers, span, "_superprop_update");
}

// ---- the walk

void FnEnvHoister::visit_mut_expr(ast::Expr& e) {
  switch (e.kind()) {
    case ast::Expr::Kind::This:
      if (!keep_this) e = ast::Expr(this_ident());
      return;
    case ast::Expr::Kind::Ident: {
      const ast::Ident& i = e.as_ident();
      if (!keep_arguments && i.sym == "arguments" &&
          (i.ctxt.is_empty() || i.ctxt == unresolved_ctxt))
        e = ast::Expr(arguments_ident());
      return;
    }
    case ast::Expr::Kind::MetaProp:
      if (e.as_meta_prop().kind == ast::MetaPropKind::NewTarget) e = ast::Expr(new_target_ident());
      return;
    case ast::Expr::Kind::Update:
      // The operand is written as well as read: it takes the update form.
      if (is_super_prop_through_parens(*e.as_update().arg)) {
        ScopedAssign in(in_pattern, true);
        visit_mut_expr(*e.as_update().arg);
        return;
      }
      break;
    case ast::Expr::Kind::SuperProp:
      if (!keep_super) {
        rewrite_super_read(e);
        return;
      }
      break;
    case ast::Expr::Kind::Assign: {
      const ast::AssignTarget& t = e.as_assign().left;
      if (!keep_super && t.is_simple() && t.as_simple().is_super_prop()) {
        rewrite_super_assign(e);
        return;
      }
      break;
    }
    case ast::Expr::Kind::Call: {
      const ast::Callee& c = e.as_call().callee;
      if (!keep_super && c.is_expr() && is_super_prop_through_parens(*c.as_expr())) {
        rewrite_super_call(e);
        return;
      }
      break;
    }
    case ast::Expr::Kind::OptChain: {
      const ast::OptChainBase& base = *e.as_opt_chain().base;
      if (!keep_super && base.is_call() && is_super_prop_through_parens(*base.as_call().callee)) {
        rewrite_super_opt_call(e);
        return;
      }
      break;
    }
    case ast::Expr::Kind::Arrow:
      if (walked_arrows && e.as_arrow().is_async)
        (*walked_arrows)[&e.as_arrow()] = e.as_arrow().span;
      break;
    default:
      break;
  }
  ast::VisitMut::visit_mut_expr(e);
}

void FnEnvHoister::visit_mut_pat(ast::Pat& p) {
  ScopedAssign in(in_pattern, true);
  ast::VisitMut::visit_mut_pat(p);
}

void FnEnvHoister::visit_mut_assign_expr(ast::AssignExpr& a) {
  {
    ScopedAssign in(in_pattern, a.left.is_pat() || in_pattern);
    visit_mut_assign_target(a.left);
  }
  visit_mut_expr(*a.right);
}

void FnEnvHoister::visit_mut_simple_assign_target(ast::SimpleAssignTarget& t) {
  // (super.x) = v: the wrapped access is a target, so it takes the update form.
  bool wrapper = !t.is_ident() && !t.is_member() && !t.is_super_prop() && !t.is_invalid();
  ScopedAssign in(in_pattern, wrapper || in_pattern);
  ast::VisitMut::visit_mut_simple_assign_target(t);
}

void FnEnvHoister::visit_mut_block_stmt(ast::BlockStmt& block) {
  for (ast::Stmt& s : block.stmts) visit_mut_stmt(s);
  if (pending_temps.empty()) return;
  block.stmts.insert(0, temps_decl(std::exchange(pending_temps, {})));
}

void FnEnvHoister::visit_mut_block_stmt_or_expr(ast::BlockStmtOrExpr& body) {
  if (body.is_block_stmt()) {
    visit_mut_block_stmt(body.as_block_stmt());
    return;
  }
  visit_mut_expr(*body.as_expr());
  if (pending_temps.empty()) return;
  ast::Box<ast::Expr> value = ast::take(body.as_expr());
  Span span = ast::span_of(*value);
  ast::Stmt ret = b::stmt_return({.span = span, .arg = std::move(value)});
  body = b::block_stmt_or_expr_block_stmt(
      {.stmts = b::list<ast::Stmt>(temps_decl(std::exchange(pending_temps, {})), std::move(ret))});
}

void FnEnvHoister::visit_mut_getter_prop(ast::GetterProp& p) {
  if (p.key.is_computed()) visit_mut_expr(*p.key.as_computed().expr);
}
void FnEnvHoister::visit_mut_setter_prop(ast::SetterProp& p) {
  if (p.key.is_computed()) visit_mut_expr(*p.key.as_computed().expr);
}
void FnEnvHoister::visit_mut_method_prop(ast::MethodProp& p) {
  if (p.key.is_computed()) visit_mut_expr(*p.key.as_computed().expr);
}

void FnEnvHoister::visit_mut_prop(ast::Prop& p) {
  // { arguments } reads the binding too: it becomes { arguments: _arguments }.
  if (p.is_shorthand() && !keep_arguments) {
    const ast::Ident& i = p.as_shorthand();
    if (i.sym == "arguments" && (i.ctxt.is_empty() || i.ctxt == unresolved_ctxt)) {
      Span span = i.span;
      p = b::prop_key_value(b::prop_name_ident(i.sym, {.span = span}),
                            build::ident_expr(arguments_ident()));
      return;
    }
  }
  ast::VisitMut::visit_mut_prop(p);
}

void FnEnvHoister::visit_mut_class(ast::Class& c) {
  // Evaluated where the class stands, with the surrounding `this`.
  visit_mut_decorators(c.decorators);
  if (c.super_class) visit_mut_expr(**c.super_class);
  auto key = [&](ast::PropName& k) {
    if (k.is_computed()) visit_mut_expr(*k.as_computed().expr);
  };
  auto fn_decorators = [&](ast::Function& f) {
    visit_mut_decorators(f.decorators);
    for (ast::Param& p : f.params) visit_mut_decorators(p.decorators);
  };
  for (ast::ClassMember& m : c.body) {
    switch (m.kind()) {
      case ast::ClassMember::Kind::Method:
        fn_decorators(*m.as_method().function);
        key(m.as_method().key);
        break;
      case ast::ClassMember::Kind::PrivateMethod:
        fn_decorators(*m.as_private_method().function);
        break;
      case ast::ClassMember::Kind::ClassProp:
        visit_mut_decorators(m.as_class_prop().decorators);
        key(m.as_class_prop().key);
        break;
      case ast::ClassMember::Kind::PrivateProp:
        visit_mut_decorators(m.as_private_prop().decorators);
        break;
      case ast::ClassMember::Kind::AutoAccessor:
        visit_mut_decorators(m.as_auto_accessor().decorators);
        if (m.as_auto_accessor().key.is_public()) key(m.as_auto_accessor().key.as_public());
        break;
      case ast::ClassMember::Kind::Constructor:
        for (ast::ParamOrTsParamProp& p : m.as_constructor().params) {
          if (p.is_param())
            visit_mut_decorators(p.as_param().decorators);
          else
            visit_mut_decorators(p.as_ts_param_prop().decorators);
        }
        break;
      default:
        break;
    }
  }
}

// ---- declarations

ast::Vec<ast::VarDeclarator> FnEnvHoister::decls(bool this_has_init, bool top_level) {
  ast::VecBuilder<ast::VarDeclarator> out;
  if (this_var) {
    ast::Option<ast::Box<ast::Expr>> init;
    if (this_has_init) init = ast::Box<ast::Expr>(b::expr_this());
    out.push_back(build::declarator(*this_var, std::move(init)));
  }
  if (arguments_var) {
    ast::Expr value = b::expr_ident("arguments");
    if (top_level) {
      // typeof arguments === "undefined" ? void 0 : arguments
      ast::Expr test =
          b::expr_bin(ast::BinaryOp::EqEqEq,
                      ast::Box<ast::Expr>(b::expr_unary(
                          ast::UnaryOp::TypeOf, ast::Box<ast::Expr>(b::expr_ident("arguments")))),
                      ast::Box<ast::Expr>(b::expr_lit(b::lit_str(Atom("undefined")))));
      value =
          b::expr_cond(ast::Box<ast::Expr>(std::move(test)), ast::Box<ast::Expr>(b::void_zero()),
                       ast::Box<ast::Expr>(std::move(value)));
    }
    out.push_back(build::declarator(*arguments_var, ast::Box<ast::Expr>(std::move(value))));
  }
  if (new_target_var)
    out.push_back(build::declarator(
        *new_target_var, ast::Box<ast::Expr>(b::expr_meta_prop(ast::MetaPropKind::NewTarget))));
  ast::Vec<ast::VarDeclarator> list = out.finish();
  super_decls(list);
  return list;
}

ast::Vec<ast::VarDeclarator> FnEnvHoister::into_decls() && {
  return decls(true);
}

ast::Option<ast::Stmt> FnEnvHoister::into_stmt() && {
  ast::Vec<ast::VarDeclarator> list = decls(true);
  if (list.empty()) return ast::None;
  return build::var_stmt(std::move(list));
}

ast::Option<ast::Stmt> FnEnvHoister::into_top_level_stmt() && {
  ast::Vec<ast::VarDeclarator> list = decls(true, true);
  if (list.empty()) return ast::None;
  return build::var_stmt(std::move(list));
}

FnEnvHoister::SubclassDecl FnEnvHoister::into_stmt_in_subclass() && {
  std::optional<ast::Ident> this_id = this_var;
  ast::Vec<ast::VarDeclarator> list = decls(false);
  if (list.empty()) return {};
  return {build::var_stmt(std::move(list)), this_id};
}

// ---- init_this_after_super_calls

namespace {

class InitThisVisitor : public ast::NoTypesVisitMut {
 public:
  explicit InitThisVisitor(const ast::Ident& this_id) : this_id_(this_id) {}

  void visit_mut_expr(ast::Expr& e) override {
    ast::VisitMut::visit_mut_expr(e);
    if (!e.is_call() || !e.as_call().callee.is_super()) return;
    Span span = e.as_call().span;
    ast::Expr assign = b::expr_assign(
        ast::AssignOp::Assign, b::assign_target_simple(b::simple_assign_target_ident(this_id_)),
        ast::Box<ast::Expr>(b::expr_this()));
    ast::Box<ast::Expr> call(ast::take(e));
    ast::Expr seq = b::expr_seq(
        {.span = span, .exprs = b::list<ast::Box<ast::Expr>>(std::move(call), std::move(assign))});
    e = b::expr_paren(ast::Box<ast::Expr>(std::move(seq)), {.span = span});
  }
  void visit_mut_class_decl(ast::ClassDecl&) override {}
  void visit_mut_class_expr(ast::ClassExpr&) override {}

 private:
  const ast::Ident& this_id_;
};

}  // namespace

void init_this_after_super_calls(ast::Vec<ast::Stmt>& stmts, const ast::Ident& this_id) {
  InitThisVisitor v(this_id);
  for (ast::Stmt& s : stmts) v.visit_mut_stmt(s);
}

}  // namespace quarn::utils
