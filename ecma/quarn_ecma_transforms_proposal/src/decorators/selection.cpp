// Which decorator pass a compilation gets, and the decorator test the legacy
// and 2018-09 passes share.

#include "legacy.h"
#include "passes.h"
#include "quarn/ecma/transforms/proposal/decorators.h"

namespace quarn::transforms::proposal {

namespace {

// `found` is set once and not cleared, so each query below starts with a finder of its own. The
// override does not descend into the decorator, as one hit settles the answer, and type nodes are
// cut off because the search has no interest in them.
class DecoratorFinder : public ast::Visit {
 public:
  bool found = false;
  void visit_decorator(const ast::Decorator&) override { found = true; }
  void visit_ts_type(const ast::TsType&) override {}
};

}  // namespace

bool contains_decorator(const ast::Class& c) {
  DecoratorFinder f;
  ast::visit_with(c, f);
  return f.found;
}

bool contains_decorator(const ast::ModuleItem& item) {
  DecoratorFinder f;
  ast::visit_with(item, f);
  return f.found;
}

namespace dec {
bool program_contains_decorator(const ast::Program& p) {
  DecoratorFinder f;
  ast::visit_with(p, f);
  return f.found;
}

std::unique_ptr<ast::VisitMut> make_legacy(bool emit_metadata) {
  return std::make_unique<LegacyDecorators>(emit_metadata);
}
}  // namespace dec

// `legacy` is tested first, so metadata is accepted only together with it: `legacy = false,
// emit_metadata = true` returns the error instead of silently dropping the flag.
Result<DecoratorPass, std::string> decorators_pass(DecoratorConfig config) {
  if (config.legacy) return DecoratorPass(dec::make_legacy(config.emit_metadata));
  if (config.emit_metadata)
    return Err{
        std::string("not implemented: emitting decorator metadata while using new proposal")};
  return DecoratorPass(dec::make_2018_09());
}

DecoratorPass decorators_2022_03() {
  return DecoratorPass(dec::make_2022_03());
}

}  // namespace quarn::transforms::proposal
