// Every tagged template call site passes one cached strings object.

#include <utility>

#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/compat/bugfixes/bugfixes.h"
#include "quarn/ecma/utils/stmt_list.h"

namespace quarn::compat::bugfixes {

namespace b = ast::build;

namespace {

// Every call applies a fresh mark, so two identifiers made from the same "t" are separate bindings
// and clash with no name in the program.
ast::Ident private_ident(std::string_view name) {
  return b::ident(Atom(name), {.ctxt = SyntaxContext::empty().apply_mark(Mark::make())});
}

using ast::build::boxed;

}  // namespace

TemplateLiteralCaching template_literal_caching() {
  return TemplateLiteralCaching();
}

void TemplateLiteralCaching::visit_mut_program(ast::Program& p) {
  // The walk fills decls_, so it has to come before the empty check; a program with no tagged
  // template is left without a `let`.
  ast::NoTypesVisitMut::visit_mut_program(p);
  if (decls_.empty()) return;
  ast::Stmt decl = b::stmt_decl(b::decl_var(
      ast::Box<ast::VarDecl>(b::var_decl(ast::VarDeclKind::Let, {.decls = take(decls_)}))));
  if (p.is_module())
    utils::insert_after_directives(p.as_module().body, std::move(decl));
  else
    utils::insert_after_directives(p.as_script().body, std::move(decl));
}

void TemplateLiteralCaching::visit_mut_expr(ast::Expr& e) {
  // Children go first: in outer`a${inner`b`}` the inner call is built and its cache declared
  // before the outer one.
  ast::NoTypesVisitMut::visit_mut_expr(e);
  if (!e.is_tagged_tpl()) return;
  ast::TaggedTpl& t = e.as_tagged_tpl();
  // Made at the first tagged template only, so `_` is declared ahead of the caches that share it.
  if (!identity_tag_) {
    identity_tag_ = private_ident("_");
    ast::Ident param = private_ident("t");
    decls_.push_back(b::var_declarator(
        b::pat_ident(*identity_tag_),
        {.init = boxed(b::expr_arrow(
             ast::Box<ast::BlockStmtOrExpr>(b::block_stmt_or_expr_expr(boxed(ast::Expr(param)))),
             {.params = b::list<ast::Pat>(b::pat_ident(param))}))}));
  }
  ast::Ident cache = private_ident("t");
  decls_.push_back(b::var_declarator(b::pat_ident(cache)));
  ast::Vec<ast::Box<ast::Expr>> zeros;
  // The identity function returns just its first argument, the strings object, so zeros can fill
  // the holes; their count must still match the quasis.
  for (uint32_t i = 0; i < t.tpl->exprs.size(); ++i)
    zeros.push_back(boxed(b::expr_lit(b::lit_num(0))));
  ast::Vec<ast::TplElement> quasis;
  for (const ast::TplElement& q : t.tpl->quasis) quasis.push_back(ast::clone(q));
  ast::Expr cached = b::expr_tagged_tpl(
      boxed(ast::Expr(*identity_tag_)),
      ast::Box<ast::Tpl>(b::tpl({.exprs = std::move(zeros), .quasis = std::move(quasis)})));
  // The strings object is truthy, so the right side runs once and later evaluations reuse the
  // cache.
  ast::Expr first = b::expr_bin(
      ast::BinaryOp::LogicalOr, boxed(ast::Expr(cache)),
      boxed(b::expr_assign(ast::AssignOp::Assign,
                           b::assign_target_simple(b::simple_assign_target_ident(cache)),
                           boxed(std::move(cached)))));
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(b::expr_or_spread(boxed(std::move(first))));
  for (ast::Box<ast::Expr>& x : t.tpl->exprs) args.push_back(b::expr_or_spread(std::move(x)));
  // Keeping the tag as callee preserves the receiver: obj.fn`a` still calls fn on obj.
  e = b::expr_call(b::callee_expr(take(t.tag)), {.args = std::move(args)});
}

}  // namespace quarn::compat::bugfixes
