// The rename analyzer: one read-only walk of a unit builds its scope tree and
// records, per key, where it occurs, whether the unit binds it and whether it
// is reached with a context; it also notes direct `eval` calls and `with`
// statements. Type syntax is never walked.

#include <algorithm>
#include <bit>

#include "quarn/common/hygiene.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/transforms/base/fixer.h"
#include "quarn/ecma/visit/leaves.h"
#include "quarn/ecma/visit/visit.h"
#include "rename/scope_tree.h"

namespace quarn::transforms::rename_detail {

using namespace ast;

bool ScopeTree::run_meets(const KeyInfo& k, uint32_t scope, uint32_t last) const {
  auto first = occ.begin() + k.occ_begin, end = occ.begin() + k.occ_end;
  auto it = std::lower_bound(first, end, scope);
  return it != end && *it <= last;
}

uint32_t ScopeTree::first_occurrence_from(const KeyInfo& k, uint32_t scope) const {
  auto first = occ.begin() + k.occ_begin, end = occ.begin() + k.occ_end;
  auto it = std::lower_bound(first, end, scope);
  return it != end ? *it : kNone;
}

void ScopeTree::build_run(uint32_t key) {
  KeyInfo& k = keys[key];
  size_t begin = occ.size();
  for (uint32_t e = k.chain; e != kNone; e = chain[e].prev) occ.push_back(chain[e].scope);
  auto first = occ.begin() + static_cast<std::ptrdiff_t>(begin);
  std::sort(first, occ.end());
  occ.erase(std::unique(first, occ.end()), occ.end());
  k.occ_begin = static_cast<uint32_t>(begin);
  k.occ_end = static_cast<uint32_t>(occ.size());
  k.built = true;
}

// Sorts the chained occurrences into one sorted run of scopes per key.
void ScopeTree::build_occurrences() {
  std::vector<uint32_t> count(keys.size() + 1, 0);
  for (const OccEntry& e : chain) ++count[e.key + 1];
  for (size_t i = 1; i < count.size(); ++i) count[i] += count[i - 1];
  occ.assign(chain.size(), 0);
  std::vector<uint32_t> fill(count.begin(), count.end() - 1);
  for (const OccEntry& e : chain) occ[fill[e.key]++] = e.scope;
  uint32_t out = 0;
  for (size_t k = 0; k < keys.size(); ++k) {
    auto first = occ.begin() + count[k], last = occ.begin() + count[k + 1];
    std::sort(first, last);
    last = std::unique(first, last);
    KeyInfo& info = keys[k];
    info.occ_begin = out;
    for (auto it = first; it != last; ++it) occ[out++] = *it;
    info.occ_end = out;
    info.built = true;
  }
  occ.resize(out);
  occurrences_built = true;
}

std::size_t ScopeTree::pending_count() const {
  std::size_t n = 0;
  for (const RenameScope& s : scopes) n += s.pending_end - s.pending_begin;
  return n;
}

namespace {

// Groups (scope, key) pairs by scope into `tree.pending`, keeping their order
// within a scope; the scopes' own fields count, then place.
void build_pending(ScopeTree& tree, const std::vector<std::pair<uint32_t, uint32_t>>& queued) {
  std::vector<RenameScope>& scopes = tree.scopes;
  for (const auto& [scope, key] : queued) ++scopes[scope].pending_end;
  uint32_t at = 0;
  for (RenameScope& s : scopes) {
    s.pending_begin = at;
    at += s.pending_end;
    s.pending_end = s.pending_begin;
  }
  tree.pending.resize(queued.size());
  for (const auto& [scope, key] : queued) tree.pending[scopes[scope].pending_end++] = key;
}

// Made once, outside any compilation, so that an analysis interns nothing.
const Atom kArguments("arguments"), kEval("eval"), kThis("this");

class Analyzer final : public LeafSkippingVisit<Visit> {
  using Base = LeafSkippingVisit<Visit>;

 public:
  // `text` sizes the tables once, so that they rarely grow while the walk
  // runs: real code has about one key per 200 bytes of source (one per 256
  // left two thirds of the TypeScript files of a large package growing it).
  Analyzer(const AnalyzeOptions& opts, Span text)
      : opts_(opts),
        arguments_(kArguments),
        eval_(kEval),
        this_(kThis),
        flagged_(opts.watch ? opts.watch->name_flagged : nullptr),
        remover_watch_(opts.watch && opts.watch->remover_work) {
    size_t keys = text.hi.value > text.lo.value ? (text.hi.value - text.lo.value) / 128 : 0;
    size_index(keys);
    tree_.keys.reserve(keys);
    tree_.chain.reserve(keys * 2);
    queued_.reserve(keys);
    tree_.scopes.reserve(keys / 2 + 1);
    stack_.reserve(kStackReserve);
    fn_at_.reserve(kStackReserve);
    tree_.scopes.emplace_back();  // the root, function-kind
    stack_.push_back(0);
    fn_at_.push_back(0);
  }

  ScopeTree finish() {
    tree_.scopes[0].last = static_cast<uint32_t>(tree_.scopes.size() - 1);
    build_pending(tree_, queued_);
    return std::move(tree_);
  }

  // ---- entries

  void run_unit(UnitKind kind, const void* node) {
    switch (kind) {
      case UnitKind::FnExpr:
        visit_fn_expr(*static_cast<const FnExpr*>(node));
        return;
      case UnitKind::Arrow:
        visit_arrow_expr(*static_cast<const ArrowExpr*>(node));
        return;
      case UnitKind::FnDecl: {
        const FnDecl& n = *static_cast<const FnDecl*>(node);
        visit_ident(n.ident);
        analyze_function(*n.function);
        return;
      }
      case UnitKind::ClassDecl: {
        const ClassDecl& n = *static_cast<const ClassDecl*>(node);
        visit_ident(n.ident);
        visit_class(*n.class_);
        return;
      }
      case UnitKind::Constructor:
        visit_constructor(*static_cast<const Constructor*>(node));
        return;
      case UnitKind::ClassMethod:
        visit_class_method(*static_cast<const ClassMethod*>(node));
        return;
      case UnitKind::PrivateMethod:
        visit_private_method(*static_cast<const PrivateMethod*>(node));
        return;
      case UnitKind::Getter:
        visit_getter_prop(*static_cast<const GetterProp*>(node));
        return;
      case UnitKind::Setter:
        visit_setter_prop(*static_cast<const SetterProp*>(node));
        return;
      case UnitKind::Method:
        visit_method_prop(*static_cast<const MethodProp*>(node));
        return;
    }
  }

  // ---- identifiers and expressions

  void visit_ident(const Ident& n) override { mark(n); }

  void visit_binding_ident(const BindingIdent& n) override {
    if (pattern_declares_)
      add_decl(n.id, decls_to_fn_scope_);
    else
      add_usage(n.id);
  }

  // The common kinds go straight to the expressions in them: the generic walk
  // makes a call for every span and operator on the way.
  void visit_expr(const Expr& n) override {
    using K = Expr::Kind;
    switch (n.kind()) {
      case K::Ident:
        add_usage(n.as_ident());
        return;
      case K::Lit:
      case K::This:
        return;
      case K::Member: {
        // `a.b` and `this.b`, the most common member expressions, hold one
        // name at most.
        const MemberExpr& m = n.as_member();
        if (m.prop.is_computed()) break;
        if (m.obj->is_ident()) {
          add_usage(m.obj->as_ident());
          return;
        }
        if (m.obj->is_this()) return;
        break;
      }
      default:
        break;
    }
    Flags f(*this);
    pattern_declares_ = false;
    deep([&] {
      switch (n.kind()) {
        case K::Member:
          visit_member_expr(n.as_member());
          return;
        case K::Call:
          visit_call_expr(n.as_call());
          return;
        case K::Bin:
          visit_expr(*n.as_bin().left);
          visit_expr(*n.as_bin().right);
          return;
        case K::Unary:
          visit_expr(*n.as_unary().arg);
          return;
        case K::Await:
          visit_expr(*n.as_await().arg);
          return;
        case K::Paren:
          visit_expr(*n.as_paren().expr);
          return;
        case K::Cond: {
          const CondExpr& c = n.as_cond();
          visit_expr(*c.test);
          visit_expr(*c.cons);
          visit_expr(*c.alt);
          return;
        }
        case K::New: {
          const NewExpr& e = n.as_new();
          visit_expr(*e.callee);
          if (e.args)
            for (const ExprOrSpread& a : *e.args) visit_expr(*a.expr);
          return;
        }
        case K::Array:
          for (const Option<ExprOrSpread>& e : n.as_array().elems)
            if (e) visit_expr(*e->expr);
          return;
        case K::Tpl:
          for (const Box<Expr>& e : n.as_tpl().exprs) visit_expr(*e);
          return;
        case K::Arrow:
          visit_arrow_expr(n.as_arrow());
          return;
        case K::Fn:
          visit_fn_expr(n.as_fn());
          return;
        default:
          visit_children_with(n, *this);
      }
    });
  }

  // `super` and `import` callees hold no name.
  void visit_call_expr(const CallExpr& n) override {
    if (remover_watch_ && n.callee.is_expr() && n.callee.as_expr()->is_paren())
      paren_callee(*n.callee.as_expr());
    if (n.callee.is_expr()) visit_expr(*n.callee.as_expr());
    if (n.callee.is_expr() && n.callee.as_expr()->is_ident() &&
        n.callee.as_expr()->as_ident().sym == eval_) {
      found_eval();
      if (!opts_.ignore_eval) tree_.eval_scopes.push_back(current());
    }
    for (const ExprOrSpread& a : n.args) visit_expr(*a.expr);
  }

  // ---- statements: the common kinds go straight to their parts

  void visit_stmt(const Stmt& n) override {
    switch (n.kind()) {
      case Stmt::Kind::Expr:
        visit_expr(*n.as_expr().expr);
        return;
      case Stmt::Kind::Return:
        if (n.as_return().arg) visit_expr(**n.as_return().arg);
        return;
      case Stmt::Kind::Decl:
        deep([&] { visit_decl(n.as_decl()); });
        return;
      case Stmt::Kind::Block:
        deep([&] { visit_block_stmt(n.as_block()); });
        return;
      case Stmt::Kind::If:
        deep([&] { visit_if_stmt(n.as_if()); });
        return;
      case Stmt::Kind::Throw:
        visit_expr(*n.as_throw().arg);
        return;
      case Stmt::Kind::Empty:
        return;
      default:
        break;
    }
    Base::visit_stmt(n);
  }

  // Once the watch is met the tree is not used: the rest of the walk stops.
  void visit_stmts(const Vec<Stmt>& n) override {
    for (const Stmt& s : n) {
      if (tree_.watch_met) return;
      visit_stmt(s);
    }
  }

  void visit_decl(const Decl& n) override {
    switch (n.kind()) {
      case Decl::Kind::Var:
        visit_var_decl(*n.as_var());
        return;
      case Decl::Kind::Fn:
        visit_fn_decl(n.as_fn());
        return;
      case Decl::Kind::Class:
        visit_class_decl(n.as_class());
        return;
      case Decl::Kind::TsInterface:
      case Decl::Kind::TsTypeAlias:
        return;
      default:
        Base::visit_decl(n);
    }
  }

  // ---- module items: the common kinds go straight to their parts

  void visit_module_items(const Vec<ModuleItem>& n) override {
    for (const ModuleItem& item : n) {
      if (tree_.watch_met) return;
      if (item.is_stmt())
        visit_stmt(item.as_stmt());
      else
        visit_module_decl(item.as_module_decl());
    }
  }

  void visit_module_decl(const ModuleDecl& n) override {
    deep([&] {
      switch (n.kind()) {
        case ModuleDecl::Kind::Import:
          visit_import_decl(n.as_import());
          return;
        case ModuleDecl::Kind::ExportDecl:
          visit_decl(n.as_export_decl().decl);
          return;
        case ModuleDecl::Kind::ExportNamed:
          visit_named_export(n.as_export_named());
          return;
        case ModuleDecl::Kind::ExportDefaultDecl:
          visit_export_default_decl(n.as_export_default_decl());
          return;
        case ModuleDecl::Kind::ExportDefaultExpr:
          visit_expr(*n.as_export_default_expr().expr);
          return;
        default:
          Base::visit_module_decl(n);
      }
    });
  }

  // ---- what the remover would change (watched only)

  void visit_seq_expr(const SeqExpr& n) override {
    if (remover_watch_ && remover_reshapes(n)) met();
    Base::visit_seq_expr(n);
  }

  void visit_if_stmt(const IfStmt& n) override {
    if (remover_watch_ && remover_reshapes(n)) met();
    visit_expr(*n.test);
    visit_stmt(*n.cons);
    if (n.alt) visit_stmt(**n.alt);
  }

  void visit_simple_assign_target(const SimpleAssignTarget& n) override {
    if (remover_watch_ && n.is_paren()) kept_shape();
    Base::visit_simple_assign_target(n);
  }

  void visit_pat(const Pat& n) override {
    if (n.is_ident()) {
      visit_binding_ident(n.as_ident());
      return;
    }
    if (remover_watch_ && n.is_expr() && n.as_expr()->is_paren()) kept_shape();
    Base::visit_pat(n);
  }

  void visit_with_stmt(const WithStmt& n) override {
    found_eval();
    visit_children_with(n, *this);
  }

  // ---- declarations

  void visit_var_decl(const VarDecl& n) override {
    Flags f(*this);
    decls_to_fn_scope_ = n.kind == VarDeclKind::Var;
    for (const VarDeclarator& d : n.decls) visit_declarator(d);
  }

  // `using` declarations reach their declarators here.
  void visit_var_declarator(const VarDeclarator& n) override { visit_declarator(n); }

  // Defaults that read the function's name record that use as they stand;
  // the body may declare the name again.
  void visit_fn_decl(const FnDecl& n) override {
    Unit u(*this, &n);
    add_decl(n.ident, true);
    analyze_function(*n.function);
  }

  void visit_fn_expr(const FnExpr& n) override {
    Unit u(*this, &n);
    analyze_fn_expr(n);
  }

  void visit_arrow_expr(const ArrowExpr& n) override {
    Unit u(*this, &n);
    ScopeGuard s(*this, ScopeKind::Fn);
    ParamKeys params(*this);
    {
      Flags f(*this);
      pattern_declares_ = true;
      decls_to_fn_scope_ = false;
      for (const Pat& p : n.params) visit_pat(p);
    }
    Flags f(*this);
    pattern_declares_ = false;
    if (n.body->is_block_stmt()) {
      bool defaults = false;
      for (const Pat& p : n.params) defaults = defaults || has_default(p);
      body_stmts(n.body->as_block_stmt().stmts, defaults, params);
    } else {
      visit_expr(*n.body->as_expr());
    }
  }

  void visit_class_decl(const ClassDecl& n) override {
    Unit u(*this, &n);
    declare_in(current(), n.ident);
    visit_class(*n.class_);
  }

  void visit_class_expr(const ClassExpr& n) override {
    ScopeGuard s(*this, ScopeKind::Fn);
    if (n.ident) declare_in(current(), *n.ident);
    visit_class(*n.class_);
  }

  void visit_class(const Class& n) override {
    if (remover_watch_ && remover_reshapes(n)) kept_shape();
    Flags f(*this);
    pattern_declares_ = false;
    if (!n.decorators.empty()) visit_decorators(n.decorators);
    visit_class_members(n.body);
    visit_opt_expr(n.super_class);
  }

  void visit_class_method(const ClassMethod& n) override {
    Unit u(*this, &n);
    visit_prop_name(n.key);
    analyze_function(*n.function);
  }

  void visit_private_method(const PrivateMethod& n) override {
    Unit u(*this, &n);
    analyze_function(*n.function);
  }

  void visit_class_prop(const ClassProp& n) override {
    visit_prop_name(n.key);
    visit_opt_expr(n.value);
    if (!n.decorators.empty()) visit_decorators(n.decorators);
  }

  void visit_private_prop(const PrivateProp& n) override {
    visit_opt_expr(n.value);
    if (!n.decorators.empty()) visit_decorators(n.decorators);
  }

  void visit_auto_accessor(const AutoAccessor& n) override {
    if (n.key.is_public()) visit_prop_name(n.key.as_public());
    visit_opt_expr(n.value);
    if (!n.decorators.empty()) visit_decorators(n.decorators);
  }

  void visit_static_block(const StaticBlock& n) override {
    ScopeGuard s(*this, ScopeKind::Fn);
    visit_stmts(n.body.stmts);
  }

  void visit_constructor(const Constructor& n) override {
    Unit u(*this, &n);
    ScopeGuard s(*this, ScopeKind::Fn);
    visit_prop_name(n.key);
    ParamKeys params(*this);
    bool defaults = false;
    for (const ParamOrTsParamProp& p : n.params) {
      if (p.is_param()) {
        visit_param(p.as_param());
        defaults = defaults || has_default(p.as_param().pat);
        continue;
      }
      defaults = defaults || p.as_ts_param_prop().param.is_assign();
      // A parameter property binds its name like any parameter.
      const TsParamProp& prop = p.as_ts_param_prop();
      Flags f(*this);
      pattern_declares_ = false;
      if (!prop.decorators.empty()) visit_decorators(prop.decorators);
      pattern_declares_ = true;
      decls_to_fn_scope_ = true;
      visit_ts_param_prop_param(prop.param);
    }
    Flags f(*this);
    pattern_declares_ = false;
    if (n.body) body_stmts(n.body->stmts, defaults, params);
  }

  // Every function is reached through its owner's rule; this is a safety net.
  void visit_function(const Function& n) override { analyze_function(n); }

  void visit_param(const Param& n) override {
    Flags f(*this);
    decls_to_fn_scope_ = true;
    pattern_declares_ = false;
    if (!n.decorators.empty()) visit_decorators(n.decorators);
    pattern_declares_ = true;
    visit_pat(n.pat);
  }

  // ---- statements

  // The cases share one block scope.
  void visit_switch_stmt(const SwitchStmt& n) override {
    visit_expr(*n.discriminant);
    ScopeGuard s(*this, ScopeKind::Block);
    visit_switch_cases(n.cases);
  }

  void visit_block_stmt(const BlockStmt& n) override {
    ScopeGuard s(*this, ScopeKind::Block);
    visit_stmts(n.stmts);
  }

  void visit_catch_clause(const CatchClause& n) override {
    ScopeGuard s(*this, ScopeKind::Block);
    Flags f(*this);
    pattern_declares_ = false;
    decls_to_fn_scope_ = false;
    visit_stmts(n.body.stmts);
    if (n.param) {
      pattern_declares_ = true;
      visit_pat(*n.param);
    }
  }

  void visit_for_stmt(const ForStmt& n) override {
    ScopeGuard head(*this, ScopeKind::Block);
    if (n.init) {
      if (n.init->is_var_decl())
        visit_var_decl(*n.init->as_var_decl());
      else
        visit_expr(*n.init->as_expr());
    }
    visit_opt_expr(n.test);
    visit_opt_expr(n.update);
    loop_body(*n.body);
  }

  void visit_for_in_stmt(const ForInStmt& n) override {
    ScopeGuard head(*this, ScopeKind::Block);
    for_head(n.left);
    visit_expr(*n.right);
    loop_body(*n.body);
  }

  void visit_for_of_stmt(const ForOfStmt& n) override {
    ScopeGuard head(*this, ScopeKind::Block);
    for_head(n.left);
    visit_expr(*n.right);
    loop_body(*n.body);
  }

  // ---- modules

  void visit_export_default_decl(const ExportDefaultDecl& n) override {
    const DefaultDecl& d = n.decl;
    if (d.is_class()) {
      const ClassExpr& c = d.as_class();
      if (c.ident) declare_in(current(), *c.ident);
      ScopeGuard s(*this, ScopeKind::Fn);
      visit_class(*c.class_);
    } else if (d.is_fn()) {
      const FnExpr& f = d.as_fn();
      if (f.ident) add_decl(*f.ident, true);
      analyze_fn_expr(f);
    }
  }

  void visit_import_decl(const ImportDecl& n) override {
    for (const ImportSpecifier& s : n.specifiers) {
      if (s.is_named()) {
        const ImportNamedSpecifier& named = s.as_named();
        add_decl(named.local, true);
        if (named.imported && named.imported->is_ident()) mark(named.imported->as_ident());
      } else {
        add_decl(s.is_default() ? s.as_default().local : s.as_namespace().local, true);
      }
    }
    visit_opt_object_lit(n.with);
  }

  void visit_named_export(const NamedExport& n) override {
    if (n.src) {
      // Walked by the watched passes, never by this one.
      if (opts_.watch && n.with) met();
      return;
    }
    for (const ExportSpecifier& s : n.specifiers) {
      if (s.is_named() && s.as_named().orig.is_ident()) {
        const Ident& id = s.as_named().orig.as_ident();
        if (id.sym != arguments_) occur(key_of(id), current());
      }
    }
    visit_opt_object_lit(n.with);
  }

  // ---- object literals

  void visit_prop(const Prop& n) override {
    switch (n.kind()) {
      case Prop::Kind::Shorthand:
        add_usage(n.as_shorthand());
        return;
      case Prop::Kind::KeyValue:
        visit_prop_name(n.as_key_value().key);
        visit_expr(*n.as_key_value().value);
        return;
      case Prop::Kind::Assign:
        mark(n.as_assign().key);
        visit_expr(*n.as_assign().value);
        return;
      case Prop::Kind::Getter:
        visit_getter_prop(n.as_getter());
        return;
      case Prop::Kind::Setter:
        visit_setter_prop(n.as_setter());
        return;
      case Prop::Kind::Method:
        visit_method_prop(n.as_method());
        return;
    }
  }

  void visit_getter_prop(const GetterProp& n) override {
    Unit u(*this, &n);
    visit_prop_name(n.key);
    if (n.body) visit_block_stmt(*n.body);
  }

  // The parameter is bound in the setter's own scope: a name that stayed out
  // of every scope could be taken by another key visible in the body.
  void visit_setter_prop(const SetterProp& n) override {
    Unit u(*this, &n);
    visit_prop_name(n.key);
    ScopeGuard s(*this, ScopeKind::Fn);
    ParamKeys params(*this);
    {
      Flags f(*this);
      pattern_declares_ = true;
      decls_to_fn_scope_ = true;
      visit_opt_pat(n.this_param);
      visit_pat(*n.param);
    }
    Flags f(*this);
    pattern_declares_ = false;
    if (n.body) body_stmts(n.body->stmts, has_default(*n.param), params);
  }

  void visit_method_prop(const MethodProp& n) override {
    Unit u(*this, &n);
    visit_prop_name(n.key);
    analyze_function(*n.function);
  }

  void visit_prop_name(const PropName& n) override {
    if (n.is_computed()) visit_expr(*n.as_computed().expr);
  }

  void visit_member_expr(const MemberExpr& n) override {
    visit_expr(*n.obj);
    if (n.prop.is_computed()) visit_expr(*n.prop.as_computed().expr);
  }

  void visit_super_prop_expr(const SuperPropExpr& n) override {
    if (n.prop.is_computed()) visit_expr(*n.prop.as_computed().expr);
  }

  // ---- JSX: an element named by a variable uses it (`this` is no variable).

  void visit_jsx_element_name(const JSXElementName& n) override {
    if (n.is_ident()) {
      jsx_root(n.as_ident());
    } else if (n.is_jsx_member_expr()) {
      visit_jsx_member_expr(n.as_jsx_member_expr());
    }
  }

  void visit_jsx_member_expr(const JSXMemberExpr& n) override {
    const JSXObject* obj = &n.obj;
    while (obj->is_jsx_member_expr()) obj = &obj->as_jsx_member_expr()->obj;
    jsx_root(obj->as_ident());
  }

  void visit_jsx_namespaced_name(const JSXNamespacedName&) override {}

  // A namespace body is a scope of its own.
  void visit_ts_module_block(const TsModuleBlock& n) override {
    ScopeGuard s(*this, ScopeKind::Fn);
    visit_module_items(n.body);
  }

  // ---- type syntax is never walked

  void visit_ts_type_ann(const TsTypeAnn&) override {}
  void visit_ts_type(const TsType&) override {}
  void visit_ts_type_param_decl(const TsTypeParamDecl&) override {}
  void visit_ts_type_param_instantiation(const TsTypeParamInstantiation&) override {}
  void visit_ts_expr_with_type_args(const TsExprWithTypeArgs&) override {}
  void visit_ts_interface_decl(const TsInterfaceDecl&) override {}
  void visit_ts_type_alias_decl(const TsTypeAliasDecl&) override {}
  void visit_ts_index_signature(const TsIndexSignature&) override {}

 private:
  // Saves the two flags and restores them when it goes out of scope.
  class Flags {
   public:
    explicit Flags(Analyzer& a)
        : a_(a), declares_(a.pattern_declares_), to_fn_(a.decls_to_fn_scope_) {}
    ~Flags() {
      a_.pattern_declares_ = declares_;
      a_.decls_to_fn_scope_ = to_fn_;
    }
    Flags(const Flags&) = delete;
    Flags& operator=(const Flags&) = delete;

   private:
    Analyzer& a_;
    bool declares_, to_fn_;
  };

  // A child scope for the guard's lifetime; `decls_to_fn_scope` starts off.
  class ScopeGuard {
   public:
    ScopeGuard(Analyzer& a, ScopeKind kind) : a_(a), flags_(a) {
      uint32_t id = static_cast<uint32_t>(a.tree_.scopes.size());
      a.tree_.scopes.emplace_back().kind = kind;
      a.stack_.push_back(id);
      a.fn_at_.push_back(kind == ScopeKind::Block ? a.fn_at_.back() : id);
      a.decls_to_fn_scope_ = false;
    }
    ~ScopeGuard() {
      uint32_t id = a_.stack_.back();
      a_.tree_.scopes[id].last = static_cast<uint32_t>(a_.tree_.scopes.size() - 1);
      a_.stack_.pop_back();
      a_.fn_at_.pop_back();
    }
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;

   private:
    Analyzer& a_;
    Flags flags_;
  };

  // Watches the current scope, a function's, for the keys its parameters
  // queue.
  class ParamKeys {
   public:
    explicit ParamKeys(Analyzer& a)
        : from(a.param_keys_.size()), a_(a), outer_(std::exchange(a.params_scope_, a.current())) {}
    ~ParamKeys() {
      a_.params_scope_ = outer_;
      a_.param_keys_.resize(from);
    }
    ParamKeys(const ParamKeys&) = delete;
    ParamKeys& operator=(const ParamKeys&) = delete;
    const size_t from;

   private:
    Analyzer& a_;
    uint32_t outer_;
  };

  // The nodes that are renaming units of their own, innermost last, while
  // the top-level unit is analysed.
  class Unit {
   public:
    Unit(Analyzer& a, const void* node) : a_(a), on_(a.opts_.collect_eval_units) {
      if (on_) a.units_.push_back(node);
    }
    ~Unit() {
      if (on_) a_.units_.pop_back();
    }
    Unit(const Unit&) = delete;
    Unit& operator=(const Unit&) = delete;

   private:
    Analyzer& a_;
    bool on_;
  };

  // Scopes open at once in all but unusual code.
  static constexpr size_t kStackReserve = 64;

  uint32_t current() const { return stack_.back(); }

  uint32_t key_of(const Ident& id) {
    uintptr_t sym = std::bit_cast<uintptr_t>(id.sym);
    uint32_t ctxt = id.ctxt.value;
    for (size_t i = slot_of(sym, ctxt);; i = (i + 1) & index_mask_) {
      KeySlot& slot = index_[i];
      if (slot.sym == sym && slot.ctxt == ctxt) return slot.key;
      if (slot.sym == 0) return add_key(slot, id);
    }
  }

  // The index of keys: open addressing on the atom's handle and the context,
  // at most half full, so that a lookup is one hash and a probe or two.
  struct KeySlot {
    uintptr_t sym = 0;  // no atom's handle is null
    uint32_t ctxt = 0;
    uint32_t key = 0;
  };

  size_t slot_of(uintptr_t sym, uint32_t ctxt) const {
    uint64_t h = (sym ^ (static_cast<uint64_t>(ctxt) << 40) ^ ctxt) * 0x9e3779b97f4a7c15ull;
    return static_cast<size_t>(h >> index_shift_);
  }

  void size_index(size_t keys) {
    unsigned bits = 6;
    while ((size_t{1} << bits) < 2 * keys) ++bits;
    index_.assign(size_t{1} << bits, KeySlot{});
    index_mask_ = (size_t{1} << bits) - 1;
    index_shift_ = 64 - bits;
  }

  uint32_t add_key(KeySlot& slot, const Ident& id) {
    uint32_t key = static_cast<uint32_t>(tree_.keys.size());
    slot = KeySlot{std::bit_cast<uintptr_t>(id.sym), id.ctxt.value, key};
    tree_.keys.push_back(KeyInfo{Id{id.sym, id.ctxt}});
    if (flagged_ && flagged_(id.sym.str())) met();
    if (2 * tree_.keys.size() > index_.size()) {
      std::vector<KeySlot> old = std::move(index_);
      size_index(tree_.keys.size());
      for (const KeySlot& s : old) {
        if (s.sym == 0) continue;
        size_t i = slot_of(s.sym, s.ctxt);
        while (index_[i].sym != 0) i = (i + 1) & index_mask_;
        index_[i] = s;
      }
    }
    return key;
  }

  void met() { tree_.watch_met = true; }
  void kept_shape() { tree_.watch_kept_shape = true; }

  // Without its parentheses a callee that is the name `eval` makes a direct
  // call, which this walk would see: that shape is not kept.
  void paren_callee(const Expr& callee) {
    const Expr* e = &callee;
    for (;;) {
      if (e->is_paren())
        e = &*e->as_paren().expr;
      else if (e->is_seq() && e->as_seq().exprs.size() == 1)
        e = &*e->as_seq().exprs[0];
      else
        break;
    }
    if (e->is_ident() && e->as_ident().sym == eval_)
      met();
    else
      kept_shape();
  }

  void occur(uint32_t key, uint32_t scope) {
    KeyInfo& k = tree_.keys[key];
    if (k.last_occ == scope) return;
    k.last_occ = scope;
    tree_.add_occurrence(key, scope);
  }

  // Marks `id` as reached with a context, for the unit's free names.
  void mark(const Ident& id) {
    if (!id.ctxt.is_empty())
      tree_.keys[key_of(id)].marked_use = true;
    else if (flagged_ && flagged_(id.sym.str()))
      met();
  }

  void add_usage(const Ident& id) {
    uint32_t key = key_of(id);
    if (!id.ctxt.is_empty()) tree_.keys[key].marked_use = true;
    if (id.sym != arguments_) occur(key, current());
  }

  void jsx_root(const Ident& id) {
    if (id.sym != this_)
      add_usage(id);
    else if (flagged_ && flagged_(id.sym.str()))
      met();
  }

  // Declares in the current scope, or, for `to_fn_scope`, in the nearest
  // function scope; block scopes on the way see a usage. Only the innermost
  // is recorded: the others hold it in their subtrees, which is all a run
  // is asked about, and a deep nest would record a square.
  void add_decl(const Ident& id, bool to_fn_scope) {
    uint32_t key = key_of(id);
    if (!id.ctxt.is_empty()) tree_.keys[key].marked_use = true;
    if (id.sym == arguments_) return;
    uint32_t scope = current();
    if (to_fn_scope && tree_.scopes[scope].kind == ScopeKind::Block) {
      occur(key, scope);
      scope = fn_at_.back();
    }
    queue(key, scope);
  }

  void declare_in(uint32_t scope, const Ident& id) {
    uint32_t key = key_of(id);
    if (!id.ctxt.is_empty()) tree_.keys[key].marked_use = true;
    if (id.sym == arguments_) return;
    queue(key, scope);
  }

  void queue(uint32_t key, uint32_t scope) {
    occur(key, scope);
    KeyInfo& k = tree_.keys[key];
    k.declared = true;
    if (k.last_pending == scope) return;
    if (k.last_pending != kNone) {
      // Queued elsewhere before: a key rarely is, so these pairs live apart.
      if (!k.multi_pending) {
        multi_pending_.insert(pack(k.last_pending, key));
        k.multi_pending = true;
      }
      if (!multi_pending_.insert(pack(scope, key)).second) return;
    }
    k.last_pending = scope;
    queued_.push_back({scope, key});
    if (scope == params_scope_) param_keys_.push_back(key);
  }

  static uint64_t pack(uint32_t scope, uint32_t key) {
    return (static_cast<uint64_t>(scope) << 32) | key;
  }

  void found_eval() {
    if (opts_.ignore_eval) return;
    tree_.has_eval = true;
    for (size_t i = units_.size(); i-- > 0;)
      if (!tree_.eval_units.insert(units_[i]).second) break;
  }

  void visit_declarator(const VarDeclarator& d) {
    {
      Flags f(*this);
      pattern_declares_ = true;
      visit_pat(d.name);
    }
    visit_opt_expr(d.init);
  }

  // A function's own scope: decorators, parameters, then the body's
  // statements.
  void analyze_function(const Function& fn) {
    ScopeGuard s(*this, ScopeKind::Fn);
    Flags f(*this);
    pattern_declares_ = false;
    if (!fn.decorators.empty()) visit_decorators(fn.decorators);
    ParamKeys params(*this);
    bool defaults = false;
    for (const Param& p : fn.params) {
      visit_param(p);
      defaults = defaults || has_default(p.pat);
    }
    pattern_declares_ = false;
    if (fn.body) body_stmts(fn.body->stmts, defaults, params);
  }

  // Defaults in the parameters are evaluated in a scope of their own: they
  // see the enclosing bindings that the body may declare again. The body may
  // not declare a parameter's name lexically, so the keys the parameters
  // queued count as used in it and no body binding takes their names.
  void body_stmts(const Vec<Stmt>& stmts, bool own_scope, const ParamKeys& params) {
    if (!own_scope) {
      visit_stmts(stmts);
      return;
    }
    ScopeGuard body(*this, ScopeKind::Fn);
    for (size_t i = params.from; i < param_keys_.size(); ++i) occur(param_keys_[i], current());
    visit_stmts(stmts);
  }

  static bool has_default(const Pat& p) {
    return deep([&] {
      switch (p.kind()) {
        case Pat::Kind::Assign:
          return true;
        case Pat::Kind::Array:
          for (const Option<Pat>& e : p.as_array().elems)
            if (e && has_default(*e)) return true;
          return false;
        case Pat::Kind::Object:
          for (const ObjectPatProp& prop : p.as_object().props) {
            if (prop.is_key_value() ? has_default(*prop.as_key_value().value)
                : prop.is_assign()  ? prop.as_assign().value.has_value()
                                    : has_default(*prop.as_rest().arg))
              return true;
          }
          return false;
        case Pat::Kind::Rest:
          return has_default(*p.as_rest().arg);
        default:
          return false;
      }
    });
  }

  void analyze_fn_expr(const FnExpr& n) {
    if (!n.ident) {
      analyze_function(*n.function);
      return;
    }
    ScopeGuard name_scope(*this, ScopeKind::Fn);
    add_decl(*n.ident, true);
    analyze_function(*n.function);
  }

  void for_head(const ForHead& left) {
    if (left.is_var_decl()) {
      visit_var_decl(*left.as_var_decl());
    } else if (left.is_using_decl()) {
      Flags f(*this);
      decls_to_fn_scope_ = false;
      for (const VarDeclarator& d : left.as_using_decl()->decls) visit_declarator(d);
    } else {
      visit_pat(*left.as_pat());
    }
  }

  void loop_body(const Stmt& body) {
    ScopeGuard s(*this, ScopeKind::Block);
    if (body.is_block())
      visit_stmts(body.as_block().stmts);
    else
      visit_stmt(body);
  }

  const AnalyzeOptions& opts_;
  Atom arguments_, eval_, this_;
  // The watch: a name to look for, and whether to look for remover work.
  bool (*flagged_)(std::string_view);
  bool remover_watch_;
  ScopeTree tree_;
  std::vector<uint32_t> stack_;
  // The nearest scope that is no block, for each entry of `stack_`.
  std::vector<uint32_t> fn_at_;
  std::vector<const void*> units_;
  bool pattern_declares_ = false;
  bool decls_to_fn_scope_ = false;
  std::vector<KeySlot> index_;
  size_t index_mask_ = 0;
  unsigned index_shift_ = 64;
  std::vector<std::pair<uint32_t, uint32_t>> queued_;  // (scope, key), in queue order
  // The keys queued in the scope of the parameters being read, in queue
  // order, from the outermost function's on: a nested function's leave when
  // it ends, so a body finds its own without reading those of the defaults'
  // functions (a nest of defaults would read every level below at each).
  std::vector<uint32_t> param_keys_;
  uint32_t params_scope_ = kNone;
  absl::flat_hash_set<uint64_t> multi_pending_;
};

}  // namespace

ScopeTree analyze_module(const Module& m, const AnalyzeOptions& opts) {
  Analyzer a(opts, m.span);
  a.visit_module_items(m.body);
  return a.finish();
}

ScopeTree analyze_script(const Script& s, const AnalyzeOptions& opts) {
  Analyzer a(opts, s.span);
  a.visit_stmts(s.body);
  return a.finish();
}

ScopeTree analyze_unit(UnitKind kind, const void* node, const AnalyzeOptions& opts) {
  Analyzer a(opts, Span());
  a.run_unit(kind, node);
  return a.finish();
}

std::vector<uint32_t> drop_eval_kept(ScopeTree& tree, Mark top_level_mark) {
  // 0: not yet asked, 1: kept, 2: renamed as usual.
  std::vector<uint8_t> kept(tree.keys.size(), 0);
  std::vector<uint32_t> out;
  std::vector<std::vector<uint32_t>> kept_in(tree.scopes.size());
  for (uint32_t s = 0; s < tree.scopes.size(); ++s) {
    auto keep_name = [&](uint32_t key) {
      if (kept[key] == 0) {
        SyntaxContext ctxt = tree.keys[key].id.ctxt;
        kept[key] = ctxt.outer().is_descendant_of(top_level_mark) ? 1 : 2;
        if (kept[key] == 1) out.push_back(key);
      }
      if (kept[key] == 1) kept_in[s].push_back(key);
      return kept[key] == 1;
    };
    RenameScope& scope = tree.scopes[s];
    uint32_t out = scope.pending_begin;
    for (uint32_t i = scope.pending_begin; i < scope.pending_end; ++i)
      if (!keep_name(tree.pending[i])) tree.pending[out++] = tree.pending[i];
    scope.pending_end = out;
  }
  if (tree.eval_scopes.empty() || out.empty()) return out;
  std::vector<uint32_t>& evals = tree.eval_scopes;
  std::sort(evals.begin(), evals.end());
  evals.erase(std::unique(evals.begin(), evals.end()), evals.end());
  std::vector<uint32_t> parent(tree.scopes.size(), kNone);
  for (uint32_t s = 0; s < tree.scopes.size(); ++s)
    for (uint32_t c = tree.first_child(s); c != kNone; c = tree.next_sibling(s, c)) parent[c] = s;
  for (uint32_t e : tree.eval_scopes)
    for (uint32_t a = e; a != kNone; a = parent[a])
      for (uint32_t key : kept_in[a]) tree.add_occurrence(key, e);
  return out;
}

}  // namespace quarn::transforms::rename_detail
