#pragma once
// Small helpers the compressor's rewrites share.

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "quarn/common/atom.h"
#include "quarn/css/ast/ast.h"
#include "quarn/css/minifier/minifier.h"

namespace quarn::css {

inline std::string ascii_lower(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  return out;
}

inline bool has_upper(std::string_view s) {
  for (char c : s)
    if (c >= 'A' && c <= 'Z') return true;
  return false;
}

// The same atom when nothing changes, so no new text is interned.
inline Atom lower_atom(Atom a) {
  std::string_view s = a.str();
  return has_upper(s) ? Atom(ascii_lower(s)) : a;
}

inline bool eq_ascii_ci(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x + 32);
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y + 32);
    if (x != y) return false;
  }
  return true;
}

// Keeps the items at the positions `keep` approves, in order, in the list's
// own storage (an arena list that is built anew leaves the old one behind).
template <class T, class Keep>
void retain(Vec<T>& list, Keep keep) {
  uint32_t w = 0;
  for (uint32_t i = 0; i < list.size(); ++i) {
    if (!keep(i)) continue;
    if (w != i) list[w] = std::move(list[i]);
    ++w;
  }
  list.truncate(w);
}

// A fixed set of names looked up by the hash their atoms carry: one probe
// and one comparison, no hashing and no walk along a list of names.
template <class V>
class NameTable {
 public:
  NameTable(std::initializer_list<std::pair<std::string_view, V>> entries) {
    size_t n = 16;
    while (n < entries.size() * 4) n *= 2;
    slots_.resize(n);
    mask_ = n - 1;
    for (const auto& [name, value] : entries) {
      uint64_t h = atom_hash(name);
      size_t i = h & mask_;
      while (slots_[i].used) i = (i + 1) & mask_;
      slots_[i] = Slot{true, h, name, value};
    }
  }

  const V* find(Atom a) const {
    uint64_t h = a.hash();
    for (size_t i = h & mask_;; i = (i + 1) & mask_) {
      const Slot& s = slots_[i];
      if (!s.used) return nullptr;
      if (s.hash == h && s.name == a.str()) return &s.value;
    }
  }

 private:
  struct Slot {
    bool used = false;
    uint64_t hash = 0;
    std::string_view name;
    V value{};
  };
  std::vector<Slot> slots_;
  size_t mask_ = 0;
};

inline Ident make_ident(Span span, std::string_view value) {
  Ident id;
  id.span = span;
  id.value = Atom(value);
  return id;
}

inline Number make_number(Span span, double value) {
  Number n;
  n.span = span;
  n.value = value;
  return n;
}

// v times 10 to the power `shift`, worked on v's shortest decimal text: 0.07
// scaled by 2 is 7, where the binary product 0.07 * 100 is 7.000000000000001.
double scale_decimal(double v, int shift);

// A number item as the parser reads its minified print back: a whole value
// prints without a fraction and reads back as an Integer.
inline ComponentValue number_item(Span span, double v) {
  if (v == std::trunc(v) && std::fabs(v) < 9e15 && !std::signbit(v)) {
    Integer i;
    i.span = span;
    i.value = static_cast<int64_t>(v);
    return ComponentValue(std::move(i));
  }
  return ComponentValue(make_number(span, v));
}

inline std::string_view function_name(const Function& f) {
  return f.name.is_ident() ? f.name.ident().value.str() : std::string_view();
}

inline bool is_calc_name(std::string_view n) {
  return n == "calc" || n == "-webkit-calc" || n == "-moz-calc";
}

}  // namespace quarn::css
