// The three keys of package.json the resolver reads: `main`, `module` and
// `browser`; every other member is skipped.

#include "quarn/common/json.h"
#include "quarn/ecma/loader/resolve.h"

namespace quarn::loader {

namespace {

const char* kind_name(const json::Value& v) {
  if (v.is_null()) return "null";
  if (v.is_bool()) return "a boolean";
  if (v.is_number()) return "a number";
  if (v.is_string()) return "a string";
  if (v.is_array()) return "a sequence";
  return "a map";
}

// A null counts as an absent field, while a value of another type is an error that names the kind
// found.
Result<std::optional<std::string>, Error> text_field(const json::Value& v) {
  if (v.is_null()) return std::optional<std::string>();
  if (!v.is_string())
    return Err{Error(std::string("invalid type: ") + kind_name(v) + ", expected a string")};
  return std::optional<std::string>(v.as_string());
}

// Fills one of two fields of `out`: a string sets the entry, an object sets the table, and null
// sets neither. The bool carries no information; only success or failure matters to the callers.
Result<bool, Error> browser_field(const json::Value& v, PackageJson& out) {
  if (v.is_null()) return true;
  const Error kNoVariant("data did not match any variant of untagged enum Browser");
  if (v.is_string()) {
    out.browser_entry = v.as_string();
    return true;
  }
  if (!v.is_object()) return Err{kNoVariant};
  std::vector<std::pair<std::string, std::variant<std::string, bool>>> map;
  // One value that is neither a string nor a boolean rejects the whole field, and since the table
  // is assigned only after the loop, `out` stays untouched.
  for (const auto& [key, value] : v.as_object()) {
    std::variant<std::string, bool> entry;
    if (value.is_string())
      entry = value.as_string();
    else if (value.is_bool())
      entry = value.as_bool();
    else
      return Err{kNoVariant};
    // A repeated key keeps its first position but takes the last value: {"a": "x", "b": false,
    // "a": "y"} gives a = "y", then b = false.
    bool replaced = false;
    for (auto& [k, old] : map)
      if (k == key) {
        old = entry;  // the later value wins
        replaced = true;
      }
    if (!replaced) map.emplace_back(key, std::move(entry));
  }
  out.browser_map = std::move(map);
  return true;
}

}  // namespace

// Accepts an object with named fields or an array with positional ones. Failure of the parse or of
// one field that is read fails the whole result, so a caller gets no half-filled struct.
Result<PackageJson, Error> read_package_json(std::string_view text) {
  Result<json::Value, Error> parsed = json::parse(text);
  if (!parsed) return Err{std::move(parsed).error()};
  const json::Value& root = *parsed;
  PackageJson out;
  // The positions are main, browser, module, and a shorter array leaves the rest unset: ["a.js",
  // null, "m.js"] sets main and module only.
  if (root.is_array()) {
    const json::Array& a = root.as_array();
    if (a.size() > 3)
      return Err{Error("invalid length 4, expected struct PackageJson with 3 elements")};
    if (a.size() > 0) {
      auto r = text_field(a[0]);
      if (!r) return Err{std::move(r).error()};
      out.main = std::move(r).value();
    }
    if (a.size() > 1) {
      auto r = browser_field(a[1], out);
      if (!r) return Err{std::move(r).error()};
    }
    if (a.size() > 2) {
      auto r = text_field(a[2]);
      if (!r) return Err{std::move(r).error()};
      out.module = std::move(r).value();
    }
    return out;
  }
  if (!root.is_object())
    return Err{
        Error(std::string("invalid type: ") + kind_name(root) + ", expected struct PackageJson")};
  bool seen_main = false, seen_module = false, seen_browser = false;
  for (const auto& [key, value] : root.as_object()) {
    bool* seen = key == "main"      ? &seen_main
                 : key == "module"  ? &seen_module
                 : key == "browser" ? &seen_browser
                                    : nullptr;
    if (seen == nullptr) continue;
    // Unlike keys inside the browser table, a repeated top-level field is an error, even when its
    // first value was null.
    if (*seen) return Err{Error("duplicate field `" + key + "`")};
    *seen = true;
    if (key == "browser") {
      auto r = browser_field(value, out);
      if (!r) return Err{std::move(r).error()};
      continue;
    }
    auto r = text_field(value);
    if (!r) return Err{std::move(r).error()};
    (key == "main" ? out.main : out.module) = std::move(r).value();
  }
  return out;
}

}  // namespace quarn::loader
