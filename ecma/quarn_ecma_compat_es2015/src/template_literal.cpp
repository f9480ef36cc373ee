// Untagged templates joined into strings; tagged templates with a strings
// object made once per template and cached by its function.

#include "quarn/ecma/compat/es2015/template_literal.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/utils/literal.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

Atom text_of(const ast::TplElement& q) {
  return q.cooked ? *q.cooked : q.raw;
}

// The raw value of a template element: its source text with CR LF and CR
// read as LF, as the template's own `raw` strings hold it.
Atom raw_value(const ast::TplElement& q) {
  std::string_view s = q.raw.str();
  if (s.find('\r') == std::string_view::npos) return q.raw;
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '\r') {
      out += s[i];
      continue;
    }
    out += '\n';
    if (i + 1 < s.size() && s[i + 1] == '\n') ++i;
  }
  return Atom(out);
}

bool is_str(const ast::Expr& e) {
  return e.is_lit() && e.as_lit().is_str();
}

bool is_directive(const ast::Stmt& s) {
  return s.is_expr() && is_str(*s.as_expr().expr);
}

ast::Expr call(ast::Expr callee, ast::Vec<ast::ExprOrSpread> args) {
  return b::expr_call(b::callee_expr(boxed(std::move(callee))), {.args = std::move(args)});
}

}  // namespace

TemplateLiteralPass template_literal(TemplateLiteralOptions o) {
  return TemplateLiteralPass(o);
}

ast::Expr TemplateLiteralPass::lower_untagged(ast::Tpl& t) {
  QUARN_ASSERT(t.quasis.size() == t.exprs.size() + 1);
  ast::Expr obj = b::expr_lit(b::lit_str(text_of(t.quasis[0]), {.span = t.quasis[0].span}));
  std::vector<ast::Box<ast::Expr>> args;
  // Moves the pending arguments into `obj`; `by_expr`: an expression item
  // asked for it, and `${a}b${c}` may start from `a` itself with `+`.
  auto flush = [&](bool by_expr) {
    if (!options_.ignore_to_primitive_hint) {
      ast::VecBuilder<ast::ExprOrSpread> list;
      for (ast::Box<ast::Expr>& a : args) list.push_back(b::expr_or_spread(std::move(a)));
      obj = call(b::expr_member(boxed(std::move(obj)), b::member_prop_ident("concat")),
                 list.finish());
    } else {
      size_t i = 0;
      if (by_expr && args.size() == 2 && is_str(obj) && obj.as_lit().as_str().value.empty()) {
        obj = std::move(*args[0]);
        i = 1;
      }
      for (; i < args.size(); ++i)
        obj = b::expr_bin(ast::BinaryOp::Add, boxed(std::move(obj)), std::move(args[i]),
                          {.span = t.span});
    }
    args.clear();
  };
  size_t n = t.quasis.size() + t.exprs.size();
  for (size_t i = 1; i < n; ++i) {
    ast::Box<ast::Expr> item =
        i % 2 == 1
            ? ast::take(t.exprs[static_cast<uint32_t>(i / 2)])
            : boxed(b::expr_lit(b::lit_str(text_of(t.quasis[static_cast<uint32_t>(i / 2)]),
                                           {.span = t.quasis[static_cast<uint32_t>(i / 2)].span})));
    bool last = i == n - 1;
    if (utils::node_is_literal(*item)) {
      bool empty = is_str(*item) && item->as_lit().as_str().value.empty();
      if (!empty && args.empty() && is_str(obj) && is_str(*item)) {
        ast::Str& s = obj.as_lit().as_str();
        std::string joined(s.value.str());
        joined += item->as_lit().as_str().value.str();
        Span span(s.span.lo, item->as_lit().as_str().span.hi);
        obj = b::expr_lit(b::lit_str(Atom(joined), {.span = span}));
        continue;
      }
      if (!empty) args.push_back(std::move(item));
      if (last && !args.empty()) flush(false);
    } else {
      if (!args.empty()) flush(true);
      args.push_back(std::move(item));
      if (last) flush(true);
    }
  }
  return obj;
}

ast::Expr TemplateLiteralPass::lower_tagged(ast::TaggedTpl& t) {
  // Each template its own mark, so that hygiene keeps the functions apart.
  ast::Ident fn_id = ast::ident_new_private("_templateObject", Span());
  if (options_.mutable_template_object)
    helpers::request_helper_tagged_template_literal_loose();
  else
    helpers::request_helper_tagged_template_literal();
  ast::Ident helper =
      helpers::helper_ident(options_.mutable_template_object ? "tagged_template_literal_loose"
                                                             : "tagged_template_literal",
                            Span());
  ast::Tpl& tpl = *t.tpl;
  bool needs_raw = false;
  for (const ast::TplElement& q : tpl.quasis)
    if (q.raw.str().find('\\') != std::string_view::npos) needs_raw = true;

  ast::VecBuilder<ast::ExprOrSpread> helper_args;
  ast::VecBuilder<ast::Option<ast::ExprOrSpread>> cooked;
  for (const ast::TplElement& q : tpl.quasis) {
    ast::Expr e = q.cooked ? b::expr_lit(b::lit_str(*q.cooked))
                           : b::expr_unary(ast::UnaryOp::Void, boxed(b::expr_lit(b::lit_num(0.0))));
    cooked.push_back(b::expr_or_spread(boxed(std::move(e))));
  }
  helper_args.push_back(b::expr_or_spread(boxed(b::expr_array({.elems = cooked.finish()}))));
  if (needs_raw) {
    ast::VecBuilder<ast::Option<ast::ExprOrSpread>> raw;
    for (const ast::TplElement& q : tpl.quasis)
      raw.push_back(b::expr_or_spread(boxed(b::expr_lit(b::lit_str(raw_value(q))))));
    helper_args.push_back(b::expr_or_spread(boxed(b::expr_array({.elems = raw.finish()}))));
  }
  ast::Expr helper_call = call(ast::Expr(helper), helper_args.finish());

  // function _templateObject() {
  //   const data = <helper call>;
  //   _templateObject = function () { return data; };
  //   return data;
  // }
  auto data = [] { return ast::Ident(Span(), SyntaxContext::empty(), "data", false); };
  ast::VecBuilder<ast::VarDeclarator> decls;
  decls.push_back(b::var_declarator(b::pat_ident(data()), {.init = boxed(std::move(helper_call))}));
  ast::Stmt const_data = b::stmt_decl(b::decl_var(
      ast::Box<ast::VarDecl>(b::var_decl(ast::VarDeclKind::Const, {.decls = decls.finish()}))));
  ast::Expr cached = b::expr_fn(ast::Box<ast::Function>(b::function(
      {.body = b::block_stmt(
           {.stmts = b::list<ast::Stmt>(b::stmt_return({.arg = boxed(ast::Expr(data()))}))})})));
  ast::Stmt replace = b::stmt_expr(boxed(b::expr_assign(
      ast::AssignOp::Assign, b::assign_target_simple(b::simple_assign_target_ident(fn_id)),
      boxed(std::move(cached)))));
  ast::Stmt ret = b::stmt_return({.arg = boxed(ast::Expr(data()))});
  ast::BlockStmt body = b::block_stmt(
      {.stmts = b::list<ast::Stmt>(std::move(const_data), std::move(replace), std::move(ret))});
  template_object_fns_.push_back(b::stmt_decl(
      b::decl_fn(fn_id, ast::Box<ast::Function>(b::function({.body = std::move(body)})))));

  ast::VecBuilder<ast::ExprOrSpread> args;
  args.push_back(b::expr_or_spread(boxed(call(ast::Expr(fn_id), {}))));
  for (ast::Box<ast::Expr>& e : tpl.exprs) args.push_back(b::expr_or_spread(std::move(e)));
  ast::Box<ast::Expr> tag = ast::take(t.tag);
  return call(std::move(*tag), args.finish());
}

void TemplateLiteralPass::visit_mut_expr(ast::Expr& e) {
  ast::NoTypesVisitMut::visit_mut_expr(e);
  if (options_.only_invalid_escapes) {
    if (!e.is_tagged_tpl()) return;
    const ast::Vec<ast::TplElement>& quasis = e.as_tagged_tpl().tpl->quasis;
    if (std::ranges::none_of(quasis, [](const ast::TplElement& q) { return !q.cooked; })) return;
  }
  if (e.is_tpl()) {
    e = lower_untagged(e.as_tpl());
  } else if (e.is_tagged_tpl()) {
    e = lower_tagged(e.as_tagged_tpl());
  }
}

void TemplateLiteralPass::visit_mut_module(ast::Module& m) {
  template_object_fns_ = {};
  visit_mut_module_items(m.body);
  if (template_object_fns_.empty()) return;
  uint32_t at = 0;
  while (at < m.body.size() && m.body[at].is_stmt() && is_directive(m.body[at].as_stmt())) ++at;
  for (ast::Stmt& s : template_object_fns_) m.body.insert(at++, b::module_item_stmt(std::move(s)));
  template_object_fns_ = {};
}

void TemplateLiteralPass::visit_mut_script(ast::Script& s) {
  template_object_fns_ = {};
  visit_mut_stmts(s.body);
  if (template_object_fns_.empty()) return;
  uint32_t at = 0;
  while (at < s.body.size() && is_directive(s.body[at])) ++at;
  for (ast::Stmt& f : template_object_fns_) s.body.insert(at++, std::move(f));
  template_object_fns_ = {};
}

}  // namespace quarn::compat::es2015
