#pragma once
// Atom: an 8-byte handle to an interned, immutable string. Interning is
// process-wide and thread-safe; equality is identity. The hash is a fixed
// function of the text, the same in every run and on every machine.
//
// A compilation runs inside an AtomSession: a text the process-wide table
// does not hold yet is interned in the session and freed with it, so a
// long-running host stays flat however many fresh names, strings and
// comments it compiles. Atoms made outside any session (options, constants
// at namespace scope) live for the process. So an atom kept beyond its
// compilation must be made outside one: a function-local `static` or
// `thread_local` atom that is first made during a compilation would dangle.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "quarn/common/hot_tls.h"

namespace quarn {

namespace detail {
struct AtomEntry {
  uint64_t hash;
  uint32_t len;
  uint32_t flags;
  char text[1];  // `len` bytes followed by a NUL
};
inline constexpr uint32_t kAtomHasBackslash = 1;
inline constexpr uint32_t kAtomInSession = 2;
extern const AtomEntry kEmptyAtomEntry;

inline uint64_t atom_load64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return v;
}
inline uint64_t atom_load32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}
inline uint64_t atom_mix(uint64_t a, uint64_t b) {
#if defined(__x86_64__)
  // GCC keeps a 128-bit product in memory inside loops, and the hash of a
  // long text (a comment) then waits on a store and a load per 16 bytes.
  uint64_t lo, hi;
  asm("mulq %3" : "=a"(lo), "=d"(hi) : "a"(a), "rm"(b) : "cc");
  return lo ^ hi;
#else
  __uint128_t r = static_cast<__uint128_t>(a) * b;
  return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
#endif
}

// The per-thread cache in front of the shared table, so that repeated texts
// take no lock. Each slot keeps the hash beside the entry so a miss costs no
// pointer chase. The slots come in two-way sets (32 bytes, in one cache
// line): the inline lookups read a set's first slot, its most recent entry;
// the second is tried out of line and then swapped to the front. 1 MiB: the
// names of a big file (some 40,000 in typescript.js) seldom evict each other. A thread's cache is
// on the heap, made at its first miss; until then the pointer names a shared empty cache that is
// never written, so a lookup needs no test of its own.
// Inside a session only the first sets are in use, as many as the inputs
// read so far need (atom_cache_fit): a session's entries leave with it, so
// each compilation starts with empty sets, and the first use of a name then
// reads a line that is still in the core's cache instead of one anywhere in
// the megabyte.
struct AtomCacheSlot {
  uint64_t hash;
  const AtomEntry* entry;
};
inline constexpr std::size_t kAtomCacheSets = 32768;
inline constexpr std::size_t kAtomCacheSize = 2 * kAtomCacheSets;
extern constinit thread_local AtomCacheSlot* tls_atom_cache QUARN_HOT_TLS;
// The sets in use, less one.
extern constinit thread_local std::size_t tls_atom_cache_mask QUARN_HOT_TLS;
// The first slot of the set of hash `h`.
inline std::size_t atom_cache_slot(uint64_t h) {
  return static_cast<std::size_t>(h & tls_atom_cache_mask) * 2;
}
// Tries the set's second slot, then interns through the shared table, and
// leaves the entry in the set's first slot.
const AtomEntry* intern_slow(std::string_view text, uint64_t hash);
}  // namespace detail

// The fixed 64-bit text hash used for atoms (wyhash-style).
inline uint64_t atom_hash(std::string_view text) {
  using detail::atom_load32;
  using detail::atom_load64;
  using detail::atom_mix;
  constexpr uint64_t kP0 = 0xa0761d6478bd642full;
  constexpr uint64_t kP1 = 0xe7037ed1a0b428dbull;
  constexpr uint64_t kP2 = 0x8ebc6af09c88c6e3ull;
  const std::size_t n0 = text.size();
  if (n0 == 0) return 0;
  const char* p = text.data();
  std::size_t n = n0;
  uint64_t seed = kP0 ^ (n * kP1);
  // Two blocks a turn for long texts (comments); the same chain of mixes.
  while (n >= 32) {
    seed = atom_mix(atom_load64(p) ^ kP1, atom_load64(p + 8) ^ seed);
    seed = atom_mix(atom_load64(p + 16) ^ kP1, atom_load64(p + 24) ^ seed);
    p += 32;
    n -= 32;
  }
  if (n >= 16) {
    seed = atom_mix(atom_load64(p) ^ kP1, atom_load64(p + 8) ^ seed);
    p += 16;
    n -= 16;
  }
  // The tail's bytes, little-endian: `a` holds the first eight of them (all
  // of a short tail), `b` the last eight of a long one.
  uint64_t a = 0, b = 0;
  if (n >= 8) {
    a = atom_load64(p);
    b = atom_load64(p + n - 8);
  } else if (n >= 4) {
    a = atom_load32(p) | (atom_load32(p + n - 4) << (8 * (n - 4)));
  } else if (n > 0) {
    auto byte = [&](std::size_t i) {
      return static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    };
    a = byte(0) | byte(n / 2) | byte(n - 1);
  }
  return atom_mix(kP2 ^ n0, atom_mix(a ^ kP1, b ^ seed));
}

class Atom {
 public:
  Atom() : entry_(&detail::kEmptyAtomEntry) {}
  explicit Atom(std::string_view text) : Atom(text, atom_hash(text)) {}
  Atom(const char* text) : Atom(std::string_view(text)) {}  // NOLINT: atoms from literals
  // The atom of `text` whose hash (atom_hash) the caller already has.
  Atom(std::string_view text, uint64_t hash);
  // The atom of the `n` bytes (1 to 16) at `p`, where 16 bytes may be read:
  // hashed and compared a word at a time, without a call when cached.
  static Atom from_short_padded(const char* p, std::size_t n);
  // An atom of its own for a text that seldom repeats (a comment's body):
  // inside a session it is not looked up, so two of one text may be two
  // atoms; compare such atoms by their text. Outside a session, and where
  // atoms must outlive it, the interned atom.
  static Atom unshared(std::string_view text);

  std::string_view str() const { return {entry_->text, entry_->len}; }
  const char* c_str() const { return entry_->text; }
  std::size_t size() const { return entry_->len; }
  bool empty() const { return entry_->len == 0; }
  uint64_t hash() const { return entry_->hash; }
  std::string to_string() const { return std::string(str()); }
  // Whether the text holds a backslash; known without reading the text.
  bool has_backslash() const { return entry_->flags & detail::kAtomHasBackslash; }

  bool operator==(const Atom& o) const { return entry_ == o.entry_; }
  bool operator==(std::string_view s) const { return str() == s; }
  bool operator==(const char* s) const { return str() == std::string_view(s); }
  // Orders by text, for sorted output.
  bool operator<(const Atom& o) const { return str() < o.str(); }

  template <class H>
  friend H AbslHashValue(H h, const Atom& a) {
    return H::combine(std::move(h), a.entry_);
  }

 private:
  const detail::AtomEntry* entry_;
};

static_assert(sizeof(Atom) == 8);

inline Atom Atom::from_short_padded(const char* p, std::size_t n) {
  using detail::atom_load64;
  using detail::atom_mix;
  constexpr uint64_t kP0 = 0xa0761d6478bd642full;
  constexpr uint64_t kP1 = 0xe7037ed1a0b428dbull;
  constexpr uint64_t kP2 = 0x8ebc6af09c88c6e3ull;
  // The words atom_hash reads: a short tail's bytes in `a`; for 8 bytes and
  // more the first and the last eight; a full block of 16 mixes first.
  uint64_t a, b = 0;
  uint64_t seed = kP0 ^ (n * kP1);
  if (n < 8) {
    a = atom_load64(p) & ((uint64_t{1} << (8 * n)) - 1);
  } else if (n < 16) {
    a = atom_load64(p);
    b = atom_load64(p + n - 8);
  } else {
    seed = atom_mix(atom_load64(p) ^ kP1, atom_load64(p + 8) ^ seed);
    a = 0;
  }
  uint64_t h = atom_mix(kP2 ^ n, atom_mix(a ^ kP1, b ^ seed));
  const detail::AtomCacheSlot& s = detail::tls_atom_cache[detail::atom_cache_slot(h)];
  const detail::AtomEntry* e = s.entry;
  if (s.hash == h && e && e->len == n) {
    // Entries keep at least 16 bytes of text space, a multiple of 8.
    const char* t = e->text;
    bool same = n < 8    ? (atom_load64(t) & ((uint64_t{1} << (8 * n)) - 1)) == a
                : n < 16 ? atom_load64(t) == a && atom_load64(t + n - 8) == b
                         : std::memcmp(t, p, 16) == 0;
    if (same) {
      Atom r;
      r.entry_ = e;
      return r;
    }
  }
  Atom r;
  r.entry_ = detail::intern_slow(std::string_view(p, n), h);
  return r;
}

// The atoms of one compilation, shared by the threads it runs on (a Scope on
// each). Lookups inside a session see the session's own texts first, then the
// process-wide table, so within a compilation equal texts stay one atom.
class AtomSession {
 public:
  AtomSession();
  ~AtomSession();
  AtomSession(const AtomSession&) = delete;
  AtomSession& operator=(const AtomSession&) = delete;

  // Makes the session current on this thread until destroyed. Leaving it
  // drops this thread's cached handles to the session's atoms.
  class Scope {
   public:
    explicit Scope(AtomSession& session);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    AtomSession* previous_;
    std::size_t mark_;
    std::size_t mask_;
  };

  // The session current on this thread, or none.
  static AtomSession* current();
  // How many atoms the session holds.
  std::size_t size() const;

  struct Impl;

 private:
  friend const detail::AtomEntry* detail::intern_slow(std::string_view text, uint64_t hash);
  friend class Atom;
  friend void atom_cache_fit(std::size_t bytes);
  Impl* impl_;
};

// Readies this thread's front cache for an input of `bytes` bytes (a lexer
// calls it for its text): inside a session, the sets in use grow to fit it,
// and the session's table makes room for the atoms it will likely hold.
void atom_cache_fit(std::size_t bytes);

// Atoms held by all live sessions of the process, and atoms of the
// process-wide table (which never shrinks).
std::size_t live_session_atoms();
std::size_t process_atom_count();

struct AtomHash {
  std::size_t operator()(const Atom& a) const { return static_cast<std::size_t>(a.hash()); }
};

}  // namespace quarn
