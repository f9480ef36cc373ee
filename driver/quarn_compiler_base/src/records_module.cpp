// Module, preset-env and browser-target records.
#include <unistd.h>

#include <charconv>
#include <cmath>

#include "quarn/common/trace.h"
#include "quarn/compiler_base/records.h"
#include "record_util.h"

namespace quarn::options {

namespace {

// read_enum gets only this list and the output, so a name's place has to agree with the enumerator
// it stands for. The same holds for the other lists passed to it.
constexpr std::array<std::string_view, 3> kInteropNames = {"quarn", "node", "none"};

// m is pasted in front of each member name, so the list can also address members held one level
// down in R. The use below passes it empty and names the members of ModuleCommonConfig directly.
#define QUARN_MODULE_COMMON_FIELDS(R, m)                                                   \
  QUARN_FIELD(R, "allowTopLevelThis", "", Default, m allow_top_level_this),                \
      QUARN_FIELD(R, "strict", "", Default, m strict),                                     \
      QUARN_FIELD(R, "strictMode", "", Default, m strict_mode),                            \
      QUARN_FIELD(R, "lazy", "", Default, m lazy),                                         \
      QUARN_FIELD(R, "importInterop", "", Default, m import_interop),                      \
      QUARN_FIELD(R, "exportInteropAnnotation", "", Default, m export_interop_annotation), \
      QUARN_FIELD(R, "noInterop", "", Default, m no_interop),                              \
      QUARN_FIELD(R, "ignoreDynamic", "", Default, m ignore_dynamic),                      \
      QUARN_FIELD(R, "preserveImportMeta", "", Default, m preserve_import_meta),           \
      QUARN_FIELD(R, "resolveFully", "", Default, m resolve_fully)

constexpr FieldSpec kCommonFields[] = {QUARN_MODULE_COMMON_FIELDS(ModuleCommonConfig, )};
constexpr RecordSpec kCommon{"Config", Unknown::Reject, false, false, kCommonFields};
// The shared keys inside the flat amd and umd records: others are left over.
constexpr RecordSpec kCommonFlat{"Config", Unknown::Collect, false, true, kCommonFields};

constexpr FieldSpec kSystemJsFields[] = {
    QUARN_FIELD(SystemJsConfig, "allowTopLevelThis", "", Default, allow_top_level_this),
    QUARN_FIELD(SystemJsConfig, "resolveFully", "", Default, resolve_fully),
};
constexpr RecordSpec kSystemJs{"Config", Unknown::Reject, false, false, kSystemJsFields};

constexpr FieldSpec kEsModuleFields[] = {
    QUARN_FIELD(EsModuleConfig, "resolveFully", "", Default, resolve_fully),
};
constexpr RecordSpec kEsModule{"EsModuleConfig", Unknown::Ignore, false, false, kEsModuleFields};

constexpr FieldSpec kLazyObjectFields[] = {
    QUARN_FIELD(LazyObjectConfig, "patterns", "", Required, patterns),
};
constexpr RecordSpec kLazyObject{"LazyObjectConfig", Unknown::Reject, false, false,
                                 kLazyObjectFields};

// The ModuleConfig reader casts the index of the matched tag straight to ModuleConfig::Kind, so
// the order must follow the enum's values: umd has index 1 here, so Kind::Umd must be 1.
constexpr std::array<std::string_view, 6> kModuleTags = {"commonjs", "umd", "amd",
                                                         "systemjs", "es6", "nodenext"};

// The flat amd and umd records: their own key first, then the shared keys,
// then whatever is left over.
template <class R, class F>
St read_flat(Reader& r, const Node& n, R& out, std::string_view own_key, F&& read_own) {
  // R needs a member named config, which takes the shared keys. Everything is gathered in the
  // local v and moved to out at the end, so a failure leaves out as it was.
  QUARN_TRY(r.check(n));
  if (!n.is_object()) return invalid_type(r, n, "struct Config");
  R v{};
  bool seen = false;
  std::vector<const Member*> rest;
  for (const Member& m : n.members) {
    if (m.key_broken) return r.syntax();
    // The own key is read on the spot, while other values are only walked over and kept for later.
    // A bad moduleId is therefore reported before a bad strict, even when strict stands first in
    // the text.
    if (m.key == own_key) {
      // The own key never reaches read_record, so its duplicates have to be caught here.
      if (seen) return r.fail_key(m, "duplicate field `" + std::string(own_key) + "`");
      seen = true;
      QUARN_TRY(read_own(r, m.value, v));
      continue;
    }
    QUARN_TRY(skip(r, m.value));
    rest.push_back(&m);
  }
  // Tested after the loop, so that faults in the members before the break come out first.
  if (n.broken) return r.syntax();
  Node shared = object_of(n, rest);
  std::vector<const Member*> left;
  // Collect puts members that match no shared key into left instead of failing. With {"strict":
  // true, "x": 1}, strict goes to v.config, left holds x, and the error below names x.
  QUARN_TRY(read_record(r, shared, kCommonFlat, &v.config, &left));
  if (!left.empty()) return r.fail_key(*left.front(), "unknown field `" + left.front()->key + "`");
  out = std::move(v);
  return ok();
}

// ---- versions and targets -------------------------------------------------

}  // namespace

std::optional<Version> parse_version(std::string_view text) {
  return preset_env_base::version_from_str(text);
}

St read_value(Reader& r, const Node& n, ImportInterop& out) {
  QUARN_TRY(r.check(n));
  // "babel" is an older spelling of "quarn"; messages do not list it.
  if (n.is_string() && n.s == "babel") {
    out = ImportInterop::Quarn;
    return ok();
  }
  // The object form of the same spelling, {"babel": null}. Only a whole object with exactly one
  // member is taken; anything else falls through to read_enum, which then reports on it.
  if (n.is_object() && n.members.size() == 1 && !n.broken && n.members[0].key == "babel") {
    QUARN_TRY(read_unit(r, n.members[0].value));
    out = ImportInterop::Quarn;
    return ok();
  }
  return read_enum(r, n, out, kInteropNames);
}

St read_value(Reader& r, const Node& n, std::shared_ptr<const Regex>& out) {
  QUARN_TRY(r.check(n));
  if (!n.is_string()) return invalid_type(r, n, "a string");
  auto re = get_or_compile_regex(n.s);
  if (!re) return r.fail(n, Reader::At::Last, re.error().message);
  out = std::move(re).value();
  return ok();
}

QUARN_SPEC_READER(LazyObjectConfig, kLazyObject)

St read_value(Reader& r, const Node& n, Lazy& out) {
  // Forms are tried in turn: a bool, an array of strings, then an object with patterns. Only the
  // form that matches writes out.
  return read_untagged(r, n, "Lazy", [&](Reader& rr) {
    if (n.is_bool()) {
      out = Lazy{Lazy::Kind::Bool, n.b, {}, {}};
      return true;
    }
    if (n.is_array()) {
      // Starts true, so [] counts as an empty list. One item of another type, as in ["a", 1],
      // rules the list out and leaves the node to the record attempt below.
      bool strings = true;
      for (const Node& item : n.items) strings = strings && item.is_string();
      if (strings) {
        Lazy v{Lazy::Kind::List, false, {}, {}};
        for (const Node& item : n.items) v.list.push_back(item.s);
        out = std::move(v);
        return true;
      }
    }
    LazyObjectConfig obj;
    if (!attempt(rr, [&](Reader& x) { return read_value(x, n, obj); })) return false;
    out = Lazy{Lazy::Kind::Patterns, false, {}, std::move(obj.patterns)};
    return true;
  });
}

QUARN_SPEC_READER(ModuleCommonConfig, kCommon)

St read_value(Reader& r, const Node& n, AmdConfig& out) {
  return read_flat(r, n, out, "moduleId", [](Reader& rr, const Node& v, AmdConfig& rec) {
    return read_value(rr, v, rec.module_id);
  });
}

St read_value(Reader& r, const Node& n, UmdConfig& out) {
  return read_flat(r, n, out, "globals", [](Reader& rr, const Node& v, UmdConfig& rec) {
    return read_value(rr, v, rec.globals);
  });
}

QUARN_SPEC_READER(SystemJsConfig, kSystemJs)
QUARN_SPEC_READER(EsModuleConfig, kEsModule)

St read_value(Reader& r, const Node& n, ModuleConfig& out) {
  return read_tagged(r, n, "ModuleConfig", "type", kModuleTags,
                     [&](Reader& rr, size_t index, const Node& content) -> St {
                       ModuleConfig v;
                       v.kind = static_cast<ModuleConfig::Kind>(index);
                       switch (v.kind) {
                         case ModuleConfig::Kind::CommonJs:
                           QUARN_TRY(read_value(rr, content, v.common));
                           break;
                         case ModuleConfig::Kind::Umd:
                           QUARN_TRY(read_value(rr, content, v.umd));
                           break;
                         case ModuleConfig::Kind::Amd:
                           QUARN_TRY(read_value(rr, content, v.amd));
                           break;
                         case ModuleConfig::Kind::SystemJs:
                           QUARN_TRY(read_value(rr, content, v.systemjs));
                           break;
                         // Both tags fill the es record, and v.kind alone tells them apart
                         // afterwards.
                         case ModuleConfig::Kind::Es6:
                         case ModuleConfig::Kind::NodeNext:
                           QUARN_TRY(read_value(rr, content, v.es));
                           break;
                       }
                       out = std::move(v);
                       return ok();
                     });
}

// ---- versions and targets -------------------------------------------------

St read_value(Reader& r, const Node& n, Version& out) {
  QUARN_TRY(r.check(n));
  switch (n.kind) {
    case json::Kind::UInt:
      out = Version{static_cast<uint32_t>(n.u), 0, 0};
      return ok();
    case json::Kind::NegInt:
      out = Version{static_cast<uint32_t>(static_cast<uint64_t>(n.i)), 0, 0};
      return ok();
    case json::Kind::Float: {
      // Rounds down and then clamps, since casting a double outside the range of uint32_t is
      // undefined: 10.9 gives 10, -0.5 gives 0 and 1e10 gives 4294967295.
      double f = std::floor(n.f);
      uint32_t major = 0;
      if (f >= 4294967295.0)
        major = 4294967295u;
      else if (f > 0)
        major = static_cast<uint32_t>(f);
      out = Version{major, 0, 0};
      return ok();
    }
    case json::Kind::String:
      if (auto v = parse_version(n.s)) {
        out = *v;
        return ok();
      }
      return invalid_type(r, n, "a browser version");
    default:
      return invalid_type(r, n, "a browser version");
  }
}

St read_value(Reader& r, const Node& n, Query& out) {
  // The first member marks the array form. [] is an empty list query, while a single item that is
  // not a string makes the node no query at all.
  return read_untagged(r, n, "Query", [&](Reader&) {
    if (n.is_string()) {
      out = Query{false, n.s, {}};
      return true;
    }
    if (!n.is_array()) return false;
    Query q{true, {}, {}};
    for (const Node& item : n.items) {
      if (!item.is_string()) return false;
      q.list.push_back(item.s);
    }
    out = std::move(q);
    return true;
  });
}

St read_value(Reader& r, const Node& n, QueryOrVersion& out) {
  // The order matters because a query takes any string: "80" becomes a query and not a version.
  // The number 80 fails as a query and becomes version 80.0.0, and [80] fails both ways.
  return read_untagged(r, n, "QueryOrVersion", [&](Reader& rr) {
    QueryOrVersion v;
    if (attempt(rr, [&](Reader& x) { return read_value(x, n, v.query); })) {
      v.is_query = true;
      out = std::move(v);
      return true;
    }
    if (attempt(rr, [&](Reader& x) { return read_value(x, n, v.version); })) {
      v.is_query = false;
      out = std::move(v);
      return true;
    }
    return false;
  });
}

namespace {

template <size_t I>
St read_browser(Reader& r, const Node& n, void* p) {
  return read_value(r, n, static_cast<BrowserData*>(p)->versions[I]);
}

template <size_t... I>
constexpr std::array<FieldSpec, 26> browser_fields(std::index_sequence<I...>) {
  // Pairs the name kBrowserNames[I] with the slot versions[I], so the two must keep one order. The
  // count 26 stands in both the return type and the index sequence and has to change in both.
  return {FieldSpec{kBrowserNames[I], "", Def::Default, &read_browser<I>}...};
}
constexpr auto kBrowserFields = browser_fields(std::make_index_sequence<26>{});
// Reject matters to Targets: a key that is no browser name makes this record fail, and the object
// is then tried as a plain map.
constexpr RecordSpec kBrowserData{"BrowserData", Unknown::Reject, false, false, kBrowserFields};

struct EsModulesRecord {
  bool esmodules = false;
};
// Required keeps {"chrome": 80} from passing as this record, so that Targets goes on to the
// browser versions.
constexpr FieldSpec kEsModulesFields[] = {
    QUARN_FIELD(EsModulesRecord, "esmodules", "", Required, esmodules),
};
// Ignore lets other keys stand beside esmodules: {"esmodules": true, "chrome": 80} is read as
// EsModules and the chrome entry is dropped.
constexpr RecordSpec kEsModules{"EsModules", Unknown::Ignore, false, false, kEsModulesFields};

}  // namespace

QUARN_SPEC_READER(BrowserData, kBrowserData)

St read_value(Reader& r, const Node& n, Targets& out) {
  // The order settles the overlaps: a query, then an object with esmodules, then one with browser
  // names only, and last a free map. {} lacks esmodules but has no unknown key either, so it ends
  // as Versions with nothing set.
  return read_untagged(r, n, "Targets", [&](Reader& rr) {
    Targets t;
    if (attempt(rr, [&](Reader& x) { return read_value(x, n, t.query); })) {
      t.kind = Targets::Kind::Query;
      out = std::move(t);
      return true;
    }
    EsModulesRecord es;
    if (attempt(rr, [&](Reader& x) { return read_record(x, n, kEsModules, &es); })) {
      t.kind = Targets::Kind::EsModules;
      t.esmodules = es.esmodules;
      out = std::move(t);
      return true;
    }
    if (attempt(rr, [&](Reader& x) { return read_value(x, n, t.versions); })) {
      t.kind = Targets::Kind::Versions;
      out = std::move(t);
      return true;
    }
    if (n.is_object() && attempt(rr, [&](Reader& x) { return read_value(x, n, t.map); })) {
      t.kind = Targets::Kind::HashMap;
      out = std::move(t);
      return true;
    }
    return false;
  });
}

St read_value(Reader& r, const Node& n, FeatureOrModule& out) {
  return read_untagged(r, n, "FeatureOrModule", [&](Reader&) {
    if (!n.is_string()) return false;
    // A known feature is stored by its number. Any other string counts as a module name and keeps
    // its text, so a misspelt feature is no error here.
    if (auto f = feature_from_name(n.s))
      out = FeatureOrModule{true, *f, {}};
    else
      out = FeatureOrModule{false, 0, n.s};
    return true;
  });
}

// PathForm is not read; it selects this overload over the plain string reader, so that the error
// says path string.
St read_value(Reader& r, const Node& n, std::string& out, PathForm) {
  QUARN_TRY(r.check(n));
  if (!n.is_string()) return invalid_type(r, n, "path string");
  out = n.s;
  return ok();
}

std::string current_dir() {
  // getcwd reports ERANGE when the buffer is too small, and the size then doubles from 256. Growth
  // stops once a buffer above 1048576 bytes has failed, so 2097152 is the largest size tried. That
  // case and every other error give an empty string.
  std::string buf(256, '\0');
  for (;;) {
    // c_str() ends the text at its terminating zero; returning buf itself would keep the padding
    // behind it.
    if (getcwd(buf.data(), buf.size())) return std::string(buf.c_str());
    if (errno != ERANGE || buf.size() > (1u << 20)) return {};
    buf.resize(buf.size() * 2);
  }
}

namespace {

constexpr std::array<std::string_view, 2> kPolyfillModes = {"usage", "entry"};

// path is written out by hand because its reader needs the PathForm tag and its default is not a
// constant: the second function asks for the working directory when the default is needed.
constexpr FieldSpec kPresetEnvFields[] = {
    QUARN_FIELD(PresetEnvConfig, "mode", "", Default, mode),
    QUARN_FIELD(PresetEnvConfig, "debug", "", Default, debug),
    QUARN_FIELD(PresetEnvConfig, "dynamicImport", "", Default, dynamic_import),
    QUARN_FIELD(PresetEnvConfig, "loose", "", Default, loose),
    QUARN_FIELD(PresetEnvConfig, "skip", "", Default, skip),
    QUARN_FIELD(PresetEnvConfig, "include", "", Default, include),
    QUARN_FIELD(PresetEnvConfig, "exclude", "", Default, exclude),
    QUARN_FIELD(PresetEnvConfig, "coreJs", "", Default, core_js),
    QUARN_FIELD(PresetEnvConfig, "targets", "", Default, targets),
    FieldSpec{"path", "", Def::Default,
              [](Reader& r, const Node& n, void* p) -> St {
                return read_value(r, n, static_cast<PresetEnvConfig*>(p)->path, PathForm{});
              },
              [](void* p) { static_cast<PresetEnvConfig*>(p)->path = current_dir(); }},
    QUARN_FIELD(PresetEnvConfig, "shippedProposals", "", Default, shipped_proposals),
    QUARN_FIELD(PresetEnvConfig, "forceAllTransforms", "", Default, force_all_transforms),
    QUARN_FIELD(PresetEnvConfig, "bugfixes", "", Default, bugfixes),
};
constexpr RecordSpec kPresetEnv{"Config", Unknown::Ignore, false, false, kPresetEnvFields};

}  // namespace

St read_value(Reader& r, const Node& n, PolyfillMode& out) {
  return read_enum(r, n, out, kPolyfillModes);
}

QUARN_SPEC_READER(PresetEnvConfig, kPresetEnv)

}  // namespace quarn::options
