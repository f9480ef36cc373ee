/*
 * Works out which local names stand for the styled-components library and answers questions about
 * them. Analyzer walks the file and records import and require bindings in the shared state; the
 * free functions only read that state, so they are of use once the walk is done. local_binding_of
 * maps a library export to its id in this file, and the refers_to functions compare expressions
 * with such ids. An id pairs a name with a syntax context, so the same name in another context
 * does not match.
 */
#include <algorithm>

#include "passes.h"

namespace quarn::styled_components {

namespace {

bool is_ident_key(const ast::Expr& e, const std::optional<ast::Id>& key) {
  const ast::Ident* id = e.get_ident();
  return key && id && ast::to_id(*id) == *key;
}

// `<object>.<name>` with an identifier property; the property or null.
const ast::IdentName* ident_prop(const ast::MemberExpr& m) {
  return m.prop.get_ident();
}

// `R.default` for the identifier R of `key`.
bool is_default_of(const ast::Expr& e, const std::optional<ast::Id>& key) {
  const ast::MemberExpr* m = e.get_member();
  if (!m) return false;
  const ast::IdentName* p = ident_prop(*m);
  return p && p->sym == "default" && is_ident_key(*m->obj, key);
}

// Null when the callee is not an expression, as in `super(...)` or `import(...)`.
const ast::Expr* callee_expr(const ast::CallExpr& c) {
  const ast::Box<ast::Expr>* e = c.callee.get_expr();
  return e ? &**e : nullptr;
}

constexpr std::string_view kHelpers[] = {"createGlobalStyle", "css",       "injectGlobal",
                                         "useTheme",          "keyframes", "withTheme"};

bool id_is_helper(const StyledImportState& s, const ast::Id& id, bool pure_only) {
  for (std::string_view h : kHelpers) {
    // injectGlobal is called for its side effect of adding styles, so it must not count as pure.
    if (pure_only && h == "injectGlobal") continue;
    // A helper with no binding yields nullopt, which equals no id, so no separate check is needed.
    if (local_binding_of(s, h) == id) return true;
  }
  return false;
}

}  // namespace

// Returns the id under which the export `name` is reachable, or nullopt. For `import { css as c
// }`, asking for "css" gives the id of c. The order of the tests decides which binding wins when a
// file has several.
std::optional<ast::Id> local_binding_of(const StyledImportState& s, std::string_view name) {
  auto named = [&](std::string_view n) -> std::optional<ast::Id> {
    auto it = s.named_imports.find(std::string(n));
    if (it == s.named_imports.end()) return std::nullopt;
    return it->second;
  };
  if (name == "default") {
    if (s.default_import) return s.default_import;
    if (auto d = named("default")) return d;
    if (auto d = named("styled")) return d;
    // For the default export the namespace comes after default and named imports; for other names
    // it is asked first.
    if (s.namespace_import) return s.namespace_import;
    if (s.required_binding)
      return ast::Id{Atom("styled"), s.require_ctxt.value_or(SyntaxContext::empty())};
    return std::nullopt;
  }
  // No such variable exists in the file. The id is built from the name and an empty context, and
  // refers_to_styled builds the same one to recognise `ns.css`.
  if (s.namespace_import) return ast::Id{Atom(name), SyntaxContext::empty()};
  if (auto d = named(name)) return d;
  // A require binds the whole module to one variable, so the id is made from the export's name and
  // the context of the `require` identifier.
  if (s.required_binding)
    return ast::Id{Atom(name), s.require_ctxt.value_or(SyntaxContext::empty())};
  return std::nullopt;
}

bool refers_to_helper(const StyledImportState& s, const ast::Expr& e) {
  const ast::Ident* id = e.get_ident();
  return id && id_is_helper(s, ast::to_id(*id), false);
}

bool refers_to_pure_helper(const StyledImportState& s, const ast::Expr& e) {
  const ast::Ident* id = e.get_ident();
  return id && id_is_helper(s, ast::to_id(*id), true);
}

// True for a tag such as `styled.div`, a factory call such as `styled(Button)`, and chained calls
// on either. For `styled.div.attrs(x)` the loop steps from the call to `styled.div`, whose object
// is the default binding.
bool refers_to_styled(const StyledImportState& s, const ast::Expr& expr) {
  // A chained call: `styled.div.attrs(...)`, `styled(Button).withConfig(...)`
  // is styled when what it is called on is (followed in a loop: chains can be
  // long).
  const ast::Expr* at = &expr;
  for (;;) {
    const ast::CallExpr* c = at->get_call();
    const ast::Expr* callee = c ? callee_expr(*c) : nullptr;
    const ast::MemberExpr* m = callee ? callee->get_member() : nullptr;
    const ast::IdentName* p = m ? ident_prop(*m) : nullptr;
    // Stops at `default` because `ns.default(C)` is itself the factory call, not a method chained
    // on a tag; stepping on would leave just `ns`.
    if (!p || p->sym == "default") break;
    at = &*m->obj;
  }
  const ast::Expr& e = *at;
  const std::optional<ast::Id> d = local_binding_of(s, "default");
  const ast::MemberExpr* m = e.get_member();
  const ast::IdentName* prop = m ? ident_prop(*m) : nullptr;
  const ast::CallExpr* call = e.get_call();
  const ast::Expr* callee = call ? callee_expr(*call) : nullptr;
  if (d) {
    // `D.default` is the factory itself, not a tag: calls and members of it
    // are the cases below. Taking it for a tag would route `ns.default(C)`
    // through `ns.default.withConfig`, which the library does not have.
    if (prop && prop->sym != "default" && is_ident_key(*m->obj, d)) {
      // With a namespace import `ns.css` is a helper, `ns.div` a tag.
      if (!id_is_helper(s, ast::Id{prop->sym, SyntaxContext::empty()}, false)) return true;
    }
    if (callee && is_ident_key(*callee, d)) return true;
  }
  // The variable assigned from require is the module object, so its factory is reached as
  // `R.default`, both for `R.default.div` and for `R.default(C)`.
  if (s.required_binding) {
    if (prop && is_default_of(*m->obj, s.required_binding)) return true;
    if (callee && is_default_of(*callee, s.required_binding)) return true;
  }
  if (d) {
    if (callee && is_default_of(*callee, d)) return true;
    if (prop && is_default_of(*m->obj, d)) return true;
  }
  return false;
}

bool Analyzer::is_library(std::string_view specifier) const {
  const auto& paths = config_->top_level_import_paths;
  // Configured paths replace the built-in name altogether and must match exactly, without
  // subpaths.
  if (!paths.empty()) return std::find(paths.begin(), paths.end(), specifier) != paths.end();
  constexpr std::string_view lib = "styled-components";
  // The slash test accepts `styled-components/macro` but rejects a different package such as
  // `styled-components-x`. The size test keeps the index in range.
  return specifier == lib || (specifier.size() > lib.size() && specifier.starts_with(lib) &&
                              specifier[lib.size()] == '/');
}

void Analyzer::visit_mut_import_decl(ast::ImportDecl& n) {
  if (!is_library(n.src->value.str())) return;
  auto state = state_->write();
  for (const ast::ImportSpecifier& spec : n.specifiers) {
    switch (spec.kind()) {
      case ast::ImportSpecifier::Kind::Named: {
        const ast::ImportNamedSpecifier& named = spec.as_named();
        // The key is the exported name, which is the local name unless the specifier renames it.
        // Hence `import { default as s }` is stored under "default", where local_binding_of looks
        // for it.
        std::string key = named.local.sym.to_string();
        if (named.imported) {
          if (const ast::Ident* i = named.imported->get_ident())
            key = i->sym.to_string();
          else
            key = named.imported->as_str().value.to_string();
        }
        state->named_imports.insert_or_assign(std::move(key), ast::to_id(named.local));
        break;
      }
      case ast::ImportSpecifier::Kind::Default:
        state->default_import = ast::to_id(spec.as_default().local);
        break;
      case ast::ImportSpecifier::Kind::Namespace:
        state->namespace_import = ast::to_id(spec.as_namespace().local);
        break;
    }
  }
}

void Analyzer::visit_mut_var_declarator(ast::VarDeclarator& n) {
  // Children come first, so a require nested in the initializer is recorded before the state is
  // opened for writing here.
  ast::visit_mut_children_with(n, *this);
  // Only a plain variable is recorded; a destructuring pattern has no single identifier to stand
  // for the module.
  const ast::BindingIdent* target = n.name.get_ident();
  if (!target || !n.init) return;
  const ast::CallExpr* call = (*n.init)->get_call();
  if (!call || call->args.size() != 1 || call->args[0].spread) return;
  const ast::Expr* callee = callee_expr(*call);
  const ast::Ident* req = callee ? callee->get_ident() : nullptr;
  if (!req || req->sym != "require") return;
  const ast::Lit* lit = call->args[0].expr->get_lit();
  const ast::Str* str = lit ? lit->get_str() : nullptr;
  if (!str || !is_library(str->value.str())) return;
  auto state = state_->write();
  state->required_binding = ast::to_id(*target);
  // Kept so that local_binding_of can build ids in the same context as this `require`.
  state->require_ctxt = req->ctxt;
}

}  // namespace quarn::styled_components
