#pragma once
// One hook member run alone, as a pass of its own: a VisitMut whose every
// operation walks from its entry with the member's hooks. Its walk is the one
// the member shares with others in a HookChain, so a table that tests the
// pass tests the member.
//
//   using QuotePass = ast::HooksPass<Quote>;
//   QuotePass pass;
//   pass.visit_mut_program(program);

#include "quarn/ecma/visit/traversal.h"

namespace quarn::ast {

template <class M>
using HooksPass = TraversalVisitMut<HookChain<M>>;

}  // namespace quarn::ast
