#include "quarn/common/atom.h"
#include "quarn/common/lasting_atoms.h"

#include <absl/container/flat_hash_set.h>
#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <utility>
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

using EntrySet = absl::flat_hash_set<const AtomEntry*, EntryHash, EntryEq>;

// Entries bump-allocated in chunks, freed all at once with the store (but
// for the chunks of entries it was asked to keep).
class EntryStore {
 public:
  explicit EntryStore(std::size_t first_chunk) : next_chunk_(first_chunk) {}
  EntryStore(const EntryStore&) = delete;
  EntryStore& operator=(const EntryStore&) = delete;

  ~EntryStore() {
    for (Chunk& c : chunks_)
      if (c.kept) static_cast<void>(c.bytes.release());  // its entries live for the process
  }

  // The chunk holding `e` outlives the store.
  void keep(const AtomEntry* e) {
    const char* p = reinterpret_cast<const char*>(e);
    for (Chunk& c : chunks_)
      if (p >= c.bytes.get() && p < c.bytes.get() + c.size) c.kept = true;
  }

  AtomEntry* make(std::string_view text, uint64_t hash, uint32_t flags) {
    // The text area is a multiple of 8 bytes and at least 16, so that short
    // texts compare a word at a time.
    std::size_t bytes = offsetof(AtomEntry, text) + std::max<std::size_t>(text.size() + 1, 16);
    bytes = (bytes + 7) & ~std::size_t{7};
    if (bytes > remaining_) {
      std::size_t chunk = std::max(bytes, next_chunk_);
      next_chunk_ = std::min<std::size_t>(next_chunk_ * 2, kMaxChunk);
      chunks_.push_back({std::unique_ptr<char[]>(new char[chunk]), chunk});  // no zero fill
      cursor_ = chunks_.back().bytes.get();
      remaining_ = chunk;
    }
    auto* e = reinterpret_cast<AtomEntry*>(cursor_);
    cursor_ += bytes;
    remaining_ -= bytes;
    e->hash = hash;
    e->len = static_cast<uint32_t>(text.size());
    e->flags =
        flags | (std::memchr(text.data(), '\\', text.size()) ? detail::kAtomHasBackslash : 0);
    std::memcpy(e->text, text.data(), text.size());
    e->text[text.size()] = 0;
    return e;
  }

 private:
  static constexpr std::size_t kMaxChunk = 64 * 1024;
  struct Chunk {
    std::unique_ptr<char[]> bytes;
    std::size_t size = 0;
    bool kept = false;
  };
  std::vector<Chunk> chunks_;
  char* cursor_ = nullptr;
  std::size_t remaining_ = 0;
  std::size_t next_chunk_;
};

// The process-wide table: entries are never freed.
class Shard {
 public:
  const AtomEntry* intern(std::string_view text, uint64_t hash) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = set_.find(Key{text, hash});
    if (it != set_.end()) return *it;
    AtomEntry* e = store_.make(text, hash, 0);
    set_.insert(e);
    return e;
  }

  std::size_t size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return set_.size();
  }

  const AtomEntry* find(std::string_view text, uint64_t hash) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = set_.find(Key{text, hash});
    return it == set_.end() ? nullptr : *it;
  }

  // Makes `e` the table's entry of its text, unless the table has one.
  const AtomEntry* adopt(const AtomEntry* e) {
    std::lock_guard<std::mutex> lock(mutex_);
    return *set_.insert(e).first;
  }

 private:
  std::mutex mutex_;
  EntrySet set_;
  EntryStore store_{64 * 1024};
};

constexpr std::size_t kShards = 64;

Shard* shards() {
  static Shard* s = new Shard[kShards];  // leaked on purpose: atoms outlive everything
  return s;
}

Shard& shard_of(uint64_t h) {
  return shards()[(h >> 58) & (kShards - 1)];
}

std::atomic<std::size_t> live_in_sessions{0};

QUARN_HOT_TLS thread_local AtomSession* tls_session = nullptr;
// How many LastingAtoms live on this thread.
QUARN_HOT_TLS thread_local int tls_lasting = 0;
// The cache sets (their first slots) this thread filled with session
// entries, cleared when it leaves the session (the entries die with it, the
// cache outlives it). An entry only moves within its set.
QUARN_HOT_TLS thread_local std::vector<uint32_t> tls_session_slots;
// How many atoms the last session made on this thread had: the next one
// starts with room for as many.
thread_local std::size_t tls_session_hint = 0;
constexpr std::size_t kLargestSessionHint = 16384;
// The front cache's sets in use inside a session: at least these many, and
// one per so many bytes of the inputs read.
constexpr std::size_t kFewestSessionSets = 1024;
constexpr std::size_t kBytesPerSet = 32;
// About how many bytes of input make one new atom in a compilation (more in
// big files, fewer in small ones).
constexpr std::size_t kBytesPerAtom = 48;

void drop_cached(std::size_t from) {
  for (std::size_t i = from; i < tls_session_slots.size(); ++i) {
    detail::AtomCacheSlot* set = detail::tls_atom_cache + tls_session_slots[i];
    for (int way = 0; way < 2; ++way)
      if (set[way].entry != nullptr && (set[way].entry->flags & detail::kAtomInSession))
        set[way] = {0, nullptr};
  }
}

}  // namespace

struct AtomSession::Impl {
  std::mutex mutex;
  EntrySet set;
  EntryStore store{4 * 1024};

  const AtomEntry* intern(std::string_view text, uint64_t hash) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = set.find(Key{text, hash});
    if (it != set.end()) return *it;
    if (const AtomEntry* e = shard_of(hash).find(text, hash)) return e;
    AtomEntry* e = store.make(text, hash, detail::kAtomInSession);
    set.insert(e);
    live_in_sessions.fetch_add(1, std::memory_order_relaxed);
    return e;
  }

  // Room for `n` more atoms, when the table would otherwise grow on the way:
  // each growth rehashes, a pointer chase per entry.
  void expect(std::size_t n) {
    std::lock_guard<std::mutex> lock(mutex);
    std::size_t want = set.size() + n;
    if (want > set.capacity() - set.capacity() / 8) set.reserve(want);
  }

  // An atom of the process table; the session's own atom of the text, if it
  // has one, moves there.
  const AtomEntry* intern_lasting(std::string_view text, uint64_t hash) {
    std::lock_guard<std::mutex> lock(mutex);
    auto it = set.find(Key{text, hash});
    if (it == set.end()) return shard_of(hash).intern(text, hash);
    // It keeps its in-session flag: front caches then only drop it early.
    const AtomEntry* e = *it;
    const AtomEntry* kept = shard_of(hash).adopt(e);
    if (kept == e) {
      set.erase(it);
      store.keep(e);
      live_in_sessions.fetch_sub(1, std::memory_order_relaxed);
    }
    return kept;
  }
};

AtomSession::AtomSession() : impl_(new Impl) {
  // Growing from empty would rehash, a pointer chase per entry, several times.
  if (tls_session_hint != 0) impl_->set.reserve(tls_session_hint);
}

AtomSession::~AtomSession() {
  std::size_t n = impl_->set.size();
  live_in_sessions.fetch_sub(n, std::memory_order_relaxed);
  tls_session_hint = std::min(n, kLargestSessionHint);
  delete impl_;
}

AtomSession* AtomSession::current() {
  return tls_session;
}

std::size_t AtomSession::size() const {
  std::lock_guard<std::mutex> lock(impl_->mutex);
  return impl_->set.size();
}

AtomSession::Scope::Scope(AtomSession& session)
    : previous_(tls_session), mark_(tls_session_slots.size()), mask_(detail::tls_atom_cache_mask) {
  // Another session's handles must not answer lookups of this one.
  if (previous_ != nullptr && previous_ != &session) drop_cached(0);
  tls_session = &session;
  if (previous_ == nullptr) detail::tls_atom_cache_mask = kFewestSessionSets - 1;
}

AtomSession::Scope::~Scope() {
  drop_cached(mark_);
  tls_session_slots.resize(mark_);
  tls_session = previous_;
  detail::tls_atom_cache_mask = mask_;
}

void atom_cache_fit(std::size_t bytes) {
  AtomSession* session = tls_session;
  if (session == nullptr) return;
  std::size_t sets = kFewestSessionSets;
  while (sets < detail::kAtomCacheSets && sets * kBytesPerSet < bytes) sets *= 2;
  if (sets - 1 > detail::tls_atom_cache_mask) detail::tls_atom_cache_mask = sets - 1;
  // Big files hold fewer new atoms per byte; past the largest hint the
  // table grows as it needs.
  session->impl_->expect(std::min(bytes / kBytesPerAtom, kLargestSessionHint));
}

LastingAtoms::LastingAtoms() {
  // The front cache must not answer with atoms that die with the session.
  if (tls_lasting++ == 0 && tls_session != nullptr) drop_cached(0);
}

LastingAtoms::~LastingAtoms() {
  --tls_lasting;
}

std::size_t live_session_atoms() {
  return live_in_sessions.load(std::memory_order_relaxed);
}

std::size_t process_atom_count() {
  std::size_t n = 0;
  for (std::size_t i = 0; i < kShards; ++i) n += shards()[i].size();
  return n;
}

namespace detail {

namespace {

alignas(64) constinit AtomCacheSlot no_cache[kAtomCacheSize] = {};

constexpr std::size_t kCacheBytes = kAtomCacheSize * sizeof(AtomCacheSlot);

// Frees the thread's cache when the thread ends; a thread-local destroyed
// after it that makes atoms then goes without a cache.
struct CacheOwner {
  AtomCacheSlot* cache = nullptr;
  bool gone = false;
  ~CacheOwner() {
    tls_atom_cache = no_cache;
    gone = true;
    if (cache != nullptr) munmap(cache, kCacheBytes);
  }
};
QUARN_HOT_TLS thread_local CacheOwner t_cache_owner;

// The thread's own cache, made at its first miss; null once the thread is
// ending.
AtomCacheSlot* own_cache() {
  if (tls_atom_cache != no_cache) [[likely]]
    return tls_atom_cache;
  CacheOwner& owner = t_cache_owner;
  if (owner.gone) return nullptr;
  // Mapped, not allocated: zero pages, aligned, faulted in only where used.
  void* p = mmap(nullptr, kCacheBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (p == MAP_FAILED) throw std::bad_alloc();
  owner.cache = static_cast<AtomCacheSlot*>(p);
  tls_atom_cache = owner.cache;
  return owner.cache;
}

}  // namespace

// Written only through own_cache(): the shared empty cache stays empty.
QUARN_HOT_TLS constinit thread_local AtomCacheSlot* tls_atom_cache = no_cache;
QUARN_HOT_TLS constinit thread_local std::size_t tls_atom_cache_mask = kAtomCacheSets - 1;

const AtomEntry* intern_slow(std::string_view text, uint64_t h) {
  std::size_t slot = atom_cache_slot(h);
  {
    // The set's second slot; a hit becomes the set's first.
    AtomCacheSlot* set = tls_atom_cache + slot;
    const AtomEntry* e = set[1].entry;
    if (set[1].hash == h && e != nullptr && e->len == text.size() &&
        std::memcmp(e->text, text.data(), text.size()) == 0) {
      std::swap(set[0], set[1]);
      return e;
    }
  }
  AtomSession* session = tls_session;
  const AtomEntry* e = nullptr;
  if (session == nullptr) {
    e = shard_of(h).intern(text, h);
  } else if (tls_lasting > 0) {
    e = session->impl_->intern_lasting(text, h);
  } else {
    e = session->impl_->intern(text, h);
  }
  AtomCacheSlot* cache = own_cache();
  if (cache == nullptr) return e;
  if (session != nullptr && tls_lasting == 0 && (e->flags & kAtomInSession))
    tls_session_slots.push_back(static_cast<uint32_t>(slot));
  cache[slot + 1] = cache[slot];
  cache[slot] = {h, e};
  return e;
}

}  // namespace detail

Atom::Atom(std::string_view text, uint64_t h) {
  const std::size_t n = text.size();
  if (n == 0) {
    entry_ = &detail::kEmptyAtomEntry;
    return;
  }
  const detail::AtomCacheSlot& s = detail::tls_atom_cache[detail::atom_cache_slot(h)];
  const AtomEntry* e = s.entry;
  if (s.hash == h && e && e->len == n && std::memcmp(e->text, text.data(), n) == 0) {
    entry_ = e;
    return;
  }
  entry_ = detail::intern_slow(text, h);
}

}  // namespace quarn
