// The facts walks keep for binary nodes, and the small identifier tests.
#include "quarn/ecma/utils/eval.h"

#include "eval_internal.h"

namespace quarn::utils {

namespace {

// The facts the running walk keeps for this thread, if any.
thread_local BinFacts* t_facts = nullptr;

}  // namespace

namespace detail {

std::atomic<int> g_facts_in_use{0};

BinFacts::Entry* facts_for(const ast::Expr& e, const EvalContext* ctx) {
  if (t_facts == nullptr) return nullptr;
  if (ctx != nullptr && (ctx->unresolved_ctxt != t_facts->ctx->unresolved_ctxt ||
                         ctx->unresolved_refs_safe != t_facts->ctx->unresolved_refs_safe))
    return nullptr;
  return &t_facts->at(e);
}

bool facts_active() {
  return t_facts != nullptr;
}

}  // namespace detail

bool expr_is_global_ref_to(const ast::Expr& e, const EvalContext& ctx, std::string_view name) {
  return detail::is_global_ident(e, ctx, name);
}

BinFacts::Use::Use(BinFacts& facts, const EvalContext& ctx) : saved_(t_facts) {
  facts.ctx = &ctx;
  t_facts = &facts;
  detail::g_facts_in_use.fetch_add(1, std::memory_order_relaxed);
}

BinFacts::Use::~Use() {
  detail::g_facts_in_use.fetch_sub(1, std::memory_order_relaxed);
  t_facts = saved_;
}

BinFacts::Entry& BinFacts::at(const ast::Expr& e) {
  const ast::BinExpr& b = e.as_bin();
  Entry& en = entries_[&e];
  if (en.left != &*b.left || en.right != &*b.right || en.op != b.op) {
    en = Entry{};
    en.left = &*b.left;
    en.right = &*b.right;
    en.op = b.op;
  }
  return en;
}

ast::Id atom_into_id(Atom name) {
  return ast::Id{name, SyntaxContext::empty()};
}

}  // namespace quarn::utils
