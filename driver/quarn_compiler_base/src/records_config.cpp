// The jsc record, the per-file configuration, the per-call options and the
// reading of configuration files.
#include <cstdlib>

#include "quarn/common/source_file.h"
#include "quarn/compiler_base/config.h"
#include "quarn/compiler_base/roads.h"
#include "record_util.h"

namespace quarn::options {

namespace {

// The nested specs are named here, not called, so this constant table can refer to specs defined
// in other files. `transform` and `experimental` carry one because a merge of two jsc records goes
// inside them.
constexpr FieldSpec kJscFields[] = {
    QUARN_FIELD(JscConfig, "assumptions", "", Default, assumptions),
    QUARN_FIELD(JscConfig, "parser", "", Default, parser),
    QUARN_FIELD_MEMBERS(JscConfig, "transform", transform, transform_spec),
    QUARN_FIELD(JscConfig, "externalHelpers", "", Default, external_helpers),
    QUARN_FIELD(JscConfig, "target", "", Default, target),
    QUARN_FIELD(JscConfig, "loose", "", Default, loose),
    QUARN_FIELD(JscConfig, "keepClassNames", "", Default, keep_class_names),
    QUARN_FIELD(JscConfig, "baseUrl", "", Default, base_url, PathForm{}),
    QUARN_FIELD(JscConfig, "paths", "", Default, paths),
    QUARN_FIELD(JscConfig, "minify", "", Default, minify),
    QUARN_FIELD_MEMBERS(JscConfig, "experimental", experimental, jsc_experimental_spec),
    QUARN_FIELD(JscConfig, "lints", "", Default, lints),
    QUARN_FIELD(JscConfig, "preserveAllComments", "", Default, preserve_all_comments),
    QUARN_FIELD(JscConfig, "output", "", Default, output),
};
constexpr RecordSpec kJsc{"JscConfig", Unknown::Reject, false, false, kJscFields};

// `filename` is Required, so an `error` object without it is refused instead of being filled with
// a default.
constexpr FieldSpec kErrorFields[] = {
    QUARN_FIELD(ErrorConfig, "filename", "", Required, filename),
};
constexpr RecordSpec kError{"ErrorConfig", Unknown::Reject, false, false, kErrorFields};

// `jsc` carries its own spec, so merging two configurations reaches its members. `$schema` has to
// be listed although it is Optional: kConfig rejects unknown keys, and a file naming its schema
// would otherwise fail.
constexpr FieldSpec kConfigFields[] = {
    QUARN_FIELD(Config, "env", "", Default, env),
    QUARN_FIELD(Config, "test", "", Default, test),
    QUARN_FIELD(Config, "exclude", "", Default, exclude),
    QUARN_FIELD_MEMBERS(Config, "jsc", jsc, jsc_spec),
    QUARN_FIELD(Config, "module", "", Default, module),
    QUARN_FIELD(Config, "minify", "", Default, minify),
    QUARN_FIELD(Config, "inputSourceMap", "", Default, input_source_map),
    QUARN_FIELD(Config, "sourceMaps", "", Default, source_maps),
    QUARN_FIELD(Config, "inlineSourcesContent", "", Default, inline_sources_content),
    QUARN_FIELD(Config, "emitSourceMapColumns", "", Default, emit_source_map_columns),
    QUARN_FIELD(Config, "error", "", Default, error),
    QUARN_FIELD(Config, "isModule", "", Default, is_module),
    QUARN_FIELD(Config, "$schema", "", Optional, schema),
};
constexpr RecordSpec kConfig{"Config", Unknown::Reject, false, false, kConfigFields};
// Inside the per-call options: the keys it does not know are handed back.
constexpr RecordSpec kConfigPart{"Config", Unknown::Collect, false, true, kConfigFields};

// The record ignores unknown keys, so a caller may describe itself with more than `name`; the name
// itself must be there.
constexpr FieldSpec kCallerFields[] = {
    QUARN_FIELD(CallerOptions, "name", "", Required, name),
};
constexpr RecordSpec kCaller{"CallerOptions", Unknown::Ignore, false, false, kCallerFields};

constexpr FieldSpec kExperimentalFields[] = {
    QUARN_FIELD(ExperimentalOptions, "errorFormat", "", Default, error_format),
};
constexpr RecordSpec kExperimental{"ExperimentalOptions", Unknown::Reject, false, false,
                                   kExperimentalFields};

// read_enum casts the index of the matched name straight to the enum, so the order must follow
// ErrorFormat: "json" gives 0 and "normal" gives 1.
constexpr std::array<std::string_view, 2> kErrorFormats = {"json", "normal"};
// Same rule as above, for RootMode: "upward-optional" is read as value 2. A new mode must be added
// at the same place in both lists.
constexpr std::array<std::string_view, 3> kRootModes = {"root", "upward", "upward-optional"};

// Marks, on the record itself, that `cwd` was given.
struct OptionsReading {
  Options options;
  bool cwd_given = false;
};

using O = OptionsReading;
// The fields are written through OptionsReading, so each member path starts at its `options`
// member; the extra arguments carry a reader tag such as PathForm.
#define QUARN_OPT(key, member, ...) QUARN_FIELD(O, key, "", Default, options.member, __VA_ARGS__)
// `sourceMaps` is also a key of Config. In a per-call object this table is consulted first and
// takes it, so it lands in Options and is not handed on to the configuration part.
constexpr FieldSpec kOptionsFields[] = {
    FieldSpec{"cwd", "", Def::Default,
              [](Reader& r, const Node& n, void* p) -> St {
                auto* o = static_cast<O*>(p);
                // Set before the value is read, so the flag records the presence of the key and
                // not its content. An empty `cwd` given explicitly is thus told apart from a
                // missing one.
                o->cwd_given = true;
                return read_value(r, n, o->options.cwd, PathForm{});
              }},
    QUARN_OPT("caller", caller),
    QUARN_OPT("filename", filename),
    QUARN_OPT("configFile", config_file),
    QUARN_OPT("root", root, PathForm{}),
    QUARN_OPT("rootMode", root_mode),
    QUARN_OPT("quarnrc", quarnrc),
    QUARN_OPT("quarnrcRoots", quarnrc_roots, PathForm{}),
    QUARN_FIELD_FILL(O, "envName", Default, options.env_name, env_name_from_environment()),
    QUARN_OPT("sourceMaps", source_maps),
    QUARN_OPT("sourceFileName", source_file_name),
    QUARN_OPT("sourceRoot", source_root),
    QUARN_OPT("outputPath", output_path, PathForm{}),
    QUARN_OPT("experimental", experimental),
};
#undef QUARN_OPT
// Collect instead of Reject: a key not listed above may still belong to the configuration, which
// read_value for Options settles afterwards.
constexpr RecordSpec kOptions{"Options", Unknown::Collect, false, true, kOptionsFields};

// Serves the record types that share the members `is_bool`, `flag` and `text`. Each branch sets
// all three, so nothing of an earlier value survives: `true` gives {true, true, ""} and "inline"
// gives {false, false, "inline"}. Returning false means that neither form fits.
template <class T>
St read_bool_or_string(Reader& r, const Node& n, T& out, std::string_view name) {
  return read_untagged(r, n, name, [&](Reader&) {
    if (n.is_bool()) {
      out.is_bool = true;
      out.flag = n.b;
      out.text.clear();
      return true;
    }
    if (n.is_string()) {
      out.is_bool = false;
      out.flag = false;
      out.text = n.s;
      return true;
    }
    return false;
  });
}

}  // namespace

const RecordSpec& jsc_spec() {
  return kJsc;
}
const RecordSpec& config_spec() {
  return kConfig;
}
// `from` is passed as mutable and may be changed by the merge, so a caller should not rely on its
// contents afterwards.
void merge_config(Config& into, Config& from) {
  merge_record(kConfig, &into, &from);
}

QUARN_SPEC_READER(JscConfig, kJsc)

bool FileMatcher::matches(std::string_view file_name) const {
  // A list matches when one of its entries does, at whatever depth, so an empty list matches no
  // file. A configuration whose `test` is `[]` is therefore never chosen for a named file.
  switch (kind) {
    case Kind::None:
      return false;
    case Kind::Pattern:
      return regex && regex->is_match(file_name);
    case Kind::List:
      for (const FileMatcher& m : list)
        if (m.matches(file_name)) return true;
      return false;
  }
  return false;
}

namespace {

// The alternatives of a matcher, on a value already buffered.
bool read_matcher(const Node& n, FileMatcher& out) {
  if (n.is_null()) {
    out = FileMatcher{};
    return true;
  }
  if (n.is_string()) {
    // A pattern that does not compile makes the value unfit as a matcher, and so fails the read
    // here instead of at matching time.
    auto re = get_or_compile_regex(n.s);
    if (!re) return false;
    out = FileMatcher{FileMatcher::Kind::Pattern, std::move(re).value(), {}};
    return true;
  }
  if (n.is_array()) {
    // Built aside and moved into `out` at the end, so a bad entry leaves `out` as it was. One bad
    // entry refuses the whole list; entries may themselves be lists or null.
    FileMatcher m{FileMatcher::Kind::List, nullptr, {}};
    for (const Node& item : n.items) {
      FileMatcher sub;
      if (!read_matcher(item, sub)) return false;
      m.list.push_back(std::move(sub));
    }
    out = std::move(m);
    return true;
  }
  return false;
}

}  // namespace

St read_value(Reader& r, const Node& n, FileMatcher& out) {
  return read_untagged(r, n, "FileMatcher", [&](Reader&) { return read_matcher(n, out); });
}

St read_value(Reader& r, const Node& n, InputSourceMap& out) {
  return read_bool_or_string(r, n, out, "InputSourceMap");
}
St read_value(Reader& r, const Node& n, SourceMapsConfig& out) {
  return read_bool_or_string(r, n, out, "SourceMapsConfig");
}
St read_value(Reader& r, const Node& n, ConfigFile& out) {
  return read_bool_or_string(r, n, out, "ConfigFile");
}
QUARN_SPEC_READER(ErrorConfig, kError)
QUARN_SPEC_READER(Config, kConfig)
QUARN_SPEC_READER(CallerOptions, kCaller)
QUARN_SPEC_READER(ExperimentalOptions, kExperimental)
St read_value(Reader& r, const Node& n, ErrorFormat& out) {
  return read_enum(r, n, out, kErrorFormats);
}
St read_value(Reader& r, const Node& n, RootMode& out) {
  return read_enum(r, n, out, kRootModes);
}

// Reads one flat object with two specs. With `filename`, `jsc` and `foo` as keys, kOptions takes
// `filename` and hands on the other two, kConfigPart takes `jsc`, and `foo` is left over and
// reported. `out` is assigned last, so a failure leaves it untouched.
St read_value(Reader& r, const Node& n, Options& out) {
  OptionsReading v;
  std::vector<const Member*> handed_on;
  QUARN_TRY(read_record(r, n, kOptions, &v, &handed_on));
  // The system is asked only when the key is absent, so a call that gives `cwd` works even where
  // the working directory cannot be found.
  if (!v.cwd_given) {
    v.options.cwd = current_dir();
    if (v.options.cwd.empty())
      return r.fail(n, Reader::At::After, "failed to get the current working directory");
  }
  // The rest is the configuration, read from buffered copies once the object
  // has ended; a key neither record knows is reported last.
  Node rest = object_of(n, handed_on);
  std::vector<const Member*> unknown;
  QUARN_TRY(r.buffered(
      n, [&]() -> St { return read_record(r, rest, kConfigPart, &v.options.config, &unknown); }));
  // Only the first leftover key is named, and only once the configuration has been read without
  // error; a bad value in a known key is reported before it.
  if (!unknown.empty())
    return r.fail(n, Reader::At::After, "unknown field `" + unknown.front()->key + "`");
  out = std::move(v.options);
  return ok();
}

// Makes the options for one file and leaves this object unchanged, so it can serve many calls. The
// source map argument always decides: given, it is stored in the text form; absent, it clears a
// map the shared options may hold.
Options Options::for_call(std::string file_name,
                          std::optional<std::string> input_source_map) const {
  Options copy = *this;
  copy.filename = std::move(file_name);
  if (input_source_map)
    copy.config.input_source_map = InputSourceMap{{false, false, std::move(*input_source_map)}};
  else
    copy.config.input_source_map.reset();
  return copy;
}

// QUARN_ENV wins over NODE_ENV, and the first usable one ends the search. With QUARN_ENV unset and
// NODE_ENV=production the result is "production".
std::string env_name_from_environment() {
  // A variable that does not hold UTF-8 text is passed over, as if not set.
  for (const char* name : {"QUARN_ENV", "NODE_ENV"})
    if (const char* v = std::getenv(name); v && is_valid_utf8(v)) return v;
  return "development";
}

Result<Options, std::string> read_options(std::string_view text) {
  return from_text<Options>(text);
}

Result<JsMinifyOptions, std::string> read_minify_options(std::string_view text) {
  return from_text<JsMinifyOptions>(text);
}

Result<Rc, Error> read_rc(std::string_view text) {
  constexpr std::string_view kBom = "\xEF\xBB\xBF";
  // The mark is dropped before parsing, so offsets and the columns in messages count from the
  // first character after it.
  if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
  const std::string prefix = "failed to deserialize .quarnrc (json) file: ";
  json::Document doc = json::parse(text);
  if (doc.error || doc.trailing_at) {
    // Emptiness is looked at only after parsing has failed, to give blank text its own message in
    // place of a position.
    size_t first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
      return Err{Error("failed to deserialize empty .quarnrc (json) file")};
    uint32_t at = doc.error ? doc.error->at : *doc.trailing_at;
    std::string message = doc.error ? doc.error->message : "trailing characters";
    // An offset at or past the end means the text stopped too early. For a text of 7 characters,
    // offset 7 is "unexpected end of file" and offset 3 is "syntax error".
    const char* kind = at >= text.size() ? "unexpected end of file" : "syntax error";
    json::LineCol lc = json::line_col(text, at);
    return Err{
        Error(prefix + kind + ": " + std::to_string(lc.line) + ":" + std::to_string(lc.column),
              Error(message))};
  }
  // The result is dereferenced unchecked, which relies on the return above for every text with a
  // parse error or trailing characters.
  Node tree = *json::to_tree(doc);
  Rc rc;
  // Tried as one configuration, then as a list, on a copy of the tree.
  auto single = from_value<Config>(tree, Road::BufferedRef);
  if (single) {
    rc.single = std::move(single).value();
    return rc;
  }
  // The entries are read as one vector, so a single invalid configuration fails the whole list.
  auto list = from_value<std::vector<Config>>(tree, Road::BufferedRef);
  if (list) {
    rc.is_list = true;
    rc.list = std::move(list).value();
    return rc;
  }
  // The report names the failure of one configuration read from the tree itself.
  auto again = from_value<Config>(tree, Road::Tree);
  // This read is expected to fail as the first did. The fallback text covers the case where it
  // succeeds after all, since there would then be no error to take.
  std::string cause = again ? std::string("unknown failure") : again.error();
  return Err{Error(prefix + "unmatched data: 0:0", Error(cause))};
}

// The outcomes differ by form. A single configuration that does not apply gives an empty optional,
// while a list without a match is an error. Without a file name, a single configuration is
// returned untested and a list gives a default Config.
Result<std::optional<Config>, Error> select_config_for_file(
    const Rc& rc, std::optional<std::string_view> file_name) {
  // Needs a file name, so callers test for one first. `exclude` is asked before `test` and wins
  // when both match; a missing `test` accepts any file not excluded.
  auto applies = [&](const Config& c) {
    if (c.exclude && c.exclude->matches(*file_name)) return false;
    return !c.test || c.test->matches(*file_name);
  };
  if (!rc.is_list) {
    if (!file_name || applies(rc.single)) return std::optional<Config>(rc.single);
    return std::optional<Config>();
  }
  if (!file_name) return std::optional<Config>(Config{});
  // The first match wins and later entries are not combined with it, so specific entries belong
  // before general ones.
  for (const Config& c : rc.list)
    if (applies(c)) return std::optional<Config>(c);
  return Err{Error(".quarnrc exists but not matched")};
}

}  // namespace quarn::options
