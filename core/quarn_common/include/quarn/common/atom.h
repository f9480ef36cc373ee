#pragma once
// Atom: an 8-byte handle to an interned, immutable string. Interning is
// process-wide and thread-safe; equality is identity. The hash is a fixed
// function of the text, the same in every run and on every machine.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quarn {

namespace detail {
struct AtomEntry {
  uint64_t hash;
  uint32_t len;
  char text[1];  // `len` bytes followed by a NUL
};
extern const AtomEntry kEmptyAtomEntry;
}  // namespace detail

// The fixed 64-bit text hash used for atoms.
uint64_t atom_hash(std::string_view text);

class Atom {
 public:
  Atom() : entry_(&detail::kEmptyAtomEntry) {}
  explicit Atom(std::string_view text);
  Atom(const char* text) : Atom(std::string_view(text)) {}  // NOLINT: atoms from literals

  std::string_view str() const { return {entry_->text, entry_->len}; }
  const char* c_str() const { return entry_->text; }
  std::size_t size() const { return entry_->len; }
  bool empty() const { return entry_->len == 0; }
  uint64_t hash() const { return entry_->hash; }
  std::string to_string() const { return std::string(str()); }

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
