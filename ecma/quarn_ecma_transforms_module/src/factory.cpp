// The factory body that AMD and UMD output share: the imported modules come
// in as parameters, interop wraps them in place, exports get getters.

#include "passes.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"

namespace quarn::transforms::module {

namespace {

Box<Expr> helper_call(helpers::HelperId id, Vec<Box<Expr>> args, Span span) {
  helpers::detail::request_helper(id);
  return call(ident_expr(helpers::helper_ident(id, Span())), std::move(args), span);
}

}  // namespace

// Besides the body, the result tells the wrapper what to pass in: `deps` follows the order of the
// collected sources, and `exports` is set only if something in the body refers to it.
Factory build_factory(ast::Module& module, const PassContext& ctx, bool amd) {
  const ModuleCommonConfig& c = ctx.config.common;
  Mark unresolved = ctx.config.unresolved_mark;
  ImportInterop interop = ctx.interop();
  Factory f;
  // Created on first use and then reused, so all references share one identifier. The fresh mark
  // keeps it apart from a binding called `exports` in the module itself.
  auto exports = [&] {
    if (!f.exports)
      f.exports =
          b::ident(Atom("exports"), {.ctxt = SyntaxContext::empty().apply_mark(Mark::make())});
    return *f.exports;
  };
  Vec<ast::ModuleItem> items = ast::take(module.body);
  Vec<ast::Stmt>& body = f.body;
  body = take_directives(items);
  bool strict_present = false;
  for (const ast::Stmt& s : body) strict_present = strict_present || is_use_strict_directive(s);
  if (c.strict_mode && !strict_present) body.push_back(expr_stmt(str_expr("use strict")));

  // `import x = require("y")` is an import of the source whose value is bound as written.
  std::vector<std::pair<ast::Ident, bool>> import_equals;  // binding, exported
  std::vector<Atom> import_equals_src;
  // Each such item is replaced by a bare `import "y"`, so that collection records the source as a
  // dependency in its proper place. The binding and the source are copied first, into two vectors
  // that share an index, because `d` and `ext` point into the item being overwritten.
  for (ast::ModuleItem& item : items) {
    ast::ModuleDecl* md = item.get_module_decl();
    if (md == nullptr || !md->is_ts_import_equals()) continue;
    ast::TsImportEqualsDecl& d = *md->as_ts_import_equals();
    ast::TsExternalModuleRef* ext = d.module_ref.get_ts_external_module_ref();
    if (d.is_type_only || ext == nullptr) continue;
    import_equals.emplace_back(d.id, d.is_export);
    import_equals_src.push_back(ext->expr.value);
    item = ast::ModuleItem(ast::ModuleDecl(
        b::import_decl(Box<ast::Str>(b::str(ext->expr.value, {.span = ext->expr.span})),
                       ast::ImportPhase::Evaluation)));
  }

  Collected col = collect_module_decls(std::move(items), ctx.kind(), ctx.config.unresolved_mark,
                                       ctx.config.arrows);
  if (!c.allow_top_level_this) replace_top_level_this(col.body);
  // Only AMD output lowers `import()`, so UMD has no need of the wildcard helper on its account.
  bool dynamic = amd && !c.ignore_dynamic && has_dynamic_import(col.body);
  add_interop_helpers(col, interop, dynamic);
  f.export_assign = col.export_assign.has_value();
  bool marker = col.had_module_decl && interop != ImportInterop::None && !col.export_assign;

  ImportBindingMap map;
  Vec<ast::Stmt> imports;
  for (SourceEntry& e : col.sources) {
    uint8_t flags = e.flags;
    bool is_import_equals = false;
    for (std::size_t i = 0; i < import_equals_src.size(); ++i) {
      if (import_equals_src[i] != e.src) continue;
      is_import_equals = true;
    }
    if (interop == ImportInterop::None) flags &= static_cast<uint8_t>(~kNamespace);
    ast::Ident ns = private_ident(source_local_name(e.src.str()));
    ast::Ident value = ns;
    // A side-effect import gets an entry as well, since the parameters and sources have to line up
    // one to one.
    f.deps.push_back({ns, e.src, e.span});
    bool default_unwrapped = interop == ImportInterop::Node && !(e.flags & kNamed);
    expand_specifiers(e, value, default_unwrapped, map, col.exports);
    Box<Expr> expr = ident_expr(ns);
    if (flags & kExportStar) {
      Vec<Box<Expr>> args;
      args.push_back(ident_expr(ns));
      args.push_back(ident_expr(exports()));
      expr = helper_call(helpers::HelperId::ExportStar, std::move(args), Span());
    }
    if (is_import_equals) {
      // The import-equals binding is the module itself, not its default.
      for (std::size_t i = 0; i < import_equals.size(); ++i) {
        if (import_equals_src[i] != e.src) continue;
        ast::Ident& id = import_equals[i].first;
        // An empty property means the binding is the whole module value, so `x` reads the
        // parameter itself and not one of its members.
        map[{id.sym, id.ctxt}] = {ns, std::nullopt};
        // The getter is built around the local name, and rewrite_import_refs later turns that name
        // into the parameter, because the getters are part of the body it walks.
        if (import_equals[i].second) col.exports.push_back({id.sym, id.span, ident_expr(id)});
      }
      if (interop == ImportInterop::None) continue;
      if (flags & kExportStar) imports.push_back(expr_stmt(std::move(expr)));
      continue;
    }
    // Namespace imports enter here too, as their flags include the default bit. The parameter is
    // reassigned in place: in Quarn mode `import a, { b }` has flags 3 and gives `_x =
    // wildcard(_x)`, so all later reads see the wrapped value. A named-only import needs no
    // statement.
    if (flags & kDefault) {
      if (interop == ImportInterop::Quarn) {
        Vec<Box<Expr>> args;
        args.push_back(std::move(expr));
        expr = helper_call((flags & kNamed) ? helpers::HelperId::InteropRequireWildcard
                                            : helpers::HelperId::InteropRequireDefault,
                           std::move(args), pure_span(ctx.comments, interop));
      } else if (interop == ImportInterop::Node && (flags & kNamespace) == kNamespace) {
        Vec<Box<Expr>> args;
        args.push_back(std::move(expr));
        args.push_back(b::expr_lit(b::lit_bool({.value = true})));
        expr = helper_call(helpers::HelperId::InteropRequireWildcard, std::move(args),
                           pure_span(ctx.comments, interop));
      }
      imports.push_back(assign_stmt(ns, std::move(expr)));
    } else if (flags & kExportStar) {
      imports.push_back(expr_stmt(std::move(expr)));
    }
  }

  // After the sources: their re-exports are exports too.
  if (marker && !exports_es_module_name(col.exports))
    body.push_back(es_module_flag(exports(), unresolved));
  if (!col.exports.empty() && !col.export_assign) {
    sort_exports(col.exports);
    emit_export_getters(body, exports(), col.exports, unresolved);
  }
  // The wrapping statements follow the getters but precede the module's code, which must not read
  // a parameter before interop has been applied to it.
  for (ast::Stmt& s : imports) body.push_back(std::move(s));
  for (ast::Stmt& s : col.body)
    if (!s.is_empty()) body.push_back(std::move(s));
  // The factory's return value stands for the module here, so `export =` becomes a return and has
  // to be the last statement.
  if (col.export_assign) {
    Box<Expr> value = std::move(*col.export_assign);
    body.push_back(b::stmt_return({.arg = std::move(value)}));
  }
  // Takes the whole factory rather than the body, since lowering `import.meta.url` may ask for the
  // module object as a further parameter.
  if (amd && !(c.ignore_dynamic && c.preserve_import_meta)) amd_expressions(f, ctx);
  // The lazy set is empty because the dependencies arrive already loaded as parameters. `body`
  // refers to `f.body`, so the rewrite shows in the returned factory.
  rewrite_import_refs(body, std::move(map), LazySet());
  return f;
}

}  // namespace quarn::transforms::module
