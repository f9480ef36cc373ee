#pragma once
// Name mangling: the bindings that keep their names, the character
// frequencies of the printed program and the alphabet ordered by them, and the
// mangle phase that renames labels, private names and bindings.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/minifier/config.h"
#include "quarn/ecma/minifier/options.h"
#include "quarn/ecma/transforms/base/rename.h"

namespace quarn::minifier {

// Bindings that keep their names: those the options keep (top-level names,
// function and class names, reserved names, exported declarations, catch
// parameters under ie8), limited to the reserved names and to the bindings
// of the top-level context and below.
transforms::IdSet idents_to_preserve(const ast::Program& program, const MangleOptions& options,
                                     Mark top_level_mark);

// What the renaming of labels and private names needs, found by the walk
// that takes names off the counts, so that renaming them walks nothing.
struct MangleSites {
  // In the order of a walk of the program.
  std::vector<const ast::Ident*> labels;
  std::vector<const ast::PrivateName*> private_names;
  bool direct_eval = false;
};

// Counters of the 64 identifier characters, in the default order "a"-"z",
// "A"-"Z", "0"-"9", "$", "_".
struct CharFreq {
  std::array<int32_t, 64> counts{};

  // Counts the program printed minified; `uncount_names` then takes off the
  // characters of every name that is about to be replaced. Both only read.
  static CharFreq count_printed(const ast::Program& program);
  void uncount_names(const ast::Program& program, const transforms::IdSet& preserved,
                     SyntaxContext unresolved, MangleSites& sites);
  void scan(std::string_view text, int32_t delta);
  // Most frequent first (ties in the default order), the 54 non-digits
  // before the 10 digits.
  std::string alphabet() const;
};

// The mangle phase over the whole program; `sites` were found in it by
// `uncount_names` and it has not changed since.
void run_name_mangling(ast::Program& program, const MangleOptions& options,
                       const transforms::IdSet& preserved, const std::string& alphabet,
                       Mark top_level_mark, const MangleNameCache& cache, const MangleSites& sites);

// Preserved bindings, character frequencies and the mangle phase; returns
// the alphabet. The printing for the counts runs beside the walks.
std::string mangle_names(ast::Program& program, const MangleOptions& options, Mark top_level_mark,
                         SyntaxContext unresolved, const MangleNameCache& cache);

// Property names: every name the program's own objects use (keys of object
// literals and classes, members of declared bindings, `Object.defineProperty`
// names) gets one short name from `alphabet` wherever it is written as a
// name; names reserved by the options or by the DOM and built-in lists keep
// theirs, and with `regex` only matching names change.
void mangle_properties(ast::Program& program, const ManglePropertiesOptions& options,
                       const std::string& alphabet);

// Whether property mangling keeps `name` whatever the options say.
bool is_builtin_reserved_property(std::string_view name);

}  // namespace quarn::minifier
