// What the handles promise at compile time: sizes, trivial moves (handles
// travel in registers), no implicit copies, and which types `take`, the
// builders and the union operations accept. Misuse that must not compile at
// all is checked by the compile-failure cases in compile_fail/.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "quarn/common/result.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::ast {
namespace {

// Handles are one word and move trivially.
static_assert(sizeof(Expr) == 8 && sizeof(Stmt) == 8 && sizeof(Pat) == 8);
static_assert(sizeof(ModuleItem) == 8 && sizeof(TsType) == 8 && sizeof(Decl) == 8);
static_assert(sizeof(Box<Expr>) == 8 && sizeof(Box<BinExpr>) == 8);
static_assert(sizeof(Option<Box<Expr>>) == 8 && sizeof(Option<Pat>) == 8);
static_assert(sizeof(Option<Atom>) == 8 && sizeof(Option<Span>) == 8);
static_assert(sizeof(Vec<Stmt>) == 16);
static_assert(sizeof(Ident) == 24 && sizeof(ExprOrSpread) == 16 && sizeof(CallExpr) == 48);
template <class T>
constexpr bool kTrivialHandle =
    std::is_trivially_move_constructible_v<T>&& std::is_trivially_destructible_v<T>;
static_assert(kTrivialHandle<Expr> && kTrivialHandle<Box<Expr>> && kTrivialHandle<Box<BinExpr>>);
static_assert(kTrivialHandle<Option<Box<Expr>>> && kTrivialHandle<Option<Pat>>);
static_assert(kTrivialHandle<Option<Atom>> && kTrivialHandle<Option<Span>>);
static_assert(std::is_trivially_destructible_v<Module> &&
              std::is_trivially_destructible_v<Vec<Stmt>>);

// Copies are explicit (`clone`), except for records that own nothing.
static_assert(!std::is_copy_constructible_v<Expr> && !std::is_copy_constructible_v<Box<Expr>>);
static_assert(!std::is_copy_constructible_v<Vec<Stmt>> && !std::is_copy_constructible_v<BinExpr>);
static_assert(!std::is_copy_assignable_v<Stmt> && !std::is_copy_assignable_v<Box<Ident>>);
static_assert(std::is_copy_constructible_v<Ident> && std::is_copy_constructible_v<Option<Span>>);

// `take` accepts every slot of a tree and nothing else.
template <class T>
concept Takeable = requires(T& slot) {
  take(slot);
};
static_assert(Takeable<Expr> && Takeable<BinExpr> && Takeable<Ident> && Takeable<Box<Expr>>);
static_assert(Takeable<Box<BinExpr>> && Takeable<Option<Box<Expr>>> && Takeable<Option<Ident>>);
static_assert(Takeable<Vec<Stmt>> && Takeable<Vec<Option<Pat>>> && Takeable<Option<Atom>>);
static_assert(!Takeable<std::string> && !Takeable<int> && !Takeable<Box<BigIntValue>>);

// A union builds, adopts and releases in place only the nodes its variants hold.
template <class U, class T>
concept Emplaceable = requires(U& u) {
  u.template emplace<T>();
};
template <class U, class T>
concept Releasable = requires(U& u) {
  u.template release<T>();
};
template <class U, class T>
concept Adoptable = requires(Box<T> b) {
  U::adopt(std::move(b));
};
static_assert(Emplaceable<Expr, BinExpr> && Emplaceable<Stmt, ExprStmt>);
static_assert(!Emplaceable<Expr, ExprStmt> && !Emplaceable<Expr, std::string>);
static_assert(!Emplaceable<Expr, Lit>);  // held in place as a handle, not a node
static_assert(Releasable<Pat, BindingIdent> && !Releasable<Pat, Ident>);
static_assert(Adoptable<SimpleAssignTarget, MemberExpr> &&
              !Adoptable<SimpleAssignTarget, CallExpr>);

// The placeholder exists for nodes and unions only.
template <class T>
concept HasPlaceholder = TreeValue<T>;
static_assert(HasPlaceholder<Expr> && HasPlaceholder<ArrowExpr> && !HasPlaceholder<Atom>);

// Builders take flags by name: a new flag never shifts the others.
static_assert(std::is_aggregate_v<build::ClassPropOpts>);
static_assert(!std::is_constructible_v<ClassProp, Span, PropName, Option<Box<Expr>>, bool, bool>);

}  // namespace
}  // namespace quarn::ast
