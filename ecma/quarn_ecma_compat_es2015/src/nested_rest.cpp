// Binding patterns with a pattern after `...`, lowered with the rest of the
// program's destructuring.

#include "quarn/ecma/compat/es2015/nested_rest.h"

#include <optional>
#include <utility>
#include <vector>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/utils/pat_ids.h"

namespace quarn::compat::es2015 {

namespace {

class NestedRestFinder : public ast::NoTypesVisit {
 public:
  bool found = false;
  void visit_rest_pat(const ast::RestPat& r) override {
    if (r.arg->is_array() || r.arg->is_object()) found = true;
    if (!found) ast::NoTypesVisit::visit_rest_pat(r);
  }
  // An assignment's target is not a binding.
  void visit_assign_expr(const ast::AssignExpr& e) override { ast::visit_with(*e.right, *this); }
};

namespace b = ast::build;

// A pattern read from the fresh array a rest makes, which can neither throw
// nor run code: identifiers, holes, plain keys and further such rests.
bool plain_rest_arg(const ast::Pat& p) {
  if (p.is_ident()) return true;
  if (p.is_array()) {
    for (const ast::Option<ast::Pat>& e : p.as_array().elems)
      if (e && !e->is_ident() && !(e->is_rest() && plain_rest_arg(*e->as_rest().arg))) return false;
    return true;
  }
  if (p.is_object()) {
    for (const ast::ObjectPatProp& prop : p.as_object().props) {
      if (prop.is_assign() && !prop.as_assign().value) continue;
      if (prop.is_key_value() && !prop.as_key_value().key.is_computed() &&
          prop.as_key_value().value->is_ident())
        continue;
      return false;
    }
    return true;
  }
  return false;
}

class NameFinder : public ast::NoTypesVisit {
 public:
  std::vector<Atom> syms;
  bool found = false;
  void visit_ident(const ast::Ident& i) override {
    for (const Atom& s : syms) found = found || s == i.sym;
  }
};

class DefaultFinder : public ast::NoTypesVisit {
 public:
  bool found = false;
  void visit_assign_pat(const ast::AssignPat&) override { found = true; }
  void visit_assign_pat_prop(const ast::AssignPatProp& p) override { found = found || p.value; }
};

// Replaces each outermost plain pattern under a rest by a temporary, kept in
// `moved` with its pattern.
void take_nested(ast::Pat& p, ast::Vec<ast::VarDeclarator>& moved) {
  if (p.is_array()) {
    for (ast::Option<ast::Pat>& e : p.as_array().elems)
      if (e) take_nested(*e, moved);
  } else if (p.is_object()) {
    for (ast::ObjectPatProp& prop : p.as_object().props)
      if (prop.is_key_value()) take_nested(*prop.as_key_value().value, moved);
  } else if (p.is_rest()) {
    ast::Pat& arg = *p.as_rest().arg;
    if (arg.is_ident()) return;
    ast::Ident ref = ast::ident_new_private(Atom("ref"), p.as_rest().span);
    ast::Pat inner = std::exchange(arg, b::pat_ident(ref));
    moved.push_back(
        b::var_declarator(std::move(inner), {.init = ast::Box<ast::Expr>(ast::Expr(ref))}));
  }
}

// A generator's parameters are bound at the call and its body runs at the
// first `next`: the patterns under a rest move into the body only where
// reading them there cannot be told apart, which needs a plain pattern, no
// defaults around it, and nothing but identifiers after it.
class GeneratorParams : public ast::NoTypesVisitMut {
 public:
  void visit_mut_function(ast::Function& f) override {
    ast::NoTypesVisitMut::visit_mut_function(f);
    if (!f.is_generator || !f.body) return;
    ast::Vec<ast::VarDeclarator> moved;
    for (size_t i = 0; i < f.params.size(); ++i) {
      ast::Pat& pat = f.params[i].pat;
      ast::Pat& bare = pat.is_assign() ? *pat.as_assign().left : pat;
      if (!bare.is_array() && !bare.is_object()) continue;
      NestedRestFinder nested;
      ast::visit_with(bare, nested);
      if (!nested.found) continue;
      DefaultFinder defaults;
      ast::visit_with(bare, defaults);
      bool rest_plain = true;
      RestChecker check;
      ast::visit_with(bare, check);
      rest_plain = check.plain;
      bool idents_after = true;
      for (size_t j = i + 1; j < f.params.size(); ++j)
        idents_after = idents_after &&
                       (f.params[j].pat.is_ident() ||
                        (f.params[j].pat.is_rest() && f.params[j].pat.as_rest().arg->is_ident()));
      // A default naming the pattern's own bindings reads them before they
      // are bound: kept as written, so that it still throws.
      bool default_names_own = false;
      if (pat.is_assign()) {
        NameFinder names;
        utils::for_each_pat_binding_ident(
            std::as_const(bare), [&](const ast::Ident& id) { names.syms.push_back(id.sym); });
        ast::visit_with(*pat.as_assign().right, names);
        default_names_own = names.found;
      }
      if (defaults.found || !rest_plain || !idents_after || default_names_own) continue;
      take_nested(bare, moved);
    }
    if (moved.empty()) return;
    f.body->stmts.insert(0, b::stmt_decl(b::decl_var(ast::Box<ast::VarDecl>(
                                b::var_decl(ast::VarDeclKind::Var, {.decls = std::move(moved)})))));
  }

 private:
  // Every pattern under a rest is plain.
  class RestChecker : public ast::NoTypesVisit {
   public:
    bool plain = true;
    void visit_rest_pat(const ast::RestPat& r) override {
      if (!plain_rest_arg(*r.arg)) plain = false;
    }
  };
};

// A rest parameter holding a pattern, `function f(...[a, b]) {}`, takes a
// temporary whose pattern is bound first thing in the body. Only where no
// other parameter runs code or sees the pattern's names, and, in a
// generator (whose body starts at the first `next`), where the pattern runs
// no default.
class RestParamPatterns : public ast::NoTypesVisitMut {
 public:
  void visit_mut_function(ast::Function& f) override {
    ast::NoTypesVisitMut::visit_mut_function(f);
    if (f.params.empty() || !f.body) return;
    for (size_t i = 0; i + 1 < f.params.size(); ++i)
      if (!f.params[i].pat.is_ident()) return;
    if (auto decl = take(f.params.back().pat, f.is_generator))
      f.body->stmts.insert(0, std::move(*decl));
  }
  void visit_mut_arrow_expr(ast::ArrowExpr& a) override {
    ast::NoTypesVisitMut::visit_mut_arrow_expr(a);
    if (a.params.empty()) return;
    for (size_t i = 0; i + 1 < a.params.size(); ++i)
      if (!a.params[i].is_ident()) return;
    auto decl = take(a.params.back(), false);
    if (!decl) return;
    if (a.body->is_expr()) {
      ast::Box<ast::Expr> value = std::move(a.body->as_expr());
      ast::Vec<ast::Stmt> stmts;
      stmts.push_back(std::move(*decl));
      stmts.push_back(b::stmt_return({.arg = std::move(value)}));
      *a.body = b::block_stmt_or_expr_block_stmt({.stmts = std::move(stmts)});
    } else {
      a.body->as_block_stmt().stmts.insert(0, std::move(*decl));
    }
  }

 private:
  static std::optional<ast::Stmt> take(ast::Pat& last, bool generator) {
    if (!last.is_rest()) return std::nullopt;
    ast::Pat& arg = *last.as_rest().arg;
    if (!arg.is_array() && !arg.is_object()) return std::nullopt;
    if (generator) {
      DefaultFinder defaults;
      ast::visit_with(arg, defaults);
      if (defaults.found) return std::nullopt;
    }
    ast::Ident ref =
        b::ident(Atom("_ref"), {.ctxt = SyntaxContext::empty().apply_mark(Mark::make())});
    ast::Pat pattern = std::move(arg);
    arg = b::pat_ident(ref);
    ast::Vec<ast::VarDeclarator> decls;
    decls.push_back(
        b::var_declarator(std::move(pattern), {.init = ast::Box<ast::Expr>(ast::Expr(ref))}));
    return b::stmt_decl(b::decl_var(
        ast::Box<ast::VarDecl>(b::var_decl(ast::VarDeclKind::Var, {.decls = std::move(decls)}))));
  }
};

}  // namespace

bool has_nested_rest_binding(const ast::Program& p) {
  NestedRestFinder f;
  ast::visit_with(p, f);
  return f.found;
}

NestedRest nested_rest(DestructuringConfig config) {
  return NestedRest(config);
}

void NestedRest::visit_mut_program(ast::Program& p) {
  if (!has_nested_rest_binding(p)) return;
  RestParamPatterns rest_params;
  rest_params.visit_mut_program(p);
  GeneratorParams params;
  params.visit_mut_program(p);
  Destructuring pass(config_);
  if (p.is_module())
    pass.visit_mut_module_items(p.as_module().body);
  else
    pass.visit_mut_stmts(p.as_script().body);
}

}  // namespace quarn::compat::es2015
