#pragma once
// A small JSON reader and writer for plain documents (source maps and the
// like). Object members keep their order; numbers are doubles.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quarn/common/error.h"
#include "quarn/common/result.h"

namespace quarn::json {

class Value;
using Array = std::vector<Value>;
using Object = std::vector<std::pair<std::string, Value>>;

class Value {
 public:
  Value() = default;
  Value(std::nullptr_t) {}
  Value(bool b) : v_(b) {}
  Value(double d) : v_(d) {}
  Value(int i) : v_(static_cast<double>(i)) {}
  Value(std::string s) : v_(std::move(s)) {}
  Value(const char* s) : v_(std::string(s)) {}
  Value(Array a) : v_(std::move(a)) {}
  Value(Object o) : v_(std::move(o)) {}

  bool is_null() const { return v_.index() == 0; }
  bool is_bool() const { return v_.index() == 1; }
  bool is_number() const { return v_.index() == 2; }
  bool is_string() const { return v_.index() == 3; }
  bool is_array() const { return v_.index() == 4; }
  bool is_object() const { return v_.index() == 5; }

  bool as_bool() const { return std::get<bool>(v_); }
  double as_number() const { return std::get<double>(v_); }
  const std::string& as_string() const { return std::get<std::string>(v_); }
  const Array& as_array() const { return std::get<Array>(v_); }
  const Object& as_object() const { return std::get<Object>(v_); }
  Object& as_object() { return std::get<Object>(v_); }

  // The first member with this key, or nullptr (also when this is no object).
  const Value* find(std::string_view key) const;

  bool operator==(const Value&) const = default;

 private:
  std::variant<std::monostate, bool, double, std::string, Array, Object> v_;
};

// Errors read "<what> at line L column C" (1-based, columns in bytes).
Result<Value, Error> parse(std::string_view text);

// The body of a string, from just past its opening quote to just past its
// closing one, escapes decoded into `out`; both JSON readers use it. Where it
// stops short, `at` is the offending byte (the end of the text for an early
// end). Lone surrogates have no UTF-8 form: with `replace_lone_surrogates`
// they read as U+FFFD, else they are faults.
enum class StringFault : uint8_t {
  None,
  Eof,
  Control,        // a raw byte below 0x20
  BadEscape,      // an unknown escape letter or a non-hex digit
  LoneSurrogate,  // a trailing surrogate without a leading one
  UnpairedLead,   // a leading surrogate not followed by `\u`
};
struct StringRead {
  StringFault fault = StringFault::None;
  size_t at = 0;
};
StringRead read_string_body(std::string_view text, size_t& pos, std::string& out,
                            bool replace_lone_surrogates);

// Compact output; strings escape '"', '\\' and control characters only.
std::string write(const Value& value);
void write_string(std::string& out, std::string_view text);

}  // namespace quarn::json
