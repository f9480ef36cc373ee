#include "quarn/common/hygiene.h"

#include <algorithm>

#include <absl/container/flat_hash_set.h>

#include "quarn/common/internal_error.h"

namespace quarn {

void scoped_slot_unset() {
  internal_error("cannot access a scoped thread local variable without calling `set` first");
}

namespace {

// Most files open a few dozen scopes; start past the first doublings.
constexpr size_t kFirstRoom = 64;
// Tables past this many entries are given back by a reset.
constexpr size_t kKeptRoom = size_t{1} << 14;

template <class T>
void empty_table(std::vector<T>& table) {
  if (table.capacity() > kKeptRoom) {
    std::vector<T>().swap(table);
    table.reserve(kFirstRoom);
  }
  table.clear();
}

}  // namespace

Globals::Globals() {
  contexts_.reserve(kFirstRoom);
  marks_.reserve(kFirstRoom);
  on_empty_.reserve(kFirstRoom);
  contexts_.push_back({Mark::root(), SyntaxContext::empty(), SyntaxContext::empty()});
  marks_.push_back(Mark::root());
}

void Globals::reset() {
  {
    std::lock_guard lock(contexts_lock_);
    empty_table(contexts_);
    empty_table(on_empty_);
    applied_.clear();
    contexts_.push_back({Mark::root(), SyntaxContext::empty(), SyntaxContext::empty()});
  }
  {
    std::lock_guard lock(marks_lock_);
    empty_table(marks_);
    marks_.push_back(Mark::root());
  }
  dummy_counter_.store(BytePos::kReservedStart, std::memory_order_relaxed);
  // What the resolver said of one call's program never speaks for the next.
  names_apart_ = false;
  names_apart_span_ = Span{};
}

Mark Globals::fresh_mark(Mark parent) {
  std::lock_guard lock(marks_lock_);
  marks_.push_back(parent);
  return Mark(static_cast<uint32_t>(marks_.size() - 1));
}

Mark Globals::mark_parent(Mark mark) const {
  std::lock_guard lock(marks_lock_);
  QUARN_ASSERT(mark.value < marks_.size());
  return marks_[mark.value];
}

bool Globals::is_descendant_of(Mark mark, Mark ancestor) const {
  std::lock_guard lock(marks_lock_);
  QUARN_ASSERT(mark.value < marks_.size());
  // A chain without a loop reaches the root within as many steps as there
  // are marks; parents may close a loop (see least_ancestor).
  size_t steps = marks_.size();
  while (mark != ancestor) {
    if (mark == Mark::root() || steps-- == 0) return false;
    mark = marks_[mark.value];
    QUARN_ASSERT(mark.value < marks_.size());
  }
  return true;
}

Mark Globals::least_ancestor(Mark a, Mark b) const {
  std::lock_guard lock(marks_lock_);
  QUARN_ASSERT(a.value < marks_.size() && b.value < marks_.size());
  absl::flat_hash_set<uint32_t> chain;
  // Parents may name marks created later, so a chain can loop; the step bound
  // keeps such a table from hanging the walk.
  size_t steps = marks_.size();
  while (a != Mark::root() && steps-- > 0) {
    chain.insert(a.value);
    a = marks_[a.value];
    QUARN_ASSERT(a.value < marks_.size());
  }
  steps = marks_.size();
  while (steps-- > 0) {
    if (chain.contains(b.value)) return b;
    if (b == Mark::root()) break;
    b = marks_[b.value];
    QUARN_ASSERT(b.value < marks_.size());
  }
  return Mark::root();
}

uint32_t Globals::context_count() const {
  std::lock_guard lock(contexts_lock_);
  return static_cast<uint32_t>(contexts_.size());
}

SyntaxContext Globals::apply_mark(SyntaxContext ctxt, Mark mark) {
  QUARN_ASSERT(mark != Mark::root());
  std::lock_guard lock(contexts_lock_);
  QUARN_ASSERT(ctxt.value < contexts_.size());
  SyntaxContext base = contexts_[ctxt.value].canonical;
  // A mark applied to the empty context (each new scope's) is found by
  // index; marks beyond the dense range share the map with the others.
  if (base.is_empty() && mark.value < kDenseMarks) {
    if (mark.value >= on_empty_.size()) grow_on_empty(mark.value);
    uint32_t& applied = on_empty_[mark.value];
    if (applied == 0) {
      applied = static_cast<uint32_t>(contexts_.size());
      contexts_.push_back({mark, base, SyntaxContext(applied)});
    }
    return SyntaxContext(applied);
  }
  uint64_t key = (uint64_t{base.value} << 32) | mark.value;
  auto [it, inserted] = applied_.try_emplace(key, static_cast<uint32_t>(contexts_.size()));
  if (inserted) contexts_.push_back({mark, base, SyntaxContext(it->second)});
  return SyntaxContext(it->second);
}

void Globals::grow_on_empty(uint32_t mark) {
  // Marks come one by one: grow by doubling, not by one slot per mark.
  on_empty_.resize(std::min<size_t>(std::max<size_t>(mark + 1, on_empty_.size() * 2), kDenseMarks),
                   0);
}

// apply_mark on the empty context, without its lookups: the mark is new, so
// its context is almost always new too.
SyntaxContext Globals::fresh_scope_context(Mark parent, Mark& mark) {
  mark = fresh_mark(parent);
  std::lock_guard lock(contexts_lock_);
  uint32_t next = static_cast<uint32_t>(contexts_.size());
  if (mark.value < kDenseMarks) [[likely]] {
    if (mark.value >= on_empty_.size()) grow_on_empty(mark.value);
    uint32_t& applied = on_empty_[mark.value];
    if (applied != 0) return SyntaxContext(applied);
    applied = next;
  } else {
    auto [it, inserted] = applied_.try_emplace(uint64_t{mark.value}, next);
    if (!inserted) return SyntaxContext(it->second);
  }
  contexts_.push_back({mark, SyntaxContext::empty(), SyntaxContext(next)});
  return SyntaxContext(next);
}

Mark Globals::remove_mark(SyntaxContext& ctxt) const {
  std::lock_guard lock(contexts_lock_);
  QUARN_ASSERT(ctxt.value < contexts_.size());
  const ContextData& data = contexts_[ctxt.value];
  ctxt = data.previous;
  return data.outer;
}

Mark Globals::outer(SyntaxContext ctxt) const {
  std::lock_guard lock(contexts_lock_);
  QUARN_ASSERT(ctxt.value < contexts_.size());
  return contexts_[ctxt.value].outer;
}

bool Globals::has_mark(SyntaxContext ctxt, Mark mark) const {
  while (!ctxt.is_empty()) {
    Mark removed = remove_mark(ctxt);
    if (removed == mark) return true;
    if (removed == Mark::root()) return false;
  }
  return false;
}

Span Globals::dummy_with_cmt() {
  uint32_t pos = dummy_counter_.fetch_add(1, std::memory_order_relaxed);
  // Past the last reserved position the counter would wrap into file positions.
  if (pos < BytePos::kReservedStart) [[unlikely]] {
    dummy_counter_.store(0, std::memory_order_relaxed);
    internal_error("too many comment-carrying dummy spans in one compilation");
  }
  return Span(BytePos(pos), BytePos(pos));
}

Mark Mark::fresh(Mark parent) {
  return GLOBALS.get().fresh_mark(parent);
}
Mark Mark::parent() const {
  return GLOBALS.get().mark_parent(*this);
}
bool Mark::is_descendant_of(Mark ancestor) const {
  return GLOBALS.get().is_descendant_of(*this, ancestor);
}
Mark Mark::least_ancestor(Mark a, Mark b) {
  return GLOBALS.get().least_ancestor(a, b);
}

SyntaxContext SyntaxContext::apply_mark(Mark m) const {
  return GLOBALS.get().apply_mark(*this, m);
}
Mark SyntaxContext::remove_mark() {
  return GLOBALS.get().remove_mark(*this);
}
Mark SyntaxContext::outer() const {
  return GLOBALS.get().outer(*this);
}
bool SyntaxContext::has_mark(Mark m) const {
  return GLOBALS.get().has_mark(*this, m);
}
bool SyntaxContext::eq_ignore_span(SyntaxContext other) const {
  return *this == other || IGNORE_CTXT_EQ_FLAG.is_set();
}

Span dummy_with_cmt() {
  return GLOBALS.get().dummy_with_cmt();
}

std::string to_debug_string(Mark m) {
  return "Mark(" + std::to_string(m.value) + ")";
}
std::string to_debug_string(SyntaxContext c) {
  return "#" + std::to_string(c.value);
}

}  // namespace quarn
