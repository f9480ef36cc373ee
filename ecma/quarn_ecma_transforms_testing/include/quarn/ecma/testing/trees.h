#pragma once
// Tree builders and dumps for tests: short forms over the node builder for the
// shapes tests build again and again. Spans are dummy unless given; the nodes
// go into the arena of the `TreeArena` (or any ArenaScope) in scope.

#include <string>
#include <string_view>
#include <utility>

#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::ast::testing {

struct TreeArena {
  Arena arena;
  ArenaScope scope{arena};
};

// A span of one character at `lo`, for tests that tell nodes apart by position.
inline Span at(uint32_t lo) {
  return Span(lo, lo + 1);
}

template <class T, class... A>
Vec<T> vec(A&&... items) {
  return build::list<T>(std::forward<A>(items)...);
}

// ---- expressions
Ident ident(std::string_view name, Span span = {}, SyntaxContext ctxt = {});
Box<Expr> id(std::string_view name, Span span = {}, SyntaxContext ctxt = {});
Box<Expr> num(double v, const char* raw = nullptr, Span span = {});
Box<Expr> str(std::string_view v, const char* raw = nullptr, Span span = {});
Box<Expr> boolean(bool v);
Box<Expr> bin(BinaryOp op, Box<Expr> l, Box<Expr> r);
Box<Expr> unary(UnaryOp op, Box<Expr> e);
Box<Expr> update(UpdateOp op, bool prefix, Box<Expr> e);
ExprOrSpread arg(Box<Expr> e);
ExprOrSpread spread(Box<Expr> e);
Box<Expr> call_with(Box<Expr> callee, Vec<ExprOrSpread> args, Span span = {});
template <class... A>
Box<Expr> call(Box<Expr> callee, A&&... args) {
  return call_with(std::move(callee), vec<ExprOrSpread>(std::forward<A>(args)...));
}
Box<Expr> new_expr(Box<Expr> callee, Option<Vec<ExprOrSpread>> args);
Box<Expr> member(Box<Expr> obj, std::string_view prop, Span span = {});
Box<Expr> computed(Box<Expr> obj, Box<Expr> prop);
Box<Expr> paren(Box<Expr> e, Span span = {});
Box<Expr> cond(Box<Expr> t, Box<Expr> c, Box<Expr> a);
Box<Expr> assign(AssignOp op, std::string_view target, Box<Expr> value);
Pat pat(std::string_view name);
Box<Expr> arrow(Vec<Pat> params, Box<Expr> body, bool is_async = false);
Box<Expr> array(Vec<Option<ExprOrSpread>> elems);
Box<Expr> seq(Vec<Box<Expr>> exprs);
PropOrSpread kv(std::string_view key, Box<Expr> value);
Box<Expr> object(Vec<PropOrSpread> props, Span span = {});
TplElement quasi(std::string_view raw);
Box<Expr> tpl(Vec<TplElement> quasis, Vec<Box<Expr>> exprs);
// `: any` spanning [lo, hi).
Box<TsTypeAnn> any_ann(uint32_t lo, uint32_t hi);

// ---- statements and programs
BlockStmt block(Vec<Stmt> stmts, Span span = {});
Stmt expr_stmt(Box<Expr> e, Span span = {});
Stmt ret(Option<Box<Expr>> e, Span span = {});
Stmt var(VarDeclKind kind, Pat name, Option<Box<Expr>> init);
Box<Function> function(Vec<Param> params, Option<BlockStmt> body, bool is_async = false,
                       bool is_generator = false);
Param param(std::string_view name);
Module module_of(Vec<Stmt> body);
Module module_items(Vec<ModuleItem> body);
Program program_module(Vec<Stmt> body);
Program program_script(Vec<Stmt> body);
// A module of statements and module declarations.
template <class... S>
Module module(S&&... items) {
  return module_items(vec<ModuleItem>(ModuleItem(std::forward<S>(items))...));
}

// ---- dumps
// The debug dump on one line, for compact expectations.
std::string flatten(const std::string& dump);
template <class T>
std::string flat(const T& n) {
  return flatten(dump(n));
}

}  // namespace quarn::ast::testing
