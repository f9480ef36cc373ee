#pragma once
// The identifier texts of the source as parsed, by start position, for the
// `names` of output source maps: a pass that renames an identifier keeps its
// span, so the map still shows the name written in the source.

#include <absl/container/flat_hash_map.h>

#include "quarn/common/atom.h"
#include "quarn/common/comments.h"
#include "quarn/common/pos.h"

namespace quarn::ast {
class Program;
}

namespace quarn::driver {

using SourceMapNames = absl::flat_hash_map<BytePos, Atom, BytePosHash>;

// Identifiers and identifier names of the program; type syntax is not entered.
// Where several start at one position the last one walked wins.
void collect_source_map_names(const ast::Program& program, SourceMapNames& names);

}  // namespace quarn::driver
