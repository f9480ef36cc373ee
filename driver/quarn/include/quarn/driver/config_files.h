#pragma once
// The per-file configuration: `.quarnrc` files found next to the input (or
// named by the options), the entry chosen for the file by `test` and
// `exclude`, and the built-in list that picks the syntax by file extension.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/error.h"
#include "quarn/common/file_name.h"
#include "quarn/common/result.h"
#include "quarn/compiler_base/config.h"

namespace quarn::driver {

// While one lives on a thread, the `.quarnrc` searches there answer from what
// the first one found: one call that reads a file's syntax before the road
// reads its configuration searches once. Lives no longer than that call, so
// that a file made, edited or removed counts at the next one.
class QuarnrcSearchScope {
 public:
  QuarnrcSearchScope();
  ~QuarnrcSearchScope();
  QuarnrcSearchScope(const QuarnrcSearchScope&) = delete;
  QuarnrcSearchScope& operator=(const QuarnrcSearchScope&) = delete;

  // The search through the innermost live scope, if any.
  static std::optional<std::string> locate(std::string_view file_path,
                                           std::optional<std::string_view> root,
                                           options::RootMode mode);

 private:
  struct Entry {
    std::string key;
    std::optional<std::string> found;
  };
  QuarnrcSearchScope* outer_;
  // A call searches for one file, so a couple of entries at most.
  std::vector<Entry> entries_;
};

// The configuration for a file: from the options' `configFile`, a located
// `.quarnrc` (searched anew at each call, so that a file made, edited or
// removed since counts at the next one) or the built-in list. Absent: the
// file is not to be compiled.
Result<std::optional<options::Config>, Error> read_config(const options::Options& opts,
                                                          const FileName& file_name);
// The same, where a real file with no `.quarnrc` takes its built-in entry
// without a configuration being written: `builtin` is set to the entry's
// parser (the entry sets nothing else but the matchers) and `out` stays
// null. Otherwise `out` holds what read_config gives (null for nullopt).
Result<bool, Error> read_config_or_builtin(const options::Options& opts, const FileName& file_name,
                                           std::unique_ptr<options::Config>& out,
                                           const Syntax*& builtin);
// The parser of the built-in entry for a file (not fitted to its name).
const Syntax& builtin_parser(std::string_view path);

// The nearest ".quarnrc" from the file's directory upwards; with RootMode::Root
// the search ends after `root` (compared component by component).
std::optional<std::string> locate_quarnrc(std::string_view file_path,
                                          std::optional<std::string_view> root,
                                          options::RootMode mode);

// JSON with comments and trailing commas; one configuration or a list.
Result<options::Rc, Error> parse_quarnrc(std::string_view text);

// The path as text (bytes that are not UTF-8 become U+FFFD) searched by the
// matcher's patterns.
bool matches_path(const options::FileMatcher& matcher, std::string_view path);
bool applies_to(const options::Config& config, std::string_view path);

// The entry of `rc` for the file: a list takes its first applying entry (none:
// ".quarnrc exists but not matched"); a single configuration that does not
// apply gives nullopt. Without a path a single configuration is returned as it
// is and a list gives the default configuration.
Result<std::optional<options::Config>, Error> select_for_file(const options::Rc& rc,
                                                              std::optional<std::string_view> path);

// TypeScript flags from the file name: ".d.ts", ".d.mts" and ".d.cts" set
// `dts`; "tsx" and "ts" extensions set `tsx` on and off.
void adjust_to_file(options::Config& config, std::string_view path);
void adjust_syntax_to_file(std::optional<Syntax>& parser, std::string_view path);

// Fills every member `config` leaves unset from `other`.
void merge_from(options::Config& config, options::Config other);
// The same, moving the members it takes out of `other`.
void fill_from(options::Config& config, options::Config& other);

// The four configurations used when no `.quarnrc` takes part.
const options::Rc& builtin_quarnrc();
// select_for_file(builtin_quarnrc(), path), chosen by the name's ending
// instead of running the list's patterns.
options::Config select_builtin(std::string_view path);

// The syntax the road compiles a file with, for callers that parse before it:
// the call's `jsc.parser`, else the per-file configuration's (a `.quarnrc` or
// the built-in list by extension), fitted to the file name; ECMAScript when
// neither sets one. A file the call's own configuration excludes reads no
// `.quarnrc` (the road reports it as ignored).
Result<Syntax, Error> file_syntax(const options::Options& opts, const FileName& file_name);

}  // namespace quarn::driver
