#pragma once
// The React group of the main chain. Its passes run in this order, each over
// the whole program: development `__source`, then `__self`, fast refresh, JSX
// lowering, display names and pure annotations. The development passes and
// fast refresh act only when the React option `development` is set.

#include <memory>
#include <optional>

#include "quarn/common/comments.h"
#include "quarn/common/source_map.h"
#include "quarn/common/syntax_context.h"
#include "quarn/compiler_base/records.h"

namespace quarn::ast {
class Program;
}

namespace quarn::transforms::react {

class ReactGroup {
 public:
  // Built once per compilation, in its arena and under its GLOBALS. A
  // `pragma` or `pragmaFrag` text that is not an expression stops the
  // compilation (InternalError) after emitting the parser's diagnostic on the
  // current handler, when one is set.
  ReactGroup(std::shared_ptr<SourceMap> cm, std::optional<SingleThreadedComments> comments,
             const options::ReactOptions& options, Mark top_level_mark, Mark unresolved_mark);
  ReactGroup(ReactGroup&&) noexcept;
  ReactGroup& operator=(ReactGroup&&) noexcept;
  ~ReactGroup();

  // Needs the compilation's HANDLER for the errors the passes report.
  void run(ast::Program& program);

 private:
  struct Passes;
  std::unique_ptr<Passes> passes_;
};

}  // namespace quarn::transforms::react
