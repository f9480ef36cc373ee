#pragma once
// Atom: an 8-byte handle to an interned, immutable string. Interning is
// process-wide and thread-safe; equality is identity. The hash is a fixed
// function of the text, the same in every run and on every machine.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace quarn {

namespace detail {
struct AtomEntry {
  uint64_t hash;
  uint32_t len;
  uint32_t flags;
  char text[1];  // `len` bytes followed by a NUL
};
inline constexpr uint32_t kAtomHasBackslash = 1;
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
  __uint128_t r = static_cast<__uint128_t>(a) * b;
  return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
}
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
  while (n >= 16) {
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

struct AtomHash {
  std::size_t operator()(const Atom& a) const { return static_cast<std::size_t>(a.hash()); }
};

}  // namespace quarn
