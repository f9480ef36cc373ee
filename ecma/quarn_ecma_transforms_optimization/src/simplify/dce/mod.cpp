// The tree shaker: construction, the list filters and one sweep's removal
// walk over the program.

#include <algorithm>
#include <string>

#include "declared.h"
#include "directives.h"
#include "quarn/common/scoped_assign.h"
#include "quarn/common/trace.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/transforms/optimization/parallel.h"
#include "quarn/ecma/transforms/optimization/tree_shaker.h"
#include "quarn/ecma/utils/directives.h"
#include "quarn/ecma/utils/parallel.h"

namespace quarn::transforms::optimization {

namespace b = ast::build;
using ast::Box;
using ast::Expr;
using ast::Stmt;
using ast::Vec;

namespace {

constexpr std::string_view kTarget = "quarn_ecma_transforms_optimization::simplify::dce";

// Callers test trace_enabled before they build the message, so no text is joined while debug
// tracing is off.
void debug(const std::string& message) {
  trace_event(TraceLevel::Debug, kTarget, {}, message);
}

}  // namespace

// The shared sets start empty rather than null because can_drop_name and visit_mut_expr
// dereference them without a check. An empty declared_ also tells sweep that the names have not
// been collected yet. The sets are const: a sweep swaps in a new pointer and leaves the old set as
// it was.
TreeShaker::TreeShaker(TreeShakerConfig config, Mark unresolved_mark)
    : config_(std::make_shared<const TreeShakerConfig>(std::move(config))),
      ctx_{SyntaxContext::empty().apply_mark(unresolved_mark), false},
      usage_(std::make_shared<const UsageGraph>()),
      declared_(std::make_shared<const IdSet>()),
      var_like_(std::make_shared<const IdSet>()),
      let_ends_(std::make_shared<const utils::IdMap<uint32_t>>()),
      let_fn_depths_(std::make_shared<const utils::IdMap<uint32_t>>()),
      redeclared_(std::make_shared<const IdSet>()) {}

TreeShaker tree_shaker(TreeShakerConfig config, Mark unresolved_mark) {
  return TreeShaker(std::move(config), unresolved_mark);
}

// Clears what belongs to one sweep, the change flag and the usage counts. The declared names and
// the let positions stay, so the next sweep need not collect them again.
void TreeShaker::reset() {
  ++sweep_number;
  changed = false;
  usage_ = std::make_shared<const UsageGraph>();
}

// Neither removal sets changed, so tidying away empty statements does not by itself report
// progress.
bool TreeShaker::keep_stmt(const Stmt& s) {
  if (s.is_empty()) return false;
  if (s.is_block() && s.as_block().stmts.empty()) {
    if (trace_enabled(TraceLevel::Debug)) debug("Dropping an empty block statement");
    return false;
  }
  return true;
}

// An import or export has no statement inside and passes. An import that lost its specifiers has
// already been turned into an empty statement by visit_list.
bool TreeShaker::keep_module_item(const ast::ModuleItem& i) {
  const Stmt* s = i.get_stmt();
  return s == nullptr || keep_stmt(*s);
}

// The local name decides: `import { a as b }` is judged by b. Since in_block_ is false at the top
// of a module, a specifier goes only when drops_top_level() holds.
bool TreeShaker::keep_import_specifier(const ast::ImportSpecifier& s) {
  const ast::Ident& local = s.is_named()     ? s.as_named().local
                            : s.is_default() ? s.as_default().local
                                             : s.as_namespace().local;
  if (!can_drop_name(ast::to_id(local), false)) return true;
  if (trace_enabled(TraceLevel::Debug))
    debug("Dropping import specifier `" + ast::to_display(local) + "` because it's not used");
  changed = true;
  return false;
}

// Conversions count as effects because turning an object into a primitive can run its valueOf or
// toString.
bool TreeShaker::value_may_have_effects(const Expr& e) const {
  if (utils::expr_may_have_side_effects(e, ctx_, utils::Conversions::Run)) return true;
  // Defining a class converts its computed keys and reads its parent's
  // prototype.
  if (e.is_class()) {
    // `class { [k]() {} }` is reported for its key, which is converted when the class is defined;
    // a literal key such as `["a"]` runs nothing.
    const ast::Class& c = *e.as_class().class_;
    if (c.super_class) return true;
    for (const ast::ClassMember& m : c.body) {
      const ast::PropName* key = m.is_method()       ? &m.as_method().key
                                 : m.is_class_prop() ? &m.as_class_prop().key
                                                     : nullptr;
      if (key && key->is_computed() && !key->as_computed().expr->is_lit()) return true;
    }
  }
  return false;
}

// The text alone is compared, so a retained name is protected in whichever scope declares it.
bool TreeShaker::retained(Atom name) const {
  for (const std::string& r : config_->retained_names)
    if (name.str() == r) return true;
  return false;
}

// A var belongs to its function and the other names to their block, hence the two flags when the
// top level must be kept. An id without an entry counts as unused. A name that is written but not
// read stays for now: in `let a; a = 1;` one sweep can drop the assignment, and a later one, with
// fresh counts, the declaration.
bool TreeShaker::can_drop_name(const ast::Id& id, bool var_like) const {
  if (!drops_top_level() && !(var_like ? in_function_ : in_block_)) return false;
  if (retained(id.sym) || redeclared_->contains(id)) return false;
  const UseCount* c = usage_->uses(id);
  return c == nullptr || (c->reads == 0 && c->writes == 0);
}

namespace {

// One item gains nothing from the pool, and most lists are that short: the
// threshold, two thread-local reads, is not asked for.
template <class List, class Op>
void visit_items(TreeShaker& t, List& list, Op&& op) {
  if (list.size() < 2) {
    if (!list.empty()) op(t, list.data()[0]);
    return;
  }
  utils::visit_nodes_maybe_parallel(t, parallel_threshold(), list, op);
}

}  // namespace

// ---- one sweep

void TreeShaker::sweep(ast::Program& program) {
  TraceSpan span(TraceLevel::Error, kTarget, "tree-shaker");
  // The names are collected on the first sweep and reused by later ones. The walk below adds no
  // declarations, so an old set may hold names that are gone but does not miss one on its account.
  if (declared_->empty()) {
    declared_ = std::make_shared<const IdSet>(collect_declared_ids(program));
    VarLikeIds ids = collect_var_like_ids(program);
    var_like_ = std::make_shared<const IdSet>(std::move(ids.var_like));
    let_ends_ = std::make_shared<const utils::IdMap<uint32_t>>(std::move(ids.let_ends));
    let_fn_depths_ = std::make_shared<const utils::IdMap<uint32_t>>(std::move(ids.let_fn_depths));
    redeclared_ = std::make_shared<const IdSet>(std::move(ids.redeclared));
  }
  // Counted before the walk and left unchanged by it, so the decisions of one sweep do not depend
  // on the order in which nodes are visited. Uses that disappear now are noticed by the next
  // sweep.
  usage_ = std::make_shared<const UsageGraph>(analyze_usage(program));
  // The outermost names of a script are the global object's, which other
  // scripts and indirect evals read; a direct eval reads those of a module.
  keep_top_level_ = program.is_script() || usage_->eval_seen;
  // The walk starts outside any function or block; the visitors below raise these flags for the
  // part of the tree they enter.
  in_function_ = false;
  in_block_ = false;
  declarator_kind_.reset();
  if (program.is_module())
    visit_mut_module_items(program.as_module().body);
  else
    visit_mut_stmts(program.as_script().body);
}

// The analysis takes a whole Program, so the module is moved into one and back. Until the last
// line m is moved from and must not be read.
void TreeShaker::visit_mut_module(ast::Module& m) {
  ast::Program p(std::move(m));
  sweep(p);
  m = std::move(p.as_module());
}

void TreeShaker::visit_mut_script(ast::Script& s) {
  ast::Program p(std::move(s));
  sweep(p);
  s = std::move(p.as_script());
}

// Visits the items first and compacts the list afterwards. A visitor that drops an item leaves an
// empty statement in its place, so the list keeps its length while the visits, which may run in
// parallel, are under way.
template <class Item>
void TreeShaker::visit_list(Vec<Item>& items) {
  if (!items.empty()) {
    const Stmt* first;
    if constexpr (std::is_same_v<Item, Stmt>)
      first = &items[0];
    else
      first = items[0].get_stmt();
    // Engines validate an asm.js body as a whole, and a removed declaration could make it fail, so
    // the list is left alone.
    if (first != nullptr && utils::is_use_asm_directive(*first)) return;
  }
  // Noted before anything is removed. In `var a; "use strict";` the string is a plain statement,
  // but without the var it would stand first and be read as a directive.
  const std::vector<const void*> directives = directives_of(items);
  visit_items(*this, items, [](TreeShaker& t, Item& item) {
    if constexpr (std::is_same_v<Item, Stmt>) {
      t.visit_mut_stmt(item);
    } else {
      t.visit_mut_module_item(item);
      // visit_mut_module_decl sees only the declaration and cannot replace the item that holds it,
      // so it raises this flag. It is cleared at once, or the next item would be dropped too.
      if (t.import_dropped_) {
        item = b::module_item_stmt(b::stmt_empty({}));
        t.import_dropped_ = false;
      }
    }
  });
  // Compacts in place. With the middle one of three items dropped, the third moves to slot 1 and
  // the list is cut to 2; the order of the survivors is kept.
  uint32_t kept = 0;
  for (uint32_t i = 0; i < items.size(); ++i) {
    bool keep;
    if constexpr (std::is_same_v<Item, Stmt>)
      keep = keep_stmt(items[i]);
    else
      keep = keep_module_item(items[i]);
    if (keep) {
      if (kept != i) items[kept] = std::move(items[i]);
      ++kept;
    }
  }
  items.truncate(kept);
  keep_directives(items, directives);
}

void TreeShaker::visit_mut_stmts(Vec<Stmt>& n) {
  visit_list(n);
}

void TreeShaker::visit_mut_module_items(Vec<ast::ModuleItem>& n) {
  visit_list(n);
}

// Names declared by let, const or class inside a block cannot be seen from outside, so they may go
// even when the top level is kept.
void TreeShaker::visit_mut_block_stmt(ast::BlockStmt& b) {
  ScopedAssign g(in_block_, true);
  ast::VisitMut::visit_mut_block_stmt(b);
}

// The same for var names. A block is not enough for them: in `{ var a; }` at the top of a script,
// a still belongs to the global object.
void TreeShaker::visit_mut_function(ast::Function& f) {
  ScopedAssign g(in_function_, true);
  ast::VisitMut::visit_mut_function(f);
}

// Counts the function declarations around the current node. visit_mut_expr compares the count with
// the depth of a let, because a hoisted function can be called before the let has run. Function
// expressions do not raise it.
void TreeShaker::visit_mut_fn_decl(ast::FnDecl& f) {
  ++fn_decl_depth_;
  ast::VisitMut::visit_mut_fn_decl(f);
  --fn_decl_depth_;
}

// The body is not walked: a name in it may turn out at run time to be a property of the object, so
// its uses cannot be told.
void TreeShaker::visit_mut_with_stmt(ast::WithStmt& s) {
  visit_mut_expr(*s.obj);
}

// A declaration in the head is left as it is. Filtering its declarators could leave a declaration
// with none, which visit_mut_stmt mends only for statements.
void TreeShaker::visit_mut_for_stmt(ast::ForStmt& s) {
  if (s.init && s.init->is_expr()) visit_mut_expr(*s.init->as_expr());
  if (s.test) visit_mut_expr(**s.test);
  if (s.update) visit_mut_expr(**s.update);
  visit_mut_stmt(*s.body);
}

// In `for (const k in o)` k has no initial value and may be unused, so the declarator filter would
// remove it and leave the loop with nothing to assign to.
void TreeShaker::visit_mut_for_head(ast::ForHead& h) {
  if (h.is_pat()) visit_mut_pat(*h.as_pat());
}

// Exported names can be read by other modules, so they are not offered to can_drop_name; only the
// code inside the declaration is simplified.
void TreeShaker::visit_mut_module_decl(ast::ModuleDecl& d) {
  switch (d.kind()) {
    case ast::ModuleDecl::Kind::ExportDecl: {
      ast::Decl& decl = d.as_export_decl().decl;
      if (decl.is_var()) {
        // Exported: only the values are walked.
        for (ast::VarDeclarator& v : decl.as_var()->decls)
          if (v.init) visit_mut_expr(**v.init);
      } else if (decl.is_fn()) {
        // Hoisted like any function declaration.
        ++fn_decl_depth_;
        visit_mut_function(*decl.as_fn().function);
        --fn_decl_depth_;
      } else if (decl.is_class()) {
        visit_mut_class(*decl.as_class().class_);
      }
      return;
    }
    case ast::ModuleDecl::Kind::ExportDefaultExpr:
      visit_mut_expr(*d.as_export_default_expr().expr);
      return;
    case ast::ModuleDecl::Kind::Import: {
      ast::ImportDecl& import = d.as_import();
      // `import "x"` starts with no specifiers and is there for its effects. The earlier count
      // tells it from an import that has just been emptied.
      const uint32_t before = import.specifiers.size();
      Vec<ast::ImportSpecifier> kept;
      for (ast::ImportSpecifier& s : import.specifiers)
        if (keep_import_specifier(s)) kept.push_back(std::move(s));
      import.specifiers = std::move(kept);
      // With keep_side_effect_imports set, an emptied import stays and still loads its module.
      if (before > 0 && import.specifiers.empty() && !config_->keep_side_effect_imports) {
        if (trace_enabled(TraceLevel::Debug)) debug("Dropping an import because it's not used");
        // The item becomes an empty statement, which the list filter drops.
        import_dropped_ = true;
      }
      return;
    }
    default:
      return;
  }
}

void TreeShaker::visit_mut_stmt(Stmt& s) {
  ast::deep([&] {
    // The children go first, so a var declaration may come back with some or all of its
    // declarators already removed.
    ast::VisitMut::visit_mut_stmt(s);
    if (!s.is_decl()) return;
    ast::Decl& d = s.as_decl();
    if (d.is_fn()) {
      const ast::Ident& name = d.as_fn().ident;
      // A function name is treated like a var: in sloppy mode a function declared in a block is
      // also visible in the function around it.
      if (!can_drop_name(ast::to_id(name), true)) return;
      if (trace_enabled(TraceLevel::Debug))
        debug("Dropping function `" + ast::to_display(name) + "` as it's not used");
      changed = true;
      s = b::stmt_empty({});
      return;
    }
    if (d.is_class()) {
      const ast::ClassDecl& c = d.as_class();
      if (!can_drop_name(ast::to_id(c.ident), false)) return;
      // Defining a class evaluates computed keys, static values and static blocks, and one such
      // member keeps the whole class. Values of instance properties are held to the same test
      // although they run only on construction.
      for (const ast::ClassMember& m : c.class_->body) {
        switch (m.kind()) {
          case ast::ClassMember::Kind::Method:
            if (m.as_method().key.is_computed()) return;
            break;
          case ast::ClassMember::Kind::ClassProp:
            if (m.as_class_prop().key.is_computed()) return;
            if (m.as_class_prop().value &&
                utils::expr_may_have_side_effects(**m.as_class_prop().value, ctx_,
                                                  utils::Conversions::Run))
              return;
            break;
          case ast::ClassMember::Kind::PrivateProp:
            if (m.as_private_prop().value &&
                utils::expr_may_have_side_effects(**m.as_private_prop().value, ctx_,
                                                  utils::Conversions::Run))
              return;
            break;
          case ast::ClassMember::Kind::AutoAccessor: {
            const ast::AutoAccessor& a = m.as_auto_accessor();
            if (a.key.is_public() && a.key.as_public().is_computed()) return;
            if (a.value &&
                utils::expr_may_have_side_effects(**a.value, ctx_, utils::Conversions::Run))
              return;
            break;
          }
          case ast::ClassMember::Kind::StaticBlock:
            return;
          default:
            break;
        }
      }
      // Defining a subclass reads its parent's prototype (a getter may run,
      // a non-constructor throws).
      if (c.class_->super_class) return;
      if (trace_enabled(TraceLevel::Debug))
        debug("Dropping class `" + ast::to_display(c.ident) + "` as it's not used");
      changed = true;
      s = b::stmt_empty({});
      return;
    }
    if (d.is_var()) {
      ast::VarDecl& v = *d.as_var();
      // The declarator filter may have taken the last name; a declaration without names is not
      // valid syntax.
      if (v.decls.empty()) {
        s = b::stmt_empty({.span = v.span});
        return;
      }
      // What the filter left is kept for its values or its names. If each remaining name can go,
      // the values still run in order: `var a = f(), b = g();` becomes `f(), g();`. One pattern or
      // one used name keeps the whole statement.
      const bool var_like = v.kind == ast::VarDeclKind::Var;
      for (const ast::VarDeclarator& decl : v.decls)
        if (!decl.name.is_ident() || !can_drop_name(ast::to_id(decl.name.as_ident()), var_like))
          return;
      if (trace_enabled(TraceLevel::Debug))
        trace_event(TraceLevel::Debug, kTarget, {{"count", std::to_string(v.decls.size())}},
                    "Dropping names of variables as they are not used");
      changed = true;
      Vec<Box<Expr>> inits;
      for (ast::VarDeclarator& decl : v.decls)
        if (decl.init) inits.push_back(std::move(*decl.init));
      if (inits.empty()) {
        s = b::stmt_empty({});
        return;
      }
      s = b::stmt_expr(ast::expr_from_exprs(std::move(inits)), {.span = v.span});
    }
  });
}

// A value may hold a function with declarations of its own, as in `var f = function () { let x;
// }`, so the outer kind is put back afterwards.
void TreeShaker::visit_mut_var_decl(ast::VarDecl& d) {
  auto saved = std::exchange(declarator_kind_, d.kind);
  visit_mut_var_declarators(d.decls);
  declarator_kind_ = saved;
}

void TreeShaker::visit_mut_var_declarators(Vec<ast::VarDeclarator>& n) {
  visit_items(*this, n,
              [](TreeShaker& t, ast::VarDeclarator& d) { t.visit_mut_var_declarator(d); });
  const bool var_like = declarator_kind_ == ast::VarDeclKind::Var;
  uint32_t kept = 0;
  for (uint32_t i = 0; i < n.size(); ++i) {
    ast::VarDeclarator& d = n[i];
    // A pattern stays even if its names are unused, because destructuring reads properties and can
    // run getters or iterators.
    bool drop = d.name.is_ident() && (!d.init || !value_may_have_effects(**d.init)) &&
                can_drop_name(ast::to_id(d.name.as_ident()), var_like);
    if (drop) {
      if (trace_enabled(TraceLevel::Debug))
        debug("Dropping " + ast::to_display(d.name.as_ident()) + " because it's not used");
      changed = true;
      continue;
    }
    if (kept != i) n[kept] = std::move(n[i]);
    ++kept;
  }
  n.truncate(kept);
}

namespace {

// `(function () { return { a, b: c }; })()`: the object of plain names.
bool is_wrapped_esm(const Expr& e) {
  if (!e.is_call()) return false;
  const ast::CallExpr& c = e.as_call();
  if (!c.args.empty() || !c.callee.is_expr() || !c.callee.as_expr()->is_fn()) return false;
  const ast::FnExpr& fn = c.callee.as_expr()->as_fn();
  const ast::Function& f = *fn.function;
  // An async or generator function would return a promise or a generator instead of the object,
  // and more than one statement could do other work first.
  if (fn.ident || f.is_async || f.is_generator || !f.params.empty() || !f.body ||
      f.body->stmts.size() != 1)
    return false;
  const Stmt& s = f.body->stmts[0];
  if (!s.is_return() || !s.as_return().arg || !(*s.as_return().arg)->is_object()) return false;
  // Names alone are accepted as values, so no call, method or nested function is moved out of the
  // wrapper. An empty object passes as well.
  for (const ast::PropOrSpread& p : (*s.as_return().arg)->as_object().props) {
    if (!p.is_prop()) return false;
    const ast::Prop& prop = *p.as_prop();
    if (prop.is_shorthand()) continue;
    if (prop.is_key_value() && prop.as_key_value().value->is_ident()) continue;
    return false;
  }
  return true;
}

// Parentheses are looked through because `a = (() => 0)` names the arrow too.
bool takes_name(const Expr& e) {
  const Expr* v = &e;
  while (v->is_paren()) v = &*v->as_paren().expr;
  return v->is_arrow() || (v->is_fn() && !v->as_fn().ident) ||
         (v->is_class() && !v->as_class().ident);
}

}  // namespace

void TreeShaker::visit_mut_expr(Expr& e) {
  // Names and literals hold no assignment to drop.
  if (e.is_ident() || e.is_lit() || e.is_this()) return;
  // The operand of delete must keep its form: `delete (x = y)` would become `delete y`, which is a
  // syntax error in strict mode.
  if (e.is_unary() && e.as_unary().op == ast::UnaryOp::Delete) return;
  ast::deep([&] {
    // Inner assignments go first. In `a = b = 1` the inner one can shrink to 1, after which the
    // value of the outer one has no effects left.
    ast::VisitMut::visit_mut_expr(e);
    if (is_wrapped_esm(e)) {
      if (trace_enabled(TraceLevel::Debug)) debug("Dropping a wrapped esm");
      changed = true;
      Stmt& ret = e.as_call().callee.as_expr()->as_fn().function->body->stmts[0];
      e = std::move(**ret.as_return().arg);
      return;
    }
    if (!e.is_assign()) return;
    ast::AssignExpr& a = e.as_assign();
    if (!a.left.is_simple() || !a.left.as_simple().is_ident()) return;
    const ast::Ident& x = a.left.as_simple().as_ident().id;
    ast::Id id = ast::to_id(x);
    // When the top level is kept, the write must lie in a block, and its target must be neither in
    // the top-level context nor a root of the usage graph.
    if (!drops_top_level()) {
      if (!in_block_ || x.ctxt == config_->top_level_ctxt) return;
      auto node = usage_->node_numbers.find(id);
      if (node != usage_->node_numbers.end() && usage_->root_nodes.contains(node->second)) return;
    }
    // Writing an undeclared name creates or changes a global, or throws in strict mode, so it is
    // kept.
    if (retained(x.sym) || !declared_->contains(id)) return;
    // A `const` throws when written, a `let` when written before its
    // declaration: only writes that cannot throw go.
    if (!var_like_->contains(id)) {
      // A let that ends at position 20 allows a write starting at 30 under the same number of
      // function declarations. A write at 10 or inside a further declared function stays, as does
      // one without a position or with no recorded let.
      auto end = let_ends_->find(id);
      auto depth = let_fn_depths_->find(id);
      if (end == let_ends_->end() || depth == let_fn_depths_->end() ||
          static_cast<uint32_t>(fn_decl_depth_) != depth->second || a.span.is_dummy() ||
          a.span.lo.value <= end->second)
        return;
    }
    // This assignment is itself a use, so a missing entry proves nothing here, unlike in
    // can_drop_name.
    const UseCount* c = usage_->uses(id);
    if (c == nullptr || c->reads != 0) return;
    if (value_may_have_effects(*a.right)) return;
    // An anonymous function or class assigned to a name takes it as its
    // `name`; standing alone it would have none.
    if (takes_name(*a.right)) return;
    if (trace_enabled(TraceLevel::Debug))
      debug("Dropping an assignment to `" + ast::to_display(x) + "` because it's not used");
    changed = true;
    // The value takes the place of the assignment, so an expression around it still receives the
    // same result.
    e = std::move(*a.right);
  });
}

void TreeShaker::visit_mut_prop_or_spreads(Vec<ast::PropOrSpread>& n) {
  visit_items(*this, n, [](TreeShaker& t, ast::PropOrSpread& p) { t.visit_mut_prop_or_spread(p); });
}

void TreeShaker::visit_mut_expr_or_spreads(Vec<ast::ExprOrSpread>& n) {
  visit_items(*this, n, [](TreeShaker& t, ast::ExprOrSpread& a) { t.visit_mut_expr_or_spread(a); });
}

// An array hole, as in `[a, , b]`, is an empty option and has nothing to visit.
void TreeShaker::visit_mut_opt_vec_expr_or_spreads(Vec<ast::Option<ast::ExprOrSpread>>& n) {
  visit_items(*this, n, [](TreeShaker& t, ast::Option<ast::ExprOrSpread>& el) {
    if (el) t.visit_mut_expr_or_spread(*el);
  });
}

void TreeShaker::visit_mut_exprs(Vec<Box<Expr>>& n) {
  visit_items(*this, n, [](TreeShaker& t, Box<Expr>& e) { t.visit_mut_expr(*e); });
}

}  // namespace quarn::transforms::optimization
