/*
 * Lowers the JSX of a module or script in one walk and then adds the runtime imports the result
 * needs. Comment directives are applied to the pass first, since lowering and the import path read
 * its settings. The marks are set next, so the walk can skip statements without work, and are
 * dropped when it ends. Last, the local names held by the pass are taken out and bound by an
 * `import` in a module or a `require` in a script. The pure annotations, when on, share the same
 * walk.
 */
#include <string>
#include <utility>
#include <vector>

#include "jsx/jsx_pass.h"
#include "nodes.h"
#include "passes.h"
#include "util.h"

namespace quarn::transforms::react {

namespace {

// One name to bind: `imported` is the runtime's export, `local` the identifier the lowered code
// uses for it.
struct RuntimeSpecifier {
  ast::Ident local;
  Atom imported;
};

// Made once for the process: atoms made during a compilation are interned anew in each.
const Atom kCreateElement("createElement");
const Atom kJsx("jsx");
const Atom kJsxs("jsxs");
const Atom kJsxDev("jsxDEV");
const Atom kFragment("Fragment");
const Atom kRequire("require");
const Atom kReactRuntime("react/jsx-runtime");
const Atom kReactDevRuntime("react/jsx-dev-runtime");

ast::Box<ast::Str> path_literal(Atom path) {
  return ast::Box<ast::Str>::make(nodes::str(path));
}

// The runtime's module: the default source's without building its text.
Atom runtime_path(const JsxPass& pass) {
  // A source "lib" gives "lib/jsx-runtime", or "lib/jsx-dev-runtime" in development; only "react"
  // takes the ready-made atoms.
  if (pass.import_source == "react") return pass.development ? kReactDevRuntime : kReactRuntime;
  return Atom(pass.import_source + (pass.development ? "/jsx-dev-runtime" : "/jsx-runtime"));
}

// Builds `import { jsx as _jsx } from "react/jsx-runtime"`, given a local `_jsx`.
ast::ModuleItem runtime_import(std::vector<RuntimeSpecifier> specifiers, Atom path) {
  ast::Vec<ast::ImportSpecifier> list;
  list.reserve(static_cast<uint32_t>(specifiers.size()));
  for (RuntimeSpecifier& s : specifiers)
    list.push_back(ast::ImportNamedSpecifier(
        Span(), std::move(s.local), ast::ModuleExportName(nodes::ident(s.imported)), false));
  return ast::ModuleItem(
      ast::ModuleDecl(ast::ImportDecl(Span(), std::move(list), path_literal(path), false, ast::None,
                                      ast::ImportPhase::Evaluation)));
}

// The form for scripts, which cannot hold an import: `const { jsx: _jsx } =
// require("react/jsx-runtime")`.
ast::Stmt build_runtime_require(std::vector<RuntimeSpecifier> specifiers, Atom path,
                                Mark unresolved_mark) {
  ast::Vec<ast::ObjectPatProp> props;
  props.reserve(static_cast<uint32_t>(specifiers.size()));
  for (RuntimeSpecifier& s : specifiers) {
    // Equal names take the shorthand `{ jsx }`, others `{ jsx: _jsx }`. The names are compared
    // before the local is moved out.
    if (s.local.sym == s.imported)
      props.push_back(
          ast::AssignPatProp(Span(), ast::BindingIdent(std::move(s.local), ast::None), ast::None));
    else
      props.push_back(ast::KeyValuePatProp(nodes::ident_key(s.imported),
                                           ast::Box<ast::Pat>::make(nodes::binding(s.local))));
  }
  ast::Vec<ast::ExprOrSpread> args;
  args.push_back(nodes::arg(nodes::boxed(ast::Expr(ast::Lit(std::move(*path_literal(path)))))));
  // The unresolved mark sets this `require` apart from a binding of that name declared in the
  // file.
  ast::Ident require = nodes::ident(kRequire, SyntaxContext::empty().apply_mark(unresolved_mark));
  ast::Vec<ast::VarDeclarator> decls;
  decls.push_back(ast::VarDeclarator(
      Span(), ast::Pat(ast::ObjectPat(Span(), std::move(props), false, ast::None)),
      nodes::boxed(nodes::call(Span(), nodes::ident_expr(std::move(require)), std::move(args))),
      false));
  return ast::Stmt(ast::Decl(ast::Box<ast::VarDecl>::make(
      Span(), SyntaxContext::empty(), ast::VarDeclKind::Const, false, std::move(decls))));
}

// True when it inserted any.
template <class Items, class Make>
bool add_runtime_imports(JsxPass& pass, Items& body, const Make& make) {
  if (pass.runtime == JsxRuntime::Classic) return false;
  bool inserted = false;
  // createElement comes from the import source itself, not from its runtime module, so it needs an
  // import of its own.
  if (pass.create_element_local) {
    ast::Ident local = std::move(*pass.create_element_local);
    pass.create_element_local.reset();
    std::vector<RuntimeSpecifier> one;
    one.push_back({std::move(local), kCreateElement});
    insert_after_directives(body, make(std::move(one), Atom(pass.import_source)));
    inserted = true;
  }
  std::vector<RuntimeSpecifier> specifiers;
  // Taking a name empties its slot, so it is not imported a second time.
  auto take = [&](std::optional<ast::Ident>& slot, Atom imported) {
    if (!slot) return;
    specifiers.push_back({std::move(*slot), imported});
    slot.reset();
  };
  // The same jsx local stands for `jsxDEV` in development and for `jsx` otherwise.
  if (pass.development) {
    take(pass.jsx_local, kJsxDev);
    take(pass.fragment_local, kFragment);
  } else {
    take(pass.jsx_local, kJsx);
    take(pass.jsxs_local, kJsxs);
    take(pass.fragment_local, kFragment);
  }
  if (specifiers.empty()) return inserted;
  insert_after_directives(body, make(std::move(specifiers), runtime_path(pass)));
  return true;
}

// Whether the leading comments at `pos` can hold a directive: only a block comment with "@jsx".
bool may_hold_directive(const CommentMap& leading, BytePos pos) {
  auto it = leading.find(pos);
  if (it == leading.end()) return false;
  // "@jsx" is also the start of longer directives such as `@jsxImportSource`, so one search finds
  // them all.
  for (const Comment& c : it->second)
    if (c.kind == CommentKind::Block && c.text.str().find("@jsx") != std::string_view::npos)
      return true;
  return false;
}

// With three items and the first possible directive at item 1, `from` is 2 and reading starts at
// index 1. With none, `from` stays 4, past the size, and nothing is read.
template <class Items>
void apply_directives(JsxPass& pass, Span program_span, Items& body) {
  if (!pass.comments) return;
  // Most files hold none: the store is read in place up to the first place that can, and only
  // from there are the lists copied and read.
  uint32_t from = body.size() + 1;  // 0: the program's start; i + 1: item i
  {
    // The borrow ends with this block, before jsx_apply_comment_directives is called on the same
    // pass.
    auto maps = pass.comments->borrow_all_mut();
    const CommentMap& leading = *maps.first;
    if (may_hold_directive(leading, program_span.lo)) {
      from = 0;
    } else {
      for (uint32_t i = 0; i < body.size(); ++i)
        if (may_hold_directive(leading, ast::span_lo(body[i]))) {
          from = i + 1;
          break;
        }
    }
  }
  if (from > body.size()) return;
  if (from == 0) jsx_apply_comment_directives(pass, program_span.lo);
  // Stops at the first item for which the call reports true.
  for (uint32_t i = from == 0 ? 0 : from - 1; i < body.size(); ++i)
    if (jsx_apply_comment_directives(pass, ast::span_lo(body[i]))) break;
}

bool is_jsx(const ast::Expr& e) {
  return e.is_jsx_element() || e.is_jsx_fragment();
}

// Moves the JSX out of `e`, so the caller must overwrite that node with the result.
ast::Expr lower(JsxPass& pass, ast::Expr& e) {
  if (e.is_jsx_element()) return lower_jsx_element(pass, std::move(*e.as_jsx_element()));
  return lower_jsx_fragment(pass, std::move(e.as_jsx_fragment()));
}

}  // namespace

void JsxLowering::start_marks(Span span) {
  // Any early return below leaves the marks off, and the walk then enters everything.
  marks_ = Marks();
  if (!jsx_starts_) return;
  auto file = pass_.cm->find_source_file(span.lo);
  if (!file.is_ok()) return;
  callee_roots_.clear();
  if (pure_on_) pure_->add_callee_roots(callee_roots_);
  const SourceFile& f = *file.value();
  // The finder keeps a view of callee_roots_, so the list must not change while the marks are in
  // use.
  calls_.reset(f.text(), f.start_pos().value, callee_roots_);
  marks_ = Marks(*jsx_starts_, calls_);
}

void JsxLowering::visit_mut_module(ast::Module& n) {
  pass_.program_start = n.span.lo;
  apply_directives(pass_, n.span, n.body);
  // Has to come before start_marks, which asks pure_ for callee roots only if this is set.
  pure_on_ = pure_ && pure_->begin_module(n);
  start_marks(n.span);
  ast::visit_mut_children_with(n, *this);
  marks_ = Marks();
  bool inserted =
      add_runtime_imports(pass_, n.body, [](std::vector<RuntimeSpecifier> s, Atom path) {
        return runtime_import(std::move(s), path);
      });
  // Tells pure_ whether the body has gained items since begin_module.
  if (pure_on_) pure_->end_module(inserted);
  pure_on_ = false;
}

void JsxLowering::visit_mut_script(ast::Script& n) {
  pass_.program_start = n.span.lo;
  apply_directives(pass_, n.span, n.body);
  start_marks(n.span);
  ast::visit_mut_children_with(n, *this);
  marks_ = Marks();
  Mark unresolved = pass_.unresolved_mark;
  add_runtime_imports(pass_, n.body, [unresolved](std::vector<RuntimeSpecifier> s, Atom path) {
    return build_runtime_require(std::move(s), path, unresolved);
  });
}

void JsxLowering::visit_mut_expr(ast::Expr& n) {
  if (is_jsx(n)) {
    n = lower(pass_, n);
  } else if (ast::ParenExpr* p = n.get_paren(); p && is_jsx(*p->expr)) {
    // The JSX lies inside `n`, so the result is held apart before the assignment destroys the
    // parentheses. One pair is dropped per visit: in `((<a/>))` the outer pair is no direct parent
    // of JSX and stays, while the inner one is replaced.
    ast::Expr lowered = lower(pass_, *p->expr);
    n = std::move(lowered);
  }
  // Walks the new node, not the old one: JSX still nested in it is lowered in turn, and a call
  // made by lowering passes visit_mut_call_expr like any other.
  if (!is_leaf_expr(n)) walk_expr_children(n);
}

void JsxLowering::visit_mut_call_expr(ast::CallExpr& n) {
  // Once set, the flag spares later calls the test. A further check added here needs its text
  // known to CallFinder, or statements holding such calls may be passed over.
  if (!saw_class_factory_call_ && is_class_factory_call(n)) saw_class_factory_call_ = true;
  if (pure_on_) pure_->check_call(n);
  walk_call(n);
}

void JsxLowering::visit_mut_module_items(ast::Vec<ast::ModuleItem>& n) {
  if (!pure_on_) return ast::visit_mut_children_with(n, *this);
  // walk_list drives the loop, but each item still goes through visit_mut_module_item and its
  // marks test.
  pure_->walk_list(n, [this](ast::ModuleItem& item) { visit_mut_module_item(item); });
}

void JsxLowering::visit_mut_stmts(ast::Vec<ast::Stmt>& n) {
  if (!pure_on_) return ast::visit_mut_children_with(n, *this);
  pure_->walk_list(n, [this](ast::Stmt& stmt) { visit_mut_stmt(stmt); });
}

}  // namespace quarn::transforms::react
