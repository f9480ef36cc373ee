#pragma once
// The compiler: the driver's entry object and its transform road, which takes
// one loaded source file through configuration, parsing, the pass chain and
// printing.
//
//   Compiler compiler(std::make_shared<SourceMap>());
//   auto cm = compiler.new_call_source_map();          // one per call
//   SourceFilePtr fm = cm->new_source_file(name, code);
//   SingleThreadedComments comments;
//   auto out = compiler.process_js_with_custom_pass(cm, fm, std::nullopt, handler, options,
//                                                   comments, nullptr, nullptr);
//
// The caller enters GLOBALS (fresh `Globals`) first. Each call loads its files
// into a source map of its own, so nothing of a call stays in the compiler
// when the call ends, however many files a long-lived compiler compiles.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "quarn/common/comments.h"
#include "quarn/common/error.h"
#include "quarn/common/handler.h"
#include "quarn/common/result.h"
#include "quarn/common/source_map.h"
#include "quarn/common/syntax.h"
#include "quarn/compiler_base/config.h"
#include "quarn/driver/config_files.h"
#include "quarn/driver/print.h"
#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/visit/visit.h"

namespace quarn::ecma {
struct ParseFacts;
}  // namespace quarn::ecma

namespace quarn::driver {

// The pass of the build tool that runs after the main chain; absent, it is
// skipped. On a script it runs over every statement.
struct AfterPasses {
  std::unique_ptr<ast::VisitMut> lock_corejs_version;
};

// Called once, after parsing, to make the pass of the build tool's plugins
// (it may look at the parsed program); null or a null result runs nothing.
using BeforePassFactory = std::function<std::unique_ptr<ast::Fold>(const ast::Program&)>;
// Called once per transform; null gives no after passes.
using AfterPassFactory = std::function<AfterPasses()>;

class Compiler {
 public:
  explicit Compiler(std::shared_ptr<SourceMap> cm);

  // The compiler's own source map; per-call files do not go here.
  const std::shared_ptr<SourceMap>& cm() const { return cm_; }

  // A fresh source map for one call, with the compiler's path mapping. The
  // call loads its file into it and drops it at the end.
  std::shared_ptr<SourceMap> new_call_source_map() const;

  // Parses one file of `cm`; syntax errors are emitted on `handler` and the
  // error is "Syntax Error". Nodes go to the current arena (ast::ArenaScope).
  // `facts`, when given, receives what the parse met.
  Result<ast::Program, Error> parse_js(const std::shared_ptr<SourceMap>& cm,
                                       const SourceFilePtr& fm, Handler& handler, EsVersion target,
                                       const Syntax& syntax, options::IsModule is_module,
                                       Comments* comments, ecma::ParseFacts* facts = nullptr) const;

  // The transform road. `program`, when given, is `fm` already parsed (its
  // comments in `comments`) and is not parsed again. Passes build nodes in the
  // current arena when one is set, else in one the road makes for the call.
  // Errors carry their context messages, outermost first. `program_facts` are
  // what `parse_js` met in `program`; without them the road assumes anything.
  Result<TransformOutput, Error> process_js_with_custom_pass(
      const std::shared_ptr<SourceMap>& cm, const SourceFilePtr& fm,
      std::optional<ast::Program> program, Handler& handler, const options::Options& options,
      SingleThreadedComments& comments, const BeforePassFactory& before_pass,
      const AfterPassFactory& after_passes, const ecma::ParseFacts* program_facts = nullptr) const;

  // Prints a finished program with its source map (the last step of both roads).
  static Result<TransformOutput, Error> print(const SourceMap& cm, const ast::Program& program,
                                              const PrintRequest& request);

 private:
  std::shared_ptr<SourceMap> cm_;
};

}  // namespace quarn::driver
