// The record operations of one usage analysis, and the fold of a child scope.
#include "quarn/ecma/usage_analyzer/program_data.h"

#include "quarn/ecma/ast/deep.h"

namespace quarn::usage_analyzer {

void ProgramData::insert_initialized(const ast::Id& id) {
  if (initialized_set.insert(id).second) initialized_ids.push_back(id);
}

void ProgramData::truncate_initialized(std::size_t len) {
  while (initialized_ids.size() > len) {
    initialized_set.erase(initialized_ids.back());
    initialized_ids.pop_back();
  }
}

void ProgramData::report_usage(const UsageContext& ctx, const ast::Id& id) {
  bool inited = is_initialized_id(id);
  auto [it, inserted] = vars.try_emplace(id);
  VarUsage& v = it->second;
  if (inserted) {
    v.used_before_declaration = true;
    unmarked.push_back(id);
  }
  v.used_as_reference |= ctx.as_reference;
  ++v.reference_count;
  ++v.use_count;
  // The value seen here came from an initialization on another path.
  if (!inited && v.initialized) {
    v.reassigned = true;
    v.initialized = false;
  }
  v.inline_blocked |= ctx.inline_blocked;
  v.used_in_loop |= ctx.in_loop;
  v.used_in_condition |= ctx.in_condition;
}

void ProgramData::report_assign(const UsageContext& ctx, const ast::Id& id, bool compound) {
  VarUsage& v = var(id);
  bool inited = is_initialized_id(id);
  if (v.assignment_count > 0 || v.initialized_in_any_way()) v.reassigned = true;
  ++v.assignment_count;
  if (!compound) {
    insert_initialized(id);
    if (v.reference_count == 1) {
      if (inited || v.declaration_kind == DeclKind::Const)
        v.reassigned = true;
      else
        v.initialized = true;
      v.used_before_declaration = false;
    } else {
      v.reassigned = true;
    }
    // The target was counted as a read when it was visited.
    if (v.use_count > 0) --v.use_count;
  }
  // What this variable may hold is used where it is used; breadth first.
  // Nothing to pass on: its values are not walked for (a chain of
  // assignments would walk the rest of the chain at each link).
  if (!compound && !ctx.inline_blocked && !ctx.in_loop && !ctx.in_condition) return;
  std::vector<ast::Id> work;
  absl::flat_hash_set<ast::Id> seen;
  settle_aliases(v);
  for (const AliasAccess& a : v.aliases)
    if (seen.insert(a.id).second) work.push_back(a.id);
  for (std::size_t i = 0; i < work.size(); ++i) {
    auto it = vars.find(work[i]);
    if (it == vars.end()) continue;
    VarUsage& alias = it->second;
    settle_aliases(alias);
    alias.inline_blocked |= ctx.inline_blocked;
    alias.used_in_loop |= ctx.in_loop;
    alias.used_in_condition |= ctx.in_condition;
    if (compound) ++alias.use_count;
    for (const AliasAccess& a : alias.aliases)
      if (seen.insert(a.id).second) work.push_back(a.id);
  }
}

VarUsage& ProgramData::declare(const UsageContext& ctx, const ast::Id& id, bool has_init,
                               DeclKind kind) {
  VarUsage& v = var(id);
  v.at_top_level |= ctx.at_top_level;
  if (has_init) {
    if (v.declared || v.initialized || v.assignment_count > 0) v.reassigned = true;
    ++v.assignment_count;
  }
  if (!v.declared) {
    v.declaration_kind = kind;
    v.safe_property_access = ctx.safe_member_access_decl;
  }
  if (v.used_in_other_function) v.function_local = false;
  v.initialized |= has_init;
  ++v.declaration_count;
  v.declared = true;
  if (kind == DeclKind::None || has_init) insert_initialized(id);
  v.is_catch_parameter |= ctx.in_catch_param;
  return v;
}

std::vector<AliasAccess> ProgramData::aliases_of(const VarUsage& v) const {
  if (v.pending_aliases.empty()) return v.aliases;
  std::vector<AliasAccess> out;
  std::size_t from = 0;
  for (const PendingAliases& p : v.pending_aliases) {
    out.insert(out.end(), v.aliases.begin() + static_cast<std::ptrdiff_t>(from),
               v.aliases.begin() + p.at);
    from = p.at;
    AliasSet set = p.fn != nullptr ? collect_alias_accesses(*p.fn, alias_config)
                                   : collect_alias_accesses_of_expr(*p.expr, alias_config);
    out.insert(out.end(), set.begin(), set.end());
  }
  out.insert(out.end(), v.aliases.begin() + static_cast<std::ptrdiff_t>(from), v.aliases.end());
  return out;
}

void ProgramData::settle_aliases(VarUsage& v) const {
  if (v.pending_aliases.empty()) return;
  v.aliases = aliases_of(v);
  v.pending_aliases.clear();
}

void ProgramData::mark_property_write(const ast::Id& id) {
  VarUsage& v = var(id);
  ++v.property_write_count;
  // Copied: creating a record may move the one read.
  std::vector<ast::Id> refs;
  settle_aliases(v);
  for (const AliasAccess& a : v.aliases)
    if (a.kind == AliasKind::Reference) refs.push_back(a.id);
  for (const ast::Id& r : refs) ++var(r).property_write_count;
}

namespace {

// A record the parent did not have. One the function declares is its own:
// reads in functions nested in it were marked when those folded into it.
void merge_new(ScopeKind kind, VarUsage& c) {
  if (kind == ScopeKind::Function && !c.recursive_use && !c.declared)
    c.used_in_other_function = true;
}

// Folds the child's record `c` into the parent's `p`; `inited`: the parent
// has initialized the variable on the path walked so far.
void merge_record(ScopeKind kind, VarUsage& p, VarUsage& c, bool inited) {
  p.inline_blocked |= c.inline_blocked;
  bool assigned_here = c.assignment_count > 0 || (c.initialized && !p.initialized);
  if (c.assignment_count > 0 && p.initialized_in_any_way()) p.reassigned = true;
  if (c.initialized) {
    if (p.initialized || p.reference_count > 0)
      p.reassigned = true;
    else
      p.initialized = true;
  } else if (!inited && p.initialized && c.reference_count > 0) {
    p.initialized = false;
    p.reassigned = true;
  }
  p.reassigned |= c.reassigned;
  p.has_property_access |= c.has_property_access;
  p.exported |= c.exported;
  p.declared |= c.declared;
  p.is_parameter |= c.is_parameter;
  p.is_function_declaration |= c.is_function_declaration;
  p.is_function_expression_name |= c.is_function_expression_name;
  p.is_catch_parameter |= c.is_catch_parameter;
  p.used_in_loop |= c.used_in_loop;
  p.used_in_condition |= c.used_in_condition;
  p.used_as_reference |= c.used_as_reference;
  p.used_as_argument |= c.used_as_argument;
  p.dynamic_key_access |= c.dynamic_key_access;
  p.empty_function |= c.empty_function;
  p.recursive_use |= c.recursive_use;
  p.used_in_other_function |= c.used_in_other_function;
  p.reference_count += c.reference_count;
  p.declaration_count += c.declaration_count;
  p.assignment_count += c.assignment_count;
  p.use_count += c.use_count;
  p.property_write_count += c.property_write_count;
  p.callee_count += c.callee_count;
  const auto shift = static_cast<uint32_t>(p.aliases.size());
  p.aliases.insert(p.aliases.end(), c.aliases.begin(), c.aliases.end());
  for (PendingAliases& a : c.pending_aliases) {
    a.at += shift;
    p.pending_aliases.push_back(a);
  }
  for (const auto& [name, n] : c.property_reads) p.property_reads[name] += n;
  p.safe_property_access &= c.safe_property_access;
  p.function_local &= c.function_local;
  p.assigned_locally &= c.assigned_locally;
  if (kind == ScopeKind::Function) {
    p.function_local = false;
    if (!c.recursive_use) p.used_in_other_function = true;
    if (assigned_here) p.assigned_locally = false;
  } else if (p.used_in_other_function) {
    p.function_local = false;
  }
}

}  // namespace

void ProgramData::merge(ScopeKind kind, ProgramData&& child) {
  // The smaller map folds into the larger: a deep nest of scopes moves each
  // entry a logarithmic number of times, not once per level above it.
  top.merge(child.scopes_any);
  scopes_any.merge(child.scopes_any);
  if (child.scopes.size() > scopes.size()) scopes.swap(child.scopes);
  for (const auto& [ctxt, flags] : child.scopes) scopes[ctxt].merge(flags);
  // A function's records new here are marked below; a block's stay listed.
  if (kind == ScopeKind::Block) {
    if (child.unmarked.size() > unmarked.size()) unmarked.swap(child.unmarked);
    unmarked.insert(unmarked.end(), child.unmarked.begin(), child.unmarked.end());
  }
  if (child.vars.size() <= vars.size()) {
    for (auto& [id, c] : child.vars) {
      auto found = vars.find(id);
      if (found == vars.end()) {
        merge_new(kind, c);
        vars.emplace(id, std::move(c));
      } else {
        merge_record(kind, found->second, c, is_initialized_id(id));
      }
    }
    return;
  }
  // The same fold with the larger map kept: the parent's records move into
  // the child's map rather than the other way round.
  // Only a function's records change when new to the parent.
  if (kind == ScopeKind::Function)
    for (const ast::Id& id : child.unmarked)
      if (!vars.contains(id)) merge_new(kind, child.vars.find(id)->second);
  for (auto& [id, p] : vars) {
    auto found = child.vars.find(id);
    if (found == child.vars.end()) {
      child.vars.emplace(id, std::move(p));
      continue;
    }
    VarUsage c = std::move(found->second);
    found->second = std::move(p);
    merge_record(kind, found->second, c, is_initialized_id(id));
  }
  vars.swap(child.vars);
}

}  // namespace quarn::usage_analyzer

namespace quarn::usage_analyzer {
namespace {

class UndeclaredRefs {
 public:
  explicit UndeclaredRefs(const ProgramData& data) : data_(data) {}

  bool ident(const ast::Ident& id) const {
    if (is_pure_member_global(id.sym.str()) || id.sym == "window" || id.sym == "global" ||
        id.sym == "arguments")
      return false;
    return !declared(id);
  }

  bool any(const ast::Vec<ast::ExprOrSpread>& args) const {
    for (const ast::ExprOrSpread& a : args)
      if (expr(*a.expr)) return true;
    return false;
  }

  bool expr(const ast::Expr& e) const {
    return ast::deep([&] { return walk(e); });
  }

 private:
  bool declared(const ast::Ident& id) const {
    const VarUsage* v = data_.find(ast::to_id(id));
    return v != nullptr && v->declared;
  }

  bool walk(const ast::Expr& e) const {
    if (e.is_ident()) return ident(e.as_ident());
    if (e.is_array()) {
      for (const auto& elem : e.as_array().elems)
        if (elem && expr(*elem->expr)) return true;
      return false;
    }
    if (e.is_unary()) return expr(*e.as_unary().arg);
    if (e.is_await()) return expr(*e.as_await().arg);
    if (e.is_paren()) return expr(*e.as_paren().expr);
    if (e.is_update()) return expr(*e.as_update().arg);
    if (e.is_bin()) return expr(*e.as_bin().left) || expr(*e.as_bin().right);
    if (e.is_cond())
      return expr(*e.as_cond().test) || expr(*e.as_cond().cons) || expr(*e.as_cond().alt);
    if (e.is_seq() || e.is_tpl()) {
      for (const auto& x : e.is_seq() ? e.as_seq().exprs : e.as_tpl().exprs)
        if (expr(*x)) return true;
      return false;
    }
    if (e.is_yield()) return e.as_yield().arg && expr(**e.as_yield().arg);
    if (e.is_member()) return member(e.as_member());
    if (e.is_opt_chain()) {
      const ast::OptChainBase& base = *e.as_opt_chain().base;
      if (base.is_member()) return member(base.as_member());
      return expr(*base.as_call().callee) || any(base.as_call().args);
    }
    if (e.is_call()) {
      const ast::CallExpr& c = e.as_call();
      if (!c.callee.is_expr()) return false;
      return expr(*c.callee.as_expr()) || any(c.args);
    }
    // `new` is examined like a call.
    if (e.is_new()) {
      const ast::NewExpr& n = e.as_new();
      return expr(*n.callee) || (n.args && any(*n.args));
    }
    if (e.is_assign()) return assign(e.as_assign());
    return false;
  }

  bool member(const ast::MemberExpr& m) const {
    if (expr(*m.obj)) return true;
    return m.prop.is_computed() && expr(*m.prop.as_computed().expr);
  }

  bool assign(const ast::AssignExpr& a) const {
    if (a.left.is_simple()) {
      const ast::SimpleAssignTarget& t = a.left.as_simple();
      if (t.is_ident()) {
        const ast::Ident& id = t.as_ident().id;
        if (!is_pure_member_global(id.sym.str()) && !declared(id)) return true;
      } else if (t.is_member()) {
        if (member(t.as_member())) return true;
      } else if (t.is_paren()) {
        if (expr(*t.as_paren().expr)) return true;
      } else if (t.is_super_prop()) {
        if (t.as_super_prop().prop.is_computed() &&
            expr(*t.as_super_prop().prop.as_computed().expr))
          return true;
      } else if (t.is_opt_chain()) {
        const ast::OptChainBase& base = *t.as_opt_chain().base;
        if (base.is_member() ? member(base.as_member())
                             : expr(*base.as_call().callee) || any(base.as_call().args))
          return true;
      } else if (t.is_invalid()) {
        return true;
      }
    }
    return expr(*a.right);
  }

  const ProgramData& data_;
};

}  // namespace

bool ProgramData::expr_may_reference_undeclared(const ast::Expr& e) const {
  return UndeclaredRefs(*this).expr(e);
}

}  // namespace quarn::usage_analyzer
