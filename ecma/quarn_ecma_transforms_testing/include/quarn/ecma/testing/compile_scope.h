#pragma once
// What a test that runs passes by hand sets up as each compile does: globals
// of its own, an arena and a source map; and its source parsed and resolved.

#include <string>

#include "quarn/common/hygiene.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/arena.h"
#include "quarn/ecma/ast/nodes.h"

namespace quarn::ast::testing {

struct CompileScope {
  Globals globals;
  ScopedSlot<Globals, GlobalsSlotTag>::Guard guard{&globals};
  Arena arena;
  ArenaScope scope{arena};
  SourceMap cm;
  Mark unresolved = Mark::make(), top = Mark::make();

  // `code` as a program, its parentheses fixed as the minifier's input has
  // them, resolved with `unresolved` and `top`. A parse error fails the test
  // and gives the empty script.
  Program program(const std::string& code);
  // `code` as a module, resolved.
  Module module(const std::string& code);
};

}  // namespace quarn::ast::testing
