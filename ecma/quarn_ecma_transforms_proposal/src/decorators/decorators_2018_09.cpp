// The 2018-09 decorators: a decorated class becomes a `_decorate` call.

#include "passes.h"

namespace quarn::transforms::proposal::dec {

std::unique_ptr<ast::VisitMut> make_2018_09() {
  return std::make_unique<ast::VisitMut>();
}

}  // namespace quarn::transforms::proposal::dec
