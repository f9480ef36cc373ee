// The Node-style resolver: relative and absolute paths probed with a fixed
// extension list, directories entered through package.json or an index file,
// bare names looked up in the node_modules directories of the base's
// ancestors, Node built-ins, and the browser remapping of packages.

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <sstream>
#include <unordered_map>

#include "quarn/common/trace.h"
#include "quarn/ecma/loader/resolve.h"

namespace quarn::loader {

namespace {

constexpr std::string_view kTarget = "quarn_ecma_loader::resolvers::node";
// The order is the precedence: with both x.ts and x.tsx on disk, a probe for x that reaches this
// list takes x.ts.
constexpr std::array<std::string_view, 5> kExtensions = {"ts", "tsx", "js", "jsx", "node"};
// A package.json beyond this size is refused rather than read into memory.
constexpr std::streamoff kMaxPackageJson = 16 << 20;

// Matched against the whole specifier, which is why subpaths such as "fs/promises" have entries of
// their own.
constexpr std::array<std::string_view, 66> kBuiltins = {"_http_agent",
                                                        "_http_client",
                                                        "_http_common",
                                                        "_http_incoming",
                                                        "_http_outgoing",
                                                        "_http_server",
                                                        "_stream_duplex",
                                                        "_stream_passthrough",
                                                        "_stream_readable",
                                                        "_stream_transform",
                                                        "_stream_wrap",
                                                        "_stream_writable",
                                                        "_tls_common",
                                                        "_tls_wrap",
                                                        "assert",
                                                        "assert/strict",
                                                        "async_hooks",
                                                        "buffer",
                                                        "child_process",
                                                        "cluster",
                                                        "console",
                                                        "constants",
                                                        "crypto",
                                                        "dgram",
                                                        "diagnostics_channel",
                                                        "dns",
                                                        "dns/promises",
                                                        "domain",
                                                        "events",
                                                        "fs",
                                                        "fs/promises",
                                                        "http",
                                                        "http2",
                                                        "https",
                                                        "inspector",
                                                        "module",
                                                        "net",
                                                        "os",
                                                        "path",
                                                        "path/posix",
                                                        "path/win32",
                                                        "perf_hooks",
                                                        "process",
                                                        "punycode",
                                                        "querystring",
                                                        "readline",
                                                        "readline/promises",
                                                        "repl",
                                                        "stream",
                                                        "stream/consumers",
                                                        "stream/promises",
                                                        "stream/web",
                                                        "string_decoder",
                                                        "sys",
                                                        "timers",
                                                        "timers/promises",
                                                        "tls",
                                                        "trace_events",
                                                        "tty",
                                                        "url",
                                                        "util",
                                                        "util/types",
                                                        "v8",
                                                        "vm",
                                                        "worker_threads",
                                                        "zlib"};

// Path keys compare by components: repeated separators and "." components
// after the first do not count.
std::string component_key(std::string_view path) {
  std::string out;
  bool rooted = !path.empty() && path.front() == '/';
  bool first = true;
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    std::string_view seg = path.substr(i, j - i);
    i = j + 1;
    // A leading "." of a relative path counts: "./a" stays "./a" and differs from "a", while
    // "a/./b" becomes "a/b" and "/./a" becomes "/a".
    if (seg.empty() || (seg == "." && !(first && !rooted))) continue;
    if (!out.empty() || rooted) out += '/';
    out += seg;
    first = false;
  }
  return rooted && out.empty() ? "/" : out;
}

// Remappings by package directory, shared by the resolvers of the whole process. Probing a
// directory writes them and later lookups read them, so `maps` may be touched only while `lock` is
// held.
struct BrowserMaps {
  std::mutex lock;
  std::unordered_map<std::string, BrowserFieldMap> maps;
};
// Allocated once and not destroyed, so it stays usable while other static objects are torn down at
// exit.
BrowserMaps& browser_maps() {
  static BrowserMaps* maps = new BrowserMaps();
  return *maps;
}

// Directory, source and ignored paths are stored as component keys, because lookups compare
// against keys in that form. The rewrite targets keep their spelling, as they are opened and not
// compared. A second map for the same directory replaces the first.
void store_browser_map(std::string_view dir, BrowserFieldMap map) {
  for (auto& [from, to] : map.path_rewrites) from = component_key(from);
  for (std::string& p : map.path_ignores) p = component_key(p);
  BrowserMaps& m = browser_maps();
  std::lock_guard<std::mutex> guard(m.lock);
  m.maps[component_key(dir)] = std::move(map);
}

using Probe = Result<std::optional<std::string>, Error>;

// Looks for a file at the path, then with suffixes added. For "a" the order is a.js, a, a.ts,
// a.tsx and onwards, so a.js wins over a.ts when there is no extension. A path with an extension
// is tried as written first.
std::optional<std::string> probe_file(const std::string& path) {
  std::optional<std::string_view> ext = path_extension(path);
  if (ext) {
    if (is_regular_file(path)) return path;
  } else {
    if (std::string js = path + ".js"; is_regular_file(js)) return js;
    if (is_regular_file(path)) return path;
  }
  // The root, or a path that ends in "..", has no name to which a suffix could be added.
  if (!path_final_name(path)) return std::nullopt;
  for (std::string_view e : kExtensions) {
    std::string candidate = path + "." + std::string(e);
    if (is_regular_file(candidate)) return candidate;
  }
  // A specifier may name the emitted file while only its source exists: for "x/a.js" the stem is
  // "x/a.", which gives x/a.ts and then x/a.tsx. This comes last, so an existing a.js or a.js.ts
  // wins.
  if (ext) {
    std::vector<std::string_view> twins;
    if (*ext == "js" || *ext == "jsx") twins = {"ts", "tsx"};
    if (*ext == "mjs") twins = {"mts"};
    if (*ext == "cjs") twins = {"cts"};
    std::string stem = path.substr(0, path.size() - ext->size());
    for (std::string_view t : twins)
      if (std::string candidate = stem + std::string(t); is_regular_file(candidate))
        return candidate;
  }
  return std::nullopt;
}

Result<PackageJson, Error> load_package_json(const std::string& file) {
  // Opened at the end so that tellg gives the size, which is checked before memory is reserved for
  // the text.
  std::ifstream in(file, std::ios::binary | std::ios::ate);
  if (!in) return Err{Error(file + ": cannot open the file")};
  std::streamoff size = in.tellg();
  if (size > kMaxPackageJson)
    return Err{Error("failed to deserialize " + file, Error("the file is too large"))};
  in.seekg(0);
  // A failed tellg gives -1, which is raised to 0 so that it cannot turn into a huge length.
  std::string text(static_cast<size_t>(std::max<std::streamoff>(size, 0)), '\0');
  in.read(text.data(), static_cast<std::streamsize>(text.size()));
  Result<PackageJson, Error> pkg = read_package_json(text);
  if (!pkg) return Err{Error("failed to deserialize " + file, std::move(pkg).error())};
  return pkg;
}

// Declared early because the two probes call each other. When `allow_package_entry` is false no
// package.json is read, which keeps an entry that points to a directory from leading on through
// further packages.
Probe probe_directory(ResolveTarget target, const std::string& dir, bool allow_package_entry);

Probe probe_file_else_dir(ResolveTarget target, const std::string& path, bool allow_package_entry) {
  if (std::optional<std::string> f = probe_file(path)) return f;
  return probe_directory(target, path, allow_package_entry);
}

// With the working directory /w, "/w/src/a.js" becomes "src/a.js", while "/wx/a.js" is unchanged
// because the slash is part of the prefix. Each path through the function returns a value, and the
// caller dereferences it without a check.
std::optional<std::string> relative_to_cwd_if_inside(std::string path) {
  Result<std::string, Error> cwd = current_dir();
  if (!cwd) return path;
  std::string prefix = *cwd;
  if (prefix != "/" && path.starts_with(prefix + "/")) return path.substr(prefix.size() + 1);
  return path;
}

// Turns the browser table of one package into four lists. A key that starts with "./" and leads to
// a file is stored under that file's path; other keys are stored as specifiers, just as written. A
// string value rewrites, false ignores, and true has no effect.
void rebuild_browser_map(
    ResolveTarget target, const std::string& dir,
    const std::vector<std::pair<std::string, std::variant<std::string, bool>>>& map) {
  BrowserFieldMap out;
  for (const auto& [key, value] : map) {
    std::optional<std::string> source;
    std::string_view first = std::string_view(key).substr(0, std::string_view(key).find('/'));
    if (first == ".") {
      Probe p = probe_file_else_dir(target, path_join(dir, key), false);
      if (p && *p) source = clean_path(**p);
    }
    if (const std::string* text = std::get_if<std::string>(&value)) {
      Probe p = probe_file_else_dir(target, path_join(dir, *text), false);
      // An entry whose replacement cannot be found is dropped, so the import resolves as if it
      // were not listed.
      if (!p || !*p) continue;
      std::string found = *relative_to_cwd_if_inside(clean_path(**p));
      if (source)
        out.path_rewrites.emplace_back(*source, found);
      else
        out.specifier_rewrites.emplace_back(key, found);
    } else if (!std::get<bool>(value)) {
      if (source)
        out.path_ignores.push_back(*source);
      else
        out.specifier_ignores.push_back(key);
    }
  }
  store_browser_map(dir, std::move(out));
}

// Tries the package's entry and then the index files. An empty optional means that nothing was
// found, while an error means that package.json could not be loaded, in which case the index files
// are not tried.
Probe probe_directory(ResolveTarget target, const std::string& dir, bool allow_package_entry) {
  std::string pkg_file = path_join(dir, "package.json");
  if (allow_package_entry && is_regular_file(pkg_file)) {
    Result<PackageJson, Error> pkg = load_package_json(pkg_file);
    if (!pkg) return Err{std::move(pkg).error()};
    std::optional<std::string> entry;
    if (target == ResolveTarget::Browser && pkg->browser_entry) entry = pkg->browser_entry;
    // Recorded before the entry is probed, so the remapping is in place for later lookups even if
    // the entry turns out to be missing.
    if (target == ResolveTarget::Browser && pkg->browser_map)
      rebuild_browser_map(target, dir, *pkg->browser_map);
    // For the browser target a text `browser` field comes first; otherwise `module` is preferred
    // to `main`. Only one candidate is probed: if `module` leads nowhere, the index files are next
    // and not `main`.
    if (!entry) entry = pkg->module ? pkg->module : pkg->main;
    if (entry) {
      Probe p = probe_file_else_dir(target, path_join(dir, *entry), false);
      if (p && *p) return p;
    }
  }
  for (std::string_view e : kExtensions) {
    std::string index = path_join(dir, "index." + std::string(e));
    if (is_regular_file(index)) return std::optional<std::string>(index);
  }
  return std::optional<std::string>();
}

// For "/a/b/c.js" it checks /a/b, /a and then /. A relative path ends when its parent is empty, so
// "src/a.js" checks only src.
std::optional<std::string> nearest_package_dir(std::string_view path) {
  std::string dir = path_parent(path);
  while (!dir.empty()) {
    if (is_regular_file(path_join(dir, "package.json"))) return dir;
    if (dir == "/") break;
    dir = path_parent(dir);
  }
  return std::nullopt;
}

Result<std::string, Error> absolute_clean_path(std::string_view path) {
  if (!path.empty() && path.front() == '/') return clean_path(path);
  Result<std::string, Error> cwd = current_dir();
  if (!cwd) return Err{std::move(cwd).error()};
  return clean_path(path_join(*cwd, path));
}

// Compares the whole first component, so ".." and "./a" are relative but ".hidden/a" is a bare
// name.
bool first_component_is_dot(std::string_view spec) {
  std::string_view first = spec.substr(0, spec.find('/'));
  return first == "." || first == "..";
}

// Resolves in a fixed order: a direct probe of the specifier, the importing package's remapping or
// the Node built-ins, the aliases, the search on disk, and last the remapping of the package that
// owns the file found. The object holds only its options, while the browser maps are shared by the
// process.
class NodeStyleResolver final : public SpecifierResolver {
 public:
  explicit NodeStyleResolver(NodeResolverOptions o) : o_(std::move(o)) {}

  Result<ResolvedModule, Error> resolve(const FileName& base,
                                        std::string_view specifier) const override {
    if (trace_enabled(TraceLevel::Debug))
      trace_event(TraceLevel::Debug, kTarget, {},
                  "Resolving " + std::string(specifier) + " from " + base.to_string() + " for " +
                      (o_.target == ResolveTarget::Node ? "Node" : "Browser"));
    std::string spec(specifier);
    // A specifier without a leading dot is first tried as a path as it stands, relative to the
    // working directory if not rooted. A hit here comes before remappings, built-ins and aliases.
    // A miss or an error is dropped and the normal steps follow.
    if (spec.empty() || spec.front() != '.') {
      Probe p = probe_file_else_dir(o_.target, spec, false);
      if (p && *p) {
        Result<FileName, Error> f = finish(**p);
        if (f) return ResolvedModule{std::move(f).value(), std::nullopt};
      }
    }
    // Checked only now, so an import from a base that is not a file can still succeed through the
    // direct probe above.
    if (!base.is_real()) return Err{Error("node-resolver supports only files")};
    const std::string& base_path = base.payload();
    std::string base_dir = base_path;
    // A base that is not a regular file is itself taken as the directory to start from.
    if (is_regular_file(base_path)) {
      base_dir = path_parent(base_path);
      if (base_dir.empty()) base_dir = ".";
    }
    if (o_.target == ResolveTarget::Browser) {
      // This first remapping belongs to the importing package and matches the specifier exactly as
      // written. An ignored one gets a custom name, which denotes no file.
      if (std::optional<std::string> pkg = nearest_package_dir(base_path))
        if (std::optional<BrowserFieldMap> map = browser_field_map_of(*pkg)) {
          if (std::find(map->specifier_ignores.begin(), map->specifier_ignores.end(), spec) !=
              map->specifier_ignores.end())
            return ResolvedModule{FileName::custom(spec), std::nullopt};
          for (const auto& [k, v] : map->specifier_rewrites)
            if (k == spec) {
              Result<FileName, Error> f = finish(v);
              if (!f) return Err{std::move(f).error()};
              return ResolvedModule{std::move(f).value(), std::nullopt};
            }
        }
    } else {
      // Built-ins also become custom names, with one spelling for both forms: "fs" and "node:fs"
      // give "node:fs". They are answered before the aliases are looked at.
      if (spec.size() >= 5 && spec.starts_with("node:"))
        return ResolvedModule{FileName::custom(spec), std::nullopt};
      if (std::find(kBuiltins.begin(), kBuiltins.end(), spec) != kBuiltins.end())
        return ResolvedModule{FileName::custom("node:" + spec), std::nullopt};
    }
    // The first match wins and its target is not looked up again, so aliases do not chain. The
    // target may be rooted, relative or bare, since the branches below examine the new text.
    for (const auto& [from, to] : o_.aliases)
      if (from == spec) {
        spec = to;
        break;
      }
    Result<FileName, Error> found = Err{Error("")};
    if (!spec.empty() && spec.front() == '/') {
      found = probed(probe_file_else_dir(o_.target, spec, true));
    } else if (first_component_is_dot(spec)) {
      found = probed(probe_file_else_dir(o_.target, path_join(base_dir, spec), true));
    } else {
      found = node_modules(base_dir, spec);
    }
    if (!found) return Err{std::move(found).error()};
    // The second remapping belongs to the package of the file found and matches by path, so it
    // also covers files reached by relative imports. It comes after the search because probing
    // that package may just have recorded its map.
    if (o_.target == ResolveTarget::Browser && found->is_real()) {
      const std::string& p = found->payload();
      if (std::optional<std::string> dir = nearest_package_dir(p)) {
        Result<std::string, Error> abs_dir = absolute_clean_path(*dir);
        if (!abs_dir) return Err{std::move(abs_dir).error()};
        if (std::optional<BrowserFieldMap> map = browser_field_map_of(*abs_dir)) {
          Result<std::string, Error> a = absolute_clean_path(p);
          if (!a) return Err{std::move(a).error()};
          // The same form as the stored keys, without which equal paths could fail to match.
          std::string key = component_key(*a);
          if (std::find(map->path_ignores.begin(), map->path_ignores.end(), key) !=
              map->path_ignores.end())
            return ResolvedModule{FileName::custom(*a), std::nullopt};
          for (const auto& [k, v] : map->path_rewrites)
            if (k == key) {
              Result<FileName, Error> f = finish(v);
              if (!f) return Err{std::move(f).error()};
              return ResolvedModule{std::move(f).value(), std::nullopt};
            }
        }
      }
    }
    return ResolvedModule{std::move(found).value(), std::nullopt};
  }

 private:
  // Makes the final file name. With `keep_symlinks` the path is only cleaned and may stay
  // relative; otherwise it must exist, and links are followed, so one file reached by two links
  // gets one name.
  Result<FileName, Error> finish(const std::string& path) const {
    if (o_.keep_symlinks) return FileName::real(clean_path(path));
    Result<std::string, Error> c = canonical_path(path);
    if (!c) return Err{std::move(c).error()};
    return FileName::real(std::move(c).value());
  }

  // Separates the two ways a probe can fail: its own error is passed on, while an empty answer
  // becomes "index not found".
  Result<FileName, Error> probed(Probe p) const {
    if (!p) return Err{std::move(p).error()};
    if (!*p) return Err{Error("index not found")};
    return finish(**p);
  }

  // Climbs from the base to the root: for /w/src it looks in /w/src/node_modules, /w/node_modules
  // and /node_modules, and the nearest hit wins. A package that fails to load is passed over like
  // a missing one, and the climb goes on.
  Result<FileName, Error> node_modules(const std::string& base_dir, const std::string& spec) const {
    if (o_.skip_node_modules) return Err{Error("failed to get the node_modules path")};
    Result<std::string, Error> dir = absolute_clean_path(base_dir);
    if (!dir) return Err{std::move(dir).error()};
    std::optional<std::string> found;
    std::string d = *dir;
    while (true) {
      std::string nm = path_join(d, "node_modules");
      if (is_directory(nm)) {
        Probe p = probe_file_else_dir(o_.target, path_join(nm, spec), true);
        if (p && *p) {
          found = **p;
          break;
        }
      }
      // The root is its own parent, so without this test the loop would not end.
      if (d == "/" || d.empty()) break;
      d = path_parent(d);
    }
    Result<std::string, Error> cwd = current_dir();
    if (!cwd) return Err{std::move(cwd).error()};
    if (!found) return Err{Error("failed to get the node_modules path")};
    std::vector<std::string_view> f = path_components(*found);
    std::vector<std::string_view> w = path_components(*cwd);
    // Rewrites the absolute hit relative to the working directory. From /w/app, the file
    // /w/node_modules/a/index.js shares "/" and "w"; the leftover "app" gives "..", and the result
    // is "../node_modules/a/index.js". This form remains visible when `keep_symlinks` is set.
    size_t shared = 0;
    while (shared < f.size() && shared < w.size() && f[shared] == w[shared]) ++shared;
    std::string rel;
    for (size_t i = shared; i < w.size(); ++i) rel = rel.empty() ? ".." : rel + "/..";
    for (size_t i = shared; i < f.size(); ++i) {
      if (!rel.empty() && rel.back() != '/') rel += '/';
      rel += f[i];
    }
    return finish(rel.empty() ? "." : rel);
  }

  NodeResolverOptions o_;
};

}  // namespace

// Returns a copy made under the lock, so the caller can go through it while another thread
// replaces the stored map.
std::optional<BrowserFieldMap> browser_field_map_of(std::string_view dir) {
  BrowserMaps& m = browser_maps();
  std::lock_guard<std::mutex> guard(m.lock);
  auto it = m.maps.find(component_key(dir));
  if (it == m.maps.end()) return std::nullopt;
  return it->second;
}

std::unique_ptr<SpecifierResolver> node_style_resolver(NodeResolverOptions options) {
  return std::make_unique<NodeStyleResolver>(std::move(options));
}

}  // namespace quarn::loader
