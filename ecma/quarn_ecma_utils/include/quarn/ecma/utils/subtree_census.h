#pragma once
// What a finder found below each function, class and statement list it has
// read, kept for one run of a member. A member that asks its finder at every
// level of nesting (each statement, each list, each function) would read the
// subtree below again at every level: with the answers kept, each function
// is read once and the cost follows the size of the tree, not its depth times
// its size.
//
// The answers are those of the tree as the finder read it. A member may keep
// using them while its own rewrites only take its construct away (an answer
// "found" may then be stale, which costs a descent that finds nothing); a
// member that moves its construct into a function already read must not use
// them, or `forget` what it rewrote. Nodes live in the compilation's arena until it ends, so an
// address is never reused within a run; nodes built after the reading have no answer and are read
// when asked.

#include <absl/container/flat_hash_map.h>

namespace quarn::utils {

class SubtreeCensus {
 public:
  // Sets `found` to the answer for `node`, reading it with `read` (which sets
  // `found` for the subtree alone) the first time. A `found` already set
  // stays set and reads nothing.
  template <class Read>
  void read_once(const void* node, bool& found, Read&& read) {
    if (found) return;
    if (!answers_.empty()) {
      auto it = answers_.find(node);
      if (it != answers_.end()) {
        found = it->second;
        return;
      }
    }
    // Only what lies inside another node read is asked again from a level
    // below: the outermost nodes of a question are not kept, which spares
    // flat code the table.
    bool keep = depth_ > 0;
    ++depth_;
    read();
    --depth_;
    if (keep) answers_.emplace(node, found);
  }
  // The same through a census that may be absent (then `read` always runs).
  template <class Read>
  static void read(SubtreeCensus* census, const void* node, bool& found, Read&& read) {
    if (found) return;
    if (census)
      census->read_once(node, found, read);
    else
      read();
  }
  // Whether `node` was found without its construct when it was read, if an
  // answer is kept; reads nothing. A member whose rewrites never add its
  // construct where it was not passes such a node by.
  bool known_without(const void* node) const {
    if (answers_.empty()) return false;
    auto it = answers_.find(node);
    return it != answers_.end() && !it->second;
  }
  // Drops the answer for `node`: the next question reads it again.
  void forget(const void* node) { answers_.erase(node); }
  // Reads `node` again after a rewrite below it and keeps the answer. The
  // nodes below keep theirs, so a member that refreshes each function after
  // rewriting it reads each level once, where forgetting them would have the
  // questions from above read the whole subtree again at every level.
  template <class Read>
  void refresh(const void* node, bool& found, Read&& read) {
    found = false;
    ++depth_;
    read();
    --depth_;
    answers_.insert_or_assign(node, found);
  }

 private:
  absl::flat_hash_map<const void*, bool> answers_;
  int depth_ = 0;
};

// Whether the member of a chain that runs on this thread rewrote anything.
// A member that calls `note` at each rewrite lets the chain count what its
// output may add only when it wrote something: the members after it that need
// a construct the file never held are then left out. Outside a record `note`
// does nothing. The record is the thread's: a recording member must not split
// its rewrites over the pool.
class RewriteRecord {
 public:
  RewriteRecord() : outer_(current_) { current_ = &rewrote_; }
  ~RewriteRecord() { current_ = outer_; }
  RewriteRecord(const RewriteRecord&) = delete;
  RewriteRecord& operator=(const RewriteRecord&) = delete;

  static void note() {
    if (current_) *current_ = true;
  }
  bool rewrote() const { return rewrote_; }

 private:
  bool rewrote_ = false;
  bool* outer_;
  static inline thread_local bool* current_ = nullptr;
};

}  // namespace quarn::utils
