/*
 * Turns JSON text into a tree of nodes that remember their byte offsets, and writes such trees
 * back as compact text. The parser walks the text once by recursive descent and stops at the first
 * syntax error, but keeps what it had read: the failed value becomes an Error placeholder and its
 * enclosing containers are marked broken. Readers can therefore report a wrong type or key that
 * stands before the syntax error. Standalone trees are copied only from documents without errors
 * or trailing text, with repeated keys folded into one.
 */
#include "quarn/compiler_base/json.h"
#include <absl/container/flat_hash_map.h>

#include <double-conversion/double-to-string.h>

#include "quarn/common/internal_error.h"
#include "quarn/common/json.h"

#include <charconv>
#include <cstring>

namespace quarn::options::json {

// Offsets and the broken flags are left out, so equal values from different places match. Kinds
// must agree first: 1 (UInt) differs from 1.0 (Float). Object members are compared in order, so
// {"a":1,"b":2} is not equal to {"b":2,"a":1}.
bool Node::operator==(const Node& o) const {
  if (kind != o.kind) return false;
  switch (kind) {
    case Kind::Null:
    case Kind::Error:
      return true;
    case Kind::Bool:
      return b == o.b;
    case Kind::UInt:
      return u == o.u;
    case Kind::NegInt:
      return i == o.i;
    case Kind::Float:
      return f == o.f;
    case Kind::String:
      return s == o.s;
    case Kind::Array:
      return items == o.items;
    case Kind::Object:
      if (members.size() != o.members.size()) return false;
      for (size_t k = 0; k < members.size(); ++k)
        if (members[k].key != o.members[k].key || !(members[k].value == o.members[k].value))
          return false;
      return true;
  }
  return false;
}

namespace {

// The root has depth 0 and a container is refused once its depth reaches the limit, so 128 nested
// containers pass and the 129th fails. This bounds the stack here and in the later recursion of
// dedupe, write and operator== over a parsed tree.
constexpr int kMaxDepth = 128;

class Parser {
 public:
  explicit Parser(Document& doc) : doc_(doc), t_(doc.text) {}

  void run() {
    skip_ws();
    if (!value(doc_.root, 0)) return;
    skip_ws();
    // Text after a finished value is only noted, not recorded as a syntax error, and the tree
    // stays whole. from_text can then report a bad value first. For `1 x` the offset is 2.
    if (p_ < t_.size()) doc_.trailing_at = static_cast<uint32_t>(p_);
  }

 private:
  // Records the error and turns `n` into the placeholder; returns false.
  bool fail(Node& n, const char* msg, size_t at) {
    doc_.error = SyntaxError{msg, static_cast<uint32_t>(at)};
    // The reset drops anything already stored in n, so a failed value cannot pass for a half-read
    // one. Callers hand the false straight up, so no later error overwrites the recorded one.
    n = Node{};
    n.kind = Kind::Error;
    n.start = n.end = static_cast<uint32_t>(at);
    return false;
  }

  void skip_ws() {
    while (p_ < t_.size() && (t_[p_] == ' ' || t_[p_] == '\t' || t_[p_] == '\n' || t_[p_] == '\r'))
      ++p_;
  }

  bool value(Node& n, int depth) {
    if (p_ >= t_.size()) return fail(n, "EOF while parsing a value", p_);
    n.start = static_cast<uint32_t>(p_);
    char c = t_[p_];
    bool ok;
    switch (c) {
      case '{':
        ok = object(n, depth);
        break;
      case '[':
        ok = array(n, depth);
        break;
      case '"':
        n.kind = Kind::String;
        ok = string(n.s, n);
        break;
      case 't':
        ok = word(n, "true", Kind::Bool, true);
        break;
      case 'f':
        ok = word(n, "false", Kind::Bool, false);
        break;
      case 'n':
        ok = word(n, "null", Kind::Null, false);
        break;
      default:
        if (c == '-' || (c >= '0' && c <= '9'))
          ok = number(n);
        else
          return fail(n, "expected value", p_);
    }
    // p_ stands just past the value, so end is exclusive. After a failure it is not set: a broken
    // container has a valid start but no usable end.
    if (ok) n.end = static_cast<uint32_t>(p_);
    return ok;
  }

  bool word(Node& n, const char* w, Kind k, bool b) {
    size_t len = std::strlen(w);
    for (size_t j = 0; j < len; ++j) {
      if (p_ + j >= t_.size()) return fail(n, "EOF while parsing a value", t_.size());
      // Comparing byte by byte puts the error on the first wrong character: `trux` fails at offset
      // 3. `truex` matches as `true`, and the x is left for the caller to refuse.
      if (t_[p_ + j] != w[j]) return fail(n, "expected ident", p_ + j);
    }
    p_ += len;
    n.kind = k;
    n.b = b;
    return true;
  }

  static bool digit(char c) { return c >= '0' && c <= '9'; }

  bool number(Node& n) {
    size_t s = p_;
    bool neg = t_[p_] == '-';
    if (neg) ++p_;
    if (p_ >= t_.size()) return fail(n, "EOF while parsing a value", p_);
    if (!digit(t_[p_])) return fail(n, "invalid number", p_);
    if (t_[p_] == '0') {
      ++p_;
      // A leading zero must stand alone: `01` fails at the 1, while `0.1` and `0e1` go on.
      if (p_ < t_.size() && digit(t_[p_])) return fail(n, "invalid number", p_);
    } else {
      while (p_ < t_.size() && digit(t_[p_])) ++p_;
    }
    bool integral = true;
    if (p_ < t_.size() && t_[p_] == '.') {
      integral = false;
      ++p_;
      if (p_ >= t_.size()) return fail(n, "EOF while parsing a value", p_);
      if (!digit(t_[p_])) return fail(n, "invalid number", p_);
      while (p_ < t_.size() && digit(t_[p_])) ++p_;
    }
    if (p_ < t_.size() && (t_[p_] == 'e' || t_[p_] == 'E')) {
      integral = false;
      ++p_;
      if (p_ < t_.size() && (t_[p_] == '+' || t_[p_] == '-')) ++p_;
      if (p_ >= t_.size()) return fail(n, "EOF while parsing a value", p_);
      if (!digit(t_[p_])) return fail(n, "invalid number", p_);
      while (p_ < t_.size() && digit(t_[p_])) ++p_;
    }
    // The grammar is checked by the scan above because from_chars is laxer than JSON; it would
    // take `01` or `1.`.
    const char* b = t_.data() + s;
    const char* e = t_.data() + p_;
    if (integral) {
      if (neg) {
        int64_t v;
        auto r = std::from_chars(b, e, v);
        if (r.ec == std::errc{} && r.ptr == e) {
          // `-0` is stored as UInt 0, so NegInt means strictly below zero and read_uint accepts
          // `-0`.
          n.kind = v == 0 ? Kind::UInt : Kind::NegInt;
          n.i = v;
          n.u = 0;
          return true;
        }
      } else {
        uint64_t v;
        auto r = std::from_chars(b, e, v);
        if (r.ec == std::errc{} && r.ptr == e) {
          n.kind = Kind::UInt;
          n.u = v;
          return true;
        }
      }
    }
    // Integers too large for their 64-bit type also arrive here and become Float:
    // 18446744073709551616, one above the uint64_t maximum, reads as about 1.8e19.
    double d;
    auto r = std::from_chars(b, e, d);
    if (r.ec == std::errc::result_out_of_range) {
      // Underflow reads as zero; only overflow is an error.
      bool tiny = false;
      for (const char* q = b; q < e; ++q)
        if (*q == 'e' || *q == 'E') tiny = q + 1 < e && q[1] == '-';
      if (!tiny) return fail(n, "number out of range", s);
      // from_chars leaves d unwritten on a range error, so it must be set here. The sign is kept:
      // -1e-400 becomes -0.0.
      d = neg ? -0.0 : 0.0;
    } else if (r.ec != std::errc{}) {
      return fail(n, "invalid number", s);
    }
    n.kind = Kind::Float;
    n.f = d;
    return true;
  }

  // Reads a string starting at the opening quote; `n` takes the error.
  bool string(std::string& out, Node& n) {
    using F = quarn::json::StringFault;
    ++p_;
    quarn::json::StringRead r = quarn::json::read_string_body(t_, p_, out, false);
    switch (r.fault) {
      case F::None:
        return true;
      case F::Eof:
        return fail(n, "EOF while parsing a string", r.at);
      case F::Control:
        return fail(n, "control character (\\u0000-\\u001F) found while parsing a string", r.at);
      case F::BadEscape:
        return fail(n, "invalid escape", r.at);
      case F::LoneSurrogate:
        return fail(n, "lone leading surrogate in hex escape", r.at);
      case F::UnpairedLead:
        return fail(n, "unexpected end of hex escape", r.at);
    }
    QUARN_UNREACHABLE();
  }

  bool array(Node& n, int depth) {
    n.kind = Kind::Array;
    if (depth >= kMaxDepth) return fail(n, "recursion limit exceeded", p_);
    ++p_;
    skip_ws();
    if (p_ < t_.size() && t_[p_] == ']') {
      ++p_;
      return true;
    }
    for (;;) {
      skip_ws();
      if (p_ >= t_.size()) return cut(n, "EOF while parsing a list", p_);
      // The empty array has returned already, so a `]` here can only follow a comma: `[1,]` fails
      // at offset 3.
      if (t_[p_] == ']') return cut(n, "trailing comma", p_);
      // The element is added before it is read, so a failed one stays in the list as a
      // placeholder. `[1,x` leaves two items, UInt 1 and Error.
      n.items.emplace_back();
      if (!value(n.items.back(), depth + 1)) {
        n.broken = true;
        return false;
      }
      skip_ws();
      if (p_ >= t_.size()) return cut(n, "EOF while parsing a list", p_);
      if (t_[p_] == ',') {
        ++p_;
        continue;
      }
      if (t_[p_] == ']') {
        ++p_;
        return true;
      }
      return cut(n, "expected `,` or `]`", p_);
    }
  }

  // A container cut short after its complete children.
  bool cut(Node& n, const char* msg, size_t at) {
    // Unlike fail, this keeps the node's kind and children, because the fault lies between
    // children and not in one of them. Readers can still work through the children before they
    // meet the syntax error.
    doc_.error = SyntaxError{msg, static_cast<uint32_t>(at)};
    n.broken = true;
    return false;
  }

  bool object(Node& n, int depth) {
    n.kind = Kind::Object;
    if (depth >= kMaxDepth) return fail(n, "recursion limit exceeded", p_);
    ++p_;
    skip_ws();
    if (p_ < t_.size() && t_[p_] == '}') {
      ++p_;
      return true;
    }
    for (;;) {
      skip_ws();
      if (p_ >= t_.size()) return cut(n, "EOF while parsing an object", p_);
      if (t_[p_] == '}') return cut(n, "trailing comma", p_);
      if (t_[p_] != '"') return cut(n, "key must be a string", p_);
      n.members.emplace_back();
      Member& m = n.members.back();
      // A fault inside the key has no node of its own, so the member's value becomes the
      // placeholder.
      if (!string(m.key, m.value)) {
        m.key_broken = true;
        n.broken = true;
        return false;
      }
      // Taken before blanks are skipped, so key_end - 1 is the closing quote, where
      // Reader::fail_key points.
      m.key_end = static_cast<uint32_t>(p_);
      skip_ws();
      if (p_ >= t_.size() || t_[p_] != ':') {
        fail(m.value, p_ >= t_.size() ? "EOF while parsing an object" : "expected `:`", p_);
        // A key without its colon counts as broken although its text is complete. Readers then
        // report the syntax error rather than an unknown or duplicate field. If only the value
        // fails, the key stays usable and such a key error comes first.
        m.key_broken = true;
        n.broken = true;
        return false;
      }
      ++p_;
      skip_ws();
      if (!value(m.value, depth + 1)) {
        n.broken = true;
        return false;
      }
      skip_ws();
      if (p_ >= t_.size()) return cut(n, "EOF while parsing an object", p_);
      if (t_[p_] == ',') {
        ++p_;
        continue;
      }
      if (t_[p_] == '}') {
        ++p_;
        return true;
      }
      return cut(n, "expected `,` or `}`", p_);
    }
  }

  Document& doc_;
  std::string_view t_;
  size_t p_ = 0;
};

void dedupe(Node& n) {
  // Children are folded before their parent moves them. {"a":1,"b":2,"a":3} becomes {"a":3,"b":2}.
  for (Node& c : n.items) dedupe(c);
  if (n.kind != Kind::Object) return;
  std::vector<Member> out;
  out.reserve(n.members.size());
  // Key -> position in `out`: a repeated key keeps its first place, takes the later value.
  absl::flat_hash_map<std::string_view, size_t> seen;
  seen.reserve(n.members.size());
  for (Member& m : n.members) {
    dedupe(m.value);
    auto it = seen.find(std::string_view(m.key));
    if (it != seen.end()) {
      out[it->second].value = std::move(m.value);
      continue;
    }
    out.push_back(std::move(m));  // reserved: keys in `out` never move
    // The view must point into `out`, since m.key has just been moved from.
    seen.emplace(std::string_view(out.back().key), out.size() - 1);
  }
  n.members = std::move(out);
}

void write(std::string& out, const Node& n) {
  switch (n.kind) {
    case Kind::Null:
    case Kind::Error:
      out += "null";
      break;
    case Kind::Bool:
      out += n.b ? "true" : "false";
      break;
    case Kind::UInt:
      out += std::to_string(n.u);
      break;
    case Kind::NegInt:
      out += std::to_string(n.i);
      break;
    case Kind::Float:
      // The float form has a decimal point for finite values, so 1.0 is written as 1.0 and reads
      // back as Float, not as UInt.
      out += format_float(n.f);
      break;
    case Kind::String:
      quarn::json::write_string(out, n.s);
      break;
    case Kind::Array:
      out += '[';
      for (size_t k = 0; k < n.items.size(); ++k) {
        if (k) out += ',';
        write(out, n.items[k]);
      }
      out += ']';
      break;
    case Kind::Object:
      out += '{';
      for (size_t k = 0; k < n.members.size(); ++k) {
        if (k) out += ',';
        quarn::json::write_string(out, n.members[k].key);
        out += ':';
        write(out, n.members[k].value);
      }
      out += '}';
      break;
  }
}

}  // namespace

Document parse(std::string_view text) {
  Document doc;
  doc.text = std::string(text);
  // The parser views doc.text, the document's own copy, so the caller's text need not outlive this
  // call. Failure shows only in doc.error, next to a partial root.
  Parser(doc).run();
  return doc;
}

std::optional<Node> to_tree(const Document& doc) {
  if (doc.error || doc.trailing_at) return std::nullopt;
  Node n = doc.root;
  // Works on a copy; the document keeps its repeated keys, which record readers need to report
  // duplicates.
  dedupe(n);
  return n;
}

LineCol line_col(std::string_view text, uint32_t at) {
  uint32_t line = 1, col = 1;
  for (size_t k = 0; k < at && k < text.size(); ++k) {
    unsigned char c = static_cast<unsigned char>(text[k]);
    if (c == '\n') {
      ++line;
      col = 1;
    } else if ((c & 0xC0) != 0x80) {
      ++col;
    }
  }
  return {line, col};
}

std::string format_float(double v) {
  // The converter accepts only finite values, so the special ones must be answered first.
  if (v != v) return "NaN";
  if (v == __builtin_inf()) return "inf";
  if (v == -__builtin_inf()) return "-inf";
  char digits[32];
  bool sign;
  int length, point;
  double_conversion::DoubleToStringConverter::DoubleToAscii(
      v, double_conversion::DoubleToStringConverter::SHORTEST, 0, digits, sizeof digits, &sign,
      &length, &point);
  std::string out;
  if (sign) out += '-';
  // The value is 0.DIGITS times ten to the power `point`, and no exponent is printed. 0.05 has
  // digits 5 and point -1, giving "0." + "0" + "5"; 1500 has digits 15 and point 4, giving "15" +
  // "00" + ".0"; 12.5 has digits 125 and point 2.
  if (point <= 0) {
    out += "0.";
    out.append(static_cast<size_t>(-point), '0');
    out.append(digits, static_cast<size_t>(length));
  } else if (point >= length) {
    out.append(digits, static_cast<size_t>(length));
    out.append(static_cast<size_t>(point - length), '0');
    out += ".0";
  } else {
    out.append(digits, static_cast<size_t>(point));
    out += '.';
    out.append(digits + point, static_cast<size_t>(length - point));
  }
  return out;
}

std::string to_string(const Node& n) {
  std::string out;
  write(out, n);
  return out;
}

}  // namespace quarn::options::json
