#pragma once
// Hand-written operations on nodes: identifier keys, named placeholders,
// conversions between node kinds, predicates and the identifier check.
// Operations named `Type::op` elsewhere are free functions here.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "quarn/common/result.h"
#include "quarn/ecma/ast/nodes.h"

namespace quarn::ast {

// ---- context comparison in span-ignoring equality

// Equal contexts, or any two while IGNORE_CTXT_EQ_FLAG is set on this thread.
bool ctxt_eq(SyntaxContext a, SyntaxContext b);

// ---- generic helpers over the generated capabilities

template <class T>
BytePos span_lo(const T& n) {
  return span_of(n).lo;
}
template <class T>
BytePos span_hi(const T& n) {
  return span_of(n).hi;
}
template <class T>
Span span_of(const Box<T>& n) {
  return span_of(*n);
}
// Deep copy into the current arena.
template <class T>
T clone(const T& n) {
  return clone(n, current_arena());
}
template <class T>
Box<T> clone(const Box<T>& n, Arena& arena) {
  if constexpr (kIsUnionHandle<T>)
    return Box<T>(clone(*n, arena));
  else
    return Box<T>(arena.make<T>(clone(*n, arena)));
}
template <class T>
bool eq_ignore_span(const Box<T>& a, const Box<T>& b) {
  return eq_ignore_span(*a, *b);
}
// ---- take: moves a value out of its place in a tree and leaves the place valid.
//
//   take(node)    a node or union: its placeholder stays behind
//   take(box)     the boxed node: a box holding a fresh placeholder stays behind
//   take(option)  the value, absent or not: an absent value stays behind
//   take(vec)     the list: an empty list stays behind
template <class T>
concept TreeValue = kIsNode<T> || kIsUnionHandle<T>;

template <TreeValue T>
T take(T& slot) {
  T out = std::move(slot);
  slot = placeholder<T>();
  return out;
}
template <TreeValue T>
Box<T> take(Box<T>& slot) {
  Box<T> out = std::move(slot);
  slot = Box<T>(placeholder<T>());
  return out;
}
template <class T>
Option<T> take(Option<T>& slot) {
  return slot.take();
}
template <class T>
Vec<T> take(Vec<T>& slot) {
  Vec<T> out = std::move(slot);
  return out;
}
// The readable multi-line debug form of a node.
template <class T>
std::string dump(const T& n) {
  std::string out;
  dump_to(n, out, 0);
  return out;
}

// ---- identifiers

// The identifier key: two identifiers denote one binding when their keys agree.
struct Id {
  Atom sym;
  SyntaxContext ctxt;
  bool operator==(const Id&) const = default;
  template <class H>
  friend H AbslHashValue(H h, const Id& id) {
    return H::combine(std::move(h), id.sym, id.ctxt.value);
  }
};

inline Id to_id(const Ident& i) {
  return Id{i.sym, i.ctxt};
}
inline Id to_id(const BindingIdent& b) {
  return to_id(b.id);
}
// An identifier no other can capture: its context is the empty context with a
// fresh mark applied. Needs the compilation's GLOBALS.
Ident ident_new_private(Atom sym, Span span);
inline Ident ident_from_ident_name(const IdentName& n) {
  return Ident(n.span, SyntaxContext::empty(), n.sym, false);
}
inline Ident with_pos(Ident i, BytePos a, BytePos b) {
  i.span = Span(a, b);
  return i;
}
inline BindingIdent binding_ident_from(Ident i) {
  return BindingIdent(std::move(i), None);
}
inline BindingIdent binding_ident_from(const IdentName& n) {
  return binding_ident_from(ident_from_ident_name(n));
}
inline Ident into_ident(BindingIdent b) {
  return b.id;
}
inline Ident to_ident(const BindingIdent& b) {
  return b.id;
}
// "foo#3": the symbol followed by the context's debug form. Not source text.
std::string to_display(const Ident& i);
inline std::string to_display(const BindingIdent& b) {
  return to_display(b.id);
}

// The word sets of the identifier check.
bool is_reserved_word(std::string_view s);         // 37 words
bool is_strict_reserved_word(std::string_view s);  // 9 words
bool is_eval_or_arguments(std::string_view s);
// Nothing when `text` serves as an identifier unchanged, else a text that does.
std::optional<std::string> verify_ident_symbol(std::string_view text);

// ---- named placeholders

inline Ident empty_ident() {
  return placeholder<Ident>();
}
inline BindingIdent empty_binding_ident() {
  return placeholder<BindingIdent>();
}
inline IdentName empty_ident_name() {
  return placeholder<IdentName>();
}
inline Str empty_str() {
  return placeholder<Str>();
}
inline MemberProp empty_member_prop() {
  return placeholder<MemberProp>();
}
inline SuperProp empty_super_prop() {
  return placeholder<SuperProp>();
}
inline MemberExpr empty_member_expr() {
  return placeholder<MemberExpr>();
}
inline BinExpr empty_bin_expr() {
  return placeholder<BinExpr>();
}
inline AssignExpr empty_assign_expr() {
  return placeholder<AssignExpr>();
}
inline ArrowExpr empty_arrow_expr() {
  return placeholder<ArrowExpr>();
}
BlockStmtOrExpr invalid_arrow_body();
inline FnExpr empty_fn_expr() {
  return placeholder<FnExpr>();
}
inline ClassExpr empty_class_expr() {
  return placeholder<ClassExpr>();
}
inline TaggedTpl empty_tagged_tpl() {
  return placeholder<TaggedTpl>();
}
inline TplElement empty_tpl_element() {
  return placeholder<TplElement>();
}
inline OptChainExpr empty_opt_chain_expr() {
  return placeholder<OptChainExpr>();
}
inline OptCall empty_opt_call() {
  return placeholder<OptCall>();
}
inline Regex empty_regex() {
  return placeholder<Regex>();
}
inline JSXElement empty_jsx_element() {
  return placeholder<JSXElement>();
}
inline Decl empty_var_decl() {
  return placeholder<Decl>();
}
inline FnDecl empty_fn_decl() {
  return placeholder<FnDecl>();
}
inline ClassDecl empty_class_decl() {
  return placeholder<ClassDecl>();
}
inline ForOfStmt empty_for_of_stmt() {
  return placeholder<ForOfStmt>();
}
inline ImportDecl empty_import_decl() {
  return placeholder<ImportDecl>();
}
inline ModuleDecl empty_module_decl() {
  return placeholder<ModuleDecl>();
}
inline ExportAll empty_export_all() {
  return placeholder<ExportAll>();
}

// ---- expressions

bool is_ident_ref_to(const Expr& e, std::string_view text);
bool is_member_or_eval(const Expr& e);
// Follows parentheses inward.
const Expr& unwrap_parens(const Expr& e);
Expr& unwrap_parens(Expr& e);
bool is_ident_with(const MemberProp& p, std::string_view text);
bool is_simple_assign_to_ident(const AssignExpr& e);
// The identifier a member chain starts from, when it starts from one.
std::optional<Ident> leftmost_ident(const SimpleAssignTarget& t);

// One expression: the only element of a one-element list, else a sequence.
Box<Expr> expr_from_exprs(Vec<Box<Expr>> exprs);
Box<Expr> expr_from_binding_ident(BindingIdent b);
Box<Expr> expr_from_simple_assign_target(SimpleAssignTarget t);
// The failing conversions give their input back untouched.
Result<SimpleAssignTarget, Box<Expr>> simple_assign_target_from_expr(Box<Expr> e);
Result<AssignTarget, Box<Expr>> assign_target_from_expr(Box<Expr> e);
Result<AssignTarget, Pat> assign_target_from_pat(Pat p);
Result<AssignTarget, Box<Pat>> assign_target_from_boxed_pat(Box<Pat> p);
Box<Pat> pat_from_assign_target_pat(AssignTargetPat p);
MemberProp member_prop_from_prop_name(PropName p);
// The simplified cooked text of a template part's raw text.
Atom cook_raw(std::string_view raw);

// ---- statements

// A "use strict" directive, judged by the literal's raw text.
bool is_use_strict(const Stmt& s);

// ---- list formats of the code generator

inline constexpr uint32_t kListFormatBraces = 1u << 9;
inline constexpr uint32_t kListFormatParenthesis = 1u << 10;
inline constexpr uint32_t kListFormatAngleBrackets = 1u << 11;
inline constexpr uint32_t kListFormatSquareBrackets = 1u << 12;
// Stops the compilation unless exactly one bracket bit is set.
std::string_view list_format_opening_bracket(uint32_t format);
std::string_view list_format_closing_bracket(uint32_t format);

}  // namespace quarn::ast
