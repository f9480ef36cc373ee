#pragma once
// The minifier's own options: the compress record the compressor and its
// passes read (converted once per call from the terser-style record of the
// option schema), the pair of option groups and the marks given beside them.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarn/common/atom.h"
#include "quarn/common/error.h"
#include "quarn/common/result.h"
#include "quarn/common/source_map.h"
#include "quarn/common/syntax.h"
#include "quarn/common/syntax_context.h"
#include "quarn/compiler_base/minify.h"
#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/transforms/base/rename.h"

namespace quarn::minifier {

// `pure_getters`: a flag, "strict" (the default), or a list of names.
struct PureGetterOption {
  enum class Kind : uint8_t { Bool, Strict, Names };
  Kind kind = Kind::Strict;
  bool flag = false;
  std::vector<Atom> names;
};

// The compress options; the field names are the terser keys. Expressions are
// built in the current arena and live as long as it.
struct CompressOptions {
  std::vector<ast::Box<ast::Expr>> pure_funcs;
  std::vector<Atom> top_retain;
  PureGetterOption pure_getters;
  // Keys compared structurally (spans ignored); a later equal key replaced
  // the value of the earlier one.
  std::vector<std::pair<ast::Box<ast::Expr>, ast::Box<ast::Expr>>> global_defs;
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
};

struct MinifyOptions {
  std::optional<CompressOptions> compress;
  std::optional<options::MangleOptions> mangle;
};

// Names given by an earlier run of the mangler, shared with the caller: the
// mangler reads the stored names once before it renames and stores the
// names it gave once after.
class NameCache {
 public:
  virtual ~NameCache() = default;
  // Calls `f` once with the stored variable names.
  virtual void read_var_names(const std::function<void(const transforms::RenameMap&)>& f) const = 0;
  virtual void update_var_names(const transforms::RenameMap& names) = 0;
};
using MangleNameCache = std::shared_ptr<NameCache>;

// A cache held in memory, for callers that keep one across calls.
class SimpleNameCache final : public NameCache {
 public:
  void read_var_names(const std::function<void(const transforms::RenameMap&)>& f) const override {
    f(vars_);
  }
  void update_var_names(const transforms::RenameMap& names) override { vars_ = names; }

 private:
  transforms::RenameMap vars_;
};

struct ExtraOptions {
  MangleNameCache mangle_name_cache;
  Mark unresolved_mark;
  Mark top_level_mark;
};

// The terser `ecma` value (a number, or its decimal text) as a version.
Result<EsVersion, Error> ecma_version_from_terser(const options::TerserEcmaVersion& v);

// Converts the terser record; option expressions are parsed as files of `cm`
// (anonymous) into the current arena.
Result<CompressOptions, Error> to_compress_options(const options::TerserCompressorOptions& t,
                                                   SourceMap& cm);

// The records read from an empty JSON object.
options::TerserCompressorOptions default_terser_compressor_options();
options::MangleOptions default_mangle_options();

}  // namespace quarn::minifier
