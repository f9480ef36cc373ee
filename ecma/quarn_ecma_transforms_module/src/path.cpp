// Import sources through `jsc.baseUrl` and `jsc.paths`: the resolver chain
// decides which file a specifier means, and the provider writes the path
// that reaches it from the importing file. Nothing here fails a compilation:
// an unresolvable source stays as written, with a warning.

#include <map>
#include <mutex>
#include <tuple>

#include "quarn/common/internal_error.h"
#include "quarn/common/trace.h"
#include "quarn/ecma/loader/resolve.h"
#include "quarn/ecma/transforms/module/path.h"

namespace quarn::transforms::module {

namespace {

constexpr std::string_view kTarget = "quarn_ecma_transforms_module::path";

bool is_abs(std::string_view p) {
  return !p.empty() && p.front() == '/';
}

// The lexical relative path from `base` to `target`, when there is one.
std::optional<std::string> relative_path(std::string_view target, std::string_view base) {
  // An absolute target needs no base and is returned whole, while a relative target cannot be
  // reached from an absolute base.
  if (is_abs(target) != is_abs(base)) {
    if (is_abs(target)) return std::string(target);
    return std::nullopt;
  }
  std::vector<std::string_view> t = loader::path_components(target),
                                bp = loader::path_components(base);
  std::vector<std::string> out;
  size_t i = 0, j = 0;
  while (true) {
    // Walks both paths in step. For target `/a/b/c.ts` and base `/a/d` the shared `/a` is skipped,
    // `d` turns into `..`, and the rest of the target follows, giving `../b/c.ts`. Equal paths
    // give an empty string.
    bool te = i >= t.size(), be = j >= bp.size();
    if (te && be) break;
    if (!te && be) {
      for (; i < t.size(); ++i) out.emplace_back(t[i]);
      break;
    }
    // The target has ended first, so each component left in the base is one step up: `/a` from
    // `/a/b` is `..`.
    if (te) {
      out.emplace_back("..");
      ++j;
      continue;
    }
    // Components are dropped as common only while nothing has been written; after the first
    // difference equal names no longer mean the same directory.
    if (out.empty() && t[i] == bp[j]) {
      ++i, ++j;
      continue;
    }
    if (bp[j] == ".") {
      out.emplace_back(t[i]);
      ++i, ++j;
      continue;
    }
    // Leaving a `..` would need the name of the directory it came from, which the text alone does
    // not give.
    if (bp[j] == "..") return std::nullopt;
    out.emplace_back("..");
    for (++j; j < bp.size(); ++j) out.emplace_back("..");
    for (; i < t.size(); ++i) out.emplace_back(t[i]);
    break;
  }
  std::string joined;
  for (size_t k = 0; k < out.size(); ++k) {
    if (k > 0) joined += '/';
    joined += out[k];
  }
  return joined;
}

// An absolute path ignores the base directory, and the process's current directory is used only
// when no base is given. The single failure reported is that of reading the current directory.
Result<std::string, Error> absolutize(const std::optional<std::string>& base_dir,
                                      std::string_view path) {
  std::string joined;
  if (is_abs(path)) {
    joined = path;
  } else if (base_dir) {
    joined = loader::path_join(*base_dir, path);
  } else {
    Result<std::string, Error> cwd = loader::current_dir();
    if (!cwd) return Err{std::move(cwd).error()};
    joined = loader::path_join(*cwd, path);
  }
  return loader::clean_path(joined);
}

// A leading dot does not start an extension: `.env` stays whole, while `a.test.ts` gives `a.test`.
std::string_view file_stem(std::string_view name) {
  size_t dot = name.rfind('.');
  return dot == std::string_view::npos || dot == 0 ? name : name.substr(0, dot);
}

class NodePathProvider final : public ImportPathResolver {
 public:
  NodePathProvider(std::unique_ptr<loader::SpecifierResolver> resolver, std::string base_dir,
                   bool resolve_fully)
      : resolver_(std::move(resolver)),
        base_dir_(std::move(base_dir)),
        resolve_fully_(resolve_fully) {}

  // An error from compute is reduced to a warning and the original specifier, so this method
  // itself never returns an error.
  Result<Atom, Error> resolve_import_path(const FileName& base,
                                          std::string_view specifier) const override {
    Result<Atom, Error> r = compute(base, specifier);
    if (r) return r;
    trace_event(TraceLevel::Warn, kTarget, {},
                "Failed to resolve import: " + r.error().to_string());
    return Atom(specifier);
  }

 private:
  Result<Atom, Error> compute(const FileName& base, std::string_view specifier) const {
    // The last segment is the name the import was written with: `@app/utils/foo` gives `foo`. It
    // later decides whether an extension or an `index` is kept.
    size_t slash = specifier.rfind('/');
    std::string default_slug(slash == std::string_view::npos ? specifier
                                                             : specifier.substr(slash + 1));
    Result<loader::ResolvedModule, Error> resolved = resolver_->resolve(base, specifier);
    if (!resolved) {
      trace_event(TraceLevel::Warn, kTarget, {},
                  "import rewriter: failed to resolve: " + resolved.error().to_string());
      return Atom(specifier);
    }
    FileName target = resolved->file_name;
    // The resolver keeps symbolic links, so the target is made canonical here. If that fails the
    // resolved path is used as it is.
    if (target.is_real())
      if (Result<std::string, Error> c = loader::canonical_path(target.payload()))
        target = FileName::real(std::move(c).value());
    std::string slug = resolved->slug ? *resolved->slug : default_slug;
    if (trace_enabled(TraceLevel::Info))
      trace_event(TraceLevel::Info, kTarget, {},
                  "Resolved as " + target.to_string() + " with slug = " + slug);
    // A custom target is not a place on disk, so no relative path is computed for it.
    if (target.kind() == FileName::Kind::Custom)
      return specifier_from_path(resolve_fully_, target.payload(), slug);
    if (!target.is_real())
      internal_error(
          "internal error: entered unreachable code: Node path provider does not "
          "support using `" +
          target.to_string() + "` as a target file name");
    std::string base_dir;
    if (base.is_real()) {
      // The root and an empty path have no parent directory to start from; the caller turns this
      // error into a warning.
      if (base.payload() == "/" || base.payload().empty())
        return Err{Error("failed to get parent of \"" + base.payload() + "\"")};
      base_dir = loader::path_parent(base.payload());
    } else if (base.kind() == FileName::Kind::Anon) {
      // Anonymous input has no location of its own and is treated as lying directly in the base
      // directory.
      base_dir = base_dir_;
    } else {
      internal_error(
          "internal error: entered unreachable code: Node path provider does not "
          "support using `" +
          base.to_string() + "` as a base file name");
    }
    std::string target_path = target.payload();
    // relative_path needs both sides of one kind, so a mixed pair is made absolute against the
    // configured base directory.
    if (is_abs(base_dir) != is_abs(target_path)) {
      Result<std::string, Error> b = absolutize(base_dir_, base_dir);
      if (!b) return Err{std::move(b).error()};
      Result<std::string, Error> t = absolutize(base_dir_, target_path);
      if (!t) return Err{std::move(t).error()};
      base_dir = std::move(b).value();
      target_path = std::move(t).value();
    }
    std::optional<std::string> rel = relative_path(target_path, base_dir);
    if (!rel) return specifier_from_path(resolve_fully_, target_path, slug);
    // A target inside an installed package keeps its specifier, so `react` is not turned into a
    // path through `node_modules`. Whole components are compared, so a directory called
    // `my_node_modules` does not count.
    for (std::string_view p : loader::path_components(*rel))
      if (p == "node_modules") return Atom(specifier);
    std::string text = *rel;
    // `src/a.ts` becomes `./src/a.ts`; without the prefix it would be read as a package name.
    if (!(text.starts_with(".") || text.starts_with("/"))) text = "./" + text;
    return specifier_from_path(resolve_fully_, text, slug);
  }

  std::unique_ptr<loader::SpecifierResolver> resolver_;
  std::string base_dir_;
  bool resolve_fully_;
};

// Providers are shared across the process, so the map is touched only under the lock. The key
// holds all the settings a provider is built from.
struct Registry {
  std::mutex lock;
  std::map<std::tuple<std::string, PathMappings, bool>, std::shared_ptr<const ImportPathResolver>>
      providers;
};
Registry& registry() {
  // The registry is never destroyed, so it stays usable during static destruction at exit.
  static Registry* r = new Registry();
  return *r;
}

}  // namespace

// Fits the resolved path to the way the import was written, given as `name`. For `foo`, `./foo.ts`
// becomes `./foo`, or `./foo.js` when resolving fully; `./foo/index.ts` becomes `./foo`, or
// `./foo/index.js`. An import written as `data.json` keeps `./data.json` in both modes.
Atom specifier_from_path(bool resolve_fully, std::string_view path,
                         std::optional<std::string_view> name) {
  std::string p(path);
  // These are views into `p`, so the comparisons are finished before it is edited. The editing
  // lambdas read only the lengths, and no branch makes more than one edit.
  std::optional<std::string_view> final_name = loader::path_final_name(p);
  std::optional<std::string_view> ext = loader::path_extension(p);
  auto replace_ext = [&](std::string_view e) {
    if (ext) p.erase(p.size() - ext->size() - 1);
    p += ".";
    p += e;
  };
  auto set_file_name = [&](std::string_view n) {
    if (final_name) p.erase(p.size() - final_name->size());
    p += n;
  };
  auto drop_last = [&] { p = loader::path_parent(p); };
  // Without a name there is nothing to compare with, so the extension is simply removed.
  if (!name) {
    if (ext) p.erase(p.size() - ext->size() - 1);
    return Atom(p);
  }
  std::string_view n = *name;
  std::string_view stem = final_name ? file_stem(*final_name) : std::string_view();
  bool index = final_name && stem == "index";
  bool js = ext && *ext == "js";
  bool other = ext && *ext != "js";
  bool exact = final_name && *final_name == n;
  bool stem_eq = final_name && stem == n;
  // The path already ends in `.js` and is complete, so this branch has to come first to keep the
  // later ones from shortening it.
  if (resolve_fully && js) {
  } else if (n == "index") {
    set_file_name(resolve_fully ? "index.js" : "index");
  } else if (index && js && n != "index.js") {
    // The import named the directory, so `./foo/index.js` goes back to `./foo`.
    drop_last();
  } else if (other && resolve_fully && stem_eq) {
    replace_ext("js");
  } else if (!js && !index && !exact) {
    set_file_name(n);
  } else if (other && exact) {
    // The file was imported by its full name, so its own extension is put back and `.js` is only
    // the fallback.
    std::optional<std::string_view> ne = loader::path_extension(n);
    replace_ext(ne ? *ne : "js");
  } else if (resolve_fully && other) {
    replace_ext("js");
  } else if (other && index) {
    drop_last();
  }
  return Atom(p);
}

Atom ModuleSourceResolver::resolve(Atom src) const {
  if (resolver == nullptr) return src;
  Result<Atom, Error> r = resolver->resolve_import_path(base, src.str());
  // A resolver is expected to fall back to the source by itself, as NodePathProvider does, so an
  // error arriving here is treated as internal.
  if (!r) internal_error("failed to resolve import `" + std::string(src.str()) + "`");
  return std::move(r).value();
}

// Targets are made canonical too, and a relative path between a linked and a real location would
// be wrong. Names that are not real files, and files that cannot be canonicalised, are returned as
// given.
FileName canonical_base(const FileName& file) {
  if (!file.is_real()) return file;
  Result<std::string, Error> c = loader::canonical_path(file.payload());
  return c ? FileName::real(std::move(c).value()) : file;
}

Result<std::shared_ptr<const ImportPathResolver>, Error> build_import_path_resolver(
    const std::string& base_url, const PathMappings& paths, bool resolve_fully) {
  auto key = std::make_tuple(base_url, paths, resolve_fully);
  Registry& reg = registry();
  {
    std::lock_guard<std::mutex> guard(reg.lock);
    // Equal settings share one provider, and with it the resolutions cached for earlier files.
    if (auto it = reg.providers.find(key); it != reg.providers.end()) return it->second;
  }
  auto node = loader::node_style_resolver({.target = loader::ResolveTarget::Node,
                                           .aliases = {},
                                           .keep_symlinks = true,
                                           .skip_node_modules = true});
  // There are two caches: this one holds the plain lookups made beneath the path mappings, the
  // outer one the results after mapping.
  auto cached = std::make_unique<loader::ResolutionCache>(1024, std::move(node));
  Result<std::unique_ptr<loader::SpecifierResolver>, Error> tsc =
      loader::tsc_paths_resolver(std::move(cached), base_url, paths);
  if (!tsc) return Err{std::move(tsc).error()};
  // Failures return before the registration below, so a rejected configuration is never stored.
  if (!is_abs(base_url))
    return Err{Error(
        "base_dir(`" + base_url +
        "`) must be absolute. Please ensure that `jsc.baseUrl` is specified correctly. This "
        "cannot be deduced by QUARN itself because QUARN is a transpiler and it does not try to "
        "resolve project details. In other words, QUARN does not know which directory should be "
        "used as a base directory. It can be deduced if `.quarnrc` is used, but if not, there "
        "are many candidates. e.g. the directory containing `package.json`, or the current "
        "working directory. Because of that, the caller (typically the developer of the "
        "JavaScript package) should specify it. If you see this error, please report an issue "
        "to the package author.")};
  auto outer = std::make_unique<loader::ResolutionCache>(256, std::move(tsc).value());
  std::shared_ptr<const ImportPathResolver> provider =
      std::make_shared<NodePathProvider>(std::move(outer), base_url, resolve_fully);
  // The lock was not held during construction, so two threads may build the same provider. The
  // later one replaces the earlier in the map, and both stay valid through their shared pointers.
  std::lock_guard<std::mutex> guard(reg.lock);
  reg.providers[key] = provider;
  return provider;
}

}  // namespace quarn::transforms::module
