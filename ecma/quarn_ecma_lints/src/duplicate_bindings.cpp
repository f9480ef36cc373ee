// Names declared twice in one scope where the language forbids it: `let`,
// `const`, class and import bindings are never redeclared; function
// declarations are unique in module scope and in blocks, while repeated `var`
// and function declarations of a function body or a script's top level are
// accepted. The resolver gave all declarations of one scope one context, so
// one map keyed by (name, context) stands for every scope.

#include <optional>
#include <string>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "quarn/common/handler.h"
#include "quarn/common/scoped_assign.h"
#include "rules.h"

namespace quarn::lints {

namespace {

using ast::Id;
using IdSet = absl::flat_hash_set<Id>;

struct BindingInfo {
  Span span;
  SyntaxContext ctxt;
  bool unique = false;
  bool is_function = false;
  // Recorded by an import: no binding at all when a type name stands for it.
  bool imported = false;
};

// Every identifier used as a type name, by the leftmost identifier of a
// qualified name.
class TypeNameCollector final : public ast::LeafSkippingVisit<ast::Visit> {
 public:
  explicit TypeNameCollector(IdSet& type_bindings) : type_bindings_(type_bindings) {}

  void visit_ident(const ast::Ident&) override {}
  void visit_span(const Span&) override {}
  void visit_syntax_context(const SyntaxContext&) override {}

  void visit_ts_entity_name(const ast::TsEntityName& n) override {
    const ast::TsEntityName* name = &n;
    while (name->is_ts_qualified_name()) name = &name->as_ts_qualified_name()->left;
    type_bindings_.insert(ast::to_id(name->as_ident()));
  }

 private:
  IdSet& type_bindings_;
};

void report_duplicate_binding(Atom name, Span span, Span previous) {
  std::string text = name.to_string();
  HANDLER.get()
      .struct_span_err(span, "the name `" + text + "` is defined multiple times")
      .add_span_label(previous, "previous definition of `" + text + "` here")
      .add_span_label(span, "`" + text + "` redefined here")
      .emit();
}

// A function declaration with a body that an item is (also the exported and
// the default-exported forms of a module item): its name, and whether it is
// a plain function (no generator, not async).
struct FunctionName {
  const ast::Ident* name = nullptr;
  bool plain = false;
};
FunctionName function_name(const ast::Ident& id, const ast::Function& f) {
  if (!f.body) return {};
  return {&id, !f.is_generator && !f.is_async};
}
FunctionName function_name(const ast::Stmt& s) {
  const ast::Decl* d = s.get_decl();
  if (d == nullptr || !d->is_fn()) return {};
  return function_name(d->as_fn().ident, *d->as_fn().function);
}
FunctionName function_name(const ast::ModuleItem& item) {
  if (const ast::Stmt* s = item.get_stmt()) return function_name(*s);
  const ast::ModuleDecl& m = item.as_module_decl();
  if (const ast::ExportDecl* e = m.get_export_decl()) {
    if (!e->decl.is_fn()) return {};
    return function_name(e->decl.as_fn().ident, *e->decl.as_fn().function);
  }
  if (const ast::ExportDefaultDecl* e = m.get_export_default_decl()) {
    const ast::FnExpr* f = e->decl.get_fn();
    if (f == nullptr || !f->ident) return {};
    return function_name(*f->ident, *f->function);
  }
  return {};
}

class DuplicateBindings final : public RuleWalk {
 public:
  std::string debug_text() const {
    auto info = [](const BindingInfo& b) {
      return "BindingInfo { span: " + b.span.to_debug_string() +
             ", ctxt: " + std::to_string(b.ctxt.value) + ", unique: " + debug::flag(b.unique) +
             ", is_function: " + debug::flag(b.is_function) + " }";
    };
    return "DuplicateBindings { bindings: " + debug::map(bindings_, debug::id, info) +
           ", type_bindings: " + debug::set(type_bindings_, debug::id) +
           ", var_decl_kind: " + debug::kind(mode_.kind) +
           ", is_pat_decl: " + debug::flag(mode_.is_pat_decl) +
           ", lexical_function: " + debug::flag(lexical_function_) + " }";
  }

  void visit_module(const ast::Module& n) override {
    program_module_ = &n;
    strict_ = true;
    lexical_function_ = true;
    check_function_names(n.body);
  }
  void visit_script(const ast::Script& n) override {
    program_script_ = &n;
    strict_ = has_use_strict(n.body);
    for (const ast::Stmt& s : n.body) visit_stmt(s);
  }

  // ---- expressions and patterns

  void visit_expr(const ast::Expr& n) override {
    ScopedAssign neutral(mode_, Mode{});
    RuleWalk::visit_expr(n);
  }

  // Its own name belongs to no scope of the walk.
  void visit_fn_expr(const ast::FnExpr& n) override { visit_function(*n.function); }
  void visit_class_expr(const ast::ClassExpr& n) override { visit_class(*n.class_); }

  // Arrow parameters are patterns in the current (neutral) mode, so they are
  // never recorded; an expression body is not visited.
  void visit_arrow_expr(const ast::ArrowExpr& n) override {
    const ast::BlockStmt* body = n.body->get_block_stmt();
    ScopedAssign strict(strict_, strict_ || (body && has_use_strict(body->stmts)));
    for (const ast::Pat& p : n.params) visit_pat(p);
    if (body) visit_stmts_non_lexically(body->stmts);
  }

  // Class bodies are strict code.
  void visit_class(const ast::Class& n) override {
    ScopedAssign strict(strict_, true);
    RuleWalk::visit_class(n);
  }

  void visit_getter_prop(const ast::GetterProp& n) override {
    visit_prop_name(n.key);
    if (n.body) visit_block_stmt(*n.body);
  }
  void visit_setter_prop(const ast::SetterProp& n) override {
    visit_prop_name(n.key);
    visit_opt_pat(n.this_param);
    visit_pat(*n.param);
    if (n.body) visit_block_stmt(*n.body);
  }

  void visit_pat(const ast::Pat& n) override {
    RuleWalk::visit_pat(n);
    if (n.is_ident() && mode_.is_pat_decl) record(n.as_ident().id, lexical_kind(), false);
  }

  void visit_assign_pat_prop(const ast::AssignPatProp& n) override {
    visit_opt_expr(n.value);
    if (mode_.is_pat_decl) record(n.key.id, lexical_kind(), false);
  }

  // ---- declarations

  void visit_fn_decl(const ast::FnDecl& n) override {
    if (n.declare || !n.function->body) return;
    record(n.ident, lexical_function_, true);
    visit_function(*n.function);
  }

  void visit_function(const ast::Function& n) override {
    ScopedAssign strict(strict_, strict_ || (n.body && has_use_strict(n.body->stmts)));
    for (const ast::Param& p : n.params) {
      ScopedAssign declaring(mode_, Mode{ast::VarDeclKind::Var, true});
      visit_param_parts(p);
    }
    visit_decorators(n.decorators);
    if (n.body) visit_stmts_non_lexically(n.body->stmts);
  }

  void visit_class_decl(const ast::ClassDecl& n) override {
    if (n.declare) return;
    record(n.ident, true, false);
    visit_class(*n.class_);
  }

  void visit_var_decl(const ast::VarDecl& n) override {
    if (n.declare) return;
    ScopedAssign declaring(mode_, Mode{n.kind, true});
    for (const ast::VarDeclarator& d : n.decls) {
      visit_pat(d.name);
      visit_opt_expr(d.init);
    }
  }

  // ---- class members

  void visit_constructor(const ast::Constructor& n) override {
    visit_prop_name(n.key);
    for (const ast::ParamOrTsParamProp& p : n.params) {
      if (const ast::Param* param = p.get_param()) {
        ScopedAssign declaring(mode_, Mode{ast::VarDeclKind::Var, true});
        visit_param_parts(*param);
        continue;
      }
      const ast::TsParamProp& prop = p.as_ts_param_prop();
      visit_decorators(prop.decorators);
      if (const ast::AssignPat* assign = prop.param.get_assign()) {
        visit_pat(*assign->left);
        visit_expr(*assign->right);
      }
    }
    if (n.body) visit_block_stmt(*n.body);
  }

  void visit_static_block(const ast::StaticBlock& n) override {
    visit_stmts_non_lexically(n.body.stmts);
  }

  // ---- statements

  void visit_block_stmt(const ast::BlockStmt& n) override {
    ScopedAssign lexical(lexical_function_, true);
    check_function_names(n.stmts);
  }

  void visit_switch_case(const ast::SwitchCase& n) override {
    visit_opt_expr(n.test);
    ScopedAssign lexical(lexical_function_, true);
    check_function_names(n.cons);
  }

  void visit_catch_clause(const ast::CatchClause& n) override {
    ScopedAssign declaring(mode_, Mode{ast::VarDeclKind::Var, true});
    visit_opt_pat(n.param);
    visit_block_stmt(n.body);
  }

  // A pattern head assigns to names declared elsewhere: it declares nothing,
  // in a catch body too.
  void visit_for_head(const ast::ForHead& n) override {
    if (const auto* pat = n.get_pat()) {
      ScopedAssign neutral(mode_, Mode{});
      visit_pat(**pat);
      return;
    }
    RuleWalk::visit_for_head(n);
  }

  // ---- module items

  void visit_import_decl(const ast::ImportDecl& n) override {
    if (n.type_only) return;
    for (const ast::ImportSpecifier& s : n.specifiers) {
      const ast::Ident* local = nullptr;
      if (const ast::ImportNamedSpecifier* named = s.get_named()) {
        if (named->is_type_only) continue;
        local = &named->local;
      } else if (const ast::ImportDefaultSpecifier* d = s.get_default()) {
        local = &d->local;
      } else {
        local = &s.as_namespace().local;
      }
      record_import(*local);
    }
    visit_opt_object_lit(n.with);
  }

  void visit_ts_import_equals_decl(const ast::TsImportEqualsDecl& n) override {
    if (!n.is_type_only) record_import(n.id);
  }

  void visit_export_default_decl(const ast::ExportDefaultDecl& n) override {
    if (const ast::ClassExpr* c = n.decl.get_class()) {
      if (c->ident) record(*c->ident, true, false);
      visit_class(*c->class_);
    } else if (const ast::FnExpr* f = n.decl.get_fn()) {
      if (f->ident && f->function->body) record(*f->ident, lexical_function_, true);
      visit_function(*f->function);
    }
  }

  void visit_named_export(const ast::NamedExport& n) override { visit_opt_object_lit(n.with); }
  void visit_export_all(const ast::ExportAll& n) override { visit_opt_object_lit(n.with); }

 private:
  struct Mode {
    std::optional<ast::VarDeclKind> kind;
    bool is_pat_decl = false;
  };

  bool lexical_kind() const {
    return mode_.kind == ast::VarDeclKind::Let || mode_.kind == ast::VarDeclKind::Const;
  }

  // Whether a type name stands for the binding. The type names are collected
  // the first time an import meets another declaration of its name: most
  // imports never do. The resolver leaves names inside types as parsed (the
  // empty context) when nothing reads them before they are stripped: such a
  // name stands for any binding of its text.
  bool used_as_type(const Id& id) {
    if (!type_names_collected_) {
      type_names_collected_ = true;
      TypeNameCollector collect(type_bindings_);
      if (program_module_ != nullptr) collect.visit_module(*program_module_);
      if (program_script_ != nullptr) collect.visit_script(*program_script_);
    }
    return type_bindings_.contains(id) ||
           type_bindings_.contains(Id{id.sym, SyntaxContext::empty()});
  }

  void visit_param_parts(const ast::Param& p) {
    visit_decorators(p.decorators);
    visit_pat(p.pat);
  }

  void record(const ast::Ident& id, bool unique, bool is_function) {
    add_binding(id.sym, BindingInfo{id.span, id.ctxt, unique, is_function});
  }
  void record_import(const ast::Ident& id) {
    add_binding(id.sym, BindingInfo{id.span, id.ctxt, true, false, true});
  }

  void add_binding(Atom name, const BindingInfo& info) {
    Id key{name, info.ctxt};
    auto [it, inserted] = bindings_.try_emplace(key, info);
    if (inserted) return;
    BindingInfo& previous = it->second;
    // An import a type name stands for declares nothing: as if never recorded.
    if ((info.imported || previous.imported) && used_as_type(key)) {
      if (info.imported) return;
      previous = info;
      return;
    }
    if (!(info.is_function && previous.is_function) && (info.unique || previous.unique))
      report_duplicate_binding(name, info.span, previous.span);
    if (info.unique || !previous.unique) previous = info;
  }

  // Sloppy-mode code may declare a plain function twice in one block (the
  // web's old semantics, which every engine keeps).
  template <class Item>
  void check_function_names(const ast::Vec<Item>& items) {
    absl::flat_hash_map<Atom, FunctionName> seen;
    for (const Item& item : items) {
      if (FunctionName f = function_name(item); f.name != nullptr) {
        auto [it, inserted] = seen.try_emplace(f.name->sym, f);
        if (!inserted && (strict_ || !f.plain || !it->second.plain))
          report_duplicate_binding(f.name->sym, f.name->span, it->second.name->span);
      }
      visit_item(item);
    }
  }
  void visit_item(const ast::Stmt& s) { visit_stmt(s); }
  void visit_item(const ast::ModuleItem& item) { visit_module_item(item); }

  void visit_stmts_non_lexically(const ast::Vec<ast::Stmt>& stmts) {
    ScopedAssign non_lexical(lexical_function_, false);
    for (const ast::Stmt& s : stmts) visit_stmt(s);
  }

  absl::flat_hash_map<Id, BindingInfo> bindings_;
  IdSet type_bindings_;
  bool type_names_collected_ = false;
  const ast::Module* program_module_ = nullptr;
  const ast::Script* program_script_ = nullptr;
  Mode mode_;
  bool lexical_function_ = false;
  bool strict_ = false;
};

}  // namespace

std::unique_ptr<LintRule> duplicate_bindings_rule() {
  return std::make_unique<VisitorRule<DuplicateBindings>>(DuplicateBindings{});
}

}  // namespace quarn::lints
