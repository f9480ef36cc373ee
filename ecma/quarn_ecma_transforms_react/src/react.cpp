/*
 * Builds the React passes for one compilation and runs them in a fixed order. The development
 * passes go first, because they work on JSX elements that the lowering then replaces. The lowering
 * adds the pure annotations during its own walk, and the display-name pass follows only if that
 * walk saw a class factory call.
 */
#include "quarn/ecma/transforms/react/react.h"

#include "jsx/jsx_pass.h"
#include "passes.h"
#include "refresh/refresh.h"

namespace quarn::transforms::react {

namespace {

// Built only under `development`: a group is made per compilation, and most are not.
struct DevPasses {
  JsxSrc src;
  JsxSelf self;
  std::optional<FastRefresh> refresh;
};

}  // namespace

struct ReactGroup::Passes {
  Passes(std::shared_ptr<SourceMap> cm, std::optional<SingleThreadedComments> comments,
         const ReactConfig& config, Mark top_level_mark, Mark unresolved_mark)
      : dev(config.development ? make_dev(cm, comments, config, top_level_mark) : nullptr),
        jsx(std::move(cm), comments, config, top_level_mark, unresolved_mark),
        pure(std::move(comments)) {
    // Both objects live in one heap allocation, so moving a `ReactGroup` moves just the pointer
    // and their addresses stay valid.
    jsx.annotate_pure_calls(pure);
  }

  static std::unique_ptr<DevPasses> make_dev(const std::shared_ptr<SourceMap>& cm,
                                             const std::optional<SingleThreadedComments>& comments,
                                             const ReactConfig& config, Mark top_level_mark) {
    auto dev = std::make_unique<DevPasses>(DevPasses{JsxSrc(cm, true), JsxSelf(true), {}});
    if (config.refresh) dev->refresh.emplace(*config.refresh, cm, comments, top_level_mark, true);
    return dev;
  }

  // Must stay the first field: fields are initialized in this order, and `make_dev` copies `cm`
  // and `comments` before the later initializers move them away.
  std::unique_ptr<DevPasses> dev;
  JsxLowering jsx;
  PureAnnotations pure;
  DisplayName display_name;
};

ReactGroup::ReactGroup(std::shared_ptr<SourceMap> cm,
                       std::optional<SingleThreadedComments> comments, const ReactConfig& config,
                       Mark top_level_mark, Mark unresolved_mark)
    : passes_(std::make_unique<Passes>(std::move(cm), std::move(comments), config, top_level_mark,
                                       unresolved_mark)) {}

// Defaulted here and not in the header, because destroying the `unique_ptr` needs the complete
// `Passes`.
ReactGroup::ReactGroup(ReactGroup&&) noexcept = default;
ReactGroup& ReactGroup::operator=(ReactGroup&&) noexcept = default;
ReactGroup::~ReactGroup() = default;

void ReactGroup::set_jsx_starts(std::span<const uint32_t> starts,
                                std::function<bool()> spans_nest) {
  // Only a view is kept, so the caller's array has to outlive `run`.
  jsx_starts_ = starts;
  spans_nest_ = std::move(spans_nest);
}

void ReactGroup::run(ast::Program& program) {
  DevPasses* dev = passes_->dev.get();
  if (dev) {
    dev->src.visit_mut_program(program);
    dev->self.visit_mut_program(program);
    if (dev->refresh) dev->refresh->visit_mut_program(program);
  }
  // Fast refresh moves code; the attributes of development go into elements.
  bool nest = spans_nest_ && !(dev && dev->refresh) && spans_nest_();
  if (nest) passes_->jsx.read_jsx_starts(jsx_starts_);
  passes_->jsx.visit_mut_program(program);
  // Withdrawn after the walk, so that a later run cannot use positions belonging to this program.
  passes_->jsx.read_jsx_starts(std::nullopt);
  // The JSX walk has added the pure annotations: display names add no calls.
  if (passes_->jsx.saw_class_factory_call()) passes_->display_name.visit_mut_program(program);
}

}  // namespace quarn::transforms::react
