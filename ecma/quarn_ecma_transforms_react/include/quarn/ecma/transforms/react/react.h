#pragma once
// The React group of the main chain. Its passes run in this order, each over
// the whole program: development `__source`, then `__self`, fast refresh, JSX
// lowering, display names and pure annotations. The development passes and
// fast refresh act only when `development` is set.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "quarn/common/comments.h"
#include "quarn/common/source_map.h"
#include "quarn/common/syntax_context.h"

namespace quarn::ast {
class Program;
}

namespace quarn::transforms::react {

enum class JsxRuntime : uint8_t { Automatic, Classic };

// Fast refresh: the names of the registration and signature functions.
struct RefreshConfig {
  std::string refresh_reg = "$RefreshReg$";
  std::string refresh_sig = "$RefreshSig$";
  bool emit_full_signatures = false;
  bool operator==(const RefreshConfig&) const = default;
};

// The group's options; the driver maps the compiler's React record onto it.
struct ReactConfig {
  JsxRuntime runtime = JsxRuntime::Classic;
  std::string import_source = "react";
  std::string pragma = "React.createElement";
  std::string pragma_frag = "React.Fragment";
  bool throw_if_namespace = true;
  bool development = false;
  // Fast refresh when set; it acts only under `development`.
  std::optional<RefreshConfig> refresh;
  bool operator==(const ReactConfig&) const = default;
};

class ReactGroup {
 public:
  // Built once per compilation, in its arena and under its GLOBALS. A
  // `pragma` or `pragmaFrag` text that is not an expression stops the
  // compilation (InternalError) after emitting the parser's diagnostic on the
  // current handler, when one is set.
  ReactGroup(std::shared_ptr<SourceMap> cm, std::optional<SingleThreadedComments> comments,
             const ReactConfig& config, Mark top_level_mark, Mark unresolved_mark);
  ReactGroup(ReactGroup&&) noexcept;
  ReactGroup& operator=(ReactGroup&&) noexcept;
  ~ReactGroup();

  // Needs the compilation's HANDLER for the errors the passes report.
  void run(ast::Program& program);

  // Where the program's JSX elements and fragments read as expressions start, as the parser
  // found them (ascending; kept by the caller for the group's runs), and a test asked at each
  // run: whether the passes before the group left every node within the spans of the nodes
  // around it as parsed (they took nodes out but moved none). Both holding, the JSX walk passes
  // over statements that hold no JSX and, read off the text, no call it changes. Unset: it walks
  // all.
  void set_jsx_starts(std::span<const uint32_t> starts, std::function<bool()> spans_nest);

 private:
  struct Passes;
  std::unique_ptr<Passes> passes_;
  std::span<const uint32_t> jsx_starts_;
  std::function<bool()> spans_nest_;
};

}  // namespace quarn::transforms::react
