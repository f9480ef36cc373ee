#pragma once
// Names declared twice in one scope where the language forbids it: `let`,
// `const`, class and import bindings are never redeclared; function
// declarations are unique in module scope and in blocks, while repeated `var`
// and function declarations of a function body or a script's top level are
// accepted. The resolver gave all declarations of one scope one context, so
// one map keyed by (name, context) stands for every scope.
//
// A `var` in a nested block belongs to the function, but it may not pass a
// block (a loop head, a switch) that declares its name lexically: the
// resolver gave the two different contexts, so each block's lexical names
// meet the `var`s inside it when the walk leaves the block.
//
// The walk goes everywhere its base goes (so that it can share one walk with
// the other rules), but the rule reads nothing of a function declared without
// a body, or of a `declare`d declaration.

#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "quarn/common/handler.h"
#include "quarn/common/scoped_assign.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "rules.h"

namespace quarn::lints {

namespace duplicate_bindings_detail {

using ast::Id;
using IdSet = absl::flat_hash_set<Id>;

struct BindingInfo {
  Span span;
  SyntaxContext ctxt;
  bool unique = false;
  bool is_function = false;
  // Recorded by an import: no binding at all when a type name stands for it.
  bool imported = false;
  // Declared by a `var` statement.
  bool var_statement = false;
  // A function declared in a block of sloppy code.
  bool sloppy_block_function = false;
  // A parameter of a function.
  bool parameter = false;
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

inline void report_duplicate_binding(Handler& handler, Atom name, Span span, Span previous) {
  std::string text = name.to_string();
  handler.struct_span_err(span, "the name `" + text + "` is defined multiple times")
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
inline FunctionName function_name(const ast::Ident& id, const ast::Function& f) {
  if (!f.body) return {};
  return {&id, !f.is_generator && !f.is_async};
}
inline FunctionName function_name(const ast::Stmt& s) {
  const ast::Decl* d = s.get_decl();
  if (d == nullptr || !d->is_fn()) return {};
  return function_name(d->as_fn().ident, *d->as_fn().function);
}
inline FunctionName function_name(const ast::ModuleItem& item) {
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

template <class Item>
bool holds(const ast::Vec<Item>* list, const Item& item) {
  std::less<const Item*> before;
  return list != nullptr && !before(&item, list->begin()) && before(&item, list->end());
}

// On `Base` (`RuleWalk`, or other rules' walk on it, to share one walk); it
// reports through `bindings_handler` when one is given, else through HANDLER.
template <class Base = RuleWalk>
class DuplicateBindingsT : public Base {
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

  Handler* bindings_handler = nullptr;

  void visit_module(const ast::Module& n) override {
    program_module_ = &n;
    strict_ = true;
    lexical_function_ = true;
    FunctionNames names;
    ScopedAssign list(items_, &n.body);
    ScopedAssign seen(seen_, &names);
    in_frame(true, [&] { Base::visit_module(n); });
  }
  void visit_script(const ast::Script& n) override {
    program_script_ = &n;
    strict_ = has_use_strict(n.body);
    in_frame(true, [&] { Base::visit_script(n); });
  }

  // The function declarations of a checked list, each before it is walked.
  void visit_module_item(const ast::ModuleItem& n) override {
    if (holds(items_, n)) check_function_name(function_name(n));
    Base::visit_module_item(n);
  }
  void visit_stmt(const ast::Stmt& n) override {
    if (holds(stmts_, n)) check_function_name(function_name(n));
    Base::visit_stmt(n);
  }

  // ---- expressions and patterns

  void visit_expr(const ast::Expr& n) override {
    ScopedAssign neutral(mode_, Mode{});
    Base::visit_expr(n);
  }

  // Arrow parameters are patterns in the current (neutral) mode, so they are
  // never recorded; an expression body declares nothing, but the functions in
  // it do.
  void visit_arrow_expr(const ast::ArrowExpr& n) override {
    const ast::BlockStmt* body = n.body->get_block_stmt();
    ScopedAssign strict(strict_, strict_ || (body && has_use_strict(body->stmts)));
    ScopedAssign function_body(function_body_, body ? body : function_body_);
    Base::visit_arrow_expr(n);
  }

  // Class bodies are strict code.
  void visit_class(const ast::Class& n) override {
    ScopedAssign strict(strict_, true);
    Base::visit_class(n);
  }

  void visit_pat(const ast::Pat& n) override {
    Base::visit_pat(n);
    if (n.is_ident() && mode_.is_pat_decl) declare(n.as_ident().id);
  }

  void visit_assign_pat_prop(const ast::AssignPatProp& n) override {
    Base::visit_assign_pat_prop(n);
    if (mode_.is_pat_decl) declare(n.key.id);
  }

  // ---- declarations

  void visit_fn_decl(const ast::FnDecl& n) override {
    const bool read = !n.declare && n.function->body;
    if (read) {
      record(n.ident, lexical_function_, true, lexical_function_ && !strict_);
      if (lexical_function_) note_lexical(n.ident);
    }
    ScopedAssign off(off_, off_ || !read);
    Base::visit_fn_decl(n);
  }

  // A function body is not a block of its own: its declarations are those of
  // the function.
  void visit_function(const ast::Function& n) override {
    ScopedAssign strict(strict_, strict_ || (n.body && has_use_strict(n.body->stmts)));
    ScopedAssign function_body(function_body_, n.body ? &*n.body : nullptr);
    Base::visit_function(n);
  }

  // The parameters of functions and constructors.
  void visit_param(const ast::Param& n) override {
    ScopedAssign declaring(mode_, Mode{ast::VarDeclKind::Var, true, false, true});
    Base::visit_param(n);
  }

  void visit_class_decl(const ast::ClassDecl& n) override {
    if (!n.declare) {
      record(n.ident, true, false);
      note_lexical(n.ident);
    }
    ScopedAssign off(off_, off_ || n.declare);
    Base::visit_class_decl(n);
  }

  void visit_var_decl(const ast::VarDecl& n) override {
    ScopedAssign off(off_, off_ || n.declare);
    ScopedAssign declaring(mode_, Mode{n.kind, true, n.kind == ast::VarDeclKind::Var});
    Base::visit_var_decl(n);
  }

  // ---- class members and accessors: their bodies are function bodies too

  void visit_constructor(const ast::Constructor& n) override {
    ScopedAssign function_body(function_body_, n.body ? &*n.body : nullptr);
    Base::visit_constructor(n);
  }
  void visit_getter_prop(const ast::GetterProp& n) override {
    ScopedAssign function_body(function_body_, n.body ? &*n.body : nullptr);
    Base::visit_getter_prop(n);
  }
  void visit_setter_prop(const ast::SetterProp& n) override {
    ScopedAssign function_body(function_body_, n.body ? &*n.body : nullptr);
    Base::visit_setter_prop(n);
  }

  void visit_static_block(const ast::StaticBlock& n) override {
    ScopedAssign function_body(function_body_, &n.body);
    Base::visit_static_block(n);
  }

  // ---- statements

  void visit_block_stmt(const ast::BlockStmt& n) override {
    if (&n == function_body_) {
      ScopedAssign non_lexical(lexical_function_, false);
      ScopedAssign stmts(stmts_, nullptr);
      ScopedAssign items(items_, nullptr);
      in_frame(true, [&] { Base::visit_block_stmt(n); });
      return;
    }
    ScopedAssign lexical(lexical_function_, true);
    in_frame(false, [&] { checked(n.stmts, [&] { Base::visit_block_stmt(n); }); });
  }

  // A switch's cases are one block; a loop's head is a block around its body.
  // Its cases' function declarations are compared as one list.
  void visit_switch_stmt(const ast::SwitchStmt& n) override {
    FunctionNames names;
    ScopedAssign cases(switch_names_, &names);
    in_frame(false, [&] { Base::visit_switch_stmt(n); });
  }
  void visit_for_stmt(const ast::ForStmt& n) override {
    in_frame(false, [&] { Base::visit_for_stmt(n); });
  }
  void visit_for_in_stmt(const ast::ForInStmt& n) override {
    in_frame(false, [&] { Base::visit_for_in_stmt(n); });
  }
  void visit_for_of_stmt(const ast::ForOfStmt& n) override {
    in_frame(false, [&] { Base::visit_for_of_stmt(n); });
  }
  // A namespace's `var`s are its own.
  void visit_ts_module_block(const ast::TsModuleBlock& n) override {
    in_frame(true, [&] { Base::visit_ts_module_block(n); });
  }

  void visit_switch_case(const ast::SwitchCase& n) override {
    ScopedAssign lexical(lexical_function_, true);
    FunctionNames* names = std::exchange(switch_names_, nullptr);
    checked(
        n.cons, [&] { Base::visit_switch_case(n); }, names);
    switch_names_ = names;
  }

  // A `var` in the body may redeclare a plain catch parameter, not one bound
  // by a pattern: the pattern's names are the clause's lexical names, each
  // bound once.
  void visit_catch_clause(const ast::CatchClause& n) override {
    ScopedAssign declaring(mode_, Mode{ast::VarDeclKind::Var, true});
    if (!n.param || n.param->is_ident()) {
      Base::visit_catch_clause(n);
      return;
    }
    in_frame(false, [&] {
      Base::visit_catch_clause(n);
      if (off_) return;
      Frame& clause = frames_.back();
      utils::for_each_pat_binding_ident(*n.param, [&](const ast::Ident& id) {
        auto [it, inserted] = clause.lexical.try_emplace(id.sym, id.span);
        if (!inserted) report_once(id.sym, id.span, it->second);
      });
    });
  }

  // A pattern head assigns to names declared elsewhere: it declares nothing,
  // in a catch body too.
  void visit_for_head(const ast::ForHead& n) override {
    if (n.get_pat() != nullptr) {
      ScopedAssign neutral(mode_, Mode{});
      Base::visit_for_head(n);
      return;
    }
    Base::visit_for_head(n);
  }

  // ---- module items

  void visit_import_decl(const ast::ImportDecl& n) override {
    if (!n.type_only) {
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
    }
    Base::visit_import_decl(n);
  }

  void visit_ts_import_equals_decl(const ast::TsImportEqualsDecl& n) override {
    if (!n.is_type_only) record_import(n.id);
    Base::visit_ts_import_equals_decl(n);
  }

  void visit_export_default_decl(const ast::ExportDefaultDecl& n) override {
    if (const ast::ClassExpr* c = n.decl.get_class()) {
      if (c->ident) record(*c->ident, true, false);
    } else if (const ast::FnExpr* f = n.decl.get_fn()) {
      if (f->ident && f->function->body) record(*f->ident, lexical_function_, true);
    }
    Base::visit_export_default_decl(n);
  }

 private:
  struct Mode {
    std::optional<ast::VarDeclKind> kind;
    bool is_pat_decl = false;
    // Declared by a `var` statement (not a parameter).
    bool var_statement = false;
    bool parameter = false;
  };
  // A block's lexical names, and the `var` names declared inside it (in it
  // or in blocks within it, not in functions). A function's body, a
  // program's and a namespace's are the `var`s' own: those that stand there
  // meet their lexical names through the bindings map, the others here.
  struct Frame {
    absl::flat_hash_map<Atom, Span> lexical;
    absl::flat_hash_map<Atom, Span> vars;
    bool owns_vars = false;
  };
  using FunctionNames = absl::flat_hash_map<Atom, FunctionName>;

  Handler& report_to() { return bindings_handler ? *bindings_handler : HANDLER.get(); }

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

  void declare(const ast::Ident& id) {
    record(id, lexical_kind(), false, false, mode_.var_statement, mode_.parameter);
    if (lexical_kind())
      note_lexical(id);
    else if (mode_.var_statement && !off_ && !frames_.empty() && !frames_.back().owns_vars)
      frames_.back().vars.try_emplace(id.sym, id.span);
  }
  void note_lexical(const ast::Ident& id) {
    if (!off_ && !frames_.empty()) frames_.back().lexical.try_emplace(id.sym, id.span);
  }

  // Walks a block as a frame, then compares its `var`s with its lexical
  // names and hands those it keeps to the block around it.
  template <class Walk>
  void in_frame(bool owns_vars, Walk&& walk) {
    frames_.emplace_back().owns_vars = owns_vars;
    walk();
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    // In the text's order, whatever the map's.
    struct Clash {
      Span var;
      Span lexical;
      Atom name;
    };
    std::vector<Clash> clashes;
    for (const auto& [name, span] : frame.vars) {
      auto it = frame.lexical.find(name);
      if (it != frame.lexical.end())
        clashes.push_back({span, it->second, name});
      else if (!frame.owns_vars && !frames_.empty())
        frames_.back().vars.try_emplace(name, span);
    }
    std::sort(clashes.begin(), clashes.end(),
              [](const Clash& a, const Clash& b) { return a.var.lo < b.var.lo; });
    for (const Clash& c : clashes) {
      const bool var_first = c.var.lo < c.lexical.lo;
      report_once(c.name, var_first ? c.lexical : c.var, var_first ? c.var : c.lexical);
    }
  }

  // The bindings map may have found the same pair.
  void report_once(Atom name, Span span, Span previous) {
    if (reported_.insert({span.lo.value, previous.lo.value}).second)
      report_duplicate_binding(report_to(), name, span, previous);
  }

  void record(const ast::Ident& id, bool unique, bool is_function,
              bool sloppy_block_function = false, bool var_statement = false,
              bool parameter = false) {
    if (!off_)
      add_binding(id.sym, BindingInfo{id.span, id.ctxt, unique, is_function, false, var_statement,
                                      sloppy_block_function, parameter});
  }
  void record_import(const ast::Ident& id) {
    if (!off_) add_binding(id.sym, BindingInfo{id.span, id.ctxt, true, false, true});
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
    // A block's function in sloppy code is also a `var` of the scope the
    // resolver hoisted it to: a `var` there is no duplicate, and one inside
    // the block meets it in the block's frame.
    const bool hoisted_beside_var = (info.sloppy_block_function && previous.var_statement) ||
                                    (previous.sloppy_block_function && info.var_statement);
    // Named like a parameter it is not hoisted at all: it stays in its block.
    const bool beside_parameter = (info.sloppy_block_function && previous.parameter) ||
                                  (previous.sloppy_block_function && info.parameter);
    if (!hoisted_beside_var && !beside_parameter && !(info.is_function && previous.is_function) &&
        (info.unique || previous.unique))
      report_once(name, info.span, previous.span);
    if (info.unique || !previous.unique) previous = info;
  }

  // Walks a block's or a case's statements as a checked list.
  template <class Walk>
  void checked(const ast::Vec<ast::Stmt>& stmts, Walk&& walk, FunctionNames* shared = nullptr) {
    FunctionNames names;
    ScopedAssign list(stmts_, &stmts);
    ScopedAssign items(items_, nullptr);
    ScopedAssign seen(seen_, shared ? shared : &names);
    walk();
  }

  // Sloppy-mode code may declare a plain function twice in one block (the
  // web's old semantics, which every engine keeps).
  void check_function_name(FunctionName f) {
    if (f.name == nullptr || off_) return;
    auto [it, inserted] = seen_->try_emplace(f.name->sym, f);
    if (!inserted && (strict_ || !f.plain || !it->second.plain))
      report_duplicate_binding(report_to(), f.name->sym, f.name->span, it->second.name->span);
  }

  absl::flat_hash_map<Id, BindingInfo> bindings_;
  std::vector<Frame> frames_;
  // The pairs reported, by where they start.
  absl::flat_hash_set<std::pair<uint32_t, uint32_t>> reported_;
  IdSet type_bindings_;
  bool type_names_collected_ = false;
  const ast::Module* program_module_ = nullptr;
  const ast::Script* program_script_ = nullptr;
  Mode mode_;
  bool lexical_function_ = false;
  bool strict_ = false;
  // Inside what the rule does not read.
  bool off_ = false;
  // The body of the function walked, read as the function's own list.
  const ast::BlockStmt* function_body_ = nullptr;
  // The list whose function declarations are compared, and those seen in it.
  const ast::Vec<ast::Stmt>* stmts_ = nullptr;
  const ast::Vec<ast::ModuleItem>* items_ = nullptr;
  FunctionNames* seen_ = nullptr;
  // The function names of the cases of the switch walked, until a case is entered.
  FunctionNames* switch_names_ = nullptr;
};

}  // namespace duplicate_bindings_detail

using DuplicateBindings = duplicate_bindings_detail::DuplicateBindingsT<>;

}  // namespace quarn::lints
