// AMD output: one `define` call with the dependency names and the factory.

#include <string>

#include "passes.h"
#include "quarn/cached/regex.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"

namespace quarn::transforms::module {


namespace {

class AmdExprs final : public ast::VisitMut {
 public:
  AmdExprs(Factory& f, const PassContext& ctx) : f_(f), ctx_(ctx) {}

  void visit_mut_expr(Expr& n) override {
    ast::VisitMut::visit_mut_expr(n);
    const ModuleCommonConfig& c = ctx_.config.common;
    Mark unresolved = ctx_.config.unresolved_mark;
    if (ast::CallExpr* call_expr = n.get_call(); call_expr != nullptr && !c.ignore_dynamic) {
      ast::Import* imp = call_expr->callee.get_import();
      if (imp == nullptr || imp->phase != ast::ImportPhase::Evaluation || call_expr->args.empty())
        return;
      ImportInterop interop = ctx_.interop();
      Fill fill;
      ast::Ident m = private_ident("m");
      fill.as("m", m).as("resolve", private_ident("resolve")).as("reject", private_ident("reject"));
      if (ast::Lit* lit = call_expr->args[0].expr->get_lit(); lit != nullptr && lit->is_str())
        lit->as_str().raw = {};
      fill.with("$a", ast::take(call_expr->args[0].expr));
      Box<Expr> loaded = ident_expr(m);
      if (interop != ImportInterop::None) {
        helpers::request_helper_interop_require_wildcard();
        Vec<Box<Expr>> args;
        args.push_back(std::move(loaded));
        if (interop == ImportInterop::Node)
          args.push_back(b::expr_lit(b::lit_bool({.value = true})));
        loaded = call(
            ident_expr(helpers::helper_ident(helpers::HelperId::InteropRequireWildcard, Span())),
            std::move(args), pure_span(ctx_.comments, interop));
      }
      fill.with("$v", std::move(loaded));
      const char* text =
          ctx_.config.arrows
              ? "new Promise((resolve, reject) => require([$a], (m) => resolve($v), reject))"
              : "new Promise(function (resolve, reject) { require([$a], function (m) { "
                "resolve($v); }, reject); })";
      n = std::move(*tmpl_expr(text, std::move(fill), unresolved));
      return;
    }
    if (ast::MemberExpr* mem = n.get_member(); mem != nullptr && !c.preserve_import_meta) {
      ast::MetaPropExpr* meta = mem->obj->get_meta_prop();
      const ast::IdentName* prop = mem->prop.get_ident();
      if (meta == nullptr || meta->kind != ast::MetaPropKind::ImportMeta || prop == nullptr ||
          prop->sym != "url")
        return;
      if (!f_.module_obj) f_.module_obj = private_ident("module");
      n = std::move(*tmpl_expr("new URL($m.uri, document.baseURI).href",
                               Fill().with("$m", ident_expr(*f_.module_obj)), unresolved));
    }
  }

 private:
  Factory& f_;
  const PassContext& ctx_;
};

std::optional<std::string> module_id_from_comments(const ast::Module& module, Comments* comments) {
  if (comments == nullptr) return std::nullopt;
  std::optional<CommentList> list = comments->get_leading_comments(module.span.lo);
  if (!list) return std::nullopt;
  std::shared_ptr<const Regex> pattern =
      cached_regex(R"re((?i)^/\s*<amd-module.*?name\s*=\s*(?:(?:'([^']*)')|(?:"([^"]*)")).*?/>)re");
  for (auto it = list->rbegin(); it != list->rend(); ++it) {
    if (it->kind != CommentKind::Line) continue;
    std::optional<Captures> m = pattern->captures(it->text.str());
    if (!m) continue;
    if (std::optional<std::string_view> single = m->get(1)) return std::string(*single);
    if (std::optional<std::string_view> dbl = m->get(2)) return std::string(*dbl);
  }
  return std::nullopt;
}

}  // namespace

void amd_expressions(Factory& f, const PassContext& ctx) {
  AmdExprs pass(f, ctx);
  pass.visit_mut_stmts(f.body);
}

void amd_module(ast::Module& module, const PassContext& ctx) {
  std::optional<std::string> id = ctx.config.amd_module_id;
  if (!id) id = module_id_from_comments(module, ctx.comments);
  Mark unresolved = ctx.config.unresolved_mark;
  Factory f = build_factory(module, ctx, true);
  Vec<ast::ExprOrSpread> names;
  Vec<ast::Param> params;
  auto add = [&](Box<Expr> name, ast::Ident param) {
    names.push_back(b::expr_or_spread(std::move(name)));
    params.push_back(b::param(b::pat_ident(std::move(param))));
  };
  add(str_expr("require"), global_ident("require", unresolved));
  if (f.exports) add(str_expr("exports"), *f.exports);
  if (f.module_obj) add(str_expr("module"), *f.module_obj);
  for (Dependency& d : f.deps) add(str_expr(d.src.str(), d.span), d.binding);
  Vec<Box<Expr>> args;
  if (id) args.push_back(str_expr(*id));
  Vec<ast::Option<ast::ExprOrSpread>> elems;
  for (ast::ExprOrSpread& e : names) elems.push_back(std::move(e));
  args.push_back(b::expr_array({.elems = std::move(elems)}));
  args.push_back(b::expr_fn(Box<ast::Function>(b::function(
      {.params = std::move(params), .body = b::block_stmt({.stmts = std::move(f.body)})}))));
  module.body.push_back(ast::ModuleItem(
      expr_stmt(call(ident_expr(global_ident("define", unresolved)), std::move(args)))));
}

}  // namespace quarn::transforms::module
