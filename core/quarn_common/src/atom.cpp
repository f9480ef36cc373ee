#include "quarn/common/atom.h"

#include <absl/container/flat_hash_set.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace quarn {
namespace detail {
// The empty text hashes to 0, so this needs no dynamic initialisation.
constinit const AtomEntry kEmptyAtomEntry = {0, 0, 0, {0}};
}  // namespace detail

namespace {

using detail::AtomEntry;

// A text with its hash, looked up without hashing again.
struct Key {
  std::string_view text;
  uint64_t hash;
};

struct EntryHash {
  using is_transparent = void;
  std::size_t operator()(const AtomEntry* e) const { return e->hash; }
  std::size_t operator()(const Key& k) const { return k.hash; }
};
struct EntryEq {
  using is_transparent = void;
  static std::string_view view(const AtomEntry* e) { return {e->text, e->len}; }
  static std::string_view view(const Key& k) { return k.text; }
  template <class A, class B>
  bool operator()(const A& a, const B& b) const {
    return view(a) == view(b);
  }
};

// Entries are bump-allocated in chunks and never freed: atoms live for the
// process.
class Shard {
 public:
  const AtomEntry* intern(std::string_view text, uint64_t hash) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = set_.find(Key{text, hash});
    if (it != set_.end()) return *it;
    // The text area is a multiple of 8 bytes and at least 16, so that short
    // texts compare a word at a time.
    std::size_t bytes = offsetof(AtomEntry, text) + std::max<std::size_t>(text.size() + 1, 16);
    bytes = (bytes + 7) & ~std::size_t{7};
    if (bytes > remaining_) {
      std::size_t chunk = bytes > kChunk ? bytes : kChunk;
      chunks_.push_back(std::unique_ptr<char[]>(new char[chunk]));  // no zero fill
      cursor_ = chunks_.back().get();
      remaining_ = chunk;
    }
    auto* e = reinterpret_cast<AtomEntry*>(cursor_);
    cursor_ += bytes;
    remaining_ -= bytes;
    e->hash = hash;
    e->len = static_cast<uint32_t>(text.size());
    e->flags = std::memchr(text.data(), '\\', text.size()) ? detail::kAtomHasBackslash : 0;
    std::memcpy(e->text, text.data(), text.size());
    e->text[text.size()] = 0;
    set_.insert(e);
    return e;
  }

 private:
  static constexpr std::size_t kChunk = 64 * 1024;
  std::mutex mutex_;
  absl::flat_hash_set<const AtomEntry*, EntryHash, EntryEq> set_;
  std::vector<std::unique_ptr<char[]>> chunks_;
  char* cursor_ = nullptr;
  std::size_t remaining_ = 0;
};

constexpr std::size_t kShards = 64;

Shard* shards() {
  static Shard* s = new Shard[kShards];  // leaked on purpose: atoms outlive everything
  return s;
}

}  // namespace

namespace detail {

constinit thread_local AtomCacheSlot tls_atom_cache[kAtomCacheSize] = {};

const AtomEntry* intern_slow(std::string_view text, uint64_t h) {
  const AtomEntry* e = shards()[(h >> 58) & (kShards - 1)].intern(text, h);
  tls_atom_cache[h & (kAtomCacheSize - 1)] = {h, e};
  return e;
}

}  // namespace detail

Atom::Atom(std::string_view text, uint64_t h) {
  const std::size_t n = text.size();
  if (n == 0) {
    entry_ = &detail::kEmptyAtomEntry;
    return;
  }
  const detail::AtomCacheSlot& s = detail::tls_atom_cache[h & (detail::kAtomCacheSize - 1)];
  const AtomEntry* e = s.entry;
  if (s.hash == h && e && e->len == n && std::memcmp(e->text, text.data(), n) == 0) {
    entry_ = e;
    return;
  }
  entry_ = detail::intern_slow(text, h);
}

}  // namespace quarn
