#pragma once
// What the evaluation files share: the facts a walk keeps for binary nodes
// (see `BinFacts`) and the tests of global names.

#include <atomic>
#include <string_view>

#include "quarn/common/internal_error.h"
#include "quarn/ecma/utils/eval.h"

namespace quarn::utils::detail {

enum : uint8_t { kType = 1, kAlwaysString = 2, kEffects = 4, kTruthy = 8, kEffectsRun = 16 };

// How many threads keep facts: a thread-local read costs a call in a shared
// object, which every query would pay.
extern std::atomic<int> g_facts_in_use;

// Some thread keeps facts: a binary node's query may take the slow path.
inline bool facts_kept() {
  return g_facts_in_use.load(std::memory_order_relaxed) != 0;
}

// The entry for a binary node when the running walk keeps facts for `ctx`
// (any context when null).
BinFacts::Entry* facts_for(const ast::Expr& e, const EvalContext* ctx);

// This thread's running walk keeps facts.
bool facts_active();

inline bool is_global(const ast::Ident& i, const EvalContext& ctx, std::string_view name) {
  return i.ctxt == ctx.unresolved_ctxt && i.sym == name;
}

inline bool is_global_ident(const ast::Expr& e, const EvalContext& ctx, std::string_view name) {
  return e.is_ident() && is_global(e.as_ident(), ctx, name);
}

// The context of the running query, which the type of a name reads: inside
// it `undefined`, `NaN` and `Infinity` that resolve to the globals are known.
class ValueContext {
 public:
  explicit ValueContext(const EvalContext& ctx);
  ~ValueContext();
  ValueContext(const ValueContext&) = delete;
  ValueContext& operator=(const ValueContext&) = delete;

 private:
  const EvalContext* saved_;
};

inline const ast::Expr& last_of(const ast::SeqExpr& seq) {
  QUARN_ASSERT(!seq.exprs.empty());
  return *seq.exprs.back();
}

// The names the evaluation files read unqualified, by `using namespace`.
namespace eval_names {
using ast::BinaryOp;
using ast::Expr;
using ast::UnaryOp;
using detail::facts_for;
using detail::facts_kept;
using detail::is_global;
using detail::is_global_ident;
using detail::last_of;
using Kind = ast::Expr::Kind;
}  // namespace eval_names

}  // namespace quarn::utils::detail
