#pragma once
// The marks the minifier's passes tag nodes with, made once per minification.

#include "quarn/common/syntax_context.h"

namespace quarn::usage_analyzer {

struct Marks {
  // A variable declaration annotated as a constant (`/** @const */`).
  Mark const_annotation;
  // A call that must not be inlined (`/*#__NOINLINE__*/`).
  Mark noinline;
  // A call, `new` or tagged template whose unused result may be dropped.
  Mark pure;
  // A block the optimizer made to hold several statements in place of one.
  Mark grouping_block;
  SyntaxContext top_level_ctxt;
  Mark unresolved;

  // Six fresh marks, in field order (the fifth applied to the empty context).
  static Marks make() {
    Marks m;
    m.const_annotation = Mark::make();
    m.noinline = Mark::make();
    m.pure = Mark::make();
    m.grouping_block = Mark::make();
    m.top_level_ctxt = SyntaxContext::empty().apply_mark(Mark::make());
    m.unresolved = Mark::make();
    return m;
  }
};

}  // namespace quarn::usage_analyzer
