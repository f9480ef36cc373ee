#pragma once
// Per-compilation hygiene tables: marks (one per transformation step that needs
// fresh names) and syntax contexts (chains of applied marks), reached through
// the scoped thread-local slot GLOBALS. The two tables have separate locks that
// are never held together; the dummy-span counter is a lock-free atomic.

#include <sched.h>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/pos.h"
#include "quarn/common/scoped_slot.h"
#include "quarn/common/syntax_context.h"

namespace quarn {

// A lock for the tables' short sections: uncontended (one compilation's
// thread, mostly) it costs one exchange, without a call into the C library.
class TableLock {
 public:
  void lock() {
    while (locked_.exchange(true, std::memory_order_acquire)) {
      while (locked_.load(std::memory_order_relaxed)) sched_yield();
    }
  }
  void unlock() { locked_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> locked_{false};
};

class Globals {
 public:
  Globals();
  Globals(const Globals&) = delete;
  Globals& operator=(const Globals&) = delete;

  // Back to what a fresh record holds, keeping the room of tables that stayed
  // small (a record per call was three allocations and their frees).
  void reset();

  Mark fresh_mark(Mark parent);
  Mark mark_parent(Mark mark) const;
  bool is_descendant_of(Mark mark, Mark ancestor) const;
  Mark least_ancestor(Mark a, Mark b) const;

  SyntaxContext apply_mark(SyntaxContext ctxt, Mark mark);
  // A fresh mark under `parent` and the empty context with it applied: what
  // each new scope asks for, in one step.
  SyntaxContext fresh_scope_context(Mark parent, Mark& mark);
  // Replaces `ctxt` by the context the outer mark was applied to; returns that mark.
  Mark remove_mark(SyntaxContext& ctxt) const;
  Mark outer(SyntaxContext ctxt) const;
  bool has_mark(SyntaxContext ctxt, Mark mark) const;
  // How many contexts the table holds: every context value lies below.
  uint32_t context_count() const;

  Span dummy_with_cmt();

  // The resolver's word on the program it resolved last, the one at `span`:
  // no binding shadows another where the two may meet, no catch pattern reads
  // names before its body declares them, nothing is named `eval` and every
  // reference was resolved here. In a module (a script may hold `with`, not
  // looked for) hygiene then has nothing to rename. Hygiene takes it once;
  // any other span is no.
  void set_names_apart(Span span, bool apart) {
    names_apart_span_ = span;
    names_apart_ = apart && !span.is_dummy();
  }
  bool take_names_apart(Span span) {
    bool apart = names_apart_ && names_apart_span_ == span;
    names_apart_ = false;
    return apart;
  }

 private:
  struct ContextData {
    Mark outer;
    SyntaxContext previous;
    SyntaxContext canonical;
  };

  mutable TableLock contexts_lock_;
  std::vector<ContextData> contexts_;
  absl::flat_hash_map<uint64_t, uint32_t> applied_;  // (context << 32 | mark) -> context
  static constexpr uint32_t kDenseMarks = 1u << 22;
  std::vector<uint32_t> on_empty_;  // mark -> the empty context with it applied, or 0
  void grow_on_empty(uint32_t mark);

  mutable TableLock marks_lock_;
  std::vector<Mark> marks_;  // entry k is the parent of mark k

  std::atomic<uint32_t> dummy_counter_{BytePos::kReservedStart};

  Span names_apart_span_;
  bool names_apart_ = false;
};

struct GlobalsSlotTag {};
struct IgnoreCtxtEqTag {};
struct IgnoreCtxtEq {};

inline constexpr ScopedSlot<Globals, GlobalsSlotTag> GLOBALS{};
// Set around comparisons that must treat all syntax contexts as equal.
inline constexpr ScopedSlot<const IgnoreCtxtEq, IgnoreCtxtEqTag> IGNORE_CTXT_EQ_FLAG{};
inline constexpr IgnoreCtxtEq kIgnoreCtxtEq{};

// A dummy span with its own reserved position, so comments can be attached to
// a generated node.
Span dummy_with_cmt();

// "Mark(3)" and "#3".
std::string to_debug_string(Mark mark);
std::string to_debug_string(SyntaxContext ctxt);

}  // namespace quarn
