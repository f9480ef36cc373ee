// Normal and mangle-mode naming of a scope tree.

#include "rename/naming.h"

#include <string>
#include <utility>

#include <absl/container/flat_hash_map.h>
#include <absl/container/inlined_vector.h>

#include "quarn/ecma/ast/node_ops.h"
#include "rename/parallel.h"

namespace quarn::transforms {

Atom encode_base54_name(std::string_view alphabet, std::size_t& counter) {
  for (;;) {
    std::size_t v = counter++;
    std::string name;
    name += alphabet[v % 54];
    v /= 54;
    while (v > 0) {
      --v;
      name += alphabet[v % 64];
      v /= 64;
    }
    if (ast::is_reserved_word(name) || ast::is_strict_reserved_word(name) ||
        ast::is_eval_or_arguments(name) || name == "await")
      continue;
    return Atom(name);
  }
}

namespace rename_detail {

namespace {

using Holders = absl::InlinedVector<uint32_t, 2>;

// The keys that received each name: for the whole unit (normal mode) or for
// one scope, linked to the layer of the enclosing scope (mangle mode).
struct GivenNames {
  absl::flat_hash_map<Atom, Holders> holders;
  const GivenNames* parent = nullptr;

  void record(Atom name, uint32_t key) { holders[name].push_back(key); }
};

// Whether no key other than `key` holding `candidate` in `layer` or an
// enclosing layer is declared or used in the subtree of `scope`.
bool name_is_free(const ScopeTree& tree, uint32_t scope, uint32_t key, Atom candidate,
                  const GivenNames* layer) {
  for (; layer != nullptr; layer = layer->parent) {
    auto it = layer->holders.find(candidate);
    if (it == layer->holders.end()) continue;
    for (uint32_t other : it->second)
      if (other != key && tree.used_in(other, scope)) return false;
  }
  return true;
}

// The same for the one record of normal mode. Scopes are named in pre-order,
// so a holder whose last occurrence lies before `scope` can never refuse a
// name again: it leaves the list, which keeps common names cheap.
bool name_is_free_pruning(const ScopeTree& tree, uint32_t scope, uint32_t key, Atom candidate,
                          GivenNames& given) {
  auto it = given.holders.find(candidate);
  if (it == given.holders.end()) return true;
  Holders& holders = it->second;
  for (size_t i = 0; i < holders.size();) {
    uint32_t other = holders[i];
    if (tree.keys[other].max_occ < scope) {
      holders[i] = holders.back();
      holders.pop_back();
      continue;
    }
    if (other != key && tree.used_in(other, scope)) return false;
    ++i;
  }
  return true;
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
    for (const auto& [key, name] : *in.holders) base.record(name, key);
  return base;
}

}  // namespace

KeyNames assign_normal_names(const NamingInput& in) {
  ScopeTree& tree = *in.tree;
  KeyNames names(tree.keys.size());
  GivenNames given = base_layer(in);
  const Atom eval("eval");
  // Within one scope a candidate refused for one key is refused for every
  // later key of the same name (holders only grow, and all are used there),
  // so the next key of that name starts where the last one stopped.
  absl::flat_hash_map<Atom, std::size_t> next_counter;
  for (uint32_t s = 0; s < tree.scopes.size(); ++s) {
    std::vector<uint32_t> pending = std::move(tree.scopes[s].pending_decls);
    tree.scopes[s].pending_decls.clear();
    next_counter.clear();
    for (uint32_t key : pending) {
      Atom sym = tree.sym(key);
      if (!names[key].empty() || sym == eval || (s == 0 && in_previous(in, tree, key))) continue;
      std::size_t& counter = next_counter[sym];
      Atom candidate;
      do {
        candidate = numbered_name(sym, counter);
      } while (in.avoid->contains(candidate) ||
               !name_is_free_pruning(tree, s, key, candidate, given));
      given.record(candidate, key);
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

struct Mangler {
  ScopeTree& tree;
  const NamingInput& in;
  const MangleInput& mangle;
  Atom eval{"eval"};

  // `map` is the map being filled; `previous` holds keys named elsewhere
  // (the unit's earlier names at the root, the parent's map in a task).
  void name_scope(uint32_t s, TaskMap& map, const TaskMap* previous, const GivenNames& enclosing,
                  bool parallel, Base54& base54) {
    std::vector<uint32_t> pending = std::move(tree.scopes[s].pending_decls);
    tree.scopes[s].pending_decls.clear();
    GivenNames layer;
    layer.parent = &enclosing;
    std::size_t counter = 0;
    for (uint32_t key : pending) {
      const ast::Id& id = tree.keys[key].id;
      if (mangle.preserved->contains(id) || map.contains(key) || id.sym == eval) continue;
      if (previous ? previous->contains(key) : (s == 0 && in_previous(in, tree, key))) continue;
      Atom candidate;
      do {
        candidate = base54.next(counter);
      } while (in.avoid->contains(candidate) || !name_is_free(tree, s, key, candidate, &layer));
      layer.record(candidate, key);
      map.emplace(key, candidate);
    }
    const std::vector<uint32_t>& children = tree.scopes[s].children;
    if (!parallel) {
      for (uint32_t child : children) name_scope(child, map, nullptr, layer, false, base54);
      return;
    }
    // Each child subtree is one task with a map of its own; the parent's map
    // is only read meanwhile. The first child in order wins a key named twice.
    std::vector<TaskMap> maps(children.size());
    for_each_index_par(children.size(), [&](std::size_t i) {
      Base54 own(mangle.alphabet);
      name_scope(children[i], maps[i], &map, layer, true, own);
    });
    for (TaskMap& m : maps)
      for (auto& [key, name] : m) map.try_emplace(key, name);
  }
};

}  // namespace

KeyNames assign_mangled_names(const NamingInput& in, const MangleInput& mangle) {
  ScopeTree& tree = *in.tree;
  GivenNames base = base_layer(in);
  TaskMap map;
  Base54 base54(mangle.alphabet);
  Mangler m{tree, in, mangle};
  m.name_scope(0, map, nullptr, base, mangle.parallel, base54);
  KeyNames names(tree.keys.size());
  for (auto& [key, name] : map) names[key] = name;
  return names;
}

}  // namespace rename_detail
}  // namespace quarn::transforms
