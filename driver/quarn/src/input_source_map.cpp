#include "quarn/driver/input_source_map.h"

#include <cerrno>

#include "fs_util.h"
#include "quarn/common/base64.h"
#include "quarn/common/debug_text.h"
#include "quarn/common/file_name.h"
#include "quarn/common/json.h"
#include "quarn/common/trace.h"
#include "quarn/common/unicode.h"
#include "quarn/common/utf8.h"

namespace quarn::driver {

namespace {

std::string_view trim_unicode_space(std::string_view s) {
  auto space_at = [&](size_t i, size_t& len) {
    char32_t c = decode_utf8(s, i, len);
    return len != 0 && is_unicode_white_space(c);
  };
  size_t len = 0;
  while (!s.empty() && space_at(0, len)) s.remove_prefix(len);
  // Walk back to the start of the last character.
  while (!s.empty()) {
    size_t start = s.size() - 1;
    while (start > 0 && (static_cast<unsigned char>(s[start]) & 0xC0) == 0x80) --start;
    if (!space_at(start, len) || start + len != s.size()) break;
    s.remove_suffix(len);
  }
  return s;
}

// The URL text of the last "sourceMappingURL=" among the candidate comments.
std::optional<std::string> source_mapping_url(const CommentList& comments) {
  constexpr std::string_view kMarker = "sourceMappingURL=";
  for (auto it = comments.rbegin(); it != comments.rend(); ++it) {
    std::string_view text = it->text.str();
    size_t at = text.rfind(kMarker);
    if (at == std::string_view::npos) continue;
    return std::string(trim_unicode_space(text.substr(at + kMarker.size())));
  }
  return std::nullopt;
}

Result<SourceMapDoc, Error> read_inline_map(const std::string& url) {
  // A data URL: scheme, then an opaque path up to a query or fragment; tabs and
  // line breaks are not part of a URL.
  std::string path;
  for (char c : std::string_view(url).substr(5)) {
    if (c == '?' || c == '#') break;
    if (c != '\t' && c != '\n' && c != '\r') path += c;
  }
  size_t at = path.find("base64,");
  if (at == std::string::npos)
    return Err{Error("failed to parse inline source map: not base64: " + debug_quoted(url))};
  std::string_view data = trim_unicode_space(std::string_view(path).substr(at + 7));
  std::optional<std::string> bytes = base64_decode(data);
  if (!bytes)
    return Err{Error("failed to decode base64-encoded source map", Error("invalid base64 data"))};
  auto doc = read_source_map_doc(*bytes);
  if (!doc)
    return Err{Error("failed to read input source map from inlined base64 encoded string",
                     std::move(doc).error())};
  return std::move(doc).value();
}

// Larger than the map of any bundle a JavaScript string can hold.
constexpr size_t kMaxMapSize = size_t{1} << 30;

// The places a map file may be read from: the input's directory and the
// compilation's working directory (the project root: `dist/js` beside
// `dist/maps`), both resolved.
struct MapRoots {
  std::string dir;
  std::optional<std::string> real_dir;
  std::optional<std::string> real_cwd;
};

bool under(const std::string& real, const std::optional<std::string>& base) {
  if (!base) return false;
  return real.size() > base->size() && real.compare(0, base->size(), *base) == 0 &&
         (*base == "/" || real[base->size()] == '/');
}

// Why `candidate` may not be read (links followed), or nothing when it may.
std::optional<std::string> refusal(const MapRoots& roots, const std::string& candidate) {
  auto real = canonicalize(candidate);
  if (!real) return "it cannot be resolved (" + real.error().message + ")";
  if (under(*real, roots.real_dir) || under(*real, roots.real_cwd)) return std::nullopt;
  std::string why = "it resolves to " + debug_quoted(*real) + ", outside the input's directory " +
                    debug_quoted(roots.real_dir.value_or(roots.dir));
  if (roots.real_cwd) why += " and the working directory " + debug_quoted(*roots.real_cwd);
  return why;
}

void warn_refused(const std::string& candidate, const std::string& why) {
  trace_event(TraceLevel::Warn, "quarn", {},
              "input source map file " + debug_quoted(candidate) + " is not read: " + why);
}

Result<std::optional<SourceMapDoc>, Error> read_from_comments(const SourceFile& fm,
                                                              const CommentList& comments,
                                                              std::string_view cwd) {
  std::optional<std::string> url = source_mapping_url(comments);
  if (url && url->starts_with("data:"))
    return std::optional<SourceMapDoc>(QUARN_TRY(read_inline_map(*url)));

  const FileName& name = *fm.name();
  if (!name.is_real()) return std::optional<SourceMapDoc>();
  const std::string& file = name.payload();
  std::optional<std::string_view> dir = parent_dir_view(file);
  if (!dir) return Err{Error("unexpected: root directory is given as a input file")};
  // Most inputs have neither a comment nor a map file beside them: that is
  // found out without making a name.
  if (!url && !path_exists_with_suffix(file, ".map")) return std::optional<SourceMapDoc>();

  // Resolved only once a candidate exists: most inputs have no map file.
  std::optional<MapRoots> roots;
  auto resolved_roots = [&]() -> const MapRoots& {
    if (roots) return *roots;
    roots.emplace(MapRoots{std::string(*dir), {}, {}});
    if (auto real = canonicalize(roots->dir)) roots->real_dir = std::move(real).value();
    // A working directory of "/" would let any file in.
    if (!cwd.empty())
      if (auto real = canonicalize(std::string(cwd)); real && *real != "/")
        roots->real_cwd = std::move(real).value();
    return *roots;
  };

  // Each candidate that exists is checked the same way; a refused one is
  // reported with the reason and the next one is tried.
  auto acceptable = [&](const std::string& candidate) {
    if (!path_exists(candidate)) return false;
    if (std::optional<std::string> why = refusal(resolved_roots(), candidate)) {
      warn_refused(candidate, *why);
      return false;
    }
    return true;
  };
  std::string chosen;
  std::string appended = file + ".map";
  if (url) {
    std::string first = join_path(*dir, *url);
    bool first_exists = path_exists(first);
    if (acceptable(first)) {
      chosen = first;
    } else if (acceptable(appended)) {
      chosen = appended;
    } else if (first_exists || path_exists(appended)) {
      return std::optional<SourceMapDoc>();  // refused, and said why
    } else {
      return Err{Error("failed to find input source map file " + debug_quoted(*url) + " in " +
                       debug_quoted(file) + " file as either " + debug_quoted(first) +
                       " or with appended .map")};
    }
  } else {
    if (!acceptable(appended)) return std::optional<SourceMapDoc>();
    chosen = appended;
  }

  auto text = read_file(chosen, kMaxMapSize);
  if (!text) {
    if (text.error().code == ENOENT) {
      std::string message =
          "source map is specified by sourceMappingURL but there's no source map at `" + chosen +
          "`";
      trace_event(TraceLevel::Warn, "quarn", {}, message);
      return std::optional<SourceMapDoc>();
    }
    return Err{
        Error("failed to read input source map file at " + chosen, std::move(text).error().error)};
  }
  auto doc = read_source_map_doc(*text);
  if (!doc)
    return Err{
        Error("failed to read input source map\n" + std::string(32, ' ') + "from file at " + chosen,
              std::move(doc).error())};
  return std::optional<SourceMapDoc>(std::move(doc).value());
}

}  // namespace

Result<SourceMapDoc, Error> read_source_map_doc(std::string_view text) {
  json::Value value = QUARN_TRY(json::parse(text));
  if (value.find("sections")) return Err{Error("encountered incompatible sourcemap format")};
  SourceMapDoc doc;
  if (const json::Value* id = value.find("debug_id"); id && id->is_string())
    doc.debug_id = id->as_string();
  doc.map = QUARN_TRY(sourcemap::SourceMap::from_json(text));
  return doc;
}

Result<std::optional<SourceMapDoc>, Error> read_input_source_map(
    const SourceFile& fm, const options::InputSourceMap& setting,
    const CommentList& candidate_comments, std::string_view cwd) {
  if (setting.is_bool && !setting.flag) return std::optional<SourceMapDoc>();
  if (!setting.is_bool && setting.text != "inline") {
    auto doc = read_source_map_doc(setting.text);
    if (!doc)
      return Err{Error("failed to read input source map from user-provided sourcemap",
                       std::move(doc).error())};
    return std::optional<SourceMapDoc>(std::move(doc).value());
  }
  auto found = read_from_comments(fm, candidate_comments, cwd);
  if (found) return std::move(found).value();
  std::string message = "failed to read input source map: " + found.error().message;
  trace_event(TraceLevel::Error, "quarn", {}, message);
  return std::optional<SourceMapDoc>();
}

}  // namespace quarn::driver
