/*
 * Walks a program tree depth first and goes only where an expression may sit. walk_expr drops
 * leaves and calls the virtual visit_mut_expr, walk_expr_children sends the frequent kinds to the
 * visits here, and these come back to walk_expr for their children. A subclass steps in at
 * visit_mut_expr, visit_mut_call_expr or a list visit, and goes on below with walk_expr_children
 * or walk_call. With marks_ set, module items, statements and class members that hold no work are
 * passed over whole, so it must be set before the walk and belong to the same file's positions.
 */
#pragma once
// A walk that does not enter the nodes which can hold no expression: names,
// literals, types, import and re-export declarations, keys that are not
// computed. The JSX and pure-annotation walks look only at expressions and
// meet every node of a program, most of them such leaves, so they build on it.

#include <algorithm>
#include <cstdint>
#include <span>

#include "jsx/call_marks.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/visit/leaves.h"

namespace quarn::transforms::react {

// A subclass cannot hook a final visit, and overriding visit_mut_ident is not enough to see
// identifiers: walk_expr returns on one without calling it, and visit_mut_pat does the same for a
// plain binding.
class ExprWalk : public ast::LeafSkippingVisitMut<ast::VisitMut> {
 public:
  // The generic walk can come here without passing walk_expr, so the leaf test is made here as
  // well.
  void visit_mut_expr(ast::Expr& n) override {
    if (!is_leaf_expr(n)) walk_expr_children(n);
  }
  void visit_mut_ident(ast::Ident&) override {}
  void visit_mut_binding_ident(ast::BindingIdent&) override {}
  void visit_mut_span(Span&) override {}
  void visit_mut_syntax_context(SyntaxContext&) override {}
  void visit_mut_atom(Atom&) override {}
  void visit_mut_ts_type(ast::TsType&) override {}
  void visit_mut_ts_type_ann(ast::TsTypeAnn&) override {}
  void visit_mut_import_decl(ast::ImportDecl&) override {}
  void visit_mut_named_export(ast::NamedExport&) override {}
  void visit_mut_export_all(ast::ExportAll&) override {}
  // `a.b` ends here with nothing to walk; for `a[f()]` the index `f()` is walked.
  void visit_mut_member_prop(ast::MemberProp& n) final {
    if (ast::ComputedPropName* c = n.get_computed()) walk_expr(*c->expr);
  }
  void visit_mut_prop_name(ast::PropName& n) final {
    if (ast::ComputedPropName* c = n.get_computed()) walk_expr(*c->expr);
  }

  // The most frequent nodes, walked without the calls for their spans, contexts, operators,
  // names and types (all ignored here), in the order of the generic walk. Final: the passes
  // change only what they reach, and the dispatches below call these directly.
  void visit_mut_member_expr(ast::MemberExpr& n) final {
    walk_expr(*n.obj);
    visit_mut_member_prop(n.prop);
  }
  // A callee such as `super` is no expression: get_expr gives null and the walk goes on to the
  // arguments.
  void visit_mut_callee(ast::Callee& n) final {
    if (ast::Box<ast::Expr>* e = n.get_expr()) walk_expr(**e);
  }
  // Plain and spread arguments are walked alike: for `f(a(), ...b())` both inner calls are
  // reached.
  void visit_mut_expr_or_spreads(ast::Vec<ast::ExprOrSpread>& n) final {
    for (ast::ExprOrSpread& a : n) walk_expr(*a.expr);
  }
  void visit_mut_expr_or_spread(ast::ExprOrSpread& n) final { walk_expr(*n.expr); }
  void visit_mut_bin_expr(ast::BinExpr& n) final {
    walk_expr(*n.left);
    walk_expr(*n.right);
  }
  void visit_mut_cond_expr(ast::CondExpr& n) final {
    walk_expr(*n.test);
    walk_expr(*n.cons);
    walk_expr(*n.alt);
  }
  void visit_mut_paren_expr(ast::ParenExpr& n) final { walk_expr(*n.expr); }
  void visit_mut_expr_stmt(ast::ExprStmt& n) final { walk_expr(*n.expr); }
  void visit_mut_call_expr(ast::CallExpr& n) override { walk_call(n); }
  void visit_mut_unary_expr(ast::UnaryExpr& n) final { walk_expr(*n.arg); }
  void visit_mut_update_expr(ast::UpdateExpr& n) final { walk_expr(*n.arg); }
  // The target comes before the value. In `a[i()] = v()` the member branch reaches `i()`; in `a =
  // v()` the identifier has nothing to walk; a pattern such as `[a = d()] = v()` takes the last
  // branch, since its defaults hold expressions.
  void visit_mut_assign_expr(ast::AssignExpr& n) final {
    if (ast::SimpleAssignTarget* s = n.left.get_simple()) {
      if (ast::MemberExpr* m = s->get_member())
        visit_mut_member_expr(*m);
      else if (!s->is_ident())
        visit_mut_simple_assign_target(*s);
    } else {
      visit_mut_assign_target(n.left);
    }
    walk_expr(*n.right);
  }
  void visit_mut_await_expr(ast::AwaitExpr& n) final { walk_expr(*n.arg); }
  void visit_mut_seq_expr(ast::SeqExpr& n) final {
    for (ast::Box<ast::Expr>& e : n.exprs) walk_expr(*e);
  }
  void visit_mut_tpl(ast::Tpl& n) final {
    for (ast::Box<ast::Expr>& e : n.exprs) walk_expr(*e);
  }
  void visit_mut_new_expr(ast::NewExpr& n) final {
    walk_expr(*n.callee);
    if (n.args) visit_mut_expr_or_spreads(*n.args);
  }
  // A hole, as in `[a(),, b()]`, is an empty option and must be tested before it is read.
  void visit_mut_array_lit(ast::ArrayLit& n) final {
    for (ast::Option<ast::ExprOrSpread>& e : n.elems)
      if (e) walk_expr(*e->expr);
  }
  void visit_mut_object_lit(ast::ObjectLit& n) final {
    for (ast::PropOrSpread& p : n.props) visit_mut_prop_or_spread(p);
  }
  void visit_mut_prop_or_spread(ast::PropOrSpread& n) final {
    if (n.kind() == ast::PropOrSpread::Kind::Spread)
      walk_expr(*n.as_spread().expr);
    else
      visit_mut_prop(*n.as_prop());
  }
  // `{a}` is a bare name and ends at once. A key comes before its value, so in `{[k()]: v()}` the
  // call `k()` is met first. Kinds not named here, accessors among them, go through the generic
  // walk.
  void visit_mut_prop(ast::Prop& n) final {
    switch (n.kind()) {
      case ast::Prop::Kind::Shorthand:
        return;
      case ast::Prop::Kind::KeyValue: {
        ast::KeyValueProp& kv = n.as_key_value();
        visit_mut_prop_name(kv.key);
        walk_expr(*kv.value);
        return;
      }
      case ast::Prop::Kind::Method: {
        ast::MethodProp& m = n.as_method();
        visit_mut_prop_name(m.key);
        visit_mut_function(*m.function);
        return;
      }
      default:
        ast::visit_mut_children_with(n, *this);
    }
  }
  // Parameters come first, as their defaults may hold calls or JSX. An expression body, as in `()
  // => f()`, goes to walk_expr, so a subclass can replace it.
  void visit_mut_arrow_expr(ast::ArrowExpr& n) final {
    for (ast::Pat& p : n.params) visit_mut_pat(p);
    ast::BlockStmtOrExpr& body = *n.body;
    if (body.kind() == ast::BlockStmtOrExpr::Kind::BlockStmt)
      visit_mut_block_stmt(body.as_block_stmt());
    else
      walk_expr(*body.as_expr());
  }
  void visit_mut_fn_expr(ast::FnExpr& n) final { visit_mut_function(*n.function); }
  // The function's own decorators come after the parameters, though they stand before them in the
  // text, so positions can go back here; Marks::held_by allows for it. A function without a body,
  // such as an overload signature, is legal and is tested for.
  void visit_mut_function(ast::Function& n) final {
    for (ast::Param& p : n.params) {
      if (!p.decorators.empty()) visit_mut_decorators(p.decorators);
      visit_mut_pat(p.pat);
    }
    if (!n.decorators.empty()) visit_mut_decorators(n.decorators);
    if (n.body) visit_mut_block_stmt(*n.body);
  }
  // A plain name, the usual case, returns before the ast::deep call. In `{a: [b = f()]}` the walk
  // goes from the object through the array to the assign pattern, whose left side is again a
  // pattern and whose right side `f()` is an expression.
  void visit_mut_pat(ast::Pat& n) final {
    if (n.kind() == ast::Pat::Kind::Ident) return;
    ast::deep([&] {
      switch (n.kind()) {
        case ast::Pat::Kind::Object:
          for (ast::ObjectPatProp& p : n.as_object().props) visit_mut_object_pat_prop(p);
          return;
        case ast::Pat::Kind::Array:
          for (ast::Option<ast::Pat>& p : n.as_array().elems)
            if (p) visit_mut_pat(*p);
          return;
        case ast::Pat::Kind::Rest:
          return visit_mut_pat(*n.as_rest().arg);
        case ast::Pat::Kind::Assign: {
          ast::AssignPat& a = n.as_assign();
          visit_mut_pat(*a.left);
          return walk_expr(*a.right);
        }
        case ast::Pat::Kind::Expr:
          return walk_expr(*n.as_expr());
        default:
          return ast::visit_mut_children_with(n, *this);
      }
    });
  }
  // In `{a = f()}` the name is only a binding, so the default alone is walked, and `{a}` has none.
  // A renamed one, `{[k()]: p}`, has both a key that may be computed and a nested pattern.
  void visit_mut_object_pat_prop(ast::ObjectPatProp& n) final {
    switch (n.kind()) {
      case ast::ObjectPatProp::Kind::KeyValue: {
        ast::KeyValuePatProp& kv = n.as_key_value();
        visit_mut_prop_name(kv.key);
        return visit_mut_pat(*kv.value);
      }
      case ast::ObjectPatProp::Kind::Assign: {
        ast::AssignPatProp& a = n.as_assign();
        if (a.value) walk_expr(**a.value);
        return;
      }
      case ast::ObjectPatProp::Kind::Rest:
        return visit_mut_pat(*n.as_rest().arg);
    }
  }
  // The body is walked before the superclass, which stands earlier in the text. With `class A
  // extends f(function () { ... }) {}` the statements of that function are asked about after the
  // members of `A`, at lower positions.
  void visit_mut_class(ast::Class& n) final {
    if (!n.decorators.empty()) visit_mut_decorators(n.decorators);
    for (ast::ClassMember& m : n.body) visit_mut_class_member(m);
    if (n.super_class) walk_expr(**n.super_class);
    if (!n.implements.empty()) visit_mut_ts_expr_with_type_args_vec(n.implements);
  }
  void visit_mut_class_expr(ast::ClassExpr& n) final { visit_mut_class(*n.class_); }
  // A member passed over is left out whole, with its computed key, value and decorators, so its
  // span has to cover all of them.
  void visit_mut_class_member(ast::ClassMember& n) final {
    if (marks_.on() && !marks_.held_by(ast::span_of(n))) return;
    switch (n.kind()) {
      case ast::ClassMember::Kind::Method: {
        ast::ClassMethod& m = n.as_method();
        visit_mut_prop_name(m.key);
        return visit_mut_function(*m.function);
      }
      case ast::ClassMember::Kind::ClassProp: {
        ast::ClassProp& p = n.as_class_prop();
        visit_mut_prop_name(p.key);
        if (p.value) walk_expr(**p.value);
        if (!p.decorators.empty()) visit_mut_decorators(p.decorators);
        return;
      }
      default:
        return ast::visit_mut_children_with(n, *this);
    }
  }
  // `a?.b` is handled as a member expression. The call in `a?.(b)` is an OptCall, not a CallExpr,
  // so visit_mut_call_expr is not run for it; only its callee and arguments are walked.
  void visit_mut_opt_chain_expr(ast::OptChainExpr& n) final {
    ast::OptChainBase& base = *n.base;
    if (base.kind() == ast::OptChainBase::Kind::Member)
      return visit_mut_member_expr(base.as_member());
    ast::OptCall& call = base.as_call();
    walk_expr(*call.callee);
    visit_mut_expr_or_spreads(call.args);
  }

  // The test stands before the dispatch, so for an item without work neither the declaration nor
  // anything under it is visited.
  void visit_mut_module_item(ast::ModuleItem& n) final {
    if (marks_.on() && !marks_.held_by(ast::span_of(n))) return;
    if (n.kind() == ast::ModuleItem::Kind::Stmt)
      visit_mut_stmt(n.as_stmt());
    else
      visit_mut_module_decl(n.as_module_decl());
  }
  // Exports that declare or evaluate something are entered. Those that only name bindings fall to
  // the generic walk, which ends at the empty visits above.
  void visit_mut_module_decl(ast::ModuleDecl& n) final {
    switch (n.kind()) {
      case ast::ModuleDecl::Kind::Import:
        return;
      case ast::ModuleDecl::Kind::ExportDecl:
        return visit_mut_decl(n.as_export_decl().decl);
      case ast::ModuleDecl::Kind::ExportDefaultExpr:
        return walk_expr(*n.as_export_default_expr().expr);
      default:
        return ast::visit_mut_children_with(n, *this);
    }
  }
  // Nested statements are asked about again, each with its own span. A long function with one JSX
  // expression is entered, yet its other statements can still be passed over one by one.
  void visit_mut_stmt(ast::Stmt& n) final {
    if (marks_.on() && !marks_.held_by(ast::span_of(n))) return;
    ast::deep([&] {
      switch (n.kind()) {
        case ast::Stmt::Kind::Expr:
          return walk_expr(*n.as_expr().expr);
        case ast::Stmt::Kind::Block:
          return visit_mut_block_stmt(n.as_block());
        case ast::Stmt::Kind::Return:
          return visit_mut_return_stmt(n.as_return());
        case ast::Stmt::Kind::If:
          return visit_mut_if_stmt(n.as_if());
        case ast::Stmt::Kind::Decl:
          return visit_mut_decl(n.as_decl());
        default:
          return ast::visit_mut_children_with(n, *this);
      }
    });
  }
  // visit_mut_stmts is not defined here: a subclass that overrides it gets the list of every block
  // walked through this method, function bodies included.
  void visit_mut_block_stmt(ast::BlockStmt& n) final { visit_mut_stmts(n.stmts); }
  void visit_mut_return_stmt(ast::ReturnStmt& n) final {
    if (n.arg) walk_expr(**n.arg);
  }
  // An `else if` is a statement in `alt`, so each link of a chain is tested against the marks by
  // itself.
  void visit_mut_if_stmt(ast::IfStmt& n) final {
    walk_expr(*n.test);
    visit_mut_stmt(*n.cons);
    if (n.alt) visit_mut_stmt(**n.alt);
  }
  void visit_mut_decl(ast::Decl& n) final {
    switch (n.kind()) {
      case ast::Decl::Kind::Var:
        return visit_mut_var_decl(*n.as_var());
      case ast::Decl::Kind::Fn:
        return visit_mut_function(*n.as_fn().function);
      case ast::Decl::Kind::Class:
        return visit_mut_class(*n.as_class().class_);
      default:
        return ast::visit_mut_children_with(n, *this);
    }
  }
  void visit_mut_var_decl(ast::VarDecl& n) final {
    for (ast::VarDeclarator& d : n.decls) visit_mut_var_declarator(d);
  }
  void visit_mut_var_declarator(ast::VarDeclarator& n) final {
    visit_mut_pat(n.name);
    if (n.init) walk_expr(**n.init);
  }

 protected:
  // Where the walk may have work: the ascending starts of the JSX expressions, and the text for
  // the calls it acts on. Set, a module item, statement or class member whose span holds neither
  // is passed over; one without a span of its own is entered. The spans must nest as parsed.
  class Marks {
   public:
    Marks() = default;
    // Only pointers are kept: the array of starts and the CallFinder must outlive the walk, and
    // the starts must be in ascending order for the search below.
    Marks(std::span<const uint32_t> jsx, CallFinder& calls)
        : begin_(jsx.data()), end_(jsx.data() + jsx.size()), at_(begin_), calls_(&calls) {}
    // A default-made Marks has no CallFinder and is off; the callers then enter everything without
    // asking held_by.
    bool on() const { return calls_ != nullptr; }
    bool held_by(Span s) {
      // A made-up node has position 0 or an empty span, which tells nothing about its content, so
      // it is entered.
      if (s.lo.value == 0 || s.hi.value <= s.lo.value) return true;
      // The walk goes mostly forward: the first start at or after `lo` is found from the last.
      if (at_ != begin_ && at_[-1] >= s.lo.value)
        at_ = std::lower_bound(begin_, at_, s.lo.value);
      else
        while (at_ != end_ && *at_ < s.lo.value) ++at_;
      // The end is exclusive: with the next start at 50, a span 40 to 60 holds it and a span 40 to
      // 50 does not.
      if (at_ != end_ && *at_ < s.hi.value) return true;
      // A short one costs less to walk than to read.
      return s.hi.value - s.lo.value < kShortest || calls_->may_hold(s.lo.value, s.hi.value);
    }

   private:
    // In bytes of source: a span of 63 is entered unread, one of 64 is searched.
    static constexpr uint32_t kShortest = 64;
    const uint32_t* begin_ = nullptr;
    const uint32_t* end_ = nullptr;
    const uint32_t* at_ = nullptr;
    CallFinder* calls_ = nullptr;
  };
  // Off until a subclass sets it, and then every item, statement and member is entered.
  Marks marks_;
  // A child expression: the leaves, most of them, are not worth a call.
  void walk_expr(ast::Expr& n) {
    // The call is virtual, so a subclass may replace `n` in place; the caller must not keep a
    // pointer into the old node.
    if (!is_leaf_expr(n)) visit_mut_expr(n);
  }
  // A call's children as the generic walk visits them, less what is ignored.
  void walk_call(ast::CallExpr& n) {
    visit_mut_callee(n.callee);
    visit_mut_expr_or_spreads(n.args);
  }
  // What the generic walk visits of a node that is not a leaf, the frequent kinds directly.
  void walk_expr_children(ast::Expr& n) {
    // Both the subclass's visit_mut_expr and the one here end in this step, so every nested
    // expression that is walked passes through ast::deep.
    ast::deep([&] {
      switch (n.kind()) {
        case ast::Expr::Kind::Call:
          // Goes through the virtual visit, which lets a subclass act on the call before or after
          // its children.
          return visit_mut_call_expr(n.as_call());
        case ast::Expr::Kind::Member:
          return visit_mut_member_expr(n.as_member());
        case ast::Expr::Kind::Bin:
          return visit_mut_bin_expr(n.as_bin());
        case ast::Expr::Kind::Cond:
          return visit_mut_cond_expr(n.as_cond());
        case ast::Expr::Kind::Paren:
          return visit_mut_paren_expr(n.as_paren());
        case ast::Expr::Kind::Object:
          return visit_mut_object_lit(n.as_object());
        case ast::Expr::Kind::Array:
          return visit_mut_array_lit(n.as_array());
        case ast::Expr::Kind::Arrow:
          return visit_mut_arrow_expr(n.as_arrow());
        case ast::Expr::Kind::Fn:
          return visit_mut_fn_expr(n.as_fn());
        case ast::Expr::Kind::Unary:
          return visit_mut_unary_expr(n.as_unary());
        case ast::Expr::Kind::Assign:
          return visit_mut_assign_expr(n.as_assign());
        case ast::Expr::Kind::Update:
          return visit_mut_update_expr(n.as_update());
        case ast::Expr::Kind::Await:
          return visit_mut_await_expr(n.as_await());
        case ast::Expr::Kind::Seq:
          return visit_mut_seq_expr(n.as_seq());
        case ast::Expr::Kind::Tpl:
          return visit_mut_tpl(n.as_tpl());
        case ast::Expr::Kind::New:
          return visit_mut_new_expr(n.as_new());
        case ast::Expr::Kind::Class:
          return visit_mut_class_expr(n.as_class());
        case ast::Expr::Kind::OptChain:
          return visit_mut_opt_chain_expr(n.as_opt_chain());
        // A kind missing above is still walked, only more slowly; a new case here must reach the
        // same children as the generic walk.
        default:
          return ast::visit_mut_children_with(n, *this);
      }
    });
  }
  // A kind listed here is never shown to visit_mut_expr through walk_expr, so it may be added only
  // if it holds no expression and no subclass acts on it.
  static bool is_leaf_expr(const ast::Expr& n) {
    switch (n.kind()) {
      case ast::Expr::Kind::Ident:
      case ast::Expr::Kind::Lit:
      case ast::Expr::Kind::This:
      case ast::Expr::Kind::PrivateName:
      case ast::Expr::Kind::MetaProp:
        return true;
      default:
        return false;
    }
  }
};

}  // namespace quarn::transforms::react
