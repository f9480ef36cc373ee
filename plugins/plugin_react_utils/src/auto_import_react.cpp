/*
 * Puts `import React from "react"` at the head of a module unless a React import is already there.
 * The check comes first and ends the pass without a change; otherwise existing `React` identifiers
 * are given the top-level context and the new import binds the name with that same context.
 */
#include "quarn/common/hygiene.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/plugins/react_utils.h"
#include "quarn/plugins/utils/idents.h"

namespace quarn::plugins {
namespace {

// A named import such as `{ useState }` does not count, nor does a namespace import under another
// name, so the scan goes on.
bool imports_react_default(const ast::Module& n) {
  for (const ast::ModuleItem& item : n.body) {
    const ast::ModuleDecl* m = item.get_module_decl();
    const ast::ImportDecl* d = m ? m->get_import() : nullptr;
    if (!d || d->src->value != "react") continue;
    // A namespace import named React would bind the name twice.
    for (const ast::ImportSpecifier& s : d->specifiers) {
      if (s.is_default()) return true;
      const ast::ImportStarAsSpecifier* ns = s.get_namespace();
      if (ns && ns->local.sym == "React") return true;
    }
  }
  return false;
}

}  // namespace

void AutoImportReact::visit_mut_module(ast::Module& n) {
  namespace b = ast::build;
  if (imports_react_default(n)) return;
  Span span = dummy_with_cmt();
  SyntaxContext ctxt = SyntaxContext::empty().apply_mark(top_level_mark_);
  CtxtRebinder rebinder(ast::Id{Atom("React"), ctxt});
  rebinder.visit_mut_module_items(n.body);
  ast::Vec<ast::ImportSpecifier> specifiers;
  specifiers.push_back(
      b::import_specifier_default(b::ident(Atom("React"), {.span = span, .ctxt = ctxt})));
  n.body.insert(0, b::module_item_module_decl(b::module_decl_import(
                       ast::Box<ast::Str>::make(b::str(Atom("react"))),
                       ast::ImportPhase::Evaluation, {.specifiers = std::move(specifiers)})));
}

}  // namespace quarn::plugins
