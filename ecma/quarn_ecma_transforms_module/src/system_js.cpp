// SystemJS output: the module becomes one `System.register(deps, declare)`
// call. Imports are assigned by the setters, top-level declarations are
// hoisted into the declaration function, and every change of an exported
// binding is published through `_export`.

#include "quarn/ecma/transforms/module/system_js.h"

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "quarn/ecma/utils/pat_ids.h"
#include "support.h"

namespace quarn::transforms::module {

namespace {

Vec<Box<Expr>> one(Box<Expr> e) {
  Vec<Box<Expr>> v;
  v.push_back(std::move(e));
  return v;
}

// Elements of an array literal are optional because the syntax allows holes, as in `[a, , b]`.
// Here none is left empty, so positions in the list are kept.
Vec<ast::Option<ast::ExprOrSpread>> to_elems(Vec<ast::ExprOrSpread> list) {
  Vec<ast::Option<ast::ExprOrSpread>> out;
  for (ast::ExprOrSpread& e : list) out.push_back(ast::Option<ast::ExprOrSpread>(std::move(e)));
  return out;
}

// The identifiers a destructuring assignment writes, in source order.
template <class F>
void for_each_assign_pat_ident(ast::AssignTargetPat& pat, F&& f) {
  // The names reported are the ones written, not the property keys: `{ a: b, c = 1, ...d }` gives
  // b, c, d. A hole in an array pattern is passed over.
  if (ast::ArrayPat* a = pat.get_array()) {
    for (auto& elem : a->elems)
      if (elem) utils::for_each_pat_binding_ident(*elem, f);
  } else if (ast::ObjectPat* o = pat.get_object()) {
    for (auto& prop : o->props) {
      if (prop.is_key_value())
        utils::for_each_pat_binding_ident(*prop.as_key_value().value, f);
      else if (prop.is_assign())
        f(prop.as_assign().key.id);
      else
        utils::for_each_pat_binding_ident(*prop.as_rest().arg, f);
    }
  }
}

// `void 0` is used rather than `undefined` because that name can be shadowed by a local binding.
Box<Expr> void0() {
  return b::expr_unary(ast::UnaryOp::Void, num_expr(0));
}

// An export name is an identifier or a string, as in `export { x as "a-b" }`; both give the bare
// text, without quotes.
Atom name_text(const ast::ModuleExportName& n) {
  if (const ast::Ident* id = n.get_ident()) return id->sym;
  return n.as_str().value;
}

// `alias.name`, or `alias["name"]` for a string export name.
Box<Expr> member_of(const ast::Ident& alias, const ast::ModuleExportName& n) {
  if (const ast::Ident* id = n.get_ident())
    return b::expr_member(ident_expr(alias), b::member_prop_ident(id->sym, {.span = id->span}));
  return b::expr_member(ident_expr(alias),
                        b::member_prop_computed(str_expr(n.as_str().value.str())));
}

Box<Expr> export_name_expr(const ast::ModuleExportName& n) {
  if (const ast::Ident* id = n.get_ident()) {
    ast::Ident copy = *id;
    return ident_expr(copy);
  }
  return str_expr(n.as_str().value.str());
}

// One dependency. `alias` becomes the parameter of its setter function and `setters` holds the
// assignments to imported locals. `names` and `values` are parallel: values[i] is re-exported as
// names[i], so the two must be pushed together.
struct Entry {
  Atom src;
  ast::Ident alias;
  Vec<ast::Stmt> setters;
  std::vector<Atom> names;
  Vec<Box<Expr>> values;
  bool reexports_all = false;
};

// The work runs in a fixed order. `item` first sorts the module's items into functions, execute
// statements, setters and export records. The visitor then rewrites the sorted statements,
// wrapping writes to exported bindings in `_export` calls. Last, `module` assembles the
// `System.register` call. An instance handles one module, because its lists are moved out during
// assembly.
class SystemJs final : public ast::VisitMut {
 public:
  explicit SystemJs(SystemJsPassConfig config)
      : config_(std::move(config)),
        export_fn_(private_ident("_export")),
        context_(private_ident("_context")) {}

  void module(ast::Module& m);
  void script(ast::Script& s) { visit_mut_stmts(s.body); }

  // ---- statement and expression rewriting ----

  void visit_mut_expr(Expr& n) override {
    // Children go first, so `a = b = 1` has its inner assignment published before the outer one is
    // looked at. The order also ends the recursion: if an assignment were wrapped before its
    // children were visited, the visitor would meet the same assignment inside the new call and
    // wrap it again without end.
    ast::VisitMut::visit_mut_expr(n);
    if (ast::Ident* id = n.get_ident()) {
      if (std::optional<Box<Expr>> r = module_name(*id)) n = std::move(**r);
    } else if (ast::AssignExpr* a = n.get_assign()) {
      publish_assignment(n, *a);
    } else if (ast::UpdateExpr* u = n.get_update()) {
      publish_update(n, *u);
    } else if (ast::MetaPropExpr* mp = n.get_meta_prop()) {
      // `new.target` is a meta property too and must stay as it is. `import.meta` becomes
      // `_context.meta`.
      if (mp->kind == ast::MetaPropKind::ImportMeta) {
        Span span = mp->span;
        n = b::expr_member(ident_expr(context_), b::member_prop_ident(Atom("meta")),
                           {.span = span});
      }
    } else if (n.get_await() != nullptr) {
      if (async_depth_ == 0) top_level_await_ = true;
    }
  }

  void visit_mut_call_expr(ast::CallExpr& c) override {
    // Arguments are rewritten before the callee, so nested calls such as `import(import("a"))` are
    // both handled. The argument list itself is kept: `import("x")` becomes
    // `_context.import("x")`.
    ast::VisitMut::visit_mut_call_expr(c);
    if (c.callee.get_import() != nullptr)
      c.callee = b::callee_expr(
          b::expr_member(ident_expr(context_), b::member_prop_ident(Atom("import"))));
  }

  // A top-level `for await` needs an async execute function as much as an
  // `await` does (the loop is a syntax error anywhere else).
  void visit_mut_for_of_stmt(ast::ForOfStmt& f) override {
    if (f.is_await && async_depth_ == 0) top_level_await_ = true;
    ast::VisitMut::visit_mut_for_of_stmt(f);
  }

  void visit_mut_fn_decl(ast::FnDecl& f) override {
    bool is_async = f.function->is_async;
    if (is_async) ++async_depth_;
    ast::VisitMut::visit_mut_fn_decl(f);
    if (is_async) --async_depth_;
  }

  // A shorthand property holds a bare identifier, not an expression, so its value has to be
  // replaced here. The key keeps the source name: `{ __moduleName }` becomes `{ __moduleName:
  // _context.id }`. Other shorthands are written out too, `{ a }` as `{ a: a }`.
  void visit_mut_prop_or_spread(ast::PropOrSpread& n) override {
    if (Box<ast::Prop>* p = n.get_prop()) {
      if (ast::Ident* id = (*p)->get_shorthand()) {
        std::optional<Box<Expr>> value = module_name(*id);
        if (!value) value = ident_expr(*id);
        *p = Box<ast::Prop>::make(
            b::prop_key_value(b::prop_name_ident(id->sym, {.span = id->span}), std::move(*value)));
        return;
      }
    }
    ast::VisitMut::visit_mut_prop_or_spread(n);
  }

  // The empty body stops the walk at types, so nothing inside them is rewritten.
  void visit_mut_ts_type(ast::TsType&) override {}

 private:
  std::optional<Box<Expr>> module_name(const ast::Ident& id) {
    // The mark test limits this to a free `__moduleName`. One the module declares itself has
    // another context and is left alone.
    if (id.sym != "__moduleName" || id.ctxt.outer() != config_.unresolved_mark) return std::nullopt;
    return b::expr_member(ident_expr(context_), b::member_prop_ident(Atom("id")));
  }

  // Gives null when the binding is not exported. The key includes the syntax context, so an inner
  // variable that shares an exported name's text is not published. The pointer goes into `table_`,
  // so it must not be held across an insertion.
  const std::vector<Atom>* exports_of(const ast::Ident& id) const {
    auto it = table_.find(ImportKey{id.sym, id.ctxt});
    return it == table_.end() ? nullptr : &it->second;
  }

  // Builds `_export("name", value)`. SystemJS returns the value from this call, which is what lets
  // calls be nested and stand in for the expression they wrap.
  Box<Expr> export_call(Atom name, Box<Expr> value, Span span = {}) {
    Vec<Box<Expr>> args;
    args.push_back(str_expr(name.str()));
    args.push_back(std::move(value));
    return call(ident_expr(export_fn_), std::move(args), span);
  }

  void publish_assignment(Expr& n, ast::AssignExpr& a) {
    if (ast::SimpleAssignTarget* s = a.left.get_simple()) {
      ast::BindingIdent* bi = s->get_ident();
      // Writes to members, such as `o.x = 1`, change no binding and need no publication.
      if (bi == nullptr) return;
      const std::vector<Atom>* names = exports_of(bi->id);
      if (names == nullptr) return;
      Box<Expr> e = Box<Expr>(std::move(n));
      // With two exported names the calls nest: `x = 1` exported as a and b becomes `_export("b",
      // _export("a", x = 1))`. The assignment runs once and its value passes through both calls.
      for (Atom name : *names) e = export_call(name, std::move(e));
      n = std::move(*e);
      return;
    }
    ast::AssignTargetPat* pat = a.left.get_pat();
    if (pat == nullptr) return;
    // The identifiers are copied out because the pattern is moved into the sequence below, before
    // its names are looked up.
    std::vector<ast::Ident> bound;
    for_each_assign_pat_ident(*pat, [&](const ast::Ident& id) { bound.push_back(id); });
    Vec<Box<Expr>> seq;
    seq.push_back(Box<Expr>(std::move(n)));
    // A pattern writes several bindings at once, so each exported one is read back after the
    // assignment: `[a, b] = v` becomes `[a, b] = v, _export("a", a), _export("b", b)`. Identifiers
    // that are not exported add nothing.
    for (const ast::Ident& id : bound) {
      const std::vector<Atom>* names = exports_of(id);
      if (names == nullptr) continue;
      for (Atom name : *names) {
        ast::Ident ref = b::ident(id.sym, {.ctxt = id.ctxt});
        seq.push_back(export_call(name, ident_expr(ref)));
      }
    }
    n = b::expr_seq({.exprs = std::move(seq)});
  }

  // Postfix and prefix updates publish the value the binding is about to
  // hold; the update itself stays the value of the expression.
  void publish_update(Expr& n, ast::UpdateExpr& u) {
    const ast::Ident* id = u.arg->get_ident();
    if (id == nullptr) return;
    const std::vector<Atom>* names = exports_of(*id);
    if (names == nullptr) return;
    // A prefix update already yields the new value, so it can be wrapped directly: `++x` becomes
    // `_export("x", ++x)`.
    if (u.prefix) {
      Box<Expr> e = Box<Expr>(std::move(n));
      for (Atom name : *names) e = export_call(name, std::move(e));
      n = std::move(*e);
      return;
    }
    ast::Ident ref = *id;
    // The unary plus repeats the number conversion that `++` does. With x = "5", `+x + 1`
    // publishes 6, where `x + 1` would give "51". The whole becomes `_export("x", +x + 1), x++`,
    // which publishes 6 and still yields 5.
    Box<Expr> value =
        b::expr_bin(u.op == ast::UpdateOp::PlusPlus ? ast::BinaryOp::Add : ast::BinaryOp::Sub,
                    b::expr_unary(ast::UnaryOp::Plus, ident_expr(ref)), num_expr(1));
    for (Atom name : *names) value = export_call(name, std::move(value));
    Vec<Box<Expr>> seq;
    seq.push_back(std::move(value));
    seq.push_back(Box<Expr>(std::move(n)));
    n = b::expr_seq({.exprs = std::move(seq)});
  }

  // ---- the module step ----

  void hoist(const ast::Ident& id) {
    // The copy carries the name and context but not the source span. A name may be hoisted twice,
    // as from `var a; var a;`, because a repeated `var` declarator is legal.
    ast::Ident copy = b::ident(id.sym, {.ctxt = id.ctxt});
    hoisted_.push_back(copy);
  }
  // One binding can have several export names, and each call appends one. These are the names
  // published when the binding is written.
  void add_export(const ast::Ident& id, Atom name) {
    table_[ImportKey{id.sym, id.ctxt}].push_back(name);
  }
  // Records a publication made in the declaration function, before any module body runs. The two
  // lists are parallel and must grow together.
  void module_export(Atom name, Box<Expr> value) {
    mod_names_.push_back(name);
    mod_values_.push_back(std::move(value));
  }

  // Declarations that name the same source share one entry, hence one dependency and one setter.
  // Entries stay in order of first appearance. The reference goes into a vector, so a later call
  // that adds a source can invalidate it.
  Entry& entry(Atom src) {
    for (Entry& e : entries_)
      if (e.src == src) return e;
    entries_.push_back(Entry{src, private_ident(source_local_name(src.str())), {}, {}, {}, false});
    return entries_.back();
  }

  Atom resolved(const ast::Str& src) const {
    return config_.source_resolver.is_none() ? src.value
                                             : config_.source_resolver.resolve(src.value);
  }

  // The declared names of a binding pattern, published as undefined when
  // the declarator has no initialiser.
  void hoist_pattern(const ast::Pat& pat, bool publish_undefined) {
    utils::for_each_pat_binding_ident(pat, [&](const ast::Ident& id) {
      if (publish_undefined)
        if (const std::vector<Atom>* names = exports_of(id))
          for (Atom name : *names) module_export(name, void0());
      hoist(id);
    });
  }

  // Turns a declaration into assignments: `var a = 1, b, c = 2` gives `a = 1, c = 2`, with all
  // three names hoisted. Gives nothing when no declarator has an initialiser, and the caller must
  // then drop the statement.
  std::optional<Box<Expr>> hoist_var_decl(ast::VarDecl& decl) {
    Vec<Box<Expr>> assigns;
    for (ast::VarDeclarator& d : decl.decls) {
      // The names are collected first because the pattern is moved into an assignment target
      // further down.
      hoist_pattern(d.name, !d.init);
      if (!d.init) continue;
      Result<ast::AssignTarget, ast::Pat> target = ast::assign_target_from_pat(std::move(d.name));
      QUARN_ASSERT(target.is_ok());
      assigns.push_back(
          b::expr_assign(ast::AssignOp::Assign, std::move(target).value(), ast::take(*d.init)));
    }
    if (assigns.empty()) return std::nullopt;
    return b::expr_seq({.exprs = std::move(assigns)});
  }

  void hoist_for_head(ast::ForHead& head) {
    Box<ast::VarDecl>* v = head.get_var_decl();
    // `let` and `const` heads stay declarations, since they make a fresh binding for each
    // iteration and are not visible outside the loop.
    if (v == nullptr || (*v)->kind != ast::VarDeclKind::Var || (*v)->decls.empty()) return;
    ast::VarDeclarator& d = (*v)->decls[0];
    hoist_pattern(d.name, !d.init);
    Box<ast::Pat> pat = Box<ast::Pat>(std::move(d.name));
    // The loop now assigns the hoisted variable: `for (var k in o)` becomes `for (k in o)`.
    head = b::for_head_pat(std::move(pat));
  }

  void hoist_stmt(ast::Stmt& s) {
    if (ast::ForStmt* f = s.get_for()) {
      if (f->init)
        if (Box<ast::VarDecl>* v = f->init->get_var_decl();
            v && (*v)->kind == ast::VarDeclKind::Var) {
          std::optional<Box<Expr>> e = hoist_var_decl(**v);
          // A head such as `for (var i; ...)` has nothing left to assign, so its init part is
          // removed. `for (var i = 0; ...)` keeps `i = 0` there.
          if (e)
            f->init = b::var_decl_or_expr_expr(std::move(*e));
          else
            f->init.reset();
        }
      return;
    }
    if (ast::ForInStmt* f = s.get_for_in()) return hoist_for_head(f->left);
    if (ast::ForOfStmt* f = s.get_for_of()) return hoist_for_head(f->left);
    // At top level `let` and `const` are treated like `var`. Functions are placed in the
    // declaration function, outside `execute`, and could not see variables declared inside it.
    if (ast::Decl* d = s.get_decl())
      if (Box<ast::VarDecl>* v = d->get_var()) {
        std::optional<Box<Expr>> e = hoist_var_decl(**v);
        s = e ? expr_stmt(std::move(*e)) : b::stmt_empty();
      }
  }

  // One name gives `_export("a", v)`; several give a single `_export({ a: v, b: w })`; none gives
  // no statement. Keys that are not valid identifiers are written as strings, so `a-b` becomes
  // `"a-b"`.
  Vec<ast::Stmt> export_statements(std::vector<Atom> names, Vec<Box<Expr>> values) {
    Vec<ast::Stmt> out;
    if (names.empty()) return out;
    if (names.size() == 1) {
      out.push_back(expr_stmt(export_call(names[0], std::move(values[0]))));
      return out;
    }
    Vec<ast::PropOrSpread> props;
    for (size_t i = 0; i < names.size() && i < values.size(); ++i) {
      ast::PropName key = !ast::verify_ident_symbol(names[i].str()) ? b::prop_name_ident(names[i])
                                                                    : b::prop_name_str(names[i]);
      props.push_back(b::prop_or_spread_prop(
          Box<ast::Prop>::make(b::prop_key_value(std::move(key), std::move(values[i])))));
    }
    out.push_back(
        expr_stmt(call(ident_expr(export_fn_), one(b::expr_object({.props = std::move(props)})))));
    return out;
  }

  // Builds the setter's statements and empties the entry, so it can run once per entry. It needs
  // the finished export table, because an import may be exported by a declaration further down the
  // module.
  Vec<ast::Stmt> setter_body(Entry& e) {
    Vec<ast::Stmt> body = std::move(e.setters);
    for (ast::Stmt& s : body) {
      // The chained accesses rely on each setter being a plain `local = value` statement, the one
      // form `item` stores. `import { a } from "x"; export { a as b }` gives `_export("b", a =
      // alias.a)`, so importers see a change each time the setter runs.
      Box<Expr>& assign = s.as_expr().expr;
      const ast::BindingIdent* target = assign->get_assign()->left.get_simple()->get_ident();
      if (const std::vector<Atom>* names = exports_of(target->id))
        for (Atom name : *names) assign = export_call(name, std::move(assign));
    }
    if (!e.reexports_all) {
      for (ast::Stmt& s : export_statements(std::move(e.names), std::move(e.values)))
        body.push_back(std::move(s));
      return body;
    }
    // With `export *` the names are known only at run time, so they are gathered in an object and
    // published in one call. `default` is left out because a star export does not include it.
    ast::Ident obj = private_ident("exportObj");
    Vec<ast::Stmt> copy = tmpl_stmts(
        "var exportObj = {};"
        "for (var key in $alias) { if (key !== \"default\" && key !== \"__esModule\") {"
        " exportObj[key] = $alias2[key]; } }",
        Fill()
            .with("$alias", ident_expr(e.alias))
            .with("$alias2", ident_expr(e.alias))
            .as("exportObj", obj)
            .as("key", private_ident("key")),
        config_.unresolved_mark);
    for (ast::Stmt& s : copy) body.push_back(std::move(s));
    // Explicit re-exports are written after the copy loop, so they win over a star name that is
    // the same. This is also how `default` gets in when `export { default }` names the same
    // source.
    for (size_t i = 0; i < e.names.size(); ++i)
      body.push_back(expr_stmt(b::expr_assign(
          ast::AssignOp::Assign,
          b::assign_target_simple(
              ast::simple_assign_target_from_expr(member_any(ident_expr(obj), e.names[i].str()))
                  .value()),
          std::move(e.values[i]))));
    body.push_back(expr_stmt(call(ident_expr(export_fn_), one(ident_expr(obj)))));
    return body;
  }

  void item(ast::ModuleItem& item, Vec<ast::Stmt>& before, Vec<ast::Stmt>& execute);

  SystemJsPassConfig config_;
  ast::Ident export_fn_;
  ast::Ident context_;
  // Names for the single `var` statement of the declaration function, where the setters, the
  // functions and `execute` can all reach them.
  std::vector<ast::Ident> hoisted_;
  std::vector<Atom> mod_names_;
  Vec<Box<Expr>> mod_values_;
  // Names of top-level functions, collected before items are sorted so that `export { f }` may
  // stand above `function f() {}`.
  absl::flat_hash_set<Atom> top_fns_;
  std::vector<Entry> entries_;
  // Export names by local binding. `item` fills it; the visitor and the setters read it.
  absl::flat_hash_map<ImportKey, std::vector<Atom>> table_;
  uint32_t async_depth_ = 0;
  bool top_level_await_ = false;
};

// `N = class N {...}` in execute, N hoisted.
ast::Stmt class_assign(ast::Ident id, Box<ast::Class> cls) {
  // The identifier is needed twice, as the hoisted variable and as the class's own name, so a copy
  // is made before it is moved into the class expression.
  ast::Ident target = id;
  return assign_stmt(
      target, b::expr_class(std::move(cls), {.ident = ast::Option<ast::Ident>(std::move(id))}));
}

void SystemJs::item(ast::ModuleItem& item, Vec<ast::Stmt>& before, Vec<ast::Stmt>& execute) {
  ast::ModuleDecl* md = item.get_module_decl();
  if (md == nullptr) {
    ast::Stmt& s = item.as_stmt();
    if (ast::Decl* d = s.get_decl()) {
      if (ast::ClassDecl* c = d->get_class()) {
        // A class is created when execution reaches it, so just its name is hoisted and the
        // assignment keeps its place among the execute statements.
        hoist(c->ident);
        execute.push_back(class_assign(c->ident, ast::take(c->class_)));
        return;
      }
      if (d->get_fn() != nullptr) {
        // Function declarations go to the declaration function, so they can be called as soon as
        // it has run, for example by a module in an import cycle.
        before.push_back(std::move(s));
        return;
      }
    }
    execute.push_back(std::move(s));
    return;
  }
  if (ast::ImportDecl* d = md->get_import()) {
    if (d->type_only) return;
    Atom src = resolved(*d->src);
    // The entry is made even when there are no specifiers, so `import "x"` still loads its source,
    // with an empty setter body.
    Entry& e = entry(src);
    for (ast::ImportSpecifier& s : d->specifiers) {
      if (ast::ImportNamedSpecifier* n = s.get_named()) {
        if (n->is_type_only) continue;
        hoist(n->local);
        // `import { a as b }` reads the imported name and gives `b = alias.a`. Without a rename,
        // the local name is also the property read.
        Box<Expr> value = n->imported ? member_of(e.alias, *n->imported)
                                      : member_any(ident_expr(e.alias), n->local.sym.str());
        e.setters.push_back(assign_stmt(n->local, std::move(value)));
      } else if (ast::ImportDefaultSpecifier* def = s.get_default()) {
        hoist(def->local);
        e.setters.push_back(assign_stmt(def->local, member(ident_expr(e.alias), "default")));
      } else {
        ast::ImportStarAsSpecifier& ns = s.as_namespace();
        hoist(ns.local);
        e.setters.push_back(assign_stmt(ns.local, ident_expr(e.alias)));
      }
    }
    return;
  }
  if (ast::ExportDecl* d = md->get_export_decl()) {
    if (ast::ClassDecl* c = d->decl.get_class()) {
      // The name is published as undefined at first, so it exists before execution. The real value
      // follows when the visitor wraps the assignment, as `_export("C", C = class C {})`.
      module_export(c->ident.sym, void0());
      hoist(c->ident);
      add_export(c->ident, c->ident.sym);
      execute.push_back(class_assign(c->ident, ast::take(c->class_)));
    } else if (ast::FnDecl* f = d->decl.get_fn()) {
      ast::Ident ref = f->ident;
      // A function has its value as soon as the declaration function runs, so it is published
      // there directly. The table entry made next covers later writes such as `f = other`.
      module_export(f->ident.sym, ident_expr(ref));
      add_export(f->ident, f->ident.sym);
      before.push_back(b::stmt_decl(std::move(d->decl)));
    } else if (Box<ast::VarDecl>* v = d->decl.get_var()) {
      for (const ast::VarDeclarator& decl : (*v)->decls)
        utils::for_each_pat_binding_ident(decl.name,
                                          [&](const ast::Ident& id) { add_export(id, id.sym); });
      // The declaration stays whole for now. `hoist_stmt` later turns it into assignments, and the
      // visitor publishes those through the names added above.
      execute.push_back(b::stmt_decl(std::move(d->decl)));
    }
    return;
  }
  if (ast::NamedExport* d = md->get_export_named()) {
    if (d->type_only) return;
    if (d->src) {
      Atom src = resolved(**d->src);
      for (ast::ExportSpecifier& s : d->specifiers) {
        Entry& e = entry(src);
        if (ast::ExportNamedSpecifier* n = s.get_named()) {
          if (n->is_type_only) continue;
          e.names.push_back(n->exported ? name_text(*n->exported) : name_text(n->orig));
          e.values.push_back(member_of(e.alias, n->orig));
        } else if (ast::ExportDefaultSpecifier* def = s.get_default()) {
          e.names.push_back(def->exported.sym);
          e.values.push_back(member(ident_expr(e.alias), "default"));
        } else {
          e.names.push_back(name_text(s.as_namespace().name));
          e.values.push_back(ident_expr(e.alias));
        }
      }
      // A declaration without specifiers still loads its source.
      if (d->specifiers.empty()) entry(src);
      return;
    }
    for (ast::ExportSpecifier& s : d->specifiers) {
      ast::ExportNamedSpecifier* n = s.get_named();
      if (n == nullptr || n->is_type_only) continue;
      ImportKey key = n->orig.get_ident() != nullptr
                          ? ImportKey{n->orig.get_ident()->sym, n->orig.get_ident()->ctxt}
                          : ImportKey{name_text(n->orig), SyntaxContext::empty()};
      Atom name = n->exported ? name_text(*n->exported) : name_text(n->orig);
      // A listed function is published at once, since no assignment would otherwise trigger it.
      // Other bindings are published when they are written: `export { x }` with `x = 1` gives
      // `_export("x", x = 1)`.
      if (top_fns_.contains(name_text(n->orig))) module_export(name, export_name_expr(n->orig));
      // An imported binding re-exported here is published by its setter
      // each time the source module changes it.
      table_[key].push_back(name);
    }
    return;
  }
  if (ast::ExportDefaultDecl* d = md->get_export_default_decl()) {
    if (ast::ClassExpr* c = d->decl.get_class()) {
      if (c->ident) {
        ast::Ident id = *c->ident;
        module_export(Atom("default"), void0());
        hoist(id);
        add_export(id, Atom("default"));
        execute.push_back(class_assign(id, ast::take(c->class_)));
      } else {
        module_export(Atom("default"), named_default(Box<Expr>(Expr(std::move(*c)))));
      }
    } else if (ast::FnExpr* f = d->decl.get_fn()) {
      if (f->ident) {
        ast::Ident id = *f->ident;
        // A named default function is an ordinary hoisted function whose export name differs from
        // its own: `f` is published as "default", and so are later writes to `f`.
        module_export(Atom("default"), ident_expr(id));
        add_export(id, Atom("default"));
        before.push_back(b::stmt_decl(ast::Decl(ast::FnDecl(id, false, ast::take(f->function)))));
      } else {
        module_export(Atom("default"), named_default(Box<Expr>(Expr(std::move(*f)))));
      }
    }
    return;
  }
  if (ast::ExportDefaultExpr* d = md->get_export_default_expr()) {
    // The value has no binding that could change, so one publication at this point in the source
    // order is enough.
    execute.push_back(expr_stmt(export_call(Atom("default"), ast::take(d->expr), d->span)));
    return;
  }
  if (ast::ExportAll* d = md->get_export_all()) {
    if (d->type_only) return;
    entry(d->src->value).reexports_all = true;
    return;
  }
  // TypeScript import-equals, export assignments and namespace exports.
}

void SystemJs::module(ast::Module& m) {
  // `this` is undefined at the top level of a module. The replacement is done before statements
  // move into the generated functions, which have a `this` of their own.
  if (!config_.allow_top_level_this) replace_top_level_this_items(m.body);
  for (const ast::ModuleItem& it : m.body)
    if (const ast::Stmt* s = it.get_stmt())
      if (const ast::Decl* d = s->get_decl())
        if (const ast::FnDecl* f = d->get_fn()) top_fns_.insert(f->ident.sym);
  // Functions of export declarations are hoisted too: a local export list
  // naming one publishes it before any module runs.
  for (const ast::ModuleItem& it : m.body)
    if (const ast::ModuleDecl* md = it.get_module_decl())
      if (const ast::ExportDecl* d = md->get_export_decl())
        if (const ast::FnDecl* f = d->decl.get_fn()) top_fns_.insert(f->ident.sym);

  Vec<ast::Stmt> before;
  Vec<ast::Stmt> execute;
  // All items are sorted before any statement is rewritten. `let x = 1; export { x }` shows why:
  // the export list comes after the statement that must be wrapped.
  for (ast::ModuleItem& it : m.body) item(it, before, execute);
  // Function bodies need the same rewriting, since a function may write an exported binding or use
  // `import.meta`.
  visit_mut_stmts(before);
  Vec<ast::Stmt> exec_out;
  for (ast::Stmt& s : execute) {
    // Hoisting must precede the visit. `let x = 1` first becomes `x = 1`, which the visitor can
    // then wrap in `_export`; visited as a declaration, it would not be published.
    hoist_stmt(s);
    visit_mut_stmt(s);
    // Declarations without initialisers have become empty statements and are dropped.
    if (s.get_empty() == nullptr) exec_out.push_back(std::move(s));
  }
  // This must wait for the loop above, because hoisting `export let x;` adds an undefined
  // publication to the lists.
  for (ast::Stmt& s : export_statements(std::move(mod_names_), std::move(mod_values_)))
    before.push_back(std::move(s));

  Vec<Box<Expr>> deps;
  Vec<ast::ExprOrSpread> setters;
  // Dependencies and setters are pushed in the same pass because SystemJS pairs them by position:
  // setter 0 receives the module loaded for dependency 0.
  for (Entry& e : entries_) {
    deps.push_back(str_expr(e.src.str()));
    Box<Expr> fn = tmpl_expr("function ($a) {}", Fill().as("$a", e.alias), config_.unresolved_mark);
    ast::Function& f = *fn->get_fn()->function;
    f.body->stmts = setter_body(e);
    setters.push_back(b::expr_or_spread(std::move(fn)));
  }
  Vec<ast::ExprOrSpread> dep_elems;
  for (Box<Expr>& d : deps) dep_elems.push_back(b::expr_or_spread(std::move(d)));

  // The template fixes positions the code below relies on: statement 0 is the directive, statement
  // 1 the return, and `execute` is property 1 of the returned object.
  Box<Expr> declare = tmpl_expr(
      "function (_export, _context) { \"use strict\";"
      " return { setters: $setters, execute: function () {} }; }",
      Fill()
          .as("_export", export_fn_)
          .as("_context", context_)
          .with("$setters", b::expr_array({.elems = to_elems(std::move(setters))})),
      config_.unresolved_mark);
  ast::Function& df = *declare->get_fn()->function;
  Vec<ast::Stmt> body;
  // The directive has to stay the first statement to take effect. After it come the hoisted
  // variables, the functions, the early publications and the return.
  body.push_back(std::move(df.body->stmts[0]));
  if (!hoisted_.empty()) {
    Vec<ast::VarDeclarator> decls;
    for (ast::Ident& id : hoisted_) decls.push_back(b::var_declarator(b::pat_ident(std::move(id))));
    body.push_back(b::stmt_decl(ast::Decl(
        Box<ast::VarDecl>(b::var_decl(ast::VarDeclKind::Var, {.decls = std::move(decls)})))));
  }
  for (ast::Stmt& s : before) body.push_back(std::move(s));
  ast::Stmt ret = std::move(df.body->stmts[1]);
  {
    ast::ObjectLit& obj = *(*ret.get_return()->arg)->get_object();
    ast::Prop& exec = *obj.props[1].get_prop()->get();
    ast::Function& ef = *exec.get_key_value()->value->get_fn()->function;
    ef.body->stmts = std::move(exec_out);
    // A top-level `await` now sits inside `execute`, which must then be async for it to parse.
    ef.is_async = top_level_await_;
  }
  body.push_back(std::move(ret));
  df.body->stmts = std::move(body);

  Vec<Box<Expr>> args;
  args.push_back(b::expr_array({.elems = to_elems(std::move(dep_elems))}));
  args.push_back(std::move(declare));
  Box<Expr> reg =
      call(member(ident_expr(global_ident("System", config_.unresolved_mark)), "register"),
           std::move(args));
  m.body.clear();
  m.body.push_back(ast::ModuleItem(expr_stmt(std::move(reg))));
}

class SystemJsFold final : public ast::Fold {
 public:
  explicit SystemJsFold(SystemJsPassConfig config) : config_(std::move(config)) {}
  ast::Program fold_program(ast::Program program) override {
    // A new pass is made for each program, as the export table, entries and hoisted names belong
    // to one module.
    SystemJs pass(config_);
    if (ast::Module* m = program.get_module())
      pass.module(*m);
    else
      pass.script(program.as_script());
    return program;
  }
  ast::Module fold_module(ast::Module module) override {
    SystemJs pass(config_);
    pass.module(module);
    return module;
  }
  ast::Script fold_script(ast::Script script) override {
    SystemJs pass(config_);
    pass.script(script);
    return script;
  }

 private:
  SystemJsPassConfig config_;
};

}  // namespace

std::unique_ptr<ast::Fold> system_js_pass(SystemJsPassConfig config) {
  return std::make_unique<SystemJsFold>(std::move(config));
}

}  // namespace quarn::transforms::module
