/*
 * Reads parsed nodes into plain values and records, and words the errors. A record is described by
 * a table of fields whose callbacks do the reading, so one loop serves objects and another serves
 * arrays, whatever the record type. The Reader is passed along and supplies the road, which
 * changes a few rules, and the document with its syntax error. Parsing is already over, so a
 * broken node matters only when a loop reaches it, and an earlier type or key error wins over a
 * later syntax error. After a failure the output may be partly filled.
 */
#include "quarn/compiler_base/read.h"

#include "record_util.h"

#include <algorithm>

#include "quarn/common/json.h"

namespace quarn::options {

using json::Kind;

Err<OptionError> Reader::fail(const Node& n, At at, std::string msg) const {
  // An offset of -1 means that the error has no position.
  OptionError e{std::move(msg), -1};
  if (positions()) {
    switch (at) {
      case At::Last:
        // end is exclusive, so the last character is end - 1: `true` at offsets 6 to 10 reports 9.
        // A zero-width placeholder has no last character and falls back to start.
        e.at = n.end > n.start ? n.end - 1 : n.start;
        break;
      case At::Start:
        e.at = n.start;
        break;
      case At::After:
        e.at = n.end;
        break;
    }
  }
  return Err{std::move(e)};
}

Err<OptionError> Reader::fail_key(const Member& m, std::string msg) const {
  OptionError e{std::move(msg), -1};
  // Points at the key's closing quote; the test for zero keeps the unsigned subtraction from
  // wrapping.
  if (positions()) e.at = m.key_end > 0 ? m.key_end - 1 : 0;
  return Err{std::move(e)};
}

Err<OptionError> Reader::fail_offset(uint32_t at, std::string msg) const {
  OptionError e{std::move(msg), -1};
  if (positions()) e.at = at;
  return Err{std::move(e)};
}

Err<OptionError> Reader::syntax() const {
  // A parse records at most one error, so whichever broken node a reader meets, this is the one to
  // report.
  if (doc_ && doc_->error) return Err{OptionError{doc_->error->message, doc_->error->at}};
  // A broken value without a recorded error cannot be built; stay safe.
  return Err{OptionError{"EOF while parsing a value", -1}};
}

St Reader::complete(const Node& n) const {
  // Looking at this node alone is enough, because the parser marks the whole chain of containers
  // around a failure as broken.
  if (n.kind == Kind::Error || n.broken) return syntax();
  return ok();
}

// ---- messages -------------------------------------------------------------

std::string found(const Node& n) {
  switch (n.kind) {
    case Kind::Null:
    case Kind::Error:
      return "null";
    case Kind::Bool:
      return n.b ? "boolean `true`" : "boolean `false`";
    case Kind::UInt:
      return "integer `" + std::to_string(n.u) + "`";
    case Kind::NegInt:
      return "integer `" + std::to_string(n.i) + "`";
    case Kind::Float:
      return "floating point `" + json::format_float(n.f) + "`";
    case Kind::String: {
      std::string out = "string ";
      // Strings are written quoted as JSON, while arrays and objects are named by kind only, which
      // keeps their contents out of messages.
      quarn::json::write_string(out, n.s);
      return out;
    }
    case Kind::Array:
      return "sequence";
    case Kind::Object:
      return "map";
  }
  return "null";
}

std::string name_list(std::span<const std::string_view> names) {
  // An empty list would give a bare "one of ", so match_name and read_object word that case
  // themselves.
  std::string out;
  if (names.size() == 1) {
    out = "`" + std::string(names[0]) + "`";
  } else if (names.size() == 2) {
    out = "`" + std::string(names[0]) + "` or `" + std::string(names[1]) + "`";
  } else {
    out = "one of ";
    for (size_t k = 0; k < names.size(); ++k) {
      if (k) out += ", ";
      out += "`" + std::string(names[k]) + "`";
    }
  }
  return out;
}

Err<OptionError> invalid_type(const Reader& r, const Node& n, std::string_view expected) {
  // A container is reported at its opening bracket, which is known even when it is broken and has
  // no end. Scalars are reported at their last character.
  bool container = n.is_array() || n.is_object();
  return r.fail(n, container ? Reader::At::Start : Reader::At::Last,
                "invalid type: " + found(n) + ", expected " + std::string(expected));
}

Err<OptionError> invalid_int(const Reader& r, const Node& n, std::string_view expected) {
  return r.fail(n, Reader::At::Last,
                "invalid value: " + found(n) + ", expected " + std::string(expected));
}

// ---- value forms ----------------------------------------------------------

St read_bool(Reader& r, const Node& n, bool& out) {
  QUARN_TRY(r.check(n));
  if (!n.is_bool()) return invalid_type(r, n, "a boolean");
  out = n.b;
  return ok();
}

St read_string(Reader& r, const Node& n, std::string& out) {
  QUARN_TRY(r.check(n));
  if (!n.is_string()) return invalid_type(r, n, "a string");
  out = n.s;
  return ok();
}

St read_uint(Reader& r, const Node& n, uint64_t& out, uint64_t max, std::string_view type) {
  QUARN_TRY(r.check(n));
  if (n.kind == Kind::UInt) {
    // The kind is right but the number is too big, hence "invalid value" and not "invalid type":
    // 300 with max 255 ends here.
    if (n.u > max) return invalid_int(r, n, type);
    out = n.u;
    return ok();
  }
  // NegInt is below zero, so it fits no unsigned range. Floats fall through to a type error, even
  // 1.0.
  if (n.kind == Kind::NegInt) return invalid_int(r, n, type);
  return invalid_type(r, n, type);
}

St read_unit(Reader& r, const Node& n) {
  QUARN_TRY(r.check(n));
  if (n.is_null()) return ok();
  // An empty object stands for unit on the Buffered road alone; BufferedRef, Tree and Text accept
  // just null.
  if (r.road() == Road::Buffered && n.is_object() && n.members.empty()) return ok();
  return invalid_type(r, n, "unit");
}

namespace {

St match_name(Reader& r, std::span<const std::string_view> names, const std::string& text,
              size_t& out, const Node* at_node, const Member* at_key) {
  // Names match exactly, including case, and `out` is written only on a match. When at_key is
  // null, at_node must be set, because the error is placed on it.
  for (size_t k = 0; k < names.size(); ++k)
    if (names[k] == text) {
      out = k;
      return ok();
    }
  std::string msg = "unknown variant `" + text + "`, ";
  msg += names.empty() ? "there are no variants" : "expected " + name_list(names);
  if (at_key) return r.fail_key(*at_key, std::move(msg));
  return r.fail(*at_node, Reader::At::Last, std::move(msg));
}

}  // namespace

St read_choice(Reader& r, const Node& n, std::span<const std::string_view> names, size_t& out) {
  // Accepts a bare name or an object with that name as its single key and a unit value: "x" and
  // {"x":null} give the same index.
  QUARN_TRY(r.check(n));
  if (n.is_string()) return match_name(r, names, n.s, out, &n, nullptr);
  if (n.is_object()) {
    // Must precede the count: `{"x":null` cut off before its brace has one member and would
    // otherwise pass.
    QUARN_TRY(r.complete(n));
    if (n.members.size() != 1)
      return r.fail(n, Reader::At::After, "invalid value: map, expected map with a single key");
    const Member& m = n.members[0];
    QUARN_TRY(match_name(r, names, m.key, out, nullptr, &m));
    return read_unit(r, m.value);
  }
  return invalid_type(r, n, "string or map");
}

St skip(Reader& r, const Node& n) {
  // An ignored value must still be complete JSON on the text road. On the other roads the value
  // comes from one already read in full.
  if (r.road() == Road::Text) return r.complete(n);
  return ok();
}

// ---- records --------------------------------------------------------------

std::string key_list(const RecordSpec& spec) {
  std::vector<std::string_view> names;
  for (const FieldSpec& f : spec.fields) {
    if (f.alias.empty()) {
      names.push_back(f.key);
    } else {
      std::string_view a = f.key, b = f.alias;
      // A field and its alias are listed side by side in alphabetical order, while the fields keep
      // the order of the spec. Key "b" with alias "a" is listed as `a`, `b`.
      if (b < a) std::swap(a, b);
      names.push_back(a);
      names.push_back(b);
    }
  }
  return name_list(names);
}

namespace {

std::string struct_text(const RecordSpec& spec) {
  return std::string(spec.tuple ? "tuple struct " : "struct ") + std::string(spec.name);
}

St read_object(Reader& r, const Node& n, const RecordSpec& spec, void* rec,
               std::vector<const Member*>* rest) {
  // Tracked per field and not per key, so a field given once by key and once by alias is a
  // duplicate.
  std::vector<bool> seen(spec.fields.size(), false);
  for (const Member& m : n.members) {
    // Tested before the lookup, since the key may be partial or lack its colon and must not be
    // reported as unknown.
    if (m.key_broken) return r.syntax();
    size_t idx = spec.fields.size();
    for (size_t k = 0; k < spec.fields.size(); ++k) {
      const FieldSpec& f = spec.fields[k];
      if (m.key == f.key || (!f.alias.empty() && m.key == f.alias)) {
        idx = k;
        break;
      }
    }
    if (idx == spec.fields.size()) {
      switch (spec.unknown) {
        case Unknown::Reject:
          if (spec.fields.empty())
            return r.fail_key(m, "unknown field `" + m.key + "`, there are no fields");
          return r.fail_key(m, "unknown field `" + m.key + "`, expected " + key_list(spec));
        case Unknown::Ignore:
          QUARN_TRY(skip(r, m.value));
          continue;
        case Unknown::Collect:
          QUARN_TRY(skip(r, m.value));
          // The pointer refers into n.members, so `rest` is usable only while n is alive and
          // unchanged. Repeated unknown keys are all kept.
          if (rest) rest->push_back(&m);
          continue;
      }
    }
    const FieldSpec& f = spec.fields[idx];
    // Tested before the value is read, so a duplicate cannot overwrite the first value.
    if (seen[idx]) return r.fail_key(m, "duplicate field `" + std::string(f.key) + "`");
    seen[idx] = true;
    QUARN_TRY(f.read(r, m.value, rec));
  }
  // Must come before the search for missing fields, because an absent field may lie in the part
  // that was cut off.
  if (n.broken) return r.syntax();
  for (size_t k = 0; k < spec.fields.size(); ++k) {
    if (seen[k]) continue;
    const FieldSpec& f = spec.fields[k];
    if (f.def == Def::Required)
      return r.fail(n, Reader::At::After, "missing field `" + std::string(f.key) + "`");
    // Without a fill callback the field keeps whatever rec already held.
    if (f.fill) f.fill(rec);
  }
  return ok();
}

std::string elements(size_t m, bool sequence) {
  std::string out = std::to_string(m) + (m == 1 ? " element" : " elements");
  if (sequence) out += " in sequence";
  return out;
}

St read_array(Reader& r, const Node& n, const RecordSpec& spec, void* rec) {
  const size_t m = spec.fields.size();
  // Items are matched to fields by position, and missing ones at the end may be filled in.
  for (size_t k = 0; k < m; ++k) {
    const FieldSpec& f = spec.fields[k];
    if (k < n.items.size()) {
      QUARN_TRY(f.read(r, n.items[k], rec));
      continue;
    }
    // A cut array may have lost this very element, so the syntax error goes before the length
    // error.
    if (n.broken) return r.syntax();
    // Stricter than the object form, where only Required fields must be present: here a field may
    // be left out only if it is Default. With three fields and two items the message says length
    // 2, expected 3 elements.
    if (f.def != Def::Default)
      return r.fail(n, Reader::At::After,
                    "invalid length " + std::to_string(k) + ", expected " + struct_text(spec) +
                        " with " + elements(m, false));
    if (f.fill) f.fill(rec);
  }
  if (n.items.size() > m) {
    switch (r.road()) {
      case Road::Text:
        // The text road stops at the first extra item, even when a syntax error follows. With one
        // field, `[1,2,x` reports the 2 at offset 3. The other roads count the items instead.
        return r.fail(n.items[m], Reader::At::Start, "trailing characters");
      case Road::Buffered:
      case Road::BufferedRef:
        return r.fail(
            n, Reader::At::After,
            "invalid length " + std::to_string(n.items.size()) + ", expected " + elements(m, true));
      case Road::Tree:
        return r.fail(n, Reader::At::After,
                      "invalid length " + std::to_string(n.items.size()) +
                          ", expected fewer elements in array");
    }
  }
  if (n.broken) {
    // The reader stops after its fields; the rest of the text still has to close.
    return r.syntax();
  }
  return ok();
}

}  // namespace

St read_record(Reader& r, const Node& n, const RecordSpec& spec, void* rec,
               std::vector<const Member*>* rest) {
  QUARN_TRY(r.check(n));
  // `tuple` rules out the object form and `object_only` the array form. rec must point to the type
  // that the spec's callbacks expect. Only the object form fills `rest`.
  if (n.is_object() && !spec.tuple) return read_object(r, n, spec, rec, rest);
  if (n.is_array() && !spec.object_only) return read_array(r, n, spec, rec);
  return invalid_type(r, n, struct_text(spec));
}

St split_tagged(Reader& r, const Node& n, std::string_view enum_name, std::string_view tag,
                std::span<const std::string_view> variants, size_t& variant, Node& content) {
  // Separates the tag from the rest, which the caller then reads as the chosen variant. With tag
  // "t" and variants a and b, {"t":"b","x":1} gives variant 1 and content {"x":1}; ["b",1] gives
  // variant 1 and content [1]. `content` must not be n itself, since it is reset while n is in
  // use.
  QUARN_TRY(r.check(n));
  auto read_tag = [&](const Node& v) -> St {
    QUARN_TRY(r.check(v));
    if (v.is_string()) {
      for (size_t k = 0; k < variants.size(); ++k)
        if (variants[k] == v.s) {
          variant = k;
          return ok();
        }
      return r.fail(v, Reader::At::Last,
                    "unknown variant `" + v.s + "`, expected " + name_list(variants));
    }
    // A tag may also be an index into `variants`, so with two variants 0 and 1 pass and 2 fails.
    // Negative numbers and floats are type errors.
    if (v.kind == Kind::UInt) {
      if (v.u >= variants.size())
        return r.fail(v, Reader::At::Last,
                      "invalid value: integer `" + std::to_string(v.u) +
                          "`, expected variant index 0 <= i < " + std::to_string(variants.size()));
      variant = static_cast<size_t>(v.u);
      return ok();
    }
    return invalid_type(r, v, "variant identifier");
  };
  std::string missing = "missing field `" + std::string(tag) + "`";
  if (n.is_object()) {
    content = Node{};
    content.kind = Kind::Object;
    // Content keeps the span of the whole value, so an error placed after it, such as a missing
    // field, points past the original object.
    content.start = n.start;
    content.end = n.end;
    bool seen = false;
    for (const Member& m : n.members) {
      if (m.key_broken) return r.syntax();
      if (m.key == tag) {
        if (seen) return r.fail_key(m, "duplicate field `" + std::string(tag) + "`");
        seen = true;
        QUARN_TRY(read_tag(m.value));
        // The tag is not copied, or a variant that rejects unknown fields would fail on it.
        continue;
      }
      QUARN_TRY(skip(r, m.value));
      // The tag may stand anywhere, so the members before it are collected too. Copies keep their
      // offsets for later errors.
      content.members.push_back(m);
    }
    if (n.broken) return r.syntax();
    if (!seen) return r.fail(n, Reader::At::After, std::move(missing));
    return ok();
  }
  if (n.is_array()) {
    // In an array the tag must be the first item; later items are not searched for it.
    if (n.items.empty()) {
      if (n.broken) return r.syntax();
      return r.fail(n, Reader::At::After, std::move(missing));
    }
    QUARN_TRY(read_tag(n.items[0]));
    content = Node{};
    content.kind = Kind::Array;
    content.start = n.start;
    content.end = n.end;
    for (size_t k = 1; k < n.items.size(); ++k) {
      QUARN_TRY(skip(r, n.items[k]));
      content.items.push_back(n.items[k]);
    }
    if (n.broken) return r.syntax();
    return ok();
  }
  return invalid_type(r, n, "internally tagged enum " + std::string(enum_name));
}

Node object_of(const Node& whole, const std::vector<const Member*>& members) {
  Node n;
  n.kind = Kind::Object;
  n.start = whole.start;
  n.end = whole.end;
  // Members are copied, so the result no longer depends on the pointers, but they must be valid
  // during the call. They typically come from the `rest` of read_record.
  for (const Member* m : members) n.members.push_back(*m);
  return n;
}

void merge_record(const RecordSpec& spec, void* into, void* from) {
  // Each field's merge is called without a null test, so a spec used here must set it throughout.
  // `from` is not const and may be changed by the callbacks.
  for (const FieldSpec& f : spec.fields) f.merge(into, from);
}

}  // namespace quarn::options
