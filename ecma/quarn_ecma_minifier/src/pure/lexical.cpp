/*
 * Walks a program once and gathers, in two lists, the ids of the bindings whose reads and whose
 * writes may throw. The handlers for declarations push the ids, while nested_ tells them whether a
 * function declaration sits in a block or at the top level of its function. Long statement lists
 * may be split over workers, each with its own lists, which are appended to the main ones
 * afterwards. The entry point for the optimizer turns the lists into sets; the one for tests
 * returns them as they are, from either expression walk.
 */
#include "lexical.h"

#include <type_traits>
#include <vector>

#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/utils/parallel.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "quarn/ecma/visit/leaves.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::minifier::pure {

namespace {

// Names are read from the declarations themselves: the walk skips every
// identifier and literal. Without `kOwnWalk`, every expression goes through
// the generic walk: the check that the walk below misses nothing.
template <bool kOwnWalk>
class Collector final : public ast::LeafSkippingVisit<ast::NoTypesVisit> {
  using Base = ast::LeafSkippingVisit<ast::NoTypesVisit>;

 public:
  // Gathered in lists, each made a set once at the end: the sets then
  // grow once instead of at every insert and at every merge of pool work.
  std::vector<ast::Id> reads_throw;
  std::vector<ast::Id> writes_throw;

  // The common operators are walked here, a call per operand that is not a
  // name, a literal or `this` (they declare nothing); the rest of the forms
  // by the generic walk.
  void visit_expr(const ast::Expr& e) override {
    if (holds_nothing(e)) return;
    if constexpr (!kOwnWalk) {
      ast::deep([&] { Base::visit_expr(e); });
      return;
    }
    ast::deep([&] {
      using K = ast::Expr::Kind;
      // A case either walks all its operands and returns, or breaks before it has walked any. The
      // generic walk after the switch visits the whole expression, so an operand walked before a
      // break would have its declarations listed twice.
      switch (e.kind()) {
        case K::Member: {
          const ast::MemberExpr& m = e.as_member();
          operand(*m.obj);
          if (m.prop.is_computed()) operand(*m.prop.as_computed().expr);
          return;
        }
        case K::Bin:
          operand(*e.as_bin().left);
          operand(*e.as_bin().right);
          return;
        case K::Unary:
          operand(*e.as_unary().arg);
          return;
        case K::Update:
          operand(*e.as_update().arg);
          return;
        case K::Cond:
          operand(*e.as_cond().test);
          operand(*e.as_cond().cons);
          operand(*e.as_cond().alt);
          return;
        case K::Seq:
          for (const auto& x : e.as_seq().exprs) operand(*x);
          return;
        case K::Paren:
          operand(*e.as_paren().expr);
          return;
        case K::Call: {
          const ast::CallExpr& c = e.as_call();
          // `super(...)` and `import(...)` have no callee expression; the generic walk still
          // reaches their arguments.
          if (!c.callee.is_expr()) break;
          operand(*c.callee.as_expr());
          for (const auto& a : c.args) operand(*a.expr);
          return;
        }
        case K::New: {
          const ast::NewExpr& n = e.as_new();
          operand(*n.callee);
          if (n.args)
            for (const auto& a : *n.args) operand(*a.expr);
          return;
        }
        case K::Array:
          for (const auto& el : e.as_array().elems)
            if (el) operand(*el->expr);
          return;
        case K::Tpl:
          for (const auto& x : e.as_tpl().exprs) operand(*x);
          return;
        case K::Assign: {
          const ast::AssignExpr& a = e.as_assign();
          // A destructuring target can hold expressions of its own, as the default in `[a = class
          // B {}] = x`, so it goes to the generic walk.
          if (!a.left.is_simple()) break;
          const ast::SimpleAssignTarget& t = a.left.as_simple();
          // The object and a computed key may declare something, as in `o[function f() {}] = 1`. A
          // plain name holds nothing and leaves just the right side; other simple targets break
          // out to the generic walk.
          if (const ast::MemberExpr* m = t.get_member()) {
            operand(*m->obj);
            if (m->prop.is_computed()) operand(*m->prop.as_computed().expr);
          } else if (!t.is_ident()) {
            break;
          }
          operand(*a.right);
          return;
        }
        default:
          break;
      }
      Base::visit_expr(e);
    });
  }
  void visit_ident(const ast::Ident&) override {}
  void visit_binding_ident(const ast::BindingIdent&) override {}

  // Long lists on the pool like the optimizer's own walk; the sets are only
  // asked for membership, so the merge order does not matter.
  Collector worker_copy() const {
    // The worker starts at the depth of the list it shares, or functions in a block would look
    // top-level to it. Its lists start empty, so that merging does not repeat ids already gathered
    // here.
    Collector c;
    c.nested_ = nested_;
    return c;
  }
  void merge_worker(Collector&& w) {
    reads_throw.insert(reads_throw.end(), w.reads_throw.begin(), w.reads_throw.end());
    writes_throw.insert(writes_throw.end(), w.writes_throw.begin(), w.writes_throw.end());
  }
  void visit_stmts(const ast::Vec<ast::Stmt>& n) override {
    utils::visit_nodes_maybe_parallel(*this, threshold(), n,
                                      [](Collector& c, const ast::Stmt& s) { c.visit_stmt(s); });
  }
  void visit_module_items(const ast::Vec<ast::ModuleItem>& n) override {
    utils::visit_nodes_maybe_parallel(
        *this, threshold(), n,
        [](Collector& c, const ast::ModuleItem& i) { c.visit_module_item(i); });
  }

  // A `var` is hoisted and reads as undefined before its declaration runs, so its names are left
  // out. The initializers are walked for every kind: `var a = class B {}` lists B but not a.
  void visit_var_decl(const ast::VarDecl& n) override {
    if (n.kind != ast::VarDeclKind::Var)
      for (const auto& d : n.decls) add_pat(d.name);
    Base::visit_var_decl(n);
  }
  void visit_using_decl(const ast::UsingDecl& n) override {
    for (const auto& d : n.decls) add_pat(d.name);
    Base::visit_using_decl(n);
  }
  void visit_class_decl(const ast::ClassDecl& n) override {
    reads_throw.push_back(ast::to_id(n.ident));
    Base::visit_class_decl(n);
  }
  // The name is visible inside the class before it is initialized: evaluating `(class C extends C
  // {})` throws on the read of C.
  void visit_class_expr(const ast::ClassExpr& n) override {
    if (n.ident) reads_throw.push_back(ast::to_id(*n.ident));
    Base::visit_class_expr(n);
  }
  void visit_fn_expr(const ast::FnExpr& n) override {
    if (n.ident) writes_throw.push_back(ast::to_id(*n.ident));
    Base::visit_fn_expr(n);
  }
  void visit_import_named_specifier(const ast::ImportNamedSpecifier& n) override {
    writes_throw.push_back(ast::to_id(n.local));
  }
  void visit_import_default_specifier(const ast::ImportDefaultSpecifier& n) override {
    writes_throw.push_back(ast::to_id(n.local));
  }
  void visit_import_star_as_specifier(const ast::ImportStarAsSpecifier& n) override {
    writes_throw.push_back(ast::to_id(n.local));
  }
  // At the top level of a program or function the declaration is hoisted with its value. In
  // `function g() { function h() {} }` neither name is listed; in `{ function f() {} }` the depth
  // is 1 and f is.
  void visit_fn_decl(const ast::FnDecl& n) override {
    if (nested_ > 0) reads_throw.push_back(ast::to_id(n.ident));
    Base::visit_fn_decl(n);
  }
  // A function's own body is its top level again.
  void visit_function(const ast::Function& n) override {
    // The depth is saved and put back, as the function may itself stand in a block whose later
    // statements still need it. The body goes straight to visit_stmts: through visit_block_stmt it
    // would count as a block, and every function declared directly in it would be listed.
    int saved = nested_;
    nested_ = 0;
    for (const auto& p : n.params) visit_param(p);
    if (!n.decorators.empty()) visit_decorators(n.decorators);
    if (n.body) visit_stmts(n.body->stmts);
    nested_ = saved;
  }
  void visit_arrow_expr(const ast::ArrowExpr& n) override {
    int saved = nested_;
    nested_ = 0;
    for (const auto& p : n.params) visit_pat(p);
    if (n.body->is_block_stmt())
      visit_stmts(n.body->as_block_stmt().stmts);
    else
      visit_expr(*n.body->as_expr());
    nested_ = saved;
  }
  void visit_block_stmt(const ast::BlockStmt& n) override { nested(n); }
  // A case holds its statements without a block of its own, and `if (x) function f() {}` has no
  // braces either, so both raise the depth themselves.
  void visit_switch_case(const ast::SwitchCase& n) override { nested(n); }
  void visit_if_stmt(const ast::IfStmt& n) override { nested(n); }
  void visit_static_block(const ast::StaticBlock& n) override { nested(n); }

 private:
  static bool holds_nothing(const ast::Expr& e) {
    return e.is_ident() || e.is_lit() || e.is_this();
  }
  // Tests before the virtual call to save it for the simplest operands. visit_expr repeats the
  // test for expressions that come from the generic walk.
  void operand(const ast::Expr& e) {
    if (!holds_nothing(e)) visit_expr(e);
  }
  // Without worker arenas the threshold is one that no list length reaches.
  static std::size_t threshold() {
    return utils::WORKER_ARENAS.is_set() ? utils::parallel_threshold() : SIZE_MAX;
  }
  template <class N>
  void nested(const N& n) {
    // Calls the Base handler by name, since visiting `n` through this class would come back here
    // without end. A construct may add two levels, as `if (x) { }` does; only zero or above zero
    // matters.
    ++nested_;
    if constexpr (std::is_same_v<N, ast::BlockStmt>) Base::visit_block_stmt(n);
    if constexpr (std::is_same_v<N, ast::SwitchCase>) Base::visit_switch_case(n);
    if constexpr (std::is_same_v<N, ast::IfStmt>) Base::visit_if_stmt(n);
    if constexpr (std::is_same_v<N, ast::StaticBlock>) Base::visit_static_block(n);
    --nested_;
  }
  // Reaches the names inside patterns too: `const {a, b: [c]} = x` adds a and c, not the key b.
  void add_pat(const ast::Pat& p) {
    utils::for_each_pat_binding_ident(
        p, [&](const ast::Ident& id) { reads_throw.push_back(ast::to_id(id)); });
  }
  int nested_ = 0;
};

}  // namespace

// The list sizes are upper bounds for the sets, as an id pushed twice is kept once.
LexicalIds collect_lexical_ids(const ast::Program& unit) {
  Collector<true> c;
  ast::visit_with(unit, c);
  LexicalIds ids;
  ids.reads_throw.reserve(c.reads_throw.size());
  ids.reads_throw.insert(c.reads_throw.begin(), c.reads_throw.end());
  ids.writes_throw.reserve(c.writes_throw.size());
  ids.writes_throw.insert(c.writes_throw.begin(), c.writes_throw.end());
  return ids;
}

}  // namespace quarn::minifier::pure

namespace quarn::minifier::pure::testing {

// The two collectors are different types, hence the generic lambda. Lists keep repeats and order,
// so they also show an expression visited twice, which sets would hide.
LexicalLists collect_lexical_lists(const ast::Program& unit, bool own_walk) {
  auto lists = [&](auto c) {
    ast::visit_with(unit, c);
    return LexicalLists{std::move(c.reads_throw), std::move(c.writes_throw)};
  };
  return own_walk ? lists(Collector<true>()) : lists(Collector<false>());
}

}  // namespace quarn::minifier::pure::testing
