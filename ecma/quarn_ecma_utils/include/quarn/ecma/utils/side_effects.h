#pragma once
// The one reducer of values nobody reads: an expression whose value is no
// longer needed is taken apart, and the parts that must still run are
// appended to a list in evaluation order. `UnusedRules` says what counts as
// running nothing where the callers' standards differ; `Conversions` alone
// names the shared query's two standard sets (a caller that drops code asks
// for `Conversions::Run`).

#include <functional>

#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/eval.h"

namespace quarn::utils {

// What running a value for nothing counts as doing. The defaults are the
// shared query's answer (`UnusedRules::standard`); each field is a point on
// which a caller knows more, or must assume less.
struct UnusedRules {
  Conversions conv = Conversions::Run;
  // Reads of declared names. `Free`: none runs anything (the query's
  // standard). `Ask`: `read_inert` says which cannot throw (a `let` read in
  // its dead zone throws). `Keep`: every one stays.
  enum class Reads : uint8_t { Free, Ask, Keep };
  Reads declared_reads = Reads::Free;
  // Owned by the caller; with `Ask`, none means every read stays.
  const std::function<bool(const ast::Ident&)>* read_inert = nullptr;
  // Every name read, `this` included, stays: also the globals that cannot
  // throw (`this` throws before `super()`).
  bool names_stay = false;
  // A BigInt literal stays on its own.
  bool bigint_literals_stay = false;
  // Functions, classes and regular expressions stay whole: each may hold an
  // early error the engine must still report.
  bool early_errors_stay = false;
  // Calls (and tagged templates) of `is_pure_callee` reduce to their
  // arguments when those convert quietly; otherwise every call stays.
  bool pure_calls_reduce = true;
  // The reducer takes such a call apart too (by default it keeps it whole,
  // though the query counts it as free).
  bool calls_taken_apart = false;
  // Object literals: `Free` counts them by their keys and values (an
  // accessor or method runs nothing when defined); `Plain` keeps those with
  // accessors, methods or spreads whole; `Keep` keeps every one.
  enum class Objects : uint8_t { Free, Plain, Keep };
  Objects objects = Objects::Free;
  // The caller's own test of a value whose conversions run nothing, when it
  // knows more types than `converts_quietly` (owned by the caller). Asked by
  // `object_taken_apart`, `construct_reduces_to_args` and
  // `tagged_tpl_reduces_to_exprs`.
  const std::function<bool(const ast::Expr&)>* quiet = nullptr;
  // Member reads of literals stay (the query counts a read of a literal
  // object's own data property as free).
  bool members_stay = false;

  static UnusedRules standard(Conversions c) {
    UnusedRules r;
    r.conv = c;
    return r;
  }
  // Only operators over literals run nothing: names, objects, members,
  // calls, functions, classes and regular expressions stay.
  static UnusedRules operators_only() {
    UnusedRules r;
    r.declared_reads = Reads::Keep;
    r.names_stay = true;
    r.early_errors_stay = true;
    r.pure_calls_reduce = false;
    r.objects = Objects::Keep;
    r.members_stay = true;
    return r;
  }
  bool is_standard() const {
    return declared_reads == Reads::Free && !names_stay && !bigint_literals_stay &&
           !early_errors_stay && pure_calls_reduce && objects == Objects::Free && !members_stay;
  }
};

bool expr_may_have_side_effects(const ast::Expr& e, const EvalContext& ctx,
                                const UnusedRules& rules);
// A read of the name may run something under `rules` (an undeclared name
// other than the safe globals throws).
bool ident_read_has_effects(const ast::Ident& i, const EvalContext& ctx, const UnusedRules& rules);
// `typeof` of the name reads it: that never throws for an undeclared name,
// and for a declared one is `ident_read_has_effects`.
bool typeof_read_has_effects(const ast::Ident& i, const EvalContext& ctx, const UnusedRules& rules);
// A call of `callee` with `args` runs nothing beyond its arguments: a pure
// callee whose conversions of them run nothing and none spread.
bool call_reduces_to_args(const ast::Expr& callee, const ast::Vec<ast::ExprOrSpread>& args,
                          const EvalContext& ctx, const UnusedRules& rules);
// The same for `new`: only `Date` and an empty plain function construct
// (`new Math.floor()` throws), and `Date` converts what it is given (only a
// plain call of it ignores its arguments).
bool construct_reduces_to_args(const ast::Expr& callee,
                               const ast::Option<ast::Vec<ast::ExprOrSpread>>& args,
                               const EvalContext& ctx, const UnusedRules& rules);
// The reducer takes the object literal apart (rather than keeping it whole):
// with `Objects::Plain` only one of plain values and shorthands, and with
// `Conversions::Run` only one whose computed keys convert quietly.
bool object_taken_apart(const ast::ObjectLit& obj, const UnusedRules& rules);
// A tagged template of a pure tag whose substitutions convert quietly.
bool tagged_tpl_reduces_to_exprs(const ast::TaggedTpl& t, const EvalContext& ctx,
                                 const UnusedRules& rules);

// The operator itself runs nothing beyond its operands: it converts none
// (`===`, `!==`, `&&`, `||`, `??`) or only operands that are `quiet` (by
// default `converts_quietly`; a caller that knows more types passes its
// own). `in` and `instanceof` throw on a right side that is no object.
template <class Quiet>
bool operands_convert_quietly(const ast::BinExpr& b, Quiet&& quiet) {
  switch (b.op) {
    case ast::BinaryOp::EqEqEq:
    case ast::BinaryOp::NotEqEq:
    case ast::BinaryOp::LogicalOr:
    case ast::BinaryOp::LogicalAnd:
    case ast::BinaryOp::NullishCoalescing:
      return true;
    case ast::BinaryOp::In:
    case ast::BinaryOp::InstanceOf:
      return false;
    default:
      return quiet(*b.left) && quiet(*b.right);
  }
}
bool operands_convert_quietly(const ast::BinExpr& b);
// `-`, `+` and `~` convert their operand to a number; the other unary
// operators convert nothing.
template <class Quiet>
bool operand_converts_quietly(const ast::UnaryExpr& u, Quiet&& quiet) {
  const bool converts =
      u.op == ast::UnaryOp::Minus || u.op == ast::UnaryOp::Plus || u.op == ast::UnaryOp::Tilde;
  return !converts || quiet(*u.arg);
}
bool operand_converts_quietly(const ast::UnaryExpr& u);

// Consumes `e`; appends its own nodes (never copies) to `out`. Items already
// in `out` stay in front. Builds nodes in the current arena.
void extract_side_effects_into(const EvalContext& ctx, Conversions conv,
                               ast::Vec<ast::Box<ast::Expr>>& out, ast::Box<ast::Expr> e);
void extract_side_effects_into(const EvalContext& ctx, const UnusedRules& rules,
                               ast::Vec<ast::Box<ast::Expr>>& out, ast::Box<ast::Expr> e);

}  // namespace quarn::utils
