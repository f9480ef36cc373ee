/*
 * Stores a module's top-level components in handles and registers them by name at the end of the
 * module. JsxComponentIds gathers the names used in JSX from the untouched body; Matcher then
 * sorts the items one by one into no component, a plain component, or a chain of wrapper calls.
 * Matching a chain already edits the tree and signs the inner function through the registrar that
 * the main loop shares, so the loop walks only the other items with it.
 */
#include <absl/container/flat_hash_set.h>

#include <algorithm>

#include "nodes.h"
#include "quarn/ecma/ast/deep.h"
#include "refresh/refresh.h"

namespace quarn::transforms::react {

namespace {

using ast::Box;
using ast::Expr;

// A handle and the string it is registered under. In the outermost entry of a declared chain, name
// and ctxt also identify the binding assigned to the handle.
struct Registration {
  ast::Ident handle;
  Atom name;
  SyntaxContext ctxt;
};

// The callee and trailing arguments of a signature call made around the
// innermost function of a wrapper chain, repeated around the outer calls.
struct SignatureWrap {
  Box<Expr> callee;
  std::vector<Box<Expr>> trailing;
};

// For `const Foo = memo(forwardRef(() => {}))` the registrations are `Foo`, `Foo$memo` and
// `Foo$memo$forwardRef`.
struct WrapperChain {
  std::vector<Registration> registrations;  // outermost first
  // True when a statement `_c = Foo` has to follow the item. A default export has no binding to
  // read, so it assigns inside its expression instead.
  bool assign_after = false;
  std::optional<SignatureWrap> signature_wrap;
};

struct ComponentMatch {
  enum class Kind { NoComponent, Component, Wrapped } kind = Kind::NoComponent;
  ast::Ident component;  // Component
  WrapperChain chain;    // Wrapped
};

ComponentMatch no_component() {
  return {};
}

// Handles share the spelling `_c`, so later uses must copy the returned ident; a second call makes
// another handle.
ast::Ident new_handle() {
  return ast::ident_new_private(Atom("_c"), Span());
}

ComponentMatch component_identifier(const ast::Ident& id) {
  std::string_view s = id.sym.str();
  if (s.empty() || s[0] < 'A' || s[0] > 'Z') return no_component();
  ComponentMatch m;
  m.kind = ComponentMatch::Kind::Component;
  m.component = id;
  return m;
}

// The callee's name only has to contain `require`, so `__webpack_require__(1)` counts as well as
// `require("x")`.
bool is_module_load_call(const Expr& e) {
  const ast::CallExpr* call = e.get_call();
  if (!call) return false;
  if (call->callee.is_import()) return true;
  const Box<Expr>* callee = call->callee.get_expr();
  const ast::Ident* id = callee ? (*callee)->get_ident() : nullptr;
  return id && id->sym.str().find("require") != std::string_view::npos;
}

Expr assign_to_handle(const ast::Ident& handle, Box<Expr> value) {
  Span span = ast::span_of(*value);
  return Expr(ast::AssignExpr(
      span, ast::AssignOp::Assign,
      ast::AssignTarget(ast::SimpleAssignTarget(ast::BindingIdent(handle, ast::None))),
      std::move(value)));
}

// Builds `callee(e, trailing...)`. The parts are cloned because one wrap is used again at each
// level of the chain, and the span is read before `e` is moved away.
Box<Expr> wrapped(Box<Expr> e, const SignatureWrap& wrap) {
  Span span = ast::span_of(*e);
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(nodes::arg(std::move(e)));
  for (const Box<Expr>& t : wrap.trailing) args.push_back(nodes::arg(ast::clone(t)));
  return nodes::boxed(nodes::call(span, ast::clone(wrap.callee), std::move(args)));
}

void apply_signature_wrap(Box<Expr>& e, const SignatureWrap& wrap) {
  e = wrapped(std::move(e), wrap);
}

// Names used as JSX components: plain element names, and identifiers handed to
// calls of jsx, jsxs, jsxDEV or createElement (JSX lowered already).
class JsxComponentIds final : public ast::Visit {
 public:
  // Keyed by name and syntax context, so a shadowing local of the same spelling does not mark a
  // top-level binding.
  absl::flat_hash_set<ast::Id> ids;

  void visit_jsx_element_name(const ast::JSXElementName& n) override {
    if (const ast::Ident* id = n.get_ident()) ids.insert(ast::to_id(*id));
  }
  void visit_call_expr(const ast::CallExpr& n) override {
    // Children go first, because the early returns below would otherwise skip calls nested in this
    // one.
    ast::visit_children_with(n, *this);
    const Box<Expr>* callee = n.callee.get_expr();
    if (!callee) return;
    Atom name;
    if (const ast::Ident* id = (*callee)->get_ident())
      name = id->sym;
    else if (const ast::MemberExpr* m = (*callee)->get_member(); m && m->prop.is_ident())
      name = m->prop.as_ident().sym;
    else
      return;
    if (name != "jsx" && name != "jsxs" && name != "jsxDEV" && name != "createElement") return;
    if (n.args.empty()) return;
    if (const ast::Ident* arg = n.args[0].expr->get_ident()) ids.insert(ast::to_id(*arg));
  }
};

// Looks for "@refresh reset" in the comments around every node's span.
class ResetScan final : public ast::Visit {
 public:
  explicit ResetScan(Comments& comments) : comments_(comments) {}
  bool found = false;

  void visit_span(const Span& s) override { check(s); }
  void check(Span s) {
    if (found) return;
    if (s.hi.value != 0) look(comments_.get_leading_comments(s.hi - 1));
    look(comments_.get_leading_comments(s.lo));
    look(comments_.get_trailing_comments(s.lo));
  }

 private:
  void look(const std::optional<CommentList>& list) {
    if (!list) return;
    for (const Comment& c : *list)
      if (c.text.str().find("@refresh reset") != std::string_view::npos) found = true;
  }
  Comments& comments_;
};

class Matcher {
 public:
  Matcher(SignatureRegistrar& registrar, const SourceMap& cm,
          const absl::flat_hash_set<ast::Id>& jsx_ids)
      : registrar_(registrar), cm_(cm), jsx_ids_(jsx_ids) {}

  // Classifies one item; for a wrapper chain it also changes the item in place.
  ComponentMatch match_item(ast::ModuleItem& item) {
    if (ast::Stmt* stmt = item.get_stmt()) {
      ast::Decl* decl = stmt->get_decl();
      return decl ? match_decl(*decl) : no_component();
    }
    ast::ModuleDecl& m = item.as_module_decl();
    if (ast::ExportDecl* e = m.get_export_decl()) return match_decl(e->decl);
    if (ast::ExportDefaultDecl* e = m.get_export_default_decl()) {
      ast::FnExpr* fn = e->decl.get_fn();
      return fn && fn->ident ? component_identifier(*fn->ident) : no_component();
    }
    if (ast::ExportDefaultExpr* e = m.get_export_default_expr())
      return match_default_expr(item, *e);
    return no_component();
  }

 private:
  ComponentMatch match_decl(ast::Decl& decl) {
    if (ast::FnDecl* fn = decl.get_fn()) return component_identifier(fn->ident);
    ast::Box<ast::VarDecl>* var = decl.get_var();
    if (!var || (*var)->decls.size() != 1) return no_component();
    ast::VarDeclarator& d = (*var)->decls[0];
    if (!d.name.is_ident() || !d.init) return no_component();
    const ast::Ident& binding = d.name.as_ident().id;
    Box<Expr>& init = *d.init;
    // A binding used as a JSX component counts whatever its case, and its call is not taken apart
    // as a chain: with `<Foo/>` in the module, `const Foo = memo(() => 1)` registers only `Foo`.
    if (jsx_ids_.contains(ast::to_id(binding)) && !is_module_load_call(*init) &&
        (init->is_arrow() || init->is_fn() || init->is_tagged_tpl() || init->is_call())) {
      ComponentMatch m;
      m.kind = ComponentMatch::Kind::Component;
      m.component = binding;
      return m;
    }
    ComponentMatch m = component_identifier(binding);
    if (m.kind != ComponentMatch::Kind::Component) return no_component();
    if (init->is_fn()) return m;
    if (ast::ArrowExpr* arrow = init->get_arrow()) {
      const Box<Expr>* body = arrow->body->get_expr();
      if (body && (*body)->is_arrow()) return no_component();
      return m;
    }
    if (ast::CallExpr* call = init->get_call()) {
      std::vector<Registration> regs;
      regs.push_back({new_handle(), binding.sym, binding.ctxt});
      ComponentMatch chain = match_wrapped_component(*call, std::move(regs));
      // The recursion wraps only calls that are arguments, so the outermost call is wrapped here:
      // `Foo = _s(memo(_c = _s(fn, key)), key)`.
      if (chain.kind == ComponentMatch::Kind::Wrapped && chain.chain.signature_wrap) {
        apply_signature_wrap(init, *chain.chain.signature_wrap);
        chain.chain.signature_wrap.reset();
      }
      return chain;
    }
    return no_component();
  }

  // With no binding to assign from later, the handle is assigned within the export: `export
  // default memo(() => {})` becomes `export default _c = memo(_c2 = () => {})`, registered as
  // `%default%` and `%default%$memo`.
  ComponentMatch match_default_expr(ast::ModuleItem& item, ast::ExportDefaultExpr& e) {
    ast::CallExpr* call = e.expr->get_call();
    if (!call) return no_component();
    std::vector<Registration> regs;
    regs.push_back({new_handle(), Atom("%default%"), SyntaxContext::empty()});
    ComponentMatch chain = match_wrapped_component(*call, std::move(regs));
    if (chain.kind != ComponentMatch::Kind::Wrapped) return no_component();
    // The expression is moved out before `item` is replaced: `e` and `call` live inside the old
    // item and must not be used afterwards.
    Box<Expr> expr = std::move(e.expr);
    if (chain.chain.signature_wrap) apply_signature_wrap(expr, *chain.chain.signature_wrap);
    const ast::Ident& handle = chain.chain.registrations.front().handle;
    item = ast::ModuleItem(ast::ModuleDecl(
        ast::ExportDefaultExpr(e.span, nodes::boxed(assign_to_handle(handle, std::move(expr))))));
    chain.chain.assign_after = false;
    chain.chain.signature_wrap.reset();
    return chain;
  }

  // Follows first arguments inward until a function or a capitalised identifier ends the chain.
  // The tree is not changed until that end is found, so a failed match leaves the item as it was
  // and drops the collected registrations.
  ComponentMatch match_wrapped_component(ast::CallExpr& call, std::vector<Registration> regs) {
    if (call.args.empty() || !call.callee.is_expr()) return no_component();
    const Expr& callee = *call.callee.as_expr();
    std::string wrapper;
    if (const ast::Ident* id = callee.get_ident()) {
      wrapper = id->sym.to_string();
    } else if (const ast::MemberExpr* m = callee.get_member()) {
      // A member callee is named by its source text, `React.memo` giving `Foo$React.memo`. If the
      // text cannot be read, the wrapper part stays empty and the name ends in `$`.
      auto text = cm_.span_to_source(m->span);
      if (text.is_ok()) wrapper = std::move(text).value();
    } else {
      return no_component();
    }
    Atom chain_name = Atom(regs.back().name.to_string() + "$" + wrapper);
    Box<Expr>& first = call.args[0].expr;
    if (ast::CallExpr* inner = first->get_call()) {
      // The handle is copied into `regs` and kept here too, because `regs` is moved into the
      // recursion. Pushing before recursing keeps the order outermost first.
      ast::Ident handle = new_handle();
      regs.push_back({handle, chain_name, SyntaxContext::empty()});
      ComponentMatch result =
          ast::deep([&] { return match_wrapped_component(*inner, std::move(regs)); });
      if (result.kind != ComponentMatch::Kind::Wrapped) return no_component();
      Box<Expr> taken = std::move(first);
      // The wrap stays in `result` so that each enclosing level can apply it to its own call.
      if (result.chain.signature_wrap)
        taken = wrapped(std::move(taken), *result.chain.signature_wrap);
      first = nodes::boxed(assign_to_handle(handle, std::move(taken)));
      return result;
    }
    if (first->is_fn() || first->is_arrow()) {
      ast::Ident handle = new_handle();
      ComponentMatch result;
      result.kind = ComponentMatch::Kind::Wrapped;
      // Signing turns a function that uses hooks into `_s(fn, key, ...)`, so finding a call
      // afterwards means it was signed. Argument 0 is the function itself; only the rest is kept
      // for the outer calls.
      registrar_.visit_mut_expr(*first);
      if (ast::CallExpr* signed_call = first->get_call()) {
        SignatureWrap wrap;
        wrap.callee = ast::clone(signed_call->callee.as_expr());
        for (uint32_t i = 1; i < signed_call->args.size(); ++i)
          wrap.trailing.push_back(ast::clone(signed_call->args[i].expr));
        result.chain.signature_wrap = std::move(wrap);
      }
      first = nodes::boxed(assign_to_handle(handle, std::move(first)));
      regs.push_back({handle, chain_name, SyntaxContext::empty()});
      result.chain.registrations = std::move(regs);
      result.chain.assign_after = true;
      return result;
    }
    // `memo(Foo)` wraps an existing component, so no handle is added for the argument and only the
    // calls around it are registered.
    if (const ast::Ident* id = first->get_ident()) {
      if (component_identifier(*id).kind != ComponentMatch::Kind::Component) return no_component();
      ComponentMatch result;
      result.kind = ComponentMatch::Kind::Wrapped;
      result.chain.registrations = std::move(regs);
      result.chain.assign_after = true;
      return result;
    }
    return no_component();
  }

  SignatureRegistrar& registrar_;
  const SourceMap& cm_;
  const absl::flat_hash_set<ast::Id>& jsx_ids_;
};

ast::ModuleItem stmt_item(ast::Stmt s) {
  return ast::ModuleItem(std::move(s));
}

}  // namespace

void FastRefresh::visit_mut_module(ast::Module& n) {
  if (!enabled_) return;
  if (comments_ && !reset_requested_) {
    ResetScan scan(*comments_);
    scan.check(n.span);
    scan.visit_module(n);
    reset_requested_ = scan.found;
  }
  // Collected over the whole body before matching, so JSX later in the module can mark an earlier
  // declaration.
  JsxComponentIds jsx;
  for (const ast::ModuleItem& item : n.body) jsx.visit_module_item(item);

  SignatureRegistrar registrar(options_, cm_, SyntaxContext::empty().apply_mark(top_level_mark_),
                               reset_requested_);
  Matcher matcher(registrar, *cm_, jsx.ids);
  ast::Vec<ast::ModuleItem> items = std::move(n.body);
  ast::Vec<ast::ModuleItem> out;
  out.reserve(items.size());
  std::vector<Registration> registrations;
  for (ast::ModuleItem& item : items) {
    ComponentMatch m = matcher.match_item(item);
    if (m.kind == ComponentMatch::Kind::Wrapped) {
      out.push_back(std::move(item));
      std::vector<Registration>& regs = m.chain.registrations;
      // From here on the order is innermost first, which puts the outermost entry, the one that
      // can name a real binding, at the back.
      std::reverse(regs.begin(), regs.end());
      if (m.chain.assign_after) {
        const Registration& outer = regs.back();
        out.push_back(stmt_item(nodes::expr_stmt(nodes::boxed(assign_to_handle(
            outer.handle, nodes::ident_expr(nodes::ident(outer.name, outer.ctxt)))))));
      }
      for (Registration& r : regs) registrations.push_back(std::move(r));
      continue;
    }
    // Statements queued by the walk go right after the item: `function App() { useState(); }` is
    // followed by `_s(App, ...)` and then `_c = App`.
    ast::visit_mut_children_with(item, registrar);
    out.push_back(std::move(item));
    for (ast::Stmt& q : registrar.take_queued_statements()) out.push_back(stmt_item(std::move(q)));
    if (m.kind == ComponentMatch::Kind::Component) {
      ast::Ident handle = new_handle();
      out.push_back(stmt_item(nodes::expr_stmt(
          nodes::boxed(assign_to_handle(handle, nodes::ident_expr(m.component))))));
      registrations.push_back({std::move(handle), m.component.sym, m.component.ctxt});
    }
  }
  if (registrar.has_pending_handles())
    out.insert(0, stmt_item(registrar.signature_handle_declaration()));
  // `var` is hoisted, so the assignments above can run before this declaration, and having no
  // initialiser it leaves their values in place.
  if (!registrations.empty()) {
    ast::Vec<ast::VarDeclarator> decls;
    for (const Registration& r : registrations)
      decls.push_back(ast::VarDeclarator(Span(), nodes::binding(r.handle), ast::None, false));
    out.push_back(stmt_item(ast::Stmt(ast::Decl(ast::Box<ast::VarDecl>::make(
        Span(), SyntaxContext::empty(), ast::VarDeclKind::Var, false, std::move(decls))))));
  }
  for (const Registration& r : registrations) {
    ast::Vec<ast::ExprOrSpread> args;
    args.push_back(nodes::arg(nodes::ident_expr(r.handle)));
    args.push_back(nodes::arg(nodes::boxed(nodes::str_expr(r.name))));
    out.push_back(stmt_item(nodes::expr_stmt(nodes::boxed(nodes::call(
        Span(), nodes::ident_expr(nodes::ident(Atom(options_.refresh_reg))), std::move(args))))));
  }
  n.body = std::move(out);
}

}  // namespace quarn::transforms::react
