#pragma once
// The one engine that reads option records from JSON values. A record is
// described once by a table of fields (key, alias, default rule, value form);
// the engine carries out the key matching, repeated and unknown keys, the
// array form, defaults, choices, alternatives and tagged records, and builds
// every message. The same engine serves the three roads a value can come by:
// straight from JSON text, from a buffered copy held by an enclosing reader,
// and from a value tree built beforehand from a whole text.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include <absl/container/flat_hash_map.h>

#include "quarn/common/result.h"
#include "quarn/common/text_map.h"
#include "quarn/compiler_base/json.h"

namespace quarn::options {

using json::Member;
using json::Node;

enum class Road : uint8_t {
  Text,         // walked in the text itself: positions, repeated keys seen
  Buffered,     // a copy an enclosing reader took and hands over whole: no positions
  BufferedRef,  // a copy on which alternatives are tried, or taken from a tree: a unit is only null
  Tree,         // a value tree: each key once, no positions
};

struct OptionError {
  std::string message;
  int64_t at = -1;  // byte offset in the text, on the text road only
};

using St = Status<OptionError>;

using quarn::TextMap;

class Reader {
 public:
  // What the field rows of its records take and give (see BasicFieldSpec).
  using Value = Node;
  using Status = St;
  using Merge = void (*)(void* into, void* from);

  Reader(const json::Document* doc, Road road) : doc_(doc), road_(road) {}

  Road road() const { return road_; }
  bool positions() const { return road_ == Road::Text; }

  enum class At : uint8_t { Last, Start, After };
  // An error placed at `n`: its last byte, its first, or just after it.
  Err<OptionError> fail(const Node& n, At at, std::string msg) const;
  Err<OptionError> fail_key(const Member& m, std::string msg) const;
  Err<OptionError> fail_offset(uint32_t at, std::string msg) const;

  // The syntax error of the text, once the reader reaches the place it stopped.
  Err<OptionError> syntax() const;
  // Fails with the syntax error if `n` is not a complete value.
  St complete(const Node& n) const;
  St check(const Node& n) const {
    if (n.kind == json::Kind::Error) return syntax();
    return ok();
  }

  // Reads `n` as a buffered copy: the text must be complete there, and a
  // failure inside is placed just after the value.
  template <class F>
  St buffered(const Node& n, F&& f, Road copy = Road::Buffered) {
    if (road_ == Road::Text) {
      St c = complete(n);
      if (!c) return c;
    }
    Road saved = road_;
    road_ = copy;
    St s = f();
    road_ = saved;
    if (!s && saved == Road::Text && s.error().at < 0) s.error().at = n.end;
    return s;
  }

 private:
  const json::Document* doc_;
  Road road_;
};

// ---- messages -------------------------------------------------------------

std::string found(const Node& n);
std::string name_list(std::span<const std::string_view> names);
Err<OptionError> invalid_type(const Reader& r, const Node& n, std::string_view expected);
Err<OptionError> invalid_int(const Reader& r, const Node& n, std::string_view expected);

// ---- value forms ----------------------------------------------------------

St read_bool(Reader& r, const Node& n, bool& out);
St read_string(Reader& r, const Node& n, std::string& out);
// An unsigned integer no larger than `max`, named `type` in messages.
St read_uint(Reader& r, const Node& n, uint64_t& out, uint64_t max, std::string_view type);
// `null`; on a copy handed over whole an empty object too.
St read_unit(Reader& r, const Node& n);
// A choice among names: the string, or a map of one such key to a unit.
St read_choice(Reader& r, const Node& n, std::span<const std::string_view> names, size_t& out);
// Fails when `n` is not a complete value; the value itself is not looked at.
St skip(Reader& r, const Node& n);

template <class T, class F>
St read_opt(Reader& r, const Node& n, std::optional<T>& out, F&& elem) {
  if (n.is_null()) {
    out.reset();
    return ok();
  }
  T v{};
  St s = elem(r, n, v);
  if (!s) return s;
  out = std::move(v);
  return ok();
}

template <class T, class F>
St read_list(Reader& r, const Node& n, std::vector<T>& out, F&& elem) {
  St c = r.check(n);
  if (!c) return c;
  if (!n.is_array()) return invalid_type(r, n, "a sequence");
  out.clear();
  for (const Node& item : n.items) {
    T v{};
    St s = elem(r, item, v);
    if (!s) return s;
    out.push_back(std::move(v));
  }
  if (n.broken) return r.syntax();
  return ok();
}

template <class V, class F>
St read_map(Reader& r, const Node& n, TextMap<V>& out, F&& elem) {
  St c = r.check(n);
  if (!c) return c;
  if (!n.is_object()) return invalid_type(r, n, "a map");
  out.clear();
  for (const Member& m : n.members) {
    if (m.key_broken) return r.syntax();
    V v{};
    St s = elem(r, m.value, v);
    if (!s) return s;
    out.set(m.key, std::move(v));
  }
  if (n.broken) return r.syntax();
  return ok();
}

// Tries the alternatives on a buffered copy; `attempt` returns whether one
// read. When none does: "data did not match any variant of untagged enum {name}".
template <class F>
St read_untagged(Reader& r, const Node& n, std::string_view name, F&& attempt) {
  return r.buffered(
      n,
      [&]() -> St {
        if (attempt(r)) return ok();
        return r.fail(n, Reader::At::After,
                      "data did not match any variant of untagged enum " + std::string(name));
      },
      Road::BufferedRef);
}

// True when `f(r)` reads without error; the error is dropped.
template <class F>
bool attempt(Reader& r, F&& f) {
  St s = f(r);
  return s.is_ok();
}

// ---- records --------------------------------------------------------------

enum class Def : uint8_t {
  Default,   // has a default: absent in either form is fine
  Optional,  // unset when its key is absent; a short array form fails
  Required,  // "missing field"; a short array form fails
};

// A record is declared once, as rows of fields, whatever reads it: the JSON
// reader here, or another reader (a JavaScript object's) that brings its own
// `read_value` forms, value type `Rd::Value`, status `Rd::Status` and, where
// records are not merged, a `Rd::Merge` that drops the merge step.
template <class Rd>
struct BasicRecordSpec;

template <class Rd>
struct BasicFieldSpec {
  std::string_view key;
  std::string_view alias;  // empty: none
  Def def;
  typename Rd::Status (*read)(Rd&, const typename Rd::Value&, void*);
  void (*fill)(void*) = nullptr;  // a default computed when the field is absent
  // Moves the field of `from` into `into` when `into` leaves it unset.
  typename Rd::Merge merge = {};
  // Set for a record merged member by member instead of taken whole.
  const BasicRecordSpec<Rd>& (*members)() = nullptr;
};

enum class Unknown : uint8_t { Reject, Ignore, Collect };

template <class Rd>
struct BasicRecordSpec {
  std::string_view name;  // the type name in messages
  Unknown unknown = Unknown::Reject;
  bool tuple = false;        // array form only, "tuple struct"
  bool object_only = false;  // no array form
  std::span<const BasicFieldSpec<Rd>> fields;
};

// The merge step of a reader whose records are never merged: it takes the
// row's merge function without compiling it.
struct NoMerge {
  constexpr NoMerge() = default;
  template <class F>
  constexpr NoMerge(F) {}  // NOLINT: takes any row's merge step
};

using FieldSpec = BasicFieldSpec<Reader>;
using RecordSpec = BasicRecordSpec<Reader>;

// The key list of the unknown-field message.
std::string key_list(const RecordSpec& spec);

// Reads a record into `rec`, which starts at its defaults. With
// Unknown::Collect, unmatched members are handed back in `rest` in text order.
St read_record(Reader& r, const Node& n, const RecordSpec& spec, void* rec,
               std::vector<const Member*>* rest = nullptr);

// Settles the tag of a tagged record: `variant` gets the chosen index and
// `content` the other members (or the other elements) for the variant's reader.
St split_tagged(Reader& r, const Node& n, std::string_view enum_name, std::string_view tag,
                std::span<const std::string_view> variants, size_t& variant, Node& content);

// A tagged record: `body(r, index, content)` reads the chosen variant from
// the buffered rest of the value.
template <class F>
St read_tagged(Reader& r, const Node& n, std::string_view enum_name, std::string_view tag,
               std::span<const std::string_view> variants, F&& body) {
  size_t index = 0;
  Node content;
  St s = split_tagged(r, n, enum_name, tag, variants, index, content);
  if (!s) return s;
  // The rest is a copy of the value, but a unit there takes an empty object
  // only where the value itself was handed over whole, not in a file's tree.
  Road copy =
      r.road() == Road::Tree || r.road() == Road::BufferedRef ? Road::BufferedRef : Road::Buffered;
  return r.buffered(
      n, [&]() -> St { return body(r, index, content); }, copy);
}

// ---- read_value: the form of a field, chosen by its C++ type ---------------

// An integer form: its range and the type name used in messages.
struct UintForm {
  uint64_t max;
  std::string_view name;
};
inline constexpr UintForm kU8{0xFF, "u8"};
inline constexpr UintForm kUsize{~0ull, "usize"};

inline St read_value(Reader& r, const Node& n, bool& out) {
  return read_bool(r, n, out);
}
inline St read_value(Reader& r, const Node& n, std::string& out) {
  return read_string(r, n, out);
}
template <class U>
requires std::is_unsigned_v<U> St read_value(Reader& r, const Node& n, U& out, UintForm form) {
  uint64_t v = 0;
  St s = read_uint(r, n, v, form.max, form.name);
  if (s) out = static_cast<U>(v);
  return s;
}
// A machine word unless a form says otherwise.
inline St read_value(Reader& r, const Node& n, uint64_t& out) {
  return read_value(r, n, out, kUsize);
}
// A JSON value kept as it is.
inline St read_value(Reader& r, const Node& n, Node& out) {
  St s = skip(r, n);
  if (s) out = n;
  return s;
}

template <class T, class... A>
St read_value(Reader& r, const Node& n, std::optional<T>& out, A&&... a) {
  return read_opt(r, n, out,
                  [&](Reader& rr, const Node& nn, T& v) { return read_value(rr, nn, v, a...); });
}
template <class T, class... A>
St read_value(Reader& r, const Node& n, std::vector<T>& out, A&&... a) {
  return read_list(r, n, out,
                   [&](Reader& rr, const Node& nn, T& v) { return read_value(rr, nn, v, a...); });
}
template <class V, class... A>
St read_value(Reader& r, const Node& n, TextMap<V>& out, A&&... a) {
  return read_map(r, n, out,
                  [&](Reader& rr, const Node& nn, V& v) { return read_value(rr, nn, v, a...); });
}

// ---- merging: one record fills what another leaves unset ------------------

// Unset means an absent optional value, an empty text or map, or a record
// (or scalar) that still holds its default.
template <class T>
bool is_unset(const std::optional<T>& v) {
  return !v.has_value();
}
inline bool is_unset(const std::string& v) {
  return v.empty();
}
template <class V>
bool is_unset(const TextMap<V>& v) {
  return v.entries.empty();
}
template <class T>
requires std::equality_comparable<T> && std::is_default_constructible_v<T>
bool is_unset(const T& v) {
  return v == T{};
}

template <class T>
void merge_value(T& into, T& from) {
  if (is_unset(into)) into = std::move(from);
}

// Merges `from` into `into` field by field, as each field's spec says.
void merge_record(const RecordSpec& spec, void* into, void* from);

template <class T>
void merge_members(const RecordSpec& spec, T& into, T& from) {
  merge_record(spec, &into, &from);
}
// An optional record that only `from` has starts with every member unset.
template <class T>
void merge_members(const RecordSpec& spec, std::optional<T>& into, std::optional<T>& from) {
  if (!from) return;
  if (!into) into.emplace();
  merge_record(spec, &*into, &*from);
}

}  // namespace quarn::options

// A field of record type R: its key, alias ("" for none), default rule (a
// name of Def), the member it fills and any extra form arguments. The row
// serves any reader: its form is the reader's `read_value` for the member.
#define QUARN_FIELD(R, key, alias, def, member, ...)                                      \
  {                                                                                       \
    key, alias, ::quarn::options::Def::def,                                               \
        [](auto& r, const auto& n, void* p) {                                             \
          return read_value(r, n, static_cast<R*>(p)->member __VA_OPT__(, ) __VA_ARGS__); \
        },                                                                                \
        nullptr, QUARN_FIELD_MERGE_(R, member)                                            \
  }
// A record-valued field merged member by member; `spec_fn` gives its spec.
#define QUARN_FIELD_MEMBERS(R, key, member, spec_fn)                             \
  ::quarn::options::FieldSpec {                                                  \
    key, "", ::quarn::options::Def::Default,                                     \
        [](::quarn::options::Reader& r, const ::quarn::options::Node& n,         \
           void* p) -> ::quarn::options::St {                                    \
          return read_value(r, n, static_cast<R*>(p)->member);                   \
        },                                                                       \
        nullptr,                                                                 \
        [](void* a, void* b) {                                                   \
          ::quarn::options::merge_members(spec_fn(), static_cast<R*>(a)->member, \
                                          static_cast<R*>(b)->member);           \
        },                                                                       \
        &spec_fn                                                                 \
  }
#define QUARN_FIELD_MERGE_(R, member)                                                      \
  [](auto* a, auto* b) {                                                                   \
    ::quarn::options::merge_value(static_cast<R*>(a)->member, static_cast<R*>(b)->member); \
  }
// The same with a default computed when the key is absent.
#define QUARN_FIELD_FILL(R, key, def, member, fill_expr)                                       \
  ::quarn::options::FieldSpec {                                                                \
    key, "", ::quarn::options::Def::def,                                                       \
        [](::quarn::options::Reader& r, const ::quarn::options::Node& n,                       \
           void* p) -> ::quarn::options::St {                                                  \
          return read_value(r, n, static_cast<R*>(p)->member);                                 \
        },                                                                                     \
        [](void* p) { static_cast<R*>(p)->member = fill_expr; }, QUARN_FIELD_MERGE_(R, member) \
  }
