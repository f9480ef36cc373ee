// Arrows become function expressions; each hoisting scope declares what its
// arrows took from it.

#include "quarn/ecma/compat/es2015/arrow.h"

#include <utility>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/deep.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;

namespace {

bool is_directive(const ast::Stmt& s) {
  return s.is_expr() && s.as_expr().expr->is_lit() && s.as_expr().expr->as_lit().is_str();
}

bool is_directive_item(const ast::ModuleItem& item) {
  return item.is_stmt() && is_directive(item.as_stmt());
}

}  // namespace

void insert_stmt_after_directives(ast::Vec<ast::Stmt>& stmts, ast::Stmt s) {
  uint32_t at = 0;
  while (at < stmts.size() && is_directive(stmts[at])) ++at;
  stmts.insert(at, std::move(s));
}

ArrowPass::ArrowPass(Mark unresolved_mark)
    : env_hoister(SyntaxContext::empty().apply_mark(unresolved_mark)) {}

ArrowPass arrow_pass(Mark unresolved_mark) {
  return ArrowPass(unresolved_mark);
}

template <class Walk>
void ArrowPass::scope(ast::Vec<ast::Stmt>* stmts, bool subclass, Walk walk) {
  utils::FnEnvHoister outer = env_hoister.take();
  walk();
  utils::FnEnvHoister inner = env_hoister.take();
  env_hoister = std::move(outer);
  if (stmts == nullptr) return;
  if (subclass) {
    auto [decl, this_id] = std::move(inner).into_stmt_in_subclass();
    if (this_id) utils::init_this_after_super_calls(*stmts, *this_id);
    if (decl) insert_stmt_after_directives(*stmts, std::move(*decl));
  } else if (ast::Option<ast::Stmt> decl = std::move(inner).into_stmt()) {
    insert_stmt_after_directives(*stmts, std::move(*decl));
  }
}

void ArrowPass::visit_mut_expr(ast::Expr& e) {
  if (!e.is_arrow()) {
    ast::NoTypesVisitMut::visit_mut_expr(e);
    return;
  }
  ast::ArrowExpr& a = e.as_arrow();
  ast::VecBuilder<ast::Param> params;
  // Nested arrows recurse here rather than through the default walk's guard.
  ast::deep([&] {
    for (ast::Pat& p : a.params) {
      visit_mut_pat(p);
      env_hoister.visit_mut_pat(p);
      params.push_back(b::param(std::move(p)));
    }
    if (a.body->is_block_stmt())
      visit_mut_stmts(a.body->as_block_stmt().stmts);
    else
      visit_mut_expr(*a.body->as_expr());
    env_hoister.visit_mut_block_stmt_or_expr(*a.body);
  });

  ast::BlockStmt body;
  if (a.body->is_block_stmt()) {
    body = std::move(a.body->as_block_stmt());
  } else {
    ast::Box<ast::Expr> value = ast::take(a.body->as_expr());
    body = b::block_stmt({.stmts = b::list<ast::Stmt>(b::stmt_return({.arg = std::move(value)}))});
  }
  e = b::expr_fn(ast::Box<ast::Function>(b::function({.params = params.finish(),
                                                      .span = a.span,
                                                      .body = std::move(body),
                                                      .is_generator = a.is_generator,
                                                      .is_async = a.is_async})));
}

void ArrowPass::visit_mut_function(ast::Function& f) {
  scope(f.body ? &f.body->stmts : nullptr, false,
        [&] { ast::NoTypesVisitMut::visit_mut_function(f); });
}

void ArrowPass::visit_mut_constructor(ast::Constructor& c) {
  if (c.key.is_computed()) visit_mut_prop_name(c.key);
  for (ast::ParamOrTsParamProp& p : c.params) visit_mut_param_or_ts_param_prop(p);
  if (!c.body) return;
  scope(&c.body->stmts, in_derived_class, [&] { visit_mut_stmts(c.body->stmts); });
}

void ArrowPass::visit_mut_class(ast::Class& c) {
  bool saved = in_derived_class;
  in_derived_class = c.super_class.has_value();
  ast::NoTypesVisitMut::visit_mut_class(c);
  in_derived_class = saved;
}

void ArrowPass::visit_mut_getter_prop(ast::GetterProp& p) {
  if (p.key.is_computed()) visit_mut_prop_name(p.key);
  if (!p.body) return;
  scope(&p.body->stmts, false, [&] { visit_mut_stmts(p.body->stmts); });
}

void ArrowPass::visit_mut_setter_prop(ast::SetterProp& p) {
  if (p.key.is_computed()) visit_mut_prop_name(p.key);
  visit_mut_pat(*p.param);
  if (!p.body) return;
  scope(&p.body->stmts, false, [&] { visit_mut_stmts(p.body->stmts); });
}

void ArrowPass::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  for (ast::ModuleItem& item : items) visit_mut_module_item(item);
  ast::Option<ast::Stmt> decl = env_hoister.take().into_top_level_stmt();
  if (!decl) return;
  uint32_t at = 0;
  while (at < items.size() && is_directive_item(items[at])) ++at;
  items.insert(at, b::module_item_stmt(std::move(*decl)));
}

void ArrowPass::visit_mut_script(ast::Script& s) {
  visit_mut_stmts(s.body);
  if (ast::Option<ast::Stmt> decl = env_hoister.take().into_top_level_stmt())
    insert_stmt_after_directives(s.body, std::move(*decl));
}

}  // namespace quarn::compat::es2015
