// Spread elements and arguments as concat chains and apply calls.

#include "quarn/ecma/compat/es2015/spread.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include <optional>
#include <utility>

#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/utils/alias.h"
#include "quarn/ecma/utils/call_temporaries.h"
#include "quarn/ecma/utils/stmt_list.h"
#include "quarn/ecma/utils/subtree_census.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

// Each function and class is read once per run: the pass only takes spreads
// away, so an answer kept is at worst a "found" that costs a descent.
class SpreadFinder : public ast::NoTypesVisit {
 public:
  explicit SpreadFinder(utils::SubtreeCensus* census) : census_(census) {}
  bool found = false;
  void visit_expr_or_spread(const ast::ExprOrSpread& e) override {
    if (e.spread) found = true;
    if (!found) ast::NoTypesVisit::visit_expr_or_spread(e);
  }
  void visit_expr(const ast::Expr& e) override {
    if (!found) ast::NoTypesVisit::visit_expr(e);
  }
  void visit_stmt(const ast::Stmt& s) override {
    if (!found) ast::NoTypesVisit::visit_stmt(s);
  }
  void visit_function(const ast::Function& f) override {
    utils::SubtreeCensus::read(census_, &f, found, [&] { ast::NoTypesVisit::visit_function(f); });
  }
  void visit_arrow_expr(const ast::ArrowExpr& a) override {
    utils::SubtreeCensus::read(census_, &a, found, [&] { ast::NoTypesVisit::visit_arrow_expr(a); });
  }
  void visit_class(const ast::Class& c) override {
    utils::SubtreeCensus::read(census_, &c, found, [&] { ast::NoTypesVisit::visit_class(c); });
  }

 private:
  utils::SubtreeCensus* census_;
};

ast::Expr call(ast::Expr callee, ast::Vec<ast::ExprOrSpread> args, Span span = Span()) {
  return b::expr_call(b::callee_expr(boxed(std::move(callee))),
                      {.span = span, .args = std::move(args)});
}

ast::Expr member(ast::Expr obj, Atom name, Span name_span = Span()) {
  return b::expr_member(boxed(std::move(obj)), b::member_prop_ident(name, {.span = name_span}));
}

ast::Expr plain(Atom name) {
  return ast::Expr(ast::Ident(Span(), SyntaxContext::empty(), name, false));
}

ast::Expr array_of(SpreadPass::Elems& elems, Span span) {
  ast::VecBuilder<ast::Option<ast::ExprOrSpread>> list;
  for (ast::Option<ast::ExprOrSpread>& e : elems) list.push_back(std::move(e));
  elems.clear();
  return b::expr_array({.span = span, .elems = list.finish()});
}

// Array.prototype.slice.call(arguments), with the arguments reference as
// written (its context keeps it the same binding for hygiene).
ast::Expr slice_arguments(Span span, ast::Box<ast::Expr> arguments) {
  ast::Expr callee = member(member(member(plain("Array"), "prototype"), "slice"), "call");
  return call(std::move(callee),
              b::list<ast::ExprOrSpread>(b::expr_or_spread(std::move(arguments))), span);
}

ast::Expr to_consumable_array(ast::Box<ast::Expr> e, Span span) {
  if (e->is_lit() && e->as_lit().is_str())
    return call(member(plain("Array"), "from"),
                b::list<ast::ExprOrSpread>(b::expr_or_spread(std::move(e))), span);
  helpers::request_helper_to_consumable_array();
  return call(ast::Expr(helpers::helper_ident("to_consumable_array", Span())),
              b::list<ast::ExprOrSpread>(b::expr_or_spread(std::move(e))), span);
}

bool is_arguments(const ast::Expr& e) {
  return e.is_ident() && e.as_ident().sym == "arguments";
}

bool is_empty_array(const ast::Expr& e) {
  return e.is_array() && e.as_array().elems.empty();
}

// The arguments as one element list, spread array literals opened in place.
void expand_into(SpreadPass::Elems& out, ast::Option<ast::ExprOrSpread> e) {
  if (e && e->spread && e->expr->is_array()) {
    for (ast::Option<ast::ExprOrSpread>& inner : e->expr->as_array().elems)
      expand_into(out, std::move(inner));
    return;
  }
  out.push_back(std::move(e));
}

}  // namespace

SpreadPass spread(SpreadConfig config) {
  return SpreadPass(config);
}

ast::Expr SpreadPass::concat_args(Span span, Elems elems, bool need_array) {
  if (config_.loose) {
    ast::VecBuilder<ast::ExprOrSpread> values;
    Elems group;
    for (ast::Option<ast::ExprOrSpread>& e : elems) {
      if (!e) continue;
      if (!e->spread) {
        group.push_back(std::move(e));
        continue;
      }
      if (!group.empty()) values.push_back(b::expr_or_spread(boxed(array_of(group, Span()))));
      values.push_back(b::expr_or_spread(std::move(e->expr)));
    }
    if (!group.empty()) values.push_back(b::expr_or_spread(boxed(array_of(group, Span()))));
    return call(member(b::expr_array(), "concat"), values.finish());
  }
  std::optional<ast::Expr> first;
  Elems group;
  std::vector<ast::Expr> parts;
  size_t count = elems.size();
  auto flush = [&] {
    bool empty = group.empty();
    ast::Expr arr = array_of(group, span);
    if (!first)
      first = std::move(arr);
    else if (!empty)
      parts.push_back(std::move(arr));
  };
  for (ast::Option<ast::ExprOrSpread>& e : elems) {
    if (!e || !e->spread) {
      group.push_back(std::move(e));
      continue;
    }
    Span s = *e->spread;
    flush();
    ast::Box<ast::Expr> value = std::move(e->expr);
    if (is_arguments(*value)) {
      if (count == 1) return need_array ? slice_arguments(s, std::move(value)) : std::move(*value);
      parts.push_back(slice_arguments(s, std::move(value)));
    } else {
      ast::Expr v = to_consumable_array(std::move(value), s);
      if (count == 1) return v;
      parts.push_back(std::move(v));
    }
  }
  flush();
  auto rest_args = [&](size_t from) {
    ast::VecBuilder<ast::ExprOrSpread> list;
    for (size_t i = from; i < parts.size(); ++i)
      list.push_back(b::expr_or_spread(boxed(std::move(parts[i]))));
    return list.finish();
  };
  if (!parts.empty() && (!first || is_empty_array(*first))) {
    ast::Expr head = std::move(parts[0]);
    return call(member(std::move(head), "concat"), rest_args(1), span);
  }
  if (!first) first = b::expr_array({.span = span});
  return call(member(std::move(*first), "concat", span), rest_args(0), span);
}

ast::Expr SpreadPass::lower_call(ast::CallExpr& c) {
  ast::Expr& callee = *c.callee.as_expr();
  ast::Expr this_value = b::expr_this({.span = ast::span_of(callee)});
  if (callee.is_super_prop()) {
    this_value = b::expr_this({.span = callee.as_super_prop().obj.span});
  } else if (callee.is_member()) {
    ast::Box<ast::Expr>& obj = callee.as_member().obj;
    if (obj->is_this()) {
      this_value = ast::clone(*obj);
    } else if (obj->is_ident() && obj->as_ident().span.is_dummy()) {
      this_value = ast::clone(*obj);
    } else {
      ast::Ident alias = utils::alias_ident_for_expr(*obj, "_instance");
      vars_.push_back(alias);
      obj = boxed(b::expr_assign(ast::AssignOp::Assign,
                                 b::assign_target_simple(b::simple_assign_target_ident(alias)),
                                 ast::take(obj)));
      this_value = ast::Expr(alias);
    }
  } else if (callee.is_ident()) {
    Span span = callee.as_ident().span;
    this_value = b::expr_unary(ast::UnaryOp::Void,
                               boxed(b::expr_lit(b::lit_num(0.0, {.span = span}))), {.span = span});
  }
  bool all_literal = true;
  for (const ast::ExprOrSpread& a : c.args)
    if (a.spread && !a.expr->is_array()) all_literal = false;
  Elems elems;
  ast::Expr array;
  if (all_literal) {
    for (ast::ExprOrSpread& a : c.args) expand_into(elems, std::move(a));
    array = array_of(elems, c.span);
  } else {
    for (ast::ExprOrSpread& a : c.args) elems.push_back(std::move(a));
    array = concat_args(c.span, std::move(elems), false);
  }
  ast::Box<ast::Expr> fn = ast::take(c.callee.as_expr());
  return call(member(std::move(*fn), "apply", c.span),
              b::list<ast::ExprOrSpread>(b::expr_or_spread(boxed(std::move(this_value))),
                                         b::expr_or_spread(boxed(std::move(array)))),
              c.span);
}

template <class N>
bool SpreadPass::has_spread(const N& n) {
  SpreadFinder f(census_);
  ast::visit_with(n, f);
  return f.found;
}

void SpreadPass::visit_mut_expr(ast::Expr& e) {
  if (!has_spread(e)) return;
  ast::NoTypesVisitMut::visit_mut_expr(e);
  lower(e);
}

void SpreadPass::lower(ast::Expr& e) {
  if (e.is_array()) {
    ast::ArrayLit& arr = e.as_array();
    bool spread = false;
    for (const ast::Option<ast::ExprOrSpread>& el : arr.elems)
      if (el && el->spread) spread = true;
    if (!spread) return;
    Elems elems;
    for (ast::Option<ast::ExprOrSpread>& el : arr.elems) elems.push_back(std::move(el));
    e = concat_args(arr.span, std::move(elems), true);
  } else if (e.is_call()) {
    ast::CallExpr& c = e.as_call();
    if (!c.callee.is_expr()) return;
    bool spread = false;
    for (const ast::ExprOrSpread& a : c.args)
      if (a.spread) spread = true;
    if (!spread) return;
    e = lower_call(c);
  } else if (e.is_new()) {
    ast::NewExpr& n = e.as_new();
    if (!n.args) return;
    bool spread = false;
    for (const ast::ExprOrSpread& a : *n.args)
      if (a.spread) spread = true;
    if (!spread) return;
    Elems elems;
    for (ast::ExprOrSpread& a : *n.args) elems.push_back(std::move(a));
    ast::Expr array = concat_args(n.span, std::move(elems), true);
    helpers::request_helper_construct();
    Span span = n.span;
    e = call(ast::Expr(helpers::helper_ident("construct", Span())),
             b::list<ast::ExprOrSpread>(b::expr_or_spread(ast::take(n.callee)),
                                        b::expr_or_spread(boxed(std::move(array)))),
             span);
  }
}

namespace {

ast::Option<ast::Stmt> var_decl_of(std::vector<ast::Ident>& vars) {
  if (vars.empty()) return ast::None;
  ast::VecBuilder<ast::VarDeclarator> decls;
  for (ast::Ident& id : vars) decls.push_back(b::var_declarator(b::pat_ident(std::move(id))));
  vars.clear();
  return b::stmt_decl(b::decl_var(
      ast::Box<ast::VarDecl>(b::var_decl(ast::VarDeclKind::Var, {.decls = decls.finish()}))));
}

template <class T>
void declare_at_head(ast::Vec<T>& list, std::vector<ast::Ident>& vars) {
  if (ast::Option<ast::Stmt> decl = var_decl_of(vars))
    utils::insert_after_directives(list, std::move(*decl));
}

}  // namespace

void SpreadPass::visit_mut_arrow_expr(ast::ArrowExpr& a) {
  // The parameters' own temporaries stay outside: the body's declarations
  // are not visible to the parameter list.
  {
    ScopedAssign params(in_params_, true);
    for (ast::Pat& p : a.params) visit_mut_pat(p);
  }
  ScopedAssign body(in_params_, false);
  ScopedAssign taken(vars_, {});
  visit_mut_block_stmt_or_expr(*a.body);
  utils::declare_in_arrow_body(a, utils::declarators_of(vars_));
}

void SpreadPass::visit_mut_param(ast::Param& p) {
  ScopedAssign params(in_params_, true);
  ast::NoTypesVisitMut::visit_mut_param(p);
}

void SpreadPass::visit_mut_assign_pat(ast::AssignPat& p) {
  if (!in_params_) return ast::NoTypesVisitMut::visit_mut_assign_pat(p);
  visit_mut_pat(*p.left);
  ScopedAssign taken(vars_, {});
  visit_mut_expr(*p.right);
  p.right = utils::call_with_own_vars(ast::take(p.right), utils::declarators_of(vars_));
}

void SpreadPass::visit_mut_assign_pat_prop(ast::AssignPatProp& p) {
  if (!in_params_ || !p.value) return ast::NoTypesVisitMut::visit_mut_assign_pat_prop(p);
  ScopedAssign taken(vars_, {});
  visit_mut_expr(**p.value);
  *p.value = utils::call_with_own_vars(ast::take(*p.value), utils::declarators_of(vars_));
}

void SpreadPass::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  std::optional<utils::SubtreeCensus> own;
  if (!census_) own.emplace();
  ScopedAssign census(census_, census_ ? census_ : &*own);
  if (!has_spread(items)) return;
  std::vector<ast::Ident> saved = std::move(vars_);
  vars_.clear();
  for (ast::ModuleItem& item : items) visit_mut_module_item(item);
  declare_at_head(items, vars_);
  vars_ = std::move(saved);
}

void SpreadPass::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  std::optional<utils::SubtreeCensus> own;
  if (!census_) own.emplace();
  ScopedAssign census(census_, census_ ? census_ : &*own);
  if (!has_spread(stmts)) return;
  ScopedAssign body(in_params_, false);
  std::vector<ast::Ident> saved = std::move(vars_);
  vars_.clear();
  for (ast::Stmt& s : stmts) visit_mut_stmt(s);
  declare_at_head(stmts, vars_);
  vars_ = std::move(saved);
}

void SpreadHooks::open() {
  saved_.push_back(std::move(pass_.vars_));
  pass_.vars_.clear();
}

std::vector<ast::Ident> SpreadHooks::close() {
  std::vector<ast::Ident> vars = std::move(pass_.vars_);
  pass_.vars_ = std::move(saved_.back());
  saved_.pop_back();
  return vars;
}

void SpreadHooks::declare(ast::Vec<ast::ModuleItem>& items) {
  std::vector<ast::Ident> vars = close();
  declare_at_head(items, vars);
}

void SpreadHooks::declare(ast::Vec<ast::Stmt>& stmts) {
  std::vector<ast::Ident> vars = close();
  declare_at_head(stmts, vars);
}

void SpreadHooks::declare(ast::ArrowExpr& a) {
  utils::declare_in_arrow_body(a, utils::declarators_of(close()));
}

void SpreadHooks::close_default(ast::Box<ast::Expr>& value, DefaultValue) {
  value = utils::call_with_own_vars(ast::take(value), utils::declarators_of(close()));
}

}  // namespace quarn::compat::es2015
