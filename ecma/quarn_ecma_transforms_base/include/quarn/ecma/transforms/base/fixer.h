#pragma once
// The parenthesis fixer and the parenthesis remover. Passes build expressions
// without parentheses and the printer adds none, so before printing the fixer
// removes every parenthesised expression it meets and puts parentheses back
// exactly where the printed text needs them. The remover only removes them
// (and normalises sequences), so that the passes between the two see
// expressions without parenthesis nodes.
//
// Removed parentheses keep their spans: parentheses put back around the same
// expression get the span they had, and the comments of those that are not put
// back move to the inner expression at the end of the module or script.

#include <cstdint>
#include <memory>

#include "quarn/ecma/visit/forward.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn {
class Comments;
}

namespace quarn::transforms {

// Where the expression being fixed stands.
enum class FixerContext : uint8_t {
  // Its first token begins a statement (or a place that must not start with
  // `{`, `function` or `class`).
  StatementStart = 0,
  // The callee of a call, or of a `new` expression.
  Callee = 1,
  // A top-level comma would split it.
  NoComma = 2,
  // Anything goes.
  Free = 3,
};

class ParenFixer : public ast::ForwardVisitMut {
 public:
  // `comments` (may be null) receives the comments of removed parentheses.
  // With `removal_pending` the fixer also does the work of a remover that did
  // not run over the tree: the comments of the parentheses it takes out move
  // as the remover would have moved them, and no parenthesis it puts back
  // takes the span of one it took out.
  ParenFixer(Comments* comments, bool removal_only, bool removal_pending = false);
  ParenFixer(ParenFixer&& o) noexcept;
  ParenFixer& operator=(ParenFixer&&) = delete;
  ~ParenFixer() override;

 private:
  explicit ParenFixer(std::unique_ptr<ast::VisitMut> impl);
  std::unique_ptr<ast::VisitMut> impl_;
};

// The pass's entry points for the two roots: each empties the span map, fixes
// the items, then moves the comments of the parentheses not put back.
void fixer_visit_mut_module(ParenFixer& pass, ast::Module& module);
void fixer_visit_mut_script(ParenFixer& pass, ast::Script& script);

// One walk of a ParenFixer made with these arguments, its state on the stack rather than the
// heap: what a chain runs once per compilation.
void fix_program(ast::Program& program, Comments* comments, bool removal_only,
                 bool removal_pending);

// What the remover changes besides taking out parentheses: a sequence it
// normalises (or might), an `if` whose consequent it puts in a block, a class
// body with lone semicolons. When the remover's walk is left to the fixer the
// passes between the two would see these unchanged, so a walk that finds one
// runs the remover after all.
bool remover_reshapes(const ast::SeqExpr& n);
bool remover_reshapes(const ast::IfStmt& n);
bool remover_reshapes(const ast::Class& n);

inline ParenFixer fixer(Comments* comments) {
  return ParenFixer(comments, false);
}
inline ParenFixer parenthesis_remover(Comments* comments) {
  return ParenFixer(comments, true);
}

}  // namespace quarn::transforms
