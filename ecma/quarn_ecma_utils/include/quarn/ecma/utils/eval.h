#pragma once
// Static evaluation and purity of expressions: the oracle the optimisers ask
// before they fold or drop code. Every answer is conservative: unknown, and
// "may have side effects", are always safe.

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/js_number.h"

namespace quarn::utils {

struct EvalContext {
  // The context the resolver gives references to undeclared (global) names.
  SyntaxContext unresolved_ctxt;
  // Reading any identifier counts as free of effects.
  bool unresolved_refs_safe = false;
};

enum class JsType : uint8_t { Undefined, Null, Bool, Str, Symbol, Num, Obj };

// How the conversions an expression makes count when asked what running it
// does. Operators, template literals, computed keys and the calls of
// `is_pure_callee` convert their operands; a conversion of an object runs
// its `valueOf` or `toString`, and one of a Symbol or of a BigInt beside a
// Number throws.
enum class Conversions : uint8_t {
  // Conversions are free: operators and pure callees have no effect of
  // their own (the shared query's standard).
  Free,
  // A conversion is free only for an operand that `converts_quietly`.
  Run,
};

// A text worked out at compile time: borrowed when it already exists (a
// literal's value, a name, a fixed word), owned when it was built.
class EvalText {
 public:
  static EvalText borrowed(std::string_view s) { return EvalText(s); }
  static EvalText owned(std::string s) { return EvalText(std::move(s)); }
  std::string_view str() const { return is_owned_ ? std::string_view(owned_) : view_; }
  bool is_owned() const { return is_owned_; }

 private:
  explicit EvalText(std::string_view s) : view_(s) {}
  explicit EvalText(std::string s) : owned_(std::move(s)), is_owned_(true) {}
  std::string owned_;
  std::string_view view_;
  bool is_owned_ = false;
};

// A value beside its purity: `pure` means evaluating the expression has no
// side effects, so it may be replaced by the value.
template <class T>
struct PureValue {
  bool pure;
  Evaluated<T> value;
};

PureValue<bool> expr_cast_to_bool(const ast::Expr& e, const EvalContext& ctx);
// `expr_cast_to_bool(e).value` without the purity: cheaper where only a known
// value matters.
Evaluated<bool> expr_bool_value(const ast::Expr& e, const EvalContext& ctx);
// `expr_cast_to_bool` where only a known value matters: the purity is worked
// out only for one ({false, unknown} otherwise).
PureValue<bool> expr_known_bool(const ast::Expr& e, const EvalContext& ctx);
Evaluated<bool> expr_as_pure_bool(const ast::Expr& e, const EvalContext& ctx);
PureValue<double> expr_cast_to_number(const ast::Expr& e, const EvalContext& ctx);
Evaluated<double> expr_as_pure_number(const ast::Expr& e, const EvalContext& ctx);
Evaluated<EvalText> expr_as_pure_string(const ast::Expr& e, const EvalContext& ctx);

// Names are unknown here: `undefined`, `NaN` and `Infinity` may be bindings.
Evaluated<JsType> expr_value_type(const ast::Expr& e);
// The same, with `e` itself a global `undefined`, `NaN` or `Infinity` known.
Evaluated<JsType> expr_value_type(const ast::Expr& e, const EvalContext& ctx);
// The type when both are known and equal.
Evaluated<JsType> value_type_common(Evaluated<JsType> a, Evaluated<JsType> b);

bool expr_may_have_side_effects(const ast::Expr& e, const EvalContext& ctx, Conversions conv);
// Calling `e` with arguments free of effects has no effect (with
// `Conversions::Run`, arguments that also convert quietly).
bool is_pure_callee(const ast::Expr& e, const EvalContext& ctx);
// A method of strings that neither changes nor reads anything but its
// receiver and arguments (`"a".slice(1)`).
bool is_pure_string_method(Atom name);
// Defining the class may have effects.
bool class_has_side_effect(const EvalContext& ctx, const ast::Class& c, Conversions conv);
// The arguments of a plain call of a pure callee convert quietly where the
// callee converts them (`Math` functions and string methods do) and none is
// spread. Not for `new`: `new Date(x)` converts `x` (see
// `construct_reduces_to_args`).
bool call_args_convert_quietly(const ast::Expr& callee, const ast::Vec<ast::ExprOrSpread>& args,
                               const EvalContext& ctx);
// `e` is a primitive whose conversion to a primitive, a number or a string
// runs no code and cannot throw: a known undefined, null, boolean, number or
// string, with no BigInt coming out of it.
bool converts_quietly(const ast::Expr& e);
// A BigInt may come out of `e`: a literal, or a numeric operator whose
// operands are not known to be numbers (`expr_value_type` says number for
// both).
bool may_be_bigint(const ast::Expr& e);

// `e` is the identifier `name` in the unresolved context.
bool expr_is_global_ref_to(const ast::Expr& e, const EvalContext& ctx, std::string_view name);
// `e` is the global `undefined`, not a binding of that name.
inline bool is_global_undefined(const ast::Expr& e, const EvalContext& ctx) {
  return expr_is_global_ref_to(e, ctx, "undefined");
}
bool expr_always_string(const ast::Expr& e);
ast::Id atom_into_id(Atom name);

// What the queries above answered for binary nodes, kept by a walk that
// knows which nodes it has not changed since: a left-deep chain of one
// operator is then read once per link, not once per link below it. The
// holder forgets a node whenever it may have changed it or anything under it;
// an entry also stands only while the node keeps its operator and operands.
// Copies start empty (each walker of a parallel walk keeps its own).
class BinFacts {
 public:
  BinFacts() = default;
  BinFacts(const BinFacts&) {}
  BinFacts& operator=(const BinFacts&) {
    entries_.clear();
    return *this;
  }
  void forget(const ast::Expr& e) {
    if (!entries_.empty()) entries_.erase(&e);
  }
  void clear() {
    if (!entries_.empty()) entries_.clear();
  }

  // Answers this thread's queries with `ctx` while it lives.
  class Use {
   public:
    Use(BinFacts& facts, const EvalContext& ctx);
    ~Use();
    Use(const Use&) = delete;
    Use& operator=(const Use&) = delete;

   private:
    BinFacts* saved_;
  };

  struct Entry {
    const ast::Expr* left = nullptr;
    const ast::Expr* right = nullptr;
    ast::BinaryOp op{};
    uint8_t known = 0;
    Evaluated<JsType> type;
    bool always_string = false;
    bool effects = false;
    bool effects_run = false;
    PureValue<bool> truthy{false, std::nullopt};
  };
  // The entry of `e` (a binary node), emptied when it no longer describes it.
  Entry& at(const ast::Expr& e);
  const EvalContext* ctx = nullptr;

 private:
  absl::flat_hash_map<const ast::Expr*, Entry> entries_;
};

}  // namespace quarn::utils
