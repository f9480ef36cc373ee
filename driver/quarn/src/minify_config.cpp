/*
 * Translates minify options as users write them into the settings the minifier takes.
 * complete_minifier_options decides whether compress and mangle are on, fills in defaults by
 * reading an empty record, and passes the compressor record to to_compress_options, which copies
 * it key by key through the copy_field overloads. Option texts that stand for code are parsed into
 * expressions, as files of the given source map. A compile-time count ties the key list to the
 * fields of the settings.
 */
#include "quarn/driver/minify_config.h"

#include <charconv>
#include <cstddef>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "quarn/common/file_name.h"
#include "quarn/common/internal_error.h"
#include "quarn/compiler_base/roads.h"
#include "quarn/ecma/ast/builder.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/parser/parser.h"

namespace quarn::driver {

using minifier::CompressOptions;
using minifier::PureGetterOption;

namespace {

namespace b = ast::build;

// The key and value texts of the options are parsed as anonymous files of
// the call's source map, as plain ECMAScript at es5.
Result<ast::Box<ast::Expr>, std::string> parse_option_expr(std::string text, SourceMap& cm) {
  SourceFilePtr fm = cm.new_source_file_named(FileName::anon(), std::move(text));
  std::vector<ecma::ParseError> recovered;
  auto e = ecma::parse_file_as_expr(*fm, Syntax::make_es({}), EsVersion::Es5, nullptr, recovered);
  // Only the message is passed on; the callers put the name of the option in front of it.
  if (!e) return Err{e.error().kind().msg()};
  return std::move(e).value();
}

// Builds the literal that spells a JSON value, recursing into arrays and objects: {"a":[1,null]}
// becomes an object literal with the string key "a" and an array of two elements.
ast::Box<ast::Expr> json_value_to_expr(const options::json::Node& n) {
  using K = options::json::Kind;
  switch (n.kind) {
    case K::Null:
      return b::expr_lit(b::lit_null());
    case K::Bool:
      return b::expr_lit(b::lit_bool({.value = n.b}));
    case K::UInt:
      // A number literal holds a double, so integers beyond 2^53 round as they would in
      // JavaScript: 9007199254740993 becomes 9007199254740992.
      return b::expr_lit(b::lit_num(static_cast<double>(n.u)));
    case K::NegInt:
      return b::expr_lit(b::lit_num(static_cast<double>(n.i)));
    case K::Float:
      return b::expr_lit(b::lit_num(n.f));
    case K::String:
      return b::expr_lit(b::lit_str(Atom(n.s)));
    case K::Array: {
      ast::Vec<ast::Option<ast::ExprOrSpread>> elems;
      for (const auto& item : n.items) elems.push_back(b::expr_or_spread(json_value_to_expr(item)));
      return b::expr_array({.elems = std::move(elems)});
    }
    case K::Object: {
      ast::Vec<ast::PropOrSpread> props;
      for (const auto& m : n.members)
        props.push_back(b::prop_or_spread_prop(
            b::prop_key_value(b::prop_name_str(Atom(m.key)), json_value_to_expr(m.value))));
      return b::expr_object({.props = std::move(props)});
    }
    case K::Error:
      break;
  }
  internal_error("a read option value holds a syntax error");
}

// Splits at each comma. Without drop_blank, empty pieces count as names: "a," gives "a" and "",
// and an empty text gives one empty name. With it, "a, ,b" gives just "a" and "b".
std::vector<Atom> split_names(std::string_view text, bool drop_blank) {
  std::vector<Atom> out;
  for (;;) {
    size_t comma = text.find(',');
    // Without a further comma this is substr(0, npos), the whole rest, so the last piece takes the
    // same path as the others.
    std::string_view piece = text.substr(0, comma);
    if (drop_blank) {
      std::string_view t = piece;
      while (!t.empty() &&
             (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r'))
        t.remove_prefix(1);
      while (!t.empty() &&
             (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r'))
        t.remove_suffix(1);
      // The trimmed view serves only the blank test; the name stored is the piece as written.
      if (!t.empty()) out.emplace_back(piece);
    } else {
      out.emplace_back(piece);
    }
    if (comma == std::string_view::npos) break;
    text.remove_prefix(comma + 1);
  }
  return out;
}

}  // namespace

// Accepts a number or its decimal text. Edition and year name the same version for 6 and 2015, but
// later versions are known by year only, so 7 is an error.
Result<EsVersion, Error> ecma_version_from_terser(const options::TerserEcmaVersion& v) {
  uint64_t n = v.number;
  if (v.is_text) {
    const char* end = v.text.data() + v.text.size();
    auto [ptr, ec] = std::from_chars(v.text.data(), end, n);
    // from_chars stops at the first character that is not a digit, so the check on ptr is what
    // rejects "2015x". A number too large for 64 bits is reported through ec and fails as well.
    if (v.text.empty() || ec != std::errc() || ptr != end)
      return Err{Error("failed to parse version of ecmascript",
                       Error(v.text.empty() ? "cannot parse integer from empty string"
                                            : "invalid digit found in string"))};
  }
  switch (n) {
    case 3:
      return EsVersion::Es3;
    case 5:
      return EsVersion::Es5;
    case 6:
    case 2015:
      return EsVersion::Es2015;
    case 2016:
      return EsVersion::Es2016;
    case 2017:
      return EsVersion::Es2017;
    case 2018:
      return EsVersion::Es2018;
    case 2019:
      return EsVersion::Es2019;
    case 2020:
      return EsVersion::Es2020;
    case 2021:
      return EsVersion::Es2021;
    case 2022:
      return EsVersion::Es2022;
    default:
      return Err{Error("`" + std::to_string(n) + "` is not a valid ecmascript version")};
  }
}

namespace {

// One field of the record into its field of the minifier's options, chosen
// by the record field's type; to_compress_options runs one per key of
// QUARN_COMPRESS_FIELDS, so a key without a field (or a type without a
// conversion here) does not build.
struct CopyContext {
  // The value that an unset on/off option takes; see the overloads for optional values below.
  bool defaults;
  SourceMap& cm;
};
using Copied = Status<Error>;

Copied copy_field(bool& to, bool from, CopyContext&) {
  to = from;
  return ok();
}

// An unset flag follows `defaults`, so with `defaults` off only the flags given as true are on.
Copied copy_field(bool& to, const std::optional<bool>& from, CopyContext& cx) {
  to = from.value_or(cx.defaults);
  return ok();
}

Copied copy_field(uint64_t& to, uint64_t from, CopyContext&) {
  to = from;
  return ok();
}

// Turns a switch or a number into a level: true is 3, false is 0, and a number is taken as it is.
// Unset gives 3 or 0 depending on `defaults`.
template <class L>
Copied copy_field(uint8_t& to, const std::optional<L>& from, CopyContext& cx) {
  if (!from)
    to = cx.defaults ? 3 : 0;
  else if (from->is_bool)
    to = from->flag ? 3 : 0;
  else
    to = from->level;
  return ok();
}

// Uses the same reader as the target version in minify_js, so both accept the same spellings and
// fail with the same messages.
Copied copy_field(EsVersion& to, const options::TerserEcmaVersion& from, CopyContext&) {
  to = QUARN_TRY(ecma_version_from_terser(from));
  return ok();
}

Copied copy_field(std::vector<std::pair<ast::Box<ast::Expr>, ast::Box<ast::Expr>>>& to,
                  const options::TextMap<options::json::Node>& from, CopyContext& cx) {
  to.reserve(from.entries.size());
  for (const auto& [key, value] : from.entries) {
    // A leading '@' says that the value is code. "@X": "f()" defines X as a call, while "X": "f()"
    // defines it as a string. The '@' is cut off before the key is parsed, since it is not part of
    // the expression.
    bool at = !key.empty() && key.front() == '@';
    auto k = parse_option_expr(at ? key.substr(1) : key, cx.cm);
    if (!k)
      return Err{Error("failed to parse `global_defs." + key +
                       "` of minifier options: " + std::move(k).error())};
    ast::Box<ast::Expr> v;
    if (at) {
      if (!value.is_string())
        return Err{Error("Value of `global_defs." + key + "` must be a string literal: ")};
      auto parsed = parse_option_expr(value.s, cx.cm);
      if (!parsed)
        return Err{Error("failed to parse `global_defs." + key +
                         "` of minifier options: " + std::move(parsed).error())};
      v = std::move(parsed).value();
    } else {
      v = json_value_to_expr(value);
    }
    bool replaced = false;
    // Keys are compared as parsed expressions without their positions, so "X" and "@X" are one
    // key. The later value wins but keeps the place of the earlier entry, and the list never holds
    // two equal keys.
    for (auto& entry : to)
      if (ast::eq_ignore_span(*entry.first, *k.value())) {
        entry.second = std::move(v);
        replaced = true;
        break;
      }
    if (!replaced) to.emplace_back(std::move(k).value(), std::move(v));
  }
  return ok();
}

// The first text that does not parse ends the copy with an error. Order and duplicates are kept.
Copied copy_field(std::vector<ast::Box<ast::Expr>>& to, const std::vector<std::string>& from,
                  CopyContext& cx) {
  for (const std::string& text : from) {
    auto e = parse_option_expr(text, cx.cm);
    if (!e)
      return Err{
          Error("failed to parse `pure_funcs` of minifier options: " + std::move(e).error())};
    to.push_back(std::move(e).value());
  }
  return ok();
}

Copied copy_field(PureGetterOption& to, const options::TerserPureGetterOption& from, CopyContext&) {
  using PG = options::TerserPureGetterOption::Kind;
  switch (from.kind) {
    case PG::Bool:
      to = {PureGetterOption::Kind::Bool, from.flag, {}};
      break;
    case PG::Strict:
      // Strict is the value-initialised option, so a change to the member defaults of
      // PureGetterOption would change this case.
      to = {};
      break;
    case PG::Text:
      // Blank pieces are kept here, unlike in the top_retain text form below.
      to = {PureGetterOption::Kind::Names, false, split_names(from.text, false)};
      break;
  }
  return ok();
}

Copied copy_field(std::vector<Atom>& to, const std::optional<options::TerserTopRetainOption>& from,
                  CopyContext&) {
  if (!from) return ok();
  // List entries are taken exactly as given, while a text is split and loses its blank pieces:
  // "a,,b" retains a and b.
  if (from->is_list)
    for (const std::string& name : from->list) to.emplace_back(name);
  else
    to = split_names(from->text, true);
  return ok();
}

// `toplevel` given as text ("funcs", "vars") is off: the minifier takes part
// with every top-level binding or none.
Copied copy_field(std::optional<bool>& to,
                  const std::optional<options::TerserTopLevelOptions>& from, CopyContext&) {
  // Unset leaves `to` empty, which lets minify_js tell it from an explicit false and turn it on
  // for modules.
  if (from) to = from->is_bool ? from->flag : false;
  return ok();
}

// Each field of the minifier's settings has its key: the settings have as
// many fields as the list has keys, less the two lists of expressions that
// CompressOptions adds (`pure_funcs`, `global_defs`). A field is counted by
// initialising the settings with one `AnyField` per field; a field of a type
// not named here stops the count, so such a field needs its conversion too.
// The conversions are only named in unevaluated initialisers; they are
// defined so that no compiler sees an internal function left undefined.
struct AnyField {
  operator bool() const { return {}; }
  operator std::optional<bool>() const { return {}; }
  operator uint8_t() const { return {}; }
  operator uint64_t() const { return {}; }
  operator EsVersion() const { return {}; }
  operator std::vector<Atom>() const { return {}; }
  operator PureGetterOption() const { return {}; }
};

// True if T can be brace-initialised with as many AnyField values as there are indices. The comma
// expression drops each index and yields one AnyField, and the requires expression turns a failed
// initialisation into false instead of a build error.
template <class T, size_t... I>
constexpr bool initialises_with(std::index_sequence<I...>) {
  return requires {
    T{(static_cast<void>(I), AnyField{})...};
  };
}

// Tries one more initialiser at a time and stops at the first count that fails. A struct of three
// fields accepts one, two and three, as fields left over take their defaults, but not four, so the
// result is 3.
template <class T, size_t N = 0>
constexpr size_t field_count() {
  if constexpr (initialises_with<T>(std::make_index_sequence<N + 1>()))
    return field_count<T, N + 1>();
  else
    return N;
}

// Each key expands to +1, so the list becomes a constant sum.
#define QUARN_X(member, key, type, def) +1
constexpr size_t kCompressKeys = 0 QUARN_COMPRESS_FIELDS(QUARN_X);
#undef QUARN_X
static_assert(field_count<minifier::CompressSettings>() + 2 == kCompressKeys,
              "a field of CompressSettings has no key in QUARN_COMPRESS_FIELDS");

}  // namespace

Result<CompressOptions, Error> to_compress_options(const options::TerserCompressorOptions& t,
                                                   SourceMap& cm) {
  CompressOptions c;
  CopyContext cx{t.defaults, cm};
// Overload resolution on the two member types picks the conversion. The first one that fails
// returns its error from to_compress_options, and the partly filled settings are dropped.
#define QUARN_X(member, key, type, def) QUARN_TRY(copy_field(c.member, t.member, cx));
  QUARN_COMPRESS_FIELDS(QUARN_X)
#undef QUARN_X
  return c;
}

namespace {
// Defaults come from the ordinary reader, so a missing record and an empty one mean the same. The
// text is fixed, so a failure here is a fault in the program and not in the user's input.
template <class T>
T read_empty_record() {
  auto r = options::from_text<T>("{}");
  if (!r) internal_error("the empty option record must read: " + r.error());
  return std::move(r).value();
}
}  // namespace

// False leaves the optional empty, a record is used as given, and anything else, such as a plain
// true, takes the defaults. Only the compress half can fail.
Result<MinifierOptions, Error> complete_minifier_options(const options::JsMinifyOptions& o,
                                                         SourceMap& cm) {
  MinifierOptions out;
  if (!o.compress.is_false()) {
    const options::TerserCompressorOptions* given = o.compress.record();
    out.compress =
        QUARN_TRY(to_compress_options(given ? *given : default_terser_compressor_options(), cm));
  }
  if (!o.mangle.is_false()) {
    const options::MangleOptions* given = o.mangle.record();
    out.mangle = given ? *given : default_mangle_options();
  }
  // Applied last, and it only switches on: true overrides a false inside either record, while
  // false leaves the records' own values alone. A half that is off stays off.
  if (o.keep_fnames) {
    if (out.compress) out.compress->keep_fnames = true;
    if (out.mangle) out.mangle->keep_fn_names = true;
  }
  return out;
}

options::TerserCompressorOptions default_terser_compressor_options() {
  return read_empty_record<options::TerserCompressorOptions>();
}

options::MangleOptions default_mangle_options() {
  return read_empty_record<options::MangleOptions>();
}

}  // namespace quarn::driver
