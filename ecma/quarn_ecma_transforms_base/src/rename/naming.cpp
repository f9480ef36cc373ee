// Normal and mangle-mode naming of a scope tree.

#include "rename/naming.h"

#include <bit>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

#include <absl/container/flat_hash_map.h>
#include <absl/container/inlined_vector.h>

#include "quarn/common/internal_error.h"
#include "quarn/ecma/ast/deep.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/utils/parallel.h"

namespace quarn::transforms {

Atom encode_base54_name(std::string_view alphabet, std::size_t& counter) {
  for (;;) {
    // Names of one length come in order of their last characters, the
    // first varying fastest: 54 one-character names, then 54 * 64 of two
    // characters ... Names that share their ends compress better.
    std::size_t n = counter++;
    std::size_t base = 54;
    while (n >= base) {
      n -= base;
      if (base > SIZE_MAX / 64) internal_error("base54 name counter out of range");
      base *= 64;
    }
    std::string name;
    name += alphabet[n % 54];
    n /= 54;
    for (std::size_t d = base / 54; d > 1; d /= 64) {
      name += alphabet[n % 64];
      n /= 64;
    }
    if (name.size() > 10) internal_error("base54 name counter out of range");
    if (ast::is_reserved_word(name) || ast::is_strict_reserved_word(name) ||
        ast::is_eval_or_arguments(name) || name == "await")
      continue;
    return Atom(name);
  }
}

namespace rename_detail {

namespace {

using Holders = absl::InlinedVector<uint32_t, 2>;

// Mangle mode's record of the keys that hold a name: those of the scope being
// named and the scopes around it. The first `clear` of them are known to be
// neither declared nor used in the subtree of `clear_scope`, so neither are
// they in the subtree of a scope inside it: a nest of scopes that all take
// one name asks each holder around once, not once per level.
struct NameHolding {
  Holders keys;
  uint32_t clear_scope = kNone;
  uint32_t clear = 0;
};
using GivenNames = absl::flat_hash_map<Atom, NameHolding>;

// Whether no key other than `key` among the holders of a candidate is
// declared or used in the subtree of `scope`. Scopes come in pre-order, so a
// holder whose last occurrence lies before `scope` can never refuse a name
// again: it leaves, which keeps common names cheap.
bool holders_allow(ScopeTree& tree, uint32_t scope, uint32_t key, NameHolding& holding) {
  Holders& holders = holding.keys;
  // A subtree of pre-order scopes is an interval, and intervals nest.
  std::size_t start = 0;
  if (holding.clear_scope != kNone && scope >= holding.clear_scope &&
      scope <= tree.scopes[holding.clear_scope].last)
    start = holding.clear;
  std::size_t clear = start;
  bool contiguous = true;
  bool allow = true;
  for (std::size_t i = start; i < holders.size();) {
    uint32_t other = holders[i];
    if (tree.keys[other].max_occ < scope) {
      holders[i] = holders.back();
      holders.pop_back();
      continue;
    }
    if (other == key) {
      contiguous = false;
    } else if (tree.used_in(other, scope)) {
      allow = false;
      break;
    } else if (contiguous) {
      clear = i + 1;
    }
    ++i;
  }
  holding.clear_scope = scope;
  holding.clear = static_cast<uint32_t>(clear);
  return allow;
}

Atom numbered_name(Atom sym, std::size_t& counter) {
  std::size_t n = counter++;
  if (n == 0) return sym;
  return Atom(sym.to_string() + std::to_string(n));
}

bool in_previous(const NamingInput& in, const ScopeTree& tree, uint32_t key) {
  return in.previous != nullptr && !in.previous->empty() &&
         in.previous->contains(tree.keys[key].id);
}

GivenNames base_layer(const NamingInput& in) {
  GivenNames base;
  if (in.holders)
    for (const auto& [key, name] : *in.holders) base[name].keys.push_back(key);
  return base;
}

const Atom kEval("eval");

// Normal mode's record of the keys that received each name: open addressing
// on the atom's handle, at most half full, each name's holders a list in one
// pool. Nothing in it needs destroying one by one, and a probe seldom
// leaves the first slot.
class NameHolders {
 public:
  explicit NameHolders(std::size_t names) {
    size_for(names);
    pool_.reserve(names);
  }

  // The slot of `name`; `fresh` tells whether it was just made, holding no key.
  uint32_t find_or_add(Atom name, bool& fresh) {
    uintptr_t bits = std::bit_cast<uintptr_t>(name);
    for (std::size_t i = slot_of(bits);; i = (i + 1) & mask_) {
      if (slots_[i].name == bits) {
        fresh = false;
        return static_cast<uint32_t>(i);
      }
      if (slots_[i].name != 0) continue;
      fresh = true;
      slots_[i].name = bits;
      if (2 * ++used_ <= slots_.size()) return static_cast<uint32_t>(i);
      grow();
      bool again;
      return find_or_add(name, again);
    }
  }

  void add(uint32_t slot, uint32_t key) {
    pool_.push_back({key, slots_[slot].head});
    slots_[slot].head = static_cast<uint32_t>(pool_.size());
  }

  // The slot of `name`, or kNone when it holds no record.
  uint32_t find(Atom name) const {
    uintptr_t bits = std::bit_cast<uintptr_t>(name);
    for (std::size_t i = slot_of(bits);; i = (i + 1) & mask_) {
      if (slots_[i].name == bits) return static_cast<uint32_t>(i);
      if (slots_[i].name == 0) return kNone;
    }
  }

  // The first scope at or after `scope` where a holder of the slot's name
  // occurs (kNone for none); holders that occur before `scope` only leave.
  uint32_t next_use(ScopeTree& tree, uint32_t scope, uint32_t slot) {
    uint32_t first = kNone;
    uint32_t* link = &slots_[slot].head;
    while (*link != 0) {
      Entry& e = pool_[*link - 1];
      if (tree.keys[e.key].max_occ < scope) {
        *link = e.next;
        continue;
      }
      first = std::min(first, tree.next_occurrence(e.key, scope));
      link = &e.next;
    }
    return first;
  }

  // Whether no holder of the slot's name other than `key` is declared or
  // used in the subtree of `scope`. Scopes come in pre-order, so a holder
  // whose last occurrence lies before `scope` can never refuse a name again:
  // it leaves the list.
  // The holders from the slot's `clear_head` on are known to be clear of the
  // subtree of `clear_scope`, so of every subtree inside it: a nest of scopes
  // that all take one name asks each holder around once, not once per level.
  bool allow(ScopeTree& tree, uint32_t scope, uint32_t key, uint32_t slot) {
    Slot& sl = slots_[slot];
    uint32_t stop = 0;
    if (sl.clear_head != 0 && scope >= sl.clear_scope && scope <= tree.scopes[sl.clear_scope].last)
      stop = sl.clear_head;
    bool met_key = false;
    uint32_t* link = &sl.head;
    while (*link != 0 && *link != stop) {
      Entry& e = pool_[*link - 1];
      if (tree.keys[e.key].max_occ < scope) {
        *link = e.next;
        continue;
      }
      if (e.key == key)
        met_key = true;
      else if (tree.used_in(e.key, scope))
        return false;
      link = &e.next;
    }
    // An entry taken out is never met again (the pool only grows), so a
    // mark left on one only makes a later walk go to the end.
    if (!met_key) {
      sl.clear_head = sl.head;
      sl.clear_scope = scope;
    }
    return true;
  }

 private:
  // All zero when empty. Lists link by pool index + 1, 0 ending them.
  struct Slot {
    uintptr_t name = 0;  // no atom's handle is null
    uint32_t head = 0;
    uint32_t clear_head = 0, clear_scope = 0;
  };
  struct Entry {
    uint32_t key, next;
  };

  std::size_t slot_of(uintptr_t bits) const {
    return static_cast<std::size_t>((bits * 0x9e3779b97f4a7c15ull) >> shift_);
  }

  void size_for(std::size_t names) {
    unsigned bits = 6;
    while ((std::size_t{1} << bits) < 2 * names) ++bits;
    slots_.assign(std::size_t{1} << bits, Slot{});
    mask_ = (std::size_t{1} << bits) - 1;
    shift_ = 64 - bits;
  }

  void grow() {
    std::vector<Slot> old = std::move(slots_);
    size_for(used_);
    for (const Slot& s : old) {
      if (s.name == 0) continue;
      std::size_t i = slot_of(s.name);
      while (slots_[i].name != 0) i = (i + 1) & mask_;
      slots_[i] = s;
    }
  }

  std::vector<Slot> slots_;
  std::vector<Entry> pool_;
  std::size_t mask_ = 0, used_ = 0;
  unsigned shift_ = 64;
};

// The numbered candidates of one name that many keys take in turn, each in
// a scope of its own (every level of a deep nesting declares one): a key is
// refused every candidate whose holders occur in its scope's subtree, and
// trying them one by one costs the depth again at each level. A tree over the
// numbers keeps, per candidate, the first scope at or after the one being
// named where one of its holders occurs, so the first candidate no holder
// uses within the subtree is found by descent. Scopes come in pre-order: a
// value left behind by the current scope is worked out again when met.
class NumberedCandidates {
 public:
  explicit NumberedCandidates(Atom sym) : sym_(sym) {}

  Atom sym() const { return sym_; }
  std::size_t size() const { return atoms_.size(); }
  Atom atom(std::size_t i) const { return atoms_[i]; }

  // Adds the next `count` numbers, each with its holders' first use from
  // `scope` on.
  void grow(std::size_t count, ScopeTree& tree, NameHolders& given, uint32_t scope) {
    std::size_t old = atoms_.size();
    std::size_t want = old + count;
    std::size_t cap = std::max<std::size_t>(cap_, 64);
    while (cap < want) cap *= 2;
    if (cap != cap_) {
      std::vector<uint32_t> leaves(cap, kNone);
      for (std::size_t i = 0; i < old; ++i) leaves[i] = lo_[cap_ + i];
      cap_ = cap;
      lo_.assign(2 * cap_, kNone);
      hi_.assign(2 * cap_, kNone);
      for (std::size_t i = 0; i < cap_; ++i) lo_[cap_ + i] = hi_[cap_ + i] = leaves[i];
      for (std::size_t n = cap_ - 1; n > 0; --n) pull(n);
    }
    for (std::size_t i = old; i < want; ++i) {
      std::size_t counter = i;
      atoms_.push_back(numbered_name(sym_, counter));
      uint32_t slot = given.find(atoms_.back());
      set(i, slot == kNone ? kNone : given.next_use(tree, scope, slot));
    }
  }

  // A new holder of candidate `i`, first used at `use`.
  void add_use(std::size_t i, uint32_t use) {
    if (use < lo_[cap_ + i]) set(i, use);
  }

  // The first candidate from `start` on that no holder uses within
  // [scope, last], or size() when none of those made so far is.
  std::size_t first_free(ScopeTree& tree, NameHolders& given, uint32_t scope, uint32_t last,
                         std::size_t start) {
    // Values behind the current scope are worked out anew.
    while (lo_[1] < scope) {
      std::size_t n = 1;
      while (n < cap_) n = lo_[2 * n] < scope ? 2 * n : 2 * n + 1;
      std::size_t i = n - cap_;
      uint32_t slot = given.find(atoms_[i]);
      set(i, slot == kNone ? kNone : given.next_use(tree, scope, slot));
    }
    std::size_t found = descend(1, 0, cap_, start, last);
    return std::min(found, atoms_.size());
  }

 private:
  void pull(std::size_t n) {
    lo_[n] = std::min(lo_[2 * n], lo_[2 * n + 1]);
    hi_[n] = std::max(hi_[2 * n], hi_[2 * n + 1]);
  }
  void set(std::size_t i, uint32_t v) {
    std::size_t n = cap_ + i;
    lo_[n] = hi_[n] = v;
    for (n /= 2; n > 0; n /= 2) pull(n);
  }
  // The first leaf in [begin, end) of node `n`, at or after `start`, whose
  // value lies past `last`; cap_ when there is none.
  std::size_t descend(std::size_t n, std::size_t begin, std::size_t end, std::size_t start,
                      uint32_t last) const {
    if (end <= start || hi_[n] <= last) return cap_;
    if (n >= cap_) return begin;
    std::size_t mid = begin + (end - begin) / 2;
    std::size_t left = descend(2 * n, begin, mid, start, last);
    return left != cap_ ? left : descend(2 * n + 1, mid, end, start, last);
  }

  Atom sym_;
  std::vector<Atom> atoms_;
  // Leaves at cap_ + i; inner nodes hold the least and the greatest below.
  std::vector<uint32_t> lo_, hi_;
  std::size_t cap_ = 0;
};

}  // namespace

KeyNames assign_normal_names(const NamingInput& in) {
  ScopeTree& tree = *in.tree;
  KeyNames names(tree.keys.size());
  NameHolders given((in.holders ? in.holders->size() : 0) + tree.pending_count());
  if (in.holders) {
    for (const auto& [key, name] : *in.holders) {
      bool fresh;
      given.add(given.find_or_add(name, fresh), key);
    }
  }
  const Atom eval = kEval;
  // Most units leave no name to avoid.
  const bool avoid_any = !in.avoid->empty();
  // Within one scope a candidate refused for one key is refused for every
  // later key of the same name (holders only grow, and all are used there),
  // so the next key of that name starts where the last one stopped. Only
  // keys that had to take a number are remembered: a key that kept its name
  // holds it, so the next of that name is refused it at once.
  absl::flat_hash_map<Atom, std::size_t> next_counter;
  // Names whose candidates went to a tree, and the trees each candidate
  // belongs to (`_a11` is a candidate of `_a` and of `_a1`): every new holder
  // of one is entered there.
  std::vector<NumberedCandidates> numbered;
  absl::flat_hash_map<Atom, uint32_t> numbered_of;
  absl::flat_hash_map<Atom, absl::InlinedVector<std::pair<uint32_t, uint32_t>, 1>> member_of;
  auto hold = [&](uint32_t slot, Atom name, uint32_t key, uint32_t s) {
    given.add(slot, key);
    if (member_of.empty()) return;
    auto it = member_of.find(name);
    if (it == member_of.end()) return;
    uint32_t use = tree.next_occurrence(key, s);
    for (auto [t, i] : it->second) numbered[t].add_use(i, use);
  };
  auto grow = [&](uint32_t t, std::size_t count, uint32_t s) {
    std::size_t old = numbered[t].size();
    numbered[t].grow(count, tree, given, s);
    for (std::size_t i = old; i < numbered[t].size(); ++i)
      member_of[numbered[t].atom(i)].emplace_back(t, static_cast<uint32_t>(i));
  };
  // The candidate the one-by-one loop would reach from `counter`.
  auto from_tree = [&](Atom sym, std::size_t& counter, uint32_t s, uint32_t key) {
    auto [it, inserted] = numbered_of.try_emplace(sym, static_cast<uint32_t>(numbered.size()));
    uint32_t t = it->second;
    if (inserted) numbered.emplace_back(sym);
    uint32_t last = tree.scopes[s].last;
    for (;;) {
      if (numbered[t].size() <= counter)
        grow(t, std::max(counter + 1 - numbered[t].size(), numbered[t].size()), s);
      std::size_t i = numbered[t].first_free(tree, given, s, last, counter);
      if (i == numbered[t].size()) {
        counter = i;
        continue;
      }
      counter = i + 1;
      Atom candidate = numbered[t].atom(i);
      if (avoid_any && in.avoid->contains(candidate)) continue;
      bool fresh;
      hold(given.find_or_add(candidate, fresh), candidate, key, s);
      return candidate;
    }
  };
  for (uint32_t s = 0; s < tree.scopes.size(); ++s) {
    std::span<const uint32_t> pending = tree.pending_of(s);
    tree.scopes[s].pending_end = tree.scopes[s].pending_begin;
    if (!next_counter.empty()) next_counter.clear();
    for (uint32_t key : pending) {
      Atom sym = tree.sym(key);
      if (!names[key].empty() || sym == eval || (s == 0 && in_previous(in, tree, key))) continue;
      std::size_t counter = 0;
      if (!next_counter.empty()) {
        auto it = next_counter.find(sym);
        if (it != next_counter.end()) counter = it->second;
      }
      Atom candidate;
      for (std::size_t refused = 0;; ++refused) {
        if (refused == in.linear_tries) {
          candidate = from_tree(sym, counter, s, key);
          break;
        }
        candidate = numbered_name(sym, counter);
        if (avoid_any && in.avoid->contains(candidate)) continue;
        // One probe finds or makes the candidate's holders.
        bool fresh;
        uint32_t slot = given.find_or_add(candidate, fresh);
        if (fresh || given.allow(tree, s, key, slot)) {
          hold(slot, candidate, key, s);
          break;
        }
      }
      if (counter > 1) next_counter.insert_or_assign(sym, counter);
      names[key] = candidate;
    }
  }
  return names;
}

namespace {

// The name of every counter value, remembered by one task.
class Base54 {
 public:
  explicit Base54(std::string_view alphabet) : alphabet_(alphabet) {}
  Atom next(std::size_t& counter) {
    if (counter < next_.size() && next_[counter] != 0) {
      std::size_t v = counter;
      counter = next_[v];
      return names_[v];
    }
    std::size_t v = counter;
    Atom name = encode_base54_name(alphabet_, counter);
    if (v >= next_.size()) {
      next_.resize(v + 1, 0);
      names_.resize(v + 1);
    }
    next_[v] = counter;
    names_[v] = name;
    return name;
  }

 private:
  std::string_view alphabet_;
  std::vector<std::size_t> next_;
  std::vector<Atom> names_;
};

using TaskMap = absl::flat_hash_map<uint32_t, Atom>;

// Adds the entries of `later` that `map` lacks. The smaller map is the one
// walked, so a deep chain of scopes merges in linear time.
void merge_first_wins(TaskMap& map, TaskMap& later) {
  if (later.size() > map.size()) {
    for (auto& [key, name] : map) later.insert_or_assign(key, name);
    map.swap(later);
  } else {
    for (auto& [key, name] : later) map.try_emplace(key, name);
  }
  later.clear();
}

// In mangle mode the names held in the enclosing scopes and the current
// one: a scope's names leave when the scope is done, so siblings never see
// each other's (the same as walking each scope's record up through its
// enclosing ones, without the walk).
using Active = GivenNames;

struct Mangler {
  ScopeTree& tree;
  const NamingInput& in;
  const MangleInput& mangle;
  Atom eval{"eval"};

  // `map` is the map being filled; `previous` holds keys named elsewhere
  // (the unit's earlier names at the root, the parent's map in a task).
  // Only the children of the first scope that fans out go to the pool;
  // deeper tasks run inline. Each section copies the names around for every
  // piece, which deeper sections paid for again and again (typescript.js
  // mangled in less than half the time with one level than with eight).
  static constexpr int kSpawnDepth = 1;

  void name_scope(uint32_t s, TaskMap& map, const TaskMap* previous, Active& active, bool parallel,
                  Base54& base54, int spawns) {
    std::span<const uint32_t> pending = tree.pending_of(s);
    tree.scopes[s].pending_end = tree.scopes[s].pending_begin;
    std::vector<std::pair<Atom, uint32_t>> recorded;
    std::size_t counter = 0;
    for (uint32_t key : pending) {
      const ast::Id& id = tree.keys[key].id;
      if (mangle.preserved->contains(id) || map.contains(key) || id.sym == eval) continue;
      if (previous ? previous->contains(key) : (s == 0 && in_previous(in, tree, key))) continue;
      Atom candidate;
      for (;;) {
        candidate = base54.next(counter);
        if (in.avoid->contains(candidate)) continue;
        auto [it, inserted] = active.try_emplace(candidate);
        if (inserted || holders_allow(tree, s, key, it->second)) {
          it->second.keys.push_back(key);
          break;
        }
      }
      recorded.emplace_back(candidate, key);
      map.emplace(key, candidate);
    }
    if (!parallel) {
      for (uint32_t child = tree.first_child(s); child != kNone;
           child = tree.next_sibling(s, child))
        ast::deep([&] { name_scope(child, map, nullptr, active, false, base54, spawns); });
    } else if (tree.first_child(s) != kNone) {
      absl::InlinedVector<uint32_t, 8> children;
      for (uint32_t child = tree.first_child(s); child != kNone;
           child = tree.next_sibling(s, child))
        children.push_back(child);
      // Each child subtree is named as a task: a map of its own, the
      // parent's map only read meanwhile, the first child in order winning a
      // key named twice. Tasks go to the pool near the root of a wide tree;
      // below, they run here one after the other, which names alike.
      std::vector<TaskMap> maps(children.size());
      if (children.size() > 1 && spawns < kSpawnDepth) {
        Active around;
        for (auto& [name, holders] : active) {
          NameHolding live;
          for (uint32_t key : holders.keys)
            if (tree.keys[key].max_occ > s) live.keys.push_back(key);
          if (!live.keys.empty()) around.emplace(name, std::move(live));
        }
        // One copy of the names around per piece of children, not per
        // child: a child takes its own names out of the copy again when it
        // ends, and the holders it drops have left every later scope too
        // (scopes come in pre-order), so the next child of the piece finds
        // the copy as the first one did.
        utils::detail::run_pieces(children.size(), utils::detail::piece_count(children.size()),
                                  [&](std::size_t, std::size_t begin, std::size_t end) {
                                    Active copy = around;
                                    for (std::size_t i = begin; i < end; ++i) {
                                      Base54 own(mangle.alphabet);
                                      name_scope(children[i], maps[i], &map, copy, true, own,
                                                 spawns + 1);
                                    }
                                  });
      } else {
        for (size_t i = 0; i < children.size(); ++i)
          ast::deep([&] { name_scope(children[i], maps[i], &map, active, true, base54, spawns); });
      }
      for (TaskMap& m : maps) merge_first_wins(map, m);
    }
    for (auto& [name, key] : recorded) {
      auto it = active.find(name);
      if (it == active.end()) continue;
      Holders& h = it->second.keys;
      for (size_t i = h.size(); i-- > 0;) {
        if (h[i] == key) {
          h.erase(h.begin() + static_cast<std::ptrdiff_t>(i));
          // The ones after it move up one place.
          if (i < it->second.clear) --it->second.clear;
          break;
        }
      }
    }
  }
};

}  // namespace

KeyNames assign_mangled_names(const NamingInput& in, const MangleInput& mangle) {
  ScopeTree& tree = *in.tree;
  // Nearly every key meets a rival for the short names, and the tasks only
  // read the tree.
  if (!tree.occurrences_built) tree.build_occurrences();
  Active active = base_layer(in);
  TaskMap map;
  Base54 base54(mangle.alphabet);
  Mangler m{tree, in, mangle};
  m.name_scope(0, map, nullptr, active, mangle.parallel, base54, 0);
  KeyNames names(tree.keys.size());
  for (auto& [key, name] : map) names[key] = name;
  return names;
}

}  // namespace rename_detail
}  // namespace quarn::transforms
