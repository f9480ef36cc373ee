/*
 * Takes an ECMAScript module apart and builds the plain statements that stand for its imports and
 * exports. collect_module_decls splits the items into a body, a list of sources and a list of
 * export bindings. add_interop_helpers may then put helper sources in front of that list, so it
 * has to run before the sources are expanded. expand_specifiers turns a source into entries of the
 * import map and further exports, rewrite_import_refs applies the map to a body, and
 * emit_export_getters writes the exports. Names are compared by symbol and syntax context
 * together, so a local that shadows an import is left alone.
 */
#include "support.h"

#include <algorithm>
#include <cctype>

#include "quarn/common/hygiene.h"
#include "quarn/common/internal_error.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/transforms/base/helpers/inline_helpers.h"
#include "quarn/ecma/utils/alias.h"
#include "quarn/ecma/utils/pat_ids.h"

namespace quarn::transforms::module {

// ---- node shapes ------------------------------------------------------------

ast::Ident private_ident(std::string_view name) {
  // The mark is new on each call, so two idents made from the same text are different bindings. To
  // refer to one again, copy the returned ident instead of calling this twice.
  return b::ident(Atom(name), {.ctxt = SyntaxContext::empty().apply_mark(Mark::make())});
}
ast::Ident global_ident(std::string_view name, Mark unresolved) {
  // With the unresolved mark the name counts as a free one, so it cannot be taken for a local of
  // the same text.
  return b::ident(Atom(name), {.ctxt = SyntaxContext::empty().apply_mark(unresolved)});
}
Box<Expr> ident_expr(ast::Ident id) {
  // The flag belongs to a declared name (`x?: T`); a read of that name must not carry it.
  id.optional = false;
  return Box<Expr>(Expr(std::move(id)));
}
Box<Expr> str_expr(std::string_view value, Span span) {
  return b::expr_lit(b::lit_str(Atom(value), {.span = span}));
}
Box<Expr> num_expr(double v) {
  return b::expr_lit(b::lit_num(v));
}
Box<Expr> member(Box<Expr> obj, std::string_view prop) {
  return b::expr_member(std::move(obj), b::member_prop_ident(Atom(prop)));
}
Box<Expr> member_any(Box<Expr> obj, std::string_view prop, Span span) {
  // `foo` gives `obj.foo`, while `a-b` can only be reached as `obj["a-b"]`.
  if (utils::is_valid_ident_str(prop))
    return b::expr_member(std::move(obj), b::member_prop_ident(Atom(prop)), {.span = span});
  return b::expr_member(std::move(obj), b::member_prop_computed(str_expr(prop)), {.span = span});
}
Box<Expr> call(Box<Expr> callee, Vec<Box<Expr>> args, Span span) {
  Vec<ast::ExprOrSpread> list;
  for (Box<Expr>& a : args) list.push_back(b::expr_or_spread(std::move(a)));
  return b::expr_call(b::callee_expr(std::move(callee)), {.span = span, .args = std::move(list)});
}
ast::Stmt expr_stmt(Box<Expr> e) {
  return b::stmt_expr(std::move(e));
}
ast::Stmt var_stmt(ast::VarDeclKind kind, ast::Ident name, Box<Expr> init, Span span) {
  Vec<ast::VarDeclarator> decls;
  decls.push_back(b::var_declarator(b::pat_ident(std::move(name)), {.init = std::move(init)}));
  return ast::Stmt(
      ast::Decl(Box<ast::VarDecl>(b::var_decl(kind, {.span = span, .decls = std::move(decls)}))));
}
ast::Stmt assign_stmt(ast::Ident target, Box<Expr> value) {
  return expr_stmt(b::expr_assign(
      ast::AssignOp::Assign,
      b::assign_target_simple(b::simple_assign_target_ident(std::move(target))), std::move(value)));
}
// Judges by shape alone: a string statement further down also passes. A caller that wants real
// directives has to scan from the start and stop at the first statement that fails.
bool is_directive(const ast::Stmt& s) {
  const ast::ExprStmt* e = s.get_expr();
  if (e == nullptr) return false;
  const ast::Lit* lit = e->expr->get_lit();
  return lit != nullptr && lit->is_str();
}
bool is_use_strict_directive(const ast::Stmt& s) {
  // is_directive has to be asked first: it proves that neither get_expr nor get_lit is null here.
  return is_directive(s) && s.get_expr()->expr->get_lit()->as_str().value == "use strict";
}

// ---- templates ----------------------------------------------------------------

namespace {

// Turns a parsed template into usable code: `$` expressions give way to the caller's values, and
// the names that remain get the context that makes them the caller's ident, a template local or a
// global.
class Filler final : public ast::VisitMut {
 public:
  // One new mark serves all the locals of a template, so a declaration and its uses still match,
  // while the same names in another expansion or in user code stay distinct.
  Filler(Fill& fill, SyntaxContext globals)
      : fill_(fill), globals_(globals), locals_(SyntaxContext::empty().apply_mark(Mark::make())) {}

  void visit_mut_expr(Expr& n) override {
    if (const ast::Ident* id = n.get_ident(); id != nullptr && id->sym.str().starts_with("$")) {
      for (auto it = fill_.exprs.begin(); it != fill_.exprs.end(); ++it) {
        if (it->first == id->sym.str()) {
          // The value is moved in and its entry erased, so a placeholder can stand in the text
          // once; a second one ends in the error below. The return skips the walk on purpose:
          // inserted code must keep its own contexts and not be marked as template text.
          n = std::move(*it->second);
          fill_.exprs.erase(it);
          return;
        }
      }
      internal_error("template placeholder without a value: " + id->sym.to_string());
    }
    ast::VisitMut::visit_mut_expr(n);
  }
  void visit_mut_ident(ast::Ident& n) override {
    // These entries are copied, not used up, so a name may occur several times and all its places
    // refer to the same binding. They win over locals and globals.
    for (auto& [name, id] : fill_.idents) {
      if (name == n.sym.str()) {
        Span span = n.span;
        n = id;
        // The position from the template is kept if it has one; otherwise the replacement brings
        // its own.
        if (span != Span()) n.span = span;
        return;
      }
    }
    bool local =
        std::find(fill_.locals.begin(), fill_.locals.end(), n.sym.str()) != fill_.locals.end();
    // A name that is not listed as a local is taken for a global such as `Object`. A template that
    // declares a name must therefore list it or map it to an ident.
    n.ctxt = local ? locals_ : globals_;
  }

 private:
  Fill& fill_;
  SyntaxContext globals_;
  SyntaxContext locals_;
};

}  // namespace

Vec<ast::Stmt> tmpl_stmts(std::string_view text, Fill&& fill, Mark unresolved) {
  Vec<ast::Stmt> stmts = helpers::parse_helper_source(text);
  Filler filler(fill, SyntaxContext::empty().apply_mark(unresolved));
  filler.visit_mut_stmts(stmts);
  return stmts;
}

Box<Expr> tmpl_expr(std::string_view text, Fill&& fill, Mark unresolved) {
  // Inside parentheses `function () {}` parses as an expression; at the start of a statement it
  // would be read as a declaration that lacks its name.
  std::string wrapped = "(" + std::string(text) + ");";
  Vec<ast::Stmt> stmts = tmpl_stmts(wrapped, std::move(fill), unresolved);
  Box<Expr> e = ast::take(stmts[0].as_expr().expr);
  // If the parser kept the parentheses as a node, they are dropped again, so the caller gets the
  // bare expression.
  if (ast::ParenExpr* p = e->get_paren()) return ast::take(p->expr);
  return e;
}

// Builds `{ "default": class {} }["default"]`. An anonymous class takes its name from the property
// it is the value of, so its `name` is "default"; assigned straight to a variable it would take
// the name of the variable.
Box<Expr> named_default(Box<Expr> anonymous) {
  Vec<ast::PropOrSpread> props;
  props.push_back(b::prop_or_spread_prop(
      Box<ast::Prop>(b::prop_key_value(b::prop_name_str(Atom("default")), std::move(anonymous)))));
  Expr object = b::expr_object({.props = std::move(props)});
  return Box<Expr>(
      b::expr_member(Box<Expr>(std::move(object)), b::member_prop_computed(str_expr("default"))));
}

// ---- collection ---------------------------------------------------------------

namespace {

// Identifier and string names come out as the same text, so `import { "default" as x }` is treated
// just like `import { default as x }`.
Atom export_name_text(const ast::ModuleExportName& n) {
  if (const ast::Ident* id = n.get_ident()) return id->sym;
  return n.as_str().value;
}

// Goes over the items in source order. Code that runs goes to out.body, while imports and exports
// become records for later steps.
struct Collector {
  Collected out;
  ast::VarDeclKind kind;
  Mark unresolved;
  bool name_functions;

  // Entries are merged by their source text: two imports from "a" share one entry, at the place of
  // the first. The reference points into out.sources and may dangle once another entry is added.
  SourceEntry& source(const ast::Str& src) {
    out.had_module_decl = true;
    for (SourceEntry& e : out.sources)
      if (e.src == src.value) return e;
    out.sources.push_back(SourceEntry{src.value, src.span, 0, false, {}});
    return out.sources.back();
  }

  // The recorded value is a read of the local, not a copy of what it holds. Wrapped in a getter
  // later, it lets importers see assignments made after the export.
  void export_local(Atom name, const ast::Ident& local, Span span) {
    ast::Ident copy = local;
    copy.optional = false;
    out.exports.push_back(ExportBinding{name, span, ident_expr(std::move(copy))});
  }

  void decl_exports(const ast::Decl& d) {
    if (const ast::ClassDecl* c = d.get_class()) {
      export_local(c->ident.sym, c->ident, c->ident.span);
    } else if (const ast::FnDecl* f = d.get_fn()) {
      export_local(f->ident.sym, f->ident, f->ident.span);
    } else if (const Box<ast::VarDecl>* v = d.get_var()) {
      // A pattern exports the names it binds: `export const { a, b: [c] } = o` gives `a` and `c`,
      // but not `b`.
      for (const ast::VarDeclarator& decl : (*v)->decls)
        utils::for_each_pat_binding_ident(
            decl.name, [&](const ast::Ident& id) { export_local(id.sym, id, id.span); });
    } else if (const Box<ast::TsEnumDecl>* e = d.get_ts_enum()) {
      export_local((*e)->id.sym, (*e)->id, (*e)->id.span);
    } else if (const Box<ast::TsModuleDecl>* m = d.get_ts_module()) {
      if (const ast::Ident* id = (*m)->id.get_ident()) export_local(id->sym, *id, id->span);
    }
  }

  void import_decl(ast::ImportDecl& d) {
    // Types are gone at run time, so no source is recorded and nothing gets loaded for them; the
    // file still counts as a module.
    if (d.type_only) {
      out.had_module_decl = true;
      return;
    }
    // Asked for before the specifiers are looked at, so `import "a"` leaves an entry with no
    // flags, and so does `import { type T } from "a"`.
    SourceEntry& e = source(*d.src);
    for (ast::ImportSpecifier& s : d.specifiers) {
      if (ast::ImportNamedSpecifier* n = s.get_named()) {
        if (n->is_type_only) continue;
        Atom imported = n->imported ? export_name_text(*n->imported) : n->local.sym;
        bool is_default = imported == "default";
        // Flags add up over all declarations of a source: `import d, { n } from "a"` ends with
        // kDefault and kNamed, from which add_interop_helpers picks the helper.
        e.flags |= is_default ? kDefault : kNamed;
        e.specifiers.push_back(
            {is_default ? SpecifierRecord::Kind::ImportDefault : SpecifierRecord::Kind::ImportNamed,
             n->local, imported, Atom(), n->span});
      } else if (ast::ImportDefaultSpecifier* def = s.get_default()) {
        e.flags |= kDefault;
        e.specifiers.push_back(
            {SpecifierRecord::Kind::ImportDefault, def->local, Atom("default"), Atom(), def->span});
      } else {
        ast::ImportStarAsSpecifier& ns = s.as_namespace();
        e.flags |= kNamespace;
        e.specifiers.push_back(
            {SpecifierRecord::Kind::ImportNamespace, ns.local, Atom(), Atom(), ns.span});
      }
    }
  }

  void named_export(ast::NamedExport& d) {
    out.had_module_decl = true;
    if (d.type_only) return;
    if (!d.src) {
      for (ast::ExportSpecifier& s : d.specifiers) {
        ast::ExportNamedSpecifier* n = s.get_named();
        if (n == nullptr || n->is_type_only) continue;
        const ast::Ident* orig = n->orig.get_ident();
        // A local binding is always an identifier, so a string here has nothing to refer to.
        if (orig == nullptr) continue;
        Atom name = n->exported ? export_name_text(*n->exported) : orig->sym;
        export_local(name, *orig, n->span);
      }
      return;
    }
    SourceEntry& e = source(**d.src);
    e.has_reexport = true;
    for (ast::ExportSpecifier& s : d.specifiers) {
      if (ast::ExportNamespaceSpecifier* ns = s.get_namespace()) {
        e.flags |= kNamespace;
        e.specifiers.push_back({SpecifierRecord::Kind::ReexportNamespace, std::nullopt, Atom(),
                                export_name_text(ns->name), ns->span});
      } else if (ast::ExportNamedSpecifier* n = s.get_named()) {
        if (n->is_type_only) continue;
        // `export { default as x } from "a"` records "default" as the name to read and `x` as the
        // name to export. No local is bound, hence the nullopt.
        Atom orig = export_name_text(n->orig);
        Atom name = n->exported ? export_name_text(*n->exported) : orig;
        e.flags |= orig == "default" ? kDefault : kNamed;
        e.specifiers.push_back(
            {SpecifierRecord::Kind::ReexportNamed, std::nullopt, orig, name, n->span});
      } else {
        // `export v from "a"` is recorded exactly like `export { default as v } from "a"`.
        ast::ExportDefaultSpecifier& def = s.as_default();
        e.flags |= kDefault;
        e.specifiers.push_back({SpecifierRecord::Kind::ReexportNamed, std::nullopt, Atom("default"),
                                def.exported.sym, def.exported.span});
      }
    }
  }

  // A default export that is neither a function nor a class leaves no code; it just marks the file
  // as a module.
  void default_decl(ast::ExportDefaultDecl& d) {
    out.had_module_decl = true;
    if (ast::FnExpr* f = d.decl.get_fn()) {
      bool anonymous = !f->ident;
      // An anonymous function needs a name to be a declaration. The private ident cannot clash
      // with a `_default` of the user.
      ast::Ident id = f->ident ? *f->ident : private_ident("_default");
      export_local(Atom("default"), id, d.span);
      out.body.push_back(b::stmt_decl(ast::Decl(ast::FnDecl(id, false, ast::take(f->function)))));
      // The declaration stays for its hoisting; natively its name is "default".
      // (An ES5 engine's function names may not be configurable.)
      if (anonymous && name_functions)
        for (ast::Stmt& s :
             tmpl_stmts("Object.defineProperty($f, \"name\", { value: \"default\" });",
                        Fill().with("$f", ident_expr(id)), unresolved))
          out.body.push_back(std::move(s));
    } else if (ast::ClassExpr* c = d.decl.get_class()) {
      // A named class stays a declaration, because the rest of the module may refer to it by that
      // name.
      if (c->ident) {
        ast::Ident id = *c->ident;
        export_local(Atom("default"), id, d.span);
        out.body.push_back(
            b::stmt_decl(ast::Decl(ast::ClassDecl(id, false, ast::take(c->class_)))));
      } else {
        ast::Ident id = private_ident("_default");
        export_local(Atom("default"), id, d.span);
        out.body.push_back(
            var_stmt(kind, id, named_default(Box<Expr>(Expr(std::move(*c)))), d.span));
      }
    }
  }

  void item(ast::ModuleItem& item) {
    ast::ModuleDecl* md = item.get_module_decl();
    if (md == nullptr) {
      out.body.push_back(std::move(item.as_stmt()));
      return;
    }
    if (ast::ImportDecl* d = md->get_import()) {
      out.had_module_decl = true;
      import_decl(*d);
    } else if (ast::ExportDecl* d = md->get_export_decl()) {
      out.had_module_decl = true;
      // The names are read and the start is moved while d->decl still holds the declaration; the
      // last step moves it out.
      decl_exports(d->decl);
      start_at_export(d->decl, d->span.lo);
      out.body.push_back(b::stmt_decl(std::move(d->decl)));
    } else if (ast::NamedExport* d = md->get_export_named()) {
      named_export(*d);
    } else if (ast::ExportDefaultDecl* d = md->get_export_default_decl()) {
      default_decl(*d);
    } else if (ast::ExportDefaultExpr* d = md->get_export_default_expr()) {
      out.had_module_decl = true;
      // The expression is evaluated once and stored, so `export default x` keeps the value of that
      // moment, whereas `export { x as default }` follows later changes to `x`.
      ast::Ident id = private_ident("_default");
      export_local(Atom("default"), id, d->span);
      out.body.push_back(var_stmt(kind, id, ast::take(d->expr), d->span));
    } else if (ast::ExportAll* d = md->get_export_all()) {
      if (d->type_only) {
        out.had_module_decl = true;
        return;
      }
      // No specifier is recorded, as the names are not known here; the flag alone asks for the
      // copying helper.
      source(*d->src).flags |= kExportStar;
    } else if (Box<ast::TsImportEqualsDecl>* d = md->get_ts_import_equals()) {
      out.had_module_decl = true;
      ast::TsImportEqualsDecl& ie = **d;
      if (ie.is_type_only) return;
      // `import x = A.B`: a plain binding (the external form is handled before).
      if (ast::TsEntityName* name = ie.module_ref.get_ts_entity_name()) {
        Box<Expr> value = entity_expr(*name);
        if (ie.is_export) export_local(ie.id.sym, ie.id, ie.span);
        out.body.push_back(var_stmt(ast::VarDeclKind::Var, ie.id, std::move(value), ie.span));
      }
    } else if (ast::TsExportAssignment* d = md->get_ts_export_assignment()) {
      out.had_module_decl = true;
      // The expression leaves the body, so its evaluation depends on where the caller places it.
      out.export_assign = ast::take(d->expr);
    } else {
      out.had_module_decl = true;
    }
  }

  // The declaration stands for the whole export: the comments written before
  // `export` (its JSDoc) stay in front of it.
  static void start_at_export(ast::Decl& d, BytePos lo) {
    // Moves a start backwards only: with `export` at 10 and `class` at 17 the span begins at 10. A
    // dummy span stands for no place in the source and stays as it is.
    auto extend = [&](Span& s) {
      if (!s.is_dummy() && lo.value < s.lo.value) s.lo = lo;
    };
    if (ast::ClassDecl* c = d.get_class()) {
      extend(c->class_->span);
    } else if (ast::FnDecl* f = d.get_fn()) {
      extend(f->function->span);
    } else if (Box<ast::VarDecl>* v = d.get_var()) {
      extend((*v)->span);
    } else if (Box<ast::UsingDecl>* u = d.get_using()) {
      extend((*u)->span);
    }
  }

  // Works from the left: for `A.B.C` the left part becomes `A.B` first, and `.C` is then read from
  // that.
  static Box<Expr> entity_expr(ast::TsEntityName& name) {
    if (ast::Ident* id = name.get_ident()) return ident_expr(*id);
    ast::TsQualifiedName& q = *name.as_ts_qualified_name();
    return member(entity_expr(q.left), q.right.sym.str());
  }
};

}  // namespace

// The items are used up. The kind is that of the `_default` variables made for default expressions
// and anonymous classes; name_functions asks for the extra statement that names an anonymous
// default function.
Collected collect_module_decls(Vec<ast::ModuleItem> items, ast::VarDeclKind kind, Mark unresolved,
                               bool name_functions) {
  Collector c{{}, kind, unresolved, name_functions};
  for (ast::ModuleItem& item : items) c.item(item);
  return std::move(c.out);
}

// Derives a readable name: "./lib/foo-bar.js" is cut to "foo-bar", then becomes "_fooBar". An
// empty last part gives "_". Names are not unique, since "a/x" and "b/x" both give "_x", so the
// caller has to keep them apart by other means.
std::string source_local_name(std::string_view src) {
  std::string_view last = src;
  if (auto slash = last.rfind('/'); slash != std::string_view::npos) last = last.substr(slash + 1);
  for (std::string_view ext : {".mjs", ".js"}) {
    // The size test keeps a last part that is nothing but the extension: ".js" gives "_js". One
    // extension at most is cut.
    if (last.size() > ext.size() && last.ends_with(ext)) {
      last.remove_suffix(ext.size());
      break;
    }
  }
  std::string out;
  bool upper = false;
  for (char ch : last) {
    // The cast is needed because std::isalnum is undefined for negative values, which bytes
    // outside ASCII have where char is signed.
    bool ok = std::isalnum(static_cast<unsigned char>(ch)) || ch == '_' || ch == '$';
    if (!ok) {
      // Separators before the first kept character do not raise it: "@foo" gives "_foo", not
      // "_Foo".
      upper = !out.empty();
      continue;
    }
    out.push_back(upper ? static_cast<char>(std::toupper(static_cast<unsigned char>(ch))) : ch);
    upper = false;
  }
  // The underscore also makes a name that starts with a digit valid: "3d" becomes "_3d".
  if (out.empty() || out[0] != '_') out.insert(out.begin(), '_');
  return out;
}

// Returns whether anything reads `ns`. It is false for an entry without specifiers, such as
// `import "a"` or a lone `export * from "a"`. Imports go into the map, re-exports into the export
// list.
bool expand_specifiers(const SourceEntry& entry, const ast::Ident& ns, bool default_unwrapped,
                       ImportBindingMap& map, std::vector<ExportBinding>& exports) {
  bool used = false;
  for (const SpecifierRecord& s : entry.specifiers) {
    using K = SpecifierRecord::Kind;
    switch (s.kind) {
      case K::ImportNamed:
        map[{s.local->sym, s.local->ctxt}] = {ns, s.imported};
        break;
      case K::ImportDefault:
        // When unwrapped, `ns` itself is the default value, so `x` becomes `_a`; otherwise it
        // becomes `_a.default`.
        map[{s.local->sym, s.local->ctxt}] =
            default_unwrapped ? ImportTarget{ns, std::nullopt} : ImportTarget{ns, Atom("default")};
        break;
      case K::ImportNamespace:
        map[{s.local->sym, s.local->ctxt}] = {ns, std::nullopt};
        break;
      case K::ReexportNamed: {
        // A re-export binds no local, so it has no place in the map; its read of the source is
        // built right here.
        ast::Ident read = ns;
        Box<Expr> value = s.imported == "default" && default_unwrapped
                              ? ident_expr(read)
                              : member_any(ident_expr(read), s.imported.str());
        exports.push_back({s.exported, s.span, std::move(value)});
        break;
      }
      case K::ReexportNamespace:
        exports.push_back({s.exported, s.span, ident_expr(ns)});
        break;
    }
    used = true;
  }
  return used;
}

// ---- top-level this -------------------------------------------------------------

namespace {

// `this` at the top of a module is undefined, but would be something else once the code runs as a
// script or in a wrapper function. Arrow functions are not stopped at, since they take `this` from
// around them.
class TopLevelThis final : public ast::VisitMut {
 public:
  void visit_mut_expr(Expr& n) override {
    if (const ast::ThisExpr* t = n.get_this()) {
      Span span = t->span;
      // `void 0` gives undefined even where a local variable is called `undefined`.
      n = b::expr_unary(ast::UnaryOp::Void, num_expr(0), {.span = span});
      return;
    }
    ast::VisitMut::visit_mut_expr(n);
  }
  void visit_mut_function(ast::Function&) override {}
  // Accessors of object literals have their own `this`.
  void visit_mut_getter_prop(ast::GetterProp& n) override { visit_mut_prop_name(n.key); }
  void visit_mut_setter_prop(ast::SetterProp& n) override { visit_mut_prop_name(n.key); }
  // In `class A extends f(this) { [this.k]() {} }` both uses belong to the code around the class
  // and are rewritten. Method bodies, field initialisers and static blocks have a `this` of their
  // own and are left out.
  void visit_mut_class(ast::Class& n) override {
    visit_mut_decorators(n.decorators);
    if (n.super_class) visit_mut_expr(**n.super_class);
    for (ast::ClassMember& m : n.body) {
      ast::PropName* key = nullptr;
      if (ast::ClassMethod* cm = m.get_method()) key = &cm->key;
      if (ast::ClassProp* cp = m.get_class_prop()) key = &cp->key;
      if (key != nullptr)
        if (ast::ComputedPropName* c = key->get_computed()) visit_mut_expr(*c->expr);
    }
  }
};

}  // namespace

void replace_top_level_this(Vec<ast::Stmt>& body) {
  TopLevelThis pass;
  pass.visit_mut_stmts(body);
}

void replace_top_level_this_items(Vec<ast::ModuleItem>& items) {
  TopLevelThis pass;
  pass.visit_mut_module_items(items);
}

// ---- live references --------------------------------------------------------------

namespace {

// Replaces reads of imported names by reads through the source's variable, done anew at each use,
// so a change in the exporting module is seen.
class ImportRefs final : public ast::VisitMut {
 public:
  ImportRefs(ImportBindingMap map, LazySet lazy, std::optional<SyntaxContext> helper_ctxt)
      : map_(std::move(map)), lazy_(std::move(lazy)), helper_ctxt_(helper_ctxt) {}

  // For `foo` from `_a` this gives `_a.foo`, for a lazy source `_a().foo`, and for a namespace
  // import just `_a`. The result takes the position of the use, not that of the import. Nothing is
  // returned for a name that is not imported.
  std::optional<Box<Expr>> lookup(const ast::Ident& id) {
    auto it = map_.find(ImportKey{id.sym, id.ctxt});
    if (it == map_.end()) return std::nullopt;
    ast::Ident ns = it->second.ns;
    ns.span = id.span;
    bool lazy = lazy_.contains(ImportKey{ns.sym, ns.ctxt});
    Box<Expr> base = lazy ? call(ident_expr(ns), {}) : ident_expr(ns);
    if (!it->second.prop) return base;
    return member_any(std::move(base), it->second.prop->str(), id.span);
  }

  // Tells whether a call needs the `(0, ns.f)` form: a plain `ns.f()` would pass `ns` as `this`. A
  // binding without a property is no member read and needs none. Helpers are called directly,
  // though visit_mut_expr still rewrites their names.
  bool is_import_binding(const ast::Ident& id) const {
    if (helper_ctxt_ && id.ctxt == *helper_ctxt_) return false;
    auto it = map_.find(ImportKey{id.sym, id.ctxt});
    return it != map_.end() && it->second.prop.has_value();
  }

  // Rewrites a callee or tag; a member read gets the `(0, ns.f)` form.
  void callee(Box<Expr>& e) {
    const ast::Ident* id = e->get_ident();
    if (id != nullptr && is_import_binding(*id)) {
      std::optional<Box<Expr>> r = lookup(*id);
      Vec<Box<Expr>> exprs;
      exprs.push_back(num_expr(0));
      // The lookup cannot fail here, because is_import_binding has just found the same key.
      exprs.push_back(std::move(*r));
      e = b::expr_seq({.exprs = std::move(exprs)});
      return;
    }
    visit_mut_expr(*e);
  }

  void visit_mut_expr(Expr& n) override {
    if (const ast::Ident* id = n.get_ident()) {
      if (std::optional<Box<Expr>> r = lookup(*id)) n = std::move(**r);
      return;
    }
    if (ast::CallExpr* c = n.get_call()) {
      // `super(...)` and `import(...)` have no callee expression, so just their arguments are
      // visited.
      if (Box<Expr>* e = c->callee.get_expr()) callee(*e);
      visit_mut_expr_or_spreads(c->args);
      return;
    }
    if (ast::TaggedTpl* t = n.get_tagged_tpl()) {
      callee(t->tag);
      visit_mut_tpl(*t->tpl);
      return;
    }
    ast::VisitMut::visit_mut_expr(n);
  }

  void visit_mut_prop_or_spread(ast::PropOrSpread& n) override {
    if (Box<ast::Prop>* p = n.get_prop()) {
      // `{ a }` has to become `{ a: _m.a }`: the short form cannot hold a member read, and the key
      // must keep its old name.
      if (ast::Ident* id = (*p)->get_shorthand()) {
        if (std::optional<Box<Expr>> r = lookup(*id)) {
          *p = Box<ast::Prop>::make(
              b::prop_key_value(b::prop_name_ident(id->sym, {.span = id->span}), std::move(*r)));
        }
        return;
      }
    }
    ast::VisitMut::visit_mut_prop_or_spread(n);
  }

  // Types hold no references to rewrite.
  void visit_mut_ts_type(ast::TsType&) override {}

 private:
  ImportBindingMap map_;
  LazySet lazy_;
  std::optional<SyntaxContext> helper_ctxt_;
};

}  // namespace

// Works on the given statements alone: an export getter that returns an imported name is rewritten
// only if it is already in the body.
void rewrite_import_refs(Vec<ast::Stmt>& body, ImportBindingMap map, LazySet lazy) {
  std::optional<SyntaxContext> helper_ctxt;
  // Without a helper record in scope there is no helper context, and is_import_binding then makes
  // no exception.
  if (helpers::HELPERS.is_set()) helper_ctxt = helpers::HELPERS.get().context();
  ImportRefs pass(std::move(map), std::move(lazy), helper_ctxt);
  pass.visit_mut_stmts(body);
}

// ---- exports ------------------------------------------------------------------------

bool exports_es_module_name(const std::vector<ExportBinding>& exports) {
  // Lets a caller avoid a clash with es_module_flag: that property is not configurable, so
  // defining it again with a getter throws.
  for (const ExportBinding& e : exports)
    if (e.name == "__esModule") return true;
  return false;
}

// defineProperty leaves the flag not enumerable, so it does not show up when the exports are
// looped over.
ast::Stmt es_module_flag(ast::Ident exports, Mark unresolved) {
  Vec<ast::Stmt> s = tmpl_stmts("Object.defineProperty($e, \"__esModule\", { value: true });",
                                Fill().with("$e", ident_expr(std::move(exports))), unresolved);
  return std::move(s[0]);
}

void sort_exports(std::vector<ExportBinding>& list) {
  // Compares bytes, so `Z` comes before `a`; equal names keep their source order.
  std::stable_sort(list.begin(), list.end(), [](const ExportBinding& a, const ExportBinding& b) {
    return a.name.str() < b.name.str();
  });
}

namespace {

ast::PropName export_prop_name(Atom name) {
  if (utils::is_valid_ident_str(name.str())) return b::prop_name_ident(name);
  return b::prop_name_str(name);
}

// A getter's value is a copy of the exported name: with the name's position
// it would take the comments written before the declaration (its JSDoc, the
// pure annotation of its initialiser).
class DropSpans final : public ast::VisitMut {
 public:
  void visit_mut_span(Span& s) override { s = Span(); }
};

}  // namespace

// Moves the values out of the list, so a list can be emitted once. Nothing is written for an empty
// one.
void emit_export_getters(Vec<ast::Stmt>& out, ast::Ident exports, std::vector<ExportBinding>& list,
                         Mark unresolved) {
  if (list.empty()) return;
  // The value is read when the getter is called, not when it is defined, so the getters may stand
  // before the declarations they return.
  auto getter = [&](Box<Expr> value) {
    DropSpans().visit_mut_expr(*value);
    return tmpl_expr("function () { return $v; }", Fill().with("$v", std::move(value)), unresolved);
  };
  // For a single export a direct defineProperty is enough; the loop function pays off from two on.
  if (list.size() == 1) {
    ExportBinding& e = list[0];
    Vec<ast::Stmt> s = tmpl_stmts("Object.defineProperty($e, $n, { enumerable: true, get: $g });",
                                  Fill()
                                      .with("$e", ident_expr(exports))
                                      .with("$n", str_expr(e.name.str()))
                                      .with("$g", getter(std::move(e.value))),
                                  unresolved);
    out.push_back(std::move(s[0]));
    return;
  }
  ast::Ident fn = private_ident("_export");
  Fill f;
  // Left off this list, the parameters and the loop variable would be marked as globals. A shared
  // `var name` is fine in the loop, as `all[name]` is read at once and not inside a closure.
  f.locals = {"target", "all", "name"};
  // Ties the declared function to the same private ident that the call below uses.
  f.as("_export", fn);
  Vec<ast::Stmt> decl = tmpl_stmts(
      "function _export(target, all) { for (var name in all) Object.defineProperty(target, name, "
      "{ enumerable: true, get: all[name] }); }",
      std::move(f), unresolved);
  out.push_back(std::move(decl[0]));
  Vec<ast::PropOrSpread> props;
  for (ExportBinding& e : list) {
    props.push_back(b::prop_or_spread_prop(Box<ast::Prop>::make(
        b::prop_key_value(export_prop_name(e.name), getter(std::move(e.value))))));
  }
  out.push_back(expr_stmt(call(ident_expr(fn), [&] {
    Vec<Box<Expr>> args;
    args.push_back(ident_expr(exports));
    args.push_back(b::expr_object({.props = std::move(props)}));
    return args;
  }())));
}

// A call given this span carries the pure annotation, so a minifier may drop it when its result is
// unused. Without a comment store or without interop a plain empty span is returned.
Span pure_span(Comments* comments, ImportInterop interop) {
  if (comments == nullptr || interop == ImportInterop::None) return Span();
  Span s = dummy_with_cmt();
  comments->add_pure_comment(s.lo);
  return s;
}

// ---- interop helpers ------------------------------------------------------------------

namespace {

class DynamicImportFinder final : public ast::Visit {
 public:
  bool found = false;
  void visit_call_expr(const ast::CallExpr& n) override {
    if (n.callee.get_import() != nullptr) found = true;
    // Goes on into the callee and the arguments, where another `import()` may be nested.
    ast::Visit::visit_call_expr(n);
  }
};

}  // namespace

bool has_dynamic_import(const Vec<ast::Stmt>& body) {
  DynamicImportFinder f;
  f.visit_stmts(body);
  return f.found;
}

void add_interop_helpers(Collected& c, ImportInterop interop, bool dynamic_imports) {
  using helpers::HelperId;
  std::vector<HelperId> wanted;
  for (const SourceEntry& e : c.sources) {
    uint8_t flags = e.flags;
    // Stands before the interop test because `export *` needs its helper under any setting.
    if (flags & kExportStar) wanted.push_back(HelperId::ExportStar);
    if (interop == ImportInterop::None) continue;
    // A default alone needs just the small helper; `import d, { n }` needs the wildcard one, as
    // both the default and the names are read from one object.
    if (interop == ImportInterop::Quarn && (flags & kDefault))
      wanted.push_back((flags & kNamed) ? HelperId::InteropRequireWildcard
                                        : HelperId::InteropRequireDefault);
    // Asks for every bit of kNamespace, so an entry that has just some of them does not count.
    if (interop == ImportInterop::Node && (flags & kNamespace) == kNamespace)
      wanted.push_back(HelperId::InteropRequireWildcard);
  }
  if (dynamic_imports && interop != ImportInterop::None)
    wanted.push_back(HelperId::InteropRequireWildcard);
  // The helper record is not touched before this point, so a module that wants no helper can do
  // without one.
  if (wanted.empty()) return;

  helpers::Helpers& record = helpers::HELPERS.get();
  // Comparing the used helpers before and after the requests finds the new ones, including any
  // that a request brings along. Those in use before are skipped below and so not added a second
  // time.
  helpers::HelperFlags before;
  {
    helpers::Helpers::Reader r = record.read();
    before = r.used();
  }
  for (HelperId id : wanted) record.request(id);
  helpers::HelperFlags after;
  {
    helpers::Helpers::Reader r = record.read();
    after = r.used();
  }
  SyntaxContext ctxt = record.context();
  std::vector<SourceEntry> added;
  Vec<ast::Stmt> inline_copies;
  ast::Arena& arena = ast::current_arena();
  for (std::size_t i = 0; i < helpers::kHelperCount; ++i) {
    if (!after[i] || before[i]) continue;
    const helpers::HelperInfo& info = helpers::helper_table()[i];
    // External helpers are added as if the module had `import { _ as name } from` their path. The
    // local carries the helper context, by which ImportRefs knows not to wrap its calls.
    if (record.external()) {
      SourceEntry e{Atom(info.module_path), Span(), kNamed, false, {}};
      e.specifiers.push_back({SpecifierRecord::Kind::ImportNamed,
                              b::ident(Atom(info.ident), {.ctxt = ctxt}), Atom("_"), Atom(),
                              Span()});
      added.push_back(std::move(e));
    } else {
      for (const ast::Stmt& stmt : helpers::helper_statements(static_cast<HelperId>(i))) {
        // The marker changes the statement in place, so it works on a copy and leaves the helper's
        // own statements as they were.
        ast::Stmt copy = ast::clone(stmt, arena);
        helpers::HelperMarker marker(ctxt, SyntaxContext::empty().apply_mark(Mark::make()));
        marker.visit_mut_stmt(copy);
        inline_copies.push_back(std::move(copy));
      }
    }
  }
  if (!added.empty())
    c.sources.insert(c.sources.begin(), std::make_move_iterator(added.begin()),
                     std::make_move_iterator(added.end()));
  if (!inline_copies.empty()) {
    // After the directives, like the chain's own injection.
    Vec<ast::Stmt> body;
    std::size_t i = 0;
    // A directive has effect only before the first other statement, so copies put ahead of "use
    // strict" would turn it off. The index runs on, and the last loop moves what is left.
    for (; i < c.body.size() && is_directive(c.body[i]); ++i) body.push_back(std::move(c.body[i]));
    for (ast::Stmt& s : inline_copies) body.push_back(std::move(s));
    for (; i < c.body.size(); ++i) body.push_back(std::move(c.body[i]));
    c.body = std::move(body);
  }
}

}  // namespace quarn::transforms::module
