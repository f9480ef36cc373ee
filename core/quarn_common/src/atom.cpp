#include "quarn/common/atom.h"
#include "quarn/common/lasting_atoms.h"

#include "atom_text.h"

#include <sys/mman.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <utility>
#include <vector>

namespace quarn {
namespace detail {
// The empty text hashes to 0, so this needs no dynamic initialisation.
constinit const AtomEntry kEmptyAtomEntry = {0, 0, 0, {0}};
}  // namespace detail

namespace {

using detail::AtomEntry;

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

  // Inline: a session makes an entry for most texts it is asked for.
  [[gnu::always_inline]] AtomEntry* make(std::string_view text, uint64_t hash, uint32_t flags) {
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
    bool backslash = detail::copy_bytes_seeing_backslash(e->text, text.data(), text.size());
    e->flags = flags | (backslash ? detail::kAtomHasBackslash : 0);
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

// The slot of a text's hash in an open-addressed table: bits the front
// cache's sets and the shards do not use, so texts that share a set do not
// share a run of slots too.
inline std::size_t home_slot(uint64_t hash, std::size_t mask) {
  return static_cast<std::size_t>(hash >> 20) & mask;
}

using detail::same_bytes;

inline bool same_text(const AtomEntry* e, std::string_view text) {
  return e->len == text.size() && same_bytes(e->text, text.data(), text.size());
}

// One bit per group of hashes, set for every text of the process-wide table,
// so that a compilation's fresh names (most of what its session interns) skip
// the table's cold lines. The table holds few texts once the add-on is loaded
// (under a thousand), and this fits in a core's cache.
constexpr std::size_t kFilterBits = std::size_t{1} << 16;
constinit std::atomic<uint64_t> process_filter[kFilterBits / 64] = {};

inline std::size_t filter_bit(uint64_t hash) {
  return static_cast<std::size_t>(hash >> 38) & (kFilterBits - 1);
}

// Whether the process-wide table may hold a text of hash `hash`. The bit is
// set before the text's slot is written, so a clear bit means the table held
// no such text when it was read.
inline bool maybe_lasting(uint64_t hash) {
  std::size_t bit = filter_bit(hash);
  return (process_filter[bit / 64].load(std::memory_order_relaxed) >> (bit % 64)) & 1;
}

inline void prefetch_filter(uint64_t hash) {
  __builtin_prefetch(&process_filter[filter_bit(hash) / 64]);
}

// A part of the process-wide table; entries are never freed. Finding a text
// already there takes no lock: a slot is written once, under the mutex (its
// hash before its entry, which publishes both), and a grown table replaces the
// old one whole (which stays, as a reader may still probe it). A reader of the
// old table may miss a text added meanwhile, as if it had looked just before;
// interning then looks again under the mutex.
class Shard {
 public:
  const AtomEntry* intern(std::string_view text, uint64_t hash) {
    if (const AtomEntry* e = find(text, hash)) return e;
    std::lock_guard<std::mutex> lock(mutex_);
    if (const AtomEntry* e = probe(table_.load(std::memory_order_relaxed), text, hash)) return e;
    AtomEntry* e = store_.make(text, hash, 0);
    insert(e);
    return e;
  }

  std::size_t size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return count_;
  }

  const AtomEntry* find(std::string_view text, uint64_t hash) const {
    if (!maybe_lasting(hash)) return nullptr;
    return probe(table_.load(std::memory_order_acquire), text, hash);
  }

  // Makes `e` the table's entry of its text, unless the table has one.
  const AtomEntry* adopt(const AtomEntry* e) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string_view text(e->text, e->len);
    if (const AtomEntry* old = probe(table_.load(std::memory_order_relaxed), text, e->hash))
      return old;
    insert(e);
    return e;
  }

 private:
  struct Slot {
    std::atomic<uint64_t> hash;
    std::atomic<const AtomEntry*> entry;
  };
  struct Table {
    std::size_t mask;
    Slot* slots;
    const Table* replaced;  // kept, and reachable for leak checkers
  };

  static const AtomEntry* probe(const Table* t, std::string_view text, uint64_t hash) {
    for (std::size_t i = home_slot(hash, t->mask);; i = (i + 1) & t->mask) {
      const AtomEntry* e = t->slots[i].entry.load(std::memory_order_acquire);
      if (e == nullptr) return nullptr;
      if (t->slots[i].hash.load(std::memory_order_relaxed) == hash && same_text(e, text)) return e;
    }
  }

  static Table* make_table(std::size_t capacity) {
    // Zeroed slots are empty. Never freed, like the entries.
    auto* slots = static_cast<Slot*>(std::calloc(capacity, sizeof(Slot)));
    if (slots == nullptr) throw std::bad_alloc();
    return new Table{capacity - 1, slots, nullptr};
  }

  static void place(Table* t, const AtomEntry* e) {
    std::size_t i = home_slot(e->hash, t->mask);
    while (t->slots[i].entry.load(std::memory_order_relaxed) != nullptr) i = (i + 1) & t->mask;
    t->slots[i].hash.store(e->hash, std::memory_order_relaxed);
    t->slots[i].entry.store(e, std::memory_order_release);
  }

  // Under the mutex.
  void insert(const AtomEntry* e) {
    Table* t = table_.load(std::memory_order_relaxed);
    if ((count_ + 1) * 2 > t->mask + 1) {
      Table* grown = make_table((t->mask + 1) * 2);
      for (std::size_t i = 0; i <= t->mask; ++i)
        if (const AtomEntry* old = t->slots[i].entry.load(std::memory_order_relaxed))
          place(grown, old);
      grown->replaced = t;
      table_.store(grown, std::memory_order_release);
      t = grown;
    }
    std::size_t bit = filter_bit(e->hash);
    process_filter[bit / 64].fetch_or(uint64_t{1} << (bit % 64), std::memory_order_relaxed);
    place(t, e);
    ++count_;
  }

  std::atomic<Table*> table_{make_table(64)};
  std::mutex mutex_;
  std::size_t count_ = 0;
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

QUARN_HOT_TLS thread_local AtomSession* tls_session = nullptr;
// How many LastingAtoms live on this thread.
QUARN_HOT_TLS thread_local int tls_lasting = 0;
// The session entries this thread put in its cache, with their sets (the
// first slots), cleared when it leaves the session (the entries die with it,
// the cache outlives it). An entry only moves within its set, so dropping one
// compares two pointers and reads no entry.
struct CachedEntry {
  uint32_t slot;
  const AtomEntry* entry;
};
// A plain array, not a vector: a thread-local with a destructor is reached
// through its guard, which takes the slow thread-local model. Freed with the
// thread's cache, which every entry pushed here needs first.
struct CachedEntries {
  CachedEntry* data;
  std::size_t size;
  std::size_t capacity;

  void push(CachedEntry e) {
    if (size == capacity) [[unlikely]]
      grow();
    data[size++] = e;
  }
  void grow() {
    std::size_t more = std::max<std::size_t>(capacity * 2, 1024);
    void* p = std::realloc(data, more * sizeof(CachedEntry));
    if (p == nullptr) throw std::bad_alloc();
    data = static_cast<CachedEntry*>(p);
    capacity = more;
  }
  void release() {
    std::free(data);
    *this = {nullptr, 0, 0};
  }
};
QUARN_HOT_TLS constinit thread_local CachedEntries tls_session_slots = {nullptr, 0, 0};
// The front cache's sets in use inside a session: at least these many, and
// one per so many bytes of the inputs read.
constexpr std::size_t kFewestSessionSets = 1024;
constexpr std::size_t kBytesPerSet = 32;
// About how many bytes of input make one new atom in a compilation (some 140
// in TypeScript sources, 60 in TSX), and the most atoms a session makes room
// for at once. The table is sized low: growing it reads its slots in order,
// while each slot too many is zeroed in every compilation.
constexpr std::size_t kBytesPerAtom = 128;
constexpr std::size_t kMostExpectedAtoms = 16384;

void drop_cached(std::size_t from) {
  for (std::size_t i = from; i < tls_session_slots.size; ++i) {
    detail::AtomCacheSlot* set = detail::tls_atom_cache + tls_session_slots.data[i].slot;
    const AtomEntry* e = tls_session_slots.data[i].entry;
    for (int way = 0; way < 2; ++way)
      if (set[way].entry == e) set[way] = {0, nullptr};
  }
}

// A lock for the short sections of a session's table: taking it when no
// other thread holds it (nearly always: a compilation's other threads intern
// little) costs one atomic exchange and no call.
class SpinLock {
 public:
  void lock() {
    while (held_.exchange(true, std::memory_order_acquire)) {
      for (int spins = 0; held_.load(std::memory_order_relaxed); ++spins) {
        if (spins < 64) {
#if defined(__x86_64__) || defined(__i386__)
          __builtin_ia32_pause();
#endif
        } else {
          std::this_thread::yield();
        }
      }
    }
  }
  void unlock() {
    held_.store(false, std::memory_order_release);
  }

 private:
  std::atomic<bool> held_{false};
};

// A session's texts: open addressing with the hash beside each entry, so that
// a probe reads one line and compares texts only of equal hashes, and the slot
// a miss ends on is where the new entry goes.
class SessionTable {
 public:
  struct Slot {
    uint64_t hash;
    const AtomEntry* entry;
  };

  std::size_t size() const { return size_; }

  // The slot holding `text`, or the empty one where it would go.
  Slot* locate(std::string_view text, uint64_t hash) {
    for (std::size_t i = home_slot(hash, mask_);; i = (i + 1) & mask_) {
      Slot& s = slots_[i];
      if (s.entry == nullptr || (s.hash == hash && same_text(s.entry, text))) return &s;
    }
  }

  // Fills the empty slot `s` that locate() gave, with room made first.
  void fill(Slot* s, const AtomEntry* e) {
    *s = {e->hash, e};
    ++size_;
  }

  // Starts loading the line of `hash`'s home slot, without the lock: the
  // table seen may be an old one (a prefetch neither faults nor changes
  // anything).
  void prefetch(uint64_t hash) const {
    std::uintptr_t slots = seen_slots_.load(std::memory_order_relaxed);
    std::size_t home = home_slot(hash, seen_mask_.load(std::memory_order_relaxed));
    if (slots != 0) __builtin_prefetch(reinterpret_cast<const void*>(slots + home * sizeof(Slot)));
  }

  // Room for one more entry; before locate(). The slots are made at the
  // first need, as many as reserve() asked for by then.
  void make_room() {
    if (slots_ == nullptr) {
      slots_ = make_slots(mask_ + 1);
      published();
    } else if ((size_ + 1) * 2 > mask_ + 1) {
      rehash((mask_ + 1) * 2);
    }
  }

  // Room for `n` entries in all.
  void reserve(std::size_t n) {
    std::size_t capacity = mask_ + 1;
    while (n * 2 > capacity) capacity *= 2;
    if (capacity == mask_ + 1) return;
    if (slots_ == nullptr)
      mask_ = capacity - 1;
    else
      rehash(capacity);
  }

  // Empties `s`, moving back the entries after it that it kept from their
  // home slot.
  void erase(Slot* s) {
    std::size_t hole = static_cast<std::size_t>(s - slots_.get());
    for (std::size_t i = (hole + 1) & mask_; slots_[i].entry != nullptr; i = (i + 1) & mask_) {
      std::size_t home = home_slot(slots_[i].hash, mask_);
      // Whether `home` lies cyclically in (hole, i]: then the entry stays.
      bool stays = hole <= i ? (home > hole && home <= i) : (home > hole || home <= i);
      if (stays) continue;
      slots_[hole] = slots_[i];
      hole = i;
    }
    slots_[hole] = {0, nullptr};
    --size_;
  }

 private:
  void published() {
    seen_slots_.store(reinterpret_cast<std::uintptr_t>(slots_.get()), std::memory_order_relaxed);
    seen_mask_.store(mask_, std::memory_order_relaxed);
  }

  static std::unique_ptr<Slot[]> make_slots(std::size_t capacity) {
    std::unique_ptr<Slot[]> slots(new Slot[capacity]);
    std::memset(static_cast<void*>(slots.get()), 0, capacity * sizeof(Slot));
    return slots;
  }

  void rehash(std::size_t capacity) {
    std::unique_ptr<Slot[]> old = std::move(slots_);
    std::size_t old_capacity = mask_ + 1;
    slots_ = make_slots(capacity);
    mask_ = capacity - 1;
    published();
    for (std::size_t i = 0; i < old_capacity; ++i) {
      const AtomEntry* e = old[i].entry;
      if (e == nullptr) continue;
      std::size_t j = home_slot(old[i].hash, mask_);
      while (slots_[j].entry != nullptr) j = (j + 1) & mask_;
      slots_[j] = old[i];
    }
  }

  static constexpr std::size_t kFirstCapacity = 256;
  std::unique_ptr<Slot[]> slots_;
  std::size_t mask_ = kFirstCapacity - 1;
  std::size_t size_ = 0;
  // The slots and mask for prefetch(), read without the lock.
  std::atomic<std::uintptr_t> seen_slots_{0};
  std::atomic<std::size_t> seen_mask_{0};
};

// The live sessions, so that their atoms can be counted without a shared
// counter touched at every new atom.
std::mutex live_sessions_mutex;
AtomSession::Impl* live_sessions = nullptr;

}  // namespace

struct AtomSession::Impl {
  SpinLock lock;
  SessionTable table;
  EntryStore store{4 * 1024};
  // The table's size, for counts read on other threads.
  std::atomic<std::size_t> count{0};
  Impl* prev_live = nullptr;
  Impl* next_live = nullptr;

  void counted() { count.store(table.size(), std::memory_order_relaxed); }

  const AtomEntry* intern(std::string_view text, uint64_t hash) {
    // Taking the lock waits for every load before it; the lines a new text
    // needs load meanwhile.
    table.prefetch(hash);
    prefetch_filter(hash);
    std::lock_guard<SpinLock> guard(lock);
    table.make_room();
    SessionTable::Slot* s = table.locate(text, hash);
    if (s->entry != nullptr) return s->entry;
    // The filter first: most texts are new to the process, and it spares
    // them the shards' lookup.
    if (maybe_lasting(hash))
      if (const AtomEntry* e = shard_of(hash).find(text, hash)) return e;
    AtomEntry* e = store.make(text, hash, detail::kAtomInSession);
    table.fill(s, e);
    counted();
    return e;
  }

  // An entry of `text` that no lookup finds, freed with the session.
  const AtomEntry* make_unshared(std::string_view text, uint64_t hash) {
    std::lock_guard<SpinLock> guard(lock);
    return store.make(text, hash, detail::kAtomInSession);
  }

  // Room for `n` more atoms, so the table does not grow on the way.
  void expect(std::size_t n) {
    std::lock_guard<SpinLock> guard(lock);
    table.reserve(table.size() + n);
  }

  // An atom of the process table; the session's own atom of the text, if it
  // has one, moves there.
  const AtomEntry* intern_lasting(std::string_view text, uint64_t hash) {
    std::lock_guard<SpinLock> guard(lock);
    table.make_room();
    SessionTable::Slot* s = table.locate(text, hash);
    if (s->entry == nullptr) return shard_of(hash).intern(text, hash);
    // It keeps its in-session flag: front caches then only drop it early.
    const AtomEntry* e = s->entry;
    const AtomEntry* kept = shard_of(hash).adopt(e);
    if (kept == e) {
      table.erase(s);
      store.keep(e);
      counted();
    }
    return kept;
  }
};

AtomSession::AtomSession() : impl_(new Impl) {
  std::lock_guard<std::mutex> lock(live_sessions_mutex);
  impl_->next_live = live_sessions;
  if (live_sessions != nullptr) live_sessions->prev_live = impl_;
  live_sessions = impl_;
}

AtomSession::~AtomSession() {
  {
    std::lock_guard<std::mutex> lock(live_sessions_mutex);
    if (impl_->prev_live != nullptr)
      impl_->prev_live->next_live = impl_->next_live;
    else
      live_sessions = impl_->next_live;
    if (impl_->next_live != nullptr) impl_->next_live->prev_live = impl_->prev_live;
  }
  delete impl_;
}

AtomSession* AtomSession::current() {
  return tls_session;
}

std::size_t AtomSession::size() const {
  return impl_->count.load(std::memory_order_relaxed);
}

AtomSession::Scope::Scope(AtomSession& session)
    : previous_(tls_session), mark_(tls_session_slots.size), mask_(detail::tls_atom_cache_mask) {
  // Another session's handles must not answer lookups of this one.
  if (previous_ != nullptr && previous_ != &session) drop_cached(0);
  tls_session = &session;
  if (previous_ == nullptr) detail::tls_atom_cache_mask = kFewestSessionSets - 1;
}

AtomSession::Scope::~Scope() {
  drop_cached(mark_);
  if (mark_ < tls_session_slots.size) tls_session_slots.size = mark_;
  tls_session = previous_;
  detail::tls_atom_cache_mask = mask_;
}

void atom_cache_fit(std::size_t bytes) {
  AtomSession* session = tls_session;
  if (session == nullptr) return;
  std::size_t sets = kFewestSessionSets;
  while (sets < detail::kAtomCacheSets && sets * kBytesPerSet < bytes) sets *= 2;
  if (sets - 1 > detail::tls_atom_cache_mask) detail::tls_atom_cache_mask = sets - 1;
  session->impl_->expect(std::min(bytes / kBytesPerAtom, kMostExpectedAtoms));
}

LastingAtoms::LastingAtoms() {
  // The front cache must not answer with atoms that die with the session.
  if (tls_lasting++ == 0 && tls_session != nullptr) drop_cached(0);
}

LastingAtoms::~LastingAtoms() {
  --tls_lasting;
}

std::size_t live_session_atoms() {
  std::lock_guard<std::mutex> lock(live_sessions_mutex);
  std::size_t n = 0;
  for (const AtomSession::Impl* s = live_sessions; s != nullptr; s = s->next_live)
    n += s->count.load(std::memory_order_relaxed);
  return n;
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
    tls_session_slots.release();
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
        same_bytes(e->text, text.data(), text.size())) {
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
    tls_session_slots.push({static_cast<uint32_t>(slot), e});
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
  if (s.hash == h && e && e->len == n && same_bytes(e->text, text.data(), n)) {
    entry_ = e;
    return;
  }
  entry_ = detail::intern_slow(text, h);
}

Atom Atom::unshared(std::string_view text) {
  AtomSession* session = tls_session;
  if (session == nullptr || tls_lasting > 0 || text.empty()) return Atom(text);
  Atom r;
  r.entry_ = session->impl_->make_unshared(text, atom_hash(text));
  return r;
}

}  // namespace quarn
