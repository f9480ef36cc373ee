// `jsc.paths` over `jsc.baseUrl`: TypeScript-style path mappings tried before
// the inner resolver. Relative specifiers and importers inside node_modules
// bypass the mappings.

#include <algorithm>

#include "quarn/common/trace.h"
#include "quarn/ecma/loader/resolve.h"

namespace quarn::loader {

namespace {

constexpr std::string_view kTarget = "quarn_ecma_loader::resolvers::tsc";

struct Pattern {
  bool exact;
  std::string text;  // the key, or the prefix before its `*`
  std::vector<std::string> targets;
};

// Compares whole path components, so "a/node_modules/b" matches and "a/my_node_modules/b" does
// not.
bool has_node_modules_component(std::string_view path) {
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = path.find('/', i);
    if (j == std::string_view::npos) j = path.size();
    if (path.substr(i, j - i) == "node_modules") return true;
    i = j + 1;
  }
  return false;
}

std::string last_segment(std::string_view s) {
  size_t slash = s.rfind('/');
  return std::string(slash == std::string_view::npos ? s : s.substr(slash + 1));
}

void info(const std::string& message) {
  trace_event(TraceLevel::Info, kTarget, {}, message);
}

// The first matching pattern settles the lookup: its success or error is returned and no later
// pattern is tried. The order of patterns_ therefore decides the answer when several keys match.
// Only when none matches do the base URL and then the plain inner lookup get their turn.
class TscPathsResolver final : public SpecifierResolver {
 public:
  TscPathsResolver(std::unique_ptr<SpecifierResolver> inner, std::string base_url,
                   std::vector<Pattern> patterns)
      : inner_(std::move(inner)),
        base_url_(std::move(base_url)),
        base_url_file_(FileName::real(base_url_)),
        patterns_(std::move(patterns)) {}

  Result<ResolvedModule, Error> resolve(const FileName& base,
                                        std::string_view specifier) const override {
    std::string spec(specifier);
    if (spec == ".." || spec.starts_with("./") || spec.starts_with("../")) {
      auto r = with_inner(base, spec);
      if (!r)
        return Err{std::move(r).error().context(
            "not processed by tsc resolver because it's relative import")};
      return r;
    }
    if (base.is_real() && has_node_modules_component(base.payload())) {
      auto r = with_inner(base, spec);
      if (!r)
        return Err{std::move(r).error().context(
            "not processed by tsc resolver because base module is in node_modules")};
      return r;
    }
    info("Checking `jsc.paths`");
    for (const Pattern& p : patterns_) {
      if (p.exact) {
        if (spec != p.text) continue;
        const std::string& target = p.targets[0];
        // The slug is the target's file name up to its first dot, so "src/button.tsx" gives
        // "button". For index.ts and index.tsx it stays unset.
        std::string seg = last_segment(target);
        std::optional<std::string> slug;
        if (seg != "index.ts" && seg != "index.tsx")
          slug = std::string(seg.substr(0, seg.find('.')));
        // An absolute target is returned as written, without consulting the inner resolver.
        if (!target.empty() && target.front() == '/')
          return ResolvedModule{FileName::real(target), slug};
        auto r = with_inner(base_url_file_, "./" + target);
        if (r) return ResolvedModule{r->file_name, slug};
        // An exact match never fails: if the inner resolver rejects the target, the joined path is
        // still the answer.
        return ResolvedModule{FileName::real(path_join(base_url_, target)), slug};
      }
      trace_event(TraceLevel::Debug, kTarget, {}, "Checking `" + p.text + "` in `jsc.paths`");
      if (!spec.starts_with(p.text)) continue;
      std::string capture = spec.substr(p.text.size());
      std::vector<Error> errors;
      for (const std::string& target : p.targets) {
        std::string replaced;
        for (char c : target) {
          if (c == '*')
            replaced += capture;
          else
            replaced += c;
        }
        // The unmapped specifier is tried from the importer first, so a mapping takes effect only
        // when that lookup fails. The mapped path follows, first as relative to the base URL and
        // then bare.
        if (auto r = with_inner(base, spec)) return r;
        if (auto r = with_inner(base_url_file_, "./" + replaced)) return r;
        auto r = with_inner(base_url_file_, replaced);
        if (r) return r;
        errors.push_back(std::move(r).error());
        // A lone target under a non-empty prefix is accepted even though all attempts failed. The
        // combined error below is thus reached only with several targets or with the bare "*" key.
        if (p.targets.size() == 1 && !p.text.empty()) {
          info("Using `" + replaced + "` for `" + spec +
               "` because the length of the jsc.paths entry is 1");
          return ResolvedModule{FileName::real(replaced), std::string(last_segment(replaced))};
        }
      }
      std::string list = "[";
      for (size_t i = 0; i < errors.size(); ++i) {
        if (i > 0) list += ", ";
        list += errors[i].to_string();
      }
      list += "]";
      return Err{Error("`" + spec + "` matched `" + p.text +
                       "` (from tsconfig.paths) but failed to resolve:\n" + list)};
    }
    if (spec.empty() || spec.front() != '.') {
      if (auto r = with_inner(base, path_join(base_url_, spec))) return r;
    }
    return with_inner(base, spec);
  }

 private:
  // Shared by all attempts. A failure is traced as a warning even when a later attempt succeeds,
  // so warnings do not mean that resolve failed.
  Result<ResolvedModule, Error> with_inner(const FileName& base, const std::string& spec) const {
    Result<ResolvedModule, Error> r = inner_->resolve(base, spec);
    if (!r) {
      Error e = std::move(r).error().context(
          "failed to resolve `" + spec + "` from `" + base.to_string() +
          "` using inner resolver\nbase_url=" + base_url_file_.to_string());
      trace_event(TraceLevel::Warn, kTarget, {}, e.to_string());
      return Err{std::move(e)};
    }
    info("Resolved `" + spec + "` as `" + r->file_name.to_string() + "` from `" + base.to_string() +
         "`");
    // When an importer outside node_modules reaches a file inside it, the specifier passed in
    // replaces the resolved path. Importers already inside node_modules keep the path.
    if (r->file_name.is_real() && has_node_modules_component(r->file_name.payload()) &&
        !(base.is_real() && has_node_modules_component(base.payload())))
      r->file_name = FileName::real(spec);
    return r;
  }

  std::unique_ptr<SpecifierResolver> inner_;
  // Must stay declared before base_url_file_, whose initializer reads it; members are initialized
  // in declaration order.
  std::string base_url_;
  FileName base_url_file_;
  std::vector<Pattern> patterns_;
};

}  // namespace

// Checks the mappings before building anything. The first bad entry ends the call with an error,
// and inner, owned by this function, is destroyed with it.
Result<std::unique_ptr<SpecifierResolver>, Error> tsc_paths_resolver(
    std::unique_ptr<SpecifierResolver> inner, std::string base_url, const PathMappings& paths) {
  std::vector<Pattern> patterns;
  for (const auto& [key, targets] : paths) {
    if (targets.empty())
      return Err{Error("value of `paths." + key + "` should not be an empty array")};
    size_t star = key.find('*');
    if (star != std::string::npos) {
      if (key.rfind('*') != star)
        return Err{Error("`paths." + key + "` should have only one wildcard")};
      patterns.push_back(Pattern{false, key.substr(0, star), targets});
    } else {
      if (targets.size() != 1)
        return Err{Error("value of `paths." + key +
                         "` should be an array with one element because the src path does not "
                         "contains * (wildcard)")};
      patterns.push_back(Pattern{true, key, targets});
    }
  }
  std::stable_sort(patterns.begin(), patterns.end(), [](const Pattern& a, const Pattern& b) {
    if (a.exact != b.exact) return a.exact;
    if (a.exact) return false;
    return a.text.size() > b.text.size();
  });
  return std::unique_ptr<SpecifierResolver>(std::make_unique<TscPathsResolver>(
      std::move(inner), std::move(base_url), std::move(patterns)));
}

}  // namespace quarn::loader
