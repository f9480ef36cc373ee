#include "quarn/ecma/transforms/react/react.h"

#include "jsx/jsx_pass.h"
#include "passes.h"
#include "refresh/refresh.h"

namespace quarn::transforms::react {

struct ReactGroup::Passes {
  bool development;
  JsxSrc src;
  JsxSelf self;
  FastRefresh refresh;
  JsxLowering jsx;
  DisplayName display_name;
  PureAnnotations pure;
};

ReactGroup::ReactGroup(std::shared_ptr<SourceMap> cm,
                       std::optional<SingleThreadedComments> comments, const ReactConfig& config,
                       Mark top_level_mark, Mark unresolved_mark) {
  bool development = config.development;
  bool refresh = development && config.refresh.has_value();
  passes_.reset(new Passes{
      development, JsxSrc(cm, development), JsxSelf(development),
      FastRefresh(config.refresh.value_or(RefreshConfig{}), cm, comments, top_level_mark, refresh),
      JsxLowering(make_jsx_pass(cm, comments, config, top_level_mark, unresolved_mark)),
      DisplayName(), PureAnnotations(comments)});
  passes_->jsx.annotate_pure_calls(passes_->pure);
}

ReactGroup::ReactGroup(ReactGroup&&) noexcept = default;
ReactGroup& ReactGroup::operator=(ReactGroup&&) noexcept = default;
ReactGroup::~ReactGroup() = default;

void ReactGroup::run(ast::Program& program) {
  if (passes_->development) {
    passes_->src.visit_mut_program(program);
    passes_->self.visit_mut_program(program);
    passes_->refresh.visit_mut_program(program);
  }
  passes_->jsx.visit_mut_program(program);
  // The JSX walk has added the pure annotations: display names add no calls.
  if (passes_->jsx.saw_class_factory_call()) passes_->display_name.visit_mut_program(program);
}

}  // namespace quarn::transforms::react
