// The record operations of one usage analysis, and the fold of a child scope.
#include "quarn/ecma/usage_analyzer/program_data.h"

#include <algorithm>

#include "quarn/ecma/ast/deep.h"

namespace quarn::usage_analyzer {

// The slot is the position `id` takes in `ids_`, so slots run in order of arrival. Nothing here
// looks for an earlier entry: a second add of the same id would give it a second slot, so call
// this only for an id that the index lacks.
uint32_t BindingIndex::add(const ast::Id& id) {
  uint32_t ctxt = id.ctxt.value;
  // Context numbers index this array directly, and any gap is filled with kNone. Doubling spares a
  // resize for each rising number: with 8 entries, ctxt 8 grows the array to 16, while ctxt 40
  // grows it to 41.
  if (ctxt >= by_ctxt_.size())
    by_ctxt_.resize(std::max<std::size_t>(ctxt + 1, by_ctxt_.size() * 2), kNone);
  if (by_ctxt_[ctxt] == kNone) {
    by_ctxt_[ctxt] = static_cast<uint32_t>(names_.size());
    names_.emplace_back();
  }
  Names& names = names_[by_ctxt_[ctxt]];
  const uint32_t slot = size();
  ids_.push_back(id);
  if (names.count < kFew) {
    names.syms[names.count] = id.sym;
    names.slots[names.count++] = slot;
    return slot;
  }
  // The first kFew names sit in plain arrays; the next one moves them all into a table. Setting
  // count to kFew + 1 marks the switch, so from here on count runs one ahead of the names held and
  // can't match either small case again.
  if (names.count == kFew) {
    names.many.assign(32, Entry{});
    for (uint32_t i = 0; i < kFew; ++i) place(names.many, names.syms[i], names.slots[i]);
    names.count = kFew + 1;
  }
  // At most half full.
  if (2 * names.count > names.many.size()) {
    // Entries have to be placed anew because the table size changes. The first table of 32 grows
    // when count is 17, that is with 16 names in it.
    std::vector<Entry> bigger(2 * names.many.size());
    for (const Entry& e : names.many)
      if (e.slot != kNone) place(bigger, e.sym, e.slot);
    names.many.swap(bigger);
  }
  ++names.count;
  place(names.many, id.sym, slot);
  return slot;
}

// Makes the data ready for another analysis while keeping its storage. Record contents and
// `owner_` stay stale on purpose: with `used_` at 0 and `top_record_` cleared nothing leads to
// them, and new_record resets a record before it is used. `seen_` needs no clearing either, since
// `seen_round_` keeps counting.
void ProgramData::begin() {
  used_ = 0;
  free_.clear();
  std::fill(top_record_.begin(), top_record_.end(), kNone);
  std::fill(initialized_in_.begin(), initialized_in_.end(), 0);
  initialized_.clear();
  std::fill(recursion_.begin(), recursion_.end(), RecursionKind::None);
  recursion_count_ = 0;
  // Only entries that merge_scope touched can differ from the default, so the rest of the array is
  // left alone.
  for (uint32_t c : scopes_touched_) scopes_[c] = ScopeEntry();
  scopes_touched_.clear();
  top = ScopeData();
  next_owner_ = 0;
  next_serial_ = 0;
}

// A level gets two numbers because they part ways later. `owner` tells whose records are whose,
// and a merge may replace it with the child's; `serial` tags initializations and stays with the
// level for good. Both start at 1, which leaves 0 in `initialized_in_` to mean that no level has
// initialized the slot.
void ProgramData::enter_level(UsageLevel& level) {
  level.owner = ++next_owner_;
  level.serial = ++next_serial_;
  for (std::vector<uint32_t>* list : {&level.records, &level.unmarked}) {
    if (spare_lists_.empty()) continue;
    list->swap(spare_lists_.back());
    spare_lists_.pop_back();
  }
}

void ProgramData::leave_level(UsageLevel& level) {
  for (std::vector<uint32_t>* list : {&level.records, &level.unmarked}) {
    // A list without storage would be of no use to enter_level, so only those with capacity go
    // back to the spares.
    if (list->capacity() == 0) continue;
    list->clear();
    spare_lists_.push_back(std::move(*list));
  }
}

// These four arrays are all indexed by slot and must keep the same length. At least doubling them
// keeps the cost of adding slots one by one low.
void ProgramData::grow(uint32_t slots) {
  std::size_t n = std::max<std::size_t>(slots, top_record_.size() * 2);
  top_record_.resize(n, kNone);
  initialized_in_.resize(n, 0);
  recursion_.resize(n, RecursionKind::None);
  seen_.resize(n, 0);
}

// Opens a record for `slot` in `level`, on top of any record that an enclosing level has for it.
// The records of one slot form a stack: `top_record_` names the innermost and `outer_` leads to
// the next one out.
uint32_t ProgramData::new_record(UsageLevel& level, uint32_t slot) {
  uint32_t r;
  if (!free_.empty()) {
    r = free_.back();
    free_.pop_back();
  } else {
    r = used_++;
    // Records live in fixed chunks of 1 << kChunkBits, so adding a chunk leaves references to
    // existing records valid. `used_` rises by one at a time, so one new chunk is enough.
    if ((r >> kChunkBits) >= chunks_.size())
      chunks_.push_back(std::make_unique<VarUsage[]>(std::size_t{1} << kChunkBits));
    if (r >= owner_.size()) {
      std::size_t n = std::max<std::size_t>(r + 1, owner_.size() * 2);
      slot_of_.resize(n);
      outer_.resize(n);
      owner_.resize(n);
    }
  }
  // A reused number still has the facts of its former variable, as free_record clears nothing.
  record(r).reset();
  slot_of_[r] = slot;
  // The old top has to be saved before it is replaced below, or the enclosing level's record would
  // be lost to the fold.
  outer_[r] = top_record_[slot];
  owner_[r] = level.owner;
  top_record_[slot] = r;
  level.records.push_back(r);
  return r;
}

void ProgramData::free_record(uint32_t r) {
  free_.push_back(r);
}

void ProgramData::merge_scope(UsageLevel& level, uint32_t ctxt, const ScopeData& flags) {
  if (ctxt >= scopes_.size()) scopes_.resize(std::max<std::size_t>(ctxt + 1, scopes_.size() * 2));
  ScopeEntry& e = scopes_[ctxt];
  // `present` keeps a context from being listed twice in `scopes_touched_`, which begin walks to
  // undo these entries.
  if (!e.present) {
    e.present = true;
    scopes_touched_.push_back(ctxt);
  }
  e.flags.merge(flags);
  level.scopes_any.merge(flags);
}

// Finds the level's own record for the slot or makes an empty one. A new slot is also noted in
// `unmarked`, from which merge learns which records may still need merge_new. Don't hold the
// reference across a merge, which may swap or free the record.
VarUsage& ProgramData::var(UsageLevel& level, uint32_t slot) {
  if (VarUsage* v = own(level, slot)) return *v;
  level.unmarked.push_back(slot);
  return record(new_record(level, slot));
}

void ProgramData::insert_initialized(const UsageLevel& level, uint32_t slot) {
  if (initialized_in_[slot] == level.serial) return;
  // Logs the former serial so that truncate_initialized can put it back. If level 2 and then level
  // 3 initialize a slot, the log holds 0 and 2; cutting off the last entry makes the slot belong
  // to level 2 again.
  initialized_.emplace_back(slot, initialized_in_[slot]);
  initialized_in_[slot] = level.serial;
}

void ProgramData::truncate_initialized(std::size_t len) {
  // Undoing has to run from the newest entry back, because a slot may be logged more than once and
  // its oldest value must be written last.
  while (initialized_.size() > len) {
    auto [slot, previous] = initialized_.back();
    initialized_in_[slot] = previous;
    initialized_.pop_back();
  }
}

// Returns the kind that was in force, which the caller hands back to leave_recursion. Entering a
// slot that is already being tracked changes its kind but not the count, so the count is of slots
// and not of entries.
RecursionKind ProgramData::enter_recursion(uint32_t slot, RecursionKind kind) {
  RecursionKind previous = recursion_[slot];
  if (previous == RecursionKind::None) ++recursion_count_;
  recursion_[slot] = kind;
  return previous;
}

void ProgramData::leave_recursion(uint32_t slot, RecursionKind previous) {
  if (previous == RecursionKind::None && recursion_[slot] != RecursionKind::None)
    --recursion_count_;
  recursion_[slot] = previous;
}

void ProgramData::report_usage(UsageLevel& level, const UsageContext& ctx, uint32_t slot) {
  // This is asked before the record is looked up or made, so it speaks of the path walked so far
  // and not of this read.
  bool inited = is_initialized(level, slot);
  VarUsage* found = own(level, slot);
  VarUsage& v = found != nullptr ? *found : record(new_record(level, slot));
  if (found == nullptr) {
    // The first thing this level learns of the variable is a read. The flag survives a fold only
    // if the parent has no record of its own, as merge_record doesn't carry it over.
    v.used_before_declaration = true;
    level.unmarked.push_back(slot);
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

void ProgramData::report_assign(UsageLevel& level, const UsageContext& ctx, uint32_t slot,
                                bool compound) {
  VarUsage& v = var(level, slot);
  // It must be read before insert_initialized below, which would make the answer true for every
  // plain assignment.
  bool inited = is_initialized(level, slot);
  if (v.assignment_count > 0 || v.initialized_in_any_way()) v.reassigned = true;
  ++v.assignment_count;
  if (!compound) {
    insert_initialized(level, slot);
    // A count of 1 means that the only read so far is the visit of this very target. In `let a; a
    // = 1; a = 2;` the first assignment finds 1 and initializes; the second finds 2 and reassigns.
    if (v.reference_count == 1) {
      if (inited || v.declaration_kind == DeclKind::Const)
        v.reassigned = true;
      else
        v.initialized = true;
      // The read that raised the flag was the assignment's own target, which is no use of the
      // value.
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
  // Raising the round makes every stamp in `seen_` out of date at once. The stamps stop the walk
  // when variables alias each other in a circle.
  uint32_t round = ++seen_round_;
  std::vector<uint32_t>& work = work_;
  work.clear();
  auto reach = [&](const AliasAccess& a) {
    uint32_t s = this->slot(a.id);
    if (seen_[s] != round) {
      seen_[s] = round;
      work.push_back(s);
    }
  };
  settle_aliases(v);
  for (const AliasAccess& a : v.aliases) reach(a);
  // Goes by index because reach appends to `work` during the loop, which would invalidate
  // iterators. Aliases without a record in this level are passed over.
  for (std::size_t i = 0; i < work.size(); ++i) {
    VarUsage* found = own(level, work[i]);
    if (found == nullptr) continue;
    VarUsage& alias = *found;
    settle_aliases(alias);
    alias.inline_blocked |= ctx.inline_blocked;
    alias.used_in_loop |= ctx.in_loop;
    alias.used_in_condition |= ctx.in_condition;
    if (compound) ++alias.use_count;
    for (const AliasAccess& a : alias.aliases) reach(a);
  }
}

VarUsage& ProgramData::declare(UsageLevel& level, const UsageContext& ctx, uint32_t slot,
                               bool has_init, DeclKind kind) {
  VarUsage& v = var(level, slot);
  v.at_top_level |= ctx.at_top_level;
  if (has_init) {
    // An initializer counts as an assignment, so it makes a reassignment of any value the variable
    // already had, as in `var a = 1; var a = 2;`.
    if (v.declared || v.initialized || v.assignment_count > 0) v.reassigned = true;
    ++v.assignment_count;
  }
  if (!v.declared) {
    v.declaration_kind = kind;
    v.safe_property_access = ctx.safe_member_access_decl;
  }
  // A function written above the declaration may have folded its read in already, before it was
  // known where the variable is declared.
  if (v.used_in_other_function) v.function_local = false;
  v.initialized |= has_init;
  ++v.declaration_count;
  v.declared = true;
  if (kind == DeclKind::None || has_init) insert_initialized(level, slot);
  v.is_catch_parameter |= ctx.in_catch_param;
  return v;
}

// Gives the aliases with each pending collection carried out at its place. With aliases [b, c] and
// one pending at 1, the result is b, then what the collection finds, then c. This needs the
// pending entries in rising order of `at`, and the code they point to must still exist.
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

// Counts a write through the variable for it and for each variable it may refer to, one step deep.
// In `var b = {}; var a = b; a.x = 1;` both a and b get 1.
void ProgramData::mark_property_write(UsageLevel& level, uint32_t slot) {
  VarUsage& v = var(level, slot);
  ++v.property_write_count;
  settle_aliases(v);
  // Records never move, and making one leaves the others' lists alone.
  for (const AliasAccess& a : v.aliases)
    if (a.kind == AliasKind::Reference) ++var(level, this->slot(a.id)).property_write_count;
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
  // Both this and the next line compare with the parent's state from before the fold, so they must
  // come ahead of the changes to `p.initialized` below.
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
  // A loop head's right side is read before the head declares its names.
  p.is_for_head_declaration |= c.is_for_head_declaration;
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
  // The shorter lists fold into the longer, so a deep nest does not copy a
  // name's aliases once per level. Their order means nothing (they are read
  // as a set); a pending collection only keeps its place among them.
  if (c.aliases.size() + c.pending_aliases.size() > p.aliases.size() + p.pending_aliases.size()) {
    p.aliases.swap(c.aliases);
    p.pending_aliases.swap(c.pending_aliases);
  }
  // Taken after the swap and before the insert: it is where the other list's aliases will begin.
  // Shifting by it keeps the pending entries in the rising order that aliases_of relies on.
  const auto shift = static_cast<uint32_t>(p.aliases.size());
  p.aliases.insert(p.aliases.end(), c.aliases.begin(), c.aliases.end());
  for (PendingAliases& a : c.pending_aliases) {
    a.at += shift;
    p.pending_aliases.push_back(a);
  }
  // Sums: the shorter list folds into the longer.
  if (!c.property_reads.empty()) {
    if (c.property_reads.size() > p.property_reads.size()) p.property_reads.swap(c.property_reads);
    for (const auto& [name, n] : c.property_reads) p.property_reads.add(name, n);
  }
  // These three hold for the variable only if they hold in both scopes, hence the and.
  p.safe_property_access &= c.safe_property_access;
  p.function_local &= c.function_local;
  p.assigned_locally &= c.assigned_locally;
  if (kind == ScopeKind::Function) {
    // Both sides have a record, so the function shares this variable with the code around it. A
    // purely recursive use doesn't count as use by another function.
    p.function_local = false;
    if (!c.recursive_use) p.used_in_other_function = true;
    if (assigned_here) p.assigned_locally = false;
  } else if (p.used_in_other_function) {
    p.function_local = false;
  }
}

}  // namespace

// Folds a finished child level into its parent and leaves the child without records. The child
// must be the innermost level, since the fold relies on its records being on top of their slots.
// Either list may be the one kept, and the resulting facts are the same.
void ProgramData::merge(ScopeKind kind, UsageLevel& parent, UsageLevel& child,
                        std::size_t child_init_len) {
  // The child's initializations are its own.
  truncate_initialized(child_init_len);
  top.merge(child.scopes_any);
  parent.scopes_any.merge(child.scopes_any);
  // A function's records new here are marked below; a block's stay listed.
  if (kind == ScopeKind::Block) {
    if (child.unmarked.size() > parent.unmarked.size()) parent.unmarked.swap(child.unmarked);
    parent.unmarked.insert(parent.unmarked.end(), child.unmarked.begin(), child.unmarked.end());
  }
  // The smaller list folds into the larger: a deep nest of scopes moves each
  // record a logarithmic number of times, not once per level above it.
  auto parent_holds = [&](uint32_t r) { return r != kNone && owner_[r] == parent.owner; };
  if (child.records.size() <= parent.records.size()) {
    for (uint32_t r : child.records) {
      // If the parent has the record below, the two become one and the parent's is on top again.
      // Otherwise the child's record just changes owner and stays where it is.
      uint32_t p = outer_[r];
      if (parent_holds(p)) {
        merge_record(kind, record(p), record(r), is_initialized(parent, slot_of_[r]));
        top_record_[slot_of_[r]] = p;
        free_record(r);
      } else {
        merge_new(kind, record(r));
        owner_[r] = parent.owner;
        parent.records.push_back(r);
      }
    }
    child.records.clear();
    return;
  }
  // The same fold with the larger list kept: the parent's records join the
  // child's list rather than the other way round.
  // Only a function's records change when new to the parent.
  if (kind == ScopeKind::Function)
    for (uint32_t s : child.unmarked) {
      // A listed slot may have lost its record to an earlier fold, so the owner is checked again.
      // This pass has to precede the loop below, which rewrites `outer_` and would make shared
      // records look new.
      uint32_t r = top_record_[s];
      if (r != kNone && owner_[r] == child.owner && !parent_holds(outer_[r]))
        merge_new(kind, record(r));
    }
  for (uint32_t p : parent.records) {
    uint32_t s = slot_of_[p];
    uint32_t r = top_record_[s];
    if (r == p) {
      owner_[p] = child.owner;
      child.records.push_back(p);
      continue;
    }
    // `r` is the child's, over `p`: the fold lands in the child's record.
    std::swap(record(r), record(p));
    merge_record(kind, record(r), record(p), is_initialized(parent, s));
    outer_[r] = outer_[p];
    free_record(p);
  }
  parent.records.swap(child.records);
  child.records.clear();
  // The child's records were not touched one by one, so the parent takes on their owner number
  // instead. Its serial is unchanged, and so its own initializations still count.
  parent.owner = child.owner;
}

}  // namespace quarn::usage_analyzer

namespace quarn::usage_analyzer {
namespace {

// Walks an expression and stops at the first name that may be undeclared. Each kind of node passes
// its parts back to expr, and the answers are joined by or; a kind that walk doesn't list answers
// false.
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
    // A record alone is not enough: a variable that is merely read has one too, with `declared`
    // unset.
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
      // An optional chain is either a member access or a call, so whatever is not a member is
      // examined as a call.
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
    // A plain property name is no variable reference, so `a.b` depends on a alone, while `a[b]`
    // depends on b too.
    return m.prop.is_computed() && expr(*m.prop.as_computed().expr);
  }

  bool assign(const ast::AssignExpr& a) const {
    if (a.left.is_simple()) {
      const ast::SimpleAssignTarget& t = a.left.as_simple();
      if (t.is_ident()) {
        const ast::Ident& id = t.as_ident().id;
        // As a target only a pure member global is exempt; `window`, `global` and `arguments`,
        // which ident lets pass, have to be declared here. So `c = 1` without a declaration of c
        // answers true.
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

// Ask this once the analysis is complete, because a declaration further down changes the answer
// for its name.
bool ProgramData::expr_may_reference_undeclared(const ast::Expr& e) const {
  return UndeclaredRefs(*this).expr(e);
}

}  // namespace quarn::usage_analyzer
