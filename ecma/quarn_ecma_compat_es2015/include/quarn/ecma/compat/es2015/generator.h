#pragma once
// Generator functions in ES5 terms: each `function*` (declaration,
// expression, object or class method) keeps its name and parameters and gets
// the body `return _ts_generator(this, function (_state) { ... })`, a state
// machine that the runtime helper drives through next, throw and return.
// Nested generators are rewritten before the function around them.

#include <optional>

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/compat/es2015/destructuring.h"
#include "quarn/ecma/visit/no_types.h"

namespace quarn::compat::es2015 {

class GeneratorPass : public ast::NoTypesVisitMut {
 public:
  GeneratorPass(Mark unresolved_mark, bool loose_parameters,
                std::optional<DestructuringConfig> patterns)
      : unresolved_mark_(unresolved_mark),
        loose_parameters_(loose_parameters),
        patterns_(patterns) {}
  void visit_mut_function(ast::Function& f) override;

 private:
  Mark unresolved_mark_;
  bool loose_parameters_;
  std::optional<DestructuringConfig> patterns_;
};

// `unresolved_mark`: the mark the resolver gives undeclared names
// (`arguments` is captured against it). Default values, rest and patterns of
// a generator's parameters stay evaluated at the call: they are lowered
// into the rewritten function, ahead of the state machine, as the
// parameters pass does (`loose_parameters` as there). The destructuring pass
// ran before and left the generator's pattern parameters alone: with
// `patterns` set (the chain lowers destructuring) the declarations they
// become are lowered here too.
GeneratorPass generator(Mark unresolved_mark, bool loose_parameters = false,
                        std::optional<DestructuringConfig> patterns = std::nullopt);

}  // namespace quarn::compat::es2015
