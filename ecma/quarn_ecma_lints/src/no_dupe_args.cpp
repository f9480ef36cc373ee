// A name bound twice in one parameter list (the walk is in no_dupe_args.h).

#include "no_dupe_args.h"

namespace quarn::lints {

std::unique_ptr<LintRule> no_dupe_args_rule() {
  return std::make_unique<VisitorRule<NoDupeArgs>>(NoDupeArgs{});
}

}  // namespace quarn::lints
