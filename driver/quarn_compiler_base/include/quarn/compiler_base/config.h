#pragma once
// The top-level option records: the `jsc` record, the per-file configuration
// (also the content of `.quarnrc` files) and the options of a `Compiler`.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quarn/cached/regex.h"
#include "quarn/common/error.h"
#include "quarn/common/syntax_context.h"
#include "quarn/compiler_base/minify.h"
#include "quarn/compiler_base/records.h"

namespace quarn::options {

// `jsc.target` unset means two editions, one per step, and they differ on
// purpose. The compile service (transform, transformSync) parses the file
// itself before it calls the driver, as es2022, so that any syntax up to
// that edition reads (kParseTargetWhenUnset). The driver's effective
// options lower and print for es5 (kOutputTargetWhenUnset), and the driver
// parses with that edition when it parses a file itself. Both defaults are
// here and nowhere else.
inline constexpr EsVersion kParseTargetWhenUnset = EsVersion::Es2022;
inline constexpr EsVersion kOutputTargetWhenUnset = EsVersion::Es5;

struct JscConfig {
  std::optional<Assumptions> assumptions;
  std::optional<Syntax> parser;
  std::optional<TransformConfig> transform;
  std::optional<bool> external_helpers;
  std::optional<EsVersion> target;  // unset: see kParseTargetWhenUnset
  std::optional<bool> loose;
  std::optional<bool> keep_class_names;
  std::string base_url;
  TextMap<std::vector<std::string>> paths;
  std::optional<JsMinifyOptions> minify;
  JscExperimental experimental;
  LintConfig lints;
  std::optional<bool> preserve_all_comments;
  JscOutputConfig output;
  bool operator==(const JscConfig&) const = default;
};

// Which files a configuration applies to.
struct FileMatcher {
  enum class Kind : uint8_t { None, Pattern, List };
  Kind kind = Kind::None;
  std::shared_ptr<const Regex> regex;  // Pattern
  std::vector<FileMatcher> list;       // List

  // A pattern matches anywhere in the name; a list when one item does.
  bool matches(std::string_view file_name) const;
  bool operator==(const FileMatcher&) const = default;
};

// `inputSourceMap`, `sourceMaps` and `configFile`: a bool or a string.
struct BoolOrString {
  bool is_bool = true;
  bool flag = false;
  std::string text;
  bool operator==(const BoolOrString&) const = default;
};
struct InputSourceMap : BoolOrString {};
struct SourceMapsConfig : BoolOrString {};
struct ConfigFile : BoolOrString {};

struct ErrorConfig {
  std::optional<bool> filename;
  bool operator==(const ErrorConfig&) const = default;
};

struct Config {
  std::optional<PresetEnvConfig> env;
  std::optional<FileMatcher> test;
  std::optional<FileMatcher> exclude;
  JscConfig jsc;
  std::optional<ModuleConfig> module;
  std::optional<bool> minify;
  std::optional<InputSourceMap> input_source_map;
  std::optional<SourceMapsConfig> source_maps;
  std::optional<bool> inline_sources_content;
  std::optional<bool> emit_source_map_columns;
  ErrorConfig error;
  std::optional<IsModule> is_module;
  std::optional<std::string> schema;  // `$schema`
  bool operator==(const Config&) const = default;
};

struct CallerOptions {
  std::string name;
  bool operator==(const CallerOptions&) const = default;
};

enum class ErrorFormat : uint8_t { Json, Normal };

struct ExperimentalOptions {
  std::optional<ErrorFormat> error_format;
  bool operator==(const ExperimentalOptions&) const = default;
};

enum class RootMode : uint8_t { Root, Upward, UpwardOptional };

struct Options {
  Config config;
  std::string cwd;
  std::optional<CallerOptions> caller;
  std::string filename;
  std::optional<ConfigFile> config_file;
  std::optional<std::string> root;
  RootMode root_mode = RootMode::Root;
  bool quarnrc = true;
  std::optional<std::string> quarnrc_roots;
  std::string env_name;
  std::optional<SourceMapsConfig> source_maps;
  std::optional<std::string> source_file_name;
  std::optional<std::string> source_root;
  std::optional<std::string> output_path;
  ExperimentalOptions experimental;
  std::optional<Mark> top_level_mark;  // set by the compile service, never by JSON
  // Settings no JSON key sets: a fixed unresolved mark, and switches that leave
  // helper injection, hygiene or the fixer out of the pass chain.
  std::optional<Mark> unresolved_mark;
  bool no_helper_injection = false;
  bool no_hygiene = false;
  bool no_fixer = false;

  // The copy a transform call works on: its own file name and input source
  // map text (or none), whatever the options text held for them.
  Options for_call(std::string file_name, std::optional<std::string> input_source_map) const;
  bool operator==(const Options&) const = default;
};

St read_value(Reader& r, const Node& n, JscConfig& out);
St read_value(Reader& r, const Node& n, FileMatcher& out);
St read_value(Reader& r, const Node& n, InputSourceMap& out);
St read_value(Reader& r, const Node& n, SourceMapsConfig& out);
St read_value(Reader& r, const Node& n, ConfigFile& out);
St read_value(Reader& r, const Node& n, ErrorConfig& out);
St read_value(Reader& r, const Node& n, Config& out);
St read_value(Reader& r, const Node& n, CallerOptions& out);
St read_value(Reader& r, const Node& n, ExperimentalOptions& out);
St read_value(Reader& r, const Node& n, ErrorFormat& out);
St read_value(Reader& r, const Node& n, RootMode& out);
St read_value(Reader& r, const Node& n, Options& out);

// The options of a `Compiler`, read from its JSON text.
Result<Options, std::string> read_options(std::string_view text);
// The options text of a `minify` call.
Result<JsMinifyOptions, std::string> read_minify_options(std::string_view text);

// The content of a `.quarnrc` file: one configuration or a list of them.
struct Rc {
  bool is_list = false;
  Config single;
  std::vector<Config> list;
};

// Reads a `.quarnrc` text. A failure of the records is reported as
// "failed to deserialize .quarnrc (json) file: unmatched data: 0:0" with the
// record's message as its cause.
Result<Rc, Error> read_rc(std::string_view text);

// The fields of `Config`, for tools and tests that walk every option.
const RecordSpec& config_spec();
// Fills every field that `into` leaves unset from `from` (whose fields may be
// moved from). `jsc`, `jsc.transform`, `jsc.transform.react` and
// `jsc.experimental` merge member by member; other records are taken whole.
void merge_config(Config& into, Config& from);

// The configuration of `rc` that applies to `file_name`; nullopt when a single
// configuration does not apply; an error when no item of a list does.
Result<std::optional<Config>, Error> select_config_for_file(
    const Rc& rc, std::optional<std::string_view> file_name);

// QUARN_ENV, then NODE_ENV, else "development".
std::string env_name_from_environment();

}  // namespace quarn::options
