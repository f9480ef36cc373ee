// Arrows become function expressions; each hoisting scope declares what its
// arrows took from it.

#include "quarn/ecma/compat/es2015/arrow.h"

#include <optional>
#include <utility>

#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/deep.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;

namespace {

// Tests only the statement's shape: a string literal standing alone as an expression. The same
// statement after other code is no directive, so callers must test from the head of a list and
// stop at the first mismatch.
bool is_directive(const ast::Stmt& s) {
  return s.is_expr() && s.as_expr().expr->is_lit() && s.as_expr().expr->as_lit().is_str();
}

bool is_directive_item(const ast::ModuleItem& item) {
  return item.is_stmt() && is_directive(item.as_stmt());
}

// Declares at the start of a scope's statements what its arrows took.
void declare_scope(ast::Vec<ast::Stmt>& stmts, utils::FnEnvHoister inner, bool subclass) {
  // In a derived constructor `this` cannot be read before `super()` returns, so a plain `var _this
  // = this` at the top would throw. The alias is therefore set after the super calls, and the
  // declaration goes in at the head separately.
  if (subclass) {
    auto [decl, this_id] = std::move(inner).into_stmt_in_subclass();
    if (this_id) utils::init_this_after_super_calls(stmts, *this_id);
    if (decl) insert_stmt_after_directives(stmts, std::move(*decl));
  } else if (ast::Option<ast::Stmt> decl = std::move(inner).into_stmt()) {
    insert_stmt_after_directives(stmts, std::move(*decl));
  }
}

void declare_top_level(ast::Program& p, utils::FnEnvHoister top) {
  ast::Option<ast::Stmt> decl = std::move(top).into_top_level_stmt();
  if (!decl) return;
  if (p.is_script()) return insert_stmt_after_directives(p.as_script().body, std::move(*decl));
  ast::Vec<ast::ModuleItem>& items = p.as_module().body;
  uint32_t at = 0;
  while (at < items.size() && is_directive_item(items[at])) ++at;
  items.insert(at, b::module_item_stmt(std::move(*decl)));
}

// The function expression an arrow becomes, with its parameters as given.
ast::Expr function_of(ast::ArrowExpr& a, ast::Vec<ast::Param> params) {
  // The body is moved out of the arrow, which is left hollow: callers must replace the expression
  // that held it.
  ast::BlockStmt body;
  if (a.body->is_block_stmt()) {
    body = std::move(a.body->as_block_stmt());
  } else {
    // `x => x + 1` has no statement list, so its value becomes the single statement `return x +
    // 1;`.
    ast::Box<ast::Expr> value = ast::take(a.body->as_expr());
    body = b::block_stmt({.stmts = b::list<ast::Stmt>(b::stmt_return({.arg = std::move(value)}))});
  }
  return b::expr_fn(ast::Box<ast::Function>(b::function({.params = std::move(params),
                                                         .span = a.span,
                                                         .body = std::move(body),
                                                         .is_generator = a.is_generator,
                                                         .is_async = a.is_async})));
}

bool is_type_of_helper_body(const ast::ArrowExpr& a) {
  if (!a.body->is_block_stmt() || a.body->as_block_stmt().stmts.empty()) return false;
  const ast::Stmt& s = a.body->as_block_stmt().stmts[0];
  if (!is_directive(s)) return false;
  const Atom& v = s.as_expr().expr->as_lit().as_str().value;
  return v == "@babel/helpers - typeof" || v == "@quarn/helpers - typeof";
}

// Whether a super property occurs in an arrow outside the functions it
// holds, where the arrow's scope would take it.
class SuperFinder : public ast::NoTypesVisit {
 public:
  bool found = false;
  void visit_expr(const ast::Expr& e) override {
    // One hit settles the answer, so the rest of the tree is passed over quickly.
    if (found) return;
    if (e.is_super_prop()) {
      found = true;
      return;
    }
    ast::NoTypesVisit::visit_expr(e);
  }
  // Functions and constructors bind their own `super`, so the search stops at them; nested arrows
  // share the outer one and are searched.
  void visit_function(const ast::Function&) override {}
  void visit_constructor(const ast::Constructor&) override {}
};

bool has_super(const ast::ArrowExpr& a) {
  SuperFinder f;
  ast::visit_with(a, f);
  return f.found;
}

}  // namespace

// A string statement counts as a directive only while nothing but directives comes before it.
// Inserting at index 0 would turn a leading "use strict" into a plain expression; with two
// directives at the head, `s` lands at index 2.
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
  // The outer scope's hoister is set aside so that arrows met in `walk` record what they take in a
  // fresh one. It must be back in place before the next sibling is walked. With null `stmts` there
  // is no body to declare in, and the inner hoister is dropped.
  utils::FnEnvHoister outer = env_hoister.take();
  walk();
  utils::FnEnvHoister inner = env_hoister.take();
  env_hoister = std::move(outer);
  if (stmts != nullptr) declare_scope(*stmts, std::move(inner), subclass);
}

// Works from the inside out: nested arrows are already functions when the hoister reads the one
// around them. An arrow opens no scope of its own, so in `() => () => this` both levels record
// into the hoister of the enclosing function or program.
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
      // The hoister must see the pattern before the next line moves it into the parameter list.
      env_hoister.visit_mut_pat(p);
      params.push_back(b::param(std::move(p)));
    }
    if (a.body->is_block_stmt())
      visit_mut_stmts(a.body->as_block_stmt().stmts);
    else
      visit_mut_expr(*a.body->as_expr());
    env_hoister.visit_mut_block_stmt_or_expr(*a.body);
  });

  // `a` lives inside `e`; the new function is complete before the assignment destroys the arrow.
  e = function_of(a, params.finish());
}

void ArrowPass::visit_mut_function(ast::Function& f) {
  // Parameters are walked inside the scope too, so an arrow in a default value takes from this
  // function and not from the one around it.
  scope(f.body ? &f.body->stmts : nullptr, false,
        [&] { ast::NoTypesVisitMut::visit_mut_function(f); });
}

void ArrowPass::visit_mut_constructor(ast::Constructor& c) {
  // A computed key is evaluated where the class is, outside the constructor, so its arrows take
  // from the surrounding scope.
  if (c.key.is_computed()) visit_mut_prop_name(c.key);
  for (ast::ParamOrTsParamProp& p : c.params) visit_mut_param_or_ts_param_prop(p);
  if (!c.body) return;
  scope(&c.body->stmts, in_derived_class, [&] { visit_mut_stmts(c.body->stmts); });
}

void ArrowPass::visit_mut_class(ast::Class& c) {
  // Classes nest, for instance a plain class inside a derived constructor, so the flag is restored
  // for the members that follow.
  bool saved = in_derived_class;
  in_derived_class = c.super_class.has_value();
  ast::NoTypesVisitMut::visit_mut_class(c);
  in_derived_class = saved;
}

void ArrowPass::visit_mut_getter_prop(ast::GetterProp& p) {
  // Like a constructor's key, this one runs in the code around the literal and stays out of the
  // getter's scope.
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
  // Runs after the whole list, when the hoister holds what the top-level arrows took; `take` also
  // empties it.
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

ArrowHooks::ArrowHooks(Mark unresolved_mark, bool supers)
    : pass_(unresolved_mark), supers_(supers) {
  // The program's own scope has no owner and stays at the bottom of the stack until `finish` reads
  // it.
  scopes_.push_back({nullptr, std::nullopt, 0});
}

// Made when the scope meets its first arrow: most functions hold none.
utils::FnEnvHoister& ArrowHooks::hoister(Scope& s) {
  if (!s.hoister) s.hoister.emplace(pass_.env_hoister.unresolved_ctxt);
  return *s.hoister;
}

void ArrowHooks::enter_expr(ast::Expr& e) {
  if (!e.is_arrow()) return;
  Scope& s = scopes_.back();
  ast::ArrowExpr& a = e.as_arrow();
  // The typeof member leaves the body of its helper alone, which it tells
  // by the first directive of a function: such an arrow is a function to it
  // from the start. The order in which super properties are first met
  // decides their helpers' order, which the member's own pass keeps.
  if (is_type_of_helper_body(a) || (s.arrows == 0 && supers_ && has_super(a))) {
    // The pass works on its own hoister, so the scope's is lent to it and taken back with what was
    // added. `e` is then a function expression, which `exit_expr` ignores; this is why the path
    // leaves `arrows` uncounted.
    pass_.env_hoister = std::move(hoister(s));
    pass_.visit_mut_expr(e);
    s.hoister = pass_.env_hoister.take();
    return;
  }
  // The outermost arrow of a scope takes what all those inside it take:
  // they share its `this`.
  if (s.arrows++ != 0) return;
  utils::FnEnvHoister& h = hoister(s);
  for (ast::Pat& p : a.params) h.visit_mut_pat(p);
  h.visit_mut_block_stmt_or_expr(*a.body);
}

void ArrowHooks::exit_expr(ast::Expr& e) {
  if (!e.is_arrow()) return;
  // Functions opened inside the arrow have popped their scopes by now, so the top is the scope
  // that counted it at entry.
  --scopes_.back().arrows;
  ast::ArrowExpr& a = e.as_arrow();
  ast::VecBuilder<ast::Param> params;
  for (ast::Pat& p : a.params) params.push_back(b::param(std::move(p)));
  e = function_of(a, params.finish());
}

void ArrowHooks::enter_function(ast::Function& f) {
  // Pushed even for a function without a body, since the exit pops unconditionally.
  scopes_.push_back({&f, std::nullopt, 0});
}

void ArrowHooks::exit_function(ast::Function& f) {
  // The hoister is moved out first, because `pop_back` destroys the scope holding it.
  std::optional<utils::FnEnvHoister> inner = std::move(scopes_.back().hoister);
  scopes_.pop_back();
  if (f.body && inner) declare_scope(f.body->stmts, std::move(*inner), false);
}

void ArrowHooks::enter_class(ast::Class& c) {
  derived_.push_back(c.super_class.has_value());
}

void ArrowHooks::exit_class(ast::Class&) {
  derived_.pop_back();
}

void ArrowHooks::enter_constructor(ast::Constructor& c) {
  // Only notes which block is the body; the scope opens when the walk reaches that block, so
  // arrows in the key fall to the scope outside. A null entry for a missing body keeps pushes and
  // pops paired.
  bodies_.push_back(c.body ? &*c.body : nullptr);
}

void ArrowHooks::exit_constructor(ast::Constructor& c) {
  // Nested classes have popped their entries, so the top describes the class that owns this
  // constructor.
  close_body(c.body, !derived_.empty() && derived_.back());
}

void ArrowHooks::enter_getter_prop(ast::GetterProp& p) {
  bodies_.push_back(p.body ? &*p.body : nullptr);
}

void ArrowHooks::exit_getter_prop(ast::GetterProp& p) {
  close_body(p.body, false);
}

void ArrowHooks::enter_setter_prop(ast::SetterProp& p) {
  bodies_.push_back(p.body ? &*p.body : nullptr);
}

void ArrowHooks::exit_setter_prop(ast::SetterProp& p) {
  close_body(p.body, false);
}

void ArrowHooks::enter_block_stmt(ast::BlockStmt& b) {
  // Compared by address, so that blocks nested in the body open no scope.
  if (!bodies_.empty() && bodies_.back() == &b) scopes_.push_back({&b, std::nullopt, 0});
}

void ArrowHooks::close_body(ast::Option<ast::BlockStmt>& body, bool subclass) {
  bodies_.pop_back();
  // Without a body no scope was opened, so only the `bodies_` entry is removed.
  if (!body) return;
  // Popping another owner's scope would declare its aliases in the wrong body, so a mismatch is
  // reported as an internal error.
  if (scopes_.back().owner != &*body) internal_error("an arrow scope closed out of order");
  std::optional<utils::FnEnvHoister> inner = std::move(scopes_.back().hoister);
  scopes_.pop_back();
  if (inner) declare_scope(body->stmts, std::move(*inner), subclass);
}

// Must run after the walk, or names taken by top-level arrows stay undeclared.
void ArrowHooks::finish(ast::Program& p) {
  if (scopes_.front().hoister) declare_top_level(p, std::move(*scopes_.front().hoister));
  // A moved-from optional still holds a value, so it is cleared explicitly; otherwise a second
  // call would declare from the spent hoister.
  scopes_.front().hoister.reset();
}

}  // namespace quarn::compat::es2015
