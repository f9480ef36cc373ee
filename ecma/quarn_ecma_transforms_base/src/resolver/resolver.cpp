// The scope resolver: state, scopes, lookup, and the rules for ECMAScript
// statements, functions, classes, expressions, patterns and modules.

#include "quarn/ecma/transforms/base/resolver.h"

#include <algorithm>
#include <utility>

#include "quarn/common/hot_tls.h"
#include "quarn/common/hygiene.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/trace.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/utils/pat_ids.h"
#include "quarn/ecma/visit/jsx_walk.h"
#include "resolver/resolver_impl.h"

namespace quarn::transforms {

using namespace ast;
using resolver_detail::Resolver;

namespace {

// One resolver per thread is kept between compilations, its tables at the
// size they reached (within bounds), so most files are resolved without
// allocating.
QUARN_HOT_TLS constinit thread_local Resolver* t_kept = nullptr;
// Set once the thread's owner below is gone: nothing is kept after that.
QUARN_HOT_TLS constinit thread_local bool t_kept_gone = false;

// Reached only when a resolver is made, which registers its cleanup.
struct KeptOwner {
  // Set so that take_resolver has a member to write. That first use of the thread-local owner is
  // what registers its destructor to run at thread exit.
  bool armed = false;
  ~KeptOwner() {
    // Null when no resolver is being kept, and deleting null does nothing.
    delete t_kept;
    t_kept = nullptr;
    // Another thread-local object destroyed after this one may still own a ScopeResolver. With the
    // flag set, give_back lets that resolver be freed instead of storing it where nothing would
    // delete it.
    t_kept_gone = true;
  }
};
thread_local KeptOwner t_kept_owner;

// Hands out the kept resolver if there is one, otherwise a new one. The slot is emptied by the
// exchange, so a second resolver made on the thread while the first is alive gets an object of its
// own and shares no tables.
std::unique_ptr<VisitMut> take_resolver(Mark unresolved_mark, Mark top_level_mark, bool typescript,
                                        bool resolve_types) {
  if (Resolver* kept = std::exchange(t_kept, nullptr)) [[likely]] {
    std::unique_ptr<Resolver> r(kept);
    r->start(unresolved_mark, top_level_mark, typescript, resolve_types);
    return r;
  }
  if (!t_kept_gone) t_kept_owner.armed = true;
  return std::make_unique<Resolver>(unresolved_mark, top_level_mark, typescript, resolve_types);
}

// Keeps at most one resolver. If two are alive on a thread, the first to end fills the slot, and
// the second returns early here and is freed with its unique_ptr.
void give_back(std::unique_ptr<VisitMut> impl) {
  if (!impl || t_kept != nullptr || t_kept_gone) return;
  // The cast relies on impl holding a Resolver, which is the type take_resolver creates.
  auto* r = static_cast<Resolver*>(impl.get());
  // Ownership leaves the unique_ptr only when clear() accepts the size of the storage. On false
  // the pointer is not released and the resolver is freed on return.
  if (r->clear()) t_kept = static_cast<Resolver*>(impl.release());
}

}  // namespace

ScopeResolver::ScopeResolver(Mark unresolved_mark, Mark top_level_mark, bool typescript,
                             bool resolve_types)
    : ScopeResolver(take_resolver(unresolved_mark, top_level_mark, typescript, resolve_types)) {}

// The base is initialised before the member, so impl.get() reads the pointer before std::move
// empties it.
ScopeResolver::ScopeResolver(std::unique_ptr<VisitMut> impl)
    : ForwardVisitMut(impl.get()), impl_(std::move(impl)) {}

// The source is left with a null impl_, which give_back ignores, so the resolver is handed back
// once, by the new owner.
ScopeResolver::ScopeResolver(ScopeResolver&& o) noexcept
    : ForwardVisitMut(o.impl_.get()), impl_(std::move(o.impl_)) {}

// Dereferences impl_, so it must not be called on an object that has been moved from.
bool ScopeResolver::lint_may_find() const {
  return static_cast<const Resolver*>(impl_.get())->lint_may_find();
}

ScopeResolver::~ScopeResolver() {
  give_back(std::move(impl_));
}

namespace resolver_detail {

namespace {

// Made once for the process: interning them per call costs a miss in every
// compilation's fresh atom cache.
const Atom kUndefined("undefined"), kNaN("NaN"), kInfinity("Infinity");

bool has_param_prop(const Constructor& c) {
  for (const ParamOrTsParamProp& p : c.params)
    if (p.is_ts_param_prop()) return true;
  return false;
}

}  // namespace

const Atom Resolver::kEvalName("eval");

// Goes through start() like a reused resolver does, so both kinds begin a run with the same state.
Resolver::Resolver(Mark unresolved_mark, Mark top_level_mark, bool typescript, bool resolve_types) {
  start(unresolved_mark, top_level_mark, typescript, resolve_types);
}

// Begins a run. It resets the flags, counters and marks but leaves the name tables and scope stack
// alone: those must already be empty, either because the object is new or because clear() ran when
// it was given back. A field added for one run needs its reset here.
void Resolver::start(Mark unresolved_mark, Mark top_level_mark, bool typescript,
                     bool resolve_types) {
  if (unresolved_mark == Mark::root())
    internal_error("Marker provided to resolver should not be the root mark");
  unresolved_mark_ = unresolved_mark;
  top_level_mark_ = top_level_mark;
  typescript_ = typescript;
  // Types are walked only when both flags are set; plain_param relies on this to disregard
  // annotations that will not be visited.
  walk_types_ = typescript && resolve_types;
  state_ = State{};
  names_meet_ = false;
  lint_may_find_ = false;
  recording_params_ = false;
  refs_ = 0;
  aliases_.clear();
  // Built once here, because each reference that resolves to no declaration can then share the
  // same context.
  unresolved_ctxt_ = SyntaxContext::empty().apply_mark(unresolved_mark);
  // The root mark cannot be applied; a root top-level mark leaves top-level
  // declarations with the empty context.
  SyntaxContext top = SyntaxContext::empty();
  if (top_level_mark != Mark::root()) top = top.apply_mark(top_level_mark);
  // Depth 0 is the outermost scope. It is a function scope, so a search for the enclosing function
  // ends here at the latest, and its mark is set from the start, so scope_mark makes no fresh one
  // for it.
  scopes_.push_back(Scope{ScopeKind::Function, true, false, top_level_mark, top, 0});
}

// Empties the tables and tells the caller whether the object is worth keeping. Clearing keeps the
// capacity, which is the point of reuse, so the capacities are what is compared: for instance up
// to 32768 value entries and 65536 name slots.
bool Resolver::clear() {
  // Past these the storage of one unusually large file is not kept.
  constexpr size_t kKeptNames = size_t{1} << 15;
  constexpr size_t kKeptScopes = size_t{1} << 12;
  scopes_.clear();
  values_.clear();
  types_.clear();
  slots_.clear();
  settled_lists_.clear();
  return slots_.capacity() <= kKeptNames * 2 && values_.capacity() <= kKeptNames &&
         types_.capacity() <= kKeptNames && scopes_.capacity() <= kKeptScopes &&
         settled_lists_.capacity() <= kKeptNames * 2;
}

// ---- scopes

Mark Resolver::scope_mark(uint32_t depth) {
  // Marks are made on demand, so a scope for which nobody asks gets none. Once made, the mark
  // stays the same for the life of the scope.
  Scope& s = scopes_[depth];
  if (!s.has_mark) {
    s.mark = Mark::fresh(top_level_mark_);
    s.has_mark = true;
  }
  return s.mark;
}

// Gives the scope's context, making it at the first request. With no mark yet, mark and context
// are made together; with a mark from scope_mark, the context is derived from it, so both describe
// the same scope. A root mark leaves the context empty.
SyntaxContext Resolver::make_scope_ctxt(uint32_t depth) {
  Scope& s = scopes_[depth];
  if (s.ctxt.is_empty()) {
    if (!s.has_mark) {
      s.ctxt = GLOBALS.get().fresh_scope_context(top_level_mark_, s.mark);
      s.has_mark = true;
    } else if (s.mark != Mark::root()) {
      s.ctxt = SyntaxContext::empty().apply_mark(s.mark);
    }
  }
  return s.ctxt;
}

// Picks a power of two, at least 64 and at least twice the expected names, so that probing stays
// short: 100 names need 200 cells and get 256. A table that holds names is left as it is, because
// set_size does not move entries.
void NameTable::reserve(size_t names) {
  size_t n = 64;
  while (n < names * 2) n *= 2;
  if (n > size_ && used_.empty()) set_size(n);
}

// Sets the part of the storage in use. No cell may hold a name at this point, since a new mask and
// shift change where names are looked for. For n = 256 the mask is 255 and the shift 56, which
// leaves the top 8 bits of a 64-bit value.
void NameTable::set_size(size_t n) {
  // Storage past the kept size comes zeroed; the kept cells are free.
  if (n > cells_.size()) cells_.assign(n, Cell{});
  size_ = n;
  mask_ = n - 1;
  shift_ = 64 - static_cast<unsigned>(__builtin_ctzll(n));
}

// Frees the cells listed in used_ rather than sweeping the storage, so the cost follows the number
// of names and not the largest table reached. A cell counts as free when its key is 0.
void NameTable::clear() {
  for (uint32_t i : used_) cells_[i].key = 0;
  used_.clear();
  size_ = 0;
  mask_ = 0;
  shift_ = 64;
}

// Works like NameTable::clear. Since 0 marks a free cell, a null address cannot be a member of the
// set.
void AddressSet::clear() {
  for (uint32_t i : used_) cells_[i] = 0;
  used_.clear();
  size_ = 0;
  mask_ = 0;
  shift_ = 64;
}

// Doubles the set, starting at 64. The keys are copied out and their cells zeroed first, because
// the larger size may use the same storage, and a stale key would then look like an occupied cell.
void AddressSet::grow() {
  std::vector<uintptr_t> keys;
  keys.reserve(used_.size());
  for (uint32_t i : used_) {
    keys.push_back(cells_[i]);
    cells_[i] = 0;
  }
  used_.clear();
  size_t n = size_ == 0 ? 64 : size_ * 2;
  if (n > cells_.size()) cells_.assign(n, 0);
  size_ = n;
  mask_ = n - 1;
  shift_ = 64 - static_cast<unsigned>(__builtin_ctzll(n));
  // Linear probing: a taken cell sends the key to the next one, and the mask wraps the last index
  // round to 0. The loop ends because the doubled table has free cells.
  for (uintptr_t k : keys) {
    size_t i = home(k);
    while (cells_[i] != 0) i = (i + 1) & mask_;
    cells_[i] = k;
    used_.push_back(static_cast<uint32_t>(i));
  }
}

// Doubles the table and returns a map from old cell index to new, with kNone for cells that were
// free. If the name in cell 5 lands in cell 70, to[5] is 70. The first growth, from size 0,
// returns an empty map.
std::vector<uint32_t> NameTable::grow() {
  size_t old_size = size_;
  std::vector<Cell> names;
  names.reserve(used_.size());
  for (uint32_t i : used_) {
    names.push_back(cells_[i]);
    cells_[i].key = 0;
  }
  set_size(old_size == 0 ? 64 : old_size * 2);
  std::vector<uint32_t> to(old_size, kNone);
  for (size_t j = 0; j < names.size(); ++j) {
    size_t i = home(names[j].key);
    while (cells_[i].key != 0) i = (i + 1) & mask_;
    cells_[i] = names[j];
    // used_[j] still holds the old index here, and the next line overwrites it with the new one,
    // so the two lines cannot be swapped.
    to[used_[j]] = static_cast<uint32_t>(i);
    used_[j] = static_cast<uint32_t>(i);
  }
  return to;
}

// Entries refer to their name by cell index, and growing moves the cells, so the index in each
// value and type entry is rewritten. An empty map means the table had no cells before, hence
// nothing to rewrite.
void Resolver::grow_slots() {
  std::vector<uint32_t> to = slots_.grow();
  if (to.empty()) return;
  for (ValueEntry& e : values_) e.slot = to[e.slot];
  for (TypeEntry& e : types_) e.slot = to[e.slot];
}

// Pushes a binding for the current scope on the stack of values. The slot points at the innermost
// binding of the name, and each entry keeps the index of the one it shadows, so the bindings of
// one name form a chain from the inside out. A negative index ends the chain.
inline void Resolver::add_value_at(uint32_t slot, BindingKind kind) {
  uint32_t d = depth();
  int32_t top = slots_[slot].value;
  const uint8_t read = state_.lint_unread ? 0 : kLintRead;
  const uint8_t lint = read | (state_.declaring_const ? kLintConst : 0);
  // The innermost entry is at the current depth, so the name is already declared in this scope.
  // The entry is updated in place, which keeps one value entry per name and scope.
  if (top >= 0 && values_[top].depth == d) {
    // A second declaration in one scope, but the visit of a parameter that
    // its list recorded ahead.
    ValueEntry& e = values_[top];
    // For `function f(a, b = a)` record_params enters both names ahead, and the later visit of
    // each lands here: the flag is cleared and no duplicate is reported. With lint_unread set,
    // read is 0, so the second test fails and such a redeclaration does not set lint_may_find_.
    if ((e.lint & kLintRecorded) != 0)
      e.lint &= ~kLintRecorded;
    else if ((e.lint & read) != 0)
      lint_may_find_ = true;
    e.lint |= lint;
    // The later declaration decides the kind.
    e.kind = kind;
    return;
  }
  // A binding that shadows another: hoisting declares a scope's names before
  // it resolves any reference, so one declared later may have been taken for
  // the other by a reference before it. A function declared in a block
  // (outside a namespace, whose body is dropped or lowered): hygiene declares
  // it in the function's scope, where it may meet any name of the function.
  // (`var`s meet a binding between where their site is visited.)
  const Scope& s = scopes_[d];
  names_meet_ = names_meet_ || (top >= 0 && refs_ != s.refs_at_open) ||
                (kind == BindingKind::Function && !state_.in_namespace &&
                 (s.kind == ScopeKind::Block || s.catch_clause));
  // kLintRecorded is put on new entries only, and only while parameter names are being recorded,
  // so that the visit that follows can tell its own entry from a real duplicate.
  values_.push_back(ValueEntry{
      slot, d, kind, static_cast<uint8_t>(lint | (recording_params_ ? kLintRecorded : 0)), top});
  slots_[slot].value = static_cast<int32_t>(values_.size() - 1);
}

void Resolver::add_value(Atom name, BindingKind kind) {
  add_value_at(slot_of(name), kind);
}

// Type entries chain like values, but carry neither kind nor lint bits, so declaring a type again
// in the same scope changes nothing.
inline void Resolver::add_type_at(uint32_t slot) {
  uint32_t d = depth();
  int32_t top = slots_[slot].type;
  if (top >= 0 && types_[top].depth == d) return;
  types_.push_back(TypeEntry{slot, d, top});
  slots_[slot].type = static_cast<int32_t>(types_.size() - 1);
}

void Resolver::add_type(Atom name) {
  add_type_at(slot_of(name));
}

// Returns the innermost value binding whatever function it lies in, or null if there is none. The
// pointer goes into values_, so it must not be held across a declaration, which may move the
// storage.
const ValueEntry* Resolver::find_value(Atom name) const {
  uint32_t cell = slots_.find(name);
  if (cell == NameTable::kNone) return nullptr;
  int32_t top = slots_[cell].value;
  return top < 0 ? nullptr : &values_[top];
}

// ---- primitives

void Resolver::declare_binding(Ident& id, BindingKind kind) {
  // A context that is not empty means the identifier has been dealt with, for instance by the
  // hoisting prepass. The later visit of the declaration then changes nothing.
  if (!id.ctxt.is_empty()) return;
  if (state_.in_type_position)
    add_type(id.sym);
  else
    add_value(id.sym, kind);
  // The identifier carries the context of the scope it was declared in.
  id.ctxt = scope_ctxt(depth());
}

// An import may stand for a value, a type or both. Under TypeScript the name therefore goes into
// the type table too, even if its context is already set. `import { A }` adds a value and a type;
// `import type { A }` adds a type only.
void Resolver::declare_import(Ident& id) {
  bool declare = id.ctxt.is_empty();
  if (!declare && !typescript_) return;
  uint32_t slot = slot_of(id.sym);
  if (declare) {
    if (state_.in_type_position) {
      add_type_at(slot);
    } else {
      // Imported bindings cannot be assigned to, so they are entered with the same lint bit as a
      // `const`.
      ScopedAssign written(state_.declaring_const, true);
      add_value_at(slot, BindingKind::Lexical);
    }
    id.ctxt = scope_ctxt(depth());
  }
  // After `import type` the entry already exists at this depth, and add_type_at returns at once.
  if (typescript_) add_type_at(slot);
}

// Finds the innermost scope that binds the name and reports its depth. With stop_at_function,
// bindings outside the nearest function scope do not count: if that scope is at depth 3, a binding
// at depth 1 is hidden and one at depth 3 is found.
Found Resolver::lookup(Atom name, bool stop_at_function) {
  uint32_t cur = depth();
  // A function scope between the current scope and `d` hides `d` from a
  // lookup that stops at functions.
  auto hidden = [&](uint32_t d) { return stop_at_function && scopes_[cur].fn_depth > d; };
  // A name no scope declared has no slot: no value and no type.
  uint32_t cell = slots_.find(name);
  if (cell == NameTable::kNone) return Found{};
  const NameSlot& slot = slots_[cell];
  // In a type position the type table is asked first. When it has no entry, or one in a root
  // scope, the search goes on to the values, so that a type reference can name a class.
  if (typescript_ && state_.in_type_position) {
    int32_t t = slot.type;
    if (t >= 0) {
      uint32_t d = types_[t].depth;
      if (hidden(d)) return Found{};
      if (!is_root_scope(d)) return Found{Found::InScope, d};
    } else if (stop_at_function) {
      // The walk meets the outermost scope, a function scope, at the latest.
      return Found{};
    }
  }
  if (slot.value < 0) return Found{};
  const ValueEntry* v = &values_[slot.value];
  uint32_t d = v->depth;
  // A binding in a root scope is reported as not found, like a name that is not declared.
  if (hidden(d) || is_root_scope(d)) return Found{};
  // In a script, `var undefined` at the top level makes no new variable, because the global object
  // already has a fixed property of that name. References are therefore unresolved despite the
  // declaration. In a function (d > 0) or a module the declaration is real and is found.
  if (d == 0 && !state_.in_module && (name == kUndefined || name == kNaN || name == kInfinity)) {
    // The declaration keeps the context of scope 0 while its references get the unresolved one, so
    // one name now appears with two contexts.
    names_meet_ = true;
    return Found{Found::Unresolved, 0};
  }
  return Found{Found::InScope, d};
}

// Repeats the rule of lookup for the three global names, so that a reference that arrives here
// gets the same answer as one that found a top-level binding. The two conditions must stay in
// step.
SyntaxContext Resolver::root_reference_ctxt(Atom name) {
  if (is_root_scope(0)) return unresolved_ctxt_;
  if (!state_.in_module && (name == kUndefined || name == kNaN || name == kInfinity)) {
    names_meet_ = true;
    return unresolved_ctxt_;
  }
  return scope_ctxt(0);
}

// Fills in an empty context only, so a node marked before keeps what it has.
void Resolver::mark_scope_context(SyntaxContext& ctxt) {
  if (ctxt.is_empty()) ctxt = scope_ctxt(depth());
}

// Second chance for a name that was looked up as a value and came out unresolved. With `interface
// T {}` and `export { T }`, T has no value, so its context is emptied again and it is resolved in
// type position. Names that resolved the first time are left alone.
void Resolver::retry_as_type(Ident& id) {
  if (!typescript_ || id.ctxt.is_empty() || id.ctxt.outer() != unresolved_mark_) return;
  id.ctxt = SyntaxContext::empty();
  ScopedAssign g(state_);
  state_.in_type_position = true;
  resolve_ident(id);
}

// ---- lists

void Resolver::resolve_stmts(Vec<Stmt>& stmts, bool function_body) {
  // The whole list is hoisted before any statement is walked, so that in `f(); function f() {}`
  // the call finds the declaration that follows it.
  hoist_stmts(*this, stmts, function_body);
  for (Stmt& s : stmts) visit_mut_stmt(s);
}

void Resolver::resolve_module_items(Vec<ModuleItem>& items) {
  if (current().kind == ScopeKind::Function || state_.in_namespace)
    hoist_module_items(*this, items);
  for (ModuleItem& item : items) {
    if (item.is_stmt()) {
      visit_mut_stmt(item.as_stmt());
      continue;
    }
    ModuleDecl& m = item.as_module_decl();
    if (m.is_import())
      visit_mut_import_decl(m.as_import());
    else if (m.is_export_decl())
      deep([&] { resolve_decl(m.as_export_decl().decl); });
    else
      visit_mut_module_decl(m);
  }
}

void Resolver::visit_mut_stmts(Vec<Stmt>& n) {
  resolve_stmts(n);
}

void Resolver::visit_mut_module_items(Vec<ModuleItem>& n) {
  resolve_module_items(n);
}

// Sized from the text once, the name tables do not grow while the walk runs
// (about one name per 256 bytes of source in real code).
void Resolver::reserve_for(Span span) {
  // A source of 65536 bytes is expected to have 256 names, which gives a table of 512 cells. An
  // empty or reversed span counts as 0 names, which also keeps the unsigned subtraction from
  // wrapping.
  size_t names = span.hi.value > span.lo.value ? (span.hi.value - span.lo.value) / 256 : 0;
  slots_.reserve(names);
  // The live entries and scopes, whose stacks would otherwise grow by steps
  // in every file.
  values_.reserve(names + 16);
  types_.reserve(names / 2 + 16);
  scopes_.reserve(32);
}

void Resolver::visit_mut_module(Module& n) {
  TraceSpan span(TraceLevel::Trace, "quarn_ecma_transforms_base::resolver", "visit_mut_module");
  reserve_for(n.span);
  ScopedAssign g(state_);
  // Module code is strict without a directive.
  state_.strict = true;
  state_.in_module = true;
  resolve_module_items(n.body);
  // The aliases are compared only if nothing has set names_meet_ yet. During a run the flag goes
  // from false to true and not back, so the check could add nothing.
  if (!names_meet_ && !aliases_.empty()) names_meet_ = aliases_meet();
  // Records for this span whether the names stayed apart. A new rule that gives one name several
  // contexts in a risky place has to set names_meet_ before this line.
  GLOBALS.get().set_names_apart(n.span, !names_meet_);
}

void Resolver::visit_mut_script(Script& n) {
  TraceSpan span(TraceLevel::Trace, "quarn_ecma_transforms_base::resolver", "visit_mut_script");
  reserve_for(n.span);
  ScopedAssign g(state_);
  // A script is strict only by its directive; the emptiness test guards the access to the first
  // statement.
  state_.strict = !n.body.empty() && is_use_strict(n.body[0]);
  resolve_stmts(n.body, true);
  GLOBALS.get().set_names_apart(n.span, !names_meet_);
}

// ---- identifiers, expressions and patterns

void Resolver::visit_mut_ident(Ident& n) {
  resolve_ident(n);
}

void Resolver::visit_mut_pat(Pat& n) {
  if (n.is_ident()) {
    visit_mut_binding_ident(n.as_ident());
    return;
  }
  // Object patterns, mostly of plain names, without the generic walk.
  if (ObjectPat* o = n.get_object()) {
    deep([&] {
      for (ObjectPatProp& p : o->props) {
        if (AssignPatProp* a = p.get_assign()) {
          // `{ a = 1 }` binds the key itself. The name comes before its default, and the default
          // is an expression, resolved as references even while the pattern declares.
          visit_mut_binding_ident(a->key);
          visit_mut_opt_expr(a->value);
        } else {
          visit_mut_object_pat_prop(p);
        }
      }
      visit_mut_opt_ts_type_ann(o->type_ann);
    });
    return;
  }
  deep([&] {
    switch (n.kind()) {
      case Pat::Kind::Assign: {
        AssignPat& a = n.as_assign();
        visit_mut_pat(*a.left);
        walk_expr(*a.right);
        return;
      }
      case Pat::Kind::Rest: {
        RestPat& r = n.as_rest();
        visit_mut_pat(*r.arg);
        visit_mut_opt_ts_type_ann(r.type_ann);
        return;
      }
      case Pat::Kind::Array: {
        ArrayPat& a = n.as_array();
        // Holes, as in `[a, , b]`, are empty options.
        for (Option<Pat>& e : a.elems)
          if (e) visit_mut_pat(*e);
        visit_mut_opt_ts_type_ann(a.type_ann);
        return;
      }
      case Pat::Kind::Expr:
        // `[(a)] = o` assigns to `a`.
        if (state_.role == Role::Reference) note_write_to(*n.as_expr());
        visit_mut_children_with(n, *this);
        return;
      default:
        visit_mut_children_with(n, *this);
        return;
    }
  });
}

// Serves declarations and assignments alike. The role decides: as a binding the name is declared,
// as a reference it is looked up and noted as written.
void Resolver::visit_mut_binding_ident(BindingIdent& n) {
  visit_mut_opt_ts_type_ann(n.type_ann);
  resolve_ident(n.id);
  // A pattern that is not a declaration assigns.
  if (state_.role == Role::Reference) note_write(n.id);
}

// The commonest expressions without the generic walk: what it would visit
// of them is visited with the reference role in any case. Each kind is walked
// by a function of its own, so the dispatch keeps no frame and a walk saves
// only the registers its kind needs.
void Resolver::visit_mut_expr(Expr& n) {
  switch (n.kind()) {
    case Expr::Kind::Ident:
      return reference(n.as_ident());
    case Expr::Kind::Lit:
    case Expr::Kind::This:
      return;
    case Expr::Kind::Member:
      return walk_member(n.as_member());
    case Expr::Kind::Call:
      return walk_call(n.as_call());
    case Expr::Kind::Paren:
      return walk_inner(*n.as_paren().expr);
    case Expr::Kind::Unary:
      return walk_inner(*n.as_unary().arg);
    case Expr::Kind::Update:
      // `x++` writes and reads x, so the operand is noted as written and then walked as an
      // ordinary reference.
      note_write_to(*n.as_update().arg);
      return walk_inner(*n.as_update().arg);
    case Expr::Kind::Await:
      return walk_inner(*n.as_await().arg);
    case Expr::Kind::TsNonNull:
      return walk_inner(*n.as_ts_non_null().expr);
    case Expr::Kind::TsConstAssertion:
      return walk_inner(*n.as_ts_const_assertion().expr);
    case Expr::Kind::Bin:
      return walk_bin(n.as_bin());
    case Expr::Kind::Cond:
      return walk_cond(n.as_cond());
    case Expr::Kind::Seq:
      return walk_exprs(n.as_seq().exprs);
    case Expr::Kind::Tpl:
      return walk_exprs(n.as_tpl().exprs);
    case Expr::Kind::Array:
      return walk_array(n.as_array());
    case Expr::Kind::New:
      return walk_new(n.as_new());
    case Expr::Kind::TsAs:
    case Expr::Kind::TsSatisfies:
    case Expr::Kind::Arrow:
      return walk_typed_or_arrow(n);
    case Expr::Kind::JSXElement:
    case Expr::Kind::JSXFragment:
      // Under another role the element goes through walk_other, which switches to the reference
      // role before it walks.
      if (state_.role != Role::Reference) break;
      return walk_jsx(n);
    default:
      break;
  }
  return walk_other(n);
}

void Resolver::walk_member(MemberExpr& m) {
  deep([&] { resolve_member(m); });
}

void Resolver::walk_call(CallExpr& c) {
  // `super` and `import` callees hold nothing to resolve.
  deep([&] {
    if (c.callee.is_expr()) walk_expr(*c.callee.as_expr());
    for (ExprOrSpread& a : c.args) walk_expr(*a.expr);
    visit_mut_opt_ts_type_param_instantiation(c.type_args);
  });
}

void Resolver::walk_inner(Expr& e) {
  deep([&] { walk_expr(e); });
}

void Resolver::walk_bin(BinExpr& b) {
  deep([&] {
    walk_expr(*b.left);
    walk_expr(*b.right);
  });
}

void Resolver::walk_cond(CondExpr& c) {
  deep([&] {
    walk_expr(*c.test);
    walk_expr(*c.cons);
    walk_expr(*c.alt);
  });
}

void Resolver::walk_exprs(Vec<Box<Expr>>& exprs) {
  deep([&] {
    for (Box<Expr>& e : exprs) walk_expr(*e);
  });
}

void Resolver::walk_array(ArrayLit& a) {
  deep([&] {
    // Holes in `[a, , b]` have no expression.
    for (Option<ExprOrSpread>& e : a.elems)
      if (e) walk_expr(*e->expr);
  });
}

void Resolver::walk_new(NewExpr& c) {
  deep([&] {
    walk_expr(*c.callee);
    // `new C` without parentheses has no argument list at all.
    if (c.args)
      for (ExprOrSpread& a : *c.args) walk_expr(*a.expr);
    visit_mut_opt_ts_type_param_instantiation(c.type_args);
  });
}

void Resolver::walk_typed_or_arrow(Expr& n) {
  deep([&] {
    if (n.is_ts_as())
      visit_mut_ts_as_expr(n.as_ts_as());
    else if (n.is_ts_satisfies())
      visit_mut_ts_satisfies_expr(n.as_ts_satisfies());
    else
      // Its scope starts with the reference role.
      visit_mut_arrow_expr(n.as_arrow());
  });
}

void Resolver::walk_jsx(Expr& n) {
  deep([&] {
    if (n.is_jsx_element())
      resolve_jsx_element(*n.as_jsx_element());
    else
      resolve_jsx_children(n.as_jsx_fragment().children);
  });
}

void Resolver::walk_other(Expr& n) {
  // The common case skips saving and restoring the state.
  if (state_.role == Role::Reference) {
    deep([&] { resolve_other_expr(n); });
    return;
  }
  // Reached, for example, from the default in `function f(a = { b: c })`, where the parameters are
  // walked in the binding role. Without the switch, names inside the default could be taken for
  // declarations.
  ScopedAssign g(state_);
  state_.role = Role::Reference;
  deep([&] { resolve_other_expr(n); });
}

// The rest, with the reference role: assignments, objects, functions and
// optional chains directly, what they hold in the generic walk's order.
void Resolver::resolve_other_expr(Expr& n) {
  switch (n.kind()) {
    case Expr::Kind::Assign: {
      AssignExpr& a = n.as_assign();
      // `x = 1` goes through visit_mut_binding_ident, which notes the write because the role is
      // Reference. `a.b = 1` changes no variable, so only its parts are resolved. `(x) = 1` needs
      // the write noted here.
      if (a.left.is_simple()) {
        SimpleAssignTarget& t = a.left.as_simple();
        if (t.is_ident())
          visit_mut_binding_ident(t.as_ident());
        else if (t.is_member())
          resolve_member(t.as_member());
        else if (t.is_paren()) {
          note_write_to(*t.as_paren().expr);
          visit_mut_simple_assign_target(t);
        } else
          visit_mut_simple_assign_target(t);
      } else {
        visit_mut_assign_target(a.left);
      }
      walk_expr(*a.right);
      return;
    }
    case Expr::Kind::Object:
      visit_mut_object_lit(n.as_object());
      return;
    case Expr::Kind::Fn:
      resolve_fn_expr(n.as_fn());
      return;
    case Expr::Kind::OptChain: {
      OptChainBase& b = *n.as_opt_chain().base;
      if (b.is_member()) {
        resolve_member(b.as_member());
      } else {
        OptCall& c = b.as_call();
        walk_expr(*c.callee);
        for (ExprOrSpread& a : c.args) walk_expr(*a.expr);
        visit_mut_opt_ts_type_param_instantiation(c.type_args);
      }
      return;
    }
    default:
      visit_mut_children_with(n, *this);
      return;
  }
}

void Resolver::resolve_member(MemberExpr& m) {
  walk_expr(*m.obj);
  // In `a.b` the name b is a property, not a variable. Only the expression in `a[b]` is resolved.
  if (m.prop.is_computed()) walk_expr(*m.prop.as_computed().expr);
}

void Resolver::resolve_decl(Decl& d) {
  switch (d.kind()) {
    case Decl::Kind::Var:
      visit_mut_var_decl(*d.as_var());
      return;
    case Decl::Kind::Fn:
      visit_mut_fn_decl(d.as_fn());
      return;
    case Decl::Kind::Class:
      visit_mut_class_decl(d.as_class());
      return;
    default:
      visit_mut_children_with(d, *this);
      return;
  }
}

// The commonest statements directly, their parts in the generic walk's order.
void Resolver::visit_mut_stmt(Stmt& n) {
  switch (n.kind()) {
    case Stmt::Kind::Expr:
      walk_expr(*n.as_expr().expr);
      return;
    case Stmt::Kind::Return:
      // A bare `return` has no argument. The option holds a box, hence the two dereferences.
      if (n.as_return().arg) walk_expr(**n.as_return().arg);
      return;
    case Stmt::Kind::Throw:
      walk_expr(*n.as_throw().arg);
      return;
    case Stmt::Kind::Decl:
      deep([&] { resolve_decl(n.as_decl()); });
      return;
    case Stmt::Kind::If: {
      IfStmt& i = n.as_if();
      deep([&] {
        walk_expr(*i.test);
        visit_mut_stmt(*i.cons);
        if (i.alt) visit_mut_stmt(**i.alt);
      });
      return;
    }
    case Stmt::Kind::Block:
      deep([&] { visit_mut_block_stmt(n.as_block()); });
      return;
    case Stmt::Kind::Try: {
      TryStmt& t = *n.as_try();
      deep([&] {
        visit_mut_block_stmt(t.block);
        if (t.handler) visit_mut_catch_clause(*t.handler);
        if (t.finalizer) visit_mut_block_stmt(*t.finalizer);
      });
      return;
    }
    case Stmt::Kind::While: {
      WhileStmt& w = n.as_while();
      deep([&] {
        walk_expr(*w.test);
        visit_mut_stmt(*w.body);
      });
      return;
    }
    case Stmt::Kind::Empty:
    case Stmt::Kind::Debugger:
      return;
    default:
      visit_mut_children_with(n, *this);
      return;
  }
}

// Only a computed name holds an expression.
void Resolver::visit_mut_prop_name(PropName& n) {
  if (n.is_computed()) walk_expr(*n.as_computed().expr);
}

// Binds the shared JSX traversal to this resolver: element names, type arguments and embedded
// expressions each come back through a callback. The callbacks capture this, so the walk must not
// outlive the resolver.
auto Resolver::jsx_walk() {
  return JsxWalk{[this](JSXElementName& n) { resolve_jsx_element_name(n); },
                 [this](Option<Box<TsTypeParamInstantiation>>& t) {
                   visit_mut_opt_ts_type_param_instantiation(t);
                 },
                 [this](Expr& e) { walk_expr(e); }};
}

void Resolver::resolve_jsx_element(JSXElement& n) {
  jsx_walk().element(n);
}

void Resolver::resolve_jsx_children(Vec<JSXElementChild>& children) {
  jsx_walk().children(children);
}

void Resolver::resolve_jsx_element_name(JSXElementName& n) {
  if (n.is_ident())
    resolve_reference(n.as_ident());
  else
    visit_mut_jsx_element_name(n);
}

// `<this.X>`: `this` is no variable.
void Resolver::visit_mut_jsx_object(JSXObject& n) {
  if (n.is_ident() && n.as_ident().sym == "this") return;
  visit_mut_children_with(n, *this);
}

void Resolver::visit_mut_object_lit(ObjectLit& n) {
  // Costs no mark while nothing asks for its context, since scope contexts are made on demand.
  ScopeGuard scope(*this, ScopeKind::Block);
  for (PropOrSpread& p : n.props) {
    if (p.is_spread()) {
      walk_expr(*p.as_spread().expr);
      continue;
    }
    Prop& prop = *p.as_prop();
    if (prop.is_key_value()) {
      KeyValueProp& kv = prop.as_key_value();
      visit_mut_prop_name(kv.key);
      walk_expr(*kv.value);
    } else if (prop.is_shorthand()) {
      // `{ a }` reads the variable a, so here the identifier is resolved itself, unlike the key in
      // `{ a: 1 }`.
      resolve_ident(prop.as_shorthand());
    } else {
      visit_mut_prop(prop);
    }
  }
}

// ---- statements

void Resolver::visit_mut_block_stmt(BlockStmt& n) {
  ScopeGuard scope(*this, ScopeKind::Block);
  // The block node gets the context of the scope just opened, the same one its own lexical
  // declarations get.
  mark_scope_context(n.ctxt);
  resolve_stmts(n.stmts);
}

// Labels keep the empty context.
void Resolver::visit_mut_labeled_stmt(LabeledStmt& n) {
  visit_mut_stmt(*n.body);
}
// Left empty so that the default walk does not take the label in `break a` for a variable.
void Resolver::visit_mut_break_stmt(BreakStmt&) {}
void Resolver::visit_mut_continue_stmt(ContinueStmt&) {}

void Resolver::visit_mut_switch_stmt(SwitchStmt& n) {
  // Walked before the scope opens: in `switch (x) { case 0: let x; }` the discriminant means the
  // outer x.
  walk_expr(*n.discriminant);
  ScopeGuard scope(*this, ScopeKind::Block);
  // All cases share one scope, so the declarations of every case are entered before any of them is
  // walked.
  hoist_switch_cases(*this, n.cases);
  for (SwitchCase& c : n.cases) {
    for (Stmt& s : c.cons) visit_mut_stmt(s);
    visit_mut_opt_expr(c.test);
  }
}

void Resolver::visit_mut_catch_clause(CatchClause& n) {
  ScopeGuard scope(*this, ScopeKind::Function);
  // Lets add_value_at treat a function declared directly in the handler like one in a block,
  // although the scope is of the function kind.
  current().catch_clause = true;
  // Hygiene sees one scope where a pattern's defaults resolve before the body.
  names_meet_ = names_meet_ || (n.param && !n.param->is_ident());
  if (n.param) {
    state_.role = Role::Binding;
    visit_mut_pat(*n.param);
  }
  state_.role = Role::Reference;
  // The body takes the context of the clause's scope rather than opening another, so the parameter
  // and the body's declarations share one scope.
  mark_scope_context(n.body.ctxt);
  resolve_stmts(n.body.stmts);
}

// Gives the body a scope below that of the loop head, so `for (let i = 0;;) { let i; }` has two
// separate bindings. A block body is resolved directly in this scope; visit_mut_block_stmt would
// open one more.
void Resolver::resolve_loop_body(Stmt& body) {
  ScopeGuard scope(*this, ScopeKind::Block);
  if (body.is_block()) {
    BlockStmt& b = body.as_block();
    mark_scope_context(b.ctxt);
    resolve_stmts(b.stmts);
  } else {
    visit_mut_stmt(body);
  }
}

void Resolver::visit_mut_for_stmt(ForStmt& n) {
  ScopeGuard scope(*this, ScopeKind::Block);
  // Concerns declarations. An expression in this place, as in `for (x = 0;;)`, is still resolved
  // as a reference, because visit_mut_expr does not use the binding role.
  state_.role = Role::Binding;
  visit_mut_opt_var_decl_or_expr(n.init);
  state_.role = Role::Reference;
  visit_mut_opt_expr(n.test);
  visit_mut_opt_expr(n.update);
  resolve_loop_body(*n.body);
}

namespace {

// Resolves the head of for-in and for-of, in the loop's own scope. A pattern without a keyword, as
// in `for (x of xs)`, is visited without the binding role and so assigns to an existing variable.
template <class R, class Loop>
void resolve_for_head_loop(R& r, Loop& n) {
  if (n.left.is_var_decl()) {
    r.visit_mut_var_decl(*n.left.as_var_decl());
  } else if (n.left.is_using_decl()) {
    r.visit_mut_using_decl(*n.left.as_using_decl());
  } else {
    r.visit_mut_pat(*n.left.as_pat());
  }
  // Comes after the left side, so that in `for (let x of x)` the right-hand x is the loop's own,
  // still uninitialised, as ECMAScript has it.
  r.walk_expr(*n.right);
}

}  // namespace

void Resolver::visit_mut_for_in_stmt(ForInStmt& n) {
  ScopeGuard scope(*this, ScopeKind::Block);
  resolve_for_head_loop(*this, n);
  resolve_loop_body(*n.body);
}

void Resolver::visit_mut_for_of_stmt(ForOfStmt& n) {
  ScopeGuard scope(*this, ScopeKind::Block);
  resolve_for_head_loop(*this, n);
  resolve_loop_body(*n.body);
}

// ---- declarations

void Resolver::visit_mut_var_decl(VarDecl& n) {
  ScopedAssign g(state_);
  state_.declaring_kind = n.kind == VarDeclKind::Var ? BindingKind::Var : BindingKind::Lexical;
  state_.declaring_const = n.kind == VarDeclKind::Const;
  // A name that this visit declares from `declare let a` is entered without kLintRead, whereas one
  // from `declare const a` has both that bit and kLintConst.
  state_.lint_unread = n.declare && n.kind != VarDeclKind::Const;
  for (VarDeclarator& d : n.decls) {
    // The binding role covers the pattern only; the initialiser gets back the role that was in
    // force. Since the name comes first, `let a = a` reads the new a and not an outer one.
    Role role = state_.role;
    state_.role = Role::Binding;
    visit_mut_pat(d.name);
    state_.role = role;
    visit_mut_opt_expr(d.init);
  }
}

void Resolver::visit_mut_using_decl(UsingDecl& n) {
  ScopedAssign g(state_);
  // `using` is block scoped, so it has no Var case.
  state_.declaring_kind = BindingKind::Lexical;
  for (VarDeclarator& d : n.decls) {
    Role role = state_.role;
    state_.role = Role::Binding;
    visit_mut_pat(d.name);
    state_.role = role;
    visit_mut_opt_expr(d.init);
  }
}

void Resolver::visit_mut_fn_decl(FnDecl& n) {
  // The name was declared by the prepass of the enclosing list.
  visit_mut_decorators(n.function->decorators);
  // Opened after the decorators, which therefore do not see the function's parameters.
  ScopeGuard scope(*this, ScopeKind::Function);
  resolve_function(*n.function);
}

void Resolver::visit_mut_class_decl(ClassDecl& n) {
  {
    ScopedAssign unread(state_.lint_unread, n.declare);
    // Declared in the enclosing scope, before the class opens its own. If the prepass has declared
    // it, the call does nothing.
    declare_binding(n.ident, BindingKind::Lexical);
  }
  visit_mut_decorators(n.class_->decorators);
  ScopeGuard scope(*this, ScopeKind::Function);
  visit_mut_class(*n.class_);
}

// ---- functions

// A name not declared yet whose visit meets no reference (no default, no
// pattern, no type that is walked): declaring it as it is visited gives what
// recording the names first gives.
bool Resolver::plain_param(const Pat& p) const {
  if (!p.is_ident()) return false;
  const BindingIdent& b = p.as_ident();
  return b.id.ctxt.is_empty() && (!b.type_ann || !walk_types_);
}

// Enters all parameter names ahead of the walk if any parameter is not plain. In `function f(a =
// b, b) {}` the default must find the parameter b; declaring names one by one would bind it to a b
// outside. One such parameter is enough to record the whole list.
void Resolver::record_params(Vec<Param>& params) {
  bool plain = true;
  for (const Param& p : params) {
    if (!p.decorators.empty() || !plain_param(p.pat)) {
      plain = false;
      break;
    }
  }
  if (plain) return;
  // A rest parameter is in the same scope: a default before it reads it in
  // its dead zone, not a name outside.
  for (Param& p : params) record_param_names(p.pat);
}

void Resolver::resolve_fn_body(BlockStmt& body) {
  // The body has the context of the function's scope, shared with the parameters.
  mark_scope_context(body.ctxt);
  ScopedAssign g(state_);
  // A directive can switch strict mode on but not off, and the saved state ends its effect with
  // the body.
  if (!state_.strict && !body.stmts.empty() && is_use_strict(body.stmts[0])) state_.strict = true;
  resolve_stmts(body.stmts, true);
}

// The function's own scope is current.
void Resolver::resolve_function(Function& f) {
  mark_scope_context(f.ctxt);
  // Comes first because the types of the parameters and the return type may use the type
  // parameters.
  visit_mut_opt_ts_type_param_decl(f.type_params);
  ScopedAssign g(state_);
  state_.role = Role::Reference;
  visit_mut_decorators(f.decorators);
  record_params(f.params);
  state_.role = Role::Binding;
  for (Param& p : f.params) {
    visit_mut_decorators(p.decorators);
    visit_mut_pat(p.pat);
  }
  // Follows the parameters, which a return type such as `x is T` can name.
  visit_mut_opt_ts_type_ann(f.return_type);
  state_.role = Role::Reference;
  // Overload signatures and `declare function` have no body.
  if (f.body) resolve_fn_body(*f.body);
}

void Resolver::visit_mut_function(Function& n) {
  resolve_function(n);
}

void Resolver::resolve_fn_expr(FnExpr& n) {
  visit_mut_decorators(n.function->decorators);
  ScopeGuard outer(*this, ScopeKind::Function);
  if (n.ident) {
    // The name is visible inside the function only, in a scope of its own.
    declare_binding(*n.ident, BindingKind::Function);
    // With two scopes, the parameter in `(function f(f) {})` shadows the function's name instead
    // of being a second declaration in one scope.
    ScopeGuard inner(*this, ScopeKind::Function);
    resolve_function(*n.function);
  } else {
    resolve_function(*n.function);
  }
}

void Resolver::visit_mut_fn_expr(FnExpr& n) {
  resolve_fn_expr(n);
}

void Resolver::visit_mut_arrow_expr(ArrowExpr& n) {
  ScopeGuard scope(*this, ScopeKind::Function);
  visit_mut_opt_ts_type_param_decl(n.type_params);
  {
    ScopedAssign g(state_);
    state_.role = Role::Binding;
    bool plain = true;
    for (const Pat& p : n.params) {
      if (!plain_param(p)) {
        plain = false;
        break;
      }
    }
    // The same rule as in record_params, for a list of bare patterns: `(a = b, b) => a` needs b
    // entered before the default is walked.
    if (!plain) {
      for (Pat& p : n.params) record_param_names(p);
    }
    for (Pat& p : n.params) visit_mut_pat(p);
  }
  if (n.body->is_block_stmt())
    resolve_fn_body(n.body->as_block_stmt());
  else
    walk_expr(*n.body->as_expr());
  visit_mut_opt_ts_type_ann(n.return_type);
}

void Resolver::visit_mut_method_prop(MethodProp& n) {
  // A computed key is evaluated outside the method, so in `{ [a](a) {} }` the key must not see the
  // parameter.
  visit_mut_prop_name(n.key);
  ScopeGuard scope(*this, ScopeKind::Function);
  resolve_function(*n.function);
}

void Resolver::visit_mut_setter_prop(SetterProp& n) {
  visit_mut_prop_name(n.key);
  ScopeGuard scope(*this, ScopeKind::Function);
  state_.role = Role::Binding;
  visit_mut_opt_pat(n.this_param);
  visit_mut_pat(*n.param);
  state_.role = Role::Reference;
  visit_mut_opt_block_stmt(n.body);
}

// ---- classes

// The class's scope is current.
void Resolver::visit_mut_class(Class& n) {
  ScopedAssign g(state_);
  // All parts of a class are strict code, its heritage included. Methods and constructors inherit
  // this from the saved state.
  state_.strict = true;
  state_.role = Role::Reference;
  visit_mut_decorators(n.decorators);
  visit_mut_opt_expr(n.super_class);
  visit_mut_opt_ts_type_param_decl(n.type_params);
  visit_mut_opt_ts_type_param_instantiation(n.super_type_params);
  visit_mut_ts_expr_with_type_args_vec(n.implements);
  bool param_props = false;
  for (ClassMember& m : n.body) {
    switch (m.kind()) {
      case ClassMember::Kind::Constructor:
        deep([&] { visit_mut_constructor(m.as_constructor()); });
        param_props = param_props || has_param_prop(m.as_constructor());
        break;
      case ClassMember::Kind::Method:
        deep([&] { visit_mut_class_method(m.as_method()); });
        break;
      case ClassMember::Kind::ClassProp:
        deep([&] { visit_mut_class_prop(m.as_class_prop()); });
        break;
      default:
        visit_mut_class_member(m);
        break;
    }
  }
  // Asked once, after the members have been walked, and skipped when names_meet_ is already set.
  if (param_props && !names_meet_) names_meet_ = param_props_meet(n);
}

void Resolver::visit_mut_class_expr(ClassExpr& n) {
  // The class name is in scope from the heritage on: `class C extends (f =
  // () => C, B) {}` captures the class, and `class x extends x {}` reads it
  // before it is initialised.
  ScopeGuard scope(*this, ScopeKind::Function);
  if (n.ident) {
    state_.role = Role::Binding;
    // In the binding role this declares the name in the class's own scope, so it is not visible
    // around the expression, unlike the name of a class declaration.
    resolve_ident(*n.ident);
  }
  state_.role = Role::Reference;
  visit_mut_class(*n.class_);
}

namespace {

Vec<Decorator>& param_decorators(ParamOrTsParamProp& p) {
  return p.is_param() ? p.as_param().decorators : p.as_ts_param_prop().decorators;
}

}  // namespace

void Resolver::visit_mut_constructor(Constructor& n) {
  // Done before the scope opens, so a decorator does not see the constructor's parameters.
  for (ParamOrTsParamProp& p : n.params) visit_mut_decorators(param_decorators(p));
  ScopeGuard scope(*this, ScopeKind::Function);
  state_.role = Role::Binding;
  for (ParamOrTsParamProp& p : n.params) {
    // Ordinary parameters are recorded here without the shortcut for plain lists; the visit below
    // then clears their recorded flag.
    if (p.is_param()) record_param_names(p.as_param().pat);
  }
  // A parameter property's decorators, then its binding, whatever the
  // TypeScript flag: the default walks give that order.
  visit_mut_param_or_ts_param_props(n.params);
  state_.role = Role::Reference;
  if (n.body) {
    mark_scope_context(n.body->ctxt);
    // No directive is looked for, because visit_mut_class has already made the code strict.
    resolve_stmts(n.body->stmts, true);
  }
}

void Resolver::visit_mut_class_method(ClassMethod& n) {
  // The key and the parameters' decorators belong outside the method's scope, so they are resolved
  // before it opens.
  visit_mut_prop_name(n.key);
  for (Param& p : n.function->params) visit_mut_decorators(p.decorators);
  ScopeGuard scope(*this, ScopeKind::Function);
  resolve_function(*n.function);
}

// A private name is no variable and cannot be computed, so there is no key to walk.
void Resolver::visit_mut_private_method(PrivateMethod& n) {
  ScopeGuard scope(*this, ScopeKind::Function);
  resolve_function(*n.function);
}

void Resolver::visit_mut_class_prop(ClassProp& n) {
  visit_mut_decorators(n.decorators);
  visit_mut_prop_name(n.key);
  visit_mut_opt_expr(n.value);
  visit_mut_opt_ts_type_ann(n.type_ann);
}

void Resolver::visit_mut_private_prop(PrivateProp& n) {
  visit_mut_opt_expr(n.value);
  visit_mut_decorators(n.decorators);
  visit_mut_opt_ts_type_ann(n.type_ann);
}

void Resolver::visit_mut_auto_accessor(AutoAccessor& n) {
  // A public key may be computed; a private name holds nothing to resolve.
  if (n.key.is_public()) visit_mut_prop_name(n.key.as_public());
  visit_mut_opt_expr(n.value);
  visit_mut_decorators(n.decorators);
  visit_mut_opt_ts_type_ann(n.type_ann);
}

// ---- modules

void Resolver::visit_mut_import_decl(ImportDecl& n) {
  {
    // The prepass declared every local name; this finds them declared.
    ScopedAssign g(state_);
    state_.role = Role::Binding;
    // Sends the names of `import type` to the type table.
    state_.in_type_position = n.type_only;
    // Only local names are bindings here. In `import { a as b }` the a belongs to the other module
    // and is not touched.
    for (ImportSpecifier& s : n.specifiers) {
      if (s.is_named())
        resolve_ident(s.as_named().local);
      else if (s.is_default())
        resolve_ident(s.as_default().local);
      else
        resolve_ident(s.as_namespace().local);
    }
  }
  visit_mut_opt_object_lit(n.with);
}

void Resolver::visit_mut_named_export(NamedExport& n) {
  // In `export { a } from "m"` the names are those of the other module, so none is looked up here.
  if (n.src) return;
  {
    ScopedAssign g(state_);
    state_.role = Role::Reference;
    for (ExportSpecifier& s : n.specifiers) {
      if (s.is_named()) {
        ExportNamedSpecifier& named = s.as_named();
        if (named.orig.is_ident()) resolve_ident(named.orig.as_ident());
        if (named.exported && named.exported->is_ident()) resolve_ident(named.exported->as_ident());
        // `export { T }` may export a type. Only the original name is tried again, and only if it
        // came out unresolved as a value.
        if (named.orig.is_ident()) retry_as_type(named.orig.as_ident());
      } else if (s.is_default()) {
        resolve_ident(s.as_default().exported);
      } else if (s.as_namespace().name.is_ident()) {
        resolve_ident(s.as_namespace().name.as_ident());
      }
    }
  }
  visit_mut_opt_object_lit(n.with);
}

void Resolver::visit_mut_export_default_decl(ExportDefaultDecl& n) {
  if (n.decl.is_class()) {
    // No scope of its own: the prepass declared the name here.
    visit_mut_class(*n.decl.as_class().class_);
  } else if (n.decl.is_fn()) {
    FnExpr& f = n.decl.as_fn();
    if (f.ident) {
      // The prepass declared the name in the enclosing scope, so unlike in resolve_fn_expr no
      // extra scope is opened for it.
      ScopeGuard scope(*this, ScopeKind::Function);
      resolve_function(*f.function);
    } else {
      resolve_fn_expr(f);
    }
  } else {
    visit_mut_ts_interface_decl(*n.decl.as_ts_interface_decl());
  }
}

void Resolver::visit_mut_export_default_expr(ExportDefaultExpr& n) {
  walk_expr(*n.expr);
  // `export default T` may name an interface, which the walk above, looking for a value, does not
  // find.
  if (n.expr->is_ident()) retry_as_type(n.expr->as_ident());
}

}  // namespace resolver_detail
}  // namespace quarn::transforms
