/*
 * Reads the imports from "react" to learn which local ids mean `useEffect` and which mean React
 * itself, then drops matching statements from blocks, and last writes one context over all
 * identifiers. The removal has to come before that rewriting: an id is a symbol with its context,
 * and a shadowing `useEffect` in an inner scope could no longer be told from the imported one.
 */
#include "quarn/plugins/react_utils.h"

namespace quarn::plugins {
namespace {

class EffectRemover final : public ast::VisitMut {
 public:
  IdSet use_effect_ids;
  IdSet react_ids;

  // Compacts the kept statements in place and only then walks them, so nested blocks are filtered
  // in turn and the insides of dropped statements are not visited.
  void visit_mut_block_stmt(ast::BlockStmt& n) override {
    uint32_t kept = 0;
    for (uint32_t i = 0; i < n.stmts.size(); ++i) {
      if (is_effect(n.stmts[i])) continue;
      if (kept != i) n.stmts[kept] = std::move(n.stmts[i]);
      ++kept;
    }
    n.stmts.truncate(kept);
    for (ast::Stmt& s : n.stmts) visit_mut_stmt(s);
  }

 private:
  // Matches `useEffect(...)` and `React.useEffect(...)` only when the call is the whole statement;
  // `const x = useEffect(...)` and `React["useEffect"](...)` stay.
  bool is_effect(const ast::Stmt& s) const {
    const ast::ExprStmt* e = s.get_expr();
    const ast::CallExpr* call = e ? e->expr->get_call() : nullptr;
    const ast::Box<ast::Expr>* callee = call ? call->callee.get_expr() : nullptr;
    if (!callee) return false;
    if (const ast::Ident* i = (*callee)->get_ident())
      return !use_effect_ids.empty() && use_effect_ids.contains(ast::to_id(*i));
    const ast::MemberExpr* m = (*callee)->get_member();
    if (!m || react_ids.empty()) return false;
    const ast::Ident* obj = m->obj->get_ident();
    const ast::IdentName* prop = m->prop.get_ident();
    return obj && prop && prop->sym == "useEffect" && react_ids.contains(ast::to_id(*obj));
  }
};

class CtxtClearer final : public ast::VisitMut {
 public:
  explicit CtxtClearer(SyntaxContext ctxt) : ctxt_(ctxt) {}
  void visit_mut_ident(ast::Ident& i) override { i.ctxt = ctxt_; }

 private:
  SyntaxContext ctxt_;
};

}  // namespace

void RemoveEffect::visit_mut_module(ast::Module& n) {
  EffectRemover remover;
  for (const ast::ModuleItem& item : n.body) {
    const ast::ModuleDecl* m = item.get_module_decl();
    const ast::ImportDecl* d = m ? m->get_import() : nullptr;
    if (!d || d->src->value != "react") continue;
    for (const ast::ImportSpecifier& s : d->specifiers) {
      if (const ast::ImportDefaultSpecifier* def = s.get_default()) {
        remover.react_ids.insert(ast::to_id(def->local));
      } else if (const ast::ImportStarAsSpecifier* ns = s.get_namespace()) {
        remover.react_ids.insert(ast::to_id(ns->local));
      } else if (const ast::ImportNamedSpecifier* named = s.get_named()) {
        std::string_view name = named->local.sym.str();
        // The exported name decides, the local one is stored: `{ useEffect as fx }` makes
        // `fx(...)` go.
        if (named->imported) {
          if (const ast::Ident* i = named->imported->get_ident())
            name = i->sym.str();
          else
            name = named->imported->get_str()->value.str();
        }
        if (name == "useEffect") remover.use_effect_ids.insert(ast::to_id(named->local));
      }
    }
  }
  remover.visit_mut_module_items(n.body);
  CtxtClearer clearer(SyntaxContext::empty().apply_mark(top_level_mark_));
  clearer.visit_mut_module_items(n.body);
}

}  // namespace quarn::plugins
