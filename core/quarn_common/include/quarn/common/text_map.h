#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

namespace quarn {

// Insertion-ordered map from text: a repeated key keeps its first place and
// takes the later value.
template <class V>
struct TextMap {
  std::vector<std::pair<std::string, V>> entries;

  void set(std::string key, V value) {
    if (auto* e = find_entry(key)) {
      e->second = std::move(value);
      return;
    }
    entries.emplace_back(std::move(key), std::move(value));
  }
  const V* find(std::string_view key) const {
    auto* e = const_cast<TextMap*>(this)->find_entry(key);
    return e ? &e->second : nullptr;
  }

 private:
  // Small maps scan; large ones (`paths`, `global_defs`) keep a hash index of positions so that
  // reading stays linear in the number of keys. Entries are only appended.
  std::pair<std::string, V>* find_entry(std::string_view key) {
    if (entries.size() <= 16) {
      for (auto& e : entries)
        if (e.first == key) return &e;
      return nullptr;
    }
    if (index_.size() > entries.size()) index_.clear();
    for (size_t k = index_.size(); k < entries.size(); ++k) index_.emplace(entries[k].first, k);
    auto it = index_.find(absl::string_view(key.data(), key.size()));
    return it == index_.end() ? nullptr : &entries[it->second];
  }
  absl::flat_hash_map<std::string, size_t> index_;

 public:
  size_t size() const { return entries.size(); }
  bool empty() const { return entries.empty(); }
  void clear() {
    entries.clear();
    index_.clear();
  }
  bool operator==(const TextMap& o) const { return entries == o.entries; }
};

}  // namespace quarn
