#pragma once
// Double-brace templates: {{path}} (HTML-escaped), {{{path}}} (raw), helper
// calls with path, literal and (sub expression) arguments, the blocks if,
// unless, each and with (each with an else part), comments, whitespace
// control with ~, and the helpers lookup, eq, ne, not, and, or, len. A path
// that names nothing renders as empty text. Helpers registered by name write
// their text unescaped.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "quarn/common/error.h"
#include "quarn/common/result.h"

namespace quarn::templates {

// A value a template sees: nothing, a text, a list of texts, a number or a flag.
struct Value {
  std::variant<std::monostate, std::string, std::vector<std::string>, double, bool> v;

  bool is_text() const { return std::holds_alternative<std::string>(v); }
  const std::string* text() const { return std::get_if<std::string>(&v); }
  bool truthy() const;
  std::string render() const;
};

using Data = std::map<std::string, Value, std::less<>>;

// A helper gets its evaluated arguments and returns the text it writes.
using Helper = std::function<std::string(const std::vector<Value>& params)>;

struct Node;
// A compiled template; cheap to copy (the tree is shared and immutable).
class Template {
 public:
  static Result<Template, Error> compile(std::string_view text);

 private:
  friend class Registry;
  std::shared_ptr<const std::vector<Node>> nodes_;
};

class Registry {
 public:
  void register_helper(std::string name, Helper helper);
  // Compiles and stores under `key`, replacing what was there.
  Status<Error> register_template(std::string key, std::string_view text);
  bool has_template(std::string_view key) const;

  Result<std::string, Error> render(std::string_view key, const Data& data) const;
  Result<std::string, Error> render_template(const Template& t, const Data& data) const;
  // Compiles and renders once.
  Result<std::string, Error> render_text(std::string_view text, const Data& data) const;

 private:
  std::map<std::string, Helper, std::less<>> helpers_;
  std::map<std::string, Template, std::less<>> templates_;
};

// The rewriting of double-brace output: & < > " ' ` = as character references.
std::string html_escape(std::string_view text);

}  // namespace quarn::templates
