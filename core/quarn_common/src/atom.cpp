#include "quarn/common/atom.h"

#include <absl/container/flat_hash_set.h>

#include <array>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

namespace quarn {
namespace detail {
// The empty text hashes to 0, so this needs no dynamic initialisation.
constinit const AtomEntry kEmptyAtomEntry = {0, 0, {0}};
}  // namespace detail

namespace {

inline uint64_t load64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}

inline uint64_t mix(uint64_t a, uint64_t b) {
  __uint128_t r = static_cast<__uint128_t>(a) * b;
  return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
}

constexpr uint64_t kP0 = 0xa0761d6478bd642full;
constexpr uint64_t kP1 = 0xe7037ed1a0b428dbull;
constexpr uint64_t kP2 = 0x8ebc6af09c88c6e3ull;

using detail::AtomEntry;

struct EntryHash {
  using is_transparent = void;
  std::size_t operator()(const AtomEntry* e) const { return e->hash; }
  std::size_t operator()(std::string_view s) const { return atom_hash(s); }
};
struct EntryEq {
  using is_transparent = void;
  static std::string_view view(const AtomEntry* e) { return {e->text, e->len}; }
  static std::string_view view(std::string_view s) { return s; }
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
    auto it = set_.find(text);
    if (it != set_.end()) return *it;
    std::size_t bytes = offsetof(AtomEntry, text) + text.size() + 1;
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

// A direct-mapped per-thread cache in front of the shared table, so repeated
// identifiers on the lexer's hot path take no lock.
// Each slot keeps the hash beside the entry so a miss costs no pointer chase.
struct FrontCache {
  static constexpr std::size_t kSize = 4096;
  struct Slot {
    uint64_t hash = 0;
    const AtomEntry* entry = nullptr;
  };
  std::array<Slot, kSize> slots{};
};
thread_local FrontCache tls_front;

}  // namespace

uint64_t atom_hash(std::string_view text) {
  if (text.empty()) return 0;
  const char* p = text.data();
  std::size_t n = text.size();
  uint64_t seed = kP0 ^ (n * kP1);
  while (n >= 16) {
    seed = mix(load64(p) ^ kP1, load64(p + 8) ^ seed);
    p += 16;
    n -= 16;
  }
  uint64_t a = 0, b = 0;
  if (n >= 8) {
    a = load64(p);
    b = load64(p + n - 8);
  } else if (n > 0) {
    for (std::size_t i = 0; i < n; ++i)
      a |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
  }
  return mix(kP2 ^ text.size(), mix(a ^ kP1, b ^ seed));
}

Atom::Atom(std::string_view text) {
  if (text.empty()) {
    entry_ = &detail::kEmptyAtomEntry;
    return;
  }
  uint64_t h = atom_hash(text);
  auto& slot = tls_front.slots[h & (FrontCache::kSize - 1)];
  if (slot.hash == h && slot.entry && slot.entry->len == text.size() &&
      std::memcmp(slot.entry->text, text.data(), text.size()) == 0) {
    entry_ = slot.entry;
    return;
  }
  entry_ = shards()[(h >> 58) & (kShards - 1)].intern(text, h);
  slot = {h, entry_};
}

}  // namespace quarn
