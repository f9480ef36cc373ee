// The lodash package index: the packages found from the working directory,
// their files by lower-cased name, and the module ids they answer to.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <shared_mutex>
#include <sstream>
#include <system_error>

#include "quarn/common/json.h"
#include "quarn/common/source_file.h"
#include "quarn/common/utf8.h"
#include "quarn/plugins/lodash.h"
#include "quarn/template/case.h"

namespace quarn::plugins {
namespace {

namespace fs = std::filesystem;

struct ResolveFailure {
  std::string request;
  bool ignored = false;
  std::string to_string() const {
    return "Error [" + request +
           "]: " + (ignored ? "This module found but should be ignored" : "Module not found");
  }
};

// Yields nullopt for a missing path, a directory or a file that cannot be opened or read. An empty
// file yields an empty string: inserting its buffer sets failbit on `s`, which is not looked at,
// while `in.bad()` stays false.
std::optional<std::string> read_text(const fs::path& p) {
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return std::nullopt;
  std::ifstream in(p, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream s;
  s << in.rdbuf();
  if (in.bad()) return std::nullopt;
  return s.str();
}

bool is_file(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}
bool is_dir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

std::optional<std::string> main_field(const std::string& package_json) {
  auto doc = json::parse(package_json);
  if (!doc) return std::nullopt;
  const json::Value* main = doc->find("main");
  if (!main || !main->is_string()) return std::nullopt;
  return main->as_string();
}

// Tries the exact path first, then the three extensions, and then treats the path as a directory:
// its `main`, resolved by the same rules, goes before the index files. A `main` of `lib` can thus
// end at lib/index.js.
std::optional<fs::path> as_file_or_directory(const fs::path& p) {
  for (const char* ext : {"", ".js", ".json", ".node"}) {
    fs::path f = p;
    // `+=` adds no separator, so `lodash.min` becomes `lodash.min.js`; replacing the extension
    // would lose `.min`.
    f += ext;
    if (is_file(f)) return f;
  }
  if (is_dir(p)) {
    if (auto text = read_text(p / "package.json"))
      if (auto main = main_field(*text); main && !main->empty())
        if (auto f = as_file_or_directory(p / *main); f && is_file(*f)) return f;
    for (const char* index : {"index.js", "index.json", "index.node"})
      if (is_file(p / index)) return p / index;
  }
  return std::nullopt;
}

// Node's lookup of a bare package name: node_modules folders from `dir` upwards.
Result<std::string, ResolveFailure> resolve_package_entry(const fs::path& dir,
                                                          const std::string& name) {
  std::error_code ec;
  fs::path d = fs::absolute(dir, ec);
  while (true) {
    if (d.filename() != "node_modules") {
      fs::path candidate = d / "node_modules" / name;
      if (auto f = as_file_or_directory(candidate)) return f->lexically_normal().string();
    }
    fs::path parent = d.parent_path();
    // The parent of a file system root is the root itself, which ends the climb.
    if (parent == d || parent.empty()) break;
    d = parent;
  }
  return Err{ResolveFailure{name}};
}

// Climbs to the nearest directory with a readable package.json. Called with an entry file, the
// first step finds nothing below that file and moves to its directory:
// node_modules/my-lodash/lib/index.js, then lib, then my-lodash.
std::optional<fs::path> find_package_root(fs::path p) {
  while (true) {
    if (read_text(p / "package.json")) return p;
    fs::path parent = p.parent_path();
    if (parent == p || parent.empty()) return std::nullopt;
    p = parent;
  }
}

// Deletes every occurrence of `from`. The search restarts at the beginning, so one formed by a
// deletion goes too (`.j.jss` ends up empty). `from` must not be empty: an empty string is found
// at 0 each time and the loop would not end.
std::string replace_all(std::string text, std::string_view from) {
  size_t at;
  while ((at = text.find(from)) != std::string::npos) text.erase(at, from.size());
  return text;
}

// Maps the `.js` files lying directly in `d`, by lower-cased stem, to their path under the package
// root without extension: fp/flowRight.js gives `flowright` -> `fp/flowRight`. Names that differ
// only in case share a key, and the one listed last stays.
Status<Error> index_directory(const fs::path& root, const fs::path& d,
                              absl::flat_hash_map<std::string, std::string>& names) {
  std::error_code ec;
  fs::directory_iterator it(d, ec);
  if (ec) return Err{Error(ec.message())};
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) return Err{Error(ec.message())};
    const fs::path& p = it->path();
    if (p.extension() != ".js") continue;
    std::string stem = replace_all(utf8_lossy(p.lexically_relative(d).string()), ".js");
    std::string rel = p.lexically_relative(root).generic_string();
    if (!is_valid_utf8(rel))
      return Err{Error("The path of " + utf8_lossy(p.string()) + " is not valid UTF-8")};
    rel.resize(rel.size() - 3);
    names[templates::unicode_lower(stem)] = std::move(rel);
  }
  // A failed increment turns `it` into the end iterator and so leaves the loop; without this check
  // a half-read directory would pass for a complete one.
  if (ec) return Err{Error(ec.message())};
  return ok();
}

// Works in two passes: the first indexes the files of each package found, the second derives the
// module ids from that index. A package that cannot be found is skipped in the first pass, but a
// package.json without a string `name` fails the whole build in the second.
Result<LodashTables, Error> build_tables(const LodashOptions& options) {
  std::vector<std::string> packages = {"lodash", "lodash-es"};
  for (const std::string& id : options.ids)
    if (std::find(packages.begin(), packages.end(), id) == packages.end()) packages.push_back(id);

  auto index = std::make_shared<PackageFileIndex>();
  for (const std::string& name : packages) {
    auto entry = resolve_package_entry(options.cwd, name);
    if (!entry) continue;
    std::optional<fs::path> root = find_package_root(*entry);
    if (!root) {
      std::printf("Module %s not found. Skipped\n", name.c_str());
      std::fflush(stdout);
      continue;
    }
    std::vector<fs::path> dirs;
    std::error_code ec;
    fs::directory_iterator it(*root, ec);
    if (ec) return Err{Error(ec.message())};
    for (; it != fs::directory_iterator(); it.increment(ec)) {
      if (ec) return Err{Error(ec.message())};
      if (is_dir(it->path())) dirs.push_back(it->path());
    }
    if (ec) return Err{Error(ec.message())};
    // The root joins its direct subdirectories and gets the empty key; deeper directories are not
    // indexed.
    dirs.push_back(*root);
    auto& subdirs = (*index)[name];
    for (const fs::path& d : dirs) {
      std::string key =
          d == *root ? std::string() : utf8_lossy(d.lexically_relative(*root).string());
      absl::flat_hash_map<std::string, std::string> names;
      QUARN_TRY(index_directory(*root, d, names));
      subdirs[key] = std::move(names);
    }
  }

  auto ids = std::make_shared<ModuleIdTable>();
  for (const auto& [name, subdirs] : *index) {
    for (const auto& [key, names] : subdirs) {
      std::string id = key.empty() ? name : name + "/" + key;
      auto entry = resolve_package_entry(options.cwd, name);
      if (!entry) return Err{Error(entry.error().to_string())};
      std::optional<fs::path> root = find_package_root(*entry);
      if (!root) return Err{Error("Cannot find package root for " + name)};
      std::optional<std::string> text = read_text(*root / "package.json");
      if (!text) return Err{Error("Cannot read " + utf8_lossy((*root / "package.json").string()))};
      auto doc = json::parse(*text);
      if (!doc) return Err{std::move(doc).error()};
      const json::Value* name_field = doc->find("name");
      if (!name_field || !name_field->is_string())
        return Err{
            Error("missing field `name` in " + utf8_lossy((*root / "package.json").string()))};
      const json::Value* main = doc->find("main");
      std::string main_path = main && main->is_string() ? main->as_string() : "index.js";
      // `./lib/index.js` becomes `lib/index.js`, whose parent is `lib`; `lodash.js` has an empty
      // parent. Left in place, the prefix would end up in `main_dir` as `./lib`.
      if (main_path.starts_with("./")) main_path.erase(0, 2);
      ModuleIdInfo info;
      info.main_dir = utf8_lossy(fs::path(main_path).parent_path().string());
      info.package = name;
      info.subdirectory = key;
      info.root = utf8_lossy(root->string());
      (*ids)[id] = std::move(info);
    }
  }
  return LodashTables{std::move(index), std::move(ids)};
}

// The process-wide cache of the tables by cache key, never emptied.
class MappingCache {
 public:
  // Returns a copy made under the shared lock, so the caller holds no reference into the map when
  // an insert rehashes it.
  std::optional<LodashTables> find(const std::string& key) {
    Shard& s = shard(key);
    std::shared_lock lock(s.lock);
    auto it = s.map.find(key);
    if (it == s.map.end()) return std::nullopt;
    return it->second;
  }
  void insert(const std::string& key, const LodashTables& tables) {
    Shard& s = shard(key);
    std::unique_lock lock(s.lock);
    s.map[key] = tables;
  }

 private:
  struct Shard {
    std::shared_mutex lock;
    absl::flat_hash_map<std::string, LodashTables> map;
  };
  Shard& shard(const std::string& key) { return shards_[absl::HashOf(key) % kShards]; }
  static constexpr size_t kShards = 16;
  Shard shards_[kShards];
};

// Allocated and not deleted, so the cache stays usable while other statics are destroyed at exit.
MappingCache& mapping_cache() {
  static MappingCache* cache = new MappingCache();
  return *cache;
}

}  // namespace

// A failed build returns before the insert, so failures are not cached and the next call tries
// again. The options are not compared on a hit.
Result<LodashTables, Error> lodash_tables(const LodashOptions& options,
                                          const std::optional<std::string>& cache_key) {
  if (cache_key)
    if (std::optional<LodashTables> hit = mapping_cache().find(*cache_key)) return std::move(*hit);
  LodashTables tables = QUARN_TRY(build_tables(options));
  if (cache_key) mapping_cache().insert(*cache_key, tables);
  return tables;
}

}  // namespace quarn::plugins
