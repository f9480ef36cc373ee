// Versions, the per-browser record and the conversion of targets into it.

#include "quarn/preset_env_base/lib.h"

#include <absl/container/flat_hash_map.h>
#include <absl/hash/hash.h>

#include <memory>
#include <mutex>
#include <shared_mutex>
#include <thread>

namespace quarn::preset_env_base {

// Turns browser targets into one minimum version per browser and decides from such records whether
// a feature is needed. A query goes through the process-wide cache; on a miss it is resolved to
// name and version pairs, which are reduced to the smallest version per slot and stored. Records
// given directly pass through unchanged, while a map of targets is accepted only when it holds a
// browsers query and at most a node entry beside it. Slots are matched by position, so targets and
// feature data must share the order of the browser table.
bool is_any_target(const Versions& v) {
  for (const auto& slot : v.versions)
    if (slot) return false;
  return true;
}

// Matches the field spelling, not the option key: chrome_android is found, chrome-android gives
// the error. On an error v is unchanged.
Result<std::optional<Version>, Error> insert(Versions& v, std::string_view field,
                                             std::optional<Version> value) {
  for (size_t i = 0; i < kFieldNames.size(); ++i) {
    if (kFieldNames[i] != field) continue;
    std::optional<Version> old = v.versions[i];
    v.versions[i] = value;
    return old;
  }
  return Err{Error("unknown key: " + std::string(field))};
}

bool should_enable(const Versions& targets, const Versions& feature, bool default_value) {
  // The default counts only when both records are empty. Empty targets against a feature with
  // versions fall through the loop and give false.
  if (is_any_target(targets) && is_any_target(feature)) return default_value;
  for (size_t i = 0; i < targets.versions.size(); ++i) {
    const std::optional<Version>& t = targets.versions[i];
    if (!t) continue;
    std::optional<Version> f = feature.versions[i];
    // Android without an entry of its own is judged by Chrome's: a feature from Chrome 80 is
    // needed for an Android 79 target.
    if (i == kAndroid && !f) f = feature.versions[kChrome];
    // No known version means no support. Equal versions count as supported: a feature from 51 is
    // needed for target 50 but not for 51.
    if (!f || *f > *t) return true;
  }
  return false;
}

namespace {

std::string quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    out += c;
  }
  return out + '"';
}

}  // namespace

std::string debug_text(const Version& v) {
  return "Version { major: " + std::to_string(v.major) + ", minor: " + std::to_string(v.minor) +
         ", patch: " + std::to_string(v.patch) + " }";
}

std::string debug_text(const Versions& v) {
  std::string out = "BrowserData { ";
  for (size_t i = 0; i < kFieldNames.size(); ++i) {
    if (i) out += ", ";
    out += kFieldNames[i];
    out += ": ";
    out += v.versions[i] ? "Some(" + debug_text(*v.versions[i]) + ")" : "None";
  }
  return out + " }";
}

std::string debug_text(const Query& q) {
  if (!q.multiple) return "Single(" + quoted(q.single) + ")";
  std::string out = "Multiple([";
  for (size_t i = 0; i < q.list.size(); ++i) out += (i ? ", " : "") + quoted(q.list[i]);
  return out + "])";
}

namespace {

std::string entry_text(const QueryOrVersion& v) {
  return v.is_query ? "Query(" + debug_text(v.query) + ")"
                    : "Version(" + debug_text(v.version) + ")";
}

std::string map_text(const TextMap<QueryOrVersion>& m) {
  std::string out = "{";
  for (size_t i = 0; i < m.entries.size(); ++i)
    out += (i ? ", " : "") + quoted(m.entries[i].first) + ": " + entry_text(m.entries[i].second);
  return out + "}";
}

}  // namespace

std::string debug_text(const Targets& t) {
  switch (t.kind) {
    case Targets::Kind::Query:
      return "Query(" + debug_text(t.query) + ")";
    case Targets::Kind::EsModules:
      return std::string("EsModules(EsModules { esmodules: ") + (t.esmodules ? "true" : "false") +
             " })";
    case Targets::Kind::Versions:
      return "Versions(" + debug_text(t.versions) + ")";
    case Targets::Kind::HashMap:
      return "HashMap(" + map_text(t.map) + ")";
  }
  return {};
}

Result<Versions, Error> parse_versions(
    const std::vector<std::pair<std::string, std::string>>& answer) {
  Versions out;
  for (const auto& [raw_name, raw_version] : answer) {
    std::string_view name = raw_name;
    // Mobile names share the desktop slot, so and_chr 120 and chrome 109 together give chrome 109.
    // The names skipped at the end have no slot and would otherwise fail the lookup below.
    if (name == "and_chr")
      name = "chrome";
    else if (name == "and_ff")
      name = "firefox";
    else if (name == "ie_mob")
      name = "ie";
    else if (name == "ios_saf")
      name = "ios";
    else if (name == "op_mob")
      name = "opera";
    else if (name == "bb" || name == "baidu" || name == "kaios" || name == "op_mini" ||
             name == "and_qq" || name == "and_uc")
      continue;
    std::string_view text = raw_version;
    // A range counts from its lower end: 15.2-15.3 is read as 15.2.
    if (auto dash = text.find('-'); dash != std::string_view::npos) text = text.substr(0, dash);
    std::optional<Version> v = version_from_str(text);
    // This comes before the name lookup, so a pair whose version does not parse is dropped even if
    // its name is unknown.
    if (!v) continue;
    size_t slot = kFieldNames.size();
    for (size_t i = 0; i < kFieldNames.size(); ++i)
      if (kFieldNames[i] == name) slot = i;
    if (slot == kFieldNames.size()) return Err{Error("Unknown key: " + std::string(name))};
    std::optional<Version>& cur = out.versions[slot];
    if (!cur || *cur > *v) cur = v;
  }
  return out;
}

namespace {

// Covers the same three fields as Query's equality, so equal queries hash alike. A single text and
// a one-element list with that text are different keys.
struct QueryHash {
  size_t operator()(const Query& q) const { return absl::HashOf(q.multiple, q.single, q.list); }
};

// Resolved queries for the life of the process, in independently locked
// shards; no lock is held while the resolver runs.
class QueryCache {
 public:
  QueryCache() {
    // Doubling from 2 keeps the shard count a power of two, as the mask in shard() requires. With
    // 8 hardware threads it stops at 32; the ceiling is 64, and a reported thread count of 0
    // leaves 2.
    size_t n = 2;
    while (n < std::thread::hardware_concurrency() * 4 && n < 64) n *= 2;
    shards_ = std::vector<Shard>(n);
  }
  // Returns a copy, because a reference into the map could be invalidated by a store once the lock
  // is released.
  std::optional<Versions> find(const Query& q) {
    Shard& s = shard(q);
    std::shared_lock lock(s.mu);
    auto it = s.map.find(q);
    if (it == s.map.end()) return std::nullopt;
    return it->second;
  }
  void store(const Query& q, const Versions& v) {
    Shard& s = shard(q);
    std::unique_lock lock(s.mu);
    // Two threads may miss on the same query and both resolve it; the later store then simply
    // replaces the earlier one.
    s.map.insert_or_assign(q, v);
  }

 private:
  // The mutex makes a shard immovable, so the vector gets its final size in the constructor and
  // must not grow.
  struct Shard {
    std::shared_mutex mu;
    absl::flat_hash_map<Query, Versions, QueryHash> map;
  };
  Shard& shard(const Query& q) { return shards_[QueryHash{}(q) & (shards_.size() - 1)]; }
  std::vector<Shard> shards_;
};

QueryCache& cache() {
  // Never deleted, so the cache stays usable by code that runs during process exit.
  static QueryCache* c = new QueryCache();
  return *c;
}

std::string list_text(const std::vector<std::string>& texts) {
  std::string out = "[";
  for (size_t i = 0; i < texts.size(); ++i) out += (i ? ", " : "") + quoted(texts[i]);
  return out + "]";
}

}  // namespace

Result<Versions, Error> query_exec(const Query& q) {
  if (auto hit = cache().find(q)) return *hit;
  // An empty single query is resolved as defaults but cached under its original key, so it hits
  // next time. An empty list is passed on as it is.
  std::vector<std::string> texts;
  if (q.multiple)
    texts = q.list;
  else
    texts.push_back(q.single.empty() ? "defaults" : q.single);
  auto answer = resolve(texts);
  // Failures return before the store, so a failing query is resolved again on each call.
  if (!answer.is_ok())
    return Err{std::move(answer)
                   .error()
                   .context("failed to resolve browserslist query: " + list_text(texts))
                   .context("failed to execute query")};
  auto versions = parse_versions(answer.value());
  if (!versions.is_ok()) return versions;
  cache().store(q, versions.value());
  return versions;
}

Result<Versions, Error> targets_to_versions(std::optional<Targets> targets) {
  if (!targets) return Versions{};
  switch (targets->kind) {
    case Targets::Kind::Versions:
      return targets->versions;
    case Targets::Kind::Query: {
      auto v = query_exec(targets->query);
      if (!v.is_ok())
        return Err{std::move(v).error().context("failed to convert target query to version data")};
      return v;
    }
    // Rejected whether the flag is true or false.
    case Targets::Kind::EsModules:
      return Err{Error("not implemented: Option<Targets>: Some(" + debug_text(*targets) + ")")};
    case Targets::Kind::HashMap:
      break;
  }
  // Splits the map into the two supported keys and the rest. The pointers refer to entries of
  // targets, which lives until the function returns.
  TextMap<QueryOrVersion> rest;
  const QueryOrVersion* browsers = nullptr;
  const QueryOrVersion* node = nullptr;
  for (const auto& [key, value] : targets->map.entries) {
    if (key == "browsers")
      browsers = &value;
    else if (key == "node")
      node = &value;
    else
      rest.set(key, value);
  }
  std::optional<Versions> from_browsers;
  if (browsers && browsers->is_query) {
    auto v = query_exec(browsers->query);
    if (!v.is_ok()) return Err{std::move(v).error().context("failed to run query")};
    from_browsers = v.value();
  }
  std::optional<Version> node_version;
  // Only a plain version counts here; a query under node leaves the slot without a version.
  if (node && !node->is_query) node_version = node->version;
  if (from_browsers && rest.empty()) {
    Versions out = *from_browsers;
    // Assigned unconditionally, so the node entry alone decides this slot, even against a node
    // version that the browsers query selected.
    out.versions[kNode] = node_version;
    return out;
  }
  // Other keys are not supported; still report the first entry that fails.
  for (const auto& [key, value] : rest.entries) {
    // Queries are run and names looked up only for their errors; the versions found are discarded.
    if (value.is_query) {
      auto v = query_exec(value.query);
      if (!v.is_ok()) return Err{std::move(v).error().context("failed to run query")};
    } else {
      Versions scratch;
      auto r = insert(scratch, key, value.version);
      if (!r.is_ok()) return Err{std::move(r).error()};
    }
  }
  // Also reached without a browsers query: a map holding only node ends here, and the message then
  // shows an empty map.
  return Err{Error("not implemented: Targets: " + map_text(rest))};
}

}  // namespace quarn::preset_env_base
