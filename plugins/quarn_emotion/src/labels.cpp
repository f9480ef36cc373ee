// Label texts and the parts of the file path they name.
#include <string>

#include "quarn/cached/regex.h"
#include "quarn/common/source_file.h"
#include "quarn/common/trace.h"
#include "quarn/emotion/emotion.h"
#include "text.h"

namespace quarn::emotion {
namespace {

const Regex& spaces() {
  static const std::shared_ptr<const Regex> re = cached_regex("\\s+");
  return *re;
}
// What a class name cannot hold; hyphen, underscore and backslash can.
const Regex& invalid_chars() {
  static const std::shared_ptr<const Regex> re =
      cached_regex("[!\"#$%&'()*+,./:;<=>?@\\[\\]^`|}~{]");
  return *re;
}

// The last component of a path, as path libraries read it: trailing slashes
// ignored, "." and ".." (and the root) having no name.
std::optional<std::string_view> final_component(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  if (name.empty() || name == "." || name == "..") return std::nullopt;
  return name;
}

std::optional<std::string_view> parent(std::string_view path) {
  while (path.size() > 1 && path.back() == '/') path.remove_suffix(1);
  size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return std::nullopt;
  return path.substr(0, slash);
}

}  // namespace

std::string sanitize_label_part(std::string_view text) {
  TraceSpan span(TraceLevel::Trace, "quarn_emotion", "sanitize_label_part");
  std::string once = replace_all(spaces(), text, false, "-");
  return replace_all(invalid_chars(), once, false, "-");
}

std::optional<std::string> label_file_name(std::string_view path) {
  std::optional<std::string_view> name = final_component(path);
  if (!name) return std::nullopt;
  std::string_view stem = *name;
  size_t dot = stem.rfind('.');
  if (dot != std::string_view::npos && dot != 0) stem = stem.substr(0, dot);
  if (!is_valid_utf8(stem)) return std::nullopt;
  size_t backslash = stem.rfind('\\');
  if (backslash != std::string_view::npos) stem = stem.substr(backslash + 1);
  return std::string(stem);
}

std::optional<std::string> label_dir_name(std::string_view path) {
  std::optional<std::string_view> dir = parent(path);
  if (!dir) return std::nullopt;
  std::optional<std::string_view> name = final_component(*dir);
  if (!name || !is_valid_utf8(*name)) return std::nullopt;
  return std::string(*name);
}

}  // namespace quarn::emotion
