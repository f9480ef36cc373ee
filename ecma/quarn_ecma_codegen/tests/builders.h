/*
 * Nested calls build a syntax tree from the leaves up: a builder takes its children by value,
 * moves them into a new node and returns that node for the next call. `module` collects the
 * finished statements, and `print` runs the emitter over the result and hands back the text to
 * compare. A `TreeArena` has to be declared before the first builder runs and must outlive the
 * tree. Shape and flags are taken as given, so a test can also build trees that no parser would
 * produce.
 */
#pragma once
// Small builders of syntax trees for printer tests. Spans are dummy unless
// given; the tree lives in the arena of a `TreeArena` in scope.

#include <string>
#include <utility>

#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/codegen/codegen.h"

namespace quarn::codegen::test {

using namespace quarn::ast;

struct TreeArena {
  Arena arena;
  // Declared after `arena` because it is initialized from it; members are destroyed in reverse, so
  // the scope ends while the arena still exists.
  ArenaScope scope{arena};
};

template <class T, class... A>
Vec<T> vec(A&&... items) {
  // Pushing one by one lets move-only nodes in, which a braced initializer list would have to
  // copy. The comma fold keeps argument order, and no arguments give an empty vector.
  Vec<T> v;
  (v.push_back(T(std::forward<A>(items))), ...);
  return v;
}

inline Ident ident(const char* name, Span span = {}) {
  return Ident(span, SyntaxContext(), Atom(name), false);
}
inline Box<Expr> id(const char* name, Span span = {}) {
  return Box<Expr>(Expr(ident(name, span)));
}
// The value and its spelling are stored side by side and not compared: `num(16, "0x10")` holds 16
// plus the text 0x10, while a null `raw` stores no spelling.
inline Box<Expr> num(double v, const char* raw = nullptr, Span span = {}) {
  Option<Atom> r = raw ? Option<Atom>(Atom(raw)) : None;
  return Box<Expr>(Expr(Lit(Number(span, v, r))));
}
inline Box<Expr> str(std::string_view v, const char* raw = nullptr, Span span = {}) {
  Option<Atom> r = raw ? Option<Atom>(Atom(raw)) : None;
  return Box<Expr>(Expr(Lit(Str(span, Atom(v), r))));
}
inline Box<Expr> lit_bool(bool v) {
  return Box<Expr>(Expr(Lit(Bool(Span(), v))));
}
// Adds no parentheses: a sum passed as an operand of a product is grouped by the tree's shape
// alone. Wrap it in `paren` to get an explicit node.
inline Box<Expr> bin(BinaryOp op, Box<Expr> l, Box<Expr> r) {
  return Box<Expr>(Expr(BinExpr(Span(), op, std::move(l), std::move(r))));
}
inline Box<Expr> unary(UnaryOp op, Box<Expr> e) {
  return Box<Expr>(Expr(UnaryExpr(Span(), op, std::move(e))));
}
inline Box<Expr> update(UpdateOp op, bool prefix, Box<Expr> e) {
  return Box<Expr>(Expr(UpdateExpr(Span(), op, prefix, std::move(e))));
}
inline ExprOrSpread arg(Box<Expr> e) {
  return ExprOrSpread(None, std::move(e));
}
// The presence of the span is what marks a spread, so even a dummy one must be passed; `arg`
// passes None instead.
inline ExprOrSpread spread(Box<Expr> e) {
  return ExprOrSpread(Option<Span>(Span()), std::move(e));
}
template <class... A>
Box<Expr> call(Box<Expr> callee, A&&... args) {
  return Box<Expr>(Expr(CallExpr(Span(), SyntaxContext(), Callee(std::move(callee)),
                                 vec<ExprOrSpread>(std::forward<A>(args)...), None)));
}
// None and an empty list are different trees: `new A` and `new A()`.
inline Box<Expr> new_expr(Box<Expr> callee, Option<Vec<ExprOrSpread>> args) {
  return Box<Expr>(
      Expr(NewExpr(Span(), SyntaxContext(), std::move(callee), std::move(args), None)));
}
inline Box<Expr> member(Box<Expr> obj, const char* prop) {
  return Box<Expr>(
      Expr(MemberExpr(Span(), std::move(obj), MemberProp(IdentName(Span(), Atom(prop))))));
}
inline Box<Expr> computed(Box<Expr> obj, Box<Expr> prop) {
  return Box<Expr>(Expr(
      MemberExpr(Span(), std::move(obj), MemberProp(ComputedPropName(Span(), std::move(prop))))));
}
inline Box<Expr> paren(Box<Expr> e) {
  return Box<Expr>(Expr(ParenExpr(Span(), std::move(e))));
}
inline Box<Expr> cond(Box<Expr> t, Box<Expr> c, Box<Expr> a) {
  return Box<Expr>(Expr(CondExpr(Span(), std::move(t), std::move(c), std::move(a))));
}
// The target is a plain name; members and patterns cannot be assigned to through this builder.
inline Box<Expr> assign(AssignOp op, const char* target, Box<Expr> value) {
  return Box<Expr>(Expr(
      AssignExpr(Span(), op, AssignTarget(SimpleAssignTarget(BindingIdent(ident(target), None))),
                 std::move(value))));
}
inline Pat pat(const char* name) {
  return Pat(BindingIdent(ident(name), None));
}
// Builds the expression-bodied form, `a => b`, not one with a block.
inline Box<Expr> arrow(Vec<Pat> params, Box<Expr> body, bool is_async = false) {
  return Box<Expr>(Expr(ArrowExpr(Span(), SyntaxContext(), std::move(params),
                                  Box<BlockStmtOrExpr>(BlockStmtOrExpr(std::move(body))), is_async,
                                  false, None, None)));
}
// A None element is a hole, as in `[a, , b]`.
inline Box<Expr> array(Vec<Option<ExprOrSpread>> elems) {
  return Box<Expr>(Expr(ArrayLit(Span(), std::move(elems))));
}
inline Box<Expr> seq(Vec<Box<Expr>> exprs) {
  return Box<Expr>(Expr(SeqExpr(Span(), std::move(exprs))));
}
inline PropOrSpread kv(const char* key, Box<Expr> value) {
  return PropOrSpread(
      Box<Prop>(Prop(KeyValueProp(PropName(IdentName(Span(), Atom(key))), std::move(value)))));
}
inline Box<Expr> object(Vec<PropOrSpread> props, Span span = {}) {
  return Box<Expr>(Expr(ObjectLit(span, std::move(props))));
}
inline TplElement quasi(const char* raw) {
  return TplElement(Span(), false, None, Atom(raw));
}
// A template needs one more quasi than expressions: `a${b}c` takes two and one. Pass an empty
// quasi where no text stands. The node's constructor takes the two lists in the opposite order.
inline Box<Expr> tpl(Vec<TplElement> quasis, Vec<Box<Expr>> exprs) {
  return Box<Expr>(Expr(Tpl(Span(), std::move(exprs), std::move(quasis))));
}

inline BlockStmt block(Vec<Stmt> stmts, Span span = {}) {
  return BlockStmt(span, SyntaxContext(), std::move(stmts));
}
inline Stmt expr_stmt(Box<Expr> e, Span span = {}) {
  return Stmt(ExprStmt(span, std::move(e)));
}
inline Stmt ret(Option<Box<Expr>> e, Span span = {}) {
  return Stmt(ReturnStmt(span, std::move(e)));
}
// Makes one declarator per statement; None as `init` gives `var a;`.
inline Stmt var(VarDeclKind kind, Pat name, Option<Box<Expr>> init) {
  return Stmt(Decl(Box<VarDecl>(VarDecl(
      Span(), SyntaxContext(), kind, false,
      vec<VarDeclarator>(VarDeclarator(Span(), std::move(name), std::move(init), false))))));
}
// None as `body` leaves a signature without a block, as in a TypeScript overload.
inline Box<Function> function(Vec<Param> params, Option<BlockStmt> body, bool is_async = false,
                              bool is_generator = false) {
  return Box<Function>(Function(std::move(params), {}, Span(), SyntaxContext(), std::move(body),
                                is_generator, is_async, None, None));
}
inline Param param(const char* name) {
  return Param(Span(), {}, pat(name));
}

template <class... S>
Module module(S&&... stmts) {
  Vec<ModuleItem> body;
  (body.push_back(ModuleItem(std::forward<S>(stmts))), ...);
  return Module(Span(), std::move(body), None);
}

inline std::string print(const Module& m, CodegenConfig cfg = {}, Comments* comments = nullptr,
                         const SourceMapAccess* cm = nullptr) {
  std::string out;
  // Writes into `out` by reference, so `out` is declared first.
  BasicTextWriter basic("\n", out);
  if (cfg.minify) {
    // Wraps `basic`, so minified text still ends up in `out`. The same flag picks this writer and
    // reaches the emitter through `cfg`, which keeps the two in step.
    SemiOmittingWriter semi(basic);
    (void)emit_module(cfg, cm, comments, semi, m);
  } else {
    (void)emit_module(cfg, cm, comments, basic, m);
  }
  return out;
}

inline CodegenConfig minified() {
  CodegenConfig c;
  c.minify = true;
  return c;
}

}  // namespace quarn::codegen::test
