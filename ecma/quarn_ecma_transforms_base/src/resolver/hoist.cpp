// The declaration prepass: before the first item of a list is visited, the
// names that the list's scope (or the enclosing function scope, for `var` and
// sloppy-mode block functions) must know in advance are declared.

#include <utility>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>

#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "resolver/resolver_impl.h"

namespace quarn::transforms::resolver_detail {

using namespace ast;

class Hoister {
 public:
  // A statement that holds no declaration and no statement.
  static bool holds_nothing(const Stmt& s) {
    switch (s.kind()) {
      case Stmt::Kind::Expr:
      case Stmt::Kind::Return:
      case Stmt::Kind::Empty:
      case Stmt::Kind::Throw:
      case Stmt::Kind::Break:
      case Stmt::Kind::Continue:
      case Stmt::Kind::Debugger:
        return true;
      default:
        return false;
    }
  }

  explicit Hoister(Resolver& r, bool function_body = false)
      : r_(r),
        kind_(r.state_.declaring_kind),
        function_body_(function_body),
        counts_lexical_(function_body && !r.state_.strict) {}

  // The list of a function body or a script: its own lexical names stop
  // block functions from reaching it.
  void hoist_body(Vec<Stmt>& stmts) {
    if (counts_lexical_) {
      std::vector<Atom> lexical;
      lexical_names(stmts, lexical, false);
      for (Atom name : lexical) ++lexical_count_[name];
    }
    hoist_stmts(stmts);
  }

  // All cases of a switch are one list of one scope.
  void hoist_cases(Vec<SwitchCase>& cases) {
    for (SwitchCase& c : cases)
      for (Stmt& s : c.cons)
        if (is_fn_or_var(s)) hoist_stmt(s);
    for (SwitchCase& c : cases)
      for (Stmt& s : c.cons)
        if (!is_fn_or_var(s)) hoist_stmt(s);
  }

  void hoist_stmts(Vec<Stmt>& stmts) {
    for (Stmt& s : stmts)
      if (is_fn_or_var(s)) hoist_stmt(s);
    for (Stmt& s : stmts)
      if (!is_fn_or_var(s)) hoist_stmt(s);
  }

  void hoist_module_items(Vec<ModuleItem>& items) {
    for (ModuleItem& item : items)
      if (is_fn_or_var(item)) hoist_module_item(item);
    for (ModuleItem& item : items)
      if (!is_fn_or_var(item)) hoist_module_item(item);
  }

 private:
  static bool is_fn_or_var(const Stmt& s) {
    return s.is_decl() && (s.as_decl().is_fn() || s.as_decl().is_var());
  }
  // In a module body `let` and `const` wait for the second sweep.
  static bool is_fn_or_var_decl(const Decl& d) {
    return d.is_fn() || (d.is_var() && d.as_var()->kind == VarDeclKind::Var);
  }
  static bool is_fn_or_var(const ModuleItem& item) {
    if (item.is_stmt())
      return item.as_stmt().is_decl() && is_fn_or_var_decl(item.as_stmt().as_decl());
    const ModuleDecl& m = item.as_module_decl();
    return m.is_export_decl() && is_fn_or_var_decl(m.as_export_decl().decl);
  }

  void hoist_module_item(ModuleItem& item) {
    if (item.is_stmt()) {
      hoist_stmt(item.as_stmt());
      return;
    }
    ModuleDecl& m = item.as_module_decl();
    if (m.is_import()) {
      for (ImportSpecifier& s : m.as_import().specifiers) {
        Ident& local = s.is_named()     ? s.as_named().local
                       : s.is_default() ? s.as_default().local
                                        : s.as_namespace().local;
        r_.declare_import(local);
      }
    } else if (m.is_export_decl()) {
      hoist_decl(m.as_export_decl().decl);
    } else if (m.is_export_default_decl()) {
      DefaultDecl& d = m.as_export_default_decl().decl;
      if (d.is_class() && d.as_class().ident)
        r_.declare_binding(*d.as_class().ident, BindingKind::Lexical);
      else if (d.is_fn() && d.as_fn().ident) {
        ScopedAssign unread(r_.state_.lint_unread, !d.as_fn().function->body);
        r_.declare_binding(*d.as_fn().ident, BindingKind::Var);
      }
    }
  }

  // Every prepass of an enclosing list walks a nested list again; once a walk
  // leaves nothing in it undeclared, a later walk could not change anything
  // there, so it is skipped (deep nesting stays linear).
  // In a catch body what a binding decides depends on the walk only when it
  // names a catch parameter, and such a binding counts as pending: a list in
  // a catch body settles like any other. Later walks start further in, so
  // they meet no catch parameter the settling walk did not.
  void hoist_nested_stmts(Vec<Stmt>& stmts) {
    if (r_.settled_lists_.contains(&stmts)) return;
    uint64_t pending = pending_;
    bool saved = std::exchange(in_nested_block_, true);
    Vec<Stmt>* one[] = {&stmts};
    enter_lists(one);
    hoist_stmts(stmts);
    leave_lists();
    in_nested_block_ = saved;
    if (pending_ == pending) r_.settled_lists_.insert(&stmts);
  }

  // The cases of a nested switch, settled as one list like a block's.
  void hoist_nested_cases(Vec<SwitchCase>& cases) {
    if (r_.settled_lists_.contains(&cases)) return;
    uint64_t pending = pending_;
    bool saved = std::exchange(in_nested_block_, true);
    std::vector<Vec<Stmt>*> lists;
    if (counts_lexical_)
      for (SwitchCase& c : cases) lists.push_back(&c.cons);
    enter_lists(lists);
    for (SwitchCase& c : cases) hoist_stmts(c.cons);
    leave_lists();
    in_nested_block_ = saved;
    if (pending_ == pending) r_.settled_lists_.insert(&cases);
  }

  // The names a list declares lexically (`let`, `const`, `using`, classes,
  // async functions and generators). Plain block functions do not count:
  // engines hoist a block function past one of the same name in a block
  // around it. At the top of a body (`!block`) every function is var-like.
  static void lexical_names(const Vec<Stmt>& stmts, std::vector<Atom>& lexical, bool block = true) {
    for (const Stmt& s : stmts) {
      if (!s.is_decl()) continue;
      const Decl& d = s.as_decl();
      if (d.is_class()) {
        lexical.push_back(d.as_class().ident.sym);
      } else if (block && d.is_fn() &&
                 (d.as_fn().function->is_async || d.as_fn().function->is_generator)) {
        lexical.push_back(d.as_fn().ident.sym);
      } else if (d.is_var() && d.as_var()->kind != VarDeclKind::Var) {
        for (const VarDeclarator& v : d.as_var()->decls)
          for (const Id& id : utils::collect_pat_binding_ids(v.name)) lexical.push_back(id.sym);
      } else if (d.is_using()) {
        for (const VarDeclarator& v : d.as_using()->decls)
          for (const Id& id : utils::collect_pat_binding_ids(v.name)) lexical.push_back(id.sym);
      }
    }
  }

  // Nested lists between the prepass's own list and the one being walked,
  // innermost last: what they declare lexically stops a block function from
  // being hoisted past them.
  // Only a sloppy function's prepass asks for the counts.
  template <class Lists>
  void enter_lists(const Lists& lists) {
    if (!counts_lexical_) return;
    std::vector<Atom>& lexical = enclosing_.emplace_back();
    for (const Vec<Stmt>* l : lists) lexical_names(*l, lexical);
    for (Atom name : lexical) ++lexical_count_[name];
  }

  void leave_lists() {
    if (!counts_lexical_) return;
    for (Atom name : enclosing_.back()) --lexical_count_[name];
    enclosing_.pop_back();
  }

  // Most prepasses meet no catch clause and count nothing: the empty sets
  // answer without hashing.
  static uint32_t count(const absl::flat_hash_map<Atom, uint32_t>& m, Atom name) {
    if (m.empty()) return 0;
    auto it = m.find(name);
    return it == m.end() ? 0 : it->second;
  }

  // Counts a name this walk left undeclared: a later walk may declare it.
  void note_pending(const Ident& id) {
    if (id.ctxt.is_empty()) ++pending_;
  }

  void hoist_stmt(Stmt& s) {
    // Most statements hold no declaration and no statement.
    if (holds_nothing(s)) return;
    switch (s.kind()) {
      case Stmt::Kind::Decl:
        hoist_decl(s.as_decl());
        return;
      default:
        break;
    }
    deep([&] {
      if (s.is_block()) {
        hoist_nested_stmts(s.as_block().stmts);
      } else if (s.is_with()) {
        hoist_stmt(*s.as_with().body);
      } else if (s.is_labeled()) {
        hoist_stmt(*s.as_labeled().body);
      } else if (s.is_while()) {
        hoist_stmt(*s.as_while().body);
      } else if (s.is_do_while()) {
        hoist_stmt(*s.as_do_while().body);
      } else if (s.is_if()) {
        IfStmt& i = s.as_if();
        hoist_stmt(*i.cons);
        if (i.alt) hoist_stmt(**i.alt);
      } else if (s.is_switch()) {
        hoist_nested_cases(s.as_switch().cases);
      } else if (s.is_try()) {
        TryStmt& t = *s.as_try();
        hoist_nested_stmts(t.block.stmts);
        if (t.handler) hoist_catch(*t.handler);
        if (t.finalizer) hoist_nested_stmts(t.finalizer->stmts);
      } else if (s.is_for()) {
        ForStmt& f = s.as_for();
        if (f.init && f.init->is_var_decl()) hoist_var_head(*f.init->as_var_decl());
        hoist_stmt(*f.body);
      } else if (s.is_for_in()) {
        ForInStmt& f = s.as_for_in();
        if (f.left.is_var_decl()) hoist_var_head(*f.left.as_var_decl());
        hoist_stmt(*f.body);
      } else if (s.is_for_of()) {
        ForOfStmt& f = s.as_for_of();
        if (f.left.is_var_decl()) hoist_var_head(*f.left.as_var_decl());
        hoist_stmt(*f.body);
      } else if (s.is_decl()) {
        hoist_decl(s.as_decl());
      }
    });
  }

  // Only `var` heads of loops are hoisted.
  void hoist_var_head(VarDecl& v) {
    if (v.kind != VarDeclKind::Var) return;
    BindingKind saved = std::exchange(kind_, BindingKind::Var);
    for (VarDeclarator& d : v.decls) hoist_pat(d.name);
    kind_ = saved;
  }

  void declare_with_type_position(Ident& id, BindingKind kind, bool in_type_position) {
    bool saved = std::exchange(r_.state_.in_type_position, in_type_position);
    r_.declare_binding(id, kind);
    r_.state_.in_type_position = saved;
  }

  void hoist_decl(Decl& d) {
    if (d.is_class()) {
      if (in_nested_block_) return;
      Ident& id = d.as_class().ident;
      ScopedAssign unread(r_.state_.lint_unread, d.as_class().declare);
      r_.declare_binding(id, BindingKind::Lexical);
      if (r_.typescript_) r_.add_type(id.sym);
    } else if (d.is_fn()) {
      const FnDecl& f = d.as_fn();
      // Engines hoist only plain functions out of blocks: an async function
      // or a generator stays in its block, like a class.
      if (in_nested_block_ && (f.function->is_async || f.function->is_generator)) return;
      ScopedAssign unread(r_.state_.lint_unread, f.declare || !f.function->body);
      hoist_fn(d.as_fn().ident);
    } else if (d.is_var()) {
      VarDecl& v = *d.as_var();
      if (in_nested_block_ && v.kind != VarDeclKind::Var) return;
      BindingKind saved = std::exchange(
          kind_, v.kind == VarDeclKind::Var ? BindingKind::Var : BindingKind::Lexical);
      ScopedAssign is_const(r_.state_.declaring_const, v.kind == VarDeclKind::Const);
      ScopedAssign unread(r_.state_.lint_unread, v.declare && v.kind != VarDeclKind::Const);
      for (VarDeclarator& decl : v.decls) hoist_pat(decl.name);
      kind_ = saved;
    } else if (!r_.typescript_) {
      return;
    } else if (d.is_ts_interface()) {
      if (!in_nested_block_)
        declare_with_type_position(d.as_ts_interface()->id, BindingKind::Type, true);
    } else if (d.is_ts_type_alias()) {
      declare_with_type_position(d.as_ts_type_alias()->id, BindingKind::Type, true);
      note_pending(d.as_ts_type_alias()->id);
    } else if (d.is_ts_enum()) {
      // No lint rule reads the names of enums and namespaces.
      ScopedAssign unread(r_.state_.lint_unread, true);
      if (!in_nested_block_)
        declare_with_type_position(d.as_ts_enum()->id, BindingKind::Lexical, false);
    } else if (d.is_ts_module()) {
      TsModuleDecl& m = *d.as_ts_module();
      ScopedAssign unread(r_.state_.lint_unread, true);
      if (!m.global && m.id.is_ident() && !in_nested_block_)
        declare_with_type_position(m.id.as_ident(), BindingKind::Lexical, false);
    }
  }

  // Function declarations in nested blocks (Annex B) reach the enclosing
  // function scope only outside strict mode, and not past a lexical or
  // parameter binding of the same name.
  void hoist_fn(Ident& id) {
    // A function named as a catch parameter around it stays in the clause;
    // a walk that does not see that parameter would decide otherwise.
    if (is_catch_param(id.sym)) ++pending_;
    if (hoist_fn_decision(id)) r_.declare_binding(id, BindingKind::Function);
    note_pending(id);
  }

  // Only to the function (or script) whose prepass runs, and only when a
  // `var` in its place would clash with no lexical name of a list on the way
  // and no parameter: bindings outside the function do not count.
  bool hoist_fn_decision(const Ident& id) const {
    if (is_catch_param(id.sym)) return false;
    if (!in_nested_block_) return true;
    if (r_.state_.strict || !function_body_) return false;
    if (count(lexical_count_, id.sym) > 0) return false;
    const ValueEntry* e = r_.find_value(id.sym);
    return e == nullptr || e->depth != r_.depth() ||
           (e->kind != BindingKind::Lexical && e->kind != BindingKind::Parameter);
  }

  // A settled clause's body bound no parameter's name, so its parameter is
  // not declared here either: the whole clause is skipped.
  void hoist_catch(CatchClause& c) {
    if (r_.settled_lists_.contains(&c.body.stmts)) return;
    uint64_t pending = pending_;
    absl::flat_hash_set<Atom> saved_declared;
    std::swap(saved_declared, declared_in_catch_);
    size_t added_from = added_params_.size();
    if (c.param) {
      utils::for_each_pat_binding_ident(*c.param, [&](Ident& id) {
        if (catch_param_names_.insert(id.sym).second) added_params_.push_back(id.sym);
      });
    }
    bool saved_nested = std::exchange(in_nested_block_, true);
    bool saved_inside = std::exchange(inside_catch_body_, true);
    Vec<Stmt>* body[] = {&c.body.stmts};
    enter_lists(body);
    hoist_stmts(c.body.stmts);
    leave_lists();
    in_nested_block_ = saved_nested;
    inside_catch_body_ = false;
    // A parameter is declared here only when the body binds its name, and
    // such a body leaves its lists unsettled (below); one left alone stays
    // so in every later walk and does not count as pending.
    if (c.param)
      utils::for_each_pat_binding_ident(*c.param, [&](Ident& id) {
        if (binding_decision(id)) r_.declare_binding(id, kind_);
      });
    while (added_params_.size() > added_from) {
      catch_param_names_.erase(added_params_.back());
      added_params_.pop_back();
    }
    inside_catch_body_ = saved_inside;
    std::swap(saved_declared, declared_in_catch_);
    // A `var` here is in the enclosing clauses' bodies too: one named like
    // their parameter binds it, so that parameter is declared with it.
    for (Atom name : saved_declared)
      if (is_catch_param(name)) declared_in_catch_.insert(name);
    if (pending_ == pending) r_.settled_lists_.insert(&c.body.stmts);
  }

  void hoist_pat(Pat& p) {
    utils::for_each_pat_binding_ident(p, [&](Ident& id) { hoist_binding_ident(id); });
  }

  // A `var` in a catch body that names the catch parameter binds to the
  // parameter when an enclosing scope of the function already declares it.
  void hoist_binding_ident(Ident& id) {
    if (binding_decision(id)) r_.declare_binding(id, kind_);
    note_pending(id);
  }

  bool binding_decision(const Ident& id) {
    if (inside_catch_body_) {
      // What a binding of a catch parameter's name decides depends on the
      // walk's scope: the lists around it are walked again each time.
      if (catch_param_names_.contains(id.sym)) ++pending_;
      if (catch_param_names_.contains(id.sym) && r_.lookup(id.sym, true).found()) {
        // The `var` binds the parameter, which hygiene then declares in the
        // function's scope too.
        r_.names_meet_ = true;
        return false;
      }
      declared_in_catch_.insert(id.sym);
      return true;
    }
    return !is_catch_param(id.sym) || declared_in_catch_.contains(id.sym);
  }

  bool is_catch_param(Atom name) const {
    return !catch_param_names_.empty() && catch_param_names_.contains(name);
  }

  Resolver& r_;
  BindingKind kind_;
  bool function_body_;
  // The lexical names on the way are counted: the prepass of a function body
  // or script in sloppy code, where block functions may be hoisted.
  bool counts_lexical_;
  std::vector<std::vector<Atom>> enclosing_;
  absl::flat_hash_map<Atom, uint32_t> lexical_count_;
  uint64_t pending_ = 0;
  bool in_nested_block_ = false;
  bool inside_catch_body_ = false;
  absl::flat_hash_set<Atom> catch_param_names_;
  std::vector<Atom> added_params_;  // names to take out of catch_param_names_ again
  absl::flat_hash_set<Atom> declared_in_catch_;
};

void hoist_stmts(Resolver& r, Vec<Stmt>& stmts, bool function_body) {
  // Most lists of small functions and blocks have nothing to declare.
  bool nothing = true;
  for (const Stmt& s : stmts) {
    if (!Hoister::holds_nothing(s)) {
      nothing = false;
      break;
    }
  }
  if (nothing) return;
  Hoister h(r, function_body);
  if (function_body)
    h.hoist_body(stmts);
  else
    h.hoist_stmts(stmts);
}

void hoist_switch_cases(Resolver& r, Vec<SwitchCase>& cases) {
  Hoister(r).hoist_cases(cases);
}

void hoist_module_items(Resolver& r, Vec<ModuleItem>& items) {
  Hoister(r).hoist_module_items(items);
}

}  // namespace quarn::transforms::resolver_detail
