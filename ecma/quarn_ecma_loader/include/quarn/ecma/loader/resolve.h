#pragma once
// Which file an import specifier denotes, seen from the importing file. The
// resolvers stack: the path-mapping resolver over a cache over the
// Node-style resolver; each implements `SpecifierResolver`.

#include <cstddef>
#include <list>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "quarn/common/atom.h"
#include "quarn/common/error.h"
#include "quarn/common/file_name.h"
#include "quarn/common/result.h"

namespace quarn::loader {

struct ResolvedModule {
  // A real path for a file on disk, a custom name for a module that is none.
  FileName file_name = FileName::anon();
  // The file name the rewritten import is to show. A string, not an atom:
  // answers outlive the compilation (and its atoms) in the shared caches.
  std::optional<std::string> slug;
};

class SpecifierResolver {
 public:
  virtual ~SpecifierResolver() = default;
  virtual Result<ResolvedModule, Error> resolve(const FileName& base,
                                                std::string_view specifier) const = 0;
};

// Successful answers of `inner`, least recently used dropped first. The lock
// is never held while `inner` resolves.
class ResolutionCache final : public SpecifierResolver {
 public:
  ResolutionCache(size_t capacity, std::unique_ptr<SpecifierResolver> inner)
      : capacity_(capacity), inner_(std::move(inner)) {}
  Result<ResolvedModule, Error> resolve(const FileName& base,
                                        std::string_view specifier) const override;
  size_t size() const;

 private:
  struct Key {
    FileName base;
    std::string specifier;
    bool operator==(const Key& o) const { return base == o.base && specifier == o.specifier; }
  };
  struct KeyHash {
    size_t operator()(const Key& k) const;
  };
  using Order = std::list<std::pair<Key, ResolvedModule>>;
  size_t capacity_;
  std::unique_ptr<SpecifierResolver> inner_;
  mutable std::mutex lock_;
  mutable Order order_;  // most recently used first
  mutable std::unordered_map<Key, Order::iterator, KeyHash> index_;
};

enum class ResolveTarget : uint8_t { Browser, Node };

struct NodeResolverOptions {
  ResolveTarget target = ResolveTarget::Node;
  // Whole specifiers resolved in place of others.
  std::vector<std::pair<std::string, std::string>> aliases;
  // Paths only cleaned lexically instead of made canonical.
  bool keep_symlinks = false;
  // Bare specifiers are never searched in node_modules.
  bool skip_node_modules = false;
};

std::unique_ptr<SpecifierResolver> node_style_resolver(NodeResolverOptions options);

using PathMappings = std::vector<std::pair<std::string, std::vector<std::string>>>;

// `jsc.paths` over `jsc.baseUrl` in front of `inner`; bad mappings are errors
// naming the key.
Result<std::unique_ptr<SpecifierResolver>, Error> tsc_paths_resolver(
    std::unique_ptr<SpecifierResolver> inner, std::string base_url, const PathMappings& paths);

// ---- package.json ----

struct PackageJson {
  std::optional<std::string> main;
  // The text form of `browser`, or its remapping table (false removes).
  std::optional<std::string> browser_entry;
  std::optional<std::vector<std::pair<std::string, std::variant<std::string, bool>>>> browser_map;
  std::optional<std::string> module;
};

Result<PackageJson, Error> read_package_json(std::string_view text);

// ---- paths (lexical, "/"-separated) ----

std::string clean_path(std::string_view path);
// The non-empty components other than ".", after a leading "/" of a rooted
// path.
std::vector<std::string_view> path_components(std::string_view path);
// The text after the last "." of the final name, when that "." is not its
// first character.
std::optional<std::string_view> path_extension(std::string_view path);
std::optional<std::string_view> path_final_name(std::string_view path);
std::string path_parent(std::string_view path);
std::string path_join(std::string_view dir, std::string_view rest);
bool is_regular_file(const std::string& path);
bool is_directory(const std::string& path);
Result<std::string, Error> canonical_path(const std::string& path);
Result<std::string, Error> current_dir();

// The browser remapping recorded for a package directory, when one was read.
struct BrowserFieldMap {
  std::vector<std::pair<std::string, std::string>> path_rewrites;
  std::vector<std::string> path_ignores;
  std::vector<std::pair<std::string, std::string>> specifier_rewrites;
  std::vector<std::string> specifier_ignores;
};
std::optional<BrowserFieldMap> browser_field_map_of(std::string_view dir);

}  // namespace quarn::loader
