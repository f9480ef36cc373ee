// The bindings the mangler must leave alone.
#include <algorithm>

#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/minifier/mangle.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "quarn/ecma/visit/leaves.h"

namespace quarn::minifier {
namespace {

// Gathers ids in one walk by two routes: rules that judge a declaration or a naming position call
// add directly, while should_preserve_ makes visit_ident add whatever identifier the walk meets
// under it. walk_top has to run first, because it sets the module or script flags the visitors
// read; take then moves the set out, so it is called once, at the end.
class Preserver final : public ast::LeafSkippingVisit<ast::Visit> {
 public:
  Preserver(const MangleOptions& o, SyntaxContext top) : options_(o), top_(top) {
    top_level_mangled_ = o.top_level.value_or(false);
  }

  transforms::IdSet take() { return std::move(preserved_); }

  void walk_top(const ast::Program& program) {
    if (const ast::Module* m = program.get_module()) {
      for (const ast::ModuleItem& item : m->body) {
        in_top_level_ = true;
        visit_module_item(item);
      }
    } else {
      const ast::Vec<ast::Stmt>& body = program.as_script().body;
      // A script's global names are everyone's: its `var`s wherever they
      // stand, and in sloppy code its functions declared in blocks too.
      script_globals_ = !top_level_mangled_;
      sloppy_script_ = !strict_prologue(body);
      for (const ast::Stmt& stmt : body) {
        in_top_level_ = true;
        visit_stmt(stmt);
      }
    }
  }

  void visit_ident(const ast::Ident& id) override {
    // Matching by context and not by position catches a `var` nested in a block or loop as well as
    // the walked references to it.
    if (script_globals_ && id.ctxt == top_) add(id);
    check(id);
  }

  void visit_fn_decl(const ast::FnDecl& n) override {
    visit_function(*n.function);
    // visit_function has put function_depth_ back by now, so the count is that of the code around
    // this declaration. In a sloppy script `{ function f() {} }` also makes a global f, though
    // in_top_level_ is false inside the block.
    bool global = script_globals_ && sloppy_script_ && function_depth_ == 0;
    if ((in_top_level_ && !top_level_mangled_) || global || options_.keep_fn_names ||
        reserved(n.ident.sym))
      add(n.ident);
  }

  void visit_function(const ast::Function& n) override {
    ++function_depth_;
    ast::LeafSkippingVisit<ast::Visit>::visit_function(n);
    --function_depth_;
  }
  void visit_arrow_expr(const ast::ArrowExpr& n) override {
    ++function_depth_;
    ast::LeafSkippingVisit<ast::Visit>::visit_arrow_expr(n);
    --function_depth_;
  }
  void visit_class(const ast::Class& n) override {
    // Class bodies are strict code, so a function declared in a block there never becomes a script
    // global. Raising the depth keeps visit_fn_decl from taking it for one.
    ++function_depth_;
    ast::LeafSkippingVisit<ast::Visit>::visit_class(n);
    --function_depth_;
  }
  void visit_getter_prop(const ast::GetterProp& n) override {
    // An accessor has a function body of its own, which must raise the depth as other functions
    // do.
    ++function_depth_;
    ast::LeafSkippingVisit<ast::Visit>::visit_getter_prop(n);
    --function_depth_;
  }
  void visit_setter_prop(const ast::SetterProp& n) override {
    ++function_depth_;
    ast::LeafSkippingVisit<ast::Visit>::visit_setter_prop(n);
    --function_depth_;
  }

  void visit_class_decl(const ast::ClassDecl& n) override {
    visit_class(*n.class_);
    if ((in_top_level_ && !top_level_mangled_) || options_.keep_class_names ||
        reserved(n.ident.sym))
      add(n.ident);
  }

  void visit_var_declarator(const ast::VarDeclarator& n) override {
    // The pattern is walked with the flag as it stands, which finds reserved names and defaults
    // that take a name, and a second time with should_preserve_ on when the binding must stay.
    // With keep_fn_names, `var f = (() => {})` gets the second walk even inside a function,
    // because gives_name looks through the parentheses.
    visit_pat(n.name);
    if (n.init) visit_expr(**n.init);
    bool keep = in_top_level_ && !top_level_mangled_;
    if (!keep && n.init) keep = gives_name(**n.init);
    if (keep) {
      ScopedAssign guard(should_preserve_, true);
      visit_pat(n.name);
    }
  }

  // `[f = () => {}]`, `{ C = class {} }`, `(g = function () {})`: the
  // default takes the binding's name.
  void visit_assign_pat(const ast::AssignPat& n) override {
    ast::LeafSkippingVisit<ast::Visit>::visit_assign_pat(n);
    if (n.left->is_ident() && takes_name(*n.right)) add(n.left->as_ident().id);
  }
  void visit_assign_pat_prop(const ast::AssignPatProp& n) override {
    ast::LeafSkippingVisit<ast::Visit>::visit_assign_pat_prop(n);
    if (n.value && takes_name(**n.value)) add(n.key.id);
  }
  // `f = () => {}`, `f ||= function () {}`.
  void visit_assign_expr(const ast::AssignExpr& n) override {
    ast::LeafSkippingVisit<ast::Visit>::visit_assign_expr(n);
    // Only these four operators name a nameless function; `f += function () {}` just builds a
    // string, so it is no reason to keep f.
    bool names = n.op == ast::AssignOp::Assign || n.op == ast::AssignOp::AndAssign ||
                 n.op == ast::AssignOp::OrAssign || n.op == ast::AssignOp::NullishAssign;
    if (names && n.left.is_simple() && n.left.as_simple().is_ident() && takes_name(*n.right))
      add(n.left.as_simple().as_ident().id);
  }

  void visit_fn_expr(const ast::FnExpr& n) override {
    visit_function(*n.function);
    // This name is bound inside the expression only, so the top-level rule of visit_fn_decl has no
    // part here.
    if (options_.keep_fn_names && n.ident) add(*n.ident);
  }

  void visit_class_expr(const ast::ClassExpr& n) override {
    visit_class(*n.class_);
    if (options_.keep_class_names && n.ident) add(*n.ident);
  }

  void visit_export_decl(const ast::ExportDecl& n) override {
    ast::Visit::visit_export_decl(n);
    // Importers see these names, so they are added even when the top level is mangled. Patterns
    // count by binding: `export var { a, b: c } = o` adds a and c, not the property b.
    const ast::Decl& d = n.decl;
    if (d.is_fn()) {
      add(d.as_fn().ident);
    } else if (d.is_class()) {
      add(d.as_class().ident);
    } else if (d.is_var()) {
      for (const ast::VarDeclarator& v : d.as_var()->decls)
        utils::for_each_pat_binding_ident(v.name, [&](const ast::Ident& id) { add(id); });
    } else if (d.is_using()) {
      for (const ast::VarDeclarator& v : d.as_using()->decls)
        utils::for_each_pat_binding_ident(v.name, [&](const ast::Ident& id) { add(id); });
    }
  }

  void visit_catch_clause(const ast::CatchClause& n) override {
    // The guard ends before the body is walked, so under ie8 the flag covers the parameter and not
    // the identifiers used in the body.
    if (n.param) {
      // Walked also for the names its defaults give.
      ScopedAssign guard(should_preserve_, options_.ie8 && !top_level_mangled_);
      visit_pat(*n.param);
    }
    visit_block_stmt(n.body);
  }

  void visit_block_stmt(const ast::BlockStmt& n) override {
    // A declaration in a nested block is not a top-level one. The guard restores the flag on
    // leaving, so what follows the block is judged as before.
    ScopedAssign guard(in_top_level_, false);
    ast::Visit::visit_block_stmt(n);
  }

  void visit_import_decl(const ast::ImportDecl& n) override {
    // Only the attributes are walked; the specifiers add nothing to the set.
    if (n.with) visit_object_lit(**n.with);
  }
  void visit_named_export(const ast::NamedExport& n) override {
    if (n.with) visit_object_lit(**n.with);
  }
  void visit_export_all(const ast::ExportAll& n) override {
    if (n.with) visit_object_lit(**n.with);
  }

 private:
  // A value whose `name` a binding initialised with it keeps: any function
  // or class as the declarator rule has it, only nameless ones elsewhere.
  bool gives_name(const ast::Expr& e) const {
    const ast::Expr* x = &e;
    while (x->is_paren()) x = &*x->as_paren().expr;
    if (x->is_fn() || x->is_arrow()) return options_.keep_fn_names;
    return x->is_class() && options_.keep_class_names;
  }
  // A function or class with its own name keeps it wherever it is assigned: `f = function g() {}`
  // is still called g, so f need not stay for it.
  bool takes_name(const ast::Expr& e) const {
    const ast::Expr* x = &e;
    while (x->is_paren()) x = &*x->as_paren().expr;
    if (x->is_fn()) return options_.keep_fn_names && !x->as_fn().ident;
    if (x->is_arrow()) return options_.keep_fn_names;
    return x->is_class() && options_.keep_class_names && !x->as_class().ident;
  }
  bool reserved(const Atom& sym) const {
    return std::find(options_.reserved.begin(), options_.reserved.end(), sym.str()) !=
           options_.reserved.end();
  }
  void check(const ast::Ident& id) {
    if (should_preserve_ || reserved(id.sym)) add(id);
  }
  void add(const ast::Ident& id) { preserved_.insert(ast::to_id(id)); }

  // Looks at the leading string statements only and compares raw text, quotes included, since a
  // directive spelled with an escape does not count. In `"a"; 'use strict'; f()` the first string
  // is passed over and the second matches. An empty body gives false.
  static bool strict_prologue(const ast::Vec<ast::Stmt>& body) {
    for (const ast::Stmt& s : body) {
      if (!s.is_expr() || !s.as_expr().expr->is_lit() || !s.as_expr().expr->as_lit().is_str())
        return false;
      const ast::Str& str = s.as_expr().expr->as_lit().as_str();
      if (!str.raw) continue;
      std::string_view raw = str.raw->str();
      if (raw == "\"use strict\"" || raw == "'use strict'") return true;
    }
    return false;
  }

  // Held by reference, so the options must outlive the visitor.
  const MangleOptions& options_;
  SyntaxContext top_;
  transforms::IdSet preserved_;
  bool top_level_mangled_ = false;
  bool should_preserve_ = false;
  bool in_top_level_ = false;
  bool script_globals_ = false;
  bool sloppy_script_ = false;
  // Zero means outside functions, classes and accessors; each visitor that raises it lowers it
  // again after its walk.
  uint32_t function_depth_ = 0;
};

}  // namespace

transforms::IdSet idents_to_preserve(const ast::Program& program, const MangleOptions& options,
                                     Mark top_level_mark) {
  Preserver p(options, SyntaxContext::empty().apply_mark(top_level_mark));
  p.walk_top(program);
  transforms::IdSet found = p.take();
  Mark top = SyntaxContext::empty().apply_mark(top_level_mark).outer();
  transforms::IdSet out;
  for (const ast::Id& id : found) {
    bool is_reserved = std::find(options.reserved.begin(), options.reserved.end(), id.sym.str()) !=
                       options.reserved.end();
    // Reserved names pass whatever their context. Other ids need an outer mark that descends from
    // the top mark, so what the walk picked up from elsewhere is left out again.
    if (is_reserved || id.ctxt.outer().is_descendant_of(top)) out.insert(id);
  }
  return out;
}

}  // namespace quarn::minifier
