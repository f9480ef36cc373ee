// CommonJS output: one require per source, getters on `exports`, live reads
// of imported bindings.

#include "passes.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/utils/alias.h"

namespace quarn::transforms::module {

// The scan ends at the first module declaration or non-directive statement, so a string statement
// further down keeps its place. Slots are blanked rather than erased; both callers drop empty
// statements when they append the remaining body.
Vec<ast::Stmt> take_directives(Vec<ast::ModuleItem>& items) {
  Vec<ast::Stmt> out;
  for (ast::ModuleItem& item : items) {
    ast::Stmt* s = item.get_stmt();
    if (s == nullptr || !is_directive(*s)) break;
    out.push_back(std::move(*s));
    *s = b::stmt_empty();
  }
  return out;
}

namespace {

// The callee carries the unresolved mark, so it means the global `require` even when the module
// declares a binding of that name.
Box<Expr> require_call(const PassContext& ctx, Atom src, Span span) {
  Vec<Box<Expr>> args;
  args.push_back(str_expr(src.str(), span));
  return call(ident_expr(global_ident("require", ctx.config.unresolved_mark)), std::move(args));
}

// The request and the reference are made together, so no call built here can name a helper that
// was not asked for.
Box<Expr> helper_call(helpers::HelperId id, Vec<Box<Expr>> args, Span span) {
  helpers::detail::request_helper(id);
  return call(ident_expr(helpers::helper_ident(id, Span())), std::move(args), span);
}

Vec<Box<Expr>> args_of(Box<Expr> a) {
  Vec<Box<Expr>> v;
  v.push_back(std::move(a));
  return v;
}
Vec<Box<Expr>> args_of(Box<Expr> a, Box<Expr> b2) {
  Vec<Box<Expr>> v;
  v.push_back(std::move(a));
  v.push_back(std::move(b2));
  return v;
}

// Chooses the wrapper from the import flags, where named is 1, default is 2 and a namespace is
// both. In Quarn mode `import a from "x"` has flags 2 and takes the default helper, `import a, { b
// }` has 3 and takes the wildcard helper, and `import { b }` has 1 and stays a bare require.
Box<Expr> interop_wrap(Box<Expr> e, uint8_t flags, ImportInterop interop, Comments* comments) {
  Span span = pure_span(comments, interop);
  using helpers::HelperId;
  if (interop == ImportInterop::Quarn && (flags & kDefault))
    return helper_call(
        (flags & kNamed) ? HelperId::InteropRequireWildcard : HelperId::InteropRequireDefault,
        args_of(std::move(e)), span);
  // A namespace is two bits, so the test compares for equality; a plain nonzero test would also
  // wrap default-only and named-only imports, which Node mode leaves bare.
  if (interop == ImportInterop::Node && (flags & kNamespace) == kNamespace)
    return helper_call(HelperId::InteropRequireWildcard,
                       args_of(std::move(e), b::expr_lit(b::lit_bool({.value = true}))), span);
  return e;
}

class CjsExprs final : public ast::VisitMut {
 public:
  explicit CjsExprs(const PassContext& ctx) : ctx_(ctx) {}

  void visit_mut_expr(Expr& n) override {
    // Children go first, so an `import()` nested in this call's arguments is already lowered when
    // those arguments are moved into the template.
    ast::VisitMut::visit_mut_expr(n);
    const ModuleCommonConfig& c = ctx_.config.common;
    Mark unresolved = ctx_.config.unresolved_mark;
    if (ast::CallExpr* call_expr = n.get_call(); call_expr != nullptr && !c.ignore_dynamic) {
      ast::Import* imp = call_expr->callee.get_import();
      // Other phases and a call without arguments are left as written.
      if (imp == nullptr || imp->phase != ast::ImportPhase::Evaluation || call_expr->args.empty())
        return;
      ast::ExprOrSpread& first = call_expr->args[0];
      // The arguments after the first (the import's options) are passed on
      // too, so that they are evaluated.
      auto rest = [&](Vec<Box<Expr>> args) {
        // This moves the expressions out, so it may run only once per call; the literal branch
        // uses it for the `require` arguments, the other branch for `Promise.resolve`.
        for (std::size_t i = 1; i < call_expr->args.size(); ++i)
          args.push_back(ast::take(call_expr->args[i].expr));
        return args;
      };
      // Only an unspread string can be placed inside the callback. Other arguments must be
      // evaluated when the `import()` itself is, so they are handed to `Promise.resolve` and reach
      // `require` through the parameter.
      bool literal =
          !first.spread && first.expr->get_lit() != nullptr && first.expr->get_lit()->is_str();
      // Printed from its value, like every source the pass writes.
      if (literal) first.expr->get_lit()->as_str().raw = {};
      Span span = pure_span(ctx_.comments, ctx_.interop());
      // A dynamic import yields a namespace object, hence the wildcard helper whatever properties
      // are read from it; without interop the bare require value is the result.
      auto wrap = [&](Box<Expr> required) {
        if (ctx_.interop() == ImportInterop::None) return required;
        Vec<Box<Expr>> args = args_of(std::move(required));
        if (ctx_.interop() == ImportInterop::Node)
          args.push_back(b::expr_lit(b::lit_bool({.value = true})));
        return helper_call(helpers::HelperId::InteropRequireWildcard, std::move(args), Span());
      };
      Fill f;
      // One private identifier fills `p` in both templates below, which makes the callback's
      // parameter and the argument of `require` the same binding.
      ast::Ident param = private_ident("p");
      f.as("p", param);
      std::string text;
      if (literal) {
        f.with("$r", wrap(call(ident_expr(global_ident("require", unresolved)),
                               rest(args_of(ast::take(first.expr))))));
        text = ctx_.config.arrows ? "Promise.resolve().then(() => $r)"
                                  : "Promise.resolve().then(function () { return $r; })";
      } else {
        f.with("$a", ast::take(first.expr));
        f.with("$r", wrap(tmpl_expr("require(p)", Fill().as("p", param), unresolved)));
        text = ctx_.config.arrows ? "Promise.resolve($a).then((p) => $r)"
                                  : "Promise.resolve($a).then(function (p) { return $r; })";
      }
      Box<Expr> out = tmpl_expr(text, std::move(f), unresolved);
      // With options, `import(x, o)` becomes `Promise.resolve(x, o).then(...)`; `Promise.resolve`
      // ignores the extra argument but it is still evaluated. The cast chain relies on the exact
      // shape of the template above.
      if (!literal) {
        // `Promise.resolve($a, ...)`: the object of the `.then` member.
        ast::CallExpr& resolve = out->as_call().callee.as_expr()->as_member().obj->as_call();
        for (Box<Expr>& a : rest(Vec<Box<Expr>>()))
          resolve.args.push_back(ast::ExprOrSpread(ast::None, std::move(a)));
      }
      if (ast::CallExpr* oc = out->get_call()) oc->span = span;
      // The node is overwritten last because `call_expr` and `first` point into it.
      n = std::move(*out);
      return;
    }
    // Only the plain `.url` property is replaced. A bare `import.meta`, a computed access or
    // another property stays as it is.
    if (ast::MemberExpr* m = n.get_member(); m != nullptr && !c.preserve_import_meta) {
      ast::MetaPropExpr* meta = m->obj->get_meta_prop();
      const ast::IdentName* prop = m->prop.get_ident();
      if (meta == nullptr || meta->kind != ast::MetaPropKind::ImportMeta || prop == nullptr ||
          prop->sym != "url")
        return;
      n = std::move(
          *tmpl_expr("require(\"url\").pathToFileURL(__filename).toString()", Fill(), unresolved));
    }
  }

 private:
  const PassContext& ctx_;
};

}  // namespace

void cjs_dynamic_imports(Vec<ast::Stmt>& body, const PassContext& ctx) {
  CjsExprs pass(ctx);
  pass.visit_mut_stmts(body);
}

// Runs before the declarations are collected, so each require stays at the item's own position
// instead of moving up with the imports. Type-only items and aliases of a namespace such as
// `import x = A.B` are passed over. `had` tells the caller that module syntax was present, since
// these items are plain statements afterwards.
void lower_import_equals_cjs(Vec<ast::ModuleItem>& items, const PassContext& ctx,
                             ImportBindingMap& map, bool& had) {
  Mark unresolved = ctx.config.unresolved_mark;
  for (ast::ModuleItem& item : items) {
    ast::ModuleDecl* md = item.get_module_decl();
    if (md == nullptr || !md->is_ts_import_equals()) continue;
    ast::TsImportEqualsDecl& d = *md->as_ts_import_equals();
    if (d.is_type_only) continue;
    ast::TsExternalModuleRef* ext = d.module_ref.get_ts_external_module_ref();
    if (ext == nullptr) continue;
    had = true;
    Box<Expr> req = require_call(ctx, ext->expr.value, ext->expr.span);
    if (d.is_export) {
      ast::Ident exports = global_ident("exports", unresolved);
      // No local variable is made for an exported binding: `export import x = require("y")`
      // becomes `exports.x = require("y")`, and the map entry turns reads of `x` into reads of
      // `exports.x`.
      map[{d.id.sym, d.id.ctxt}] = {exports, d.id.sym};
      Box<Expr> target = member(ident_expr(exports), d.id.sym.str());
      item = ast::ModuleItem(expr_stmt(b::expr_assign(
          ast::AssignOp::Assign,
          b::assign_target_simple(ast::SimpleAssignTarget(std::move(target->as_member()))),
          std::move(req))));
    } else {
      item = ast::ModuleItem(var_stmt(ctx.kind(), d.id, std::move(req), d.span));
    }
  }
}

// Builds the output in a fixed order: directives, the ES module marker, export getters, injected
// helpers, requires, the module's own code, then an `export =` assignment. The expression rewrites
// run last, over the finished list.
void common_js_module(ast::Module& module, const PassContext& ctx) {
  const ModuleCommonConfig& c = ctx.config.common;
  Mark unresolved = ctx.config.unresolved_mark;
  ImportInterop interop = ctx.interop();
  Vec<ast::ModuleItem> items = ast::take(module.body);

  Vec<ast::Stmt> out = take_directives(items);
  bool strict_present = false;
  for (const ast::Stmt& s : out) strict_present = strict_present || is_use_strict_directive(s);
  if (c.strict_mode && !strict_present) out.push_back(expr_stmt(str_expr("use strict")));

  ImportBindingMap map;
  bool had_import_equals = false;
  lower_import_equals_cjs(items, ctx, map, had_import_equals);
  Collected col = collect_module_decls(std::move(items), ctx.kind(), ctx.config.unresolved_mark,
                                       ctx.config.arrows);
  if (!c.allow_top_level_this) {
    // The `export =` expression is held apart from the body, so it is wrapped in a temporary
    // statement to get the same `this` replacement and then taken back.
    replace_top_level_this(col.body);
    if (col.export_assign) {
      Vec<ast::Stmt> tmp;
      tmp.push_back(expr_stmt(std::move(*col.export_assign)));
      replace_top_level_this(tmp);
      col.export_assign = ast::take(tmp[0].as_expr().expr);
    }
  }
  // This has to be asked while the `import()` calls are still in the body, because
  // cjs_dynamic_imports replaces them at the end.
  bool dynamic = !c.ignore_dynamic && has_dynamic_import(col.body);
  add_interop_helpers(col, interop, dynamic);

  ast::Ident exports = global_ident("exports", unresolved);
  // Import-equals items are counted separately, as they were already lowered to statements before
  // collection. A module with `export =` gets no marker because its `module.exports` is replaced
  // as a whole.
  bool marker = (col.had_module_decl || had_import_equals) && interop != ImportInterop::None &&
                !col.export_assign;

  bool annotate = c.export_annotation();
  Box<Expr> star_chain;
  Vec<ast::Stmt> require_stmts;
  LazySet lazy;
  for (SourceEntry& e : col.sources) {
    uint8_t flags = e.flags;
    // Clears the named and default bits and keeps the star bit, so flags 7 become 4 and
    // interop_wrap adds nothing.
    if (interop == ImportInterop::None) flags &= static_cast<uint8_t>(~kNamespace);
    ast::Ident ns = private_ident(source_local_name(e.src.str()));
    // In Node mode interop_wrap leaves a source without the named bit unwrapped, so
    // expand_specifiers has to know that `ns` holds the bare require value.
    bool default_unwrapped = !(e.flags & kNamed) && interop == ImportInterop::Node;
    bool needed = expand_specifiers(e, ns, default_unwrapped, map, col.exports);
    // Deferring needs a binding whose first read can trigger the load. A star export must copy
    // names at once and a side-effect import has no binding, so both stay eager, as do sources
    // with re-exports.
    bool is_lazy =
        !(flags & kExportStar) && needed && !e.has_reexport && c.lazy.matches(e.src.str());
    if (is_lazy) lazy[{ns.sym, ns.ctxt}] = true;
    // The chain grows one call per star source and is emitted behind `0 &&`, so it never runs; it
    // only shows the re-exported modules to tools that read the text statically.
    if (annotate && (flags & kExportStar)) {
      Box<Expr> lexer = call(ident_expr(global_ident("__export", unresolved)),
                             args_of(require_call(ctx, e.src, e.span)));
      star_chain =
          star_chain.get() != nullptr
              ? b::expr_bin(ast::BinaryOp::LogicalAnd, std::move(star_chain), std::move(lexer))
              : std::move(lexer);
    }
    Box<Expr> req = require_call(ctx, e.src, e.span);
    // The star helper goes inside the interop helper, which therefore receives whatever the star
    // helper returns.
    if (flags & kExportStar)
      req = helper_call(helpers::HelperId::ExportStar, args_of(std::move(req), ident_expr(exports)),
                        Span());
    req = interop_wrap(std::move(req), flags, interop, ctx.comments);
    if (needed && is_lazy) {
      // The first call runs the require and then replaces `_ns` with a function returning the
      // stored value, so later reads do not require again. Reads must be calls, which is why the
      // name is also recorded in `lazy`.
      Fill f;
      f.locals = {"data"};
      f.as("_ns", ns).with("$r", std::move(req));
      Vec<ast::Stmt> fn = tmpl_stmts(
          "function _ns() { var data = $r; _ns = function () { return data; }; return data; }",
          std::move(f), unresolved);
      require_stmts.push_back(std::move(fn[0]));
    } else if (needed) {
      require_stmts.push_back(var_stmt(ctx.kind(), ns, std::move(req)));
    } else {
      require_stmts.push_back(expr_stmt(std::move(req)));
    }
  }

  // After the sources: their re-exports are exports too.
  if (marker && !exports_es_module_name(col.exports))
    out.push_back(es_module_flag(exports, unresolved));
  if (!col.exports.empty() && !col.export_assign) {
    sort_exports(col.exports);
    // Emits `0 && (module.exports = { a: null, b: null })` for static readers of export names; the
    // assignment is never executed. Names that are not identifiers, such as `a-b`, become quoted
    // keys.
    if (annotate && col.exports.size() > 1) {
      Vec<ast::PropOrSpread> props;
      for (const ExportBinding& e : col.exports) {
        ast::PropName key = utils::is_valid_ident_str(e.name.str()) ? b::prop_name_ident(e.name)
                                                                    : b::prop_name_str(e.name);
        props.push_back(b::prop_or_spread_prop(
            Box<ast::Prop>::make(b::prop_key_value(std::move(key), b::expr_lit(b::lit_null())))));
      }
      Box<Expr> assign = b::expr_assign(
          ast::AssignOp::Assign,
          b::assign_target_simple(ast::SimpleAssignTarget(std::move(
              member(ident_expr(global_ident("module", unresolved)), "exports")->as_member()))),
          b::expr_object({.props = std::move(props)}));
      out.push_back(
          expr_stmt(b::expr_bin(ast::BinaryOp::LogicalAnd, num_expr(0), std::move(assign))));
    }
    // Getters are defined before the requires run, so a module that requires this one back in a
    // cycle already finds the export names.
    emit_export_getters(out, exports, col.exports, unresolved);
  }
  if (star_chain.get() != nullptr)
    out.push_back(
        expr_stmt(b::expr_bin(ast::BinaryOp::LogicalAnd, num_expr(0), std::move(star_chain))));
  // The helpers injected ahead of the module's own code (the import
  // analysis asked for them) stay ahead of the requires that call them.
  std::size_t first_own = 0;
  SyntaxContext helper_ctxt =
      helpers::HELPERS.is_set() ? helpers::HELPERS.get().context() : SyntaxContext::empty();
  for (; helpers::HELPERS.is_set() && first_own < col.body.size(); ++first_own) {
    // An injected helper is recognised as a leading function declaration whose name has the helper
    // context. The first other statement ends the run, and `first_own` then marks where copying
    // resumes.
    const ast::Stmt& s = col.body[first_own];
    if (!s.is_decl() || !s.as_decl().is_fn() || s.as_decl().as_fn().ident.ctxt != helper_ctxt)
      break;
    out.push_back(std::move(col.body[first_own]));
  }
  for (ast::Stmt& s : require_stmts) out.push_back(std::move(s));
  for (std::size_t i = first_own; i < col.body.size(); ++i)
    if (!col.body[i].is_empty()) out.push_back(std::move(col.body[i]));
  // Placed after the body because the exported expression may use anything the body declares and
  // sets up.
  if (col.export_assign) {
    out.push_back(expr_stmt(b::expr_assign(
        ast::AssignOp::Assign,
        b::assign_target_simple(ast::SimpleAssignTarget(std::move(
            member(ident_expr(global_ident("module", unresolved)), "exports")->as_member()))),
        std::move(*col.export_assign))));
  }
  // One pass covers both rewrites and each flag disables one of them, so it can be skipped only
  // when both are set.
  if (!(c.ignore_dynamic && c.preserve_import_meta)) cjs_dynamic_imports(out, ctx);
  // Needs the complete list, since the getters and the `export =` value refer to imported bindings
  // too.
  rewrite_import_refs(out, std::move(map), std::move(lazy));
  for (ast::Stmt& s : out) module.body.push_back(ast::ModuleItem(std::move(s)));
}

}  // namespace quarn::transforms::module
