// The class lowering pass: where a class is lowered, what name it gets, and
// the statements and expression that replace it.

#include "quarn/ecma/compat/es2015/classes.h"
#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include <memory>
#include <type_traits>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/hygiene.h"
#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/utils/alias.h"
#include "quarn/ecma/utils/default_class_name.h"
#include "quarn/ecma/utils/finders.h"
#include "quarn/ecma/utils/stmt_list.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

// Stops at the first class; nothing below a class is of interest here.
// With a census, each function is read once per run.
class ClassFinder : public ast::NoTypesVisit {
 public:
  // The census may be null: has_class passes on whatever pointer it gets, and each function and
  // arrow is then read through SubtreeCensus::read with it.
  explicit ClassFinder(utils::SubtreeCensus* census) : census_(census) {}
  bool found = false;
  void visit_class(const ast::Class&) override { found = true; }
  void visit_function(const ast::Function& f) override {
    utils::SubtreeCensus::read(census_, &f, found, [&] { ast::Visit::visit_function(f); });
  }
  void visit_arrow_expr(const ast::ArrowExpr& a) override {
    utils::SubtreeCensus::read(census_, &a, found, [&] { ast::Visit::visit_arrow_expr(a); });
  }
  void visit_expr(const ast::Expr& e) override {
    // The flag only ever goes from false to true, so these two guards end the walk early once a
    // class has been seen.
    if (!found) ast::Visit::visit_expr(e);
  }
  void visit_stmt(const ast::Stmt& s) override {
    if (!found) ast::Visit::visit_stmt(s);
  }

 private:
  utils::SubtreeCensus* census_;
};

// The gate at the top of the visit_mut_ overrides below: a subtree without a class is left exactly
// as it was, which also spares the deeper walk.
template <class N>
bool has_class(const N& n, utils::SubtreeCensus* census) {
  ClassFinder f(census);
  ast::visit_with(n, f);
  return f.found;
}
// Fields, private members, static blocks and accessors are lowered by the
// class-properties pass, which runs before this one; a class that still holds
// one stays a class rather than losing it.
bool lowerable(const ast::Class& c) {
  // Index signatures and empty members are accepted because class_to_stmts collects only
  // constructors and methods, so these two vanish in the lowering. An empty body is lowerable as
  // well.
  for (const ast::ClassMember& m : c.body)
    if (!m.is_constructor() && !m.is_method() && !m.is_ts_index_signature() && !m.is_empty())
      return false;
  return true;
}

bool has_class_items(const ast::Vec<ast::ModuleItem>& items, utils::SubtreeCensus* census) {
  ClassFinder f(census);
  f.visit_module_items(items);
  return f.found;
}
bool has_class_stmts(const ast::Vec<ast::Stmt>& stmts, utils::SubtreeCensus* census) {
  ClassFinder f(census);
  f.visit_stmts(stmts);
  return f.found;
}

// Has to hold before name_class is called, since that function goes straight to as_class() and
// would overwrite an existing name.
bool is_anonymous_class(const ast::Expr& e) {
  return e.is_class() && !e.as_class().ident;
}

// The lowered class is a strict function bearing the name: reserved words,
// eval and arguments cannot name it.
void name_class(ast::Expr& e, Atom name, Span span) {
  // A rejected name leaves the class anonymous, and class_to_stmts then falls back to `_class`.
  if (!utils::is_valid_binding_name(name)) return;
  e.as_class().ident = ast::ident_new_private(name, span);
}

// True for any statement that is not a function declaration. `function A(a, b)` is simple;
// `function A({ x })`, `function A(a = 1)` and `function A(...r)` are not, and JavaScript rejects
// a "use strict" directive in the body of such a function.
bool has_simple_params(const ast::Stmt& s) {
  if (!s.is_decl() || !s.as_decl().is_fn()) return true;
  for (const ast::Param& p : s.as_decl().as_fn().function->params)
    if (!p.pat.is_ident()) return false;
  return true;
}

// Any lone string literal statement counts, whatever its text. The position is not checked, so
// callers pass lists where strings can only stand at the front.
bool is_directive(const ast::Stmt& s) {
  return s.is_expr() && s.as_expr().expr->is_lit() && s.as_expr().expr->as_lit().is_str();
}

ast::Stmt use_strict() {
  return b::stmt_expr(
      boxed(b::expr_lit(b::lit_str("use strict", {.raw = Atom("\"use strict\"")}))));
}

// Before the first statement that is not a directive.
// A read of the class's name while its `extends` clause runs (outside the
// functions it creates) is a read before initialisation: it throws.
class ThrowOnDirectRead : public ast::NoTypesVisitMut {
 public:
  explicit ThrowOnDirectRead(ast::Id name) : name_(name) {}
  void visit_mut_expr(ast::Expr& e) override {
    // Both the spelling and the syntax context must match, so another binding that happens to be
    // spelled the same is left alone.
    if (e.is_ident() && e.as_ident().sym == name_.sym && e.as_ident().ctxt == name_.ctxt) {
      std::string message =
          "Cannot access '" + std::string(name_.sym.str()) + "' before initialization";
      ast::Expr message_lit = b::expr_lit(b::lit_str(Atom(message)));
      ast::Expr error = b::expr_new(
          boxed(ast::Expr(b::ident("ReferenceError"))),
          {.args = b::list<ast::ExprOrSpread>(b::expr_or_spread(boxed(std::move(message_lit))))});
      ast::Box<ast::Function> thrower(b::function(
          {.body = b::block_stmt(
               {.stmts = b::list<ast::Stmt>(b::stmt_throw(boxed(std::move(error))))})}));
      // `throw` is a statement, so it is wrapped in a function called on the spot to fit where an
      // expression stood. `(class C extends C {})` gets `function () { throw new
      // ReferenceError("Cannot access 'C' before initialization"); }()` as its superclass. The
      // replacement is not walked again.
      e = b::expr_call(b::callee_expr(boxed(b::expr_fn(std::move(thrower)))));
      return;
    }
    ast::NoTypesVisitMut::visit_mut_expr(e);
  }
  // A body that runs later may read the name legitimately, so reads in functions and arrows stay.
  // visit_mut_expr looks for such leftovers afterwards and gives them a binding.
  void visit_mut_function(ast::Function&) override {}
  void visit_mut_arrow_expr(ast::ArrowExpr&) override {}
  void visit_mut_class(ast::Class&) override {}

 private:
  ast::Id name_;
};

// The node a lowered class's value is (its handle moves; the node stays).
const void* value_node(const ast::Expr& e) {
  // Only the two shapes fold_class produces are known here. Null for anything else is turned into
  // an internal error by fold_class_as_var_decl.
  if (e.is_call()) return &e.as_call();
  if (e.is_fn()) return &e.as_fn();
  return nullptr;
}

// References to a declared name inside the class bind to the inner name:
// within the value at `at`, `from` takes the context `to` (the values nest).
class ReplaceIdents : public ast::NoTypesVisitMut {
 public:
  struct Rename {
    ast::Id from;
    SyntaxContext to;
    // Points into the caller's storage, which must outlive the walk. It is set on entering the
    // value, so apply_inner_names does not start a second walk for a value already renamed inside
    // an outer one.
    bool* done;
  };
  // Keyed by node address. It stays empty when a single value is renamed on the spot through
  // walk_value, and the lookup is then skipped.
  absl::flat_hash_map<const void*, Rename> at;

  void visit_mut_expr(ast::Expr& e) override {
    const void* node = at.empty() ? nullptr : value_node(e);
    auto it = node ? at.find(node) : at.end();
    if (it == at.end()) {
      ast::NoTypesVisitMut::visit_mut_expr(e);
      return;
    }
    Rename r = it->second;
    *r.done = true;
    // The rename holds only while this value is walked. Several can be active together: in `class
    // A { m() { class B {} } }` the entry for A is still in place while the value of B is walked.
    active_[r.from] = r.to;
    ast::NoTypesVisitMut::visit_mut_expr(e);
    active_.erase(r.from);
  }
  // The walk of one value, from its node.
  void walk_value(void* node, bool call, const Rename& r) {
    *r.done = true;
    // Entry point when only the raw node is known and not the expression around it. `call` must
    // agree with the node's real type, as it alone picks the cast. Nested values are still met
    // through visit_mut_expr.
    active_[r.from] = r.to;
    if (call)
      visit_mut_call_expr(*static_cast<ast::CallExpr*>(node));
    else
      visit_mut_fn_expr(*static_cast<ast::FnExpr*>(node));
    active_.erase(r.from);
  }
  // Only the context changes; the spelling stays, so the inner and outer names differ in identity
  // alone.
  void visit_mut_ident(ast::Ident& i) override {
    if (const SyntaxContext* to = find(i)) i.ctxt = *to;
  }
  // A shorthand `{ A }` is both a property key and a reference. It is split into `{ A: A }`, where
  // only the value takes the inner context, so that the property name does not depend on what the
  // binding is later called.
  void visit_mut_prop(ast::Prop& p) override {
    if (p.is_shorthand()) {
      ast::Ident& id = p.as_shorthand();
      if (const SyntaxContext* to = find(id)) {
        ast::Ident value = id;
        value.ctxt = *to;
        p = b::prop_key_value(b::prop_name_ident(id.sym, {.span = id.span}),
                              boxed(ast::Expr(value)));
      }
      return;
    }
    ast::VisitMut::visit_mut_prop(p);
  }

 private:
  const SyntaxContext* find(const ast::Ident& i) const {
    if (active_.empty()) return nullptr;
    auto it = active_.find(ast::to_id(i));
    return it == active_.end() ? nullptr : &it->second;
  }
  absl::flat_hash_map<ast::Id, SyntaxContext> active_;
};

}  // namespace

ClassLowering classes(std::optional<SingleThreadedComments> comments, ClassLoweringFlags flags,
                      SyntaxContext arguments_ctxt) {
  return ClassLowering(std::move(comments), flags, arguments_ctxt);
}

// Rebuilds the list instead of editing in place, because one `export default class` can become
// three items. Strictness found here is visible to everything nested in the list and is put back
// at the end, so sibling lists are not affected.
template <class Item>
void ClassLowering::visit_mut_stmt_like(ast::Vec<Item>& items) {
  ast::Vec<Item> old = ast::take(items);
  ast::Vec<Item> out;
  out.reserve(old.size());
  bool saved = in_strict_;
  bool first = true;
  for (Item& item : old) {
    ast::Stmt* stmt = nullptr;
    if constexpr (std::is_same_v<Item, ast::ModuleItem>) {
      if (item.is_stmt()) stmt = &item.as_stmt();
    } else {
      stmt = &item;
    }
    if (stmt) {
      // Only the first item of a list can switch strict mode on. The `||` keeps strictness
      // inherited from an enclosing list.
      if (first) in_strict_ = in_strict_ || ast::is_use_strict(*stmt);
      visit_mut_stmt(*stmt);
      out.push_back(std::move(item));
      first = false;
      continue;
    }
    first = false;
    if constexpr (std::is_same_v<Item, ast::ModuleItem>) {
      ast::ModuleDecl& md = item.as_module_decl();
      // Handled here because the export has to be rebuilt around a variable: `export class A {}`
      // becomes `export let A = ...`, keeping the span of the export.
      if (md.is_export_decl() && md.as_export_decl().decl.is_class() &&
          !md.as_export_decl().decl.as_class().declare &&
          lowerable(*md.as_export_decl().decl.as_class().class_)) {
        ast::ExportDecl& ed = md.as_export_decl();
        ast::ClassDecl& cd = ed.decl.as_class();
        ast::VarDecl var = fold_class_as_var_decl(cd.ident, ast::take(cd.class_));
        // The walk comes after the fold, so classes nested in method bodies or in the superclass
        // expression are lowered too, now inside the new initialiser.
        for (ast::VarDeclarator& d : var.decls) visit_mut_var_declarator(d);
        out.push_back(b::module_item_module_decl(ast::ModuleDecl(b::export_decl(
            b::decl_var(ast::Box<ast::VarDecl>(std::move(var))), {.span = ed.span}))));
        continue;
      }
      if (md.is_export_default_decl() && md.as_export_default_decl().decl.is_class() &&
          lowerable(*md.as_export_default_decl().decl.as_class().class_)) {
        ast::ClassExpr& ce = md.as_export_default_decl().decl.as_class();
        ast::Ident name = ce.ident ? *ce.ident : b::ident("_default");
        // Must be worked out before the class is taken on the next statement, since it reads the
        // class members. A class with its own name or a static `name` needs no naming statement.
        bool rename = !ce.ident && !utils::defines_static_name(*ce.class_);
        ast::VarDecl var = fold_class_as_var_decl(name, ast::take(ce.class_));
        for (ast::VarDeclarator& d : var.decls) visit_mut_var_declarator(d);
        // An anonymous default class gives, in this order, `let _default = ...`, the statement
        // that sets its name to "default", and `export { _default as default }`. The naming
        // statement uses the binding, so it cannot come before the declaration. `export default
        // class A {}` gives only the declaration and `export { A as default }`.
        out.push_back(
            b::module_item_stmt(b::stmt_decl(b::decl_var(ast::Box<ast::VarDecl>(std::move(var))))));
        if (rename)
          out.push_back(b::module_item_stmt(b::stmt_expr(boxed(utils::name_class_default(name)))));
        ast::ModuleExportName local = ast::ModuleExportName(name);
        ast::ModuleExportName exported = ast::ModuleExportName(b::ident("default"));
        out.push_back(b::module_item_module_decl(b::module_decl_export_named(
            {.specifiers = b::list<ast::ExportSpecifier>(b::export_specifier_named(
                 std::move(local), {.exported = std::move(exported)}))})));
        continue;
      }
      visit_mut_module_decl(md);
      out.push_back(std::move(item));
    }
  }
  in_strict_ = saved;
  items = std::move(out);
}

void ClassLowering::visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) {
  std::optional<utils::SubtreeCensus> own;
  // The outermost list owns the census and nested lists share it. `own` is declared before the
  // scoped assignment, so it is destroyed after census_ has been put back and the pointer never
  // outlives it.
  if (!census_) own.emplace();
  ScopedAssign census(census_, census_ ? census_ : &*own);
  if (!has_class_items(items, census_)) return;
  // lists_ is the nesting depth of the lists being lowered. While it is above zero,
  // fold_class_as_var_decl queues its renames; the outermost list applies them all at once,
  // instead of every level walking its contents again. The early return sits before the increment,
  // which keeps the count balanced.
  ++lists_;
  visit_mut_stmt_like(items);
  if (--lists_ == 0) apply_inner_names();
}

// Same protocol as for module items. A function body inside a module list that is being lowered
// sees a depth of at least two and so leaves the queued renames to the outer list.
void ClassLowering::visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) {
  std::optional<utils::SubtreeCensus> own;
  if (!census_) own.emplace();
  ScopedAssign census(census_, census_ ? census_ : &*own);
  if (!has_class_stmts(stmts, census_)) return;
  ++lists_;
  visit_mut_stmt_like(stmts);
  if (--lists_ == 0) apply_inner_names();
}

// Moves the queue out, then renames the references inside each lowered class value. The queued
// node pointers must still be alive here, so nothing may replace a lowered value between the fold
// and this call.
void ClassLowering::apply_inner_names() {
  if (inner_names_.empty()) return;
  std::vector<InnerName> names = std::move(inner_names_);
  inner_names_.clear();
  // The trailing `()` starts all flags at false. A plain bool array is used because Rename needs a
  // real `bool*`, which std::vector<bool> cannot give.
  std::unique_ptr<bool[]> done(new bool[names.size()]());
  ReplaceIdents replace;
  // The map has to be complete before the first walk, or an inner value met during an outer walk
  // would not be recognised.
  for (size_t i = 0; i < names.size(); ++i)
    replace.at.emplace(names[i].node, ReplaceIdents::Rename{names[i].from, names[i].to, &done[i]});
  // In the order lowered, outer values first: a value within another is
  // renamed in that one's walk.
  for (size_t i = 0; i < names.size(); ++i)
    if (!done[i])
      replace.walk_value(names[i].node, names[i].call,
                         ReplaceIdents::Rename{names[i].from, names[i].to, &done[i]});
}

void ClassLowering::visit_mut_decl(ast::Decl& d) {
  if (!has_class(d, census_)) return;
  // `class A {}` becomes `let A = ...`, and control then falls through to the generic visit, which
  // reaches nested classes inside the new initialiser. A class that is not lowerable stays but its
  // children are still visited.
  if (d.is_class() && lowerable(*d.as_class().class_)) {
    ast::ClassDecl& cd = d.as_class();
    ast::VarDecl var = fold_class_as_var_decl(cd.ident, ast::take(cd.class_));
    d = b::decl_var(ast::Box<ast::VarDecl>(std::move(var)));
  }
  ast::VisitMut::visit_mut_decl(d);
}

void ClassLowering::visit_mut_expr(ast::Expr& e) {
  if (!has_class(e, census_)) return;
  if (e.is_class() && lowerable(*e.as_class().class_)) {
    ast::ClassExpr& ce = e.as_class();
    std::optional<ast::Ident> name;
    if (ce.ident) name = *ce.ident;
    // The class's own name is in scope in its `extends` clause, which the
    // lowering moves out of the function that declares the name: it gets a
    // binding of its own, assigned the class (`() => { var C; return C =
    // ...; }` keeps `this` and `arguments`).
    bool name_in_extends = name && ce.class_->super_class &&
                           utils::contains_ident_ref(**ce.class_->super_class, ast::to_id(*name));
    if (name_in_extends) {
      // Direct reads are replaced first and the clause is then searched again. `class C extends
      // f(C) {}` has nothing left and needs no extra binding; `class C extends f(() => C) {}`
      // still refers to C and does.
      ThrowOnDirectRead direct(ast::to_id(*name));
      direct.visit_mut_expr(**ce.class_->super_class);
      name_in_extends = utils::contains_ident_ref(**ce.class_->super_class, ast::to_id(*name));
    }
    ast::Expr lowered = fold_class(name, ast::take(ce.class_));
    // Done before any wrapping, so that the annotation belongs to the class call and not to the
    // arrow around it. A class that became a bare function has no call to annotate.
    if (lowered.is_call()) add_pure_comments(lowered.as_call().span.lo);
    if (name_in_extends) {
      // Keeps the identity of the class name, so the reads left in the `extends` clause resolve to
      // this `var`. Only the span is dropped.
      ast::Ident outer = *name;
      outer.span = Span();
      ast::Expr assign = b::expr_assign(
          ast::AssignOp::Assign, b::assign_target_simple(b::simple_assign_target_ident(outer)),
          boxed(std::move(lowered)));
      ast::BlockStmtOrExpr body = b::block_stmt_or_expr_block_stmt(
          {.stmts = b::list<ast::Stmt>(
               b::stmt_decl(b::decl_var(ast::Box<ast::VarDecl>(b::var_decl(
                   ast::VarDeclKind::Var, {.decls = b::list<ast::VarDeclarator>(
                                               b::var_declarator(b::pat_ident(outer)))})))),
               b::stmt_return({.arg = boxed(std::move(assign))}))});
      lowered = b::expr_call(
          b::callee_expr(boxed(b::expr_arrow(ast::Box<ast::BlockStmtOrExpr>(std::move(body))))));
    }
    e = std::move(lowered);
  }
  // Visits the children of whatever now stands in `e`. The lowered class itself is gone, so it
  // cannot be lowered twice, while classes in its body or arguments still are.
  ast::VisitMut::visit_mut_expr(e);
}

void ClassLowering::visit_mut_var_declarator(ast::VarDeclarator& d) {
  if (!has_class(d, census_)) return;
  // The name must be given before the visit below lowers the initialiser: `let A = class {}` then
  // yields a function called A rather than `_class`.
  if (d.name.is_ident() && d.init && is_anonymous_class(**d.init)) {
    const ast::Ident& id = d.name.as_ident().id;
    name_class(**d.init, id.sym, id.span);
  }
  ast::VisitMut::visit_mut_var_declarator(d);
}

void ClassLowering::visit_mut_assign_pat(ast::AssignPat& p) {
  if (!has_class(p, census_)) return;
  // Covers defaults in patterns, such as `[A = class {}] = list`, where the class takes the name
  // of the target it is the default for.
  if (p.left->is_ident() && is_anonymous_class(*p.right)) {
    const ast::Ident& id = p.left->as_ident().id;
    name_class(*p.right, id.sym, id.span);
  }
  ast::VisitMut::visit_mut_assign_pat(p);
}

void ClassLowering::visit_mut_assign_pat_prop(ast::AssignPatProp& p) {
  // `{ A }` without a default has nothing to lower. With `{ A = class {} }` the key is also the
  // binding, so it supplies the name, and only the value needs a visit.
  if (!p.value || !has_class(**p.value, census_)) return;
  if (is_anonymous_class(**p.value)) {
    const ast::Ident& id = p.key.id;
    name_class(**p.value, id.sym, id.span);
  }
  visit_mut_expr(**p.value);
}

void ClassLowering::visit_mut_assign_expr(ast::AssignExpr& a) {
  if (!has_class(a, census_)) return;
  bool naming_op = a.op == ast::AssignOp::Assign || a.op == ast::AssignOp::OrAssign ||
                   a.op == ast::AssignOp::NullishAssign;
  // Only a plain identifier on the left gives a name; `o.A = class {}` leaves the class anonymous.
  if (naming_op && a.left.is_simple() && a.left.as_simple().is_ident() &&
      is_anonymous_class(*a.right)) {
    const ast::Ident& id = a.left.as_simple().as_ident().id;
    name_class(*a.right, id.sym, id.span);
  }
  ast::VisitMut::visit_mut_assign_expr(a);
}

void ClassLowering::visit_mut_key_value_prop(ast::KeyValueProp& p) {
  if (!has_class(p, census_)) return;
  if (is_anonymous_class(*p.value)) {
    if (p.key.is_ident()) {
      const ast::IdentName& k = p.key.as_ident();
      name_class(*p.value, k.sym, k.span);
    } else {
      // `"A": class {}` and `["A"]: class {}` name the class A. A string that is no identifier,
      // such as `"my-key"`, and any other kind of key leave it anonymous.
      const ast::Str* s = nullptr;
      if (p.key.is_str()) s = &p.key.as_str();
      if (p.key.is_computed() && p.key.as_computed().expr->is_lit() &&
          p.key.as_computed().expr->as_lit().is_str())
        s = &p.key.as_computed().expr->as_lit().as_str();
      if (s && utils::is_valid_ident_str(s->value.str())) name_class(*p.value, s->value, s->span);
    }
  }
  // The generic visit is not used here, so a computed key needs its own visit; it may hold a class
  // too. Key before value follows the order of evaluation.
  if (p.key.is_computed()) visit_mut_expr(*p.key.as_computed().expr);
  visit_mut_expr(*p.value);
}

// ---- one class

ast::Vec<ast::Stmt> ClassLowering::class_to_stmts(std::optional<ast::Ident> name,
                                                  std::optional<ast::Ident> super_param,
                                                  ast::Class& c) {
  // Builds the statements for the body of the wrapper: an optional directive, the inherits call,
  // the constructor function, the methods, and a return of the class. When only the constructor is
  // needed the return is left out, which tells fold_class that it can drop the wrapper.
  ast::Ident class_name = name ? *name : b::ident("_class");
  // Stays empty when the class writes no constructor; lower_constructor is called either way, so
  // there is always a function to stand for the class.
  std::optional<ast::Constructor> ctor;
  ast::Vec<ast::ClassMethod> methods;
  for (ast::ClassMember& m : c.body) {
    if (m.is_constructor())
      ctor = std::move(m.as_constructor());
    else if (m.is_method())
      methods.push_back(std::move(m.as_method()));
  }
  c.body = {};

  ast::Vec<ast::Stmt> stmts;
  if (super_param) {
    helpers::request_helper_inherits();
    ast::Ident callee = helpers::helper_ident("inherits", Span());
    ast::Ident n = class_name;
    n.span = Span();
    ast::Ident s = *super_param;
    s.span = Span();
    // Runs ahead of the constructor in the text, which works because a function declaration is
    // hoisted to the top of the wrapper. It also precedes the method statements.
    stmts.push_back(b::stmt_expr(boxed(b::expr_call(
        b::callee_expr(boxed(ast::Expr(callee))),
        {.args = b::list<ast::ExprOrSpread>(b::expr_or_spread(boxed(ast::Expr(n))),
                                            b::expr_or_spread(boxed(ast::Expr(s))))}))));
  }
  ast::FnDecl ctor_fn =
      lower_constructor(std::move(ctor), class_name, super_param, flags_, arguments_ctxt_);
  stmts.push_back(b::stmt_decl(ast::Decl(std::move(ctor_fn))));
  stmts.append(fold_class_methods(class_name, super_param, std::move(methods)));

  // A directive cannot open a function with non-simple parameters: such a
  // constructor keeps the wrapper, which holds the directive.
  bool directive_fits = true;
  if (!stmts.empty() && !ast::is_use_strict(stmts[0]) && !in_strict_) {
    // A directive counts only at the start of a body, so it goes before the inherits call. In
    // strict surroundings none is added.
    stmts.insert(0, use_strict());
    // With no methods the last statement is the constructor, whose parameters decide whether the
    // directive can move into it. With methods the wrapper stays in any case.
    directive_fits = has_simple_params(stmts.back());
    if (stmts.size() == 2 && directive_fits) return stmts;
  }
  if (!super_param && directive_fits) {
    // fold_class repeats this count, and the two must agree. A lone constructor gives 1 and
    // returns without a `return`. For `constructor({ x }) {}` in sloppy code directive_fits is
    // false, so the return is added, the count there becomes 2 and the wrapper survives.
    int non_directives = 0;
    for (const ast::Stmt& s : stmts)
      if (!is_directive(s)) ++non_directives;
    if (non_directives == 1) return stmts;
  }
  ast::Ident ret = class_name;
  ret.span = Span();
  stmts.push_back(b::stmt_return({.arg = boxed(ast::Expr(ret))}));
  return stmts;
}

// Gives one of two shapes: a bare `function A() {}` when there is no superclass and nothing but a
// constructor, or a wrapper called at once, `function (_superClass) { ...; return B; }(Base)`.
ast::Expr ClassLowering::fold_class(std::optional<ast::Ident> name, ast::Box<ast::Class> c) {
  Span class_span = c->span;
  ast::Vec<ast::Param> params;
  ast::Vec<ast::ExprOrSpread> args;
  std::optional<ast::Ident> super_param;
  if (c->super_class) {
    ast::Box<ast::Expr> sup = ast::take(*c->super_class);
    c->super_class = ast::None;
    auto [alias, _] = utils::ident_or_alias_for_expr(*sup, "_superClass");
    // Only the spelling of the alias is used. The parameter is a private identifier, so it stays
    // distinct from any outer variable of the same name.
    super_param = ast::ident_new_private(alias.sym, Span());
    params.push_back(b::param(b::pat_ident(*super_param)));
    // The helper call wraps the argument only; the body keeps using the parameter. The alias was
    // derived earlier, from the expression as written.
    if (sup->is_ident() && is_native_class_name(sup->as_ident().sym.str())) {
      helpers::request_helper_wrap_native_super();
      ast::Ident callee = helpers::helper_ident("wrap_native_super", Span());
      sup = boxed(
          b::expr_call(b::callee_expr(boxed(ast::Expr(callee))),
                       {.args = b::list<ast::ExprOrSpread>(b::expr_or_spread(std::move(sup)))}));
    }
    args.push_back(b::expr_or_spread(std::move(sup)));
  }
  ast::Vec<ast::Stmt> stmts = class_to_stmts(std::move(name), super_param, *c);
  // Hoisted keys are read only after class_to_stmts has run. Parameters and arguments are matched
  // by position, so both lists take the superclass first and then the keys. The members are
  // cleared so that the next class starts with none.
  params.append(std::move(hoisted_key_params_));
  hoisted_key_params_ = {};
  args.append(std::move(hoisted_key_args_));
  hoisted_key_args_ = {};

  if (!super_param) {
    int non_directives = 0;
    for (const ast::Stmt& s : stmts)
      if (!is_directive(s)) ++non_directives;
    if (non_directives == 1) {
      ast::Stmt last = stmts.pop_back();
      if (!last.is_decl() || !last.as_decl().is_fn())
        internal_error("a lowered class without its constructor");
      ast::FnDecl& fn = last.as_decl().as_fn();
      // At most one directive is left, the one class_to_stmts added. With the wrapper gone it
      // moves into the constructor's own body, behind any directives already there.
      if (!stmts.empty()) {
        ast::Stmt directive = stmts.pop_back();
        utils::insert_after_directives(fn.function->body->stmts, std::move(directive));
      }
      fn.function->span = class_span;
      return b::expr_fn(std::move(fn.function), {.ident = fn.ident});
    }
  }
  ast::Box<ast::Function> wrapper(
      b::function({.params = std::move(params),
                   .span = class_span,
                   .body = b::block_stmt({.stmts = std::move(stmts)})}));
  return b::expr_call(b::callee_expr(boxed(b::expr_fn(std::move(wrapper)))),
                      {.span = class_span, .args = std::move(args)});
}

ast::VarDecl ClassLowering::fold_class_as_var_decl(ast::Ident name, ast::Box<ast::Class> c) {
  Span span = c->span;
  ast::Expr rhs = fold_class(name, std::move(c));
  // The fresh mark makes the inner name differ from the declared one while both are spelled alike.
  // References inside the class thus keep meaning the class even if the outer variable is assigned
  // again, as with a native class.
  SyntaxContext inner = name.ctxt.apply_mark(Mark::make());
  // The address is taken before `rhs` is moved into its box; it remains valid because the move
  // transfers the handle and not the node.
  void* node = const_cast<void*>(value_node(rhs));
  if (!node) internal_error("a lowered class that is neither a call nor a function");
  if (lists_ > 0) {
    inner_names_.push_back({node, rhs.is_call(), ast::to_id(name), inner});
  } else {
    // No list is open, as when a lone declaration is visited, so nobody would apply a queued
    // rename and it is done at once.
    bool done = false;
    ReplaceIdents replace;
    replace.walk_value(node, rhs.is_call(), ReplaceIdents::Rename{ast::to_id(name), inner, &done});
  }
  if (rhs.is_call()) {
    // Past the `class` keyword and the name, so that the printer reaches the
    // annotation at the call rather than at the binding.
    BytePos pos = span.is_dummy() ? BytePos(0) : BytePos(span.lo.value + 5);
    if (!span.is_dummy() && !name.span.is_dummy() && name.span.hi > pos && name.span.hi <= span.hi)
      pos = name.span.hi;
    // `pos` is passed by reference and comes back as the position that holds the annotation. The
    // call's span must start there for the comment to be found.
    add_pure_comments(pos);
    rhs.as_call().span = Span(pos, pos);
  }
  // `let` matches a class declaration: block scoped, and a read before it has run throws.
  return b::var_decl(ast::VarDeclKind::Let,
                     {.span = span,
                      .decls = b::list<ast::VarDeclarator>(b::var_declarator(
                          b::pat_ident(name), {.span = span, .init = boxed(std::move(rhs))}))});
}

// A position of its own: a source position may also start a node printed
// earlier (a key hoisted out of the class), which would take the annotation.
void ClassLowering::add_pure_comments(BytePos& pos) {
  // The position is replaced even when there is no comment store, so callers get a fresh one
  // either way. A pure annotation lets minifiers drop the call if its result is unused.
  pos = dummy_with_cmt().lo;
  if (comments_) comments_->add_pure_comment(pos);
}

}  // namespace quarn::compat::es2015
