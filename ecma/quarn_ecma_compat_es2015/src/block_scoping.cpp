// `let`/`const` to `var`: renaming of clashing declarations, then the
// conversion with loop bodies moved into `_loop` where a closure captures a
// per-iteration binding.

#include "quarn/ecma/compat/es2015/block_scoping.h"
#include "quarn/ecma/ast/build_shorthands.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>
#include <absl/container/flat_hash_set.h>
#include <absl/container/inlined_vector.h>

#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/transforms/base/helpers/helpers.h"
#include "quarn/ecma/utils/function/fn_env_hoister.h"

namespace quarn::compat::es2015 {

namespace b = ast::build;

namespace {

using ast::build::boxed;

ast::Expr void_0(Span span = {}) {
  return b::expr_unary(ast::UnaryOp::Void, boxed(b::expr_lit(b::lit_num(0.0, {.span = span}))),
                       {.span = span});
}

ast::Expr assign_to(const ast::Ident& id, ast::Expr value) {
  return b::expr_assign(ast::AssignOp::Assign,
                        b::assign_target_simple(b::simple_assign_target_ident(id)),
                        boxed(std::move(value)));
}

ast::Expr str(std::string_view s, Span span = {}) {
  return b::expr_lit(b::lit_str(Atom(s), {.span = span}));
}

ast::Ident ident_of(const ast::Id& id) {
  return b::ident(id.sym, {.ctxt = id.ctxt});
}

bool is_directive(const ast::Stmt& s) {
  return s.is_expr() && s.as_expr().expr->is_lit() && s.as_expr().expr->as_lit().is_str();
}

ast::Stmt var_stmt(ast::Vec<ast::VarDeclarator> decls) {
  return b::stmt_decl(b::decl_var(
      ast::Box<ast::VarDecl>(b::var_decl(ast::VarDeclKind::Var, {.decls = std::move(decls)}))));
}

// Every identifier a pattern binds, in pattern order.
void pat_ids(const ast::Pat& p, std::vector<ast::Id>& out) {
  if (p.is_ident()) {
    out.push_back(ast::to_id(p.as_ident()));
  } else if (p.is_array()) {
    for (const ast::Option<ast::Pat>& e : p.as_array().elems)
      if (e) pat_ids(*e, out);
  } else if (p.is_rest()) {
    pat_ids(*p.as_rest().arg, out);
  } else if (p.is_assign()) {
    pat_ids(*p.as_assign().left, out);
  } else if (p.is_object()) {
    for (const ast::ObjectPatProp& prop : p.as_object().props) {
      if (prop.is_key_value())
        pat_ids(*prop.as_key_value().value, out);
      else if (prop.is_assign())
        out.push_back(ast::to_id(prop.as_assign().key));
      else
        pat_ids(*prop.as_rest().arg, out);
    }
  }
}

std::vector<ast::Id> lexical_binding_ids(const ast::VarDecl& d) {
  std::vector<ast::Id> out;
  if (d.kind == ast::VarDeclKind::Var) return out;
  for (const ast::VarDeclarator& decl : d.decls) pat_ids(decl.name, out);
  return out;
}

bool is_lexical(const ast::VarDecl& d) {
  return d.kind != ast::VarDeclKind::Var;
}

// ---- renaming of declarations that would clash as `var`

enum class ScopeKind { Block, Function };

struct VarScope {
  ScopeKind kind = ScopeKind::Function;
  // Scopes are many and most hold a few names: their lists start inline.
  absl::InlinedVector<std::pair<ast::Id, ast::VarDeclKind>, 2> declared;
  absl::flat_hash_map<ast::Id, uint32_t> declared_index;
  // The names used in the scope, in the order of their first use, and past a
  // few also as a set: a scope may use as many names as the input holds.
  std::vector<ast::Id> usages;
  absl::flat_hash_set<ast::Id> usage_set;
  static constexpr size_t kScannedUses = 16;
  bool uses(const ast::Id& id) const {
    if (usages.size() > kScannedUses) return usage_set.contains(id);
    for (const ast::Id& u : usages)
      if (u == id) return true;
    return false;
  }
  void add_use(const ast::Id& id) {
    if (uses(id)) return;
    usages.push_back(id);
    if (usages.size() == kScannedUses + 1)
      usage_set.insert(usages.begin(), usages.end());
    else if (usages.size() > kScannedUses + 1)
      usage_set.insert(id);
  }
  absl::InlinedVector<std::unique_ptr<VarScope>, 2> children;
  // A block keeps its own declarations only. Its `var`s (and those of the
  // blocks in it) go to its function when the outermost block closes: were
  // each block to take its inner blocks' `var`s, nested blocks would copy
  // them once per level. The log keeps the order they would have come in:
  // the block's declarations and its closed blocks (`block` set).
  struct LogEntry {
    const VarScope* block;
    ast::Id id;
    ast::VarDeclKind kind;
  };
  std::vector<LogEntry> log;
  // A direct eval in the scope itself: one whose text is not known sees
  // every binding around it (`eval_dynamic`), one of a known text only the
  // names in it (`eval_names`).
  bool has_eval = false;
  bool eval_dynamic = false;
  std::vector<Atom> eval_names;
  bool has_with = false;
  // A function's parameters and function declarations; a plain block's node.
  std::vector<ast::Id> params;
  const ast::BlockStmt* block = nullptr;
  // The scope of a loop head's `let`s.
  bool loop_head = false;
  // A function whose uses were resolved already (its uses are cleared): the
  // functions around it need not walk it again.
  bool resolved = false;
  // The scope's place in the pre-order numbering of the tree, and the end of
  // its subtree's.
  uint32_t pre = 0;
  uint32_t end = 0;

  VarScope() = default;
  VarScope(const VarScope&) = delete;
  VarScope& operator=(const VarScope&) = delete;
  // Scopes nest as deep as the input: the tree is freed without recursion.
  ~VarScope() {
    std::vector<std::unique_ptr<VarScope>> pending;
    for (auto& c : children) pending.push_back(std::move(c));
    children.clear();
    while (!pending.empty()) {
      std::unique_ptr<VarScope> s = std::move(pending.back());
      pending.pop_back();
      for (auto& c : s->children) pending.push_back(std::move(c));
      s->children.clear();
    }
  }

  // Most scopes declare a few names: those are searched in the list, and
  // past `kScannedDecls` the list is indexed.
  static constexpr size_t kScannedDecls = 8;
  void declare(const ast::Id& id, ast::VarDeclKind k) {
    if (declared.size() <= kScannedDecls && declared_index.empty()) {
      for (auto& [d, kind] : declared) {
        if (d == id) {
          kind = k;
          return;
        }
      }
      declared.emplace_back(id, k);
      if (declared.size() > kScannedDecls)
        for (uint32_t i = 0; i < declared.size(); ++i) declared_index.emplace(declared[i].first, i);
      return;
    }
    auto [it, fresh] = declared_index.try_emplace(id, static_cast<uint32_t>(declared.size()));
    if (fresh)
      declared.emplace_back(id, k);
    else
      declared[it->second].second = k;
  }
};

using DeclRenameMap = absl::flat_hash_map<ast::Id, ast::Id>;
// Bindings a direct eval or a `with` body may reach by their name: they keep it.
using KeptNames = absl::flat_hash_set<ast::Id>;

// Every identifier of a renamed binding takes its new name and context;
// shorthands keep their property names.
class ApplyRenames : public ast::NoTypesVisitMut {
 public:
  explicit ApplyRenames(const DeclRenameMap& map) : map_(map) {}
  void visit_mut_ident(ast::Ident& i) override {
    auto it = map_.find(ast::to_id(i));
    if (it == map_.end()) return;
    i.sym = it->second.sym;
    i.ctxt = it->second.ctxt;
  }
  void visit_mut_prop(ast::Prop& p) override {
    if (p.is_shorthand() && map_.contains(ast::to_id(p.as_shorthand()))) {
      ast::Ident value = p.as_shorthand();
      Atom key = value.sym;
      visit_mut_ident(value);
      p = b::prop_key_value(b::prop_name_ident(key), boxed(ast::Expr(value)));
      return;
    }
    ast::VisitMut::visit_mut_prop(p);
  }
  void visit_mut_object_pat_prop(ast::ObjectPatProp& p) override {
    if (p.is_assign() && map_.contains(ast::to_id(p.as_assign().key))) {
      ast::AssignPatProp& a = p.as_assign();
      Atom key = a.key.id.sym;
      ast::Ident id = a.key.id;
      visit_mut_ident(id);
      ast::Pat value = b::pat_ident(id);
      if (a.value) {
        visit_mut_expr(**a.value);
        value = b::pat_assign(ast::Box<ast::Pat>(std::move(value)), std::move(*a.value));
      }
      p = b::object_pat_prop_key_value(b::prop_name_ident(key),
                                       ast::Box<ast::Pat>(std::move(value)));
      return;
    }
    ast::VisitMut::visit_mut_object_pat_prop(p);
  }

 private:
  const DeclRenameMap& map_;
};

// A block's declarations as each block once took its inner blocks' `var`s at
// their close: in order, a kind rewritten by a later declaration.
void replay_block(const VarScope& block, VarScope& out) {
  for (const VarScope::LogEntry& e : block.log) {
    if (!e.block) {
      out.declare(e.id, e.kind);
      continue;
    }
    VarScope inner;
    ast::deep([&] { replay_block(*e.block, inner); });
    for (const auto& [id, k] : inner.declared)
      if (k == ast::VarDeclKind::Var) out.declare(id, ast::VarDeclKind::Var);
  }
}

// The `var`s of a block and of the blocks in it, declared in its function in
// the order of their first declaration. A name declared both as `var` and
// lexically takes the replay, which keeps each block's own list.
void hoist_block_vars(const VarScope& block, VarScope& function) {
  std::vector<ast::Id> order;
  absl::flat_hash_map<ast::Id, bool> is_var;
  bool mixed = false;
  auto walk = [&](auto& self, const VarScope& b) -> void {
    for (const VarScope::LogEntry& e : b.log) {
      if (e.block) {
        ast::deep([&] { self(self, *e.block); });
        continue;
      }
      bool var = e.kind == ast::VarDeclKind::Var;
      auto [it, fresh] = is_var.try_emplace(e.id, var);
      if (fresh) {
        if (var) order.push_back(e.id);
      } else if (it->second != var) {
        mixed = true;
      }
    }
  };
  walk(walk, block);
  if (mixed) {
    VarScope flat;
    replay_block(block, flat);
    for (const auto& [id, k] : flat.declared)
      if (k == ast::VarDeclKind::Var) function.declare(id, ast::VarDeclKind::Var);
    return;
  }
  for (const ast::Id& id : order) function.declare(id, ast::VarDeclKind::Var);
}

// The nodes a rename may rewrite, as the collecting walk passed them, so that
// the renames are applied without walking the program again. The identifiers
// of shorthands and of assignment-pattern keys are the rewrite of their
// property's, and are not listed themselves.
struct RenameSites {
  std::vector<ast::Ident*> idents;
  std::vector<ast::Prop*> shorthands;
  std::vector<ast::ObjectPatProp*> assign_props;
  const void* skip = nullptr;

  void apply(const DeclRenameMap& map) {
    ApplyRenames apply(map);
    for (ast::Prop* p : shorthands) apply.visit_mut_prop(*p);
    for (ast::ObjectPatProp* p : assign_props) apply.visit_mut_object_pat_prop(*p);
    for (ast::Ident* i : idents) apply.visit_mut_ident(*i);
  }
};

class ScopedVarRenamer : public ast::NoTypesVisitMut {
 public:
  ScopedVarRenamer(VarScope* scope, KeptNames* kept, RenameSites* sites)
      : scope_(scope), kept_(kept), sites_(sites) {}

  void visit_mut_ident(ast::Ident& i) override {
    if (&i != sites_->skip) sites_->idents.push_back(&i);
  }
  void visit_mut_object_pat_prop(ast::ObjectPatProp& p) override {
    if (p.is_assign()) {
      sites_->assign_props.push_back(&p);
      sites_->skip = &p.as_assign().key;
    }
    ast::VisitMut::visit_mut_object_pat_prop(p);
  }
  void visit_mut_binding_ident(ast::BindingIdent& n) override {
    if (&n != sites_->skip) sites_->idents.push_back(&n.id);
    if (in_with_) kept_->insert(ast::to_id(n));
    if (decl_kind_) {
      scope_->declare(ast::to_id(n), *decl_kind_);
      if (scope_->kind == ScopeKind::Block)
        scope_->log.push_back({nullptr, ast::to_id(n), *decl_kind_});
    } else if (!in_param_) {
      add_usage(ast::to_id(n));
    } else if (param_pat_ && scope_->kind == ScopeKind::Function) {
      scope_->params.push_back(ast::to_id(n));
    }
  }
  void visit_mut_expr(ast::Expr& e) override {
    std::optional<ast::VarDeclKind> saved = decl_kind_;
    bool saved_pat = std::exchange(param_pat_, false);
    decl_kind_.reset();
    ast::VisitMut::visit_mut_expr(e);
    if (e.is_ident()) add_usage(ast::to_id(e.as_ident()));
    if (const ast::CallExpr* c = e.get_call();
        c && c->callee.is_expr() &&
        ast::is_ident_ref_to(ast::unwrap_parens(*c->callee.as_expr()), "eval"))
      note_eval(*c);
    decl_kind_ = saved;
    param_pat_ = saved_pat;
  }
  void visit_mut_with_stmt(ast::WithStmt& w) override {
    scope_->has_with = true;
    visit_mut_expr(*w.obj);
    bool saved = in_with_;
    in_with_ = true;
    visit_mut_stmt(*w.body);
    in_with_ = saved;
  }
  void visit_mut_prop(ast::Prop& p) override {
    if (p.is_shorthand()) {
      sites_->shorthands.push_back(&p);
      sites_->skip = &p.as_shorthand();
    }
    ast::VisitMut::visit_mut_prop(p);
    if (p.is_shorthand()) add_usage(ast::to_id(p.as_shorthand()));
  }
  void visit_mut_var_decl(ast::VarDecl& v) override {
    std::optional<ast::VarDeclKind> saved = decl_kind_;
    for (ast::VarDeclarator& d : v.decls) {
      decl_kind_ = v.kind;
      visit_mut_pat(d.name);
      decl_kind_ = saved;
      if (d.init) visit_mut_expr(**d.init);
    }
    decl_kind_ = saved;
  }
  void visit_mut_param(ast::Param& p) override {
    auto saved = std::tuple(in_param_, param_pat_, decl_kind_);
    in_param_ = true;
    param_pat_ = true;
    decl_kind_.reset();
    ast::VisitMut::visit_mut_param(p);
    std::tie(in_param_, param_pat_, decl_kind_) = saved;
  }
  void visit_mut_catch_clause(ast::CatchClause& c) override {
    auto saved = std::pair(in_param_, decl_kind_);
    in_param_ = true;
    decl_kind_.reset();
    if (c.param) visit_mut_pat(*c.param);
    visit_mut_block_stmt(c.body);
    std::tie(in_param_, decl_kind_) = saved;
  }
  // A function declaration the resolver bound in its block is the block's;
  // one of sloppy code bound in its function is the function's as well.
  void visit_mut_fn_decl(ast::FnDecl& d) override {
    sites_->idents.push_back(&d.ident);
    ast::Id id = ast::to_id(d.ident);
    if (scope_->kind == ScopeKind::Function) {
      scope_->params.push_back(id);
    } else {
      ast::VarDeclKind kind = scope_->block && d.ident.ctxt == scope_->block->ctxt
                                  ? ast::VarDeclKind::Let
                                  : ast::VarDeclKind::Var;
      scope_->declare(id, kind);
      scope_->log.push_back({nullptr, id, kind});
    }
    visit_mut_function(*d.function);
  }
  void visit_mut_function(ast::Function& f) override {
    visit_mut_decorators(f.decorators);
    with_scope(ScopeKind::Function, [&](ScopedVarRenamer& v) {
      for (ast::Param& p : f.params) v.visit_mut_param(p);
      if (f.body) v.visit_mut_stmts(f.body->stmts);
    });
  }
  void visit_mut_arrow_expr(ast::ArrowExpr& a) override {
    with_scope(ScopeKind::Function, [&](ScopedVarRenamer& v) {
      auto saved = std::pair(v.in_param_, v.param_pat_);
      v.in_param_ = v.param_pat_ = true;
      for (ast::Pat& p : a.params) v.visit_mut_pat(p);
      std::tie(v.in_param_, v.param_pat_) = saved;
      if (a.body->is_block_stmt())
        v.visit_mut_stmts(a.body->as_block_stmt().stmts);
      else
        v.visit_mut_expr(*a.body->as_expr());
    });
  }
  void visit_mut_constructor(ast::Constructor& c) override {
    visit_mut_prop_name(c.key);
    with_scope(ScopeKind::Function, [&](ScopedVarRenamer& v) {
      for (ast::ParamOrTsParamProp& p : c.params) {
        if (p.is_param())
          v.visit_mut_param(p.as_param());
        else
          v.visit_mut_param_or_ts_param_prop(p);
      }
      if (c.body) v.visit_mut_stmts(c.body->stmts);
    });
  }
  void visit_mut_block_stmt(ast::BlockStmt& s) override {
    with_scope(ScopeKind::Block, [&](ScopedVarRenamer& v) {
      v.scope_->block = &s;
      v.visit_mut_stmts(s.stmts);
    });
  }
  void visit_mut_for_stmt(ast::ForStmt& f) override {
    auto walk = [&](ScopedVarRenamer& v) {
      if (f.init) v.visit_mut_var_decl_or_expr(*f.init);
      if (f.update) v.visit_mut_expr(**f.update);
      if (f.test) v.visit_mut_expr(**f.test);
      v.visit_mut_stmt(*f.body);
    };
    if (f.init && f.init->is_var_decl() && is_lexical(*f.init->as_var_decl()))
      with_scope(ScopeKind::Block, [&](ScopedVarRenamer& v) {
        v.scope_->loop_head = true;
        walk(v);
      });
    else
      walk(*this);
  }
  void visit_mut_for_in_stmt(ast::ForInStmt& f) override { for_in_of(f.left, *f.right, *f.body); }
  void visit_mut_for_of_stmt(ast::ForOfStmt& f) override { for_in_of(f.left, *f.right, *f.body); }

 private:
  void for_in_of(ast::ForHead& left, ast::Expr& right, ast::Stmt& body) {
    visit_mut_expr(right);
    auto walk = [&](ScopedVarRenamer& v) {
      v.visit_mut_for_head(left);
      v.visit_mut_stmt(body);
    };
    if (left.is_var_decl() && is_lexical(*left.as_var_decl()))
      with_scope(ScopeKind::Block, [&](ScopedVarRenamer& v) {
        v.scope_->loop_head = true;
        walk(v);
      });
    else
      walk(*this);
  }
  // The names an eval of a known text can reach are the identifiers in it.
  void note_eval(const ast::CallExpr& c) {
    scope_->has_eval = true;
    if (c.args.empty()) return;
    const ast::ExprOrSpread& a = c.args[0];
    if (a.spread || !a.expr->is_lit()) {
      scope_->eval_dynamic = true;
      return;
    }
    const ast::Lit& lit = a.expr->as_lit();
    if (!lit.is_str()) return;
    std::string_view text = lit.as_str().value.str();
    auto word = [](char ch) {
      return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') ||
             ch == '_' || ch == '$';
    };
    for (char ch : text) {
      // Escapes and other letters spell names this scan does not read.
      if (ch == '\\' || static_cast<unsigned char>(ch) >= 0x80) {
        scope_->eval_dynamic = true;
        return;
      }
    }
    for (size_t i = 0; i < text.size();) {
      if (!word(text[i])) {
        ++i;
        continue;
      }
      size_t j = i;
      while (j < text.size() && word(text[j])) ++j;
      scope_->eval_names.push_back(Atom(text.substr(i, j - i)));
      i = j;
    }
  }
  void add_usage(const ast::Id& id) {
    if (in_with_) kept_->insert(id);
    scope_->add_use(id);
  }
  template <class F>
  void with_scope(ScopeKind kind, F&& visit) {
    auto child = std::make_unique<VarScope>();
    child->kind = kind;
    ScopedVarRenamer inner(child.get(), kept_, sites_);
    inner.in_param_ = in_param_;
    inner.in_with_ = in_with_;
    inner.decl_kind_ = decl_kind_;
    visit(inner);
    // A `var` in a block belongs to its function as well.
    if (kind == ScopeKind::Block) {
      if (scope_->kind == ScopeKind::Block)
        scope_->log.push_back({child.get(), ast::Id{}, ast::VarDeclKind::Var});
      else
        hoist_block_vars(*child, *scope_);
    }
    scope_->children.push_back(std::move(child));
  }

  VarScope* scope_;
  KeptNames* kept_;
  RenameSites* sites_;
  bool in_param_ = false;
  // In a parameter's own pattern, outside its default values.
  bool param_pat_ = false;
  bool in_with_ = false;
  std::optional<ast::VarDeclKind> decl_kind_;
};

// Where each name is declared, over the scope tree in pre-order: a scope's
// subtree is the range [pre, end) of the numbering, kept in the scope.
struct DeclIndex {
  struct Entry {
    uint32_t pre;
    uint32_t index;  // in the scope's `declared`
    const VarScope* scope;
  };
  // The declarations of a name in pre-order, and past each the next one not
  // yet renamed or kept: every function around a deep declaration asks for
  // it, and it is settled by the first.
  struct Named {
    std::vector<Entry> entries;
    std::vector<uint32_t> next;
    uint32_t find(uint32_t i) {
      uint32_t root = i;
      while (next[root] != root) root = next[root];
      while (next[i] != root) i = std::exchange(next[i], root);
      return root;
    }
    void settle(uint32_t i) { next[i] = i + 1; }
  };
  absl::flat_hash_map<Atom, Named> by_name;
  // The scopes that declare each binding.
  absl::flat_hash_map<ast::Id, absl::InlinedVector<const VarScope*, 2>> by_id;
  uint32_t next = 0;

  void add(VarScope& scope) {
    scope.pre = next++;
    for (uint32_t i = 0; i < scope.declared.size(); ++i) {
      Named& named = by_name[scope.declared[i].first.sym];
      if (named.next.empty()) named.next.push_back(0);
      named.entries.push_back({scope.pre, i, &scope});
      named.next.push_back(static_cast<uint32_t>(named.entries.size()));
      by_id[scope.declared[i].first].push_back(&scope);
    }
    // Scopes nest as deep as the input.
    for (const auto& child : scope.children) ast::deep([&] { add(*child); });
    scope.end = next;
  }
};

// A block hands its `var`s on to its function, so a name is reachable from
// a scope when one of its declaring scopes holds that scope. The declaring scopes are looked up,
// not the chain walked: the chain is as long as the nesting.
bool can_access(const VarScope& scope, const ast::Id& id, const DeclIndex& index) {
  auto it = index.by_id.find(id);
  if (it == index.by_id.end()) return false;
  for (const VarScope* d : it->second)
    if (d->pre <= scope.pre && scope.pre < d->end) return true;
  return false;
}

// The names in first-found order, and as a set.
struct Candidates {
  std::vector<Atom> names;
  absl::flat_hash_set<Atom> seen;
};

// The names the scope and its blocks use that no declaration around the use
// reaches. A use reached from a scope is reached from the scopes in it too,
// so each use is asked once, where it is.
void collect_candidates(VarScope& scope, const DeclIndex& index, Candidates& found) {
  for (const ast::Id& id : scope.usages)
    if (!can_access(scope, id, index) && found.seen.insert(id.sym).second)
      found.names.push_back(id.sym);
  scope.usages.clear();
  scope.usage_set.clear();
  // Scopes nest as deep as the input.
  for (auto& child : scope.children)
    if (!child->resolved) ast::deep([&] { collect_candidates(*child, index, found); });
}

DeclRenameMap::value_type fresh_name(const ast::Id& id) {
  return {id, ast::Id{Atom("_$" + std::string(id.sym.str())),
                      SyntaxContext::empty().apply_mark(Mark::make())}};
}

// The declarations of the scope and the scopes in it that bear one of the
// names, renamed in pre-order and declaration order.
// A block binding that must keep its name (an eval or `with` reaches it)
// beside a use of the name outside it runs in a function of its own
// (`wrap`).
void rename_decls(const VarScope& scope, const std::vector<Atom>& names, DeclIndex& index,
                  DeclRenameMap& map, const KeptNames& kept,
                  absl::flat_hash_set<const ast::BlockStmt*>& wrap) {
  uint32_t lo = scope.pre, hi = scope.end;
  std::vector<DeclIndex::Entry> found;
  for (const Atom& n : names) {
    auto it = index.by_name.find(n);
    if (it == index.by_name.end()) continue;
    DeclIndex::Named& named = it->second;
    const std::vector<DeclIndex::Entry>& list = named.entries;
    auto first = std::lower_bound(list.begin(), list.end(), lo,
                                  [](const DeclIndex::Entry& e, uint32_t v) { return e.pre < v; });
    // Each declaration found is renamed or kept below: later scopes skip it.
    for (uint32_t k = named.find(static_cast<uint32_t>(first - list.begin()));
         k < list.size() && list[k].pre < hi; k = named.find(k + 1)) {
      const auto& [id, kind] = list[k].scope->declared[list[k].index];
      if (!map.contains(id) && !kept.contains(id))
        found.push_back(list[k]);
      else if (kept.contains(id) && kind != ast::VarDeclKind::Var && list[k].scope->block)
        wrap.insert(list[k].scope->block);
      named.settle(k);
    }
  }
  std::sort(found.begin(), found.end(), [](const DeclIndex::Entry& a, const DeclIndex::Entry& b) {
    return a.pre != b.pre ? a.pre < b.pre : a.index < b.index;
  });
  for (const DeclIndex::Entry& e : found) {
    const ast::Id& id = e.scope->declared[e.index].first;
    if (map.contains(id) || kept.contains(id)) continue;
    map.insert(fresh_name(id));
  }
}

void rename(VarScope& scope, DeclIndex& index, DeclRenameMap& map, const KeptNames& kept,
            absl::flat_hash_set<const ast::BlockStmt*>& wrap) {
  for (auto& child : scope.children) ast::deep([&] { rename(*child, index, map, kept, wrap); });
  if (scope.kind == ScopeKind::Block) return;
  Candidates found;
  collect_candidates(scope, index, found);
  if (!found.names.empty()) rename_decls(scope, found.names, index, map, kept, wrap);
  scope.resolved = true;
}

// The bindings a direct eval can see: those of the scopes around it that no
// nearer binding of the name hides (or, for an eval of a known text, those
// its names reach). Each name keeps a stack of its bindings; an eval of an
// unknown text is counted, and a binding saw one when the count grew while
// it was on top. Returns whether the scope holds an eval or `with`.
class EvalVisibility {
 public:
  explicit EvalVisibility(KeptNames& seen) : seen_(seen) {}

  bool visit(const VarScope& scope) {
    std::vector<const ast::Id*> pushed;
    auto push = [&](const ast::Id& id) {
      std::vector<Entry>& stack = stacks_[id.sym];
      if (!stack.empty()) {
        if (stack.back().id == id) return;
        stack.back().seen += count_ - stack.back().since;
      }
      stack.push_back({id, count_, 0});
      pushed.push_back(&id);
    };
    for (const ast::Id& id : scope.params) push(id);
    for (const auto& [id, kind] : scope.declared) push(id);
    if (scope.eval_dynamic) ++count_;
    for (const Atom& name : scope.eval_names) {
      auto it = stacks_.find(name);
      if (it != stacks_.end() && !it->second.empty()) seen_.insert(it->second.back().id);
    }
    bool holds = scope.has_eval || scope.has_with;
    for (const auto& child : scope.children) ast::deep([&] { holds |= visit(*child); });
    for (auto it = pushed.rbegin(); it != pushed.rend(); ++it) {
      std::vector<Entry>& stack = stacks_[(*it)->sym];
      Entry& e = stack.back();
      if (e.seen + (count_ - e.since) > 0) seen_.insert(e.id);
      stack.pop_back();
      if (!stack.empty()) stack.back().since = count_;
    }
    holds_[&scope] = holds;
    return holds;
  }
  bool holds(const VarScope& scope) const {
    auto it = holds_.find(&scope);
    return it != holds_.end() && it->second;
  }

 private:
  struct Entry {
    ast::Id id;
    uint64_t since;
    uint64_t seen;
  };
  KeptNames& seen_;
  absl::flat_hash_map<Atom, std::vector<Entry>> stacks_;
  absl::flat_hash_map<const VarScope*, bool> holds_;
  uint64_t count_ = 0;
};

// A block binding turned `var` shares its function with the function's own
// bindings. Where an eval or `with` is, the renaming after this pass leaves
// the user's names as they are, so two bindings of one name would become one:
// the one an eval or `with` cannot reach takes a new name here; when both
// must keep the name, the inner block becomes a function of its own (`wrap`).
class EvalClashes {
 public:
  EvalClashes(const KeptNames& keep, const EvalVisibility& vis, DeclRenameMap& map,
              absl::flat_hash_set<const ast::BlockStmt*>& wrap, KeptNames& in_body)
      : keep_(keep), vis_(vis), map_(map), wrap_(wrap), in_body_(in_body) {}

  void visit(const VarScope& scope) {
    if (scope.kind == ScopeKind::Function && vis_.holds(scope)) settle(scope);
    for (const auto& child : scope.children) ast::deep([&] { visit(*child); });
  }

 private:
  struct Binding {
    ast::Id id;
    const VarScope* block;  // null for the function's own
  };

  void collect(const VarScope& block, std::vector<Binding>& out) {
    for (const auto& [id, kind] : block.declared)
      if (kind != ast::VarDeclKind::Var) out.push_back({id, &block});
    for (const auto& child : block.children)
      if (child->kind == ScopeKind::Block) ast::deep([&] { collect(*child, out); });
  }

  void settle(const VarScope& fn) {
    std::vector<Binding> all;
    for (const ast::Id& id : fn.params) all.push_back({id, nullptr});
    for (const auto& [id, kind] : fn.declared) all.push_back({id, nullptr});
    for (const auto& child : fn.children)
      if (child->kind == ScopeKind::Block) collect(*child, all);
    absl::flat_hash_map<Atom, std::vector<const Binding*>> by_name;
    std::vector<Atom> order;
    for (const Binding& b : all) {
      std::vector<const Binding*>& list = by_name[b.id.sym];
      if (list.empty()) order.push_back(b.id.sym);
      bool dup = false;
      for (const Binding* o : list) dup = dup || o->id == b.id;
      if (!dup) list.push_back(&b);
    }
    for (const Atom& name : order) {
      // A block binding no eval or `with` reaches takes a new name: turned
      // `var`, it might meet any name the function (or the script's global
      // code) reads by its spelling.
      std::vector<const Binding*> list;
      for (const Binding* b : by_name[name]) {
        if (b->block && !keep_.contains(b->id))
          rename(b->id);
        else
          list.push_back(b);
      }
      if (list.size() <= 1) {
        // A kept one turned `var` would be what any code of the function
        // (or a script's global code) reads by the name.
        if (list.size() == 1 && list[0]->block) keep_apart(*list[0]);
        continue;
      }
      const Binding* kept = nullptr;
      for (const Binding* b : list)
        if (keep_.contains(b->id) && (!kept || (kept->block && !b->block))) kept = b;
      if (!kept) kept = list[0];
      for (const Binding* b : list) {
        if (b == kept) continue;
        if (keep_.contains(b->id) && b->block)
          keep_apart(*b);
        else
          rename(b->id);
      }
      if (kept->block) keep_apart(*kept);
    }
  }
  // A kept block binding runs in a function of its own: its block's, or its
  // loop's `_loop`.
  void keep_apart(const Binding& b) {
    if (b.block->block)
      wrap_.insert(b.block->block);
    else if (b.block->loop_head)
      in_body_.insert(b.id);
    else
      rename(b.id);
  }
  void rename(const ast::Id& id) {
    if (!map_.contains(id)) map_.insert(fresh_name(id));
  }

  const KeptNames& keep_;
  const EvalVisibility& vis_;
  DeclRenameMap& map_;
  absl::flat_hash_set<const ast::BlockStmt*>& wrap_;
  // Loop head bindings that keep their names in the loop's `_loop`, the
  // head's taking another.
  KeptNames& in_body_;
};

// ---- loop-body exits and copy-back

struct OuterJump {
  bool is_break;
  ast::Ident label;
};

// The head bindings the body assigns, with their new contexts, in the order
// the bindings were declared: the copy-back comes out the same on every run.
using MutatedArgs = std::vector<std::pair<ast::Id, SyntaxContext>>;

const SyntaxContext* mutated_ctxt(const MutatedArgs& m, const ast::Id& id) {
  for (const auto& [k, c] : m)
    if (k == id) return &c;
  return nullptr;
}

class LoopExitRewriter : public ast::NoTypesVisitMut {
 public:
  LoopExitRewriter(const std::vector<ast::Id>& loop_args, bool plain)
      : loop_args_(loop_args), plain_(plain) {}

  bool saw_break = false, saw_return = false, saw_yield = false, saw_await = false;
  bool saw_continue = false, saw_eval = false;
  std::vector<std::pair<std::string, OuterJump>> outer_jumps;
  absl::flat_hash_map<ast::Id, SyntaxContext> mutated;

  MutatedArgs mutated_in_order() const {
    MutatedArgs out;
    for (const ast::Id& id : loop_args_) {
      auto it = mutated.find(id);
      if (it != mutated.end()) out.emplace_back(id, it->second);
    }
    return out;
  }

  void visit_mut_stmt(ast::Stmt& s) override {
    if (s.is_return()) {
      saw_return = true;
      ast::ReturnStmt& r = s.as_return();
      Span span = r.span;
      ast::Expr value = void_0();
      if (r.arg) {
        visit_mut_expr(**r.arg);
        value = std::move(**r.arg);
      } else {
        value = b::expr_unary(ast::UnaryOp::Void, boxed(void_0()));
      }
      ast::Vec<ast::PropOrSpread> props;
      props.push_back(b::prop_or_spread_prop(ast::Box<ast::Prop>(
          b::prop_key_value(b::prop_name_ident(Atom("v")), boxed(std::move(value))))));
      s = b::stmt_return(
          {.span = span, .arg = boxed(b::expr_object({.span = span, .props = std::move(props)}))});
      return;
    }
    if (s.is_break()) {
      ast::BreakStmt& br = s.as_break();
      if (br.label ? !targets_outer_label(*br.label) : inside_switch_case_ || inside_inner_loop_)
        return;
      Span span = br.span;
      std::string marker = "break";
      if (br.label) {
        marker += "|" + std::string(br.label->sym.str());
        note_jump(marker, {true, *br.label});
      } else {
        saw_break = true;
      }
      s = b::stmt_return({.span = span, .arg = boxed(str(marker, span))});
      return;
    }
    if (s.is_continue()) {
      ast::ContinueStmt& c = s.as_continue();
      if (c.label ? !targets_outer_label(*c.label) : inside_inner_loop_) return;
      Span span = c.span;
      std::string marker = "continue";
      if (c.label) {
        marker += "|" + std::string(c.label->sym.str());
        note_jump(marker, {false, *c.label});
      } else if (plain_) {
        saw_continue = true;
      }
      s = b::stmt_return({.span = span, .arg = boxed(str(marker, span))});
      return;
    }
    ast::VisitMut::visit_mut_stmt(s);
  }
  void visit_mut_labeled_stmt(ast::LabeledStmt& l) override {
    inner_labels_.insert(l.label.sym);
    visit_mut_stmt(*l.body);
  }
  void visit_mut_switch_case(ast::SwitchCase& c) override {
    bool saved = inside_switch_case_;
    inside_switch_case_ = true;
    ast::VisitMut::visit_mut_switch_case(c);
    inside_switch_case_ = saved;
  }
  void visit_mut_for_stmt(ast::ForStmt& n) override {
    in_loop([&] { Base::visit_mut_for_stmt(n); });
  }
  void visit_mut_for_in_stmt(ast::ForInStmt& n) override {
    in_loop([&] { Base::visit_mut_for_in_stmt(n); });
  }
  void visit_mut_for_of_stmt(ast::ForOfStmt& n) override {
    in_loop([&] { Base::visit_mut_for_of_stmt(n); });
  }
  void visit_mut_while_stmt(ast::WhileStmt& n) override {
    in_loop([&] { Base::visit_mut_while_stmt(n); });
  }
  void visit_mut_do_while_stmt(ast::DoWhileStmt& n) override {
    in_loop([&] { Base::visit_mut_do_while_stmt(n); });
  }
  // Their exits and assignments are their own.
  void visit_mut_function(ast::Function&) override {}
  void visit_mut_arrow_expr(ast::ArrowExpr&) override {}
  void visit_mut_getter_prop(ast::GetterProp&) override {}
  void visit_mut_setter_prop(ast::SetterProp&) override {}
  void visit_mut_constructor(ast::Constructor&) override {}

  void visit_mut_assign_expr(ast::AssignExpr& a) override {
    if (a.left.is_simple() && a.left.as_simple().is_ident()) {
      note_mutation(ast::to_id(a.left.as_simple().as_ident()));
    } else if (a.left.is_pat()) {
      std::vector<ast::Id> ids;
      const ast::AssignTargetPat& p = a.left.as_pat();
      if (p.is_array()) {
        for (const ast::Option<ast::Pat>& e : p.as_array().elems)
          if (e) pat_ids(*e, ids);
      } else if (p.is_object()) {
        for (const ast::ObjectPatProp& prop : p.as_object().props) {
          if (prop.is_key_value())
            pat_ids(*prop.as_key_value().value, ids);
          else if (prop.is_assign())
            ids.push_back(ast::to_id(prop.as_assign().key));
          else
            pat_ids(*prop.as_rest().arg, ids);
        }
      }
      for (const ast::Id& id : ids) note_mutation(id);
    }
    ast::VisitMut::visit_mut_assign_expr(a);
  }
  void visit_mut_update_expr(ast::UpdateExpr& u) override {
    if (u.arg->is_ident()) note_mutation(ast::to_id(u.arg->as_ident()));
    ast::VisitMut::visit_mut_update_expr(u);
  }
  // A direct eval may assign any head binding by its name.
  void visit_mut_call_expr(ast::CallExpr& c) override {
    if (c.callee.is_expr() &&
        ast::is_ident_ref_to(ast::unwrap_parens(*c.callee.as_expr()), "eval")) {
      saw_eval = true;
      for (const ast::Id& a : loop_args_) note_mutation(a);
    }
    ast::VisitMut::visit_mut_call_expr(c);
  }
  void visit_mut_yield_expr(ast::YieldExpr& y) override {
    ast::VisitMut::visit_mut_yield_expr(y);
    saw_yield = true;
  }
  void visit_mut_await_expr(ast::AwaitExpr& a) override {
    ast::VisitMut::visit_mut_await_expr(a);
    saw_await = true;
  }

 private:
  using Base = ast::VisitMut;
  template <class F>
  void in_loop(F&& f) {
    bool saved = inside_inner_loop_;
    inside_inner_loop_ = true;
    f();
    inside_inner_loop_ = saved;
  }
  bool targets_outer_label(const ast::Ident& label) const {
    return !inner_labels_.contains(label.sym);
  }
  void note_jump(const std::string& marker, OuterJump j) {
    for (auto& [m, v] : outer_jumps) {
      if (m == marker) {
        v = std::move(j);
        return;
      }
    }
    outer_jumps.emplace_back(marker, std::move(j));
  }
  void note_mutation(const ast::Id& id) {
    for (const ast::Id& a : loop_args_) {
      if (a == id) {
        mutated[id] = SyntaxContext::empty().apply_mark(Mark::make());
        return;
      }
    }
  }

  const std::vector<ast::Id>& loop_args_;
  bool plain_;
  absl::flat_hash_set<Atom> inner_labels_;
  bool inside_switch_case_ = false;
  bool inside_inner_loop_ = false;
};

ast::Expr copy_back_expr(const MutatedArgs& mutated, std::optional<ast::Expr> value) {
  if (mutated.empty()) return value ? std::move(*value) : void_0();
  ast::Vec<ast::Box<ast::Expr>> exprs;
  for (const auto& [id, ctxt] : mutated)
    exprs.push_back(boxed(assign_to(ident_of(id), ast::Expr(b::ident(id.sym, {.ctxt = ctxt})))));
  exprs.push_back(boxed(value ? std::move(*value) : void_0()));
  return b::expr_seq({.exprs = std::move(exprs)});
}

class MutatedVarRenamer : public ast::NoTypesVisitMut {
 public:
  explicit MutatedVarRenamer(const MutatedArgs& mutated) : mutated_(mutated) {}

  void visit_mut_ident(ast::Ident& i) override {
    if (const SyntaxContext* c = mutated_ctxt(mutated_, ast::to_id(i))) i.ctxt = *c;
  }
  void visit_mut_return_stmt(ast::ReturnStmt& r) override {
    ast::VisitMut::visit_mut_return_stmt(r);
    if (nested_) return;
    std::optional<ast::Expr> value;
    if (r.arg) value = std::move(**r.arg);
    r.arg = boxed(copy_back_expr(mutated_, std::move(value)));
  }
  void visit_mut_function(ast::Function& f) override {
    nested([&] { ast::VisitMut::visit_mut_function(f); });
  }
  void visit_mut_arrow_expr(ast::ArrowExpr& a) override {
    nested([&] { ast::VisitMut::visit_mut_arrow_expr(a); });
  }
  void visit_mut_getter_prop(ast::GetterProp& p) override {
    nested([&] { ast::VisitMut::visit_mut_getter_prop(p); });
  }
  void visit_mut_setter_prop(ast::SetterProp& p) override {
    nested([&] { ast::VisitMut::visit_mut_setter_prop(p); });
  }
  void visit_mut_constructor(ast::Constructor& c) override {
    nested([&] { ast::VisitMut::visit_mut_constructor(c); });
  }

 private:
  template <class F>
  void nested(F&& f) {
    bool saved = nested_;
    nested_ = true;
    f();
    nested_ = saved;
  }
  const MutatedArgs& mutated_;
  bool nested_ = false;
};

// Exchanges two contexts of each name.
class SwapContexts : public ast::NoTypesVisitMut {
 public:
  explicit SwapContexts(const MutatedArgs& pairs) : pairs_(pairs) {}
  void visit_mut_ident(ast::Ident& i) override {
    for (const auto& [id, c] : pairs_) {
      if (i.sym != id.sym) continue;
      if (i.ctxt == id.ctxt)
        i.ctxt = c;
      else if (i.ctxt == c)
        i.ctxt = id.ctxt;
    }
  }

 private:
  const MutatedArgs& pairs_;
};

// The body's own `var`s belong to the function around the loop: once the
// body moves into `_loop` they are declared there (`declared`) and become
// assignments inside.
// The `var`s of a function in the order declared: each name's last place,
// so that whether a loop body declares it is one lookup. Those of extracted
// bodies are declared once, at the function's top (`hoisted`): an outer
// body extracted later does not move them again.
struct FnVars {
  size_t size = 0;
  absl::flat_hash_map<ast::Id, size_t> last;
  ast::Vec<ast::VarDeclarator> hoisted;
  absl::flat_hash_set<ast::Id> hoisted_ids;
  void add(const ast::Id& id) { last[id] = size++; }
  bool since(const ast::Id& id, size_t from) const {
    auto it = last.find(id);
    return it != last.end() && it->second >= from;
  }
  void hoist(const ast::Id& id) {
    if (hoisted_ids.insert(id).second)
      hoisted.push_back(b::var_declarator(b::pat_ident(ident_of(id))));
  }
};

class BodyVarHoister : public ast::NoTypesVisitMut {
 public:
  BodyVarHoister(const FnVars& vars, size_t from) : vars_(vars), from_(from) {}

  std::vector<ast::Id> declared;

  // A block function that is its function's binding as well becomes an
  // assignment at its block's start: `_loop` must not hold the binding.
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override {
    ast::Vec<ast::Stmt> front;
    for (ast::Stmt& s : stmts) {
      ast::Decl* d = s.get_decl();
      if (!d || !d->is_fn()) continue;
      ast::FnDecl& fn = d->as_fn();
      if (!vars_.since(ast::to_id(fn.ident), from_)) continue;
      declare_id(ast::to_id(fn.ident));
      // Unnamed: its body reads the binding, and the assignment names it.
      ast::Expr value = b::expr_fn(std::move(fn.function));
      front.push_back(b::stmt_expr(boxed(assign_to(fn.ident, std::move(value)))));
      s = b::stmt_empty();
    }
    for (ast::Stmt& s : stmts) visit_mut_stmt(s);
    if (front.empty()) return;
    for (ast::Stmt& s : stmts)
      if (!s.is_empty()) front.push_back(std::move(s));
    stmts = std::move(front);
  }

  void visit_mut_stmt(ast::Stmt& s) override {
    if (ast::Decl* d = s.get_decl()) {
      if (ast::Box<ast::VarDecl>* v = d->get_var()) {
        std::optional<ast::Expr> e;
        if (hoist(**v, e)) s = e ? b::stmt_expr(boxed(std::move(*e))) : b::stmt_empty();
        return;
      }
    }
    if (ast::ForStmt* f = s.get_for()) {
      if (f->init) {
        if (ast::Box<ast::VarDecl>* v = f->init->get_var_decl()) {
          std::optional<ast::Expr> e;
          if (hoist(**v, e)) {
            if (e)
              f->init = b::var_decl_or_expr_expr(boxed(std::move(*e)));
            else
              f->init.reset();
          }
        }
      }
    } else if (ast::ForInStmt* f = s.get_for_in()) {
      hoist_head(f->left);
    } else if (ast::ForOfStmt* f = s.get_for_of()) {
      hoist_head(f->left);
    }
    ast::VisitMut::visit_mut_stmt(s);
  }
  // Their `var`s are their own.
  void visit_mut_function(ast::Function&) override {}
  void visit_mut_arrow_expr(ast::ArrowExpr&) override {}
  void visit_mut_getter_prop(ast::GetterProp&) override {}
  void visit_mut_setter_prop(ast::SetterProp&) override {}
  void visit_mut_constructor(ast::Constructor&) override {}
  void visit_mut_class(ast::Class&) override {}

 private:
  bool is_body_var(const ast::Pat& p) const {
    std::vector<ast::Id> ids;
    pat_ids(p, ids);
    for (const ast::Id& id : ids)
      if (!vars_.since(id, from_)) return false;
    return true;
  }
  void declare_id(const ast::Id& id) {
    if (declared_set_.insert(id).second) declared.push_back(id);
  }
  void declare(const ast::Pat& p) {
    std::vector<ast::Id> ids;
    pat_ids(p, ids);
    for (const ast::Id& id : ids) declare_id(id);
  }

  // True when `v` declares body vars; `out` then holds the assignments that
  // replace it (none when no declarator has a value). A declaration that
  // also holds other names (the generated `var _loop = ..., x;` of an inner
  // loop) only loses its body vars without value.
  bool hoist(ast::VarDecl& v, std::optional<ast::Expr>& out) {
    if (v.kind != ast::VarDeclKind::Var) return false;
    bool all = true, any = false;
    for (const ast::VarDeclarator& d : v.decls) {
      bool mine = is_body_var(d.name);
      any = any || mine;
      all = all && mine;
    }
    if (!any) return false;
    if (!all) {
      ast::Vec<ast::VarDeclarator> kept;
      for (ast::VarDeclarator& d : v.decls) {
        if (!d.init && is_body_var(d.name))
          declare(d.name);
        else
          kept.push_back(std::move(d));
      }
      v.decls = std::move(kept);
      return false;
    }
    ast::Vec<ast::Box<ast::Expr>> assigns;
    for (ast::VarDeclarator& d : v.decls) {
      declare(d.name);
      if (!d.init) continue;
      // A lowered block function's expression named as its binding: were it
      // to keep the name beside the binding's declaration outside `_loop`, the
      // two would be told apart. The assignment names it.
      if (ast::FnExpr* fe = (*d.init)->get_fn();
          fe && fe->ident && d.name.is_ident() &&
          ast::to_id(*fe->ident) == ast::to_id(d.name.as_ident()))
        fe->ident = ast::None;
      Result<ast::AssignTarget, ast::Pat> target = ast::assign_target_from_pat(std::move(d.name));
      QUARN_ASSERT(target.is_ok());
      assigns.push_back(boxed(
          b::expr_assign(ast::AssignOp::Assign, std::move(target).value(), ast::take(*d.init))));
    }
    if (assigns.size() == 1)
      out = std::move(*assigns[0]);
    else if (!assigns.empty())
      out = b::expr_seq({.exprs = std::move(assigns)});
    return true;
  }
  void hoist_head(ast::ForHead& head) {
    ast::Box<ast::VarDecl>* v = head.get_var_decl();
    if (v == nullptr || (*v)->kind != ast::VarDeclKind::Var || (*v)->decls.size() != 1) return;
    ast::VarDeclarator& d = (*v)->decls[0];
    if (d.init || !is_body_var(d.name)) return;
    declare(d.name);
    ast::Box<ast::Pat> pat = ast::Box<ast::Pat>(std::move(d.name));
    head = b::for_head_pat(std::move(pat));
  }

  const FnVars& vars_;
  size_t from_;
  absl::flat_hash_set<ast::Id> declared_set_;
};

// ---- the conversion

enum class FrameKind { Function, Block, Loop };

struct Frame {
  FrameKind kind;
  std::vector<ast::Id> block_bindings;
  std::vector<ast::Id> loop_args;
  bool captured = false;
  // Where the `var`s declared in the body, inner loops' bodies included,
  // start in their function's list (`fn_vars_`).
  size_t body_vars_from = 0;
  // The body's `let`s and `const`s were listed before it was walked.
  bool listed = false;
};

// The `let`s and `const`s a loop body declares itself, listed before its
// walk: a closure made before the declaration captures it as well. Inner
// loops, functions and blocks that run as functions list their own, so
// each declaration is listed once.
class BodyLexicals : public ast::NoTypesVisitMut {
 public:
  BodyLexicals(std::vector<ast::Id>& out, const absl::flat_hash_set<const ast::BlockStmt*>& wrap)
      : out_(out), wrap_(wrap) {}
  void visit_mut_var_decl(ast::VarDecl& v) override {
    std::vector<ast::Id> ids = lexical_binding_ids(v);
    out_.insert(out_.end(), ids.begin(), ids.end());
  }
  void visit_mut_stmt(ast::Stmt& s) override {
    // An inner `for`'s head is declared where its loop stands.
    if (s.is_for()) {
      if (s.as_for().init && s.as_for().init->is_var_decl())
        visit_mut_var_decl(*s.as_for().init->as_var_decl());
      return;
    }
    if (s.is_for_in() || s.is_for_of() || s.is_while() || s.is_do_while()) return;
    if (s.is_block() && wrap_.contains(&s.as_block())) return;
    // Expressions hold no declaration outside the functions they make.
    if (s.is_expr() || s.is_return() || s.is_throw()) return;
    if (s.is_decl() && !s.as_decl().is_var()) return;
    if (s.is_decl()) {
      visit_mut_var_decl(*s.as_decl().as_var());
      return;
    }
    ast::NoTypesVisitMut::visit_mut_stmt(s);
  }
  void visit_mut_expr(ast::Expr&) override {}

 private:
  std::vector<ast::Id>& out_;
  const absl::flat_hash_set<const ast::BlockStmt*>& wrap_;
};

class BlockScopingVisitor : public ast::NoTypesVisitMut {
 public:
  BlockScopingVisitor(Mark unresolved_mark, absl::flat_hash_set<const ast::BlockStmt*> wrap,
                      const KeptNames& with_names, const KeptNames& in_body)
      : unresolved_mark_(unresolved_mark),
        wrap_(std::move(wrap)),
        with_names_(with_names),
        in_body_(in_body) {}

  // A block whose bindings must keep their names beside others of the same
  // names runs as a function of its own.
  void visit_mut_stmt(ast::Stmt& s) override {
    if (!s.is_block() || !wrap_.contains(&s.as_block())) {
      ast::VisitMut::visit_mut_stmt(s);
      return;
    }
    push_loop(Frame{FrameKind::Loop, {}, {}, true, 0});
    visit_mut_block_stmt(s.as_block());
    extract_body(s, true);
  }

  void visit_mut_module_items(ast::Vec<ast::ModuleItem>& items) override {
    for (ast::ModuleItem& item : items) visit_mut_module_item(item);
    take_hoisted(&items);
    if (pending_.empty()) return;
    uint32_t i = 0;
    while (i < items.size() && items[i].is_stmt() && is_directive(items[i].as_stmt())) ++i;
    items.insert(i, b::module_item_stmt(var_stmt(ast::take(pending_))));
  }
  void visit_mut_stmts(ast::Vec<ast::Stmt>& stmts) override {
    for (ast::Stmt& s : stmts) visit_mut_stmt(s);
    take_hoisted(&stmts);
    if (pending_.empty()) return;
    uint32_t i = 0;
    while (i < stmts.size() && is_directive(stmts[i])) ++i;
    stmts.insert(i, var_stmt(ast::take(pending_)));
  }
  void visit_mut_block_stmt(ast::BlockStmt& s) override {
    const void* saved_list = fn_list_;
    if (std::exchange(fn_body_next_, false)) fn_list_ = &s.stmts;
    ast::Vec<ast::VarDeclarator> saved = ast::take(pending_);
    block_ctxts_.push_back(s.ctxt);
    visit_mut_stmts(s.stmts);
    block_ctxts_.pop_back();
    pending_ = std::move(saved);
    fn_list_ = saved_list;
  }
  // The program's own list, whose declarations take the `var`s of its
  // extracted loop bodies.
  void set_program_list(const void* list) { fn_list_ = list; }
  // A block function of sloppy code bound in its function is a body `var`
  // of the loops around it.
  void visit_mut_fn_decl(ast::FnDecl& d) override {
    if (!frames_.empty() && frames_.back().kind != FrameKind::Function && !block_ctxts_.empty() &&
        d.ident.ctxt != block_ctxts_.back())
      fn_vars_.back().add(ast::to_id(d.ident));
    ast::VisitMut::visit_mut_fn_decl(d);
  }
  void visit_mut_switch_case(ast::SwitchCase& c) override {
    ast::Vec<ast::VarDeclarator> saved = ast::take(pending_);
    if (c.test) visit_mut_expr(**c.test);
    visit_mut_stmts(c.cons);
    pending_ = std::move(saved);
  }

  void visit_mut_var_decl(ast::VarDecl& v) override {
    ast::VarDeclKind saved = decl_kind_;
    decl_kind_ = v.kind;
    if (v.kind == ast::VarDeclKind::Var) note_body_vars(v);
    if (!frames_.empty() && frames_.back().kind == FrameKind::Loop && !frames_.back().listed) {
      std::vector<ast::Id> ids = lexical_binding_ids(v);
      Frame& f = frames_.back();
      f.block_bindings.insert(f.block_bindings.end(), ids.begin(), ids.end());
    }
    for (ast::VarDeclarator& d : v.decls) visit_mut_var_declarator(d);
    decl_kind_ = saved;
    v.kind = ast::VarDeclKind::Var;
  }
  void visit_mut_var_declarator(ast::VarDeclarator& d) override {
    visit_mut_pat(d.name);
    if (d.init) visit_mut_expr(**d.init);
    // Each iteration starts a converted `let x;` as undefined again.
    if (!frames_.empty() && frames_.back().kind == FrameKind::Loop && !d.init &&
        decl_kind_ != ast::VarDeclKind::Var)
      d.init = boxed(void_0(d.span));
  }
  void visit_mut_ident(ast::Ident& i) override { note_captured_use(ast::to_id(i)); }

  void visit_mut_function(ast::Function& f) override {
    visit_mut_params(f.params);
    visit_mut_decorators(f.decorators);
    in_frame(FrameKind::Function, [&] {
      if (f.body) visit_mut_block_stmt(*f.body);
    });
  }
  void visit_mut_arrow_expr(ast::ArrowExpr& a) override {
    for (ast::Pat& p : a.params) visit_mut_pat(p);
    in_frame(FrameKind::Function, [&] { visit_mut_block_stmt_or_expr(*a.body); });
  }
  void visit_mut_constructor(ast::Constructor& c) override {
    visit_mut_prop_name(c.key);
    visit_mut_param_or_ts_param_props(c.params);
    in_frame(FrameKind::Function, [&] {
      if (c.body) visit_mut_block_stmt(*c.body);
    });
  }
  void visit_mut_getter_prop(ast::GetterProp& p) override {
    visit_mut_prop_name(p.key);
    in_frame(FrameKind::Function, [&] {
      if (p.body) visit_mut_block_stmt(*p.body);
    });
  }
  void visit_mut_setter_prop(ast::SetterProp& p) override {
    visit_mut_prop_name(p.key);
    if (p.this_param) visit_mut_pat(*p.this_param);
    visit_mut_pat(*p.param);
    in_frame(FrameKind::Function, [&] {
      if (p.body) visit_mut_block_stmt(*p.body);
    });
  }

  void visit_mut_for_stmt(ast::ForStmt& f) override {
    bool wrapped = wrap_body_in_block(f.body);
    Frame frame{FrameKind::Loop, {}, {}, false, 0};
    if (f.init && f.init->is_var_decl()) {
      frame.loop_args = lexical_binding_ids(*f.init->as_var_decl());
      frame.block_bindings = frame.loop_args;
      visit_mut_var_decl(*f.init->as_var_decl());
    } else if (f.init) {
      visit_mut_expr(*f.init->as_expr());
    }
    if (f.test) visit_mut_expr(**f.test);
    if (f.update) visit_mut_expr(**f.update);
    push_loop(std::move(frame));
    visit_loop_body(*f.body);
    extract_body(*f.body, false);
    if (!flipped_.empty()) {
      ApplyRenames apply(flipped_);
      if (f.init) apply.visit_mut_var_decl_or_expr(*f.init);
      if (f.test) apply.visit_mut_expr(**f.test);
      if (f.update) apply.visit_mut_expr(**f.update);
      flipped_.clear();
    }
    unwrap_single_statement_block(f.body, wrapped);
  }
  void visit_mut_for_in_stmt(ast::ForInStmt& f) override { for_in_of(f.left, f.right, f.body); }
  void visit_mut_for_of_stmt(ast::ForOfStmt& f) override { for_in_of(f.left, f.right, f.body); }
  void visit_mut_while_stmt(ast::WhileStmt& w) override {
    push_loop(Frame{FrameKind::Loop, {}, {}, false, 0});
    visit_loop_body(*w.body);
    visit_mut_expr(*w.test);
    extract_body(*w.body, false);
  }
  void visit_mut_do_while_stmt(ast::DoWhileStmt& w) override {
    push_loop(Frame{FrameKind::Loop, {}, {}, false, 0});
    visit_loop_body(*w.body);
    visit_mut_expr(*w.test);
    extract_body(*w.body, false);
  }

 private:
  template <class F>
  void in_frame(FrameKind kind, F&& visit) {
    frames_.push_back(Frame{kind, {}, {}, false, 0});
    non_loops_.push_back(frames_.size() - 1);
    if (kind == FrameKind::Function) {
      fn_vars_.emplace_back();
      fn_body_next_ = true;
    }
    visit();
    fn_body_next_ = false;
    if (kind == FrameKind::Function) fn_vars_.pop_back();
    non_loops_.pop_back();
    frames_.pop_back();
  }
  // A function's own list declares the `var`s of its extracted loop bodies
  // first.
  void take_hoisted(const void* list) {
    if (list != fn_list_ || fn_vars_.back().hoisted.empty()) return;
    ast::Vec<ast::VarDeclarator> all = ast::take(fn_vars_.back().hoisted);
    for (ast::VarDeclarator& d : pending_) all.push_back(std::move(d));
    pending_ = std::move(all);
  }
  // A loop body that must run as a function of its own is the loop's `_loop`.
  void visit_loop_body(ast::Stmt& body) {
    if (body.is_block() && wrap_.erase(&body.as_block())) frames_.back().captured = true;
    Frame& frame = frames_.back();
    for (const ast::Id& id : frame.loop_args)
      if (in_body_.contains(id)) frame.captured = true;
    BodyLexicals(frame.block_bindings, wrap_).visit_mut_stmt(body);
    frame.listed = true;
    visit_mut_stmt(body);
  }
  void push_loop(Frame frame) {
    frame.body_vars_from = fn_vars_.back().size;
    loops_.push_back(frames_.size());
    frames_.push_back(std::move(frame));
  }

  void for_in_of(ast::ForHead& left, ast::Box<ast::Expr>& right, ast::Box<ast::Stmt>& body) {
    bool wrapped = wrap_body_in_block(body);
    Frame frame{FrameKind::Loop, {}, {}, false, 0};
    if (left.is_var_decl()) {
      frame.loop_args = lexical_binding_ids(*left.as_var_decl());
      frame.block_bindings = frame.loop_args;
    }
    in_frame(FrameKind::Block, [&] { visit_mut_for_head(left); });
    visit_mut_expr(*right);
    push_loop(std::move(frame));
    visit_loop_body(*body);
    extract_body(*body, false);
    if (!flipped_.empty()) {
      ApplyRenames(flipped_).visit_mut_for_head(left);
      flipped_.clear();
    }
    unwrap_single_statement_block(body, wrapped);
  }

  void note_body_vars(const ast::VarDecl& v) {
    // Each loop frame reads its body's from where it started in the list.
    if (frames_.empty() || frames_.back().kind == FrameKind::Function) return;
    std::vector<ast::Id> ids;
    for (const ast::VarDeclarator& d : v.decls) pat_ids(d.name, ids);
    for (const ast::Id& id : ids) fn_vars_.back().add(id);
  }

  // A closure sees the per-iteration binding only when a function (or a
  // for-in/of head) lies between it and the loop that declares it.
  void note_captured_use(const ast::Id& id) {
    // Below the innermost frame that is not a loop.
    if (non_loops_.empty() || loops_.empty()) return;
    // Only the loops are looked at: the frames between are as many as the
    // nesting of functions.
    auto end = std::lower_bound(loops_.begin(), loops_.end(), non_loops_.back());
    for (auto it = end; it != loops_.begin();) {
      Frame& f = frames_[*--it];
      for (const ast::Id& k : f.block_bindings) {
        if (k == id) {
          f.captured = true;
          return;
        }
      }
    }
  }

  static bool wrap_body_in_block(ast::Box<ast::Stmt>& body) {
    if (body->is_block()) return false;
    ast::Vec<ast::Stmt> stmts;
    stmts.push_back(std::move(*body));
    *body = b::stmt_block({.stmts = std::move(stmts)});
    return true;
  }
  static void unwrap_single_statement_block(ast::Box<ast::Stmt>& body, bool wrapped) {
    if (!wrapped || !body->is_block() || body->as_block().stmts.size() != 1) return;
    ast::Stmt only = std::move(body->as_block().stmts[0]);
    *body = std::move(only);
  }

  // `plain`: the body is a block outside any loop of its own, whose
  // `continue` belongs to the loop around it.
  void extract_body(ast::Stmt& body, bool plain) {
    Frame frame = std::move(frames_.back());
    frames_.pop_back();
    if (!loops_.empty() && loops_.back() == frames_.size()) loops_.pop_back();
    if (frame.kind != FrameKind::Loop || !frame.captured) return;

    // `this`, `arguments` and super of the body belong to the function
    // around the loop, not to `_loop`.
    utils::FnEnvHoister hoister(SyntaxContext::empty().apply_mark(unresolved_mark_));
    hoister.visit_mut_stmt(body);
    FnVars& fn_vars = fn_vars_.back();
    if (fn_vars.size > frame.body_vars_from) {
      BodyVarHoister vars(fn_vars, frame.body_vars_from);
      vars.visit_mut_stmt(body);
      for (const ast::Id& id : vars.declared) fn_vars.hoist(id);
    }
    ast::Vec<ast::Box<ast::Expr>> initial;
    for (ast::VarDeclarator& d : std::move(hoister).into_decls()) {
      if (d.init) {
        initial.push_back(boxed(assign_to(d.name.as_ident().id, std::move(**d.init))));
        d.init = ast::None;
      }
      pending_.push_back(std::move(d));
    }

    LoopExitRewriter exits(frame.loop_args, plain);
    exits.visit_mut_stmt(body);
    MutatedArgs mutated = exits.mutated_in_order();

    ast::BlockStmt block = [&] {
      if (body.is_block()) return std::move(body.as_block());
      ast::Vec<ast::Stmt> stmts;
      stmts.push_back(std::move(body));
      return b::block_stmt({.stmts = std::move(stmts)});
    }();
    if (!mutated.empty()) {
      MutatedVarRenamer renamer(mutated);
      renamer.visit_mut_stmts(block.stmts);
      if (block.stmts.empty() || !block.stmts[block.stmts.size() - 1].is_return())
        block.stmts.push_back(b::stmt_expr(boxed(copy_back_expr(mutated, std::nullopt))));
    }

    ast::Ident loop_fn = ast::ident_new_private(Atom("_loop"), Span());
    ast::Vec<ast::Param> params;
    ast::Vec<ast::ExprOrSpread> args;
    // A binding a `with` body may assign keeps its name in the body: the
    // object's property of that name is what such an assignment reaches.
    // The head's binding takes the new context instead.
    MutatedArgs flipped;
    flipped_.clear();
    for (const auto& [id, c] : mutated) {
      if (!with_names_.contains(id) && !in_body_.contains(id) && !exits.saw_eval) continue;
      flipped.emplace_back(id, c);
      flipped_.emplace(id, ast::Id{id.sym, c});
    }
    for (const ast::Id& id : frame.loop_args)
      if (in_body_.contains(id) && !flipped_.contains(id))
        flipped_.emplace(id, ast::Id{id.sym, SyntaxContext::empty().apply_mark(Mark::make())});
    for (const ast::Id& id : frame.loop_args) {
      const SyntaxContext* c = mutated_ctxt(mutated, id);
      params.push_back(b::param(b::pat_ident(b::ident(id.sym, {.ctxt = c ? *c : id.ctxt}))));
      auto f = flipped_.find(id);
      args.push_back(
          b::expr_or_spread(boxed(ast::Expr(ident_of(f != flipped_.end() ? f->second : id)))));
    }
    ast::Expr fn = b::expr_fn(ast::Box<ast::Function>(b::function({
        .params = std::move(params),
        .body = std::move(block),
        .is_generator = exits.saw_yield,
        .is_async = exits.saw_await,
    })));
    if (!flipped.empty()) {
      SwapContexts swap(flipped);
      swap.visit_mut_expr(fn);
    }
    pending_.push_back(b::var_declarator(b::pat_ident(loop_fn), {.init = boxed(std::move(fn))}));

    ast::Expr call =
        b::expr_call(b::callee_expr(boxed(ast::Expr(loop_fn))), {.args = std::move(args)});
    if (exits.saw_await) call = b::expr_await(boxed(std::move(call)));
    if (exits.saw_yield) call = b::expr_yield({.arg = boxed(std::move(call)), .delegate = true});
    if (!initial.empty()) {
      initial.push_back(boxed(std::move(call)));
      call = b::expr_seq({.exprs = std::move(initial)});
    }

    if (!exits.saw_return && !exits.saw_break && !exits.saw_continue && exits.outer_jumps.empty()) {
      body = b::stmt_expr(boxed(std::move(call)));
      return;
    }
    ast::Ident ret = ast::ident_new_private(Atom("_ret"), Span());
    ast::Vec<ast::Stmt> stmts;
    ast::Vec<ast::VarDeclarator> ret_decl;
    ret_decl.push_back(b::var_declarator(b::pat_ident(ret), {.init = boxed(std::move(call))}));
    stmts.push_back(var_stmt(std::move(ret_decl)));
    auto ret_is = [&](ast::Expr e) {
      return boxed(b::expr_bin(ast::BinaryOp::EqEqEq, boxed(ast::Expr(ret)), boxed(std::move(e))));
    };
    if (exits.saw_return) {
      helpers::request_helper_type_of();
      ast::Vec<ast::ExprOrSpread> type_of_args;
      type_of_args.push_back(b::expr_or_spread(boxed(ast::Expr(ret))));
      ast::Expr type_of =
          b::expr_call(b::callee_expr(boxed(ast::Expr(helpers::helper_ident("type_of", Span())))),
                       {.args = std::move(type_of_args)});
      ast::Expr test =
          b::expr_bin(ast::BinaryOp::EqEqEq, boxed(std::move(type_of)), boxed(str("object")));
      ast::Stmt ret_v = b::stmt_return(
          {.arg = boxed(b::expr_member(boxed(ast::Expr(ret)), b::member_prop_ident(Atom("v"))))});
      stmts.push_back(b::stmt_if(boxed(std::move(test)), ast::Box<ast::Stmt>(std::move(ret_v))));
    }
    if (exits.saw_break)
      stmts.push_back(b::stmt_if(ret_is(str("break")), ast::Box<ast::Stmt>(b::stmt_break({}))));
    if (exits.saw_continue)
      stmts.push_back(
          b::stmt_if(ret_is(str("continue")), ast::Box<ast::Stmt>(b::stmt_continue({}))));
    if (!exits.outer_jumps.empty()) {
      ast::Vec<ast::SwitchCase> cases;
      for (auto& [marker, jump] : exits.outer_jumps) {
        ast::Vec<ast::Stmt> cons;
        if (jump.is_break)
          cons.push_back(b::stmt_break({.label = jump.label}));
        else
          cons.push_back(b::stmt_continue({.label = jump.label}));
        cases.push_back(b::switch_case({.test = boxed(str(marker)), .cons = std::move(cons)}));
      }
      stmts.push_back(b::stmt_switch(boxed(ast::Expr(ret)), {.cases = std::move(cases)}));
    }
    body = b::stmt_block({.stmts = std::move(stmts)});
  }

  Mark unresolved_mark_;
  absl::flat_hash_set<const ast::BlockStmt*> wrap_;
  const KeptNames& with_names_;
  const KeptNames& in_body_;
  std::vector<SyntaxContext> block_ctxts_;
  // The head bindings of the loop just extracted that take a new context.
  DeclRenameMap flipped_;
  ast::Vec<ast::VarDeclarator> pending_;
  std::vector<Frame> frames_;
  // The indices of the frames that are not loops, innermost last.
  std::vector<size_t> non_loops_;
  // The indices of the loop frames in `frames_`, ascending.
  std::vector<size_t> loops_;
  // Per function (the program's first), its `var`s in the order declared.
  std::vector<FnVars> fn_vars_ = std::vector<FnVars>(1);
  // The next block walked is a function's body.
  bool fn_body_next_ = false;
  const void* fn_list_ = nullptr;
  ast::VarDeclKind decl_kind_ = ast::VarDeclKind::Var;
};

}  // namespace

BlockScoping block_scoping(Mark unresolved_mark) {
  return BlockScoping(unresolved_mark);
}

void BlockScoping::visit_mut_program(ast::Program& p) {
  VarScope root;
  KeptNames kept;
  RenameSites sites;
  ScopedVarRenamer collect(&root, &kept, &sites);
  if (p.is_module())
    collect.visit_mut_module_items(p.as_module().body);
  else
    collect.visit_mut_stmts(p.as_script().body);
  KeptNames with_names = kept;
  KeptNames seen;
  EvalVisibility visibility(seen);
  visibility.visit(root);
  kept.insert(seen.begin(), seen.end());
  // A script's global bindings are reachable by their name from any code.
  if (!p.is_module()) {
    for (const auto& [id, kind] : root.declared) kept.insert(id);
    for (const ast::Id& id : root.params) kept.insert(id);
  }
  DeclRenameMap map;
  absl::flat_hash_set<const ast::BlockStmt*> wrap;
  KeptNames in_body;
  EvalClashes(kept, visibility, map, wrap, in_body).visit(root);
  DeclIndex index;
  index.add(root);
  rename(root, index, map, kept, wrap);
  if (!map.empty()) sites.apply(map);
  sites = {};
  BlockScopingVisitor visitor(unresolved_mark_, std::move(wrap), with_names, in_body);
  if (p.is_module()) {
    visitor.set_program_list(&p.as_module().body);
    visitor.visit_mut_module_items(p.as_module().body);
  } else {
    visitor.set_program_list(&p.as_script().body);
    visitor.visit_mut_stmts(p.as_script().body);
  }
}

}  // namespace quarn::compat::es2015
