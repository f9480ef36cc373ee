#pragma once
// The source map of an input that is itself the output of an earlier tool:
// the `inputSourceMap` text, an inline data URL or a map file named by the
// last `sourceMappingURL=` comment, or the file path followed by ".map".

#include <optional>

#include "quarn/common/comments.h"
#include "quarn/common/error.h"
#include "quarn/common/result.h"
#include "quarn/common/source_file.h"
#include "quarn/compiler_base/config.h"
#include "quarn/driver/print.h"

namespace quarn::driver {

// Reads a Source Map v3 document; indexed maps are refused.
Result<SourceMapDoc, Error> read_source_map_doc(std::string_view text);

// Only a user-provided map text that does not read is an error; every other
// failure is logged on the trace and gives no map. A map file is only taken
// (links followed) from below the input's own directory or below `cwd`, the
// compilation's working directory; any other is refused with a warning that
// says why. Only regular files are read.
Result<std::optional<SourceMapDoc>, Error> read_input_source_map(
    const SourceFile& fm, const options::InputSourceMap& setting,
    const CommentList& candidate_comments, std::string_view cwd = {});

}  // namespace quarn::driver
