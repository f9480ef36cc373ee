/*
 * Builds syntax trees by hand through short wrappers over the node builder, so that a tree can be
 * stated as nested calls. Child nodes are taken by value and moved into their parent, so a box
 * passed in is spent and must not be used again. module_of and the program functions close a tree,
 * and flatten evens out the white space of a text.
 */
#include "quarn/ecma/testing/trees.h"

namespace quarn::ast::testing {

namespace b = quarn::ast::build;

Ident ident(std::string_view name, Span span, SyntaxContext ctxt) {
  return b::ident(Atom(name), {.span = span, .ctxt = ctxt});
}
Box<Expr> id(std::string_view name, Span span, SyntaxContext ctxt) {
  return b::expr_ident(Atom(name), {.span = span, .ctxt = ctxt});
}
Box<Expr> num(double v, const char* raw, Span span) {
  // A null raw leaves the literal without a source spelling. num(255, "0xff") keeps the value 255
  // and the spelling 0xff side by side, with no check that they agree.
  Option<Atom> r = raw ? Option<Atom>(Atom(raw)) : None;
  return b::expr_lit(b::lit_num(v, {.span = span, .raw = r}));
}
Box<Expr> str(std::string_view v, const char* raw, Span span) {
  Option<Atom> r = raw ? Option<Atom>(Atom(raw)) : None;
  return b::expr_lit(b::lit_str(Atom(v), {.span = span, .raw = r}));
}
Box<Expr> boolean(bool v) {
  return b::expr_lit(b::lit_bool({.value = v}));
}
Box<Expr> bin(BinaryOp op, Box<Expr> l, Box<Expr> r) {
  return b::expr_bin(op, std::move(l), std::move(r));
}
Box<Expr> unary(UnaryOp op, Box<Expr> e) {
  return b::expr_unary(op, std::move(e));
}
Box<Expr> update(UpdateOp op, bool prefix, Box<Expr> e) {
  return b::expr_update(op, std::move(e), {.prefix = prefix});
}
ExprOrSpread arg(Box<Expr> e) {
  return b::expr_or_spread(std::move(e));
}
ExprOrSpread spread(Box<Expr> e) {
  // The option being present is what marks a spread; the default span in it is only a filler.
  return b::expr_or_spread(std::move(e), {.spread = Span()});
}
Box<Expr> call_with(Box<Expr> callee, Vec<ExprOrSpread> args, Span span) {
  return b::expr_call(b::callee_expr(std::move(callee)), {.span = span, .args = std::move(args)});
}
// None for args stands for new A without parentheses, an empty vector for new A().
Box<Expr> new_expr(Box<Expr> callee, Option<Vec<ExprOrSpread>> args) {
  return b::expr_new(std::move(callee), {.args = std::move(args)});
}
Box<Expr> member(Box<Expr> obj, std::string_view prop, Span span) {
  return b::expr_member(std::move(obj), b::member_prop_ident(Atom(prop)), {.span = span});
}
Box<Expr> computed(Box<Expr> obj, Box<Expr> prop) {
  return b::expr_member(std::move(obj), b::member_prop_computed(std::move(prop)));
}
Box<Expr> paren(Box<Expr> e, Span span) {
  return b::expr_paren(std::move(e), {.span = span});
}
Box<Expr> cond(Box<Expr> t, Box<Expr> c, Box<Expr> a) {
  return b::expr_cond(std::move(t), std::move(c), std::move(a));
}
Box<Expr> assign(AssignOp op, std::string_view target, Box<Expr> value) {
  return b::expr_assign(op, b::assign_target_simple(b::simple_assign_target_ident(ident(target))),
                        std::move(value));
}
Pat pat(std::string_view name) {
  return b::pat_ident(ident(name));
}
Box<Expr> arrow(Vec<Pat> params, Box<Expr> body, bool is_async) {
  return b::expr_arrow(b::block_stmt_or_expr_expr(std::move(body)),
                       {.params = std::move(params), .is_async = is_async});
}
// A None element is a hole, as in [a, , b].
Box<Expr> array(Vec<Option<ExprOrSpread>> elems) {
  return b::expr_array({.elems = std::move(elems)});
}
Box<Expr> seq(Vec<Box<Expr>> exprs) {
  return b::expr_seq({.exprs = std::move(exprs)});
}
PropOrSpread kv(std::string_view key, Box<Expr> value) {
  return b::prop_or_spread_prop(b::prop_key_value(b::prop_name_ident(Atom(key)), std::move(value)));
}
Box<Expr> object(Vec<PropOrSpread> props, Span span) {
  return b::expr_object({.span = span, .props = std::move(props)});
}
TplElement quasi(std::string_view raw) {
  return b::tpl_element(Atom(raw));
}
// Quasis and expressions alternate, starting and ending with a quasi, so n expressions need n + 1
// quasis: a${x}b has one and two. The counts are not checked here.
Box<Expr> tpl(Vec<TplElement> quasis, Vec<Box<Expr>> exprs) {
  return b::expr_tpl({.exprs = std::move(exprs), .quasis = std::move(quasis)});
}
Box<TsTypeAnn> any_ann(uint32_t lo, uint32_t hi) {
  // The keyword starts one past the annotation to leave room for the colon: any_ann(5, 9) gives
  // the annotation 5 to 9 and the keyword 6 to 9.
  return b::ts_type_ann(
      b::ts_type_ts_keyword_type(TsKeywordTypeKind::TsAnyKeyword, {.span = Span(lo + 1, hi)}),
      {.span = Span(lo, hi)});
}

BlockStmt block(Vec<Stmt> stmts, Span span) {
  return b::block_stmt({.span = span, .stmts = std::move(stmts)});
}
Stmt expr_stmt(Box<Expr> e, Span span) {
  return b::stmt_expr(std::move(e), {.span = span});
}
Stmt ret(Option<Box<Expr>> e, Span span) {
  return b::stmt_return({.span = span, .arg = std::move(e)});
}
Stmt var(VarDeclKind kind, Pat name, Option<Box<Expr>> init) {
  // The declaration holds a single declarator; a None init gives a bare var x.
  return b::stmt_decl(
      b::decl_var(b::var_decl(kind, {.decls = vec<VarDeclarator>(b::var_declarator(
                                         std::move(name), {.init = std::move(init)}))})));
}
Box<Function> function(Vec<Param> params, Option<BlockStmt> body, bool is_async,
                       bool is_generator) {
  return b::function({.params = std::move(params),
                      .body = std::move(body),
                      .is_generator = is_generator,
                      .is_async = is_async});
}
Param param(std::string_view name) {
  return b::param(pat(name));
}
Module module_of(Vec<Stmt> body) {
  Vec<ModuleItem> items;
  items.reserve(body.size());
  for (Stmt& s : body) items.push_back(ModuleItem(std::move(s)));
  return b::module_({.body = std::move(items)});
}
Module module_items(Vec<ModuleItem> body) {
  return b::module_({.body = std::move(body)});
}
Program program_module(Vec<Stmt> body) {
  return Program(module_of(std::move(body)));
}
Program program_script(Vec<Stmt> body) {
  return b::program_script({.body = std::move(body)});
}

// Folds each run of spaces and newlines to one space and drops the runs at both ends. Tabs and
// carriage returns are copied as they are.
std::string flatten(const std::string& d) {
  std::string out;
  bool space = false;
  for (char c : d) {
    if (c == '\n' || c == ' ') {
      space = true;
      continue;
    }
    // The space is written only when a further character follows, so a trailing run is lost, and
    // not while out is empty, so a leading run is too: " a\n  b\n" becomes "a b".
    if (space && !out.empty()) out += ' ';
    space = false;
    out += c;
  }
  return out;
}

}  // namespace quarn::ast::testing
