// new.target by the kind of function around it.

#include "quarn/ecma/compat/es2015/new_target.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include "quarn/ecma/ast/builder.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

// Replaces `new.target` by an expression chosen from the function around it: `void 0` in methods,
// accessors and outside functions, `this.constructor` in class constructors, and an `instanceof`
// test in plain functions. NewTargetLowering walks the tree itself and holds the current kind and
// name in two fields, saved and restored around each function. NewTargetHooks is driven by enter
// and exit calls and holds the same facts in a stack of frames. Both leave a function declaration
// or expression alone when the finder sees no `new.target` in it.
bool is_new_target(const ast::Expr& e) {
  return e.is_meta_prop() && e.as_meta_prop().kind == ast::MetaPropKind::NewTarget;
}

// Stops at the first one; each nested function is read once per run, however
// many functions around it are asked about.
class NewTargetFinder : public ast::NoTypesVisit {
 public:
  explicit NewTargetFinder(utils::SubtreeCensus& census) : census_(census) {}
  bool found = false;
  void visit_expr(const ast::Expr& e) override {
    if (found) return;
    if (is_new_target(e)) {
      found = true;
      return;
    }
    ast::Visit::visit_expr(e);
  }
  void visit_stmt(const ast::Stmt& s) override {
    if (!found) ast::NoTypesVisit::visit_stmt(s);
  }
  void visit_function(const ast::Function& f) override {
    // A hit in a nested function counts for the functions around it too, which is what lets
    // callers skip a whole subtree on a negative answer.
    census_.read_once(&f, found, [&] { ast::NoTypesVisit::visit_function(f); });
  }

 private:
  utils::SubtreeCensus& census_;
};

bool has_new_target(const ast::Function& f, utils::SubtreeCensus& census) {
  NewTargetFinder finder(census);
  finder.visit_function(f);
  return finder.found;
}

ast::Expr this_constructor(Span span) {
  return b::expr_member(boxed(b::expr_this({.span = span})), b::member_prop_ident("constructor"));
}

// `e`, a new.target in `context`; `name` is the function's own name.
void replace_new_target(ast::Expr& e, NewTargetContext context, const ast::Ident& name) {
  // Copied first, because assigning to `e` below destroys the node that holds it.
  Span span = e.as_meta_prop().span;
  switch (context) {
    case NewTargetContext::Method:
    case NewTargetContext::None:
      e = b::void_zero();
      return;
    case NewTargetContext::Constructor:
      e = this_constructor(span);
      return;
    case NewTargetContext::Function: {
      // In `function F() { new.target }` this yields `this instanceof F ? this.constructor : void
      // 0`: a plain call `F()` fails the test and gives undefined, `new F()` gives the
      // constructor.
      ast::Expr test =
          b::expr_bin(ast::BinaryOp::InstanceOf, boxed(b::expr_this()), boxed(ast::Expr(name)));
      e = b::expr_cond(boxed(std::move(test)), boxed(this_constructor(span)), boxed(b::void_zero()),
                       {.span = span});
      return;
    }
  }
}

}  // namespace

NewTargetLowering new_target() {
  return NewTargetLowering();
}

void NewTargetLowering::visit_function_in(ast::Function& f, const ast::Ident& name) {
  Context saved = context_;
  ast::Ident saved_name = fn_name_;
  context_ = Context::Function;
  fn_name_ = name;
  // Parameters are walked under the function's own context, since a `new.target` in a default
  // value belongs to the function being called.
  visit_mut_params(f.params);
  visit_mut_decorators(f.decorators);
  if (f.body) visit_mut_stmts(f.body->stmts);
  context_ = saved;
  fn_name_ = saved_name;
}

namespace {
// Async functions and generators are never constructed: new.target in them
// is undefined (and `this instanceof` them would throw, they have no
// prototype object to test).
bool is_constructible(const ast::Function& f) {
  return !f.is_async && !f.is_generator;
}
}  // namespace

// Borrows the Method context to get `void 0`; `fn_name_` can stay as it is because that context
// does not read it.
void NewTargetLowering::visit_not_constructible(ast::Function& f) {
  Context saved = context_;
  context_ = Context::Method;
  visit_mut_params(f.params);
  visit_mut_decorators(f.decorators);
  if (f.body) visit_mut_stmts(f.body->stmts);
  context_ = saved;
}

void NewTargetLowering::visit_mut_fn_decl(ast::FnDecl& f) {
  if (!has_new_target(*f.function, census_)) return;
  if (!is_constructible(*f.function)) return visit_not_constructible(*f.function);
  visit_function_in(*f.function, f.ident);
}

void NewTargetLowering::visit_mut_fn_expr(ast::FnExpr& f) {
  if (!has_new_target(*f.function, census_)) return;
  if (!is_constructible(*f.function)) return visit_not_constructible(*f.function);
  // The `instanceof` test needs a name to refer to, so an anonymous function gets a private one.
  // This comes after the two early returns, so functions that need no test stay anonymous.
  if (!f.ident) f.ident = ast::ident_new_private("_target", Span());
  visit_function_in(*f.function, *f.ident);
}

void NewTargetLowering::visit_mut_constructor(ast::Constructor& c) {
  Context saved = context_;
  context_ = Context::Constructor;
  if (c.key.is_computed()) visit_mut_prop_name(c.key);
  for (ast::ParamOrTsParamProp& p : c.params) visit_mut_param_or_ts_param_prop(p);
  if (c.body) visit_mut_block_stmt(*c.body);
  context_ = saved;
}

void NewTargetLowering::visit_mut_class_method(ast::ClassMethod& m) {
  // A computed key is evaluated outside the method, so it is walked before the context changes: in
  // `function F() { class A { [new.target]() {} } }` the key gets F's test, not `void 0`.
  if (m.key.is_computed()) visit_mut_prop_name(m.key);
  Context saved = context_;
  context_ = Context::Method;
  visit_mut_params(m.function->params);
  visit_mut_decorators(m.function->decorators);
  if (m.function->body) visit_mut_block_stmt(*m.function->body);
  context_ = saved;
}

void NewTargetLowering::visit_mut_method_prop(ast::MethodProp& p) {
  if (p.key.is_computed()) visit_mut_prop_name(p.key);
  Context saved = context_;
  context_ = Context::Method;
  visit_mut_params(p.function->params);
  visit_mut_decorators(p.function->decorators);
  if (p.function->body) visit_mut_block_stmt(*p.function->body);
  context_ = saved;
}

void NewTargetLowering::visit_mut_getter_prop(ast::GetterProp& p) {
  if (p.key.is_computed()) visit_mut_prop_name(p.key);
  Context saved = context_;
  context_ = Context::Method;
  if (p.body) visit_mut_block_stmt(*p.body);
  context_ = saved;
}

void NewTargetLowering::visit_mut_setter_prop(ast::SetterProp& p) {
  if (p.key.is_computed()) visit_mut_prop_name(p.key);
  Context saved = context_;
  context_ = Context::Method;
  visit_mut_pat(*p.param);
  if (p.body) visit_mut_block_stmt(*p.body);
  context_ = saved;
}

void NewTargetLowering::visit_mut_expr(ast::Expr& e) {
  // Children go first, so the replacement put into `e` is not walked again.
  ast::VisitMut::visit_mut_expr(e);
  if (is_new_target(e)) replace_new_target(e, context_, fn_name_);
}

void NewTargetHooks::open(Context context, const ast::PropName* key, ast::Ident name) {
  // Only a computed key is remembered, by address, so that enter_computed_prop_name can recognise
  // it as the key of the frame just opened.
  frames_.push_back({.context = context,
                     .name = name,
                     .key = key && key->is_computed() ? &key->as_computed() : nullptr});
}

void NewTargetHooks::enter_fn_decl(ast::FnDecl& f) {
  if (!has_new_target(*f.function, census_)) return skip_subtree();
  if (!is_constructible(*f.function)) return open(Context::Method, nullptr);
  open(Context::Function, nullptr, f.ident);
}

void NewTargetHooks::enter_fn_expr(ast::FnExpr& f) {
  if (!has_new_target(*f.function, census_)) return skip_subtree();
  if (!is_constructible(*f.function)) return open(Context::Method, nullptr);
  if (!f.ident) f.ident = ast::ident_new_private("_target", Span());
  open(Context::Function, nullptr, *f.ident);
}

void NewTargetHooks::enter_constructor(ast::Constructor& c) {
  open(Context::Constructor, &c.key);
}

void NewTargetHooks::enter_class_method(ast::ClassMethod& m) {
  open(Context::Method, &m.key);
}

void NewTargetHooks::enter_method_prop(ast::MethodProp& p) {
  open(Context::Method, &p.key);
}

void NewTargetHooks::enter_getter_prop(ast::GetterProp& p) {
  open(Context::Method, &p.key);
}

void NewTargetHooks::enter_setter_prop(ast::SetterProp& p) {
  open(Context::Method, &p.key);
}

void NewTargetHooks::enter_computed_prop_name(ast::ComputedPropName& k) {
  // The member's frame is already on top when its key is entered, yet the key runs outside the
  // member. Names that are not that member's key change nothing.
  if (frames_.empty() || frames_.back().key != &k) return;
  // A copy of the frame below the member's goes on top for the length of the key, or a default
  // frame if the member is the outermost one.
  Frame around = frames_.size() >= 2 ? frames_[frames_.size() - 2] : Frame{};
  around.key = nullptr;
  // Marks which key pushed the copy, so the exit hook pops for this node and no other.
  around.opened_by = &k;
  frames_.push_back(around);
}

void NewTargetHooks::exit_computed_prop_name(ast::ComputedPropName& k) {
  if (!frames_.empty() && frames_.back().opened_by == &k) frames_.pop_back();
}

void NewTargetHooks::enter_expr(ast::Expr& e) {
  if (!is_new_target(e)) return;
  if (frames_.empty())
    replace_new_target(e, Context::None, {});
  else
    replace_new_target(e, frames_.back().context, frames_.back().name);
}

}  // namespace quarn::compat::es2015
