/*
 * Puts an underscore in front of each identifier that renamed selects, while the property and
 * import names other code relies on stay as they were. Where one identifier is both an outside
 * name and a local one, as in a shorthand property, a shorthand pattern or an import, the two are
 * split before the local one changes. The expression overrides only shorten the walk to the places
 * that can hold identifiers.
 */
#include "quarn/ecma/utils/reserved_word_renamer.h"

#include <string>
#include <utility>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"

namespace quarn::utils {

namespace b = ast::build;

namespace {

ast::PropName key(Atom name, Span span, ReservedWordRenamer::KeyStyle keys) {
  return keys == ReservedWordRenamer::KeyStyle::Str ? b::prop_name_str(name, {.span = span})
                                                    : b::prop_name_ident(name, {.span = span});
}

}  // namespace

// Builds the long form of a shorthand: if await is renamed, { await } becomes { await: _await }.
// The name passed in must be the old one.
ast::Prop keep_key(Atom name, ast::Ident renamed, ReservedWordRenamer::KeyStyle keys) {
  Span span = renamed.span;
  return b::prop_key_value(key(name, span, keys), ast::Box<ast::Expr>(ast::Expr(renamed)));
}

// Does the same for patterns: { await = 1 } becomes { await: _await = 1 }. The key is read from p,
// so p must still hold the old name; its default is moved out.
ast::ObjectPatProp keep_key(ast::AssignPatProp& p, ast::BindingIdent renamed,
                            ReservedWordRenamer::KeyStyle keys) {
  Span key_span = renamed.id.span;
  ast::Pat value = ast::Pat(std::move(renamed));
  if (p.value)
    value = b::pat_assign(ast::Box<ast::Pat>(std::move(value)), take(*p.value), {.span = p.span});
  return b::object_pat_prop_key_value(key(p.key.id.sym, key_span, keys),
                                      ast::Box<ast::Pat>(std::move(value)));
}

// Identifiers and literals, most of the expressions, skip the generic walk.
void ReservedWordRenamer::visit_mut_expr(ast::Expr& e) {
  switch (e.kind()) {
    case ast::Expr::Kind::Ident:
      visit_mut_ident(e.as_ident());
      return;
    case ast::Expr::Kind::Lit:
    case ast::Expr::Kind::This:
      return;
    default:
      ast::NoTypesVisitMut::visit_mut_expr(e);
  }
}

// A member name is never renamed: only the object and a computed key are walked.
void ReservedWordRenamer::visit_mut_member_expr(ast::MemberExpr& m) {
  visit_mut_expr(*m.obj);
  if (m.prop.is_computed()) visit_mut_computed_prop_name(m.prop.as_computed());
}

// The common kinds walk straight to their expressions (no spans, contexts,
// operators or type arguments on the way).
void ReservedWordRenamer::visit_mut_call_expr(ast::CallExpr& c) {
  // A callee such as super or import is no expression and holds no name to rename.
  if (c.callee.is_expr()) visit_mut_expr(*c.callee.as_expr());
  for (ast::ExprOrSpread& a : c.args) visit_mut_expr(*a.expr);
}

void ReservedWordRenamer::visit_mut_bin_expr(ast::BinExpr& b) {
  visit_mut_expr(*b.left);
  visit_mut_expr(*b.right);
}

void ReservedWordRenamer::visit_mut_ident(ast::Ident& i) {
  if (renamed(i.sym.str())) i.sym = Atom("_" + i.sym.to_string());
}

void ReservedWordRenamer::visit_mut_import_named_specifier(ast::ImportNamedSpecifier& s) {
  if (!renamed(s.local.sym.str())) return;
  // The old name must be stored before the local one changes, so that import { await } turns into
  // import { await as _await } and still asks the module for await.
  if (!s.imported) s.imported = ast::ModuleExportName(s.local);
  visit_mut_ident(s.local);
}

void ReservedWordRenamer::visit_mut_prop(ast::Prop& p) {
  if (p.is_shorthand() && renamed(p.as_shorthand().sym.str())) {
    ast::Ident value = p.as_shorthand();
    // Saved before the rename, since it becomes the key.
    Atom name = value.sym;
    visit_mut_ident(value);
    p = keep_key(name, value, keys_);
    return;
  }
  ast::NoTypesVisitMut::visit_mut_prop(p);
}

void ReservedWordRenamer::visit_mut_object_pat_prop(ast::ObjectPatProp& p) {
  if (p.is_assign() && renamed(p.as_assign().key.id.sym.str())) {
    ast::AssignPatProp& a = p.as_assign();
    // Renaming a copy leaves the old name in a, where keep_key reads the key.
    ast::BindingIdent id = ast::clone(a.key);
    // The key is renamed (and logged) before the names of its default.
    visit_mut_ident(id.id);
    if (a.value) visit_mut_expr(**a.value);
    p = keep_key(a, std::move(id), keys_);
    return;
  }
  ast::NoTypesVisitMut::visit_mut_object_pat_prop(p);
}

void ReservedWordRenamer::visit_mut_jsx_element_name(ast::JSXElementName& n) {
  if (n.is_ident() && !n.as_ident().sym.empty()) {
    // A tag that starts with a lowercase letter, such as div, names a built-in element and refers
    // to no binding.
    char c = n.as_ident().sym.str()[0];
    if (c >= 'a' && c <= 'z') return;
  }
  ast::NoTypesVisitMut::visit_mut_jsx_element_name(n);
}

}  // namespace quarn::utils
