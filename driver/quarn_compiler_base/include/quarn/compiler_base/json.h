#pragma once
// The JSON reader behind the option records. It keeps what the option readers
// need and plain JSON libraries drop: members in text order with repeated keys
// kept, integers told from floats, and the byte offsets of every value. A text
// with a syntax error still yields the part read before the error; the option
// readers report the syntax error only when they reach it, so faults earlier in
// the text are reported first, as a streaming reader would.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quarn::options::json {

enum class Kind : uint8_t {
  Null,
  Bool,
  UInt,    // an integer >= 0 that fits 64 bits unsigned
  NegInt,  // an integer < 0 that fits 64 bits signed
  Float,   // anything else numeric, integers out of range included
  String,
  Array,
  Object,
  Error,  // where a syntax error stopped the reading
};

struct Member;

struct Node {
  Kind kind = Kind::Null;
  // Set on a container (and its ancestors) that the syntax error cut short.
  bool broken = false;
  bool b = false;
  uint64_t u = 0;
  int64_t i = 0;
  double f = 0;
  uint32_t start = 0;  // offset of the first byte of the value
  uint32_t end = 0;    // offset just past its last byte
  std::string s;
  std::vector<Node> items;
  std::vector<Member> members;

  bool is_null() const { return kind == Kind::Null; }
  bool is_object() const { return kind == Kind::Object; }
  bool is_array() const { return kind == Kind::Array; }
  bool is_string() const { return kind == Kind::String; }
  bool is_bool() const { return kind == Kind::Bool; }
  bool operator==(const Node& o) const;  // by content, offsets ignored
};

struct Member {
  std::string key;
  uint32_t key_end = 0;     // offset just past the closing quote of the key
  bool key_broken = false;  // the syntax error lies in the key or before the value
  Node value;
};

struct SyntaxError {
  std::string message;
  uint32_t at = 0;
};

struct Document {
  std::string text;
  Node root;
  std::optional<SyntaxError> error;     // the first syntax error, if any
  std::optional<uint32_t> trailing_at;  // non-blank text after a complete value
};

// Reads a whole text. Never fails: faults are recorded in the document.
Document parse(std::string_view text);

// Builds the value tree of a complete document: every object keeps each key
// once, at the place where it first appears, with the value given last.
// Returns nullopt when the document has a syntax error or trailing text.
std::optional<Node> to_tree(const Document& doc);

// Line (from 1) and column (from 1, counted in characters) of an offset.
struct LineCol {
  uint32_t line;
  uint32_t column;
};
LineCol line_col(std::string_view text, uint32_t at);

// Shortest text that reads back as `v`, positional, with ".0" on whole numbers.
std::string format_float(double v);

// The JSON text of a value (compact, members in order).
std::string to_string(const Node& n);

}  // namespace quarn::options::json
