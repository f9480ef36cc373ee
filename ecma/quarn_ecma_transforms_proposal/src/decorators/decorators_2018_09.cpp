// The 2018-09 decorators (not built yet).

#include "passes.h"
#include "quarn/common/internal_error.h"

namespace quarn::transforms::proposal::dec {

namespace {

// Not built yet: a program that uses the form stops the compilation rather
// than keeping decorators no engine runs.
class Unsupported201809 : public ast::VisitMut {
 public:
  void visit_mut_program(ast::Program& p) override {
    if (program_contains_decorator(p)) internal_error("not implemented: 2018-09 decorators");
  }
};

}  // namespace

std::unique_ptr<ast::VisitMut> make_2018_09() {
  return std::make_unique<Unsupported201809>();
}

}  // namespace quarn::transforms::proposal::dec
