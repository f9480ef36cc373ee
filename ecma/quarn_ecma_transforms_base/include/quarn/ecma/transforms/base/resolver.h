#pragma once
// The scope resolver: the first pass over a parsed program. It gives every
// identifier the syntax context of the declaration it belongs to (references
// to undeclared names get the unresolved mark) and every block and function
// the context of the scope it opens. It only writes contexts, and leaves
// identifiers that already carry one as they are, so a second run changes
// nothing.

#include <memory>

#include "quarn/common/syntax_context.h"
#include "quarn/ecma/visit/forward.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms {

class ScopeResolver : public ast::ForwardVisitMut {
 public:
  // Stops the compilation (InternalError) when `unresolved_mark` is the root
  // mark. Needs the compilation's GLOBALS.
  //
  // `resolve_types` false leaves the names inside types as parsed:
  // annotations, type parameters and arguments, `implements` lists, index
  // signatures and the bodies of interfaces and type aliases. For a
  // compilation in which nothing reads those names before the types are
  // stripped (no decorator metadata): every other name resolves to the
  // same declaration, and the walk of the types (about two fifths of the
  // resolver's time on heavily typed code) is saved.
  ScopeResolver(Mark unresolved_mark, Mark top_level_mark, bool typescript,
                bool resolve_types = true);
  ScopeResolver(ScopeResolver&& o) noexcept;
  ScopeResolver& operator=(ScopeResolver&&) = delete;
  ~ScopeResolver() override;

  // After a program: whether a lint rule could find anything in it, that
  // is whether some scope declares a name twice (parameters included) or
  // something writes to a `const` or an imported binding. False only when
  // neither; declarations no rule reads (functions without a body,
  // `declare`d ones but `const`, namespaces, enums and their members) are
  // left out.
  bool lint_may_find() const;

 private:
  explicit ScopeResolver(std::unique_ptr<ast::VisitMut> impl);
  std::unique_ptr<ast::VisitMut> impl_;
};

inline ScopeResolver resolver(Mark unresolved_mark, Mark top_level_mark, bool typescript,
                              bool resolve_types = true) {
  return ScopeResolver(unresolved_mark, top_level_mark, typescript, resolve_types);
}

}  // namespace quarn::transforms
