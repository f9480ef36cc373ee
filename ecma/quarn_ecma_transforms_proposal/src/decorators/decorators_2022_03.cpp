// The 2022-03 decorators.

#include "passes.h"

namespace quarn::transforms::proposal::dec {

std::unique_ptr<ast::VisitMut> make_2022_03() {
  return std::make_unique<ast::VisitMut>();
}

}  // namespace quarn::transforms::proposal::dec
