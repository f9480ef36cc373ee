#pragma once
// The JavaScript minifier's entry: one parsed and resolved program through
// global definitions, annotation marking, the compressor, the final pure
// loop, name mangling and export merging. The caller runs hygiene (when
// nothing was mangled) and the fixer, and prints.

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "quarn/common/comments.h"
#include "quarn/common/source_map.h"
#include "quarn/ecma/ast/nodes.h"
#include "quarn/ecma/minifier/options.h"

namespace quarn::minifier {

// Named sections of a minification and how long each took.
class Timings {
 public:
  // Closes the open section and opens `name`.
  void section(std::string name);
  void end_section();
  const std::vector<std::pair<std::string, std::chrono::nanoseconds>>& sections() const {
    return done_;
  }

 private:
  std::optional<std::pair<std::string, std::chrono::steady_clock::time_point>> open_;
  std::vector<std::pair<std::string, std::chrono::nanoseconds>> done_;
};

// Never fails; a program of the kind it was given comes back.
ast::Program minify_program(ast::Program program, const SourceMap& cm, const Comments* comments,
                            Timings* timings, const MinifyOptions& options,
                            const ExtraOptions& extra);

// Lists at least this long are worked on in parallel by the light passes
// (export merging, postcompress, the declaration hoister): 100 times the
// configured processors.
std::size_t light_task_parallel_threshold();

}  // namespace quarn::minifier
