#pragma once
// The minifier's option records: the compress options its compressor and
// passes read and the mangle options of its mangler. The driver fills them
// from the terser-style records of its option schema.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarn/cached/regex.h"
#include "quarn/common/atom.h"
#include "quarn/common/syntax.h"
#include "quarn/ecma/ast/nodes.h"

namespace quarn::minifier {

// `pure_getters`: a flag, "strict" (the default), or a list of names.
struct PureGetterOption {
  enum class Kind : uint8_t { Bool, Strict, Names };
  Kind kind = Kind::Strict;
  bool flag = false;
  std::vector<Atom> names;
  bool operator==(const PureGetterOption&) const = default;
};

// The compress options but the expressions, apart so that they compare; the
// field names are the terser keys. The defaults here are the only ones: the
// driver's record (QUARN_COMPRESS_FIELDS, quarn/compiler_base/minify.h) takes
// them, and its copy into these fields is generated from that list, so a new
// option is a line there and a field here.
struct CompressSettings {
  std::vector<Atom> top_retain;
  PureGetterOption pure_getters;
  uint64_t passes = 3;
  bool arguments = false;
  bool arrows = true;
  bool booleans = true;
  bool booleans_as_integers = false;
  bool collapse_vars = true;
  bool comparisons = true;
  bool computed_props = true;
  bool conditionals = true;
  bool dead_code = true;
  // What the flags given no value followed; read by nothing past the copy.
  bool defaults = true;
  bool directives = true;
  bool drop_console = false;
  bool drop_debugger = true;
  bool evaluate = true;
  bool expression = false;
  bool hoist_funs = false;
  bool hoist_props = true;
  bool hoist_vars = false;
  bool ie8 = false;
  bool if_return = true;
  bool join_vars = true;
  bool keep_classnames = false;
  bool keep_fargs = true;
  bool keep_fnames = false;
  bool keep_infinity = false;
  bool loops = true;
  bool module_ = false;
  bool negate_iife = true;
  bool properties = true;
  bool reduce_funcs = true;
  bool reduce_vars = true;
  bool side_effects = true;
  bool switches = true;
  bool typeofs = true;
  bool unsafe = false;
  bool unsafe_arrows = false;
  bool unsafe_comps = false;
  bool unsafe_function = false;
  bool unsafe_math = false;
  bool unsafe_symbols = false;
  bool unsafe_methods = false;
  bool unsafe_proto = false;
  bool unsafe_regexp = false;
  bool unsafe_undefined = false;
  bool unused = true;
  bool const_to_let = true;
  bool pristine_globals = true;
  std::optional<bool> toplevel;
  EsVersion ecma = EsVersion::Es5;
  uint8_t inline_ = 3;
  uint8_t sequences = 3;

  // Whether top-level bindings take part (`toplevel` true).
  bool top_level() const { return toplevel.value_or(false); }
  bool operator==(const CompressSettings&) const = default;
};

// The compress options the compressor and its passes read. Expressions are
// built in the current arena and live as long as it.
struct CompressOptions : CompressSettings {
  std::vector<ast::Box<ast::Expr>> pure_funcs;
  // Keys compared structurally (spans ignored); a later equal key replaced
  // the value of the earlier one.
  std::vector<std::pair<ast::Box<ast::Expr>, ast::Box<ast::Expr>>> global_defs;
};

// The options of a compression given none: those of an empty terser record
// (the driver's tests hold the two together).
inline CompressOptions default_compress_options() {
  return {};
}

struct ManglePropertiesOptions {
  std::vector<std::string> reserved;
  std::optional<bool> undeclared;
  std::shared_ptr<const Regex> regex;  // null when unset
  bool operator==(const ManglePropertiesOptions&) const = default;
};

struct MangleOptions {
  std::optional<ManglePropertiesOptions> props;
  std::optional<bool> top_level;
  bool keep_class_names = false;
  bool keep_fn_names = false;
  bool keep_private_props = false;
  bool ie8 = false;
  bool safari10 = false;
  std::vector<std::string> reserved;
  bool eval = false;
  bool operator==(const MangleOptions&) const = default;
};

}  // namespace quarn::minifier
