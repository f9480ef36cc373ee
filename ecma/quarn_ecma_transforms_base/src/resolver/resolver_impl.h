#pragma once
// The scope resolver's visitor. Scopes are kept on one stack; the names they
// declare live in two shared tables (values and types), each entry pointing
// at the entry it shadows. Every name gets a slot once, which holds the
// innermost value and type entries, so a lookup is one probe whatever the
// depth, leaving a scope probes nothing, and a scope allocates nothing of its
// own. A scope's mark is made the first time something needs it, and the
// context it gives is computed once.

#include <cstdint>
#include <vector>

#include "quarn/common/atom.h"
#include "quarn/common/scoped_assign.h"
#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "quarn/ecma/visit/leaves.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::resolver_detail {

enum class BindingKind : uint8_t { Lexical, Parameter, Var, Function, Type };
enum class ScopeKind : uint8_t { Block, Function };
enum class Role : uint8_t { Binding, Reference, Label };

// Flags saved before a construct changes them and restored after it: one
// aligned word, so saving and restoring them is one move each.
struct alignas(8) State {
  Role role = Role::Reference;
  BindingKind declaring_kind = BindingKind::Lexical;
  bool in_type_position = false;
  bool in_module = false;
  bool in_namespace = false;
  bool strict = false;
  // The names declared now are `const` ones.
  bool declaring_const = false;
  // What is declared now no lint rule reads: a function without a body, a
  // `declare`d class, function or variable (but `const`), a namespace, an
  // enum or its member.
  bool lint_unread = false;
};
static_assert(sizeof(State) == 8);

struct Scope {
  ScopeKind kind;
  bool has_mark;
  // A catch clause: a function scope to lookups, a block to hygiene.
  bool catch_clause = false;
  Mark mark = Mark::root();
  SyntaxContext ctxt;         // the empty context with `mark` applied, once computed
  uint32_t fn_depth = 0;      // the nearest function scope, this one included
  uint32_t refs_at_open = 0;  // `Resolver::refs_` when the scope opened
};

// What the lint rules could make of a value entry (`ValueEntry::lint`).
enum LintBits : uint8_t {
  // Recorded ahead by a parameter list, met again when the list is visited.
  kLintRecorded = 1,
  // Declared by something a lint rule reads.
  kLintRead = 2,
  // A `const` or an import: a write to it is a finding.
  kLintConst = 4,
};

struct ValueEntry {
  uint32_t slot;  // the name's number
  uint32_t depth;
  BindingKind kind;
  uint8_t lint;
  int32_t shadowed;  // the entry of the same name in an outer scope, or -1
};
static_assert(sizeof(ValueEntry) == 16);

struct TypeEntry {
  uint32_t slot;
  uint32_t depth;
  int32_t shadowed;
};

// The innermost entries of one name, or -1.
struct NameSlot {
  int32_t value = -1;
  int32_t type = -1;
};

// A stack of plain entries whose push tests for room and grows out of line,
// which keeps the paths that add entries short.
template <class T>
class Stack {
 public:
  void push_back(const T& v) {
    if (size_ == items_.size()) [[unlikely]]
      grow();
    items_[size_++] = v;
  }
  T& back() { return items_[size_ - 1]; }
  void pop_back() { --size_; }
  bool empty() const { return size_ == 0; }
  size_t size() const { return size_; }
  size_t capacity() const { return items_.size(); }
  void reserve(size_t n) {
    if (n > items_.size()) items_.resize(n);
  }
  void clear() { size_ = 0; }
  T& operator[](size_t i) { return items_[i]; }
  const T& operator[](size_t i) const { return items_[i]; }
  T* begin() { return items_.data(); }
  T* end() { return items_.data() + size_; }

 private:
  [[gnu::noinline]] void grow() { items_.resize(items_.empty() ? 16 : items_.size() * 2); }

  std::vector<T> items_;
  size_t size_ = 0;
};

// Names to their slots: open addressing on the atom's identity, the key and
// the slot side by side, so a probe reads one cache line and hashes no text.
// A slot's number is its cell, which moves when the table grows: `grow`
// tells each move so the entries that name it follow. The table is the
// first `size_` cells of storage kept from file to file: `clear` frees only
// the cells that were used, and every cell past the table is free.
class NameTable {
 public:
  struct Cell {
    uintptr_t key = 0;  // the atom's text address; 0 for a free cell
    NameSlot slot;
  };

  // Sizes the table for `names` names; only while it is empty.
  void reserve(size_t names);
  // Takes every name out, keeping the storage.
  void clear();
  size_t capacity() const { return cells_.size(); }
  // The cell of `name`, or kNone.
  static constexpr uint32_t kNone = UINT32_MAX;
  uint32_t find(Atom name) const {
    if (size_ == 0) return kNone;
    uintptr_t k = key(name);
    for (size_t i = home(k);; i = (i + 1) & mask_) {
      const Cell& c = cells_[i];
      if (c.key == k) return static_cast<uint32_t>(i);
      if (c.key == 0) return kNone;
    }
  }
  // Whether adding a name must grow the table first.
  bool full() const { return (used_.size() + 1) * 2 > size_; }
  // Doubles the table; the new cell of each old one (empty for a table that
  // had none).
  std::vector<uint32_t> grow();
  // The cell of `name`, made without entries on first use; the table is not
  // full.
  uint32_t find_or_add(Atom name) {
    uintptr_t k = key(name);
    size_t i = home(k);
    for (;; i = (i + 1) & mask_) {
      Cell& c = cells_[i];
      if (c.key == k) return static_cast<uint32_t>(i);
      if (c.key == 0) break;
    }
    // A free cell's slot is whatever the last name to use it left.
    cells_[i] = Cell{k, NameSlot{}};
    used_.push_back(static_cast<uint32_t>(i));
    return static_cast<uint32_t>(i);
  }
  NameSlot& operator[](uint32_t cell) { return cells_[cell].slot; }
  const NameSlot& operator[](uint32_t cell) const { return cells_[cell].slot; }

 private:
  static uintptr_t key(Atom a) { return reinterpret_cast<uintptr_t>(a.c_str()); }
  // Fibonacci hashing: the high bits of the product spread aligned addresses.
  size_t home(uintptr_t k) const {
    return static_cast<size_t>((k * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  void set_size(size_t n);

  std::vector<Cell> cells_;
  size_t size_ = 0;
  size_t mask_ = 0;
  unsigned shift_ = 64;
  Stack<uint32_t> used_;  // the cells that hold a name
};

// A set of addresses, open addressing like the name table, kept from file to
// file the same way.
class AddressSet {
 public:
  bool contains(const void* p) const {
    if (size_ == 0) return false;
    uintptr_t k = reinterpret_cast<uintptr_t>(p);
    for (size_t i = home(k);; i = (i + 1) & mask_) {
      if (cells_[i] == k) return true;
      if (cells_[i] == 0) return false;
    }
  }
  void insert(const void* p) {
    if ((used_.size() + 1) * 2 > size_) [[unlikely]]
      grow();
    uintptr_t k = reinterpret_cast<uintptr_t>(p);
    size_t i = home(k);
    for (; cells_[i] != 0; i = (i + 1) & mask_)
      if (cells_[i] == k) return;
    cells_[i] = k;
    used_.push_back(static_cast<uint32_t>(i));
  }
  void clear();
  size_t capacity() const { return cells_.size(); }

 private:
  size_t home(uintptr_t k) const {
    return static_cast<size_t>((k * 0x9E3779B97F4A7C15ull) >> shift_);
  }
  [[gnu::noinline]] void grow();

  std::vector<uintptr_t> cells_;  // the first size_ are the table, the rest 0
  size_t size_ = 0;
  size_t mask_ = 0;
  unsigned shift_ = 64;
  Stack<uint32_t> used_;
};

// Where a lookup ended: a scope, the unresolved mark, or nothing.
struct Found {
  enum Kind : uint8_t { None, InScope, Unresolved } kind = None;
  uint32_t depth = 0;
  bool found() const { return kind != None; }
};

class Hoister;

class Resolver final : public ast::LeafSkippingVisitMut<ast::VisitMut> {
 public:
  Resolver(Mark unresolved_mark, Mark top_level_mark, bool typescript, bool resolve_types);

  // Readies the resolver for a compilation: a new one, or one kept with its
  // storage from an earlier compilation (emptied by `clear`).
  void start(Mark unresolved_mark, Mark top_level_mark, bool typescript, bool resolve_types);
  // Empties every table, keeping the storage; false when the storage grew
  // past what is worth keeping.
  bool clear();
  // Whether the last program resolved could hold a lint finding: a name
  // declared twice in one scope, or a write to a `const` or an import.
  bool lint_may_find() const { return lint_may_find_; }

  void visit_mut_module(ast::Module& n) override;
  void visit_mut_script(ast::Script& n) override;
  void visit_mut_stmts(ast::Vec<ast::Stmt>& n) override;
  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& n) override;

  // Optional parts and decorator lists, mostly empty, without a call each.
  void visit_mut_decorators(ast::Vec<ast::Decorator>& n) override {
    for (ast::Decorator& d : n) visit_mut_decorator(d);
  }
  void visit_mut_opt_expr(ast::Option<ast::Box<ast::Expr>>& n) override {
    if (n) walk_expr(**n);
  }
  void visit_mut_opt_ts_type(ast::Option<ast::Box<ast::TsType>>& n) override {
    if (n) visit_mut_ts_type(**n);
  }
  void visit_mut_opt_ts_type_ann(ast::Option<ast::Box<ast::TsTypeAnn>>& n) override {
    if (n) visit_mut_ts_type_ann(**n);
  }
  void visit_mut_opt_ts_type_param_decl(ast::Option<ast::Box<ast::TsTypeParamDecl>>& n) override {
    if (n) visit_mut_ts_type_param_decl(**n);
  }
  void visit_mut_opt_ts_type_param_instantiation(
      ast::Option<ast::Box<ast::TsTypeParamInstantiation>>& n) override {
    if (n) visit_mut_ts_type_param_instantiation(**n);
  }

  // What visit_mut_expr does, names and literals without its dispatch.
  [[gnu::always_inline]] void walk_expr(ast::Expr& n) {
    switch (n.kind()) {
      case ast::Expr::Kind::Ident:
        reference(n.as_ident());
        return;
      case ast::Expr::Kind::Lit:
      case ast::Expr::Kind::This:
        return;
      default:
        visit_mut_expr(n);
        return;
    }
  }

  void visit_mut_ident(ast::Ident& n) override;
  void visit_mut_stmt(ast::Stmt& n) override;
  void visit_mut_prop_name(ast::PropName& n) override;
  void visit_mut_pat(ast::Pat& n) override;
  void visit_mut_binding_ident(ast::BindingIdent& n) override;
  void visit_mut_expr(ast::Expr& n) override;
  void visit_mut_jsx_object(ast::JSXObject& n) override;

  void visit_mut_block_stmt(ast::BlockStmt& n) override;
  void visit_mut_labeled_stmt(ast::LabeledStmt& n) override;
  void visit_mut_break_stmt(ast::BreakStmt& n) override;
  void visit_mut_continue_stmt(ast::ContinueStmt& n) override;
  void visit_mut_switch_stmt(ast::SwitchStmt& n) override;
  void visit_mut_catch_clause(ast::CatchClause& n) override;
  void visit_mut_for_stmt(ast::ForStmt& n) override;
  void visit_mut_for_in_stmt(ast::ForInStmt& n) override;
  void visit_mut_for_of_stmt(ast::ForOfStmt& n) override;

  void visit_mut_var_decl(ast::VarDecl& n) override;
  void visit_mut_using_decl(ast::UsingDecl& n) override;
  void visit_mut_fn_decl(ast::FnDecl& n) override;
  void visit_mut_class_decl(ast::ClassDecl& n) override;

  void visit_mut_function(ast::Function& n) override;
  void visit_mut_fn_expr(ast::FnExpr& n) override;
  void visit_mut_arrow_expr(ast::ArrowExpr& n) override;
  void visit_mut_method_prop(ast::MethodProp& n) override;
  void visit_mut_setter_prop(ast::SetterProp& n) override;
  void visit_mut_object_lit(ast::ObjectLit& n) override;

  void visit_mut_class(ast::Class& n) override;
  void visit_mut_class_expr(ast::ClassExpr& n) override;
  void visit_mut_constructor(ast::Constructor& n) override;
  void visit_mut_class_method(ast::ClassMethod& n) override;
  void visit_mut_private_method(ast::PrivateMethod& n) override;
  void visit_mut_class_prop(ast::ClassProp& n) override;
  void visit_mut_private_prop(ast::PrivateProp& n) override;
  void visit_mut_auto_accessor(ast::AutoAccessor& n) override;

  void visit_mut_import_decl(ast::ImportDecl& n) override;
  void visit_mut_named_export(ast::NamedExport& n) override;
  void visit_mut_export_default_decl(ast::ExportDefaultDecl& n) override;
  void visit_mut_export_default_expr(ast::ExportDefaultExpr& n) override;

  // TypeScript (typescript.cpp).
  void visit_mut_ts_type_ann(ast::TsTypeAnn& n) override;
  void visit_mut_ts_type(ast::TsType& n) override;
  void visit_mut_ts_type_param_decl(ast::TsTypeParamDecl& n) override;
  void visit_mut_ts_type_param_instantiation(ast::TsTypeParamInstantiation& n) override;
  void visit_mut_ts_expr_with_type_args(ast::TsExprWithTypeArgs& n) override;
  void visit_mut_ts_fn_type(ast::TsFnType& n) override;
  void visit_mut_ts_constructor_type(ast::TsConstructorType& n) override;
  void visit_mut_ts_fn_params(ast::Vec<ast::TsFnParam>& n) override;
  void visit_mut_ts_tuple_element(ast::TsTupleElement& n) override;
  void visit_mut_ts_mapped_type(ast::TsMappedType& n) override;
  void visit_mut_ts_import_type(ast::TsImportType& n) override;
  void visit_mut_ts_call_signature_decl(ast::TsCallSignatureDecl& n) override;
  void visit_mut_ts_construct_signature_decl(ast::TsConstructSignatureDecl& n) override;
  void visit_mut_ts_property_signature(ast::TsPropertySignature& n) override;
  void visit_mut_ts_getter_signature(ast::TsGetterSignature& n) override;
  void visit_mut_ts_setter_signature(ast::TsSetterSignature& n) override;
  void visit_mut_ts_method_signature(ast::TsMethodSignature& n) override;
  void visit_mut_ts_index_signature(ast::TsIndexSignature& n) override;
  void visit_mut_ts_as_expr(ast::TsAsExpr& n) override;
  void visit_mut_ts_satisfies_expr(ast::TsSatisfiesExpr& n) override;
  void visit_mut_ts_type_assertion(ast::TsTypeAssertion& n) override;
  void visit_mut_ts_interface_decl(ast::TsInterfaceDecl& n) override;
  void visit_mut_ts_type_alias_decl(ast::TsTypeAliasDecl& n) override;
  void visit_mut_ts_enum_decl(ast::TsEnumDecl& n) override;
  void visit_mut_ts_module_decl(ast::TsModuleDecl& n) override;
  void visit_mut_ts_import_equals_decl(ast::TsImportEqualsDecl& n) override;
  void visit_mut_ts_export_assignment(ast::TsExportAssignment& n) override;
  void visit_mut_ts_namespace_export_decl(ast::TsNamespaceExportDecl& n) override;

  // Runs `f` with `role` as the role of the identifiers it meets.
  template <class F>
  void with_role(Role role, F&& f) {
    ScopedAssign g(state_);
    state_.role = role;
    f();
  }

 private:
  friend class Hoister;

  // A child scope for the guard's lifetime; the flags come back with it.
  class ScopeGuard {
   public:
    ScopeGuard(Resolver& r, ScopeKind kind);
    ~ScopeGuard();
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

   private:
    Resolver& r_;
    State saved_;
  };

  void reserve_for(Span program);
  uint32_t depth() const { return static_cast<uint32_t>(scopes_.size() - 1); }
  Scope& current() { return scopes_.back(); }
  Mark scope_mark(uint32_t depth);
  // The empty context when the scope's mark is the root mark.
  SyntaxContext scope_ctxt(uint32_t depth) {
    SyntaxContext c = scopes_[depth].ctxt;
    return c.is_empty() ? make_scope_ctxt(depth) : c;
  }
  SyntaxContext make_scope_ctxt(uint32_t depth);
  bool is_root_scope(uint32_t depth) const { return depth == 0 && top_level_mark_ == Mark::root(); }

  // The slot of `name`, made on first use.
  uint32_t slot_of(Atom name) {
    if (slots_.full()) [[unlikely]]
      grow_slots();
    return slots_.find_or_add(name);
  }
  // Grows the table; every entry then names the new cell of its slot.
  [[gnu::noinline]] void grow_slots();
  void add_value(Atom name, BindingKind kind);
  void add_type(Atom name);
  void add_value_at(uint32_t slot, BindingKind kind);
  void add_type_at(uint32_t slot);
  // The kind recorded by the nearest scope that declares `name` as a value.
  const ValueEntry* find_value(Atom name) const;

  void declare_binding(ast::Ident& id, BindingKind kind);
  // An import's local name: declare_binding, then in TypeScript a type too,
  // with one look-up of the name's slot.
  void declare_import(ast::Ident& id);
  Found lookup(Atom name, bool stop_at_function);
  void resolve_ident(ast::Ident& id) {
    switch (state_.role) {
      case Role::Binding:
        if (id.ctxt.is_empty())
          declare_binding(id, state_.declaring_kind);
        else if (state_.declaring_kind == BindingKind::Var)
          check_var_site(id);
        return;
      case Role::Reference:
        reference(id);
        return;
      case Role::Label:
        return;
    }
  }
  void resolve_reference(ast::Ident& id) {
    if (!id.ctxt.is_empty()) {
      // Resolved before, by something else perhaps.
      names_meet_ = true;
      lint_may_find_ = true;
      return;
    }
    if (id.sym == eval_name_) [[unlikely]]
      names_meet_ = true;
    ++refs_;
    id.ctxt = reference_ctxt(id.sym);
  }
  // resolve_reference as a call of its own, for the expression walk.
  [[gnu::noinline]] void reference(ast::Ident& id) { resolve_reference(id); }
  // What lookup(name, false) finds, as the context a reference gets.
  SyntaxContext reference_ctxt(Atom name) {
    uint32_t cell = slots_.find(name);
    if (cell == NameTable::kNone) {
      // A temporary's name starts with an underscore.
      if (typescript_ && name.c_str()[0] == '_') note_free(name);
      return unresolved_ctxt_;
    }
    const NameSlot& slot = slots_[cell];
    if (typescript_ && state_.in_type_position && slot.type >= 0) {
      uint32_t d = types_[slot.type].depth;
      if (!is_root_scope(d)) return scope_ctxt(d);
    }
    if (slot.value < 0) return unresolved_ctxt_;
    uint32_t d = values_[slot.value].depth;
    return d != 0 ? scope_ctxt(d) : root_reference_ctxt(name);
  }
  // A write to `id`, resolved: to a `const` or an import it is a finding.
  void note_write(const ast::Ident& id) {
    uint32_t cell = slots_.find(id.sym);
    if (cell == NameTable::kNone) return;
    int32_t v = slots_[cell].value;
    if (v >= 0 && (values_[v].lint & kLintConst) != 0) lint_may_find_ = true;
  }
  // A write to the name an expression is, inside any parentheses.
  void note_write_to(const ast::Expr& e) {
    const ast::Expr* x = &e;
    while (x->is_paren()) x = &*x->as_paren().expr;
    if (x->is_ident()) note_write(x->as_ident());
  }
  // Adds the names of parameters ahead of their visit.
  template <class P>
  void record_param_names(P& pat) {
    recording_params_ = true;
    utils::for_each_pat_binding_ident(
        pat, [&](ast::Ident& id) { add_value(id.sym, BindingKind::Parameter); });
    recording_params_ = false;
  }
  // A `var` declared by a prepass, met where it stands: a binding between
  // its scope and here (hygiene sees the name used there) may meet it, and
  // a lint rule finds it declared twice.
  void check_var_site(const ast::Ident& id) {
    const ValueEntry* e = find_value(id.sym);
    if (e == nullptr || scopes_[e->depth].ctxt != id.ctxt) {
      names_meet_ = true;
      // A lexical binding on the way is the name declared twice.
      if (e != nullptr && (e->lint & kLintRead) != 0 && e->kind != BindingKind::Parameter)
        lint_may_find_ = true;
    }
  }
  // Gives a name no declaration reached a slot without entries, so that the
  // table holds every name the module binds or reads that may be a
  // temporary's (see aliases_meet).
  [[gnu::noinline]] void note_free(Atom name) { slot_of(name); }
  // A reference to a name of the outermost scope.
  SyntaxContext root_reference_ctxt(Atom name);
  void mark_scope_context(SyntaxContext& ctxt);
  // Resolves an exported identifier that found no value again among types.
  void retry_as_type(ast::Ident& id);

  // The walks of visit_mut_expr, one per kind (or a few rare kinds).
  [[gnu::noinline]] void walk_member(ast::MemberExpr& m);
  [[gnu::noinline]] void walk_call(ast::CallExpr& c);
  [[gnu::noinline]] void walk_inner(ast::Expr& e);
  [[gnu::noinline]] void walk_bin(ast::BinExpr& b);
  [[gnu::noinline]] void walk_cond(ast::CondExpr& c);
  [[gnu::noinline]] void walk_exprs(ast::Vec<ast::Box<ast::Expr>>& exprs);
  [[gnu::noinline]] void walk_array(ast::ArrayLit& a);
  [[gnu::noinline]] void walk_new(ast::NewExpr& c);
  [[gnu::noinline]] void walk_typed_or_arrow(ast::Expr& n);
  [[gnu::noinline]] void walk_jsx(ast::Expr& n);
  [[gnu::noinline]] void walk_other(ast::Expr& n);
  // The expressions visit_mut_expr leaves, with the reference role set.
  void resolve_other_expr(ast::Expr& n);
  void resolve_member(ast::MemberExpr& m);
  void resolve_decl(ast::Decl& d);

  // JSX with the reference role, without the generic walk.
  // What the generic walk would visit of JSX, in its order.
  auto jsx_walk();
  void resolve_jsx_element(ast::JSXElement& n);
  void resolve_jsx_children(ast::Vec<ast::JSXElementChild>& children);
  void resolve_jsx_element_name(ast::JSXElementName& n);

  // Whether the TypeScript pass, moving the class's field initialisers into
  // a constructor with parameter properties, may let names meet
  // (typescript.cpp).
  // Collects in `aliases_` the names of the temporaries that hold moved
  // computed keys.
  bool param_props_meet(const ast::Class& c);
  // Whether one of `aliases_` may meet another name of the module.
  bool aliases_meet() const;

  // A type, the type-position flags set.
  void resolve_type(ast::TsType& n);

  // `function_body`: the list of a function or a script, where block
  // functions of sloppy code may be hoisted to.
  void resolve_stmts(ast::Vec<ast::Stmt>& stmts, bool function_body = false);
  void resolve_module_items(ast::Vec<ast::ModuleItem>& items);
  void resolve_loop_body(ast::Stmt& body);
  bool plain_param(const ast::Pat& p) const;
  // Records the names of the non-rest parameters before any is visited,
  // unless nothing in them could refer to another.
  void record_params(ast::Vec<ast::Param>& params);
  void resolve_function(ast::Function& f);
  void resolve_fn_expr(ast::FnExpr& n);
  void resolve_fn_body(ast::BlockStmt& body);

  Mark unresolved_mark_;
  Mark top_level_mark_;
  bool typescript_ = false;
  bool walk_types_ = false;  // the names inside types are resolved
  // Something may let two bindings of one name meet (see Globals::set_names_apart),
  // in the program as it is or once the TypeScript pass has lowered it.
  bool names_meet_ = false;
  // See lint_may_find().
  bool lint_may_find_ = false;
  bool recording_params_ = false;
  uint32_t refs_ = 0;  // references resolved so far
  // The names the TypeScript pass will give temporaries (see param_props_meet).
  std::vector<Atom> aliases_;
  static const Atom kEvalName;
  const Atom eval_name_ = kEvalName;  // read on every reference: no load through the global
  SyntaxContext unresolved_ctxt_;

  State state_;
  Stack<Scope> scopes_;
  Stack<ValueEntry> values_;
  Stack<TypeEntry> types_;
  NameTable slots_;
  // Nested statement lists (and switch bodies) in which the prepass found nothing left to
  // declare; later prepasses of enclosing lists skip them.
  AddressSet settled_lists_;
};

inline Resolver::ScopeGuard::ScopeGuard(Resolver& r, ScopeKind kind) : r_(r), saved_(r.state_) {
  uint32_t depth = static_cast<uint32_t>(r.scopes_.size());
  uint32_t fn_depth = kind == ScopeKind::Function ? depth : r.scopes_.back().fn_depth;
  r.scopes_.push_back(
      Scope{kind, false, false, Mark::root(), SyntaxContext::empty(), fn_depth, r.refs_});
  r.state_.role = Role::Reference;
  r.state_.declaring_const = false;
  r.state_.lint_unread = false;
}

inline Resolver::ScopeGuard::~ScopeGuard() {
  uint32_t depth = r_.depth();
  while (!r_.values_.empty() && r_.values_.back().depth == depth) {
    const ValueEntry& e = r_.values_.back();
    r_.slots_[e.slot].value = e.shadowed;
    r_.values_.pop_back();
  }
  while (!r_.types_.empty() && r_.types_.back().depth == depth) {
    const TypeEntry& e = r_.types_.back();
    r_.slots_[e.slot].type = e.shadowed;
    r_.types_.pop_back();
  }
  r_.scopes_.pop_back();
  r_.state_ = saved_;
}

// The declaration prepass over a list, run before its first item is visited
// (hoist.cpp).
void hoist_stmts(Resolver& r, ast::Vec<ast::Stmt>& stmts, bool function_body);
// The cases of a switch share one scope: one prepass over all of them.
void hoist_switch_cases(Resolver& r, ast::Vec<ast::SwitchCase>& cases);
void hoist_module_items(Resolver& r, ast::Vec<ast::ModuleItem>& items);

}  // namespace quarn::transforms::resolver_detail
