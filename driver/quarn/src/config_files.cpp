/*
 * Finds the .quarnrc configuration for a file, reads it and fits it to the file's name, with
 * built-in entries to fall back on. A request enters at read_config_or_builtin, which takes an
 * explicit path or searches upward through the directories, and then loads the file, selects the
 * matching entry and resolves its relative names. Three outcomes stay apart on the way: an error,
 * no configuration that applies, and a usable configuration or built-in parser. The built-in
 * entries exist both as a pattern list and as a bare syntax table, and their order has to agree. A
 * scope object can remember search results for its thread.
 */
#include "quarn/driver/config_files.h"

#include <unistd.h>

#include <algorithm>
#include <array>
#include <climits>
#include <vector>

#include "fs_util.h"
#include "quarn/cached/regex.h"
#include "quarn/common/internal_error.h"
#include "quarn/common/source_file.h"
#include "quarn/common/trace.h"
#include "quarn/common/utf8.h"
#include "quarn/compiler_base/json.h"

namespace quarn::driver {

using options::Config;
using options::FileMatcher;
using options::Rc;

namespace {

// Blanks out comments and trailing commas so that the plain reader sees JSON
// with every offset unchanged. Line breaks inside block comments stay.
Result<std::string, Error> strip_json_extensions(std::string_view text) {
  std::string out(text);
  bool in_string = false;
  for (size_t i = 0; i < out.size(); ++i) {
    char c = out[i];
    if (in_string) {
      // The character after a backslash is skipped, so `\"` does not end the string. A backslash
      // at the very end moves i past the size, which simply ends the loop.
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '/') {
      while (i < out.size() && out[i] != '\n') out[i++] = ' ';
    } else if (c == '/' && i + 1 < out.size() && out[i + 1] == '*') {
      size_t end = out.find("*/", i + 2);
      if (end == std::string::npos) {
        // The position reported is the end of the text, where input ran out, not the place where
        // the comment opened.
        options::json::LineCol lc =
            options::json::line_col(text, static_cast<uint32_t>(text.size()));
        return Err{Error("EOF while parsing a comment at line " + std::to_string(lc.line) +
                         " column " + std::to_string(lc.column))};
      }
      for (size_t k = i; k < end + 2; ++k)
        if (out[k] != '\n') out[k] = ' ';
      // Lands on the closing slash; the loop's own increment then steps past it.
      i = end + 1;
    }
  }
  // Trailing commas: a comma whose next non-blank character closes a container.
  in_string = false;
  for (size_t i = 0; i < out.size(); ++i) {
    char c = out[i];
    if (in_string) {
      if (c == '\\')
        ++i;
      else if (c == '"')
        in_string = false;
      continue;
    }
    if (c == '"') {
      in_string = true;
    } else if (c == ',') {
      size_t k = out.find_first_not_of(" \t\r\n", i + 1);
      // Each comma is judged once, from left to right. In `[1,,]` only the second one is blanked,
      // which leaves `[1, ]` with a comma still in place.
      if (k != std::string::npos && (out[k] == '}' || out[k] == ']')) out[i] = ' ';
    }
  }
  return out;
}

FileMatcher pattern(std::string_view text) {
  FileMatcher m;
  m.kind = FileMatcher::Kind::Pattern;
  m.regex = cached_regex(text);
  return m;
}

// Without a test the entry takes every path that exclude does not catch, as applies_to reads it.
Config builtin_entry(std::optional<FileMatcher> test, std::optional<FileMatcher> exclude,
                     Syntax syntax) {
  Config c;
  c.test = std::move(test);
  c.exclude = std::move(exclude);
  c.jsc.parser = syntax;
  return c;
}

// The working directory is asked for once, on the first call, and later changes to it are not
// seen. A failure is remembered as well and leaves the search without a default root.
const std::optional<std::string>& start_dir() {
  static const std::optional<std::string> dir = []() -> std::optional<std::string> {
    char buf[PATH_MAX];
    if (::getcwd(buf, sizeof buf) == nullptr) return std::nullopt;
    return std::string(buf);
  }();
  return dir;
}

// Larger than any configuration a person writes; a file of that size is a
// mistake, not a configuration.
constexpr size_t kMaxConfigSize = 16u << 20;

// A plugin named by a relative path in a configuration file is the file
// next to that configuration, as Node.js resolves a module from the file that
// imports it; the absolute name also keys it apart from a namesake elsewhere.
void plugins_relative_to(Config& config, const std::string& config_path) {
  if (!config.jsc.experimental.plugins) return;
  for (options::PluginConfig& p : *config.jsc.experimental.plugins) {
    std::string_view name = p.name;
    // Only names that start from the current or the parent directory are rewritten; bare package
    // names and absolute paths stay as written. For a configuration at `/a/b/.quarnrc`, the name
    // `./p.wasm` is joined onto `/a/b`.
    bool relative =
        name == "." || name == ".." || name.starts_with("./") || name.starts_with("../");
    if (!relative) continue;
    std::optional<std::string> dir = parent_dir(config_path);
    // The view in name points into p.name itself; the joined string is complete before the
    // assignment replaces the old text.
    p.name = join_path(dir ? *dir : std::string_view(), name);
  }
}

// An empty optional is not a failure: the file was read, but its configuration leaves file_name
// out. Failures to read, parse, select or resolve come back as errors.
Result<std::optional<Config>, Error> load_config_file(const std::string& config_path,
                                                      const FileName& file_name) {
  TraceSpan span(TraceLevel::Info, "quarn", "load_quarnrc");
  auto text = read_file(config_path, kMaxConfigSize);
  if (!text)
    return Err{Error("failed to read config (.quarnrc) file", std::move(text).error().error)};
  if (!is_valid_utf8(*text))
    return Err{Error("failed to read config (.quarnrc) file",
                     Error("stream did not contain valid UTF-8"))};
  Rc rc = QUARN_TRY(parse_quarnrc(*text));
  // A name that is not a real path cannot be tested against patterns, so selection runs without
  // one. Plugin names are still resolved, while jsc.base_url stays as written.
  if (!file_name.is_real()) {
    std::optional<Config> config = QUARN_TRY(select_for_file(rc, std::nullopt));
    if (config) plugins_relative_to(*config, config_path);
    return config;
  }

  auto selected = select_for_file(rc, file_name.payload());
  if (!selected) return Err{std::move(selected).error().context("failed to process config file")};
  std::optional<Config> config = std::move(selected).value();
  if (config) plugins_relative_to(*config, config_path);
  // The base URL is taken relative to the directory of the configuration, not the working
  // directory. If the joined path cannot be canonicalized, the whole load fails instead of keeping
  // the raw text.
  if (config && !config->jsc.base_url.empty()) {
    std::optional<std::string> dir = parent_dir(config_path);
    QUARN_ASSERT_MSG(dir.has_value(), ".quarnrc path should have parent dir");
    std::string joined = join_path(*dir, config->jsc.base_url);
    auto canonical = canonicalize(joined);
    if (!canonical)
      return Err{Error("failed to canonicalize base url using the path of .quarnrc\nPath: " +
                           joined + "\nDir: " + *dir + "\nbaseUrl: " + config->jsc.base_url,
                       std::move(canonical).error())};
    config->jsc.base_url = std::move(canonical).value();
  }
  return config;
}

}  // namespace

Result<options::Rc, Error> parse_quarnrc(std::string_view text) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  while (text.starts_with(kBom)) text.remove_prefix(kBom.size());
  std::string json = QUARN_TRY(strip_json_extensions(text));
  // Tested after the comments are blanked, so a file that holds nothing but comments counts as
  // empty too.
  if (json.find_first_not_of(" \t\r\n") == std::string::npos)
    return Err{Error("failed to deserialize empty .quarnrc (json) file")};
  // The grammar is checked before the settings are read, so a syntax error can be given with line
  // and column. Blanking kept every offset and line break, so a position in json is also the
  // position in the text after any byte order mark.
  options::json::Document doc = options::json::parse(json);
  if (doc.error || doc.trailing_at) {
    uint32_t at = doc.error ? doc.error->at : *doc.trailing_at;
    std::string message = doc.error ? doc.error->message : "trailing characters";
    options::json::LineCol lc = options::json::line_col(json, at);
    return Err{Error(message + " at line " + std::to_string(lc.line) + " column " +
                     std::to_string(lc.column))};
  }
  return options::read_rc(json);
}

// A matcher of kind None matches nothing: as exclude it shuts no file out, as test it lets no file
// in. Bytes that are not valid UTF-8 are replaced before matching, so such a path can still be
// tested.
bool matches_path(const FileMatcher& matcher, std::string_view path) {
  if (matcher.kind == FileMatcher::Kind::None) return false;
  return matcher.matches(utf8_lossy(path));
}

// Exclude wins over test, and a configuration with neither takes every path. With test `\.ts$` and
// exclude `\.d\.ts$`, `a.ts` applies, `a.d.ts` is excluded and `a.js` fails the test.
bool applies_to(const Config& config, std::string_view path) {
  if (config.exclude && matches_path(*config.exclude, path)) return false;
  if (config.test) return matches_path(*config.test, path);
  return true;
}

// The two shapes answer a miss differently: a single configuration that does not apply gives an
// empty optional, while a list without a match is an error. Without a path, a single configuration
// is returned unadjusted and a list gives a default Config.
Result<std::optional<Config>, Error> select_for_file(const Rc& rc,
                                                     std::optional<std::string_view> path) {
  if (!rc.is_list) {
    if (!path) return std::optional<Config>(rc.single);
    if (!applies_to(rc.single, *path)) return std::optional<Config>();
    Config c = rc.single;
    adjust_to_file(c, *path);
    return std::optional<Config>(std::move(c));
  }
  if (!path) return std::optional<Config>(Config{});
  // The first entry that applies wins, so a broad entry hides narrower ones behind it. The
  // adjustment is made on a copy, which leaves the list unchanged for the next file.
  for (const Config& entry : rc.list) {
    if (!applies_to(entry, *path)) continue;
    Config c = entry;
    adjust_to_file(c, *path);
    return std::optional<Config>(std::move(c));
  }
  return Err{Error(".quarnrc exists but not matched")};
}

// Only a TypeScript parser is changed; a missing one stays missing. For `a.d.ts` dts becomes true
// and tsx false, while `.mts` and `.cts` names keep tsx as configured. The dts flag is only ever
// switched on here, so a configured true survives any name.
void adjust_syntax_to_file(std::optional<Syntax>& parser, std::string_view path) {
  if (!parser || !parser->typescript()) return;
  TsSyntax& ts = parser->ts;
  // The name is found once; the extension is read from it (as extension_of
  // does) and the UTF-8 check runs only for a declaration file's ending.
  std::string_view name = file_name_of(path);
  if ((name.ends_with(".d.ts") || name.ends_with(".d.mts") || name.ends_with(".d.cts")) &&
      is_valid_utf8(name))
    ts.dts = true;
  if (name == "..") return;
  size_t dot = name.rfind('.');
  // A dot at the very start belongs to the name, so `.ts` has no extension and leaves tsx alone.
  if (dot == std::string_view::npos || dot == 0) return;
  std::string_view ext = name.substr(dot + 1);
  if (ext == "tsx")
    ts.tsx = true;
  else if (ext == "ts")
    ts.tsx = false;
}

void adjust_to_file(Config& config, std::string_view path) {
  adjust_syntax_to_file(config.jsc.parser, path);
}

// Takes b by value, so the caller's object stays as it was. With fill_from the caller's own b is
// passed on and may be changed by the merge.
void merge_from(Config& a, Config b) {
  fill_from(a, b);
}

void fill_from(Config& a, Config& b) {
  options::merge_config(a, b);
}

namespace {

// The built-in parsers, in the built-in list's order. A build tool hands
// `.jsx` files (and JSX in `.js` files) with the defaults, and decorators
// read nowhere else, so the script and TypeScript names read both where
// neither can mean anything else; other names read plain ECMAScript.
const std::array<Syntax, 5>& builtin_parsers() {
  // The position in this array is a contract: builtin_quarnrc pairs element i with its entry i,
  // and builtin_index returns the same numbers. Reordering one means reordering all three.
  static const std::array<Syntax, 5> parsers = [] {
    EsSyntax script;
    script.jsx = true;
    script.decorators = true;
    TsSyntax tsx;
    tsx.tsx = true;
    tsx.decorators = true;
    TsSyntax no_ambiguous;
    no_ambiguous.decorators = true;
    no_ambiguous.disallow_ambiguous_jsx_like = true;
    TsSyntax ts;
    ts.decorators = true;
    return std::array<Syntax, 5>{Syntax::make_es(script), Syntax::make_es(EsSyntax{}),
                                 Syntax::make_ts(tsx), Syntax::make_ts(no_ambiguous),
                                 Syntax::make_ts(ts)};
  }();
  return parsers;
}

}  // namespace

const Rc& builtin_quarnrc() {
  static const Rc rc = [] {
    const std::array<Syntax, 5>& parsers = builtin_parsers();
    Rc r;
    r.is_list = true;
    r.list.push_back(builtin_entry(pattern("\\.(js|jsx|mjs|cjs)$"), std::nullopt, parsers[0]));
    // This entry has no test, so it takes whatever the script entry missed and its exclude does
    // not name; `style.css` ends here. Without the exclude, the TypeScript entries behind it would
    // never be reached.
    r.list.push_back(builtin_entry(std::nullopt, pattern("\\.(ts|tsx|cts|mts)$"), parsers[1]));
    r.list.push_back(builtin_entry(pattern("\\.tsx$"), std::nullopt, parsers[2]));
    r.list.push_back(builtin_entry(pattern("\\.(cts|mts)$"), std::nullopt, parsers[3]));
    r.list.push_back(builtin_entry(pattern("\\.ts$"), std::nullopt, parsers[4]));
    return r;
  }();
  return rc;
}

namespace {

// The index in builtin_quarnrc() of the entry for the file.
size_t builtin_index(std::string_view path) {
  // The patterns end in `$`, which also matches before a final line break;
  // the lossy text they search keeps every ASCII byte, so the raw ending
  // decides.
  std::string_view end = path;
  if (end.ends_with('\n')) end.remove_suffix(1);
  // The result has to equal a walk through the list: `a.mts` misses entry 0, is excluded from
  // entry 1, misses entry 2 and lands on 3. The dot in each ending keeps `.mts` from passing as
  // `.ts`.
  size_t index = 1;
  if (end.ends_with(".js") || end.ends_with(".jsx") || end.ends_with(".mjs") ||
      end.ends_with(".cjs"))
    index = 0;
  else if (end.ends_with(".tsx"))
    index = 2;
  else if (end.ends_with(".cts") || end.ends_with(".mts"))
    index = 3;
  else if (end.ends_with(".ts"))
    index = 4;
  return index;
}

}  // namespace

// Works on a copy of the shared entry, so adjusting it for one file, for example setting dts for
// `a.d.ts`, does not reach the next.
Config select_builtin(std::string_view path) {
  Config c = builtin_quarnrc().list[builtin_index(path)];
  adjust_to_file(c, path);
  return c;
}

namespace {
// The innermost scope of the current thread, or null when there is none; scopes on other threads
// are not seen.
thread_local QuarnrcSearchScope* current_search_scope = nullptr;
}  // namespace

// Scopes form a stack through outer_, so they have to be destroyed on the thread that made them
// and in reverse order. While an inner scope is active, the entries of the outer one are not
// consulted.
QuarnrcSearchScope::QuarnrcSearchScope() : outer_(current_search_scope) {
  current_search_scope = this;
}

QuarnrcSearchScope::~QuarnrcSearchScope() {
  current_search_scope = outer_;
}

// Without an active scope each call walks the directories again. Within one, a search that found
// nothing is remembered like any other, so a .quarnrc created later goes unnoticed until the scope
// ends.
std::optional<std::string> QuarnrcSearchScope::locate(std::string_view file_path,
                                                      std::optional<std::string_view> root,
                                                      options::RootMode mode) {
  QuarnrcSearchScope* scope = current_search_scope;
  if (!scope) return locate_quarnrc(file_path, root, mode);
  // The walk begins at the file's directory, so files in the same directory share one answer and
  // the file name stays out of the key.
  std::string_view dir = parent_dir_view(file_path).value_or(std::string_view());
  std::string key;
  // The 3 covers the mode letter, the root sign and the zero byte. For root `/w` and the file
  // `/w/src/a.ts` in Root mode, the key is `r+/w`, a zero byte, then `/w/src`. The sign tells a
  // missing root from an empty one, and the zero byte keeps root and directory from running
  // together.
  key.reserve(3 + (root ? root->size() : 0) + dir.size());
  key += mode == options::RootMode::Root ? 'r' : 'u';
  key += root ? '+' : '-';
  if (root) key += *root;
  key += '\0';
  key += dir;
  for (const Entry& e : scope->entries_)
    if (e.key == key) return e.found;
  std::optional<std::string> found = locate_quarnrc(file_path, root, mode);
  scope->entries_.push_back({std::move(key), found});
  return found;
}

std::optional<std::string> locate_quarnrc(std::string_view file_path,
                                          std::optional<std::string_view> root,
                                          options::RootMode mode) {
  // Every directory on the way up is a prefix of the path, so the walk is
  // linear in the path's length: the candidate is written over the one
  // buffer, and the root is compared through the path's components, counted
  // once.
  bool stop_at_root = mode == options::RootMode::Root && root.has_value();
  std::vector<std::string_view> parts = path_components(file_path);
  std::vector<std::string_view> root_parts;
  size_t common = 0;
  if (stop_at_root) {
    root_parts = path_components(*root);
    while (common < parts.size() && common < root_parts.size() &&
           parts[common] == root_parts[common])
      ++common;
  }
  // The components (from the start) that lie inside the first `length` bytes.
  size_t counted = parts.size();
  // The count only goes down and is kept between calls, so the lengths passed in must not grow;
  // the upward walk meets this. The pointer difference relies on the components being views into
  // file_path.
  auto components_within = [&](size_t length) {
    while (counted > 0) {
      std::string_view last = parts[counted - 1];
      size_t end = static_cast<size_t>(last.data() - file_path.data()) + last.size();
      if (end <= length) break;
      --counted;
    }
    return counted;
  };
  constexpr std::string_view kName = ".quarnrc";
  std::string candidate(file_path);
  for (std::optional<std::string_view> dir = parent_dir_view(file_path); dir;
       dir = parent_dir_view(*dir)) {
    size_t length = dir->size();
    // Each directory is shorter than the one before, so cutting the buffer to its length drops the
    // name appended last time and leaves a plain prefix of file_path.
    candidate.resize(length);
    // An empty directory gets no slash, which would turn a relative lookup into one at the file
    // system root; a directory that already ends in a slash needs none.
    if (length > 0 && candidate.back() != '/') candidate += '/';
    candidate += kName;
    // A longer name cannot exist; asking would only cost the system call.
    if (candidate.size() < PATH_MAX && entry_exists(candidate)) return candidate;
    // Tested after the lookup, so a configuration in the root itself is still found. With root
    // `/w/p`, the file `/w/p/src/a.ts` tries `/w/p/src` and `/w/p`, then stops before `/w`. A root
    // that is not above the file never matches, and the walk goes on to the top.
    if (stop_at_root) {
      size_t n = dir->empty() ? 0 : components_within(length);
      // The directory is the root exactly when both have the same number of components and all of
      // them lie in the common beginning.
      if (n == root_parts.size() && common >= n) return std::nullopt;
    }
  }
  return std::nullopt;
}

Result<std::optional<Config>, Error> read_config(const options::Options& opts,
                                                 const FileName& file_name) {
  std::unique_ptr<Config> read;
  const Syntax* builtin = nullptr;
  if (!QUARN_TRY(read_config_or_builtin(opts, file_name, read, builtin)))
    return std::optional<Config>();
  // A built-in answer is given only for real files, so the payload is a path here. Unlike
  // builtin_parser, this builds the full entry and so needs the list with its patterns.
  if (builtin) return std::optional<Config>(select_builtin(file_name.payload()));
  return std::optional<Config>(std::move(*read));
}

// The reference points into the shared table and is not adjusted to the file; a caller that needs
// dts has to apply adjust_syntax_to_file to a copy, as file_syntax does.
const Syntax& builtin_parser(std::string_view path) {
  // Without the list's patterns: compiling those is most of a first call's
  // configuration cost.
  return builtin_parsers()[builtin_index(path)];
}

// On true, one of the two results is set: out owns a configuration that was read, or builtin
// points into a static table that nobody has to free. On false no configuration applies and both
// stay untouched.
Result<bool, Error> read_config_or_builtin(const options::Options& opts, const FileName& file_name,
                                           std::unique_ptr<Config>& out, const Syntax*& builtin) {
  TraceSpan span(TraceLevel::Info, "quarn", "read_config");
  std::optional<std::string> config_path;
  // An explicit path wins over the search and is used even for names that are not real files. A
  // boolean config_file holds no path, so the search options decide.
  if (opts.config_file && !opts.config_file->is_bool) {
    config_path = opts.config_file->text;
  } else if (opts.quarnrc && file_name.is_real()) {
    std::optional<std::string_view> root;
    if (opts.root)
      root = *opts.root;
    else if (start_dir())
      root = *start_dir();
    config_path = QuarnrcSearchScope::locate(file_name.payload(), root, opts.root_mode);
  }

  // The common case, no `.quarnrc` for a real file, writes no configuration.
  if (!config_path && file_name.is_real()) {
    builtin = &builtin_parser(file_name.payload());
    return true;
  }
  // Without a path, only names that are not real files get this far. The built-in list then yields
  // a default Config, since there is nothing to match.
  Result<std::optional<Config>, Error> result =
      config_path ? load_config_file(*config_path, file_name)
                  : select_for_file(builtin_quarnrc(), std::nullopt);
  if (!result)
    return Err{std::move(result).error().context(
        "failed to read .quarnrc file for input file at `" + file_name.to_string() + "`")};
  std::optional<Config> found = std::move(result).value();
  if (!found) return false;
  out = std::make_unique<Config>(std::move(*found));
  return true;
}

// The caller's parser comes first, then the one from the file's configuration, then plain
// ECMAScript. A file the caller's patterns leave out skips the lookup and is not an error here.
Result<Syntax, Error> file_syntax(const options::Options& opts, const FileName& file_name) {
  std::optional<Syntax> parser = opts.config.jsc.parser;
  bool real = file_name.is_real();
  if (!parser && (!real || applies_to(opts.config, file_name.payload()))) {
    std::unique_ptr<Config> file_config;
    const Syntax* builtin = nullptr;
    if (QUARN_TRY(read_config_or_builtin(opts, file_name, file_config, builtin))) {
      if (builtin)
        parser = *builtin;
      else
        parser = std::move(file_config->jsc.parser);
    }
  }
  // Runs after the parser is chosen, wherever it came from, so the file name has the last word: a
  // TypeScript parser configured without tsx still gets it for `a.tsx`.
  if (real) adjust_syntax_to_file(parser, file_name.payload());
  return parser.value_or(Syntax::make_es(EsSyntax{}));
}

}  // namespace quarn::driver
