#include <cstdio>

#include "quarn/common/handler.h"
#include "quarn/common/source_file.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/plugins/ssr_loader_id.h"

namespace quarn::plugins {
namespace {

namespace b = ast::build;

bool stampable(const ast::Expr& e) {
  return e.is_fn() || e.is_member() || e.is_call() || e.is_ident() || e.is_arrow();
}

bool already_stamped(const ast::Expr& e) {
  const ast::FnExpr* f = e.get_fn();
  if (!f || !f->function->body) return false;
  const ast::Vec<ast::Stmt>& stmts = f->function->body->stmts;
  if (stmts.size() < 3) return false;
  const ast::Decl* d = stmts[0].get_decl();
  const ast::Box<ast::VarDecl>* v = d ? d->get_var() : nullptr;
  if (!v || (*v)->decls.empty()) return false;
  const ast::BindingIdent* name = (*v)->decls[0].name.get_ident();
  if (!name || name->id.sym != "innerLoader") return false;
  const ast::ReturnStmt* r = stmts[2].get_return();
  const ast::Ident* arg = r && r->arg ? (*r->arg)->get_ident() : nullptr;
  return arg && arg->sym == "innerLoader";
}

bool is_loader_key(const ast::PropName& key) {
  std::string_view name;
  if (const ast::IdentName* i = key.get_ident())
    name = i->sym.str();
  else if (const ast::Str* s = key.get_str())
    name = s->value.str();
  else
    return false;
  return name == "loader" || name == "staticLoader";
}

std::string debug_id(const ast::Id& id) {
  std::string out = "(\"";
  for (char c : id.sym.str()) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out += "\", #" + std::to_string(id.ctxt.value) + ")";
  return out;
}

}  // namespace

Result<SsrLoaderIdVisitor, Error> ssr_loader_id_new(SsrLoaderIdConfig config,
                                                    std::string_view filename,
                                                    std::string_view cwd) {
  if (!is_valid_utf8(cwd)) return Err{Error("Cannot get plugin cwd root path")};
  std::string_view input = filename.starts_with(cwd) ? filename.substr(cwd.size()) : filename;
  return SsrLoaderIdVisitor(std::move(config), md5(input));
}

void SsrLoaderIdVisitor::visit_mut_import_decl(ast::ImportDecl& n) {
  if (n.src->value != config_.runtime_package_name) return;
  struct Slot {
    const std::optional<std::string>& name;
    std::optional<ast::Id>& binding;
  };
  Slot slots[] = {{config_.function_use_loader_name, use_loader_id_},
                  {config_.function_use_static_loader_name, use_static_loader_id_},
                  {config_.function_create_container_name, create_container_id_}};
  bool open = false;
  for (const Slot& s : slots) open = open || (s.name && !s.binding);
  if (!open) return;
  for (const ast::ImportSpecifier& spec : n.specifiers) {
    const ast::ImportNamedSpecifier* named = spec.get_named();
    if (!named) continue;
    std::string_view compared = named->local.sym.str();
    if (named->imported)
      if (const ast::Ident* i = named->imported->get_ident()) compared = i->sym.str();
    for (const Slot& s : slots)
      if (s.name && *s.name == compared && !s.binding) s.binding = ast::to_id(named->local);
  }
}

ast::Expr SsrLoaderIdVisitor::build_loader_id_wrapper(const ast::Expr& loader) {
  std::string id = md5_digest_to_hex(file_digest_) + "_" + std::to_string(loader_count_++);
  ast::Vec<ast::VarDeclarator> decls;
  decls.push_back(
      b::var_declarator(b::pat_ident(b::ident(Atom("innerLoader"))), {.init = ast::clone(loader)}));
  ast::Vec<ast::Stmt> stmts;
  stmts.push_back(b::stmt_decl(b::decl_var(ast::Box<ast::VarDecl>::make(
      b::var_decl(ast::VarDeclKind::Var, {.decls = std::move(decls)})))));
  stmts.push_back(b::stmt_expr(
      b::expr_assign(ast::AssignOp::Assign,
                     b::assign_target_simple(b::simple_assign_target_member(
                         b::expr_ident(Atom("innerLoader")), b::member_prop_ident(Atom("id")))),
                     b::expr_lit(b::lit_str(Atom(id))))));
  stmts.push_back(b::stmt_return({.arg = b::expr_ident(Atom("innerLoader"))}));
  ast::Expr fn = b::expr_fn(ast::Box<ast::Function>::make(
      b::function({.body = b::block_stmt({.stmts = std::move(stmts)})})));
  return b::expr_call(b::callee_expr(b::expr_paren(std::move(fn))));
}

bool SsrLoaderIdVisitor::stamp_loader_call(ast::CallExpr& n,
                                           const std::optional<ast::Id>& binding) {
  if (!binding) return true;
  const ast::Box<ast::Expr>* callee = n.callee.get_expr();
  const ast::Ident* i = callee ? (*callee)->get_ident() : nullptr;
  if (!i || ast::to_id(*i) != *binding || n.args.empty()) return true;
  ast::Expr& arg = *n.args[0].expr;
  if (!stampable(arg)) {
    std::string line = binding->sym.to_string() + " 中 loaderId 生成失败，请检查 " +
                       binding->sym.to_string() + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
    if (HANDLER.is_set()) HANDLER.get().err("please check the usage of " + debug_id(*binding));
    failed_ = true;
    return false;
  }
  if (already_stamped(arg)) return true;
  arg = build_loader_id_wrapper(arg);
  return true;
}

void SsrLoaderIdVisitor::visit_mut_call_expr(ast::CallExpr& n) {
  if (failed_) return;
  if (!stamp_loader_call(n, use_loader_id_) || !stamp_loader_call(n, use_static_loader_id_)) return;
  const ast::Box<ast::Expr>* callee = n.callee.get_expr();
  const ast::Ident* i = callee ? (*callee)->get_ident() : nullptr;
  ast::ObjectLit* object =
      create_container_id_ && i && ast::to_id(*i) == *create_container_id_ && !n.args.empty()
          ? n.args[0].expr->get_object()
          : nullptr;
  if (object) {
    for (ast::PropOrSpread& member : object->props) {
      ast::Box<ast::Prop>* p = member.get_prop();
      if (!p) continue;
      if (ast::KeyValueProp* kv = (*p)->get_key_value()) {
        if (is_loader_key(kv->key) && !already_stamped(*kv->value))
          *kv->value = build_loader_id_wrapper(*kv->value);
      } else if (ast::MethodProp* m = (*p)->get_method(); m && is_loader_key(m->key)) {
        ast::Expr fn = b::expr_fn(ast::clone(m->function));
        if (already_stamped(fn)) continue;
        ast::Expr wrapper = build_loader_id_wrapper(fn);
        *p = b::prop_key_value(ast::clone(m->key), std::move(wrapper));
      }
    }
  }
  ast::VisitMut::visit_mut_call_expr(n);
}

}  // namespace quarn::plugins
