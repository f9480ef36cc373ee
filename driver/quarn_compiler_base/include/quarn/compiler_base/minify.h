/*
 * Holds the settings of one JavaScript minification as plain value records and declares how they
 * are read from JSON nodes. JsMinifyOptions is the root: read_value is called with a Reader, a
 * Node and a record, and the record's C++ type picks the overload, down through the nested
 * records. Options that come in several forms keep a selector beside one slot per form, so code
 * must look at the selector before it uses a slot. The compressor record is generated from one
 * macro list, and BoolOrData has its reading here as a template that tries the forms in a fixed
 * order.
 */
#pragma once
// The minifier's option records: the options of one minification with their
// parse, compress, format and source-map records (the mangle record is the
// mangler's own).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "quarn/cached/regex.h"
#include "quarn/compiler_base/read.h"
#include "quarn/ecma/minifier/config.h"

namespace quarn::options {

// Unset, true, false or a record: `compress`, `mangle` and `sourceMap`.
template <class T>
struct BoolOrData {
  // Unset is kept apart from false because merge_value in read.h fills a value that equals a
  // default-made one: Unset gives way to the other record's value, while an explicit false, with
  // kind Bool, stays.
  enum class Kind : uint8_t { Unset, Bool, Data };
  Kind kind = Kind::Unset;
  bool flag = false;
  // Meaningful only under Data, yet equality compares it in every state. A change of kind should
  // therefore replace the whole object, as read_value below does; leftover data would make two
  // equal settings compare unequal.
  T data{};

  // With a record given, all three of these tests are false, so code that asks only is_true treats
  // a record like a switched-off option; record() has to be asked too.
  bool is_unset() const { return kind == Kind::Unset; }
  bool is_true() const { return kind == Kind::Bool && flag; }
  bool is_false() const { return kind == Kind::Bool && !flag; }
  // The pointer leads into this object and lasts no longer than it does. It is null for a plain
  // true as well, so null alone does not mean off.
  const T* record() const { return kind == Kind::Data ? &data : nullptr; }
  bool operator==(const BoolOrData&) const = default;
};

// Made on its own, this record starts with html5_comments and shebang on, while JsMinifyOptions
// starts its parse member with all four flags off. That initialiser is positional, so inserting or
// moving a field here changes what it sets.
struct JsMinifyParseOptions {
  bool bare_returns = false;
  bool html5_comments = true;
  bool shebang = true;
  bool spidermonkey = false;
  bool operator==(const JsMinifyParseOptions&) const = default;
};

// The format record's `comments`: unset, a bool, or the choice "some" / "all".
struct CommentsOption {
  enum class Kind : uint8_t { Unset, Bool, Some, All };
  // A record nobody has filled asks for Some; Unset is present only where it was assigned. The
  // flag counts only under Bool.
  Kind kind = Kind::Some;
  bool flag = false;
  bool operator==(const CommentsOption&) const = default;
};

struct JsMinifyFormatOptions {
  bool ascii_only = false;
  bool beautify = false;
  bool braces = false;
  CommentsOption comments;
  // A plain number that starts at 0, unlike the ecma of the compress record and of
  // JsMinifyOptions, which can also hold a text and start at 5.
  uint64_t ecma = 0;
  // nullopt keeps "not given" apart from an explicit 0.
  std::optional<uint64_t> indent_level;
  bool indent_start = false;
  bool inline_script = true;
  bool keep_numbers = false;
  bool keep_quoted_props = false;
  uint64_t max_line_len = 0;
  std::string preamble;
  bool quote_keys = false;
  uint64_t quote_style = 0;
  bool preserve_annotations = false;
  bool safari10 = false;
  bool semicolons = false;
  bool shebang = false;
  bool webkit = false;
  bool wrap_iife = false;
  bool wrap_func_args = false;
  bool emit_assert_for_import_attributes = false;
  bool operator==(const JsMinifyFormatOptions&) const = default;
};

// The mangler's own records.
using minifier::MangleOptions;
using minifier::ManglePropertiesOptions;

// is_text picks the slot: text when true, number otherwise. The text is not converted here, so
// code that looks at number alone misses a version given as text.
struct TerserEcmaVersion {
  bool is_text = false;
  uint64_t number = 5;
  std::string text;
  bool operator==(const TerserEcmaVersion&) const = default;
};

// `inline` and `sequences`: a bool or a level 0 to 255.
struct TerserLevelOption {
  bool is_bool = false;
  bool flag = false;
  // The range has to be checked before the value is narrowed, as read_value does with the kU8
  // form: a bare cast would turn 256 into 0.
  uint8_t level = 0;
  bool operator==(const TerserLevelOption&) const = default;
};
// The two derived types add no members but are distinct types, which lets each have its own
// read_value overload. As aliases of the base they would declare the same function twice.
struct TerserInlineOption : TerserLevelOption {};
struct TerserSequenceOptions : TerserLevelOption {};

struct TerserTopLevelOptions {
  bool is_bool = false;
  bool flag = false;
  std::string text;
  bool operator==(const TerserTopLevelOptions&) const = default;
};

// is_list picks list over text. The text form is kept as one string, so code that wants single
// names from it has to split it.
struct TerserTopRetainOption {
  bool is_list = false;
  std::string text;
  std::vector<std::string> list;
  bool operator==(const TerserTopRetainOption&) const = default;
};

struct TerserPureGetterOption {
  enum class Kind : uint8_t { Bool, Strict, Text };
  // flag is for Bool and text for Text; Strict needs neither slot.
  Kind kind = Kind::Strict;
  bool flag = false;
  std::string text;
  bool operator==(const TerserPureGetterOption&) const = default;
};

// The compress keys, in the record's order (its array form reads them so):
// member, JSON key, type, default. `mine` takes the default of the
// minifier's field of the same name (`minifier::CompressSettings`); `none` is
// unset (an unset flag follows `defaults`). The reader and the copy into the
// minifier's options (driver/quarn/src/minify_config.cpp) are generated from
// this list; a key needs its line here and its field in CompressSettings, and
// the build fails while either is missing.
#define QUARN_COMPRESS_FIELDS(X)                                          \
  X(arguments, "arguments", bool, mine)                                   \
  X(arrows, "arrows", std::optional<bool>, none)                          \
  X(booleans, "booleans", std::optional<bool>, none)                      \
  X(booleans_as_integers, "booleans_as_integers", bool, mine)             \
  X(collapse_vars, "collapse_vars", std::optional<bool>, none)            \
  X(comparisons, "comparisons", std::optional<bool>, none)                \
  X(computed_props, "computed_props", std::optional<bool>, none)          \
  X(conditionals, "conditionals", std::optional<bool>, none)              \
  X(dead_code, "dead_code", std::optional<bool>, none)                    \
  X(defaults, "defaults", bool, mine)                                     \
  X(directives, "directives", std::optional<bool>, none)                  \
  X(drop_console, "drop_console", bool, mine)                             \
  X(drop_debugger, "drop_debugger", std::optional<bool>, none)            \
  X(ecma, "ecma", TerserEcmaVersion, none)                                \
  X(evaluate, "evaluate", std::optional<bool>, none)                      \
  X(expression, "expression", bool, mine)                                 \
  X(global_defs, "global_defs", TextMap<Node>, none)                      \
  X(hoist_funs, "hoist_funs", bool, mine)                                 \
  X(hoist_props, "hoist_props", std::optional<bool>, none)                \
  X(hoist_vars, "hoist_vars", bool, mine)                                 \
  X(ie8, "ie8", bool, mine)                                               \
  X(if_return, "if_return", std::optional<bool>, none)                    \
  X(inline_, "inline", std::optional<TerserInlineOption>, none)           \
  X(join_vars, "join_vars", std::optional<bool>, none)                    \
  X(keep_classnames, "keep_classnames", bool, mine)                       \
  X(keep_fargs, "keep_fargs", bool, mine)                                 \
  X(keep_fnames, "keep_fnames", bool, mine)                               \
  X(keep_infinity, "keep_infinity", bool, mine)                           \
  X(loops, "loops", std::optional<bool>, none)                            \
  X(negate_iife, "negate_iife", std::optional<bool>, none)                \
  X(passes, "passes", uint64_t, mine)                                     \
  X(properties, "properties", std::optional<bool>, none)                  \
  X(pure_getters, "pure_getters", TerserPureGetterOption, none)           \
  X(pure_funcs, "pure_funcs", std::vector<std::string>, none)             \
  X(reduce_funcs, "reduce_funcs", std::optional<bool>, none)              \
  X(reduce_vars, "reduce_vars", std::optional<bool>, none)                \
  X(sequences, "sequences", std::optional<TerserSequenceOptions>, none)   \
  X(side_effects, "side_effects", std::optional<bool>, none)              \
  X(switches, "switches", std::optional<bool>, none)                      \
  X(top_retain, "top_retain", std::optional<TerserTopRetainOption>, none) \
  X(toplevel, "toplevel", std::optional<TerserTopLevelOptions>, none)     \
  X(typeofs, "typeofs", std::optional<bool>, none)                        \
  X(unsafe, "unsafe", bool, mine)                                         \
  X(unsafe_arrows, "unsafe_arrows", bool, mine)                           \
  X(unsafe_comps, "unsafe_comps", bool, mine)                             \
  X(unsafe_function, "unsafe_Function", bool, mine)                       \
  X(unsafe_math, "unsafe_math", bool, mine)                               \
  X(unsafe_symbols, "unsafe_symbols", bool, mine)                         \
  X(unsafe_methods, "unsafe_methods", bool, mine)                         \
  X(unsafe_proto, "unsafe_proto", bool, mine)                             \
  X(unsafe_regexp, "unsafe_regexp", bool, mine)                           \
  X(unsafe_undefined, "unsafe_undefined", bool, mine)                     \
  X(unused, "unused", std::optional<bool>, none)                          \
  X(module_, "module", bool, mine)                                        \
  X(const_to_let, "const_to_let", std::optional<bool>, none)              \
  X(pristine_globals, "pristine_globals", std::optional<bool>, none)

// The minifier's own defaults, which the record's `mine` fields take.
inline const minifier::CompressSettings& minifier_compress_defaults() {
  // Built on the first call and shared by all translation units through the inline function.
  // Compressor records made during static initialisation therefore still find it constructed.
  static const minifier::CompressSettings defaults;
  return defaults;
}
#define QUARN_COMPRESS_DEFAULT_mine(member) minifier_compress_defaults().member
// Empty braces still run a type's own member initialisers, so "none" is not always empty: an
// optional becomes nullopt, but ecma starts at number 5 and pure_getters at Strict.
#define QUARN_COMPRESS_DEFAULT_none(member) \
  {}

struct TerserCompressorOptions {
// The def column is pasted onto the macro name to choose the initialiser. The passes row becomes
// "uint64_t passes = minifier_compress_defaults().passes;" and the arrows row "std::optional<bool>
// arrows = {};".
#define QUARN_X(member, key, type, def) type member = QUARN_COMPRESS_DEFAULT_##def(member);
  // Members are laid out in list order, and the defaulted comparison takes in each new row by
  // itself. A type in the list must not contain a comma outside parentheses, since the
  // preprocessor would split it into two arguments.
  QUARN_COMPRESS_FIELDS(QUARN_X)
#undef QUARN_X
  bool operator==(const TerserCompressorOptions&) const = default;
};

// The embedded source map of `sourceMap.content`, in object form.
struct ParsedSourceMap {
  std::vector<std::string> sources;
  std::vector<std::string> names;
  std::string mappings;
  std::string range_mappings;
  std::optional<std::string> file;
  std::optional<std::string> source_root;
  // Two levels of absence: the outer nullopt means the map has no such list, an inner one that a
  // single source has no embedded content. Entries correspond to sources by index, so the two
  // lists must be kept in step.
  std::optional<std::vector<std::optional<std::string>>> sources_content;
  bool operator==(const ParsedSourceMap&) const = default;
};

struct SourceMapContent {
  // Picks text or parsed. Equality compares both slots and never parses, so the same map held once
  // as text and once as an object compares unequal.
  bool is_text = true;
  std::string text;  // the source map's JSON text
  ParsedSourceMap parsed;
  bool operator==(const SourceMapContent&) const = default;
};

struct TerserSourceMapOption {
  std::optional<std::string> filename;
  std::optional<std::string> url;
  std::optional<std::string> root;
  std::optional<SourceMapContent> content;
  bool operator==(const TerserSourceMapOption&) const = default;
};

// `module`: a bool or "unknown" (also `isModule` of the configuration).
enum class IsModule : uint8_t { False, True, Unknown };

struct JsMinifyOptions {
  // Spelled out because the record's own defaults would turn html5_comments and shebang on.
  JsMinifyParseOptions parse{false, false, false, false};
  BoolOrData<TerserCompressorOptions> compress;
  BoolOrData<MangleOptions> mangle;
  JsMinifyFormatOptions format;
  TerserEcmaVersion ecma;
  bool keep_classnames = false;
  bool keep_fnames = false;
  IsModule module_ = IsModule::False;
  bool safari10 = false;
  // Unlike the plain flags above, this one can tell an explicit false from a key that was not
  // given.
  std::optional<bool> toplevel;
  BoolOrData<TerserSourceMapOption> source_map;
  std::optional<std::string> output_path;
  bool inline_sources_content = true;
  bool emit_source_map_columns = true;
  bool operator==(const JsMinifyOptions&) const = default;
};

// The generic optional, vector, map and BoolOrData forms find these overloads through the
// namespace of their Reader argument when they are instantiated, so the order of the declarations
// does not matter.
St read_value(Reader& r, const Node& n, JsMinifyParseOptions& out);
St read_value(Reader& r, const Node& n, CommentsOption& out);
St read_value(Reader& r, const Node& n, JsMinifyFormatOptions& out);
St read_value(Reader& r, const Node& n, ManglePropertiesOptions& out);
St read_value(Reader& r, const Node& n, MangleOptions& out);
St read_value(Reader& r, const Node& n, TerserEcmaVersion& out);
St read_value(Reader& r, const Node& n, TerserInlineOption& out);
St read_value(Reader& r, const Node& n, TerserSequenceOptions& out);
St read_value(Reader& r, const Node& n, TerserTopLevelOptions& out);
St read_value(Reader& r, const Node& n, TerserTopRetainOption& out);
St read_value(Reader& r, const Node& n, TerserPureGetterOption& out);
St read_value(Reader& r, const Node& n, TerserCompressorOptions& out);
St read_value(Reader& r, const Node& n, ParsedSourceMap& out);
St read_value(Reader& r, const Node& n, SourceMapContent& out);
St read_value(Reader& r, const Node& n, TerserSourceMapOption& out);
St read_value(Reader& r, const Node& n, IsModule& out);
St read_value(Reader& r, const Node& n, JsMinifyOptions& out);

// The bool-or-record reading: null is unset; otherwise, on a buffered copy, a
// bool, then the record, then an empty object or array (true); when none
// fits, the record's own error.
template <class T>
St read_value(Reader& r, const Node& n, BoolOrData<T>& out) {
  // Stops with the text's syntax error if the parser broke off at this node; the tests below would
  // otherwise judge a value that was never read.
  QUARN_TRY(r.check(n));
  if (n.is_null()) {
    out = BoolOrData<T>{};
    return ok();
  }
  // The alternatives are tried on the copy; the record's own reading, which
  // gives the error, takes the copy over whole.
  bool matched = false;
  // The lambda reports success even when nothing fits, so the only error passed on here is that of
  // an incomplete text. The outcome travels in matched instead.
  QUARN_TRY(r.buffered(
      n,
      [&]() -> St {
        if (n.is_bool()) {
          out = BoolOrData<T>{BoolOrData<T>::Kind::Bool, n.b, T{}};
          matched = true;
          return ok();
        }
        T v{};
        // A failure here is dropped on purpose, since another form may still fit. Reading into the
        // local v keeps a half-read record out of the result.
        if (read_value(r, n, v)) {
          out = BoolOrData<T>{BoolOrData<T>::Kind::Data, false, std::move(v)};
          matched = true;
          return ok();
        }
        // Reached only after the record refused the value. An empty object thus means true only
        // for a record that cannot be read from one, for example because of a required field;
        // otherwise it has already become Data with defaults.
        if ((n.is_object() && n.members.empty()) || (n.is_array() && n.items.empty())) {
          out = BoolOrData<T>{BoolOrData<T>::Kind::Bool, true, T{}};
          matched = true;
        }
        return ok();
      },
      Road::BufferedRef));
  if (matched) return ok();
  // For a value such as a bare number that fits no form, this second reading yields the record's
  // error, which on the text road is placed just after the value. It runs on the Buffered road,
  // where a unit also accepts an empty object, so it can succeed where the trial failed; hence the
  // assignment.
  return r.buffered(n, [&]() -> St {
    T again{};
    QUARN_TRY(read_value(r, n, again));
    out = BoolOrData<T>{BoolOrData<T>::Kind::Data, false, std::move(again)};
    return ok();
  });
}

}  // namespace quarn::options
