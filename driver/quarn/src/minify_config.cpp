#include "quarn/driver/minify_config.h"

#include <charconv>
#include <string_view>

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
  if (!e) return Err{e.error().kind().msg()};
  return std::move(e).value();
}

ast::Box<ast::Expr> json_value_to_expr(const options::json::Node& n) {
  using K = options::json::Kind;
  switch (n.kind) {
    case K::Null:
      return b::expr_lit(b::lit_null());
    case K::Bool:
      return b::expr_lit(b::lit_bool({.value = n.b}));
    case K::UInt:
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

bool given(const std::optional<bool>& v, bool defaults) {
  return v.value_or(defaults);
}

template <class L>
uint8_t level(const std::optional<L>& v, bool defaults) {
  if (!v) return defaults ? 3 : 0;
  if (v->is_bool) return v->flag ? 3 : 0;
  return v->level;
}

std::vector<Atom> split_names(std::string_view text, bool drop_blank) {
  std::vector<Atom> out;
  for (;;) {
    size_t comma = text.find(',');
    std::string_view piece = text.substr(0, comma);
    if (drop_blank) {
      std::string_view t = piece;
      while (!t.empty() &&
             (t.front() == ' ' || t.front() == '\t' || t.front() == '\n' || t.front() == '\r'))
        t.remove_prefix(1);
      while (!t.empty() &&
             (t.back() == ' ' || t.back() == '\t' || t.back() == '\n' || t.back() == '\r'))
        t.remove_suffix(1);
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

Result<EsVersion, Error> ecma_version_from_terser(const options::TerserEcmaVersion& v) {
  uint64_t n = v.number;
  if (v.is_text) {
    const char* end = v.text.data() + v.text.size();
    auto [ptr, ec] = std::from_chars(v.text.data(), end, n);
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

Result<CompressOptions, Error> to_compress_options(const options::TerserCompressorOptions& t,
                                                   SourceMap& cm) {
  CompressOptions c;
  const bool d = t.defaults;
  c.ecma = QUARN_TRY(ecma_version_from_terser(t.ecma));

  c.global_defs.reserve(t.global_defs.entries.size());
  for (const auto& [key, value] : t.global_defs.entries) {
    bool at = !key.empty() && key.front() == '@';
    auto k = parse_option_expr(at ? key.substr(1) : key, cm);
    if (!k)
      return Err{Error("failed to parse `global_defs." + key +
                       "` of minifier options: " + std::move(k).error())};
    ast::Box<ast::Expr> v;
    if (at) {
      if (!value.is_string())
        return Err{Error("Value of `global_defs." + key + "` must be a string literal: ")};
      auto parsed = parse_option_expr(value.s, cm);
      if (!parsed)
        return Err{Error("failed to parse `global_defs." + key +
                         "` of minifier options: " + std::move(parsed).error())};
      v = std::move(parsed).value();
    } else {
      v = json_value_to_expr(value);
    }
    bool replaced = false;
    for (auto& entry : c.global_defs)
      if (ast::eq_ignore_span(*entry.first, *k.value())) {
        entry.second = std::move(v);
        replaced = true;
        break;
      }
    if (!replaced) c.global_defs.emplace_back(std::move(k).value(), std::move(v));
  }

  for (const std::string& text : t.pure_funcs) {
    auto e = parse_option_expr(text, cm);
    if (!e)
      return Err{
          Error("failed to parse `pure_funcs` of minifier options: " + std::move(e).error())};
    c.pure_funcs.push_back(std::move(e).value());
  }

  using PG = options::TerserPureGetterOption::Kind;
  switch (t.pure_getters.kind) {
    case PG::Bool:
      c.pure_getters = {PureGetterOption::Kind::Bool, t.pure_getters.flag, {}};
      break;
    case PG::Strict:
      c.pure_getters = {};
      break;
    case PG::Text:
      c.pure_getters = {PureGetterOption::Kind::Names, false,
                        split_names(t.pure_getters.text, false)};
      break;
  }
  if (t.top_retain) {
    if (t.top_retain->is_list)
      for (const std::string& name : t.top_retain->list) c.top_retain.emplace_back(name);
    else
      c.top_retain = split_names(t.top_retain->text, true);
  }
  if (t.toplevel) c.toplevel = t.toplevel->is_bool ? t.toplevel->flag : false;
  c.inline_ = level(t.inline_, d);
  c.sequences = level(t.sequences, d);
  c.passes = t.passes;

  c.arguments = t.arguments;
  c.arrows = given(t.arrows, d);
  c.booleans = given(t.booleans, d);
  c.booleans_as_integers = t.booleans_as_integers;
  c.collapse_vars = given(t.collapse_vars, d);
  c.comparisons = given(t.comparisons, d);
  c.computed_props = given(t.computed_props, d);
  c.conditionals = given(t.conditionals, d);
  c.dead_code = given(t.dead_code, d);
  c.directives = given(t.directives, d);
  c.drop_console = t.drop_console;
  c.drop_debugger = given(t.drop_debugger, d);
  c.evaluate = given(t.evaluate, d);
  c.expression = t.expression;
  c.hoist_funs = t.hoist_funs;
  c.hoist_props = given(t.hoist_props, d);
  c.hoist_vars = t.hoist_vars;
  c.ie8 = t.ie8;
  c.if_return = given(t.if_return, d);
  c.join_vars = given(t.join_vars, d);
  c.keep_classnames = t.keep_classnames;
  c.keep_fargs = t.keep_fargs;
  c.keep_fnames = t.keep_fnames;
  c.keep_infinity = t.keep_infinity;
  c.loops = given(t.loops, d);
  c.module_ = t.module_;
  c.negate_iife = given(t.negate_iife, d);
  c.properties = given(t.properties, d);
  c.reduce_funcs = given(t.reduce_funcs, d);
  c.reduce_vars = given(t.reduce_vars, d);
  c.side_effects = given(t.side_effects, d);
  c.switches = given(t.switches, d);
  c.typeofs = given(t.typeofs, d);
  c.unsafe = t.unsafe;
  c.unsafe_arrows = t.unsafe_arrows;
  c.unsafe_comps = t.unsafe_comps;
  c.unsafe_function = t.unsafe_function;
  c.unsafe_math = t.unsafe_math;
  c.unsafe_symbols = t.unsafe_symbols;
  c.unsafe_methods = t.unsafe_methods;
  c.unsafe_proto = t.unsafe_proto;
  c.unsafe_regexp = t.unsafe_regexp;
  c.unsafe_undefined = t.unsafe_undefined;
  c.unused = given(t.unused, d);
  c.const_to_let = given(t.const_to_let, d);
  c.pristine_globals = given(t.pristine_globals, d);
  return c;
}

namespace {
template <class T>
T read_empty_record() {
  auto r = options::from_text<T>("{}");
  if (!r) internal_error("the empty option record must read: " + r.error());
  return std::move(r).value();
}
}  // namespace

options::TerserCompressorOptions default_terser_compressor_options() {
  return read_empty_record<options::TerserCompressorOptions>();
}

options::MangleOptions default_mangle_options() {
  return read_empty_record<options::MangleOptions>();
}

}  // namespace quarn::driver
