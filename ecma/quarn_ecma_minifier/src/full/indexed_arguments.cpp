// arguments[1] as the parameter it stands for, in functions whose parameters
// are plain names; missing parameters are added when `keep_fargs` is off.
//
// The two only stay equal while nobody writes either side: strict code and
// parameters that were not passed break the aliasing, so a function that
// writes a parameter, or lets `arguments` out of a plain read, is left alone.
#include <cmath>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "optimizer.h"
#include "quarn/ecma/ast/build_shorthands.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/utils/decl_ids.h"

namespace quarn::minifier::full {

namespace b = ast::build;
using ast::Expr;

namespace {

// Indices above this add no parameters (a huge literal would ask for
// millions).
constexpr double kMaxAddedIndex = 64;

bool is_arguments(const Expr& e) {
  return e.is_ident() && e.as_ident().sym == "arguments";
}

std::optional<uint32_t> index_of(const Expr& key) {
  if (!key.is_lit()) return std::nullopt;
  const ast::Lit& lit = key.as_lit();
  if (lit.is_num()) {
    double v = lit.as_num().value;
    if (!(v >= 0) || v != std::floor(v) || v > 1e9) return std::nullopt;
    return static_cast<uint32_t>(v);
  }
  if (lit.is_str()) {
    std::string_view s = lit.as_str().value.str();
    if (s.empty() || s.size() > 9 || (s.size() > 1 && s[0] == '0')) return std::nullopt;
    uint32_t v = 0;
    for (char c : s) {
      if (c < '0' || c > '9') return std::nullopt;
      v = v * 10 + static_cast<uint32_t>(c - '0');
    }
    return v;
  }
  return std::nullopt;
}

// Looks for what would make a parameter and its `arguments` slot differ:
// a write to a parameter (closures included), `arguments` used other than
// as the object of a plain read, a write to a member of it that may run
// again (a loop, an arrow), eval and with.
class AliasGuard final : public ast::Visit {
 public:
  enum class Use : uint8_t { Read, Write, Escape };

  explicit AliasGuard(const ast::Vec<ast::Param>& params) : params_(params) {}

  bool unsafe = false;

  void visit_ident(const ast::Ident& n) override {
    if (n.sym == "eval") unsafe = true;
    if (use_ != Use::Read)
      for (const ast::Param& p : params_)
        if (p.pat.as_ident().id.sym == n.sym && p.pat.as_ident().id.ctxt == n.ctxt) unsafe = true;
    if (own_scope_ && n.sym == "arguments") ++arguments_refs_;
  }

  void visit_member_expr(const ast::MemberExpr& n) override {
    Use use = std::exchange(use_, Use::Read);
    if (own_scope_ && is_arguments(*n.obj)) {
      if (use == Use::Escape || (use == Use::Write && (loop_depth_ > 0 || arrow_depth_ > 0)))
        unsafe = true;
      ++plain_uses_;
    }
    ast::Visit::visit_member_expr(n);
    use_ = use;
  }

  void visit_assign_expr(const ast::AssignExpr& n) override {
    Use use = std::exchange(use_, Use::Write);
    visit_assign_target(n.left);
    use_ = Use::Read;
    visit_expr(*n.right);
    use_ = use;
  }

  void visit_update_expr(const ast::UpdateExpr& n) override {
    Use use = std::exchange(use_, Use::Escape);
    ast::Visit::visit_update_expr(n);
    use_ = use;
  }

  void visit_unary_expr(const ast::UnaryExpr& n) override {
    Use use = std::exchange(use_, n.op == ast::UnaryOp::Delete ? Use::Escape : Use::Read);
    ast::Visit::visit_unary_expr(n);
    use_ = use;
  }

  // A member called keeps `arguments` as its `this`.
  void visit_call_expr(const ast::CallExpr& n) override {
    Use use = std::exchange(use_, Use::Escape);
    visit_callee(n.callee);
    use_ = Use::Read;
    for (const ast::ExprOrSpread& a : n.args) visit_expr(*a.expr);
    use_ = use;
  }

  void visit_tagged_tpl(const ast::TaggedTpl& n) override {
    Use use = std::exchange(use_, Use::Escape);
    visit_expr(*n.tag);
    use_ = Use::Read;
    visit_tpl(*n.tpl);
    use_ = use;
  }

  void visit_for_in_stmt(const ast::ForInStmt& n) override {
    Loop loop(*this);
    Use use = std::exchange(use_, Use::Escape);
    visit_for_head(n.left);
    use_ = Use::Read;
    visit_expr(*n.right);
    visit_stmt(*n.body);
    use_ = use;
  }

  void visit_for_of_stmt(const ast::ForOfStmt& n) override {
    Loop loop(*this);
    Use use = std::exchange(use_, Use::Escape);
    visit_for_head(n.left);
    use_ = Use::Read;
    visit_expr(*n.right);
    visit_stmt(*n.body);
    use_ = use;
  }

  void visit_for_stmt(const ast::ForStmt& n) override {
    Loop loop(*this);
    ast::Visit::visit_for_stmt(n);
  }
  void visit_while_stmt(const ast::WhileStmt& n) override {
    Loop loop(*this);
    ast::Visit::visit_while_stmt(n);
  }
  void visit_do_while_stmt(const ast::DoWhileStmt& n) override {
    Loop loop(*this);
    ast::Visit::visit_do_while_stmt(n);
  }
  void visit_with_stmt(const ast::WithStmt& n) override {
    unsafe = true;
    ast::Visit::visit_with_stmt(n);
  }

  // Nested functions have an `arguments` of their own; arrows share it.
  void visit_function(const ast::Function& n) override {
    Nested nested(*this, false);
    ast::Visit::visit_function(n);
  }
  void visit_constructor(const ast::Constructor& n) override {
    Nested nested(*this, false);
    ast::Visit::visit_constructor(n);
  }
  void visit_getter_prop(const ast::GetterProp& n) override {
    Nested nested(*this, false);
    ast::Visit::visit_getter_prop(n);
  }
  void visit_setter_prop(const ast::SetterProp& n) override {
    Nested nested(*this, false);
    ast::Visit::visit_setter_prop(n);
  }
  void visit_arrow_expr(const ast::ArrowExpr& n) override {
    Nested nested(*this, own_scope_);
    ++arrow_depth_;
    ast::Visit::visit_arrow_expr(n);
    --arrow_depth_;
  }

  // Every `arguments` of the function was the object of a member access
  // seen above.
  bool all_uses_plain() const { return arguments_refs_ == plain_uses_; }

 private:
  struct Loop {
    AliasGuard& g;
    explicit Loop(AliasGuard& guard) : g(guard) { ++g.loop_depth_; }
    ~Loop() { --g.loop_depth_; }
  };
  struct Nested {
    AliasGuard& g;
    bool own;
    Use use;
    uint32_t loops;
    Nested(AliasGuard& guard, bool own_scope)
        : g(guard), own(guard.own_scope_), use(guard.use_), loops(guard.loop_depth_) {
      g.own_scope_ = own_scope;
      g.use_ = Use::Read;
    }
    ~Nested() {
      g.own_scope_ = own;
      g.use_ = use;
      g.loop_depth_ = loops;
    }
  };

  const ast::Vec<ast::Param>& params_;
  Use use_ = Use::Read;
  bool own_scope_ = true;
  uint32_t loop_depth_ = 0;
  uint32_t arrow_depth_ = 0;
  uint32_t arguments_refs_ = 0;
  uint32_t plain_uses_ = 0;
};

class ArgumentsIndexReplacer final : public ast::VisitMut {
 public:
  ArgumentsIndexReplacer(ast::Vec<ast::Param>& params, bool keep_fargs)
      : params_(params), keep_fargs_(keep_fargs) {}

  bool changed = false;

  void visit_mut_expr(Expr& e) override {
    if (prevent_) return;
    ast::VisitMut::visit_mut_expr(e);
    if (prevent_) return;
    ast::MemberExpr* m = e.get_member();
    if (!m || !m->prop.is_computed() || !is_arguments(*m->obj)) return;
    std::optional<uint32_t> index = index_of(*m->prop.as_computed().expr);
    if (!index) return;
    add_params_up_to(*index);
    if (*index >= params_.size() || !params_[*index].pat.is_ident()) return;
    const ast::Ident& id = params_[*index].pat.as_ident().id;
    e = b::expr_ident(id.sym, {.span = id.span, .ctxt = id.ctxt, .optional = id.optional});
    changed = true;
  }

  void visit_mut_assign_expr(ast::AssignExpr& n) override {
    if (prevent_) return;
    ast::VisitMut::visit_mut_assign_expr(n);
    if (n.left.is_simple() && n.left.as_simple().is_member() &&
        is_arguments(*n.left.as_simple().as_member().obj))
      prevent_ = true;
  }

  // A member target itself stays; its parts are read.
  void visit_mut_simple_assign_target(ast::SimpleAssignTarget& n) override {
    if (ast::MemberExpr* m = n.get_member()) {
      visit_mut_expr(*m->obj);
      if (m->prop.is_computed()) visit_mut_expr(*m->prop.as_computed().expr);
      return;
    }
    ast::VisitMut::visit_mut_simple_assign_target(n);
  }

  void visit_mut_function(ast::Function&) override {}
  void visit_mut_arrow_expr(ast::ArrowExpr&) override {}
  void visit_mut_constructor(ast::Constructor&) override {}
  void visit_mut_getter_prop(ast::GetterProp&) override {}
  void visit_mut_setter_prop(ast::SetterProp&) override {}

 private:
  void add_params_up_to(uint32_t index) {
    if (index < params_.size() || keep_fargs_ || index > kMaxAddedIndex) return;
    changed = true;
    for (auto n = static_cast<uint32_t>(params_.size()); n <= index; ++n) {
      SyntaxContext fresh = SyntaxContext::empty().apply_mark(Mark::fresh(Mark::root()));
      Atom name("argument_" + std::to_string(n));
      params_.push_back(b::param(b::pat_ident(b::ident(name, {.ctxt = fresh}))));
    }
  }

  ast::Vec<ast::Param>& params_;
  bool keep_fargs_;
  bool prevent_ = false;
};

}  // namespace

void FullOptimizer::rewrite_indexed_arguments(ast::Function& f) {
  if (!options_.arguments || !f.body) return;
  for (std::size_t i = 0; i < f.params.size(); ++i) {
    const ast::Pat& p = f.params[i].pat;
    if (!p.is_ident() || p.as_ident().id.sym == "arguments") return;
    // f(a, a): the name is the later one.
    for (std::size_t j = 0; j < i; ++j)
      if (f.params[j].pat.as_ident().id.sym == p.as_ident().id.sym) return;
  }
  for (const ast::Ident& id : utils::collect_decl_ids_in_stmt(f.body->stmts)) {
    if (id.sym == "arguments") return;
    // A declaration in the body that writes a parameter.
    for (const ast::Param& p : f.params)
      if (p.pat.as_ident().id.sym == id.sym) return;
  }
  AliasGuard guard(f.params);
  for (const ast::Stmt& s : f.body->stmts) guard.visit_stmt(s);
  if (guard.unsafe || !guard.all_uses_plain()) return;
  ArgumentsIndexReplacer replacer(f.params, options_.keep_fargs);
  for (ast::Stmt& s : f.body->stmts) replacer.visit_mut_stmt(s);
  if (replacer.changed) changed_ = true;
}

}  // namespace quarn::minifier::full
