/*
 * Renames, replaces, re-marks or searches for identifiers, matching on name and context together.
 * Object shorthand, destructuring shorthand and export specifiers use one identifier both as a
 * property or export name and as a variable, so they are expanded when the variable changes and
 * the outside name stays the same.
 */
#include "quarn/ecma/utils/ident_visitors.h"

#include "build.h"

namespace quarn::utils {

namespace {

// { x } whose identifier the visitor changed in name or context becomes
// { x: <changed> }, keyed by the old name and span.
void visit_shorthand_prop(ast::Prop& n, ast::VisitMut& v) {
  if (!n.is_shorthand()) {
    ast::visit_mut_children_with(n, v);
    return;
  }
  ast::Ident& id = n.as_shorthand();
  ast::Ident before = id;
  v.visit_mut_ident(id);
  if (id.sym == before.sym && id.ctxt == before.ctxt) return;
  // Copied out first, because id lives inside n, which the next statement overwrites.
  ast::Ident after = id;
  n = build::key_value_prop(ast::IdentName(before.span, before.sym),
                            build::ident_expr(std::move(after)));
}

}  // namespace

void IdentReplacer::visit_mut_ident(ast::Ident& n) {
  // The whole identifier is replaced, span included, whereas IdRenamer keeps the span.
  if (n.sym == from.sym && n.ctxt == from.ctxt) n = to;
}

void IdentReplacer::visit_mut_prop(ast::Prop& n) {
  visit_shorthand_prop(n, *this);
}

void IdRenamer::visit_mut_ident(ast::Ident& n) {
  if (map.empty()) return;
  auto it = map.find(ast::to_id(n));
  if (it == map.end()) return;
  n.sym = it->second.sym;
  n.ctxt = it->second.ctxt;
}

void IdRenamer::visit_mut_prop(ast::Prop& n) {
  visit_shorthand_prop(n, *this);
}

void IdRenamer::visit_mut_object_pat_prop(ast::ObjectPatProp& n) {
  if (!n.is_assign()) {
    ast::visit_mut_children_with(n, *this);
    return;
  }
  ast::AssignPatProp& a = n.as_assign();
  // The default value is walked even if the key stays. Renaming x to y turns { x = 1 } into { x: y
  // = 1 }.
  if (a.value) visit_mut_expr(**a.value);
  ast::Ident before = a.key.id;
  visit_mut_ident(a.key.id);
  if (a.key.id.sym == before.sym && a.key.id.ctxt == before.ctxt) return;
  ast::Pat binding(std::move(a.key));
  ast::IdentName key(before.span, before.sym);
  if (a.value)
    n = build::key_value_pat_prop(std::move(key),
                                  build::assign_pat(std::move(binding), std::move(*a.value)));
  else
    n = build::key_value_pat_prop(std::move(key), std::move(binding));
}

void IdRenamer::visit_mut_export_named_specifier(ast::ExportNamedSpecifier& n) {
  if (!n.orig.is_ident()) return;
  ast::Ident& orig = n.orig.as_ident();
  // In export { x as z } the public name z is already separate, so only x is renamed.
  if (n.exported) {
    visit_mut_ident(orig);
    return;
  }
  if (map.empty()) return;
  auto it = map.find(ast::to_id(orig));
  if (it == map.end()) return;
  // export { x } becomes export { y as x }.
  n.exported = ast::ModuleExportName(orig);
  // The old name was copied to `exported` just above; renaming first would change the public name.
  orig.sym = it->second.sym;
  orig.ctxt = it->second.ctxt;
}

void CtxtRemapper::visit_mut_ident(ast::Ident& n) {
  if (map.empty()) return;
  auto it = map.find(ast::to_id(n));
  if (it != map.end()) n.ctxt = it->second;
}

void IdentUsageFinder::visit_ident(const ast::Ident& n) {
  if (n.sym == id.sym && n.ctxt == id.ctxt) found = true;
}

}  // namespace quarn::utils
