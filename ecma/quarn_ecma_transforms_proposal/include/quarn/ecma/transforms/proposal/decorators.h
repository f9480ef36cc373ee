#pragma once
// Decorators in three editions: the legacy (TypeScript) form with optional
// design-type metadata, the 2018-09 form through `_decorate`, and the 2022-03
// form through `_apply_decs_2203_r` with auto-accessors. One pass per
// compilation, chosen by `decorators_pass` or `decorators_2022_03`.

#include <memory>

#include "quarn/common/result.h"
#include "quarn/ecma/ast/node_ops.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::transforms::proposal {

struct DecoratorConfig {
  bool legacy = false;
  bool emit_metadata = false;
};

// The chosen pass behind one whole-program entry.
class DecoratorPass {
 public:
  explicit DecoratorPass(std::unique_ptr<ast::VisitMut> pass) : pass_(std::move(pass)) {}
  void run(ast::Program& program) { pass_->visit_mut_program(program); }

 private:
  std::unique_ptr<ast::VisitMut> pass_;
};

// The legacy pass (legacy set) or the 2018-09 pass. Metadata needs the legacy
// form: the error is the message that stops the compilation.
Result<DecoratorPass, std::string> decorators_pass(DecoratorConfig config);

DecoratorPass decorators_2022_03();

// Whether any decorator list inside the node is non-empty, at any depth.
bool contains_decorator(const ast::Class& c);
bool contains_decorator(const ast::ModuleItem& item);

}  // namespace quarn::transforms::proposal
